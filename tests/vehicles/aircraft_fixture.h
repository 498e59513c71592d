#pragma once
// The add-on aircraft in a real physics world: an add-on folder in a
// temporary directory with a box main model (door joints and one joint per
// part) and a small part model, "plane.ini" written per test.
#include <string>

#include "aircraft_def.h"
#include "physics_fixture.h"
#include "test_util.h"

namespace aircrafttest {

class AircraftTest : public phystest::WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes "plane.ini" (and "plane_phy.ini" when given) and loads the aircraft.
    void Load(const std::string& ini, const std::string& phy = "");
    // The key lines of a plain flyable aircraft: mass 100, the box, four
    // parts (propeller, rudder, elevator, a jointed wheel).
    std::string Flyable() const;
    std::string MainModel() const { return dir.file("main.ms3d"); }
    std::string PartModel() const { return dir.file("part.ms3d"); }
    static int Bodies();
    static int Constraints();
    vektest::TempDir dir;
};

// Every field of gAircraft back to its start (zero, empty models).
void ResetAircraftRecord();

}  // namespace aircrafttest
