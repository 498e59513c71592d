#pragma once
// Process exit and message boxes go through these two functions so that a
// test can replace them: no test may end the process or wait for a click.

typedef void (*VEK_ExitHook)(int code);
typedef int (*VEK_MessageBoxHook)(const char* text, const char* caption, unsigned flags);

// Message box flags and results, with the values the game's callers use.
enum {
    VEK_MB_OK = 0x0,
    VEK_MB_OKCANCEL = 0x1,
    VEK_MB_YESNO = 0x4,
    VEK_MB_ICONERROR = 0x10,
    VEK_MB_ICONWARNING = 0x30,
    VEK_MB_ICONINFORMATION = 0x40,
};
enum { VEK_IDOK = 1, VEK_IDCANCEL = 2, VEK_IDYES = 6, VEK_IDNO = 7 };

// Ends the process with the code. Returns only when a test hook is installed
// that returns; callers then unwind with a failure result.
void VEK_Exit(int code);
void VEK_SetExitHook(VEK_ExitHook hook);  // null restores exit()

// Shows a message box and returns the button pressed.
int VEK_MessageBox(const char* text, const char* caption, unsigned flags);
void VEK_SetMessageBoxHook(VEK_MessageBoxHook hook);  // null restores the SDL box
