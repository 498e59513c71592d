#pragma once
// The add-on aircraft's chase camera (seven views) and its drawing.
#include <cstdint>

#include "vek_math.h"

struct Aircraft;
struct AircraftPart;

// 0..6: behind or ahead along the nose, behind or ahead by heading, above,
// orbiting under the look controls, a fixed observer. Stepped by the view
// keys in aircraft mode; a crash sets 5.
extern int32_t gAircraftView;

// Places gCamera for the current view, looking at the aircraft; nothing
// without a body.
void UpdateAircraftCamera();
// The view keys: one step down (0 wraps to 6) or up (6 wraps to 0).
void StepAircraftView(int32_t step);

// Main model and parts; the four values go to the helicopter program.
void DrawAircraft(Aircraft* aircraft, float mirror, float shadow, float b4r, float refr);
// Where a part is drawn: its own body's transform, or on the main body at
// its position, turned by its angles in the order its pivot axis fixes.
VEK_Matrix AircraftPartMatrix(const VEK_Matrix& body, const AircraftPart& part);
