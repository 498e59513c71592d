// The building file reader on arbitrary bytes, then what the level build does
// with the floats it accepts: the footprints on a small grid and the bodies.
// Never out of bounds, and a file it accepts holds only valid model indices.
#include "vek_physics.h"
#include "placed_buildings.h"
#include "terrain_data.h"
#include "terrain_grid.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

enum { kColumns = 20, kRows = 20 };

static bool MakeLevel()
{
    if (!gTerrain.Create(400, 400, kColumns, kRows) || !CreatePhysicsWorld())
        return false;
    for (int32_t c = 0; c < kColumns; ++c)
        for (int32_t r = 0; r < kRows; ++r)
            gTerrain.cells[c][r].height = 20.0f + (float)(c + r);  // above 10: every footprint flattens
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool level = MakeLevel();
    static const std::string path = "fuzz_bdgs_" + std::to_string(getpid()) + ".ini";
    if (!level)
        abort();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    if (ReadBuildings(path.c_str())) {
        for (int32_t i = 0; i < gBuildingCount; ++i)
            if (gBuildings[i].modelIndex < 0 || gBuildings[i].modelIndex >= BUILDING_MODEL_LIMIT)
                abort();
        MarkBuildingFootprints(kColumns, kRows);
        for (int32_t i = 0; i < gBuildingCount; ++i) {
            const BuildingPlacementInfo& p = gBuildingPlacementInfos[i];
            if (p.column < 0 || p.column >= kColumns || p.row < 0 || p.row >= kRows)
                abort();
        }
        CreateBuildingBodies();
        DestroyBuildingBodies();
    }
    unlink(path.c_str());
    return 0;
}
