// Save states in a real physics world and a temporary user folder: the file's
// layout, a world written, changed and read back, the hotkeys' latches, and
// files that are short, lie about their counts or name a mission that is not
// there. Every file written here is kept as a seed for the reader's fuzzer.
#include "save_states.h"

#include "building_models.h"
#include "fifo_guard.h"
#include "buildings.h"
#include "day_lighting.h"
#include "fire_dousing.h"
#include "log.h"
#include "mission_block.h"
#include "physics_fixture.h"
#include "placed_buildings.h"
#include "profile.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace vektest;
namespace fs = std::filesystem;

namespace {

// The terrain grid is 8 by 6 cells. As the edge test shows, cells in the last two columns or rows
// are never written.
const int kColumns = 8, kRows = 6;

class SaveStates : public phystest::WorldTest {
protected:
    // The members are built in declaration order, so the folder exists before XDG_DATA_HOME points
    // at it. The variable is restored before the folder is removed.
    TempDir dir;
    ScopedEnv xdg{"XDG_DATA_HOME", dir.path()};

    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        // With this user folder and profile 3, the slot files go under <dir>/RFL/3/, as the path
        // test checks.
        gUserFolder = dir.path();
        gProfile = 3;
        // The profile folder is created here because the writers put the slot files into it.
        ASSERT_TRUE(MakeDirs(ProfileFolder(3)));
        ResetSaveStates();
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        // Slot 0 static, slots 1 and 3 movable crates, slot 2 a crate without a body.
        phystest::BuildBoxes(&gBuildingModels[0], {{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}});
        gBuildingCount = 4;
        // The masses recorded in gBuildingBodyInfos decide which objects count as movable. The
        // bare-layout test zeroes them and gets no records, even though the bodies exist.
        const float masses[4] = {0.0f, 5.0f, 2.0f, 3.0f};
        for (int i = 0; i < 4; ++i) {
            gBuildings[i].modelIndex = 0;
            // The buildings stand at x 0, 10, 20 and 30, at y 3 and z 5.
            VEK_Matrix m = phystest::Translation(10.0f * (float)i, 3.0f, 5.0f);
            memcpy(gBuildings[i].matrix, m.m, 64);
            // Slot 2 gets no body but keeps its mass of 2, so the writer has to leave it out
            // because it has no body.
            if (i != 2)
                CreateBuildingBody(i, masses[i]);
            gBuildingBodyInfos[i].mass = masses[i];
        }
        // The grid has kColumns by kRows cells, the sizes used by every cell index below.
        ASSERT_TRUE(gTerrain.Create(80, 60, kColumns, kRows));
        gAnyCellBurning = 0;
        // These two values are the time-of-day pair written in each file; the damaged-file cases
        // keep them when the file's pair is out of range.
        gStartPoint[0] = 180.25;
        gStartPoint[1] = 183.25;
        gMission.active = 0;
    }
    void TearDown() override
    {
        FreeMissionParts();
        gMission.active = 0;
        DestroyBuildingBodies();
        // Every info slot is reset, so the masses set here do not carry over into another test.
        for (int i = 0; i < 4; ++i)
            gBuildingBodyInfos[i] = BuildingBodyInfo();
        gBuildingCount = 0;
        VEK_FreeModel(&gBuildingModels[0]);
        gTerrain.Clear();
        gAnyCellBurning = 0;
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        phystest::WorldTest::TearDown();
    }

    // A mission of one part with the done bytes given.
    static void StartMissionWithTargets(std::initializer_list<uint8_t> done)
    {
        ASSERT_TRUE(AllocateMissionParts(1));
        gMission.currentPart = 0;
        gMission.active = 1;
        MissionPart& p = gMission.parts[0];
        // The target count is the list's length, and the done bytes follow in the list's order.
        p.targetCount = (int32_t)done.size();
        int t = 0;
        for (uint8_t d : done)
            p.targets[t++].done = d;
    }
    // This is null for slot 2, which has no body.
    static btRigidBody* Body(int i) { return gBuildingBodies[i].body; }
    static void Keys(std::initializer_list<int> down)
    {
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        for (int k : down)
            VEK_KEY_DOWN[k] = 1;
    }
    // Keeps a copy of a file as a seed for the reader's fuzzer.
    static void Seed(const std::string& path, const std::string& name)
    {
        MakeDirs(SAVE_STATE_SEED_DIR);
        // Overwriting keeps each seed up to date when the tests run again.
        fs::copy_file(path, std::string(SAVE_STATE_SEED_DIR) + "/" + name, fs::copy_options::overwrite_existing);
    }
    static std::string Slot(int n) { return SaveStatePath(n); }
};

TEST_F(SaveStates, AWorldWithoutMovableObjectsOutsideAMissionWritesTheBareLayout)
{
    // With every mass at 0, no object counts as movable, so the object count below is 0.
    for (int i = 1; i < 4; ++i)
        gBuildingBodyInfos[i].mass = 0.0f;
    gTerrain.cells[0][0].burning = 1;
    gTerrain.cells[2][3].burning = 1;
    SaveStateHeader block;
    for (int i = 0; i < SAVE_STATE_HEADER_SIZE; ++i)
        block.bytes[i] = (uint8_t)(i * 7);
    WriteSaveFile(block, Slot(1).c_str());

    const std::vector<uint8_t> f = ReadBytes(Slot(1));
    // The layout is a 1600-byte block, object count 4, cell count 4, two cell pairs of 8, two
    // doubles of 16 and one mission byte, which is 1645 bytes.
    ASSERT_EQ(f.size(), 1600u + 4 + 4 + 8 * 2 + 16 + 1);
    EXPECT_EQ(memcmp(f.data(), block.bytes, SAVE_STATE_HEADER_SIZE), 0) << "the block goes out unchanged";
    int32_t n, m, a0, b0, a1, b1;
    memcpy(&n, &f[1600], 4);
    memcpy(&m, &f[1604], 4);
    memcpy(&a0, &f[1608], 4);
    memcpy(&b0, &f[1612], 4);
    memcpy(&a1, &f[1616], 4);
    memcpy(&b1, &f[1620], 4);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(a0, 0);
    EXPECT_EQ(b0, 0);
    // Each pair holds the two cell indices in order, so cells[2][3] is written as 2 then 3, after
    // the pair 0, 0.
    EXPECT_EQ(a1, 2);
    EXPECT_EQ(b1, 3);
    double day[2];
    memcpy(day, &f[1624], 16);
    EXPECT_EQ(day[0], 180.25);
    EXPECT_EQ(day[1], 183.25);
    EXPECT_EQ(f.back(), 0) << "the mission byte, and nothing after it";
    Seed(Slot(1), "bare.bin");
}

TEST_F(SaveStates, WrittenThenChangedThenReadGivesTheSavedWorldBack)
{
    VEK_SetBodyTransform(Body(1), phystest::MakeMatrix(0, 1, 0, 30, 4, 7, -2));
    VEK_SetBodyLinearVelocity(Body(1), 1, 2, 3);
    VEK_SetBodyAngularVelocity(Body(1), -0.5f, 0.25f, 0);
    VEK_SetBodyLinearVelocity(Body(3), 0, -9, 0);
    gTerrain.cells[1][2].burning = 1;
    gAnyCellBurning = 1;
    StartMissionWithTargets({1, 0, 1});
    SaveStateHeader block = {};
    block.bytes[0] = 42;
    WriteSaveFile(block, Slot(2).c_str());
    const size_t records = 2;  // the static slot and the one without a body are left out
    // Each record is 96 bytes, or 24 floats, so the total is 1600 + 4 + 192 + 4 + 8 + 16 + 1, plus
    // the target count 4 and three done bytes, which is 1832.
    EXPECT_EQ(ReadBytes(Slot(2)).size(), 1600u + 4 + 96 * records + 4 + 8 + 16 + 1 + 4 + 3);
    Seed(Slot(2), "mission.bin");

    VEK_Matrix saved1, saved3;
    VEK_GetBodyTransform(&saved1, Body(1));
    VEK_GetBodyTransform(&saved3, Body(3));
    // Everything the file holds is changed after the save, so the read has to restore each of
    // these values.
    VEK_SetBodyTransform(Body(1), phystest::Translation(100, 100, 100));
    VEK_SetBodyLinearVelocity(Body(1), 0, 0, 0);
    VEK_SetBodyAngularVelocity(Body(1), 0, 0, 0);
    VEK_SetBodyLinearVelocity(Body(3), 5, 5, 5);
    VEK_Matrix static0;
    VEK_GetBodyTransform(&static0, Body(0));
    gTerrain.cells[1][2].burning = 0;
    gTerrain.cells[4][1].burning = 1;
    gStartPoint[0] = gStartPoint[1] = 0;
    gMission.parts[0].targets[0].done = 0;
    gMission.parts[0].targets[1].done = 1;
    // A count of 7 shows that the read sets the target count back to the file's 3.
    gMission.parts[0].targetCount = 7;

    const SaveStateHeader back = ReadSaveState(Slot(2).c_str());
    EXPECT_EQ(back.bytes[0], 42);
    VEK_Matrix now1, now3, now0;
    VEK_GetBodyTransform(&now1, Body(1));
    VEK_GetBodyTransform(&now3, Body(3));
    VEK_GetBodyTransform(&now0, Body(0));
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(now1.m[i], saved1.m[i]) << i;
        EXPECT_FLOAT_EQ(now3.m[i], saved3.m[i]) << i;
        EXPECT_FLOAT_EQ(now0.m[i], static0.m[i]) << "the static object is not in the file";
    }
    EXPECT_XYZ_EQ(Body(1)->getLinearVelocity(), btVector3(1, 2, 3));
    EXPECT_XYZ_EQ(Body(1)->getAngularVelocity(), btVector3(-0.5f, 0.25f, 0));
    EXPECT_XYZ_EQ(Body(3)->getLinearVelocity(), btVector3(0, -9, 0));
    EXPECT_EQ(gTerrain.cells[1][2].burning, 1);
    EXPECT_EQ(gTerrain.cells[4][1].burning, 0) << "cells not in the file go out";
    EXPECT_EQ(gAnyCellBurning, 1);
    EXPECT_EQ(gStartPoint[0], 180.25);
    EXPECT_EQ(gStartPoint[1], 183.25);
    EXPECT_EQ(gMission.active, 1);
    EXPECT_EQ(gMission.parts[0].targetCount, 3);
    EXPECT_EQ(gMission.parts[0].targets[0].done, 1);
    EXPECT_EQ(gMission.parts[0].targets[1].done, 0);
    EXPECT_EQ(gMission.parts[0].targets[2].done, 1);
}

TEST_F(SaveStates, CellsInTheLastTwoColumnsOrRowsAreNeverSavedOrCleared)
{
    for (int i = 1; i < 4; ++i)
        gBuildingBodyInfos[i].mass = 0.0f;
    // cells[6][0] is in the second-to-last column and cells[0][5] is in the last row, so only
    // cells[5][3] is written.
    gTerrain.cells[kColumns - 2][0].burning = 1;
    gTerrain.cells[0][kRows - 1].burning = 1;
    gTerrain.cells[kColumns - 3][kRows - 3].burning = 1;  // the last cell that counts
    WriteSaveFile(SaveStateHeader{}, Slot(3).c_str());
    const std::vector<uint8_t> f = ReadBytes(Slot(3));
    int32_t m;
    memcpy(&m, &f[1604], 4);
    EXPECT_EQ(m, 1);

    // A file that names an edge cell, and one outside the grid.
    std::vector<uint8_t> crafted(f.begin(), f.begin() + 1604);
    PutI32(crafted, 3);
    for (int32_t v : {kColumns - 3, kRows - 3, 0, kRows - 2, -1, 0})
        PutI32(crafted, v);
    // The last 17 bytes are the two doubles and the mission byte.
    std::vector<uint8_t> tail(f.end() - 17, f.end());
    crafted.insert(crafted.end(), tail.begin(), tail.end());
    ASSERT_TRUE(WriteBytes(Slot(4), crafted));
    // This cell is cleared so that the read has to light it again.
    gTerrain.cells[kColumns - 3][kRows - 3].burning = 0;
    ReadSaveState(Slot(4).c_str());
    EXPECT_EQ(gTerrain.cells[kColumns - 3][kRows - 3].burning, 1);
    EXPECT_EQ(gTerrain.cells[0][kRows - 2].burning, 0) << "an edge cell is not lit";
    // The edge cells lit before the read stay lit, because the reader's clearing pass does not
    // reach them.
    EXPECT_EQ(gTerrain.cells[kColumns - 2][0].burning, 1) << "nor cleared";
    EXPECT_EQ(gTerrain.cells[0][kRows - 1].burning, 1);
    Seed(Slot(4), "edges.bin");
}

TEST_F(SaveStates, ACountBeyondTheFileStopsAtItsEndAndAShortFileKeepsWhatItDoesNotReach)
{
    StartMissionWithTargets({1, 1});
    VEK_Matrix before;
    VEK_GetBodyTransform(&before, Body(1));
    struct Case {
        const char* what;
        int32_t n, m;
        bool withDay;
    };
    const Case cases[] = {
        {"huge object count", INT_MAX, 0, false},
        {"huge cell count", 0, INT_MAX, false},
        {"negative counts", INT_MIN, -5, true},
    };
    for (const Case& c : cases) {
        gStartPoint[0] = 179.0;
        gMission.active = 1;
        std::vector<uint8_t> f(SAVE_STATE_HEADER_SIZE, 0);
        PutI32(f, c.n);
        // INT_MAX records can never fit, and the huge cell count or the half pair runs into the
        // end of the file before the day pair, so gStartPoint stays at 179.
        if (c.n == INT_MAX) {
            // Less than a record; the reader then takes these bytes for the
            // cell count and five pairs, which end the file.
            std::vector<float> half(11, 1.0f);
            // The 11 floats take 44 bytes, which is 4 for a cell count and 5 pairs of 8.
            PutBytes(f, half.data(), half.size() * 4);
        } else {
            PutI32(f, c.m);
            PutI32(f, 1);  // half a cell pair
        }
        if (c.withDay) {
            // The pair of doubles follows the counts in this case only.
            f.resize(f.size() - 4);
            double day[2] = {181.5, 184.5};
            PutBytes(f, day, sizeof day);
        }
        ASSERT_TRUE(WriteBytes(Slot(5), f));
        ReadSaveState(Slot(5).c_str());
        VEK_Matrix now;
        VEK_GetBodyTransform(&now, Body(1));
        EXPECT_EQ(now.m[12], before.m[12]) << c.what << ": half a record is not applied";
        EXPECT_EQ(gStartPoint[0], c.withDay ? 181.5 : 179.0) << c.what;
        EXPECT_EQ(gMission.active, 1) << c.what << ": the missing mission byte changes nothing";
        EXPECT_EQ(gMission.parts[0].targetCount, 2) << c.what;
    }
    Seed(Slot(5), "short.bin");
}

TEST_F(SaveStates, TheTargetCountIsHeldToTwentyAndAMissionByteWithoutAMissionChangesNothing)
{
    struct Case {
        bool missionLoaded;
        int32_t count;
        uint8_t activeAfter;
        int32_t countAfter;
    };
    // A count of 500 is held to 20 and -3 to 0. Without a loaded mission, the mission byte leaves
    // active at 0 and the count is not looked at (-1 is unused).
    const Case cases[] = {
        {true, 500, 1, 20},
        {true, -3, 1, 0},
        {true, 2, 1, 2},
        {false, 4, 0, -1},
    };
    for (const Case& c : cases) {
        FreeMissionParts();
        gMission.active = 0;
        if (c.missionLoaded) {
            StartMissionWithTargets({0, 0});
            // Active is set back to 0, so only the file's mission byte can turn it on.
            gMission.active = 0;
        }
        std::vector<uint8_t> f(SAVE_STATE_HEADER_SIZE, 0);
        PutI32(f, 0);
        PutI32(f, 0);
        double day[2] = {180.25, 183.25};
        PutBytes(f, day, sizeof day);
        f.push_back(1);
        PutI32(f, c.count);
        // Twenty-five done bytes are more than the cap of 20, so even the held count finds a byte
        // for each target.
        for (int i = 0; i < 25; ++i)
            f.push_back(1);
        ASSERT_TRUE(WriteBytes(Slot(6), f));
        ReadSaveState(Slot(6).c_str());
        EXPECT_EQ(gMission.active, c.activeAfter) << c.count;
        if (c.missionLoaded) {
            EXPECT_EQ(gMission.parts[0].targetCount, c.countAfter) << c.count;
            EXPECT_EQ(gMission.parts[0].targets[0].done, c.countAfter > 0 ? 1 : 0) << c.count;
        }
    }
    Seed(Slot(6), "targets.bin");

    // A file saved outside a mission ends a running one's active byte.
    StartMissionWithTargets({1});
    std::vector<uint8_t> outside = ReadBytes(Slot(6));
    // This keeps everything up to the mission byte, 1600 + 8 + 16 + 1 = 1625 bytes, and sets that
    // byte to 0.
    outside.resize(1600 + 8 + 16 + 1);
    outside.back() = 0;
    ASSERT_TRUE(WriteBytes(Slot(6), outside));
    ReadSaveState(Slot(6).c_str());
    EXPECT_EQ(gMission.active, 0);
}

TEST_F(SaveStates, ControlWithADigitSavesOncePerPressAndSeveralDigitsSaveSeveralSlots)
{
    // Going by the test's name, 0xA2 is Control. A save returns false, and only a load returns
    // true.
    Keys({0xA2, '3'});
    EXPECT_FALSE(HandleSaveHotkeys());
    EXPECT_TRUE(fs::exists(Slot(3)));
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(fs::exists(Slot(n)), n == 3) << n;
    fs::remove(Slot(3));
    // Control and 3 are still down from the last call, so nothing is written.
    HandleSaveHotkeys();  // held: not again
    EXPECT_FALSE(fs::exists(Slot(3)));
    // Releasing the digit while Control stays down is enough for the next press to count.
    Keys({0xA2});
    HandleSaveHotkeys();
    Keys({0xA2, '3'});
    HandleSaveHotkeys();
    EXPECT_TRUE(fs::exists(Slot(3))) << "released and pressed again";

    Keys({0xA2, '2', '5'});
    HandleSaveHotkeys();
    EXPECT_TRUE(fs::exists(Slot(2)));
    EXPECT_TRUE(fs::exists(Slot(5)));
    // Several digits save several slots, but the quick slot 0 is not written.
    EXPECT_FALSE(fs::exists(SaveStatePath(0)));
    Seed(Slot(5), "hotkey.bin");
}

TEST_F(SaveStates, AltWithADigitLoadsAndLeavesF9ForALaterFrame)
{
    // Slot 4 holds 181, the quick slot holds 178.5 and the world holds 182, so each load shows
    // which file was read.
    gStartPoint[0] = 181.0;
    WriteSaveFile(SaveStateHeader{}, Slot(4).c_str());
    gStartPoint[0] = 178.5;
    WriteSaveFile(SaveStateHeader{}, SaveStatePath(0).c_str());
    gStartPoint[0] = 182.0;

    // Going by the test's name, 0xA4 is Alt and 0x78 is F9.
    Keys({0xA4, '4', 0x78});
    EXPECT_TRUE(HandleSaveHotkeys());
    EXPECT_EQ(gStartPoint[0], 181.0) << "slot 4 read, the quick slot not";
    EXPECT_TRUE(HandleSaveHotkeys()) << "4 is held now, so F9 is looked at";
    EXPECT_EQ(gStartPoint[0], 178.5);
    // With the same keys held, nothing is new, so nothing loads.
    EXPECT_FALSE(HandleSaveHotkeys());

    // Control and Alt together save.
    fs::remove(Slot(7));
    Keys({0xA2, 0xA4, '7'});
    EXPECT_FALSE(HandleSaveHotkeys());
    EXPECT_TRUE(fs::exists(Slot(7)));
}

TEST_F(SaveStates, F9WithoutAQuickFileChangesNothingAndClearsTheBlocksFirstByte)
{
    // F9 clears this byte even when there is no quick file to load.
    gSaveStateHeaders[0].bytes[0] = 9;
    gTerrain.cells[1][1].burning = 1;
    gAnyCellBurning = 1;
    VEK_SetBodyLinearVelocity(Body(1), 0, 4, 0);
    Keys({0x78});
    EXPECT_TRUE(HandleSaveHotkeys());
    EXPECT_EQ(gSaveStateHeaders[0].bytes[0], 0);
    EXPECT_EQ(gTerrain.cells[1][1].burning, 1);
    EXPECT_EQ(gAnyCellBurning, 1);
    EXPECT_EQ(gStartPoint[0], 180.25);
    EXPECT_XYZ_EQ(Body(1)->getLinearVelocity(), btVector3(0, 4, 0));

    // F5 then F9: the quick slot round trip through the two slot operations.
    Keys({0x74});
    EXPECT_FALSE(HandleSaveHotkeys());
    ASSERT_TRUE(fs::exists(SaveStatePath(0)));
    gStartPoint[0] = 0;
    // LoadQuickSlot gives 0 here, and the time of day comes back from the file.
    EXPECT_EQ(LoadQuickSlot(), 0);
    EXPECT_EQ(gStartPoint[0], 180.25);
}

// A damaged quick slot loaded with F9: each kind of damage is skipped with one
// line naming the file, and the world keeps what the damage would have set.
TEST_F(SaveStates, DamagedRecordsAreSkippedWithOneLineNamingTheFile)
{
    const float nan = std::nanf(""), inf = HUGE_VALF;
    struct Case {
        const char* what;
        int record;             // 24 floats index damaged in object 0's record, -1 none
        float value;
        double day[2];
        int32_t cell[2];        // one burning cell
        const char* line;       // after "<path>: "
    };
    const Case cases[] = {
        {"NaN matrix", 0, nan, {180.0, 183.0}, {1, 1},
         "1 object records not finite or out of range, those objects left where they are"},
        {"position 1e30", 12, 1e30f, {180.0, 183.0}, {1, 1},
         "1 object records not finite or out of range, those objects left where they are"},
        {"inf velocity", 17, inf, {180.0, 183.0}, {1, 1},
         "1 object records not finite or out of range, those objects left where they are"},
        {"rotation 1e20", 5, 1e20f, {180.0, 183.0}, {1, 1},
         "1 object records not finite or out of range, those objects left where they are"},
        {"time of day 1e300", -1, 0, {1e300, 1e300}, {1, 1}, "time of day 1e+300, 1e+300 out of range, 180.2500 kept"},
        {"time of day NaN", -1, 0, {std::nan(""), 183.0}, {1, 1}, "time of day nan, 183 out of range, 180.2500 kept"},
        {"time of day 2.5", -1, 0, {2.5, 5.5}, {1, 1}, "time of day 2.5, 5.5 out of range, 180.2500 kept"},
        {"cell (2^31-1, -5)", -1, 0, {180.0, 183.0}, {INT_MAX, -5}, "1 burning cells outside the terrain grid skipped"},
    };
    for (const Case& c : cases) {
        VEK_Matrix before;
        VEK_GetBodyTransform(&before, Body(1));
        VEK_SetBodyLinearVelocity(Body(1), 0, 1, 0);
        gStartPoint[0] = 180.25;
        gStartPoint[1] = 183.25;
        std::vector<uint8_t> f(SAVE_STATE_HEADER_SIZE, 0);
        // Record 0 goes to object 1 and record 1 goes to object 3, the movable bodies in slot
        // order.
        PutI32(f, 2);
        for (int k = 0; k < 2; ++k) {
            // A good record puts its object at (7, 9, 5), at rest.
            float record[24] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 9, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0};
            if (k == 0 && c.record >= 0)
                record[c.record] = c.value;
            PutBytes(f, record, sizeof record);
        }
        PutI32(f, 1);
        PutI32(f, c.cell[0]);
        PutI32(f, c.cell[1]);
        PutBytes(f, c.day, sizeof c.day);
        f.push_back(0);
        ASSERT_TRUE(WriteBytes(SaveStatePath(0), f));
        // The log is removed so each case compares only its own line.
        fs::remove(dir.file("RFL/debug.txt"));
        Keys({0x78});
        EXPECT_TRUE(HandleSaveHotkeys()) << c.what;
        // A frame with F9 up lets the next case's press count as new.
        Keys({});
        HandleSaveHotkeys();

        EXPECT_EQ(ReadText(dir.file("RFL/debug.txt")), SaveStatePath(0) + ": " + c.line + "\n") << c.what;
        VEK_Matrix now1, now3;
        VEK_GetBodyTransform(&now1, Body(1));
        VEK_GetBodyTransform(&now3, Body(3));
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isfinite(now1.m[i])) << c.what;
            if (c.record >= 0)
                EXPECT_EQ(now1.m[i], before.m[i]) << c.what << ": the damaged record is not applied";
        }
        EXPECT_EQ(now3.m[13], 9.0f) << c.what << ": the good record after it is applied";
        if (c.record < 0)
            EXPECT_EQ(now1.m[13], 9.0f) << c.what;
        // Every bad-day case has a first value other than 180.0.
        const bool dayBad = c.day[0] != 180.0;
        EXPECT_EQ(gStartPoint[0], dayBad ? 180.25 : 180.0) << c.what;
        EXPECT_EQ(gStartPoint[1], dayBad ? 183.25 : 183.0) << c.what;
        EXPECT_EQ(gAnyCellBurning, 1) << c.what;
        // In the outside-grid case, (1, 1) is not in the file, so the read clears it.
        EXPECT_EQ(gTerrain.cells[1][1].burning, c.cell[0] == 1 ? 1 : 0) << c.what;
    }
    Seed(SaveStatePath(0), "damaged.bin");

    // A target count past the part's capacity says so; the file name is the
    // one read.
    StartMissionWithTargets({0, 0});
    std::vector<uint8_t> f(SAVE_STATE_HEADER_SIZE, 0);
    PutI32(f, 0);
    PutI32(f, 0);
    const double day[2] = {180.0, 183.0};
    PutBytes(f, day, sizeof day);
    f.push_back(1);
    PutI32(f, 500);
    ASSERT_TRUE(WriteBytes(Slot(9), f));
    fs::remove(dir.file("RFL/debug.txt"));
    ReadSaveState(Slot(9).c_str());
    EXPECT_EQ(ReadText(dir.file("RFL/debug.txt")), Slot(9) + ": target count 500 out of range 0..20, 20 used\n");
}

// A slot that is a named pipe or a folder loads nothing, at once, with one
// line; a pipe is never waited on. An empty slot file loads nothing either.
TEST_F(SaveStates, ASlotThatIsNotAFileLoadsNothingWithOneLine)
{
    ASSERT_EQ(mkfifo(Slot(4).c_str(), 0600), 0);
    ASSERT_TRUE(MakeDirs(Slot(5)));
    ASSERT_TRUE(WriteBytes(Slot(6), std::string()));
    // The empty slot file loads nothing and writes no line.
    const std::string lines[] = {Slot(4) + ": is a named pipe, not a regular file, nothing loaded\n",
                                 Slot(5) + ": is a directory, not a regular file, nothing loaded\n", ""};
    for (int slot : {4, 5, 6}) {
        fs::remove(dir.file("RFL/debug.txt"));
        gStartPoint[0] = 180.25;
        // Each read is checked to return without blocking on the pipe at slot 4.
        EXPECT_TRUE(ReturnsWithoutWaitingOn({Slot(4)}, [slot] { ReadSaveState(Slot(slot).c_str()); })) << slot;
        EXPECT_EQ(ReadText(dir.file("RFL/debug.txt")), lines[slot - 4]);
        EXPECT_EQ(gStartPoint[0], 180.25);
    }
}

// Files go through a temporary file beside them: after a written slot and one
// that cannot be written (a folder stands where its file would go, said in
// one line) the profile folder holds the slot files and nothing else.
TEST_F(SaveStates, WritesLeaveOnlyTheSlotFilesInTheProfileFolder)
{
    EXPECT_EQ(SaveStatePath(3), dir.path() + "/RFL/3/slot3.bin");
    EXPECT_EQ(SaveStatePath(0), dir.path() + "/RFL/3/quick.bin");
    WriteSaveFile(SaveStateHeader{}, Slot(1).c_str());
    // A folder at slot 8's path makes its write fail.
    ASSERT_TRUE(MakeDirs(Slot(8)));
    WriteSaveFile(SaveStateHeader{}, Slot(8).c_str());
    EXPECT_TRUE(fs::is_directory(Slot(8)));
    EXPECT_EQ(ReadText(dir.file("RFL/debug.txt")), Slot(8) + ": could not be written (it is a directory), nothing saved\n");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(ProfileFolder(3)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // No temporary file is left behind after either write, and slot8.bin is the folder made above.
    EXPECT_EQ(names, std::vector<std::string>({"slot1.bin", "slot8.bin"}));
}

}  // namespace
