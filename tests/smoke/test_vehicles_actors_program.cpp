// Ships, cars, people and lamps in the real program on the generated
// content, stepped by the injected clock with the world held still and the
// camera placed: at night the quay's lamps brighten the deck below them and
// a car's lamps glow; a ship with its foam, and a walker in the harbour,
// show. Each is checked by drawing the same frame again without it. The
// pictures (the harbour at dusk, the quay and the car at night, the ship,
// the walker) go to VEK_DRAW_SHOTS when it names a folder.
#include "actor_record.h"
#include "building_models.h"
#include "buildings.h"
#include "camera_state.h"
#include "car_instance.h"
#include "demo_flight.h"
#include "flight_start.h"
#include "frame_renderer.h"
#include "game_hooks.h"
#include "game_loop.h"
#include "image_writers.h"
#include "placed_buildings.h"
#include "player_state.h"
#include "point_lights.h"
#include "program_start.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "settings.h"
#include "ship_instance.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_vehicle.h"
#include "vehicle_instance.h"
#include "walk_to.h"
#include "water_decals.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const double kNight = 183.5;  // the time-of-day angle
const double kDusk = 182.7;

DemoFlightPose sPose;
double sDayTime = kNight;

// The world held still: only the time of day and the camera are set.
void HoldStill()
{
    gStartPoint[0] = sDayTime;
    ApplyDemoFlightPose(sPose);
}

// The camera at `from` looking at `to` (heading 0 looks along -z, a positive
// pitch looks down).
void LookFromTo(const float from[3], const float to[3])
{
    const float dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
    sPose.x = from[0];
    sPose.y = from[1];
    sPose.z = from[2];
    sPose.heading = std::atan2(dx, -dz) * 57.2957795f;
    sPose.pitch = std::atan2(-dy, std::sqrt(dx * dx + dz * dz)) * 57.2957795f;
}

// A few frames so that the culls, the water grid and the tree sheets catch up.
void Settle()
{
    for (int i = 0; i < 6; ++i)
        steppedflight::StepFrame();
}

using steppedflight::ReadFrame;  // top row first

void Shot(const char* name, const std::vector<uint8_t>& frame)
{
    if (const char* dir = getenv("VEK_DRAW_SHOTS"))
        contentgen::WritePng(std::string(dir) + "/" + name + ".png", frame.data(), gScreenWidth, gScreenHeight, false);
}

// The same frame drawn again with something switched off (the world is held still).
template <typename Off, typename On>
std::vector<uint8_t> Without(Off off, On on)
{
    off();
    steppedflight::StepFrame();
    const std::vector<uint8_t> px = ReadFrame();
    on();
    return px;
}

// The same frame again with the point lights of one light producer dropped
// (its glows stay): what its lamps' light adds.
void (*sProducer)() = nullptr;
std::vector<uint8_t> WithoutLightsOf(void (*FrameRendererSeams::*producer)())
{
    void (*&seam)() = gFrameRendererSeams.*producer;
    sProducer = seam;
    return Without(
        [&] {
            seam = [] {
                const int32_t before = gPointLightCount;
                sProducer();
                gPointLightCount = before;
            };
        },
        [&] { seam = sProducer; });
}

// Pixels of the window region (fractions, y down) where `a` is brighter than
// `b` by more than `by` over the three channels, and where they differ at all by that much.
struct Diff {
    int brighter = 0, changed = 0;
};
Diff Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, float x0, float y0, float x1, float y1,
             int by)
{
    const int w = gScreenWidth, h = gScreenHeight;
    Diff d;
    for (int y = (int)(y0 * h); y < (int)(y1 * h); ++y)
        for (int x = (int)(x0 * w); x < (int)(x1 * w); ++x) {
            const uint8_t* p = &a[((size_t)y * w + x) * 4];
            const uint8_t* q = &b[((size_t)y * w + x) * 4];
            const int delta = (p[0] + p[1] + p[2]) - (q[0] + q[1] + q[2]);
            d.brighter += delta > by;
            d.changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > by;
        }
    return d;
}

VEK_Matrix BodyMatrix(btRigidBody* body)
{
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    return m;
}

void Local(const VEK_Matrix& m, float x, float y, float z, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m.m[i] * x + m.m[4 + i] * y + m.m[8 + i] * z + m.m[12 + i];
}

// A placed quay: a lit object whose three lamps are of group 7.
int32_t FindQuay()
{
    for (int32_t index : gLitBuildings) {
        if (index < 0 || index >= gBuildingCount || !gBuildingBodies[index].body)
            continue;
        const int32_t model = gBuildings[index].modelIndex;
        if (model < 0 || model >= BUILDING_MODEL_COUNT)
            continue;
        const FlareJointList& l = gBuildingModelInfos[model].lights;
        if (l.count == 3 && l.pairs[0][1] == 7)
            return index;
    }
    return -1;
}

TEST(VehiclesActorsProgram, LampsLightTheQuayAtNightAndShipsCarsAndPeopleShow)
{
    vektest::TempDir home;
    // The lamps' light and the night need the real programs, which the build
    // copies into the run folder beside the generated content.
    const std::string runDir = vektest::RunDir();
    ASSERT_TRUE(std::filesystem::is_directory(runDir + "/shader")) << runDir;
    // The default settings (the lowest level has no deferred lights) in a small window.
    SetDefaultSettings();
    gScreenWidth = 640;
    gScreenHeight = 480;
    gWindowMode = 0;
    std::string why;
    ASSERT_TRUE(steppedflight::StartSteppedFlight(home.path(), runDir, &why)) << why;
    ASSERT_TRUE(steppedflight::FlyUntil([] { return gPlayerOnFoot && gScreenFade.state == 0; }, 300,
                                        steppedflight::StepFrame));
    // Into the helicopter, as a flight goes on.
    VehicleInstance* heli = gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr;
    float doorX = 0, doorZ = 0;
    ASSERT_TRUE(vektest::HeliDoorPoint(heli, &doorX, &doorZ));
    auto walk = [](bool down) { steppedflight::Key(SDL_SCANCODE_W, down); };
    ASSERT_TRUE(vektest::WalkTo(doorX, doorZ, 0.5f, 2.5f, 300, walk, steppedflight::StepFrame));
    steppedflight::Key(SDL_SCANCODE_RETURN, true);
    steppedflight::StepFrame();
    steppedflight::Key(SDL_SCANCODE_RETURN, false);
    ASSERT_TRUE(steppedflight::FlyUntil([] { return !gPlayerOnFoot && gScreenFade.state == 0; }, 200,
                                        steppedflight::StepFrame));
    gGameLoopSeams.updateGameFrame = HoldStill;
    gApplyCameraViewSeam = ApplyCameraStateView;
    FrameRendererSeams& seams = gFrameRendererSeams;

    // The quay at night: the lamp posts' light pools on the deck. The glows
    // stay; only the point lights are dropped for the comparison.
    const int32_t quay = FindQuay();
    ASSERT_GE(quay, 0) << "the harbour has a quay with its lamps";
    {
        const VEK_Matrix q = BodyMatrix(gBuildingBodies[quay].body);
        const FlareJointList& lamps = gBuildingModelInfos[gBuildings[quay].modelIndex].lights;
        VEK_Vec4 lamp;
        ASSERT_TRUE(VEK_GetJointRestPositionWorld(&gBuildingModels[gBuildings[quay].modelIndex], lamps.pairs[1][0], q,
                                                  &lamp));
        // From above the deck's far side, a few metres along, down onto the lamp's foot.
        float from[3], to[3];
        const float lampLocal[3] = {-3.62f, 1.5f, 0.0f};
        Local(q, 3.5f, 7.0f, 9.0f, from);
        Local(q, lampLocal[0] + 1.0f, lampLocal[1], lampLocal[2], to);
        LookFromTo(from, to);
        sDayTime = kNight;
        Settle();
        const std::vector<uint8_t> lit = ReadFrame();
        Shot("quay_night", lit);
        const std::vector<uint8_t> dark = WithoutLightsOf(&FrameRendererSeams::projectPlacedObjectLights);
        Shot("quay_night_unlit", dark);
        const Diff d = Compare(lit, dark, 0.0f, 0.4f, 1.0f, 1.0f, 12);
        EXPECT_GT(d.brighter, 2000) << "the lamps brighten the deck below them";
        EXPECT_LT(d.changed - d.brighter, d.brighter / 20) << "light only adds";
    }

    // A program's vehicle at night: its head lamps light the road ahead of it.
    int32_t vehicle = -1;
    for (int32_t i = 0; i < gProgramActorCount && vehicle < 0; ++i)
        if (gProgramActors[i].active && gProgramActors[i].isVehicle && gProgramActors[i].person.visible)
            vehicle = i;
    ASSERT_GE(vehicle, 0) << "the level has a program vehicle";
    {
        const VEK_Matrix& v = gProgramActors[vehicle].matrix;
        // Above and behind its cab, looking down the road ahead of it (its
        // forward axis flattened; the world's up).
        const float len = std::max(std::hypot(v.m[8], v.m[10]), 1e-3f);
        const float fx = v.m[8] / len, fz = v.m[10] / len;
        const float from[3] = {v.m[12] - 2.0f * fx, v.m[13] + 4.5f, v.m[14] - 2.0f * fz};
        const float to[3] = {v.m[12] + 10.0f * fx, v.m[13], v.m[14] + 10.0f * fz};
        LookFromTo(from, to);
        Settle();
        const std::vector<uint8_t> lit = ReadFrame();
        Shot("vehicle_lamps_night", lit);
        const Diff d = Compare(lit, WithoutLightsOf(&FrameRendererSeams::projectProgramLights), 0.0f, 0.3f, 1.0f,
                               1.0f, 12);
        EXPECT_GT(d.brighter, 1000) << "the head lamps brighten the road; vehicle " << vehicle << " at " << v.m[12]
                                    << " " << v.m[13] << " " << v.m[14];
    }

    // A car at night with its engine running and its lamps on: the glows show.
    ASSERT_GT(gCarInstanceCount, 0);
    {
        CarInstance& car = gCarInstances[0];
        car.engineOn = 1;
        car.lightLevel = 1.0f;
        car.lights[CAR_LIGHT_FRONT].on = car.lights[CAR_LIGHT_BACK].on = 1;
        const VEK_Matrix t = BodyMatrix(CarBody(&car));
        float from[3], to[3];
        // Ahead of the car and to one side, looking back at its bonnet.
        Local(t, 3.0f, 2.0f, 9.0f, from);
        Local(t, 0.0f, 0.6f, 0.0f, to);
        LookFromTo(from, to);
        Settle();
        const std::vector<uint8_t> lamps = ReadFrame();
        Shot("car_lamps_night", lamps);
        auto project = seams.projectCarsToScreen;
        const std::vector<uint8_t> off =
            Without([&] { seams.projectCarsToScreen = nullptr; }, [&] { seams.projectCarsToScreen = project; });
        EXPECT_GT(Compare(lamps, off, 0.2f, 0.2f, 0.8f, 0.8f, 30).brighter, 40) << "the lamps glow";
        sDayTime = 181.0;
        Local(t, 2.0f, 1.6f, 4.5f, from);
        LookFromTo(from, to);
        Settle();
        Shot("car_day", ReadFrame());
    }

    // The harbour at dusk, then a ship with foam astern, seen from its side.
    ASSERT_GT(gShipInstanceCount, 0);
    ShipInstance& ship = gShipInstances[0];
    ASSERT_TRUE(ship.body && ship.body->body);
    {
        const VEK_Matrix s = BodyMatrix(ship.body->body);
        sDayTime = kDusk;
        float from[3], to[3];
        Local(s, 60.0f, 25.0f, 40.0f, from);
        Local(s, 0.0f, 0.0f, 0.0f, to);
        LookFromTo(from, to);
        Settle();
        Shot("harbour_dusk", ReadFrame());

        sDayTime = 181.0;  // day
        ClearWaterDecals();
        for (int i = 0; i < 16; ++i) {
            WaterDecal d;
            const float back = 4.0f + 1.1f * (float)i;
            d.x = s.m[12] - s.m[8] * back;
            d.z = s.m[14] - s.m[10] * back;
            d.size = 1.2f + 0.1f * (float)i;
            d.growth = d.spin = 0.0f;
            d.angle = 37.0f * (float)i;
            gWaterDecals.push_back(d);
        }
        Local(s, 22.0f, 9.0f, -4.0f, from);
        Local(s, 0.0f, 1.0f, -4.0f, to);
        LookFromTo(from, to);
        Settle();
        const std::vector<uint8_t> withShip = ReadFrame();
        Shot("ship", withShip);
        auto ships = seams.drawShips;
        DrawVehicleAtHook nearest = gDrawShipHook;
        const std::vector<uint8_t> noShip = Without(
            [&] {
                seams.drawShips = nullptr;
                gDrawShipHook = nullptr;
            },
            [&] {
                seams.drawShips = ships;
                gDrawShipHook = nearest;
            });
        Shot("ship_hidden", noShip);
        EXPECT_GT(Compare(withShip, noShip, 0.3f, 0.3f, 0.7f, 0.7f, 40).changed, 3000) << "the ship shows";
        auto foam = seams.drawWaterDecals;
        const std::vector<uint8_t> noFoam =
            Without([&] { seams.drawWaterDecals = nullptr; }, [&] { seams.drawWaterDecals = foam; });
        EXPECT_GT(Compare(withShip, noFoam, 0.0f, 0.0f, 1.0f, 1.0f, 20).brighter, 100) << "the foam shows";
        ClearWaterDecals();
    }

    // A walker of the harbour town.
    int32_t walker = -1;
    for (int32_t i = 0; i < gProgramActorCount && walker < 0; ++i) {
        const ProgramActor& a = gProgramActors[i];
        if (a.active && a.actionActive && a.person.visible && !a.isVehicle &&
            std::fabs(a.matrix.m[12] - a.person.x) + std::fabs(a.matrix.m[14] - a.person.z) < 1.0f)
            walker = i;
    }
    ASSERT_GE(walker, 0) << "the level has walkers";
    {
        // From several sides, 7 metres off and a little above: the town's
        // walls may stand between.
        const ProgramActor& a = gProgramActors[walker];
        const float to[3] = {a.matrix.m[12], a.matrix.m[13] + 0.9f, a.matrix.m[14]};
        auto actors = seams.drawActors;
        int best = 0;
        for (int side = 0; side < 8 && best <= 1500; ++side) {
            const float angle = 0.785398f * (float)side;
            const float from[3] = {to[0] + 7.0f * std::sin(angle), to[1] + 2.0f, to[2] + 7.0f * std::cos(angle)};
            LookFromTo(from, to);
            Settle();
            const std::vector<uint8_t> withPerson = ReadFrame();
            const std::vector<uint8_t> nobody =
                Without([&] { seams.drawActors = nullptr; }, [&] { seams.drawActors = actors; });
            const int changed = Compare(withPerson, nobody, 0.35f, 0.2f, 0.65f, 0.8f, 40).changed;
            if (changed > best) {
                best = changed;
                Shot("walker", withPerson);
            }
        }
        EXPECT_GT(best, 1500) << "the walker shows";
    }
}

}  // namespace
