// Mission loading over a scratch content folder, the game text files and the
// numbering of the part voices.
#include "game_texts.h"
#include "language.h"
#include "mission_block.h"
#include "mission_file.h"
#include "mission_load.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "profile.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// Runs each test inside a temporary folder so the relative data and localization paths land there.
// The text-loading seam only records the paths it is asked for and reports failure.
class MissionFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        gMissionDataSeams = {};
        // Level 1, so missions are looked for under data/level1.
        gCurrentLevel = 1;
        sTextPaths.clear();
        gMissionDataSeams.loadMissionTexts = [](const char* path) {
            sTextPaths.push_back(path);
            return false;
        };
    }
    void TearDown() override
    {
        ClearMissionWorld();
        gMissionDataSeams = {};
        ASSERT_EQ(chdir(old_), 0);
    }
    static void Write(const std::string& path, const std::string& text)
    {
        vektest::MakeDirs(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(vektest::WriteBytes(path, text)) << path;
    }
    vektest::TempDir dir_;
    char old_[4096];
    // Static so the capture-free seam lambda can push paths into it.
    static std::vector<std::string> sTextPaths;
};
std::vector<std::string> MissionFolder::sTextPaths;

TEST_F(MissionFolder, LoadingAMissionAndTheNextOneAvailable)
{
    // Missions 1 to 3 each declare as many parts as their number.
    for (int n = 1; n <= 3; ++n)
        Write("data/level1/mission" + std::to_string(n) + "/mission.txt", "#part_max " + std::to_string(n) + "\r\n");
    struct Case {
        int n;
        bool loads;
        int parts;
        uint8_t next;
    } cases[] = {{3, true, 3, 0}, {1, true, 1, 1}, {2, true, 2, 1}, {4, false, 2, 1}};
    for (const Case& c : cases) {
        sTextPaths.clear();
        EXPECT_EQ(LoadMission(c.n), c.loads) << c.n;
        EXPECT_EQ(gMission.partCount, c.parts) << c.n;
        EXPECT_EQ(gMission.nextMissionAvailable, c.next) << c.n;
        ASSERT_EQ(sTextPaths.size(), 1u) << "the texts load whether or not the mission exists";
        EXPECT_EQ(sTextPaths[0], std::string("localization/") + GetLanguageCode() + "/data/level1/mission" +
                                     std::to_string(c.n) + ".txt");
    }
    EXPECT_EQ(gMission.missionNumber, 2) << "a missing mission leaves the loaded one";
    EXPECT_EQ(gMission.messageTimer, 150.0f);
    // The first argument is the level, the second the mission.
    EXPECT_TRUE(MissionFileExists(1, 3));
    EXPECT_FALSE(MissionFileExists(2, 1));
}

TEST(GameTexts, ReadingStopsAfterTheLineWithAHyphen)
{
    // A line containing a hyphen anywhere ends the table and is kept as its last entry, so "Fuel"
    // is never read. Entries hold at most 399 characters, and the rest of a longer line becomes
    // the next entry: 500 'a's give 399 and 101.
    struct Case {
        std::string text;
        std::vector<std::string> entries;
    } cases[] = {
        {"Altitude\nSpeed - km/h\nFuel\n-\n", {"Altitude\n", "Speed - km/h\n"}},
        {"one\ntwo\n-", {"one\n", "two\n", "-"}},
        {"no end\nmark", {"no end\n", "mark"}},  // stops at the end of the file
        {"", {}},
        {std::string(500, 'a') + "\n-\n", {std::string(399, 'a'), std::string(101, 'a') + "\n", "-\n"}},
        {std::string(398, 'b') + "\n-", {std::string(398, 'b') + "\n", "-"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> got = ParseGameTexts(c.text.data(), c.text.size());
        EXPECT_EQ(got, c.entries) << c.text.substr(0, 40);
    }
}

TEST_F(MissionFolder, GameAndTutorialTextsComeFromTheLanguageFolder)
{
    const std::string folder = std::string("localization/") + GetLanguageCode() + "/data/";
    // CRLF ends become LF. The hyphen line ends reading, so "after the end" is not read and the
    // table has three entries.
    Write(folder + "texts.gam", "Hold\r\nFailed: %s %s\r\n-\r\nafter the end\r\n");
    gGameTexts = {"old"};
    gTutorialTexts = {"kept"};
    LoadGameTexts();
    LoadTutorialTexts();  // no file: the table stays
    ASSERT_EQ(gGameTexts.size(), 3u);
    EXPECT_EQ(gGameTexts[1], "Failed: %s %s\n");
    EXPECT_STREQ(GameText(2), "-\n");
    // Indices past the table, or negative ones, give an empty string.
    EXPECT_STREQ(GameText(3), "");
    EXPECT_STREQ(GameText(-1), "");
    EXPECT_EQ(gTutorialTexts, std::vector<std::string>{"kept"});
}

TEST(MissionVoice, NumberedLikeTheTexts)
{
    // With text index 4 the part's voice is 5, while end text index 4 gives voice 4.
    AllocateMissionParts(2);
    MissionPart& part = gMission.parts[0];
    part.textIndex = 4;  // "#text #LTXT 5"
    gMission.endTextIndex = 4;  // "#mission_text_end #LTXT 5"
    gMission.partBackCount = 0;
    gMission.currentPart = 0;
    EXPECT_EQ(MissionVoiceNumber(false), 5);
    EXPECT_EQ(MissionVoiceNumber(true), 4);
    gMission.partBackCount = 1;
    EXPECT_EQ(MissionVoiceNumber(false), 5) << "no part-back text: the part's own voice";
    // A part-back text counts only while partBackCount is nonzero; its index 8 gives voice 9.
    part.partBackText = strdup("Back to the start.");
    part.partBackTextIndex = 8;
    EXPECT_EQ(MissionVoiceNumber(false), 9);
    gMission.partBackCount = 0;
    EXPECT_EQ(MissionVoiceNumber(false), 5);

    gCurrentLevel = 1;
    gMission.missionNumber = 6;
    EXPECT_EQ(MissionVoicePath(9), "data/level1/mission6/voices/9.wav");
    PlayMissionVoice(false);  // no sound device, no file: nothing to hear, nothing breaks
    // Part 7 is not among the two parts, so there is no voice number and playing does nothing.
    gMission.currentPart = 7;
    EXPECT_EQ(MissionVoiceNumber(false), -1);
    PlayMissionVoice(false);
    FreeMissionParts();
    gMission.missionNumber = 1;
}

}  // namespace
