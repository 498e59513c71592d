/*
 * The level's regular height grid: Create lays out a table of cells, one column array per column,
 * at even spacing across the given width and depth; SampleTerrainHeights fills each cell's height
 * by casting a vertical ray through the physics world; GetHeight interpolates any world point from
 * the four cells around it; UpdateTerrainVisibility marks cells near the camera each frame.
 * gTerrain is the one shared grid that GetTerrainHeight and the visibility pass read. Heights stay
 * 0 until sampling runs after Create.
 */
#include "terrain_grid.h"

#include <cmath>
#include <new>

#include "fast_math.h"
#include "settings.h"
#include "vek_physics.h"

VEK_TerrainData gTerrain;
int32_t gTerrainColumns = 1000;
int32_t gTerrainRows = 1000;

VEK_TerrainData::VEK_TerrainData()
    : columns(0), rows(0), width(0), depth(0), cellSizeX(0), cellSizeZ(0), cells(nullptr)
{
}

VEK_TerrainData::~VEK_TerrainData()
{
    Clear();
}

bool VEK_TerrainData::Create(float w, float d, int c, int r)
{
    if (!(w > 0.0f) || !(d > 0.0f) || c < 1 || r < 1)
        return false;
    TerrainCell** table = new (std::nothrow) TerrainCell*[(size_t)c];
    if (!table)
        return false;
    bool ok = true;
    for (int i = 0; i < c; i++) {
        // The last two cells of each column are spare and stay as allocated.
        table[i] = new (std::nothrow) TerrainCell[(size_t)r + 2];
        if (!table[i])
            ok = false;
    }
    // A column that failed to allocate holds null, and delete[] on null does nothing, so this loop
    // frees exactly the columns that were allocated.
    if (!ok) {
        for (int i = 0; i < c; i++)
            delete[] table[i];
        delete[] table;
        Clear();
        return false;
    }
    // For example, a width of 25000 over 1000 columns gives a spacing of 25, so column 3 sits at x
    // = 75.
    const float sx = w / (float)c, sz = d / (float)r;
    for (int i = 0; i < c; i++) {
        for (int j = 0; j < r; j++) {
            TerrainCell& cell = table[i][j];
            cell.grassAmount = 0;
            cell.x = (float)i * sx;
            cell.height = 0.0f;
            cell.z = (float)j * sz;
            cell.distance = 10000.0f;
            cell.visible = 1;
            cell.hasBuilding = 0;
            cell.burning = 0;
        }
    }
    cells = table;
    columns = c;
    rows = r;
    width = w;
    depth = d;
    cellSizeX = sx;
    cellSizeZ = sz;
    return true;
}

void VEK_TerrainData::Clear()
{
    if (cells) {
        for (int i = 0; i < columns; i++)
            delete[] cells[i];
        delete[] cells;
    }
    cells = nullptr;
    columns = rows = 0;
    width = depth = cellSizeX = cellSizeZ = 0.0f;
}

// The square's index along one axis, clamped so that index + 1 is still in the
// grid; the same as truncating and clamping, without converting a value that
// does not fit an int.
static int SquareIndex(float at, int count)
{
    // Written as !(at > 0) so that NaN also maps to square 0, not just negative values.
    if (!(at > 0.0f))
        return 0;
    // With count 1000 and at 999.4 this gives 998, so i + 1 is 999, the last valid index.
    if (at >= (float)(count - 1))
        return count - 2;
    return (int)at;
}

double VEK_TerrainData::GetHeight(float x, float z) const
{
    if (!cells || columns < 2 || rows < 2)
        return 0.0;
    const float X = x / cellSizeX, Z = z / cellSizeZ;
    const int i = SquareIndex(X, columns), j = SquareIndex(Z, rows);
    // Outside the grid these fractions fall below 0 or above 1, which extends the edge triangle's
    // plane.
    const float fx = X - (float)i, fz = Z - (float)j;
    const float h00 = cells[i][j].height, h01 = cells[i][j + 1].height;
    const float h10 = cells[i + 1][j].height, h11 = cells[i + 1][j + 1].height;
    // fx <= fz picks the triangle (i, j), (i, j + 1), (i + 1, j + 1). With h00 0, h01 4, h11 8, fx
    // 0.25 and fz 0.75 the height is 0 + 3 + 1 = 4.
    if (fx <= fz)
        return h00 + fz * (h01 - h00) + fx * (h11 - h01);
    return h00 + fx * (h10 - h00) + fz * (h11 - h10);
}

void SampleTerrainHeights(VEK_TerrainData* grid, int requiredFlags)
{
    if (!grid || !grid->cells || grid->columns == 0 || grid->rows == 0 || !VEK_PHYSICS_WORLD)
        return;
    for (int c = 0; c < grid->columns; c++) {
        for (int r = 0; r < grid->rows; r++) {
            TerrainCell& cell = grid->cells[c][r];
            btVector3 point, normal;
            // The ray runs from y 100000 down to -100000, so ground outside that span is never
            // found; the reported hit's y becomes the height.
            if (VEK_CastRayRequired(VEK_PHYSICS_WORLD, btVector3(cell.x, 100000.0f, cell.z),
                                    btVector3(cell.x, -100000.0f, cell.z), requiredFlags, nullptr, &point, &normal))
                cell.height = point.y();
        }
    }
}

// trunc() of a window bound, kept inside the int range.
static int WindowBound(float v)
{
    // NaN fails this test as well and is clamped to the low bound.
    if (!(v > -1e9f))
        return -1000000000;
    if (v > 1e9f)
        return 1000000000;
    return (int)v;
}

void UpdateTerrainVisibility(float camX, float camZ, float heading)
{
    VEK_TerrainData& t = gTerrain;
    if (!t.cells)
        return;
    const float R = (float)gDrawRange;
    // Degrees to radians, negated. With heading 0, s is 0 and c is 1, so the disc centre lies R
    // cells toward -z.
    const float a = -0.017453292f * heading;
    const float s = std::sin(a), c = std::cos(a);
    const float centreX = camX - s * R * t.cellSizeX;
    const float centreZ = camZ - c * R * t.cellSizeZ;
    // The disc's radius is R + 10 cells, so it reaches about 10 cells behind the camera.
    const float radius = t.cellSizeX * (R + 10.0f);

    int x0 = WindowBound(camX * 0.04f - R), x1 = WindowBound(camX * 0.04f + R);
    int z0 = WindowBound(camZ * 0.04f - R), z1 = WindowBound(camZ * 0.04f + R);
    // The clamps keep the first and last column and row out of the scan: with 1000 columns, i runs
    // from 1 to 998.
    if (x0 <= 0)
        x0 = 1;
    if (x1 >= t.columns)
        x1 = t.columns - 1;
    if (z0 <= 0)
        z0 = 1;
    if (z1 >= t.rows)
        z1 = t.rows - 1;
    for (int i = x0; i < x1; i++) {
        const float px = std::trunc((float)i * t.cellSizeX);
        for (int j = z0; j < z1; j++) {
            TerrainCell& cell = t.cells[i][j];
            const float pz = (float)j * t.cellSizeZ;
            // The test is strict, so a cell exactly on the radius is hidden. The stored distance
            // is measured from the camera, not from the disc centre.
            if (radius > Distance2D(centreX, centreZ, px, pz)) {
                cell.visible = 1;
                cell.distance = Distance2D(camX, camZ, px, pz);
            } else {
                cell.visible = 0;
                cell.distance = 10000.0f;
            }
        }
    }
}

float GetTerrainHeight(float x, float z)
{
    return (float)gTerrain.GetHeight(x, z);
}
