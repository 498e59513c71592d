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
// and the window.
void ShutdownGame();
