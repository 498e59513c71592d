// The profile, language and credits screens as pure steps: injected input
// and frame factor, a recording sound layer, recorded heavy calls (the
// language reload, the menu helicopter) and a temporary user folder.
#include "credits_screen.h"
#include "input_manager.h"
#include "key_latches.h"
#include "language.h"
#include "language_screen.h"
#include "log.h"
#include "music_cues.h"
#include "panel_boxes.h"
#include "profile.h"
#include "profile_screen.h"
#include "screen_size.h"
#include "sound_recorder.h"
#include "test_util.h"
#include "vek_textfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

using menutest::SoundRecorder;
using namespace vektest;

namespace {

// Count and language of each reload request; SetUp puts RecordReload and RecordHeli into
// gScreenServices and clears these, so a test can read how often a screen asked for a reload.
int sReloads;
int32_t sReloadLanguage;
// gLanguage is copied at the moment of the call, so a test can check the new index was already set
// when the reload was asked for.
void RecordReload()
{
    ++sReloads;
    sReloadLanguage = gLanguage;
}
// Last helicopter number and reload flag passed in; SetUp sets both to -1 so a test can tell
// whether the call happened at all.
int32_t sHeliLoaded, sHeliReload;
void RecordHeli(int32_t number, uint8_t reload)
{
    sHeliLoaded = number;
    sHeliReload = reload;
}

// F_OK asks only whether the path exists, not whether it can be read.
bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Reads a native-endian int32 at a byte offset, or 0 when fewer than four bytes remain, so a short
// stats file fails the field checks instead of reading past the end; field 14 sits at offset 56 of
// a 60-byte file.
int32_t I32At(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v = 0;
    if (at + 4 <= b.size())
        memcpy(&v, &b[at], 4);
    return v;
}

// The cursor in the middle of a row's outline at window x.
ScreenInput AtRow(const ScreenRows& rows, int32_t row, int32_t x = 300)
{
    // The outline's corners are interpolated at x for the top edge (0 to 1) and the bottom edge (3
    // to 2), so the point lies midway inside the row even where the outline is slanted.
    const MenuRowOutline& o = rows.outlines[row];
    const float t = (x - o.x[0]) / (o.x[1] - o.x[0]);
    const float top = o.y[0] + t * (o.y[1] - o.y[0]);
    const float bottom = o.y[3] + t * (o.y[2] - o.y[3]);
    ScreenInput in;
    in.mouseX = x;
    in.mouseY = (int32_t)((top + bottom) / 2);
    return in;
}

// Members are built in order: dir first, then xdg points XDG_DATA_HOME at it before SetUp runs,
// and destruction runs in reverse, so the variable is restored before the folder goes.
class ScreensTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv xdg{"XDG_DATA_HOME", dir.path()};
    SoundRecorder sound;

    void SetUp() override
    {
        // The tree start-up makes: ten profile folders with empty name files.
        CreateUserFolders();
        // Stops the test before any screen writes files if the user folder does not come from the
        // temporary directory.
        ASSERT_EQ(gUserFolder, dir.path());
        // The row geometry, the bins and the credits numbers below are all worked for 1280 by 720.
        gScreenWidth = 1280;
        gScreenHeight = 720;
        // Slot 0 of each action gets its default key, so EncodeKeybinds has a known starting point
        // in every test.
        gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 3);
        for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
            VEK_SetActionBinding(gInputManager, a, 0, kDefaultKeyBindings[a]);
        // Every menu text is made non-empty and numbered, so the screens never find an empty
        // entry.
        for (int n = 0; n < MENU_TEXT_COUNT; ++n)
            snprintf(gMenuTexts[n].longText, MENU_LONG_TEXT_SIZE, "T%d\r\n", n);
        // These are globals that survive between tests and between the table cases that rerun
        // SetUp, so each starts from zero.
        gEnterLatch = gEscLatch = 0;
        gMenuMusicPlaying = 0;
        gScreenServices = {RecordReload, RecordHeli};
        sReloads = 0;
        sReloadLanguage = -1;
        sHeliLoaded = sHeliReload = -1;
    }
    void TearDown() override
    {
        // Puts the program's services back and frees the map; the table tests call TearDown then
        // SetUp for each case, so this must leave nothing that SetUp cannot rebuild.
        gScreenServices = kProgramScreenServices;
        VEK_DestroyActionMap(gInputManager);
        delete gInputManager;
        gInputManager = nullptr;
    }
};

// ---- profile screen ----

class ProfileScreen : public ScreensTest {
protected:
    ProfileScreenState state;

    void SetUp() override
    {
        ScreensTest::SetUp();
        // Slot 4 gets a name before the screen opens, so entry reads it as the one used slot.
        WriteBytes(dir.file("RFL/4/profile.txt"), std::string("Astrid\r\n"));
        Open();
    }
    void Open()
    {
        OpenProfileScreen(&state, 1280, 720);
        // Opening may play sounds; clearing here leaves only the sounds a test's own steps cause.
        sound.Clear();
    }
    ScreenInput At(int32_t row, int32_t x = 300) const { return AtRow(state.rows, row, x); }
    // A frame factor of 1.0 makes each step one frame unit, which the cursor-phase and speed
    // checks rely on.
    int32_t Step(const ScreenInput& in) { return StepProfileScreen(&state, in, 1.0f); }
    // The button goes up once, so that clicks count.
    void Release() { Step(ScreenInput()); }
    // Hover first, clear the hover sounds, then press and release; the result comes from the press
    // frame, and the release lets the next click count.
    int32_t Click(ScreenInput in)
    {
        Step(in);
        sound.Clear();
        in.mouseDown = true;
        const int32_t r = Step(in);
        in.mouseDown = false;
        Step(in);
        return r;
    }
    // Works like Click, with Enter; the hover frame before the press lets the screen pick the item
    // under the cursor first.
    int32_t PressEnter(ScreenInput in)
    {
        Step(in);
        sound.Clear();
        in.enterDown = true;
        const int32_t r = Step(in);
        in.enterDown = false;
        Step(in);
        return r;
    }
    // Unlike Click and PressEnter, no hover frame and no sound clearing; the release frame is
    // still needed before the next Esc.
    void PressEsc(ScreenInput in)
    {
        in.escDown = true;
        Step(in);
        in.escDown = false;
        Step(in);
    }
    // Name entry on empty slot s.
    void StartNaming(int32_t slot)
    {
        // The release comes first because a button held since entry is ignored; a click on an
        // empty slot's row starts naming and makes that slot the current profile.
        Release();
        ASSERT_EQ(Click(At(slot + PROFILE_FIRST_ROW)), PROFILE_GO_ON);
        ASSERT_EQ(state.mode, PROFILE_MODE_NAMING);
        ASSERT_EQ(gProfile, slot);
    }
    void Type(const std::vector<int32_t>& codes)
    {
        // All codes go into one frame's typed table, so within a frame they are handled in code
        // order, not in the order listed.
        ScreenInput in = At(2);
        for (int32_t c : codes)
            in.typed[c] = true;
        Step(in);
    }
};

TEST_F(ProfileScreen, EntryReadsTheNames)
{
    // Names read from disk keep their line feed, and an empty slot shows the "!EMPTY!_"
    // placeholder; opening the screen also starts the menu music.
    EXPECT_TRUE(ProfileSlotUsed(4));
    EXPECT_STREQ(gProfileNames[4], "Astrid\n");
    EXPECT_FALSE(ProfileSlotUsed(0));
    EXPECT_STREQ(gProfileNames[0], "!EMPTY!_");
    EXPECT_EQ(gMenuMusicPlaying, 1);
}

TEST_F(ProfileScreen, NameEntry)
{
    // Codes follow ASCII: 8 Backspace, 9 Tab, 13 Enter, 27 Esc. In the last case Enter (13) comes
    // before 'x' in code order, so the commit happens first and the 'x' is dropped.
    const struct {
        const char* name;
        std::vector<std::vector<int32_t>> frames;
        std::string typed;
        int32_t mode;
    } cases[] = {
        {"b and a in one frame come in code order", {{'b', 'a'}}, "ab", PROFILE_MODE_NAMING},
        {"the eleventh character is dropped",
         {{'a'}, {'b'}, {'c'}, {'d'}, {'e'}, {'f'}, {'g'}, {'h'}, {'i'}, {'j'}, {'k'}},
         "abcdefghij",
         PROFILE_MODE_NAMING},
        {"Backspace removes the last, and on an empty name nothing", {{8}, {'x'}, {'y'}, {8}}, "x",
         PROFILE_MODE_NAMING},
        {"Enter on an empty name is ignored", {{13}}, "", PROFILE_MODE_NAMING},
        {"Tab and the Esc code are ignored", {{9, 'q', 27}}, "q", PROFILE_MODE_NAMING},
        {"codes after a commit in the same frame are dropped", {{'K', 'i'}, {13, 'x'}}, "Ki", PROFILE_MODE_LIST},
    };
    for (const auto& c : cases) {
        // The only case that commits is the last one, so no earlier case can find slot 0 already
        // written.
        TearDown();
        SetUp();
        StartNaming(0);
        for (const auto& frame : c.frames)
            Type(frame);
        EXPECT_EQ(state.mode, c.mode) << c.name;
        if (c.mode == PROFILE_MODE_NAMING) {
            EXPECT_EQ(state.name, c.typed) << c.name;
            // While naming, nothing reaches the name file.
            EXPECT_TRUE(ReadBytes(dir.file("RFL/0/profile.txt")).empty()) << c.name;
        } else {
            std::string text;
            // VEK_ReadTextFile hands back the line with a bare line feed, while the raw file ends
            // in a carriage return and line feed.
            ASSERT_TRUE(VEK_ReadTextFile(dir.file("RFL/0/profile.txt"), text)) << c.name;
            EXPECT_EQ(text, c.typed + "\n") << c.name;
        }
    }
}

// A control character typed in a name (a line feed would cut it when read
// back) is left out with one line at the commit; the letters after it stay.
TEST_F(ProfileScreen, ControlCharactersTypedInANameAreLeftOutAndTheRestIsSaved)
{
    StartNaming(0);
    // The log is removed first, so the checks below see only lines this test causes.
    const std::string log = gUserFolder + "/RFL/debug.txt";
    unlink(log.c_str());
    // Each character is typed in its own frame; the line feed, 0x01 and 0x7f are the three control
    // characters the log line counts.
    for (unsigned char c : std::string("J\no\x01\x7f" "Ann"))
        Type({c});
    EXPECT_EQ(state.name, "JoAnn");
    const std::string path = dir.file("RFL/0/profile.txt");
    // No log line yet: the dropped characters are reported only when the name is committed.
    EXPECT_EQ(ReadText(log), "");
    Type({13});
    EXPECT_EQ(state.mode, PROFILE_MODE_LIST);
    EXPECT_EQ(ReadText(path), "JoAnn\r\n");
    EXPECT_EQ(ReadText(log),
              path + ": 3 control characters typed in the pilot's name left out\n");
    // Read back from disk the name gains its line feed again, with nothing of the dropped
    // characters.
    ReadProfileName(0);
    EXPECT_STREQ(gProfileNames[0], "JoAnn\n");
}

TEST_F(ProfileScreen, EscLeavesNameEntryWithoutSavingAndTheCursorBlinks)
{
    StartNaming(1);
    Type({'Z'});
    // At frame factor 1.0 each step moves the cursor phase by 0.6.
    const float phase = state.cursorPhase;
    Step(At(2));
    EXPECT_NEAR(state.cursorPhase - phase, 0.6f, 1e-5f);
    PressEsc(At(2));
    EXPECT_EQ(state.mode, PROFILE_MODE_LIST);
    EXPECT_EQ(gProfile, 1);  // the slot's number stays
    // Esc left the file empty and the slot unused, even though gProfile still names it.
    EXPECT_TRUE(ReadBytes(dir.file("RFL/1/profile.txt")).empty());
    EXPECT_FALSE(ProfileSlotUsed(1));
    // Esc in list mode does nothing.
    PressEsc(At(3));
    EXPECT_EQ(state.mode, PROFILE_MODE_LIST);
}

TEST_F(ProfileScreen, CommitWritesTheNameTheBindingsAndFreshStatistics)
{
    // Every statistic and the current binding are set to non-zero values first, so the written
    // files prove they hold fresh statistics and the live bindings.
    gCareerPoints = 900;
    gPilotRank = 5;
    gFlightTimeSeconds = 3600;
    gDistanceFlown = 12.5f;
    gMissionsCompleted = 7;
    gCrashCount = 2;
    gRestartCount = 4;
    gProgressLevel = 3;
    gProgressMissions = 6;
    gCurrentLevel = 2;
    gSelectedHelicopter = 3;
    *gStatsMissionNumber = 9;
    VEK_SetActionBinding(gInputManager, 5, 0, 77);
    StartNaming(2);
    Type({'L'});
    Type({'e'});
    Type({'a'});
    Type({13});
    EXPECT_EQ(state.mode, PROFILE_MODE_LIST);
    EXPECT_TRUE(ProfileSlotUsed(2));
    // In memory the new name has no line feed, unlike names read from disk.
    EXPECT_STREQ(gProfileNames[2], "Lea");

    const std::vector<uint8_t> name = ReadBytes(dir.file("RFL/2/profile.txt"));
    EXPECT_EQ(std::string(name.begin(), name.end()), "Lea\r\n");  // a text file, as on Windows
    const std::vector<uint8_t> keys = ReadBytes(dir.file("RFL/2/keys.txt"));
    EXPECT_EQ(std::string(keys.begin(), keys.end()), EncodeKeybinds());
    EXPECT_EQ(keys.size(), (size_t)KEYBINDS_FILE_SIZE);

    const std::vector<uint8_t> stats = ReadBytes(dir.file("RFL/2/stats.txt"));
    // Fifteen int32 fields, four bytes each.
    ASSERT_EQ(stats.size(), 60u);
    for (int field = 0; field < 15; ++field) {
        // Fields 8 and 10 (the progress), 9 (the level) and 11 (the mission) start at 1.
        const int32_t expected = (field >= 8 && field <= 11) ? 1 : 0;
        EXPECT_EQ(I32At(stats, field * 4), expected) << "field " << field;
    }
    // The new pilot is not chosen: the next Enter needs a new press.
    EXPECT_EQ(gEnterLatch, 1);
}

TEST_F(ProfileScreen, EnterThatCommitsDoesNotAlsoChooseTheNewPilot)
{
    StartNaming(0);
    Type({'N'});
    ScreenInput in = At(2);
    // Enter held and the Enter code typed in the same frame, as one real key press gives.
    in.enterDown = true;
    in.typed[13] = true;
    EXPECT_EQ(Step(in), PROFILE_GO_ON);
    in.typed[13] = false;
    EXPECT_EQ(Step(in), PROFILE_GO_ON);  // Enter still held
    in.enterDown = false;
    Step(in);
    EXPECT_EQ(PressEnter(At(2)), PROFILE_CHOSEN);  // released and pressed again
    EXPECT_EQ(gProfile, 0);
}

TEST_F(ProfileScreen, ChoosingLoadsBindingsStatisticsAndTheMenuHelicopter)
{
    // A pilot with helicopter 3 and a binding of its own.
    std::vector<uint8_t> stats(60, 0);
    // Field 0 gives the helicopter (3), field 5 the career points (250) and field 7 the rank (6),
    // as the checks after loading show.
    const int32_t values[15] = {3, 100, 0, 4, 0, 250, 0, 6, 2, 2, 3, 5, 0, 0, 1};
    memcpy(stats.data(), values, 60);
    WriteBytes(dir.file("RFL/4/stats.txt"), std::string(stats.begin(), stats.end()));
    VEK_SetActionBinding(gInputManager, 0, 0, 66);
    const std::string keys = EncodeKeybinds();
    WriteBytes(dir.file("RFL/4/keys.txt"), keys);
    // The live binding goes back to 1, so only loading keys.txt can bring 66 back.
    VEK_SetActionBinding(gInputManager, 0, 0, 1);

    Release();
    ASSERT_EQ(Click(At(6, 900)), PROFILE_CHOSEN);  // the outer area of a used row chooses too
    // Row 6 is slot 4's row here, as gProfile shows.
    EXPECT_EQ(gProfile, 4);
    EXPECT_EQ(sound.Count("play fx11"), 1);
    // Choosing only picks the slot; the files are read by this separate call, which also asks for
    // helicopter 3 with the reload flag set.
    LoadChosenProfile();
    EXPECT_EQ(gSelectedHelicopter, 3);
    EXPECT_EQ(gCareerPoints, 250);
    EXPECT_EQ(gPilotRank, 6);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 0, 0), 66);
    EXPECT_EQ(sHeliLoaded, 3);
    EXPECT_EQ(sHeliReload, 1);
    EXPECT_EQ(gSelectedHelicopterShown, 3);
}

TEST_F(ProfileScreen, FirstClickAfterEntryIsIgnored)
{
    // The click that opened the screen is still held.
    ScreenInput in = At(PROFILE_QUIT_ROW);
    in.mouseDown = true;
    // Both frames with the held button yield nothing; only a press after a release on the quit row
    // quits, and it does so on the press frame itself.
    EXPECT_EQ(Step(in), PROFILE_GO_ON);
    EXPECT_EQ(Step(in), PROFILE_GO_ON);
    in.mouseDown = false;
    EXPECT_EQ(Step(in), PROFILE_GO_ON);
    in.mouseDown = true;
    EXPECT_EQ(Step(in), PROFILE_QUIT);
}

TEST_F(ProfileScreen, DeleteConfirmation)
{
    const int32_t row = 4 + PROFILE_FIRST_ROW;
    const struct {
        const char* name;
        // The enum is unnamed inside an unnamed struct, so decltype of a member is the only way to
        // name its values.
        enum { CANCEL_CLICK, CONFIRM_CLICK, ESC, ENTER } how;
        bool deleted;
    } cases[] = {
        {"cancel", decltype(cases[0].how)::CANCEL_CLICK, false},
        {"confirm", decltype(cases[0].how)::CONFIRM_CLICK, true},
        {"Esc", decltype(cases[0].how)::ESC, false},
        {"Enter does nothing", decltype(cases[0].how)::ENTER, false},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // Statistics and bindings exist before opening, so a confirmed delete must remove both
        // files.
        WriteBytes(dir.file("RFL/4/stats.txt"), std::string(60, '\0'));
        WriteBytes(dir.file("RFL/4/keys.txt"), EncodeKeybinds());
        Open();
        Release();
        // Enter with the cursor on the delete button opens the confirmation.
        EXPECT_EQ(PressEnter(At(row, 800)), PROFILE_GO_ON) << c.name;
        ASSERT_EQ(state.mode, PROFILE_MODE_DELETING) << c.name;
        EXPECT_EQ(state.targetRow, row) << c.name;
        EXPECT_EQ(ProfileHintText(state), 43) << c.name;
        switch (c.how) {
        case decltype(c.how)::CANCEL_CLICK: Click(At(row, 800)); break;
        case decltype(c.how)::CONFIRM_CLICK: Click(At(row, 900)); break;
        case decltype(c.how)::ESC: PressEsc(At(row, 300)); break;
        case decltype(c.how)::ENTER: PressEnter(At(row, 900)); break;
        }
        EXPECT_EQ(state.mode, c.how == decltype(c.how)::ENTER ? PROFILE_MODE_DELETING : PROFILE_MODE_LIST)
            << c.name;
        EXPECT_EQ(ProfileSlotUsed(4), !c.deleted) << c.name;
        EXPECT_EQ(FileExists(dir.file("RFL/4/stats.txt")), !c.deleted) << c.name;
        EXPECT_EQ(FileExists(dir.file("RFL/4/keys.txt")), !c.deleted) << c.name;
        if (c.deleted) {
            EXPECT_STREQ(gProfileNames[4], "!EMPTY!_");
            // The placeholder survives a fresh read from disk, so the name file was emptied too.
            ReadProfileName(4);
            EXPECT_STREQ(gProfileNames[4], "!EMPTY!_");
        }
    }
}

// The bin a player sees beside a pilot's name deletes that pilot: its drawn
// box sits in the name's band, and a click on it asks about that pilot.
TEST_F(ProfileScreen, TheBinSitsBesideItsPilotAndAClickAsksToDeleteThatPilot)
{
    using namespace paneltest;
    for (int32_t slot = 0; slot < PROFILE_COUNT; ++slot) {
        TearDown();
        SetUp();
        // All ten slots get a name, so every row has a bin to try.
        for (int32_t s = 0; s < PROFILE_COUNT; ++s)
            WriteBytes(dir.file("RFL/" + std::to_string(s) + "/profile.txt"), "Pilot" + std::to_string(s) + "\r\n");
        Open();
        Release();
        const int32_t row = slot + PROFILE_FIRST_ROW;
        const std::string name = "slot " + std::to_string(slot);
        // The bin is the row's field box between the two arrow positions; its middle must fall
        // inside the name's band from LabelBand.
        const ScreenBox bin = RowFieldBox(1280, 720, row, MENU_ARROWS_LEFT, MENU_ARROWS_MIDDLE);
        float top = 0.0f, bottom = 0.0f;
        LabelBand(state.rows.outlines, 1280, 720, row, &top, &bottom);
        EXPECT_GT(bin.midY(), top) << name;
        EXPECT_LT(bin.midY(), bottom) << name;

        ScreenInput in;
        in.mouseX = (int32_t)bin.midX();
        in.mouseY = (int32_t)bin.midY();
        EXPECT_EQ(Click(in), PROFILE_GO_ON) << name;
        EXPECT_EQ(state.mode, PROFILE_MODE_DELETING) << name;
        EXPECT_EQ(state.targetRow, row) << name;
        for (int32_t s = 0; s < PROFILE_COUNT; ++s)
            EXPECT_TRUE(ProfileSlotUsed(s)) << name << ": asking deletes nothing";
    }
}

TEST_F(ProfileScreen, HintsAndHoverSounds)
{
    Release();
    // The steps run in order without resetting, so each hover is judged against the item left by
    // the step before; sounds are cleared before each step and counted alone.
    const struct {
        int32_t row, x;
        int32_t hint;
        int sounds;
    } steps[] = {
        {6, 300, 39, 1},                 // a used slot's name
        {6, 800, 42, 1},                 // onto its delete button
        {6, 900, -1, 0},                 // the outer area: the same item, no hint
        {2, 300, 41, 1},                 // an empty slot
        {2, 800, -1, 0},                 // an empty slot's button area hovers nothing
        {PROFILE_QUIT_ROW, 300, 4, 1},   // quit
        {PROFILE_QUIT_ROW, 800, 4, 1},   // the quit row's button area
        {PROFILE_QUIT_ROW, 1000, -1, 0}, // outside the panel
    };
    for (const auto& s : steps) {
        sound.Clear();
        Step(At(s.row, s.x));
        EXPECT_EQ(ProfileHintText(state), s.hint) << s.row << " " << s.x;
        EXPECT_EQ(sound.Count("play fx9"), s.sounds) << s.row << " " << s.x;
    }
}

TEST_F(ProfileScreen, QuitReturns10WithTheMusicStopped)
{
    Release();
    // Enter at x 500 on the quit row quits, stops music track 0 and plays the confirm sound once.
    EXPECT_EQ(PressEnter(At(PROFILE_QUIT_ROW, 500)), PROFILE_QUIT);
    EXPECT_EQ(gMenuMusicPlaying, 0);
    EXPECT_EQ(sound.Count("stop m0"), 1);
    EXPECT_EQ(sound.Count("play fx11"), 1);
}

// ---- language screen ----

class LanguageScreen : public ScreensTest {
protected:
    LanguageScreenState state;

    void SetUp() override
    {
        ScreensTest::SetUp();
        // Two languages, with language 0 current.
        SetLanguages(2);
        gLanguage = 0;
        OpenLanguageScreen(&state, 1280, 720);
        sound.Clear();
    }
    static void SetLanguages(int32_t count)
    {
        gLanguageCount = count;
        for (int32_t i = 0; i < LANGUAGE_MAX; ++i) {
            // All LANGUAGE_MAX entries get a two-letter code and a name whatever the count, so
            // raising the count later needs no refill.
            snprintf(gLanguages[i].code, sizeof gLanguages[i].code, "%c%c", 'a' + i, 'a' + i);
            snprintf(gLanguages[i].name, sizeof gLanguages[i].name, "Language %d\n", i);
        }
    }
    ScreenInput At(int32_t row, int32_t x = 300) const { return AtRow(state.rows, row, x); }
    int32_t Step(const ScreenInput& in) { return StepLanguageScreen(&state, in, 1.0f); }
    // A pointer to member picks which key goes down; hover frame, press frame whose result is
    // returned, then release. Sounds are not cleared.
    int32_t Press(ScreenInput in, bool ScreenInput::*key)
    {
        Step(in);
        in.*key = true;
        const int32_t r = Step(in);
        in.*key = false;
        Step(in);
        return r;
    }
};

TEST_F(LanguageScreen, Activations)
{
    const struct {
        const char* name;
        int32_t row, x;
        bool ScreenInput::*key;
        int32_t result;
        int32_t language;
    } cases[] = {
        {"Enter on a language switches and stays", 1, 300, &ScreenInput::enterDown, 0, 1},
        {"a click on a language switches and stays", 1, 300, &ScreenInput::mouseDown, 0, 1},
        {"Esc over a language switches and leaves", 1, 300, &ScreenInput::escDown, 1, 1},
        {"Enter on the back row leaves", LANGUAGE_BACK_ROW, 300, &ScreenInput::enterDown, 1, 0},
        {"Esc outside the panel does nothing", 1, 1000, &ScreenInput::escDown, 0, 0},
        {"right of the label hovers no item", 1, 800, &ScreenInput::enterDown, 0, 0},
        {"Esc on an inactive row does nothing", 17, 300, &ScreenInput::escDown, 0, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // A frame with nothing held first, so the press that follows counts.
        Step(At(c.row, c.x));  // the button goes up
        const int32_t result = Press(At(c.row, c.x), c.key);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(gLanguage, c.language) << c.name;
        EXPECT_EQ(sReloads, c.language == 1 ? 1 : 0) << c.name;
        if (c.language == 1) {
            EXPECT_EQ(sReloadLanguage, 1) << c.name;
            // "lang.gam": the index as 4 little-endian bytes.
            EXPECT_EQ(ReadBytes(dir.file("RFL/lang.gam")), (std::vector<uint8_t>{1, 0, 0, 0})) << c.name;
        }
    }
}

TEST_F(LanguageScreen, EscAboveTheRowsHoversNoLanguage)
{
    // Inside the panel's width but on no row: no item, so Esc does nothing
    // (it must not fall back on row 0, the first language).
    gLanguage = 1;
    ScreenInput in;
    in.mouseX = 300;
    in.mouseY = 5;
    Step(in);
    // No row and no item: -1 in both.
    EXPECT_EQ(state.rows.row, -1);
    EXPECT_EQ(state.rows.item, -1);
    EXPECT_EQ(Press(in, &ScreenInput::escDown), 0);
    EXPECT_EQ(gLanguage, 1);
    EXPECT_EQ(sReloads, 0);
}

TEST_F(LanguageScreen, AHeldButtonBlocksEveryActivationUntilReleased)
{
    ScreenInput in = At(1);
    in.mouseDown = true;
    Step(in);
    in.enterDown = true;
    // With the mouse held, neither Enter nor Esc acts, and no language is switched or reloaded.
    EXPECT_EQ(Step(in), 0);
    in.enterDown = false;
    in.escDown = true;
    EXPECT_EQ(Step(in), 0);
    EXPECT_EQ(gLanguage, 0);
    EXPECT_EQ(sReloads, 0);
    in.escDown = false;
    in.mouseDown = false;
    Step(in);
    // After the release, Esc over row 1 switches to language 1 and leaves.
    EXPECT_EQ(Press(in, &ScreenInput::escDown), 1);
    EXPECT_EQ(gLanguage, 1);
}

TEST_F(LanguageScreen, ChoosingTheCurrentLanguageReloadsItAgainAndHoverPlaysOnce)
{
    Step(At(1));
    // The hover sound plays when the cursor comes onto an item, not again while it stays there.
    EXPECT_EQ(sound.Count("play fx9"), 1);
    Step(At(1));
    EXPECT_EQ(sound.Count("play fx9"), 1);
    sound.Clear();
    Press(At(0), &ScreenInput::enterDown);
    // Choosing the language already in use still asks for one reload.
    EXPECT_EQ(sReloads, 1);
    EXPECT_EQ(gLanguage, 0);
    EXPECT_EQ(sound.Count("play fx11"), 1);
}

TEST_F(LanguageScreen, SeventeenLanguagesShowFifteenAndTheBackRowStillLeaves)
{
    SetLanguages(17);
    OpenLanguageScreen(&state, 1280, 720);
    // The shown count is capped at LANGUAGE_ROWS_SHOWN; with 17 languages rows 0 to 14 plus the
    // back row are active.
    EXPECT_EQ(state.shown, LANGUAGE_ROWS_SHOWN);
    for (int32_t r = 0; r < MENU_ROW_COUNT; ++r)
        EXPECT_EQ(state.rows.active[r], r < 15 || r == LANGUAGE_BACK_ROW) << r;
    Step(At(14));
    EXPECT_EQ(state.rows.item, 14);
    EXPECT_EQ(Press(At(14), &ScreenInput::enterDown), 0);
    EXPECT_EQ(gLanguage, 14);
    Step(At(LANGUAGE_BACK_ROW));
    // The back row's item number is 15, one past the last shown language, so item numbers count
    // active rows, not row positions.
    EXPECT_EQ(state.rows.item, 15);
    // The earlier choice of language 14 reloaded once; the counter is reset so the back row can be
    // checked alone.
    sReloads = 0;
    EXPECT_EQ(Press(At(LANGUAGE_BACK_ROW), &ScreenInput::enterDown), 1);
    EXPECT_EQ(gLanguage, 14);
    EXPECT_EQ(sReloads, 0);
}

// ---- credits ----

TEST(CreditsTable, LinesPicturesAndTheEndMark)
{
    gScreenWidth = 1280;
    gScreenHeight = 720;
    SetupCredits();
    // The aspect factor: 720 / 1280 / 0.75 = 0.75; image heights are scaled by it, widths are not.
    const float a = (720.0f / 1280.0f) / 0.75f;
    const CreditsLine& logo = gCredits[24];
    EXPECT_EQ(logo.image, 3);
    EXPECT_FLOAT_EQ(logo.width, 0.4f);
    EXPECT_FLOAT_EQ(logo.height, 0.15f * a);
    EXPECT_EQ(gCredits[79].image, 37);
    EXPECT_FLOAT_EQ(gCredits[79].width, 0.2f);
    EXPECT_FLOAT_EQ(gCredits[79].height, 0.1f * a);
    EXPECT_FLOAT_EQ(gCredits[25].scale, 1.0f);
    EXPECT_STREQ(gCredits[25].text, "");
    for (int line : {29, 33, 38, 48, 53, 57, 77})
        EXPECT_FLOAT_EQ(gCredits[line].scale, 0.6f) << line;
    EXPECT_STREQ(gCredits[29].text, "Project Manager:");
    EXPECT_STREQ(gCredits[48].text, "Music & SFX:");
    EXPECT_STREQ(gCredits[77].text, "Thank you for playing.");
    EXPECT_FLOAT_EQ(gCredits[39].scale, 0.5f);
    for (int line : {27, 30, 34, 35, 39, 40, 41, 42, 43, 44, 45, 49, 50, 54, 58, 59, 60, 61})
        EXPECT_GT(strlen(gCredits[line].text), 0u) << line;
    int marks = 0;
    for (int i = 0; i < CREDITS_LINE_COUNT; ++i) {
        marks += gCredits[i].last;
        const bool set = i == 24 || i == 25 || i == 27 || (i >= 29 && i <= 30) || (i >= 33 && i <= 35) ||
                         (i >= 38 && i <= 45) || (i >= 48 && i <= 50) || (i >= 53 && i <= 54) ||
                         (i >= 57 && i <= 61) || i == 77 || i == 79;
        if (set || i == 86)
            continue;
        EXPECT_STREQ(gCredits[i].text, "") << i;
        EXPECT_FLOAT_EQ(gCredits[i].scale, 0.4f) << i;
        EXPECT_EQ(gCredits[i].image, 0) << i;
        EXPECT_FLOAT_EQ(gCredits[i].alpha, 1.0f) << i;
    }
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(gCredits[86].last, 1);
}

TEST(CreditsScroll, LineHeightsAndFades)
{
    gScreenWidth = 1280;
    gScreenHeight = 720;
    SetupCredits();
    // A text line: (h / w / 0.75) x scale x (int)(48 x w x 0.00085) = 0.75 x 0.4 x 52.
    EXPECT_NEAR(CreditsLineHeight(gCredits[0], 1280, 720), 15.6f, 1e-3f);
    // The logo's height is 0.15 x 0.75 x 720 = 81 pixels.
    EXPECT_NEAR(CreditsLineHeight(gCredits[24], 1280, 720), 0.15f * 0.75f * 720.0f, 1e-3f);
    static CreditsPlacement p[CREDITS_LINE_COUNT];
    PlaceCredits(gCredits, 0.0f, 1280, 720, p);
    EXPECT_FLOAT_EQ(p[0].top, 576.0f);
    // The logo comes after a lead-in of 24 blank lines.
    EXPECT_NEAR(p[24].top, 576.0f - 24 * 15.6f, 1e-2f);
    const struct {
        float top, fade;
    } fades[] = {
        {576.0f, 1.0f}, {626.0f, 0.5f}, {676.0f, 0.0f}, {252.0f, 1.0f}, {202.0f, 0.5f}, {152.0f, 0.0f},
    };
    for (const auto& f : fades) {
        // The scroll that puts line 0's top at the given height.
        const float scroll = (f.top - 576.0f) / (0.0005f * 720.0f);
        PlaceCredits(gCredits, scroll, 1280, 720, p);
        EXPECT_NEAR(p[0].fade, f.fade, 1e-3f) << f.top;
    }
}

TEST(CreditsScroll, StopsWhenTheMarkedLineIsFullyInViewAndNeverWithoutAMark)
{
    gScreenWidth = 1280;
    gScreenHeight = 720;
    SetupCredits();
    gCreditsStopped = false;
    gCreditsScroll = 0.0f;
    int frames = 0;
    static CreditsPlacement p[CREDITS_LINE_COUNT];
    // The frame cap turns a scroll that never stops into a failure instead of a hang.
    while (!gCreditsStopped && frames < 100000) {
        StepCreditsScroll(gCredits, 1.0f, 1280, 720);
        ++frames;
    }
    ASSERT_TRUE(gCreditsStopped);
    PlaceCredits(gCredits, gCreditsScroll, 1280, 720, p);
    EXPECT_EQ(p[86].fade, 1.0f);
    // Its top has just reached the band's lower edge, 0.35 h.
    EXPECT_GE(p[86].top, 0.35f * 720.0f);
    EXPECT_LT(p[86].top, 0.35f * 720.0f + 0.0005f * 720.0f + 1e-3f);
    const float stoppedAt = gCreditsScroll;
    // Once stopped, further steps leave the scroll where it was.
    StepCreditsScroll(gCredits, 1.0f, 1280, 720);
    EXPECT_EQ(gCreditsScroll, stoppedAt);

    static CreditsLine unmarked[CREDITS_LINE_COUNT];
    // A full copy of the table with the mark cleared, so gCredits keeps its mark for the other
    // tests.
    memcpy(unmarked, gCredits, sizeof unmarked);
    unmarked[86].last = 0;
    gCreditsStopped = false;
    gCreditsScroll = 0.0f;
    for (int i = 0; i < 20000; ++i)
        StepCreditsScroll(unmarked, 1.0f, 1280, 720);
    EXPECT_FALSE(gCreditsStopped);
    PlaceCredits(unmarked, gCreditsScroll, 1280, 720, p);
    // Top minus height is the line's bottom edge; above 720 the last line has scrolled past the
    // screen.
    EXPECT_GT(p[CREDITS_LINE_COUNT - 1].top - p[CREDITS_LINE_COUNT - 1].height, 720.0f);  // out of sight
}

TEST(CreditsScroll, TheSameSpeedAt30And60FramesASecond)
{
    gScreenWidth = 1280;
    gScreenHeight = 720;
    SetupCredits();
    gCreditsStopped = false;
    gCreditsScroll = 0.0f;
    for (int i = 0; i < 60; ++i)
        StepCreditsScroll(gCredits, 1.0f, 1280, 720);
    const float at60 = gCreditsScroll;
    gCreditsScroll = 0.0f;
    for (int i = 0; i < 30; ++i)
        StepCreditsScroll(gCredits, 2.0f, 1280, 720);
    // 60 steps at factor 1.0 and 30 at factor 2.0 both add 60 scroll units, one unit per frame
    // unit.
    EXPECT_FLOAT_EQ(gCreditsScroll, at60);
    // 0.03 screen heights a second.
    static CreditsPlacement p0[CREDITS_LINE_COUNT], p1[CREDITS_LINE_COUNT];
    PlaceCredits(gCredits, 0.0f, 1280, 720, p0);
    PlaceCredits(gCredits, gCreditsScroll, 1280, 720, p1);
    // 60 units x 0.36 = 21.6 pixels, which is 0.03 x 720.
    EXPECT_NEAR(p1[0].top - p0[0].top, 0.03f * 720.0f, 1e-3f);
}

class CreditsScreen : public ScreensTest {
protected:
    CreditsScreenState state;
    void SetUp() override
    {
        ScreensTest::SetUp();
        SetupCredits();
        // Scroll and stop flag are set to stale values before opening, so the first test can show
        // that opening resets them.
        gCreditsScroll = 55.0f;
        gCreditsStopped = true;
        OpenCreditsScreen(&state, 1280, 720);
    }
    ScreenInput At(int32_t row, int32_t x = 300) const { return AtRow(state.rows, row, x); }
    int32_t Step(const ScreenInput& in) { return StepCreditsScreen(&state, in, 1.0f); }
};

TEST_F(CreditsScreen, EntryStartsAfreshAndEscLeavesFromAnywhere)
{
    EXPECT_EQ(gCreditsScroll, 0.0f);
    EXPECT_FALSE(gCreditsStopped);
    const struct {
        const char* name;
        int32_t row, x;
        bool ScreenInput::*key;
        bool held;
        int32_t result;
    } cases[] = {
        {"Esc anywhere", 3, 1100, &ScreenInput::escDown, false, 1},
        {"Enter on the back row", CREDITS_BACK_ROW, 300, &ScreenInput::enterDown, false, 1},
        {"a click on the back row", CREDITS_BACK_ROW, 300, &ScreenInput::mouseDown, false, 1},
        {"Enter elsewhere", 3, 300, &ScreenInput::enterDown, false, 0},
        {"a click elsewhere", 3, 300, &ScreenInput::mouseDown, false, 0},
        {"Esc with the button held since entry", 3, 300, &ScreenInput::escDown, true, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // One frame with the key up and the button as given, then the key goes down; in the held
        // case the button stays down in both frames and blocks even Esc.
        ScreenInput in = At(c.row, c.x);
        in.mouseDown = c.held;
        Step(in);
        in.*c.key = true;
        EXPECT_EQ(Step(in), c.result) << c.name;
    }
}

}  // namespace
