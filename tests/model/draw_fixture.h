#pragma once
// A real window for the drawing tests, with an orthographic view of the
// square -1..1 and the game's culling (GL_FRONT culled, counter-clockwise
// front faces); and small models that fill parts of that square.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "gl_test_window.h"
#include "vek_model.h"

namespace drawtest {

using Rgba = std::array<uint8_t, 4>;

// Pixels are compared with a small tolerance for rounding in the rasteriser.
::testing::AssertionResult Near(const Rgba& got, const Rgba& want, int tolerance = 3);

class DrawTest : public ::testing::Test {
public:
    // A nearest-filtered RGBA texture of w x h pixels, rows from the bottom.
    GLuint MakeTexture(int w, int h, const std::vector<uint8_t>& rgba);

protected:
    static constexpr int kSize = 64;
    void SetUp() override;
    void TearDown() override;
    // Clears to the background colour and loads the view.
    void Clear(float r = 0.0f, float g = 0.0f, float b = 1.0f);
    Rgba Pixel(int x, int y) const { return window.ReadPixel(x, y); }
    Rgba Centre() const { return Pixel(kSize / 2, kSize / 2); }
    // Saves the window to a PNG in the test's output folder (for a person to look at).
    void SavePng(const char* name) const;

    vektest::GlTestWindow window{kSize, kSize};
    std::vector<GLuint> textures;
};

// A square from (x0, y0) to (x1, y1) at depth z facing +z, two triangles in
// one group with material 0, ready on the GPU path. Lit only by the material's
// ambient colour (the fixture's light has no diffuse part), so a pixel shows
// ambient x texture.
// With joint, one joint "root" at the origin holds every vertex.
void BuildSquare(VEK_Ms3d_model* m, float x0 = -1, float y0 = -1, float x1 = 1, float y1 = 1, float z = 0,
                 bool joint = false);
// The same with n squares side by side (group i, material i), left to right.
void BuildStrips(VEK_Ms3d_model* m, int n);
void SetAmbient(VEK_ModelMaterial* mat, float r, float g, float b);
// A model already built: the GPU upload the loader makes.
void Upload(VEK_Ms3d_model* m);

}  // namespace drawtest
