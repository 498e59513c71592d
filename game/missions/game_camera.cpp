/*
 * Builds the camera each frame. ComputeCameraView picks one of five views by priority: the intro
 * flyover, the on-foot view (living or ragdoll), a free or editor view, an orbit around the
 * controlled vehicle, or the cockpit view. It writes the chosen eye and angles back into gCamera
 * and returns a CameraView. The view's kind tells UpdateCamera to apply Euler turns with roll (1),
 * without roll (2), or a full matrix (3), and kind 0 applies nothing. Shake, walking bob, ragdoll
 * state and view, and the camera box check come through gCameraSeams pointers that may be null.
 * AimMenuCamera and PickAmbientSpawn set up the intro target and drift start, and EndOpeningCamera
 * hands over to the mission start.
 */
#include "game_camera.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>

#include "active_vehicle.h"
#include "buildings.h"
#include "key_latches.h"
#include "map_description.h"
#include "mission_block.h"
#include "mission_load.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "bucket_rope.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "fast_math.h"
#include "game_clock.h"
#include "player_state.h"
#include "terrain_grid.h"
#include "vek_keys.h"
#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"

uint8_t gIntroCamera = 0;
float gIntroTarget[3] = {0.0f, 0.0f, 0.0f};
float gIntroHeading = 0.0f;
// Counted down by PickAmbientSpawn at 2 per frame-factor unit; a new drift start is picked when it
// drops below 0.
float gIntroRepickTimer = 0.0f;
// Makes IntroView jump straight to its target height once instead of easing toward it.
uint8_t gIntroSnapHeight = 0;
// Zero-initialised, so every seam starts null and each caller checks before calling.
CameraSeams gCameraSeams = {};

namespace {

const float kDegrees = 0.017453292f;
const float kRadians = 57.29578f;

// The death camera: the ragdoll view, its Euler angles and the time from
// which the ragdoll's rest is counted.
VEK_Matrix sDeathMatrix = VEK_SetMatrixIdentity();
float sDeathEuler[3] = {0.0f, 0.0f, 0.0f};
// While the player is alive this is reset to now every frame. The ragdoll ground fix-ups run only
// within 5000 ms of it.
uint32_t sDeathRestMs = 0;

bool Shake(float offset[3])
{
    offset[0] = offset[1] = offset[2] = 0.0f;
    // The offset is zeroed first so callers can add it even when there is no seam or the seam
    // returns false.
    return gCameraSeams.shakeOffset && gCameraSeams.shakeOffset(offset);
}

// The identity matrix is unused for kinds 1 and 2, which rebuild the view from gCamera's angles.
CameraView Standard(float x, float y, float z, int32_t kind = 1)
{
    CameraView v;
    v.kind = kind;
    float s[3];
    Shake(s);
    v.eye[0] = x + s[0];
    v.eye[1] = y + s[1];
    v.eye[2] = z + s[2];
    v.matrix = VEK_SetMatrixIdentity();
    return v;
}

CameraView IntroView()
{
    // The camera drifts 0.2 per frame-factor unit against its heading.
    const float a = -gIntroHeading * kDegrees, s = 0.2f * gFrameFactor;
    gCamera.x -= std::sin(a) * s;
    gCamera.z -= std::cos(a) * s;
    // The height goal is 45 above the ground. Height is first kept at least 25, then eased 0.1 per
    // frame unit toward the goal; for example, y 60, goal 50 and factor 1 give 59.9.
    const float g = GetGroundHeight(gCamera.x, gCamera.z) + 45.0f;
    if (gCamera.y < 25.0f)
        gCamera.y = 25.0f;
    if (gIntroSnapHeight) {
        gCamera.y = g;
        gIntroSnapHeight = 0;
    } else {
        const float step = 0.1f * gFrameFactor;
        if (gCamera.y < g)
            gCamera.y = std::fmin(gCamera.y + step, g);
        else
            gCamera.y = std::fmax(gCamera.y - step, g);
    }
    const float dx = gIntroTarget[0] - gCamera.x, dz = gIntroTarget[2] - gCamera.z;
    // Heading and pitch are aimed at gIntroTarget, and kind 2 leaves roll out.
    gCamera.heading = -FastAtan2(dx, dz) * kRadians - 180.0f;
    gCamera.pitch = -FastAtan2(gIntroTarget[1] - gCamera.y, FastSqrt(dx * dx + dz * dz)) * kRadians;
    return Standard(gCamera.x, gCamera.y, gCamera.z, 2);
}

CameraView WalkingView()
{
    CameraView none = {};
    btRigidBody* body = gPlayerBody ? gPlayerBody->body : nullptr;
    if (!body)
        return none;
    gCockpitViewStarted = 0;
    const bool dead = gCameraSeams.playerRagdoll && gCameraSeams.playerRagdoll();
    if (!dead) {
        sDeathRestMs = gGameTimeMs;
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        float roll = 0.0f, drop = 0.0f;
        if (gCameraSeams.walkBob)
            gCameraSeams.walkBob(&roll, &drop);
        gCamera.x = m[12];
        // The eye sits 0.3 above the body origin, lowered by the walk bob's drop.
        gCamera.y = m[13] - drop + 0.3f;
        gCamera.z = m[14];
        gCamera.heading = gLookHeading;
        gCamera.pitch = gLookPitch;
        gCamera.roll = roll;
        return Standard(gCamera.x, gCamera.y, gCamera.z);
    }
    // The ragdoll view matrix is refreshed only during the 5 s window and only when the seam
    // supplies one. A ray cast 100000 straight down, ignoring the player's body, finds the ground.
    // The hit keeps its -1e30 start when nothing is hit, and the > -1e29 test detects that.
    if (gGameTimeMs - sDeathRestMs < 5000u && gCameraSeams.playerViewMatrix &&
        gCameraSeams.playerViewMatrix(&sDeathMatrix, sDeathEuler) && VEK_PHYSICS_WORLD) {
        const btVector3 from(sDeathMatrix[12], sDeathMatrix[13], sDeathMatrix[14]);
        btVector3 hit(0.0f, -1.0e30f, 0.0f), normal;
        VEK_CastRay(VEK_PHYSICS_WORLD, from, from - btVector3(0, 100000, 0), VEK_CF_GAME_QUERY_SKIP, body, &hit,
                    &normal);
        if (hit.y() > -1.0e29f) {
            // Within 0.5 of the ground, the eye is lifted to 0.5 above it and the window is
            // closed, so later frames keep the matrix. More than 1 above the ground, the body is
            // still falling and the window restarts. In between, nothing changes.
            if (hit.y() + 0.5f > from.y()) {
                sDeathMatrix[13] = hit.y() + 0.5f;
                sDeathRestMs = gGameTimeMs - 5000u;
            } else if (from.y() - hit.y() > 1.0f) {
                sDeathRestMs = gGameTimeMs;
            }
        }
    }
    float s[3];
    Shake(s);
    CameraView v;
    v.kind = 3;
    v.eye[0] = sDeathMatrix[12] + s[0];
    v.eye[1] = sDeathMatrix[13] + s[1];
    v.eye[2] = sDeathMatrix[14] + s[2];
    VEK_Matrix shaken = sDeathMatrix;
    shaken[12] = v.eye[0];
    shaken[13] = v.eye[1];
    shaken[14] = v.eye[2];
    // Kind 3 uses the inverse of the shaken ragdoll matrix as the view matrix.
    v.matrix = VEK_InvertRigidMatrix(&shaken);
    gCamera.x = v.eye[0];
    gCamera.y = v.eye[1];
    gCamera.z = v.eye[2];
    gCamera.heading = -sDeathEuler[0];
    gCamera.pitch = sDeathEuler[1];
    gCamera.roll = -sDeathEuler[2];
    return v;
}

CameraView OrbitView()
{
    gCockpitViewStarted = 0;
    VEK_Vec4 p(gCamera.x, gCamera.y, gCamera.z, 1.0f);
    float negated[3], c = 0.0f;
    GetControlledVehicleMatrix(0, &p, negated, &c);
    // The closest orbit distance m is half the value GetControlledVehicleMatrix returns in c, and
    // p becomes the point orbited.
    const float m = 0.5f * c, ff = gFrameFactor;
    // These two keys shorten or lengthen the orbit by 0.1 per frame unit, kept between m and 50.
    if (VEK_IsKeyDown(0x67))
        gOrbitDistance = std::fmax(gOrbitDistance - 0.1f * ff, m);
    else if (VEK_IsKeyDown(0x69))
        gOrbitDistance = std::fmin(gOrbitDistance + 0.1f * ff, 50.0f);
    const float d = gOrbitDistance;
    const float h = gLookHeading * kDegrees, pitch = gLookPitch * kDegrees;
    float s[3];
    Shake(s);
    // The eye lies at distance d from p along the look heading and pitch, minus the shake; for
    // example, heading 0, pitch 0 and d 10 put it at p.z + 10.
    btVector3 eye(p.x + d * std::sin(h) * std::cos(pitch) - s[0], p.y - d * std::sin(pitch) - s[1],
                  p.z + d * std::cos(h) * std::cos(pitch) - s[2]);
    gCamera.heading = -std::atan2(p.x - eye.x(), p.z - eye.z()) * kRadians + 180.0f;
    const float hx = p.x - eye.x(), hz = p.z - eye.z();
    gCamera.pitch = -std::atan2(p.y - eye.y(), std::sqrt(hx * hx + hz * hz)) * kRadians;
    gCamera.roll = 0.0f;
    btVector3 hit;
    const btVector3 from(p.x, p.y, p.z);
    // A 0.5 sphere is swept from the vehicle to the eye. If the hit is nearer than m, the eye is
    // set at m, level with the vehicle, and pitch goes to 0; otherwise the eye moves to the hit.
    // The heading is not recomputed after this.
    if (VEK_PHYSICS_WORLD && VEK_SweepSphere(VEK_PHYSICS_WORLD, from, eye, 0.5f, VEK_CF_GAME_QUERY_SKIP, nullptr, &hit)) {
        if (VEK_PointDistance(p, VEK_Vec4(hit.x(), hit.y(), hit.z(), 1.0f)) < m) {
            gOrbitDistance = m;
            gCamera.pitch = 0.0f;
            eye = btVector3(p.x + m * std::sin(h), p.y, p.z + m * std::cos(h));
        } else {
            eye = hit;
        }
    }
    // Below 5 the eye is raised to 5 and the terrain is not consulted. Otherwise it is kept at
    // least 1 above the terrain.
    if (eye.y() < 5.0f)
        eye.setY(5.0f);
    else
        eye.setY(std::fmax(eye.y(), GetTerrainHeight(eye.x(), eye.z()) + 1.0f));
    gCamera.x = eye.x();
    gCamera.y = eye.y();
    gCamera.z = eye.z();
    CameraView v;
    v.kind = 1;
    v.eye[0] = eye.x();
    v.eye[1] = eye.y();
    v.eye[2] = eye.z();
    v.matrix = VEK_SetMatrixIdentity();
    return v;
}

CameraView CockpitView()
{
    CameraView v = {};
    VEK_Matrix view = VEK_SetMatrixIdentity();
    VEK_Vec4 eye(gCamera.x, gCamera.y, gCamera.z, 1.0f), angles(-gCamera.heading, gCamera.pitch, -gCamera.roll, 0.0f);
    // ComputeVehicleCameraMatrix fills view and may change eye and angles, which are copied back
    // below with their signs restored.
    ComputeVehicleCameraMatrix(&view, &eye, &angles);
    float s[3];
    if (Shake(s)) {
        eye.x += s[0];
        eye.y += s[1];
        eye.z += s[2];
        // The view's translation moves against the eye.
        VEK_Matrix inverse = VEK_InvertRigidMatrix(&view);
        inverse[12] = eye.x;
        inverse[13] = eye.y;
        inverse[14] = eye.z;
        // The view is rebuilt by setting the shaken eye as the inverse's translation and inverting
        // again.
        view = VEK_InvertRigidMatrix(&inverse);
    }
    gCamera.x = eye.x;
    gCamera.y = eye.y;
    gCamera.z = eye.z;
    gCamera.heading = -angles.x;
    gCamera.pitch = angles.y;
    gCamera.roll = -angles.z;
    v.kind = 3;
    v.eye[0] = eye.x;
    v.eye[1] = eye.y;
    v.eye[2] = eye.z;
    v.matrix = view;
    return v;
}

}  // namespace

CameraView ComputeCameraView()
{
    CameraView v = {};
    // The first matching case wins, so the intro camera overrides the on-foot view and the editor.
    if (gIntroCamera) {
        v = IntroView();
    } else if (gPlayerOnFoot && !gEditorMode) {
        v = WalkingView();
    } else if (gPlayerMode == 0 || gEditorMode) {
        gCockpitViewStarted = 0;
        // When the camera box seam reports true, the camera is first moved onto the selected
        // program actor.
        if (gCameraSeams.cameraBoxChecked && gCameraSeams.cameraBoxChecked())
            PlaceCameraAtActor();
        v = Standard(gCamera.x, gCamera.y, gCamera.z);
    } else if (gPlayerMode == 1) {
        v = OrbitView();
    } else if (gPlayerMode >= 2) {
        v = CockpitView();
    }
    // Kind 0, the on-foot case with no player body, leaves the camera matrix as it was.
    if (v.kind != 0)
        RebuildCameraMatrixAt(v.eye);
    return v;
}

void UpdateCamera()
{
    const CameraView v = ComputeCameraView();
    switch (v.kind) {
    case 1:
        // Roll is applied only for kind 1, then pitch, heading and the negated eye, in that order.
        glRotatef(gCamera.roll, 0, 0, 1);
        [[fallthrough]];
    case 2:
        glRotatef(gCamera.pitch, 1, 0, 0);
        glRotatef(gCamera.heading, 0, 1, 0);
        glTranslatef(-v.eye[0], -v.eye[1], -v.eye[2]);
        break;
    case 3:
        glMultMatrixf(v.matrix.m);
        break;
    default:
        break;
    }
}

void PickAmbientSpawn()
{
    gIntroRepickTimer -= 2.0f * gFrameFactor;
    if (gIntroRepickTimer >= 0.0f)
        return;
    // The offsets are 10 × (0..49) − 250, that is, -250 to 240 in steps of 10 around the target.
    // The new height is 35 above the ground.
    gCamera.x = gIntroTarget[0] + 10.0f * (float)(rand() % 50) - 250.0f;
    gCamera.z = gIntroTarget[2] + 10.0f * (float)(rand() % 50) - 250.0f;
    gCamera.y = GetGroundHeight(gCamera.x, gCamera.z) + 35.0f;
    gIntroHeading = (float)(rand() % 360);
    // The next repick comes after 300 to 599 units, or 150 to 300 frames at factor 1.
    gIntroRepickTimer = 300.0f + (float)(rand() % 300);
    gIntroSnapHeight = 1;
}

float GetIntroRepickTimer() { return gIntroRepickTimer; }

namespace {

// Only x and z of the body origin are read. The outputs are left untouched when there is no body.
bool BodyPoint(const btRigidBody* body, float* x, float* z)
{
    if (!body)
        return false;
    const btVector3& p = body->getWorldTransform().getOrigin();
    *x = p.x();
    *z = p.z();
    return true;
}

const btRigidBody* BodyOfObject(const VEK_PhysicObject* object) { return object ? object->body : nullptr; }

// The point the opening camera circles, from the loaded mission's first part;
// false without parts. The part record keeps no point of its own for the
// helicopter and ship kinds, so their first target's point stands in when
// the vehicle has no body.
bool IntroTargetPoint(float* x, float* z)
{
    // Only the mission's first part is looked at.
    const MissionPart* part = gMission.parts && gMission.partCount > 0 ? &gMission.parts[0] : nullptr;
    if (!part)
        return false;
    // The first target's point is the default, and the branches below override it when their
    // source exists.
    const MissionTarget& first = part->targets[0];
    *x = first.point.x;
    *z = first.point.z;
    if (part->searchPointSet) {
        *x = part->searchPoint[0];
        *z = part->searchPoint[1];
    } else if (part->type == 3) {
        if (IsBuildingIndex(first.objectIndex))
            BodyPoint(gBuildingBodies[first.objectIndex].body, x, z);
    } else if (part->type == 11) {
        if (gVehicleInstances && gVehicleInstanceCount > 0)
            BodyPoint(BodyOfObject(gVehicleInstances[0].hullBody), x, z);
    } else if (part->type == 16) {
        if (gShipInstances && gShipInstanceCount > 0)
            BodyPoint(BodyOfObject(gShipInstances[0].body), x, z);
    }
    return true;
}

}  // namespace

void AimMenuCamera()
{
    float x = 0.0f, z = 0.0f;
    if (IntroTargetPoint(&x, &z)) {
        gIntroTarget[0] = x;
        // The target height is at least 25 and otherwise follows the ground.
        gIntroTarget[1] = std::fmax(GetGroundHeight(x, z), 25.0f);
        gIntroTarget[2] = z;
    }
    // With the timer at 0, PickAmbientSpawn's first subtraction makes it negative, so a new drift
    // start is picked at once.
    gIntroRepickTimer = 0.0f;
    PickAmbientSpawn();
}

void EndOpeningCamera(uint32_t frameCopy)
{
    StartScreenFadeBack(frameCopy, 0);
    gMission.messageTimer = 150.0f;
    gIntroCamera = 0;
    // The start array holds x, z and heading in that order. The height is left to the walking or
    // vehicle view that follows.
    const float* start = gMission.manualStart ? gMission.manualStartPos : gMapPlayerStart;
    gCamera.x = start[0];
    gCamera.z = start[1];
    gCamera.heading = start[2];
    gEscLatch = 1;
    PlayMissionVoice(false);
}
