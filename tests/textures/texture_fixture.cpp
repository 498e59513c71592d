/*
 * One small GL window is shared by every test: a gtest global environment opens it as a 64x64
 * window once, before the first test, and requires the window and GLEW to be ready. It also
 * records the texture options as they stand then and turns on alpha inversion for image loading.
 * TextureTest puts those recorded options back before and after each test. At setup it drains
 * pending GL errors, and at teardown it destroys the texture cache. Free helpers build image
 * records and solid pixel buffers, write PNGs, and query or read back the texture bound to
 * GL_TEXTURE_2D.
 */
#include "texture_fixture.h"

#include <cstdlib>
#include <cstring>

#include "gl_test_window.h"
#include "image_writers.h"

namespace textest {

namespace {

VEK_TextureOptions gInitialOptions;
vektest::GlTestWindow* gWindow = nullptr;

struct GlEnvironment : ::testing::Environment {
    void SetUp() override
    {
        gInitialOptions = VEK_TEXTURE_OPTIONS;
        VEK_SetImageInvertAlpha(true);  // as start-up sets it: PNG alpha arrives as stored
        // Kept until the process ends, so the driver is not unloaded early.
        gWindow = new vektest::GlTestWindow(64, 64);
        ASSERT_TRUE(gWindow->ok());
        ASSERT_TRUE(gWindow->glewReady());
    }
};
// Registering during static initialisation makes gtest run SetUp once before any test; the pointer
// only holds the call's result.
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

}  // namespace

void TextureTest::SetUp()
{
    VEK_TEXTURE_OPTIONS = gInitialOptions;
    // Draining leftover errors lets each test's glGetError checks see only errors its own calls
    // raised.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void TextureTest::TearDown()
{
    // The cache is destroyed before the options are restored, so the next test starts with no
    // cached textures.
    VEK_DestroyTextureCache();
    VEK_TEXTURE_OPTIONS = gInitialOptions;
}

VEK_Image* MakeImage(int w, int h, int bpp, const std::vector<uint8_t>& pixels)
{
    VEK_Image* image = VEK_CreateImage(w, h, bpp);
    // Pixels are copied only when the vector holds exactly w*h*bpp bytes (2x2 at bpp 4 needs 16);
    // otherwise the image stays as created.
    if (image && pixels.size() == (size_t)w * h * bpp) memcpy(image->pixels, pixels.data(), pixels.size());
    return image;
}

std::vector<uint8_t> Solid(int w, int h, int bpp, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < w * h; ++i) {
        out.push_back(r);
        out.push_back(g);
        out.push_back(b);
        // Any bpp other than 4 yields three bytes per pixel.
        if (bpp == 4) out.push_back(a);
    }
    return out;
}

bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h, bool alpha)
{
    return contentgen::WritePng(path, rgba.data(), w, h, alpha);
}

GLint TexLevelParam(GLenum pname, int level)
{
    // Stays -1 if the query writes nothing.
    GLint v = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, pname, &v);
    return v;
}

GLint TexParam(GLenum pname)
{
    GLint v = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, pname, &v);
    return v;
}

std::vector<uint8_t> ReadTexture(int level)
{
    const int w = TexLevelParam(GL_TEXTURE_WIDTH, level), h = TexLevelParam(GL_TEXTURE_HEIGHT, level);
    // A failed size query (-1) counts as zero, giving an empty buffer and skipping the read; four
    // bytes per texel match GL_RGBA.
    std::vector<uint8_t> out((size_t)(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!out.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

}  // namespace textest
