#pragma once
// The mission's markers in the 3D scene: bobbing icons over the open targets
// of the current part, icons at the doors of vehicles the walking player can
// use, the workstation icon (where the walker goes back to the menu) when no
// mission runs, and the disk on the ground under the helicopter (or its
// rope's end) that shows where it would come down.
#include <cstdint>

#include "vek_math.h"

// The pass, once per frame in the 3D pass while no opening camera runs.
void DrawMissionMarkers();
// Door icons, then the target icons or the workstation.
void DrawMissionIcons();
// One target icon at p.
void DrawMarkerIcon(VEK_Vec4 p, uint32_t texture);
// The door icons of every vehicle of one kind (the aircraft's is not called
// by the pass).
void DrawHeliDoorIcons(uint32_t texture);
void DrawCarDoorIcons(uint32_t texture);
void DrawShipDoorIcons(uint32_t texture);
void DrawAircraftDoorIcons(uint32_t texture);

// ---- The rules of the pass, apart from drawing -------------------------------
// The icon a target shows, or none.
enum MarkerIcon { MARKER_NONE = -1, MARKER_TARGET, MARKER_LANDING, MARKER_PUT };
struct TargetIconInput {
    int32_t pointType;
    int32_t partType;
    uint8_t actorGoal;    // 0: the goal is the walking player's
    int32_t ropeKind;     // -1 the part uses no rope
    bool walker;          // the player walks and has a body
    bool carOrShip;       // a ground vehicle or ship is controlled
    bool cargoHanging;    // a load hangs on the rope
    bool namesBuilding;   // the target names a placed object
};
MarkerIcon TargetIcon(const TargetIconInput& in);
// A target icon's opacity and size at a distance from the viewer: opacity 0
// up to 2.5 units, 0.75 from 10; size 1 up to 25 units, 10 at 250.
void MarkerIconLook(float distance, float* opacity, float* size);
// A door icon's opacity at a distance from the walker: 0 within 1.25 units,
// 0.75 x 0.75 from 5.
float DoorIconOpacity(float distance);
// The ground disk's fade for the reference height and the ground's height
// below it: min(1, 0.15 x clearance).
float GroundMarkerFadeFor(float referenceY, float groundY);
// The phase angles (target icons and each door kind) and the workstation
// latch back to their start.
void ResetMissionMarkers();
// The target icons' phase angle in degrees.
float TargetIconPhase();
