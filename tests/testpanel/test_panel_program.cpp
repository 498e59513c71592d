// The test panel in the real program on the generated content, in developer
// mode: boarding fills the Heli page, left Ctrl with 3 writes a save state into
// the profile's folder, F12 maps the GTK panel beside the game
// window, the level's programs and events fill their pages, and the Event
// page's Debug box draws the selected event's marker in the editor's view.
//
// VEK_LOOK_DIR names a folder for pictures of the whole screen, one per tab.
#include "active_vehicle.h"
#include "actor_record.h"
#include "camera_state.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "editor_state.h"
#include "flight_start.h"
#include "frame_renderer.h"
#include "panel_kit.h"
#include "panel_pages.h"
#include "player_state.h"
#include "profile.h"
#include "program_start.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "startup.h"
#include "stepped_flight.h"
#include "test_panel.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vek_flight_params.h"
#include "walk_to.h"
#include "world_events.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using steppedflight::Key;
using steppedflight::ReadFrame;

void Frame() { steppedflight::StepFrame(); }
void Frames(int n) { steppedflight::FlyUntil([] { return false; }, n, Frame); }

// Pressed in one frame, let go in the next.
void Tap(SDL_Scancode key)
{
    Key(key, true);
    Frame();
    Key(key, false);
    Frame();
}

// Pixels that differ by more than 24 in a channel between the two frames;
// *green counts those of them that are clearly green in the first.
int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int* green)
{
    int n = 0;
    *green = 0;
    for (size_t k = 0; k + 3 < a.size(); k += 4)
        if (std::abs(a[k] - b[k]) > 24 || std::abs(a[k + 1] - b[k + 1]) > 24 || std::abs(a[k + 2] - b[k + 2]) > 24) {
            ++n;
            if (a[k + 1] > a[k] + 60 && a[k + 1] > a[k + 2] + 60)
                ++*green;
        }
    return n;
}

// The game window's focus back, as a click into it would give it.
void Focus()
{
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(VEK_WIN_HWND);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
}

GtkWidget* PanelWindow() { return (GtkWidget*)gTestPanel.form->native; }

// The X server's whole screen, with the game window and the panel on it.
void ScreenPicture(const std::string& name)
{
    GdkWindow* root = gdk_get_default_root_window();
    gdk_display_sync(gdk_display_get_default());
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, 1200, 780);
    ASSERT_NE(nullptr, shot);
    if (const char* dir = getenv("VEK_LOOK_DIR"))
        gdk_pixbuf_save(shot, (std::string(dir) + "/" + name).c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
}

VehicleInstance* Heli() { return gVehicleInstances && gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr; }

TEST(PanelProgram, BoardingASaveStateF12AndThePagesFilledFromTheLevelWithTheEventMarker)
{
    vektest::TempDir home;
    steppedflight::UseSmallSettings();
    gScreenWidth = 640;
    gScreenHeight = 480;
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), vektest::RunDir(), &why))
        << why << "\n"
        << vektest::ReadText(home.path() + "/RFL/debug.txt");
    ASSERT_TRUE(IsPanelKitOnScreen()) << "the panel opens on the X server";
    gDevMode = 1;
    srand(1);
    StartFlight();
    steppedflight::StartSteppedClock();
    SDL_SetWindowPosition(VEK_WIN_HWND, 0, 0);
    Frames(25);
    ASSERT_NE(Heli(), nullptr);

    // On foot to the helicopter and in: boarding in developer mode fills the
    // Heli page from the helicopter's definition.
    ASSERT_TRUE(steppedflight::FlyUntil([] { return gPlayerOnFoot && gScreenFade.state == 0; }, 200, Frame));
    EXPECT_FALSE(IsHeliPageFilled());
    float doorX = 0, doorZ = 0;
    ASSERT_TRUE(vektest::HeliDoorPoint(Heli(), &doorX, &doorZ));
    auto walk = [](bool down) { Key(SDL_SCANCODE_W, down); };
    ASSERT_TRUE(vektest::WalkTo(doorX, doorZ, 0.5f, 2.5f, 400, walk, Frame))
        << "the walker stands " << vektest::WalkerDistance(doorX, doorZ) << " from the door";
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(steppedflight::FlyUntil([] { return !gPlayerOnFoot; }, 200, Frame));
    ASSERT_TRUE(IsHeliPageFilled());
    const VEK_FlightParams* params = gVehicleDefs[Heli()->defIndex].flightParams;
    ASSERT_NE(nullptr, params);
    EXPECT_NEAR(params->slot[0], atof(gHeliPage.flightFields[0]->text.c_str()), 0.006);

    // Left Ctrl with 3 writes the third save state into the profile's folder
    // under the user folder the program took from XDG_DATA_HOME.
    const std::string slot3 = home.path() + "/RFL/" + std::to_string(gProfile) + "/slot3.bin";
    EXPECT_FALSE(VEK_FileExists(slot3.c_str()));
    Key(SDL_SCANCODE_LCTRL, true);
    Tap(SDL_SCANCODE_3);
    Key(SDL_SCANCODE_LCTRL, false);
    Frame();
    EXPECT_GT(vektest::ReadBytes(slot3).size(), 1604u) << "the block, the object count and more";

    // F11 turns the editor with its free camera on, F12 shows the panel
    // (which may take the keyboard from the game window).
    Tap(SDL_SCANCODE_F11);
    ASSERT_TRUE(gEditorMode);
    Tap(SDL_SCANCODE_F12);
    ASSERT_TRUE(gTestPanelShown);
    ASSERT_TRUE(gTestPanel.form->visible);
    gtk_window_move(GTK_WINDOW(PanelWindow()), gScreenWidth + 10, 0);
    Frames(2);
    ASSERT_TRUE(gtk_widget_get_mapped(PanelWindow()));

    // The level's programs and events are in the lists.
    ASSERT_GT(gProgramActorCount, 0);
    ASSERT_GE(gEventCount, 2) << "the farm gate and the windmill";
    size_t active = 0;
    for (int32_t i = 0; i < gProgramActorCount; ++i)
        active += gProgramActors[i].active ? 1 : 0;
    EXPECT_EQ(active, gProgramPage.list->rows.size()) << "one row per active record";
    EXPECT_EQ((size_t)gEventCount, gEventPage.list->rows.size()) << "the global events read at start-up";
    ASSERT_FALSE(gProgramPage.list->rows.empty());
    PanelUserSelectRow(gProgramPage.list, 0);
    ASSERT_EQ(atoi(gProgramPage.list->rows[0][0].c_str()), gSelectedProgram);
    const ProgramActor& program = gProgramActors[gSelectedProgram];
    EXPECT_EQ((size_t)program.pointCount, gProgramPage.pointList->rows.size());
    ASSERT_GT(program.pointCount, 1);
    PanelUserSelectRow(gProgramPage.pointList, 1);
    if (program.points[1].animationCount > 0)
        PanelUserSelectRow(gProgramPage.animList, 0);

    // The windmill's event (the farm gate's sphere lies under the ground: the
    // content puts it at a height of 2), looked at from 150 south and 50 above
    // its centre, its marker on.
    PanelUserSelectRow(gEventPage.list, 1);
    ASSERT_EQ(1, gSelectedEvent);
    PanelUserClick(gEventPage.debug);
    ASSERT_EQ(1, gShowEventMarker);
    const WorldEvent& mill = gEvents[1];
    auto look = [&] {
        gCamera.x = mill.position[0];
        gCamera.y = mill.position[1] + 50.0f;
        gCamera.z = mill.position[2] + 150.0f;
        gCamera.heading = 0.0f;
        gCamera.pitch = 18.4f;
        gCamera.roll = 0.0f;
    };
    look();
    Frame();
    look();
    Frame();
    const std::vector<uint8_t> marked = ReadFrame();
    gShowEventMarker = 0;
    RenderFrame();
    const std::vector<uint8_t> plain = ReadFrame();
    gShowEventMarker = 1;
    int green = 0;
    const int changed = Changed(marked, plain, &green);
    EXPECT_GT(changed, 200) << "the event's sphere is drawn";
    EXPECT_GT(green, changed / 2) << "in green, not tinted by a texture";
    // A selection past the events (left by a smaller level's load) draws nothing.
    gSelectedEvent = gEventCount;
    RenderFrame();
    EXPECT_LT(Changed(ReadFrame(), plain, &green), 20) << "no marker for a stale selection";
    gSelectedEvent = 1;
    look();
    Frame();

    const char* const kNames[5] = {"program", "event", "config", "heli", "body"};
    for (int32_t tab = 0; tab < 5; ++tab) {
        PanelUserSelectTab(gTestPanel.tabs, tab);
        look();
        Frames(2);
        EXPECT_TRUE(gTestPanel.pages[tab]->visible) << kNames[tab];
        ScreenPicture(std::string("program_panel_") + kNames[tab] + ".png");
    }

    // F12 again hides it.
    Focus();
    Tap(SDL_SCANCODE_F12);
    EXPECT_FALSE(gTestPanelShown);
    Frames(2);
    EXPECT_FALSE(gtk_widget_get_mapped(PanelWindow()));
    gEditorMode = 0;
    gShowEventMarker = 0;
}

}  // namespace
