#pragma once
// The program's start-up and shutdown, shared by the program and the frame
// benchmark.
#include <cstdint>

#include "localisation.h"

extern uint8_t gQuit;

// Everything from the settings to the loaded assets, render targets and world
// buffers. A start-up failure logs its line and ends the process.
bool StartGame(int argc, char** argv);
// The render targets and the world's draw buffers and textures (part of
// StartGame; tests and benchmarks that set up their own window call it too).
void StartWorldRendering();
// Releases what StartWorldRendering made.
void StopWorldRendering();
// Frees every subsystem's buffers, shaders, render targets, sounds, models
// and the window, then ends the process with code 0 through the replaceable
// exit (it returns only when a test replaced the exit).
void ShutdownGame();
// The quit sequence: two cleared frames, then ShutdownGame.
void QuitGame();

// Start-up's calls into parts that are not built yet. Each does nothing (the
// screens answer "go on") until its owner installs a function.
struct StartupSeams {
    void (*clearMenuMusicFlag)();       // the menu starts its music once it is clear
    void (*setupCredits)();
    void (*rememberMenuHelicopters)();  // the menus' two remembered selections = gSelectedHelicopter
    int32_t (*runProfileScreen)();      // 10: quit
    uint8_t (*runMenu)(int32_t);        // non-zero: quit
};
extern StartupSeams gStartupSeams;
