// The generated missions, their texts, voices and events through the game's
// readers: no line is skipped, every key of the mission file and the goal
// types the missions need are used, and each mission's set-up and clearing
// leave the demo level's placements as they were.
#include "building_models.h"
#include "contentgen.h"
#include "game_texts.h"
#include "island_layout.h"
#include "gl_test_window.h"
#include "language.h"
#include "line_tokens.h"
#include "log.h"
#include "mission_block.h"
#include "mission_file.h"
#include "mission_load.h"
#include "mission_run.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "model_lists.h"
#include "placed_buildings.h"
#include "profile.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vek_physics.h"
#include "vek_textfile.h"
#include "vek_utils.h"
#include "world_events.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const int kMissions = 9;
const char* const kLanguages[] = {"en", "de"};

// Every key of the mission file.
const char* const kKeys[] = {
    "#mission_time", "#reputation", "#fire_time_step", "#object_max", "#object_create", "#object_replace_max",
    "#object_replace", "#force_pole_fire_max", "#force_pole_fire", "#manual_mapstartg", "#text_monitor",
    "#mission_text_end", "#heli_support", "#add_buoy", "#part_max", "#set_part", "#rain", "#clouds", "#timeofday",
    "#wind_speed", "#set_target", "#pole_fire_max", "#pole_fire_add", "#remove_rope", "#remove_object",
    "#object_unreplace", "#target_actor_action", "#out_program_index", "#actor_out_part_index", "#search_point",
    "#actor", "#actor_hero_index", "#type", "#time", "#point_time", "#rope_len", "#rescue_type", "#target_once",
    "#target_copy", "#target_max", "#text_input_max", "#text_input_index", "#text", "#text_part_back", "#text_fail",
    "#target_actor_max", "#target_actor_assign", "#target_actor_zombie", "#target_actor_stop_move",
    "#target_actor_flare_help", "#target_point_type", "#target_object_index", "#event_explosion", "#target_point",
    "#actor_target_point"};
const int kGoalTypes[] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 14, 15, 16, 17, 20, 21, 22, 23, 25, 30};

std::unique_ptr<vektest::TempDir> sContent;
std::vector<std::string> sTexts;  // the mission's texts, as the text list holds them

// The mission text list of one file: lines "#n text" in order from #1.
bool ReadTextList(const std::string& path, std::vector<std::string>* texts)
{
    FILE* f = VEK_OpenTextFile(path.c_str(), "r");
    if (!f)
        return false;
    texts->clear();
    bool ok = true;
    VEK_ForEachDefinitionLine(f, [&](const std::string& line) {
        if (line.empty())
            return;
        LineTokens t(line.c_str());
        const std::string key = "#" + std::to_string(texts->size() + 1);
        if (t.count != 2 || key != t[0])
            ok = false;
        else
            texts->push_back(t[1]);
    });
    fclose(f);
    return ok;
}

class MissionContent : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sContent = std::make_unique<vektest::TempDir>();
        ASSERT_TRUE(contentgen::RunSteps(sContent->path(), {"level", "localization", "missions", "helicopters"}));
#ifdef MISSION_SEED_DIR
        // The fuzzers start from the generated files.
        const std::string seeds = MISSION_SEED_DIR;
        for (const char* d : {"/corpus_fuzz_mission_file", "/corpus_fuzz_event_file", "/corpus_fuzz_game_texts"})
            vektest::MakeDirs(seeds + d);
        for (int n = 1; n <= kMissions; ++n) {
            const std::string m = "/data/level1/mission" + std::to_string(n);
            vektest::WriteBytes(seeds + "/corpus_fuzz_mission_file/mission" + std::to_string(n) + ".txt",
                                vektest::ReadBytes(sContent->path() + m + "/mission.txt"));
            for (int e = 0; e < 2; ++e) {
                const std::vector<uint8_t> bytes =
                    vektest::ReadBytes(sContent->path() + m + "/event/event" + std::to_string(e) + ".txt");
                if (!bytes.empty())
                    vektest::WriteBytes(seeds + "/corpus_fuzz_event_file/m" + std::to_string(n) + "e" +
                                            std::to_string(e) + ".txt",
                                        bytes);
            }
        }
        for (const char* lang : kLanguages)
            vektest::WriteBytes(seeds + "/corpus_fuzz_game_texts/tutorial_" + lang + ".gam",
                                vektest::ReadBytes(sContent->path() + "/localization/" + lang + "/data/tutorial.gam"));
#endif
    }
    static void TearDownTestSuite() { sContent.reset(); }
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(sContent->path().c_str()), 0);
        gCurrentLevel = 1;
        gMissionDataSeams = {};
        gMissionDataSeams.missionText = [](int32_t i) -> const char* {
            return i >= 0 && (size_t)i < sTexts.size() ? sTexts[(size_t)i].c_str() : nullptr;
        };
        gTerrain.Create(25000, 25000, 1000, 1000);
    }
    void TearDown() override
    {
        ClearMissionWorld();
        gTerrain.Clear();
        gMissionDataSeams = {};
        ASSERT_EQ(chdir(old_), 0);
    }
    char old_[4096];
};

TEST_F(MissionContent, EveryMissionTextAndEventFileReadsWithoutASkippedLine)
{
    std::set<std::string> keys;
    std::set<int> types;
    int leavingSomeOut = 0, wrapped = 0;
    for (int n = 1; n <= kMissions; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        std::vector<std::vector<std::string>> perLanguage;
        for (const char* lang : kLanguages) {
            std::vector<std::string> texts;
            ASSERT_TRUE(ReadTextList(std::string("localization/") + lang + "/data/level1/mission" + std::to_string(n) +
                                         ".txt",
                                     &texts))
                << lang;
            perLanguage.push_back(texts);
        }
        ASSERT_EQ(perLanguage[0].size(), perLanguage[1].size()) << "every language has every text";
        for (const std::vector<std::string>& texts : perLanguage) {
            sTexts = texts;
            ASSERT_TRUE(ReadMissionFile(MissionFilePath(1, n).c_str()));
            EXPECT_EQ(gMissionSkippedLines, 0);
            ASSERT_GT(gMission.partCount, 0);
            EXPECT_NE(gMission.monitorText, nullptr);
            EXPECT_STRNE(gMission.messageText, "");
            EXPECT_EQ(gMission.endTextIndex, 2) << "the end text is number 3";
            // The monitor's sheet: some helicopter flies it, and it pays.
            EXPECT_NE(gMission.heliSupport & 0x3Eu, 0u) << "no helicopter 0 to 4 may fly it";
            EXPECT_GT(gMission.reputation, 0);
            if (texts == perLanguage[0]) {
                leavingSomeOut += (gMission.heliSupport & 0x3Eu) != 0x3Eu;
                wrapped += gMission.monitorText && strlen(gMission.monitorText) > 200;
            }
            for (int p = 0; p < gMission.partCount; ++p) {
                const MissionPart& part = gMission.parts[p];
                ASSERT_NE(part.text, nullptr) << "part " << p;
                types.insert(part.type);
                // The voices: the part text's and the end text's files, each text its own.
                gMission.currentPart = p;
                gMission.missionNumber = n;
                EXPECT_TRUE(VEK_FileExists(MissionVoicePath(MissionVoiceNumber(false)).c_str())) << p;
                if (part.partBackText) {
                    gMission.partBackCount = 1;
                    EXPECT_TRUE(VEK_FileExists(MissionVoicePath(MissionVoiceNumber(false)).c_str())) << p;
                    gMission.partBackCount = 0;
                }
            }
            EXPECT_TRUE(VEK_FileExists(MissionVoicePath(MissionVoiceNumber(true)).c_str()));
            EXPECT_FALSE(VEK_FileExists(MissionVoicePath(3).c_str())) << "text 3 speaks through voice 2";
            gMission.currentPart = 0;
        }
        // The keys the file uses.
        std::string text;
        ASSERT_TRUE(VEK_ReadTextFile(MissionFilePath(1, n), text));
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = std::min(text.find('\n', at), text.size());
            LineTokens t(text.substr(at, end - at).c_str());
            if (t.count > 0)
                keys.insert(t[0]);
            at = end + 1;
        }

        // Its event files, line by line through the event reader.
        for (int e = 0;; ++e) {
            const std::string path = "data/level1/mission" + std::to_string(n) + "/event/event" + std::to_string(e) + ".txt";
            if (!VEK_FileExists(path.c_str()))
                break;
            std::string events;
            ASSERT_TRUE(VEK_ReadTextFile(path, events));
            WorldEvent ev = {};
            VEK_ForEachDefinitionLine((const unsigned char*)events.data(), (int)events.size(), [&](const std::string& l) {
                EXPECT_TRUE(ParseEventLine(&ev, l.c_str(), (int32_t)l.size())) << path << ": " << l;
            });
        }
    }
    EXPECT_GE(leavingSomeOut, 3);
    EXPECT_GE(wrapped, 3) << "briefings long enough to wrap on the monitor";
    for (const char* key : kKeys)
        EXPECT_TRUE(keys.count(key)) << key;
    for (int type : kGoalTypes)
        EXPECT_TRUE(types.count(type)) << "type " << type;
}

// Every file under one folder of the content, relative to it, with its bytes.
std::map<std::string, std::vector<uint8_t>> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), folder).string()] = vektest::ReadBytes(e.path().string());
    return files;
}

// A pilot whose statistics name level 6 (the add-on aircraft's level; the
// level number is the 32-bit value at byte 36 of the profile's "stats.txt")
// gets level 6's missions: those of level 1 on the same island, with every
// text, voice, event and program.
TEST_F(MissionContent, APilotWhoseStatisticsNameLevelSixGetsItsMissions)
{
    vektest::TempDir home;
    const std::string userFolder = gUserFolder;
    gUserFolder = home.path();
    ASSERT_TRUE(vektest::MakeDirs(home.path() + "/RFL/0"));
    std::vector<uint8_t> stats(60, 0);
    stats[32] = 6;  // the level reached
    stats[36] = 6;  // the level flown
    stats[40] = stats[44] = 1;  // the mission reached and shown
    ASSERT_TRUE(vektest::WriteBytes(home.path() + "/RFL/0/stats.txt", stats));
    LoadStats(0);
    gUserFolder = userFolder;
    ASSERT_EQ(gCurrentLevel, 6);

    for (int n = 1; n <= kMissions; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(LoadMission(n));
        EXPECT_EQ(gMission.missionNumber, n);
        EXPECT_EQ(gMission.nextMissionAvailable != 0, n < kMissions);
        EXPECT_GT(gMission.partCount, 0);
    }
    EXPECT_FALSE(LoadMission(kMissions + 1));
    for (const char* folder : {"data/level%d", "localization/en/data/level%d", "localization/de/data/level%d"}) {
        char one[64], six[64];
        snprintf(one, sizeof one, folder, 1);
        snprintf(six, sizeof six, folder, 6);
        const auto first = FilesUnder(one);
        EXPECT_GE(first.size(), (size_t)kMissions);
        EXPECT_TRUE(FilesUnder(six) == first) << six << " holds what " << one << " holds";
    }
    gCurrentLevel = 1;
}

TEST_F(MissionContent, EventTablesAndTutorialTexts)
{
    LoadGlobalEvents();
    EXPECT_EQ(gGlobalEventCount, 2);
    int flags = 0;
    for (int i = 0; i < gEventCount; ++i)
        flags |= gEvents[i].flags;
    bool timed = false;
    for (int n = 1; n <= kMissions; ++n) {
        gMission.missionNumber = n;
        LoadLevelEvents();
        for (int i = gGlobalEventCount; i < gEventCount; ++i)
            flags |= gEvents[i].flags;
        timed |= gLevelHasTimedEvents != 0;
        EXPECT_EQ(gLevelHasTimedEvents, n == 3) << n;
    }
    EXPECT_TRUE(timed);
    for (int bit : {1, 2, 4, 8, 32, 64, 128, 256})
        EXPECT_TRUE(flags & bit) << "flag " << bit;
    gMission.missionNumber = 1;

    for (const char* lang : kLanguages) {
        std::string text;
        ASSERT_TRUE(VEK_ReadTextFile(std::string("localization/") + lang + "/data/tutorial.gam", text)) << lang;
        const std::vector<std::string> entries = ParseGameTexts(text.data(), text.size());
        ASSERT_GT(entries.size(), 1u);
        EXPECT_EQ(entries.back(), "-\n");
        size_t total = 0;
        for (const std::string& e : entries)
            total += e.size();
        EXPECT_EQ(total, text.size()) << "the '-' comes only in the last line";
    }
}

TEST_F(MissionContent, EachMissionsSetUpAndClearingLeaveTheLevelAsItWas)
{
    vektest::GlTestWindow window;
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(CreatePhysicsWorld());
    // The level's building models and its placements with their bodies.
    std::string list;
    ASSERT_TRUE(VEK_ReadTextFile("data/model.txt", list));
    size_t at = 0;
    while (at < list.size()) {
        const size_t end = std::min(list.find('\n', at), list.size());
        std::string line = list.substr(at, end - at);
        if (line.rfind("#b_model", 0) == 0)
            ParseModelListLine(&line[0], (int32_t)line.size(), 0);
        at = end + 1;
    }
    ASSERT_TRUE(ReadBuildings("data/bdgs.ini"));
    ASSERT_GT(gBuildingCount, 0);
    CreateBuildingBodies();
    const int32_t count = gBuildingCount;
    std::vector<int32_t> models;
    for (int i = 0; i < count; ++i)
        models.push_back(gBuildings[i].modelIndex);
    const int bodies = VEK_PHYSICS_WORLD->getNumCollisionObjects();

    for (int n = 1; n <= kMissions; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        ASSERT_TRUE(ReadTextList("localization/en/data/level1/mission" + std::to_string(n) + ".txt", &sTexts));
        ASSERT_TRUE(LoadMission(n));
        int placed = 0;
        for (int k = 0; k < gMission.createdObjectCount; ++k)
            placed += gMission.createdObjects[k].kind == 1;
        SetupMissionWorld();
        EXPECT_EQ(gBuildingCount, count + placed);
        EXPECT_EQ(gMission.placedObjectCount, placed) << "every building object of the mission has its model";
        for (int k = 0; k < gMission.replacementCount; ++k)
            EXPECT_EQ(gMission.replacements[k].replaced, 1) << "replacement " << k;
        ClearMissionWorld();
        ASSERT_EQ(gBuildingCount, count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(gBuildings[i].modelIndex, models[(size_t)i]) << i;
        EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), bodies);
    }
    DestroyBuildingBodies();
    gBuildingCount = 0;
    ReleaseListedModels(1);
    VEK_DestroyPhysicsWorld();
}

TEST_F(MissionContent, TheRopeMissionTheLoadsAndTheRopeTextsServeTheRope)
{
    // The sailor is held three seconds on a rope of 9.
    sTexts.assign(20, "text");
    ASSERT_TRUE(ReadMissionFile(MissionFilePath(1, 5).c_str()));
    ASSERT_GT(gMission.partCount, 1);
    EXPECT_EQ(gMission.parts[0].partRopeLength, 9.0f);
    EXPECT_EQ(gMission.parts[1].rescueType, 1);
    EXPECT_EQ(gMission.parts[1].ropeKind, 0);
    EXPECT_EQ(gMission.parts[1].pointTimeMs, 3000u);
    FreeMissionParts();

    // The hooked loads: a mass, joint 0 above the middle for the hook and
    // four sling ends below it.
    for (const char* name : {"crate_big", "fuel_drum", "water_tank"}) {
        SCOPED_TRACE(name);
        VEK_Ms3d_model m;
        VEK_InitModel(&m);
        ASSERT_TRUE(VEK_LoadMs3dFile(&m, (std::string("models/buildings/") + name + ".ms3d").c_str(), 0));
        ASSERT_EQ(m.jointCount, 5);
        float hook[3], sling[3];
        ASSERT_TRUE(VEK_GetJointRestPosition(&m, 0, hook));
        EXPECT_EQ(hook[0], 0.0f);
        EXPECT_EQ(hook[2], 0.0f);
        for (int k = 1; k <= 4; ++k) {
            ASSERT_TRUE(VEK_GetJointRestPosition(&m, k, sling));
            EXPECT_LT(sling[1], hook[1]);
        }
        const char* comment = m.comment;
        ASSERT_NE(comment, nullptr);
        EXPECT_NE(std::string(comment).find("#mass"), std::string::npos);
        VEK_ReleaseModel(&m, 0);
    }

    // The rope's lines of "texts.gam": going down, and why it cannot or comes up.
    std::string data;
    ASSERT_TRUE(VEK_ReadTextFile("localization/en/data/texts.gam", data));
    const std::vector<std::string> texts = ParseGameTexts(data.data(), data.size());
    ASSERT_GT(texts.size(), 21u);
    EXPECT_NE(texts[11].find("rope"), std::string::npos);
    for (int line = 16; line <= 21; ++line)
        EXPECT_NE(texts[line].find(line <= 18 ? "rope" : "reeling"), std::string::npos) << line;
}


// What a part's text must say so that flying as it says meets the part: words
// (English, German; searched without regard to case) and the input actions
// whose keys its "%s" marks name.
struct Says {
    const char* en;
    const char* de;
};
const Says kEngineOff = {"engine[^.]* off\\b|stop the engine", "Motor[^.]* (aus|ab)\\b"};
const Says kLand = {"\\bland\\b", "\\blande\\b"};
enum { KEY_HOVER = 2, KEY_ENGINE = 9, KEY_USE = 11, KEY_ROPE = 12 };

struct TypeRule {
    int type;
    std::vector<Says> says;
    std::vector<int> keys;
};
const TypeRule kTypeRules[] = {
    {2, {kEngineOff}, {}},  // reached with the engine off: landed
    {3, {{"\\bhook\\b", "hänge"}}, {KEY_ROPE}},
    {4, {{"release", "klinke"}}, {KEY_ROPE}},  // counts once the load is off the hook
    {5, {{"\\bdip\\b", "tauche"}}, {}},
    {6, {{"fire", "feuer"}}, {KEY_USE}},
    {9, {{"low over the water", "tief über dem Wasser"}}, {}},
    {10, {{"release", "klinke"}, {"sink", "versinken"}}, {KEY_ROPE}},
    {11, {{"\\bwalk\\b", "\\bgehe\\b"}}, {}},
    {14, {{"get (back )?in|enter", "steige[^.]* ein|einsteigen"}}, {KEY_USE}},
    {15, {{"truck", "fahrzeug"}}, {KEY_USE}},
    {16, {{"boat", "boot"}}, {KEY_USE}},
    {17, {{"get out|leave|exit", "aus dem|verlasse|aussteigen"}}, {}},
    {20, {{"start the engine", "starte den Motor"}}, {KEY_ENGINE}},
    {21, {kEngineOff}, {KEY_ENGINE}},
    {22, {{"climb[^.]* (above|over) (50 m|fifty metres)", "steige[^.]* über (50 m|fünfzig Meter)"}}, {}},
    {23, {{"hover mode", "Schwebemodus"}}, {KEY_HOVER}},
    {25, {kLand, kEngineOff}, {}},
    {30, {{"buoy", "boje"}}, {KEY_USE}},
};

bool Has(const std::string& text, const Says& says, bool german)
{
    const std::string pattern = german ? contentgen::ToCp1252(says.de) : std::string(says.en);
    return std::regex_search(text, std::regex(pattern, std::regex::icase));
}

// The "below N m" of a text, -1 without one.
int Below(const std::string& text, bool german)
{
    std::smatch found;
    if (!std::regex_search(text, found, std::regex(german ? "unter (\\d+) m" : "below (\\d+) m")))
        return -1;
    return std::stoi(found[1].str());
}

// The "above N m" of a text, -1 without one.
int Above(const std::string& text, bool german)
{
    std::smatch found;
    // The German texts are read as the game reads them, in Windows-1252.
    const std::string pattern = german ? contentgen::ToCp1252("über (\\d+) m") : std::string("above (\\d+) m");
    if (!std::regex_search(text, found, std::regex(pattern)))
        return -1;
    return std::stoi(found[1].str());
}

enum class Moves { Helicopter, Car, Ship };

// Every part's text, in both languages, says what the part waits for: the
// engine off where the part needs it off, the key of each press, and for a
// target to reach, what moves into it and where it counts (landing, or how
// low to hover and for how long).
TEST_F(MissionContent, EveryPartsTextSaysWhatThePartWaitsFor)
{
    const contentgen::IslandLayout isl = contentgen::BuildIslandLayout();
    const char* const seconds[2][11] = {
        {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"},
        {"", "eine", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn"}};
    for (int n = 1; n <= kMissions; ++n)
        for (int l = 0; l < 2; ++l) {
            const bool german = l == 1;
            SCOPED_TRACE("mission " + std::to_string(n) + ", " + kLanguages[l]);
            ASSERT_TRUE(ReadTextList(std::string("localization/") + kLanguages[l] + "/data/level1/mission" +
                                         std::to_string(n) + ".txt",
                                     &sTexts));
            ASSERT_TRUE(ReadMissionFile(MissionFilePath(1, n).c_str()));
            Moves moves = Moves::Helicopter;
            for (int p = 0; p < gMission.partCount; ++p) {
                const MissionPart& part = gMission.parts[p];
                ASSERT_NE(part.text, nullptr);
                const std::string text = part.text;
                SCOPED_TRACE("part " + std::to_string(p) + " (type " + std::to_string(part.type) + "): " + text);
                if (part.type == 14 || part.type == 15 || part.type == 16)  // taken in this part on
                    moves = part.type == 15 ? Moves::Car : part.type == 16 ? Moves::Ship : Moves::Helicopter;
                for (const TypeRule& rule : kTypeRules) {
                    if (rule.type != part.type)
                        continue;
                    for (const Says& says : rule.says) {
                        EXPECT_TRUE(Has(text, says, german)) << "says " << (german ? says.de : says.en);
                        if (part.partBackText)
                            EXPECT_TRUE(Has(part.partBackText, says, german))
                                << part.partBackText << " says " << (german ? says.de : says.en);
                    }
                    for (int key : rule.keys) {
                        const int32_t* inputs = part.textInputs;
                        const int32_t count = std::min<int32_t>(std::max<int32_t>(part.textInputCount, 0),
                                                                MISSION_TEXT_INPUT_CAPACITY);
                        EXPECT_NE(std::find(inputs, inputs + count, key), inputs + count)
                            << "names the key of action " << key;
                    }
                }
                if (part.type != 1 || part.targetCount < 1)
                    continue;
                // Reach a target: what moves there, and where the target counts.
                const VEK_Vec4& t = part.targets[0].point;
                if (moves == Moves::Car) {
                    EXPECT_TRUE(Has(text, {"\\bdrive\\b", "\\bfahre\\b"}, german));
                    continue;
                }
                if (moves == Moves::Ship) {
                    EXPECT_TRUE(Has(text, {"\\bboat\\b", "\\bboot\\b"}, german));
                    continue;
                }
                if (part.rescueType) {
                    // The rope goes down only slowly and within its reach above the person.
                    EXPECT_TRUE(Has(text, {"hover slowly", "schwebe langsam"}, german));
                    const int below = Below(text, german);
                    EXPECT_GT(below, 0) << "says how high at most";
                    EXPECT_LE(below, 30);
                    continue;
                }
                // The ring the map draws: every height the text allows counts
                // anywhere inside it.
                const float reach = t.w + 5.0f, ring = TargetRingRadius(t.w);
                const float ground = std::max(contentgen::MeshHeight(isl, t.x, t.z), 0.0f);
                const float middle = t.y == -1.0f ? ground : t.y;
                auto holdsOverTheRing = [&](float height, const char* what) {
                    for (float out : {0.0f, ring})
                        EXPECT_LE(std::hypot(out, ground + height - middle), reach + 0.01f)
                            << what << " " << height << " m over the ground, " << out << " m out";
                };
                if (t.y == -1.0f) {  // on the ground: landing counts
                    EXPECT_TRUE(Has(text, {"\\bland\\b|\\blow\\b", "\\blande\\b|\\btief\\b"}, german));
                    // Coming down low without landing: how low.
                    if (!Has(text, {"\\bland\\b", "\\blande\\b"}, german)) {
                        const int below = Below(text, german);
                        EXPECT_GT(below, 0) << "says how high at most";
                        if (below > 0)
                            holdsOverTheRing((float)below, "below");
                    }
                    continue;
                }
                // Over the ground: how low to hover, and a ceiling that counts
                // over the middle and 20 m (or half the radius) from it.
                EXPECT_TRUE(Has(text, {"hover low", "schwebe[^.]* tief"}, german));
                const float ceiling = (float)Below(text, german);
                EXPECT_GT(ceiling, 0.0f) << "says how high at most";
                for (float out : {0.0f, std::min(20.0f, 0.5f * t.w)})
                    EXPECT_LT(std::hypot(out, ground + ceiling - t.y), t.w + 5.0f)
                        << ceiling << " m over the ground, " << out << " m out";
                holdsOverTheRing(ceiling, "below");
                // A middle so high that a low hover at the ring's edge misses
                // it: how high at least.
                if (t.y - TargetRingHeight(t.w) > ground + 10.0f) {
                    const int above = Above(text, german);
                    EXPECT_GT(above, 0) << "says how high at least";
                    if (above > 0)
                        holdsOverTheRing((float)above, "above");
                }
                const int hold = (int)(part.pointTimeMs / 1000);
                if (hold > 0) {
                    ASSERT_LE(hold, 10);
                    const std::string words = std::string(seconds[l][hold]) + (german ? " Sekunden" : " seconds");
                    EXPECT_TRUE(Has(text, {words.c_str(), words.c_str()}, german)) << "says " << words;
                }
            }
            FreeMissionParts();
        }
}

// Each helicopter's data-sheet speed: "#speed" of its "vehicle.ini", in knots.
float DataSheetSpeed(int helicopter)
{
    char path[64];
    snprintf(path, sizeof path, "models/vehicles/vehicle%02d/vehicle.ini", helicopter);
    std::string text;
    if (!VEK_ReadTextFile(path, text))
        return 0.0f;
    float speed = 0.0f;
    VEK_ForEachDefinitionLine((const unsigned char*)text.data(), (int)text.size(), [&](const std::string& line) {
        LineTokens t(line.c_str());
        if (t.count >= 2 && std::string(t[0]) == "#speed")
            speed = (float)atof(t[1]);
    });
    return speed;
}

// Every part with a time limit, and every mission with one, can be met by
// the slowest helicopter the mission allows flying at its data-sheet speed
// with half again to spare: from where the part begins (the last target
// reached, else the start on the helipad or the mission's own start) through
// its targets, plus the time to hold in them.
TEST_F(MissionContent, EveryTimeLimitCanBeMetAtCruiseSpeedWithHalfAgainToSpare)
{
    const float knot = 1852.0f / 3600.0f;
    const contentgen::IslandLayout isl = contentgen::BuildIslandLayout();
    sTexts.assign(30, "text");
    int limits = 0;
    for (int n = 1; n <= kMissions; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        ASSERT_TRUE(ReadMissionFile(MissionFilePath(1, n).c_str()));
        float cruise = 0.0f;  // the slowest allowed, m/s
        for (int h = 0; h < 5; ++h) {
            if (!(gMission.heliSupport & (1u << (h + 1))))
                continue;
            const float speed = DataSheetSpeed(h) * knot;
            ASSERT_GT(speed, 0.0f) << "helicopter " << h;
            cruise = cruise == 0.0f ? speed : std::min(cruise, speed);
        }
        ASSERT_GT(cruise, 0.0f);
        float x = gMission.manualStart ? gMission.manualStartPos[0] : isl.helipad[0];
        float z = gMission.manualStart ? gMission.manualStartPos[1] : isl.helipad[2];
        double missionSeconds = 0.0;
        for (int p = 0; p < gMission.partCount; ++p) {
            const MissionPart& part = gMission.parts[p];
            double seconds = part.pointTimeMs / 1000.0;
            // The targets in turn; the mover counts from 5 inside a sphere.
            for (int t = 0; t < part.targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
                const VEK_Vec4& at = part.targets[t].point;
                const float d = std::hypot(at.x - x, at.z - z) - at.w - 5.0f;
                seconds += std::max(d, 0.0f) / cruise * 1.5;
                x = at.x, z = at.z;
                if (!part.targetOnce)
                    break;  // any one target ends the part
            }
            if (part.targetCount == 0 && part.searchPointSet) {
                seconds += std::hypot(part.searchPoint[0] - x, part.searchPoint[1] - z) / cruise * 1.5;
                x = part.searchPoint[0], z = part.searchPoint[1];
            }
            if (part.timeLimitMs) {
                ++limits;
                EXPECT_LE(seconds, part.timeLimitMs / 1000.0) << "part " << p;
            }
            missionSeconds += seconds;
        }
        if (gMission.missionTimeMs) {
            ++limits;
            EXPECT_LE(missionSeconds, gMission.missionTimeMs / 1000.0);
        }
        FreeMissionParts();
    }
    EXPECT_GT(limits, 0) << "some mission keeps time";
}

// The first flight's ring round the lighthouse: a pilot hovering over it,
// anywhere from just above the tower to well over the fifty metres the climb
// asks for and out to most of the ring's radius, is inside its target.
TEST_F(MissionContent, HoveringOverTheLighthouseRingIsInsideItsTarget)
{
    const contentgen::IslandLayout isl = contentgen::BuildIslandLayout();
    sTexts.assign(30, "text");
    ASSERT_TRUE(ReadMissionFile(MissionFilePath(1, 1).c_str()));
    const MissionPart* ring = nullptr;
    for (int p = 0; p < gMission.partCount && !ring; ++p)
        if (gMission.parts[p].pointTimeMs && gMission.parts[p].targetCount == 1)
            ring = &gMission.parts[p];
    ASSERT_NE(ring, nullptr) << "the part that holds in the ring";
    const VEK_Vec4& t = ring->targets[0].point;
    EXPECT_LT(std::hypot(t.x - isl.lighthouse[0], t.z - isl.lighthouse[2]), 1.0f) << "over the lighthouse";
    const float ground = isl.lighthouse[1];
    for (float above : {25.0f, 40.0f, 55.0f, 70.0f, 90.0f})
        for (float out : {0.0f, 15.0f, 25.0f, 35.0f}) {
            const float d = std::hypot(out, ground + above - t.y);
            EXPECT_LT(d, t.w + 5.0f) << above << " m over the meadow, " << out << " m from the middle";
        }
    EXPECT_GT(t.y - ground, 18.5f + 8.0f) << "its middle well above the tower's lamp";
    FreeMissionParts();
}

}  // namespace
