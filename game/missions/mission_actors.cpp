/*
 * Runs the mission half of each frame: effects, an optional physics step, the landing-carrier
 * watch, the screen fade and the rope key. Seat changes (taking or leaving a helicopter, car or
 * ship, righting the helicopter, resetting stuck cars) happen only as fade actions.
 * RunScreenFadeAction dispatches them when the fade reaches full black, and numbers it does not
 * know go to RunMissionFadeAction. The carrier watch and the rope key only start fades, so their
 * effects arrive frames later. Hooks in gMissionActorSeams replace the checkpoint, aircraft, clock
 * and menu-return steps; a null hook is skipped or replaced by a default.
 */
#include "mission_actors.h"

#include <cmath>

#include "active_vehicle.h"
#include "actor_record.h"
#include "buoys.h"
#include "camera_shake.h"
#include "day_lighting.h"
#include "car_instance.h"
#include "editor_mode.h"
#include "fast_math.h"
#include "fire_effects.h"
#include "frame_rate.h"
#include "frame_view.h"
#include "game_clock.h"
#include "heli_controls.h"
#include "heli_update.h"
#include "input_manager.h"
#include "mission_block.h"
#include "mission_fade_actions.h"
#include "mission_run.h"
#include "object_fires.h"
#include "player_on_foot.h"
#include "profiler.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "sound_list.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_actionmap.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_physics_utils.h"
#include "vek_utils.h"

// Set to 1 by SitDown once the walking body is destroyed, and back to 0 by StandUp and
// LeaveHelicopter.
uint8_t gPlayerSeated = 0;
float gPhysicsStepSeconds = 0.0f;
// All hooks start null.
MissionActorSeams gMissionActorSeams = {};

namespace {

// Indices into the sound table, the input action map, the person animations and the fade actions,
// as used below.
enum {
    SOUND_RADIO_LOOP = 29,
    SOUND_ROPE_VOICE = 26,
    ACTION_ROPE = 12,
    ANIMATION_TRANSPORT_WAIT = 28,
    FADE_LANDING = 18,
};

// Starts at 0, so beginning in part 0 takes no checkpoint; any later part change does.
int32_t sFadePart = 0;       // the part the fade last saw
// Set while the rope key is held, so one press starts at most one fade. It is released only when
// the key's value drops to 0 or below.
uint8_t sRopeKeyLatch = 0;

const float kDegrees = 57.29578f;

void TakeCheckpoint()
{
    if (gMissionActorSeams.saveRespawnPoint)
        gMissionActorSeams.saveRespawnPoint();
}

// These lookups return null for a negative or out-of-range index or a missing array, so callers
// can pass gFadeTargetIndex unchecked.
VehicleInstance* HeliAt(int32_t i)
{
    return gVehicleInstances && i >= 0 && i < gVehicleInstanceCount ? &gVehicleInstances[i] : nullptr;
}
CarInstance* CarAt(int32_t i) { return gCarInstances && i >= 0 && i < gCarInstanceCount ? &gCarInstances[i] : nullptr; }
ShipInstance* ShipAt(int32_t i)
{
    return gShipInstances && i >= 0 && i < gShipInstanceCount ? &gShipInstances[i] : nullptr;
}
btRigidBody* BodyOf(const VEK_PhysicObject* o) { return o ? o->body : nullptr; }
btRigidBody* ShipBody(const ShipInstance* s) { return s ? BodyOf(s->body) : nullptr; }

VEK_Matrix TransformOf(btRigidBody* body)
{
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    return m;
}

// Euler x is used as the heading in degrees; callers add 180.
float Heading(const VEK_Matrix& m)
{
    btVector3 e;
    VEK_MatrixToBodyEuler(&e, &m);
    return e.x();
}

// The player leaves the vehicle into a walking body, unless one is there.
void StandUp(const VEK_Matrix& at)
{
    // The on-foot flag is set before the body is recreated; the seated flag is cleared after.
    gPlayerOnFoot = 1;
    RecreatePlayerBody(at);
    gPlayerSeated = 0;
}

void SitDown()
{
    // Does nothing unless the player is walking with a body, so gPlayerSeated keeps its value in
    // that case.
    if (!gPlayerOnFoot || !gPlayerBody)
        return;
    gPlayerOnFoot = 0;
    DestroyPlayerBody();
    gPlayerSeated = 1;
}

void ClearDoorUse()
{
    gDoorUseAction = 0;
    gDoorUseDoor = -1;
}

// ---- helicopter ----------------------------------------------------------------------

void StartRadioLoop()
{
    // A negative slot means the sound did not play.
    const int32_t slot = VEK_PlaySound2D(&gSoundEffects[SOUND_RADIO_LOOP]);
    if (slot < 0)
        return;
    // Starts the loop at a random share of its buffer, about 0 to 1, so it does not begin at the
    // same point each time.
    const double share = VEK_RandomInt(0, 100000) / 100000.0;
    VEK_SetSourceByteOffset(slot, static_cast<int32_t>(share * VEK_GetSourceBufferSize(slot)));
}

void CloseUsedHeliDoor()
{
    // The door is closed only when both the used helicopter and the door were recorded.
    if (gDoorUseHeli >= 0 && gDoorUseDoor >= 0)
        if (VehicleInstance* used = HeliAt(gDoorUseHeli))
            SetVehicleDoorOpen(used, gDoorUseDoor, 2);
}

void TakeHelicopter()
{
    VehicleInstance* heli = HeliAt(gFadeTargetIndex);
    if (!heli)
        return;
    // Door-use state is cleared only at the end, because CloseUsedHeliDoor still reads it.
    gControlledHeli = gFadeTargetIndex;
    gActiveHeli = heli;
    ReloadVehicleTextures(heli, 0);
    StartRadioLoop();
    if (btRigidBody* hull = BodyOf(heli->hullBody)) {
        const VEK_Matrix m = TransformOf(hull);
        btVector3 e;
        VEK_MatrixToBodyEuler(&e, &m);
        // The camera angles are the hull's euler angles plus 180 degrees.
        heli->camHeading = e.x() + 180.0f;
        heli->camPitch = e.y() + 180.0f;
    }
    // Both the current and the target distance take the default, so the camera does not zoom in.
    if (heli->defValues)
        heli->camDistance = heli->camDistanceTarget = heli->defValues->cameraDistance;
    heli->pilot = 0;
    SitDown();
    CloseUsedHeliDoor();
    TakeCheckpoint();
    ClearDoorUse();
    gDoorUseHeli = -1;
}

// The hull transform with the position at the entry door's joint, a quarter
// unit up; false without a hull.
bool HeliExitTransform(VehicleInstance* heli, VEK_Matrix* out)
{
    btRigidBody* hull = heli ? BodyOf(heli->hullBody) : nullptr;
    if (!hull)
        return false;
    *out = TransformOf(hull);
    VEK_Vec4 door;
    if (heli->entryDoor >= 0 && heli->entryDoor < VEHICLE_DOOR_CAPACITY &&
        VEK_GetBodyJointPosition(hull, heli->doorJoints[heli->entryDoor], &door)) {
        (*out)[12] = door.x;
        (*out)[13] = door.y;
        (*out)[14] = door.z;
    }
    // Moves the point a quarter unit along the matrix's second axis (elements 4 to 6). This also
    // applies when no door joint was found and the hull position is kept.
    for (int i = 0; i < 3; ++i)
        (*out)[12 + i] += 0.25f * (*out)[4 + i];
    return true;
}

bool NothingBelow(const VEK_Matrix& at)
{
    // With no world there is nothing to hit, so this counts as nothing below. The ray goes 10
    // units straight down and skips the player's own body.
    if (!VEK_PHYSICS_WORLD)
        return true;
    const btVector3 from(at[12], at[13], at[14]);
    btVector3 hit, normal;
    return !VEK_CastRay(VEK_PHYSICS_WORLD, from, from - btVector3(0, 10, 0), VEK_CF_GAME_QUERY_SKIP,
                        BodyOf(gPlayerBody), &hit, &normal);
}

void LeaveHelicopter()
{
    VEK_StopSound(&gSoundEffects[SOUND_RADIO_LOOP]);
    VehicleInstance* controlled = ControlledHeliInstance();
    if (controlled)
        ReloadVehicleTextures(controlled, 1);
    VehicleInstance* heli = HeliAt(gFadeTargetIndex);
    VEK_Matrix exit;
    bool haveExit = HeliExitTransform(heli, &exit);
    // In aircraft mode the hook's result replaces the helicopter exit, including a false result.
    if (gAircraftMode && gMissionActorSeams.aircraftExitTransform)
        haveExit = gMissionActorSeams.aircraftExitTransform(&exit);
    // There are three cases. Seated with no body: stand up at the exit. A body exists: move it to
    // the helicopter exit. On foot without a body: nothing moves.
    if (!gPlayerOnFoot && !gPlayerBody) {
        if (haveExit) {
            StandUp(exit);
            // Jumping out high over nothing counts as a crash.
            if (heli && NothingBelow(exit) && heli->position.y - std::fmax(heli->groundHeight, 0.0f) > 10.0f)
                gCrashState = 1;
            // Cleared only when the player actually stood up.
            gActiveHeli = nullptr;
        }
    } else if (gPlayerBody) {
        gPlayerOnFoot = 1;
        VEK_Matrix heliExit;
        if (HeliExitTransform(heli, &heliExit) && gPlayerBody->body)
            VEK_SetBodyTransform(gPlayerBody->body, heliExit);
    }
    // The field of view and its target both return to 60.
    if (gViewProjection.fieldOfView != 60.0f) {
        gViewProjection.fieldOfView = 60.0f;
        gTargetFieldOfView = 60.0f;
    }
    gPlayerSeated = 0;
    gControlledHeli = -1;
    // Falls back to the fade's target when no helicopter is controlled.
    if (VehicleInstance* left = controlled ? controlled : heli)
        left->pilot = -1;
    CloseUsedHeliDoor();
    ClearDoorUse();
    gDoorUseHeli = -1;
    TakeCheckpoint();
}

// Upright, facing the middle of the map, moved dt along its new forward axis.
void UprightHelicopter(float dt)
{
    VehicleInstance* heli = ControlledHeliInstance();
    btRigidBody* hull = heli ? BodyOf(heli->hullBody) : nullptr;
    if (!hull)
        return;
    const VEK_Matrix old = TransformOf(hull);
    // Centre of the terrain grid, from the column and row counts times the cell sizes.
    const float cx = 0.5f * gTerrain.columns * gTerrain.cellSizeX, cz = 0.5f * gTerrain.rows * gTerrain.cellSizeZ;
    // The heading follows the atan2 of the offset from the centre, in degrees, plus 180. The new
    // rotation replaces any tilt the hull had.
    const float heading = FastAtan2(old[12] - cx, old[14] - cz) * kDegrees + 180.0f;
    VEK_Matrix m = VEK_MakeRotationY(heading / kDegrees);
    // Moves dt along the new third axis (elements 8 to 10); a dt of 0 keeps the old position.
    for (int i = 0; i < 3; ++i)
        m[12 + i] = old[12 + i] + (dt != 0.0f ? dt * m[8 + i] : 0.0f);
    VEK_SetBodyTransform(hull, m);
}

// ---- ground vehicles and ships -------------------------------------------------------

void TakeCarOrShip(bool ship)
{
    CarInstance* car = ship ? nullptr : CarAt(gFadeTargetIndex);
    ShipInstance* boat = ship ? ShipAt(gFadeTargetIndex) : nullptr;
    btRigidBody* body = ship ? ShipBody(boat) : CarBody(car);
    // An index that names nothing returns before the player is seated. A vehicle without a body
    // gets heading 0.
    if (!car && !boat)
        return;
    SitDown();
    const float heading = body ? Heading(TransformOf(body)) + 180.0f : 0.0f;
    if (car) {
        gControlledCar = gFadeTargetIndex;
        gActiveCar = car;
        car->camHeading = heading;
        car->camDistance = car->camDistanceTarget;
        car->driver = 0;
    } else {
        gControlledShip = gFadeTargetIndex;
        gActiveShip = boat;
        boat->camHeading = heading;
        boat->camDistance = boat->camDistanceTarget;
        boat->driver = 0;
    }
    // Kept awake while driven; LeaveCarOrShip sets it back to ACTIVE_TAG.
    if (body)
        body->setActivationState(DISABLE_DEACTIVATION);
    // Only cars close the used door here; ships only clear their door-use index.
    if (car && gDoorUseCar >= 0 && gDoorUseDoor >= 0)
        if (CarInstance* used = CarAt(gDoorUseCar))
            SetCarDoorOpen(used, gDoorUseDoor, 2);
    TakeCheckpoint();
    ClearDoorUse();
    (ship ? gDoorUseShip : gDoorUseCar) = -1;
}

// At the exit joint, or 1.25 to the side and a quarter unit up without one.
VEK_Matrix CarOrShipExit(btRigidBody* body, int32_t joint)
{
    VEK_Matrix m = TransformOf(body);
    VEK_Vec4 at;
    if (joint >= 0 && VEK_GetBodyJointPosition(body, joint, &at)) {
        m[12] = at.x;
        m[13] = at.y;
        m[14] = at.z;
    } else {
        // Without a joint: 1.25 along the first axis and 0.25 along the second.
        for (int i = 0; i < 3; ++i)
            m[12 + i] += 1.25f * m[i] + 0.25f * m[4 + i];
    }
    return m;
}

void LeaveCarOrShip(bool ship)
{
    CarInstance* car = ship ? nullptr : CarAt(gFadeTargetIndex);
    ShipInstance* boat = ship ? ShipAt(gFadeTargetIndex) : nullptr;
    btRigidBody* body = ship ? ShipBody(boat) : CarBody(car);
    if (car || boat) {
        int32_t joint = -1;
        if (car && car->entryDoor >= 0 && car->entryDoor < VEHICLE_DOOR_CAPACITY)
            joint = car->doorJoints[car->entryDoor];
        // A ship always exits at its first door joint.
        if (boat)
            joint = boat->doorJoints[0];
        // The player stands up only when seated with no body and the vehicle has a body; otherwise
        // the player is not moved.
        if (!gPlayerOnFoot && !gPlayerBody && body)
            StandUp(CarOrShipExit(body, joint));
        (car ? car->driver : boat->driver) = -1;
        // A body kept from sleeping stays so (Bullet keeps the state).
        if (body)
            body->setActivationState(ACTIVE_TAG);
        if (car)
            gActiveCar = nullptr;
        else
            gActiveShip = nullptr;
        if (car && gDoorUseCar >= 0 && gDoorUseDoor >= 0)
            if (CarInstance* used = CarAt(gDoorUseCar))
                SetCarDoorOpen(used, gDoorUseDoor, 2);
    }
    // Door use and the controlled index are cleared, and a checkpoint taken, even when the index
    // named nothing.
    ClearDoorUse();
    (ship ? gDoorUseShip : gDoorUseCar) = -1;
    (ship ? gControlledShip : gControlledCar) = -1;
    TakeCheckpoint();
}

void ResetStuckCars()
{
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i) {
        CarInstance& car = gCarInstances[i];
        if (!car.stuck)
            continue;
        PlaceCarOnGround(&car, 1);
        car.stuck = 0;
        // The grounded time restarts at the current game time.
        car.groundedTime = static_cast<int32_t>(gGameTimeMs);
    }
    // Zeroed even when no car was stuck.
    gCarResetHintTimer = 0.0f;
}

// ---- the frame's steps ---------------------------------------------------------------

}  // namespace

void StepWorldPhysics(float dt)
{
    if (!VEK_PHYSICS_WORLD)
        return;
    // Times the step with the seam's clock, or with GetSeconds when the hook is null.
    double (*seconds)() = gMissionActorSeams.seconds ? gMissionActorSeams.seconds : GetSeconds;
    const double start = seconds();
    if (gAircraftMode && gMissionActorSeams.updateAircraft)
        gMissionActorSeams.updateAircraft();
    UpdateCars();
    // Aircraft first, then cars, then two half steps. With maxSubSteps 0, Bullet takes each half
    // as a single step of the given length.
    VEK_PHYSICS_WORLD->stepSimulation(dt * 0.5f, 0, 1.0f / 60.0f);
    VEK_PHYSICS_WORLD->stepSimulation(dt * 0.5f, 0, 1.0f / 60.0f);
    gPhysicsStepSeconds = static_cast<float>(seconds() - start);
}

namespace {

// The carriers stand at their last point waiting: the next stage's fade.
void WatchLandingCarriers()
{
    // A stage that waits on its fade (1, 3, 5) loses it when another fade
    // starts on top (the pilot's get-out as the landing begins): it goes
    // back a step and starts again, instead of waiting for ever.
    const int32_t state = gMission.landingState;
    if ((state == 1 || state == 3 || state == 5) && gScreenFade.state == 1 && gScreenFade.action != FADE_LANDING)
        gMission.landingState = state - 1;
    // Only stages 2 and 4 watch the carriers.
    if (gMission.landingState != 2 && gMission.landingState != 4)
        return;
    // Waits until no fade runs.
    if (gScreenFade.state != 0)
        return;  // another fade's action first
    const int32_t slot = gMission.landingActorSlot;
    if (slot < 0 || slot >= PROGRAM_ACTOR_CAPACITY)
        return;
    const ProgramActor& carriers = gProgramActors[slot];
    // Waits until the carriers play the wait animation and head for their last point.
    if (carriers.person.animation != ANIMATION_TRANSPORT_WAIT || carriers.targetPoint != carriers.pointCount - 1)
        return;
    // Advances to the next odd stage, which waits on this fade.
    StartScreenFade(FADE_LANDING);
    ++gMission.landingState;
}

void AdvanceFade(float dt)
{
    ScreenFade& f = gScreenFade;
    // The editor freezes the fade, as does having no fade.
    if (gEditorMode || f.state == 0)
        return;
    // State 1 raises the level to black and state 2 lowers it to clear. Reaching the limit marks
    // the phase done, and the switch happens on the next frame. Example: step 0.05 at frame factor
    // 1 reaches full black after about 20 frames, and the action runs one frame later.
    if (!f.phaseDone) {
        const float change = f.step * gFrameFactor;
        if (f.state == 1) {
            f.level += change;
            if (f.level > 1.0f) {
                f.level = 1.0f;
                f.phaseDone = 1;
            }
        } else if (f.state == 2) {
            f.level -= change;
            if (f.level < 0.0f) {
                f.level = 0.0f;
                f.phaseDone = 1;
            }
        }
    } else if (f.state == 1) {
        f.state = 2;
        const int32_t action = f.action;
        // Runs at full black. Afterwards the action, phase flag and texture are reset for the fade
        // back.
        RunScreenFadeAction(action, dt);
        f.action = 0;
        f.phaseDone = 0;
        f.texture = 0;
    } else {
        f.state = 0;
        f.phaseDone = 0;
        f.texture = 0;
    }
    // Checked only while a fade runs, since the function returns early otherwise.
    if (sFadePart != gMission.currentPart) {
        sFadePart = gMission.currentPart;
        TakeCheckpoint();
    }
    // The first frame after the menu handed back the flight.
    if (f.action == 7) {
        f.action = 0;
        if (gMissionActorSeams.menuReturned)
            gMissionActorSeams.menuReturned();
        else
            ClearBlockedTrees();
    }
}

void RopeKey()
{
    if (!ControlledHeliInstance())
        return;
    const float value = gInputManager ? VEK_GetActionValue(gInputManager, ACTION_ROPE) : 0.0f;
    // At or below 0 the key counts as up and the latch releases.
    if (value <= 0.0f) {
        sRopeKeyLatch = 0;
        return;
    }
    if (sRopeKeyLatch)
        return;
    // Latched even when no action follows. Holding the key while coming into reach does nothing;
    // the key must be pressed again.
    sRopeKeyLatch = 1;
    int32_t action = 0;
    // A load in reach takes action 3; otherwise a cargo hook joint takes action 4.
    if (gRopeReachTarget >= 0)
        action = 3;
    else if (gCargoHookJoint)
        action = 4;
    if (!action)
        return;
    StartScreenFade(action);
    VEK_PlaySound2D(&gSoundEffects[SOUND_ROPE_VOICE]);
}

}  // namespace

// Actions not handled here go on to the mission's own fade actions.
void RunScreenFadeAction(int32_t action, float dt)
{
    switch (action) {
    case 1: TakeHelicopter(); break;
    case 2: LeaveHelicopter(); break;
    case 11: UprightHelicopter(dt); break;
    case 14: TakeCarOrShip(false); break;
    case 15: LeaveCarOrShip(false); break;
    case 16: TakeCarOrShip(true); break;
    case 17: LeaveCarOrShip(true); break;
    case 19: ResetStuckCars(); break;
    default: RunMissionFadeAction(action); break;
    }
}

void ResetMissionActors()
{
    sFadePart = 0;
    sRopeKeyLatch = 0;
}

// The carrier watch runs before AdvanceFade, so a fade it starts advances in the same frame. The
// rope key's fade first advances on the next frame.
void UpdateMissionActors(float dt, bool stepWorld)
{
    KeepBuoysAfloat();
    UpdateParticleEffects();
    UpdateObjectFires();
    UpdateCameraShake();
    if (stepWorld)
        StepWorldPhysics(dt);
    WatchLandingCarriers();
    AdvanceFade(dt);
    RopeKey();
}
