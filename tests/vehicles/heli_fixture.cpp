/*
 * Sets up helicopter flight tests. SetUp builds gVehicleDefs[0] as a box hull with a rotor model,
 * two hinged doors and flight params, and installs a keyboard-only action map. It resets keys,
 * settings, clocks, player state, the door-use globals and the heli control and update state.
 * Last, it swaps the flight-model table for recorders that append to gCalls. Tests spawn an
 * instance, press keys with Key and read the result with CallsOf. TearDown restores
 * kEngineHeliFlightOps before it frees the instances, the definition and the world.
 */
#include "heli_fixture.h"

#include <cstring>

#include "active_vehicle.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "game_clock.h"
#include "heli_controls.h"
#include "heli_sounds.h"
#include "heli_update.h"
#include "input_manager.h"
#include "player_state.h"
#include "settings.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_flight_params.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

namespace helitest {

// Filled in call order. RecordFlightCalls clears it at each SetUp.
std::vector<Call> gCalls;

void RecordFlightCalls()
{
    gCalls.clear();
    // The lambdas capture nothing, so they fit the table's function slots. Single-value ops fill
    // amount; only 'F' fills x, y and z.
    gHeliFlightOps.applyLift = [](VEK_FlightModel*, float a) { gCalls.push_back({'L', a, 0, 0, 0}); };
    gHeliFlightOps.applyPitch = [](VEK_FlightModel*, float a) { gCalls.push_back({'P', a, 0, 0, 0}); };
    gHeliFlightOps.applyRoll = [](VEK_FlightModel*, float a) { gCalls.push_back({'R', a, 0, 0, 0}); };
    gHeliFlightOps.addTorqueY = [](VEK_FlightModel*, float a) { gCalls.push_back({'Y', a, 0, 0, 0}); };
    gHeliFlightOps.addForce = [](VEK_FlightModel*, float x, float y, float z) { gCalls.push_back({'F', 0, x, y, z}); };
    gHeliFlightOps.update = [](VEK_FlightModel*) { gCalls.push_back({'U', 0, 0, 0, 0}); };
}

void InstallKeyboardActions()
{
    // Deleting the earlier map first lets this run more than once without leaking it.
    delete gInputManager;
    gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 1);
    for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a)
        VEK_SetActionReader(gInputManager, a, INPUT_COLUMN_KEYBOARD, ReadKeyboardAction);
    gControllerMode = 0;
    ResetActionBindings();
}

// Keeps the order of gCalls. For calls L, P, L, CallsOf('L') returns both L entries.
std::vector<Call> CallsOf(char op)
{
    std::vector<Call> out;
    for (const Call& c : gCalls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

void HeliTest::SetUp()
{
    phystest::WorldTest::SetUp();
    // The pool is allocated at full capacity but starts empty, so Spawn's instance is at index 0.
    AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
    gVehicleInstanceCount = 0;
    gCrashState = 0;
    VehicleDef& d = gVehicleDefs[0];
    // Only the VehicleValues base is reset. The models are rebuilt below.
    static_cast<VehicleValues&>(d) = VehicleValues{};
    // The joints are numbered in list order: light 0, door0 1, door1 2. That is why doorJoints[i]
    // is 1 + i below.
    vehiclestest::BuildJointBox(&d.hullModel, 1.0f,
                                {{"light", "#reflector0", {0, -1, 2}}, {"door0", "", {-1.5f, 0, 0}},
                                 {"door1", "", {1.5f, 0, 0}}});
    vehiclestest::BuildJointBox(&d.addModels[0], 0.5f, {});
    d.index = 0;
    d.mass = 1000.0f;
    d.torque = 28000.0f;
    d.mainRotorY = 2.0f;
    d.cameraDistance = 9.0f;
    d.doorCount = 2;
    d.doorReach = 1.0f;
    for (int i = 0; i < 2; i++) {
        vehiclestest::BuildJointBox(&d.doors[i].doorModel, 0.4f, {{"hinge", "", {0, 0, 0}}});
        d.doors[i].childDoor = -1;
        d.doorJoints[i] = 1 + i;
    }
    d.seatCount = 0;
    // Replaces the params left by an earlier SetUp instead of adding a second set.
    delete d.flightParams;
    d.flightParams = new VEK_FlightParams;
    d.flightParams->slot[VEK_FLIGHT_LINEAR_SPEED_RIGHT] = 0.5f;

    InstallKeyboardActions();
    VEK_KeysReset();
    VEK_KeysBeginFrame();

    SetDefaultSettings();
    gFrameFactor = 1.0f;
    gGameTimeMs = 100000;
    gPlayerOnFoot = 0;
    gPlayerBody = nullptr;
    gEditorMode = 0;
    gZoomView = 0;
    gMouseDelta[0] = gMouseDelta[1] = 0;
    gGroundMarkerFade = 1.0f;
    gEngineSoundState = 0;
    gCockpitSounds = 0;
    gDoorUseAction = 0;
    gDoorUseHeli = gDoorUseDoor = -1;
    ClearControlledVehicles();
    ResetHeliControls();
    ResetHeliUpdate();
    gHeliUpdateSeams = {};
    // Comes last, so gCalls holds only calls made after SetUp.
    RecordFlightCalls();
}

void HeliTest::TearDown()
{
    // The engine's table goes back first, before the instances and the world it could act on are
    // freed.
    gHeliFlightOps = kEngineHeliFlightOps;
    FreeVehicleInstances();
    FreeVehicleDef(&gVehicleDefs[0]);
    delete gInputManager;
    gInputManager = nullptr;
    VEK_KeysReset();
    phystest::WorldTest::TearDown();
}

VehicleInstance* HeliTest::Spawn(VEK_Matrix m)
{
    SpawnVehicleInstance(&gVehicleDefs[0], m);
    // SpawnVehicleInstance appends, so the new helicopter is the last record.
    VehicleInstance* h = &gVehicleInstances[gVehicleInstanceCount - 1];
    h->pilot = 0;
    return h;
}

VehicleInstance* HeliTest::Spawn() { return Spawn(phystest::Translation(100, 50, 100)); }

void HeliTest::GiveHullRopeJoint()
{
    VehicleDef& d = gVehicleDefs[0];
    // The old hull model is released before rebuilding. The rope joint then takes index 3, after
    // the three joints it repeats.
    VEK_ReleaseModel(&d.hullModel, 0);
    vehiclestest::BuildJointBox(&d.hullModel, 1.0f,
                                {{"light", "#reflector0", {0, -1, 2}},
                                 {"door0", "", {-1.5f, 0, 0}},
                                 {"door1", "", {1.5f, 0, 0}},
                                 {"rope", "#rope", {0, -1, 0}}});
}

// Writes the key table directly; no input event is involved.
void HeliTest::Key(int vk, bool down) { VEK_KEY_DOWN[vk] = down ? 1 : 0; }

void HeliTest::ReleaseKeys() { std::memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN); }

void HeliTest::Running(VehicleInstance* h)
{
    h->engineOn = 1;
    h->engineStartup = 4.0f;
    h->rotorSpeed = 20.0f;
    h->rotorSpin = 1.0f;
    h->enginePower = 1.0f;
    h->pilot = 0;
}

void HeliTest::SetVelocity(VehicleInstance* h, float x, float y, float z)
{
    // Acts on the hull's rigid body only.
    VEK_SetBodyLinearVelocity(h->hullBody->body, x, y, z);
}

}  // namespace helitest
