// The game window over SDL2: creation with one or two OpenGL contexts, the
// event handler that records window, key and mouse events, the per-frame pump,
// buffer swaps and teardown.
#include "vek_window.h"

#include "vek_gamma.h"
#include "vek_hooks.h"
#include "vek_keys.h"

#include <X11/Xlib.h>

#include <cstdio>

SDL_Window* VEK_WIN_HWND;
SDL_Window* VEK_WIN_HDC;
SDL_GLContext VEK_WIN_HRC;
SDL_GLContext VEK_WIN_HRC2;
int32_t VEK_WIN_WIDTH;
int32_t VEK_WIN_HEIGHT;
int32_t VEK_WIN_BITS;
uint8_t VEK_WIN_FULLSCREEN = 1;
uint8_t VEK_WIN_ACTIVE;
int32_t VEK_WIN_EVENT;
std::string VEK_DROPPED_FILE;
uint8_t VEK_SINGLE_MESSAGE_PUMP;
int8_t VEK_MULTISAMPLE_MODE;
int32_t VEK_MULTISAMPLE_SAMPLES;
int32_t VEK_CSAA_INDEX;
uint8_t VEK_NV_COVERAGE_SUPPORTED;
std::string VEK_MULTISAMPLE_NAME;

// The loading screen draws through the second context on another thread, so
// Xlib must be thread-safe before anything opens the display. Running this at
// load time of the window layer puts it ahead of any SDL start.
static const bool sXThreadsReady = XInitThreads() != 0;

static bool sDropExpectFirst = true;  // the next dropped file is the first of its drop

static const char kFullscreenNotSupported[] =
    "The Requested fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode.";

bool VEK_InitVideo()
{
    (void)sXThreadsReady;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    XInitThreads();  // harmless when it already ran
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

static bool DesktopMode(SDL_DisplayMode* mode)
{
    return VEK_InitVideo() && SDL_GetDesktopDisplayMode(0, mode) == 0;
}

int32_t VEK_GetDesktopWidth()
{
    SDL_DisplayMode mode;
    return DesktopMode(&mode) ? mode.w : 0;
}

int32_t VEK_GetDesktopHeight()
{
    SDL_DisplayMode mode;
    return DesktopMode(&mode) ? mode.h : 0;
}

// 24 colour bits stored in 4-byte pixels count as 32.
static int ModeBits(Uint32 format)
{
    int bits = SDL_BITSPERPIXEL(format);
    if (bits == 24 && SDL_BYTESPERPIXEL(format) == 4)
        bits = 32;
    return bits;
}

int32_t VEK_GetDesktopBitsPerPixel()
{
    SDL_DisplayMode mode;
    return DesktopMode(&mode) ? ModeBits(mode.format) : 0;
}

// An exact display mode of the primary display (any refresh rate), as a
// display-mode change would need it.
static bool FindFullscreenMode(int width, int height, int bits, SDL_DisplayMode* out)
{
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        if (mode.w == width && mode.h == height && (bits <= 0 || ModeBits(mode.format) == bits)) {
            *out = mode;
            return true;
        }
    }
    return false;
}

bool VEK_HasFullscreenMode(int32_t width, int32_t height, int32_t bits)
{
    SDL_DisplayMode mode;
    return VEK_InitVideo() && FindFullscreenMode(width, height, bits, &mode);
}

int32_t VEK_ShowInfoBox(const char* text, const char* caption)
{
    return VEK_MessageBox(text, caption, VEK_MB_OK | VEK_MB_ICONINFORMATION);
}

bool VEK_AskYesNo(const char* text, const char* caption)
{
    return VEK_MessageBox(text, caption, VEK_MB_YESNO | VEK_MB_ICONWARNING) == VEK_IDYES;
}

bool VEK_AskOkCancel(const char* text, const char* caption)
{
    return VEK_MessageBox(text, caption, VEK_MB_OKCANCEL | VEK_MB_ICONWARNING) == VEK_IDOK;
}

static void SetPixelFormatAttributes(bool doubleBuffer, int samples)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, doubleBuffer ? 1 : 0);
    // Fixed-function state, GL_QUADS and display lists are used throughout.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    if (samples > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    }
}

bool VEK_CreateGLWindow(const char* title, int32_t width, int32_t height, int32_t bits, uint32_t flags)
{
    bool result = true;
    if (!VEK_InitVideo())
        return false;

    int desktopW = VEK_GetDesktopWidth(), desktopH = VEK_GetDesktopHeight();
    if (!(flags & VEK_WINDOW_FULLSCREEN)) {
        VEK_WIN_FULLSCREEN = 0;
        if (desktopW > 0 && width > desktopW)
            width = desktopW;
        if (desktopH > 0 && height > desktopH)
            height = desktopH;
    } else {
        VEK_WIN_FULLSCREEN = 1;
    }
    VEK_WIN_WIDTH = width;
    VEK_WIN_HEIGHT = height;
    VEK_WIN_BITS = bits;

    SDL_DisplayMode fullscreenMode;
    if (VEK_WIN_FULLSCREEN && !FindFullscreenMode(width, height, bits, &fullscreenMode)) {
        VEK_ShowInfoBox(kFullscreenNotSupported, "ERROR");
        VEK_WIN_FULLSCREEN = 0;  // windowed at the requested, unclamped size
    }

    Uint32 sdlFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x, y;
    if (VEK_WIN_FULLSCREEN) {
        sdlFlags |= SDL_WINDOW_FULLSCREEN;
        x = y = 0;
    } else {
        if (flags & VEK_WINDOW_SIZEABLE)
            sdlFlags |= SDL_WINDOW_RESIZABLE;
        if (flags & VEK_WINDOW_BORDERLESS)
            sdlFlags |= SDL_WINDOW_BORDERLESS;
        if (desktopW > 0 && desktopH > 0) {
            x = (desktopW - VEK_WIN_WIDTH) / 2;
            y = (desktopH - VEK_WIN_HEIGHT) / 2;
        } else {
            x = y = SDL_WINDOWPOS_CENTERED;
        }
    }

    // Multisample formats, best first; the window's visual is fixed at
    // creation, so each candidate is a creation attempt. 0 = no multisampling.
    int candidates[6] = {0};
    int candidateCount = 0;
    if ((flags & VEK_WINDOW_MULTISAMPLE) && VEK_MULTISAMPLE_MODE != 0) {
        if (VEK_MULTISAMPLE_MODE == 3) {
            for (int n : {16, 8, 4, 2, 1})
                candidates[candidateCount++] = n;
        } else if (VEK_MULTISAMPLE_SAMPLES > 0) {
            // Coverage sampling (mode 2) has no counterpart here and takes the
            // plain sample count, as where the coverage extensions are missing.
            candidates[candidateCount++] = VEK_MULTISAMPLE_SAMPLES;
        }
        VEK_MULTISAMPLE_NAME.clear();
    }
    candidates[candidateCount++] = 0;

    bool doubleBuffer = !(flags & VEK_WINDOW_SINGLE_BUFFER);
    SDL_Window* window = nullptr;
    for (int i = 0; i < candidateCount && !window; ++i) {
        SetPixelFormatAttributes(doubleBuffer, candidates[i]);
        window = SDL_CreateWindow(title ? title : "", x, y, VEK_WIN_WIDTH, VEK_WIN_HEIGHT, sdlFlags);
        if (window && candidates[i] > 0)
            VEK_MULTISAMPLE_NAME = std::to_string(candidates[i]) + "x MSAA";
    }
    if (!window)
        return false;
    VEK_WIN_HWND = window;
    VEK_WIN_HDC = window;
    if (VEK_WIN_FULLSCREEN)
        SDL_SetWindowDisplayMode(window, &fullscreenMode);

    VEK_WIN_HRC = SDL_GL_CreateContext(window);
    if (!VEK_WIN_HRC) {
        result = false;
    } else if (flags & VEK_WINDOW_SHARED_CONTEXT) {
        // The first context is current, so the second shares its objects.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        VEK_WIN_HRC2 = SDL_GL_CreateContext(window);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        if (!VEK_WIN_HRC2) {
            std::string error = SDL_GetError();
            VEK_MessageBox(error.c_str(), "Error", VEK_MB_OK | VEK_MB_ICONINFORMATION);
        }
    }
    if (VEK_WIN_HRC)
        SDL_GL_MakeCurrent(window, VEK_WIN_HRC);

    VEK_SaveGammaRamp();
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_DisableScreenSaver();
    SDL_StartTextInput();
    sDropExpectFirst = true;
    VEK_WIN_ACTIVE = 1;  // shown and focused, as a fresh window is
    return result;
}

void VEK_KillGLWindow()
{
    VEK_RestoreGammaRamp();
    if (VEK_WIN_HWND)
        SDL_GL_MakeCurrent(VEK_WIN_HWND, nullptr);
    if (VEK_WIN_HRC2) {
        SDL_GL_DeleteContext(VEK_WIN_HRC2);
        VEK_WIN_HRC2 = nullptr;
    }
    if (VEK_WIN_HRC) {
        SDL_GL_DeleteContext(VEK_WIN_HRC);
        VEK_WIN_HRC = nullptr;
    }
    // Destroying a fullscreen window gives the desktop its own mode back.
    if (VEK_WIN_HWND) {
        SDL_DestroyWindow(VEK_WIN_HWND);
        VEK_WIN_HWND = nullptr;
    }
    VEK_WIN_HDC = nullptr;
    VEK_WIN_ACTIVE = 0;
}

static void HandleWindowEvent(const SDL_WindowEvent& e)
{
    // A window that is gone (the splash) can still have events queued; its
    // focus loss must not switch off the input of the window that followed.
    if (!VEK_WIN_HWND || e.windowID != SDL_GetWindowID(VEK_WIN_HWND))
        return;
    switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        VEK_WIN_ACTIVE = 1;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        VEK_WIN_ACTIVE = 0;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        VEK_WIN_ACTIVE = 0;  // a minimised window takes no input
        if (!VEK_WIN_FULLSCREEN)
            VEK_WIN_EVENT = VEK_EVENT_MINIMIZED;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!VEK_WIN_FULLSCREEN)
            VEK_WIN_EVENT = VEK_EVENT_MAXIMIZED;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (!VEK_WIN_FULLSCREEN) {
            VEK_WIN_EVENT = VEK_EVENT_RESIZED;
            if (VEK_WIN_HWND)
                SDL_GetWindowSize(VEK_WIN_HWND, &VEK_WIN_WIDTH, &VEK_WIN_HEIGHT);
        }
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (!VEK_WIN_FULLSCREEN && e.data1 > 0 && e.data2 > 0) {
            VEK_WIN_WIDTH = e.data1;
            VEK_WIN_HEIGHT = e.data2;
            // A maximise reports its size separately; it stays a maximise.
            bool maximized = VEK_WIN_HWND && (SDL_GetWindowFlags(VEK_WIN_HWND) & SDL_WINDOW_MAXIMIZED);
            VEK_WIN_EVENT = maximized ? VEK_EVENT_MAXIMIZED : VEK_EVENT_RESIZED;
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        VEK_WIN_EVENT = VEK_EVENT_CLOSE;  // only a request: the window stays
        break;
    default:
        break;
    }
}

// Characters of typed text in the range 0..255 (Latin-1), from UTF-8.
static void HandleTextInput(const char* text)
{
    const unsigned char* p = (const unsigned char*)text;
    size_t n = SDL_strlen(text);
    size_t i = 0;
    while (i < n) {
        unsigned c = p[i];
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + extra >= n) {
            ++i;
            continue;
        }
        unsigned cp = extra == 0 ? c : (c & (0x3Fu >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok) {
            ++i;
            continue;
        }
        i += extra + 1;
        if (cp <= 255)
            VEK_CHAR_TYPED[cp] = 1;
    }
}

static void HandleMouseButton(const SDL_MouseButtonEvent& e)
{
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // Mouse buttons are keys 1, 2, 4, 5 and 6 of the held state, like the
    // system's key state reports them; they never count as key presses.
    VEK_KeysHandleKey(VEK_MouseButtonToVirtualKey(e.button), down, false);
    if (!VEK_WIN_ACTIVE)
        return;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        VEK_WIN_EVENT = down ? VEK_EVENT_LBUTTON_DOWN : VEK_EVENT_LBUTTON_UP;
        VEK_KeysHandleButton(0, down);
        break;
    case SDL_BUTTON_MIDDLE:
        VEK_WIN_EVENT = down ? VEK_EVENT_MBUTTON_DOWN : VEK_EVENT_MBUTTON_UP;
        VEK_KeysHandleButton(1, down);
        break;
    case SDL_BUTTON_RIGHT:
        VEK_WIN_EVENT = down ? VEK_EVENT_RBUTTON_DOWN : VEK_EVENT_RBUTTON_UP;
        VEK_KeysHandleButton(2, down);
        break;
    default:
        break;
    }
}

int VEK_WindowProc(const SDL_Event* event)
{
    if (!event)
        return 0;
    switch (event->type) {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event->window);
        return 1;
    case SDL_QUIT:
        VEK_WIN_EVENT = VEK_EVENT_CLOSE;
        return 1;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = event->type == SDL_KEYDOWN;
        int vk = VEK_ScancodeToVirtualKey(event->key.keysym.scancode);
        VEK_KeysHandleKey(vk, down, VEK_WIN_ACTIVE != 0);
        // Text input carries no control characters; these keys type them.
        if (down && VEK_WIN_ACTIVE && (vk == 8 || vk == 9 || vk == 13 || vk == 27))
            VEK_CHAR_TYPED[vk] = 1;
        return 1;
    }
    case SDL_TEXTINPUT:
        if (VEK_WIN_ACTIVE)
            HandleTextInput(event->text.text);
        return 1;
    case SDL_MOUSEMOTION:
        if (VEK_WIN_ACTIVE) {
            VEK_MOUSE_X = event->motion.x;
            VEK_MOUSE_Y = event->motion.y;
        }
        return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleMouseButton(event->button);
        return 1;
    case SDL_MOUSEWHEEL: {
        if (!VEK_WIN_ACTIVE)
            return 1;
        float delta = event->wheel.y != 0 ? (float)event->wheel.y : event->wheel.preciseY;
        if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        if (delta > 0) {
            VEK_MOUSE_BUTTONS[3] = 1;
            VEK_KEY_PRESSED[VEK_KEY_WHEEL_UP] = 1;
        } else if (delta < 0) {
            VEK_MOUSE_BUTTONS[4] = 1;
            VEK_KEY_PRESSED[VEK_KEY_WHEEL_DOWN] = 1;
        }
        return 1;
    }
    case SDL_DROPBEGIN:
        sDropExpectFirst = true;
        return 1;
    case SDL_DROPFILE:
        if (event->drop.file && sDropExpectFirst) {
            VEK_DROPPED_FILE = event->drop.file;
            sDropExpectFirst = false;
        }
        VEK_WIN_EVENT = VEK_EVENT_FILE_DROPPED;
        return 1;
    case SDL_DROPCOMPLETE:
        sDropExpectFirst = true;
        return 1;
    default:
        return 0;
    }
}

int32_t VEK_PumpOneMessage(SDL_Event* scratch)
{
    SDL_Event local;
    SDL_Event* e = scratch ? scratch : &local;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return 0;
    // Peek rather than poll: SDL's poll stops at a marker of its own and would
    // report an empty queue while events wait behind it.
    SDL_PumpEvents();
    if (SDL_PeepEvents(e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
        return 0;
    VEK_WindowProc(e);
    // The pump owns what it took off the queue.
    if ((e->type == SDL_DROPFILE || e->type == SDL_DROPTEXT) && e->drop.file) {
        SDL_free(e->drop.file);
        e->drop.file = nullptr;
    }
    return (int32_t)e->type;
}

void VEK_SnapshotKeys()
{
    VEK_KeysEndPump(VEK_WIN_ACTIVE != 0);
}

void VEK_ProcessMessages(SDL_Event* scratch)
{
    VEK_WIN_EVENT = VEK_EVENT_NONE;
    VEK_KeysBeginFrame();
    if (VEK_SINGLE_MESSAGE_PUMP)
        VEK_PumpOneMessage(scratch);
    else
        while (VEK_PumpOneMessage(scratch) > 0) {
        }
    VEK_SnapshotKeys();
}

bool VEK_SwapGLBuffers()
{
    if (!VEK_WIN_HWND)
        return false;
    SDL_GL_SwapWindow(VEK_WIN_HWND);
    return true;
}

int32_t VEK_GetWindowEvent() { return VEK_WIN_EVENT; }

void VEK_SetSingleMessagePump(bool on) { VEK_SINGLE_MESSAGE_PUMP = on ? 1 : 0; }

void VEK_SetMultisampleMode(int32_t choice)
{
    static const int kSamples[4] = {2, 4, 8, 16};
    if (choice < 0) {
        VEK_MULTISAMPLE_MODE = 0;
        VEK_MULTISAMPLE_SAMPLES = 0;
        VEK_CSAA_INDEX = 0;
    } else if (choice <= 3) {
        VEK_MULTISAMPLE_MODE = 1;
        VEK_MULTISAMPLE_SAMPLES = kSamples[choice];
    } else if (choice <= 7) {
        VEK_MULTISAMPLE_MODE = 2;
        VEK_CSAA_INDEX = choice - 4;
    } else {
        VEK_MULTISAMPLE_MODE = 3;
        VEK_MULTISAMPLE_SAMPLES = 0;
        VEK_CSAA_INDEX = 0;
    }
}

const char* VEK_GetMultisampleName() { return VEK_MULTISAMPLE_NAME.c_str(); }

void VEK_ToggleFullscreen()
{
    static bool toggledOn;
    static int savedX, savedY, savedW, savedH;
    static bool savedBordered;
    if (!VEK_WIN_HWND)
        return;
    if (!toggledOn) {
        toggledOn = true;
        SDL_GetWindowPosition(VEK_WIN_HWND, &savedX, &savedY);
        SDL_GetWindowSize(VEK_WIN_HWND, &savedW, &savedH);
        savedBordered = !(SDL_GetWindowFlags(VEK_WIN_HWND) & SDL_WINDOW_BORDERLESS);
        SDL_DisplayMode mode;
        if (FindFullscreenMode(VEK_WIN_WIDTH, VEK_WIN_HEIGHT, VEK_WIN_BITS, &mode) &&
            SDL_SetWindowDisplayMode(VEK_WIN_HWND, &mode) == 0 &&
            SDL_SetWindowFullscreen(VEK_WIN_HWND, SDL_WINDOW_FULLSCREEN) == 0) {
            VEK_WIN_FULLSCREEN = 1;
            return;
        }
        VEK_ShowInfoBox(kFullscreenNotSupported, "ERROR");
        VEK_WIN_FULLSCREEN = 0;
        // A borderless window over the desktop in its own mode instead.
        SDL_SetWindowBordered(VEK_WIN_HWND, SDL_FALSE);
        SDL_SetWindowPosition(VEK_WIN_HWND, 0, 0);
        SDL_SetWindowSize(VEK_WIN_HWND, VEK_WIN_WIDTH, VEK_WIN_HEIGHT);
        SDL_ShowWindow(VEK_WIN_HWND);
    } else {
        toggledOn = false;
        SDL_SetWindowFullscreen(VEK_WIN_HWND, 0);
        VEK_WIN_FULLSCREEN = 0;
        SDL_SetWindowBordered(VEK_WIN_HWND, savedBordered ? SDL_TRUE : SDL_FALSE);
        VEK_WIN_WIDTH = savedW;
        VEK_WIN_HEIGHT = savedH;
        SDL_SetWindowSize(VEK_WIN_HWND, savedW, savedH);
        SDL_SetWindowPosition(VEK_WIN_HWND, savedX, savedY);
        SDL_ShowWindow(VEK_WIN_HWND);
    }
}
