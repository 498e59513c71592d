// World events: the event file's reader and writer, and the global and level
// loaders over real folders.
#include "game_clock.h"
#include "log.h"
#include "mission_block.h"
#include "mission_seams.h"
#include "profile.h"
#include "test_util.h"
#include "world_events.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// Runs the test inside a scratch folder, as the game runs in its content folder.
class EventFolder : public ::testing::Test {
protected:
    // The current folder is saved and the test moves into the scratch folder, so the loaders'
    // relative paths such as "data/global event/..." resolve there. The fillEventList seam is
    // replaced with a counter.
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        gEventCount = gGlobalEventCount = 0;
        gLevelHasTimedEvents = 0;
        gMissionDataSeams = {};
        sListFills = 0;
        gMissionDataSeams.fillEventList = [] { ++sListFills; };
    }
    void TearDown() override
    {
        // The test returns to the saved folder before dir_ is destroyed and removes the scratch
        // folder.
        ASSERT_EQ(chdir(old_), 0);
        gMissionDataSeams = {};
        gEventCount = gGlobalEventCount = 0;
    }
    static void Write(const std::string& path, const std::string& text)
    {
        // Parent folders are made from the part before the last '/'; a bare file name is written
        // straight into the current folder.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            vektest::MakeDirs(path.substr(0, slash));
        ASSERT_TRUE(vektest::WriteBytes(path, text)) << path;
    }
    vektest::TempDir dir_;
    char old_[4096];
    // The counter is static so the capture-free lambda in SetUp can reach it.
    static int sListFills;
};
int EventFolder::sListFills = 0;

TEST_F(EventFolder, WrittenEventReadsBackTheSame)
{
    WorldEvent e = {};
    e.flags = 4 | 256;
    e.part = 2;
    e.required = 3;
    e.position[0] = 100.5f, e.position[1] = 2, e.position[2] = -30.25f, e.position[3] = 12;
    e.targetPosition[3] = 7;
    e.targetIndex = 5;
    e.replacement.objectIndex = 9;
    e.replacement.model = 44;
    e.animationModel = 120;
    e.animationLoop = 1;
    e.animationSpeed = 0.5f;
    e.frameBegin = 2;
    e.frameEnd = 30;
    e.time1 = 1500;
    e.time2 = 4000;
    ASSERT_TRUE(SaveEvent(&e, "event0.txt"));
    const std::string text = vektest::ReadText("event0.txt");
    // Numbers are written with six decimals after a padded key column, and each line ends in CRLF.
    EXPECT_NE(text.find("#time1               1500.000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("#position            100.500000, 2.000000, -30.250000, 12.000000\r\n"), std::string::npos);
    // SaveEvent writes a .tmp file first and renames it, so no .tmp file may be left behind.
    EXPECT_EQ(access("event0.txt.tmp", F_OK), -1) << "the temporary file was renamed";

    WorldEvent back = {};
    ASSERT_TRUE(LoadEvent(&back, "event0.txt"));
    EXPECT_EQ(back.flags, e.flags);
    EXPECT_EQ(back.part, 2);
    EXPECT_EQ(back.required, 3);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(back.position[k], e.position[k]);
        EXPECT_EQ(back.targetPosition[k], e.targetPosition[k]);
    }
    EXPECT_EQ(back.targetIndex, 5);
    EXPECT_EQ(back.replacement.objectIndex, 9);
    EXPECT_EQ(back.replacement.model, 44);
    EXPECT_EQ(back.animationModel, 120);
    EXPECT_EQ(back.animationLoop, 1);
    EXPECT_EQ(back.animationSpeed, 0.5f);
    EXPECT_EQ(back.frameEnd, 30.0f);
    EXPECT_EQ(back.time1, 1500);
    EXPECT_EQ(back.time2, 4000);

    // A folder that does not exist makes the save fail, and a file that cannot be opened makes the
    // load fail without touching the struct.
    EXPECT_FALSE(SaveEvent(&e, "no/such/folder/event.txt"));
    EXPECT_FALSE(LoadEvent(&back, "missing.txt"));
    EXPECT_EQ(back.time1, 1500) << "a file that does not open leaves the slot";
}

TEST_F(EventFolder, ReaderLinesAndDefaults)
{
    WorldEvent e = {};
    e.flags = 8;
    e.part = 3;
    e.position[0] = 11, e.position[3] = 44;
    e.animationModel = 17;
    // The file gives the reader edge cases. It has a key that only begins like #position, mixed
    // commas and blanks, a fractional time, and two model ids outside 0..299. It also has a target
    // line with two values and a bare '#'.
    Write("e.txt", "#POSITION_NOT 1\r\n#target_pos 1,2, 3 ,4\r\n#time1 2.9\r\n#animation_model_id 300\r\n"
                   "#animation_model_id -1\r\n#target_pos 9 9\r\n#\r\n");
    ASSERT_TRUE(LoadEvent(&e, "e.txt"));
    EXPECT_EQ(e.flags, 0) << "no #flag: the event does nothing";
    EXPECT_EQ(e.part, -1) << "no #part: any part";
    EXPECT_EQ(e.position[0], 11.0f) << "no #position keeps the slot's sphere";
    EXPECT_EQ(e.position[3], 44.0f);
    EXPECT_EQ(e.targetPosition[1], 2.0f) << "commas and blanks separate values";
    EXPECT_EQ(e.targetPosition[3], 4.0f);
    EXPECT_EQ(e.time1, 2) << "cut to whole milliseconds";
    struct Time {
        const char* line;
        int32_t time2;
    } times[] = {{"#time2 1e12", INT32_MAX}, {"#time2 -1e12", INT32_MIN}, {"#time2 nan", 0}, {"#time2 -7.9", -7}};
    for (const Time& c : times) {
        const std::string l = c.line;
        ASSERT_TRUE(ParseEventLine(&e, l.c_str(), (int32_t)l.size())) << c.line;
        EXPECT_EQ(e.time2, c.time2) << c.line;
    }
    EXPECT_EQ(e.animationModel, 17) << "only building models 0..299";

    struct Case {
        const char* line;
        bool applied;
    } cases[] = {{"#flag 64", true}, {"#Required 4", true}, {"#flag", false}, {"x", false},
                 {"#position 1 2 3", false}, {"#sound 3", false}, {"#animation_model_id 299", true}};
    for (const Case& c : cases) {
        const std::string l = c.line;
        EXPECT_EQ(ParseEventLine(&e, l.c_str(), (int32_t)l.size()), c.applied) << c.line;
    }
    EXPECT_EQ(e.flags, 64);
    EXPECT_EQ(e.required, 4);
    EXPECT_EQ(e.animationModel, 299);
}

TEST_F(EventFolder, GlobalEventsStopAtTheTableAndLevelEventsFollowThem)
{
    // 101 numbered files are written, one more than the table takes. Each one's flag is its
    // number, so slot 99 must hold flag 99.
    for (int d = 0; d < 101; ++d)
        Write("data/global event/event" + std::to_string(d) + ".txt", "#flag " + std::to_string(d) + "\r\n");
    LoadGlobalEvents();
    EXPECT_EQ(gEventCount, EVENT_CAPACITY);
    EXPECT_EQ(gGlobalEventCount, EVENT_CAPACITY);
    EXPECT_EQ(gEvents[99].flags, 99);
    // A global load calls fillEventList once.
    EXPECT_EQ(sListFills, 1);
    LoadLevelEvents();
    EXPECT_EQ(gEventCount, EVENT_CAPACITY) << "a full table takes no level event";
}

TEST_F(EventFolder, LevelEventsAndTheTimedFlag)
{
    Write("data/global event/event0.txt", "#flag 2\r\n#position 1 2 3 4\r\n");
    Write("data/global event/event1.txt", "#flag 8\r\n");
    // With no event2.txt, the numbered read stops at the gap, so the global count is 2.
    Write("data/global event/event3.txt", "#flag 256\r\n");  // after a gap: not read
    LoadGlobalEvents();
    ASSERT_EQ(gGlobalEventCount, 2);

    gCurrentLevel = 1;
    gMission.missionNumber = 4;
    LoadLevelEvents();
    EXPECT_EQ(gEventCount, gGlobalEventCount) << "no level files: the globals only";
    EXPECT_EQ(gLevelHasTimedEvents, 0);

    // Level files come from data/level<level>/mission<mission>/event/ and are appended after the
    // globals, at slots 2 and 3 here. A level event with flag 256 and its two times sets
    // gLevelHasTimedEvents.
    Write("data/level1/mission4/event/event0.txt", "#flag 256\r\n#time1 3000\r\n#time2 9000\r\n");
    Write("data/level1/mission4/event/event1.txt", "#flag 1\r\n#part 0\r\n");
    LoadLevelEvents();
    EXPECT_EQ(gEventCount, 4);
    EXPECT_EQ(gEvents[2].flags, 256);
    EXPECT_EQ(gEvents[3].part, 0);
    EXPECT_EQ(gLevelHasTimedEvents, 1);
    // Three fills in total: one for the global load and one for each of the two level loads.
    EXPECT_EQ(sListFills, 3);

    gMission.missionNumber = 5;
    // Mission 5 has no event folder, so only the globals remain and the timed flag drops back to
    // 0.
    LoadLevelEvents();
    EXPECT_EQ(gEventCount, 2) << "the next level load replaces the level events";
    EXPECT_EQ(gLevelHasTimedEvents, 0);
    gMission.missionNumber = 1;
}

TEST_F(EventFolder, ResetClearsTheFiredStateAndTheTimeBase)
{
    gEventCount = 2;
    gEvents[0] = {};
    gEvents[0].fired = 1;
    gEvents[0].flags = 4 | 32;
    gEvents[0].animationModel = 400;  // outside the models: no animation reset
    gEvents[0].replacement.objectIndex = -1;
    gEvents[1] = {};
    gGameTimeMs = 123456;
    ResetEvents();
    EXPECT_EQ(gEvents[0].fired, 0);
    // Every event's timeBase is set to the current gGameTimeMs, including events that were never
    // fired.
    EXPECT_EQ(gEvents[0].timeBase, 123456u);
    EXPECT_EQ(gEvents[1].timeBase, 123456u);
}

// Random bytes in an event file: every skipped line reaches the log printable
// (other bytes as \xNN), cut, and naming the file; the good keys still apply.
TEST_F(EventFolder, RandomBytesAreLoggedPrintableAndCut)
{
    gUserFolder = dir_.path();
    ASSERT_TRUE(vektest::MakeDirs(dir_.file("RFL")));
    // The control bytes come first: past ten lines a file's faults are counted, not shown.
    std::string bytes = "#flag 4\r\n#sound \x07\x1b]0;title\x07" + std::string(500, 'y') + "\r\n";
    // The fixed-seed linear congruential generator makes the same 4000 bytes each run; each byte
    // is taken from bits 16 to 23 of the state.
    uint32_t seed = 777;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes.push_back((char)(seed >> 16));
    }
    // A valid key after the random block must still apply, so the reader keeps going past bad
    // lines.
    bytes += "\r\n#part 2\r\n";
    Write("event0.txt", bytes);
    WorldEvent e = {};
    ASSERT_TRUE(LoadEvent(&e, "event0.txt"));
    const std::string log = vektest::ReadText(dir_.file("RFL/debug.txt"));
    gUserFolder.clear();
    EXPECT_EQ(e.flags, 4);
    EXPECT_EQ(e.part, 2);
    EXPECT_EQ(vektest::FirstUnprintableLine(log, 300), "");
    // The expected log line shows the file name, the skip reason, the control bytes written as
    // \xNN and the start of the long 'y' run.
    EXPECT_NE(log.find("event0.txt: line skipped (unknown key): #sound \\x07\\x1b]0;title\\x07yyyy"), std::string::npos)
        << log;
}

}  // namespace
