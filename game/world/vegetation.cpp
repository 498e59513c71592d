/*
 * Keeps one vegetation byte per terrain cell, plus the random tables that place grass blades. The
 * byte comes from a stored stream, from a mask image, or from GenerateVegetationData. That
 * function clears cells whose blades would not sit on flat physics ground and then writes the
 * stream. InitGrassTables must run before generation or vertex building, since both place blade i
 * at offsets 2i and 2i + 1 inside its cell. BuildGrassVertices then lists the blades of visible
 * cells in a window around the camera, split by distance into a near and a far pass.
 */
#include "vegetation.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cache_file.h"
#include "log.h"
#include "terrain_grid.h"
#include "vek_glutil.h"
#include "vek_physics.h"
#include "vek_utils.h"

float gGrassOffsets[GRASS_TABLE_SIZE];
float gGrassAtlasU[3][GRASS_TABLE_SIZE];
int32_t gGrassCellRadius = GRASS_CELL_RADIUS;
GrassBuffers gGrassBuffers = {0, 0, 0, 0};

// The cells the vegetation file covers: the last two columns and rows are
// not stored.
static int32_t FileColumns()
{
    // A 258 x 258 terrain gives a file of 256 x 256 cells, 65536 bytes; a grid with two or fewer
    // columns or rows gives zero.
    return gTerrain.cells && gTerrain.columns > 2 && gTerrain.rows > 2 ? gTerrain.columns - 2 : 0;
}

static int32_t FileRows()
{
    return FileColumns() ? gTerrain.rows - 2 : 0;
}

int32_t ReadVegetationData(const char* path)
{
    if (!path)
        return 0;
    CacheFileReader in(path);
    if (!in.IsOpen())
        return 0;
    const size_t columns = (size_t)FileColumns(), rows = (size_t)FileRows();
    // The file has no header: only a whole stream of exactly the grid's size
    // is taken, so a file written for another grid is never misplaced. It is
    // made offline; the level goes on without it.
    std::string bytes(columns * rows, '\0');
    if (bytes.empty() || !in.Read(&bytes[0], bytes.size()) || !in.AtCleanEnd()) {
        LogText((std::string(path) + " is damaged or does not match the terrain grid, ignored").c_str());
        return 0;
    }
    size_t k = 0;
    // Column-major order: every row of column 0, then column 1, matching WriteVegetationData.
    for (size_t c = 0; c < columns; c++)
        for (size_t r = 0; r < rows; r++)
            gTerrain.cells[c][r].vegetation = (uint8_t)bytes[k++];
    return 1;
}

bool WriteVegetationData(const char* path)
{
    if (!path)
        return false;
    const int32_t columns = FileColumns(), rows = FileRows();
    std::string bytes;
    bytes.reserve((size_t)columns * (size_t)rows);
    for (int32_t c = 0; c < columns; c++)
        for (int32_t r = 0; r < rows; r++)
            bytes.push_back((char)gTerrain.cells[c][r].vegetation);
    // Written under a temporary name and then renamed, so a failed write leaves any earlier file
    // in place.
    const std::string temp = std::string(path) + ".tmp";
    gzFile f = gzopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || gzwrite(f, bytes.data(), (unsigned)bytes.size()) == (int)bytes.size();
    // gzclose runs before the && test, so the file is closed even after a failed write.
    ok = gzclose(f) == Z_OK && ok;
    if (!ok || !VEK_RenameFile(temp.c_str(), path)) {
        VEK_DeleteFile(temp.c_str());
        return false;
    }
    return true;
}

void ApplyVegetationImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerPixel)
{
    VEK_TerrainData& t = gTerrain;
    if (!pixels || !t.cells || width <= 0 || height <= 0 || bytesPerPixel < 3 || t.columns < 1 || t.rows < 1)
        return;
    // Pixels per cell as a float: 1024 pixels cover the grid exactly.
    const double perColumn = 1024.0 / t.columns, perRow = 1024.0 / t.rows;
    for (int32_t r = 0; r < height; r++) {
        // Image rows run top down, so the last row maps to cell row 0.
        const double cellRow = (double)(height - 1 - r) / perRow;
        if (cellRow >= t.rows)
            continue;
        const uint8_t* row = pixels + (size_t)r * (size_t)width * (size_t)bytesPerPixel;
        for (int32_t c = 0; c < width; c++) {
            const double cellColumn = (double)c / perColumn;
            if (cellColumn >= t.columns)
                break;
            // Only the first byte of each pixel counts: above 150 marks vegetation and anything
            // else clears it. Cells that no pixel reaches keep their value.
            t.cells[(int32_t)cellColumn][(int32_t)cellRow].vegetation = row[(size_t)c * bytesPerPixel] > 150 ? 1 : 0;
        }
    }
}

float InterpolateCellHeight(float fx, float fz)
{
    const VEK_TerrainData& t = gTerrain;
    if (!t.cells || t.columns < 1 || t.rows < 1)
        return 0.0f;
    // Integer casts truncate, so negative coordinates land on the clamped edge.
    const int ix = (int)fx, iz = (int)fz;
    const float dx = fx - (float)ix, dz = fz - (float)iz;
    // The cells (ix + 1, iz + 1) must exist: callers stay inside the grid;
    // clamping keeps a stray point from reading outside it.
    auto h = [&](int c, int r) {
        c = c < 0 ? 0 : (c >= t.columns ? t.columns - 1 : c);
        r = r < 0 ? 0 : (r >= t.rows ? t.rows - 1 : r);
        return t.cells[c][r].height;
    };
    const float h00 = h(ix, iz), h01 = h(ix, iz + 1), h10 = h(ix + 1, iz), h11 = h(ix + 1, iz + 1);
    // The cell is split along its diagonal. For fx 2.25 and fz 3.75, dx 0.25 <= dz 0.75, giving
    // h00 + 0.75 (h01 - h00) + 0.25 (h11 - h01).
    if (dx <= dz)
        return h00 + dz * (h01 - h00) + dx * (h11 - h01);
    return h00 + dx * (h10 - h00) + dz * (h11 - h10);
}

float GetFlatGroundHeight(float x, float z, float radius)
{
    if (!VEK_PHYSICS_WORLD)
        return 0.0f;
    btVector3 out;
    // Any hit by the sphere swept down with mask 0x1000 makes the spot unusable and returns 0.
    if (VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(x, 100000.0f, z), btVector3(x, -100000.0f, z), radius, 0x1000,
                        nullptr, &out))
        return 0.0f;
    btVector3 point, normal;
    if (!VEK_CastRayRequired(VEK_PHYSICS_WORLD, btVector3(x, 100000.0f, z), btVector3(x, -100000.0f, z), 0x800,
                             nullptr, &point, &normal))
        return 0.0f;
    // The normal's horizontal length is the sine of its tilt. An upright normal gives acos 90 and
    // a slope of 0; a 45-degree normal gives a slope of 45.
    const float horizontal = std::sqrt(normal.x() * normal.x() + normal.z() * normal.z());
    const float slope = std::fabs(std::acos(std::min(1.0f, horizontal)) * 57.29578f - 90.0f);
    // 0 doubles as the failure value, so callers test for a height of 8 or more.
    return slope <= 30.0f ? point.y() : 0.0f;
}

void GenerateVegetationData()
{
    const VEK_TerrainData& t = gTerrain;
    const int32_t columns = FileColumns(), rows = FileRows();
    for (int32_t c = 0; c < columns; c++) {
        for (int32_t r = 0; r < rows; r++) {
            TerrainCell& cell = t.cells[c][r];
            // Capped at half the offset table, since each blade takes two offsets.
            const uint32_t blades = cell.grassAmount < GRASS_TABLE_SIZE / 2 ? cell.grassAmount : GRASS_TABLE_SIZE / 2;
            for (uint32_t i = 0; i < blades; i++) {
                const float fx = (float)c + gGrassOffsets[2 * i], fz = (float)r + gGrassOffsets[2 * i + 1];
                const float h = InterpolateCellHeight(fx, fz);
                // Blades at or below height 8 are ignored and never clear the cell.
                if (h <= 8.0f)
                    continue;
                const float ground = GetFlatGroundHeight(fx * t.cellSizeX, fz * t.cellSizeZ, 10.0f);
                // One blade off flat ground, or with the terrain more than 0.1 above the physics
                // hit, clears the whole cell; nothing here sets a cell back to 1.
                if (!(ground >= 8.0f && h <= ground + 0.1f))
                    cell.vegetation = 0;
            }
        }
    }
    // The stream is rewritten on every run, and the write's result is not checked.
    WriteVegetationData("data/veg.data");
}

void InitGrassTables()
{
    // Blade 0 sits at the cell's corner, because its two offsets stay 0.
    gGrassOffsets[0] = gGrassOffsets[1] = 0.0f;
    for (int k = 0; k < GRASS_TABLE_SIZE; k++) {
        float u;
        if (k < 2) {
            u = (float)(rand() % 4) * 0.25f;
        } else {
            // Offsets run from -1.0 to 0.999 cells.
            gGrassOffsets[k] = (float)(rand() % 2000) * 0.001f - 1.0f;
            // Atlas u is a quarter step (0, 0.25, 0.5 or 0.75), moved 0.001 in from the edge past
            // the first two entries; the other two arrays add 0.125 and 0.25.
            u = (float)(rand() % 4) * 0.25f + 0.001f;
        }
        gGrassAtlasU[0][k] = u;
        gGrassAtlasU[1][k] = u + 0.125f;
        gGrassAtlasU[2][k] = u + 0.25f;
    }
}

// trunc() of a window bound inside the int range.
static int32_t Bound(float v)
{
    // NaN fails the comparison and takes the lower bound.
    if (!(v > -1.0e9f))
        return -1000000000;
    if (v > 1.0e9f)
        return 1000000000;
    return (int32_t)v;
}

void GetGrassWindow(float camX, float camZ, int32_t* c0, int32_t* c1, int32_t* r0, int32_t* r1)
{
    const VEK_TerrainData& t = gTerrain;
    const float cx = t.cellSizeX > 0.0f ? camX / t.cellSizeX : 0.0f;
    const float cz = t.cellSizeZ > 0.0f ? camZ / t.cellSizeZ : 0.0f;
    // The window reaches one cell further behind the camera than ahead. With radius 8, cell size
    // 10 and camX 500, it spans columns 41 to 57, half-open.
    const float lo = (float)(gGrassCellRadius + 1), hi = (float)(gGrassCellRadius - 1);
    *c0 = Bound(cx - lo);
    *c1 = Bound(cx + hi);
    *r0 = Bound(cz - lo);
    *r1 = Bound(cz + hi);
    // At least six cells stay between the window and each grid edge, so blade offsets and the
    // interpolation's +1 neighbours stay inside the grid.
    if (*c0 <= 5)
        *c0 = 6;
    if (*c1 >= t.columns - 5)
        *c1 = t.columns - 6;
    if (*r0 <= 5)
        *r0 = 6;
    if (*r1 >= t.rows - 5)
        *r1 = t.rows - 6;
}

void BuildGrassVertices(bool nearPass, float camX, float camZ, const VEK_Frustum* frustum, std::vector<float>* out)
{
    out->clear();
    const VEK_TerrainData& t = gTerrain;
    if (!t.cells)
        return;
    int32_t c0, c1, r0, r1;
    GetGrassWindow(camX, camZ, &c0, &c1, &r0, &r1);
    // Room for 64 cells of 2000 blades, as the rebuild has always had.
    out->reserve(4u * 384000u);
    for (int32_t r = r0; r < r1; r++) {
        for (int32_t c = c0; c < c1; c++) {
            const TerrainCell& cell = t.cells[c][r];
            // The cell must be grassFree, have a non-zero grassAmount and carry its vegetation
            // byte.
            if (!cell.visible || !cell.grassFree || cell.grassAmount == 0 || !cell.vegetation)
                continue;
            // Each visible cell goes to exactly one pass: cells nearer than 40 go to the near
            // pass.
            if ((cell.distance < 40.0f) != nearPass)
                continue;
            if (!VEK_SphereInFrustum(frustum, VEK_Vec4((float)c * t.cellSizeX, cell.height, (float)r * t.cellSizeZ),
                                     t.cellSizeX + t.cellSizeZ))
                continue;
            // Blade i uses offsets 2i, 2i + 1 and atlas slot 2i + 1.
            const uint32_t blades = cell.grassAmount < GRASS_TABLE_SIZE / 2 ? cell.grassAmount : GRASS_TABLE_SIZE / 2;
            for (uint32_t i = 0; i < blades; i++) {
                const float fx = (float)c + gGrassOffsets[2 * i], fz = (float)r + gGrassOffsets[2 * i + 1];
                const float h = InterpolateCellHeight(fx, fz);
                if (h <= 8.0f)
                    continue;
                const float wx = fx * t.cellSizeX, wz = fz * t.cellSizeZ;
                const float u = gGrassAtlasU[0][2 * i + 1], u1 = gGrassAtlasU[1][2 * i + 1],
                            u2 = gGrassAtlasU[2][2 * i + 1];
                // Each blade adds three 4-float vertices with the same position magnitudes. Their
                // sign patterns and the far pass's h + 1 differ by pass, and the fourth float is
                // an atlas u.
                if (nearPass) {
                    const float v[12] = {wx, h, wz, -u1, wx, h, wz, u2, -wx, h, -wz, u};
                    out->insert(out->end(), v, v + 12);
                } else {
                    const float v[12] = {wx, h + 1.0f, wz, u1, wx, -h, wz, u2, -wx, -h, wz, u};
                    out->insert(out->end(), v, v + 12);
                }
            }
        }
    }
}
