// One frame of the ground vehicles: getting in and out through a door, the
// door animation, the engine and its sound, the driving control law of the
// car the player drives, the wheels' ground contact (off-road drag, the
// sea, lava), the smoke of a wreck, the overturned-car timer, the developer
// keys and the chase camera.
#include "car_instance.h"

#include "active_vehicle.h"
#include "camera_state.h"
#include "car_def.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "game_clock.h"
#include "game_hooks.h"
#include "input_manager.h"
#include "level_loader.h"
#include "player_state.h"
#include "profile.h"
#include "render_state.h"
#include "screen_fade.h"
#include "settings.h"
#include "sound_list.h"
#include "vehicle_crash.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_actionmap.h"
#include "vek_glutil.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_physics_utils.h"
#include "vek_vehicle.h"
#include "water_particles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Set once an enter or use press has been handled and cleared only when the key is released, so
// one press acts once. It is shared by every car: the first car in slot order that takes a press
// keeps the others from acting on it in the same frame.
uint8_t gCarLatchEnter = 0;
// The same one-press latch for the engine action. Only the driven car reads or clears it.
uint8_t gCarLatchEngine = 0;
// Game ms of the last smoke puff. It is shared by all wrecks, so all wrecks together give at most
// one puff per 25 ms.
int32_t gCarSmokeTime = 0;
// Set to 100 when a car first becomes stuck. It is zeroed while a helicopter is active.
float gCarResetHintTimer = 0.0f;

namespace {

// Indices into gSoundEffects. These two sounds are shared by every car.
enum { SOUND_CAR_ENGINE_START = 30, SOUND_CAR_ENGINE = 31 };
enum { ACTION_ENGINE = 9, ACTION_USE = 11, ACTION_FORWARD = 23, ACTION_BACK = 24, ACTION_LEFT = 25,
       ACTION_RIGHT = 26 };
enum { KEY_ENTER = 13, KEY_SPACE = 32, KEY_LSHIFT = 160, KEY_RSHIFT = 161, KEY_LCTRL = 162, KEY_RCTRL = 163 };
// Multiplies degrees into radians; for example, 30 x 0.017453292 is about 0.5236 rad.
const float kDegrees = 0.017453292f;
// Brake force put on every wheel while the car is not being driven.
const float kParkedBrake = 25.0f;
// Collision-flag bit that marks a lava body. It is tested on the body under a wheel only in levels
// with timed events.
const int kLavaFlag = 0x4000;

// The latches of the developer keys, one per modifier group.
uint8_t sDevKeyLatch[4] = {};

// Without an input manager, every action reads as released.
float Action(int32_t action) { return gInputManager ? VEK_GetActionValue(gInputManager, action) : 0.0f; }

bool Driven(const CarInstance* car) { return car->driver >= 0; }

void StopEngine(CarInstance* car)
{
    car->engineOn = 0;
    VEK_StopSound(&gSoundEffects[SOUND_CAR_ENGINE_START]);
    VEK_StopSound(&gSoundEffects[SOUND_CAR_ENGINE]);
    car->engineVolume = 0.0f;
}

// Both sounds start at the car with zero velocity. The loop starts silent, and RunEngine fades it
// in; Drive waits until the fade reaches 1.
void StartEngine(CarInstance* car, const float p[3])
{
    const float still[3] = {0.0f, 0.0f, 0.0f};
    car->engineOn = 1;
    VEK_PlaySoundAt(&gSoundEffects[SOUND_CAR_ENGINE_START], p, still);
    VEK_PlaySoundAt(&gSoundEffects[SOUND_CAR_ENGINE], p, still);
    VEK_SetSoundVolume(&gSoundEffects[SOUND_CAR_ENGINE], 0.0f);
    car->engineVolume = 0.0f;
}

// Every wheel, attached or not, gets zero engine force and the parked brake. This keeps an
// undriven or wrecked car from rolling.
void HoldWheels(CarInstance* car)
{
    car->engineForce = 0.0f;
    for (int32_t w = 0; w < car->vehicle->wheelCount; ++w) {
        VEK_SetWheelBrake(car->vehicle, kParkedBrake, w);
        VEK_SetWheelEngineForce(car->vehicle, 0.0f, w);
    }
}

// Opens a closed or closing door, closes an open or opening one.
void ToggleDoor(CarInstance* car, int32_t d)
{
    const VehicleDoor& door = car->doors[d];
    // Asks to open when the door is closing, or when it is idle at openAmount 0. Any other state
    // asks to close: an idle door at openAmount 0.3, for example, gets request 2.
    const bool open = door.request == 2 || (door.request == 0 && door.openAmount == 0.0f);
    SetCarDoorOpen(car, d, open ? 1 : 2);
}

void UseDoors(CarInstance* car, btRigidBody* body)
{
    // Doors are not used in the editor, once a crash is handled, or while IsPartCodeActive is
    // false.
    if (gEditorMode || gCrashState == CRASH_HANDLED || !IsPartCodeActive())
        return;
    const bool pressed = VEK_IsKeyDown(KEY_ENTER) || Action(ACTION_USE) > 0.0f;
    if (!pressed) {
        gCarLatchEnter = 0;
        return;
    }
    if (gCarLatchEnter)
        return;
    if (gPlayerOnFoot && gPlayerBody) {
        // Only doors with a joint whose world position can be read and lies within doorReach of
        // the player are considered.
        for (int32_t d = 0; d < car->doorCount && d < VEHICLE_DOOR_CAPACITY; ++d) {
            VEK_Vec4 at;
            if (car->doorJoints[d] < 0 || !VEK_GetBodyJointPosition(body, car->doorJoints[d], &at) ||
                !PlayerWithinReach(at, car->doorReach))
                continue;
            gCarLatchEnter = 1;
            // A door without a boarding animation just toggles. The loop then carries on, and the
            // latch is already set, so one press toggles every such door in reach.
            if (VEK_GetJointCount(&car->doors[d].boardingAnimation) == 0) {
                ToggleDoor(car, d);
                continue;  // every door in reach toggles
            }
            // A door with a boarding animation posts the boarding request (action 1, this door,
            // this car's slot). It opens that door, closes all the others and ends the search.
            gDoorUseAction = 1;
            gDoorUseDoor = d;
            gDoorUseCar = car->index;
            for (int32_t o = 0; o < car->doorCount && o < VEHICLE_DOOR_CAPACITY; ++o)
                if (o != d)
                    SetCarDoorOpen(car, o, 2);
            SetCarDoorOpen(car, d, 1);
            return;
        }
    } else if (!gPlayerOnFoot && Driven(car)) {
        gCarLatchEnter = 1;
        gDoorUseAction = 2;
        gDoorUseDoor = car->entryDoor;
        gDoorUseCar = car->index;
        SetCarDoorOpen(car, car->entryDoor, 1);
        StopEngine(car);
    }
}

// Only the driven car reads the engine action. Any car whose engine is on keeps the shared sounds
// at its position and goes on fading the loop in by 0.01 per frame factor, which takes 100 frames
// at factor 1.
void RunEngine(CarInstance* car, const float p[3])
{
    if (Driven(car)) {
        if (Action(ACTION_ENGINE) > 0.0f) {
            if (!gCarLatchEngine) {
                gCarLatchEngine = 1;
                if (car->engineOn)
                    StopEngine(car);
                else
                    StartEngine(car, p);
            }
        } else {
            gCarLatchEngine = 0;
        }
    }
    if (!car->engineOn)
        return;
    VEK_SetSoundPosition(&gSoundEffects[SOUND_CAR_ENGINE_START], p);
    VEK_SetSoundPosition(&gSoundEffects[SOUND_CAR_ENGINE], p);
    if (car->engineVolume < 1.0f) {
        car->engineVolume = std::min(1.0f, car->engineVolume + 0.01f * gFrameFactor);
        VEK_SetSoundVolume(&gSoundEffects[SOUND_CAR_ENGINE], car->engineVolume * gSoundVolume);
    }
    const float maxSpeed = car->vehicle->maxSpeed;
    // Pitch goes from 0.5 at a standstill toward 2.0 at maxSpeed. At half of maxSpeed it is 1.25.
    VEK_SetSoundPitch(&gSoundEffects[SOUND_CAR_ENGINE],
                      LerpClamped(0.5f, 2.0f, InverseLerpClamped(0.0f, maxSpeed, std::fabs(car->speed))));
}

// Force falling linearly to 0 at the top speed; a definition without a top
// speed gives none rather than dividing by it.
float Throttle(float speed, float maxSpeed, float maxForce)
{
    // A top speed of 0 gives no force, rather than dividing by it.
    if (maxSpeed == 0.0f)
        return 0.0f;
    // For example, maxSpeed 40, speed 10 and maxForce 1000 give 750; at speed 40 the force is 0.
    // Above the top speed the result changes sign and works against the motion.
    return (maxSpeed - std::fabs(speed)) / maxSpeed * maxForce;
}

void Drive(CarInstance* car, btRigidBody* body)
{
    // A parked chassis may sleep, and wheel forces do not wake it.
    body->activate();
    // Dents and broken lamps are gathered only for the driven car.
    UpdateCarDamage(car);
    VEK_WheeledVehicleInstance* v = car->vehicle;
    // Basis column 2 is the chassis's forward axis. The speed is signed, so rolling backwards
    // gives a negative speed and lights the reverse lamps.
    const btVector3 forward = body->getWorldTransform().getBasis().getColumn(2);
    car->speed = forward.dot(body->getLinearVelocity());
    car->lights[CAR_LIGHT_REVERSE].on = car->speed < 0.0f;

    // Throttle while rolling backwards works against the motion, which shows as brake light 2.
    if (Action(ACTION_FORWARD) > 0.0f) {
        car->engineForce = Throttle(car->speed, v->maxSpeed, v->maxForce);
        car->brakeLight = car->speed >= 0.0f ? 1.0f : 2.0f;
    } else if (Action(ACTION_BACK) > 0.0f) {
        // Back while moving forward pushes with -maxBrake. Once the car has stopped or rolls
        // backwards, it reverses: the negative force shrinks to 0 at maxSpeedReverse.
        if (car->speed > 0.0f) {
            car->engineForce = -v->maxBrake;  // slowed by the engine, not the wheel brakes
            car->brakeLight = 2.0f;
        } else {
            car->engineForce = Throttle(car->speed, v->maxSpeedReverse, -v->maxForceReverse);
            car->brakeLight = 1.0f;
        }
    } else {
        car->engineForce = 0.0f;
        car->brakeLight = 1.0f;
    }

    // Steering slows with speed above 10. At speed 30 the rate is steerSpeed / 3 per frame factor,
    // and the limit is maxSteerAngle turned into radians.
    const float rate = v->steerSpeed / std::max(1.0f, std::fabs(car->speed) * 0.1f) * gFrameFactor;
    const float limit = v->maxSteerAngle * kDegrees;
    // Left turns toward +limit and right toward -limit. With neither held, the angle returns to 0
    // at the same rate without passing it.
    if (Action(ACTION_LEFT) > 0.0f)
        car->steering = std::min(car->steering + rate, limit);
    else if (Action(ACTION_RIGHT) > 0.0f)
        car->steering = std::max(car->steering - rate, -limit);
    else if (car->steering > 0.0f)
        car->steering = std::max(car->steering - rate, 0.0f);
    else
        car->steering = std::min(car->steering + rate, 0.0f);

    // Every wheel gets the same steering and engine force, and its brake is released.
    for (int32_t w = 0; w < v->wheelCount; ++w) {
        VEK_SetWheelBrake(v, 0.0f, w);
        VEK_SetWheelSteering(v, car->steering, w);
        VEK_SetWheelEngineForce(v, car->engineForce, w);
    }
}

void FailMission()
{
    if (gCrashHooks.triggerMissionFail)
        gCrashHooks.triggerMissionFail();
}

bool LevelHasTimedEvents() { return gCrashHooks.levelHasTimedEvents && gCrashHooks.levelHasTimedEvents(); }

// Lava: wheels and doors come off. The driven car explodes (and may throw
// the player out); one standing there with nobody inside is only wrecked.
void BreakUpOnLava(CarInstance* car)
{
    BreakCarApart(car, 0);
    if (Driven(car)) {
        ExplodeCar(car);
    } else {
        car->wrecked = 1;
        car->engineOn = 0;
    }
}

// The car went into the sea. Only the driven car silences the shared engine
// sound, fails the mission and counts as a crash.
void Drown(CarInstance* car)
{
    car->wrecked = 1;
    car->engineOn = 0;
    if (!Driven(car))
        return;
    StopEngine(car);
    FailMission();
    gCrashCount += 1;
}

// Ground contact of the wheels; false when the update ends here.
bool TestGround(CarInstance* car, btRigidBody* body)
{
    // While a helicopter is active, no wheel is tested and the reset hint is cleared.
    if (gActiveHeli) {
        gCarResetHintTimer = 0.0f;
        return true;
    }
    VEK_WheeledVehicleInstance* v = car->vehicle;
    // The velocities are scaled once per wheel on the terrain and written back once. For example,
    // two such wheels give linear x 0.999² ≈ 0.998.
    btVector3 linear = body->getLinearVelocity(), angular = body->getAngularVelocity();
    bool allDown = true, dragged = false;
    // The ray runs 5 units from the wheel centre against the chassis's up axis, so it follows the
    // car when the car tilts.
    const btVector3 up = body->getWorldTransform().getBasis().getColumn(1);
    btRigidBody* terrain = gTerrainBody ? gTerrainBody->body : nullptr;
    for (int32_t w = 0; w < v->wheelCount; ++w) {
        if (!v->wheels[w].attached)
            continue;
        VEK_Matrix wm = VEK_SetMatrixIdentity();
        VEK_Ms3d_model* model = nullptr;
        VEK_GetWheelTransform(&wm, v, w, &model);
        const btVector3 at(wm.m[12], wm.m[13], wm.m[14]);
        bool deadly = false;
        // A wheel off the ground clears allDown and is not ray-tested. A car with no attached
        // wheels counts as all down.
        if (!VEK_IsWheelOnGround(v, w)) {
            allDown = false;
        } else if (VEK_PHYSICS_WORLD) {
            btVector3 hit, normal;
            btRigidBody* under = VEK_CastRayAny(VEK_PHYSICS_WORLD, at, at - up * 5.0f, &hit, &normal);
            // Lava only counts in levels with timed events.
            if (under && LevelHasTimedEvents() && (under->getCollisionFlags() & kLavaFlag))
                deadly = true;
            if (under && under == terrain) {
                linear *= 0.999f;  // drag off the roads
                angular *= 0.995f;
                dragged = true;
            }
        }
        // A wrecked car still gets the off-road drag but no lava or sea test.
        if (car->wrecked)
            continue;
        if (deadly) {
            BreakUpOnLava(car);
            return false;
        }
        // An attached wheel whose centre is below y = -0.5 drowns the car, whether or not that
        // wheel touches the ground.
        if (at.y() < -0.5f) {
            Drown(car);
            return false;
        }
    }
    if (dragged) {
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
    }
    // A wreck is held in place and its stuck timer is left as it is.
    if (car->wrecked) {
        HoldWheels(car);
        return false;
    }
    if (allDown)
        car->groundedTime = (int32_t)gGameTimeMs;
    // The unsigned difference stays right across wrap-around. More than 5000 ms without all wheels
    // down marks the car stuck, and the hint is set only when the car first becomes stuck.
    if ((uint32_t)(gGameTimeMs - (uint32_t)car->groundedTime) <= 5000u) {
        car->stuck = 0;
    } else {
        if (!car->stuck)
            gCarResetHintTimer = 100.0f;
        car->stuck = 1;
    }
    return true;
}

void SmokeFromWreck(const float p[3])
{
    if ((uint32_t)(gGameTimeMs - (uint32_t)gCarSmokeTime) <= 25u)
        return;
    gCarSmokeTime = (int32_t)gGameTimeMs;
    // The time slot is taken even when nothing is spawned at or below height 1.
    if (p[1] <= 1.0f)
        return;
    // Five random draws vary each puff's arguments. For example, r5 % 50 gives 0.625 to 1.85 for
    // the fifth argument.
    const int r1 = rand(), r2 = rand(), r3 = rand(), r4 = rand(), r5 = rand();
    SpawnWaterParticle(0, p[0], p[1], p[2], 0.625f + 0.025f * (float)(r5 % 50), 15.0f + (float)(r4 % 25),
                       (float)(r3 % 360), -80.0f - (float)(r2 % 20), 0.05f + 0.005f * (float)(r1 % 10), 1.0f, 1.0f);
}

// The developer's wheel and door keys on the driven car.
void DeveloperKeys()
{
    // This only runs in dev mode with a valid controlled car.
    if (!gDevMode || gControlledCar < 0 || gControlledCar >= gCarInstanceCount || !gCarInstances)
        return;
    CarInstance* car = &gCarInstances[gControlledCar];
    int32_t n = -1;
    // The first held key among the eight codes from 49 gives the index n, from 0 to 7.
    for (int32_t k = 0; k < 8 && n < 0; ++k)
        if (VEK_IsKeyDown(49 + k))
            n = k;
    // With no index key held, all four latches clear, so each group acts once per key press.
    if (n < 0) {
        for (uint8_t& latch : sDevKeyLatch)
            latch = 0;
        return;
    }
    static const int32_t kModifiers[4] = {KEY_RCTRL, KEY_LCTRL, KEY_LSHIFT, KEY_RSHIFT};
    int32_t group = -1;
    // The first held modifier, checked in the order right ctrl, left ctrl, left shift, right
    // shift, picks the group.
    for (int32_t g = 0; g < 4 && group < 0; ++g)
        if (VEK_IsKeyDown(kModifiers[g]))
            group = g;
    if (group < 0 || sDevKeyLatch[group] || !car->vehicle)
        return;
    // Group 0 indexes wheels and the other groups index doors. An index past the count is ignored
    // and sets no latch.
    const int32_t limit = group == 0 ? car->vehicle->wheelCount : car->doorCount;
    if (n >= limit)
        return;
    sDevKeyLatch[group] = 1;
    VehicleDoor& door = car->doors[n];
    switch (group) {
    case 0:
        // Right ctrl detaches an attached wheel or reattaches a detached one.
        if (car->vehicle->wheels[n].attached)
            VEK_DetachVehicleWheel(car->vehicle, n, true);
        else
            VEK_ReattachVehicleWheel(car->vehicle, n);
        break;
    case 1:
        // Left ctrl destroys a door's loose body if it has one. Otherwise it breaks the door off
        // at the chassis's current transform.
        if (door.looseBody) {
            DestroyVehicleBody(&door.looseBody);
        } else {
            VEK_Matrix m;
            VEK_GetBodyTransform(&m, CarBody(car));
            BreakOffCarDoor(car, n, m);
        }
        break;
    case 2:
        ToggleDoor(car, n);
        break;
    default:
        // Right shift hands request 0 to a door that has a request pending.
        if (door.request != 0)
            SetCarDoorOpen(car, n, 0);
        break;
    }
}

}  // namespace

// A wreck only smokes and is ground-tested. Otherwise the order is: doors, their animation, the
// engine, then driving or holding, and finally the ground test, which may wreck the car.
void UpdateCar(CarInstance* car)
{
    btRigidBody* body = CarBody(car);
    if (!body)
        return;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, body);
    const float p[3] = {t.m[12], t.m[13], t.m[14]};
    if (car->wrecked) {
        SmokeFromWreck(p);
        TestGround(car, body);
        return;
    }
    UseDoors(car, body);
    AnimateCarDoors(car);
    RunEngine(car, p);
    // The car drives only with the engine on and fully faded in, while driven, and while space is
    // not held. Holding space puts the parked brake on.
    if (car->engineOn && Driven(car) && !VEK_IsKeyDown(KEY_SPACE) && car->engineVolume == 1.0f)
        Drive(car, body);
    else
        HoldWheels(car);
    TestGround(car, body);
}

void UpdateCars()
{
    // The slot order decides which car takes a shared enter press. The developer keys run after
    // every car has updated.
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i)
        UpdateCar(&gCarInstances[i]);
    DeveloperKeys();
}

void UpdateCarCamera(CarInstance* car)
{
    btRigidBody* body = CarBody(car);
    if (body && Driven(car)) {
        VEK_Matrix t;
        VEK_GetBodyTransform(&t, body);
        const btVector3 p(t.m[12], t.m[13], t.m[14]);
        const float forwardY = t.m[9];
        btVector3 euler;
        VEK_MatrixToBodyEuler(&euler, &t);
        // The wanted camera heading is the first Euler angle of the chassis plus 180 degrees.
        float heading = euler.x() + 180.0f;

        // The wanted distance grows with speed: 5 at a standstill becomes 15 at speed 20. Each
        // step covers 10% of the gap, capped at 4.5 per frame factor, and never overshoots.
        const float d = std::fabs(car->speed) * 0.5f + car->camDistanceTarget;
        const float dStep = std::min(std::fabs(car->camDistance - d), 45.0f) * 0.1f * gFrameFactor;
        car->camDistance = car->camDistance < d ? std::min(car->camDistance + dStep, d)
                                                : std::max(car->camDistance - dStep, d);

        // The target is unwrapped to within 180 degrees of the camera so it turns the short way.
        // For example, camHeading 350 and heading 10 become 370, and the camera steps up by 1 to
        // 351, then wraps into 0 to 360.
        while (heading - car->camHeading > 180.0f)
            heading -= 360.0f;
        while (heading - car->camHeading < -180.0f)
            heading += 360.0f;
        const float hStep = std::min(std::fabs(heading - car->camHeading), 45.0f) * 0.05f * gFrameFactor;
        car->camHeading = car->camHeading < heading ? std::min(car->camHeading + hStep, heading)
                                                    : std::max(car->camHeading - hStep, heading);
        car->camHeading = std::fmod(car->camHeading, 360.0f);
        if (car->camHeading < 0.0f)
            car->camHeading += 360.0f;

        // The camera sits on a circle of radius camDistance around the chassis. Its height is
        // lowered by t.m[9] x d and raised by 0.3 x the definition's camera distance.
        const float h = car->camHeading * kDegrees;
        const btVector3 wanted(p.x() + std::sin(h) * car->camDistance,
                               p.y() - forwardY * d + 0.3f * CarDefCamDistance(car),
                               p.z() + std::cos(h) * car->camDistance);
        btVector3 camera = wanted;
        // A 0.5-radius sphere swept from the chassis, skipping the chassis itself, stops the
        // camera in front of obstacles. Without a physics world, the wanted point is used as it
        // is.
        if (VEK_PHYSICS_WORLD)
            VEK_SweepSphere(VEK_PHYSICS_WORLD, p, wanted, 0.5f, VEK_CF_GAME_QUERY_SKIP, body, &camera);
        gCamera.x = camera.x();
        gCamera.y = camera.y();
        gCamera.z = camera.z();
        // The camera is aimed at a point 1 unit above the chassis.
        gCamera.heading = 180.0f - VEK_GetHeadingDegrees(camera.x(), camera.z(), p.x(), p.z());
        gCamera.pitch = VEK_GetPitchDegrees(p.x(), p.y() + 1.0f, p.z(), camera.x(), camera.y(), camera.z());
    }
    // The camera is kept at height 1 or more on every call, even when no one is driving.
    gCamera.y = std::max(gCamera.y, 1.0f);
}
