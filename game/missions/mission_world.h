#pragma once
// What a mission changes in its level: created placed objects, swapped models,
// terrain fires, the weather and the rope; set up before the flight and taken
// back when the mission is cleared.
#include <cstdint>

struct ObjectReplacement;
struct MissionPart;

void SetupMissionWorld();
// Takes the set-up back and frees the mission's parts.
void ClearMissionWorld();
// Removes the placements the set-up made for the created objects (the last
// ones of gBuildings) and forgets the created objects.
void RemoveMissionObjects();
// Swaps placed object r.objectIndex to model r.model and rebuilds its body;
// nothing for a missing placement, a model outside 0..299 or not loaded, or
// the model already in place.
void ReplaceObject(ObjectReplacement* r);
// Undoes a replacement that is in force.
void RestoreReplacedObject(ObjectReplacement* r);
// a..b by the mission's clouds (rain) key, or the live amount when unset.
float BlendMissionClouds(float a, float b);
float BlendMissionRain(float a, float b);
// The building model m is a loaded model of 0..299.
bool IsUsableBuildingModel(int32_t m);
// One physics step of 0.1 s (at most one sub-step) so that changed bodies settle.
void MissionPhysicsStep();
// The part's pole-fire cells that can burn start burning.
void LightPoleFires(const MissionPart* part);
// The mission's forced terrain fires (after one physics step); the spread
// clock restarts. Nothing without forced fires.
void LightForcedFires();
// Rain, clouds, time of day and wind: the mission's key when set, else the
// value drawn for it.
void UseMissionWeather();
