// The menu's pages as pure steps: injected input and frame factor, a
// recording sound layer and a temporary user folder for "ini.gam" and
// "keys.txt".
#include "contentgen.h"
#include "input_manager.h"
#include "key_latches.h"
#include "language.h"
#include "log.h"
#include "menu.h"
#include "mission_block.h"
#include "music_cues.h"
#include "panel_boxes.h"
#include "profile.h"
#include "settings.h"
#include "sound_recorder.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using menutest::SoundRecorder;
using namespace vektest;

namespace {

// Holds the last level handed to the shadow seam; SetUp and each option case set it to -100 first,
// so that value afterwards means the seam was not called.
int32_t sShadowApplied;
void RecordShadow(int32_t level) { sShadowApplied = level; }

// Each test gets a fresh temporary user folder with an RFL/0 profile folder, XDG_DATA_HOME pointed
// at it, a recording sound layer and a menu state opened on the front end's main page at 1280x720;
// xdg is built from dir.path(), so dir must stay declared above it.
class MenuPages : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv xdg{"XDG_DATA_HOME", dir.path()};
    SoundRecorder sound;
    MenuState state;

    void SetUp() override
    {
        // Saves land in the temporary folder: keys.txt under RFL/0 for profile 0, ini.gam directly
        // under RFL, as Keys() and Ini() read them.
        gUserFolder = dir.path();
        MakeDirs(dir.file("RFL/0"));
        gProfile = 0;
        gScreenWidth = 1280;
        gScreenHeight = 720;
        SetDefaultSettings();
        // Three display modes, so the display row's index runs 0 to 2, with 1920/1080 at index 2,
        // as the option cases and IniGamBytesAfterChanges expect.
        gDisplayModeCount = 3;
        const int32_t widths[3] = {1024, 1280, 1920}, heights[3] = {768, 720, 1080};
        for (int i = 0; i < 3; ++i) {
            gDisplayModeWidths[i] = widths[i];
            gDisplayModeHeights[i] = heights[i];
        }
        // Three binding columns (keyboard, joystick, pad) filled with the defaults, so tests can
        // tell a new binding from the untouched default in each column.
        gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 3);
        for (int a = 0; a < INPUT_ACTION_COUNT; ++a) {
            VEK_SetActionBinding(gInputManager, a, 0, kDefaultKeyBindings[a]);
            VEK_SetActionBinding(gInputManager, a, 1, kDefaultJoystickBindings[a]);
            VEK_SetActionBinding(gInputManager, a, 2, kDefaultPadBindings[a]);
        }
        // No pad and keyboard mode by default;
        // ControllerModeWithoutAPadBindsNothingAndShowsNoNames switches the mode itself.
        gControllerMode = 0;
        gPad = nullptr;
        gControllerPresent = 0;
        // Known texts make captions predictable: text n reads back as "T<n>", label n as "W<n>"
        // and action name n as "K<n>"; the expected captions show the trailing line breaks
        // dropped, e.g. longText "T0\r\n" gives the caption "T0".
        for (int n = 0; n < MENU_TEXT_COUNT; ++n) {
            snprintf(gMenuTexts[n].longText, MENU_LONG_TEXT_SIZE, "T%d\r\n", n);
            snprintf(gMenuTexts[n].label, MENU_LABEL_SIZE, "W%d\n", n);
            snprintf(gMenuTexts[n].actionName, MENU_ACTION_NAME_SIZE, "K%d", n);
        }
        // Cleared so no Enter, Esc or arrow from an earlier test or case counts as still held,
        // which would swallow the next press.
        gEnterLatch = gEscLatch = gMenuLeftLatch = gMenuRightLatch = 0;
        memset(gBindWait, 0, sizeof gBindWait);
        gMission.returnToMenu = 0;
        gLastFlightWasMission = 0;
        gFlightMusicOn = 0;
        gMenuMusicPlaying = 0;
        gApplyShadowQualitySeam = RecordShadow;
        sShadowApplied = -100;
        // Opening the state also fills state.outlines, which At() reads to place the cursor.
        OpenMenuState(&state, false, 1280, 720);
    }
    void TearDown() override
    {
        // Undoes SetUp's allocations, since MainPageActivations and the arrow test run TearDown
        // and SetUp again for each case on the same fixture.
        gApplyShadowQualitySeam = nullptr;
        VEK_DestroyActionMap(gInputManager);
        delete gInputManager;
        gInputManager = nullptr;
    }

    // The cursor in the middle of a row's outline at window x.
    MenuInput At(int32_t row, int32_t x = 300) const
    {
        // Corners 0 and 1 lie on the top edge and 3 and 2 on the bottom; t is x's fraction of the
        // way from x[0] to x[1]. Both edges are interpolated at t and their midpoint taken, e.g.
        // at x == x[0] the result is (y[0] + y[3]) / 2, truncated to an int.
        const MenuRowOutline& o = state.outlines[row];
        const float t = (x - o.x[0]) / (o.x[1] - o.x[0]);
        const float top = o.y[0] + t * (o.y[1] - o.y[0]);
        const float bottom = o.y[3] + t * (o.y[2] - o.y[3]);
        MenuInput in;
        in.mouseX = x;
        in.mouseY = (int32_t)((top + bottom) / 2);
        return in;
    }
    // Every step uses a frame factor of 1, so swing and hint amounts are per-frame values.
    MenuOutcome Step(const MenuInput& in) { return StepMenuFrame(&state, in, 1.0f); }
    // Hover first, then the recorder starts afresh and the key goes down.
    MenuOutcome Press(MenuInput in, bool MenuInput::*key)
    {
        Step(in);
        sound.Clear();
        in.*key = true;
        return Step(in);
    }
    // Press takes its input by value, so the caller's copy still has the key up and stepping it
    // releases the key.
    MenuOutcome Release(MenuInput in) { return Step(in); }
    // Hover, press, release; the outcome is the press frame's, while the recorder keeps both the
    // press and release frames' sounds.
    MenuOutcome Click(MenuInput in)
    {
        Step(in);
        sound.Clear();
        in.mouseDown = true;
        const MenuOutcome o = Step(in);
        in.mouseDown = false;
        Step(in);
        return o;
    }
    // Left (-1) or Right (+1) on a row: whether the hit sound played.
    bool Arrow(int32_t row, int32_t direction)
    {
        // A change of value is told apart from an arrow at its end by exactly one "play fx11" in
        // the press frame.
        MenuInput in = At(row);
        Press(in, direction < 0 ? &MenuInput::leftDown : &MenuInput::rightDown);
        const bool hit = sound.Count("play fx11") == 1;
        Release(in);
        return hit;
    }
    std::string Caption(int32_t row)
    {
        // Only the text is wanted here; the waiting flag is read in
        // BindingWaitsForTheReleaseThenBindsOnce.
        bool waiting = false;
        return MenuRowCaption(state, row, &waiting);
    }
    // Tests take an empty result as the file not having been written.
    std::vector<uint8_t> Keys() { return ReadBytes(dir.file("RFL/0/keys.txt")); }
    std::vector<uint8_t> Ini() { return ReadBytes(dir.file("RFL/ini.gam")); }
};

// Copied with memcpy because the fields sit at unaligned offsets such as 11 and 15, and read in
// host byte order; fewer than four bytes left gives 0, e.g. size 4 and at 1 means 5 > 4 and
// returns 0, so a short file fails the comparison instead of reading past its end.
int32_t I32At(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v = 0;
    if (at + 4 <= b.size())
        memcpy(&v, &b[at], 4);
    return v;
}

// Same bounds rule as I32At, for a float field.
float F32At(const std::vector<uint8_t>& b, size_t at)
{
    float v = 0;
    if (at + 4 <= b.size())
        memcpy(&v, &b[at], 4);
    return v;
}

// Each case names the in-game flag, the row and cursor x, how it is acted on, whether the
// preflight flag is raised instead, and the outcome, page and sounds that must follow.
TEST_F(MenuPages, MainPageActivations)
{
    enum How { ENTER, CLICK, ESC };
    const struct {
        bool inGame;
        int32_t row, x;
        How how;
        bool autoPreflight;
        MenuOutcome outcome;
        int32_t page;
        std::vector<std::string> sounds;
    } cases[] = {
        {false, 3, 300, ENTER, false, MENU_START_FLIGHT, 1, {"play fx11"}},
        {false, 3, 300, CLICK, false, MENU_START_FLIGHT, 1, {"play fx11"}},
        {false, 2, 300, ENTER, false, MENU_GO_ON, 1, {}},  // no resume row in the front end
        {true, 2, 300, ENTER, false, MENU_RESUME, 1, {"play fx11"}},
        {true, 2, 300, CLICK, false, MENU_RESUME, 1, {"play fx11"}},
        {true, 9, 300, ESC, false, MENU_RESUME, 1, {}},
        {false, 9, 300, ESC, false, MENU_GO_ON, 1, {}},
        {false, 4, 300, ENTER, false, MENU_GO_ON, 0, {"play fx11", "play fx10"}},
        {false, 7, 300, CLICK, false, MENU_GO_ON, 2, {"play fx11", "play fx10"}},
        {false, 8, 300, ENTER, false, MENU_OPEN_PROFILES, 1, {"play fx11"}},
        {false, 9, 300, ENTER, false, MENU_OPEN_LANGUAGE, 1, {"play fx11"}},
        {false, 11, 300, ENTER, false, MENU_OPEN_CREDITS, 1, {"play fx11"}},
        {false, 13, 300, ENTER, false, MENU_QUIT_GAME, 1, {"play fx11"}},
        {false, 6, 300, ENTER, false, MENU_GO_ON, 1, {}},      // the controller row acts on its arrows only
        {false, 4, 1000, ENTER, false, MENU_GO_ON, 1, {}},     // outside the row band
        {false, 4, 800, CLICK, false, MENU_GO_ON, 1, {}},      // a button row right of its label
        {false, 13, 300, ENTER, true, MENU_START_FLIGHT, 1, {"play fx11"}},
        {true, 2, 300, ENTER, true, MENU_RESUME, 1, {"play fx11"}},  // back to the flight wins
    };
    // Every case starts from a freshly set-up fixture, then reopens the state with its own in-game
    // flag.
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        OpenMenuState(&state, c.inGame, 1280, 720);
        MenuInput in = At(c.row, c.x);
        // The hover frame comes first, so only the frame after it acts.
        Step(in);
        MenuOutcome outcome;
        // With the preflight flag raised, the very next frame gives the outcome without any key: a
        // flight start in the front end, a resume in the game.
        if (c.autoPreflight) {
            // The flag acts on the next frame, whatever the cursor hovers.
            sound.Clear();
            gMission.returnToMenu = 1;
            outcome = Step(in);
        } else if (c.how == CLICK)
            outcome = Click(in);
        else
            outcome = Press(in, c.how == ENTER ? &MenuInput::enterDown : &MenuInput::escDown);
        const std::string name = std::string(c.inGame ? "in game" : "front end") + " row " + std::to_string(c.row) +
                                 " x " + std::to_string(c.x) + " how " + std::to_string(c.how);
        EXPECT_EQ(outcome, c.outcome) << name;
        EXPECT_EQ(state.page, c.page) << name;
        // Clicks are left out of the sound check because the recorder also keeps the release
        // frame's sounds.
        if (c.how != CLICK)
            EXPECT_EQ(sound.Words(), c.sounds) << name;
        // Starting a flight must clear the preflight flag, or the next menu would start one again
        // at once.
        if (outcome == MENU_START_FLIGHT)
            EXPECT_EQ(gMission.returnToMenu, 0) << name;
    }
}

TEST_F(MenuPages, TheEscThatOpenedTheInGameMenuDoesNotCloseIt)
{
    // The latch already set while Esc is held keeps Esc inert for two frames; only after the key
    // goes up and down again does it resume the flight.
    OpenMenuState(&state, true, 1280, 720);
    gEscLatch = 1;  // set by the flight's Esc that opened the menu
    MenuInput in = At(9);
    in.escDown = true;
    EXPECT_EQ(Step(in), MENU_GO_ON);
    EXPECT_EQ(Step(in), MENU_GO_ON);
    in.escDown = false;
    EXPECT_EQ(Step(in), MENU_GO_ON);
    in.escDown = true;
    EXPECT_EQ(Step(in), MENU_RESUME);
}

TEST_F(MenuPages, AButtonHeldFromTheFlightClicksNothingUntilLetGo)
{
    // The left pedal held as Esc opens the in-game menu, the cursor over
    // "Back to the flight".
    OpenMenuState(&state, true, 1280, 720, true);
    MenuInput in = At(2);
    in.mouseDown = true;
    EXPECT_EQ(Step(in), MENU_GO_ON);
    EXPECT_EQ(Step(in), MENU_GO_ON);
    EXPECT_EQ(Click(At(2)), MENU_RESUME) << "a fresh click acts";
}

TEST_F(MenuPages, AfterTheProfileScreenTheMenuHasNoResumeRow)
{
    // In the game, row 2 is the resume row and row 3's caption follows gLastFlightWasMission (T27
    // or T34); finishing the profile screen with 1 returns false and drops the in-game state,
    // leaving row 2 empty and unselectable and Esc doing nothing.
    OpenMenuState(&state, true, 1280, 720);
    EXPECT_EQ(Caption(2), "T0");
    gLastFlightWasMission = 1;
    EXPECT_EQ(Caption(3), "T27");
    gLastFlightWasMission = 0;
    EXPECT_EQ(Caption(3), "T34");
    EXPECT_FALSE(FinishMenuScreen(&state, MENU_OPEN_PROFILES, 1));
    EXPECT_FALSE(state.inGame);
    EXPECT_EQ(Caption(2), "");
    EXPECT_EQ(Caption(3), "T1");
    Step(At(2));
    EXPECT_EQ(state.item, -1);
    EXPECT_EQ(Press(At(2), &MenuInput::escDown), MENU_GO_ON);
    // The language and credits screens keep the in-game menu.
    OpenMenuState(&state, true, 1280, 720);
    EXPECT_FALSE(FinishMenuScreen(&state, MENU_OPEN_CREDITS, 1));
    EXPECT_TRUE(state.inGame);
    // The profile screen's 10 quits and stops the tune.
    gMenuMusicPlaying = 1;
    sound.Clear();
    EXPECT_TRUE(FinishMenuScreen(&state, MENU_OPEN_PROFILES, 10));
    EXPECT_EQ(sound.Words(), (std::vector<std::string>{"play fx11", "stop m0"}));
    EXPECT_EQ(gMenuMusicPlaying, 0);
}

TEST_F(MenuPages, OpeningAndResumingSounds)
{
    // With flight music on and track 3 playing, opening the menu makes 20 calls, stopping m3 and
    // pausing fx22 first and ending with m0 and fx10; resuming makes 19, stopping m0 first and
    // ending by resuming fx33 and playing m3 again.
    gFlightMusicOn = 1;
    gMusicTrack = 3;
    OpenMenuSounds();
    std::vector<std::string> words = sound.Words();
    ASSERT_EQ(words.size(), 20u);
    EXPECT_EQ(words[0], "stop m3");
    EXPECT_EQ(words[1], "pause fx22");
    EXPECT_EQ(words[18], "play m0");
    EXPECT_EQ(words[19], "play fx10");
    sound.Clear();
    ResumeFlightSounds();
    words = sound.Words();
    ASSERT_EQ(words.size(), 19u);
    EXPECT_EQ(words[0], "stop m0");
    EXPECT_EQ(words[17], "resume fx33");
    EXPECT_EQ(words[18], "play m3");
}

TEST_F(MenuPages, HoverSounds)
{
    // fx9 plays once each time the hover moves to a new place: row 4, then row 6 at x 300, 800 and
    // 900 each add one, while the same place twice adds none.
    Step(At(4));
    EXPECT_EQ(sound.Count("play fx9"), 1);  // a new item
    Step(At(4));
    EXPECT_EQ(sound.Count("play fx9"), 1);
    Step(At(6, 300));
    EXPECT_EQ(sound.Count("play fx9"), 2);
    Step(At(6, 800));  // label to arrow of an option row: same item, one sound
    EXPECT_EQ(sound.Count("play fx9"), 3);
    Step(At(6, 900));
    EXPECT_EQ(sound.Count("play fx9"), 4);
    // At x 800 a button row has no item, so the hover is cleared and stays silent.
    Step(At(4, 800));  // a button row right of its label: no item, no sound
    EXPECT_EQ(state.item, -1);
    EXPECT_EQ(sound.Count("play fx9"), 4);
}

TEST_F(MenuPages, ControllerModeRowAtBothEnds)
{
    // The mode row has two values: at mode 0 only the right arrow shows, and left there changes
    // nothing, plays no sound and writes no keys.txt.
    EXPECT_EQ(Caption(6), "T24 >");
    EXPECT_FALSE(Arrow(6, -1));
    EXPECT_EQ(gControllerMode, 0);
    EXPECT_TRUE(Keys().empty());  // nothing saved
    EXPECT_TRUE(Arrow(6, +1));
    EXPECT_EQ(gControllerMode, 1);
    EXPECT_EQ(Caption(6), "< T25");
    // A change saves keys.txt at its full size, with the mode as an int at byte 15.
    ASSERT_EQ(Keys().size(), (size_t)KEYBINDS_FILE_SIZE);
    EXPECT_EQ(I32At(Keys(), 15), 1);
    EXPECT_FALSE(Arrow(6, +1));
    // A click on the left arrow changes the mode without activating anything.
    EXPECT_EQ(Click(At(6, 800)), MENU_GO_ON);
    EXPECT_EQ(gControllerMode, 0);
    EXPECT_EQ(I32At(Keys(), 15), 0);
}

// One arrow press on a row of a page: setup puts the value in place, value() checks the result,
// sound says whether fx11 plays and caption is the row's text afterwards.
struct OptionCase {
    int32_t page, row;
    std::function<void()> setup;
    int32_t direction;
    std::function<bool()> value;
    bool sound;
    const char* caption;
};

TEST_F(MenuPages, OptionRowsAtBothEnds)
{
    // Values move in steps and stop at their ends without a sound, e.g. volume 0.5 right gives
    // about 0.6 and "T17 < 6 >", 0.04 left goes to 0, post effects 0 left gives -1 and right gives
    // 8, draw range 200 left sets both ranges to 100.
    const OptionCase cases[] = {
        {0, 0, [] { gSoundVolume = 0.0f; }, -1, [] { return gSoundVolume == 0.0f; }, false, "T17 0 >"},
        {0, 0, [] { gSoundVolume = 0.04f; }, -1, [] { return gSoundVolume == 0.0f; }, true, "T17 0 >"},
        {0, 0, [] { gSoundVolume = 1.0f; }, 1, [] { return gSoundVolume == 1.0f; }, false, "T17 < 10"},
        {0, 0, [] { gSoundVolume = 0.5f; }, 1, [] { return gSoundVolume > 0.59f && gSoundVolume < 0.61f; }, true, "T17 < 6 >"},
        {0, 1, [] { gMusicVolume = 0.0f; }, 1, [] { return gMusicVolume > 0.09f; }, true, "T20 < 1 >"},
        {0, 2, [] { gShadowLevel = 0; }, -1, [] { return gShadowLevel == 0 && sShadowApplied == 0; }, false, "T19 W1>"},
        {0, 2, [] { gShadowLevel = 1; }, 1, [] { return gShadowLevel == 2 && sShadowApplied == 2; }, true, "T19 < W6"},
        {0, 2, [] { gShadowLevel = 2; }, 1, [] { return gShadowLevel == 2 && sShadowApplied == 2; }, false, "T19 < W6"},
        {0, 3, [] { gDepthOfField = 1; }, 1, [] { return gDepthOfField == 1; }, false, "T21 < W0"},
        {0, 3, [] { gDepthOfField = 1; }, -1, [] { return gDepthOfField == 0; }, true, "T21 W1 >"},
        {0, 4, [] { gMotionBlur = 0; }, -1, [] { return gMotionBlur == 0; }, false, "T18 W1 >"},
        {0, 5, [] { gDisplayModeIndex = 0; }, -1, [] { return gDisplayModeIndex == 0; }, false, "T5 1024/768"},
        {0, 5, [] { gDisplayModeIndex = 1; }, 1, [] { return gDisplayModeIndex == 2; }, true, "T5 1920/1080"},
        {0, 5, [] { gDisplayModeIndex = 2; }, 1, [] { return gDisplayModeIndex == 2; }, false, "T5 1920/1080"},
        {0, 6, [] { gGraphicsLevel = 0; }, -1, [] { return gGraphicsLevel == 0; }, false, "T6 W4>"},
        {0, 6, [] { gGraphicsLevel = 2; }, 1, [] { return gGraphicsLevel == 2; }, false, "T6 < W6"},
        {0, 6, [] { gGraphicsLevel = 1; }, -1, [] { return gGraphicsLevel == 0; }, true, "T6 W4>"},
        {0, 7, [] { gAnisotropicFiltering = 0; }, 1, [] { return gAnisotropicFiltering == 1; }, true, "T7 < W0"},
        {0, 8, [] { gWindowMode = 0; }, -1, [] { return gWindowMode == 0; }, false, "T9 >"},
        {0, 8, [] { gWindowMode = 0; }, 1, [] { return gWindowMode == 1; }, true, "< T8 >"},
        {0, 8, [] { gWindowMode = 2; }, 1, [] { return gWindowMode == 2; }, false, "< T85"},
        {0, 8, [] { gWindowMode = 2; }, -1, [] { return gWindowMode == 1; }, true, "< T8 >"},
        {0, 9, [] { gPostEffectLevel = -1; }, -1, [] { return gPostEffectLevel == -1; }, false, "T10 W1 >"},
        {0, 9, [] { gPostEffectLevel = 0; }, -1, [] { return gPostEffectLevel == -1; }, true, "T10 W1 >"},
        {0, 9, [] { gPostEffectLevel = 0; }, 1, [] { return gPostEffectLevel == 8; }, true, "T10 < W6"},
        {0, 9, [] { gPostEffectLevel = 8; }, 1, [] { return gPostEffectLevel == 8; }, false, "T10 < W6"},
        {0, 9, [] { gPostEffectLevel = 8; }, -1, [] { return gPostEffectLevel == 0; }, true, "T10 < W5 >"},
        {0, 10, [] { gBloom = 1; }, -1, [] { return gBloom == 0; }, true, "T11 W1 >"},
        {0, 11, [] { gDrawRange = gTreeRange = 300; }, 1, [] { return gDrawRange == 300 && gTreeRange == 300; }, false, "T12 < W6"},
        {0, 11, [] { gDrawRange = 200; gTreeRange = 300; }, -1, [] { return gDrawRange == 100 && gTreeRange == 100; }, true, "T12 W4 >"},
        {0, 11, [] { gDrawRange = 100; gTreeRange = 7; }, -1, [] { return gDrawRange == 100 && gTreeRange == 7; }, false, "T12 W4 >"},
        {0, 11, [] { gDrawRange = 100; gTreeRange = 7; }, 1, [] { return gDrawRange == 200 && gTreeRange == 200; }, true, "T12 < W5 >"},
        {0, 12, [] { gControlSensitivity = 0; }, -1, [] { return gControlSensitivity == 0; }, false, "T14 0 >"},
        {0, 12, [] { gControlSensitivity = 10; }, 1, [] { return gControlSensitivity == 10; }, false, "T14 < 10"},
        {0, 12, [] { gControlSensitivity = 5; }, 1, [] { return gControlSensitivity == 6; }, true, "T14 < 6 >"},
        {0, 13, [] { gHeliToggleEnabled = 1; }, 1, [] { return gHeliToggleEnabled == 1; }, false, "T70 < T71"},
        {0, 13, [] { gHeliToggleEnabled = 1; }, -1, [] { return gHeliToggleEnabled == 0; }, true, "T70 T72 >"},
        {5, 0, [] { gInvertMouseY = 0; }, -1, [] { return gInvertMouseY == 0; }, false, "T15 W1 >"},
        {5, 0, [] { gInvertMouseY = 0; }, 1, [] { return gInvertMouseY == 1; }, true, "T15 < W0"},
        {5, 1, [] { gHeliControlMode = 0; }, -1, [] { return gHeliControlMode == 0; }, false, "T76 T78 >"},
        {5, 1, [] { gHeliControlMode = 1; }, 1, [] { return gHeliControlMode == 2; }, true, "T76 < T82"},
        {5, 1, [] { gHeliControlMode = 2; }, 1, [] { return gHeliControlMode == 2; }, false, "T76 < T82"},
        {5, 1, [] { gHeliControlMode = 2; }, -1, [] { return gHeliControlMode == 1; }, true, "T76 < T77 >"},
        {5, 2, [] { gPadDeadZone = 0.05f; }, -1, [] { return gPadDeadZone < 0.045f; }, true, "T83 < 4% >"},
        {5, 2, [] { gPadDeadZone = 0.004f; }, -1, [] { return gPadDeadZone == 0.004f; }, false, "T83   0% >"},
        {5, 2, [] { gPadDeadZone = 0.996f; }, 1, [] { return gPadDeadZone == 0.996f; }, false, "T83 < 100%"},
        {5, 3, [] { gDoublePressEnabled = 1; }, 1, [] { return gDoublePressEnabled == 1; }, false, "T84 < W0"},
    };
    // The page is set directly, and the shadow sentinel is reset so each case sees only its own
    // seam call.
    for (const OptionCase& c : cases) {
        state.page = c.page;
        c.setup();
        sShadowApplied = -100;
        const std::string name = "page " + std::to_string(c.page) + " row " + std::to_string(c.row) + " dir " +
                                 std::to_string(c.direction) + " -> " + c.caption;
        EXPECT_EQ(Arrow(c.row, c.direction), c.sound) << name;
        EXPECT_TRUE(c.value()) << name;
        EXPECT_EQ(Caption(c.row), c.caption) << name;
    }
}

// What a player sees decides which row an arrow belongs to: each option
// row's drawn arrows sit in its label's band, and clicks on them change that
// row's value and no other row's.
TEST_F(MenuPages, ArrowsSitBesideTheirLabelsAndAClickChangesThatRow)
{
    using namespace paneltest;
    // Every option row on the options page is tried from a fresh fixture, clicking the middle of
    // its left and then its right arrow field.
    int32_t optionRows = 0;
    for (int32_t row = 0; row < MENU_ROW_COUNT; ++row) {
        if (MenuRowKind(MENU_PAGE_OPTIONS, row) != MENU_ROW_OPTION)
            continue;
        ++optionRows;
        TearDown();
        SetUp();
        OpenMenuState(&state, false, 1280, 720);
        state.page = MENU_PAGE_OPTIONS;
        bool changed = false;
        // Left, then right: a two-value row at an end moves on one of them.
        for (int32_t half = 0; half < 2; ++half) {
            const std::string name = "row " + std::to_string(row) + (half == 0 ? " left" : " right");
            // The left field spans MENU_ARROWS_LEFT to MENU_ARROWS_MIDDLE and the right field
            // MENU_ARROWS_MIDDLE to MENU_BAR_RIGHT, both placed by the panel geometry at 1280x720.
            const ScreenBox box = half == 0 ? RowFieldBox(1280, 720, row, MENU_ARROWS_LEFT, MENU_ARROWS_MIDDLE)
                                            : RowFieldBox(1280, 720, row, MENU_ARROWS_MIDDLE, MENU_BAR_RIGHT);
            float top = 0.0f, bottom = 0.0f;
            LabelBand(state.outlines, 1280, 720, row, &top, &bottom);
            EXPECT_GT(box.midY(), top) << name;
            EXPECT_LT(box.midY(), bottom) << name;

            // All captions are taken before the click so that any row other than the clicked one
            // changing shows up.
            std::vector<std::string> before;
            for (int32_t r = 0; r < MENU_ROW_COUNT; ++r)
                before.push_back(Caption(r));
            MenuInput in;
            in.mouseX = (int32_t)box.midX();
            in.mouseY = (int32_t)box.midY();
            EXPECT_EQ(Click(in), MENU_GO_ON) << name;
            for (int32_t r = 0; r < MENU_ROW_COUNT; ++r)
                if (r == row)
                    changed = changed || Caption(r) != before[r];
                else
                    EXPECT_EQ(Caption(r), before[r]) << name << " changed row " << r;
        }
        // Over both clicks the row's own caption must have changed at least once; a row at one end
        // moves on only one side.
        EXPECT_TRUE(changed) << "row " << row;
    }
    // Guards against the loop passing with few option rows found.
    EXPECT_GE(optionRows, 10);
}

TEST_F(MenuPages, VolumeRowsSetEveryRecordEvenWithoutAChange)
{
    state.page = MENU_PAGE_OPTIONS;
    // Even with volume already at 0 and no change made, left sets all 34 effect records to 0;
    // right from music 0.3 sets all 9 music records near 0.4.
    gSoundVolume = 0.0f;
    Arrow(0, -1);
    int effects = 0;
    for (const auto& c : menutest::Calls())
        effects += c.op == "volume" && c.record >= gSoundEffects && c.record < gSoundEffects + 34 && c.value == 0.0f;
    EXPECT_EQ(effects, 34);
    gMusicVolume = 0.3f;
    sound.Clear();
    Arrow(1, 1);
    int music = 0;
    for (const auto& c : menutest::Calls())
        music += c.op == "volume" && c.record >= gMusic && c.record < gMusic + 9 && c.value > 0.39f && c.value < 0.41f;
    EXPECT_EQ(music, 9);
}

TEST_F(MenuPages, DeadZoneStopsWhereItsArrowGoes)
{
    // Starting at 0.05, left moves until the arrow stops playing fx11, five or six presses, ending
    // below 0.005 with no left arrow in the caption; right then runs up past 0.995 and the right
    // arrow goes; 200 caps each loop.
    state.page = MENU_PAGE_CONTROLLER;
    gPadDeadZone = 0.05f;
    int steps = 0;
    while (Arrow(2, -1) && steps < 200)
        ++steps;
    EXPECT_LT(gPadDeadZone, 0.005f);
    EXPECT_GE(steps, 5);
    EXPECT_LE(steps, 6);
    EXPECT_EQ(Caption(2).find('<'), std::string::npos);
    steps = 0;
    while (Arrow(2, 1) && steps < 200)
        ++steps;
    EXPECT_GT(gPadDeadZone, 0.995f);
    EXPECT_EQ(Caption(2).find('>'), std::string::npos);
}

TEST_F(MenuPages, EnterOnAnOptionRowChangesNothing)
{
    // Enter on an option row neither changes its value, turns the page nor makes a sound.
    state.page = MENU_PAGE_OPTIONS;
    gDepthOfField = 0;
    Press(At(3), &MenuInput::enterDown);
    EXPECT_EQ(gDepthOfField, 0);
    EXPECT_EQ(state.page, MENU_PAGE_OPTIONS);
    EXPECT_TRUE(sound.Words().empty());
}

TEST_F(MenuPages, PageTransitionsSwingSoundAndSave)
{
    // Each case deletes ini.gam and clears the latches and swing; after press and release the page
    // must be the target, the swing restarted above 20, fx10 and fx11 played once each and ini.gam
    // rewritten at full size. E.g. page 0 row 15 goes to page 5, and Esc on pages 0, 2, 3, 4 and 5
    // goes back to page 1.
    enum How { ENTER, ESC };
    const struct {
        int32_t page, row;
        How how;
        int32_t to;
    } cases[] = {
        {0, 15, ENTER, 5}, {0, 16, ENTER, 1}, {0, 4, ESC, 1}, {5, 15, ENTER, 0}, {5, 16, ENTER, 1},
        {5, 0, ESC, 1},    {2, 14, ENTER, 1}, {2, 15, ENTER, 3}, {2, 3, ESC, 1},  {3, 14, ENTER, 2},
        {3, 15, ENTER, 4}, {3, 0, ESC, 1},    {4, 14, ENTER, 3}, {4, 15, ENTER, 1}, {4, 2, ESC, 1},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir.file("RFL/ini.gam"));
        gEnterLatch = gEscLatch = 0;
        state.page = c.page;
        gMenuSwing[0] = 0.0f;
        Press(At(c.row), c.how == ENTER ? &MenuInput::enterDown : &MenuInput::escDown);
        Release(At(c.row));
        const std::string name = "page " + std::to_string(c.page) + " row " + std::to_string(c.row);
        EXPECT_EQ(state.page, c.to) << name;
        EXPECT_GT(gMenuSwing[0], 20.0f) << name;
        EXPECT_EQ(sound.Count("play fx10"), 1) << name;
        EXPECT_EQ(sound.Count("play fx11"), 1) << name;
        EXPECT_EQ(Ini().size(), (size_t)SETTINGS_FILE_SIZE) << name;
    }
}

// A button's caption in the generated texts says where it leads: every button
// that names the options (as the main page's entry to them does) goes to the
// options page, in each language.
TEST_F(MenuPages, AButtonNamingTheOptionsLeadsToThem)
{
    // Localization texts are generated into a temporary folder that becomes the working directory,
    // since the language list and menu texts load from there; the old directory and language are
    // put back at the end.
    TempDir content;
    ASSERT_TRUE(contentgen::RunSteps(content.path(), {"localization"}));
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(content.path());
    // Only ASCII capitals are lowered, enough to compare captions with text 2 byte for byte.
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
        return s;
    };
    const int32_t oldLanguage = gLanguage;
    LoadLanguageList();
    EXPECT_GE(gLanguageCount, 2);
    for (int32_t language = 0; language < gLanguageCount; ++language) {
        gLanguage = language;
        LoadMenuTexts();
        // Text 2 names the options; every button whose caption contains it, on any page, must lead
        // to the options page when pressed with Enter.
        const std::string options = lower(MenuText(2));
        SCOPED_TRACE(options);
        ASSERT_FALSE(options.empty());
        int32_t naming = 0;
        for (int32_t page = 0; page < MENU_PAGE_COUNT; ++page)
            for (int32_t row = 0; row < MENU_ROW_COUNT; ++row) {
                state.page = page;
                const std::string caption = Caption(row);
                if (MenuRowKind(page, row) != MENU_ROW_BUTTON || lower(caption).find(options) == std::string::npos)
                    continue;
                ++naming;
                // Latches cleared so each press counts as new even though the last one's Enter was
                // released on another page.
                gEnterLatch = gEscLatch = 0;
                Press(At(row), &MenuInput::enterDown);
                Release(At(row));
                EXPECT_EQ(state.page, MENU_PAGE_OPTIONS) << "page " << page << " row " << row << ": " << caption;
            }
        EXPECT_GE(naming, 1) << "the main page's entry";
    }
    gLanguage = oldLanguage;
    std::filesystem::current_path(oldDir);
}

TEST_F(MenuPages, IniGamBytesAfterChanges)
{
    // Four arrows change volume, window mode, post effects and display mode, and Esc saves; the
    // whole file must equal EncodeSettings() of the settings now held, with 0.6 as a float at byte
    // 11 and 8 as an int at byte 27.
    state.page = MENU_PAGE_OPTIONS;
    gSoundVolume = 0.5f;
    Arrow(0, 1);
    gWindowMode = 0;
    Arrow(8, 1);
    gPostEffectLevel = 0;
    Arrow(9, 1);
    gDisplayModeIndex = 1;
    Arrow(5, 1);
    Press(At(0), &MenuInput::escDown);
    const std::vector<uint8_t> ini = Ini();
    ASSERT_EQ(ini.size(), (size_t)SETTINGS_FILE_SIZE);
    EXPECT_EQ(I32At(ini, 0), 1920);  // the chosen display mode, for the next start
    EXPECT_EQ(I32At(ini, 4), 1080);
    EXPECT_NEAR(F32At(ini, 11), 0.6f, 1e-6f);
    EXPECT_EQ(I32At(ini, 27), 8);
    EXPECT_EQ(I32At(ini, 44), 1);
    EXPECT_EQ(I32At(ini, 49), 2);
    EXPECT_EQ(std::string(ini.begin(), ini.end()), EncodeSettings());
}

TEST_F(MenuPages, BindingWaitsForTheReleaseThenBindsOnce)
{
    // Page 2 row 1 is action 1; Enter starts a wait in slot 0 and the caption becomes "K1T50" with
    // the waiting flag set.
    state.page = 2;
    MenuInput in = At(1);  // action 1
    Press(in, &MenuInput::enterDown);
    EXPECT_EQ(gBindWait[0].waiting, 1);
    EXPECT_EQ(gBindWait[0].action, 1);
    bool waiting = false;
    EXPECT_EQ(MenuRowCaption(state, 1, &waiting), "K1T50");
    EXPECT_TRUE(waiting);
    // Enter still held: not taken as the binding.
    in.enterDown = true;
    in.bindingInput = 13;
    Step(in);
    EXPECT_EQ(gBindWait[0].waiting, 1);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 1, 0), kDefaultKeyBindings[1]);
    EXPECT_TRUE(Keys().empty());
    in.enterDown = false;
    in.bindingInput = 0;
    Step(in);
    EXPECT_EQ(gBindWait[0].waiting, 1);
    in.bindingInput = 65;
    Step(in);
    EXPECT_EQ(gBindWait[0].waiting, 0);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 1, 0), 65);
    const std::vector<uint8_t> keys = Keys();
    ASSERT_EQ(keys.size(), (size_t)KEYBINDS_FILE_SIZE);
    // Bindings follow byte 19 as ints, three columns an action: action 1 column 0 is at 19 + (1*3
    // + 0)*4 = 31.
    EXPECT_EQ(I32At(keys, 19 + (1 * 3 + 0) * 4), 65);
    EXPECT_EQ(std::string(keys.begin(), keys.end()), EncodeKeybinds());
    // The next input binds nothing more.
    in.bindingInput = 66;
    Step(in);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 1, 0), 65);
}

TEST_F(MenuPages, BindingStartedByAClickWaitsForTheButtonsRelease)
{
    // Page 3 row 2 is action 15 and waits in slot 1; the held left button arriving as code 1 is
    // ignored over two frames until the button goes up, then 70 binds.
    state.page = 3;
    MenuInput in = At(2);  // action 15
    Step(in);
    in.mouseDown = true;
    in.bindingInput = 1;  // the left button itself
    Step(in);
    Step(in);
    EXPECT_EQ(gBindWait[1].waiting, 1);
    EXPECT_EQ(gBindWait[1].action, 15);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 15, 0), kDefaultKeyBindings[15]);
    in.mouseDown = false;
    in.bindingInput = 70;
    Step(in);
    EXPECT_EQ(gBindWait[1].waiting, 0);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 15, 0), 70);
}

TEST_F(MenuPages, EscWhileWaitingLeavesAndBindsNothing)
{
    // Esc arriving as the awaited input leaves for the main page, ends the wait and binds and
    // saves nothing.
    state.page = 2;
    MenuInput in = At(4);
    Press(in, &MenuInput::enterDown);
    Release(in);
    ASSERT_EQ(gBindWait[0].waiting, 1);
    in.escDown = true;
    in.bindingInput = 27;
    Step(in);
    EXPECT_EQ(state.page, MENU_PAGE_MAIN);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 4, 0), kDefaultKeyBindings[4]);
    EXPECT_EQ(gBindWait[0].waiting, 0);
    EXPECT_TRUE(Keys().empty());
    // Opening the page again with Enter does not bind the Enter either.
    in = At(7);
    in.escDown = false;
    Step(in);
    Press(in, &MenuInput::enterDown);
    ASSERT_EQ(state.page, 2);
    in.enterDown = true;
    in.bindingInput = 13;
    Step(in);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 7, 0), kDefaultKeyBindings[7]);
}

TEST_F(MenuPages, TheLastPageHasNoRowsBelowItsBindings)
{
    // Actions 26 to 31 fill six rows; the seven below them are neither drawn
    // nor chosen, so no empty bar shows between the bindings and the buttons,
    // and Enter there starts no wait for an action that does not exist.
    state.page = 4;
    for (int32_t row = 0; row < MENU_ROW_COUNT; ++row) {
        const bool binding = row <= 5, button = row == 14 || row == 15;
        EXPECT_EQ(MenuRowKind(4, row), binding || button ? MENU_ROW_BUTTON : MENU_ROW_NONE) << "row " << row;
        EXPECT_EQ(Caption(row).empty(), !binding && !button) << "row " << row;
    }
    // Enter on an empty row selects nothing and starts no wait, so a following 65 saves nothing.
    for (int32_t row : {6, 8, 12}) {
        MenuInput in = At(row);
        Press(in, &MenuInput::enterDown);
        Release(in);
        EXPECT_EQ(state.item, -1) << "row " << row;
        EXPECT_EQ(gBindWait[2].waiting, 0) << "row " << row;
        in.bindingInput = 65;
        Step(in);
        EXPECT_TRUE(Keys().empty()) << "row " << row;
    }
    // The rows that are there still bind, and the buttons still lead on.
    MenuInput in = At(5);  // action 31
    Press(in, &MenuInput::enterDown);
    Release(in);
    ASSERT_EQ(gBindWait[2].waiting, 1);
    EXPECT_EQ(gBindWait[2].action, 31);
    in.bindingInput = 66;
    Step(in);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 31, 0), 66);
    // Cleared so this Enter counts as a new press after the earlier one.
    gEnterLatch = 0;
    Press(At(14), &MenuInput::enterDown);
    EXPECT_EQ(state.page, 3) << "the previous page";
}

TEST_F(MenuPages, ControllerModeWithoutAPadBindsNothingAndShowsNoNames)
{
    // In controller mode with no pad the caption shows no name ("K0 - "); Enter still starts a
    // wait, but nothing pressed is reported, and even a code of 5 arriving binds no column.
    gControllerMode = 1;
    state.page = 2;
    EXPECT_EQ(Caption(0), "K0 - ");
    MenuInput in = At(0);
    Press(in, &MenuInput::enterDown);
    Release(in);
    ASSERT_EQ(gBindWait[0].waiting, 1);
    in.bindingInput = GetPressedInputForBinding();
    EXPECT_EQ(in.bindingInput, 0);
    Step(in);
    EXPECT_EQ(gBindWait[0].waiting, 1);
    in.bindingInput = 5;  // whatever arrives, there is no column to take it
    Step(in);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(VEK_GetActionBinding(gInputManager, 0, c),
                  c == 0 ? kDefaultKeyBindings[0] : c == 1 ? kDefaultJoystickBindings[0] : kDefaultPadBindings[0]);
}

TEST_F(MenuPages, HintFadesInOnTheOptionsPageOnly)
{
    // Away from the options page the hint loses 0.03 a frame (0.5 to 0.47); on the options page it
    // climbs and holds at 1.0, and one frame on page 4 leaves it at 1.0.
    gMenuHintAlpha = 0.5f;
    Step(At(0));
    EXPECT_NEAR(gMenuHintAlpha, 0.47f, 1e-6f);
    state.page = MENU_PAGE_OPTIONS;
    for (int i = 0; i < 40; ++i)
        Step(At(0));
    EXPECT_EQ(gMenuHintAlpha, 1.0f);
    state.page = 4;
    Step(At(0));
    EXPECT_EQ(gMenuHintAlpha, 1.0f);
}

}  // namespace
