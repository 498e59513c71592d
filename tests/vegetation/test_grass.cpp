// The blade tables, the grass window around a moving camera, the near and
// far blade vertices, and the vegetation file.
#include <zlib.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "physics_fixture.h"
#include "test_util.h"
#include "vegetation.h"
#include "veg_fixture.h"

using namespace vegtest;

namespace {

class Grass : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        InitGrassTables();
        frustum_ = OpenFrustum();
    }
    // Grass on every cell: amount blades, vegetation, grass-free.
    void Sow(uint32_t amount) {
        for (int c = 0; c < gTerrain.columns; c++)
            for (int r = 0; r < gTerrain.rows; r++) {
                TerrainCell& cell = gTerrain.cells[c][r];
                cell.grassAmount = amount;
                cell.vegetation = 1;
                cell.grassFree = 1;
            }
    }
    // The cells (column, row) whose blades a pass produced, found from the
    // first vertex of each blade.
    std::set<std::pair<int, int>> Cells(bool nearPass, float camX, float camZ) {
        std::vector<float> v;
        BuildGrassVertices(nearPass, camX, camZ, &frustum_, &v);
        std::set<std::pair<int, int>> out;
        for (size_t i = 0; i + 12 <= v.size(); i += 12)
            out.insert({(int)std::lround(v[i] / 25.0f), (int)std::lround(v[i + 2] / 25.0f)});
        return out;
    }
    VEK_Frustum frustum_;
};

}  // namespace

TEST_F(Grass, TablesStartAtTheGridPointAndStayInsideTheirRanges) {
    EXPECT_EQ(gGrassOffsets[0], 0.0f);
    EXPECT_EQ(gGrassOffsets[1], 0.0f);
    for (int k = 2; k < GRASS_TABLE_SIZE; k++) {
        ASSERT_GE(gGrassOffsets[k], -1.0f);
        ASSERT_LE(gGrassOffsets[k], 0.9991f);
    }
    for (int k = 0; k < GRASS_TABLE_SIZE; k++) {
        const float u = gGrassAtlasU[0][k];
        const float column = k < 2 ? u : u - 0.001f;
        ASSERT_NEAR(column * 4.0f, std::round(column * 4.0f), 1e-4) << k;
        ASSERT_FLOAT_EQ(gGrassAtlasU[1][k], u + 0.125f);
        ASSERT_FLOAT_EQ(gGrassAtlasU[2][k], u + 0.25f);
    }
}

TEST_F(Grass, WindowFollowsTheCameraInsideTheGrid) {
    MakeTerrain(100, 100, 20);
    struct Case {
        float x, z;
        int c0, c1, r0, r1;
    };
    const Case cases[] = {
        {50, 50, 6, 5, 6, 5},              // over column 2: starts at 6 (and is empty)
        {1250, 1000, 45, 53, 35, 43},      // 50 - 5 to 50 + 3
        {1262, 1012, 45, 53, 35, 43},      // inside the same cell
        {1275, 1025, 46, 54, 36, 44},      // next cell over
        {2490, 2490, 94, 94, 94, 94},      // end clamped to columns - 6
        {-5000, 1250, 6, -197, 45, 53},    // far outside: empty
    };
    for (const Case& k : cases) {
        int c0, c1, r0, r1;
        GetGrassWindow(k.x, k.z, &c0, &c1, &r0, &r1);
        EXPECT_EQ(c0, k.c0) << k.x;
        EXPECT_EQ(c1, k.c1) << k.x;
        EXPECT_EQ(r0, k.r0) << k.z;
        EXPECT_EQ(r1, k.r1) << k.z;
    }
}

TEST_F(Grass, GrassCellsFollowAMovingCamera) {
    MakeTerrain(60, 60, 20);
    Sow(1);  // one blade a cell, on its grid point
    std::set<std::pair<int, int>> expect;
    for (int c = 20; c < 28; c++)
        for (int r = 15; r < 23; r++) expect.insert({c, r});
    EXPECT_EQ(Cells(true, 625, 500), expect);

    // Move four cells along +x and one along +z: the window moves with it.
    expect.clear();
    for (int c = 24; c < 32; c++)
        for (int r = 16; r < 24; r++) expect.insert({c, r});
    EXPECT_EQ(Cells(true, 725, 525), expect);
    EXPECT_TRUE(Cells(false, 725, 525).empty());  // every cell is near

    // Cells at distance 40 or more go to the far pass.
    for (int c = 0; c < 60; c++) gTerrain.cells[c][20].distance = 40.0f;
    const auto nearCells = Cells(true, 725, 525), farCells = Cells(false, 725, 525);
    EXPECT_EQ(nearCells.size(), 56u);
    EXPECT_EQ(farCells.size(), 8u);
    EXPECT_TRUE(farCells.count({24, 20}));

    // A cell that is not visible, not grass-free, without vegetation or
    // without blades, or outside the frustum, grows nothing.
    gTerrain.cells[25][17].visible = 0;
    gTerrain.cells[26][17].grassFree = 0;
    gTerrain.cells[27][17].vegetation = 0;
    gTerrain.cells[28][17].grassAmount = 0;
    EXPECT_EQ(Cells(true, 725, 525).size(), 52u);
    VEK_Frustum closed = ClosedFrustum();
    std::vector<float> v;
    BuildGrassVertices(true, 725, 525, &closed, &v);
    EXPECT_TRUE(v.empty());
}

TEST_F(Grass, BladesUseTheSharedTablesAndSkipLowGround) {
    MakeTerrain(30, 30, 20);
    Sow(0);
    TerrainCell& cell = gTerrain.cells[15][15];
    cell.grassAmount = 300;
    std::vector<float> v;
    BuildGrassVertices(true, 375, 375, &frustum_, &v);
    ASSERT_EQ(v.size(), 300u * 12u);
    // The first blade sits on the grid point; corners pack the atlas u.
    const float u = gGrassAtlasU[0][1];
    const float first[12] = {375, 20, 375, -(u + 0.125f), 375, 20, 375, u + 0.25f, -375, 20, -375, u};
    for (int i = 0; i < 12; i++) EXPECT_FLOAT_EQ(v[i], first[i]) << i;
    // Blade 299 uses offsets 598, 599 and atlas slot 599.
    const size_t b = 299 * 12;
    EXPECT_FLOAT_EQ(v[b], (15 + gGrassOffsets[598]) * 25.0f);
    EXPECT_FLOAT_EQ(v[b + 2], (15 + gGrassOffsets[599]) * 25.0f);
    EXPECT_FLOAT_EQ(v[b + 11], gGrassAtlasU[0][599]);

    // Far blades: raised first corner, negated heights.
    cell.distance = 50;
    BuildGrassVertices(false, 375, 375, &frustum_, &v);
    ASSERT_EQ(v.size(), 300u * 12u);
    const float farFirst[12] = {375, 21, 375, u + 0.125f, 375, -20, 375, u + 0.25f, -375, -20, 375, u};
    for (int i = 0; i < 12; i++) EXPECT_FLOAT_EQ(v[i], farFirst[i]) << i;

    // Ground at exactly 8 grows nothing; just above it does.
    MakeTerrain(30, 30, 8.0f);
    Sow(0);
    gTerrain.cells[15][15].grassAmount = 300;
    gTerrain.cells[15][15].vegetation = gTerrain.cells[15][15].grassFree = 1;
    BuildGrassVertices(true, 375, 375, &frustum_, &v);
    EXPECT_TRUE(v.empty());
    for (int c = 13; c < 18; c++)
        for (int r = 13; r < 18; r++) gTerrain.cells[c][r].height = 8.01f;
    BuildGrassVertices(true, 375, 375, &frustum_, &v);
    EXPECT_EQ(v.size(), 300u * 12u);
}

TEST_F(Grass, CellHeightFollowsTheTwoTrianglesOfTheSquare) {
    MakeTerrain(4, 4, 0);
    gTerrain.cells[1][1].height = 10;  // h00
    gTerrain.cells[2][1].height = 20;  // h10
    gTerrain.cells[1][2].height = 30;  // h01
    gTerrain.cells[2][2].height = 60;  // h11
    const float cases[][3] = {
        {1.0f, 1.0f, 10},  {2.0f, 1.0f, 20},    {1.0f, 1.999f, 29.98f},
        {1.5f, 1.5f, 35},  {1.75f, 1.25f, 27.5f}, {1.25f, 1.75f, 32.5f},
    };
    for (const auto& k : cases) EXPECT_NEAR(InterpolateCellHeight(k[0], k[1]), k[2], 1e-3) << k[0] << "," << k[1];
}

namespace {

class VegetationFile : public TerrainTest {
protected:
    void Pattern() {
        for (int c = 0; c < gTerrain.columns; c++)
            for (int r = 0; r < gTerrain.rows; r++) gTerrain.cells[c][r].vegetation = (uint8_t)((c * 7 + r * 3) % 5);
    }
    void Clear() {
        for (int c = 0; c < gTerrain.columns; c++)
            for (int r = 0; r < gTerrain.rows; r++) gTerrain.cells[c][r].vegetation = 9;
    }
    static void WriteGzip(const std::string& path, const std::string& bytes) {
        gzFile f = gzopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) gzwrite(f, bytes.data(), (unsigned)bytes.size());
        gzclose(f);
    }
    vektest::TempDir dir_;
};

}  // namespace

TEST_F(VegetationFile, RoundTripsTheStoredCellsInColumnOrder) {
    MakeTerrain(12, 9, 20);
    Pattern();
    const std::string path = dir_.file("veg.data");
    ASSERT_TRUE(WriteVegetationData(path.c_str()));
    // Columns outer, rows inner, the last two of each left out.
    gzFile f = gzopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string raw(200, '\0');
    raw.resize((size_t)gzread(f, &raw[0], 200));
    gzclose(f);
    ASSERT_EQ(raw.size(), 10u * 7u);
    EXPECT_EQ(raw[1], (char)3);   // (0, 1)
    EXPECT_EQ(raw[7], (char)2);   // (1, 0)

    Clear();
    EXPECT_EQ(ReadVegetationData(path.c_str()), 1);
    for (int c = 0; c < 12; c++)
        for (int r = 0; r < 9; r++) {
            const int want = (c < 10 && r < 7) ? (c * 7 + r * 3) % 5 : 9;
            ASSERT_EQ(gTerrain.cells[c][r].vegetation, want) << c << "," << r;
        }
}

TEST_F(VegetationFile, AFileOfAnotherSizeOrNoneChangesNothing) {
    MakeTerrain(12, 9, 20);
    const std::string path = dir_.file("veg.data");
    const std::string cases[] = {
        std::string(69, '\1'),             // one byte short
        std::string(71, '\1'),             // one byte long
        std::string(),                     // empty
        std::string(10 * 9, '\1'),         // written for another grid
    };
    for (const std::string& bytes : cases) {
        Clear();
        WriteGzip(path, bytes);
        EXPECT_EQ(ReadVegetationData(path.c_str()), 0) << bytes.size();
        for (int c = 0; c < 12; c++)
            for (int r = 0; r < 9; r++) ASSERT_EQ(gTerrain.cells[c][r].vegetation, 9) << bytes.size();
    }
    // Not gzip at all, and a damaged stream.
    std::string good(70, '\1');
    WriteGzip(path, good);
    std::vector<uint8_t> bytes = vektest::ReadBytes(path);
    bytes.resize(bytes.size() - 6);
    ASSERT_TRUE(vektest::WriteBytes(path, bytes));
    Clear();
    EXPECT_EQ(ReadVegetationData(path.c_str()), 0);
    EXPECT_EQ(gTerrain.cells[0][0].vegetation, 9);

    EXPECT_EQ(ReadVegetationData(dir_.file("missing.data").c_str()), 0);
    EXPECT_EQ(ReadVegetationData(nullptr), 0);
    EXPECT_FALSE(WriteVegetationData(dir_.file("no/such/folder/veg.data").c_str()));

    // A grid too small to store anything reads nothing.
    MakeTerrain(2, 2, 20);
    EXPECT_EQ(ReadVegetationData(path.c_str()), 0);
}

TEST_F(VegetationFile, MaskImageMapsInsideTheGridWhateverItsSize) {
    // 1000 cells take 1024 pixels: the last pixel column and row land in the
    // last cell, the image's last row on grid row 0.
    MakeTerrain(1000, 1000, 20);
    Clear();
    std::vector<uint8_t> image(1024 * 1024 * 3, 0);
    // Pixels 0 and 1 both fall in column 0; the later one holds.
    image[(1023 * 1024 + 1) * 3] = 200;  // bottom left: cell (0, 0)
    image[(0 * 1024 + 1023) * 3] = 151;  // top right: cell (999, 999)
    image[(1023 * 1024 + 5) * 3] = 150;  // not above 150
    ApplyVegetationImage(image.data(), 1024, 1024, 3);
    EXPECT_EQ(gTerrain.cells[0][0].vegetation, 1);
    EXPECT_EQ(gTerrain.cells[999][999].vegetation, 1);
    EXPECT_EQ(gTerrain.cells[4][0].vegetation, 0);
    EXPECT_EQ(gTerrain.cells[500][500].vegetation, 0);

    // Images larger than the grid's 1024 pixels (and a small grid) skip the
    // pixels beyond the last cell instead of writing past it.
    MakeTerrain(10, 8, 20);
    Clear();
    const int w = 3000, h = 2500;
    std::vector<uint8_t> big((size_t)w * h * 4, 255);
    ApplyVegetationImage(big.data(), w, h, 4);
    for (int c = 0; c < 10; c++)
        for (int r = 0; r < 8; r++) ASSERT_EQ(gTerrain.cells[c][r].vegetation, 1) << c << "," << r;
    // Spare cells past the last row keep their value.
    EXPECT_EQ(gTerrain.cells[0][8].vegetation, 0);

    // Too few bytes per pixel, or no pixels: nothing.
    Clear();
    ApplyVegetationImage(big.data(), w, h, 2);
    ApplyVegetationImage(nullptr, w, h, 3);
    ApplyVegetationImage(big.data(), 0, h, 3);
    EXPECT_EQ(gTerrain.cells[0][0].vegetation, 9);
}

namespace {

class FlatGround : public Grass {
protected:
    void SetUp() override {
        Grass::SetUp();
        ASSERT_TRUE(CreatePhysicsWorld());
    }
    void TearDown() override {
        for (VEK_PhysicObject* o : bodies_) delete o;
        VEK_DestroyPhysicsWorld();
        Grass::TearDown();
    }
    VEK_PhysicObject* Add(VEK_PhysicObject* o) {
        bodies_.push_back(o);
        return o;
    }
    std::vector<VEK_PhysicObject*> bodies_;
};

}  // namespace

TEST_F(FlatGround, GroundHeightOnlyWhereNothingStandsAndTheSlopeIsGentle) {
    // The terrain mesh carries 0x1800: the sweep passes it, the ground ray takes it.
    Add(phystest::GroundBox(200, 5, 200, 200, 12, 200, 0x1800));
    Add(phystest::GroundBox(10, 10, 10, 300, 30, 300, 0));  // a shed
    VEK_PhysicObject* slope = Add(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(30, 1, 30)), 0.0f, phystest::MakeMatrix(0, 0, 1, 40, 600, 20, 600)));
    slope->body->setCollisionFlags(slope->body->getCollisionFlags() | 0x1800);
    VEK_PhysicObject* gentle = Add(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(30, 1, 30)), 0.0f, phystest::MakeMatrix(0, 0, 1, 25, 800, 20, 800)));
    gentle->body->setCollisionFlags(gentle->body->getCollisionFlags() | 0x1800);
    EXPECT_NEAR(GetFlatGroundHeight(100, 100, 10), 12.0f, 0.01f);  // a ray 200000 long
    EXPECT_EQ(GetFlatGroundHeight(300, 300, 10), 0.0f);   // the shed
    EXPECT_EQ(GetFlatGroundHeight(300, 318, 10), 0.0f);   // its edge within the radius
    EXPECT_NEAR(GetFlatGroundHeight(300, 325, 4), 12.0f, 0.01f);
    EXPECT_EQ(GetFlatGroundHeight(600, 600, 1), 0.0f);    // 40 degrees steep
    EXPECT_GT(GetFlatGroundHeight(800, 800, 1), 15.0f);   // 25 degrees
    EXPECT_EQ(GetFlatGroundHeight(5000, 5000, 10), 0.0f); // nothing there
}

TEST_F(FlatGround, CleaningClearsCellsWithBladesOnObjectsAndWritesTheFile) {
    MakeTerrain(16, 16, 12.0f);
    Sow(50);
    Add(phystest::GroundBox(400, 5, 400, 200, 12, 200, 0x1800));
    Add(phystest::GroundBox(20, 10, 20, 200, 30, 200, 0));  // over cell (8, 8)
    gTerrain.cells[3][3].height = 5.0f;                     // low: its blades are skipped
    gTerrain.cells[3][4].height = 5.0f;
    gTerrain.cells[4][3].height = 5.0f;
    gTerrain.cells[4][4].height = 5.0f;
    vektest::TempDir dir;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    vektest::MakeDirs(dir.path() + "/data");
    GenerateVegetationData();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(gTerrain.cells[8][8].vegetation, 0);
    EXPECT_EQ(gTerrain.cells[2][12].vegetation, 1);
    EXPECT_EQ(gTerrain.cells[15][15].vegetation, 1);  // not stored, not cleaned
    // What was written reads back.
    for (int c = 0; c < 16; c++)
        for (int r = 0; r < 16; r++) gTerrain.cells[c][r].vegetation = 1;
    EXPECT_EQ(ReadVegetationData((dir.path() + "/data/veg.data").c_str()), 1);
    EXPECT_EQ(gTerrain.cells[8][8].vegetation, 0);
}
