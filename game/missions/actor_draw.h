#pragma once
// The mission people and the program actors on screen: the lit pass (which
// marks the actors seen in the main view), the geometry pass, the deferred
// normals, the per-frame model upkeep of a person, the fallen player's
// figure, the developer's path and event overlays, and the light points of
// the scripted vehicles. All draws go through draw_ops.h.
#include <cstdint>

#include "actor_record.h"
#include "mission_person.h"
#include "vek_math.h"

struct WorldEvent;

// Translation to the person's position times a turn about y by its heading.
VEK_Matrix PersonMatrix(const MissionPerson* person);
// The 3D distance from the camera to the person's position.
float PersonCameraDistance(const MissionPerson* person);

void DrawPersonLit(MissionPerson* person, float a, float b);
void DrawProgramActorModel(ProgramActor* actor);
void DrawPersonNormals(MissionPerson* person);
void DrawProgramActorsNormalPass();
void DrawActorsNormalPass();
void UpdateMissionPersonModel(MissionPerson* person);

// The lit pass: the 50 people, then the program actors within 250 and in
// view; seen is set only when a and b are both 0 (the main view).
void DrawActors(float a, float b);
// People and actors within 50, geometry only (depth and shadow passes).
void DrawActorsGeometry();

// The fallen player's figure at the ragdoll's first bone, only while there
// is a ragdoll and the player is not on foot: shaded, geometry only, normals.
void DrawPlayerModel(float a, float b, float c, float d);
void DrawPlayerModelGeometry();
void DrawPlayerModelShaded();

// The developer overlays: every actor's path and goal, the player and the
// placement point; and one event's trigger, target and links.
void DrawProgramMarkers();
void DrawKeyMarker(const WorldEvent* e);

// The light points of every program vehicle.
void ProjectProgramLights();
