#pragma once
// What hangs under the controlled helicopter (the soft rope, a hooked load
// with its slings and water, the hoist cable with the rescuer and the person
// on the hook, the rope chain) and the guides that lead the rope to a load or
// a person: disks, an arrow and rings that rise or sink. The pass also
// decides which load the rope can hook this frame, and in the cockpit view
// hands its guide to the cockpit radar instead of drawing it.
#include <cstdint>

#include "vek_math.h"

// The current part's target whose load the rope can hook now (the last one
// in target order), -1 none; set every frame by the pass below and read by
// the rope key until the next frame.
extern int32_t gRopeReachTarget;

// The guide handed to the cockpit radar this frame (the radar clears it):
// its opacity, rope point, target point and reach (-1 a load; for a person
// that person's marked byte).
extern uint8_t gGuideShown;
extern float gGuideAlpha;
extern VEK_Vec4 gGuideRopePoint;
extern VEK_Vec4 gGuideTargetPoint;
extern int32_t gGuideReach;

// The pass; once per frame in the 3D pass.
void DrawHoistAndRescueGuides();
// The cockpit radar of the handed-over guide, in the 2D overlay stage.
void DrawDirectionIndicators();

// ---- The rules of the pass, apart from drawing -------------------------------
// Spheres of 2 around the rope point and around the hook point raised by the
// rope length overlap: the rope can hook the load.
bool RopeReachesHook(const VEK_Vec4& ropePoint, const VEK_Vec4& hookPoint, float ropeLength);
// A guide's opacity: 3 - min(0.05 x distance, 3), times (1 - fade level):
// nothing from 60 units, 1 at 40 and more (saturated) nearer.
float GuideOpacity(float distance, float fadeLevel);
// One ring of a climb or descend guide from the rope's height to the wanted
// height: none when they are 2 or less apart; otherwise the phase moves
// 0.025 x frame factor towards the wanted side and starts again at 0 once it
// leaves 0..1 (climb) or -1..0 (descend).
struct GuideRing {
    bool shown;
    float y;      // rope height + phase
    float alpha;  // a x (1 - |phase|)
};
GuideRing StepGuideRing(float* phase, float ropeY, float wantedY, float alpha, float frameFactor);
// The water level share of a container (1 full): full while no release runs
// or the release time is 0, then the time left over the release time, full
// again when that reaches 0.
float ContainerWaterLevel(float releaseMs, bool releasing, uint32_t elapsedMs);
// The hook point (world position of joint 0) of the placed object a target
// names: false unless the index names a building whose body has a mass above
// 0 and whose model has a joint.
bool TargetHookPoint(int32_t building, VEK_Vec4* hookPoint);
// The world position of the controlled helicopter's rope joint in its rest
// pose; false without a hull or rope joint.
struct VehicleInstance;
bool HeliRopePoint(const VehicleInstance* heli, VEK_Vec4* ropePoint);

// The radar's rules: its opacity (3 - min(0.05 x distance, 3)) x (1 - fade)
// x the guide's; green when a person is marked or a load is in reach; and
// the dot's offset from the ring's centre for a window width.
float RadarOpacity(const VEK_Vec4& rope, const VEK_Vec4& target, float fadeLevel, float guideAlpha);
bool RadarShowsReach(int32_t guideReach, int32_t ropeReachTarget);
void RadarDot(const VEK_Vec4& rope, const VEK_Vec4& target, float width, float* x, float* y);
