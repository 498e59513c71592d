#include "editor_state.h"

float gDisplacementScale = 0.0f;
uint8_t gDisplacementEnabled = 1;

bool gTestPanelShown = false;
