#pragma once
// The one game window, its OpenGL contexts and the per-frame event pump, over
// SDL2. The key and mouse state the pump fills is read through vek_keys.h.
#include <SDL.h>

#include <cstdint>
#include <string>

extern SDL_Window* VEK_WIN_HWND;   // the game window
extern SDL_Window* VEK_WIN_HDC;    // the same window: SDL draws and swaps through the window itself
extern SDL_GLContext VEK_WIN_HRC;  // first context, current on the game thread
extern SDL_GLContext VEK_WIN_HRC2; // second context sharing objects with the first (flag 128)
extern int32_t VEK_WIN_WIDTH;      // client size: the size asked for, then resizes while not fullscreen
extern int32_t VEK_WIN_HEIGHT;
extern int32_t VEK_WIN_BITS;       // colour bits asked for
extern uint8_t VEK_WIN_FULLSCREEN; // the display mode was changed for this window (1 before any window)
extern uint8_t VEK_WIN_ACTIVE;     // focus and input are ours
extern int32_t VEK_WIN_EVENT;      // last window event of this frame, VEK_EVENT_*
extern std::string VEK_DROPPED_FILE;              // first file of the last drop
extern uint16_t VEK_SAVED_GAMMA_RAMP[3][256];     // the display's ramp when the window was made
extern uint8_t VEK_SINGLE_MESSAGE_PUMP;           // pump one event per frame instead of all
extern int8_t VEK_MULTISAMPLE_MODE;               // 0 off, 1 MSAA, 2 coverage (falls back to MSAA), 3 best
extern int32_t VEK_MULTISAMPLE_SAMPLES;
extern int32_t VEK_CSAA_INDEX;
extern uint8_t VEK_NV_COVERAGE_SUPPORTED;         // stays 0: no coverage sampling through SDL
extern std::string VEK_MULTISAMPLE_NAME;          // "%dx MSAA", or empty

// Window events (VEK_WIN_EVENT).
enum {
    VEK_EVENT_NONE = 0,
    VEK_EVENT_MINIMIZED = 2,
    VEK_EVENT_MAXIMIZED = 4,
    VEK_EVENT_RESIZED = 8,
    VEK_EVENT_CLOSE = 16,
    VEK_EVENT_LBUTTON_DOWN = 513,
    VEK_EVENT_LBUTTON_UP = 514,
    VEK_EVENT_RBUTTON_DOWN = 516,
    VEK_EVENT_RBUTTON_UP = 517,
    VEK_EVENT_MBUTTON_DOWN = 519,
    VEK_EVENT_MBUTTON_UP = 520,
    VEK_EVENT_FILE_DROPPED = 563,
};

// Creation flags of VEK_CreateGLWindow.
enum : uint32_t {
    VEK_WINDOW_FULLSCREEN = 1,
    VEK_WINDOW_MULTISAMPLE = 2,
    VEK_WINDOW_MINIMIZE_BOX = 4,  // decorations belong to the window manager: no effect
    VEK_WINDOW_MAXIMIZE_BOX = 8,  // likewise
    VEK_WINDOW_SIZEABLE = 16,
    VEK_WINDOW_BORDERLESS = 32,
    VEK_WINDOW_SINGLE_BUFFER = 64,
    VEK_WINDOW_SHARED_CONTEXT = 128,
};

// Makes Xlib thread-safe and starts SDL's video subsystem, once. Everything
// here calls it; other code that needs SDL video should too.
bool VEK_InitVideo();

bool VEK_CreateGLWindow(const char* title, int32_t width, int32_t height, int32_t bits, uint32_t flags);
// Whether a full-screen window of this size and colour depth (any refresh
// rate; bits 0 or below: any depth) can be made on the primary display, as
// VEK_CreateGLWindow needs it; asking for one it cannot make brings up a box.
bool VEK_HasFullscreenMode(int32_t width, int32_t height, int32_t bits);
void VEK_KillGLWindow();

// Handles one SDL event; returns 1 when the layer used it.
int VEK_WindowProc(const SDL_Event* event);
// Clears this frame's flags, handles every queued event, then snapshots the keys.
void VEK_ProcessMessages(SDL_Event* scratch);
// Handles one queued event; returns its type, 0 when the queue was empty.
int32_t VEK_PumpOneMessage(SDL_Event* scratch);
void VEK_SnapshotKeys();
bool VEK_SwapGLBuffers();

int32_t VEK_GetDesktopWidth();
int32_t VEK_GetDesktopHeight();
int32_t VEK_GetDesktopBitsPerPixel();

int32_t VEK_ShowInfoBox(const char* text, const char* caption);
bool VEK_AskYesNo(const char* text, const char* caption);
bool VEK_AskOkCancel(const char* text, const char* caption);

int32_t VEK_GetWindowEvent();
void VEK_SetSingleMessagePump(bool on);
void VEK_SetMultisampleMode(int32_t choice);
const char* VEK_GetMultisampleName();
void VEK_ToggleFullscreen();
