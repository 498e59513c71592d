// The small per-frame helpers around the helicopters: the nearest-vehicle
// choice, the water decals' ageing, the fade actions that hold back the use
// key and the reset ring's sweep.
#include <gtest/gtest.h>

#include <vector>

#include "nearest_vehicle.h"
#include "screen_fade.h"
#include "screen_overlays.h"
#include "water_decals.h"

namespace {

// Equal distances go to the vehicle visited later, across kinds too; no
// candidates at all leave kind 0 and index 0.
TEST(NearestVehicle, TiesGoToTheLaterVehicleAndNoneGivesKindZero)
{
    const float camera[3] = {0, 0, 0};
    const float helis[] = {5, 0, 0, 0, 3, 0, 0, 0, 9};
    const float cars[] = {0, -3, 0};
    const float ships[] = {3, 0, 0, 4, 0, 0};
    struct Case {
        std::vector<NearestCandidates> lists;
        NearestVehicle expected;
    };
    const Case cases[] = {
        {{{NEAREST_HELI, 3, helis}}, {NEAREST_HELI, 1}},
        {{{NEAREST_HELI, 3, helis}, {NEAREST_CAR, 1, cars}}, {NEAREST_CAR, 0}},
        {{{NEAREST_HELI, 3, helis}, {NEAREST_CAR, 1, cars}, {NEAREST_SHIP, 2, ships}}, {NEAREST_SHIP, 0}},
        {{{NEAREST_HELI, 1, helis}}, {NEAREST_HELI, 0}},
        {{}, {NEAREST_NONE, 0}},
        {{{NEAREST_HELI, 0, helis}, {NEAREST_SHIP, 0, ships}}, {NEAREST_NONE, 0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        const NearestVehicle n =
            ChooseNearestVehicle(camera, cases[i].lists.data(), (int32_t)cases[i].lists.size());
        EXPECT_EQ(n.kind, cases[i].expected.kind);
        EXPECT_EQ(n.index, cases[i].expected.index);
    }
}

// A decal of 3.99 growing 0.05 goes in the frame that takes it past 4; one
// that lands on exactly 4 stays. The last decal moves into a removed one's
// place and is first updated in the next frame.
TEST(WaterDecals, RemovedOnlyPastFourAndReplacedByTheLast)
{
    std::vector<WaterDecal> decals = {
        {1, 1, 3.99f, 0.05f, 0, 1},   // past 4: removed
        {2, 2, 3.5f, 0.5f, 10, 2},    // exactly 4: kept
        {3, 3, 1.0f, 0.25f, 350, -1},  // moves into slot 0 unchanged this frame
    };
    UpdateWaterDecalsBy(decals, 1.0f);
    ASSERT_EQ(decals.size(), 2u);
    EXPECT_EQ(decals[0].x, 3);
    EXPECT_FLOAT_EQ(decals[0].size, 1.0f);
    EXPECT_FLOAT_EQ(decals[0].angle, 350);
    EXPECT_EQ(decals[1].x, 2);
    EXPECT_FLOAT_EQ(decals[1].size, 4.0f);
    EXPECT_FLOAT_EQ(decals[1].angle, 12);
    UpdateWaterDecalsBy(decals, 2.0f);
    EXPECT_FLOAT_EQ(decals[0].size, 1.5f);
    EXPECT_FLOAT_EQ(decals[0].angle, 348);
    ASSERT_EQ(decals.size(), 1u) << "the kept one grows past 4 now";

    gWaterDecals = decals;
    ClearWaterDecals();
    EXPECT_TRUE(gWaterDecals.empty());
}

TEST(ScreenFade, PartCodesHoldBackTheUseKey)
{
    const int32_t saved = gScreenFade.action;
    for (int32_t code = -1; code <= 20; ++code) {
        gScreenFade.action = code;
        const bool held = code == 1 || code == 2 || (code >= 14 && code <= 17);
        EXPECT_EQ(IsPartCodeActive(), !held) << code;
    }
    gScreenFade.action = saved;
}

// The held time is a float fraction of the hold: half a second into 3000 ms
// sweeps 60 degrees (a whole-number quotient would give 0 until the end).
TEST(ResetRing, SweepGrowsWithTheHeldTime)
{
    struct Case {
        uint32_t now, start, hold;
        float degrees;
    };
    for (const Case& c : {Case{10500, 10000, 3000, 60.0f}, Case{10000, 10000, 3000, 0.0f},
                          Case{13000, 10000, 3000, 360.0f}, Case{5, 0xFFFFFFFBu, 3000, 1.2f},
                          Case{500, 0, 0, 0.0f}}) {
        EXPECT_NEAR(ResetRingSweep(c.now, c.start, c.hold), c.degrees, 1e-4f) << c.now << " " << c.start;
    }
}

}  // namespace
