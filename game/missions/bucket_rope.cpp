/*
 * Runs the helicopter's water bucket. A press of the bucket action starts a release that is timed
 * from gBucketStartMs. While the release lasts, a water particle is spawned at most every 50 ms at
 * the body of the current target building. When the definition's liftTime has passed, the release
 * ends and both flags clear. The file also points the active helicopter at its rope joint and sets
 * the rope length and attach offsets. It places the camera at the selected program actor or at the
 * mission target, and it measures distance in the x-z plane.
 */
#include "bucket_rope.h"

#include <cstdlib>

#include "active_vehicle.h"
#include "buildings.h"
#include "camera_state.h"
#include "editor_mode.h"
#include "fast_math.h"
#include "terrain_grid.h"
#include "game_clock.h"
#include "input_manager.h"
#include "mission_block.h"
#include "vehicle_instance.h"
#include "vek_actionmap.h"
#include "vek_physics_body.h"
#include "water_particles.h"

uint8_t gBucketReady = 0;
uint8_t gBucketReleasing = 0;
uint32_t gBucketStartMs = 0;
uint32_t gBucketLastDropMs = 0;
// Set by the press that starts a release and cleared only when the action reads exactly 0, so
// holding the key starts at most one release.
uint8_t gBucketKeyLatch = 0;

// Before any mission sets it: a rope of 9 with its ends half of it up and down.
float gRopeLength = 9.0f;
float gRopeAttachTop[4] = {0.0f, 4.5f, 0.0f, 1.0f};
float gRopeAttachBottom[4] = {0.0f, -4.5f, 0.0f, 1.0f};

// BUCKET_ACTION is the action-map index that is polled. DROP_PERIOD is the smallest gap in ms
// between two drops. DROP_KIND is passed to SpawnWaterParticle as the particle kind.
enum { BUCKET_ACTION = 11, BUCKET_DROP_PERIOD_MS = 50, BUCKET_DROP_KIND = 7 };

namespace {

// Where a placed building's body stands; false when the index or body is missing.
bool BuildingBodyPosition(int32_t index, float out[3])
{
    // The position is the translation column (m[12..14]) of the body's transform.
    if (!IsBuildingIndex(index) || !gBuildingBodies[index].body) return false;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gBuildingBodies[index].body);
    out[0] = m.m[12];
    out[1] = m.m[13];
    out[2] = m.m[14];
    return true;
}

}  // namespace

void ReleaseBucketWater()
{
    // The time is read once so every test below uses the same instant. Unsigned subtraction keeps
    // the differences right across a wrap.
    const uint32_t now = gGameTimeMs;
    if (gBucketReady && !gBucketReleasing && !gEditorMode) {
        float action = gInputManager ? VEK_GetActionValue(gInputManager, BUCKET_ACTION) : 0.0f;
        if (action > 0.0f && !gBucketKeyLatch) {
            gBucketKeyLatch = 1;
            gBucketReleasing = 1;
            gBucketStartMs = now;
        } else if (action == 0.0f) {
            gBucketKeyLatch = 0;
        }
    }

    if (gActiveHeli && gActiveHeli->defValues && now - gBucketStartMs > gActiveHeli->defValues->liftTime) {
        if (gBucketReleasing) {
            gBucketReleasing = 0;
            gBucketReady = 0;
        }
        return;
    }

    // gBucketLastDropMs is stamped before the helicopter and target checks, so a frame that fails
    // them still uses up its 50 ms slot.
    if (!gBucketReleasing || now - gBucketLastDropMs <= BUCKET_DROP_PERIOD_MS) return;
    gBucketLastDropMs = now;
    if (!gActiveHeli || gActiveHeli->ropeJoint < 0 || !gCargoHookJoint) return;
    float p[3];
    if (!BuildingBodyPosition(CurrentTargetObject(), p)) return;
    // Five draws in this order make the drop.
    int r1 = rand(), r2 = rand(), r3 = rand(), r4 = rand(), r5 = rand();
    // Ranges: speed is 0.1 to 0.325, pitch is 70 to 109, heading is 0 to 359, life is 150 to 249,
    // and size is 0.5 to 4.955 (for example, r5 % 100 = 99 gives 99 × 0.045 + 0.5).
    float speed = (float)(r1 % 10) * 0.025f + 0.1f;
    float pitch = (float)(r2 % 40 + 70);
    float heading = (float)(r3 % 360);
    float life = (float)(r4 % 100 + 150);
    float size = (float)(r5 % 100) * 0.045f + 0.5f;
    SpawnWaterParticle(BUCKET_DROP_KIND, p[0], p[1], p[2], size, life, heading, pitch, speed, 0.5f, 0.1f);
}

void FindRopeGroup(int32_t kind)
{
    if (!gActiveHeli) return;
    // Any other kind sets ropeJoint to -1 and leaves ropeOffset as it was. A negative ropeJoint
    // stops ReleaseBucketWater from dropping.
    if (kind == 0) {
        gActiveHeli->ropeOffset = 0.035f;
        gActiveHeli->ropeJoint = VEK_FindJointByComment(&gActiveHeli->hullModel, "#rope");
    } else if (kind == 1) {
        gActiveHeli->ropeOffset = 0.055f;
        gActiveHeli->ropeJoint = VEK_FindJointByComment(&gActiveHeli->hullModel, "#stuff_rope");
    } else {
        gActiveHeli->ropeJoint = -1;
    }
}

void SetRopeLength(float length)
{
    gRopeLength = length;
    // The ends sit half the length above and below the middle; for example, 9 gives +4.5 and -4.5,
    // which are the start values.
    gRopeAttachTop[1] = 0.5f * length;
    gRopeAttachBottom[1] = -0.5f * length;
}

void PlaceCameraAtActor()
{
    // The index is checked against both the live count and the array capacity.
    if (gSelectedProgram < 0 || gSelectedProgram >= gProgramActorCount || gSelectedProgram >= PROGRAM_ACTOR_CAPACITY)
        return;
    const ProgramActor& a = gProgramActors[gSelectedProgram];
    // This equals 540 minus the person's heading and is not wrapped; for example, a person heading
    // of 90 gives 450.
    gCamera.heading = 360.0f - a.person.heading + 180.0f;
    gCamera.pitch = 0.0f;
    gCamera.roll = 0.0f;
    gCamera.x = a.person.x;
    gCamera.z = a.person.z;
    gCamera.y = a.person.y + a.height + 0.5f;
}

void PlaceCameraAtMissionTarget()
{
    const MissionPart* part = CurrentMissionPart();
    if (!part) return;
    if (part->searchPointSet) {
        gCamera.x = part->searchPoint[0];
        gCamera.z = part->searchPoint[1];
        // searchPoint holds an x,z pair, so the height comes from the terrain, and the camera sits
        // 1 above it.
        gCamera.y = GetTerrainHeight(part->searchPoint[0], part->searchPoint[1]) + 1.0f;
        return;
    }
    // A reachedTarget of -1 means no target has been reached yet, so target 0 is used.
    int32_t i = gMission.reachedTarget == -1 ? 0 : gMission.reachedTarget;
    if (i < 0 || i >= part->targetCount || i >= MISSION_TARGET_CAPACITY) return;  // no such target: stay
    const MissionTarget& t = part->targets[i];
    // Part types up to 2 aim at the target's stored point. Later types use the body of the
    // target's building, and the camera stays put when that body is absent.
    if (part->type <= 2) {
        gCamera.x = t.point.x;
        gCamera.y = t.point.y + 1.0f;
        gCamera.z = t.point.z;
        return;
    }
    float p[3];
    if (BuildingBodyPosition(t.objectIndex, p)) {
        gCamera.x = p[0];
        gCamera.y = p[1] + 1.0f;
        gCamera.z = p[2];
    }
}


// Height is ignored; for example, points (0, y, 0) and (3, y', 4) give FastSqrt(25).
float PlanarDistance(VEK_Vec4 p, VEK_Vec4 q)
{
    float dx = p.x - q.x, dz = p.z - q.z;
    return FastSqrt(dx * dx + dz * dz);
}
