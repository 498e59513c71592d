// The mission file reader: keys into the mission block, the clamps and the
// ignored lines, the weather drawn for keys the file leaves out, and the
// reader's own guards (line lengths, missing values, replaced arrays).
#include "game_texts.h"
#include "language.h"
#include "log.h"
#include "mission_block.h"
#include "mission_file.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vek_utils.h"
#include "weather_state.h"
#include "wind.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Text table behind the missionText seam, kept at namespace scope so the capture-free lambda in
// SetUp can reach it. Entry i answers "#LTXT i+1", so "#LTXT 1" reads "Fly to the harbour." and
// "#LTXT 4" reads the last entry.
std::vector<std::string> sTexts;

// Each test starts from a cleared mission world with no part or target selected, a 1000 by 1000
// terrain of 10 by 10 cells that gives the world its size, and a four-entry text table. TearDown
// clears the world again, so arrays the parser allocated are freed before the next test.
class MissionFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMissionWorld();
        // -1 selects no part and no target, so part and target keys do nothing until a "#set_part"
        // or "#set_target" line picks one.
        gMission.parsePart = gMission.parseTarget = -1;
        gMission.createdObjectCount = 0;
        // Reset so every check on the counter sees only the lines of its own test.
        gMissionSkippedLines = 0;
        sTexts = {"Fly to the harbour.", "Well done.", "Too late.", "Back to the start."};
        gMissionDataSeams = {};
        // Answers null for any number outside the table, which is how the tests check that text
        // numbers past the end are dropped.
        gMissionDataSeams.missionText = [](int32_t i) -> const char* {
            return i >= 0 && (size_t)i < sTexts.size() ? sTexts[(size_t)i].c_str() : nullptr;
        };
        // Ten columns: the pole fire at column 10 lies outside them, and a start point at 40000
        // lies off this terrain.
        gTerrain.Create(1000, 1000, 10, 10);
    }
    void TearDown() override
    {
        ClearMissionWorld();
        gMissionDataSeams = {};
        gTerrain.Clear();
    }
    // Each line goes in with its own length and no line end.
    static void Parse(std::initializer_list<std::string> lines)
    {
        for (const std::string& l : lines)
            ParseMissionLine(l.c_str(), (int32_t)l.size());
    }
    // Two parts, the first with three targets, ready for part and target keys.
    static void TwoParts() { Parse({"#part_max 2", "#set_part 0", "#target_max 3"}); }
};

TEST_F(MissionFile, CountsAreClampedAndTargetSelectionStaysInsideTheTargets)
{
    // Each case is parsed over a fresh "#target_max 3", so the case line's count is the one that
    // stays: 25 clamps to 19, -3 clamps to 0, and the upper-case key matches too.
    struct Case {
        const char* line;
        int32_t targets;
    } maxima[] = {{"#target_max 25", 19}, {"#target_max -3", 0}, {"#target_max 7", 7}, {"#TARGET_MAX 19", 19}};
    for (const Case& c : maxima) {
        // TwoParts runs "#part_max 2" again, which replaces the part array, so each case starts
        // from part 0 with three targets.
        TwoParts();
        Parse({c.line});
        EXPECT_EQ(gMission.parts[0].targetCount, c.targets) << c.line;
    }

    // The selected index is kept inside the part's targets: 5 of 3 becomes 2, -4 becomes 0, and
    // with no targets nothing is selected (-1).
    struct Select {
        int32_t targetCount;
        const char* line;
        int32_t selected;
    } selects[] = {{3, "#set_target 5", 2}, {3, "#set_target -4", 0}, {3, "#set_target 1", 1}, {0, "#set_target 5", -1}};
    for (const Select& s : selects) {
        Parse({"#part_max 1", "#set_part 0", "#target_max " + std::to_string(s.targetCount), s.line});
        EXPECT_EQ(gMission.parseTarget, s.selected) << s.line << " of " << s.targetCount;
    }
    // With no target selected the target keys change nothing.
    Parse({"#target_point 1 2 3 4", "#target_actor_max 2"});
    // The last case left zero targets and no selection, so every target slot of part 0 must still
    // be blank.
    for (const MissionTarget& t : gMission.parts[0].targets) {
        EXPECT_EQ(t.point.w, 0.0f);
        EXPECT_EQ(t.actorCount, 0);
    }

    // Each count is clamped to the range 0 to 20; field points at the count the line should set.
    struct Cap {
        const char* line;
        const int32_t* field;
        int32_t expected;
    } caps[] = {{"#object_max 30", &gMission.createdObjectCount, 20},
                {"#object_max -2", &gMission.createdObjectCount, 0},
                {"#object_replace_max 21", &gMission.replacementCount, 20},
                {"#force_pole_fire_max 99", &gMission.forcedFireCount, 20}};
    for (const Cap& c : caps) {
        Parse({c.line});
        EXPECT_EQ(*c.field, c.expected) << c.line;
    }
    gMission.createdObjectCount = gMission.replacementCount = gMission.forcedFireCount = 0;
}

TEST_F(MissionFile, PartAndTargetKeysFillTheirRecords)
{
    TwoParts();
    Parse({"#type 4",
           "#time 90",
           "#point_time 5",
           "#rope_len 12.5",
           "#rescue_type 1",
           "#target_once 1",
           "#text_input_max 2",
           "#text_input_index 1 19",
           "#text #LTXT 1",
           "#text_fail #ltxt 3",
           "#text_part_back #LTXT 4",
           "#search_point 300 400",
           "#set_target 1",
           "#target_point 10 -1 30 15",
           "#event_explosion 1, 2, 3, 4",
           "#target_actor_max 3",
           "#target_actor_assign 2 45",
           "#target_actor_zombie 1 1",
           "#target_actor_flare_help 2 7",
           "#target_point_type 2",
           "#mission_time 600",
           "#heli_support 1",
           "#heli_support 4",
           "#add_buoy 5 0 6",
           "#text_monitor #LTXT 2",
           "#mission_text_end #LTXT 2"});
    const MissionPart& p = gMission.parts[0];
    EXPECT_EQ(p.type, 4);
    EXPECT_EQ(p.timeLimitMs, 90000u);
    EXPECT_EQ(p.pointTimeMs, 5000u);
    EXPECT_FLOAT_EQ(p.partRopeLength, 12.5f);
    EXPECT_EQ(p.ropeKind, 0) << "the person rope of a rescue part wins over the cargo rope of type 4";
    EXPECT_EQ(p.textInputCount, 2);
    EXPECT_EQ(p.textInputs[1], 19);
    ASSERT_NE(p.text, nullptr);
    EXPECT_STREQ(p.text, "Fly to the harbour.");
    // Stored zero-based: "#LTXT 1" becomes index 0, and "#text_part_back #LTXT 4" becomes 3.
    EXPECT_EQ(p.textIndex, 0);
    ASSERT_NE(p.failText, nullptr);
    EXPECT_STREQ(p.failText, "Too late.");
    EXPECT_EQ(p.partBackTextIndex, 3);
    EXPECT_EQ(p.searchPointSet, 1);
    EXPECT_EQ(p.searchPoint[1], 400.0f);
    const MissionTarget& t = p.targets[1];
    EXPECT_EQ(t.point.y, -1.0f) << "the ground height comes at set-up";
    EXPECT_EQ(t.point.w, 15.0f);
    EXPECT_EQ(t.explosion.z, 3.0f) << "commas separate values";
    EXPECT_EQ(t.explosionArmed, 1);
    ASSERT_NE(t.options, nullptr);
    EXPECT_EQ(t.actorCount, 3);
    // Option slots start with no person (-1). The zombie and flare-help keys set flags on slots 1
    // and 2, and flare help turns the value 7 into 1.
    EXPECT_EQ(t.options[0].person, -1);
    EXPECT_EQ(t.options[1].zombie, 1);
    EXPECT_EQ(t.options[2].flareHelp, 1);
    EXPECT_EQ(t.entries[2].actor, 45);
    EXPECT_EQ(t.pointType, 2);
    EXPECT_EQ(gMission.missionTimeMs, 600000u);
    // "#heli_support 1" followed by "#heli_support 4" gives 5: the two values combine rather than
    // the last one winning.
    EXPECT_EQ(gMission.heliSupport, 5u);
    EXPECT_EQ(gMission.buoyCount, 1);
    // "#text_monitor" and "#mission_text_end", each with "#LTXT 2", both give "Well done."; the
    // end text also keeps index 1.
    EXPECT_STREQ(gMission.monitorText, "Well done.");
    EXPECT_STREQ(gMission.messageText, "Well done.");
    EXPECT_EQ(gMission.endTextIndex, 1);
    // None of the lines above counted as skipped, including the one with commas.
    EXPECT_EQ(gMissionSkippedLines, 0);

    // "#set_part" on a valid part takes its rope away; the type then gives the cargo rope.
    Parse({"#set_part 1", "#type 2"});
    EXPECT_EQ(gMission.parts[1].ropeKind, -1);
    Parse({"#type 3"});
    EXPECT_EQ(gMission.parts[1].ropeKind, 1);
}

TEST_F(MissionFile, IgnoredValuesAndSkippedLines)
{
    TwoParts();
    gMission.createdObjectCount = 0;
    // "#object_max 2" makes two created objects. Object 0 is written twice, the second time with
    // the key in upper case. "#object_create 2" lies past the two and is dropped.
    Parse({"#object_max 2", "#object_create 0 #b_model 12 1 2 3 10 20 30", "#OBJECT_CREATE 0 #M_MODEL 13 0 0 0 0 0 0",
           "#object_create 1 #m_model 14 0 0 0 0 0 0", "#object_create 2 #b_model 15 0 0 0 0 0 0"});
    // "#m_model" gives kind 0 (object 1). "#M_MODEL" does not match it, so object 0 ends with kind
    // 1 and the model 13 from its second line.
    EXPECT_EQ(gMission.createdObjects[0].kind, 1) << "kind words are compared with case";
    EXPECT_EQ(gMission.createdObjects[0].model, 13) << "the key itself is found in any case";
    EXPECT_EQ(gMission.createdObjects[1].kind, 0);

    // Each case runs alone with the counter at zero. Numbers out of range are dropped without
    // counting, while lines that cannot be read as a key with enough values count as skipped.
    struct Case {
        const char* line;
        int32_t skipped;  // counted as skipped (and logged)
    } cases[] = {
        {"#text #LTXT 0", 0},         // numbers start at 1: ignored quietly
        {"#text #LTXT 5", 0},         // past the text table
        {"#text LTXT 1", 0},          // the second token must be #LTXT
        {"#", 1},                     // a line of one character
        {"   ", 1},                   // no tokens
        {"#no_such_key 1", 1},
        {"#target_point 1 2", 1},     // fewer values than the key takes
        {"#object_create 1 #b_model", 1},
        {"#text_input_index 8 3", 0}, // outside the eight inputs
        {"#target_object_index 2", 0},// not a created object
    };
    // Target 0 is selected by hand so the target keys among the cases have a target to reach, and
    // what is tested is their rejection.
    gMission.parseTarget = 0;
    for (const Case& c : cases) {
        gMissionSkippedLines = 0;
        const std::string line = c.line;
        ParseMissionLine(line.c_str(), (int32_t)line.size());
        EXPECT_EQ(gMissionSkippedLines, c.skipped) << c.line;
    }
    // None of the cases changed anything. Object 1 keeps model 14 because the short
    // "#object_create 1 #b_model" was skipped whole.
    EXPECT_EQ(gMission.parts[0].text, nullptr);
    EXPECT_EQ(gMission.parts[0].targets[0].point.w, 0.0f);
    EXPECT_EQ(gMission.parts[0].targets[0].objectIndex, -1);
    EXPECT_EQ(gMission.createdObjects[1].model, 14);

    // A line far longer than any buffer a reader might keep.
    const std::string longLine = "#reputation 77 " + std::string(100000, 'x');
    ParseMissionLine(longLine.c_str(), (int32_t)longLine.size());
    EXPECT_EQ(gMission.reputation, 77);
}

TEST_F(MissionFile, MendedCountsAndIndices)
{
    TwoParts();
    // 150 people clamp to TARGET_ACTOR_CAPACITY, and the entries array gets that many slots, so
    // assigning index 99 lands inside it.
    Parse({"#set_target 0", "#target_actor_max 150", "#target_actor_assign 99 7", "#target_actor_assign 100 7"});
    const MissionTarget& t = gMission.parts[0].targets[0];
    EXPECT_EQ(t.actorCount, TARGET_ACTOR_CAPACITY) << "every people slot has its entry";
    EXPECT_EQ(t.entries[99].actor, 7);

    // A pole fire at index -1 writes nothing before the array.
    Parse({"#pole_fire_max 2", "#pole_fire_add -1 3 3", "#pole_fire_add 1 4 5", "#pole_fire_add 0 10 0"});
    const MissionPart& p = gMission.parts[0];
    ASSERT_EQ(p.poleFireCount, 2);
    EXPECT_EQ(p.poleFires[0], 0) << "column 10 lies outside the 10 columns";
    EXPECT_EQ(p.poleFires[2], 4);
    EXPECT_EQ(p.poleFires[3], 5);

    // Repeated counts replace their arrays (the sanitizer sees any leak).
    Parse({"#pole_fire_max 3", "#target_actor_max 4", "#target_max 2", "#set_target 1", "#target_actor_max 2",
           "#part_max 3", "#set_part 2", "#target_max 1", "#set_target 0", "#target_actor_max 1"});
    EXPECT_EQ(gMission.partCount, 3);
    EXPECT_EQ(gMission.parts[2].targets[0].actorCount, 1);

    // A corrupt part count takes no memory: no parts, the next keys skipped.
    Parse({"#part_max 910233", "#set_part 0", "#type 5"});
    EXPECT_EQ(gMission.partCount, 0);
    EXPECT_EQ(gMission.parts, nullptr);
    // Three parts are built again, with part 2 holding one target with one people slot, for the
    // shared-array check.
    Parse({"#part_max 3", "#set_part 2", "#target_max 1", "#set_target 0", "#target_actor_max 1"});

    // A copied target shares its source's option array: clearing frees it once.
    gMission.parts[0].targets[0] = gMission.parts[2].targets[0];
    gMission.parts[0].targetCount = 1;
    ClearMissionWorld();
    EXPECT_EQ(gMission.parts, nullptr);
    EXPECT_EQ(gMission.partCount, 0);
}

TEST_F(MissionFile, WeatherKeysOfMinusOneAreDrawnTheSameWayForTheSameSeed)
{
    vektest::TempDir dir;
    const std::string path = dir.file("mission.txt");
    // CRLF line ends, as in a file on disk. Rain -1 leaves rain to be drawn, while clouds -0.5 and
    // wind 2 are set.
    ASSERT_TRUE(vektest::WriteBytes(path, std::string("#part_max 1\r\n#rain -1\r\n#clouds -0.5\r\n#wind_speed 2\r\n")));
    // Seeded so the same draws can be replayed below in the same order.
    srand(99);
    ASSERT_TRUE(ReadMissionFile(path.c_str()));
    // Copied before the reseed, because the replay consumes the same draws.
    const float clouds = gCloudiness, time = gMission.timeOfDayDrawn;
    const double start = gStartPoint[0];
    EXPECT_EQ(gMission.rainKey, -1.0f);
    EXPECT_EQ(gMission.cloudsKey, -0.5f) << "-0.5 counts as set";
    EXPECT_EQ(gMission.windKey, 2.0f);
    // VEK_RandomInt(17892, 18270) * 0.01 bounds the drawn time to 178.92 through 182.70.
    EXPECT_GE(time, 178.92f);
    EXPECT_LE(time, 182.70f);
    // The default start point takes the drawn time as its first coordinate and the time plus 3 as
    // its second.
    EXPECT_FLOAT_EQ((float)start, time);
    EXPECT_FLOAT_EQ((float)gStartPoint[1], time + 3.0f);
    EXPECT_EQ(gWind.strength, 0.00005f) << "a wind key that is set is not applied here";

    // The same draws again: rain (one draw, a second when it rains), then the time of day.
    srand(99);
    const int32_t rainDraw = VEK_RandomInt(0, 100);
    const float rain = rainDraw <= 9 ? (float)VEK_RandomInt(0, 100) * 0.01f : 0.0f;
    EXPECT_FLOAT_EQ(time, (float)VEK_RandomInt(17892, 18270) * 0.01f);
    EXPECT_EQ(gRainAmount, rain);
    EXPECT_EQ(clouds, 0.0f) << "clouds that are set are not drawn";
}

TEST_F(MissionFile, RainDrawnWithMissingCloudsSetsBoth)
{
    // A seed whose first draw brings rain.
    unsigned seed = 1;
    // Tries seeds from 1 upward until the first draw is 9 or less, so rain is drawn for this file.
    for (;; ++seed) {
        srand(seed);
        if (VEK_RandomInt(0, 100) <= 9)
            break;
    }
    srand(seed);
    // Spends the rain-decision draw, so the next draw is the amount the reader will draw.
    VEK_RandomInt(0, 100);
    const float amount = (float)VEK_RandomInt(0, 100) * 0.01f;
    vektest::TempDir dir;
    const std::string path = dir.file("mission.txt");
    ASSERT_TRUE(vektest::WriteBytes(path, std::string("#part_max 1\r\n")));
    srand(seed);
    ASSERT_TRUE(ReadMissionFile(path.c_str()));
    // With no clouds key, clouds take the drawn rain amount, both in the mission block and in the
    // live weather.
    EXPECT_EQ(gMission.rainDrawn, amount);
    EXPECT_EQ(gMission.cloudsDrawn, amount);
    EXPECT_EQ(gRainAmount, amount);
    EXPECT_EQ(gCloudiness, amount);
    // Wind, left unset here, is drawn between 0 and 5 and applied, unlike the set wind of the test
    // above.
    EXPECT_GE(gWind.strength, 0.0f);
    EXPECT_LE(gWind.strength, 5.0f);
    EXPECT_EQ(gWind.strength, gMission.windDrawn);
}

TEST_F(MissionFile, MissingFileResetsButKeepsTheParts)
{
    TwoParts();
    gMission.windKey = 3;
    gRainAmount = 0.7f;
    // A missing file returns false with the mission keys and weather reset to their defaults, yet
    // the two parts made before the read remain.
    EXPECT_FALSE(ReadMissionFile("no/such/mission.txt"));
    EXPECT_EQ(gMission.partCount, 2);
    EXPECT_NE(gMission.parts, nullptr);
    EXPECT_EQ(gMission.windKey, -1.0f);
    EXPECT_EQ(gRainAmount, 0.0f);
    EXPECT_DOUBLE_EQ(gStartPoint[0], 179.6);
}

TEST_F(MissionFile, PartKeysBeforeTheFirstSetPartReachNoPartOfTheMissionBefore)
{
    TwoParts();
    // Part 1 is selected before the read. The file's "#type 7" comes before its "#set_part 0", yet
    // parts[1].type stays 0 and the line does not count as skipped.
    Parse({"#set_part 1"});
    vektest::TempDir dir;
    const std::string path = dir.file("mission.txt");
    ASSERT_TRUE(vektest::WriteBytes(path, std::string("#part_max 2\r\n#type 7\r\n#set_part 0\r\n#type 5\r\n")));
    ASSERT_TRUE(ReadMissionFile(path.c_str()));
    EXPECT_EQ(gMission.parts[0].type, 5);
    EXPECT_EQ(gMission.parts[1].type, 0);
    EXPECT_EQ(gMissionSkippedLines, 0);
}

}  // namespace

namespace {

TEST(MissionPeople, PickUpCopiesAtMostTwentyOfTheReachedTargetsPeople)
{
    // Parts are freed first because this test does not use the fixture that clears the world.
    FreeMissionParts();
    AllocateMissionParts(1);
    gMission.currentPart = 0;
    MissionPart& part = gMission.parts[0];
    part.targetActorAction = 1;
    part.targetCount = 2;
    MissionTarget& t = part.targets[1];
    // Twenty-six slots: persons 0 to 24, then a slot with person -1.
    t.actorCount = 26;
    t.options = (TargetActorOptions*)calloc(26, sizeof(TargetActorOptions));
    for (int i = 0; i < 26; ++i)
        t.options[i].person = i < 25 ? i : -1;  // the last slot places no person
    for (MissionPerson& p : gMissionPeople)
        p = {};
    for (int i = 0; i < 25; ++i)
        gMissionPeople[i].active = gMissionPeople[i].visible = 1;
    // Person 3 is inactive, so it is neither carried nor hidden.
    gMissionPeople[3].active = 0;
    // Person 30 is in no slot but has been released and is moving.
    gMissionPeople[30].active = gMissionPeople[30].released = gMissionPeople[30].visible = 1;
    gMissionPeople[30].moveMode = 2;
    gMission.holding = 1;
    gMission.reachedTarget = 1;

    PickUpTargetPeople();
    EXPECT_EQ(gMission.holding, 0);
    EXPECT_EQ(gMissionPeople[30].visible, 0) << "released people leave the world";
    EXPECT_EQ(gMissionPeople[30].released, 0);
    EXPECT_EQ(gMissionPeople[30].moveMode, 0);
    // Active persons 0 to 24 without 3 number 24, more than the carried list takes, so the list
    // stops at MISSION_CARRIED_CAPACITY.
    EXPECT_EQ(part.carriedCount, MISSION_CARRIED_CAPACITY);
    EXPECT_EQ(part.carriedOptions[3].person, 4) << "an inactive person is not carried";
    EXPECT_EQ(gMissionPeople[24].visible, 0) << "picked up, though the carried list was full";
    EXPECT_EQ(gMissionPeople[3].visible, 1);

    // With no reached target, the pick-up carries nobody.
    gMission.reachedTarget = -1;
    part.carriedCount = 0;
    PickUpTargetPeople();
    EXPECT_EQ(part.carriedCount, 0) << "no reached target";
    // Parts and people are cleared so later tests start blank.
    FreeMissionParts();
    for (MissionPerson& p : gMissionPeople)
        p = {};
}

TEST(MissionPeople, AnimationIsTakenOverOnlyWhenItChanges)
{
    static std::vector<std::pair<int, bool>> calls;
    // Records each animation handed to the seam with its random-start flag. The vector is static
    // so the capture-free lambda can reach it.
    gCopyPersonAnimationSeam = [](MissionPerson*, int32_t a, bool randomStart) { calls.push_back({a, randomStart}); };
    MissionPerson p = {};
    p.animation = 4;
    struct Case {
        int a, animation;
        size_t calls;
    } cases[] = {{-1, 4, 0}, {4, 4, 0}, {1, 1, 1}, {10, 10, 2}, {2, 2, 3}, {11, 11, 4}};
    for (const Case& c : cases) {
        SetPersonAnimation(&p, c.a);
        EXPECT_EQ(p.animation, c.animation) << c.a;
        EXPECT_EQ(calls.size(), c.calls) << c.a;
    }
    const std::vector<std::pair<int, bool>> expected = {{1, true}, {10, true}, {2, false}, {11, true}};
    EXPECT_EQ(calls, expected);
    // Cleared so the recording lambda is not used after this test.
    gCopyPersonAnimationSeam = nullptr;
}

}  // namespace

namespace {

// Points the user folder at the temporary folder and creates its RFL folder, where debug.txt is
// written, so tests can read back what the reader logged.
class MissionFileOnDisk : public MissionFile {
protected:
    void SetUp() override
    {
        MissionFile::SetUp();
        gUserFolder = dir_.path();
        ASSERT_TRUE(vektest::MakeDirs(dir_.file("RFL")));
    }
    void TearDown() override
    {
        gUserFolder.clear();
        MissionFile::TearDown();
    }
    std::string Log() { return vektest::ReadText(dir_.file("RFL/debug.txt")); }
    vektest::TempDir dir_;
};

// A start point that is not finite or lies off the world is a damaged line:
// skipped with a line naming the file, and the start read before stays.
TEST_F(MissionFileOnDisk, StartPointsOffTheWorldAreSkipped)
{
    const std::string path = dir_.file("mission.txt");
    // The first line is a valid start. The other five each hold a NaN, an infinity, a value too
    // large, or a point off the 1000 by 1000 terrain.
    ASSERT_TRUE(vektest::WriteBytes(path, "#manual_mapstartg 100 200 90\r\n#manual_mapstartg nan 0 0\r\n"
                                          "#manual_mapstartg 1e30 5 0\r\n#manual_mapstartg 100 -inf 0\r\n"
                                          "#manual_mapstartg 100 200 nan\r\n#manual_mapstartg 100 40000 0\r\n"));
    ASSERT_TRUE(ReadMissionFile(path.c_str()));
    EXPECT_EQ(gMission.manualStart, 1);
    EXPECT_EQ(gMission.manualStartPos[0], 100.0f);
    EXPECT_EQ(gMission.manualStartPos[1], 200.0f);
    EXPECT_EQ(gMission.manualStartPos[2], 90.0f);
    // Five skipped lines, one for each damaged line, each logged with the file path, the reason
    // and the line itself.
    EXPECT_EQ(gMissionSkippedLines, 5);
    const std::string log = Log();
    for (const char* bad : {"nan 0 0", "1e30 5 0", "100 -inf 0", "100 200 nan", "100 40000 0"})
        EXPECT_NE(log.find(path + ": line skipped (start point outside the world): #manual_mapstartg " + bad + "\n"),
                  std::string::npos)
            << bad << "\n" << log;

    // Only damaged lines: no manual start at all, the map's start is used.
    ASSERT_TRUE(vektest::WriteBytes(path, "#manual_mapstartg nan nan nan\r\n"));
    ASSERT_TRUE(ReadMissionFile(path.c_str()));
    EXPECT_EQ(gMission.manualStart, 0);
}

// A bad line repeated a thousand times, or a thousand bad lines: the file's
// first lines and then one line with the count of the rest, written as the
// read ends. A second read in the same load adds nothing; a new load says
// the file's faults again.
TEST_F(MissionFileOnDisk, AFloodOfBadLinesIsCountedAfterTheFirstFew)
{
    struct Case {
        const char* name;
        bool sameLine;
        int shown;  // the file's lines before the count
        const char* count;
    } cases[] = {{"one line repeated", true, 1, ": 999 more faults not shown"},
                 {"every line another", false, 10, ": 990 more faults not shown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.file(std::string(c.name) + ".txt");
        // A valid first line shows that reading continues past the flood.
        std::string text = "#reputation 5\r\n";
        for (int i = 0; i < 1000; ++i)
            text += "#no_such_key " + std::to_string(c.sameLine ? 0 : i) + "\r\n";
        ASSERT_TRUE(vektest::WriteBytes(path, text));
        // The log's size before the read, so only this read's output is examined.
        const size_t before = Log().size();
        ASSERT_TRUE(ReadMissionFile(path.c_str()));
        EXPECT_EQ(gMissionSkippedLines, 1000);
        EXPECT_EQ(gMission.reputation, 5);
        const std::string written = Log().substr(before);
        std::vector<std::string> lines;
        // Splits the new log text into lines at each newline.
        for (size_t at = 0, end; (end = written.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(written.substr(at, end - at));
        ASSERT_EQ((int)lines.size(), c.shown + 1) << written.substr(0, 2000);
        EXPECT_EQ(lines[0], path + ": line skipped (unknown key): #no_such_key 0");
        EXPECT_EQ(lines.back(), path + c.count);
        // A second read of the same file in the same load writes nothing to the log.
        ASSERT_TRUE(ReadMissionFile(path.c_str()));
        EXPECT_EQ(Log().size(), before + written.size()) << "the same file again in the same load";
        // After LogNewLoad, the same faults are written again, matching the first read exactly.
        LogNewLoad();
        ASSERT_TRUE(ReadMissionFile(path.c_str()));
        EXPECT_EQ(Log().substr(before + written.size()), written) << "a new load";
    }
}

// Random bytes in a mission file reach the log as one printable line each,
// cut to a sane length, naming the file.
TEST_F(MissionFileOnDisk, RandomBytesAreLoggedPrintableAndCut)
{
    // The bad key comes first: past ten lines a file's faults are counted, not shown.
    std::string bytes = "#reputation 5\r\n#unknown_key \x01\x7f\x1b[2J\xff\r\n";
    // A fixed-seed linear congruential generator, so the 4000 bytes are the same on every run;
    // each byte is bits 16 to 23 of the state.
    uint32_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes.push_back((char)(seed >> 16));
    }
    const std::string path = dir_.file("mission.txt");
    ASSERT_TRUE(vektest::WriteBytes(path, bytes));
    ASSERT_TRUE(ReadMissionFile(path.c_str()));
    EXPECT_EQ(gMission.reputation, 5);
    const std::string log = Log();
    ASSERT_GT(gMissionSkippedLines, 0);
    EXPECT_EQ(vektest::FirstUnprintableLine(log, 300), "");
    // Control bytes appear as \x escapes in the logged line.
    EXPECT_NE(log.find(path + ": line skipped (unknown key): #unknown_key \\x01\\x7f\\x1b[2J\n"), std::string::npos)
        << log;
}

// "texts.gam" empty or a directory: said with the file's path, so blank rows
// on screen have a line behind them; an empty file empties the table.
TEST_F(MissionFileOnDisk, GameTextsThatCannotBeReadAreSaid)
{
    // LoadGameTexts reads a path relative to the working directory, so the test moves into the
    // temporary folder and moves back afterwards.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    const int32_t language = gLanguage;
    gLanguage = 0;
    strcpy(gLanguages[0].code, "en");
    // A directory stands where texts.gam should be, and the old table must survive it.
    ASSERT_TRUE(vektest::MakeDirs("localization/en/data/texts.gam"));
    gGameTexts = {"kept\n"};
    LoadGameTexts();
    EXPECT_EQ(gGameTexts, std::vector<std::string>{"kept\n"});
    ASSERT_EQ(rmdir("localization/en/data/texts.gam"), 0);
    // The directory is replaced by an empty file, which empties the table.
    ASSERT_TRUE(vektest::WriteBytes("localization/en/data/texts.gam", ""));
    LoadGameTexts();
    EXPECT_TRUE(gGameTexts.empty());
    const std::string log = Log();
    // Language, texts and directory are restored before the log checks.
    gLanguage = language;
    gGameTexts.clear();
    ASSERT_EQ(chdir(old), 0);
    EXPECT_NE(log.find("localization/en/data/texts.gam: is a directory, its texts stay as they were\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("localization/en/data/texts.gam: empty, its texts stay blank\n"), std::string::npos) << log;
}

}  // namespace
