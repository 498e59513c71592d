/*
 * Builds a level's per-cell terrain data once the map model is loaded. GenerateTerrainData creates
 * gTerrain from the first map part's bounds and clears the cell flags. It then samples heights,
 * applies the vegetation image, levels and marks building footprints, places trees, and sets grass
 * density. Clouds, fog, rain and the derived meshes come last. The order carries data: trees read
 * the heights and vegetation flags set before them, and grass reads hasBuilding and hasTree from
 * the two steps before it. The tree cache stores every walked cell's random choices, so a later
 * load on the same grid rebuilds the same forest.
 */
#include "terrain_data.h"

#include "point_lights.h"

#include "asset_lists.h"
#include "cache_file.h"
#include "clouds.h"
#include "fog_banks.h"
#include "game_hooks.h"
#include "rain.h"
#include "dev_mode.h"
#include "fast_math.h"
#include "level_loader.h"
#include "log.h"
#include "placed_buildings.h"
#include "world_programs.h"
#include "terrain_draw.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "trees.h"
#include "vegetation.h"
#include "water_surface.h"
#include "vek_image.h"
#include "vek_utils.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

std::vector<std::vector<float>> gTerrainPositions;

static void Progress(bool show, const char* dev, const char* log)
{
    // The status text appears only in dev mode; a null text or log skips that part.
    if (dev && gDevMode)
        SetLoadingStatus(dev);
    if (show)
        RefreshLoadingScreen();
    if (log)
        LogText(log);
}

static void LoadVegetationMask()
{
    VEK_Image* image = VEK_LoadImage("models/map/addtex.png");
    if (!image)
        return;
    // Compressed blocks hold no readable pixels; the reader skips fewer than three bytes a pixel.
    if (!image->blockSize)
        ApplyVegetationImage(image->pixels, image->width, image->height, image->bytesPerPixel);
    VEK_FreeImage(image);
}

// Elements 12 to 14 are the translation of a column-major 4 x 4 matrix. Clamping keeps the cell
// index in the grid; with cell size 25, x = -40 becomes 0 and column 0.
void MarkBuildingFootprints(int32_t columns, int32_t rows)
{
    const float maxX = gTerrain.cellSizeX * (columns - 1), maxZ = gTerrain.cellSizeZ * (rows - 1);
    for (int32_t i = 0; i < gBuildingCount; ++i) {
        BuildingPlacementInfo& p = gBuildingPlacementInfos[i];
        const float* m = gBuildings[i].matrix;
        p.inUse = 1;
        p.x = std::min(std::max(m[12], 0.0f), maxX);
        p.y = std::max(m[13], 0.0f);
        p.z = std::min(std::max(m[14], 0.0f), maxZ);
        p.column = (int32_t)(p.x / gTerrain.cellSizeX);
        p.row = (int32_t)(p.z / gTerrain.cellSizeZ);
        // The guard holds when the caller's columns or rows exceed the grid's.
        if (p.column >= gTerrain.columns || p.row >= gTerrain.rows)
            continue;
        const float centre = gTerrain.cells[p.column][p.row].height;
        for (int32_t c = p.column - 1; c <= p.column + 1; ++c)
            for (int32_t r = p.row - 1; r <= p.row + 1; ++r)
                if (c > 2 && c < columns - 1 && r > 2 && r < rows - 1 && gTerrain.cells[c][r].height > 10)
                    gTerrain.cells[c][r].height = centre;
        gTerrain.cells[p.column][p.row].hasBuilding = 1;
    }
}

namespace {

// The walk of the tree cache: rows 3 .. rows - 3 and in each, when columns
// > 5, columns 3 .. columns - 3; cells beyond gTerrain are left out.
template <class Visit>
void WalkTreeCells(int32_t columns, int32_t rows, Visit visit)
{
    if (columns <= 5)
        return;
    for (int32_t zi = 3; zi <= rows - 3; ++zi)
        for (int32_t xi = 3; xi <= columns - 3; ++xi)
            if (xi < gTerrain.columns && zi < gTerrain.rows)
                visit(xi, zi, gTerrain.cells[xi][zi]);
}

bool CellTakesTrees(const TerrainCell& cell, uint8_t flag)
{
    // Reader and writer both evaluate this on the current cell data. If the heights, vegetation or
    // gTreesPerCell differ from those at writing, the records fall out of step and the read fails.
    return cell.height > 10 && cell.vegetation && flag && gTreesPerCell > 0;
}

struct CachedTree {
    int32_t column, row;
    float p[3];
};

// A cached tree stands inside the cell it was generated for.
bool InsideItsCell(const CachedTree& t)
{
    const float sx = gTerrain.cellSizeX, sz = gTerrain.cellSizeZ;
    // With column 5 and size 25, x must lie in 124.75..150. A non-finite height is also rejected.
    return t.p[0] >= (t.column - 0.01f) * sx && t.p[0] <= (t.column + 1.0f) * sx && t.p[2] >= (t.row - 0.01f) * sz &&
           t.p[2] <= (t.row + 1.0f) * sz && std::isfinite(t.p[1]);
}

// The cached trees in walk order when the file is exactly this grid's walk:
// flags of 0 or 1, every tree inside its cell, nothing left over.
bool ReadTreeCache(CacheFileReader& in, int32_t columns, int32_t rows, std::vector<CachedTree>* out)
{
    bool ok = true;
    WalkTreeCells(columns, rows, [&](int32_t xi, int32_t zi, const TerrainCell& cell) {
        uint8_t flag = 0;
        // Once ok is false, every remaining cell returns without reading.
        ok = ok && in.Read(&flag, 1) && flag <= 1;
        if (!ok || !CellTakesTrees(cell, flag))
            return;
        for (int32_t a = 0; ok && a < gTreesPerCell; ++a) {
            uint8_t placed = 0;
            ok = in.Read(&placed, 1) && placed <= 1;
            if (!ok || !placed)
                continue;
            CachedTree t{xi, zi, {0, 0, 0}};
            ok = in.Read(t.p, sizeof t.p) && InsideItsCell(t);
            if (ok)
                out->push_back(t);
        }
    });
    // Trailing bytes mean the file was written for another grid or tree count, so it is rejected.
    return ok && in.AtCleanEnd();
}

void AddTree(const float p[3], int32_t xi, int32_t zi, bool showProgress)
{
    AppendTree(p[0], p[1], p[2], xi, zi);  // draws scale, then variant
    gTerrain.cells[xi][zi].hasTree = 1;
    // The loading screen refreshes once every 501 trees.
    if (showProgress && gTrees.size() % 501 == 0)
        RefreshLoadingScreen();
}

// Generates the trees of every walked cell and writes the cache as it goes.
bool GenerateTreeCache(const char* path, int32_t columns, int32_t rows, bool showProgress)
{
    CacheFileWriter file(path);
    if (!file.IsOpen())
        return false;
    WalkTreeCells(columns, rows, [&](int32_t xi, int32_t zi, TerrainCell& cell) {
        cell.hasTree = 0;
        // Rolls 1 or 2 from rand() % 3 give flag 1, a two-in-three chance. Every walked cell
        // writes its flag, even one that cannot take trees, so the reader stays in step.
        const uint8_t flag = rand() % 3 > 0 ? 1 : 0;
        file.Write(&flag, 1);
        if (!CellTakesTrees(cell, flag))
            return;
        for (int32_t a = 0; a < gTreesPerCell; ++a) {
            // Offsets run from 0 to 0.9975 cell in steps of 0.0025; for example, roll 200 gives
            // 0.5.
            const float fx = xi + (rand() % 400) * 0.0025f, fz = zi + (rand() % 400) * 0.0025f;
            const float h = GetGroundSlope(fx * gTerrain.cellSizeX, fz * gTerrain.cellSizeZ, 10);
            // The value GetGroundSlope returns must exceed 12.5 for a tree; the tree stands at
            // that value less 0.2.
            const uint8_t placed = h > 12.5f ? 1 : 0;
            file.Write(&placed, 1);
            if (!placed)
                continue;
            const float p[3] = {fx * gTerrain.cellSizeX, h - 0.2f, fz * gTerrain.cellSizeZ};
            file.Write(p, sizeof p);
            AddTree(p, xi, zi, showProgress);
        }
    });
    // The level goes on with what was made; the next load makes it again.
    if (!file.Commit())
        LogText((std::string(path) + " could not be written").c_str());
    return true;
}

}  // namespace

bool PlaceTreesWithCache(const char* path, int32_t columns, int32_t rows, bool showProgress)
{
    CallFrameSeam(gClearBuoyBodiesHook);
    ClearTrees();
    if (VEK_FileExists(path)) {
        CacheFileReader in(path);
        // A cache that exists but cannot be opened yields false, with no trees placed and no
        // rebuild.
        if (!in.IsOpen())
            return false;
        std::vector<CachedTree> cached;
        if (ReadTreeCache(in, columns, rows, &cached)) {
            // hasTree is reset only after the whole file has been validated. On failure,
            // GenerateTreeCache resets each cell itself.
            WalkTreeCells(columns, rows, [](int32_t, int32_t, TerrainCell& cell) { cell.hasTree = 0; });
            for (const CachedTree& t : cached)
                AddTree(t.p, t.column, t.row, showProgress);
            return true;
        }
        LogText((std::string(path) + " is damaged or does not match the terrain grid, rebuilt").c_str());
    }
    return GenerateTreeCache(path, columns, rows, showProgress);
}

static void SetGrassDensity(int32_t columns, int32_t rows)
{
    for (int32_t c = 1; c <= columns - 2 && c + 1 < gTerrain.columns + 1; ++c)
        for (int32_t r = 1; r <= rows - 2; ++r) {
            if (c >= gTerrain.columns || r >= gTerrain.rows)
                continue;
            TerrainCell& cell = gTerrain.cells[c][r];
            if (!(cell.height > 8 && cell.vegetation && !cell.hasBuilding))
                continue;
            // The 3 x 3 count includes the cell itself. Five or more tree cells give sparse grass
            // (300), and fewer give 2000.
            int trees = 0;
            for (int32_t i = c - 1; i <= c + 1; ++i)
                for (int32_t j = r - 1; j <= r + 1; ++j)
                    if (i < gTerrain.columns && j < gTerrain.rows)
                        trees += gTerrain.cells[i][j].hasTree;
            cell.grassAmount = trees > 4 ? 300 : 2000;
        }
}

void GenerateTerrainData(int32_t columns, int32_t rows, bool showProgress)
{
    VEK_Ms3d_model* terrain = &gMapParts[0];
    gTerrain.Clear();
    // The bounds' absolute x and z set the extent that is split into columns x rows cells.
    gTerrain.Create(std::fabs(terrain->boundMax[0]), std::fabs(terrain->boundMax[2]), columns, rows);
    // The grid leaves these flags unset; a level without a vegetation image
    // or caches must not read whatever the allocation held.
    for (int32_t c = 0; c < gTerrain.columns; ++c)
        for (int32_t r = 0; r < gTerrain.rows + 2; ++r) {
            gTerrain.cells[c][r].hasTree = 0;
            gTerrain.cells[c][r].vegetation = 0;
            gTerrain.cells[c][r].grassFree = 0;
        }
    SampleTerrainHeights(&gTerrain, 0x800);
    SetTerrainShaderScales(columns, gTerrain.cellSizeX);
    BuildWaterPlane();
    if (showProgress)
        LogText("data generated");
    Progress(showProgress, "adding foam", nullptr);
    if (showProgress)
        LogText("adding gendata");

    // Each column holds an x, y, z triple per row. y stays 0, and the two extra columns and rows
    // stay all zero.
    gTerrainPositions.assign((size_t)columns + 2, std::vector<float>(((size_t)rows + 2) * 3, 0.0f));
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            // With c 2, r 3 and cell size 25, entry [2][9] is 50 and entry [2][11] is 75.
            gTerrainPositions[c][r * 3] = c * gTerrain.cellSizeX;
            gTerrainPositions[c][r * 3 + 2] = r * gTerrain.cellSizeZ;
        }
    if (gDevMode)
        SetLoadingStatus("checking addtional textures");
    if (showProgress) {
        RefreshLoadingScreen();
        RefreshLoadingScreen();
    }
    // The steps that touch cells are skipped when the grid has no cells.
    if (gTerrain.cells)
        LoadVegetationMask();
    Progress(showProgress, "adding buildings", "buildings");
    if (gTerrain.cells)
        MarkBuildingFootprints(columns, rows);
    Progress(showProgress, showProgress ? "adding trees" : nullptr, "trees");
    if (gTerrain.cells)
        PlaceTreesWithCache("data/trees.data", columns, rows, showProgress);
    Progress(showProgress, showProgress ? "adding grass" : nullptr, "grass");
    if (gTerrain.cells)
        SetGrassDensity(columns, rows);
    if (showProgress)
        RefreshLoadingScreen();
    LogText("free tmp");
    Progress(showProgress, showProgress ? "adding clouds" : nullptr, "clouds");
    PlaceClouds();
    PlaceFogPuffs();
    if (showProgress)
        RefreshLoadingScreen();
    LogText("rain");
    for (size_t i = 0; i < RAIN_DROP_COUNT; ++i) {
        // a lies in -150..columns + 149. With a = 0 and a roll of 0, x is (0 + 0 - 30) x 25 =
        // -750, so the drops spread beyond the grid on every side.
        const int a = rand() % (columns + 300) - 150, b = rand() % (rows + 300) - 150;
        RainDrop& d = gRainDrops[i];
        d.x = ((rand() % 3000) * 0.02f + a - 30) * 25;
        d.z = ((rand() % 3000) * 0.02f + b - 30) * 25;
        d.phase = (rand() % 100) * 0.01f;
        // The loading screen refreshes after every 501 drops.
        if (showProgress && i % 501 == 500)
            RefreshLoadingScreen();
    }
    Progress(showProgress, showProgress ? "building sectors" : nullptr, "update terrain sector");
    // The derived structures are built only now, after every cell flag and tree is final.
    BuildTreeGridForTerrain();
    Progress(showProgress, showProgress ? "updating" : nullptr, "update vbo");
    BuildFoamMesh();
    LogText("foam updated");
    UpdateTrees();
    LogText("trees updated");
    RebuildTreeVbo();
    LogText("trees vbo updated");
    ResetWaterGrid();
    LogText("water generated");
    ClearLightAccumulation();
    LogText("drd tex cleared");
    ReadVegetationData("data/veg.data");
}
