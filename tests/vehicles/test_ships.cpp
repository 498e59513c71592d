// Ships in a real physics world over flat water: the float towards the
// water or the ground, the engine key, the steering ahead and astern, the
// wake, getting aboard and ashore, removal and the mission reset.
#include "active_vehicle.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "game_clock.h"
#include "heli_fixture.h"
#include "input_manager.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "screen_fade.h"
#include "settings.h"
#include "ship_instance.h"
#include "terrain_grid.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_flight_model.h"
#include "vek_flight_params.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "water_decals.h"
#include "water_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Letter keys are their upper-case character codes; boarding reacts to both the use key and Enter.
enum { KEY_ENGINE = 'R', KEY_USE = 'E', KEY_AHEAD = 'W', KEY_PORT = 'A', KEY_ENTER = 13 };

// Each test gets a hand-built definition in slot 0 and fresh game globals, so ships float over
// flat water with no terrain and no controlled vehicle.
class Ships : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        AllocShipInstances(SHIP_INSTANCE_CAPACITY);
        ShipDef& d = gShipDefs[0];
        // The hull is a unit box with one joint, "#door0", two units astern; its comment "1.5"
        // matches the door reach set below.
        vehiclestest::BuildJointBox(&d.hullModel, 1.0f, {{"#door0", "1.5", {0, 0, -2}}});
        d.index = 0;
        d.mass = 1000.0f;
        d.shapeType = 8;
        const float level[4] = {0, 180, 180, 1};
        std::memcpy(d.attitudeTargets, level, sizeof level);
        d.camDistance = 16.0f;
        d.capacity = 6;
        d.doorCount = 1;
        d.doorJoints[0] = 0;
        d.doorReach = 1.5f;
        // Any earlier flight parameters are replaced by zeroed ones, and then four slots are set
        // to 1.
        delete d.flightParams;
        d.flightParams = new VEK_FlightParams();
        d.flightParams->slot[VEK_FLIGHT_LINEAR_SPEED_FRONT] = 1.0f;
        d.flightParams->slot[VEK_FLIGHT_ANGULAR_SPEED_FRONT] = 1.0f;
        d.flightParams->slot[VEK_FLIGHT_ANGULAR_SPEED_RIGHT] = 1.0f;
        d.flightParams->slot[VEK_FLIGHT_ANGULAR_SPEED_UP] = 1.0f;
        gShipDefCount = 1;

        helitest::InstallKeyboardActions();
        VEK_KeysReset();
        // With a frame factor of 1, each UpdateShip call is exactly one frame step; the float's
        // fifth of the gap and the engine fade's 0.01 rely on this.
        gFrameFactor = 1.0f;
        gPaused = 0;
        // The clock starts high enough that wake times set a few milliseconds back stay positive.
        gGameTimeMs = 100000;
        gCrashState = 0;
        gEditorMode = 0;
        gScreenFade = {};
        gFadeTargetIndex = -1;
        gPlayerOnFoot = 0;
        gPlayerBody = nullptr;
        gShipLatchEngine = gShipLatchEnter = 0;
        gCamera.x = gCamera.y = gCamera.z = 0.0f;
        // With the water grid reset and the terrain cleared, a ship's float height comes from the
        // water alone.
        ResetWaterGrid();
        gTerrain.Clear();
        gWaterDecals.clear();
        ClearControlledVehicles();
    }
    void TearDown() override
    {
        // Walkers are owned by the fixture; gPlayerBody only points at the latest one, so it is
        // nulled after they are deleted.
        for (VEK_PhysicObject* w : walkers_) delete w;
        gPlayerBody = nullptr;
        // Instances are freed before the definition, since each instance's defValues points into
        // it.
        FreeShipInstances();
        FreeShipDef(&gShipDefs[0]);
        gShipDefCount = 0;
        gTerrain.Clear();
        // The input manager set up by InstallKeyboardActions is deleted here.
        delete gInputManager;
        gInputManager = nullptr;
        VEK_KeysReset();
        phystest::WorldTest::TearDown();
    }
    // Returns the newest slot; when the pool is full, CreateShip adds nothing and this returns the
    // last existing ship.
    static ShipInstance* Make(float x, float y, float z)
    {
        CreateShip(&gShipDefs[0], phystest::Translation(x, y, z));
        return &gShipInstances[gShipInstanceCount - 1];
    }
    static float Height(const ShipInstance* s)
    {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, s->body->body);
        // Element 13 of the body's matrix is the world y translation.
        return m[13];
    }
    static void Key(int vk, bool down) { VEK_KEY_DOWN[vk] = down ? 1 : 0; }
    static void SetWater(float h)
    {
        for (auto& row : gWaterGrid)
            for (WaterGridPoint& p : row) p.h = h;
    }
    // A walking player: a small static box standing at (x, y, z).
    void Walker(float x, float y, float z)
    {
        // The box is centred 0.1 above the given point, and it stays static so a test places the
        // player exactly.
        gPlayerBody = phystest::GroundBox(0.1f, 0.1f, 0.1f, x, y + 0.1f, z, 0);
        walkers_.push_back(gPlayerBody);
        gPlayerOnFoot = 1;
    }
    std::vector<VEK_PhysicObject*> walkers_;
};

TEST_F(Ships, CreationCopiesTheDefinitionAndHoldsTheShipLevelAtItsHeight)
{
    ShipInstance* s = Make(10, 3, 20);
    ASSERT_NE(s->body, nullptr);
    ASSERT_NE(s->flightModel, nullptr);
    EXPECT_EQ(s->index, 0);
    // The instance points into the definition's values, starting at camDistance, rather than
    // holding its own.
    EXPECT_EQ(s->defValues, &gShipDefs[0].camDistance);
    EXPECT_EQ(s->doorCount, 1);
    EXPECT_EQ(s->driver, -1);
    EXPECT_FLOAT_EQ(s->holdHeight, 3.0f);
    // The body has no gravity; the flight model's height hold keeps it at holdHeight instead.
    EXPECT_EQ(VEK_GetBodyGravity(s->body->body).length(), 0.0f);
    EXPECT_TRUE(s->body->body->getCollisionFlags() & 0x400);
    // Only the height, the pitch and the roll are held; x and the heading are left free for
    // steering.
    EXPECT_FLOAT_EQ(VEK_GetFlightHoldTargetY(s->flightModel), 3.0f);
    EXPECT_TRUE(VEK_GetFlightHoldAxisY(s->flightModel));
    EXPECT_FALSE(VEK_GetFlightHoldAxisX(s->flightModel));
    EXPECT_TRUE(VEK_GetFlightHoldPitch(s->flightModel) && VEK_GetFlightHoldRoll(s->flightModel));
    EXPECT_FALSE(VEK_GetFlightHoldHeading(s->flightModel));
    EXPECT_FLOAT_EQ(VEK_GetFlightAttitudeTargets(s->flightModel).y, 180.0f);

    // A weightless definition: a fixed body, no flight model, never a speed.
    gShipDefs[0].mass = 0.0f;
    ShipInstance* fixed = Make(0, 0, 0);
    EXPECT_EQ(fixed->flightModel, nullptr);
    fixed->speed = 3.0f;
    UpdateShip(fixed);
    EXPECT_EQ(fixed->speed, 0.0f);
    EXPECT_EQ(fixed->previousSpeed, 3.0f);
}

TEST_F(Ships, FloatsAFifthOfTheGapPerFrame)
{
    ShipInstance* s = Make(30, 50, 30);
    // With the water at 0, the ship starts 50 up, so the gap is 50 and a fifth is 10, giving 40;
    // the next frame goes from 40 to 40 - 8 = 32.
    UpdateShip(s);
    EXPECT_FLOAT_EQ(Height(s), 40.0f);
    EXPECT_FLOAT_EQ(s->holdHeight, 40.0f);
    EXPECT_FLOAT_EQ(VEK_GetFlightHoldTargetY(s->flightModel), 40.0f);
    // With the engine off the speed keeps its last value while it floats.
    s->speed = 2.5f;
    UpdateShip(s);
    EXPECT_FLOAT_EQ(Height(s), 32.0f);
    EXPECT_EQ(s->speed, 2.5f);
}

TEST_F(Ships, FloatHeightIsTheWaterOutsideTheTerrainAndTheHigherGroundInside)
{
    ASSERT_TRUE(gTerrain.Create(1000.0f, 1000.0f, 10, 10));
    for (int c = 0; c < gTerrain.columns; c++)
        for (int r = 0; r < gTerrain.rows + 2; r++) gTerrain.cells[c][r].height = 5.0f;
    struct Case {
        float x, z, water, want;
        const char* what;
    } cases[] = {
        {50, 50, 0.0f, 5.0f, "inside, ground above the water"},
        {50, 50, 7.0f, 7.0f, "inside, water above the ground"},
        {-50, 50, 0.0f, 0.0f, "outside the extent: water alone"},
        {0.5f, 50, 0.0f, 0.0f, "on the edge (not beyond 1): water alone"},
        {-50, 50, -3.0f, -0.1f, "never below -0.1"},
    };
    // The expected heights are the higher of the ground and the water inside the terrain, the
    // water alone outside it or at x = 0.5, and never below -0.1.
    for (const Case& c : cases) {
        gCamera.x = c.x;
        gCamera.z = c.z;
        ResetWaterGrid();
        SetWater(c.water);
        EXPECT_FLOAT_EQ(ShipFloatHeight(c.x, c.z), c.want) << c.what;
    }
}

TEST_F(Ships, TheEngineTogglesOncePerPressOfTheDriver)
{
    // While nobody drives, the key is ignored; with driver 0 the first held frame toggles the
    // engine and the latch blocks the second.
    ShipInstance* s = Make(0, 0, 0);
    Key(KEY_ENGINE, true);
    UpdateShip(s);
    EXPECT_EQ(s->engineOn, 0) << "nobody steers this ship";
    s->driver = 0;
    UpdateShip(s);
    UpdateShip(s);
    EXPECT_EQ(s->engineOn, 1) << "held: the latch holds";
    EXPECT_FLOAT_EQ(s->engineVolume, 0.02f) << "the loop fades in from the toggle, 0.01 a frame";
    Key(KEY_ENGINE, false);
    UpdateShip(s);
    EXPECT_EQ(gShipLatchEngine, 0);
    // After the release clears the latch, a new press turns the engine off and drops the volume to
    // 0 at once rather than fading it.
    Key(KEY_ENGINE, true);
    UpdateShip(s);
    EXPECT_EQ(s->engineOn, 0);
    EXPECT_EQ(s->engineVolume, 0.0f);
}

TEST_F(Ships, AsternTheRudderAndTheBankTurnTheOtherWay)
{
    ShipInstance* s = Make(0, 0, 0);
    s->driver = 0;
    s->engineOn = 1;
    Key(KEY_PORT, true);
    float yaw[2], roll[2];
    const float speeds[2] = {0.5f, -0.5f};
    // The same port key is tried at speed 0.5 and at speed -0.5; astern flips both the yaw and the
    // roll.
    for (int i = 0; i < 2; i++) {
        VEK_ClearFlightInputs(s->flightModel);
        s->speed = speeds[i];
        ApplyShipControls(s);
        yaw[i] = s->flightModel->torqueInput.y;
        roll[i] = s->flightModel->torqueInput.z;
    }
    // Level ship: yaw about world y scaled by min(|speed|, 1), roll about world z.
    EXPECT_FLOAT_EQ(yaw[0], 0.5f);
    EXPECT_FLOAT_EQ(yaw[1], -0.5f);
    EXPECT_LT(roll[0], 0.0f) << "ahead, turning to port banks to starboard";
    EXPECT_FLOAT_EQ(roll[1], -roll[0]);

    // Ahead: forward push along the bow, no steering without the key.
    Key(KEY_PORT, false);
    Key(KEY_AHEAD, true);
    VEK_ClearFlightInputs(s->flightModel);
    s->speed = 0.0f;
    ApplyShipControls(s);
    // At standstill the ahead key still pushes 2 along the bow, so the push does not depend on the
    // current speed.
    EXPECT_FLOAT_EQ(s->flightModel->linearInput.z, 2.0f);
    EXPECT_FLOAT_EQ(s->flightModel->torqueInput.y, 0.0f);

    // A crashed player steers nothing.
    gCrashState = 2;
    VEK_ClearFlightInputs(s->flightModel);
    ApplyShipControls(s);
    EXPECT_FLOAT_EQ(s->flightModel->linearInput.z, 0.0f);
}

TEST_F(Ships, ARunningShipInTheWaterLeavesAWakeBehindItsStern)
{
    ShipInstance* s = Make(4, 0, 7);
    s->driver = 0;
    s->engineOn = 1;
    // Ten milliseconds since the last mark is not enough, and one more millisecond is; each new
    // mark resets lastWakeTime to now.
    s->lastWakeTime = gGameTimeMs - 10;
    UpdateShip(s);
    EXPECT_TRUE(gWaterDecals.empty()) << "10 ms are not more than 10";
    gGameTimeMs += 1;
    UpdateShip(s);
    ASSERT_EQ(gWaterDecals.size(), 1u);
    // The mark falls 1.65 behind the stern side of the ship's origin, at z 7 - 1.65 = 5.35.
    EXPECT_NEAR(gWaterDecals[0].z, 7.0f - 1.65f, 0.11f);
    EXPECT_NEAR(gWaterDecals[0].x, 4.0f, 0.11f);
    EXPECT_EQ(s->lastWakeTime, gGameTimeMs);

    // High above the water the controls and the wake rest.
    ShipInstance* flying = Make(40, 30, 40);
    flying->driver = 0;
    flying->engineOn = 1;
    gGameTimeMs += 100;
    const size_t before = gWaterDecals.size();
    UpdateShip(flying);
    EXPECT_EQ(gWaterDecals.size(), before);
}

TEST_F(Ships, GoingAboardAndAshoreStartTheirFades)
{
    Make(0, 0, 0);
    // The first ship only takes index 0, so the boarding target is index 1.
    ShipInstance* s = Make(20, 0, 0);  // door 0 at (20, 0, -2), reach 1.5
    vehiclestest::BuildJointBox(&s->doors[0].boardingAnimation, 0.1f, {{"walk", "", {0, 0, 0}}});
    // The walker stands 3 from the door at z -2, beyond the reach of 1.5; Enter is then released
    // so that the latch clears.
    Walker(20, 0, -5);
    Key(KEY_ENTER, true);
    UpdateShip(s);
    EXPECT_EQ(gScreenFade.state, 0) << "3 away: out of reach";
    Key(KEY_ENTER, false);
    UpdateShip(s);
    // Now only about 1 from the door, within reach, so the use key starts fade action 16 for ship
    // 1's door 0 and sets the latch.
    Walker(20, -0.1f, -3);
    Key(KEY_USE, true);
    UpdateShip(s);
    EXPECT_EQ(gScreenFade.state, 1);
    EXPECT_EQ(gScreenFade.action, 16);
    EXPECT_FLOAT_EQ(gScreenFade.step, 0.05f);
    EXPECT_EQ(gFadeTargetIndex, 1);
    EXPECT_EQ(gDoorUseDoor, 0);
    EXPECT_EQ(gShipLatchEnter, 1);

    // While the get-in fade runs the key does nothing, and the latch waits.
    Key(KEY_USE, false);
    UpdateShip(s);
    EXPECT_EQ(gShipLatchEnter, 1);

    // Aboard (the fade action's part): the key takes the driver ashore.
    gScreenFade = {};
    gShipLatchEnter = 0;
    gPlayerOnFoot = 0;
    gPlayerBody = nullptr;
    s->driver = 0;
    s->engineOn = 1;
    s->engineVolume = 0.5f;
    gFadeTargetIndex = -1;
    Key(KEY_ENTER, true);
    // With the driver aboard, Enter starts fade action 17 and stops the engine and its sound at
    // once.
    UpdateShip(s);
    EXPECT_EQ(gScreenFade.action, 17);
    EXPECT_EQ(gFadeTargetIndex, 1);
    EXPECT_EQ(s->engineOn, 0);
    EXPECT_EQ(s->engineVolume, 0.0f);
}

TEST_F(Ships, RemovingMovesTheLastShipAndItsBodyFollows)
{
    for (int i = 0; i < 3; i++) Make(10.0f * i, 0, 0);
    ShipInstance* last = &gShipInstances[2];
    btRigidBody* lastBody = last->body->body;
    gControlledShip = 2;
    gActiveShip = last;
    // Indices 3 and -1 are out of range and are refused with 0; removing 0 moves the last ship
    // into slot 0 and renumbers it.
    EXPECT_EQ(RemoveShip(3), 0);
    EXPECT_EQ(RemoveShip(-1), 0);
    EXPECT_EQ(RemoveShip(0), 1);
    ASSERT_EQ(gShipInstanceCount, 2);
    EXPECT_EQ(gShipInstances[0].index, 0);
    EXPECT_EQ(gShipInstances[0].body->body, lastBody);
    // The controlled index and the active pointer both follow the moved ship from slot 2 to slot
    // 0.
    EXPECT_EQ(gControlledShip, 0);
    EXPECT_EQ(gActiveShip, &gShipInstances[0]);
    EXPECT_EQ(gShipInstances[2].body, nullptr) << "the vacated slot owns nothing";
    // The body's record names the model in the ship's new slot: joints still place.
    auto* record = static_cast<VEK_BodyUserRecord*>(lastBody->getUserPointer());
    EXPECT_EQ(record->model, &gShipInstances[0].hullModel);
    VEK_Vec4 door;
    ASSERT_TRUE(VEK_GetBodyJointPosition(lastBody, 0, &door));
    // Ship 2 was created at x 20, so its door joint, found through the moved body's record, is
    // still at x 20.
    EXPECT_FLOAT_EQ(door.x, 20.0f);

    // A full pool creates nothing.
    while (gShipInstanceCount < SHIP_INSTANCE_CAPACITY) Make(0, 0, 0);
    Make(0, 0, 0);
    EXPECT_EQ(gShipInstanceCount, SHIP_INSTANCE_CAPACITY);
}

TEST_F(Ships, TheMissionResetPutsEveryShipBackAtItsSpawnEmpty)
{
    ShipInstance* s = Make(5, 2, 5);
    s->engineOn = 1;
    s->driver = 0;
    s->passengerCount = 1;
    // The ship is moved away from its spawn at (5, 2, 5) and set moving, so the reset must restore
    // both its place and its speed.
    VEK_SetBodyTransform(s->body->body, phystest::Translation(50, 9, 50));
    VEK_SetBodyLinearVelocity(s->body->body, 3, 0, 0);
    ResetShipsForMission();
    EXPECT_EQ(s->engineOn, 0);
    EXPECT_EQ(s->driver, -1);
    EXPECT_EQ(s->passengerCount, 0);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, s->body->body);
    EXPECT_FLOAT_EQ(m[12], 5.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    EXPECT_EQ(VEK_GetBodyLinearVelocity(s->body->body).length(), 0.0f);
}

}  // namespace
