// Mission texts, the HUD message history and the game-text formatter.
#include "contentgen.h"
#include "game_hooks.h"
#include "loading_screen.h"
#include "log.h"
#include "player_state.h"
#include "test_util.h"
#include "text_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using vektest::TempDir;
using vektest::WriteBytes;

namespace {

// Mission text files as the content writes them (CR LF lines).
struct MissionTexts : ::testing::Test {
    TempDir dir;
    void TearDown() override { FreeMissionTexts(); }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(WriteBytes(path, text));
        return path;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < gMissionTextCount; ++i)
            out.push_back(gMissionTexts[i] ? gMissionTexts[i] : "<null>");
        return out;
    }
};

TEST_F(MissionTexts, KeysMustFollowInSequence)
{
    struct Case {
        const char* file;
        std::vector<std::string> texts;
    } cases[] = {
        // #4 is out of sequence and skipped; #3 then matches.
        {"#1 \"one\"\r\n#2 \"two\"\r\n#4 \"four\"\r\n#3 \"three\"\r\n", {"one", "two", "three"}},
        {"#2 \"only two\"\r\n", {}},              // #1 is expected first
        {"#01 \"zero one\"\r\n", {}},             // compared as text
        {"#1\r\n#1 \"after\"\r\n", {"after"}},    // #1 without a text is skipped
        {"#1 lower\r\n#2 \"Two words\" tail\r\n", {"lower", "Two words"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LoadMissionTexts(Write("m.txt", c.file).c_str()));
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(gMissionTextScanCount, gMissionTextCount);
        EXPECT_EQ(gMissionTexts == nullptr, c.texts.empty());
    }
}

TEST_F(MissionTexts, MissingFileKeepsTheOldListAndLongLinesAreCut)
{
    ASSERT_TRUE(LoadMissionTexts(Write("a.txt", "#1 kept\r\n").c_str()));
    EXPECT_FALSE(LoadMissionTexts(dir.file("missing.txt").c_str()));
    EXPECT_EQ(Texts(), std::vector<std::string>{"kept"});

    // A line longer than 255 characters keeps its first 255.
    const std::string word(400, 'w');
    ASSERT_TRUE(LoadMissionTexts(Write("b.txt", "#1 " + word + "\r\n#2 next\r\n").c_str()));
    ASSERT_EQ(gMissionTextCount, 2);
    EXPECT_EQ(strlen(gMissionTexts[0]), (size_t)TEXT_FILE_LINE_LIMIT - 3);
    EXPECT_STREQ(gMissionTexts[1], "next");
}

// The history, with a helicopter whose rotor level the test sets.
float sSpinUp = 20.0f;
bool sHaveHeli = true;
bool FakeSpinUp(float* level)
{
    *level = sSpinUp;
    return sHaveHeli;
}

struct HudHistory : ::testing::Test {
    void SetUp() override
    {
        gHeliSpinUpHook = FakeSpinUp;
        sSpinUp = 20.0f;
        sHaveHeli = true;
        gPlayerOnFoot = 0;
        ClearHudMessages();
        gHudMessages[1].timer = 0.0f;
        gHudMessageRepeatTimer = 0.0f;
    }
    void TearDown() override
    {
        gHeliSpinUpHook = nullptr;
        gPlayerOnFoot = 0;
    }
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (const HudMessage& m : gHudMessages)
            out.push_back(m.text);
        return out;
    }
};

TEST_F(HudHistory, ElevenTextsKeepTheLastTenNewestFirst)
{
    for (int i = 0; i < 11; ++i)
        PushHudMessage(("text " + std::to_string(i)).c_str());
    const std::vector<std::string> lines = Lines();
    for (int i = 0; i < HUD_MESSAGE_COUNT; ++i)
        EXPECT_EQ(lines[i], "text " + std::to_string(10 - i));
    EXPECT_FLOAT_EQ(gHudMessages[0].timer, 100.0f);
    EXPECT_FLOAT_EQ(gHudMessages[1].timer, 5.0f);
    EXPECT_FLOAT_EQ(gHudMessageRepeatTimer, 200.0f);
}

TEST_F(HudHistory, RepeatRefreshesOnlyAfterTheRepeatTimer)
{
    PushHudMessage("land here");
    gHudMessages[0].timer = 40.0f;
    gHudMessages[1].timer = 1.0f;
    gHudMessageRepeatTimer = 120.0f;  // still running: nothing changes
    PushHudMessage("land here");
    EXPECT_FLOAT_EQ(gHudMessages[0].timer, 40.0f);
    EXPECT_FLOAT_EQ(gHudMessages[1].timer, 1.0f);
    EXPECT_EQ(Lines()[1], "");

    gHudMessageRepeatTimer = 0.0f;  // ran out: timers refresh, no new line
    PushHudMessage("land here");
    EXPECT_FLOAT_EQ(gHudMessages[0].timer, 100.0f);
    EXPECT_FLOAT_EQ(gHudMessages[1].timer, 5.0f);
    EXPECT_FLOAT_EQ(gHudMessageRepeatTimer, 200.0f);
    EXPECT_EQ(Lines()[0], "land here");
    EXPECT_EQ(Lines()[1], "");
}

TEST_F(HudHistory, NothingIsPostedUnlessFlyingASpunUpHelicopter)
{
    struct Case {
        const char* what;
        uint8_t onFoot;
        bool heli;
        float spinUp;
        bool posted;
    } cases[] = {
        {"walking", 1, true, 20.0f, false},
        {"no helicopter", 0, false, 20.0f, false},
        {"spinning up", 0, true, 19.9f, false},
        {"spun up", 0, true, 20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearHudMessages();
        gPlayerOnFoot = c.onFoot;
        sHaveHeli = c.heli;
        sSpinUp = c.spinUp;
        PushHudMessage("hello");
        EXPECT_EQ(Lines()[0], c.posted ? "hello" : "");
    }
    gHeliSpinUpHook = nullptr;  // no hook: nobody flies
    ClearHudMessages();
    gPlayerOnFoot = 0;
    PushHudMessage("hello");
    EXPECT_EQ(Lines()[0], "");
}

TEST_F(HudHistory, AWithdrawnLineLeavesTheHistoryAndTheOlderOnesMoveUp)
{
    struct Case {
        const char* what;
        std::vector<std::string> posted;  // oldest first
        std::string withdrawn;
        std::vector<std::string> left;  // newest first
        bool shown;
    } cases[] = {
        {"the newest", {"a", "b", "view"}, "view", {"b", "a"}, true},
        {"an older one", {"view", "b", "c"}, "view", {"c", "b"}, true},
        {"every copy", {"view", "b", "view"}, "view", {"b"}, true},
        {"the only one", {"view"}, "view", {}, false},
        {"one not there", {"a", "b"}, "view", {"b", "a"}, true},
        {"cut as posted", {"a", std::string(150, 'v')}, std::string(120, 'v'), {"a"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearHudMessages();
        for (const std::string& text : c.posted)
            PushHudMessage(text.c_str());
        gHudMessages[0].timer = 60.0f;
        gHudMessages[1].timer = 3.0f;
        WithdrawHudMessage(c.withdrawn.c_str());
        std::vector<std::string> want = c.left;
        want.resize(HUD_MESSAGE_COUNT);
        EXPECT_EQ(Lines(), want);
        EXPECT_FLOAT_EQ(gHudMessages[0].timer, c.shown ? 60.0f : 0.0f);
        EXPECT_FLOAT_EQ(gHudMessages[1].timer, c.shown ? 3.0f : 0.0f);
    }
    WithdrawHudMessage(nullptr);  // nothing to take
}

TEST_F(HudHistory, LongTextIsCutTo99Characters)
{
    const std::string text(150, 'x');
    PushHudMessage(text.c_str());
    EXPECT_EQ(Lines()[0], text.substr(0, 99));
    // The same long text again is the same line, not a new one.
    gHudMessageRepeatTimer = 50.0f;
    PushHudMessage(text.c_str());
    EXPECT_EQ(Lines()[1], "");
}

TEST(GameText, OnlyPercentSIsSubstituted)
{
    struct Case {
        const char* text;
        std::initializer_list<const char*> args;
        const char* expected;
    } cases[] = {
        {"Press %s to get in", {"E"}, "Press E to get in"},
        {"%s or %s", {"F", "ESCAPE"}, "F or ESCAPE"},
        {"%d %n %x %p", {"A"}, "%d %n %x %p"},  // never read as a printf format
        {"100% done %s", {"A"}, "100% done A"},
        {"lone %", {"A"}, "lone %"},
        {"%%s", {"A"}, "%A"},
        {"%s and %s", {"one"}, "one and %s"},  // too few arguments
        {"%s", {nullptr}, ""},
        {"no args %s", {}, "no args %s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatGameText(c.text, c.args), c.expected);
    }
    EXPECT_EQ(FormatGameText(nullptr, {"A"}), "");
}

TEST(AddonFolders, FreeingTheFoldersKeepsThePresentFlag)
{
    ClearAddonState();
    FreeAddonList();
    EXPECT_TRUE(ParseAddonLine("#plane \"models/a\"", 18));
    EXPECT_TRUE(ParseAddonLine("#PLANE models/b", 15));
    gAddonPresent = 1;
    ASSERT_EQ(gAddonFolderCount, 2);
    FreeAddonFolders();
    EXPECT_EQ(gAddonFolderCount, 0);
    EXPECT_TRUE(gAddonFolders.empty());
    EXPECT_EQ(gAddonPresent, 1);
    // The next list starts from an empty table.
    EXPECT_TRUE(ParseAddonLine("#plane models/c", 15));
    ASSERT_EQ(gAddonFolderCount, 1);
    EXPECT_EQ(gAddonFolders[0], "models/c");
    // Clearing the state before a new list leaves no old name in the table.
    ClearAddonState();
    EXPECT_TRUE(ParseAddonLine("#plane models/d", 15));
    ASSERT_EQ(gAddonFolderCount, 1);
    EXPECT_EQ(gAddonFolders[0], "models/d");
    FreeAddonList();
    EXPECT_EQ(gAddonPresent, 0);
}

// "data/dlc1.txt" that is there but cannot be read is said; a missing one is
// no add-on at all and goes without a line.
TEST(AddonFolders, AListThatCannotBeReadIsSaid)
{
    TempDir dir;
    gUserFolder = dir.path();
    ASSERT_TRUE(vektest::MakeDirs(dir.file("RFL")));
    ASSERT_TRUE(vektest::MakeDirs(dir.file("dlc1.txt")));
    EXPECT_EQ(ReadAddonFile(dir.file("dlc1.txt").c_str()), 0);
    EXPECT_EQ(ReadAddonFile(dir.file("none.txt").c_str()), 0);
    const std::string log = vektest::ReadText(dir.file("RFL/debug.txt"));
    gUserFolder.clear();
    EXPECT_EQ(log, dir.file("dlc1.txt") + ": is a directory, no add-on aircraft\n");
}

// The generated "texts.gam" of each language: the lines the frame fills hold
// exactly their "%s" marks, and no line before the end holds the '-' that
// ends the file.
TEST(GameText, GeneratedTextsHoldTheirMarks)
{
    TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"localization"}));
    for (const char* code : {"en", "de"}) {
        SCOPED_TRACE(code);
        std::string text = vektest::ReadText(dir.file(std::string("localization/") + code + "/data/texts.gam"));
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);  // Windows-made lines
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        ASSERT_EQ(lines.size(), 30u);
        EXPECT_EQ(lines.back(), "-");
        auto marks = [](const std::string& s) {
            size_t n = 0;
            for (size_t p = s.find("%s"); p != std::string::npos; p = s.find("%s", p + 2))
                ++n;
            return n;
        };
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i].find('-'), std::string::npos) << i;
            EXPECT_FALSE(lines[i].empty()) << i;
            EXPECT_EQ(marks(lines[i]), (i == 22 || i == 28) ? 1u : (i >= 23 && i <= 25 ? 2u : 0u)) << i;
        }
        // Free flight restarts and a failed mission starts again only on a
        // held restart key: the prompts say so.
        if (std::string(code) == "en")
            for (size_t i : {23u, 24u})
                EXPECT_NE(lines[i].find("Hold %s"), std::string::npos) << i;
        // Filled as the frame fills them.
        EXPECT_NE(FormatGameText(lines[23].c_str(), {"R", "ESCAPE"}).find("ESCAPE"), std::string::npos);
    }
}

// The texts are written in the code page of the game's bitmap fonts, one
// byte a character: German reads with its umlauts and sharp s, never spelled
// out ("Zurueck") and never as UTF-8 pairs the fonts would show as two signs.
TEST(GameText, GermanTextsAreWrittenInTheFontsCodePage)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Zur\xC3\xBC" "ck", "Zur\xFC" "ck"},          // u umlaut
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\xC4\xD6\xDC\xDF"},  // capitals and sharp s
        {"\xE2\x82\xAC 5", "\x80 5"},                   // the euro sign lives in 0x80
        {"\xE2\x9C\x93", "?"},                            // a tick the code page lacks
        {"a\xC3", "a?"},                                    // cut off
    };
    for (const auto& c : cases)
        EXPECT_EQ(contentgen::ToCp1252(c.first), c.second) << c.first;

    TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"localization"}));
    const std::string menu = vektest::ReadText(dir.file("localization/de/data/menu.gam"));
    const std::string texts = vektest::ReadText(dir.file("localization/de/data/texts.gam"));
    const std::string keys = vektest::ReadText(dir.file("localization/de/data/keyname.ini"));
    EXPECT_NE(menu.find("Zur\xFC" "ck zum Flug\r\n"), std::string::npos);
    EXPECT_NE(menu.find("Aufl\xF6sung\r\n"), std::string::npos);
    EXPECT_NE(menu.find("Lautst\xE4rke Effekte\r\n"), std::string::npos);
    EXPECT_NE(texts.find("\xFC" "ber"), std::string::npos);
    EXPECT_NE(keys.find("\xDF"), std::string::npos);
    for (const std::string* file : {&menu, &texts, &keys}) {
        for (const char* spelled : {"Zurueck", "Aufloesung", "ueber", "fuer ", "loeschen", "Scharfes S"})
            EXPECT_EQ(file->find(spelled), std::string::npos) << spelled;
        EXPECT_EQ(file->find('\xC3'), std::string::npos) << "a UTF-8 pair";
    }
}

// The German mission texts and tutorial go through the same code page: the
// spoken part texts, the long briefings and the hangar's tutorial lines.
TEST(GameText, GermanMissionTextsAreWrittenInTheFontsCodePage)
{
    TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"level", "missions"}));
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    for (int level : contentgen::MissionLevels())
        for (int n = 1;; ++n) {
            const std::string name =
                "localization/de/data/level" + std::to_string(level) + "/mission" + std::to_string(n) + ".txt";
            if (!std::filesystem::exists(dir.file(name)))
                break;
            files.emplace_back(name, vektest::ReadText(dir.file(name)));
        }
    ASSERT_GE(files.size(), 2 * contentgen::MissionLevels().size());
    files.emplace_back("tutorial.gam", vektest::ReadText(dir.file("localization/de/data/tutorial.gam")));

    std::string all;
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        ASSERT_FALSE(f.second.empty());
        std::string lower = f.second;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
        for (const char* spelled : {"zurueck", "fuer ", "ueber", "loesch", "waerter", "aerzt", "haenge", "hoehe",
                                    "menue", "pruef", "fuenf", "fuell", "druecke", "naehe", "schaere", "kueste",
                                    "vorraete", "geraet", "schlaeg", "stuerm", "einsaetze", "haelt", "grosse",
                                    "strasse", "draussen", "schoss."})
            EXPECT_EQ(lower.find(spelled), std::string::npos) << spelled;
        // A lead byte with a continuation byte after it is a UTF-8 pair; in the
        // code page an umlaut is always followed by a plain letter or sign.
        size_t pair = std::string::npos;
        for (size_t i = 0; i + 1 < f.second.size() && pair == std::string::npos; ++i) {
            const unsigned char lead = (unsigned char)f.second[i], next = (unsigned char)f.second[i + 1];
            if (lead >= 0xC2 && lead <= 0xF4 && next >= 0x80 && next <= 0xBF)
                pair = i;
        }
        EXPECT_EQ(pair, std::string::npos) << "a UTF-8 sequence";
        all += f.second;
    }
    for (const char* word : {"zur\xFC" "ck", "\xFC" "ber", "f\xFC" "r ", "L\xF6" "schfahrzeug", "W\xE4" "rter",
                             "\xC4" "rztin", "gro\xDF" "e", "Men\xFC", "Sch\xE4" "re", "Herbstst\xFC" "rme",
                             "Funkger\xE4" "t", "Scho\xDF", "H\xF6he"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
    EXPECT_NE(files.back().second.find("Mit der Schwebetaste h\xE4lt der Hubschrauber seine H\xF6he."),
              std::string::npos);
}

// Seeds for the fuzz drivers: real mission texts and formatter inputs.
TEST(GameText, WritesFuzzSeeds)
{
    const std::string root = VEK_CORPUS_ROOT;
    ASSERT_TRUE(vektest::MakeDirs(root + "/corpus_missiontexts"));
    ASSERT_TRUE(vektest::MakeDirs(root + "/corpus_gametext"));
    EXPECT_TRUE(WriteBytes(root + "/corpus_missiontexts/seed1", std::string("#1 \"Fly to the farm\"\r\n#2 \"Land\"\r\n#4 x\r\n#3 y\r\n")));
    EXPECT_TRUE(WriteBytes(root + "/corpus_gametext/seed1", std::string("Press %s to get in\n%s - %s %d %n %")));
}

}  // namespace
