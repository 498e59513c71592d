#pragma once
// One small GL window for the whole binary, and texture settings put back to
// their start values around every test.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_util.h"
#include "vek_image.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

namespace textest {

struct TextureTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;
};

// An image record over a copy of the pixels (freed with VEK_FreeImage).
VEK_Image* MakeImage(int w, int h, int bpp, const std::vector<uint8_t>& pixels);
// A w x h picture of one colour (RGBA bytes; bpp 3 drops alpha).
std::vector<uint8_t> Solid(int w, int h, int bpp, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
// Writes an RGBA picture as PNG (alpha kept or dropped).
bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h, bool alpha);

GLint TexLevelParam(GLenum pname, int level = 0);
GLint TexParam(GLenum pname);
// Level 0 of the bound texture read back as RGBA.
std::vector<uint8_t> ReadTexture(int level = 0);

}  // namespace textest
