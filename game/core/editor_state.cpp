/*
 * Defines the developer and editor state with the start values its header lists; no event is
 * selected at start.
 */
#include "editor_state.h"

float gDisplacementScale = 0.0f;
uint8_t gDisplacementEnabled = 1;

bool gTestPanelShown = false;

int32_t gSelectedProgram = 0;
int32_t gSelectedPoint = 0;
int32_t gSelectedAnimEntry = 0;
int32_t gSelectedEvent = -1;
float gNewPointRadius = 1.0f;
int32_t gNewPointIdle = 20;
int32_t gNewPointReverse = 20;
float gNewPointDefaultY = 0.0f;
bool gShowProgramMarkers = false;
uint8_t gShowEventMarker = 0;
