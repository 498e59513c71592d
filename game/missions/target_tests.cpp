/*
 * Tests the player's mover sphere against the target spheres of the current mission part, with
 * each target's centre in x, y, z and its radius in w. The mover comes from the part's actor goal
 * through GetTargetMover.
 */
#include "target_tests.h"

#include "active_vehicle.h"
#include "mission_block.h"
#include "overlap_tests.h"
#include "vek_model.h"

namespace {

struct Mover {
    VEK_Vec4 at;
    float radius;
};

bool CurrentMover(const MissionPart* part, Mover* mover)
{
    return part && GetTargetMover(part->actorGoal, &mover->at, &mover->radius);
}

VEK_Vec4 Centre(const MissionTarget& t) { return VEK_Vec4(t.point.x, t.point.y, t.point.z, 1.0f); }

bool Overlaps(const Mover& m, const MissionTarget& t)
{
    return SpheresOverlap(m.at.x, m.at.y, m.at.z, m.radius, t.point.x, t.point.y, t.point.z, t.point.w);
}

// Clamped to the array capacity so a larger stored count never reads past the targets.
int32_t TargetCount(const MissionPart* part)
{
    return part->targetCount < MISSION_TARGET_CAPACITY ? part->targetCount : MISSION_TARGET_CAPACITY;
}

}  // namespace

int32_t CheckTargetsReached()
{
    const MissionPart* part = CurrentMissionPart();
    Mover m;
    if (!part || TargetCount(part) < 2 || !CurrentMover(part, &m))
        return 0;
    const int32_t count = TargetCount(part);
    // best starts at target 0's centre distance, and target 0 is never tested for overlap. An
    // overlapped target therefore wins only when it is nearer than target 0's centre. With target
    // 0's centre 5 away and an overlapped target 2 at 8, the result stays 0.
    float best = VEK_PointDistance(m.at, Centre(part->targets[0]));
    int32_t result = 0;
    bool found = false;
    for (int32_t t = 1; t < count; ++t) {
        if (!Overlaps(m, part->targets[t]))
            continue;
        found = true;
        const float d = VEK_PointDistance(m.at, Centre(part->targets[t]));
        if (d < best) {
            best = d;
            result = t;
        }
    }
    if (found)
        return result;
    // Nothing overlapped: the target whose surface is nearest.
    best = VEK_PointDistance(m.at, Centre(part->targets[0])) - part->targets[0].point.w;
    result = 0;
    for (int32_t t = 1; t < count; ++t) {
        const float d = VEK_PointDistance(m.at, Centre(part->targets[t])) - part->targets[t].point.w;
        if (d < best) {
            best = d;
            result = t;
        }
    }
    return result;
}

bool GetTargetCheckPoint(int32_t t)
{
    const MissionPart* part = CurrentMissionPart();
    Mover m;
    // t is bounded by the array capacity only, not by the part's target count.
    if (!part || t < 0 || t >= MISSION_TARGET_CAPACITY || !CurrentMover(part, &m))
        return false;
    return Overlaps(m, part->targets[t]);
}
