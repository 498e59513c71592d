// The demo level's ground vehicles: the estate car and the fire truck made
// at the rescue base on the generated terrain, each driven along the road on
// scripted keys (engine, throttle, a turn, the brake) until it stops.
#include "active_vehicle.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "demo_cars.h"
#include "game_clock.h"
#include "game_hooks.h"
#include "heli_fixture.h"
#include "input_manager.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "profile.h"
#include "settings.h"
#include "test_util.h"
#include "vek_keys.h"
#include "vek_physics_body.h"
#include "vek_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// Windows virtual-key codes for W, S, A and R, which equal their ASCII letters.
enum { KEY_W = 87, KEY_S = 83, KEY_A = 65, KEY_R = 82 };

class DemoCars : public phystest::WorldTest {
protected:
    // Keyboard actions are installed over fresh settings. The player is at the wheel with no
    // walking body, and no vehicle is controlled until the test picks one.
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        helitest::InstallKeyboardActions();
        VEK_KeysReset();
        SetDefaultSettings();
        gFrameFactor = 1.0f;
        gGameTimeMs = 100000;
        gCrashHooks = {};
        gPlayerOnFoot = 0;
        gPlayerBody = nullptr;
        ClearControlledVehicles();
        AllocCarInstances(CAR_INSTANCE_CAPACITY);
    }
    void TearDown() override
    {
        FreeCarInstances();
        delete gInputManager;
        gInputManager = nullptr;
        VEK_KeysReset();
        phystest::WorldTest::TearDown();
    }
    // Each frame updates the cars from the keys, steps the physics once and advances the clock 16
    // ms, in that order.
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) {
            UpdateCars();
            Step(1);
            gGameTimeMs += 16;
        }
    }
    static void Key(int vk, bool down) { VEK_KEY_DOWN[vk] = down ? 1 : 0; }
    // The body's local z column projected on the ground gives the heading in degrees (57.29578 is
    // 180/π). A car facing +z reads 0.
    static float Heading(const CarInstance* car)
    {
        const btVector3 z = CarBody(car)->getWorldTransform().getBasis().getColumn(2);
        return std::atan2(z.x(), z.z()) * 57.29578f;
    }
    static btVector3 Position(const CarInstance* car) { return CarBody(car)->getWorldTransform().getOrigin(); }
    vektest::TempDir dir_;
};

// Each car settles for 90 frames. Then R starts the engine, W is held for 340 frames, A for 150
// frames to turn, and S until it stops. Finally R again turns the engine off.
TEST_F(DemoCars, BothCarsDriveTheRoadFromTheBaseTurnAndStop)
{
    demotest::DemoBase demo(dir_.path());
    ASSERT_TRUE(demo.ok);
    EXPECT_LT((demo.at - demo.base).length(), 600.0f) << "the road passes the base";
    // The two cars start at road offsets 0 and -18.
    CreateCar(&gCarDefs[0], demo.OnRoad(0.0f, 1.5f));
    CreateCar(&gCarDefs[1], demo.OnRoad(-18.0f, 2.0f));
    ASSERT_EQ(gCarInstanceCount, 2);
    // As the first screen-fade action does for every new car.
    for (int i = 0; i < 2; i++) PlaceCarOnGround(&gCarInstances[i], 1);
    Frames(90);
    for (int i = 0; i < 2; i++) {
        CarInstance* car = &gCarInstances[i];
        SCOPED_TRACE(car->fireTruck ? "fire truck" : "estate car");
        EXPECT_EQ(car->stuck, 0) << "on its wheels";
        car->driver = 0;
        gControlledCar = i;
        gActiveCar = car;
        // R is held for one frame and then released, so the engine toggles once.
        Key(KEY_R, true);
        Frames(1);
        Key(KEY_R, false);
        Key(KEY_W, true);
        Frames(100 + 240);
        ASSERT_EQ(car->engineVolume, 1.0f);
        const btVector3 p0 = Position(car);
        const float h0 = Heading(car);
        EXPECT_GT(car->speed, 5.0f);
        Key(KEY_A, true);
        Frames(150);
        Key(KEY_A, false);
        Key(KEY_W, false);
        // The heading difference is folded into 0 to 180 so a turn across ±180 is not counted as
        // nearly a full circle.
        float turned = std::fabs(Heading(car) - h0);
        if (turned > 180.0f) turned = 360.0f - turned;
        EXPECT_GT(turned, 20.0f);
        Key(KEY_S, true);
        int frames = 0;
        while (car->speed > 0.3f && frames++ < 900) Frames(1);
        Key(KEY_S, false);
        EXPECT_LT(frames, 900);
        Frames(60);
        EXPECT_LT(std::fabs(car->speed), 0.5f);
        EXPECT_EQ(car->wrecked, 0);
        EXPECT_EQ(car->stuck, 0);
        const VEK_Matrix start = demo.OnRoad(i == 0 ? 0.0f : -18.0f, 0.0f);
        // The start point is taken at the car's current height, so only the ground-plane distance
        // and direction are measured against the road.
        const btVector3 travelled = p0 - btVector3(start.m[12], p0.y(), start.m[14]);
        EXPECT_GT(travelled.length(), 20.0f);
        EXPECT_GT(travelled.normalized().dot(demo.along), 0.9f) << "along the road";
        printf("%s: %.0f m along the road, then turned %.0f degrees and stopped\n",
               car->fireTruck ? "fire truck" : "estate car", travelled.length(), turned);
        Key(KEY_R, true);
        Frames(1);
        Key(KEY_R, false);
        // One more frame after releasing R is needed before engineOn reads 0.
        Frames(1);  // the engine key's latch clears while the car is driven
        EXPECT_EQ(car->engineOn, 0);
        car->driver = -1;
    }
}

}  // namespace
