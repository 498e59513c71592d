// The model list parser over tables of lines, with fake loaders standing in
// for the vehicle and mission code, and the building settings it derives
// from real model files.
#include "gl_test_window.h"
#include "level_fixture.h"
#include "model_lists.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;

void FakeVehicle(int32_t slot, const char* folder) { gCalls.push_back("h" + std::to_string(slot) + folder); }
void FakeShip(int32_t slot, const char* folder, float value, int32_t shape, const float v[4])
{
    char text[160];
    snprintf(text, sizeof text, "s%d%s %.1f %d %.1f %.1f %.1f %.1f", slot, folder, value, shape, v[0], v[1], v[2],
             v[3]);
    gCalls.push_back(text);
}
void FakeCar(int32_t slot, const char* folder) { gCalls.push_back("c" + std::to_string(slot) + folder); }
void FakeActor(int32_t index, const char* path) { gCalls.push_back("a" + std::to_string(index) + path); }
void FakeAnimation(int32_t index, const char* path) { gCalls.push_back("n" + std::to_string(index) + path); }
void FakeProgram(int32_t index, const char* path) { gCalls.push_back("p" + std::to_string(index) + path); }
void FakeFree() { gCalls.push_back("free"); }

using vektest::CountLines;

void Parse(const std::vector<std::string>& lines, uint8_t global = 0)
{
    for (const std::string& l : lines) {
        std::vector<char> buffer(l.begin(), l.end());
        buffer.push_back('\0');
        ParseModelListLine(buffer.data(), (int32_t)l.size(), global);
    }
}

class ModelListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        gModelListLoaders = {FakeVehicle, FakeShip, FakeCar, FakeActor, FakeAnimation, FakeProgram, nullptr, FakeFree};
        memset(gExtraModelGlobal, 0, sizeof gExtraModelGlobal);
        memset(gBuildingModelGlobal, 0, sizeof gBuildingModelGlobal);
        ReleaseListedModels(1);
        gCalls.clear();
        gHelipadLightCount = 0;
        gListColorIndex = 0;
        gBuildingModelCount = 0;
        gMaxBuildingRadius = 0;
        gModelListLod = 0;
    }
    void TearDown() override
    {
        ReleaseListedModels(1);
        gModelListLoaders = {};
    }
    vektest::GlTestWindow window_;
    leveltest::RunFolder run_;
};

TEST_F(ModelListTest, GlobalValuesFollowTheirLines)
{
    Parse({"#workstation 1.5 2 3 40", "#helipad_light 12 9 9 9 9", "#helipad_light 3 10 20 30 1",
           "#SetLOD 5", "#rgb 5 0.1 0.2 0.3", "#RGB 3 1 0.5 0", "#unknown 1 2", "x"});
    EXPECT_FLOAT_EQ(gWorkstation[0], 1.5f);
    EXPECT_FLOAT_EQ(gWorkstation[3], 40.0f);
    EXPECT_EQ(gHelipadLightCount, 4);  // index 12 ignored, index 3 raises the count
    EXPECT_FLOAT_EQ(gHelipadLights[3][1], 20.0f);
    EXPECT_EQ(gModelListLod, 1);
    EXPECT_EQ(gListColorIndex, 3);
    EXPECT_FLOAT_EQ(gListColors[5][2], 0.3f);
    EXPECT_FLOAT_EQ(gListColors[3][1], 0.5f);
    Parse({"#rgb 0 0 0 0"});
    EXPECT_EQ(gListColorIndex, 0);
    Parse({"#rgb 50 1 1 1"});  // out of range: still resets the index
    EXPECT_EQ(gListColorIndex, 0);
}

TEST_F(ModelListTest, LinesMissingValuesAreSkippedWithALogLine)
{
    struct Case {
        const char* line;
    } cases[] = {{"#workstation 1 2 3"}, {"#helipad_light 2 1 1 1"}, {"#rgb 4 1 1"},
                 {"#s_model folder 1 BOX 1 2"}, {"#b_model 4"}, {"#m_model"}, {"#h_model"}};
    gWorkstation[2] = 7;
    for (const Case& c : cases) {
        Parse({c.line});
        EXPECT_NE(run_.Log().find(std::string("model list line lacks values: ") + c.line), std::string::npos)
            << c.line;
    }
    EXPECT_FLOAT_EQ(gWorkstation[2], 7.0f);
    EXPECT_EQ(gHelipadLightCount, 0);
    EXPECT_EQ(gListedShipCount, 0);
    EXPECT_EQ(gListedHeliCount, 0);
    EXPECT_EQ(gBuildingModelCount, 0);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ModelListTest, DefinitionLinesReachTheirLoadersAndAreKept)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back("#h_model models/vehicles/vehicle0" + std::to_string(i));
    lines.push_back("#s_model models/ship 2.5 CONVEXHULL 1 2 3");
    lines.push_back("#c_model models/car");
    lines.push_back("#s_actor 26 models/people/man.ms3d");
    lines.push_back("#s_actor 27 models/people/none.ms3d");
    lines.push_back("#s_animation 4 models/people/walk.ms3d");
    lines.push_back("#s_program 99 data/program/program1.txt");
    Parse(lines);
    // Nine helicopters: the tenth record is the level helicopter's.
    EXPECT_EQ(gListedHeliCount, 9);
    EXPECT_EQ(gListedHeliFolders[8], "models/vehicles/vehicle08");
    EXPECT_NE(run_.Log().find("no helicopter record left for models/vehicles/vehicle09"), std::string::npos);
    const std::vector<std::string> tail(gCalls.end() - 6, gCalls.end());
    const std::vector<std::string> expected = {"h8models/vehicles/vehicle08",
                                               "s0models/ship 2.5 8 1.0 2.0 3.0 1.0",
                                               "c0models/car",
                                               "a26models/people/man.ms3d",
                                               "n4models/people/walk.ms3d",
                                               "p99data/program/program1.txt"};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(gListedActorModelPaths[26], "models/people/man.ms3d");
    EXPECT_EQ(gListedProgramPaths[99], "data/program/program1.txt");

    // Without loaders the entries are still kept for the later loaders.
    gModelListLoaders = {};
    Parse({"#c_model models/car2"});
    EXPECT_EQ(gListedCarCount, 2);
    EXPECT_EQ(gListedCarFolders[1], "models/car2");
    ReleaseListedModels(0);
    EXPECT_EQ(gListedHeliCount + gListedShipCount + gListedCarCount, 0);
}

TEST_F(ModelListTest, BuildingModelSettingsComeFromTheModelComments)
{
    ASSERT_TRUE(window_.ok());
    ASSERT_TRUE(leveltest::WriteBuildingModel(run_.file("models/house.ms3d"), "#mass 12.5 #collision BOX #anim_speed 0.5",
                                              "666"));
    ASSERT_TRUE(leveltest::WriteBuildingModel(run_.file("models/shed.ms3d"), "#anim_manual #anim_speed", "x"));
    Parse({"#b_model 0 models/house.ms3d", "#b_model 7 models/shed.ms3d", "#m_model 0 models/house.ms3d",
           "#m_model 299 models/shed.ms3d", "#b_model 300 models/shed.ms3d"});
    EXPECT_EQ(gBuildingModelCount, 8);
    EXPECT_GT(VEK_GetVertexCount(&gBuildingModels[0]), 0u);  // index 0 loads for buildings ...
    EXPECT_EQ(VEK_GetVertexCount(&gExtraModels[0]), 0u);     // ... and never for extra models
    EXPECT_GT(VEK_GetVertexCount(&gExtraModels[299]), 0u);

    const BuildingModelInfo& house = gBuildingModelInfos[0];
    EXPECT_FLOAT_EQ(house.mass, 12.5f);
    EXPECT_EQ(house.collisionShape, 0);
    EXPECT_FLOAT_EQ(house.animationSpeed, 0.5f);
    EXPECT_EQ(house.manualAnimation, 0);
    EXPECT_EQ(house.smokeJoint, 2);
    EXPECT_EQ(house.smokeValue, 666);
    ASSERT_EQ(house.groupSettings.size(), 2u);
    EXPECT_EQ(house.groupSettings[0].alphaZero, 1);
    EXPECT_FLOAT_EQ(house.groupSettings[0].noDetail, 0.0f);
    EXPECT_EQ(house.groupSettings[1].alphaZero, 0);
    EXPECT_FLOAT_EQ(house.groupSettings[1].noDetail, 1.0f);

    const BuildingModelInfo& shed = gBuildingModelInfos[7];
    EXPECT_FLOAT_EQ(shed.mass, 0.0f);
    EXPECT_EQ(shed.collisionShape, -1);
    EXPECT_FLOAT_EQ(shed.animationSpeed, 0.01f);  // "#anim_speed" without a value
    EXPECT_EQ(shed.manualAnimation, 1);
    EXPECT_GT(gMaxBuildingRadius, 0.0f);
}

TEST_F(ModelListTest, RereadingTheMapListKeepsGlobalEntriesAndTheirSettings)
{
    ASSERT_TRUE(window_.ok());
    ASSERT_TRUE(leveltest::WriteBuildingModel(run_.file("models/house.ms3d"), "#mass 1", "3"));
    Parse({"#b_model 5 models/house.ms3d", "#m_model 2 models/house.ms3d"}, 1);
    ASSERT_TRUE(run_.Write("data/model.txt", "#b_model 6 models/house.ms3d\r\n#m_model 3 models/house.ms3d\r\n"));
    ASSERT_TRUE(LoadModelList("data/model.txt", 0));
    ASSERT_TRUE(LoadModelList("data/model.txt", 0));
    EXPECT_GT(VEK_GetVertexCount(&gBuildingModels[6]), 0u);
    EXPECT_GT(VEK_GetVertexCount(&gExtraModels[3]), 0u);
    // The global building model survives with its group settings, although
    // extra-model slot 5 (not global) was released.
    EXPECT_GT(VEK_GetVertexCount(&gBuildingModels[5]), 0u);
    EXPECT_EQ(gBuildingModelInfos[5].groupSettings.size(), 2u);
    EXPECT_GT(VEK_GetVertexCount(&gExtraModels[2]), 0u);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"free", "free"}));
    const std::string log = run_.Log();
    EXPECT_NE(log.find("#b_model 6 models/house.ms3d\ndone\n"), std::string::npos);

    // Releasing the map list after the model file vanished: a missing list releases nothing.
    EXPECT_FALSE(LoadModelList("data/none.txt", 0));
    EXPECT_GT(VEK_GetVertexCount(&gBuildingModels[6]), 0u);
}

// A list that is missing or is a directory is named in the log with why;
// nothing is released and the load reports failure.
TEST_F(ModelListTest, AListThatCannotBeReadIsNamed)
{
    std::filesystem::create_directories(run_.file("data/model_global.txt"));
    std::filesystem::create_directories(run_.file("data"));
    ASSERT_EQ(mkfifo(run_.file("data/pipe.txt").c_str(), 0600), 0);
    struct Case {
        const char* path;
        uint8_t global;
        const char* line;
    } cases[] = {
        {"data/model.txt", 0, "data/model.txt: missing, no map models"},
        {"data/model_global.txt", 1, "data/model_global.txt: is a directory, no global models"},
        {"data/pipe.txt", 0, "data/pipe.txt: is a named pipe, not a regular file, no map models"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadModelListFile(c.path, c.global)) << c.path;
        EXPECT_NE(run_.Log().find(std::string(c.line) + "\n"), std::string::npos) << c.path << "\n" << run_.Log();
    }
}

// A model the list names that is a named pipe or a device is said once as
// what it is, and its slot stays empty; the load goes on.
TEST_F(ModelListTest, AListedModelThatIsNoFileIsNamed)
{
    ASSERT_TRUE(window_.ok());
    std::filesystem::create_directories(run_.file("models"));
    ASSERT_EQ(mkfifo(run_.file("models/pipe.ms3d").c_str(), 0600), 0);
    ASSERT_TRUE(leveltest::WriteBuildingModel(run_.file("models/house.ms3d"), "house", "1"));
    Parse({"#b_model 3 models/pipe.ms3d", "#m_model 4 models/pipe.ms3d", "#m_model 5 /dev/null",
           "#b_model 6 models/house.ms3d"});
    EXPECT_EQ(VEK_GetVertexCount(&gBuildingModels[3]), 0u);
    EXPECT_EQ(VEK_GetVertexCount(&gExtraModels[4]), 0u);
    EXPECT_EQ(VEK_GetVertexCount(&gExtraModels[5]), 0u);
    EXPECT_GT(VEK_GetVertexCount(&gBuildingModels[6]), 0u);
    const std::string log = run_.Log();
    EXPECT_EQ(CountLines(log, "models/pipe.ms3d: is a named pipe, not a regular file"), 1) << log;
    EXPECT_EQ(CountLines(log, "/dev/null: is a character device, not a regular file"), 1) << log;
}

// A mass a model's comment or a ship line gives that no body can move with
// (nan, inf, below 0) is refused with one line: a building model stays
// movable with 100, a ship floats with 2000. A 0 is the file's fixed object
// or moored ship, taken without a word.
TEST_F(ModelListTest, AMassNoBodyCanMoveWithIsRefused)
{
    ASSERT_TRUE(window_.ok());
    struct Case {
        const char* mass;
        float building, ship;
        const char* line;  // after "#mass value " or "#s_model mass value "
    } cases[] = {
        {"nan", 100, 2000, "nan is not a finite number, %g kept"},
        {"inf", 100, 2000, "inf is not a finite number, %g kept"},
        {"-5", 100, 2000, "-5 is not a positive mass, %g kept"},
        {"0", 0, 0, nullptr},
        {"12.5", 12.5f, 12.5f, nullptr},
    };
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        const std::string model = "models/crate" + std::to_string(slot) + ".ms3d";
        ASSERT_TRUE(leveltest::WriteBuildingModel(run_.file(model), (std::string("#mass ") + c.mass).c_str(), "1"));
        const size_t before = run_.Log().size();
        gCalls.clear();
        Parse({"#b_model " + std::to_string(slot) + " " + model, std::string("#s_model boat ") + c.mass + " BOX 0 180 0"});
        EXPECT_FLOAT_EQ(gBuildingModelInfos[slot].mass, c.building);
        char ship[96];
        snprintf(ship, sizeof ship, "s%dboat %.1f 0 0.0 180.0 0.0 1.0", slot, c.ship);
        EXPECT_EQ(gCalls, std::vector<std::string>{ship});
        const std::string log = run_.Log().substr(before);
        if (c.line) {
            char line[160];
            snprintf(line, sizeof line, c.line, 100.0);
            EXPECT_EQ(CountLines(log, model + ": #mass value " + line), 1) << log;
            snprintf(line, sizeof line, c.line, 2000.0);
            EXPECT_EQ(CountLines(log, std::string("model list: #s_model mass value ") + line), 1) << log;
        } else {
            EXPECT_EQ(log.find("mass value"), std::string::npos) << log;
        }
        ++slot;
    }
}

// Byte 255 ends the line before it and the whole file: nothing after it
// is read, whatever follows.
TEST_F(ModelListTest, Byte255EndsTheFile)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> calls;
    } cases[] = {
        {"inside a line", "#c_model a\r\n#c_model b\xff#c_model c\r\n#c_model d\r\n", {"free", "c0a", "c1b"}},
        {"at a line's start", "#c_model a\r\n\xff#c_model b\r\n", {"free", "c0a"}},
        {"first byte", "\xff#c_model a\r\n", {"free"}},
        {"none", "#c_model a\r\n#c_model b", {"free", "c0a", "c1b"}},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        ASSERT_TRUE(run_.Write("data/list.txt", c.text));
        ASSERT_TRUE(LoadModelList("data/list.txt", 0));
        EXPECT_EQ(gCalls, c.calls) << c.name;
    }
}

TEST(ModelListLineKeys, FindLineKeyReadsTheTokenAfterTheKey)
{
    int32_t i = -1;
    float f = -1;
    EXPECT_TRUE(FindLineKeyInt("#a 1 #Speed 42", "#speed", &i));
    EXPECT_EQ(i, 42);
    EXPECT_FALSE(FindLineKeyInt("#a 1 #speed", "#speed", &i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(FindLineKeyFloat("x,#f,2.5", "#F", &f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_FALSE(FindLineKeyFloat("", "#f", &f));
}

}  // namespace

#include "model_draw.h"

#include <GL/glew.h>

namespace {

// The per-group draws read a group's alpha-zero setting only where the
// settings list has an entry: a level of detail or a model whose list was
// emptied draws without reading past it, and each variant leaves the state
// it promises.
TEST_F(ModelListTest, ShadedDrawsStayInsideTheGroupSettings)
{
    ASSERT_TRUE(window_.ok());
    ASSERT_TRUE(window_.glewReady());
    ASSERT_TRUE(leveltest::WriteBuildingModel(run_.file("models/house.ms3d"), "#mass 1", "1"));
    char line[] = "#b_model 9 models/house.ms3d";
    ParseModelListLine(line, (int32_t)strlen(line), 0);
    ASSERT_EQ(gBuildingModelInfos[9].groupSettings.size(), 2u);
    gBuildingModelInfos[9].groupSettings.clear();
    gBuildingModelInfos[9].groupSettings.shrink_to_fit();  // any read past it faults under the sanitizer
    gBuildingModelInfos[9].shaderTags = 1;
    gModelWireframe = 1;
    for (auto draw : {DrawModelShaded, DrawModelShadedB, DrawModelShadedC, DrawModelShadedD}) {
        draw(9, -1);
        draw(9, 3);  // no such level of detail: nothing drawn
    }
    GLint active = 0, mode[2] = {0, 0};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    gModelWireframe = 0;
    EXPECT_EQ(active, GL_TEXTURE0);  // D bound the main texture last
    glActiveTexture(GL_TEXTURE5);
    DrawModelShaded(9, -1);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);  // A goes back to unit 0
    EXPECT_EQ(mode[0], GL_FILL);     // A's wireframe is switched off again
    DrawModelShaded(-1, -1);         // out-of-range indices draw nothing
    DrawModelShadedD(300, -1);
}

}  // namespace
