// Per-user state on a temporary XDG_DATA_HOME: the folder tree, "ini.gam",
// the language files, the profile files, the map description and the
// generated localisation content read back through the real readers.
#include "contentgen.h"
#include "fifo_guard.h"
#include "input_manager.h"
#include "language.h"
#include "building_models.h"
#include "log.h"
#include "map_editor.h"
#include "map_description.h"
#include "model_lists.h"
#include "profile.h"
#include "settings.h"
#include "test_util.h"
#include "text_tables.h"
#include "vek_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vektest;
namespace fs = std::filesystem;

namespace {

class UserState : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv xdg{"XDG_DATA_HOME", dir.path()};
    std::string oldCwd = fs::current_path().string();

    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        gUserFolder = dir.path();
        MakeDirs(dir.file("RFL/0"));
        fs::current_path(dir.path());
        gScreenWidth = 1024;
        gScreenHeight = 768;
        SetDefaultSettings();
        gMenuSetting = 5;
        VEK_BuildDisplayModeList({}, 0, 0, 0, 0);
        gDisplayModeCount = 0;
        gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 3);
        for (int a = 0; a < INPUT_ACTION_COUNT; ++a) {
            VEK_SetActionBinding(gInputManager, a, 0, kDefaultKeyBindings[a]);
            VEK_SetActionBinding(gInputManager, a, 1, kDefaultJoystickBindings[a]);
            VEK_SetActionBinding(gInputManager, a, 2, kDefaultPadBindings[a]);
        }
    }
    void TearDown() override
    {
        fs::current_path(oldCwd);
        VEK_DestroyActionMap(gInputManager);
        delete gInputManager;
        gInputManager = nullptr;
    }
    std::string Log() { return ReadText(dir.file("RFL/debug.txt")); }
    void Write(const std::string& rel, const std::string& bytes)
    {
        MakeDirs(fs::path(dir.file(rel)).parent_path().string());
        ASSERT_TRUE(WriteBytes(dir.file(rel), bytes));
    }
};

std::vector<VEK_DisplayMode> Modes(std::initializer_list<std::pair<int, int>> sizes)
{
    std::vector<VEK_DisplayMode> out;
    for (auto s : sizes)
        out.push_back({s.first, s.second, 32, 60});
    return out;
}

int32_t I32At(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

float F32At(const std::vector<uint8_t>& b, size_t at)
{
    float v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

// ---- Folders ------------------------------------------------------------------

TEST_F(UserState, FirstStartCreatesTreeAndKeepsExistingFiles)
{
    fs::remove_all(dir.file("RFL"));
    gUserFolder.clear();
    CreateUserFolders();
    EXPECT_EQ(gUserFolder, dir.path());
    for (int d = 0; d < 10; ++d) {
        std::string p = dir.file("RFL/" + std::to_string(d));
        ASSERT_TRUE(fs::is_directory(p)) << p;
        EXPECT_EQ(fs::file_size(p + "/profile.txt"), 0u);
        EXPECT_EQ(fs::file_size(p + "/stats.txt"), 0u);
    }
    EXPECT_TRUE(fs::exists(dir.file("RFL/debug.txt")));
    std::vector<uint8_t> ini = ReadBytes(dir.file("RFL/ini.gam"));
    ASSERT_EQ(ini.size(), 64u);
    // With no display modes the current size is stored, never 0 x 0.
    EXPECT_EQ(I32At(ini, 0), 1024);
    EXPECT_EQ(I32At(ini, 4), 768);
    EXPECT_EQ(ini[8], 1);
    EXPECT_FLOAT_EQ(F32At(ini, 11), 0.7f);
    EXPECT_EQ(I32At(ini, 31), 300);
    EXPECT_EQ(I32At(ini, 44), 1);
    EXPECT_FLOAT_EQ(F32At(ini, 54), 0.05f);
    EXPECT_EQ(ini[59], 1);
    EXPECT_EQ(I32At(ini, 60), 5);

    // A second start leaves what the files hold.
    Write("RFL/3/profile.txt", "Ada\r\n");
    Write("RFL/ini.gam", std::string(64, '\x01'));
    CreateUserFolders();
    EXPECT_EQ(ReadText(dir.file("RFL/3/profile.txt")), "Ada\r\n");
    EXPECT_EQ(ReadText(dir.file("RFL/ini.gam")), std::string(64, '\x01'));
}

TEST_F(UserState, StreamsOnTheLogAppendAfterOneTruncation)
{
    Write("RFL/debug.txt", "old run\n");
    EXPECT_EXIT(
        {
            CreateUserFolders();
            RedirectStdStreamsToLog();
            printf("out one\n");
            LogText("log line");
            fprintf(stderr, "err one\n");
            printf("out two\n");
            LogText("last");
            fflush(stdout);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Log(), "out one\nlog line\nerr one\nout two\nlast\n");
}

// ---- Settings -----------------------------------------------------------------

TEST_F(UserState, SettingsRoundTripEveryField)
{
    VEK_BuildDisplayModeList(Modes({{1280, 720}, {1920, 1080}}), 0, 0, 0, 0);
    InitDisplayModeTable();
    gDisplayModeIndex = 1;
    gDepthOfField = 0; gMotionBlur = 0; gBloom = 0; gSoundVolume = 0.25f; gMusicVolume = 0.5f;
    gShadowLevel = 2; gGraphicsLevel = 1; gPostEffectLevel = 8; gDrawRange = 100; gTreeRange = 300;
    gInvertMouseY = 1; gControlSensitivity = 9; gWindowMode = 2; gAnisotropicFiltering = 0;
    gDoublePressEnabled = 0; gPadDeadZone = 0.2f; gHeliControlMode = 3; gHeliToggleEnabled = 0; gMenuSetting = 6;
    SaveSettings();
    EXPECT_NE(Log().find("resx 1024"), std::string::npos);
    ASSERT_EQ(fs::file_size(dir.file("RFL/ini.gam")), 64u);

    SetDefaultSettings();
    gMenuSetting = 5;
    LoadSettings();
    // The chosen table entry is what the file keeps.
    EXPECT_EQ(gScreenWidth, 1920);
    EXPECT_EQ(gScreenHeight, 1080);
    EXPECT_EQ(gDepthOfField + gMotionBlur + gBloom, 0);
    EXPECT_FLOAT_EQ(gSoundVolume, 0.25f);
    EXPECT_FLOAT_EQ(gMusicVolume, 0.5f);
    EXPECT_EQ(gShadowLevel, 2);
    EXPECT_EQ(gGraphicsLevel, 1);
    EXPECT_EQ(gPostEffectLevel, 8);
    EXPECT_EQ(gDrawRange, 100);
    EXPECT_EQ(gTreeRange, 300);
    EXPECT_EQ(gInvertMouseY, 1);
    EXPECT_EQ(gControlSensitivity, 9);
    EXPECT_EQ(gWindowMode, 2);
    EXPECT_EQ(gAnisotropicFiltering, 0);
    EXPECT_EQ(gDisplayModeIndex, 1);
    EXPECT_EQ(gDoublePressEnabled, 0);
    EXPECT_FLOAT_EQ(gPadDeadZone, 0.2f);
    EXPECT_EQ(gHeliControlMode, 3);
    EXPECT_EQ(gHeliToggleEnabled, 0);
    EXPECT_EQ(gMenuSetting, 6);
}

TEST_F(UserState, ShortEmptyAndMissingSettingsKeepTheRest)
{
    LoadSettings();
    EXPECT_NE(Log().find("no ini.gam"), std::string::npos);

    Write("RFL/ini.gam", "");
    LoadSettings();
    EXPECT_EQ(gScreenWidth, 1024);
    EXPECT_FLOAT_EQ(gSoundVolume, 0.7f);

    // 13 bytes: the size, two switches and one byte of the volume, which is
    // not a whole field and stays.
    std::vector<uint8_t> b;
    PutI32(b, 800); PutI32(b, 600); b.push_back(0); b.push_back(0); b.push_back(0); b.push_back(0xFF); b.push_back(0xFF);
    Write("RFL/ini.gam", std::string(b.begin(), b.end()));
    LoadSettings();
    EXPECT_EQ(gScreenWidth, 800);
    EXPECT_EQ(gScreenHeight, 600);
    EXPECT_EQ(gDepthOfField, 0);
    EXPECT_EQ(gBloom, 0);
    EXPECT_FLOAT_EQ(gSoundVolume, 0.7f);
    EXPECT_EQ(gMenuSetting, 5);
}

// One distinct value per field, each written at the offset the file format
// gives it; built byte by byte so that no encoder of the game's is involved.
std::vector<uint8_t> HandBuiltIni(int32_t w, int32_t h)
{
    std::vector<uint8_t> b(64, 0);
    auto i32 = [&](size_t at, int32_t v) { memcpy(&b[at], &v, 4); };
    auto f32 = [&](size_t at, float v) { memcpy(&b[at], &v, 4); };
    i32(0, w);
    i32(4, h);
    b[8] = 0;            // depth of field
    b[9] = 1;            // motion blur
    b[10] = 0;           // bloom
    f32(11, 0.25f);      // sound volume
    f32(15, 0.5f);       // music volume
    i32(19, 2);          // shadow level
    i32(23, 1);          // graphics level
    i32(27, 8);          // post effect level
    i32(31, 100);        // draw range
    i32(35, 250);        // tree range
    b[39] = 1;           // invert mouse y
    i32(40, 9);          // control sensitivity
    i32(44, 2);          // window mode
    b[48] = 0;           // anisotropic filtering
    i32(49, 1);          // display mode index
    b[53] = 0;           // double press
    f32(54, 0.2f);       // pad dead zone
    b[58] = 3;           // helicopter control mode
    b[59] = 0;           // helicopter toggle
    i32(60, 6);          // menu setting
    return b;
}

TEST_F(UserState, SettingsFieldsSitAtTheirOffsets)
{
    const std::vector<uint8_t> ini = HandBuiltIni(1920, 1080);
    Write("RFL/ini.gam", std::string(ini.begin(), ini.end()));
    LoadSettings();
    EXPECT_EQ(gScreenWidth, 1920);
    EXPECT_EQ(gScreenHeight, 1080);
    EXPECT_EQ(gDepthOfField, 0);
    EXPECT_EQ(gMotionBlur, 1);
    EXPECT_EQ(gBloom, 0);
    EXPECT_EQ(gSoundVolume, 0.25f);
    EXPECT_EQ(gMusicVolume, 0.5f);
    EXPECT_EQ(gShadowLevel, 2);
    EXPECT_EQ(gGraphicsLevel, 1);
    EXPECT_EQ(gPostEffectLevel, 8);
    EXPECT_EQ(gDrawRange, 100);
    EXPECT_EQ(gTreeRange, 250);
    EXPECT_EQ(gInvertMouseY, 1);
    EXPECT_EQ(gControlSensitivity, 9);
    EXPECT_EQ(gWindowMode, 2);
    EXPECT_EQ(gAnisotropicFiltering, 0);
    EXPECT_EQ(gDisplayModeIndex, 1);
    EXPECT_EQ(gDoublePressEnabled, 0);
    EXPECT_EQ(gPadDeadZone, 0.2f);
    EXPECT_EQ(gHeliControlMode, 3);
    EXPECT_EQ(gHeliToggleEnabled, 0);
    EXPECT_EQ(gMenuSetting, 6);
    EXPECT_EQ(Log().find("out of range"), std::string::npos);

    // Saving writes the same 64 bytes back, the size from the table entry.
    VEK_BuildDisplayModeList(Modes({{1280, 720}, {1920, 1080}}), 0, 0, 0, 0);
    gScreenWidth = 800;
    gScreenHeight = 600;
    InitDisplayModeTable();
    gDisplayModeIndex = 1;
    SaveSettings();
    EXPECT_EQ(ReadBytes(dir.file("RFL/ini.gam")), ini);
}

TEST_F(UserState, SettingsFileOfFourToSevenBytesSetsTheWidth)
{
    for (size_t n = 4; n <= 7; ++n) {
        gScreenWidth = 1024;
        gScreenHeight = 768;
        const std::vector<uint8_t> ini = HandBuiltIni(1280, 720);
        Write("RFL/ini.gam", std::string(ini.begin(), ini.begin() + n));
        LoadSettings();
        EXPECT_EQ(gScreenWidth, 1280) << n << " bytes";
        EXPECT_EQ(gScreenHeight, 768) << n << " bytes";
        EXPECT_EQ(gDepthOfField, 1) << n << " bytes";
    }
}

TEST_F(UserState, SettingsOutOfRangeFallBackToDefaultsWithALogLine)
{
    struct Case {
        const char* name;  // as the log line names it
        size_t offset;
        std::vector<uint8_t> bytes;
        std::function<bool()> isDefault;
    };
    auto i32 = [](int32_t v) { std::vector<uint8_t> b(4); memcpy(b.data(), &v, 4); return b; };
    auto f32 = [](float v) { std::vector<uint8_t> b(4); memcpy(b.data(), &v, 4); return b; };
    const Case cases[] = {
        {"sound volume", 11, f32(-0.5f), [] { return gSoundVolume == 0.7f; }},
        {"sound volume", 11, f32(1.5f), [] { return gSoundVolume == 0.7f; }},
        {"sound volume", 11, f32(std::nanf("")), [] { return gSoundVolume == 0.7f; }},
        {"music volume", 15, f32(2.0f), [] { return gMusicVolume == 0.0f; }},
        {"shadow level", 19, i32(3), [] { return gShadowLevel == 1; }},
        {"graphics level", 23, i32(3), [] { return gGraphicsLevel == 2; }},
        {"graphics level", 23, i32(-1), [] { return gGraphicsLevel == 2; }},
        {"post effect level", 27, i32(4), [] { return gPostEffectLevel == 0; }},
        {"draw range", 31, i32(-200), [] { return gDrawRange == 300; }},
        {"tree range", 35, i32(0), [] { return gTreeRange == 200; }},
        {"control sensitivity", 40, i32(11), [] { return gControlSensitivity == 5; }},
        {"display mode index", 49, i32(100000), [] { return gDisplayModeIndex == 0; }},
        {"pad dead zone", 54, f32(-0.1f), [] { return gPadDeadZone == 0.05f; }},
        {"helicopter control mode", 58, {4}, [] { return gHeliControlMode == 0; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> ini = HandBuiltIni(1280, 720);
        std::copy(c.bytes.begin(), c.bytes.end(), ini.begin() + c.offset);
        Write("RFL/ini.gam", std::string(ini.begin(), ini.end()));
        fs::remove(dir.file("RFL/debug.txt"));
        LoadSettings();
        EXPECT_TRUE(c.isDefault()) << c.name << " at " << c.offset;
        EXPECT_EQ(Log(), dir.file("RFL/ini.gam") + ": " + c.name + " out of range, default used\n") << c.offset;
        // The fields around it are read as written.
        EXPECT_EQ(gWindowMode, 2) << c.name;
        EXPECT_EQ(gMenuSetting, 6) << c.name;
    }
    // Ends of the ranges are kept.
    std::vector<uint8_t> ini = HandBuiltIni(1280, 720);
    const float one = 1.0f;
    const int32_t minusOne = -1, ten = 10;
    memcpy(&ini[11], &one, 4);
    memcpy(&ini[27], &minusOne, 4);
    memcpy(&ini[40], &ten, 4);
    Write("RFL/ini.gam", std::string(ini.begin(), ini.end()));
    fs::remove(dir.file("RFL/debug.txt"));
    LoadSettings();
    EXPECT_EQ(gSoundVolume, 1.0f);
    EXPECT_EQ(gPostEffectLevel, -1);
    EXPECT_EQ(gControlSensitivity, 10);
    EXPECT_EQ(Log(), "");
}

// Values far past what the menu offers: each is held to the largest the game
// uses (the size: the current one is kept), with one line naming the file.
TEST_F(UserState, HugeSizesAndRangesInSettingsAreHeldWithALineNamingTheFile)
{
    struct Case {
        size_t offset;
        int32_t value;
        std::function<bool()> held;
        const char* line;  // after "<path>: "
    };
    const Case cases[] = {
        {0, INT_MAX, [] { return gScreenWidth == 1024; }, "screen width 2147483647 out of range 320..16384, 1024 kept"},
        {0, 100, [] { return gScreenWidth == 1024; }, "screen width 100 out of range 320..16384, 1024 kept"},
        {4, INT_MIN, [] { return gScreenHeight == 768; }, "screen height -2147483648 out of range 200..16384, 768 kept"},
        {31, INT_MAX, [] { return gDrawRange == 300; }, "draw range 2147483647 out of range, 300 used"},
        {35, INT_MAX, [] { return gTreeRange == 300; }, "tree range 2147483647 out of range, 300 used"},
        {35, 301, [] { return gTreeRange == 300; }, "tree range 301 out of range, 300 used"},
    };
    for (const Case& c : cases) {
        gScreenWidth = 1024;
        gScreenHeight = 768;
        std::vector<uint8_t> ini = HandBuiltIni(1280, 720);
        memcpy(&ini[c.offset], &c.value, 4);
        Write("RFL/ini.gam", std::string(ini.begin(), ini.end()));
        fs::remove(dir.file("RFL/debug.txt"));
        LoadSettings();
        EXPECT_TRUE(c.held()) << c.line;
        EXPECT_EQ(Log(), dir.file("RFL/ini.gam") + ": " + c.line + "\n");
        EXPECT_EQ(gMenuSetting, 6) << c.line;
        // What goes back to the file is the value in range.
        SaveSettings();
        const std::vector<uint8_t> back = ReadBytes(dir.file("RFL/ini.gam"));
        ASSERT_EQ(back.size(), 64u);
        EXPECT_LE(I32At(back, 31), 300) << c.line;
        EXPECT_LE(I32At(back, 35), 300) << c.line;
    }
    // The menu's largest is kept without a line.
    std::vector<uint8_t> ini = HandBuiltIni(1280, 720);
    const int32_t most = 300;
    memcpy(&ini[31], &most, 4);
    memcpy(&ini[35], &most, 4);
    Write("RFL/ini.gam", std::string(ini.begin(), ini.end()));
    fs::remove(dir.file("RFL/debug.txt"));
    LoadSettings();
    EXPECT_EQ(gDrawRange, 300);
    EXPECT_EQ(gTreeRange, 300);
    EXPECT_EQ(Log(), "");

    // A folder where the file should be: defaults stay, and the line says why.
    fs::remove(dir.file("RFL/ini.gam"));
    MakeDirs(dir.file("RFL/ini.gam"));
    SetDefaultSettings();
    gScreenWidth = 1024;
    fs::remove(dir.file("RFL/debug.txt"));
    LoadSettings();
    EXPECT_EQ(gDrawRange, 300);
    EXPECT_EQ(Log(), "no ini.gam: " + dir.file("RFL/ini.gam") + " is a directory, not a regular file\n");
    fs::remove(dir.file("RFL/debug.txt"));
    SaveSettings();
    EXPECT_EQ(Log(), "no ini.gam: " + dir.file("RFL/ini.gam") + " could not be written (it is a directory)\nresx 1024\n");
}

TEST_F(UserState, DisplayModeTableAndDefaultResolution)
{
    struct Case {
        std::vector<VEK_DisplayMode> modes;
        int w, h;
    } cases[] = {
        {Modes({{1024, 576}, {1280, 1024}, {1280, 720}, {1920, 1080}}), 1280, 720},
        {Modes({{1024, 768}, {1280, 960}, {1600, 1200}}), 1024, 768},
        {{}, 1024, 768},
    };
    for (const Case& c : cases) {
        gScreenWidth = 1024;
        gScreenHeight = 768;
        VEK_BuildDisplayModeList(c.modes, 0, 0, 0, 0);
        InitDisplayModeTable();
        ApplyDefaultResolution();
        EXPECT_EQ(gScreenWidth, c.w);
        EXPECT_EQ(gScreenHeight, c.h);
    }
    // Two equal sizes: the later wins.
    std::vector<VEK_DisplayMode> twins = {{800, 600, 32, 60}, {1280, 720, 32, 60}, {1280, 720, 16, 60}};
    VEK_BuildDisplayModeList(twins, 0, 0, 0, 0);
    gScreenWidth = 1280;
    gScreenHeight = 720;
    InitDisplayModeTable();
    EXPECT_EQ(gDisplayModeIndex, 2);
}

TEST_F(UserState, SavedResolutionComesFromAUsableTableEntryOnly)
{
    VEK_BuildDisplayModeList(Modes({{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}}), 0, 0, 0, 0);
    InitDisplayModeTable();
    gDisplayModeIndex = 3;
    gScreenWidth = 2560;  // borderless at desktop size
    gScreenHeight = 1440;
    SaveSettings();
    std::vector<uint8_t> ini = ReadBytes(dir.file("RFL/ini.gam"));
    EXPECT_EQ(I32At(ini, 0), 1920);
    EXPECT_EQ(I32At(ini, 4), 1080);

    for (int32_t index : {4, -1, 199}) {
        gDisplayModeIndex = index;
        SaveSettings();
        ini = ReadBytes(dir.file("RFL/ini.gam"));
        EXPECT_EQ(I32At(ini, 0), 2560) << index;
        EXPECT_EQ(I32At(ini, 4), 1440) << index;
    }

    // A stored 0 x 0 or a wild mode index is not taken.
    std::string bytes = EncodeSettings();
    memset(&bytes[0], 0, 8);
    int32_t wild = 100000;
    memcpy(&bytes[49], &wild, 4);
    Write("RFL/ini.gam", bytes);
    LoadSettings();
    EXPECT_EQ(gScreenWidth, 2560);
    EXPECT_EQ(gScreenHeight, 1440);
    EXPECT_EQ(gDisplayModeIndex, 0);
}

TEST_F(UserState, TreeQuadBatchStopsAtItsEnd)
{
    ResetTreeQuadBatch();
    AddTreeQuad(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(gTreeQuadBatch.sizesLast, 15);
    EXPECT_FLOAT_EQ(gTreeQuadBatch.sizes[0], 4);
    EXPECT_FLOAT_EQ(gTreeQuadBatch.sizes[1], -4);
    EXPECT_FLOAT_EQ(gTreeQuadBatch.positions[4], 8);
    EXPECT_FLOAT_EQ(gTreeQuadBatch.positions[14], 1);
    for (int i = 0; i < 1000; ++i)
        AddTreeQuad(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_LT(gTreeQuadBatch.sizesLast, TREE_QUAD_BATCH_SIZE);
    EXPECT_EQ(gTreeQuadBatch.sizesLast, gTreeQuadBatch.positionsLast);
}

TEST_F(UserState, EditorBuildingChoiceSkipsToALoadedModel)
{
    gBuildingModels[10].vertexCount = 4;
    gBuildingModels[20].vertexCount = 4;
    struct Case {
        int32_t from, to;
    } cases[] = {{5, 10}, {10, 10}, {11, 20}, {21, 21}, {299, 299}, {300, 300}, {-1, -1}};
    for (const Case& c : cases) {
        gMapEditorState.modelIndex = c.from;
        SkipToLoadedBuildingModel();
        EXPECT_EQ(gMapEditorState.modelIndex, c.to) << c.from;
    }
    gBuildingModels[10].vertexCount = 0;
    gBuildingModels[20].vertexCount = 0;
    gMapEditorState.modelIndex = 0;
}

TEST_F(UserState, PadInputNameLines)
{
    gPadInputNames[0] = strdup("old");
    gPadInputNameCount = 1;
    EXPECT_FALSE(LoadPadInputNames("missing.ini"));
    EXPECT_STREQ(gPadInputNames[0], "old");
    std::string text = "Pad up\r\n\r\n\"Left stick\", more\r\n";
    for (int i = 0; i < 30; ++i)
        text += "n" + std::to_string(i) + "\r\n";
    Write("names.ini", text);
    ASSERT_TRUE(LoadPadInputNames("names.ini"));
    EXPECT_EQ(gPadInputNameCount, 25);
    EXPECT_STREQ(gPadInputNames[0], "Pad");         // first word only
    EXPECT_STREQ(gPadInputNames[1], "Left stick");  // quoted words stay together
    EXPECT_STREQ(gPadInputNames[24], "n22");
    FreePadInputNames();
    EXPECT_EQ(gPadInputNames[0], nullptr);

    // A byte of 255 ends the line it is in and the reading, as the end of the
    // file does.
    Write("names.ini", "Up\r\nDown\xFFLeft\r\nRight\r\n");
    ASSERT_TRUE(LoadPadInputNames("names.ini"));
    EXPECT_EQ(gPadInputNameCount, 2);
    EXPECT_STREQ(gPadInputNames[0], "Up");
    EXPECT_STREQ(gPadInputNames[1], "Down");
    EXPECT_EQ(gPadInputNames[2], nullptr);
    FreePadInputNames();
}

// ---- Languages ----------------------------------------------------------------

TEST_F(UserState, LanguageListAndDefaultLanguage)
{
    LoadLanguageList();
    EXPECT_NE(Log().find("no lang.ini file"), std::string::npos);

    Write("localization/lang.ini", "en\r\nde\r\nfr\r\n-\r\nEnglish\r\nDeutsch\r\nFrancais\r\n-\r\n");
    LoadLanguageList();
    EXPECT_EQ(gLanguageCount, 3);
    EXPECT_STREQ(gLanguages[1].code, "de");
    EXPECT_STREQ(gLanguages[2].name, "Francais\n");

    EXPECT_EQ(ReadDefaultLanguage(), 0);
    EXPECT_NE(Log().find("default lang set to EN"), std::string::npos);
    Write("localization/default.ini", "de\r\n");
    EXPECT_EQ(ReadDefaultLanguage(), 1);
    EXPECT_NE(Log().find("default lang set to de"), std::string::npos);
    Write("localization/default.ini", "xx\r\n");
    EXPECT_EQ(ReadDefaultLanguage(), 0);
    EXPECT_NE(Log().find("default lang error - set to EN"), std::string::npos);

    // More than 20 codes and no closing lines: 20 counted, nothing past the table.
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += std::string(1, (char)('a' + i % 26)) + "x\n";
    Write("localization/lang.ini", many);
    LoadLanguageList();
    EXPECT_EQ(gLanguageCount, 20);
}

TEST_F(UserState, LanguageFileRoundTripAndOutOfRangeIndex)
{
    Write("localization/lang.ini", "en\nde\n-\nEnglish\nDeutsch\n-\n");
    Write("localization/default.ini", "de");
    LoadLanguageList();
    EXPECT_FALSE(LoadLanguage());
    EXPECT_NE(Log().find("no lang.gam"), std::string::npos);

    gLanguage = 1;
    SaveLanguage();
    EXPECT_EQ(ReadBytes(dir.file("RFL/lang.gam")), std::vector<uint8_t>({1, 0, 0, 0}));
    gLanguage = 0;
    EXPECT_TRUE(LoadLanguage());
    EXPECT_EQ(gLanguage, 1);

    for (int32_t bad : {2, -1, 1000000}) {
        std::vector<uint8_t> b;
        PutI32(b, bad);
        Write("RFL/lang.gam", std::string(b.begin(), b.end()));
        gLanguage = 0;
        EXPECT_FALSE(LoadLanguage()) << bad;
        EXPECT_EQ(gLanguage, 1) << bad;  // the default language
    }
    Write("RFL/lang.gam", "\x01");
    EXPECT_FALSE(LoadLanguage());
}

TEST_F(UserState, MenuTextBlocks)
{
    Write("localization/lang.ini", "en\n-\nEnglish\n-\n");
    LoadLanguageList();
    gLanguage = 0;
    strcpy(gMenuTexts[0].actionName, "kept\n");
    LoadMenuTexts();
    EXPECT_NE(Log().find("no menu.gam"), std::string::npos);
    EXPECT_NE(Log().find("no keys.gam"), std::string::npos);
    EXPECT_STREQ(gMenuTexts[0].actionName, "kept\n");

    const std::string longLabel(45, 'L');
    Write("localization/en/data/menu.gam",
          "On\r\n" + longLabel + "\r\nOff\r\n-\r\nBack to the flight\r\n-\r\nFlight time:\r\n-\r\nHeight\r\n");
    Write("localization/en/data/keys.gam", "Collective up\r\nCollective down\r\n-\r\n");
    LoadMenuTexts();
    EXPECT_STREQ(gMenuTexts[0].label, "On\n");
    EXPECT_EQ(std::string(gMenuTexts[1].label), std::string(39, 'L'));
    EXPECT_EQ(std::string(gMenuTexts[2].label), std::string(6, 'L') + "\n");
    EXPECT_STREQ(gMenuTexts[3].label, "Off\n");
    EXPECT_STREQ(gMenuTexts[4].label, "-\n");  // the closing line is stored too
    EXPECT_STREQ(gMenuTexts[0].longText, "Back to the flight\n");
    EXPECT_STREQ(gMenuTexts[0].statsText, "Flight time:\n");
    // The last block has no closing line: it ends with the file.
    EXPECT_STREQ(gMenuTexts[0].sheetText, "Height\n");
    EXPECT_STREQ(gMenuTexts[1].actionName, "Collective down\n");

    // A block longer than the table fills the table and no more.
    std::string huge;
    for (int i = 0; i < MENU_TEXT_COUNT + 50; ++i)
        huge += "word\n";
    Write("localization/en/data/keys.gam", huge);
    LoadMenuTexts();
    EXPECT_STREQ(gMenuTexts[MENU_TEXT_COUNT - 1].actionName, "word\n");
}

// ---- Profiles -----------------------------------------------------------------

TEST_F(UserState, ProfileNames)
{
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {
        {"", "!EMPTY!_"}, {"\r\n", "!EMPTY!_"}, {"A\r\n", "A\n"}, {"Maximilian Jones\r\n", "Maximilian "},
    };
    for (const Case& c : cases) {
        Write("RFL/0/profile.txt", c.file);
        strcpy(gProfileNames[0], "previous");
        ReadProfileName(0);
        EXPECT_STREQ(gProfileNames[0], c.name) << c.file;
    }
    strcpy(gProfileNames[4], "Z");
    MakeDirs(dir.file("RFL/4"));
    WriteProfileName(4);
    EXPECT_EQ(ReadText(dir.file("RFL/4/profile.txt")), "Z\r\n");
    ReadProfileName(4);
    EXPECT_STREQ(gProfileNames[4], "Z\n");

    strcpy(gProfileNames[7], "kept");
    ReadProfileName(7);  // no file
    EXPECT_STREQ(gProfileNames[7], "kept");
    ReadProfileName(10);  // no such profile
    ReadProfileName(-1);
}

TEST_F(UserState, StatsRoundTripAndShortFiles)
{
    int32_t mission = 0;
    int32_t* oldMission = gStatsMissionNumber;
    gStatsMissionNumber = &mission;
    gSelectedHelicopter = 5; gPilotRank = 2; gFlightTimeSeconds = 3725; gDistanceFlown = 1234.5f;
    gMissionsCompleted = 7; gCrashCount = 3; gCareerPoints = 900; gStatsReserved2 = 11; gProgressLevel = 2;
    gCurrentLevel = 3; gProgressMissions = 4; mission = 6; gStatsReserved1 = 12; gStatsMode = 1; gRestartCount = 9;
    SaveStats(0);
    EXPECT_EQ(gSelectedHelicopter, 5);
    std::vector<uint8_t> b = ReadBytes(dir.file("RFL/0/stats.txt"));
    ASSERT_EQ(b.size(), 60u);
    EXPECT_EQ(I32At(b, 0), 2);
    EXPECT_FLOAT_EQ(F32At(b, 8), 1234.5f);
    EXPECT_EQ(I32At(b, 44), 6);
    EXPECT_EQ(I32At(b, 56), 9);

    gSelectedHelicopter = gFlightTimeSeconds = gMissionsCompleted = gCrashCount = gCareerPoints = 0;
    gStatsReserved2 = gPilotRank = gProgressLevel = gCurrentLevel = gProgressMissions = mission = 0;
    gStatsReserved1 = gStatsMode = gRestartCount = 0;
    gDistanceFlown = 0;
    LoadStats(0);
    EXPECT_EQ(gSelectedHelicopter, 2);
    EXPECT_EQ(gSelectedHelicopterShown, 2);
    EXPECT_EQ(gFlightTimeSeconds, 3725);
    EXPECT_FLOAT_EQ(gDistanceFlown, 1234.5f);
    EXPECT_EQ(gMissionsCompleted + gCrashCount + gCareerPoints + gStatsReserved2, 7 + 3 + 900 + 11);
    EXPECT_EQ(gPilotRank, 2);
    EXPECT_EQ(gProgressLevel, 2);
    EXPECT_EQ(gCurrentLevel, 3);
    EXPECT_EQ(gProgressMissions, 4);
    EXPECT_EQ(mission, 6);
    EXPECT_EQ(gStatsReserved1 + gStatsMode + gRestartCount, 12 + 1 + 9);
    // LoadStats reads the map description again.
    EXPECT_NE(Log().find("no mapdesc.txt"), std::string::npos);

    // 10 bytes: two whole values; the third (half present) and the rest stay.
    std::vector<uint8_t> shortFile;
    PutI32(shortFile, 1); PutI32(shortFile, 60); shortFile.push_back(0); shortFile.push_back(0);
    Write("RFL/0/stats.txt", std::string(shortFile.begin(), shortFile.end()));
    LoadStats(0);
    EXPECT_EQ(gSelectedHelicopter, 1);
    EXPECT_EQ(gFlightTimeSeconds, 60);
    EXPECT_FLOAT_EQ(gDistanceFlown, 1234.5f);
    EXPECT_EQ(gRestartCount, 9);
    gStatsMissionNumber = oldMission;
}

// A damaged "stats.txt": every value out of its range becomes the new-profile
// value, one line names the file and each fault, and none goes back.
TEST_F(UserState, DamagedStatsAreRepairedWithOneLineAndNeverWrittenBack)
{
    int32_t mission = 0;
    int32_t* oldMission = gStatsMissionNumber;
    gStatsMissionNumber = &mission;
    const std::string path = dir.file("RFL/0/stats.txt");
    struct Case {
        size_t offset;
        std::vector<uint8_t> bytes;
        std::function<bool()> repaired;
        const char* line;  // after "<path>: "
    };
    auto i32 = [](int32_t v) { std::vector<uint8_t> b(4); memcpy(b.data(), &v, 4); return b; };
    auto f32 = [](float v) { std::vector<uint8_t> b(4); memcpy(b.data(), &v, 4); return b; };
    const Case cases[] = {
        {0, i32(INT_MAX), [] { return gSelectedHelicopter == 0; },
         "selected helicopter 2147483647 out of range 0..4, 0 used"},
        {0, i32(-3), [] { return gSelectedHelicopter == 0; }, "selected helicopter -3 out of range 0..4, 0 used"},
        {4, i32(-60), [] { return gFlightTimeSeconds == 0; }, "flight time -60 out of range 0..1000000000, 0 used"},
        {8, f32(std::nanf("")), [] { return gDistanceFlown == 0.0f; }, "distance flown nan out of range, 0 used"},
        {8, f32(-HUGE_VALF), [] { return gDistanceFlown == 0.0f; }, "distance flown -inf out of range, 0 used"},
        {16, i32(INT_MAX), [] { return gCrashCount == 0; }, "crashes 2147483647 out of range 0..1000000000, 0 used"},
        {28, i32(99), [] { return gPilotRank == 0; }, "pilot rank 99 out of range 0..7, 0 used"},
        {36, i32(-1), [] { return gCurrentLevel == 1; }, "current level -1 out of range 1..1000, 1 used"},
        {44, i32(0), [] { return *gStatsMissionNumber == 1; }, "mission number 0 out of range 1..1000, 1 used"},
        {56, i32(INT_MIN), [] { return gRestartCount == 0; },
         "restarts -2147483648 out of range 0..1000000000, 0 used"},
    };
    // A good record: helicopter 3 at rank 5, level 2, mission 4.
    std::vector<uint8_t> good;
    for (int32_t v : {3, 100}) PutI32(good, v);
    PutF32(good, 250.0f);
    for (int32_t v : {2, 1, 40, -7, 5, 2, 2, 3, 4, 12, 1, 6}) PutI32(good, v);
    ASSERT_EQ(good.size(), 60u);
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = good;
        std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + c.offset);
        Write("RFL/0/stats.txt", std::string(damaged.begin(), damaged.end()));
        fs::remove(dir.file("RFL/debug.txt"));
        LoadStats(0);
        EXPECT_TRUE(c.repaired()) << c.line;
        const std::string log = Log();
        EXPECT_EQ(log.substr(0, log.find('\n') + 1), path + ": " + c.line + "\n");
        EXPECT_EQ(gSelectedHelicopterShown, gSelectedHelicopter) << c.line;
        // The values around it are read as written; stored-only values stay.
        EXPECT_EQ(gCareerPoints, 40) << c.line;
        EXPECT_EQ(gStatsReserved2, -7) << c.line;
        EXPECT_EQ(gProgressMissions, 3) << c.line;

        SaveStats(0);
        const std::vector<uint8_t> back = ReadBytes(path);
        ASSERT_EQ(back.size(), 60u);
        EXPECT_GE(I32At(back, 0), 0) << c.line;
        EXPECT_LE(I32At(back, 0), 4) << c.line;
        EXPECT_TRUE(F32At(back, 8) >= 0.0f && std::isfinite(F32At(back, 8))) << c.line;
        EXPECT_GE(I32At(back, 4), 0) << c.line;
        EXPECT_GE(I32At(back, 56), 0) << c.line;
        EXPECT_GE(I32At(back, 36), 1) << c.line;
        EXPECT_EQ(Log().find("(saving)"), std::string::npos) << c.line;
    }

    // Several faults in one file give one line.
    std::vector<uint8_t> many = good;
    const std::vector<uint8_t> minus3 = i32(-3), nan = f32(std::nanf(""));
    std::copy(minus3.begin(), minus3.end(), many.begin());
    std::copy(nan.begin(), nan.end(), many.begin() + 8);
    Write("RFL/0/stats.txt", std::string(many.begin(), many.end()));
    fs::remove(dir.file("RFL/debug.txt"));
    LoadStats(0);
    EXPECT_EQ(Log().substr(0, Log().find('\n') + 1),
              path + ": selected helicopter -3 out of range 0..4, 0 used; distance flown nan out of range, 0 used\n");

    // A distance that went bad in play is not written either.
    gDistanceFlown = HUGE_VALF;
    fs::remove(dir.file("RFL/debug.txt"));
    SaveStats(0);
    EXPECT_EQ(F32At(ReadBytes(path), 8), 0.0f);
    EXPECT_EQ(Log(), path + ": distance flown inf out of range, 0 used (saving)\n");
    gDistanceFlown = 0.0f;

    // An empty file, as a first start leaves it, changes nothing and says nothing.
    Write("RFL/0/stats.txt", "");
    gSelectedHelicopter = 3;
    fs::remove(dir.file("RFL/debug.txt"));
    LoadStats(0);
    EXPECT_EQ(gSelectedHelicopter, 3);
    EXPECT_EQ(Log().find("stats.txt"), std::string::npos);

    // A folder named "stats.txt": nothing read, nothing saved, both said.
    fs::remove(path);
    MakeDirs(path);
    gSelectedHelicopter = 2;
    fs::remove(dir.file("RFL/debug.txt"));
    LoadStats(0);
    EXPECT_EQ(gSelectedHelicopter, 2);
    SaveStats(0);
    EXPECT_EQ(Log(), path + ": is a directory, not a regular file, statistics not read\n" + path +
                         ": could not be written (it is a directory), statistics not saved\n");
    EXPECT_TRUE(fs::is_directory(path));
    gStatsMissionNumber = oldMission;
}

TEST_F(UserState, KeybindsRoundTripTagAndBadCodes)
{
    gControllerMode = 1;
    VEK_SetActionBinding(gInputManager, 3, 1, 10);       // "Button 10"
    VEK_SetActionBinding(gInputManager, 4, 0, 26);       // a 0x1A byte
    VEK_SetActionBinding(gInputManager, 5, 2, 0x800000);
    SaveKeybinds(0);
    std::vector<uint8_t> b = ReadBytes(dir.file("RFL/0/keys.txt"));
    ASSERT_EQ(b.size(), 403u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 15), std::string("Keybinds v2.0\0\0", 15));
    EXPECT_EQ(I32At(b, 15), 1);
    // Binary on disk: "Button 10" is 0A 00 00 00.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 19 + 3 * 12 + 4, b.begin() + 19 + 3 * 12 + 8),
              std::vector<uint8_t>({0x0A, 0, 0, 0}));

    for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
        for (int c = 0; c < 3; ++c)
            VEK_SetActionBinding(gInputManager, a, c, 0);
    gControllerMode = 0;
    ASSERT_TRUE(LoadKeybinds(0));
    EXPECT_EQ(gControllerMode, 1);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 3, 1), 10);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 4, 0), 26);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 5, 2), 0x800000);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 31, 0), 5);

    // The tag is compared without regard to case; another version is refused.
    std::vector<uint8_t> upper = b;
    memcpy(upper.data(), "KEYBINDS V2.0", 13);
    memcpy(upper.data() + 15, "\0\0\0\0", 4);
    Write("RFL/0/keys.txt", std::string(upper.begin(), upper.end()));
    EXPECT_TRUE(LoadKeybinds(0));
    EXPECT_EQ(gControllerMode, 0);
    std::vector<uint8_t> other = b;
    memcpy(other.data(), "Keybinds v2.1", 13);
    Write("RFL/0/keys.txt", std::string(other.begin(), other.end()));
    gControllerMode = 7;
    EXPECT_FALSE(LoadKeybinds(0));
    EXPECT_EQ(gControllerMode, 7);
    Write("RFL/0/keys.txt", "Keybinds");
    EXPECT_FALSE(LoadKeybinds(0));
    EXPECT_FALSE(LoadKeybinds(1));  // missing

    // Out-of-range codes keep what the cell had; a short file keeps the rest.
    std::vector<uint8_t> bad(b.begin(), b.begin() + 19);
    PutI32(bad, 258); PutI32(bad, 62); PutI32(bad, 3);      // action 0: all three invalid
    PutI32(bad, 256); PutI32(bad, 61); PutI32(bad, 0x4000);  // action 1: all valid
    PutI32(bad, 65);
    Write("RFL/0/keys.txt", std::string(bad.begin(), bad.end()));
    VEK_SetActionBinding(gInputManager, 0, 0, 87);
    VEK_SetActionBinding(gInputManager, 0, 1, 37);
    VEK_SetActionBinding(gInputManager, 0, 2, 2048);
    VEK_SetActionBinding(gInputManager, 2, 1, 4);
    EXPECT_TRUE(LoadKeybinds(0));
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 0, 0), 87);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 0, 1), 37);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 0, 2), 2048);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 1, 0), 256);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 1, 1), 61);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 1, 2), 0x4000);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 2, 0), 65);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 2, 1), 4);
    EXPECT_NE(Log().find(dir.file("RFL/0/keys.txt") + ": bindings out of range ignored\n"), std::string::npos);
    gControllerMode = 0;
}

TEST_F(UserState, DeleteProfileRemovesItsFiles)
{
    Write("RFL/2/profile.txt", "Ada\r\n");
    Write("RFL/2/stats.txt", std::string(60, '\0'));
    Write("RFL/2/keys.txt", "x");
    Write("RFL/2/slot3.bin", "x");
    Write("RFL/2/quick.bin", "x");
    Write("RFL/2/other.dat", "x");
    DeleteProfile(2);
    EXPECT_EQ(fs::file_size(dir.file("RFL/2/profile.txt")), 0u);
    for (const char* gone : {"stats.txt", "keys.txt", "slot3.bin", "quick.bin"})
        EXPECT_FALSE(fs::exists(dir.file(std::string("RFL/2/") + gone))) << gone;
    EXPECT_TRUE(fs::exists(dir.file("RFL/2/other.dat")));
    DeleteProfile(5);  // nothing there
    EXPECT_TRUE(fs::is_directory(dir.file("RFL/2")));
}

// Whatever stands in a per-user file's place that is not a file (a named pipe
// the read would wait on for ever, a folder, a device) is refused at once with
// one line naming the file and what it is, and is left as it was.
TEST_F(UserState, PerUserFilesThatAreNotFilesAreRefusedAtOnceWithOneLine)
{
    struct Reader {
        const char* file;
        std::function<void()> read;
        std::string line;  // "%s" for what stands there
    };
    const Reader readers[] = {
        {"RFL/0/keys.txt", [] { EXPECT_FALSE(LoadKeybinds(0)); },
         dir.file("RFL/0/keys.txt") + ": is %s, not a regular file, key bindings not read\n"},
        {"RFL/0/profile.txt", [] { ReadProfileName(0); },
         dir.file("RFL/0/profile.txt") + ": is %s, not a regular file, the pilot's name not read\n"},
        {"RFL/0/stats.txt", [] { LoadStats(0); },
         dir.file("RFL/0/stats.txt") + ": is %s, not a regular file, statistics not read\n"},
        {"RFL/ini.gam", [] { LoadSettings(); },
         "no ini.gam: " + dir.file("RFL/ini.gam") + " is %s, not a regular file\n"},
        {"RFL/lang.gam", [] { EXPECT_FALSE(LoadLanguage()); },
         "no lang.gam: " + dir.file("RFL/lang.gam") + " is %s, not a regular file\n"},
    };
    struct Kind {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Kind kinds[] = {
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0) << p; }},
        {"a directory", [](const std::string& p) { ASSERT_TRUE(MakeDirs(p)) << p; }},
        {"a character device", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0) << p; }},
    };
    for (const Reader& r : readers) {
        for (const Kind& k : kinds) {
            const std::string path = dir.file(r.file);
            fs::remove_all(path);
            k.make(path);
            fs::remove(dir.file("RFL/debug.txt"));
            strcpy(gProfileNames[0], "kept\n");
            gDrawRange = 300;
            EXPECT_TRUE(ReturnsWithoutWaitingOn({path}, r.read)) << r.file << " " << k.what << ": the read waited";
            std::string line = r.line;
            line.replace(line.find("%s"), 2, k.what);
            EXPECT_EQ(Log(), line) << r.file << " " << k.what;
            EXPECT_STREQ(gProfileNames[0], "kept\n") << r.file << " " << k.what;
            EXPECT_EQ(gDrawRange, 300) << r.file << " " << k.what;
            EXPECT_EQ(VEK_NonRegularFileKind(path.c_str()), k.what) << r.file << ": not left as it was";
            fs::remove_all(path);
        }
    }

    // Start-up makes the files that are missing and leaves a pipe alone
    // rather than waiting for a reader at the other end.
    const std::string pipe = dir.file("RFL/3/stats.txt");
    MakeDirs(dir.file("RFL/3"));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_TRUE(ReturnsWithoutWaitingOn({pipe}, [] { CreateUserFolders(); })) << "start-up waited on the pipe";
    EXPECT_EQ(VEK_NonRegularFileKind(pipe.c_str()), "a named pipe");
    EXPECT_TRUE(fs::is_regular_file(dir.file("RFL/3/profile.txt")));
}

// A profile folder that takes no files: every write fails, keeps what was
// there, and says so in one line naming the file and why. A read-only folder
// does not stop root, so the folder made a file and a folder in the file's
// place stand in for it there.
TEST_F(UserState, WritesThatFailSayWhichFileAndWhy)
{
    struct Writer {
        const char* file;
        std::function<void()> write;
        const char* after;  // after "<path>: could not be written (<why>)"
    };
    const Writer writers[] = {
        {"RFL/0/profile.txt", [] { strcpy(gProfileNames[0], "Ada"); WriteProfileName(0); }, ", the pilot's name not saved"},
        {"RFL/0/keys.txt", [] { SaveKeybinds(0); }, ", key bindings not saved"},
        {"RFL/0/stats.txt", [] { SaveStats(0); }, ", statistics not saved"},
        {"RFL/lang.gam", [] { SaveLanguage(); }, ", the language not saved"},
    };
    struct Block {
        const char* name;
        bool profileFolderOnly;
        std::function<void(const std::string& file)> make;
        const char* why;
    };
    const Block blocks[] = {
        {"a folder in the file's place", false, [](const std::string& f) { MakeDirs(f); }, "it is a directory"},
        {"the profile folder a file", true,
         [this](const std::string&) {
             fs::remove_all(dir.file("RFL/0"));
             WriteBytes(dir.file("RFL/0"), std::string("not a folder"));
         },
         "not a directory"},
        {"the profile folder read-only", true,
         [this](const std::string&) { fs::permissions(dir.file("RFL/0"), fs::perms(0555)); }, "permission denied"},
    };
    for (const Block& b : blocks) {
        if (std::string(b.why) == "permission denied" && geteuid() == 0)
            continue;  // root writes there all the same
        for (const Writer& w : writers) {
            if (b.profileFolderOnly && std::string(w.file).rfind("RFL/0/", 0) != 0)
                continue;
            const std::string path = dir.file(w.file);
            fs::remove(dir.file("RFL/debug.txt"));
            b.make(path);
            w.write();
            EXPECT_EQ(Log(), path + ": could not be written (" + b.why + ")" + w.after + "\n") << b.name << ": " << w.file;
            EXPECT_FALSE(fs::is_regular_file(path)) << b.name << ": " << w.file;
            fs::permissions(dir.file("RFL/0"), fs::perms(0755));
            fs::remove_all(dir.file("RFL/0"));
            fs::remove_all(path);
            MakeDirs(dir.file("RFL/0"));
        }
    }
}

// Control characters in a name would cut it in its file (a line feed ends the
// line) or take the place of its later letters: they are left out, once
// said, and the rest of the name is kept; a name that fits is kept whole.
TEST_F(UserState, ControlCharactersNeverCutAPilotsName)
{
    const std::string path = dir.file("RFL/0/profile.txt");
    struct Read {
        std::string file;
        const char* entry;
        const char* line;  // after "<path>: ", or empty
    } reads[] = {
        {"Ab\x01\x02\x03\x04\x05\x06\x07\x0e\x0f" "CDEFG\r\n", "AbCDEFG\n", "9 control characters in the pilot's name dropped"},
        {"\tJo\x7f" "Ann\r\n", "JoAnn\n", "2 control characters in the pilot's name dropped"},
        {"\x1b\r\n", "!EMPTY!_", "1 control character in the pilot's name dropped"},
        {"ABCDEFGHIJ\r\n", "ABCDEFGHIJ\n", ""},
    };
    for (const Read& r : reads) {
        Write("RFL/0/profile.txt", r.file);
        fs::remove(dir.file("RFL/debug.txt"));
        LogNewLoad();
        ReadProfileName(0);
        EXPECT_STREQ(gProfileNames[0], r.entry) << PrintableExcerpt(r.file);
        EXPECT_EQ(Log(), *r.line ? path + ": " + r.line + "\n" : "") << PrintableExcerpt(r.file);
    }

    struct Written {
        const char* entry;
        const char* file;
        const char* line;
    } writes[] = {
        {"Jo\nAnn", "JoAnn\r\n", "1 control character in the pilot's name dropped"},
        {"A\x01" "B\x02" "C\x03" "D\x04" "EFGHIJ", "ABCDEFGHIJ\r\n", "4 control characters in the pilot's name dropped"},
        {"ABCDEFGHIJ", "ABCDEFGHIJ\r\n", ""},
        {"Kim\n", "Kim\r\n\r\n", ""},  // as read, line end included
    };
    for (const Written& w : writes) {
        memset(gProfileNames[0], 0, PROFILE_NAME_SIZE);
        strcpy(gProfileNames[0], w.entry);
        fs::remove(dir.file("RFL/debug.txt"));
        LogNewLoad();  // each case its own load: a fault is said once per file and load
        WriteProfileName(0);
        EXPECT_EQ(ReadText(path), w.file) << PrintableExcerpt(w.entry);
        EXPECT_EQ(Log(), *w.line ? path + ": " + w.line + "\n" : "") << PrintableExcerpt(w.entry);
        ReadProfileName(0);
        std::string back = gProfileNames[0];
        EXPECT_EQ(back, std::string(w.file).substr(0, std::string(w.file).find('\r')) + "\n")
            << PrintableExcerpt(w.entry);
    }
}

// ---- Map description -----------------------------------------------------------

TEST_F(UserState, MapIni)
{
    gMapHeliStart[0] = -5;
    strcpy(gMapName, "old\n");
    ReadMapIni("map.ini");  // missing: nothing changes
    EXPECT_STREQ(gMapName, "old\n");

    Write("map.ini", "Valley\r\nheli x\r\n100.5\r\nheli z\r\n200\r\nheli dir\r\n45\r\nplayer x\r\n1\r\nplayer z\r\n2\r\n"
                     "player dir\r\n3\r\ntex scale\r\n2.5\r\nweather\r\n1\r\nr\r\n0\r\nr\r\n0\r\nr\r\n0\r\n");
    ReadMapIni("map.ini");
    EXPECT_STREQ(gMapName, "Valley\n");
    EXPECT_FLOAT_EQ(gMapHeliStart[0], 100.5f);
    EXPECT_FLOAT_EQ(gMapHeliStart[2], 45);
    EXPECT_FLOAT_EQ(gMapPlayerStart[2], 3);
    EXPECT_FLOAT_EQ(gTerrainTextureScale, 2.5f);
    EXPECT_EQ(gWeatherMode, 1);

    Write("map.ini", "Only a name\r\n");
    ReadMapIni("map.ini");
    EXPECT_STREQ(gMapName, "Only a name\n");
    EXPECT_FLOAT_EQ(gMapHeliStart[0], 100.5f);

    // A label of 12 characters spills: its last one is read as the value, and
    // every later pair shifts by one line.
    Write("map.ini", "N\r\nheli x 12345\r\n100\r\nheli z\r\n300\r\n");
    ReadMapIni("map.ini");
    EXPECT_FLOAT_EQ(gMapHeliStart[0], 5);
    EXPECT_FLOAT_EQ(gMapHeliStart[1], 200);  // "heli z" is no number
    EXPECT_FLOAT_EQ(gMapHeliStart[2], 45);
}

// A "menu.gam" or "keys.gam" that is empty, or holds fewer blocks than the
// menu needs, leaves rows blank: said once per file with its path.
TEST_F(UserState, MenuTextsMissingTheirBlocksAreSaid)
{
    Write("localization/lang.ini", "en\n-\nEnglish\n-\n");
    LoadLanguageList();
    gLanguage = 0;
    struct Case {
        const char* menu;
        const char* line;
    } cases[] = {
        {"", "localization/en/data/menu.gam: empty, its texts stay blank"},
        {"On\r\n-\r\nBack\r\n-\r\n", "localization/en/data/menu.gam: ends after block 2 of 4, the later texts stay blank"},
    };
    for (const Case& c : cases) {
        strcpy(gMenuTexts[0].sheetText, "kept\n");
        Write("localization/en/data/menu.gam", c.menu);
        Write("localization/en/data/keys.gam", "");
        LoadMenuTexts();
        EXPECT_STREQ(gMenuTexts[0].sheetText, "kept\n") << c.line;
        const std::string log = Log();
        EXPECT_NE(log.find(std::string(c.line) + "\n"), std::string::npos) << c.line << "\n" << log;
        EXPECT_NE(log.find("localization/en/data/keys.gam: empty, its texts stay blank\n"), std::string::npos) << log;
    }
    // Four blocks, the last without its closing line: nothing to say.
    const size_t before = Log().size();
    Write("localization/en/data/menu.gam", "On\r\n-\r\nBack\r\n-\r\nTime\r\n-\r\nHeight\r\n");
    Write("localization/en/data/keys.gam", "Up\r\n-\r\n");
    LoadMenuTexts();
    EXPECT_EQ(Log().size(), before) << Log().substr(before);
}

// A start point that is not finite or lies off the world, a heading or
// texture scale that is not finite, is refused with a line naming the file;
// the value before stays and the other pairs are read as usual.
TEST_F(UserState, MapIniValuesThatCannotPlaceAnythingAreRefused)
{
    struct Case {
        int pair;  // 0 heli x, 1 heli z, 2 heli heading, 3 player x, 6 texture scale
        const char* value;
        const char* line;
    } cases[] = {
        {0, "nan", "map.ini: helicopter start x nan is not usable, the helicopter starts on the pad"},
        {0, "1e30", "map.ini: helicopter start x 1e+30 is not usable, the helicopter starts on the pad"},
        {1, "-inf", "map.ini: helicopter start z -inf is not usable, the helicopter starts on the pad"},
        {2, "nan", "map.ini: helicopter start heading nan is not usable, 45 kept"},
        {3, "-99999", "map.ini: player start x -99999 is not usable, the player starts beside the pad"},
        {6, "inf", "map.ini: terrain texture scale inf is not usable, 2.5 kept"},
    };
    for (const Case& c : cases) {
        const char* values[11] = {"100", "200", "45", "1", "2", "3", "2.5", "1", "0", "0", "0"};
        gMapHeliStart[0] = 100, gMapHeliStart[1] = 200, gMapHeliStart[2] = 45;
        gMapPlayerStart[0] = 1, gMapPlayerStart[1] = 2, gMapPlayerStart[2] = 3;
        gTerrainTextureScale = 2.5f;
        values[c.pair] = c.value;
        values[(c.pair + 1) % 6] = "7";  // a good value beside it is still taken
        std::string text = "Valley\r\n";
        for (const char* v : values)
            text += std::string("label\r\n") + v + "\r\n";
        Write("map.ini", text);
        ReadMapIni("map.ini");
        const float now[7] = {gMapHeliStart[0],   gMapHeliStart[1],   gMapHeliStart[2],    gMapPlayerStart[0],
                              gMapPlayerStart[1], gMapPlayerStart[2], gTerrainTextureScale};
        const float before[7] = {100, 200, 45, 1, 2, 3, 2.5f};
        for (int k = 0; k < 7; ++k) {
            EXPECT_TRUE(std::isfinite(now[k])) << c.value << " pair " << k;
            EXPECT_FLOAT_EQ(now[k], k == (c.pair + 1) % 6 ? 7.0f : before[k]) << c.value << " pair " << k;
        }
        EXPECT_NE(Log().find(std::string(c.line) + "\n"), std::string::npos) << c.line << "\n" << Log();
    }
}

// No "map.ini", one that is a named pipe, or a pilot's start that is not
// finite or lies off the world: the pilot starts 10 m to the -z side of the
// helicopter's start facing it (the pad when the helicopter's own start is
// not usable either), not where the last map or nothing left the pilot, and
// one line names the file and the fault.
TEST_F(UserState, APlayerStartThatCannotBeUsedStandsBesideThePad)
{
    const float lights[4][2] = {{480, 280}, {520, 280}, {480, 320}, {520, 320}};  // the pad's centre: 500, 300
    for (int i = 0; i < 4; ++i)
        gHelipadLights[i][0] = lights[i][0], gHelipadLights[i][2] = lights[i][1];
    gHelipadLightCount = 4;
    struct Case {
        const char* player;  // the player x and z lines; null: no file, "pipe": a named pipe
        float heliX, heliZ;  // where the helicopter starts
        const char* line;
    } cases[] = {
        {nullptr, 500, 300, "map.ini: missing, the player and the helicopter start on the pad"},
        {"pipe", 500, 300, "map.ini: is a named pipe, not a regular file, the player and the helicopter start on the pad"},
        {"nan\r\nplayer z\r\n2000", 7000, 9000, "map.ini: player start x nan is not usable, the player starts beside the pad"},
        {"2000\r\nplayer z\r\ninf", 7000, 9000, "map.ini: player start z inf is not usable, the player starts beside the pad"},
        {"1e30\r\nplayer z\r\n2000", 7000, 9000,
         "map.ini: player start x 1e+30 is not usable, the player starts beside the pad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove(dir.file("map.ini"));
        if (c.player && std::string(c.player) == "pipe")
            ASSERT_EQ(mkfifo(dir.file("map.ini").c_str(), 0600), 0);
        else if (c.player)
            Write("map.ini", std::string("Valley\r\nheli x\r\n7000\r\nheli z\r\n9000\r\nheli dir\r\n90\r\n") +
                                 "player x\r\n" + c.player + "\r\nplayer dir\r\n45\r\n");
        gMapHeliStart[0] = 7000, gMapHeliStart[1] = 9000;
        gMapPlayerStart[0] = 12000, gMapPlayerStart[1] = 14000, gMapPlayerStart[2] = 45;  // the last map's
        const size_t before = Log().size();
        for (int read = 0; read < 4; ++read)  // as the front end reads it
            ASSERT_TRUE(vektest::ReturnsWithoutWaitingOn({dir.file("map.ini")}, [] { ReadMapIni("map.ini"); }));
        SettleStartPoints();
        EXPECT_FLOAT_EQ(gMapHeliStart[0], c.heliX);
        EXPECT_FLOAT_EQ(gMapHeliStart[1], c.heliZ);
        EXPECT_FLOAT_EQ(gMapPlayerStart[0], c.heliX);
        EXPECT_FLOAT_EQ(gMapPlayerStart[1], c.heliZ - 10.0f);
        EXPECT_FLOAT_EQ(gMapPlayerStart[2], 180.0f);
        const std::string log = Log().substr(before);
        EXPECT_EQ(log, std::string(c.line) + "\n");
        LogNewLoad();
    }
    // A usable start is taken again as the file gives it.
    fs::remove(dir.file("map.ini"));
    Write("map.ini", "Valley\r\nheli x\r\n7000\r\nheli z\r\n9000\r\nheli dir\r\n90\r\nplayer x\r\n6990\r\n"
                     "player z\r\n9005\r\nplayer dir\r\n30\r\n");
    ReadMapIni("map.ini");
    SettleStartPoints();
    EXPECT_FLOAT_EQ(gMapPlayerStart[0], 6990);
    EXPECT_FLOAT_EQ(gMapPlayerStart[1], 9005);
    EXPECT_FLOAT_EQ(gMapPlayerStart[2], 30);
    gHelipadLightCount = 0;
}

TEST_F(UserState, MapDescLists)
{
    ReadMapDescLists("data/mapdesc.txt");
    EXPECT_NE(Log().find("no mapdesc.txt"), std::string::npos);

    Write("data/mapdesc.txt", "Hospitals\r\n0.25\r\n0.5\r\n-\r\nEmpty\r\n-\r\nnegative\r\n0.1\r\n-0.2\r\n- header\r\n");
    ReadMapDescLists("data/mapdesc.txt");
    EXPECT_EQ(gMapDescLists[0].count, 2);
    EXPECT_FLOAT_EQ(gMapDescLists[0].values[1], 0.5f);
    EXPECT_EQ(gMapDescLists[1].count, 0);
    EXPECT_EQ(gMapDescLists[2].count, 1);
    EXPECT_FLOAT_EQ(gMapDescLists[2].values[1], -0.2f);  // the closing line's value stays past the list
    EXPECT_EQ(gMapDescLists[3].count, -1);

    // No closing line: the list ends with the file; more than 400 values: 400 kept.
    std::string text = "Many\n";
    for (int i = 0; i < 450; ++i)
        text += std::to_string(i) + "\n";
    Write("data/mapdesc.txt", text);
    ReadMapDescLists("data/mapdesc.txt");
    EXPECT_EQ(gMapDescLists[0].count, MAP_DESC_LIST_SIZE);
    EXPECT_FLOAT_EQ(gMapDescLists[0].values[399], 399);
    EXPECT_EQ(gMapDescLists[1].count, 0);
    EXPECT_EQ(gMapDescLists[3].count, 0);
}

// ---- Generated content ---------------------------------------------------------

TEST_F(UserState, GeneratedLocalisationLoadsThroughTheReaders)
{
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"localization", "mapdesc"}));
    const contentgen::IslandLayout island = contentgen::BuildIslandLayout();
    LoadLanguageList();
    ASSERT_EQ(gLanguageCount, 2);
    EXPECT_STREQ(gLanguages[0].code, "en");
    EXPECT_STREQ(gLanguages[1].code, "de");
    EXPECT_STREQ(gLanguages[1].name, "Deutsch\n");
    EXPECT_EQ(ReadDefaultLanguage(), 0);

    struct Expect {
        const char* quit;
        const char* firstAction;
        const char* space;
        const char* wheelDown;
        const char* leftTrigger;
        const char* map;
    } expect[] = {
        {"Quit\n", "Collective up\n", "Space", "Wheel down", "Left trigger", "Rotorfall Valley\n"},
        {"Beenden\n", "Kollektiv hoch\n", "Leertaste", "Mausrad runter", "Linker Trigger", "Rotorfall Tal\n"},
    };
    for (gLanguage = 0; gLanguage < 2; ++gLanguage) {
        const Expect& e = expect[gLanguage];
        LoadMenuTexts();
        EXPECT_STREQ(gMenuTexts[4].longText, e.quit);
        EXPECT_EQ(std::string(gMenuTexts[86].longText).rfind(gLanguage == 0 ? "This mission" : "Dieser Einsatz", 0),
                  0u)
            << "why Start is grey";
        EXPECT_STREQ(gMenuTexts[87].longText, "-\n");  // every text line before the closing one
        EXPECT_STREQ(gMenuTexts[0].actionName, e.firstAction);
        EXPECT_STREQ(gMenuTexts[32].actionName, "-\n");
        EXPECT_STREQ(gMenuTexts[6].statsText, "-\n");
        EXPECT_STREQ(gMenuTexts[6].sheetText, gLanguage == 0 ? "Seats: %d\n" : "Sitze: %d\n");
        EXPECT_STREQ(gMenuTexts[12].label, "-\n");

        LoadKeyNames(LocalizedPath("data/keyname.ini").c_str());
        EXPECT_STREQ(gKeyNames[87], "W");
        EXPECT_STREQ(gKeyNames[32], e.space);
        EXPECT_STREQ(gKeyNames[112], "F1");
        EXPECT_STREQ(gKeyNames[257], e.wheelDown);
        ASSERT_TRUE(LoadPadInputNames(LocalizedPath("data/xb_input_name.ini").c_str()));
        EXPECT_EQ(gPadInputNameCount, 25);
        EXPECT_STREQ(gPadInputNames[GetPadInputNameSlot(1024)], e.leftTrigger);
        EXPECT_STREQ(gPadInputNames[GetPadInputNameSlot(0x1000)], "A");

        ReadMapDescription();
        EXPECT_STREQ(gMapName, e.map);
        // The helicopter starts at the centre of the harbour helipad.
        EXPECT_NEAR(gMapHeliStart[0], island.helipad[0], 0.05f);
        EXPECT_NEAR(gMapHeliStart[1], island.helipad[2], 0.05f);
        // The pilot starts on foot 10 m to the -z side of it, facing it.
        EXPECT_NEAR(gMapPlayerStart[0], island.helipad[0], 0.05f);
        EXPECT_NEAR(gMapPlayerStart[1], island.helipad[2] - 10.0f, 0.05f);
        EXPECT_FLOAT_EQ(gMapPlayerStart[2], 180.0f);
        EXPECT_FLOAT_EQ(gTerrainTextureScale, 1.0f);
        EXPECT_EQ(gWeatherMode, 0);
    }
    // Hospital, two fire stations, the helipad, the harbour: on the places
    // they name, as fractions of the level map (mirrored in x).
    EXPECT_EQ(gMapDescLists[0].count, 2);
    EXPECT_EQ(gMapDescLists[1].count, 4);
    EXPECT_EQ(gMapDescLists[2].count, 2);
    EXPECT_EQ(gMapDescLists[3].count, 2);
    EXPECT_NEAR(gMapDescLists[2].values[0], 1.0f - island.helipad[0] / 25000.0f, 1e-4f);
    EXPECT_NEAR(gMapDescLists[2].values[1], 1.0f - island.helipad[2] / 25000.0f, 1e-4f);
    EXPECT_NEAR(gMapDescLists[3].values[0], 1.0f - island.harbour[0] / 25000.0f, 1e-4f);
    EXPECT_NEAR(gMapDescLists[3].values[1], 1.0f - island.harbour[1] / 25000.0f, 1e-4f);
    FreePadInputNames();
    gLanguage = 1;
}

// Seeds for the fuzz drivers: valid files of every reader.
TEST_F(UserState, WritesFuzzSeeds)
{
    const std::string root = VEK_CORPUS_ROOT;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"localization", "mapdesc"}));
    SaveSettings();
    SaveKeybinds(0);
    SaveStats(0);
    gLanguage = 1;
    SaveLanguage();
    const std::pair<const char*, const char*> seeds[] = {
        {"settings", "RFL/ini.gam"}, {"keybinds", "RFL/0/keys.txt"}, {"stats", "RFL/0/stats.txt"},
        {"langgam", "RFL/lang.gam"}, {"langini", "localization/lang.ini"}, {"mapdesc", "data/mapdesc.txt"},
    };
    for (const auto& s : seeds) {
        std::string target = root + "/corpus_" + s.first;
        ASSERT_TRUE(MakeDirs(target));
        ASSERT_TRUE(WriteBytes(target + "/seed", ReadBytes(dir.file(s.second)))) << s.second;
    }
}

}  // namespace
