#pragma once
// State that the developer and editor keys change.
#include <cstdint>

extern float gDisplacementScale;      // never below 0
extern uint8_t gDisplacementEnabled;  // the displacement-hook key's flag, 1 at start

// The test panel's window is shown: F12 toggles it, closing the window clears
// it, and the editor's picking aims at the stored cursor while it is set.
extern bool gTestPanelShown;

// The test panel's point selection and the defaults it gives new path points
// (the height only to programs that do not follow the ground).
extern int32_t gSelectedPoint;
extern float gNewPointRadius;     // 1.0 at start
extern int32_t gNewPointIdle;     // 20
extern int32_t gNewPointReverse;  // 20
extern float gNewPointDefaultY;
