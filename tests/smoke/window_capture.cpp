/*
 * Lets smoke tests see and poke a running X client: a top-level window found by its exact title
 * can be read back as packed RGB, written out as a binary PPM, clicked or nudged. Each public call
 * goes through WithViewableWindow, which opens its own display, finds the window, runs the call's
 * action only if the window is viewable, with X errors dropped, then syncs, restores the old
 * handler and closes the display. Nothing is kept between calls.
 */
#include "window_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Returning 0 drops the error, so a window that vanishes between lookup and use does not reach
// Xlib's default handler, which ends the process.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Depth-first search for a window whose name is exactly title, returning the first match in tree
// order, or 0 when there is none.
Window FindByTitle(Display* display, Window window, const std::string& title, int depth)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match)
            return window;
    }
    // Children are listed only down to depth 3, so windows up to four levels below the root have
    // their names checked.
    if (depth > 3)
        return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = FindByTitle(display, children[i], title, depth + 1);
    if (children)
        XFree(children);
    return found;
}

// Runs act(display, window, attributes) on the viewable top-level window with
// that title, with X errors ignored; false when there is no display or no such
// window, else act's answer.
template <typename Act>
bool WithViewableWindow(const std::string& title, Act act)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XErrorHandler old = XSetErrorHandler(IgnoreXErrors);
    bool ok = false;
    const Window window = FindByTitle(display, DefaultRootWindow(display), title, 0);
    XWindowAttributes attributes;
    if (window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        ok = act(display, window, attributes);
    // Syncing before the old handler is restored makes errors from the action's requests arrive
    // while they are still ignored.
    XSync(display, False);
    XSetErrorHandler(old);
    XCloseDisplay(display);
    return ok;
}

}  // namespace

bool CaptureWindowByTitle(const std::string& title, WindowPicture* out)
{
    return WithViewableWindow(title, [&](Display* display, Window window, const XWindowAttributes& attributes) {
        XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                                  AllPlanes, ZPixmap);
        if (!image)
            return false;
        out->width = attributes.width;
        out->height = attributes.height;
        out->rgb.resize((size_t)out->width * out->height * 3);
        const unsigned long rm = image->red_mask, gm = image->green_mask, bm = image->blue_mask;
        // Position of the lowest set bit, used to move each channel down to bit 0. For a mask of
        // 0xff0000 it is 16, and a pixel 0x123456 gives red 0x12, green 0x34 and blue 0x56.
        auto shift = [](unsigned long mask) {
            int s = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++s;
            }
            return s;
        };
        const int rs = shift(rm), gs = shift(gm), bs = shift(bm);
        for (int y = 0; y < out->height; ++y)
            for (int x = 0; x < out->width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                uint8_t* d = &out->rgb[((size_t)y * out->width + x) * 3];
                d[0] = (uint8_t)((p & rm) >> rs);
                d[1] = (uint8_t)((p & gm) >> gs);
                d[2] = (uint8_t)((p & bm) >> bs);
            }
        XDestroyImage(image);
        return true;
    });
}

bool WritePpm(const std::string& path, const WindowPicture& picture)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", picture.width, picture.height);
    const bool ok = std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), f) == picture.rgb.size();
    // fclose is checked as well, so a failed final flush also gives false.
    return std::fclose(f) == 0 && ok;
}

bool ClickInWindowByTitle(const std::string& title, float fx, float fy, int holdMs)
{
    return WithViewableWindow(title, [&](Display* display, Window window, const XWindowAttributes& attributes) {
        // Focus first, as a window manager would on a click: without one, a
        // window mapped later keeps it.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        // The fractions scale by the window size: fx 0.5 on an 800-wide window puts the pointer at
        // x 400.
        XWarpPointer(display, None, window, 0, 0, 0, 0, (int)(fx * attributes.width), (int)(fy * attributes.height));
        XSync(display, False);
        // The pause lets the pointer motion be delivered before the button goes down.
        usleep(200000);
        XTestFakeButtonEvent(display, 1, True, 0);
        XSync(display, False);
        usleep((useconds_t)holdMs * 1000);
        // The release is flushed by the XSync that WithViewableWindow makes after this action
        // returns.
        XTestFakeButtonEvent(display, 1, False, 0);
        return true;
    });
}

bool NudgePointerInWindowByTitle(const std::string& title, int dx, int dy, int timeoutMs)
{
    return WithViewableWindow(title, [&](Display* display, Window window, const XWindowAttributes& attributes) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        const int cx = attributes.width / 2, cy = attributes.height / 2;
        XWarpPointer(display, None, window, 0, 0, 0, 0, cx + dx, cy + dy);
        XSync(display, False);
        // Polls every 5 ms. For example, a 640 by 480 window nudged by (30, 0) is warped to (350,
        // 240), and the call succeeds once the program moves the pointer back within one pixel of
        // (320, 240).
        for (int waited = 0; waited < timeoutMs; waited += 5) {
            Window root, child;
            int rx, ry, wx, wy;
            unsigned int mask;
            if (XQueryPointer(display, window, &root, &child, &rx, &ry, &wx, &wy, &mask) &&
                std::abs(wx - cx) <= 1 && std::abs(wy - cy) <= 1)
                return true;
            usleep(5000);
        }
        return false;
    });
}
