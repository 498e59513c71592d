/*
 * Runs each aircraft test against the global gAircraft inside the physics world of
 * phystest::WorldTest. SetUp first sets up the world, then clears the aircraft record, the terrain
 * and the start point. It points the add-on folder list at the test's temporary directory and
 * writes the two box models there. Load writes the ini files into that folder and loads aircraft 0
 * from it. TearDown releases the aircraft before the world is torn down.
 */
#include "aircraft_fixture.h"

#include <new>

#include "loading_screen.h"
#include "map_description.h"
#include "terrain_grid.h"
#include "vehicles_fixture.h"

namespace aircrafttest {

void ResetAircraftRecord()
{
    // ReleaseAircraft gives back what the record owns. The destructor and placement new then
    // rebuild it in place, so every field takes its default value.
    ReleaseAircraft(&gAircraft);
    gAircraft.~Aircraft();
    new (&gAircraft) Aircraft();
}

void AircraftTest::SetUp()
{
    phystest::WorldTest::SetUp();
    ResetAircraftRecord();
    gTerrain.Clear();
    gMapHeliStart[0] = 10.0f;
    gMapHeliStart[1] = 20.0f;
    gMapHeliStart[2] = 0.0f;
    // Entry 0 of this list is the test directory, and gAircraftIndex 0 selects it, so LoadAircraft
    // reads the plane.ini that Load writes.
    gAddonFolders = {dir.path() + "/"};
    gAircraftIndex = 0;
    // The part joints sit along the box's length; the doors at its sides.
    ASSERT_TRUE(vehiclestest::WriteJointBox(MainModel(), 1.0f,
                                            {{"#door0", "1.5", {0, 0, -1}},
                                             {"#door1", "", {0, 0, 1}},
                                             {"p0", "", {1, 0, 0}},
                                             {"p1", "", {-1, 0.5f, 0}},
                                             {"p2", "", {-1, 0, 0}},
                                             {"p3", "", {-1, -1, 0}}}));
    ASSERT_TRUE(vehiclestest::WriteJointBox(PartModel(), 0.25f));
}

void AircraftTest::TearDown()
{
    ResetAircraftRecord();
    gAddonFolders.clear();
    phystest::WorldTest::TearDown();
}

void AircraftTest::Load(const std::string& ini, const std::string& phy)
{
    ASSERT_TRUE(vehiclestest::WriteText(dir.file("plane.ini"), ini));
    // plane_phy.ini is written only when a phy text is given.
    if (!phy.empty())
        ASSERT_TRUE(vehiclestest::WriteText(dir.file("plane_phy.ini"), phy));
    LoadAircraft(0);
}

std::string AircraftTest::Flyable() const
{
    // Parts 0 to 3 hang on joints p0 to p3 of the main box. Only part 3 has a #part_joint (parent
    // -1, mass 5), so it alone gets a body and a hinge.
    return "#mass 100\n#speed_max 40\n#model " + MainModel() + "\n#max_part 4\n#part_model 0 " + PartModel() +
           " p0\n#part_model 1 " + PartModel() + " p1\n#part_model 2 " + PartModel() + " p2\n#part_model 3 " +
           PartModel() + " p3\n#part_pivot 1 1 30 0\n#part_pivot 2 2 20 0\n#part_pivot 3 2 0 0\n" +
           "#part_control 0 1 2\n#part_control 1 2 1\n#part_control 2 3 1\n#part_joint 3 -1 5\n#fuel_max 10\n";
}

// Tests compare these counts before and after a load to see that no body or constraint is left
// behind.
int AircraftTest::Bodies() { return VEK_PHYSICS_WORLD->getNumCollisionObjects(); }
int AircraftTest::Constraints() { return VEK_PHYSICS_WORLD->getNumConstraints(); }

}  // namespace aircrafttest
