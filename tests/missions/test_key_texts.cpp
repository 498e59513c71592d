// The texts that name keys, in every generated language: each key a mission
// part names comes from the bindings of the action the text speaks of (a
// "%s" filled with that action's key name), no text spells a key out, the
// vehicle-reset hint names the action it runs, and the key-binding page's
// action names say what the actions do.
#include "contentgen.h"
#include "game_texts.h"
#include "input_manager.h"
#include "language.h"
#include "mission_block.h"
#include "mission_file.h"
#include "mission_load.h"
#include "text_tables.h"
#include "mission_run.h"
#include "profile.h"
#include "test_util.h"
#include "vek_actionmap.h"
#include "vek_utils.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kLanguageCodes[] = {"en", "de"};

std::unique_ptr<vektest::TempDir> sContent;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

std::string Trimmed(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// The sentence around position at.
std::string SentenceAt(const std::string& text, size_t at)
{
    const size_t begin = text.find_last_of(".!?:;", at);
    const size_t end = text.find_first_of(".!?", at);
    return text.substr(begin == std::string::npos ? 0 : begin + 1,
                       end == std::string::npos ? std::string::npos : end - (begin == std::string::npos ? 0 : begin + 1));
}

// The words of a text (letters and digits).
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string w;
    for (char c : text + " ") {
        if (std::isalnum((unsigned char)c)) {
            w += c;
        } else if (!w.empty()) {
            words.push_back(w);
            w.clear();
        }
    }
    return words;
}

// The stems an action's name gives: its words of four letters or more, cut
// to five, so that "Schweben" finds "Schwebemodus".
std::vector<std::string> NameStems(const std::string& name)
{
    std::vector<std::string> stems;
    for (const std::string& w : Words(Lower(name)))
        if (w.size() >= 4)
            stems.push_back(w.substr(0, 5));
    return stems;
}

bool SpeaksOf(const std::string& sentence, int32_t action)
{
    const std::string s = Lower(sentence);
    for (const std::string& stem : NameStems(gMenuTexts[action].actionName))
        if (s.find(stem) != std::string::npos)
            return true;
    return false;
}

std::vector<size_t> Marks(const std::string& text)
{
    std::vector<size_t> at;
    for (size_t p = text.find("%s"); p != std::string::npos; p = text.find("%s", p + 2))
        at.push_back(p);
    return at;
}

// A key spelled out: a lone capital letter (but "I") or a function key that
// does not begin a sentence, where a bound key of that name exists.
std::string SpelledKey(const std::string& text)
{
    std::vector<std::string> bound;
    for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a) {
        const char* name = GetActionBindingName(a);
        if (name)
            bound.push_back(Trimmed(name));
    }
    bool sentenceStart = true;
    std::string w;
    for (char c : text + " ") {
        if (std::isalnum((unsigned char)c)) {
            w += c;
            continue;
        }
        if (!w.empty()) {
            const bool keyLike = (w.size() == 1 && std::isupper((unsigned char)w[0]) && w != "I") ||
                                 (w.size() >= 2 && w[0] == 'F' && std::all_of(w.begin() + 1, w.end(), ::isdigit));
            if (keyLike && !sentenceStart && std::find(bound.begin(), bound.end(), w) != bound.end())
                return w;
            sentenceStart = false;
            w.clear();
        }
        if (c == '.' || c == '!' || c == '?' || c == ':')
            sentenceStart = true;
    }
    return std::string();
}

class KeyTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sContent = std::make_unique<vektest::TempDir>();
        ASSERT_TRUE(contentgen::RunSteps(sContent->path(), {"level", "localization", "missions"}));
    }
    static void TearDownTestSuite() { sContent.reset(); }
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(sContent->path().c_str()), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        InitInputBindings();
        gControllerMode = 0;
        LoadLanguageList();
        gCurrentLevel = 1;
    }
    void TearDown() override
    {
        ShutdownInput();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        FreeMissionTexts();
        gLanguage = 0;
        ASSERT_EQ(chdir(old_), 0);
    }
    // Reads the language's key names, action names and game texts.
    static void UseLanguage(const char* code)
    {
        gLanguage = -1;
        for (int32_t i = 0; i < gLanguageCount; ++i)
            if (std::string(gLanguages[i].code) == code)
                gLanguage = i;
        ASSERT_GE(gLanguage, 0) << code;
        LoadKeyNames(LocalizedPath("data/keyname.ini").c_str());
        LoadMenuTexts();
        LoadGameTexts();
    }
    // Every generated mission of level 1 in every language, loaded (its
    // texts in the language, then the file), given to fn.
    template <typename Fn>
    void ForEveryMission(Fn fn)
    {
        for (const char* code : kLanguageCodes) {
            UseLanguage(code);
            for (int n = 1; VEK_FileExists(MissionFilePath(1, n).c_str()); ++n) {
                SCOPED_TRACE(std::string(code) + " mission " + std::to_string(n));
                ASSERT_TRUE(LoadMission(n));
                fn();
            }
        }
    }
    char old_[4096];
};

TEST_F(KeyTexts, EveryKeyAMissionNamesIsTheKeyOfTheActionItSpeaksOf)
{
    int named = 0;
    ForEveryMission([&] {
        for (int p = 0; p < gMission.partCount; ++p) {
            const MissionPart& part = gMission.parts[p];
            for (const char* t : {part.text, part.partBackText, part.failText})
                if (t)
                    EXPECT_EQ(SpelledKey(t), "") << "part " << p << " spells a key out: " << t;
            if (!part.text)
                continue;
            const std::string text = part.text;
            const std::vector<size_t> marks = Marks(text);
            ASSERT_EQ((int)marks.size(), part.textInputCount) << "part " << p << ": a key mark per action: " << text;
            gMission.currentPart = p;
            gMission.failed = 0;
            gMission.partBackCount = 0;
            for (size_t i = 0; i < marks.size(); ++i) {
                const int32_t action = part.textInputs[i];
                ASSERT_TRUE(action >= 0 && action < INPUT_ACTION_COUNT) << text;
                EXPECT_TRUE(SpeaksOf(SentenceAt(text, marks[i]), action))
                    << "part " << p << " \"" << text << "\" names the key of action " << action << " ("
                    << Trimmed(gMenuTexts[action].actionName) << ")";
                // The name comes from the binding: moved to F12, the text says F12.
                const int32_t before = VEK_GetActionBinding(gInputManager, action, INPUT_COLUMN_KEYBOARD);
                VEK_SetActionBinding(gInputManager, action, INPUT_COLUMN_KEYBOARD, 123);
                EXPECT_NE(MissionMessageText().find(Trimmed(gKeyNames[123])), std::string::npos) << text;
                VEK_SetActionBinding(gInputManager, action, INPUT_COLUMN_KEYBOARD, before);
                ++named;
            }
        }
        gMission.currentPart = 0;
    });
    EXPECT_GE(named, 4) << "the first flight names the engine and the hover keys in both languages";

    // The hint of a stuck ground vehicle names the key that puts it back
    // on its wheels (action 12, the rope key in a helicopter).
    for (const char* code : kLanguageCodes) {
        UseLanguage(code);
        const std::string hint = GameText(22);
        ASSERT_EQ(Marks(hint).size(), 1u) << code;
        EXPECT_TRUE(SpeaksOf(SentenceAt(hint, Marks(hint)[0]), 12)) << code << ": " << hint;
    }
}

// An engine part ends the moment the engine key is pressed, some seconds
// before the rotor turns at all: the part after it, whose text shows while
// the rotor spins up, tells the pilot to wait for it before lifting off, and
// names the collective key that lifts.
TEST_F(KeyTexts, ThePartAfterTheEngineStartWaitsForTheRotor)
{
    int checked = 0;
    ForEveryMission([&] {
        for (int p = 0; p + 1 < gMission.partCount; ++p) {
            const MissionPart& next = gMission.parts[p + 1];
            if (gMission.parts[p].type != 20 || !next.text)
                continue;
            const std::string text = Lower(next.text);
            EXPECT_NE(text.find("rotor"), std::string::npos) << "part " << p + 1 << ": " << next.text;
            bool collective = false;
            for (int32_t i = 0; i < next.textInputCount && i < MISSION_TEXT_INPUT_CAPACITY; ++i)
                collective |= next.textInputs[i] == 0;
            EXPECT_TRUE(collective) << "part " << p + 1 << " names the collective key: " << next.text;
        ++checked;
        }
    });
    EXPECT_GE(checked, 2) << "the first flight starts its engine in both languages";
}

TEST_F(KeyTexts, TheBindingPageNamesWhatEachActionDoes)
{
    // What the game does with each action's key; the page lists the
    // action names beside their keys.
    const struct {
        int32_t action;
        const char* word;
    } cases[] = {
        {2, "hover"},       {9, "engine"},  {11, "enter"}, {12, "hoist"},  {12, "vehicle"}, {13, "help"},
        {14, "searchlight"}, {15, "chase"}, {16, "cockpit"}, {17, "orbit"}, {18, "message"}, {19, "respawn"},
        {20, "hud"},         {31, "mouse"},
    };
    UseLanguage("en");
    for (const auto& c : cases)
        EXPECT_NE(Lower(gMenuTexts[c.action].actionName).find(c.word), std::string::npos)
            << "action " << c.action << " is \"" << Trimmed(gMenuTexts[c.action].actionName) << "\"";
    // Every language names all 32.
    for (const char* code : kLanguageCodes) {
        UseLanguage(code);
        for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a)
            EXPECT_NE(Trimmed(gMenuTexts[a].actionName), "") << code << " action " << a;
    }
}

}  // namespace
