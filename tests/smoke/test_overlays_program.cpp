// The mission overlays in the real program on the generated content, stepped
// by the injected clock: on foot beside the helicopter the door icons show;
// in the harbour's cargo mission the part's message box shows at the middle
// of the screen (each checked by drawing the same frame with it and without
// it), and the rope reaches the crate only from straight above it at the
// rope's length; in the first flight the lighthouse's landing icon shows in
// the chase view from far off and high up. Pictures of the crate's guides,
// the ground disk and the lighthouse's icon are kept.
//
// VEK_OVERLAY_SHOTS names a folder for the pictures.
#include "active_vehicle.h"
#include "walk_to.h"
#include "bucket_rope.h"
#include "flight_start.h"
#include "frame_renderer.h"
#include "game_camera.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "player_on_foot.h"
#include "game_loop.h"
#include "heli_controls.h"
#include "hoist_guides.h"
#include "image_writers.h"
#include "mission_block.h"
#include "mission_load.h"
#include "mission_run.h"
#include "mission_world.h"
#include "level_loader.h"
#include "terrain_grid.h"
#include "weather_state.h"
#include "vehicle_physics.h"
#include "placed_buildings.h"
#include "player_state.h"
#include "program_start.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "screen_texts.h"
#include "settings.h"
#include "startup.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using steppedflight::Key;

void Frame() { steppedflight::StepFrame(); }
void Frames(int n)
{
    for (int i = 0; i < n; ++i)
        Frame();
}

std::vector<uint8_t> Pixels() { return steppedflight::ReadFrame(); }

void Shot(const char* name, const std::vector<uint8_t>& rows)
{
    const char* dir = getenv("VEK_OVERLAY_SHOTS");
    if (dir)
        contentgen::WritePng(std::string(dir) + "/" + name + ".png", rows.data(), gScreenWidth, gScreenHeight, false);
}

// Pixels of the window region (fractions, top row first) whose colour differs by more
// than 24 in a channel between the two frames.
int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, float x0, float y0, float x1, float y1)
{
    const int w = gScreenWidth, h = gScreenHeight;
    int n = 0;
    for (int y = (int)(y0 * h); y < (int)(y1 * h); ++y)
        for (int x = (int)(x0 * w); x < (int)(x1 * w); ++x) {
            const uint8_t* p = &a[((size_t)y * w + x) * 4];
            const uint8_t* q = &b[((size_t)y * w + x) * 4];
            if (std::abs(p[0] - q[0]) > 24 || std::abs(p[1] - q[1]) > 24 || std::abs(p[2] - q[2]) > 24)
                ++n;
        }
    return n;
}

// The same frame drawn again with the seam off: the world is not stepped.
template <typename Off, typename On>
std::vector<uint8_t> Without(Off off, On on)
{
    off();
    RenderFrame();
    const std::vector<uint8_t> px = Pixels();
    on();
    return px;
}

// The mean of the colour channels over the whole frame.
double Brightness(const std::vector<uint8_t>& px)
{
    double sum = 0;
    for (size_t k = 0; k < px.size(); k += 4)
        sum += px[k] + px[k + 1] + px[k + 2];
    return px.empty() ? 0.0 : sum / (double)(px.size() / 4 * 3);
}

VehicleInstance* Heli() { return gVehicleInstances && gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr; }

// Holds the helicopter still with its hull at (x, y, z): the hull and its
// rotors move together, so that the rotor hinges keep their places.
void HoldHeliAt(float x, float y, float z)
{
    VEK_Matrix hull;
    VEK_GetBodyTransform(&hull, Heli()->hullBody->body);
    const float d[3] = {x - hull.m[12], y - hull.m[13], z - hull.m[14]};
    for (VEK_PhysicObject* o : {Heli()->hullBody, Heli()->mainRotorBody, Heli()->tailRotorBody}) {
        if (!o || !o->body)
            continue;
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, o->body);
        for (int k = 0; k < 3; ++k)
            m.m[12 + k] += d[k];
        VEK_SetBodyTransform(o->body, m);
        o->body->setLinearVelocity(btVector3(0, 0, 0));
        o->body->setAngularVelocity(btVector3(0, 0, 0));
    }
}

// Mission n taken up where the pilot sits (the menu's start would put the
// player on foot at the map's start point), in clear weather (the mission's
// rain and clouds would hide what is looked for): part `part` current and
// started, or none yet (-1).
void TakeUpMission(int n, int32_t part)
{
    ASSERT_TRUE(LoadMission(n));
    SetupMissionWorld();
    SetupMissionParts();
    gMission.active = 1;
    gMission.currentPart = part;
    if (part >= 0)
        gMission.partStartPending = 1;
    gIntroCamera = 0;
    gMission.rainKey = gMission.rainDrawn = gMission.cloudsKey = gMission.cloudsDrawn = -1.0f;
    gRainAmount = 0.0f;
}

TEST(OverlaysProgram, DoorIconsMessageBoxRopeGuidesAndGroundDiskShow)
{
    vektest::TempDir home;
    const std::string runDir = vektest::RunDir();
    steppedflight::UseSmallSettings();
    gScreenWidth = 640;
    gScreenHeight = 480;
    std::string why;
    ASSERT_TRUE(steppedflight::StartSteppedFlight(home.path(), runDir, &why)) << why;
    Frames(25);
    ASSERT_NE(Heli(), nullptr);

    // The flight starts on foot: walk up to the helicopter, whose doors carry icons.
    ASSERT_TRUE(steppedflight::FlyUntil([] { return gPlayerOnFoot && gScreenFade.state == 0; }, 200, Frame));
    float doorX = 0, doorZ = 0;
    ASSERT_TRUE(vektest::HeliDoorPoint(Heli(), &doorX, &doorZ)) << "the helicopter has a door joint";
    // An icon fades out within a few metres of its door: stop short of it.
    auto walk = [](bool down) { Key(SDL_SCANCODE_W, down); };
    ASSERT_TRUE(vektest::WalkTo(doorX, doorZ, 5.5f, 7.0f, 300, walk, Frame))
        << "the walker stands " << vektest::WalkerDistance(doorX, doorZ) << " from the door";
    Frames(3);
    // Look round until the helicopter's doors are in view.
    auto markers = gFrameRendererSeams.drawMissionMarkers;
    int best = 0;
    for (int turn = 0; turn < 8; ++turn) {
        gLookHeading = 45.0f * (float)turn;
        gLookPitch = 15.0f;
        Frames(2);
        const std::vector<uint8_t> walking = Pixels();
        const std::vector<uint8_t> noIcons =
            Without([] { gFrameRendererSeams.drawMissionMarkers = nullptr; },
                    [&] { gFrameRendererSeams.drawMissionMarkers = markers; });
        const int changed = Changed(walking, noIcons, 0, 0, 1, 1);
        if (changed > best) {
            best = changed;
            Shot("door_icons", walking);
        }
    }
    // The same frame drawn again is the same to the pixel; the icons are small.
    EXPECT_GT(best, 8) << "the door icons are drawn";

    // In at the door; the harbour's cargo mission begins with its message.
    ASSERT_TRUE(vektest::WalkTo(doorX, doorZ, 0.5f, 2.5f, 300, walk, Frame))
        << "the walker stands " << vektest::WalkerDistance(doorX, doorZ) << " from the door";
    Key(SDL_SCANCODE_RETURN, true);
    Frame();
    Key(SDL_SCANCODE_RETURN, false);
    ASSERT_TRUE(steppedflight::FlyUntil([] { return !gPlayerOnFoot && gScreenFade.state == 0; }, 200, Frame));
    gFreeFlightMode = 0;
    ASSERT_NO_FATAL_FAILURE(TakeUpMission(4, 0));
    ASSERT_TRUE(gMission.active);
    const int32_t crate = gMission.parts[0].targets[0].objectIndex;
    ASSERT_TRUE(IsBuildingIndex(crate));
    VEK_Vec4 hook;
    ASSERT_TRUE(TargetHookPoint(crate, &hook)) << "the crate is a load with a hook point";

    gMission.messageTimer = 100.0f;
    Frame();
    const std::vector<uint8_t> started = Pixels();
    Shot("message_box", started);
    const std::vector<uint8_t> noBox = Without([] { gMission.messageTimer = 0.0f; },
                                               [] { gMission.messageTimer = 100.0f; });
    EXPECT_GT(Changed(started, noBox, 0.35f, 0.45f, 0.65f, 0.55f), 200) << "the message box is drawn";
    // The crate is set down on the helipad's apron, beside the helicopter.
    VEK_Matrix pad;
    VEK_GetBodyTransform(&pad, Heli()->hullBody->body);
    {
        VEK_Matrix at = VEK_SetMatrixIdentity();
        at.m[12] = pad.m[12] + 12.0f, at.m[13] = pad.m[13] + 1.0f, at.m[14] = pad.m[14];
        VEK_SetBodyTransform(gBuildingBodies[crate].body, at);
        Frames(2);
    }
    ASSERT_TRUE(TargetHookPoint(crate, &hook));
    // The helicopter hovers 12 to the side of the crate and 14 above it, its cargo rope ready.
    FindRopeGroup(1);
    ASSERT_GE(Heli()->ropeJoint, 0) << "the helicopter has a cargo rope joint";
    for (int i = 0; i < 2 || gScreenFade.state != 0; ++i) {
        ASSERT_LT(i, 200) << "the mission start's fade ends";
        HoldHeliAt(hook.x - 12.0f, hook.y + 14.0f, hook.z);
        Frame();
    }
    gMission.messageTimer = 100.0f;
    HoldHeliAt(hook.x - 12.0f, hook.y + 14.0f, hook.z);
    Frame();
    const std::vector<uint8_t> guides = Pixels();
    Shot("guides_disk", guides);
    // The guides light their arrows and the hook: the window copy and the HUD
    // drawn after them must not be lit (it darkened the whole frame).
    EXPECT_GT(Brightness(guides), 0.6 * Brightness(started)) << "the frame keeps its brightness with the guides";
    EXPECT_EQ(gRopeReachTarget, -1) << "out of reach";
    EXPECT_LT(gGroundMarkerFade, 1.0f + 1e-6f);

    // Over the crate at the rope's length the rope reaches it.
    for (int i = 0; i < 3; ++i) {
        VEK_Vec4 W;
        ASSERT_TRUE(HeliRopePoint(Heli(), &W));
        const VEK_Matrix m = [] {
            VEK_Matrix t;
            VEK_GetBodyTransform(&t, Heli()->hullBody->body);
            return t;
        }();
        HoldHeliAt(hook.x + m.m[12] - W.x, hook.y + gRopeLength + m.m[13] - W.y, hook.z + m.m[14] - W.z);
        Frame();
    }
    const std::vector<uint8_t> inReach = Pixels();
    Shot("in_reach", inReach);
    EXPECT_EQ(gRopeReachTarget, 0) << "the rope can hook the crate";
    EXPECT_GT(Brightness(inReach), 0.6 * Brightness(started)) << "and the frame keeps its brightness";

    // A look at the guides and the ground disk from the orbit camera, above
    // and behind the helicopter on the side away from the crate, the message
    // gone (the disks are a metre or two across: a picture to look at).
    {
        gMission.messageTimer = 0.0f;
        gPlayerMode = 1;
        gLookHeading = -130.0f;
        gLookPitch = -60.0f;
        gOrbitDistance = 26.0f;
        for (int i = 0; i < 4; ++i) {
            HoldHeliAt(hook.x - 10.0f, hook.y + 8.0f, hook.z);
            Frame();
        }
        const std::vector<uint8_t> above = Pixels();
        Shot("guides_from_above", above);
        EXPECT_GT(Brightness(above), 0.6 * Brightness(started));
        gPlayerMode = 0;
    }
    ClearMissionWorld();

    // The first flight's lighthouse part: its landing icon stands over the
    // lighthouse where the hover counts, and shows in the chase view from
    // 500 m off and 300 m up (where a pilot who took the map's ring for the
    // target hovered). Flying leaves face culling on: it dropped the icon.
    ASSERT_NO_FATAL_FAILURE(TakeUpMission(1, -1));
    for (int p = 0; p < gMission.partCount && gMission.currentPart < 0; ++p)
        if (gMission.parts[p].type == 1 && gMission.parts[p].pointTimeMs)
            gMission.currentPart = p;
    ASSERT_GE(gMission.currentPart, 0) << "the part that holds over the lighthouse";
    const VEK_Vec4 lighthouse = gMission.parts[gMission.currentPart].targets[0].point;
    gMission.messageTimer = 0.0f;
    gPlayerMode = 0;
    {
        // Back from the lighthouse along the helicopter's heading turned by
        // 20 degrees: it looks toward the lighthouse, and the icon, some 24
        // degrees down, stands to the right of the hull in the view, not
        // behind it.
        btVector3 e;
        VEK_GetBodyEuler(&e, Heli()->hullBody->body);
        const float h = (e.x() - 20.0f) * 0.017453292f;
        const float x = lighthouse.x - 500.0f * std::sin(h), z = lighthouse.z - 500.0f * std::cos(h);
        const float y = std::fmax(GetTerrainHeight(x, z), 0.0f) + 300.0f;
        for (int i = 0; i < 40 || gScreenFade.state != 0; ++i) {
            ASSERT_LT(i, 240) << "the mission start's fade ends";
            HoldHeliAt(x, y, z);
            Frame();
        }
        VEK_Matrix hull;
        VEK_GetBodyTransform(&hull, Heli()->hullBody->body);
        const float lookX = hull.m[12] - gCamera.x, lookZ = hull.m[14] - gCamera.z;
        ASSERT_GT(lookX * (lighthouse.x - hull.m[12]) + lookZ * (lighthouse.z - hull.m[14]), 0.0f)
            << "the chase camera looks past the helicopter toward the lighthouse";
    }
    const std::vector<uint8_t> chase = Pixels();
    Shot("lighthouse_icon", chase);
    // Against the same frame without the world's markers; the icon is the
    // green landing mark, right of the hull and above the gauges.
    const std::vector<uint8_t> noIcon = Without([] { gFrameRendererSeams.drawMissionMarkers = nullptr; },
                                                [&] { gFrameRendererSeams.drawMissionMarkers = markers; });
    int green = 0;
    for (int y = (int)(0.35f * gScreenHeight); y < (int)(0.75f * gScreenHeight); ++y)
        for (int x = (int)(0.55f * gScreenWidth); x < (int)(0.95f * gScreenWidth); ++x) {
            const uint8_t* a = &chase[((size_t)y * gScreenWidth + x) * 4];
            const uint8_t* b = &noIcon[((size_t)y * gScreenWidth + x) * 4];
            const bool changed = std::abs(a[0] - b[0]) > 24 || std::abs(a[1] - b[1]) > 24 || std::abs(a[2] - b[2]) > 24;
            green += changed && a[1] > a[0] + 20 && a[1] > a[2] + 20;
        }
    EXPECT_GT(green, 60) << "the lighthouse's icon shows in the chase view";
    ClearMissionWorld();

    // The farm rescue's first part: hovering 30 m over the ground, 40 m from
    // the farm's middle (inside the ring the map draws for its 60 m), the
    // part ends; the round map shows the search patch with the target's mark
    // at the arrow.
    ASSERT_NO_FATAL_FAILURE(TakeUpMission(2, 0));
    const VEK_Vec4 farm = gMission.parts[0].targets[0].point;
    EXPECT_EQ(gMission.parts[0].type, 1);
    EXPECT_TRUE(gMission.parts[0].searchPointSet);
    // The rotor at full speed, as a pilot flies it there.
    auto hold = [](float x, float z) {
        Heli()->engineOn = 1;
        Heli()->rotorSpeed = 20.0f;
        HoldHeliAt(x, GetTerrainHeight(x, z) + 30.0f, z);
        Frame();
    };
    {
        // 250 m off first: short of the goal, the mark on the map lies ahead.
        for (int i = 0; i < 40 || gScreenFade.state != 0; ++i) {
            ASSERT_LT(i, 240) << "the mission start's fade ends";
            hold(farm.x + 250.0f, farm.z);
        }
        EXPECT_EQ(gMission.currentPart, 0);
        gMission.messageTimer = 0.0f;
        hold(farm.x + 250.0f, farm.z);
        Shot("farm_approach", Pixels());
        hold(farm.x + 40.0f, farm.z);
        Shot("farm_hover", Pixels());
        bool done = false;
        for (int i = 0; i < 150 && !done; ++i) {
            hold(farm.x + 40.0f, farm.z);
            done = gMission.currentPart > 0 || gScreenFade.action == 8;
        }
        EXPECT_TRUE(done) << "hovering 30 m up, 40 m from the farm's middle, ends the part";
    }
    ClearMissionWorld();
    gMission.active = 0;
}

}  // namespace
