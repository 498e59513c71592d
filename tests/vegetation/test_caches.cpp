// The level's tree and grass caches over a small grid: a cache of this grid's
// walk is read as it is; one written for another grid, cut short, longer,
// with a tree outside its cell or a damaged stream is logged and rebuilt in
// this grid's layout, never read short or misplaced.
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cache_file.h"
#include "level_loader.h"
#include "log.h"
#include "terrain_data.h"
#include "test_util.h"
#include "trees.h"
#include "vegetation.h"
#include "veg_fixture.h"

using namespace vegtest;

namespace {

void WriteGzip(const std::string& path, const std::string& bytes)
{
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        gzwrite(f, bytes.data(), (unsigned)bytes.size());
    gzclose(f);
}

std::string ReadGzip(const std::string& path)
{
    std::string out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buffer[4096];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        out.append(buffer, (size_t)n);
    gzclose(f);
    return out;
}

void Append(std::string* bytes, const void* data, size_t n) { bytes->append((const char*)data, n); }

// How a stored cache is spoiled before it is read.
enum class Spoil { None, CutShort, ByteLeftOver, BadCheckValue, PlainBytes };

void Store(const std::string& path, const std::string& bytes, Spoil spoil)
{
    switch (spoil) {
    case Spoil::CutShort:
        WriteGzip(path, bytes.substr(0, bytes.size() - 3));
        break;
    case Spoil::ByteLeftOver:
        WriteGzip(path, bytes + '\0');
        break;
    case Spoil::PlainBytes:
        ASSERT_TRUE(vektest::WriteBytes(path, bytes));
        break;
    case Spoil::BadCheckValue: {
        WriteGzip(path, bytes);
        std::vector<uint8_t> raw = vektest::ReadBytes(path);
        raw[raw.size() - 8] ^= 0x5a;  // the CRC of the trailer
        ASSERT_TRUE(vektest::WriteBytes(path, raw));
        break;
    }
    case Spoil::None:
        WriteGzip(path, bytes);
        break;
    }
}

// A cache's contents and how they are spoilt before the level reads them.
struct SpoiltCache {
    const char* name;
    std::string bytes;
    Spoil spoil;
};

class LevelCaches : public TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        oldUserFolder_ = gUserFolder;
        std::filesystem::create_directories(dir_.file("RFL"));
        gUserFolder = dir_.path();
    }
    void TearDown() override
    {
        gUserFolder = oldUserFolder_;
        TerrainTest::TearDown();
    }
    std::string Log() const { return vektest::ReadText(dir_.file("RFL/debug.txt")); }
    size_t Lines(const std::string& line) const
    {
        size_t n = 0;
        const std::string log = Log();
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    }
    size_t Rebuilds(const std::string& path) const
    {
        return Lines(path + " is damaged or does not match the terrain grid, rebuilt");
    }

    vektest::TempDir dir_;
    std::string oldUserFolder_;
};

// The tree cache of a grid of `columns` x `rows`, every cell of the walk
// flagged and taking trees: the first attempt places one at the cell's
// centre (shifted by `shift` cells along x for the cell (4, 4)), the others
// place none.
std::string TreeCache(int columns, int rows, float shift = 0.0f)
{
    std::string bytes;
    const uint8_t one = 1, zero = 0;
    for (int zi = 3; zi <= rows - 3; ++zi)
        for (int xi = 3; xi <= columns - 3; ++xi) {
            Append(&bytes, &one, 1);
            Append(&bytes, &one, 1);
            const float p[3] = {(xi + 0.5f + (xi == 4 && zi == 4 ? shift : 0.0f)) * 25.0f, 15.0f, (zi + 0.5f) * 25.0f};
            Append(&bytes, p, sizeof p);
            for (int a = 1; a < gTreesPerCell; ++a)
                Append(&bytes, &zero, 1);
        }
    return bytes;
}

void MakeTreeGround(int columns, int rows)
{
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            gTerrain.cells[c][r].vegetation = 1;
}

TEST_F(LevelCaches, TreeCacheOfThisGridIsReadAsItIs)
{
    MakeTerrain(10, 10, 20);
    MakeTreeGround(10, 10);
    const std::string path = dir_.file("trees.data");
    Store(path, TreeCache(10, 10), Spoil::None);
    const std::vector<uint8_t> stored = vektest::ReadBytes(path);

    ASSERT_TRUE(PlaceTreesWithCache(path.c_str(), 10, 10, false));
    ASSERT_EQ(gTrees.size(), 25u);  // cells 3 .. 7 both ways
    for (const TreeInstance& t : gTrees) {
        EXPECT_FLOAT_EQ(t.x, (t.column + 0.5f) * 25.0f);
        EXPECT_FLOAT_EQ(t.z, (t.row + 0.5f) * 25.0f);
        EXPECT_EQ(gTerrain.cells[t.column][t.row].hasTree, 1);
    }
    EXPECT_EQ(gTrees[1].column, 4);  // rows outer, columns inner
    EXPECT_EQ(gTrees[1].row, 3);
    EXPECT_EQ(vektest::ReadBytes(path), stored);
    EXPECT_EQ(Rebuilds(path), 0u);
}

TEST_F(LevelCaches, TreeCacheThatDoesNotFitIsRebuiltForThisGrid)
{
    const SpoiltCache cases[] = {
        {"another grid's", TreeCache(11, 10), Spoil::None},
        {"cut short", TreeCache(10, 10), Spoil::CutShort},
        {"a byte left over", TreeCache(10, 10), Spoil::ByteLeftOver},
        {"a tree in the next cell", TreeCache(10, 10, 1.0f), Spoil::None},
        {"a bad check value", TreeCache(10, 10), Spoil::BadCheckValue},
        {"not compressed", TreeCache(10, 10), Spoil::PlainBytes},
    };
    const std::string path = dir_.file("trees.data");
    size_t rebuilds = 0;
    for (const SpoiltCache& c : cases) {
        MakeTerrain(10, 10, 20);
        MakeTreeGround(10, 10);
        Store(path, c.bytes, c.spoil);
        ASSERT_TRUE(PlaceTreesWithCache(path.c_str(), 10, 10, false)) << c.name;
        EXPECT_EQ(Rebuilds(path), ++rebuilds) << c.name;
        // Without a physics world no attempt finds ground: the rebuilt walk
        // places nothing, and nothing of the spoilt file stands.
        EXPECT_TRUE(gTrees.empty()) << c.name;
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z)
                ASSERT_EQ(gTerrain.cells[x][z].hasTree, 0) << c.name;
        // The rewritten cache is this grid's walk: it reads back as it is.
        const std::string rewritten = ReadGzip(path);
        ASSERT_TRUE(PlaceTreesWithCache(path.c_str(), 10, 10, false)) << c.name;
        EXPECT_EQ(Rebuilds(path), rebuilds) << c.name;
        EXPECT_EQ(ReadGzip(path), rewritten) << c.name;
    }
}

// The grass cache for the grid as it stands: each cell's vegetation, and
// after every one that is set the flag `grassFree(c, r)`.
template <class Free>
std::string GrassCache(int columns, int rows, Free grassFree)
{
    std::string bytes;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const uint8_t v = (uint8_t)((c + 2 * r) % 3), f = (uint8_t)grassFree(c, r);
            Append(&bytes, &v, 1);
            if (v)
                Append(&bytes, &f, 1);
        }
    return bytes;
}

void MakeGrassGround(int columns, int rows)
{
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            gTerrain.cells[c][r].vegetation = (uint8_t)((c + 2 * r) % 3);
}

TEST_F(LevelCaches, GrassCacheOfThisGridIsReadAsItIs)
{
    MakeTerrain(6, 5, 20);
    const std::string path = dir_.file("grass.data");
    Store(path, GrassCache(6, 5, [](int c, int r) { return (c * r) % 2; }), Spoil::None);
    ASSERT_TRUE(ReadOrWriteGrassCache(path.c_str()));
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 5; ++r) {
            const int v = (c + 2 * r) % 3;
            EXPECT_EQ(gTerrain.cells[c][r].vegetation, v);
            EXPECT_EQ(gTerrain.cells[c][r].grassFree, v ? (c * r) % 2 : 0) << c << "," << r;
        }
    EXPECT_EQ(Rebuilds(path), 0u);
}

TEST_F(LevelCaches, GrassCacheThatDoesNotFitIsRebuiltForThisGrid)
{
    const auto half = [](int c, int r) { return (c * r) % 2; };
    const SpoiltCache cases[] = {
        {"another grid's", GrassCache(7, 5, half), Spoil::None},
        {"cut short", GrassCache(6, 5, half), Spoil::CutShort},
        {"a byte left over", GrassCache(6, 5, half), Spoil::ByteLeftOver},
        {"a flag that is not 0 or 1", GrassCache(6, 5, [](int c, int r) { return c == 3 && r == 2 ? 7 : 0; }),
         Spoil::None},
        {"a bad check value", GrassCache(6, 5, half), Spoil::BadCheckValue},
        {"not compressed", GrassCache(6, 5, half), Spoil::PlainBytes},
    };
    const std::string path = dir_.file("grass.data");
    size_t rebuilds = 0;
    for (const SpoiltCache& c : cases) {
        MakeTerrain(6, 5, 20);
        MakeGrassGround(6, 5);
        Store(path, c.bytes, c.spoil);
        ASSERT_TRUE(ReadOrWriteGrassCache(path.c_str())) << c.name;
        EXPECT_EQ(Rebuilds(path), ++rebuilds) << c.name;
        // The grid keeps its vegetation; without a physics world nothing
        // blocks the grass; the file now holds exactly that.
        for (int x = 0; x < 6; ++x)
            for (int z = 0; z < 5; ++z) {
                ASSERT_EQ(gTerrain.cells[x][z].vegetation, (x + 2 * z) % 3) << c.name;
                if (gTerrain.cells[x][z].vegetation)
                    ASSERT_EQ(gTerrain.cells[x][z].grassFree, 1) << c.name;
            }
        EXPECT_EQ(ReadGzip(path), GrassCache(6, 5, [](int, int) { return 1; })) << c.name;
    }
}

// "data/veg.data" is made offline, not by the level: a damaged one is
// logged as ignored and changes nothing, and nothing is written in its place.
TEST_F(LevelCaches, DamagedVegetationFileIsLoggedAndIgnored)
{
    const std::string path = dir_.file("veg.data");
    const std::string good(10 * 7, '\1');  // the stored cells of a 12 x 9 grid
    const Spoil spoils[] = {Spoil::BadCheckValue, Spoil::PlainBytes, Spoil::CutShort, Spoil::ByteLeftOver};
    const std::string line = path + " is damaged or does not match the terrain grid, ignored";
    size_t lines = 0;
    for (Spoil spoil : spoils) {
        MakeTerrain(12, 9, 20);
        Store(path, good, spoil);
        const std::vector<uint8_t> stored = vektest::ReadBytes(path);
        EXPECT_EQ(ReadVegetationData(path.c_str()), 0) << (int)spoil;
        for (int c = 0; c < 12; ++c)
            for (int r = 0; r < 9; ++r)
                ASSERT_EQ(gTerrain.cells[c][r].vegetation, 0) << (int)spoil;
        EXPECT_EQ(vektest::ReadBytes(path), stored) << (int)spoil;
        EXPECT_EQ(Lines(line), ++lines) << (int)spoil << "\n" << Log();
        EXPECT_EQ(Lines("rebuil"), 0u) << Log();
    }
    Store(path, good, Spoil::None);
    EXPECT_EQ(ReadVegetationData(path.c_str()), 1);
    EXPECT_EQ(gTerrain.cells[9][6].vegetation, 1);
}

}  // namespace

// A cache is written beside its place and moved in whole: a reader meanwhile
// sees the old file or the new one, never a part; a writer that stops before
// committing leaves neither a cache nor a stray file.
TEST_F(LevelCaches, CacheWritesLandWholeOrNotAtAll)
{
    const std::string path = dir_.file("cache.data");
    WriteGzip(path, "old");
    {
        CacheFileWriter w(path.c_str());
        ASSERT_TRUE(w.IsOpen());
        w.Write("new contents", 12);
        EXPECT_EQ(ReadGzip(path), "old");
        EXPECT_TRUE(w.Commit());
    }
    EXPECT_EQ(ReadGzip(path), "new contents");
    {
        CacheFileWriter w(path.c_str());
        w.Write("abandoned", 9);
    }
    EXPECT_EQ(ReadGzip(path), "new contents");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    CacheFileWriter nowhere(dir_.file("no/such/folder/cache.data").c_str());
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(nowhere.Commit());
}
