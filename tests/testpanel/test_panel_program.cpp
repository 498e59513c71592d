// The test panel in the real program on the generated content, in developer
// mode: boarding fills the Heli page, left Ctrl with 3 writes a save state into
// the profile's folder, F12 maps the GTK panel beside the game
// window, the level's programs and events fill their pages, and the Event
// page's Debug box draws the selected event's marker in the editor's view;
// the map editor previews houses on the ground and boxes a selected object red.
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
#include "map_editor.h"
#include "placed_buildings.h"
#include "panel_kit.h"
#include "panel_pages.h"
#include "player_state.h"
#include "profile.h"
#include "program_start.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "startup.h"
#include "terrain_grid.h"
#include "stepped_flight.h"
#include "test_panel.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vek_flight_params.h"
#include "walk_to.h"
#include "vek_physics_body.h"
#include "world_events.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

TEST(PanelProgram, BoardingASaveStateThePanelsPagesTheEventMarkerAndThePlacementPreview)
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

    // The map editor's placement preview (its switch is Space's): three ochre
    // houses on the steepest dry ground within 300 of the windmill, then a
    // movable object selected and boxed red.
    gShowEventMarker = 0;
    float best = 0.0f, at[2] = {mill.position[0], mill.position[2]};
    for (float dx = -300.0f; dx <= 300.0f; dx += 20.0f)
        for (float dz = -300.0f; dz <= 300.0f; dz += 20.0f) {
            const float x = mill.position[0] + dx, z = mill.position[2] + dz, h = GetTerrainHeight(x, z);
            const float g = std::fabs(GetTerrainHeight(x + 2.0f, z) - h) + std::fabs(GetTerrainHeight(x, z + 2.0f) - h);
            if (h > 5.0f && g > best && g < 1.6f) {
                best = g;
                at[0] = x, at[1] = z;
            }
        }
    const float h = GetTerrainHeight(at[0], at[1]);
    const float nx = -(GetTerrainHeight(at[0] + 1.0f, at[1]) - GetTerrainHeight(at[0] - 1.0f, at[1])) / 2.0f;
    const float nz = -(GetTerrainHeight(at[0], at[1] + 1.0f) - GetTerrainHeight(at[0], at[1] - 1.0f)) / 2.0f;
    const float nl = std::sqrt(nx * nx + 1.0f + nz * nz);
    const MapEditorState savedEditor = gMapEditorState;
    MapEditorState& e = gMapEditorState;
    e.placing = 1;
    e.mode = 0;
    e.modelIndex = 1;  // the ochre house
    e.selectedBuilding = -1;
    e.calcNormal = e.forceGround = e.autoGround = 1;
    e.arrayColumns = 2;
    e.arrayRows = 0;
    e.columnSpacing = 13.0f;
    auto aim = [](float x, float y, float z, float back, float up) {
        gCamera.x = x;
        gCamera.y = y + up;
        gCamera.z = z + back;
        gCamera.heading = 0.0f;
        gCamera.pitch = std::atan2(up, back) * 57.29578f;
        gCamera.roll = 0.0f;
    };
    auto houses = [&] {
        const float pick[4] = {at[0], h, at[1], 1.0f}, normal[4] = {nx / nl, 1.0f / nl, nz / nl, 0.0f};
        memcpy(gEditorPickPoint, pick, sizeof pick);
        memcpy(gEditorPickNormal, normal, sizeof normal);
        aim(at[0] + 13.0f, h, at[1], 45.0f, 20.0f);
    };
    houses();
    Frame();
    houses();
    Frame();
    const std::vector<uint8_t> previewed = ReadFrame();
    ScreenPicture("program_placement_houses.png");
    e.placing = 0;
    RenderFrame();
    EXPECT_GT(Changed(previewed, ReadFrame(), &green), 500) << "the houses are previewed at " << at[0] << ", " << at[1];
    e.placing = 1;

    int32_t movable = -1;
    for (int32_t i = 0; i < gBuildingCount && movable < 0; ++i)
        if (gBuildingBodyInfos[i].mass > 0.0f && gBuildingBodies[i].body)
            movable = i;
    ASSERT_GE(movable, 0) << "the level has loose objects";
    e.selectedBuilding = movable;
    VEK_Matrix body;
    VEK_GetBodyTransform(&body, gBuildingBodies[movable].body);
    aim(body.m[12], body.m[13], body.m[14], 8.0f, 4.0f);
    Frame();
    aim(body.m[12], body.m[13], body.m[14], 8.0f, 4.0f);
    Frame();
    const std::vector<uint8_t> boxed = ReadFrame();
    int red = 0;
    for (size_t k = 0; k + 3 < boxed.size(); k += 4)
        red += boxed[k] > 200 && boxed[k + 1] < 90 && boxed[k + 2] < 90;
    EXPECT_GT(red, 30) << "the selected object's box";
    ScreenPicture("program_placement_selected.png");
    gMapEditorState = savedEditor;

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
