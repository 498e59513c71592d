// The helicopter's frame update on a real physics world with the flight
// model recorded: map area, rotor wash, the free camera, sinking, wreck
// smoke, the falling limit and the step order; doors, boarding, the use key
// and the searchlight; the engine sounds on OpenAL's null backend.
#include "active_vehicle.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "game_clock.h"
#include "heli_controls.h"
#include "heli_fixture.h"
#include "heli_sounds.h"
#include "heli_update.h"
#include "player_state.h"
#include "screen_fade.h"
#include "settings.h"
#include "sound_list.h"
#include "sound_synth.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_sound.h"
#include "vek_texture.h"
#include "water_particles.h"
#include "wind.h"

#include <fstream>
#include <vector>

namespace {

using helitest::CallsOf;
using helitest::gCalls;
using phystest::Translation;

// The HUD seam installed in SetUp is a lambda without captures, so the game-text lines it is
// handed are recorded here at namespace scope, in push order, and cleared again before every test.
std::vector<int32_t> sHudLines;

// Fixture that puts the globals read by UpdateVehicleInstance back to a calm, known start for each
// test: no water particles, no screen fade, developer mode off, rope kind 0 and no wind. TearDown
// removes the terrain and any walking player the test made.
class HeliUpdate : public helitest::HeliTest {
protected:
    void SetUp() override
    {
        helitest::HeliTest::SetUp();
        ClearWaterParticles();
        gScreenFade = {};
        gDevMode = 0;
        gRopeKind = 0;
        // With no wind the hull's velocity changes only through what a test sets up; the wind test
        // raises the strength itself.
        gWind.strength = 0.0f;
        sHudLines.clear();
        gHeliUpdateSeams.pushHudGameText = [](int32_t line) { sHudLines.push_back(line); };
    }
    void TearDown() override
    {
        // Tests create their own terrain grid; clearing it here keeps the map-area and wash checks
        // in the next test from running on a stale grid.
        gTerrain.Clear();
        // The player box exists only after Walker; its physics object is destroyed before the box
        // itself is deleted.
        if (player) {
            VEK_DestroyPhysicObject(player);
            delete player;
        }
        // gPlayerBody would otherwise point at the box just deleted, so it is cleared together
        // with the on-foot flag.
        gPlayerBody = nullptr;
        gPlayerOnFoot = 0;
        helitest::HeliTest::TearDown();
    }
    // The walking player as a small static box at (x, y, z).
    void Walker(float x, float y, float z)
    {
        // The box's centre is set 0.1 above y, and the same body is published as the player's.
        player = phystest::GroundBox(0.1f, 0.1f, 0.1f, x, y + 0.1f, z, 0);
        gPlayerBody = player;
        gPlayerOnFoot = 1;
    }
    // Each frame moves the game clock on by 17 ms. Tests that call UpdateVehicleInstance directly
    // leave the clock still and move it by hand to reach the wash and smoke gaps.
    static void Frame(VehicleInstance* h)
    {
        UpdateVehicleInstance(h);
        gGameTimeMs += 17;
    }
    VEK_PhysicObject* player = nullptr;
};

// Counts the live particles of one kind. When y is given it receives the height of the last match,
// which the callers compare only when every match shares one height.
int CountKind(int32_t kind, float* y = nullptr)
{
    int n = 0;
    for (const WaterParticle& p : gWaterParticles)
        if (p.alive && p.kind == kind) {
            ++n;
            if (y)
                *y = p.y;
        }
    return n;
}

// ---- The frame ------------------------------------------------------------------------------

TEST_F(HeliUpdate, LeavingTheMapAreaWarnsThenReturnsByTheFade)
{
    // A 1000 by 1000 grid of 10 by 10 cells: x 1100 lies 100 past its edge, in the warning band.
    ASSERT_TRUE(gTerrain.Create(1000.0f, 1000.0f, 10, 10));
    VehicleInstance* h = Spawn(Translation(1100, 50, 500));  // in the band between the margins
    Running(h);
    Frame(h);
    EXPECT_EQ(sHudLines, std::vector<int32_t>{10});
    // The timer then counts down one per frame: after 998 more frames it reads 1, the next frame
    // takes it to 0, and the frame after that warns again.
    EXPECT_NEAR(gOutOfAreaTimer, 999.0f, 1e-3f);
    for (int i = 0; i < 998; i++) Frame(h);
    EXPECT_EQ(sHudLines.size(), 1u) << "the warning repeats only every 1000 frames";
    Frame(h);
    Frame(h);
    EXPECT_EQ(sHudLines.size(), 2u);
    // In the band the screen fade never starts, however many warnings there have been.
    EXPECT_EQ(gScreenFade.state, 0);

    VehicleInstance* far = Spawn(Translation(1300, 50, 500));  // beyond the outer margin
    Running(far);
    // With the timer at 0 a warning would be due, yet beyond the outer margin the fade with action
    // 11 starts instead and no HUD line is added.
    gOutOfAreaTimer = 0.0f;
    Frame(far);
    EXPECT_EQ(gScreenFade.state, 1);
    EXPECT_EQ(gScreenFade.action, 11);
    EXPECT_EQ(sHudLines.size(), 2u);

    // Inside the area the timer only runs down.
    VehicleInstance* in = Spawn(Translation(500, 50, 500));
    Running(in);
    // Inside the area the timer is not rearmed; 5 becomes 4 after one frame.
    gOutOfAreaTimer = 5.0f;
    Frame(in);
    EXPECT_NEAR(gOutOfAreaTimer, 4.0f, 1e-4f);
}

TEST_F(HeliUpdate, RotorWashBlowsSprayOverTheSeaAndDustOverLandWithinReach)
{
    ASSERT_TRUE(gTerrain.Create(1000.0f, 1000.0f, 10, 10));
    struct Case {
        float x, y;
        int kind;  // -1: none
        float particleY;
    };
    // Flat ground at sea level: spray at 0.1 while the rotor is below 25.
    const Case cases[] = {{100, 20, 18, 0.1f}, {100, 40, -1, 0}};
    // The rotor sits 2 above the hull: a hull at 20 puts it at 22, under 25, so spray is blown; at
    // 40 it is at 42 and nothing is blown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        ClearWaterParticles();
        VehicleInstance* h = Spawn(Translation(c.x, c.y, 500));
        Running(h);
        Frame(h);  // the rotor body starts turning
        // The particles from the first frame are dropped so only this wash is counted. The 30 ms
        // added here and the 17 ms from the last frame are more than the 25 ms gap between washes.
        ClearWaterParticles();
        gGameTimeMs += 30;
        Frame(h);
        if (c.kind < 0) {
            EXPECT_EQ(CountAliveWaterParticles(), 0);
        } else {
            float y = 0;
            // Each wash blows three particles.
            EXPECT_EQ(CountKind(c.kind, &y), 3);
            EXPECT_NEAR(y, c.particleY, 1e-4f);
        }
        // Within 25 ms of the last wash nothing more is blown.
        const int before = CountAliveWaterParticles();
        // The clock is not moved before this update, so no time has passed since the last wash.
        UpdateVehicleInstance(h);
        EXPECT_EQ(CountAliveWaterParticles(), before);
        DetachVehicleRotors(h);
    }
}

TEST_F(HeliUpdate, RotorWashOverLandUsesTheGroundHeight)
{
    ASSERT_TRUE(gTerrain.Create(1000.0f, 1000.0f, 10, 10));
    // Raising every cell to height 10 makes the dust test measure the rotor against the ground
    // rather than against sea level.
    for (int c = 0; c < 10; c++)
        for (int r = 0; r < 12; r++) gTerrain.cells[c][r].height = 10.0f;
    for (float y : {45.0f, 55.0f}) {
        ClearWaterParticles();
        VehicleInstance* h = Spawn(Translation(500, y, 500));
        Running(h);
        Frame(h);
        ClearWaterParticles();
        gGameTimeMs += 30;
        Frame(h);
        float py = 0;
        // The rotor sits 2 above the hull: 47 - 10 < 40 blows dust, 57 - 10 does not.
        EXPECT_EQ(CountKind(6, &py), y < 50.0f ? 3 : 0) << y;
        if (y < 50.0f)
            EXPECT_NEAR(py, 10.0f, 1e-3f);
        DetachVehicleRotors(h);
    }
}

TEST_F(HeliUpdate, TheFreeCameraFreezesThePilotsInputs)
{
    VehicleInstance* h = Spawn();
    Running(h);
    // Editor mode stands for the free camera here. W and R are both held on the next frame.
    gEditorMode = 1;
    Key('W', true);
    Key('R', true);
    // The collective rate stays 0 and no force call ('F') is recorded. R still turns off the
    // running engine, and the flight model is still stepped once ('U').
    Frame(h);
    EXPECT_EQ(h->controlState[CONTROL_COLLECTIVE_RATE], 0.0f);
    EXPECT_EQ(h->engineOn, 0) << "the engine key still works";
    EXPECT_TRUE(CallsOf('F').empty());
    EXPECT_EQ(CallsOf('U').size(), 1u) << "the flight model still steps";
}

TEST_F(HeliUpdate, TheModelStepsBeforeThisFramesForces)
{
    VehicleInstance* h = Spawn();
    Running(h);
    // The recorded calls begin with the single model step ('U'); the force calls ('F') come only
    // after it.
    Frame(h);
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls.front().op, 'U');
    EXPECT_EQ(CallsOf('U').size(), 1u);
    EXPECT_FALSE(CallsOf('F').empty());
}

TEST_F(HeliUpdate, UnderTheSeaSurfaceTheRotorsComeOff)
{
    // A hull at -0.5 is under the sea surface, and the first frame removes the rotor hinge. A hull
    // at 0.5 is above the surface and keeps its hinge.
    VehicleInstance* h = Spawn(Translation(100, -0.5f, 100));
    Frame(h);
    EXPECT_EQ(h->mainRotorHinge, nullptr);
    VehicleInstance* dry = Spawn(Translation(200, 0.5f, 100));
    Frame(dry);
    EXPECT_NE(dry->mainRotorHinge, nullptr);
}

TEST_F(HeliUpdate, AWreckSmokesAboveTheSeaEvery26Ms)
{
    VehicleInstance* h = Spawn();
    // Detaching the rotors makes a wreck. The updates below are called directly, so time moves on
    // only by the manual steps: a puff at once, none 20 ms later, and a second at 26 ms.
    DetachVehicleRotors(h);
    UpdateVehicleInstance(h);
    EXPECT_EQ(CountKind(0), 1);
    gGameTimeMs += 20;
    UpdateVehicleInstance(h);
    EXPECT_EQ(CountKind(0), 1);
    gGameTimeMs += 6;
    UpdateVehicleInstance(h);
    EXPECT_EQ(CountKind(0), 2);

    ClearWaterParticles();
    // At -3 the wreck is under the sea and sends out no smoke, even well after the 26 ms gap.
    VehicleInstance* sunk = Spawn(Translation(0, -3, 0));
    DetachVehicleRotors(sunk);
    gGameTimeMs += 100;
    UpdateVehicleInstance(sunk);
    EXPECT_EQ(CountKind(0), 0);
}

TEST_F(HeliUpdate, FallingIsLimitedTo40WithoutEngineOrRotor)
{
    struct Case {
        bool engine, hinge;
        float expectY;
    };
    // Engine off with the rotor, or engine on without it, caps the fall at -40; a running engine
    // with its rotor keeps the full -60.
    const Case cases[] = {{false, true, -40}, {true, true, -60}, {true, false, -40}};
    for (const Case& c : cases) {
        VehicleInstance* h = Spawn();
        h->engineOn = c.engine;
        // With no pilot the update applies no control input to the falling hull.
        h->pilot = -1;
        if (!c.hinge)
            DetachVehicleRotors(h);
        SetVelocity(h, 1, -60, 0);
        UpdateVehicleInstance(h);
        EXPECT_NEAR(VEK_GetBodyLinearVelocity(h->hullBody->body).y(), c.expectY, 1e-3f) << c.engine << c.hinge;
    }
}

TEST_F(HeliUpdate, WindDriftsTheHullAndHoverHoldDampsIt)
{
    // Wind strength 10 at heading 90 gives the still hull -0.025 in x after one update.
    gWind.strength = 10.0f;
    gWind.heading = 90.0f;
    VehicleInstance* h = Spawn();
    h->pilot = -1;
    UpdateVehicleInstance(h);
    btVector3 v = VEK_GetBodyLinearVelocity(h->hullBody->body);
    EXPECT_NEAR(v.x(), -0.025f, 1e-5f);
    // With hover hold, 10 in x becomes (10 - 0.01) * 0.99 = 9.8901 after one update.
    h->hoverMode = 1;
    SetVelocity(h, 10, 0, 0);
    UpdateVehicleInstance(h);
    v = VEK_GetBodyLinearVelocity(h->hullBody->body);
    EXPECT_NEAR(v.x(), (10.0f - 0.01f) * 0.99f, 1e-4f);
}

// ---- Doors, the use key and the searchlight -----------------------------------------------

TEST_F(HeliUpdate, LeavingNeedsTheEngineOff)
{
    VehicleInstance* h = Spawn();
    h->entryDoor = 1;
    // Entry door 1 is set with the engine on, so the use key (13) works the hoist and no door
    // action is recorded.
    h->engineOn = 1;
    Key(13, true);
    UpdateVehicleInstance(h);
    EXPECT_EQ(gDoorUseAction, 0) << "with the engine on the key works the hoist";
    // The key is released and seen for one update so that the later E press counts as a new press.
    Key(13, false);
    UpdateVehicleInstance(h);
    h->engineOn = 0;
    h->enginePower = 0.0f;
    Key('E', true);
    UpdateVehicleInstance(h);
    // With the engine off and no power, E records action 2 at door 1 for this helicopter, and the
    // door is asked to open (request 1).
    EXPECT_EQ(gDoorUseAction, 2);
    EXPECT_EQ(gDoorUseDoor, 1);
    EXPECT_EQ(gDoorUseHeli, h->index);
    EXPECT_EQ(h->doors[1].request, 1);
}

TEST_F(HeliUpdate, OnePressTogglesEveryPlainDoorInReach)
{
    VehicleInstance* h = Spawn();
    Walker(100, 50, 100);  // 1.5 from both doors, reach 1 + 0.6
    Key(13, true);
    UpdateVehicleInstance(h);
    // Both plain doors within reach get an open request from the same press, and no use action is
    // recorded for plain doors.
    EXPECT_EQ(h->doors[0].request, 1);
    EXPECT_EQ(h->doors[1].request, 1);
    EXPECT_EQ(gDoorUseAction, 0);
    UpdateVehicleInstance(h);  // held: the latch holds
    EXPECT_EQ(h->doors[0].request, 1);
    // After a release, the next press toggles again: a door whose request is 1 gets request 2, to
    // close.
    Key(13, false);
    UpdateVehicleInstance(h);
    Key(13, true);
    UpdateVehicleInstance(h);
    EXPECT_EQ(h->doors[0].request, 2) << "a door on its way open closes";
}

TEST_F(HeliUpdate, ABoardingDoorInReachEndsTheScan)
{
    VehicleInstance* h = Spawn();
    // Giving door 0 a boarding animation makes it a boarding door; it is found first and stops the
    // scan.
    vehiclestest::BuildJointBox(&h->doors[0].boardingAnimation, 0.1f, {{"walk", "", {0, 0, 0}}});
    Walker(100, 50, 100);
    Key('E', true);
    UpdateVehicleInstance(h);
    // Action 1 records boarding through door 0 of this helicopter.
    EXPECT_EQ(gDoorUseAction, 1);
    EXPECT_EQ(gDoorUseDoor, 0);
    EXPECT_EQ(gDoorUseHeli, h->index);
    EXPECT_EQ(h->doors[0].request, 1);
    EXPECT_NE(h->doors[1].request, 1) << "the plain door behind it is shut, not toggled";
    EXPECT_EQ(h->doors[1].openAmount, 0.0f);
}

TEST_F(HeliUpdate, TheUseLatchIsSharedByEveryHelicopter)
{
    // Two helicopters 50 apart read the same key. The first to update takes the press, and the
    // latch then keeps the second from seeing it.
    VehicleInstance* a = Spawn(Translation(0, 50, 0));
    VehicleInstance* b = Spawn(Translation(50, 50, 0));
    Key(13, true);
    UpdateVehicleInstance(a);
    UpdateVehicleInstance(b);
    EXPECT_EQ(gDoorUseHeli, a->index);
    EXPECT_EQ(b->doors[b->entryDoor].request, 0);
    Key(13, false);
    // An update of either helicopter while the key is up clears the shared latch, so b takes the
    // next press.
    UpdateVehicleInstance(a);
    Key(13, true);
    UpdateVehicleInstance(b);
    EXPECT_EQ(gDoorUseHeli, b->index);

    // While a fade is pending the key is not seen and the latch stays.
    Key(13, false);
    // With this seam returning false the update does not see the release, so the latch stays set.
    gHeliUpdateSeams.isPartCodeActive = [] { return false; };
    UpdateVehicleInstance(a);
    gHeliUpdateSeams.isPartCodeActive = nullptr;
    Key(13, true);
    // gDoorUseHeli is reset to -1 to show that no helicopter claims the held key afterwards.
    gDoorUseHeli = -1;
    UpdateVehicleInstance(a);
    EXPECT_EQ(gDoorUseHeli, -1);
}

TEST_F(HeliUpdate, DeveloperDoorKeys)
{
    // Developer mode turns on the door keys: a Shift or Ctrl key (Windows virtual-key codes 0xA0
    // to 0xA2) together with a digit, where '1' picks door 0 and '2' picks door 1.
    gDevMode = 1;
    VehicleInstance* h = Spawn();
    // Right Shift stops a half-open door where it is.
    h->doors[0].request = 1;
    h->doors[0].openAmount = 0.5f;
    Key(0xA1, true);
    Key('1', true);
    UpdateVehicleInstance(h);
    // Right Shift clears the request, and the next update leaves openAmount at 0.5.
    EXPECT_EQ(h->doors[0].request, 0);
    UpdateVehicleInstance(h);
    EXPECT_EQ(h->doors[0].openAmount, 0.5f);
    ReleaseKeys();

    // Left Shift toggles it, once per press.
    Key(0xA0, true);
    Key('1', true);
    UpdateVehicleInstance(h);
    // Left Shift turns the halted half-open door to closing (request 2); holding the keys does not
    // toggle it back.
    EXPECT_EQ(h->doors[0].request, 2);
    UpdateVehicleInstance(h);
    EXPECT_EQ(h->doors[0].request, 2);
    ReleaseKeys();

    // Ctrl tears a door off, and puts a loose one back.
    static int tornDoor = -1;
    // The seam records which door is torn off instead of creating a loose body.
    gHeliUpdateSeams.tearOffDoor = [](VehicleInstance*, int32_t door, VEK_Matrix) { tornDoor = door; };
    Key(0xA2, true);
    Key('2', true);
    UpdateVehicleInstance(h);
    EXPECT_EQ(tornDoor, 1);
    ReleaseKeys();
    h->doors[0].looseBody = phystest::GroundBox(0.2f, 0.2f, 0.2f, 30, 1, 30, 0);
    Key(0xA2, true);
    Key('1', true);
    // Ctrl and '1' pressed together leave the loose body in place. Only after '1' is released and
    // pressed again under Ctrl is the door put back, and this does not call the tear-off seam.
    UpdateVehicleInstance(h);
    EXPECT_NE(h->doors[0].looseBody, nullptr) << "re-armed only while Ctrl is held alone";
    Key('1', false);
    UpdateVehicleInstance(h);
    Key('1', true);
    UpdateVehicleInstance(h);
    EXPECT_EQ(h->doors[0].looseBody, nullptr);
    EXPECT_EQ(tornDoor, 1);
}

TEST_F(HeliUpdate, DoorRequestsReachOneChildAndCloseSnapsOpenDoorsShut)
{
    VehicleInstance* h = Spawn();
    h->doorCount = 3;
    // Three doors are linked in a chain, 0 to 1 to 2.
    h->doors[0].childLink = &h->doors[1];
    h->doors[1].childLink = &h->doors[2];
    // An open request on door 0 is copied to its direct child only.
    SetVehicleDoorOpen(h, 0, 1);
    EXPECT_EQ(h->doors[1].request, 1);
    EXPECT_EQ(h->doors[2].request, 0) << "the child's own child is not followed";
    // Door indices -1 and 3 lie outside the three doors and change nothing.
    SetVehicleDoorOpen(h, -1, 2);
    SetVehicleDoorOpen(h, 3, 2);
    EXPECT_EQ(h->doors[0].request, 1);

    h->doorCount = 2;
    h->doors[1].childLink = nullptr;
    h->doors[0].openAmount = 0.6f;
    h->doors[1].request = 1;
    h->doors[1].openAmount = 0.0f;  // just asked to open
    h->doors[0].childLink = nullptr;
    // CloseVehicleDoors snaps door 0 from 0.6 to shut and clears its request. Door 1 is still at 0
    // with an open request, and it keeps the request.
    CloseVehicleDoors(h);
    EXPECT_EQ(h->doors[0].openAmount, 0.0f);
    EXPECT_EQ(h->doors[0].request, 0);
    EXPECT_EQ(h->doors[1].request, 1) << "a pending request survives";
}

TEST_F(HeliUpdate, DoorsMoveAHundredthAFrame)
{
    VehicleInstance* h = Spawn();
    // With no pilot, the only change between frames is the door's movement.
    h->pilot = -1;
    SetVehicleDoorOpen(h, 0, 1);
    // 50 updates move the door 0.5, one hundredth each. 51 more end at exactly 1.0, where the
    // request is cleared.
    for (int i = 0; i < 50; i++) UpdateVehicleInstance(h);
    EXPECT_NEAR(h->doors[0].openAmount, 0.5f, 1e-3f);
    for (int i = 0; i < 51; i++) UpdateVehicleInstance(h);
    EXPECT_EQ(h->doors[0].openAmount, 1.0f);
    EXPECT_EQ(h->doors[0].request, 0);
}

TEST_F(HeliUpdate, TheSearchlightAimsWithinFortyFiveDegrees)
{
    VehicleInstance* h = Spawn();
    Running(h);
    h->searchlightOn = 1;
    // Right Ctrl (0xA3) with numpad 4 turns the light, and the yaw stops at 45 well within 200
    // updates.
    Key(0xA3, true);
    Key(0x64, true);  // numpad 4
    for (int i = 0; i < 200; i++) UpdateVehicleInstance(h);
    EXPECT_EQ(h->searchlightYaw, 45.0f);
    ReleaseKeys();
    // Left Ctrl with numpad 8 lowers the pitch to -45 within 300 updates.
    Key(0xA2, true);
    Key(0x68, true);  // numpad 8
    for (int i = 0; i < 300; i++) UpdateVehicleInstance(h);
    EXPECT_EQ(h->searchlightPitch, -45.0f);
    ReleaseKeys();
    // In mouse mode 2 one huge mouse move turns yaw and pitch to the opposite limits in one
    // update, -45 and 45.
    gMouseControlMode = 2;
    gMouseDelta[0] = 10000;
    gMouseDelta[1] = 10000;
    UpdateVehicleInstance(h);
    EXPECT_EQ(h->searchlightYaw, -45.0f);
    EXPECT_EQ(h->searchlightPitch, 45.0f);
    Key(0xA2, true);
    // Centring puts the yaw at 0 and the pitch at 10 rather than 0.
    Key(0x65, true);  // numpad 5 centres it
    gMouseControlMode = 0;
    UpdateVehicleInstance(h);
    EXPECT_EQ(h->searchlightYaw, 0.0f);
    EXPECT_EQ(h->searchlightPitch, 10.0f);
    // The light sits at the reflector joint.
    EXPECT_NEAR(h->searchlightPosition.y, 49.0f, 0.1f);
}

TEST_F(HeliUpdate, ReducedCockpitTexturesLeaveTextureOptionFourOff)
{
    VehicleInstance* h = Spawn();
    for (bool before : {false, true}) {
        if (before)
            VEK_EnableTextureOption(4);
        else
            VEK_DisableTextureOption(4);
        // Loading the reduced cockpit textures (argument 1) leaves texture option 4 disabled,
        // whether it was enabled before or not.
        ReloadVehicleTextures(h, 1);
        EXPECT_FALSE(VEK_IsTextureOptionEnabled(4));
    }
}

// ---- Engine sounds ----------------------------------------------------------------------------

TEST(HeliSounds, PitchFollowsRotorSpeedCollectiveAndSpin)
{
    struct Case {
        float rotor, collective, spin, pitch;
    };
    // At rotor speed 20 and spin 1, a collective of 0 gives pitch 1. Each unit down takes 0.005
    // off (-50 gives 0.75), and each unit up adds 0.0037 (25 gives 1.0925). A stopped rotor gives
    // 0.75.
    const Case cases[] = {{20, -50, 1, 0.75f}, {20, 50, 2, 1.185f}, {20, 0, 1, 1.0f},
                          {20, -25, 1, 0.875f}, {0, 0, 0, 0.75f},  {20, 25, 1, 1.0925f}};
    for (const Case& c : cases)
        EXPECT_NEAR(EngineLoopPitch(c.rotor, c.collective, c.spin), c.pitch, 1e-5f)
            << c.rotor << " " << c.collective << " " << c.spin;
}

// Fixture with real audio on 16 sources. It writes a 2 s, 220 Hz sine as 16-bit mono WAV at 22050
// Hz, which is 2 * 22050 * 2 = 88200 bytes, and loads it into every engine start and stop slot.
class HeliEngineSound : public helitest::HeliTest {
protected:
    void SetUp() override
    {
        helitest::HeliTest::SetUp();
        ASSERT_NE(VEK_InitAudio(), 0);
        ASSERT_GT(VEK_CreateSoundSources(16), 0);
        const sound_synth::Samples tone = sound_synth::Sine(220.0f, 2.0f, 22050, 0.5f);
        const std::vector<uint8_t> wav = sound_synth::EncodeWav16(tone, 1, 22050);
        std::ofstream(dir.file("tone.wav"), std::ios::binary).write((const char*)wav.data(), (std::streamsize)wav.size());
        for (int slot : {SOUND_ENGINE_START, SOUND_ENGINE_START_LOW, SOUND_ENGINE_STOP, SOUND_ENGINE_STOP_LOW,
                         SOUND_VOICE_ENGINE_START, SOUND_VOICE_ENGINE_STOP})
            gSoundEffects[slot] = VEK_LoadSound(dir.file("tone.wav"));
    }
    void TearDown() override
    {
        // Every effect slot is freed, not only those loaded in SetUp, since some tests load more.
        for (VEK_Sound& s : gSoundEffects) VEK_FreeSound(&s);
        VEK_ShutdownAudio();
        helitest::HeliTest::TearDown();
    }
    // Returns the source currently owned by the effect, or -1 when none is playing it.
    static int32_t SlotOf(int32_t effect)
    {
        for (int32_t i = 0; i < VEK_SOUND_SOURCE_COUNT; i++)
            if (VEK_SOUND_SOURCES[i].owner == &gSoundEffects[effect])
                return i;
        return -1;
    }
    vektest::TempDir dir;
};

TEST_F(HeliEngineSound, ARestartAtRotorSpeedTenStartsHalfWayThrough)
{
    VehicleInstance* h = Spawn();
    // A restart at rotor speed 10 starts the sound half way through: 88200 / 2 = 44100 bytes in,
    // for both the start sound and its low copy.
    h->rotorSpeed = 10.0f;
    h->engineOn = 1;
    PlayEngineStartSounds(h);
    EXPECT_EQ(gEngineSoundState, 1);
    const int32_t slot = SlotOf(SOUND_ENGINE_START);
    ASSERT_GE(slot, 0);
    const int32_t size = VEK_GetSourceBufferSize(slot);
    EXPECT_EQ(size, 88200);
    const int32_t offset = VEK_GetSourceByteOffset(slot);
    EXPECT_GE(offset, size / 2 - 64);
    EXPECT_LE(offset, size / 2 + 8820);  // the null device may have mixed a little since
    EXPECT_GE(VEK_GetSourceByteOffset(SlotOf(SOUND_ENGINE_START_LOW)), size / 2 - 64);
}

TEST_F(HeliEngineSound, StartAndStopStatesAndTheirCrossFade)
{
    VehicleInstance* h = Spawn();
    Running(h);
    // With the engine off, R starts it (state 1). The start sound plays at the sound volume and
    // its low copy stays silent until the cockpit crossfade swaps the two.
    gSoundVolume = 0.8f;
    h->engineOn = 0;
    Key('R', true);
    UpdateVehicleInstance(h);
    EXPECT_EQ(h->engineOn, 1);
    EXPECT_EQ(gEngineSoundState, 1);
    EXPECT_NEAR(VEK_GetSoundGain(&gSoundEffects[SOUND_ENGINE_START]), 0.8f, 1e-4f);
    EXPECT_EQ(VEK_GetSoundGain(&gSoundEffects[SOUND_ENGINE_START_LOW]), 0.0f);
    gCockpitSounds = 1;
    CrossFadeEngineStartStop();
    EXPECT_EQ(VEK_GetSoundGain(&gSoundEffects[SOUND_ENGINE_START]), 0.0f);
    EXPECT_NEAR(VEK_GetSoundGain(&gSoundEffects[SOUND_ENGINE_START_LOW]), 0.8f, 1e-4f);

    // After R is released and pressed again the engine stops (state 2). With cockpit sounds still
    // on, the low stop sound takes the volume and the low start sound is silenced.
    Key('R', false);
    UpdateVehicleInstance(h);
    Key('R', true);
    UpdateVehicleInstance(h);
    EXPECT_EQ(h->engineOn, 0);
    EXPECT_EQ(gEngineSoundState, 2);
    EXPECT_NEAR(VEK_GetSoundGain(&gSoundEffects[SOUND_ENGINE_STOP_LOW]), 0.8f, 1e-4f);
    EXPECT_EQ(VEK_GetSoundGain(&gSoundEffects[SOUND_ENGINE_START_LOW]), 0.0f);

    // A start during the stop goes straight back to the start sound.
    PlayEngineStartSounds(h);
    EXPECT_EQ(gEngineSoundState, 1);
    // No sound plays: no offset, and nothing negative.
    VEK_StopSound(&gSoundEffects[SOUND_ENGINE_START]);
    EXPECT_EQ(VEK_GetSourceBufferSize(-1), -1);
}

// One loop for every helicopter: the one the player flies is heard, however
// many parked ones are updated after it; with nobody at the controls the
// one nearest the camera is.
TEST_F(HeliEngineSound, TheLoopFollowsTheFlownHelicopterElseTheNearestOne)
{
    for (int slot : {SOUND_ENGINE, SOUND_ENGINE_LOW})
        gSoundEffects[slot] = VEK_LoadSound(dir.file("tone.wav"));
    gSoundVolume = 1.0f;
    VehicleInstance* flown = Spawn(Translation(0, 50, 0));
    Running(flown);
    VehicleInstance* parked = Spawn(Translation(30, 50, 0));
    parked->pilot = -1;
    const VEK_Sound* loop = &gSoundEffects[SOUND_ENGINE];
    // UpdateVehicleInstances updates every helicopter, and the clock moves on 17 ms after each
    // frame.
    auto frame = [] {
        UpdateVehicleInstances();
        gGameTimeMs += 17;
    };

    // The camera is beside the parked helicopter, yet the loop takes the flown one's pitch for
    // rotor speed 20 and no collective.
    gCamera.x = 30, gCamera.y = 50, gCamera.z = 0;  // beside the parked one
    frame();
    EXPECT_NEAR(VEK_GetSoundPitch(loop), EngineLoopPitch(20.0f, 0.0f, flown->rotorSpin), 1e-4f);
    EXPECT_GT(VEK_GetSoundGain(loop), 0.5f) << "the flown helicopter's spinning rotor";

    // The player out: the helicopter nearest the camera is heard.
    flown->pilot = -1;
    struct Case {
        float cameraX;
        bool spinningHeard;
    } cases[] = {{28.0f, false}, {2.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraX);
        gCamera.x = c.cameraX;
        frame();
        if (c.spinningHeard)
            EXPECT_GT(VEK_GetSoundGain(loop), 0.5f);
        else
            EXPECT_EQ(VEK_GetSoundGain(loop), 0.0f);
    }
    EXPECT_EQ(EngineSoundHelicopter(), flown);
    // A helicopter without its main rotor is never the one heard.
    DetachVehicleRotors(flown);
    EXPECT_EQ(EngineSoundHelicopter(), parked);
}

}  // namespace
