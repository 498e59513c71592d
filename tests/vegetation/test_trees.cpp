// The tree list, its filing in the grid, the billboard vertices and the near
// list with its bodies, over a small terrain grid.
#include <cmath>
#include <set>
#include <vector>

#include "camera_state.h"
#include "fire_dousing.h"
#include "physics_fixture.h"
#include "settings.h"
#include "terrain_fires.h"
#include "trees.h"
#include "veg_fixture.h"
#include "vek_grid.h"
#include "vek_model.h"

using namespace vegtest;

namespace {

class Trees : public TerrainTest {};

// A tree with a fixed scale and variant (AppendTree draws them).
TreeInstance* PlaceTree(float x, float z, int variant, float y = 10.0f)
{
    TreeInstance* t = AppendTree(x, y, z, (int)(x / 25.0f), (int)(z / 25.0f));
    t->variant = variant;
    return t;
}

// Un-transposes the stored matrix and applies it to a point.
void ApplyTreeMatrix(const float* stored, const float p[3], float out[3])
{
    for (int r = 0; r < 3; r++)
        out[r] = stored[4 * r + 0] * p[0] + stored[4 * r + 1] * p[1] + stored[4 * r + 2] * p[2] + stored[4 * r + 3];
}

}  // namespace

TEST_F(Trees, MatrixIsTransposedAndTurnsScalesThenMoves) {
    float m[16];
    MakeTreeMatrix(m, 100, 20, 300, 90, 0, 0, 2);
    // The translation sits in the last column of the rows once transposed.
    EXPECT_FLOAT_EQ(m[3], 100);
    EXPECT_FLOAT_EQ(m[7], 20);
    EXPECT_FLOAT_EQ(m[11], 300);
    EXPECT_FLOAT_EQ(m[12], 0);
    EXPECT_FLOAT_EQ(m[15], 1);
    // A quarter turn about y takes +z to +x; then scale 2, then the move.
    const float p[3] = {0, 1, 1};
    float out[3];
    ApplyTreeMatrix(m, p, out);
    EXPECT_NEAR(out[0], 102, 1e-4);
    EXPECT_NEAR(out[1], 22, 1e-4);
    EXPECT_NEAR(out[2], 300, 1e-4);

    float back[16];
    for (int i = 0; i < 16; i++) back[i] = m[i];
    TransposeMatrixInPlace(back);
    TransposeMatrixInPlace(back);
    for (int i = 0; i < 16; i++) EXPECT_EQ(back[i], m[i]);
}

TEST_F(Trees, AppendedTreeDerivesItsFieldsFromScaleAndVariant) {
    MakeTerrain(10, 10, 20);
    std::set<int> variants;
    for (int i = 0; i < 200; i++) {
        const TreeInstance* t = AppendTree(30.0f + i, 15.0f, 40.0f, 1, 1);
        EXPECT_GE(t->scale, 4.0f);
        EXPECT_LE(t->scale, 8.8401f);
        EXPECT_NEAR(t->scale, 4.0f + 0.04f * std::round((t->scale - 4.0f) / 0.04f), 1e-4);
        EXPECT_FLOAT_EQ(t->top, 15.0f + 3.5f * t->scale);
        EXPECT_FLOAT_EQ(t->atlasU0, t->variant * 0.25f + 0.01f);
        EXPECT_FLOAT_EQ(t->atlasU1, t->variant * 0.25f + 0.24f);
        EXPECT_FLOAT_EQ(t->heading, t->x * 40.0f * 10.0f);
        EXPECT_EQ(t->alive, 1);
        EXPECT_EQ(t->solid, 1);
        variants.insert(t->variant);
    }
    EXPECT_EQ(variants, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(Trees, GridHasExactlyItsCellsAndFilesEveryAliveTree) {
    // 20 columns over 4000: cells 200 wide, the last one starting at 3800.
    gTreeGrid.columns = gTreeGrid.rows = 20;
    RebuildTreeGrid(&gTreeGrid, 4000, 2000, 10);
    ASSERT_NE(gTreeGrid.grid, nullptr);
    EXPECT_EQ(gTreeGrid.grid->countX, 20);
    EXPECT_EQ(gTreeGrid.grid->countZ, 20);
    EXPECT_FLOAT_EQ(VEK_GetGridCellSizeX(gTreeGrid.grid), 200);
    EXPECT_FLOAT_EQ(VEK_GetGridCellSizeZ(gTreeGrid.grid), 100);
    EXPECT_FLOAT_EQ(VEK_GetGridCell(gTreeGrid.grid, 19, 0)->minX, 3800);
    EXPECT_EQ(VEK_GetGridCell(gTreeGrid.grid, 20, 0), nullptr);

    // Over the 40 x 40 terrain (1000 x 1000): cells of 50.
    MakeTerrain(40, 40, 20);
    TreeInstance* a = PlaceTree(10, 10, 0);
    PlaceTree(20, 30, 1);
    PlaceTree(990, 990, 2);
    PlaceTree(510, 260, 3)->alive = 0;
    BuildTreeGridForTerrain();
    VEK_Grid* g = gTreeGrid.grid;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->capacity, 5);
    EXPECT_EQ(VEK_GetGridItemCount(g), 3);
    // Newest first in a cell; every filed tree carries its cell's corner.
    VEK_GridCell* first = VEK_GetGridCell(g, 0, 0);
    ASSERT_EQ(VEK_GetGridItemCount(first), 2);
    EXPECT_EQ(first->first->payload, &gTrees[1]);
    EXPECT_EQ(first->first->next->payload, a);
    VEK_GridCell* last = VEK_GetGridCell(g, 19, 19);
    ASSERT_EQ(VEK_GetGridItemCount(last), 1);
    EXPECT_EQ(last->first->payload, &gTrees[2]);
    EXPECT_FLOAT_EQ(last->first->minX, 950);
    EXPECT_EQ(VEK_GetGridItemCount(VEK_GetGridCell(g, 10, 5)), 0);  // the dead tree is not filed

    // Rebuilding replaces the grid; a block without columns gets none.
    BuildTreeGridForTerrain();
    EXPECT_EQ(VEK_GetGridItemCount(gTreeGrid.grid), 3);
    gTreeGrid.columns = 0;
    RebuildTreeGrid(&gTreeGrid, 1000, 1000, 5);
    EXPECT_EQ(gTreeGrid.grid, nullptr);
    FillTreeGrid();
    std::vector<float> pos, tex;
    VEK_Frustum open = OpenFrustum();
    BuildTreeBillboards(10, 10, &open, &pos, &tex);
    EXPECT_TRUE(pos.empty());
}

TEST_F(Trees, ItemCallbacksStoreCopyAndLocateTrees) {
    MakeTerrain(10, 10, 20);
    TreeInstance* t = PlaceTree(33, 44, 0);
    VEK_GridItem a, b;
    float x = -1, z = -2;
    GetTreeGridItemPosition(&a, &x, &z);  // no tree: unchanged
    EXPECT_EQ(x, -1);
    EXPECT_EQ(z, -2);
    a.payload = t;
    GetTreeGridItemPosition(&a, &x, &z);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(z, 44);
    CopyTreeGridItem(&b, &a);
    EXPECT_EQ(b.payload, t);
    ReleaseTreeGridItem(&b);
    EXPECT_EQ(b.payload, t);

    // The fill refuses the last slot of the pool: capacity is count + 1.
    VEK_Grid grid;
    VEK_ReserveGridItems(&grid, 2);
    gTreeGrid.pending = t;
    FillTreeGridItem(&grid);
    EXPECT_EQ(grid.items[0].payload, t);
    grid.count = 1;
    FillTreeGridItem(&grid);
    EXPECT_EQ(grid.items[1].payload, nullptr);
    gTreeGrid.pending = nullptr;
}

TEST_F(Trees, BillboardsCarryTheTreesOfVisibleCellsOnly) {
    MakeTerrain(40, 40, 20);
    VEK_Frustum open = OpenFrustum();
    std::vector<float> pos, tex;

    BuildTreeBillboards(500, 500, &open, &pos, &tex);  // no grid yet, no trees
    EXPECT_TRUE(pos.empty());
    EXPECT_EQ(gTreeGrid.range, 10.0f * gTreeRange);

    TreeInstance* t = PlaceTree(110, 60, 2);
    PlaceTree(260, 60, 1);
    PlaceTree(400, 400, 0)->alive = 0;
    BuildTreeGridForTerrain();
    gTerrain.cells[10][2].visible = 0;  // the second tree's terrain cell

    BuildTreeBillboards(110, 160, &open, &pos, &tex);
    ASSERT_EQ(pos.size(), 16u);
    ASSERT_EQ(tex.size(), 8u);
    // Foot twice, top twice; the angle is the radian heading minus 180.
    const float a = pos[3];
    EXPECT_NEAR(a + 180.0f, 0.0f, 0.01f);  // camera straight along +z
    const float expect[16] = {110, t->y, 60, a, 110, t->y, 60, a, 110, t->top, 60, a, 110, t->top, 60, a};
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(pos[i], expect[i]) << i;
    const float uv[8] = {t->atlasU1, t->scale + 1, t->atlasU0, t->scale + 1, t->atlasU0, -t->scale, t->atlasU1,
                         -t->scale};
    for (int i = 0; i < 8; i++) EXPECT_FLOAT_EQ(tex[i], uv[i]) << i;

    // A grid cell outside the frustum gives nothing.
    VEK_Frustum closed = ClosedFrustum();
    BuildTreeBillboards(110, 160, &closed, &pos, &tex);
    EXPECT_TRUE(pos.empty());
}

// Sheets come nearest first, whatever cells the trees stand in, so that a
// sheet behind a nearer one fails the depth test before it is shaded.
TEST_F(Trees, BillboardsComeNearestFirst) {
    MakeTerrain(40, 40, 20);
    VEK_Frustum open = OpenFrustum();
    const float xs[] = {130, 700, 260, 420};  // distances from x = 780: 650, 80, 520, 360
    for (float x : xs) PlaceTree(x, 300, 0);
    BuildTreeGridForTerrain();
    std::vector<float> pos, tex;
    BuildTreeBillboards(780, 300, &open, &pos, &tex);  // the grid's own order runs the other way
    ASSERT_EQ(pos.size(), 4u * 16u);
    const float nearestFirst[] = {700, 420, 260, 130};
    for (int i = 0; i < 4; i++) {
        for (int corner = 0; corner < 4; corner++) EXPECT_FLOAT_EQ(pos[i * 16 + corner * 4], nearestFirst[i]) << i;
    }
}

// The far cascades' thinner forest keeps the same trees whatever order the
// sheets were sorted into (the camera moves, the order changes), about half
// of a planted grid, and some of every row and column of it.
TEST_F(Trees, HalfForestKeepsTheSameTreesInAnyOrder) {
    MakeTerrain(40, 40, 20);
    const int kSide = 30;
    for (int i = 0; i < kSide; i++)
        for (int j = 0; j < kSide; j++) PlaceTree(20.0f + 30.0f * i, 15.0f + 30.0f * j, (i + j) % 4);
    BuildTreeGridForTerrain();
    VEK_Frustum open = OpenFrustum();
    const float far[3] = {-5000, 0, -5000};
    auto keptTrees = [&](float camX, float camZ, bool half) {
        std::vector<float> pos, tex, spheres;
        BuildTreeBillboards(camX, camZ, &open, &pos, &tex);
        BuildTreeSheetSpheres(pos, tex, &spheres);
        std::vector<uint32_t> indices;
        CullTreeSheets(open, far, 0.0f, spheres, &indices, half);
        EXPECT_EQ(indices.size() % 4, 0u);
        std::set<std::pair<float, float>> kept;
        for (size_t k = 0; k < indices.size(); k += 4) {
            EXPECT_EQ(indices[k] % 4, 0u);
            kept.insert({pos[indices[k] * 4], pos[indices[k] * 4 + 2]});
        }
        return kept;
    };
    ASSERT_EQ(keptTrees(450, 450, false).size(), (size_t)(kSide * kSide));
    const std::set<std::pair<float, float>> half = keptTrees(450, 450, true);
    // Cameras on every side: each sorts the sheets differently.
    const float cameras[][2] = {{0, 0}, {900, 50}, {120, 880}, {700, 700}};
    for (const auto& c : cameras) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(keptTrees(c[0], c[1], true), half);
    }
    EXPECT_GT(half.size(), (size_t)(kSide * kSide * 2 / 5));
    EXPECT_LT(half.size(), (size_t)(kSide * kSide * 3 / 5));
    for (int line = 0; line < kSide; line++) {
        int inColumn = 0, inRow = 0;
        for (const auto& t : half) {
            inColumn += t.first == 20.0f + 30.0f * line;
            inRow += t.second == 15.0f + 30.0f * line;
        }
        EXPECT_GT(inColumn, kSide / 6) << "column " << line;
        EXPECT_LT(inColumn, kSide - kSide / 6) << "column " << line;
        EXPECT_GT(inRow, kSide / 6) << "row " << line;
        EXPECT_LT(inRow, kSide - kSide / 6) << "row " << line;
    }
}

namespace {

class NearTrees : public Trees {
protected:
    void SetUp() override {
        Trees::SetUp();
        ASSERT_TRUE(CreatePhysicsWorld());
        MakeTerrain(40, 40, 20);
        // A small tree model for every variant: its bounds give the body height.
        VEK_AllocateModel(&model_, 3, 1, 2, 2, 0);
        model_.boundMin[1] = -1.0f;
        model_.boundMax[1] = 2.0f;
        for (int s = 6; s <= 9; s++) SetTreeModel(s, &model_);
    }
    void TearDown() override {
        for (int s = 6; s <= 9; s++) SetTreeModel(s, nullptr);
        ClearTreeBodies();
        VEK_DestroyPhysicsWorld();
        Trees::TearDown();
    }
    static bool Focus(float* x, float* z) {
        *x = focusX;
        *z = focusZ;
        return true;
    }
    // n updates 1 s apart, returning the body count after the last.
    void Update(int n, float camX = 500, float camZ = 500) {
        for (int i = 0; i < n; i++) {
            now_ += 1000;
            UpdateTreesAt(now_, 1.0f, camX, camZ, &frustum_, Focus);
        }
    }
    static float focusX, focusZ;
    VEK_Ms3d_model model_;
    VEK_Frustum frustum_ = OpenFrustum();
    uint32_t now_ = 0;
};
float NearTrees::focusX = 500, NearTrees::focusZ = 500;

}  // namespace

TEST_F(NearTrees, NearListTakesSolidTreesOfNearVisibleCellsSortedByVariant) {
    PlaceTree(500, 500, 3);
    PlaceTree(505, 500, 0);
    PlaceTree(510, 500, 2)->solid = 0;
    PlaceTree(515, 500, 1);
    PlaceTree(600, 500, 0);  // its cell is 220 away
    PlaceTree(700, 500, 0);  // its cell is not visible
    BuildTreeGridForTerrain();
    gTerrain.cells[24][20].distance = 220.0f;
    gTerrain.cells[24][20].visible = 1;
    gTerrain.cells[28][20].visible = 0;

    Update(1);
    ASSERT_EQ(gNearTrees.size(), 3u);
    EXPECT_EQ(gNearTrees[0]->variant, 0);
    EXPECT_EQ(gNearTrees[1]->variant, 1);
    EXPECT_EQ(gNearTrees[2]->variant, 3);
    EXPECT_FLOAT_EQ(gNearTrees[0]->x, 505);
    EXPECT_NEAR(gNearTrees[0]->cameraDistance, 5.0f, 0.01f);
    EXPECT_NEAR(gNearTrees[1]->cameraDistance, 15.0f, 0.01f);
    EXPECT_NEAR(gNearTrees[2]->cameraDistance, 0.0f, 0.01f);

    // Removing a tree takes it off at the next update.
    gTrees[0].alive = 0;
    Update(1, 490, 500);
    EXPECT_EQ(gNearTrees.size(), 2u);

    // No trees at all: an empty list.
    ClearTrees();
    BuildTreeGridForTerrain();
    Update(1);
    EXPECT_TRUE(gNearTrees.empty());
}

TEST_F(NearTrees, BodiesAreMadeEverySixthUpdateWithinTwentyOfTheFocus) {
    PlaceTree(500, 519.9f, 0);  // inside
    PlaceTree(520, 500, 0);     // exactly 20 away: none
    PlaceTree(500, 500, 0)->solid = 0;
    BuildTreeGridForTerrain();

    Update(6);
    EXPECT_EQ(gTreeBodyCount, 0);
    Update(1);  // the seventh call is the first body call
    ASSERT_EQ(gTreeBodyCount, 1);
    btRigidBody* body = gTreeBodies[0]->body;
    EXPECT_TRUE(body->getCollisionFlags() & 0x400);
    EXPECT_EQ(((VEK_BodyUserRecord*)body->getUserPointer())->group, 0u);
    // A box 0.25 wide of half height h = 2 (|min y| + |max y|), standing on the foot.
    const btVector3 at = body->getWorldTransform().getOrigin();
    EXPECT_FLOAT_EQ(at.y(), 10.0f + 6.0f);
    EXPECT_FLOAT_EQ(at.z(), 519.9f);
    // Kept until the next body call, six updates later.
    Update(5);
    EXPECT_EQ(gTreeBodyCount, 1);
    focusX = 900;
    Update(1);
    EXPECT_EQ(gTreeBodyCount, 0);
    focusX = 500;
}

TEST_F(NearTrees, AtMostNinetyNineBodies) {
    for (int i = 0; i < 120; i++) PlaceTree(495.0f + (i % 11), 495.0f + (i / 11), 0);
    BuildTreeGridForTerrain();
    Update(7);
    EXPECT_EQ(gTreeBodyCount, TREE_BODY_LIMIT);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), TREE_BODY_LIMIT);
}

