/*
 * Routes process exit and message boxes through replaceable hooks. With a hook set, the hook takes
 * the call. Without one, exit flushes the standard streams first, and the message box echoes the
 * text to stderr, then shows an SDL box whose icon and buttons come from the flag bits.
 */
#include "vek_hooks.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

static VEK_ExitHook sExitHook = nullptr;
static VEK_MessageBoxHook sMessageBoxHook = nullptr;

void VEK_SetExitHook(VEK_ExitHook hook) { sExitHook = hook; }
void VEK_SetMessageBoxHook(VEK_MessageBoxHook hook) { sMessageBoxHook = hook; }

void VEK_Exit(int code)
{
    if (sExitHook) {
        sExitHook(code);
        return;
    }
    fflush(stdout);
    fflush(stderr);
    exit(code);
}

int VEK_MessageBox(const char* text, const char* caption, unsigned flags)
{
    if (sMessageBoxHook)
        return sMessageBoxHook(text, caption, flags);
    const char* t = text ? text : "";
    const char* c = caption ? caption : "";
    fprintf(stderr, "%s: %s\n", c, t);

    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    // Bits 0xF0 choose the icon and bits 0xF choose the buttons; for example, VEK_MB_YESNO |
    // VEK_MB_ICONWARNING, which is 0x34, gives a warning box with Yes and No.
    if ((flags & 0xF0) == VEK_MB_ICONERROR) kind = SDL_MESSAGEBOX_ERROR;
    else if ((flags & 0xF0) == VEK_MB_ICONWARNING) kind = SDL_MESSAGEBOX_WARNING;

    const bool twoButtons = (flags & 0xF) == VEK_MB_OKCANCEL || (flags & 0xF) == VEK_MB_YESNO;
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if ((flags & 0xF) == VEK_MB_YESNO) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, VEK_IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, VEK_IDNO, "No"};
        count = 2;
    } else if (twoButtons) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, VEK_IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, VEK_IDCANCEL, "Cancel"};
        count = 2;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                      VEK_IDOK, "OK"};
        count = 1;
    }
    SDL_MessageBoxData data = {kind, nullptr, c, t, count, buttons, nullptr};
    int pressed = 0;
    // A box that cannot be shown, or is closed without a button, answers as the escape button: No
    // or Cancel when there are two buttons, OK when there is one.
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed <= 0)
        return count == 1 ? VEK_IDOK : buttons[count - 1].buttonid;
    return pressed;
}
