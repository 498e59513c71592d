#pragma once
// A helicopter in a real physics world for the flight tests: the keyboard
// column of the action map with its default keys, keys pressed by writing
// the key table, and the flight model's calls recorded instead of applied.
#include <gtest/gtest.h>

#include <vector>

#include "physics_fixture.h"
#include "vehicle_instance.h"

namespace helitest {

// One call of the flight-model table: op 'L' lift, 'P' pitch, 'R' roll,
// 'Y' yaw torque, 'F' accumulated force (x, y, z), 'U' the step.
struct Call {
    char op;
    float amount;
    float x, y, z;
};
extern std::vector<Call> gCalls;
// gInputManager: the keyboard column alone with the default keys.
void InstallKeyboardActions();
// The recorder in the table (the engine's model is not touched).
void RecordFlightCalls();
// Calls of one op in order.
std::vector<Call> CallsOf(char op);

class HeliTest : public phystest::WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A box hull (mass 1000, torque 28000) with a rotor and two doors at m.
    VehicleInstance* Spawn(VEK_Matrix m);
    VehicleInstance* Spawn();
    // The definition's hull gets a rope joint (index 3, "#rope") below its
    // middle, for helicopters spawned afterwards.
    static void GiveHullRopeJoint();
    static void Key(int vk, bool down);
    static void ReleaseKeys();
    // Engine on, rotor at full speed, power 1, piloted.
    static void Running(VehicleInstance* h);
    // The hull's linear velocity.
    static void SetVelocity(VehicleInstance* h, float x, float y, float z);
};

}  // namespace helitest
