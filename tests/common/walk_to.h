#pragma once
// The walking player steered as a player steers on foot, for programs started
// inside a test or a benchmark: the look turns towards a point (as the mouse
// turns it) and the forward key stays down, a frame at a time, until the
// walker stands near the point; then the use key at a vehicle's door.
#include "camera_state.h"
#include "player_state.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vektest {

// The walking body's place; false without one.
inline bool WalkerAt(float* x, float* z)
{
    if (!gPlayerOnFoot || !gPlayerBody || !gPlayerBody->body)
        return false;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gPlayerBody->body);
    *x = m[12];
    *z = m[14];
    return true;
}

// The horizontal distance from the walker to (x, z); a large number without one.
inline float WalkerDistance(float x, float z)
{
    float wx, wz;
    return WalkerAt(&wx, &wz) ? std::hypot(x - wx, z - wz) : 1e9f;
}

// Walks towards (x, z) until within `near` of it or until the walker stops
// getting nearer (it stands against the vehicle), at most `limit` frames.
// `forward(bool)` holds or lets go of the forward key; `frame()` runs one
// game frame. True when the walker ended within `reach`.
template <typename Forward, typename Frame>
bool WalkTo(float x, float z, float near, float reach, int limit, Forward forward, Frame frame)
{
    float best = WalkerDistance(x, z);
    int stalled = 0;
    forward(true);
    for (int i = 0; i < limit && best > near && stalled < 10; ++i) {
        float wx, wz;
        if (!WalkerAt(&wx, &wz))
            break;
        // Heading 0 looks along -z, 90 along +x; the walker goes where the camera looks.
        gLookHeading = std::atan2(x - wx, -(z - wz)) * 57.29578f;
        frame();
        const float d = WalkerDistance(x, z);
        if (std::getenv("VEK_WALK_TRACE"))
            std::fprintf(stderr, "walker %.2f %.2f to %.2f %.2f: %.2f\n", wx, wz, x, z, d);
        stalled = d < best - 0.02f ? 0 : stalled + 1;
        best = std::fmin(best, d);
    }
    forward(false);
    frame();
    return WalkerDistance(x, z) <= reach;
}

// The world place of the helicopter's first door joint; false without one.
inline bool HeliDoorPoint(VehicleInstance* h, float* x, float* z)
{
    btRigidBody* hull = h && h->hullBody ? h->hullBody->body : nullptr;
    for (int32_t d = 0; hull && d < h->doorCount && d < VEHICLE_DOOR_CAPACITY; ++d) {
        VEK_Vec4 joint;
        if (h->doorJoints[d] >= 0 && VEK_GetBodyJointPosition(hull, h->doorJoints[d], &joint)) {
            *x = joint.x;
            *z = joint.z;
            return true;
        }
    }
    return false;
}

}  // namespace vektest
