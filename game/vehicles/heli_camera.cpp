/*
 * Places the global camera behind the helicopter each frame. The hull body's transform, Euler
 * angles and velocity drive everything. The forward speed sets how far back the camera sits. The
 * hull's heading and pitch, shifted by the zoom state, set the orbit angles. The distance, heading
 * and pitch persist in the instance's camDistance, camHeading and camPitch, so each frame moves
 * them only part of the way toward their targets. A sphere sweep then pulls the eye in front of
 * any obstacle, and the result is written to gCamera.
 */
#include "heli_camera.h"

#include <cmath>

#include "active_vehicle.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "frame_view.h"
#include "heli_controls.h"
#include "vehicle_instance.h"
#include "vek_glutil.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"

namespace {

// Degrees-to-radians factor, π/180.
const float kDegrees = 0.017453292f;

// Eases an angle (degrees, kept in 0..360) toward a target the short way
// round, at 0.075 of the gap (at most 45) per frame.
void EaseAngle(float* angle, float target)
{
    // Shifting the target by 360 keeps the gap under 180, so the angle turns the short way.
    // Example: angle 350, target 10 becomes 370, gap 20, step 1.5 at frame factor 1, giving 351.5.
    if (target > *angle + 180.0f)
        target -= 360.0f;
    if (target < *angle - 180.0f)
        target += 360.0f;
    const float gap = std::fabs(target - *angle);
    // The step is proportional to the gap, so the ease slows as it closes. The gap is capped at
    // 45, so large jumps move at most 3.375 per unit frame factor.
    const float step = 0.075f * (gap < 45.0f ? gap : 45.0f) * gFrameFactor;
    *angle += target > *angle ? step : -step;
    if (*angle < 0.0f)
        *angle += 360.0f;
    if (*angle > 360.0f)
        *angle -= 360.0f;
}

}  // namespace

void UpdateHeliCamera(VehicleInstance* heli)
{
    // Without a hull body there is nothing to follow, and gCamera keeps its last value.
    btRigidBody* hull = heli && heli->hullBody ? heli->hullBody->body : nullptr;
    if (!hull)
        return;
    const float c = heli->defValues ? heli->defValues->cameraDistance : 0.0f;
    const float ff = gFrameFactor;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, hull);
    btVector3 e;
    VEK_GetBodyEuler(&e, hull);

    const btVector3 v = VEK_GetBodyLinearVelocity(hull);
    // Projects the velocity onto the hull's forward column (m[8..10]), giving signed forward
    // speed.
    const float s = v.x() * m[8] + v.y() * m[9] + v.z() * m[10];
    btVector3 target(m[12], m[13], m[14]);
    // The look-at point is lowered by the ground-effect amount while it is positive.
    if (heli->groundEffect > 0.0f)
        target.setY(target.y() - heli->groundEffect);
    // The orbit centre sits 0.3 × cameraDistance above the look-at point.
    const btVector3 centre(target.x(), target.y() + 0.3f * c, target.z());

    // Faster flight pushes the camera back. Example: speed ±20 with cameraDistance 10 gives 10.2.
    const float wanted = std::fabs(s) * 0.01f + c;
    const float gap = std::fabs(s - wanted);
    const float step = 0.01f * (gap < 45.0f ? gap : 45.0f) * ff;
    if (heli->camDistance < wanted)
        heli->camDistance = std::fmin(heli->camDistance + step, wanted);
    else if (heli->camDistance > wanted)
        heli->camDistance = std::fmax(heli->camDistance - step, wanted);

    // Heading offset: 270 in aircraft mode, otherwise 180.
    EaseAngle(&heli->camHeading, e.x() + (gAircraftMode ? 270.0f : 180.0f));
    float pitch = e.y() + 180.0f;
    const float fov = gViewProjection.fieldOfView;
    // In zoom view the pitch is shifted by the field-of-view gap around 15. Outside zoom, the
    // shift applies only while the view is still narrower than its target.
    if (gZoomView)
        pitch += (15.0f - (fov - gTargetFieldOfView)) * -0.5f;
    else if (fov < gTargetFieldOfView)
        pitch += (gTargetFieldOfView - fov) * -0.5f;
    EaseAngle(&heli->camPitch, pitch);

    const float yaw = heli->camHeading * kDegrees, tilt = heli->camPitch * kDegrees, d = heli->camDistance;
    btVector3 eye(centre.x() + std::sin(yaw) * d, centre.y() + std::sin(tilt) * d, centre.z() + std::cos(yaw) * d);
    btVector3 hit;
    // Sweeps a 0.5-radius sphere from the look-at point to the eye, ignoring the hull. On a hit
    // the eye is placed at the hit point, so the camera stays in front of walls and terrain.
    if (VEK_PHYSICS_WORLD && VEK_SweepSphere(VEK_PHYSICS_WORLD, target, eye, 0.5f, VEK_CF_GAME_QUERY_SKIP, hull, &hit))
        eye = hit;

    gCamera.x = eye.x();
    gCamera.y = eye.y();
    gCamera.z = eye.z();
    gCamera.heading = 180.0f - VEK_GetHeadingDegrees(eye.x(), eye.z(), target.x(), target.z());
    gCamera.pitch = VEK_GetPitchDegrees(target.x(), target.y(), target.z(), eye.x(), eye.y(), eye.z());
    // Camera roll follows the pedal, scaled by 0.6.
    gCamera.roll = 0.6f * heli->controlState[CONTROL_PEDAL];
}
