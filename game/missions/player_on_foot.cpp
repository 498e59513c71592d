/*
 * Drives the player's walking body and handles the player's death. CreateLevelPlayer loads the
 * parameter file and model, then builds a capsule whose own flight model takes the walking pushes.
 * Each frame, UpdatePlayerOnFoot runs WalkMovement for slope, jump, run, lava and head bob, then
 * KeepUpright to hold the capsule level on the heading, then the ragdoll and the use key. The
 * file-local gWalk keeps the latches, the previous ray start and the bob phases from frame to
 * frame. KillPlayerToRagdoll replaces the walker with a ragdoll, whose head bone
 * GetPlayerViewMatrix reads.
 */
#include "player_on_foot.h"

#include <algorithm>
#include <cmath>

#include "active_vehicle.h"
#include "aircraft_def.h"
#include "asset_lists.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "fast_math.h"
#include "input_manager.h"
#include "level_loader.h"
#include "log.h"
#include "model_lists.h"
#include "overlap_tests.h"
#include "screen_fade.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_flight_model.h"
#include "vek_keys.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_physics_utils.h"
#include "vek_ragdoll.h"
#include "water_surface.h"
#include "world_events.h"

VEK_FlightModel* gPlayerFlightModel = nullptr;
VEK_FlightParams* gPlayerFlightParams = nullptr;
VEK_Matrix gPlayerStartMatrix = {};
VEK_Vec4 gPlayerContactPoint = {0.0f, 0.0f, 0.0f, 0.0f};
int32_t gTutorialStep = 0;
float gFreeFlightLook = 0.0f;
PlayerSeams gPlayerSeams = {};

namespace {

// The action numbers go to the input manager; KEY_ENTER goes to VEK_IsKeyDown.
enum {
    ACTION_USE = 11,
    ACTION_RUN = 21,
    ACTION_JUMP = 22,
    ACTION_FORWARD = 23,
    ACTION_BACK = 24,
    ACTION_LEFT = 25,
    ACTION_RIGHT = 26,
    KEY_ENTER = 13,
    PLAYER_MODEL_ENTRY = 4,  // "#m_model" 4 of the global list
};

const float kMaxSlope = 15.0f;
// With the walking capsule's radius 0.8 and height 0.3: 0.15 + 0.8 = 0.95.
const float kFootBelowCentre = 0.95f;  // half the cylinder plus the radius
// The jump ray reaches 1.1 below the centre, 0.15 past the capsule's bottom at 0.95.
const float kJumpReach = 1.1f;
const float kJumpSpeed = 5.0f;
// Only the downward speed is capped; upward speed is left as it is.
const float kMaxFallSpeed = -30.0f;

// Controller state kept for the whole run.
struct WalkState {
    bool started = false;
    VEK_Vec4 previous = {0, 0, 0, 0};
    // The latches stop a held key from acting again until it is released; frictionless records
    // whether friction is currently off.
    uint8_t jumpLatch = 0;
    uint8_t useLatch = 0;
    uint8_t frictionless = 0;
    // Head bob phases, each wrapped back once it passes 360.
    float phaseA = 0.0f, phaseB = 0.0f;
} gWalk;

// Without an input manager every action reads 0, so the walker stands still.
float Action(int32_t action) { return gInputManager ? VEK_GetActionValue(gInputManager, action) : 0.0f; }

btRigidBody* PlayerRigidBody() { return gPlayerBody ? gPlayerBody->body : nullptr; }

void WalkMovement(btRigidBody* body)
{
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, body);
    const btVector3 p(t.m[12], t.m[13], t.m[14]);
    // The ray starts 0.4 above the body centre.
    const VEK_Vec4 r(p.x(), p.y() + 0.4f, p.z(), 0.0f);
    // On the first call the previous start equals this one, so the movement d given to the slope
    // test is zero.
    if (!gWalk.started) {
        gWalk.previous = r;
        gWalk.started = true;
    }
    const btVector3 from(r.x, r.y, r.z);
    const btVector3 d(r.x - gWalk.previous.x, r.y - gWalk.previous.y, r.z - gWalk.previous.z);
    // The ray starts inside the walker's own capsule and would end there too:
    // it passes through the body and reaches at least 0.1 below the feet.
    const float end = std::min(gPlayerContactPoint.y, p.y() - kFootBelowCentre) - 0.1f;
    // f scales every walking push below. It comes from the slope test against kMaxSlope, with the
    // walker's own body passed as the one to skip.
    const float f = VEK_GetGroundSlopeSkipping(VEK_PHYSICS_WORLD, from,
                                               btVector3(gPlayerContactPoint.x, end, gPlayerContactPoint.z),
                                               kMaxSlope, d, body, nullptr);

    // The lava test casts 10 down from the ray start, and only in levels with timed events.
    if (gLevelHasTimedEvents) {
        btVector3 hit, normal;
        btRigidBody* below = VEK_CastRayAny(VEK_PHYSICS_WORLD, from, btVector3(p.x(), p.y() - 10.0f, p.z()), &hit,
                                            &normal);
        if (below && (below->getCollisionFlags() & VEK_CF_LAVA))
            KillPlayerToRagdoll();
    }
    gWalk.previous = r;
    // The next frame's ray aims at this point's x, z, so it runs from the new start toward where
    // the walker was.
    gPlayerContactPoint = r;

    float m = 1.0f, s = 0.0f;
    // Walking input counts only in crash states 0 and 1.
    if (gCrashState == 0 || gCrashState == 1) {
        const float jump = Action(ACTION_JUMP);
        // A jump fires once per press, and only when the short ray finds something under the
        // centre; the vertical speed then rises by 5.
        if (jump > 0.0f && !gWalk.jumpLatch) {
            gWalk.jumpLatch = 1;
            btVector3 hit, normal;
            if (VEK_CastRayAny(VEK_PHYSICS_WORLD, p, btVector3(p.x(), p.y() - kJumpReach, p.z()), &hit, &normal)) {
                const btVector3 v = VEK_GetBodyLinearVelocity(body);
                VEK_SetBodyLinearVelocity(body, v.x(), v.y() + kJumpSpeed, v.z());
            }
        }
        if (jump == 0.0f)
            gWalk.jumpLatch = 0;
        const float run = Action(ACTION_RUN);
        // Running doubles the pushes at full press: run 1 gives 2, run 0.5 gives 1, and no run
        // gives 1.
        m = run > 0.0f ? 2.0f * run : 1.0f;
        struct Push {
            int32_t action;
            void (*apply)(VEK_FlightModel*, float);
            float sign, stride;
        };
        // Forward pushes with sign -1 and back with +1. The sides use stride 0.75, which feeds the
        // bob and the friction switch.
        static const Push pushes[] = {{ACTION_FORWARD, VEK_ApplyFlightForward, -1.0f, 1.0f},
                                      {ACTION_BACK, VEK_ApplyFlightForward, 1.0f, 1.0f},
                                      {ACTION_LEFT, VEK_ApplyFlightSide, 1.0f, 0.75f},
                                      {ACTION_RIGHT, VEK_ApplyFlightSide, -1.0f, 0.75f}};
        for (const Push& push : pushes) {
            const float v = Action(push.action);
            if (v > 0.0f) {
                // For example, forward at full press while running at full press gives -1 x 2 x f
                // x 1.
                push.apply(gPlayerFlightModel, push.sign * m * f * v);
                // s takes the stride of the last pressed direction in table order; it is not a
                // sum.
                s = push.stride * v;
            }
        }
    }

    // Tutorial step 1 moves to 2 when the walker's 0.6 sphere meets a sphere around the helicopter
    // hull whose radius is a quarter of its camera distance.
    if (gFreeFlightMode && gTutorialStep == 1 && !gAircraftMode && gActiveHeli && gActiveHeli->hullBody &&
        gActiveHeli->hullBody->body) {
        const btVector3 h = gActiveHeli->hullBody->body->getWorldTransform().getOrigin();
        const float camDist = gActiveHeli->defValues ? gActiveHeli->defValues->cameraDistance : 0.0f;
        if (SpheresOverlap(p.x(), p.y(), p.z(), 0.6f, h.x(), h.y(), h.z(), 0.25f * camDist))
            gTutorialStep = 2;
    }

    // Friction is off while a walking key is pressed, against the 1e11 friction set at creation,
    // and back on once none is. The flag keeps each switch to one call per change.
    if (s > 0.0f && !gWalk.frictionless) {
        VEK_SetBodyFrictionEnabled(body, false);
        gWalk.frictionless = 1;
    } else if (s == 0.0f && gWalk.frictionless) {
        VEK_SetBodyFrictionEnabled(body, true);
        gWalk.frictionless = 0;
    }

    if (s != 0.0f) {
        // Phase speed scales with stride, slope factor, run and frame factor; phaseB advances
        // twice as fast as phaseA.
        const float k = s * f * m * gFrameFactor;
        gWalk.phaseA += 0.1f * k;
        if (gWalk.phaseA > 360.0f)
            gWalk.phaseA -= 360.0f;
        gWalk.phaseB += 0.2f * k;
        if (gWalk.phaseB > 360.0f)
            gWalk.phaseB -= 360.0f;
        // The roll scales with the stride and the drop is 0.05 of it. When s is 0 both keep their
        // last values.
        gWalkBobRoll = s * std::sin(gWalk.phaseA);
        gWalkBobDrop = 0.05f * s * std::cos(gWalk.phaseB);
    }
}

// Upright, facing the heading, falling no faster than the cap.
void KeepUpright(btRigidBody* body, float heading)
{
    btVector3 v = VEK_GetBodyLinearVelocity(body);
    // A fall speed of -45 becomes -30.
    if (v.y() < kMaxFallSpeed)
        v.setY(kMaxFallSpeed);
    VEK_UpdateFlightModel(gPlayerFlightModel);
    btTransform t = body->getWorldTransform();
    // The rotation is rebuilt as a pure yaw about Y from the heading in degrees, so any tilt from
    // contacts is dropped. The motion state gets the same transform.
    t.setRotation(btQuaternion(btVector3(0, 1, 0), heading * 0.017453292f));
    body->setWorldTransform(t);
    if (body->getMotionState())
        body->getMotionState()->setWorldTransform(t);
    // The velocity read before the flight-model update is written back, and all spin is zeroed.
    VEK_SetBodyLinearVelocity(body, v.x(), v.y(), v.z());
    VEK_SetBodyAngularVelocity(body, 0, 0, 0);
}

// A use press by the add-on aircraft: on foot, the first door in reach
// starts the get-in fade; seated, with the engine off, the get-out fade.
void UseAircraftDoors()
{
    btRigidBody* plane = gAircraft.body ? gAircraft.body->body : nullptr;
    if (gPlayerOnFoot && gPlayerBody && gPlayerBody->body) {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, gPlayerBody->body);
        // Two door joints are tried while the aircraft has a body and is not wrecked. A negative
        // joint, or one whose position cannot be read, is skipped.
        for (int32_t d = 0; d < 2 && plane && !gAircraft.wrecked; ++d) {
            VEK_Vec4 door;
            if (gAircraft.doorJoints[d] < 0 || !VEK_GetBodyJointPosition(plane, gAircraft.doorJoints[d], &door))
                continue;
            // The walker's 0.6 sphere is tested against a sphere of the door radius at the joint.
            if (!SpheresOverlap(m[12], m[13], m[14], 0.6f, door.x, door.y, door.z, gAircraft.doorRadius))
                continue;
            if (gFreeFlightMode && gTutorialStep == 2)
                gTutorialStep = 3;
            // The latch is set so the held press does nothing more until it is released.
            gWalk.useLatch = 1;
            StartScreenFade(1);
            gFadeTargetIndex = 0;
            if (gPlayerMode == 2)
                gBoardedInMode2 = 1;
            return;
        }
        // On foot the press ends here, whether or not a door was in reach.
        return;
    }
    // Getting out needs a controlled helicopter index and an aircraft body.
    if (gPlayerOnFoot || gControlledHeli < 0 || !plane)
        return;
    // Seated, the press is taken whatever it does: still held when the
    // get-out has put the pilot at the door, it must not get him back in.
    gWalk.useLatch = 1;
    // With the engine running, the press is taken and nothing happens.
    if (!gAircraft.engineOn) {
        if (gFreeFlightMode && gTutorialStep == 14)
            gTutorialStep = 15;
        StartScreenFade(2);
        gFadeTargetIndex = 0;
        gBoardedInMode2 = 0;
    }
}

void UseKey()
{
    // No use in the editor, or once the crash state is past 1.
    if (gEditorMode || gCrashState > 1)
        return;
    // Fade actions 1, 2 and 14 to 17 block use, so a press during those fades does nothing.
    switch (gScreenFade.action) {
    case 1: case 2: case 14: case 15: case 16: case 17:
        return;
    default:
        break;
    }
    const bool enter = VEK_IsKeyDown(KEY_ENTER) != 0;
    const float use = Action(ACTION_USE);
    // The latch clears only when Enter and the use action are both released.
    if (!enter && use == 0.0f)
        gWalk.useLatch = 0;
    if (!(enter || use > 0.0f) || gWalk.useLatch)
        return;
    // Only the add-on aircraft mode has doors to use.
    if (!gAircraftMode)
        return;
    UseAircraftDoors();
}

}  // namespace

float VecDistance3D(VEK_Vec4 a, VEK_Vec4 b) { return Distance3D(a.x, a.y, a.z, b.x, b.y, b.z); }

void LoadPlayerPhysics()
{
    // Each call makes a fresh parameter block; ReleasePlayerBody frees the previous one, which is
    // why CreateLevelPlayer calls it first.
    gPlayerFlightParams = new VEK_FlightParams;
    VEK_LoadFlightParamsFile(gPlayerFlightParams, "models/player_phy.ini");
    VEK_CloneModel(&gPlayerModel, &gExtraModels[PLAYER_MODEL_ENTRY]);
}

void CreatePlayerBody(VEK_Matrix matrix, float radius, float height, float mass)
{
    VEK_PhysicObject* object =
        VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btCapsuleShape(radius, height), mass, matrix);
    gPlayerBody = object;
    // If creation fails, gPlayerBody is null and no flight model is made.
    if (!object || !object->body)
        return;
    btRigidBody* body = object->body;
    // With deactivation off, the body stays simulated while it stands still. Zero restitution
    // stops bounces, and the body gets its own gravity of -20.
    body->forceActivationState(DISABLE_DEACTIVATION);
    body->setFriction(1e11f);
    body->setRollingFriction(1e11f);
    body->setRestitution(0.0f);
    VEK_SetBodyGravity(body, btVector3(0, -20, 0));
    VEK_SetBodyLinearVelocity(body, 0, 0, 0);
    VEK_SetBodyAngularVelocity(body, 0, 0, 0);
    gPlayerFlightModel = new VEK_FlightModel;
    VEK_InitFlightModel(gPlayerFlightModel, body, gPlayerFlightParams);
    // No angular response and no vertical damping, so the flight model pushes only horizontally
    // and the fall stays free.
    VEK_SetFlightAngularEnabled(gPlayerFlightModel, false);
    VEK_SetFlightLinearDampingY(gPlayerFlightModel, false);
}

void RecreatePlayerBody(VEK_Matrix matrix) { CreatePlayerBody(matrix, 0.8f, 0.3f, 50.0f); }

void DestroyPlayerBody()
{
    // The parameters and model are kept, so PlacePlayerBody can rebuild the body from them.
    DestroyVehicleBody(&gPlayerBody);
    DestroyFlightModel(&gPlayerFlightModel);
}

void DestroyPlayerRagdoll()
{
    if (!gPlayerRagdoll)
        return;
    VEK_DestroyRagdoll(gPlayerRagdoll);
    delete gPlayerRagdoll;
    gPlayerRagdoll = nullptr;
}

void PlacePlayerBody(const VEK_Matrix& at)
{
    // With no body, a new one is made at the matrix; a body object without a rigid body is left
    // alone.
    if (!gPlayerBody) {
        RecreatePlayerBody(at);
    } else if (gPlayerBody->body) {
        VEK_SetBodyTransform(gPlayerBody->body, at);
        VEK_SetBodyLinearVelocity(gPlayerBody->body, 0.0f, 0.0f, 0.0f);
        VEK_SetBodyAngularVelocity(gPlayerBody->body, 0.0f, 0.0f, 0.0f);
    }
}

void ReleasePlayerBody()
{
    DestroyPlayerBody();
    // The body and flight model go before the parameters they were built from.
    if (gPlayerFlightParams) {
        VEK_DestroyFlightParams(gPlayerFlightParams);
        delete gPlayerFlightParams;
        gPlayerFlightParams = nullptr;
    }
    VEK_ReleaseModel(&gPlayerModel, 0);
}

void CreateLevelPlayer(float x, float z, float heading)
{
    // The old body is released before the ground height is read below.
    ReleasePlayerBody();
    LoadPlayerPhysics();
    gPlayerStartMatrix = VEK_SetMatrixIdentity();
    gPlayerStartMatrix.m[12] = x;
    // 1.005 above the ground puts the capsule's bottom, 0.95 below its centre, 0.055 clear of the
    // ground.
    gPlayerStartMatrix.m[13] = GetGroundHeight(x, z) + 1.005f;
    gPlayerStartMatrix.m[14] = z;
    gLookHeading = heading;
    // The look starts pitched at 10.
    gLookPitch = 10.0f;
    CreatePlayerBody(gPlayerStartMatrix, 0.8f, 0.3f, 50.0f);
}

void KeepWalkerClearOfWater()
{
    btRigidBody* body = PlayerRigidBody();
    if (!body)
        return;
    btTransform t = body->getWorldTransform();
    btVector3 p = t.getOrigin();
    // Water at -3 gives a floor of -0.7; water at 2 gives 2.3.
    const float floor = std::max(GetWaterHeight(p.x(), p.z()), -1.0f) + 0.3f;
    if (p.y() >= floor)
        return;
    p.setY(floor);
    // Only the position's height changes; the velocity is not touched.
    VEK_SetBodyPosition(body, p);
}

void UpdatePlayerOnFoot(float heading)
{
    btRigidBody* body = PlayerRigidBody();
    // Walking needs the player on foot, a body and a flight model; in the editor the body is only
    // kept upright.
    if (gPlayerOnFoot && body && gPlayerFlightModel) {
        if (!gEditorMode)
            WalkMovement(body);
        KeepUpright(body, heading);
    }
    // The ragdoll updates whether or not the player is on foot, and the skinned model follows its
    // bones.
    if (gPlayerRagdoll) {
        VEK_UpdateRagdoll(gPlayerRagdoll);
        VEK_UpdateSkinnedVertices(&gPlayerModel);
    }
    // The use key is read every frame, after death too.
    UseKey();
}

void KillPlayerToRagdoll()
{
    if (gPlayerRagdoll)
        return;
    // The failure seam runs before the body check, so a missing body still fails the mission.
    if (gPlayerSeams.triggerMissionFail)
        gPlayerSeams.triggerMissionFail();
    btRigidBody* body = PlayerRigidBody();
    if (!body)
        return;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, body);
    const btVector3 v = VEK_GetBodyLinearVelocity(body);
    gPlayerRagdoll = new VEK_Ragdoll;
    // The ragdoll starts at the walker's transform, built from the player model and gRagdollDef.
    VEK_CreateRagdoll(gPlayerRagdoll, VEK_PHYSICS_WORLD, &gPlayerModel, gRagdollDef, t, 0);
    for (int32_t i = 0; i < VEK_GetRagdollBoneCount(gPlayerRagdoll); i++) {
        btRigidBody* bone = VEK_GetRagdollBoneBody(gPlayerRagdoll, i);
        // Every bone gets friction 2, the walker's velocity, gravity -7.5 and the game-object
        // collision flag.
        bone->setFriction(2.0f);
        VEK_SetBodyLinearVelocity(bone, v.x(), v.y(), v.z());
        VEK_SetBodyGravity(bone, btVector3(0, -7.5f, 0));
        bone->setCollisionFlags(bone->getCollisionFlags() | VEK_CF_GAME_OBJECT);
    }
}

void GetPlayerViewMatrix(VEK_Matrix* m, VEK_Vec4* angles)
{
    if (!gPlayerBody || !gPlayerRagdoll)
        return;
    // Bone 3 is the one read as the head; without it nothing is written.
    btRigidBody* head = VEK_GetRagdollBoneBody(gPlayerRagdoll, 3);
    if (!head)
        return;
    VEK_GetBodyTransform(m, head);
    btVector3 e;
    // The angles are taken from the head bone's matrix just read.
    VEK_MatrixToBodyEuler(&e, m);
    angles->x = e.x();
    angles->y = e.y();
    angles->z = e.z();
}
