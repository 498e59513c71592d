#pragma once
// The localised names of the 25 game-pad inputs, in the slot order of the
// pad-input codes (the input manager maps a code to its slot).
#include <cstdint>

enum { PAD_INPUT_NAME_COUNT = 25 };

extern char* gPadInputNames[PAD_INPUT_NAME_COUNT];  // owned copies; null = no name
extern int32_t gPadInputNameCount;

// Reads "xb_input_name.ini": the first token of every non-empty line, at most
// 25. False when the file cannot be opened; the names then stay.
bool LoadPadInputNames(const char* path);
// The per-line step: stores the line's first token in the next free slot.
void AddPadInputNameLine(const char* line, int32_t length);
void FreePadInputNames();
