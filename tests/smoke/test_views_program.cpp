// The views of the real program in the test process, on the generated
// content, with the keyboard as the X server delivers it: on foot the look
// keys of the bindings turn and tilt the view both ways and Space jumps
// without touching the flight's precision mode; the in-game menu, through
// its options page and back, leaves the pilot looking where he looked; in
// the helicopter Space is the precision mode and jumps nothing, and leaving
// the cockpit view takes its name off the screen.
#include "active_vehicle.h"
#include "camera_state.h"
#include "flight_start.h"
#include "frame_view.h"
#include "game_camera.h"
#include "heli_controls.h"
#include "menu.h"
#include "menu_click.h"
#include "mission_block.h"
#include "player_state.h"
#include "program_start.h"
#include "settings.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "text_tables.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "walk_to.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

void Frame() { steppedflight::StepFrame(); }
void Frames(int n) { steppedflight::Repeat(n, Frame); }
template <typename Done>
bool Until(Done done, int limit) { return steppedflight::FlyUntil(done, limit, Frame); }

VehicleInstance* Heli() { return gVehicleInstances && gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr; }

// Keys pressed on the X server, so that they reach the program through its
// own key table as a person's do.
class XKeys {
public:
    XKeys() : display_(XOpenDisplay(nullptr))
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (display_ && SDL_GetWindowWMInfo(VEK_WIN_HWND, &info)) {
            XSetInputFocus(display_, info.info.x11.window, RevertToParent, CurrentTime);
            XSync(display_, False);
        }
    }
    ~XKeys()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    void Key(KeySym key, bool down)
    {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down ? True : False, 0);
        XSync(display_, False);
    }
    // Held for `frames` frames, then let go for one.
    void Hold(KeySym key, int frames)
    {
        Key(key, true);
        Frames(frames);
        Key(key, false);
        Frame();
    }

private:
    Display* display_;
};

// The in-game menu, as a player goes through it: the options page by a click
// on its row, Esc back to the main page, Esc back to the flight. The clock
// runs on while the menu shows.
int sMenuFrames = 0;
bool sMenuSawOptions = false;
bool ThroughTheOptionsAndBack()
{
    ++sMenuFrames;
    steppedflight::TheClock().ticks += 2;
    const int f = sMenuFrames;
    int x = 0, y = 0;
    if (f == 2)
        steppedflight::Key(SDL_SCANCODE_ESCAPE, false);
    if (f == 6) {
        vektest::MenuRowPoint(gScreenWidth, gScreenHeight, 4, &x, &y);
        vektest::PushMotion(x, y);
    }
    if (f == 10)
        vektest::PushButton(SDL_BUTTON_LEFT, true);
    if (f == 14)
        vektest::PushButton(SDL_BUTTON_LEFT, false);
    if (f == 30 || f == 50)
        steppedflight::Key(SDL_SCANCODE_ESCAPE, true);
    if (f == 34 || f == 54)
        steppedflight::Key(SDL_SCANCODE_ESCAPE, false);
    // The options page alone brings the hint line in.
    if (f > 14 && f < 30)
        sMenuSawOptions = sMenuSawOptions || gMenuHintAlpha > 0.0f;
    return f > 300;
}

TEST(ViewsProgram, LookKeysMenuRoundTripSpaceInEachModeAndTheCockpitLabel)
{
    vektest::TempDir home;
    steppedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), vektest::RunDir(), &why))
        << why << "\n" << vektest::ReadText(home.path() + "/RFL/debug.txt");
    ASSERT_TRUE(steppedflight::StartSteppedMission(1, 1)) << "the first flight";
    XKeys keys;
    ASSERT_TRUE(keys.ok());
    Frames(3);
    keys.Hold(XK_Return, 1);
    ASSERT_TRUE(Until([] { return !gIntroCamera; }, 400)) << "the opening camera ends at a key";
    Frames(5);
    ASSERT_EQ(gPlayerOnFoot, 1);

    // The walking look keys, as bound: numpad 4 and 6 turn left and right,
    // numpad 8 and 5 tilt up and down.
    struct Look {
        KeySym key;
        const char* what;
        int turn;  // -1 left, +1 right, 0 none
        int tilt;  // -1 up, +1 down, 0 none
    } looks[] = {{XK_KP_4, "numpad 4", -1, 0}, {XK_KP_6, "numpad 6", 1, 0},  {XK_KP_Left, "numpad 4 (no Num Lock)", -1, 0},
                 {XK_KP_Right, "numpad 6 (no Num Lock)", 1, 0}, {XK_KP_8, "numpad 8", 0, -1}, {XK_KP_5, "numpad 5", 0, 1}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.what);
        gLookPitch = gCamera.pitch = 10.0f;
        const float heading = gLookHeading, pitch = gLookPitch;
        keys.Hold(l.key, 2);
        const float turned = vektest::HeadingChange(heading, gLookHeading), tilted = vektest::HeadingChange(pitch, gLookPitch);
        EXPECT_EQ(turned > 5.0f ? 1 : turned < -5.0f ? -1 : 0, l.turn) << turned << " degrees";
        EXPECT_EQ(tilted > 5.0f ? 1 : tilted < -5.0f ? -1 : 0, l.tilt) << tilted << " degrees";
        EXPECT_NEAR(gCamera.heading, gLookHeading, 0.01f) << "the view turns with the look";
    }
    gLookPitch = 10.0f;
    Frames(2);

    // Space on foot jumps; the flight's precision mode stays as it was.
    btRigidBody* walker = gPlayerBody->body;
    const float groundY = walker->getWorldTransform().getOrigin().y();
    float top = groundY;
    keys.Key(XK_space, true);
    for (int i = 0; i < 6; ++i) {
        Frame();
        top = std::fmax(top, walker->getWorldTransform().getOrigin().y());
    }
    keys.Key(XK_space, false);
    Frames(15);
    EXPECT_GT(top, groundY + 0.3f) << "a jump";
    EXPECT_EQ(gZoomView, 0) << "no precision mode on foot";
    EXPECT_EQ(gTargetFieldOfView, 60.0f);

    // The in-game menu, through the options and back: the pilot still looks
    // where he looked (it used to face him north, turned round on the pad).
    gCamera.heading = 213.0f;
    Frames(2);
    const float heading = gLookHeading, pitch = gLookPitch;
    ASSERT_NEAR(heading, 213.0f, 0.01f);
    gMenuHintAlpha = 0.0f;
    gMenuQuitRequestSeam = ThroughTheOptionsAndBack;
    steppedflight::Key(SDL_SCANCODE_ESCAPE, true);
    Frames(2);
    gMenuQuitRequestSeam = nullptr;
    EXPECT_GT(sMenuFrames, 50) << "the menu ran until the second Esc";
    EXPECT_LT(sMenuFrames, 300) << "and closed on it";
    EXPECT_TRUE(sMenuSawOptions) << "the options page was open";
    Frames(5);
    EXPECT_NEAR(gLookHeading, heading, 0.01f);
    EXPECT_NEAR(gCamera.heading, heading, 0.01f);
    EXPECT_NEAR(gLookPitch, pitch, 0.01f);
    EXPECT_EQ(gPlayerOnFoot, 1);

    // Aboard with the engine running: Space toggles the precision mode and
    // jumps nothing (there is no walker to jump).
    float x = 0, z = 0;
    ASSERT_TRUE(vektest::HeliDoorPoint(Heli(), &x, &z));
    ASSERT_TRUE(vektest::WalkTo(x, z, 0.5f, 2.5f, 300, [](bool down) { steppedflight::Key(SDL_SCANCODE_W, down); },
                                Frame));
    keys.Hold(XK_e, 1);
    ASSERT_TRUE(Until([] { return gControlledHeli == 0 && !gPlayerOnFoot; }, 200)) << "aboard";
    keys.Hold(XK_r, 1);
    ASSERT_TRUE(Until([] { return gActiveHeli && gActiveHeli->engineOn && gActiveHeli->rotorSpeed >= 20.0f; }, 300))
        << "the engine runs";
    gHeliToggleEnabled = 1;
    keys.Hold(XK_space, 1);
    EXPECT_EQ(gZoomView, 1) << "precision mode on";
    EXPECT_EQ(gTargetFieldOfView, 45.0f);
    EXPECT_EQ(gPlayerBody, nullptr) << "no walker";
    keys.Hold(XK_space, 1);
    EXPECT_EQ(gZoomView, 0) << "and off again";

    // The cockpit view names itself; F2 and F3 leave it and take the name away.
    auto shown = [](const char* text) {
        for (const HudMessage& m : gHudMessages)
            if (std::strncmp(m.text, text, std::strlen(text)) == 0)
                return true;
        return false;
    };
    for (KeySym leave : {XK_F2, XK_F3}) {
        keys.Hold(XK_F4, 1);
        EXPECT_EQ(gPlayerMode, 2);
        EXPECT_TRUE(shown("Cockpit view"));
        keys.Hold(leave, 1);
        EXPECT_NE(gPlayerMode, 2);
        EXPECT_FALSE(shown("Cockpit view")) << XKeysymToString(leave);
    }
}

}  // namespace
