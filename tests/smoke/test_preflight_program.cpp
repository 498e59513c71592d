// The real program in the test process on the generated content, from the
// menu through the pre-flight room into a free flight, all by pushed input: a
// click on the menu's first row, the mouse turning the room's view onto the
// flight helmet (the pointer moved as a player moves it; the room reads its
// offset from the window centre) and a click. On the way, at 320 x 180, the
// room's frames are read back: the glow target stays black with no spot in
// view and is lit with one, the occlusion blur target is left alone while
// the blur is off, the television screen shows the television picture, and
// GL reports no error.
//
// VEK_ROOM_SHOTS names a folder for pictures: the room with nothing in view,
// each spot glowing, the television, and the first flight frames.
#include "event_push.h"
#include "flight_start.h"
#include "frame_rate.h"
#include "game_hooks.h"
#include "game_loop.h"
#include "image_writers.h"
#include "level_loader.h"
#include "loading_screen.h"
#include "menu.h"
#include "menu_start.h"
#include "preflight_room.h"
#include "program_start.h"
#include "room_input.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "startup.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "active_vehicle.h"
#include "map_description.h"
#include "player_state.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_hooks.h"
#include "vek_keys.h"
#include "vek_window.h"
#include "world_render_state.h"
#include "window_capture.h"
#include "building_models.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kW = 320, kH = 180;

struct RoomRecord {
    int frames = 0;
    int glErrors = 0;
    bool entered = false;
    bool glowBlackWithoutSpot = false;
    int litSpots = 0;            // spots whose glow target was lit while looked at
    bool blurTargetKept = false; // occlusion B untouched while the blur is off
    bool blurTargetUsed = false; // and written once it is on again
    bool tvShowsPicture = false;
    int result = -1;
} sRoom;

std::vector<uint8_t> ReadTexture(uint32_t texture, int w, int h)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

size_t LitPixels(const std::vector<uint8_t>& rgba)
{
    size_t n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        n += rgba[i] > 8 || rgba[i + 1] > 8 || rgba[i + 2] > 8;
    return n;
}

// Pixels whose colour is the grey 77 the occlusion blur target was filled with.
size_t GreyPixels(const std::vector<uint8_t>& rgba)
{
    size_t n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        n += rgba[i] == 77 && rgba[i + 1] == 77 && rgba[i + 2] == 77;
    return n;
}

// What the X server shows in the game window, as RGBA rows from the bottom.
std::vector<uint8_t> ReadShown()
{
    WindowPicture picture;
    std::vector<uint8_t> px((size_t)kW * kH * 4, 0);
    if (!CaptureWindowByTitle("Skyhaven", &picture) || picture.width != kW || picture.height != kH)
        return px;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* s = &picture.rgb[((size_t)(kH - 1 - y) * kW + x) * 3];
            uint8_t* d = &px[((size_t)y * kW + x) * 4];
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
        }
    return px;
}

void Shot(const std::string& name, const std::vector<uint8_t>& bottomUp, int w = kW, int h = kH)
{
    const char* dir = getenv("VEK_ROOM_SHOTS");
    if (!dir)
        return;
    std::vector<uint8_t> rows(bottomUp.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(&bottomUp[(size_t)(h - 1 - y) * w * 4], (size_t)w * 4, &rows[(size_t)y * w * 4]);
    contentgen::WritePng(std::string(dir) + "/" + name + ".png", rows.data(), w, h, false);
}

void AimAt(const float p[3], float* yaw, float* pitch) { vektest::RoomAnglesTowards(p, yaw, pitch); }

// The television picture: plain magenta, so its screen is easy to find.
void MagentaTvPicture(bool, bool)
{
    std::vector<uint8_t> px((size_t)gScreenWidth * gScreenHeight * 3);
    for (size_t i = 0; i < px.size(); i += 3)
        px[i] = 255, px[i + 1] = 0, px[i + 2] = 255;
    glBindTexture(GL_TEXTURE_2D, gScreenCopyTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gScreenWidth, gScreenHeight, GL_RGB, GL_UNSIGNED_BYTE, px.data());
}

// Every frame of the menu and the room, inside PollInput: the room's script.
int sSpot = 0;     // the spot being checked
int sStage = 0;
int sStageFrame = 0;
void RoomFrame()
{
    if (!sRoom.entered || sRoom.result >= 0)
        return;
    ++sRoom.frames;
    while (glGetError() != GL_NO_ERROR)
        ++sRoom.glErrors;
    const int qw = gQuarterTargetWidth, qh = gQuarterTargetHeight;
    ++sStageFrame;
    auto next = [] {
        ++sStage;
        sStageFrame = 0;
    };
    switch (sStage) {
    case 0:  // the ceiling: nothing in view
        gPreflightCamera.yaw = 200.0f;
        gPreflightCamera.pitch = -65.0f;
        if (sStageFrame == 3) {
            sRoom.glowBlackWithoutSpot = LitPixels(ReadTexture(gScreenTexture6, kW, kH)) == 0;
            Shot("room_nothing_in_view", ReadShown());
            if (getenv("VEK_ROOM_TARGETS")) {
                VEK_Ms3d_model* room = &gBuildingModels[101];
                for (int k = 0; k < room->materialCount; ++k)
                    fprintf(stderr, "material %d: %s %s -> %u %u\n", k,
                            room->materials[k].textureNames[0] ? room->materials[k].textureNames[0] : "-",
                            room->materials[k].textureNames[1] ? room->materials[k].textureNames[1] : "-",
                            room->materials[k].textures[0], room->materials[k].textures[1]);
                Shot("target_main", ReadTexture(gScreenCopyTexture, kW, kH));
                Shot("target_occlusion", ReadTexture(gQuarterTexture1, qw, qh), qw, qh);
                Shot("target_normals", ReadTexture(gQuarterTexture3, qw, qh), qw, qh);
                Shot("target_rays", ReadTexture(gReducedTexture1, gReducedTargetWidth, gReducedTargetHeight),
                     gReducedTargetWidth, gReducedTargetHeight);
            }
            next();
        }
        break;
    case 1:  // each spot in turn, its glow's pulse at the full glow
        AimAt(kPreflightSpots[sSpot].anchor, &gPreflightCamera.yaw, &gPreflightCamera.pitch);
        gPreflightGlowPhase = 4.712389f - 0.2f * gFrameFactor;
        if (sStageFrame == 3) {
            if (LitPixels(ReadTexture(gScreenTexture6, kW, kH)) > 20)
                ++sRoom.litSpots;
            Shot("room_spot_" + std::to_string(sSpot), ReadShown());
            sStageFrame = 0;
            if (++sSpot == SPOT_COUNT)
                next();
        }
        break;
    case 2: {  // the television with a picture of its own, turned a little
        // off the centre so that no glow lies over it
        gPreflightPageSeams.drawTvPicture = MagentaTvPicture;
        AimAt(kPreflightSpots[SPOT_TELEVISION].anchor, &gPreflightCamera.yaw, &gPreflightCamera.pitch);
        gPreflightCamera.yaw += 18.0f;
        if (sStageFrame == 3) {
            const std::vector<uint8_t> shown = ReadShown();
            size_t magenta = 0;
            for (size_t i = 0; i + 3 < shown.size(); i += 4)
                magenta += shown[i] > shown[i + 1] + 60 && shown[i + 2] > shown[i + 1] + 60;
            sRoom.tvShowsPicture = magenta > 200;
            Shot("room_television_picture", shown);
            gPreflightPageSeams.drawTvPicture = nullptr;
            next();
        }
        break;
    }
    case 3:  // the blur off: occlusion B keeps what it holds
        if (sStageFrame == 1) {
            gSsaoBlurEnabled = 0;
            std::vector<uint8_t> grey((size_t)qw * qh * 4, 77);
            glBindTexture(GL_TEXTURE_2D, gQuarterTexture2);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, qw, qh, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
        } else if (sStageFrame == 3) {
            sRoom.blurTargetKept = GreyPixels(ReadTexture(gQuarterTexture2, qw, qh)) == (size_t)qw * qh;
            gSsaoBlurEnabled = 1;
        } else if (sStageFrame == 5) {
            sRoom.blurTargetUsed = GreyPixels(ReadTexture(gQuarterTexture2, qw, qh)) == 0;
            next();
        }
        break;
    case 4: {  // the player turns to the flight helmet with the mouse and clicks
        static vektest::RoomClicker clicker(SPOT_FREE_FLIGHT);
        if (clicker.Step())
            next();
        break;
    }
    case 5:  // nothing started: out, so that the test ends
        if (sStageFrame == 60)
            vektest::PushKey(SDL_SCANCODE_ESCAPE, true);
        break;
    }
}

// The menu asks every frame whether to quit: no; meanwhile its first row is
// clicked until the room opens (after 3000 frames the menu gives up).
bool ClickFirstMenuRow()
{
    static int32_t frames;
    ++frames;
    if (!sRoom.entered) {
        if (frames % 30 == 0) {
            vektest::PushMotion(gScreenWidth * 300 / 1280, gScreenHeight * 202 / 720);
            vektest::PushButton(SDL_BUTTON_LEFT, true);
        } else if (frames % 30 == 4) {
            vektest::PushButton(SDL_BUTTON_LEFT, false);
        }
    }
    // Back from the room without a flight: the test is over.
    return frames > 3000 || sRoom.result == PREFLIGHT_BACK;
}

TEST(PreflightProgram, MenuRoomAndFreeFlightByPushedInput)
{
    vektest::TempDir home;
    const std::string runDir = vektest::RunDir();
    SetDefaultSettings();
    gScreenWidth = kW;
    gScreenHeight = kH;
    gWindowMode = 0;
    gGraphicsLevel = 0;
    gShadowLevel = 0;
    gPostEffectLevel = -1;
    gDepthOfField = gMotionBlur = gBloom = 0;
    gDrawRange = gTreeRange = 100;
    VEK_SetExitHook([](int) {});
    gStartupSeams.runMenu = [](int32_t) -> uint8_t {
        PrepareMenu(ClickFirstMenuRow);
        vektest::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        gPumpTestPanelHook = RoomFrame;
        gFlightStartCalls.runPreflight = [] {
            sRoom.entered = true;
            sRoom.result = RunPreflightScreen();
            return sRoom.result;
        };
        return RunMenu(false) ? 1 : 0;
    };
    std::string why;
    const bool started = vektest::StartProgramInProcess(home.path(), runDir, &why);
    const std::string log = vektest::ReadText(home.path() + "/RFL/debug.txt");
    ASSERT_TRUE(sRoom.entered) << "the menu's first row did not open the room\n" << why << "\n" << log;
    EXPECT_EQ(sRoom.glErrors, 0);
    EXPECT_TRUE(sRoom.glowBlackWithoutSpot);
    EXPECT_EQ(sRoom.litSpots, SPOT_COUNT);
    EXPECT_TRUE(sRoom.tvShowsPicture);
    EXPECT_TRUE(sRoom.blurTargetKept);
    EXPECT_TRUE(sRoom.blurTargetUsed);
    EXPECT_EQ(sRoom.result, PREFLIGHT_FREE_FLIGHT) << "stage " << sStage;
    ASSERT_TRUE(started) << why << "\n" << log;
    ASSERT_EQ(gQuit, 0) << log;

    // The free flight: the whole map loaded the first time, the fade over
    // the last loading picture, the helicopter to fly.
    EXPECT_EQ(gFreeFlightMode, 1);
    EXPECT_EQ(gMapDataLoaded, 1);
    EXPECT_EQ(gLoadingProgressTotal.load(), 39.0);
    EXPECT_EQ(gScreenFade.state, 2);
    EXPECT_EQ(gScreenFade.texture, gScreenTexture8);
    EXPECT_NE(log.find("go to game"), std::string::npos) << log;
    ASSERT_GT(gVehicleInstanceCount, 0);
    // The mission start: the pilot on foot at the map's start point, nothing controlled.
    EXPECT_EQ(gPlayerOnFoot, 1);
    EXPECT_EQ(gControlledHeli, -1);
    ASSERT_NE(gPlayerBody, nullptr);
    VEK_Matrix walker;
    VEK_GetBodyTransform(&walker, gPlayerBody->body);
    EXPECT_NEAR(walker[12], gMapPlayerStart[0], 0.5f);
    EXPECT_NEAR(walker[14], gMapPlayerStart[1], 0.5f);
    Shot("flight_first_frame", ReadShown());
    for (int i = 0; i < 40; ++i)
        RunGameFrame();
    EXPECT_EQ(gScreenFade.state, 0) << "the hand-over picture faded out";
    glFinish();
    std::vector<uint8_t> px((size_t)kW * kH * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Shot("flight_after_fade", px);
}

}  // namespace
