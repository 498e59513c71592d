// The uniform x/z grid: cell layout, filing, ranges, the item pool and moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vek_grid.h"

namespace {

struct Thing {
    float x, z;
    uint8_t movable;
    int visits;
};

// The game's way: the object to add waits beside the grid, and the fill
// callback leaves the last slot of the pool empty.
Thing* gPending = nullptr;
int gFillCalls = 0;

void FillLikeTheGame(VEK_Grid* grid) {
    ++gFillCalls;
    if (grid->count < grid->capacity - 1) grid->items[grid->count].payload = gPending;
}

// A careless owner that fills whenever asked.
void FillAlways(VEK_Grid* grid) {
    ++gFillCalls;
    grid->items[grid->count].payload = gPending;
}

void Release(VEK_GridItem* item) { item->payload = nullptr; }
void Keep(VEK_GridItem*) {}
void Copy(VEK_GridItem* target, VEK_GridItem* source) { target->payload = source->payload; }
void AddFromArgument(VEK_GridItem* item, void* argument) { item->payload = argument; }

void Position(VEK_GridItem* item, float* x, float* z) {
    if (!item->payload) return;
    const Thing* t = static_cast<const Thing*>(item->payload);
    *x = t->x;
    *z = t->z;
}

void Visit(VEK_GridItem* item) { ++static_cast<Thing*>(item->payload)->visits; }
uint8_t Movable(VEK_GridItem* item) { return static_cast<Thing*>(item->payload)->movable; }

// A 10 x 10 grid of cells 10 wide from the origin, with room for `capacity`.
struct GridFixture : ::testing::Test {
    VEK_Grid grid;

    void Build(int capacity, VEK_GridFillFunc fill = FillLikeTheGame) {
        VEK_InitGrid(&grid, 0, 0, 90, 90, 10, 10);
        VEK_ClearGridItems(&grid);
        VEK_ReserveGridItems(&grid, capacity);
        VEK_SetGridFillCallback(&grid, fill);
        VEK_SetGridReleaseCallback(&grid, Release);
        VEK_SetGridCopyCallback(&grid, Copy);
        VEK_SetGridPositionCallback(&grid, Position);
        gFillCalls = 0;
    }

    VEK_GridItem* Add(Thing* t) {
        gPending = t;
        const int32_t before = grid.count;
        if (!VEK_AddGridItem(&grid)) return nullptr;
        return &grid.items[before];
    }

    // Items in a cell's list, stopping (and failing) on a loop.
    std::vector<VEK_GridItem*> List(int i, int j) {
        std::vector<VEK_GridItem*> out;
        for (VEK_GridItem* it = VEK_GetGridCell(&grid, i, j)->first; it; it = it->next) {
            out.push_back(it);
            if (out.size() > 1000) {
                ADD_FAILURE() << "cell list loops";
                break;
            }
        }
        return out;
    }

    int FiledTotal() {
        int n = 0;
        for (int i = 0; i < grid.countX; ++i)
            for (int j = 0; j < grid.countZ; ++j) n += int(List(i, j).size());
        return n;
    }
};

}  // namespace

TEST(GridLayout, CellCountsAndBounds) {
    struct Case {
        float ox, mx, size;
        int cells;
    } cases[] = {
        {0, 90, 10, 10},     // the maximum lies inside the last cell
        {0, 95, 10, 10},     //
        {0, 100, 10, 11},    //
        {0, 5, 10, 1},       //
        {-50, 50, 25, 5},    //
        {0, 23750, 1250, 20},  // the tree grid's way: max = width - cell width
    };
    for (const Case& c : cases) {
        VEK_Grid g;
        VEK_InitGrid(&g, c.ox, 0, c.mx, 9, c.size, 10);
        EXPECT_EQ(c.cells, g.countX) << c.mx;
        EXPECT_EQ(1, g.countZ);
    }

    VEK_Grid g;
    VEK_InitGrid(&g, -20, 5, 70, 95, 10, 10);
    ASSERT_EQ(10, g.countX);
    ASSERT_EQ(10, g.countZ);
    const VEK_GridCell* cell = VEK_GetGridCell(&g, 3, 4);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(&g, cell->grid);
    EXPECT_EQ(10.0f, cell->minX);
    EXPECT_EQ(20.0f, cell->maxX);
    EXPECT_EQ(45.0f, cell->minZ);
    EXPECT_EQ(55.0f, cell->maxZ);
    EXPECT_EQ(nullptr, cell->first);
    EXPECT_EQ(cell, VEK_GetGridCellUnchecked(&g, 3, 4));
    EXPECT_EQ(10.0f, VEK_GetGridCellSizeX(&g));
    EXPECT_EQ(nullptr, VEK_GetGridCell(&g, -1, 0));
    EXPECT_EQ(nullptr, VEK_GetGridCell(&g, 10, 0));
    EXPECT_EQ(nullptr, VEK_GetGridCell(&g, 0, 10));
    EXPECT_NE(nullptr, VEK_GetGridCell(&g, 9, 9));
}

TEST(GridLayout, CellAtTruncatesTowardZero) {
    VEK_Grid g;
    VEK_InitGrid(&g, 0, 0, 90, 90, 10, 10);
    struct Case {
        float x;
        int i;  // -1: no cell
    } cases[] = {{-5, 0}, {-9.9f, 0}, {-10, -1}, {-15, -1}, {0, 0}, {9.99f, 0}, {10, 1}, {99.9f, 9}, {100, -1},
                 {std::numeric_limits<float>::quiet_NaN(), -1}, {1e30f, -1}, {-1e30f, -1}};
    for (const Case& c : cases) {
        const VEK_GridCell* cell = VEK_GetGridCellAt(&g, c.x, 5);
        EXPECT_EQ(c.i < 0 ? nullptr : VEK_GetGridCell(&g, c.i, 0), cell) << c.x;
    }
}

// The range formula: i0 = trunc((x - r) / size), i1 = trunc((x + r) / size + 1),
// clamped to the grid. At x = 25 and radius 5 that is cells 2 and 3.
TEST(GridLayout, CellRange) {
    VEK_Grid g;
    VEK_InitGrid(&g, 0, 0, 90, 90, 10, 10);
    struct Case {
        float x, r;
        int i0, i1;
    } cases[] = {
        {25, 4, 2, 3},
        {25, 5, 2, 4},
        {25, 6, 1, 4},
        {0, 0, 0, 1},
        {95, 20, 7, 10},    // upper end lowered to the count
        {-50, 5, 0, -3},    // before the grid: empty
        {500, 5, 49, 10},   // beyond the grid: empty
        {50, 1e30f, 0, 10}, // a huge radius covers everything without overflow
    };
    for (const Case& c : cases) {
        int32_t i0, j0, i1, j1;
        VEK_GetGridCellRange(&g, c.x, 45, c.r, &i0, &j0, &i1, &j1);
        EXPECT_EQ(c.i0, i0) << c.x << " r " << c.r;
        EXPECT_EQ(c.i1, i1) << c.x << " r " << c.r;
    }
    int32_t i0, j0, i1, j1;
    VEK_GetGridCellRange(&g, 25, 71, 3, &i0, &j0, &i1, &j1);
    EXPECT_EQ(6, j0);
    EXPECT_EQ(8, j1);
}

// Cell sizes of zero or less, or a maximum before the origin, leave a grid of
// no cells: nothing is allocated, items lie outside, ranges are empty.
TEST(GridLayout, DegenerateSizesGiveNoCells) {
    struct Case {
        float mx, size;
    } cases[] = {{90, 0}, {90, -10}, {90, std::numeric_limits<float>::quiet_NaN()}, {-30, 10},
                 {1e30f, 1e-3f}};
    for (const Case& c : cases) {
        VEK_Grid g;
        VEK_InitGrid(&g, 0, 0, c.mx, 90, c.size, 10);
        EXPECT_EQ(0, g.countX * g.countZ);
        EXPECT_EQ(nullptr, g.cells);
        EXPECT_EQ(nullptr, VEK_GetGridCell(&g, 0, 0));
        EXPECT_EQ(nullptr, VEK_GetGridCellAt(&g, 5, 5));
        int32_t i0, j0, i1, j1;
        VEK_GetGridCellRange(&g, 5, 5, 100, &i0, &j0, &i1, &j1);
        EXPECT_TRUE(i0 >= i1 || j0 >= j1);
        VEK_VisitGridCells(&g, 5, 5, 100);
        VEK_UpdateGridCells(&g, 5, 5, 100);

        Thing t{5, 5, 1, 0};
        VEK_ReserveGridItems(&g, 3);
        VEK_SetGridFillCallback(&g, FillLikeTheGame);
        VEK_SetGridPositionCallback(&g, Position);
        gPending = &t;
        EXPECT_TRUE(VEK_AddGridItem(&g));
        EXPECT_EQ(1, VEK_GetGridItemCount(&g));
        EXPECT_EQ(nullptr, g.items[0].cell);
    }
}

TEST_F(GridFixture, FilingIncludingNegativePositions) {
    Build(10);
    Thing near{-5, 35, 0, 0}, outside{-15, 35, 0, 0}, inside{42, 35, 0, 0}, again{47, 31, 0, 0};
    VEK_GridItem* a = Add(&near);
    VEK_GridItem* b = Add(&outside);
    VEK_GridItem* c = Add(&inside);
    VEK_GridItem* d = Add(&again);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(4, VEK_GetGridItemCount(&grid));  // the one outside counts too

    EXPECT_EQ(VEK_GetGridCell(&grid, 0, 3), a->cell);
    EXPECT_EQ(nullptr, b->cell);
    EXPECT_EQ(VEK_GetGridCell(&grid, 4, 3), c->cell);
    EXPECT_EQ(0.0f, a->minX);
    EXPECT_EQ(10.0f, a->maxX);
    EXPECT_EQ(30.0f, a->minZ);
    EXPECT_EQ(40.0f, a->maxZ);

    // Newest first.
    const std::vector<VEK_GridItem*> list = List(4, 3);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(d, list[0]);
    EXPECT_EQ(c, list[1]);
    EXPECT_EQ(2, VEK_GetGridItemCount(VEK_GetGridCell(&grid, 4, 3)));
    EXPECT_EQ(0, VEK_GetGridItemCount(VEK_GetGridCell(&grid, 0, 0)));
}

// The game's fill leaves one slot of every pool empty: 9 of 10.
TEST_F(GridFixture, PoolWithTheGamesFillTakesOneLess) {
    Build(10);
    std::vector<Thing> things(12, Thing{15, 15, 0, 0});
    int added = 0;
    for (Thing& t : things) added += Add(&t) ? 1 : 0;
    EXPECT_EQ(9, added);
    EXPECT_EQ(9, VEK_GetGridItemCount(&grid));
    EXPECT_EQ(9, FiledTotal());
}

// A fill that does not watch the capacity is never asked for an item past the
// pool: the add fails instead.
TEST_F(GridFixture, FullPoolRefusesWithoutCallingTheFill) {
    Build(4, FillAlways);
    std::vector<Thing> things(6, Thing{15, 15, 0, 0});
    int added = 0;
    for (Thing& t : things) added += Add(&t) ? 1 : 0;
    EXPECT_EQ(4, added);
    EXPECT_EQ(4, gFillCalls);
    EXPECT_EQ(4, VEK_GetGridItemCount(&grid));

    // With no pool at all nothing is added either.
    VEK_ClearGridItems(&grid);
    EXPECT_FALSE(VEK_AddGridItem(&grid));
    EXPECT_EQ(4, gFillCalls);
}

TEST_F(GridFixture, RefusedFillAddsNothing) {
    Build(10);
    gPending = nullptr;
    EXPECT_FALSE(VEK_AddGridItem(&grid));
    EXPECT_EQ(0, VEK_GetGridItemCount(&grid));
}

TEST_F(GridFixture, RemoveUnlinksReleasedItems) {
    Build(10);
    Thing t1{15, 15, 0, 0}, t2{16, 16, 0, 0}, t3{17, 17, 0, 0}, far{-50, 5, 0, 0};
    VEK_GridItem* a = Add(&t1);
    VEK_GridItem* b = Add(&t2);
    VEK_GridItem* c = Add(&t3);
    VEK_GridItem* outside = Add(&far);
    ASSERT_EQ(4, grid.count);

    VEK_RemoveGridItem(&grid, b);  // from the middle of the list
    EXPECT_EQ(3, grid.count);
    EXPECT_EQ(nullptr, b->cell);
    EXPECT_EQ(nullptr, b->next);
    std::vector<VEK_GridItem*> list = List(1, 1);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(c, list[0]);
    EXPECT_EQ(a, list[1]);

    VEK_RemoveGridItem(&grid, c);  // the head
    EXPECT_EQ(2, grid.count);
    list = List(1, 1);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(a, list[0]);

    VEK_RemoveGridItem(&grid, outside);  // in no cell
    EXPECT_EQ(1, grid.count);

    // A release that keeps the object keeps the item filed.
    VEK_SetGridReleaseCallback(&grid, Keep);
    VEK_RemoveGridItem(&grid, a);
    EXPECT_EQ(1, grid.count);
    EXPECT_EQ(1u, List(1, 1).size());
}

TEST_F(GridFixture, ReplaceMovesTheSourceObjectIntoTheTarget) {
    Build(10);
    Thing t1{15, 15, 0, 0}, t2{55, 65, 0, 0}, t3{16, 16, 0, 0};
    VEK_GridItem* target = Add(&t1);
    VEK_GridItem* other = Add(&t3);
    VEK_GridItem* source = Add(&t2);
    ASSERT_EQ(3, grid.count);

    VEK_ReplaceGridItem(&grid, target, source);
    EXPECT_EQ(2, grid.count);
    EXPECT_EQ(&t2, target->payload);
    EXPECT_EQ(VEK_GetGridCell(&grid, 5, 6), target->cell);
    EXPECT_EQ(nullptr, source->cell);
    std::vector<VEK_GridItem*> list = List(5, 6);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(target, list[0]);
    list = List(1, 1);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(other, list[0]);

    // Nothing happens when either payload is null.
    VEK_GridItem empty;
    VEK_ReplaceGridItem(&grid, &empty, other);
    VEK_ReplaceGridItem(&grid, other, &empty);
    EXPECT_EQ(2, grid.count);
    EXPECT_EQ(&t3, other->payload);
}

// With a release that keeps the object (as the tree grid's does) the target
// is still filed when it is filed again; its cell list must not loop.
TEST_F(GridFixture, ReplaceWithAKeepingReleaseKeepsListsSound) {
    Build(10);
    VEK_SetGridReleaseCallback(&grid, Keep);
    Thing t1{15, 15, 0, 0}, t2{17, 17, 0, 0}, t3{18, 18, 0, 0};
    VEK_GridItem* target = Add(&t1);
    VEK_GridItem* middle = Add(&t3);
    VEK_GridItem* source = Add(&t2);
    VEK_ReplaceGridItem(&grid, target, source);
    const std::vector<VEK_GridItem*> list = List(1, 1);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(target, list[0]);
    EXPECT_EQ(middle, list[1]);
    EXPECT_EQ(&t2, target->payload);
}

TEST_F(GridFixture, AddGivenItem) {
    Build(10);
    Thing t{72, 8, 0, 0};
    VEK_GridItem item;
    EXPECT_FALSE(VEK_AddGivenGridItem(&grid, &item, &t));  // no add callback: payload stays null
    EXPECT_EQ(&grid, VEK_SetGridAddCallback(&grid, AddFromArgument));
    EXPECT_TRUE(VEK_AddGivenGridItem(&grid, &item, &t));
    EXPECT_EQ(1, grid.count);
    EXPECT_EQ(VEK_GetGridCell(&grid, 7, 0), item.cell);
    VEK_GridItem refused;
    EXPECT_FALSE(VEK_AddGivenGridItem(&grid, &refused, nullptr));
    EXPECT_EQ(1, grid.count);
    VEK_RemoveGridItem(&grid, &item);  // the caller's item leaves the list before it goes
    EXPECT_EQ(0, grid.count);
}

TEST_F(GridFixture, VisitWalksOnlyTheRange) {
    Build(10);
    Thing a{25, 25, 0, 0}, b{26, 24, 0, 0}, c{35, 25, 0, 0}, d{85, 85, 0, 0};
    for (Thing* t : {&a, &b, &c, &d}) {
        VEK_GridItem* item = Add(t);
        ASSERT_NE(nullptr, item);
        VEK_SetGridItemVisitCallback(item, Visit);
        VEK_SetGridItemVisitCallback(item, nullptr);  // ignored
    }
    VEK_VisitGridCells(&grid, 25, 25, 4);  // cell (2, 2) only
    EXPECT_EQ(1, a.visits);
    EXPECT_EQ(1, b.visits);
    EXPECT_EQ(0, c.visits);
    VEK_VisitGridCells(&grid, 25, 25, 6);  // cells 1..3
    EXPECT_EQ(2, a.visits);
    EXPECT_EQ(1, c.visits);
    EXPECT_EQ(0, d.visits);

    // Items without a visit callback are passed over.
    Thing e{27, 27, 0, 0};
    Add(&e);
    VEK_VisitGridCells(&grid, 25, 25, 4);
    EXPECT_EQ(3, a.visits);
    EXPECT_EQ(0, e.visits);
}

TEST_F(GridFixture, UpdateRefilesMovedItems) {
    Build(10);
    Thing stays{15, 15, 1, 0}, edge{15, 15, 1, 0}, goes{15, 15, 1, 0}, alsoGoes{15, 15, 1, 0}, pinned{15, 15, 0, 0},
        leaves{15, 15, 1, 0};
    std::vector<VEK_GridItem*> items;
    for (Thing* t : {&stays, &edge, &goes, &alsoGoes, &pinned, &leaves}) {
        items.push_back(Add(t));
        ASSERT_NE(nullptr, items.back());
        VEK_SetGridItemMovedCallback(items.back(), Movable);
    }
    stays.x = 12;
    edge.x = 20;  // on max x: inside
    edge.z = 10;  // on min z: inside
    goes.x = 45;
    alsoGoes.z = 75;
    pinned.x = 65;  // may not move
    leaves.x = -40;  // out of the grid

    VEK_UpdateGridCells(&grid, 15, 15, 1);
    EXPECT_EQ(VEK_GetGridCell(&grid, 1, 1), items[0]->cell);
    EXPECT_EQ(VEK_GetGridCell(&grid, 1, 1), items[1]->cell);
    EXPECT_EQ(VEK_GetGridCell(&grid, 4, 1), items[2]->cell);
    EXPECT_EQ(VEK_GetGridCell(&grid, 1, 7), items[3]->cell);
    EXPECT_EQ(VEK_GetGridCell(&grid, 1, 1), items[4]->cell);
    EXPECT_EQ(nullptr, items[5]->cell);
    EXPECT_EQ(40.0f, items[2]->minX);
    EXPECT_EQ(3u, List(1, 1).size());
    EXPECT_EQ(6, grid.count);
    EXPECT_EQ(5, FiledTotal());

    // Cells outside the range are not looked at.
    stays.x = 85;
    VEK_UpdateGridCells(&grid, 85, 85, 1);
    EXPECT_EQ(VEK_GetGridCell(&grid, 1, 1), items[0]->cell);
}

TEST_F(GridFixture, UnlinkOfAnItemNotInTheListKeepsIt) {
    Build(10);
    Thing t{15, 15, 0, 0};
    VEK_GridItem* filed = Add(&t);
    ASSERT_NE(nullptr, filed);
    VEK_GridItem stray;
    stray.cell = filed->cell;
    stray.next = filed;
    VEK_UnlinkGridItem(&stray);
    EXPECT_EQ(filed->cell, stray.cell);
    EXPECT_EQ(filed, stray.next);
    EXPECT_EQ(1u, List(1, 1).size());
}

// Clearing the pool empties the lists that named its items, and a freed grid
// has no cells left to read: nothing dangles (the sanitizer would see it).
TEST_F(GridFixture, ClearAndFreeLeaveNothingDangling) {
    Build(10);
    Thing t{15, 15, 0, 0};
    Add(&t);
    VEK_ClearGridItems(&grid);
    EXPECT_EQ(0, grid.count);
    EXPECT_EQ(0, grid.capacity);
    EXPECT_EQ(nullptr, grid.items);
    EXPECT_EQ(0, VEK_GetGridItemCount(VEK_GetGridCell(&grid, 1, 1)));
    VEK_VisitGridCells(&grid, 15, 15, 50);

    VEK_ReserveGridItems(&grid, 0);  // does nothing
    EXPECT_EQ(nullptr, grid.items);
    VEK_ReserveGridItems(&grid, 5);
    EXPECT_EQ(5, grid.capacity);
    Add(&t);
    VEK_ReserveGridItems(&grid, 3);  // a new pool replaces the old one
    EXPECT_EQ(3, grid.capacity);
    EXPECT_EQ(0, grid.count);
    EXPECT_EQ(0, VEK_GetGridItemCount(VEK_GetGridCell(&grid, 1, 1)));

    VEK_FreeGrid(&grid);
    EXPECT_EQ(nullptr, VEK_GetGridCell(&grid, 1, 1));
    EXPECT_EQ(nullptr, VEK_GetGridCellAt(&grid, 15, 15));
    Add(&t);  // files into no cell
    VEK_VisitGridCells(&grid, 15, 15, 50);

    // Set up again (twice), with nothing leaking.
    VEK_InitGrid(&grid, 0, 0, 40, 40, 10, 10);
    VEK_InitGrid(&grid, 0, 0, 90, 90, 10, 10);
    EXPECT_EQ(10, grid.countX);
    EXPECT_EQ(nullptr, grid.items);
}

TEST(GridCallbacks, SettersStoreAndItemSettersIgnoreNull) {
    VEK_Grid g;
    EXPECT_EQ(nullptr, g.fillCallback);
    EXPECT_EQ(nullptr, g.positionCallback);
    VEK_SetGridFillCallback(&g, FillLikeTheGame);
    VEK_SetGridFillCallback(&g, nullptr);  // the grid's setters store null too
    EXPECT_EQ(nullptr, g.fillCallback);
    VEK_SetGridReleaseCallback(&g, Release);
    VEK_SetGridCopyCallback(&g, Copy);
    EXPECT_EQ(Release, g.releaseCallback);
    EXPECT_EQ(Copy, g.copyCallback);

    VEK_GridItem item;
    EXPECT_EQ(nullptr, item.payload);
    VEK_SetGridItemMovedCallback(&item, Movable);
    VEK_SetGridItemMovedCallback(&item, nullptr);
    EXPECT_EQ(Movable, item.movedCallback);
}
