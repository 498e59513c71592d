/*
 * Sets up the atmosphere tests: a random source that hands out scripted values first and then a
 * fixed linear congruential sequence, counting every draw. It also builds a flat terrain grid.
 * SetUp installs that source and resets the camera, frame factor, pause, weather and wind;
 * TearDown removes the source.
 */
#include "atmosphere_fixture.h"

#include <deque>

#include "atmosphere_common.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "map_description.h"
#include "terrain_grid.h"
#include "weather_state.h"
#include "wind.h"

namespace atmotest {

static std::deque<int32_t> sScript;
static uint32_t sState = 12345;
static uint64_t sDraws = 0;

static int32_t Scripted()
{
    sDraws++;
    if (!sScript.empty()) {
        const int32_t v = sScript.front();
        sScript.pop_front();
        return v;
    }
    // Once the script is empty, the sequence takes bits 16 to 30 of the state, so each value is in
    // 0..32767; for example, ScriptRandom({5, 9}) yields 5, then 9, then these values.
    sState = sState * 1103515245u + 12345u;
    return (int32_t)((sState >> 16) & 0x7FFF);
}

void ScriptRandom(const std::vector<int32_t>& values)
{
    sScript.assign(values.begin(), values.end());
}

uint64_t Draws()
{
    // Reading the count also resets it, so each call covers only the draws since the previous one.
    const uint64_t n = sDraws;
    sDraws = 0;
    return n;
}

void MakeTerrain(int columns, int rows, float cellSize, float h)
{
    gTerrain.Clear();
    ASSERT_TRUE(gTerrain.Create(columns * cellSize, rows * cellSize, columns, rows));
    for (int c = 0; c < columns; c++)
        for (int r = 0; r < rows + 2; r++) {
            TerrainCell& cell = gTerrain.cells[c][r];
            cell = TerrainCell{};
            cell.height = h;
        }
}

void AtmosphereTest::SetUp()
{
    sScript.clear();
    sState = 12345;
    sDraws = 0;
    SetAtmosphereRandom(Scripted);
    gCamera = CameraState{};
    gFrameFactor = 1.0f;
    gPaused = 0;
    gCloudiness = 0.0f;
    gRainAmount = 0.0f;
    gWeatherMode = 0;
    gWind.heading = 0.0f;
    gWind.strength = 0.0f;
    gTerrain.Clear();
}

void AtmosphereTest::TearDown()
{
    // The source is removed so that no later test draws from this fixture's script.
    SetAtmosphereRandom(nullptr);
    gTerrain.Clear();
}

}  // namespace atmotest
