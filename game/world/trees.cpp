/*
 * Keeps the level's tree records in one vector and turns them into per-frame data. AppendTree
 * fills each record with a transposed model matrix, and the tree grid files pointers to the
 * records. Grid queries around the camera feed BuildTreeBillboards, whose sheets come out nearest
 * first. They also feed UpdateTreesAt, which rebuilds the near-tree list, spawns fire particles
 * for burning cells and periodically replaces the collision boxes near a focus point.
 * BuildTreeSheetSpheres and CullTreeSheets derive bounds from the billboard vertices and pick the
 * quads that a depth pass draws.
 */
#include "trees.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fast_math.h"
#include "settings.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "vek_glutil.h"
#include "vek_grid.h"
#include "vek_math.h"
#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics.h"

// Grid payloads and gNearTrees point into this vector, so a push_back that reallocates leaves them
// dangling.
std::vector<TreeInstance> gTrees;
// Twenty by twenty cells, with a query radius of 2000 until BuildTreeBillboards sets it from
// gTreeRange; the grid and pending tree start null.
TreeGridBlock gTreeGrid = {20, 20, 2000.0f, nullptr, nullptr};
std::vector<TreeInstance*> gNearTrees;
// Slots 0 to gTreeBodyCount - 1 hold owned objects; ClearTreeBodies destroys them and nulls the
// slots.
VEK_PhysicObject* gTreeBodies[TREE_BODY_LIMIT];
int32_t gTreeBodyCount = 0;
TreeBillboardBuffers gTreeBillboardBuffers = {0, 0};
int32_t gTreeBillboardCount = 0;
std::vector<float> gTreeBillboardSpheres;
int32_t gTreesPerCell = 3;
uint8_t gTreeNormalsOff = 0;
float gTreeSwayTime = 0.0f;

// ---- records ----

void TransposeMatrixInPlace(float* m)
{
    // Swaps each element above the diagonal with its mirror, so the diagonal stays put and two
    // calls restore the input.
    for (int r = 0; r < 4; r++)
        for (int c = r + 1; c < 4; c++)
            std::swap(m[4 * c + r], m[4 * r + c]);
}

float* MakeTreeMatrix(float* out, float x, float y, float z, float yaw, float pitch, float roll, float scale)
{
    // Starts from translate(x, y, z); m[15] is already 1 in an identity.
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    m[15] = 1.0f;
    // Scaling only the upper 3 x 3 leaves the translation column alone, so the tree grows about
    // its foot.
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++)
            m[4 * c + r] *= scale;
    // M = M RotY(yaw), then M RotZ(roll), then M RotX(pitch): the vertex turns
    // about the model origin first. The engine names its rotation makers
    // apart from their axes: Y turns about y, X about z, Z about x.
    const float k = 0.017453292f;
    const VEK_Matrix ry = VEK_MakeRotationY(yaw * k);
    const VEK_Matrix rz = VEK_MakeRotationX(roll * k);
    const VEK_Matrix rx = VEK_MakeRotationZ(pitch * k);
    m = VEK_MultiplyMatrices(&ry, &m);
    m = VEK_MultiplyMatrices(&rz, &m);
    m = VEK_MultiplyMatrices(&rx, &m);
    for (int i = 0; i < 16; i++)
        out[i] = m[i];
    // Stored transposed because DrawNearTreeGroup uploads it as is with GL_FALSE.
    TransposeMatrixInPlace(out);
    return out;
}

TreeInstance* AppendTree(float x, float groundY, float z, int32_t column, int32_t row)
{
    TreeInstance t = {};
    t.x = x;
    t.y = groundY;
    t.z = z;
    // rand() % 122 gives 0 to 121, so scale runs from 4.0 to 8.84 in steps of 0.04, and the top
    // then lies 14 to about 30.9 above the foot.
    t.scale = (float)(rand() % 122) * 0.04f + 4.0f;
    t.variant = rand() % 4;
    t.top = t.y + 3.5f * t.scale;
    // Each variant owns a quarter-wide atlas column inset by 0.01 on both sides; variant 2, for
    // example, samples u from 0.51 to 0.74.
    t.atlasU0 = (float)t.variant * 0.25f + 0.01f;
    t.atlasU1 = (float)t.variant * 0.25f + 0.24f;
    // The heading comes from the position alone, so the same spot always gets the same turn
    // whatever rand() returned.
    t.heading = x * z * 10.0f;
    t.alive = 1;
    t.solid = 1;
    t.column = column;
    t.row = row;
    MakeTreeMatrix(t.matrix, x, t.y, z, t.heading, 0.0f, 0.0f, t.scale);
    gTrees.push_back(t);
    // The pointer stays valid only until the next append reallocates gTrees.
    return &gTrees.back();
}

void ClearTrees()
{
    gTrees.clear();
    // gNearTrees holds pointers into gTrees, so it is emptied along with it.
    gNearTrees.clear();
}

// ---- helpers over the grid and the terrain ----

static const TerrainCell* TreeCell(const TreeInstance* tree)
{
    const VEK_TerrainData& t = gTerrain;
    // Returns null when no cells are loaded or the tree's column or row falls outside the terrain;
    // cells are indexed [column][row].
    if (!t.cells || tree->column < 0 || tree->row < 0 || tree->column >= t.columns || tree->row >= t.rows)
        return nullptr;
    return &t.cells[tree->column][tree->row];
}

// Calls f(tree) for every filed tree in the grid cells within range of (x, z).
template <typename F>
static void ForEachFiledTree(float x, float z, float range, F f)
{
    VEK_Grid* grid = gTreeGrid.grid;
    if (!grid)
        return;
    int32_t i0, j0, i1, j1;
    // The ranges are half-open: columns i0 to i1 - 1 and rows j0 to j1 - 1. f also receives the
    // grid cell, and dead trees are passed too, so callers check alive themselves.
    VEK_GetGridCellRange(grid, x, z, range, &i0, &j0, &i1, &j1);
    for (int32_t i = i0; i < i1; i++)
        for (int32_t j = j0; j < j1; j++) {
            VEK_GridCell* cell = VEK_GetGridCellUnchecked(grid, i, j);
            for (VEK_GridItem* item = cell ? cell->first : nullptr; item; item = item->next)
                if (item->payload)
                    f(cell, (TreeInstance*)item->payload);
        }
}

// ---- billboards ----

void BuildTreeBillboards(float camX, float camZ, const VEK_Frustum* frustum, std::vector<float>* positions,
                         std::vector<float>* texCoords)
{
    positions->clear();
    texCoords->clear();
    // With gTreeRange 100 the radius is 1000; UpdateTreesAt reuses this value, so it changes only
    // when the billboards are rebuilt.
    gTreeGrid.range = 10.0f * (float)gTreeRange;
    VEK_Grid* grid = gTreeGrid.grid;
    if (!grid)
        return;
    const float sizeX = VEK_GetGridCellSizeX(grid), sizeZ = VEK_GetGridCellSizeZ(grid);
    int32_t i0, j0, i1, j1;
    VEK_GetGridCellRange(grid, camX, camZ, gTreeGrid.range, &i0, &j0, &i1, &j1);
    struct Sheet {
        float distanceSquared;
        const TreeInstance* tree;
    };
    std::vector<Sheet> sheets;
    for (int32_t i = i0; i < i1; i++) {
        for (int32_t j = j0; j < j1; j++) {
            VEK_GridCell* cell = VEK_GetGridCellUnchecked(grid, i, j);
            if (!cell || !cell->first)
                continue;
            const float cx = cell->minX + 0.5f * sizeX, cz = cell->minZ + 0.5f * sizeZ;
            // A whole grid cell is dropped when a sphere twice its width, centred on the terrain
            // at the cell's middle, misses the frustum.
            if (!VEK_SphereInFrustum(frustum, VEK_Vec4(cx, GetTerrainHeight(cx, cz), cz), 2.0f * sizeX))
                continue;
            for (VEK_GridItem* item = cell->first; item; item = item->next) {
                const TreeInstance* tree = (const TreeInstance*)item->payload;
                if (!tree || !tree->alive)
                    continue;
                const TerrainCell* tc = TreeCell(tree);
                // Trees on terrain cells that are not visible make no sheet.
                if (!tc || !tc->visible)
                    continue;
                const float dx = tree->x - camX, dz = tree->z - camZ;
                // Squared x/z distance is enough for ordering and needs no square root.
                sheets.push_back({dx * dx + dz * dz, tree});
            }
        }
    }
    // Nearest first: the sheets are opaque where they draw, so a sheet behind
    // a nearer one fails the depth test before its pixels are shaded.
    std::sort(sheets.begin(), sheets.end(),
              [](const Sheet& a, const Sheet& b) { return a.distanceSquared < b.distanceSquared; });
    // Each tree becomes four vertices, two at the foot and two at the top, all at the trunk's x
    // and z; only height, angle and texture coordinates tell the corners apart.
    positions->reserve(sheets.size() * 16);
    texCoords->reserve(sheets.size() * 8);
    for (const Sheet& sheet : sheets) {
        const TreeInstance* tree = sheet.tree;
        // The programs expect the radian angle minus the number 180.
        const float a = FastAtan2(camX - tree->x, camZ - tree->z) - 180.0f;
        const float p[16] = {tree->x, tree->y,   tree->z, a, tree->x, tree->y,   tree->z, a,
                             tree->x, tree->top, tree->z, a, tree->x, tree->top, tree->z, a};
        // The second coordinate is scale + 1 at the foot and -scale at the top, so its magnitude
        // carries the size and its sign marks the end; u runs U1, U0, U0, U1 around the quad.
        const float t[8] = {tree->atlasU1, tree->scale + 1.0f, tree->atlasU0, tree->scale + 1.0f,
                            tree->atlasU0, -tree->scale,       tree->atlasU1, -tree->scale};
        positions->insert(positions->end(), p, p + 16);
        texCoords->insert(texCoords->end(), t, t + 8);
    }
}

void BuildTreeSheetSpheres(const std::vector<float>& positions, const std::vector<float>& texCoords,
                           std::vector<float>* spheres)
{
    spheres->clear();
    // Taking the smaller count means mismatched inputs never read past either vector.
    const size_t sheets = std::min(positions.size() / 16, texCoords.size() / 8);
    spheres->reserve(sheets * 4);
    for (size_t k = 0; k < sheets; ++k) {
        const float* p = &positions[k * 16];
        const float* t = &texCoords[k * 8];
        // The programs widen a sheet to 1.3 x its size each side of the
        // trunk, at any angle, from the foot (p[1]) to the top (p[9]).
        const float halfWidth = 1.3f * std::fabs(t[1] - 1.0f), halfHeight = 0.5f * std::fabs(p[9] - p[1]);
        const float centre[4] = {p[0], 0.5f * (p[1] + p[9]), p[2],
                                 std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight)};
        spheres->insert(spheres->end(), centre, centre + 4);
    }
}

bool TreeInHalfForest(float x, float z)
{
    uint32_t bx, bz;
    // memcpy reads the float bits without an aliasing cast; 0.0 and -0.0 have different bits and
    // so may land on different sides.
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&bz, &z, sizeof bz);
    // A mix of both coordinates' bits, so that rows and columns of a planted
    // grid do not fall out together.
    uint32_t h = bx * 0x9E3779B1u ^ (bz + 0x7F4A7C15u) * 0x85EBCA77u;
    // The xor-shift and multiply rounds fold the high bits down, so the lowest bit tested below
    // depends on both inputs.
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    // The result depends only on the coordinates, so it holds across frames and sort orders.
    return (h & 1u) == 0;
}

void CullTreeSheets(const VEK_Frustum& frustum, const float camera[3], float cutoff, const std::vector<float>& spheres,
                    std::vector<uint32_t>* indices, bool halfForest)
{
    indices->clear();
    // Sheet k owns vertices 4k to 4k + 3 in the billboard buffers, so the indices follow sphere
    // order.
    const size_t sheets = spheres.size() / 4;
    indices->reserve(sheets * 4);
    for (size_t k = 0; k < sheets; ++k) {
        const float* s = &spheres[k * 4];
        // The sphere's centre stands on the trunk: x and z are the tree's own.
        if (halfForest && !TreeInHalfForest(s[0], s[2]))
            continue;
        // The vertex program's own sums round differently: half a metre and
        // a percent of the sphere keep every drawn pixel.
        const float r = s[3] * 1.01f + 0.5f;
        if (!VEK_SphereInFrustum(&frustum, VEK_Vec4(s[0], s[1], s[2]), r))
            continue;
        const float dx = s[0] - camera[0], dy = s[1] - camera[1], dz = s[2] - camera[2];
        // Skips a sheet whose farthest point is still nearer than cutoff. With cutoff 160, a
        // sphere 140 away with r 9.31 reaches only 149.31 and is skipped.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) + r < cutoff)
            continue;
        const uint32_t first = (uint32_t)(k * 4);
        const uint32_t quad[4] = {first, first + 1, first + 2, first + 3};
        indices->insert(indices->end(), quad, quad + 4);
    }
}

// ---- near trees, bodies and fire ----

struct TreeUpdateState {
    // Game times of the last near and far fire-particle passes, and the update count since the
    // last body rebuild.
    uint32_t markA, markB;
    int32_t calls;
};
static TreeUpdateState sUpdate = {0, 0, 0};

void ResetTreeUpdateState()
{
    // After a reset, the first body rebuild comes on the seventh update.
    sUpdate = TreeUpdateState{0, 0, 0};
}

void ClearTreeBodies()
{
    // Destroying removes the object from the physics world before delete frees it.
    for (int32_t i = 0; i < gTreeBodyCount; i++) {
        VEK_DestroyPhysicObject(gTreeBodies[i]);
        delete gTreeBodies[i];
        gTreeBodies[i] = nullptr;
    }
    gTreeBodyCount = 0;
}

static void AddTreeBody(const TreeInstance* tree)
{
    // Uses the same slot rule as the draws: 6 + variant.
    VEK_Ms3d_model* model = GetTreeModel(6 + tree->variant);
    if (!model || !VEK_PHYSICS_WORLD)
        return;
    // h is the box's half height, twice the model's full y extent. Centring the box h above the
    // foot puts its bottom on the ground; the box is 0.5 wide and deep.
    const float h = 2.0f * (std::fabs(model->boundMin[1]) + std::fabs(model->boundMax[1]));
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m[12] = tree->x;
    m[13] = tree->y + h;
    m[14] = tree->z;
    VEK_PhysicObject* object =
        VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.25f, h, 0.25f)), 0.0f, m);
    if (!object || !object->body) {
        delete object;
        return;
    }
    object->body->setCollisionFlags(object->body->getCollisionFlags() | 0x400);
    if (VEK_BodyUserRecord* record = (VEK_BodyUserRecord*)object->body->getUserPointer())
        record->group = 0;
    // The caller checks gTreeBodyCount < TREE_BODY_LIMIT before calling.
    gTreeBodies[gTreeBodyCount++] = object;
}

void UpdateTreesAt(uint32_t now, float frameFactor, float camX, float camZ, const VEK_Frustum* frustum,
                   TreeBodyFocusFunc focus)
{
    bool flagA = false, flagB = false;
    // Unsigned differences stay correct across a wrap of the millisecond clock. With frameFactor
    // 1, near particles come at most every 10 ms and far ones every 200 ms.
    if ((float)(uint32_t)(now - sUpdate.markA) > 10.0f * frameFactor) {
        flagA = true;
        sUpdate.markA = now;
    }
    if ((uint32_t)(now - sUpdate.markB) > 200u) {
        flagB = true;
        sUpdate.markB = now;
    }
    bool bodyCall = false;
    float focusX = 0.0f, focusZ = 0.0f;
    bool haveFocus = false;
    // calls runs from 1 to 6, and the update that finds 6 is the body call, so after the first
    // cycle bodies are rebuilt on every sixth update.
    if (sUpdate.calls <= 5) {
        sUpdate.calls++;
    } else {
        sUpdate.calls = 1;
        bodyCall = true;
        // All bodies are dropped first and refilled below only if focus reports a position.
        ClearTreeBodies();
        haveFocus = focus && focus(&focusX, &focusZ);
    }

    gNearTrees.clear();
    const VEK_TerrainData& t = gTerrain;
    ForEachFiledTree(camX, camZ, gTreeGrid.range, [&](VEK_GridCell*, TreeInstance* tree) {
        if (!tree->alive)
            return;
        const TerrainCell* cell = TreeCell(tree);
        if (!cell || !cell->visible)
            return;
        // Particles are spawned for any alive tree in a visible burning cell, before the frustum
        // and distance tests below.
        if (cell->burning) {
            if (cell->distance < 250.0f) {
                if (flagA)
                    SpawnTreeFireParticle(true, tree->x, tree->y, tree->z);
            } else if (flagB) {
                SpawnTreeFireParticle(false, tree->x, tree->y, tree->z);
            }
        }
        // The test sphere sits at the terrain cell's corner at the cell's height, not at the tree,
        // with radius 30.
        const VEK_Vec4 centre((float)tree->column * t.cellSizeX, cell->height, (float)tree->row * t.cellSizeZ);
        // Written as !(distance < 220) so that a NaN distance also rejects the tree.
        if (!VEK_SphereInFrustum(frustum, centre, 30.0f) || !tree->solid || !(cell->distance < 220.0f))
            return;
        // Only near trees get cameraDistance refreshed; other trees keep an old value.
        tree->cameraDistance = Distance2D(tree->x, tree->z, camX, camZ);
        gNearTrees.push_back(tree);
        // A body needs a body call, a focus, a cell within 100, a free slot and the tree within 20
        // of the focus in x/z.
        if (bodyCall && haveFocus && cell->distance < 100.0f && gTreeBodyCount < TREE_BODY_LIMIT &&
            Distance2D(tree->x, tree->z, focusX, focusZ) < 20.0f)
            AddTreeBody(tree);
    });

    // Bounded by both the live count and the table size.
    for (int32_t i = 0; i < gFireSourceCount && i < FIRE_SOURCE_TABLE; i++) {
        const FireSource& f = gFireSources[i];
        if (!f.alive || f.column < 0 || f.row < 0 || f.column >= t.columns || f.row >= t.rows || !t.cells)
            continue;
        const TerrainCell& cell = t.cells[f.column][f.row];
        if (!cell.visible || !cell.burning)
            continue;
        if (cell.distance < 250.0f) {
            if (flagA)
                SpawnTreeFireParticle(true, f.x, f.y, f.z);
        } else if (flagB) {
            SpawnTreeFireParticle(false, f.x, f.y, f.z);
        }
    }
    // DrawNearTreeGroup relies on this order to rebind model buffers only once per variant.
    SortNearTrees();
}

void SortNearTrees()
{
    // The sort is stable, so trees of one variant keep the grid order they were found in.
    std::stable_sort(gNearTrees.begin(), gNearTrees.end(),
                     [](const TreeInstance* a, const TreeInstance* b) { return a->variant < b->variant; });
}
