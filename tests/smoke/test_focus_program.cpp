// What the player looks at stays sharp at the settings a new player gets: the
// real program on the generated content, the pilot seated in his helicopter
// on the harbour helipad, and each view (chase, orbit, cockpit) drawn twice,
// once as it is and once with depth of field and motion blur switched off.
// The sharpness of a part of the picture is the variance of its Laplacian;
// the helicopter (its hull's box projected onto the screen), the pad beside
// it and the world seen from the cockpit must keep at least 80 % of the
// sharpness they have without the two effects. Before the
// flight, the menu's backdrop helicopter keeps as much of the sharpness it
// has when its picture is composited without the soft-focus program.
//
// VEK_FOCUS_SHOTS names a folder for the pictures; VEK_STEPPED_SIZE
// ("1280x720") asks for another window size.
#include "camera_state.h"
#include "day_lighting.h"
#include "flight_start.h"
#include "game_hooks.h"
#include "image_writers.h"
#include "menu_backdrop.h"
#include "menu_backdrop_frames.h"
#include "shader_bank.h"
#include "vehicle_def.h"
#include "player_state.h"
#include "program_start.h"
#include "settings.h"
#include "startup.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "frame_view.h"
#include "screen_fade.h"
#include "vek_hooks.h"
#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"
#include "walk_to.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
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

struct Box {
    int x0, y0, x1, y1;  // pixels, top row 0, x1 and y1 past the end
    bool Empty() const { return x1 - x0 < 8 || y1 - y0 < 8; }
};

// A model's bounding box, placed by `place` (column-major), as the current
// projection and model-view put it on a w x h screen; empty when a corner is
// behind the eye.
Box ModelOnScreen(const VEK_Ms3d_model* model, const float place[16], int w, int hgt)
{
    GLdouble mv[16], pr[16];
    GLint vp[4] = {0, 0, w, hgt};
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    float corners[24];
    VEK_GetBoundingBoxCorners(model, corners);
    double x0 = w, y0 = hgt, x1 = 0, y1 = 0;
    const float* m = place;
    for (int i = 0; i < 8; ++i) {
        const float* c = &corners[3 * i];
        const double p[3] = {m[0] * c[0] + m[4] * c[1] + m[8] * c[2] + m[12], m[1] * c[0] + m[5] * c[1] + m[9] * c[2] + m[13],
                             m[2] * c[0] + m[6] * c[1] + m[10] * c[2] + m[14]};
        GLdouble sx, sy, sz;
        if (gluProject(p[0], p[1], p[2], mv, pr, vp, &sx, &sy, &sz) != GL_TRUE || sz <= 0.0 || sz >= 1.0)
            return {0, 0, 0, 0};
        x0 = std::min(x0, sx), x1 = std::max(x1, sx);
        y0 = std::min(y0, hgt - sy), y1 = std::max(y1, hgt - sy);
    }
    return {std::max(0, (int)x0), std::max(0, (int)y0), std::min(w, (int)std::ceil(x1)), std::min(hgt, (int)std::ceil(y1))};
}

// The helicopter hull's bounding box as the game camera puts it on the screen.
Box HullOnScreen()
{
    VehicleInstance* h = Heli();
    if (!h || !h->hullBody || !h->hullBody->body || !gApplyCameraViewSeam)
        return {0, 0, 0, 0};
    const int w = gScreenWidth, hgt = gScreenHeight;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(gViewProjection.fieldOfView, (double)w / hgt, gViewProjection.nearPlane, gViewProjection.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gApplyCameraViewSeam();
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, h->hullBody->body);
    const Box box = ModelOnScreen(&h->hullModel, m.m, w, hgt);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return box;
}

// The menu helicopter's hull as the backdrop's view puts it on the screen.
Box MenuHullOnScreen()
{
    const int w = gScreenWidth, hgt = gScreenHeight;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(65.0, (double)w / hgt, 0.01, 500.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ApplyMenuHelicopterTransform();
    const Box box = ModelOnScreen(&gMenuHeliDef.hullModel, identity, w, hgt);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return box;
}

// The backdrop drawn n times as the front-end screens draw it, at a frame
// factor so small that the helicopter stands still and the trail, weighing
// half, settles on the picture; then the window read back.
std::vector<uint8_t> Backdrop(int n)
{
    vektest::DrawMenuBackdropFrames(n, 0.01f);
    return steppedflight::ReadFrame();
}

// The variance of the Laplacian of the picture's luminance inside the box
// (RGBA, top row first).
double Sharpness(const std::vector<uint8_t>& rgba, int w, const Box& b)
{
    auto lum = [&](int x, int y) {
        const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    };
    double sum = 0.0, sq = 0.0;
    long n = 0;
    for (int y = b.y0 + 1; y < b.y1 - 1; ++y)
        for (int x = b.x0 + 1; x < b.x1 - 1; ++x) {
            const double l = lum(x - 1, y) + lum(x + 1, y) + lum(x, y - 1) + lum(x, y + 1) - 4.0 * lum(x, y);
            sum += l;
            sq += l * l;
            ++n;
        }
    if (n == 0)
        return 0.0;
    const double mean = sum / n;
    return sq / n - mean * mean;
}

void Shot(const std::string& name, const std::vector<uint8_t>& frame)
{
    if (const char* dir = getenv("VEK_FOCUS_SHOTS"))
        contentgen::WritePng(std::string(dir) + "/" + name + ".png", frame.data(), gScreenWidth, gScreenHeight, false);
}

struct Part {
    const char* name;
    Box box;
};

// Each part of the picture keeps at least 80 % of its sharpness in `given`
// against `plain`.
void ExpectSharp(const std::vector<uint8_t>& plain, const std::vector<uint8_t>& given, std::initializer_list<Part> parts)
{
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        if (part.box.Empty())
            continue;
        const double without = Sharpness(plain, gScreenWidth, part.box), with = Sharpness(given, gScreenWidth, part.box);
        ASSERT_GT(without, 1.0) << "the part has detail to lose";
        printf("%s keeps %.0f %% of its sharpness\n", part.name, 100.0 * with / without);
        EXPECT_GE(with / without, 0.8) << "sharpness " << with << " against " << without << " without the effects, box "
                                       << part.box.x0 << "," << part.box.y0 << " - " << part.box.x1 << "," << part.box.y1;
    }
}

// The day-time angle of a bright early afternoon, the pictures' light.
const double kEarlyAfternoon = 181.0;

// The picture a few frames after the two effects are set as given, the game
// paused (the frame draws, the world stands): both pictures show one moment,
// and what differs between them is what the effects did.
std::vector<uint8_t> FrameWith(uint8_t depthOfField, uint8_t motionBlur)
{
    gDepthOfField = depthOfField;
    gMotionBlur = motionBlur;
    gPaused = 1;
    Frames(3);
    gPaused = 0;
    return steppedflight::ReadFrame();
}

TEST(FocusProgram, TheHelicoptersAndThePadStaySharpAtTheDefaultSettings)
{
    vektest::TempDir home;
    SetDefaultSettings();
    gScreenWidth = 480;
    gScreenHeight = 270;
    if (const char* size = std::getenv("VEK_STEPPED_SIZE"))
        std::sscanf(size, "%dx%d", &gScreenWidth, &gScreenHeight);
    gWindowMode = 0;
    const uint8_t dof = gDepthOfField, blur = gMotionBlur;
    ASSERT_EQ(dof, 1) << "depth of field is on for a new player";
    ASSERT_EQ(blur, 1) << "motion blur is on for a new player";
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), vektest::RunDir(), &why))
        << why << "\n"
        << vektest::ReadText(home.path() + "/RFL/debug.txt");

    // The menu's backdrop: the helicopter on its stand against the same
    // picture composited without the soft-focus program.
    {
        const Box stand = MenuHullOnScreen();
        ASSERT_FALSE(stand.Empty()) << "the menu helicopter is on the screen";
        const std::vector<uint8_t> given = Backdrop(12);
        const uint32_t program = gBokmenuProgram;
        gBokmenuProgram = 0;
        const std::vector<uint8_t> plain = Backdrop(12);
        gBokmenuProgram = program;
        Shot("menu_backdrop_plain", plain);
        Shot("menu_backdrop_default", given);
        ExpectSharp(plain, given, {{"menu helicopter", stand}});
    }

    srand(1);
    StartFlight();
    steppedflight::StartSteppedClock();
    Frames(25);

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
    // The helicopter settles on its skids and the camera behind it comes to
    // rest, in the light of an early afternoon.
    for (int i = 0; i < 40; ++i) {
        gStartPoint[0] = kEarlyAfternoon;
        steppedflight::StepFrame();
    }

    // The chase camera behind the helicopter, the orbit camera above it and
    // the cockpit. Outside, the helicopter and the pad at its distance, left
    // and right of it (below the rotor, above the map and the instruments in
    // the lower corners); inside, the world seen through the glass.
    struct View {
        const char* name;
        SDL_Scancode key;
        int32_t mode;
    };
    const int w = gScreenWidth, h = gScreenHeight;
    for (const View& v : {View{"chase", SDL_SCANCODE_F2, 0}, View{"orbit", SDL_SCANCODE_F3, 1},
                          View{"cockpit", SDL_SCANCODE_F4, 2}}) {
        SCOPED_TRACE(v.name);
        Key(v.key, true);
        steppedflight::StepFrame();
        Key(v.key, false);
        Frames(6);
        ASSERT_EQ(gPlayerMode, v.mode);
        const std::vector<uint8_t> plain = FrameWith(0, 0);
        const std::vector<uint8_t> given = FrameWith(dof, blur);
        Shot(std::string(v.name) + "_pad_plain", plain);
        Shot(std::string(v.name) + "_pad_default", given);
        if (v.mode == 2) {
            ExpectSharp(plain, given, {{"view through the glass", {w / 4, h / 6, 3 * w / 4, h / 2}}});
            continue;
        }
        const Box hull = HullOnScreen();
        ASSERT_FALSE(hull.Empty()) << hull.x0 << " " << hull.y0 << " " << hull.x1 << " " << hull.y1;
        const int top = (3 * hull.y0 + hull.y1) / 4, bottom = std::min(hull.y1, 7 * h / 10);
        const Box left = {w / 10, top, hull.x0, bottom}, right = {hull.x1, top, w - w / 10, bottom};
        ExpectSharp(plain, given, {{"helicopter", hull}, {"pad on its left", left}, {"pad on its right", right}});
    }

    gGameLoopSeams.clockMs = nullptr;
    VEK_SetExitHook([](int) {});
    ShutdownGame();
    VEK_SetExitHook(nullptr);
}

}  // namespace
