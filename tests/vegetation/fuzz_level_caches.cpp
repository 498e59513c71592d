// The tree and grass cache readers over arbitrary contents on a small grid.
// The first byte picks the cache (bit 0: grass) and whether the rest is
// stored as it is (bit 1) or compressed, so the readers see both damaged
// streams and whole streams of any content.
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "level_loader.h"
#include "terrain_data.h"
#include "terrain_grid.h"
#include "trees.h"

enum { kColumns = 10, kRows = 10 };

static void MakeGrid()
{
    gTerrain.Clear();
    if (!gTerrain.Create(250.0f, 250.0f, kColumns, kRows))
        abort();
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            gTerrain.cells[c][r].height = 20.0f;
            gTerrain.cells[c][r].vegetation = (uint8_t)((c + r) % 2);
            gTerrain.cells[c][r].hasTree = gTerrain.cells[c][r].grassFree = 0;
        }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_cache_" + std::to_string(getpid()) + ".data";
    if (size < 1)
        return 0;
    MakeGrid();
    const bool grass = data[0] & 1, plain = data[0] & 2;
    if (plain) {
        FILE* f = fopen(path.c_str(), "wb");
        if (!f)
            return 0;
        fwrite(data + 1, 1, size - 1, f);
        fclose(f);
    } else {
        gzFile f = gzopen(path.c_str(), "wb");
        if (!f)
            return 0;
        if (size > 1)
            gzwrite(f, data + 1, (unsigned)(size - 1));
        gzclose(f);
    }
    if (grass) {
        ReadOrWriteGrassCache(path.c_str());
    } else {
        PlaceTreesWithCache(path.c_str(), kColumns, kRows, false);
        for (const TreeInstance& t : gTrees)
            if (t.column < 3 || t.column > kColumns - 3 || t.row < 3 || t.row > kRows - 3 ||
                !gTerrain.cells[t.column][t.row].hasTree)
                abort();
    }
    ClearTrees();
    unlink(path.c_str());
    return 0;
}
