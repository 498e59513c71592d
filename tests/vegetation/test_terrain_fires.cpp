// Fire sources placed in terrain cells and at points, and the pass that
// clears trees under objects and near mission people.
#include <cmath>
#include <cstring>

#include "fire_dousing.h"
#include "physics_fixture.h"
#include "terrain_fires.h"
#include "trees.h"
#include "veg_fixture.h"

using namespace vegtest;

namespace {
// Adds nothing to TerrainTest; FiresWithWorld below builds on it to add a physics world.
class Fires : public TerrainTest {};
}  // namespace

TEST_F(Fires, FireLandsOnAWholeUnitPointOfItsCellAndMarksIt) {
    MakeTerrain(10, 10, 12);
    for (int i = 0; i < 40; i++) {
        // Cells repeat every ten fires (i = 7 and i = 17 both give column 7, row 1), so one cell
        // takes several fires, each in its own slot of gFireSources.
        const int c = i % 10, r = (i * 3) % 10;
        AddTerrainFire(c, r, 1);
        const FireSource& f = gFireSources[i];
        EXPECT_GE(f.x, c * 25.0f);
        EXPECT_LT(f.x, c * 25.0f + 25.0f);
        // The fire sits on a whole unit inside its 25-unit cell, not on an arbitrary float.
        EXPECT_EQ(f.x, std::floor(f.x));
        EXPECT_GE(f.z, r * 25.0f);
        EXPECT_LT(f.z, r * 25.0f + 25.0f);
        EXPECT_FLOAT_EQ(f.y, 12.0f - 0.2f);  // no world: the ground
        EXPECT_EQ(f.alive, 1);
        EXPECT_EQ(f.solid, 0);
        EXPECT_EQ(f.column, c);
        EXPECT_EQ(f.row, r);
        // Lighting a cell also marks it as holding a tree, even though no tree was appended.
        EXPECT_EQ(gTerrain.cells[c][r].hasTree, 1);
        EXPECT_EQ(gTerrain.cells[c][r].burning, 1);
    }
    EXPECT_EQ(gFireSourceCount, 40);
    EXPECT_EQ(gAnyCellBurning, 1);

    // A fire that does not burn puts out a burning cell and leaves the flag.
    AddTerrainFire(0, 0, 0);
    EXPECT_EQ(gTerrain.cells[0][0].burning, 0);
    EXPECT_EQ(gTerrain.cells[0][0].hasTree, 1);
    EXPECT_EQ(gAnyCellBurning, 1);
    // Cleared by hand to show that a fire that does not burn never sets the flag itself.
    gAnyCellBurning = 0;
    AddTerrainFire(5, 5, 0);
    EXPECT_EQ(gAnyCellBurning, 0);
}

TEST_F(Fires, CellsOutsideTheGridAndAFullTableChangeNothing) {
    MakeTerrain(8, 6, 12);
    // The extremes of int are refused like -1 and the first index past each side.
    const int bad[][2] = {{-1, 0}, {0, -1}, {8, 0}, {0, 6}, {2147483647, 0}, {0, -2147483647 - 1}};
    for (const auto& b : bad) {
        AddTerrainFire(b[0], b[1], 1);
        EXPECT_EQ(gFireSourceCount, 0) << b[0] << "," << b[1];
    }
    // The grid spans 8 × 25 = 200 by 6 × 25 = 150, so x = 200 and z = 150 fall just outside, as do
    // NaN and 1e30.
    const float badPoints[][2] = {{-1, 10}, {10, -0.5f}, {200, 10}, {10, 150}, {NAN, 10}, {1e30f, 10}};
    for (const auto& p : badPoints) {
        IgniteTerrainAt(p[0], p[1]);
        EXPECT_EQ(gFireSourceCount, 0) << p[0] << "," << p[1];
    }
    EXPECT_EQ(gAnyCellBurning, 0);

    // Unlit fires still take slots; 99 of them fill the table.
    for (int i = 0; i < 99; i++) AddTerrainFire(1, 1, 0);
    EXPECT_EQ(gFireSourceCount, 99);
    // Slot 99 is the first unused one; comparing its bytes afterwards shows the refused calls
    // wrote nothing past the end.
    FireSource last = gFireSources[99];
    AddTerrainFire(3, 3, 1);
    IgniteTerrainAt(80, 80);
    EXPECT_EQ(gFireSourceCount, 99);
    EXPECT_EQ(std::memcmp(&last, &gFireSources[99], sizeof last), 0);
    // A fire refused for a full table leaves its cell unmarked as well.
    EXPECT_EQ(gTerrain.cells[3][3].hasTree, 0);
    EXPECT_EQ(gTerrain.cells[3][3].burning, 0);
    EXPECT_EQ(gAnyCellBurning, 0);
}

TEST_F(Fires, CellsNarrowerThanOneUnitTakeTheirCorner) {
    gTerrain.Clear();
    // Cell (3, 2) spans x 1.5 to 2.0 and z 1.0 to 1.5, which holds no whole unit, so the fire
    // falls back to the corner (1.5, 1.0).
    ASSERT_TRUE(gTerrain.Create(2.0f, 1.5f, 4, 3));  // cells 0.5 wide
    AddTerrainFire(3, 2, 1);
    ASSERT_EQ(gFireSourceCount, 1);
    EXPECT_FLOAT_EQ(gFireSources[0].x, 1.5f);
    EXPECT_FLOAT_EQ(gFireSources[0].z, 1.0f);
    EXPECT_EQ(gTerrain.cells[3][2].burning, 1);
}

TEST_F(Fires, IgnitedPointBurnsExactlyThere) {
    MakeTerrain(10, 10, 12);
    // 60.5 / 25 = 2.42 gives column 2 and 249.9 / 25 = 9.996 gives row 9, while the point itself
    // is kept unrounded.
    IgniteTerrainAt(60.5f, 249.9f);
    ASSERT_EQ(gFireSourceCount, 1);
    EXPECT_EQ(gFireSources[0].x, 60.5f);
    EXPECT_EQ(gFireSources[0].z, 249.9f);
    EXPECT_EQ(gFireSources[0].column, 2);
    EXPECT_EQ(gFireSources[0].row, 9);
    EXPECT_EQ(gTerrain.cells[2][9].burning, 1);
    EXPECT_EQ(gTerrain.cells[2][9].hasTree, 1);
    EXPECT_EQ(gAnyCellBurning, 1);
}

namespace {
class FiresWithWorld : public Fires {
protected:
    void SetUp() override {
        Fires::SetUp();
        ASSERT_TRUE(CreatePhysicsWorld());
        MakeTerrain(20, 20, 12);
    }
    void TearDown() override {
        // The boxes are deleted before the world they were added to is destroyed.
        for (VEK_PhysicObject* o : bodies_) delete o;
        VEK_DestroyPhysicsWorld();
        Fires::TearDown();
    }
    // A box over the square from (x0, z0) to (x1, z1) with its top at top.
    btRigidBody* Roof(float x0, float z0, float x1, float z1, float top) {
        // Half widths and centre come from the corners: Roof(95, 95, 130, 130, 30) gives half
        // widths 17.5 about (112.5, 112.5).
        bodies_.push_back(phystest::GroundBox((x1 - x0) / 2, 1, (z1 - z0) / 2, (x0 + x1) / 2, top, (z0 + z1) / 2, 0));
        return bodies_.back()->body;
    }
    std::vector<VEK_PhysicObject*> bodies_;
};
}  // namespace

TEST_F(FiresWithWorld, FireUnderARoofLiesOnItsTop) {
    // Cell (4, 4) spans 100 to 125, wholly under this roof, so the fire is placed on its top
    // rather than on the ground.
    Roof(95, 95, 130, 130, 30);
    AddTerrainFire(4, 4, 1);
    ASSERT_EQ(gFireSourceCount, 1);
    EXPECT_NEAR(gFireSources[0].y, 30.0f, 1e-3);
    // A point outside the roof still gets the ground height 12 less 0.2.
    IgniteTerrainAt(10, 10);
    EXPECT_FLOAT_EQ(gFireSources[1].y, 11.8f);
}

TEST_F(FiresWithWorld, ClearingRemovesSolidTreesUnderObjectsOrNearPeople) {
    btRigidBody* ground = Roof(0, 0, 500, 500, 0);  // the level's ground body
    Roof(200, 200, 260, 260, 40);                   // a house
    TreeInstance* underHouse = AppendTree(210, 10, 210, 8, 8);
    TreeInstance* besideIt = AppendTree(215, 10, 205, 8, 8);  // same cell, also under the house
    TreeInstance* ghost = AppendTree(230, 10, 230, 9, 9);
    ghost->solid = 0;
    TreeInstance* open = AppendTree(100, 10, 100, 4, 4);
    TreeInstance* nearPerson = AppendTree(300, 10, 300, 12, 12);
    TreeInstance* personAt20 = AppendTree(400, 10, 400, 16, 16);
    TreeInstance* ghostNearPerson = AppendTree(300, 10, 310, 12, 12);
    ghostNearPerson->solid = 0;
    TreeInstance* dead = AppendTree(100, 10, 120, 4, 4);
    dead->alive = 0;
    for (const TreeInstance& t : gTrees) gTerrain.cells[t.column][t.row].hasTree = 1;
    gTerrain.cells[8][8].hasTree = 1;

    // Two people as x, y, z triples; the first stands 19.9 from nearPerson at (300, 300) and 9.9
    // from ghostNearPerson.
    const float people[] = {300, 10, 319.9f, 400, 10, 420};
    ClearBlockedTreesWith(ground, people, 2);
    EXPECT_EQ(underHouse->alive, 0);
    EXPECT_EQ(besideIt->alive, 0);
    EXPECT_EQ(gTerrain.cells[8][8].hasTree, 0);
    EXPECT_EQ(ghost->alive, 1);
    EXPECT_EQ(gTerrain.cells[9][9].hasTree, 1);
    EXPECT_EQ(open->alive, 1);
    EXPECT_EQ(nearPerson->alive, 0);  // 19.9 away
    // Exactly 20 away survives, so only distances strictly below 20 clear a tree.
    EXPECT_EQ(personAt20->alive, 1);  // exactly 20 away
    // A tree that is not solid stays whatever its distance.
    EXPECT_EQ(ghostNearPerson->alive, 1);
    EXPECT_EQ(dead->alive, 0);
    EXPECT_EQ(gTerrain.cells[16][16].hasTree, 1);
}

TEST_F(FiresWithWorld, WithoutTheTerrainBodyGroundBodiesCountAsGround) {
    // Flag 0x800 marks this body as ground.
    Roof(0, 0, 500, 500, 0)->setCollisionFlags(0x800);
    btRigidBody* shed = Roof(100, 100, 140, 140, 8);
    TreeInstance* open = AppendTree(50, 10, 50, 2, 2);
    TreeInstance* underShed = AppendTree(120, 10, 120, 4, 4);
    // With no terrain body given, the flagged body is ground and the unflagged shed is an object
    // over underShed.
    ClearBlockedTreesWith(nullptr, nullptr, 0);
    EXPECT_EQ(open->alive, 1);
    EXPECT_EQ(underShed->alive, 0);
    // The same ground given as the terrain body, and a shed marked as ground
    // that is not the terrain body: an object.
    underShed->alive = 1;
    shed->setCollisionFlags(0x800);
    ClearBlockedTreesWith(nullptr, nullptr, 0);
    EXPECT_EQ(underShed->alive, 1);
    btRigidBody* ground = Roof(600, 600, 700, 700, 0);
    // Once a terrain body is given, the bodies flagged 0x800 count as objects, so the big ground
    // box now clears open too.
    ClearBlockedTreesWith(ground, nullptr, 0);
    EXPECT_EQ(open->alive, 0);
    EXPECT_EQ(underShed->alive, 0);
}
