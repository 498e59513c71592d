#pragma once
// Shared set-up of the atmosphere tests: a scripted random source, a small
// terrain grid, and the world inputs (camera, frame factor, pause, wind,
// weather) back at known values.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace atmotest {

// The next draws of the atmosphere's random source come from 'values', then
// from a fixed sequence; Draws() counts every draw since the last call.
void ScriptRandom(const std::vector<int32_t>& values);
uint64_t Draws();

// gTerrain as columns x rows cells of cellSize, every height h.
void MakeTerrain(int columns, int rows, float cellSize, float h);

class AtmosphereTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace atmotest
