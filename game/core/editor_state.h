#pragma once
// State that the developer and editor keys change.
#include <cstdint>

extern float gDisplacementScale;      // never below 0
extern uint8_t gDisplacementEnabled;  // the displacement-hook key's flag, 1 at start
