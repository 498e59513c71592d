#pragma once
// A small GL window working in a scratch run folder that holds the generated
// surfaces and the repository's shaders, with the shader bank loaded and an
// offscreen 64 x 64 target to draw into and read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_window.h"
#include "test_util.h"

struct VEK_Ms3d_model;

namespace islandtest {

// One horizontal square per group: centre (cx, cz), half size, height y,
// facing up, with material index `material` (-1: none). Material 0 uses
// `texture` (a file beside the model).
struct FlatTile {
    float cx, cz, half, y;
    int material;
};
// Writes the tiles as a model through the engine's writer and loads it back
// with buffers; false when either fails.
bool MakeTileModel(const std::string& path, const std::vector<FlatTile>& tiles, const char* texture,
                   VEK_Ms3d_model* out);

// A ground of n x n square cells of `cell` metres from (x0, z0), one group
// with material 0, its height at each grid point from `height`; written and
// loaded back as MakeTileModel does.
bool MakeGridModel(const std::string& path, int n, float x0, float z0, float cell, float (*height)(float x, float z),
                   const char* texture, VEK_Ms3d_model* out);

class IslandGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Binds the target, clears it to (r, g, b) with depth 1, and sets a
    // 60-degree perspective looking from the eye at (yaw, pitch) degrees
    // (yaw 0 looks along -z, positive pitch looks down).
    void BeginView(float r, float g, float b, float eyeX, float eyeY, float eyeZ, float yaw, float pitch);
    std::array<uint8_t, 4> Pixel(int x, int y) const;
    float Depth(int x, int y) const;
    // The target as a PNG beside the test binary, for a person to look at.
    void SavePng(const std::string& name) const;

    static constexpr int kSize = 64;
    static std::unique_ptr<vektest::TempDir> sRunDir;
    static std::unique_ptr<vektest::GlTestWindow> sWindow;
    static std::string sOldDir;
    static GLuint sFbo, sColor, sDepth;
};

}  // namespace islandtest
