// The rotor wash's dust in the real program on the generated content: the
// pilot seated in his helicopter on the harbour helipad, the engine started
// and the rotor spun up, the chase view behind it. The frame with the dust is
// drawn again without it, the world held still: where the dust lies over the
// light concrete of the pad, it is light dust, not darker than the pad.
//
// VEK_DUST_SHOTS names a folder for the two pictures; VEK_STEPPED_SIZE
// ("1280x720") asks for another window size.
#include "camera_state.h"
#include "day_lighting.h"
#include "flight_start.h"
#include "image_writers.h"
#include "player_state.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "startup.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vek_hooks.h"
#include "walk_to.h"
#include "water_particles.h"
#include "wind.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using steppedflight::Key;

void Frames(int n)
{
    for (int i = 0; i < n; ++i)
        steppedflight::StepFrame();
}

VehicleInstance* Heli() { return gVehicleInstances && gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr; }

void Shot(const std::string& name, const std::vector<uint8_t>& frame)
{
    if (const char* dir = getenv("VEK_DUST_SHOTS"))
        contentgen::WritePng(std::string(dir) + "/" + name + ".png", frame.data(), gScreenWidth, gScreenHeight, false);
}

// The picture of this moment drawn again, the game paused so that the world
// stands: with the water particles as they are, or with none drawn.
std::vector<uint8_t> StillFrame(bool particles)
{
    const int32_t count = gWaterParticleBuffers.vertexCount;
    if (!particles)
        gWaterParticleBuffers.vertexCount = 0;
    gPaused = 1;
    Frames(2);
    gPaused = 0;
    const std::vector<uint8_t> px = steppedflight::ReadFrame();
    gWaterParticleBuffers.vertexCount = count;
    return px;
}

int Luma(const uint8_t* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

// The day-time angle of a bright early afternoon.
const double kEarlyAfternoon = 181.0;

TEST(PadDustProgram, TheRotorWashDustOverThePadIsNotDarkerThanThePad)
{
    vektest::TempDir home;
    steppedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(steppedflight::StartSteppedFlight(home.path(), vektest::RunDir(), &why)) << why;
    Frames(25);
    ASSERT_NE(Heli(), nullptr);

    // The pilot walks to the door and gets in: the chase camera behind the
    // helicopter on the pad.
    float x = 0, z = 0;
    ASSERT_TRUE(vektest::HeliDoorPoint(Heli(), &x, &z)) << "the helicopter has a door joint";
    ASSERT_TRUE(vektest::WalkTo(x, z, 0.5f, 2.5f, 300, [](bool down) { Key(SDL_SCANCODE_W, down); },
                                steppedflight::StepFrame));
    Key(SDL_SCANCODE_RETURN, true);
    steppedflight::StepFrame();
    Key(SDL_SCANCODE_RETURN, false);
    ASSERT_TRUE(steppedflight::FlyUntil([] { return !gPlayerOnFoot && gScreenFade.state == 0; }, 200,
                                        steppedflight::StepFrame))
        << "the pilot is seated";
    ASSERT_EQ(gPlayerMode, 0) << "the chase view";

    // The engine on and the rotor at speed (some 13 s); its wash raises dust
    // from the pad, on a calm day, so that the dust stays round the helicopter.
    Key(SDL_SCANCODE_R, true);
    steppedflight::StepFrame();
    Key(SDL_SCANCODE_R, false);
    for (int i = 0; i < 140; ++i) {
        gStartPoint[0] = kEarlyAfternoon;
        gWind.targetStrength = gWind.currentStrength = 0.0f;
        steppedflight::StepFrame();
    }
    ASSERT_GT(gWaterParticleBuffers.vertexCount, 0) << "the rotor wash raises dust";

    const std::vector<uint8_t> dusty = StillFrame(true);
    const std::vector<uint8_t> clear = StillFrame(false);
    Shot("pad_dust", dusty);
    Shot("pad_clear", clear);

    // The pad: light, colourless pixels of the frame without dust, below the
    // horizon. Where the dust changes one, the mean is not darker, and hardly
    // a pixel is darkened by more than a shade.
    const int w = gScreenWidth, h = gScreenHeight;
    long pad = 0, dusted = 0, darkened = 0, sumDusty = 0, sumClear = 0;
    for (int y = h / 3; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = &clear[((size_t)y * w + x) * 4];
            const uint8_t* d = &dusty[((size_t)y * w + x) * 4];
            const int lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
            if (lo < 140 || hi - lo > 30)
                continue;
            ++pad;
            const int lc = Luma(c), ld = Luma(d);
            if (std::max({std::abs(d[0] - c[0]), std::abs(d[1] - c[1]), std::abs(d[2] - c[2])}) < 4)
                continue;
            ++dusted;
            sumDusty += ld;
            sumClear += lc;
            if (ld < lc - 16)
                ++darkened;
        }
    printf("%d particles; pad pixels %ld, under dust %ld, darkened %ld, mean %.1f with dust against %.1f without\n",
           gWaterParticleBuffers.vertexCount / 4, pad, dusted, darkened, dusted ? (double)sumDusty / dusted : 0.0,
           dusted ? (double)sumClear / dusted : 0.0);
    ASSERT_GT(pad, (long)w * h / 20) << "the pad is in view";
    ASSERT_GT(dusted, pad / 100) << "dust lies over the pad";
    EXPECT_GE((double)sumDusty / dusted, (double)sumClear / dusted - 1.0) << "the dust darkens the pad";
    EXPECT_LT(darkened, dusted / 50) << "dark blotches in the dust";

    gGameLoopSeams.clockMs = nullptr;
    VEK_SetExitHook([](int) {});
    ShutdownGame();
    VEK_SetExitHook(nullptr);
}

}  // namespace
