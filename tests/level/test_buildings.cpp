// The placed buildings: "data/bdgs.ini" read, checked and written back
// through a temporary file, the bodies made from the model settings, and the
// editor's remove.
#include "building_models.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "map_editor.h"
#include "model_lists.h"
#include "placed_buildings.h"
#include "terrain_data.h"
#include "terrain_grid.h"
#include "vek_physics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <filesystem>
#include <vector>

namespace {

std::string BuildingFile(const std::vector<std::pair<uint32_t, float>>& entries, uint32_t count, size_t cut = 0)
{
    std::string bytes((const char*)&count, 4);
    for (const auto& e : entries) {
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, e.second, 2, 30, 1};
        bytes.append((const char*)&e.first, 4);
        bytes.append((const char*)m, 64);
    }
    return bytes.substr(0, bytes.size() - cut);
}

// A building at x 10, one at x 20 per damaged entry (matrix value slot
// replaced by value), and a last one at x 30.
template <typename Bad, size_t N>
std::string DamagedBetweenGoodOnes(const Bad (&bad)[N])
{
    std::string bytes = BuildingFile({{4, 10}}, 2 + (uint32_t)N);
    for (const Bad& b : bad) {
        std::string record = BuildingFile({{4, 20}}, 0).substr(4);
        memcpy(&record[4 + 4 * b.slot], &b.value, 4);
        bytes += record;
    }
    return bytes + BuildingFile({{4, 30}}, 0).substr(4);
}

class BuildingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window_.ok());
        ASSERT_TRUE(CreatePhysicsWorld());
        ASSERT_TRUE(leveltest::WriteBuildingModel(run_.file("models/house.ms3d"), "#mass 0", "1"));
        char line[] = "#b_model 4 models/house.ms3d";
        ParseModelListLine(line, (int32_t)strlen(line), 0);
        gBuildingModelInfos[4].lights.count = 1;  // as a model with a flare joint
        gBuildingCount = 0;
    }
    void TearDown() override
    {
        DestroyBuildingBodies();
        gBuildingCount = 0;
        ReleaseListedModels(1);
        VEK_DestroyPhysicsWorld();
    }
    vektest::GlTestWindow window_;
    leveltest::RunFolder run_;
};

TEST_F(BuildingsTest, FileRoundTripsThroughTheBodies)
{
    ASSERT_TRUE(run_.Write("data/bdgs.ini", BuildingFile({{4, 10}, {4, 20}, {4, 30}}, 3)));
    ASSERT_TRUE(ReadBuildings("data/bdgs.ini"));
    ASSERT_EQ(gBuildingCount, 3);
    EXPECT_FLOAT_EQ(gBuildings[2].matrix[12], 30.0f);
    CreateBuildingBodies();
    ASSERT_NE(gBuildingBodies[1].body, nullptr);
    EXPECT_EQ(gLitBuildings, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(gBuildingBodyInfos[0].shapeTag, -1);  // no shape given: the triangle mesh

    // Removing the middle one keeps the order, clears the selection and saves.
    gMapEditorState.selectedBuilding = 1;
    RemoveBuilding();
    EXPECT_EQ(gBuildingCount, 2);
    EXPECT_EQ(gMapEditorState.selectedBuilding, -1);
    EXPECT_FLOAT_EQ(gBuildings[1].matrix[12], 30.0f);
    EXPECT_EQ(gLitBuildings, (std::vector<int32_t>{0, 1}));
    DestroyBuildingBodies();
    ASSERT_TRUE(ReadBuildings("data/bdgs.ini"));
    ASSERT_EQ(gBuildingCount, 2);
    EXPECT_FLOAT_EQ(gBuildings[0].matrix[12], 10.0f);
    EXPECT_FLOAT_EQ(gBuildings[1].matrix[12], 30.0f);
    EXPECT_FLOAT_EQ(gBuildings[1].matrix[14], 30.0f);

    // The last one removed leaves a file of four bytes.
    CreateBuildingBodies();
    for (int i = 0; i < 2; ++i) {
        gMapEditorState.selectedBuilding = 0;
        RemoveBuilding();
    }
    EXPECT_EQ(std::filesystem::file_size(run_.file("data/bdgs.ini")), 4u);
    EXPECT_TRUE(ReadBuildings("data/bdgs.ini"));
    EXPECT_EQ(gBuildingCount, 0);
}

TEST_F(BuildingsTest, BadFilesGiveNoBuildingsAndALogLine)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"too many", BuildingFile({{4, 1}}, 5001), "bdgs.ini: too many buildings: 5001"},
        {"model out of range", BuildingFile({{4, 1}, {300, 2}}, 2), "bdgs.ini: model index out of range: 300"},
        {"no count", std::string("\x01\x00", 2), nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run_.Write("data/bdgs.ini", c.bytes));
        gBuildingCount = 7;
        EXPECT_FALSE(ReadBuildings("data/bdgs.ini")) << c.name;
        EXPECT_EQ(gBuildingCount, 0) << c.name;
        if (c.log)
            EXPECT_NE(run_.Log().find(c.log), std::string::npos) << c.name << "\n" << run_.Log();
    }
    std::filesystem::remove(run_.file("data/bdgs.ini"));
    EXPECT_TRUE(ReadBuildings("data/bdgs.ini"));  // a missing file is an empty level
    EXPECT_EQ(gBuildingCount, 0);
}

// A file cut short keeps every building read whole before the cut, with one
// line naming the cut and how many of the header's count are kept; the level
// build places and makes bodies for them as for a whole file.
TEST_F(BuildingsTest, ACutFileKeepsTheBuildingsReadWhole)
{
    struct Case {
        const char* name;
        uint32_t whole;  // records written whole
        uint32_t count;  // the header's count
        size_t cut;      // bytes taken off the end of a last, extra record
        const char* line;
    } cases[] = {
        {"cut inside a matrix", 41, 60, 10, "data/bdgs.ini: file ends inside building 41, 41 of 60 buildings kept"},
        {"cut inside a model index", 41, 60, 66, "data/bdgs.ini: file ends inside building 41, 41 of 60 buildings kept"},
        {"count beyond the records", 2, 5, 68, "data/bdgs.ini: file ends inside building 2, 2 of 5 buildings kept"},
        {"nothing after the count", 0, 3, 68, "data/bdgs.ini: file ends inside building 0, 0 of 3 buildings kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<uint32_t, float>> records;
        for (uint32_t i = 0; i <= c.whole; ++i)
            records.push_back({4, 10.0f + (float)i});
        leveltest::RunFolder run;
        ASSERT_TRUE(run.Write("data/bdgs.ini", BuildingFile(records, c.count, c.cut)));
        EXPECT_TRUE(ReadBuildings("data/bdgs.ini"));
        EXPECT_EQ(run.Log(), std::string(c.line) + "\n");
        ASSERT_EQ(gBuildingCount, (int32_t)c.whole);
        for (uint32_t i = 0; i < c.whole; ++i) {
            EXPECT_EQ(gBuildings[i].modelIndex, 4);
            EXPECT_FLOAT_EQ(gBuildings[i].matrix[12], 10.0f + (float)i);
        }
        CreateBuildingBodies();
        EXPECT_EQ((int32_t)gLitBuildings.size(), (int32_t)c.whole);
        DestroyBuildingBodies();
    }
}

// A matrix value that is not finite (NaN or infinite, anywhere in the 16)
// leaves its building out with a log line; the others are read, and the level
// build's footprints and bodies take them as usual.
TEST_F(BuildingsTest, NonFiniteMatrixValuesLeaveTheirBuildingOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Bad {
        int slot;
        float value;
    } bad[] = {{12, nan}, {1, inf}, {14, -inf}, {13, nan}};
    ASSERT_TRUE(run_.Write("data/bdgs.ini", DamagedBetweenGoodOnes(bad)));
    EXPECT_TRUE(ReadBuildings("data/bdgs.ini"));
    ASSERT_EQ(gBuildingCount, 2);
    EXPECT_FLOAT_EQ(gBuildings[0].matrix[12], 10.0f);
    EXPECT_FLOAT_EQ(gBuildings[1].matrix[12], 30.0f);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(run_.Log().find("bdgs.ini: matrix value not finite, building left out: " + std::to_string(i)),
                  std::string::npos)
            << i << "\n" << run_.Log();

    ASSERT_TRUE(gTerrain.Create(100, 100, 10, 10));
    MarkBuildingFootprints(10, 10);
    EXPECT_EQ(gBuildingPlacementInfos[1].column, 3);  // x 30 on cells 10 wide
    EXPECT_EQ(gBuildingPlacementInfos[1].row, 3);     // z 30
    EXPECT_EQ(gTerrain.cells[3][3].hasBuilding, 1);
    CreateBuildingBodies();
    EXPECT_NE(gBuildingBodies[1].body, nullptr);
    gTerrain.Clear();
}

// A finite matrix that stands far off the world (x = 1e30) or holds a huge
// rotation value is refused like a NaN one: the building is left out with a
// line naming the file, and a save afterwards writes only the good ones.
TEST_F(BuildingsTest, BuildingsOffTheWorldAreLeftOut)
{
    struct Bad {
        int slot;
        float value;
        const char* line;
    } bad[] = {
        {12, 1e30f, "data/bdgs.ini: building 1 lies outside the world at (1e+30, 2, 30), left out"},
        {14, -6000.0f, "data/bdgs.ini: building 2 lies outside the world at (20, 2, -6000), left out"},
        {13, 40000.0f, "data/bdgs.ini: building 3 lies outside the world at (20, 40000, 30), left out"},
        {5, 1e30f, "data/bdgs.ini: building 4 has rotation values out of range, left out"},
    };
    ASSERT_TRUE(run_.Write("data/bdgs.ini", DamagedBetweenGoodOnes(bad)));
    EXPECT_TRUE(ReadBuildings("data/bdgs.ini"));
    ASSERT_EQ(gBuildingCount, 2);
    EXPECT_FLOAT_EQ(gBuildings[0].matrix[12], 10.0f);
    EXPECT_FLOAT_EQ(gBuildings[1].matrix[12], 30.0f);
    for (const Bad& b : bad)
        EXPECT_NE(run_.Log().find(std::string(b.line) + "\n"), std::string::npos) << b.line << "\n" << run_.Log();

    CreateBuildingBodies();
    ASSERT_TRUE(SaveBuildings());
    EXPECT_EQ(std::filesystem::file_size(run_.file("data/bdgs.ini")), 4u + 2u * 68u);
}

TEST_F(BuildingsTest, SaveThatCannotWriteKeepsTheFileAndTheEditorsChanges)
{
    ASSERT_TRUE(run_.Write("data/bdgs.ini", BuildingFile({{4, 10}}, 1)));
    ASSERT_TRUE(ReadBuildings("data/bdgs.ini"));
    CreateBuildingBodies();
    memset(gMapEditorState.placementMatrix, 0, 64);
    for (int i : {0, 5, 10, 15})
        gMapEditorState.placementMatrix[i] = 1;
    gMapEditorState.placementMatrix[12] = 55;
    ASSERT_EQ(AddBuilding(4), 1);
    EXPECT_EQ(AddBuilding(300), -1);

    // The folder turns read-only: the save fails without touching the old file.
    const std::string before = vektest::ReadText(run_.file("data/bdgs.ini"));
    std::filesystem::permissions(run_.file("data"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
    const bool root = access(run_.file("data").c_str(), W_OK) == 0;  // root writes anyway
    if (!root) {
        EXPECT_FALSE(SaveBuildings());
        EXPECT_NE(run_.Log().find("no bdgs.ini"), std::string::npos);
        EXPECT_EQ(vektest::ReadText(run_.file("data/bdgs.ini")), before);
        EXPECT_EQ(gBuildingCount, 2);
    }
    EXPECT_FALSE(SaveBuildingsTo("missing/folder/bdgs.ini"));
    EXPECT_EQ(gBuildingCount, 2);
    std::filesystem::permissions(run_.file("data"), std::filesystem::perms::owner_all);

    ASSERT_TRUE(SaveBuildings());
    DestroyBuildingBodies();
    ASSERT_TRUE(ReadBuildings("data/bdgs.ini"));
    ASSERT_EQ(gBuildingCount, 2);
    EXPECT_FLOAT_EQ(gBuildings[1].matrix[12], 55.0f);
    EXPECT_FALSE(std::filesystem::exists(run_.file("data/bdgs.ini.tmp")));
}

}  // namespace
