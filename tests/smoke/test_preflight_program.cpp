// The real program in the test process on the generated content, from the
// menu through the pre-flight room into a free flight, all by pushed input: a
// click on the menu's first row, the mouse turning the room's view onto the
// flight helmet (the pointer moved as a player moves it; the room reads its
// offset from the window centre) and a click. On the way, at 320 x 180, the
// room's frames are read back: the glow target stays black with no spot in
// view and is lit with one, the occlusion blur target is left alone while
// the blur is off, the television screen shows the television picture, each
// screen (monitor, television, wall) shows a known page the right way round,
// and GL reports no error. The player then visits the pages by mouse: the
// monitor's sheet (two missions on, the helicopter tab with a helicopter the
// mission leaves out, two helicopters on, Esc), the television's weather
// page (two presets on, the clock held, back) and the statistics board
// (closed by its button). Back from the free flight to the menu by Esc, the
// room opened again by the menu's first row, the monitor clicked: one click
// on the briefing's "Start" flies the mission.
//
// VEK_ROOM_SHOTS names a folder for pictures: the room with nothing in view,
// each spot glowing, the television, the pages, and the first flight frames.
#include "menu_click.h"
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
#include "preflight_pages.h"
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
#include "day_lighting.h"
#include "mission_block.h"
#include "profile.h"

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
    // Each screen (monitor, television, wall) with a known page: whether it
    // read left to right and upright, and what was seen of it.
    bool screenReadsRight[3] = {false, false, false};
    std::string screenSeen[3];
    int result = -1;
    // The pages.
    int sheetMission = 0;         // the mission the sheet's arrow reached
    bool sheetLocked = false;     // the helicopter tab showed one the mission leaves out
    int sheetHelicopter = -1;     // the helicopter the arrows reached
    bool sheetReturned = false;   // Esc gave the room back
    int weatherPreset = -1;
    bool clockTurned = false;
    bool statsClosed = false;
} sRoom;

// The second visit, after the free flight: the menu, the room, the monitor
// and one click on "Start".
struct SecondVisit {
    bool active = false;
    bool entered = false;
    int frames = 0;
    bool sheetOpened = false;
    int sheetMission = 0;
    bool sheetFlew = false;     // the page gave the room the mission flight
    int sheetFrames = 0;        // passes the page ran
    int result = -1;
} sVisit;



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

// A page that cannot be read the wrong way unnoticed: magenta on the left,
// green on the right, a blue band across the top (rows from the bottom, as
// the rendered pages lie in their textures); or all black.
void FillScreenPage(uint32_t texture, bool page)
{
    const int w = gScreenWidth, h = gScreenHeight;
    std::vector<uint8_t> px((size_t)w * h * 3, 0);
    for (int y = 0; page && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[((size_t)y * w + x) * 3];
            if (y >= h * 3 / 4)
                p[2] = 255;
            else if (x < w / 2)
                p[0] = p[2] = 255;
            else
                p[1] = 255;
        }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
}

// The screen being checked: 0 monitor, 1 television, 2 the wall screen.
int sPageScreen = -1;
void PageTvPicture(bool, bool) { FillScreenPage(gScreenCopyTexture, sPageScreen == 1); }

// Where the page's three colours show in the window picture; true when
// magenta lies left of green and blue above both.
bool PageReadsRight(const std::vector<uint8_t>& shown, std::string* seen)
{
    double sum[3][2] = {}, n[3] = {};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = &shown[((size_t)y * kW + x) * 4];
            const int r = p[0], g = p[1], b = p[2];
            const int k = (r > g + 60 && b > g + 60) ? 0 : (g > r + 60 && g > b + 60) ? 1 : (b > r + 60 && b > g + 60) ? 2 : -1;
            if (k < 0)
                continue;
            sum[k][0] += x, sum[k][1] += y, n[k] += 1;
        }
    char line[160];
    snprintf(line, sizeof line, "magenta %.0f px at x %.0f, green %.0f px at x %.0f, blue %.0f px at y %.0f (rows up)",
             n[0], n[0] ? sum[0][0] / n[0] : -1, n[1], n[1] ? sum[1][0] / n[1] : -1, n[2], n[2] ? sum[2][1] / n[2] : -1);
    *seen = line;
    if (n[0] < 20 || n[1] < 20 || n[2] < 10)
        return false;
    const double lowerY = (sum[0][1] + sum[1][1]) / (n[0] + n[1]);
    return sum[0][0] / n[0] < sum[1][0] / n[1] && sum[2][1] / n[2] > lowerY;
}

// Which page runs: the room's hook is called from every page's input poll.
enum { PAGE_NONE, PAGE_SHEET, PAGE_WEATHER, PAGE_STATS, PAGE_SHEET_AGAIN };
int sPage = PAGE_NONE;
int sPageFrame = 0;
int sAimX = -1, sAimY = -1;  // the pointer's place on the page, pushed again every frame
PreflightPageSeams sRealPages;
void Clicks(int frame, int at, Uint8 button)
{
    if (frame == at)
        vektest::PushButton(button, true);
    else if (frame == at + 2)
        vektest::PushButton(button, false);
}
int PixelX(float f) { return (int)(f * kW); }
void Aim(int x, int y)
{
    sAimX = x;
    sAimY = y;
    vektest::PushMotion(x, y);
}
int PixelY(float f) { return (int)(f * kH); }

// The monitor's sheet, frame by frame (the window shows the pass before).
void SheetFrame(int f)
{
    if (f == 1) {
        vektest::PushButton(SDL_BUTTON_LEFT, false);
        gProgressMissions = 9;  // the pilot has reached every mission of the level
    }
    if (f == 3)
        Shot("sheet_mission_tab", ReadShown());
    if (f == 4)
        Aim(PixelX(0.92f), PixelY(0.43f));  // the next-mission arrow
    Clicks(f, 6, SDL_BUTTON_LEFT);
    Clicks(f, 10, SDL_BUTTON_LEFT);
    if (f == 16) {
        sRoom.sheetMission = gMission.missionNumber;
        Shot("sheet_mission_3", ReadShown());
        Aim(PixelX(0.30f), PixelY(0.225f));  // the helicopter tab
    }
    Clicks(f, 18, SDL_BUTTON_LEFT);
    if (f == 26) {
        sRoom.sheetLocked = !HeliSupported(gMission.heliSupport, gSelectedHelicopter);
        Shot("sheet_helicopter_locked", ReadShown());
        Aim(PixelX(0.92f), PixelY(0.43f));  // the next helicopter
    }
    Clicks(f, 28, SDL_BUTTON_LEFT);
    Clicks(f, 32, SDL_BUTTON_LEFT);
    if (f == 60) {
        sRoom.sheetHelicopter = gSelectedHelicopter;
        Shot("sheet_helicopter", ReadShown());
        vektest::PushKey(SDL_SCANCODE_ESCAPE, true);
    }
}

// The television's page.
void WeatherFrame(int f)
{
    static double before;
    if (f == 1)
        vektest::PushButton(SDL_BUTTON_LEFT, false);
    if (f == 3) {
        Shot("weather_page", ReadShown());
        Aim(PixelX(0.29f), PixelY(0.49f));  // the icon
    }
    Clicks(f, 5, SDL_BUTTON_RIGHT);
    Clicks(f, 9, SDL_BUTTON_RIGHT);
    if (f == 15) {
        sRoom.weatherPreset = gWeatherPreset;
        Shot("weather_preset", ReadShown());
        Aim(PixelX(0.73f), PixelY(0.5f));  // the clock
        before = gStartPoint[0];
    }
    if (f == 17)
        vektest::PushButton(SDL_BUTTON_LEFT, true);
    if (f == 47) {
        vektest::PushButton(SDL_BUTTON_LEFT, false);
        sRoom.clockTurned = gStartPoint[0] != before;
    }
    if (f == 50) {
        Shot("weather_clock_set", ReadShown());
        Aim(PixelX(0.489f), PixelY(0.933f));  // back
    }
    Clicks(f, 52, SDL_BUTTON_LEFT);
}

void StatsFrame(int f)
{
    if (f == 1)
        vektest::PushButton(SDL_BUTTON_LEFT, false);
    if (f == 3) {
        Shot("statistics", ReadShown());
        Aim(PixelX(0.93f), PixelY(0.91f));  // the close button
    }
    Clicks(f, 5, SDL_BUTTON_LEFT);
}

// The sheet on the second visit: the pointer on "Start" and one click. A
// page still open well after the click is left by Esc, so that the test ends.
void SheetAgainFrame(int f)
{
    if (f == 1)
        vektest::PushButton(SDL_BUTTON_LEFT, false);
    if (f == 3) {
        Shot("sheet_second_visit", ReadShown());
        Aim(PixelX(0.30f), PixelY(0.835f));  // "Start"
    }
    Clicks(f, 5, SDL_BUTTON_LEFT);
    if (f == 30) {
        Shot("sheet_second_visit_after_start", ReadShown());
        vektest::PushKey(SDL_SCANCODE_ESCAPE, true);
    }
}

bool SheetPage(bool interactive)
{
    if (!interactive)
        return sRealPages.drawHeliDataSheet(false);
    if (sVisit.active) {
        sPage = PAGE_SHEET_AGAIN;
        sPageFrame = 0;
        sAimX = sAimY = -1;
        sVisit.sheetOpened = true;
        sVisit.sheetMission = gMission.missionNumber;
        sVisit.sheetFlew = sRealPages.drawHeliDataSheet(true);
        sVisit.sheetFrames = sPageFrame;
        sPage = PAGE_NONE;
        return sVisit.sheetFlew;
    }
    sPage = PAGE_SHEET;
    sPageFrame = 0;
    sAimX = sAimY = -1;
    const bool fly = sRealPages.drawHeliDataSheet(true);
    sRoom.sheetReturned = !fly;
    sPage = PAGE_NONE;
    return fly;
}
void WeatherPage()
{
    sPage = PAGE_WEATHER;
    sPageFrame = 0;
    sAimX = sAimY = -1;
    sRealPages.runTimeWeatherPage();
    sPage = PAGE_NONE;
}
void StatsPage()
{
    sPage = PAGE_STATS;
    sPageFrame = 0;
    sAimX = sAimY = -1;
    sRealPages.drawStatsScreen();
    sRoom.statsClosed = true;
    sPage = PAGE_NONE;
}

// Every frame of the menu and the room, inside PollInput: the room's script.
int sSpot = 0;     // the spot being checked
int sStage = 0;
int sStageFrame = 0;
void SecondVisitFrame()
{
    if (!sVisit.entered || sVisit.result >= 0)
        return;
    ++sVisit.frames;
    if (sPage == PAGE_SHEET_AGAIN) {
        ++sPageFrame;
        if (sAimX >= 0)
            vektest::PushMotion(sAimX, sAimY);
        SheetAgainFrame(sPageFrame);
        return;
    }
    // The player turns to the monitor and clicks; once the page is back
    // without a flight, or the room stalls, Esc leaves the room.
    static vektest::RoomClicker clicker(SPOT_MONITOR);
    if (!sVisit.sheetOpened && sVisit.frames < 600)
        clicker.Step();
    else
        vektest::PushKey(SDL_SCANCODE_ESCAPE, (sVisit.frames & 1) != 0);
}

void RoomFrame()
{
    if (sVisit.active) {
        SecondVisitFrame();
        return;
    }
    if (!sRoom.entered || sRoom.result >= 0)
        return;
    ++sRoom.frames;
    while (glGetError() != GL_NO_ERROR)
        ++sRoom.glErrors;
    if (sPage != PAGE_NONE) {
        ++sPageFrame;
        // A page whose script stalled is left, so that the test ends.
        if (sPageFrame > 400) {
            vektest::PushKey(SDL_SCANCODE_ESCAPE, (sPageFrame & 1) != 0);
            return;
        }
        if (sAimX >= 0)
            vektest::PushMotion(sAimX, sAimY);
        if (sPage == PAGE_SHEET)
            SheetFrame(sPageFrame);
        else if (sPage == PAGE_WEATHER)
            WeatherFrame(sPageFrame);
        else
            StatsFrame(sPageFrame);
        return;
    }
    // A room whose script stalled is left, so that the test ends and says where.
    if (sRoom.frames > 4000) {
        vektest::PushKey(SDL_SCANCODE_ESCAPE, (sRoom.frames & 1) != 0);
        return;
    }
    const int qw = gQuarterTargetWidth, qh = gQuarterTargetHeight;
    ++sStageFrame;
    auto next = [] {
        ++sStage;
        sStageFrame = 0;
    };
    switch (sStage) {
    case 0:  // the ceiling: nothing in view
        if (sStageFrame == 1 && gPreflightPageSeams.drawHeliDataSheet != SheetPage) {
            sRealPages = gPreflightPageSeams;
            ASSERT_NE(sRealPages.drawHeliDataSheet, nullptr) << "the pages are in the program";
            gPreflightPageSeams.drawHeliDataSheet = SheetPage;
            gPreflightPageSeams.runTimeWeatherPage = WeatherPage;
            gPreflightPageSeams.drawStatsScreen = StatsPage;
        }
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
    case 2: {  // each screen in turn with the known page, the others black,
        // turned a little off the centre so that no glow lies over it
        const int screen = (sStageFrame - 1) / 3, step = (sStageFrame - 1) % 3;
        static const float kWallScreen[3] = {-16.4f, 1.7f, 3.655f};
        const float* aim[3] = {kPreflightSpots[SPOT_MONITOR].anchor, kPreflightSpots[SPOT_TELEVISION].anchor,
                               kWallScreen};
        const float aside[3] = {12.0f, 18.0f, 0.0f};
        if (step == 0) {
            sPageScreen = screen;
            gPreflightPageSeams.drawTvPicture = PageTvPicture;
            FillScreenPage(gScreenTexture10, screen == 0);
            FillScreenPage(gScreenTexture9, screen == 2);
        }
        AimAt(aim[screen], &gPreflightCamera.yaw, &gPreflightCamera.pitch);
        gPreflightCamera.yaw += aside[screen];
        if (step == 2) {
            static const char* const kNames[3] = {"room_monitor_page", "room_television_page", "room_wall_page"};
            const std::vector<uint8_t> shown = ReadShown();
            sRoom.screenReadsRight[screen] = PageReadsRight(shown, &sRoom.screenSeen[screen]);
            if (screen == 1) {
                size_t lit = 0;
                for (size_t i = 0; i + 3 < shown.size(); i += 4)
                    lit += shown[i] > shown[i + 1] + 60 || shown[i + 1] > shown[i] + 60;
                sRoom.tvShowsPicture = lit > 200;
            }
            Shot(kNames[screen], shown);
            if (screen == 2) {
                gPreflightPageSeams.drawTvPicture = sRealPages.drawTvPicture;
                sPageScreen = -1;
                next();
            }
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
    case 4:  // the monitor's sheet, left with Esc
    case 5:  // the television's page, left by its back button
    case 6: {  // the statistics board, closed by its button
        // Aimed and clicked by pushed events alone, so that no pointer
        // movement of the X server can be lost on the way.
        static const int kSpots[3] = {SPOT_MONITOR, SPOT_TELEVISION, SPOT_STATISTICS};
        AimAt(kPreflightSpots[kSpots[sStage - 4]].anchor, &gPreflightCamera.yaw, &gPreflightCamera.pitch);
        if (sStageFrame == 1) {
            // Esc from the sheet, or the button that opened the room, may still be down.
            vektest::PushKey(SDL_SCANCODE_ESCAPE, false);
            vektest::PushButton(SDL_BUTTON_LEFT, false);
        }
        Clicks(sStageFrame, 4, SDL_BUTTON_LEFT);
        if (sStageFrame == 12 || sStageFrame > 300)
            next();
        break;
    }
    case 7:  // the monitor and the television with the pages' last pictures
        AimAt(kPreflightSpots[sStageFrame < 10 ? SPOT_MONITOR : SPOT_TELEVISION].anchor, &gPreflightCamera.yaw,
              &gPreflightCamera.pitch);
        gPreflightCamera.yaw += 12.0f;  // aside, so that no glow lies over the screen
        if (sStageFrame == 5)
            Shot("room_monitor_after_sheet", ReadShown());
        if (sStageFrame == 15) {
            Shot("room_television_after_weather", ReadShown());
            next();
        }
        break;
    case 8: {  // the player turns to the flight helmet with the mouse and clicks
        static vektest::RoomClicker clicker(SPOT_FREE_FLIGHT);
        if (clicker.Step())
            next();
        break;
    }
    case 9:  // nothing started: out, so that the test ends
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
    if (sVisit.active) {
        static int32_t menuFrames;
        ++menuFrames;
        if (menuFrames == 1)
            vektest::PushKey(SDL_SCANCODE_ESCAPE, false);  // the Esc that opened the menu
        if (!sVisit.entered && menuFrames % 30 == 0) {
            int x = 0, y = 0;
            vektest::MenuRowPoint(gScreenWidth, gScreenHeight, 3, &x, &y);
            vektest::PushMotion(x, y);
            vektest::PushButton(SDL_BUTTON_LEFT, true);
        } else if (!sVisit.entered && menuFrames % 30 == 4) {
            vektest::PushButton(SDL_BUTTON_LEFT, false);
        }
        return menuFrames > 3000 || sVisit.result == PREFLIGHT_BACK;
    }
    if (!sRoom.entered) {
        if (frames % 30 == 0) {
            int x = 0, y = 0;
            vektest::MenuRowPoint(gScreenWidth, gScreenHeight, 3, &x, &y);
            vektest::PushMotion(x, y);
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
            if (sVisit.active) {
                sVisit.entered = true;
                sVisit.result = RunPreflightScreen();
                return sVisit.result;
            }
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
    static const char* const kScreens[3] = {"monitor", "television", "wall screen"};
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(sRoom.screenReadsRight[k]) << "the " << kScreens[k] << " shows its page mirrored or not at all: "
                                               << sRoom.screenSeen[k];
    EXPECT_TRUE(sRoom.blurTargetKept);
    EXPECT_TRUE(sRoom.blurTargetUsed);
    EXPECT_EQ(sRoom.sheetMission, 3) << "the next-mission arrow, twice";
    EXPECT_TRUE(sRoom.sheetLocked) << "mission 3 leaves helicopter 0 out";
    EXPECT_EQ(sRoom.sheetHelicopter, 2) << "the next-helicopter arrow, twice";
    EXPECT_TRUE(sRoom.sheetReturned);
    EXPECT_EQ(sRoom.weatherPreset, 2) << "two right clicks on the icon";
    EXPECT_EQ(gFreeFlightWeather, 2);
    EXPECT_TRUE(sRoom.clockTurned);
    EXPECT_TRUE(sRoom.statsClosed);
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

    // Esc to the menu, its first row to the room, the monitor: the briefing
    // a second time in this run, where one click on "Start" flies.
    sVisit.active = true;
    vektest::PushButton(SDL_BUTTON_LEFT, false);  // the room left on the helmet's click
    vektest::PushKey(SDL_SCANCODE_ESCAPE, true);
    for (int i = 0; i < 10 && !sVisit.entered && !gQuit; ++i)
        RunGameFrame();
    const std::string log2 = vektest::ReadText(home.path() + "/RFL/debug.txt");
    ASSERT_TRUE(sVisit.entered) << "the menu's first row did not open the room again\n" << log2;
    ASSERT_TRUE(sVisit.sheetOpened) << "the monitor did not open the briefing again";
    EXPECT_TRUE(sVisit.sheetFlew) << "one click on Start did not start the mission (page left after "
                                  << sVisit.sheetFrames << " passes)";
    EXPECT_EQ(sVisit.result, PREFLIGHT_MISSION);
    ASSERT_EQ(gQuit, 0) << log2;
    EXPECT_EQ(gFreeFlightMode, 0);
    EXPECT_EQ(gMission.missionNumber, sVisit.sheetMission);
    EXPECT_NE(log2.find("go to game", log2.find("go to game") + 1), std::string::npos) << "no second flight start";
    Shot("mission_flight_first_frame", ReadShown());
}

}  // namespace
