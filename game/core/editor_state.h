#pragma once
// State that the developer and editor keys change.
#include <cstdint>

extern float gDisplacementScale;      // never below 0
extern uint8_t gDisplacementEnabled;  // the displacement-hook key's flag, 1 at start

// The test panel's window is shown: F12 toggles it, closing the window clears
// it, and the editor's picking aims at the stored cursor while it is set.
extern bool gTestPanelShown;
