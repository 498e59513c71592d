#pragma once
// Bucket water under the helicopter, the hoist rope of the mission part, the
// developer camera placements and the clamped interpolation helpers.
#include <cstdint>

#include "render_state.h"  // InverseLerpClamped, LerpClamped
#include "vek_math.h"

extern uint8_t gBucketReady;      // armed by the mission logic, cleared when a release ends
extern uint8_t gBucketReleasing;  // water is falling; the mission HUD shows the progress
extern uint32_t gBucketStartMs;
extern uint32_t gBucketLastDropMs;
extern uint8_t gBucketKeyLatch;

extern float gRopeLength;
// The two attachment offsets of the mission actor code; their y are +-half the length.
extern float gRopeAttachTop[4];
extern float gRopeAttachBottom[4];

// Once per frame unless paused: starts a release on the bucket action (11),
// ends it after the definition's liftTime, drops water every 50 ms meanwhile.
void ReleaseBucketWater();
// 0 person rope ("#rope"), 1 cargo rope ("#stuff_rope"), anything else none.
void FindRopeGroup(int32_t kind);
void SetRopeLength(float length);
void PlaceCameraAtActor();
void PlaceCameraAtMissionTarget();

float PlanarDistance(VEK_Vec4 p, VEK_Vec4 q);
