#include "terrain_data.h"

#include "asset_lists.h"
#include "clouds.h"
#include "fog_banks.h"
#include "rain.h"
#include "dev_mode.h"
#include "fast_math.h"
#include "level_loader.h"
#include "log.h"
#include "placed_buildings.h"
#include "shader_bank.h"
#include "terrain_grid.h"
#include "trees.h"
#include "vek_image.h"
#include "vek_utils.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

std::vector<GeneratedTree> gGeneratedTrees;
std::vector<std::vector<float>> gTerrainPositions;

// ---- Seams: filled by the issues that build these services ------------------
// Water issue: BuildWaterPlane, ResetWaterGrid; terrain drawing: the foam mesh.
static void BuildWaterPlaneSeam() {}
static void RebuildFoamAndWaterSeam() {}
// Mission issue: empties gBuoyBodies.
static void ClearBuoyBodiesSeam() {}
// Vegetation issue: AppendTree from gGeneratedTrees, the tree grid
// (RebuildTreeGrid, SetTreeGridCallbacks, FillTreeGrid), UpdateTrees,
// RebuildTreeVbo and ReadVegetationData ("data/veg.data").
static void FileTreesSeam() {}
static void ReadVegetationDataSeam(const char*) {}
// Lighting issue: ClearLightAccumulation.
static void ClearLightAccumulationSeam() {}

static void Progress(bool show, const char* dev, const char* log)
{
    if (dev && gDevMode)
        SetLoadingStatus(dev);
    if (show)
        RefreshLoadingScreen();
    if (log)
        LogText(log);
}

void ApplyVegetationImage(const uint8_t* rgb, int32_t width, int32_t height, int32_t columns, int32_t rows)
{
    if (!rgb || !gTerrain.cells || columns <= 0 || rows <= 0)
        return;
    const float perColumn = 1024.0f / columns, perRow = 1024.0f / rows;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            const int32_t col = (int32_t)(c / perColumn), row = (int32_t)((height - 1 - r) / perRow);
            if (col < 0 || row < 0 || col >= gTerrain.columns || row >= gTerrain.rows)
                continue;
            gTerrain.cells[col][row].vegetation = rgb[((size_t)r * width + c) * 3] > 150 ? 1 : 0;
        }
}

static void LoadVegetationMask(int32_t columns, int32_t rows)
{
    VEK_Image* image = VEK_LoadImage("models/map/addtex.png");
    if (!image)
        return;
    if (image->blockSize || image->bytesPerPixel < 3) {  // compressed blocks hold no readable pixels
        VEK_FreeImage(image);
        return;
    }
    // Three bytes a pixel, as the mask is read.
    const int32_t w = image->width, h = image->height;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    const int32_t bpp = image->bytesPerPixel;
    for (size_t i = 0; i < (size_t)w * h; ++i)
        for (int k = 0; k < 3; ++k)
            rgb[i * 3 + k] = image->pixels[i * bpp + std::min(k, bpp - 1)];
    ApplyVegetationImage(rgb.data(), w, h, columns, rows);
    VEK_FreeImage(image);
}

static void MarkBuildingFootprints(int32_t columns, int32_t rows)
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

bool PlaceTreesWithCache(const char* path, int32_t columns, int32_t rows, bool showProgress)
{
    ClearBuoyBodiesSeam();
    gGeneratedTrees.clear();
    const bool reading = VEK_FileExists(path);
    gzFile file = gzopen(path, reading ? "rb" : "wb");
    if (!file)
        return false;
    auto readByte = [&]() -> uint8_t {
        uint8_t b = 0;
        return gzread(file, &b, 1) == 1 ? b : 0;
    };
    for (int32_t zi = 3; zi <= rows - 3; ++zi) {
        if (columns <= 5)
            continue;
        for (int32_t xi = 3; xi <= columns - 3; ++xi) {
            if (xi >= gTerrain.columns || zi >= gTerrain.rows)
                continue;
            TerrainCell& cell = gTerrain.cells[xi][zi];
            cell.hasTree = 0;
            uint8_t flag;
            if (reading) {
                flag = readByte();
            } else {
                flag = rand() % 3 > 0 ? 1 : 0;
                gzwrite(file, &flag, 1);
            }
            if (!(cell.height > 10 && cell.vegetation && flag && gTreesPerCell > 0))
                continue;
            for (int32_t a = 0; a < gTreesPerCell; ++a) {
                uint8_t placed = 0;
                float p[3] = {0, 0, 0};
                if (reading) {
                    placed = readByte();
                    if (placed && gzread(file, p, sizeof p) != (int)sizeof p)
                        placed = 0;
                } else {
                    const float fx = xi + (rand() % 400) * 0.0025f, fz = zi + (rand() % 400) * 0.0025f;
                    const float h = GetGroundSlope(fx * gTerrain.cellSizeX, fz * gTerrain.cellSizeZ, 10);
                    placed = h > 12.5f ? 1 : 0;
                    gzwrite(file, &placed, 1);
                    if (placed) {
                        p[0] = fx * gTerrain.cellSizeX, p[1] = h - 0.2f, p[2] = fz * gTerrain.cellSizeZ;
                        gzwrite(file, p, sizeof p);
                    }
                }
                if (!placed)
                    continue;
                GeneratedTree t;
                t.x = p[0], t.y = p[1], t.z = p[2];
                t.scale = (rand() % 122) * 0.04f + 4.0f;
                t.variant = rand() % 4;
                t.column = xi, t.row = zi;
                gGeneratedTrees.push_back(t);
                cell.hasTree = 1;
                if (showProgress && gGeneratedTrees.size() % 501 == 0)
                    RefreshLoadingScreen();
            }
        }
    }
    gzclose(file);
    return true;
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
    BuildWaterPlaneSeam();
    if (showProgress)
        LogText("data generated");
    Progress(showProgress, "adding foam", nullptr);
    if (showProgress)
        LogText("adding gendata");

    gTerrainPositions.assign((size_t)columns + 2, std::vector<float>(((size_t)rows + 2) * 3, 0.0f));
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            gTerrainPositions[c][r * 3] = c * gTerrain.cellSizeX;
            gTerrainPositions[c][r * 3 + 2] = r * gTerrain.cellSizeZ;
        }
    if (gDevMode)
        SetLoadingStatus("checking addtional textures");
    if (showProgress) {
        RefreshLoadingScreen();
        RefreshLoadingScreen();
    }
    if (gTerrain.cells)
        LoadVegetationMask(columns, rows);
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
        const int a = rand() % (columns + 300) - 150, b = rand() % (rows + 300) - 150;
        RainDrop& d = gRainDrops[i];
        d.x = ((rand() % 3000) * 0.02f + a - 30) * 25;
        d.z = ((rand() % 3000) * 0.02f + b - 30) * 25;
        d.phase = (rand() % 100) * 0.01f;
        if (showProgress && i % 501 == 500)
            RefreshLoadingScreen();
    }
    Progress(showProgress, showProgress ? "building sectors" : nullptr, "update terrain sector");
    FileTreesSeam();
    Progress(showProgress, showProgress ? "updating" : nullptr, "update vbo");
    RebuildFoamAndWaterSeam();
    LogText("foam updated");
    LogText("trees updated");
    LogText("trees vbo updated");
    LogText("water generated");
    ClearLightAccumulationSeam();
    LogText("drd tex cleared");
    ReadVegetationDataSeam("data/veg.data");
}
