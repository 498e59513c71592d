/*
 * Tests the texture module's global settings (option flags, filters, colour key, anisotropy, size
 * fitting) and each way it creates GL textures: prepared and unprepared images, compressed DXT mip
 * chains, DDS files, render targets and alpha-mapped images. The settings live in the shared
 * VEK_TEXTURE_OPTIONS state, and creation reads them, so tests set an option before the call it
 * should affect. Creation leaves the new texture bound. The TexParam, TexLevelParam and
 * ReadTexture helpers query whatever texture is bound, so their checks must come before another
 * texture is bound. Some tests write the options array directly to set a flag to a chosen boolean.
 */
#include <cstdlib>
#include <cstring>

#include "image_writers.h"
#include "texture_fixture.h"

using namespace textest;
using vektest::TempDir;

namespace {

// Adds nothing to TextureTest; it only groups the settings tests.
struct Options : TextureTest {};

TEST_F(Options, FlagsAndIndexRange)
{
    // At the test's start only this flag is on among the indices checked; index 3 is left out of
    // the loop and is switched off at the end.
    EXPECT_TRUE(VEK_IsTextureOptionEnabled(VEK_TEXOPT_LOAD_BY_NAME));
    for (unsigned i : {0u, 1u, 2u, 4u, 5u}) EXPECT_FALSE(VEK_IsTextureOptionEnabled(i)) << i;
    // A whole-struct snapshot, so the byte comparison below catches a stray write anywhere in the
    // options array.
    VEK_TextureOptions before = VEK_TEXTURE_OPTIONS;
    // Indices 6 and -1 fall outside the array, so these calls must change nothing.
    VEK_EnableTextureOption(6);
    VEK_EnableTextureOption(-1);
    VEK_DisableTextureOption(6);
    EXPECT_EQ(0, memcmp(before.options, VEK_TEXTURE_OPTIONS.options, sizeof before.options));
    EXPECT_FALSE(VEK_IsTextureOptionEnabled(6));
    VEK_EnableTextureOption(5);
    EXPECT_TRUE(VEK_IsTextureOptionEnabled(5));
    VEK_DisableTextureOption(3);
    EXPECT_FALSE(VEK_IsTextureOptionEnabled(3));

    // Both filters start as GL_NEAREST.
    uint32_t mn = 0, mg = 0;
    VEK_GetTextureFilters(&mn, &mg);
    EXPECT_EQ((uint32_t)GL_NEAREST, mn);
    EXPECT_EQ((uint32_t)GL_NEAREST, mg);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    VEK_GetTextureFilters(&mn, &mg);
    EXPECT_EQ((uint32_t)GL_LINEAR_MIPMAP_NEAREST, mn);
    EXPECT_EQ((uint32_t)GL_LINEAR, mg);

    // A match needs all three components equal: (10, 20, 31) differs only in blue and is rejected.
    VEK_SetColorKey(10, 20, 30);
    uint8_t r, g, b;
    VEK_GetColorKey(&r, &g, &b);
    EXPECT_EQ(10, r);
    EXPECT_EQ(30, b);
    EXPECT_TRUE(VEK_MatchesColorKey(10, 20, 30));
    EXPECT_FALSE(VEK_MatchesColorKey(10, 20, 31));
}

TEST_F(Options, AnisotropyNeedsDetection)
{
    // Before detection the maximum is 0, so a request for 4 leaves the level at 0.
    VEK_SetAnisotropy(4);
    EXPECT_EQ(0, VEK_GetAnisotropy());  // maximum still 0
    // Detection reports the extension exactly when it records a maximum above zero.
    const bool has = VEK_DetectAnisotropy();
    EXPECT_EQ(has, VEK_GetMaxAnisotropy() > 0);
    VEK_SetAnisotropy(-1);
    EXPECT_EQ(0, VEK_GetAnisotropy());
    // Without the extension the per-texture checks cannot run.
    if (!has) return;
    VEK_SetAnisotropy(1);
    EXPECT_EQ(1, VEK_GetAnisotropy());
    // Level 1 sets no anisotropy parameter: the texture keeps its default.
    VEK_CreateTextureFromPixels(4, 4, GL_RGB, nullptr);
    GLfloat level = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &level);
    // 1.0 is the GL default for this parameter, so the texture was left untouched.
    EXPECT_EQ(1.0f, level);
    // A request above the detected maximum keeps the previous level, 1; it is not clamped down to
    // the maximum.
    VEK_SetAnisotropy(VEK_GetMaxAnisotropy() + 1);
    EXPECT_EQ(1, VEK_GetAnisotropy());
    // Runs only on hardware allowing at least 4x; the next texture then carries 4.0.
    if (VEK_GetMaxAnisotropy() >= 4) {
        VEK_SetAnisotropy(4);
        VEK_CreateTextureFromPixels(4, 4, GL_RGB, nullptr);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &level);
        EXPECT_EQ(4.0f, level);
    }
}

// One fitting case: the source size, whether the size limit is on, the divisor and maximum size to
// set, the expected texture size, and whether a rescale is expected.
struct FitCase {
    int w, h;
    bool limit;
    int divisor, maxW, maxH;
    int outW, outH;
    bool rescale;
};

TEST_F(Options, FitTextureSize)
{
    // Traces: 100x60 rounds up to 128x64; 1x1 is raised to the 4x4 minimum; 256x256 needs no
    // rescale; 512/2 and 512/3 both give 256; 64/32 is 2, raised to 4; the limit with no maximum
    // drops 300x200 to 4x4; a cap of 100 still lets width reach 128 while height 200 rounds up to
    // 256 under 1000; 64x32 equal to its caps is left alone.
    const FitCase cases[] = {
        {100, 60, false, 0, 0, 0, 128, 64, true},   {1, 1, false, 0, 0, 0, 4, 4, true},
        {256, 256, false, 0, 0, 0, 256, 256, false}, {512, 512, true, 2, 0, 0, 256, 256, true},
        {512, 512, true, 3, 0, 0, 256, 256, true},   {64, 64, true, 32, 0, 0, 4, 4, true},
        {300, 200, true, 0, 0, 0, 4, 4, true},       {300, 200, true, 0, 100, 1000, 128, 256, true},
        {64, 32, true, 0, 64, 32, 64, 32, false},
    };
    for (const FitCase& c : cases) {
        // Writes the flag directly, so the cases with limit false also switch it off after the
        // ones that turned it on.
        VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LIMIT_SIZE] = c.limit;
        VEK_SetTextureSizeDivisor(c.divisor);
        VEK_SetMaxTextureSize(c.maxW, c.maxH);
        VEK_Image* image = VEK_CreateImage(c.w, c.h, 3);
        // The -1 starting values prove the call writes all four outputs; w and h must come back as
        // the image's own size.
        int w = -1, h = -1, ow = -1, oh = -1;
        EXPECT_EQ(c.rescale, VEK_FitTextureSize(image, &w, &h, &ow, &oh)) << c.w << "x" << c.h;
        EXPECT_EQ(c.w, w);
        EXPECT_EQ(c.h, h);
        EXPECT_EQ(c.outW, ow) << c.w << "x" << c.h << " divisor " << c.divisor;
        EXPECT_EQ(c.outH, oh) << c.w << "x" << c.h << " divisor " << c.divisor;
        VEK_FreeImage(image);
    }
}

// Adds nothing to TextureTest; it only groups the creation tests.
struct Creation : TextureTest {};

TEST_F(Creation, ImagesFitToPowerOfTwoInTheirFormat)
{
    struct {
        int w, h, bpp, texW, texH;
        GLint internal;
    } cases[] = {{100, 60, 3, 128, 64, GL_RGB}, {1, 1, 4, 4, 4, GL_RGBA}, {256, 256, 3, 256, 256, GL_RGB}};
    for (const auto& c : cases) {
        // A solid colour, so any scaling filter must give back the same texel values.
        VEK_Image* image = MakeImage(c.w, c.h, c.bpp, Solid(c.w, c.h, c.bpp, 200, 100, 50, 128));
        const GLuint tex = VEK_CreateTextureFromImageEx(image, false, false);
        ASSERT_NE(0u, tex);
        GLint bound = 0;
        // Creation must leave the new texture bound; the level queries below depend on it.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ((GLint)tex, bound);
        EXPECT_EQ(c.texW, TexLevelParam(GL_TEXTURE_WIDTH));
        EXPECT_EQ(c.texH, TexLevelParam(GL_TEXTURE_HEIGHT));
        // Only 4-byte images get an alpha channel in the texture.
        EXPECT_EQ(c.bpp == 4 ? 8 : 0, TexLevelParam(GL_TEXTURE_ALPHA_SIZE));
        // A one-colour picture stays one colour when scaled.
        const std::vector<uint8_t> texels = ReadTexture();
        // ReadTexture returns 4 bytes per texel. An RGB source reads back with alpha 255.
        for (size_t i = 0; i < texels.size(); i += 4) {
            ASSERT_EQ(200, texels[i]) << i;
            ASSERT_EQ(50, texels[i + 2]) << i;
            ASSERT_EQ(c.bpp == 4 ? 128 : 255, texels[i + 3]) << i;
        }
        EXPECT_EQ(c.w, image->width);  // the caller's image keeps its size
        VEK_FreeImage(image);
        glDeleteTextures(1, &tex);
    }
    // A null image yields 0 rather than a texture name.
    EXPECT_EQ(0u, VEK_CreateTextureFromImageEx(nullptr, false, false));
}

TEST_F(Creation, UnpreparedOddRgbRowsUploadIntact)
{
    // 3 x 2 RGB: rows of 9 bytes, not 4-aligned.
    std::vector<uint8_t> px;
    // Pixel i is (i*40, i*10, 255-i), so each texel is distinct and a skewed second row would
    // show.
    for (int i = 0; i < 6; ++i) px.insert(px.end(), {(uint8_t)(i * 40), (uint8_t)(i * 10), (uint8_t)(255 - i)});
    VEK_Image* image = MakeImage(3, 2, 3, px);
    const GLuint tex = VEK_CreateTextureFromImage(image);
    ASSERT_NE(0u, tex);
    // Width 3 shows this path uploads the image at its own size, without power-of-two fitting.
    EXPECT_EQ(3, TexLevelParam(GL_TEXTURE_WIDTH));
    const std::vector<uint8_t> texels = ReadTexture();
    // 3x2 texels at 4 bytes each make 24 bytes.
    ASSERT_EQ(24u, texels.size());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(px[i * 3], texels[i * 4]) << i;
        EXPECT_EQ(px[i * 3 + 2], texels[i * 4 + 2]) << i;
    }
    VEK_FreeImage(image);
    glDeleteTextures(1, &tex);
}

TEST_F(Creation, SettingsApplyToLaterTexturesOnly)
{
    // Made before any setting changes, so it must keep the defaults checked further down.
    const GLuint plain = VEK_CreateTextureFromPixels(8, 8, GL_RGB, nullptr);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    VEK_SetTextureWrap(GL_CLAMP_TO_EDGE);
    VEK_SetTextureEnvMode(GL_REPLACE);
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    const std::vector<uint8_t> px = Solid(8, 8, 3, 90, 90, 90);
    const GLuint tuned = VEK_CreateTextureFromPixels(8, 8, GL_RGB, px.data());
    EXPECT_EQ(GL_LINEAR_MIPMAP_NEAREST, TexParam(GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, TexParam(GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParam(GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParam(GL_TEXTURE_WRAP_T));
    EXPECT_EQ(GL_TRUE, TexParam(GL_GENERATE_MIPMAP));
    // An 8x8 base gives width 4 at level 1 and 1 at level 3. Level 2 of a solid image still reads
    // 90.
    EXPECT_EQ(4, TexLevelParam(GL_TEXTURE_WIDTH, 1));  // generated levels exist
    EXPECT_EQ(1, TexLevelParam(GL_TEXTURE_WIDTH, 3));
    EXPECT_EQ(90, ReadTexture(2)[0]);
    GLint env = 0;
    // The env mode is texture-unit state, not per-texture, so it is read without rebinding.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(GL_REPLACE, env);

    glBindTexture(GL_TEXTURE_2D, plain);
    EXPECT_EQ(GL_NEAREST, TexParam(GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_REPEAT, TexParam(GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_FALSE, TexParam(GL_GENERATE_MIPMAP));
    // Puts back GL_MODULATE, the GL default, so the unit state does not carry over to later code.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    GLuint names[2] = {plain, tuned};
    glDeleteTextures(2, names);
}

TEST_F(Creation, PreparationMirrorsFlipsAndNeverKeys)
{
    // 4 x 4 with a marked top-left pixel.
    std::vector<uint8_t> px = Solid(4, 4, 3, 0, 0, 0);
    // Marks the red byte of pixel (0, 0).
    px[0] = 255;
    VEK_Image* image = MakeImage(4, 4, 3, px);
    VEK_EnableTextureOption(VEK_TEXOPT_COLOR_KEY);
    int w = 0, h = 0;
    uint32_t format = 0;
    // The two true flags mirror and flip, as the existing comment below states; the result is a
    // new buffer freed with free.
    uint8_t* out = VEK_PrepareTexturePixels(image, &w, &h, &format, true, true);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(4, w);
    EXPECT_EQ(4, h);
    EXPECT_EQ((uint32_t)GL_RGB, format);  // no keying pass: still 3 bytes
    // Preparation turns the colour-key option off as a side effect, which is why the format stays
    // GL_RGB.
    EXPECT_FALSE(VEK_IsTextureOptionEnabled(VEK_TEXOPT_COLOR_KEY));
    // Mirrored and flipped: the mark is now bottom right, in the image too.
    EXPECT_EQ(255, out[(3 * 4 + 3) * 3]);
    EXPECT_EQ(255, image->pixels[(3 * 4 + 3) * 3]);
    EXPECT_EQ(0, out[0]);
    free(out);
    EXPECT_EQ(nullptr, VEK_PrepareTexturePixelsNoFlip(nullptr, &w, &h, &format));

    // Scaling to the current size still returns a new buffer, equal to the 4*4*3 = 48 source
    // bytes.
    uint8_t* same = VEK_ScaleImagePixels(image, 4, 4);
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(0, memcmp(same, image->pixels, 48));
    free(same);
    // Doubling to 8x8 filters the mark, so the checks use thresholds rather than exact values.
    uint8_t* big = VEK_ScaleImagePixels(image, 8, 8);
    ASSERT_NE(nullptr, big);
    EXPECT_GT(big[(7 * 8 + 7) * 3], 128);  // filtered, the mark stays in its corner
    EXPECT_LT(big[0], 64);
    free(big);
    VEK_FreeImage(image);
}

// DXT blocks: every block of DXT1 is 8 bytes, of DXT5 16.
VEK_Image* MakeDxt(int w, int h, int levels, uint32_t format, int blockSize, int64_t dataSize = -1)
{
    // Sums the mip chain. Each level halves, stopping at 1, and is stored in 4x4 blocks rounded
    // up, at least one. For 256x64 DXT1, level 0 is 64*16*8 = 8192 bytes.
    int64_t total = 0;
    for (int i = 0; i < levels; ++i) {
        const int lw = std::max(1, w >> i), lh = std::max(1, h >> i);
        total += (int64_t)std::max(1, (lw + 3) / 4) * std::max(1, (lh + 3) / 4) * blockSize;
    }
    // A negative dataSize means exactly the chain's size; a given one may fall short of it.
    if (dataSize < 0) dataSize = total;
    VEK_Image* image = (VEK_Image*)calloc(1, sizeof(VEK_Image));
    image->width = w;
    image->height = h;
    // 8-byte blocks get 3 bytes per pixel, 16-byte blocks 4.
    image->bytesPerPixel = blockSize == 8 ? 3 : 4;
    image->format = format;
    image->mipmapCount = levels;
    image->blockSize = blockSize;
    image->dataSize = (int32_t)dataSize;
    // The block bytes start zeroed; the size tests below only check level dimensions and byte
    // counts.
    image->pixels = (uint8_t*)calloc((size_t)dataSize, 1);
    return image;
}

TEST_F(Creation, CompressedMipChains)
{
    struct {
        uint32_t format;
        int block;
    } kinds[] = {{VEK_GL_DXT1, 8}, {VEK_GL_DXT5, 16}};
    // Width keeps halving after height reaches 1 at level 6, so nine levels end at 1x1.
    const int sizes[9][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (const auto& k : kinds) {
        VEK_Image* image = MakeDxt(256, 64, 9, k.format, k.block);
        VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
        GLuint tex = VEK_CreateCompressedTexture(image);
        ASSERT_NE(0u, tex);
        // With the whole chain supplied, MAX_LEVEL is the level count less one, and GL is not
        // asked to generate mipmaps.
        EXPECT_EQ(8, TexParam(GL_TEXTURE_MAX_LEVEL));
        EXPECT_EQ(GL_FALSE, TexParam(GL_GENERATE_MIPMAP));
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(sizes[i][0], TexLevelParam(GL_TEXTURE_WIDTH, i)) << i;
            EXPECT_EQ(sizes[i][1], TexLevelParam(GL_TEXTURE_HEIGHT, i)) << i;
            const int blocks = std::max(1, (sizes[i][0] + 3) / 4) * std::max(1, (sizes[i][1] + 3) / 4);
            EXPECT_EQ(blocks * k.block, TexLevelParam(GL_TEXTURE_COMPRESSED_IMAGE_SIZE, i)) << i;
        }
        EXPECT_EQ(k.block, TexLevelParam(GL_TEXTURE_COMPRESSED_IMAGE_SIZE, 8));  // 1 x 1 takes one block
        glDeleteTextures(1, &tex);

        // With mipmaps off, only level 0 is uploaded even though the image holds nine.
        VEK_DisableTextureOption(VEK_TEXOPT_MIPMAPS);
        // A compressed image passed to the generic entry point takes the compressed upload.
        tex = VEK_CreateTextureFromImageEx(image, false, false);  // routed to the compressed upload
        ASSERT_NE(0u, tex);
        EXPECT_EQ(0, TexParam(GL_TEXTURE_MAX_LEVEL));
        EXPECT_EQ(256, TexLevelParam(GL_TEXTURE_WIDTH, 0));
        EXPECT_EQ(0, TexLevelParam(GL_TEXTURE_WIDTH, 1));
        glDeleteTextures(1, &tex);
        VEK_FreeImage(image);
    }
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
}

TEST_F(Creation, CompressedDataShortOfItsLevelsStopsInBounds)
{
    // 64 x 64 DXT1 claims 7 levels but holds only the first two (2048 + 512 bytes).
    VEK_Image* image = MakeDxt(64, 64, 7, VEK_GL_DXT1, 8, 2048 + 512 + 10);
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    const GLuint tex = VEK_CreateCompressedTexture(image);
    ASSERT_NE(0u, tex);
    EXPECT_EQ(1, TexParam(GL_TEXTURE_MAX_LEVEL));
    EXPECT_EQ(32, TexLevelParam(GL_TEXTURE_WIDTH, 1));
    EXPECT_EQ(0, TexLevelParam(GL_TEXTURE_WIDTH, 2));
    glDeleteTextures(1, &tex);
    // With a count of 0, a texture name is still made but it has no storage.
    image->mipmapCount = 0;  // nothing to upload: a bare name
    const GLuint bare = VEK_CreateCompressedTexture(image);
    EXPECT_NE(0u, bare);
    EXPECT_EQ(0, TexLevelParam(GL_TEXTURE_WIDTH, 0));
    glDeleteTextures(1, &bare);
    VEK_FreeImage(image);
}

TEST_F(Creation, DdsFileLoadsWithItsMipmaps)
{
    TempDir dir;
    const std::vector<uint8_t> rgba = Solid(16, 8, 4, 255, 0, 0);
    const std::string path = dir.file("red.dds");
    // 16x8 with mipmaps gives levels 16x8, 8x4, 4x2, 2x1 and 1x1, so MAX_LEVEL is 4.
    ASSERT_TRUE(contentgen::WriteDds(path, rgba.data(), 16, 8, contentgen::DxtFormat::Dxt1, true));
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    const GLuint tex = VEK_LoadTextureFile(path.c_str(), true, true);  // flip does not apply to blocks
    ASSERT_NE(0u, tex);
    EXPECT_NE(0, TexLevelParam(GL_TEXTURE_COMPRESSED));
    EXPECT_EQ(4, TexParam(GL_TEXTURE_MAX_LEVEL));
    EXPECT_EQ(1, TexLevelParam(GL_TEXTURE_WIDTH, 4));
    for (int level : {0, 4}) {
        const std::vector<uint8_t> texels = ReadTexture(level);
        ASSERT_FALSE(texels.empty());
        // DXT1 is lossy, so pure red is checked with thresholds at the first and last level.
        EXPECT_GT(texels[0], 240) << level;
        EXPECT_LT(texels[1], 16) << level;
    }
    glDeleteTextures(1, &tex);
    // A missing file yields 0.
    EXPECT_EQ(0u, VEK_LoadTextureFile(dir.file("missing.png").c_str(), false, false));
}

// Decoded at load (the software rasterizer's set-up): every stored level is
// plain RGBA8 holding exactly the texels the compressed texture gives.
TEST_F(Creation, CompressedTexturesDecodedAtLoadKeepTheirTexels)
{
    struct {
        uint32_t format;
        int block;
    } kinds[] = {{VEK_GL_DXT1, 8}, {VEK_GL_DXT5, 16}};
    for (const auto& k : kinds) {
        VEK_Image* image = MakeDxt(32, 16, 6, k.format, k.block);
        // Fills the blocks with varied bytes so that colours, indices and alpha all differ between
        // blocks.
        for (int32_t i = 0; i < image->dataSize; ++i)  // varied blocks: colours, indices, alpha
            image->pixels[i] = (uint8_t)(i * 37 + (i >> 3) * 11);
        VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
        const GLuint packed = VEK_CreateCompressedTexture(image);
        ASSERT_NE(0u, packed);
        // GL's own decoding of the compressed texture is the reference for the decoded copy.
        std::vector<std::vector<uint8_t>> expected;
        for (int level = 0; level < 6; ++level)
            expected.push_back(ReadTexture(level));
        // Decoding is turned on for this one call only and reset at once, so the packed upload
        // above and later code stay compressed.
        VEK_SetDecodeCompressedTextures(true);
        const GLuint decoded = VEK_CreateCompressedTexture(image);
        VEK_SetDecodeCompressedTextures(false);
        ASSERT_NE(0u, decoded);
        EXPECT_EQ(0, TexLevelParam(GL_TEXTURE_COMPRESSED));
        EXPECT_EQ(GL_RGBA8, TexLevelParam(GL_TEXTURE_INTERNAL_FORMAT));
        // 32x16 with 6 levels runs 32, 16, 8, 4, 2, 1, so MAX_LEVEL is 5.
        EXPECT_EQ(5, TexParam(GL_TEXTURE_MAX_LEVEL));
        for (int level = 0; level < 6; ++level) {
            EXPECT_EQ(std::max(1, 32 >> level), TexLevelParam(GL_TEXTURE_WIDTH, level)) << level;
            EXPECT_TRUE(ReadTexture(level) == expected[level]) << k.block << " level " << level;
        }
        GLuint names[2] = {packed, decoded};
        glDeleteTextures(2, names);
        VEK_FreeImage(image);
    }
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
}

TEST_F(Creation, RenderTargets)
{
    // One render-target kind: the expected internal format, filter and wrap, and whether level 0
    // gets storage.
    struct {
        int kind;
        GLint internal, minFilter, wrap;
        bool storage;
    } cases[] = {
        {VEK_RT_RGB, GL_RGB, GL_NEAREST, GL_REPEAT, true},
        {VEK_RT_RGBA, GL_RGBA, GL_NEAREST, GL_REPEAT, true},
        {VEK_RT_DEPTH, GL_DEPTH_COMPONENT, GL_NEAREST, GL_CLAMP_TO_EDGE, true},
        {VEK_RT_DEPTH_STENCIL, GL_DEPTH24_STENCIL8, GL_NEAREST, GL_CLAMP_TO_EDGE, true},
        {VEK_RT_FLOAT_RGBA, GL_RGBA32F, GL_NEAREST, GL_CLAMP, true},
        {8, 0, GL_NEAREST, GL_REPEAT, false},
    };
    VEK_SetTextureFilter(GL_LINEAR);  // applies to kinds below 5 only
    for (auto& c : cases) {
        // Kinds below 5 take the GL_LINEAR set above; the others keep GL_NEAREST.
        if (c.kind < 5) c.minFilter = GL_LINEAR;
        const GLuint tex = VEK_CreateRenderTargetTexture(32, 16, c.kind);
        ASSERT_NE(0u, tex) << c.kind;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ((GLint)tex, bound) << c.kind;
        EXPECT_EQ(c.storage ? 32 : 0, TexLevelParam(GL_TEXTURE_WIDTH)) << c.kind;
        if (c.storage) {
            EXPECT_EQ(c.internal, TexLevelParam(GL_TEXTURE_INTERNAL_FORMAT)) << c.kind;
        }
        EXPECT_EQ(c.minFilter, TexParam(GL_TEXTURE_MIN_FILTER)) << c.kind;
        EXPECT_EQ(c.minFilter, TexParam(GL_TEXTURE_MAG_FILTER)) << c.kind;
        EXPECT_EQ(c.wrap, TexParam(GL_TEXTURE_WRAP_T)) << c.kind;
        // Only the depth kind is checked for GL_INTENSITY as its depth texture mode.
        if (c.kind == VEK_RT_DEPTH) {
            EXPECT_EQ(GL_INTENSITY, TexParam(GL_DEPTH_TEXTURE_MODE));
        }
        glDeleteTextures(1, &tex);
    }
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
}

TEST_F(Creation, AlphaMapMergesAndKeys)
{
    TempDir dir;
    // Colour: left half (10, 20, 30), right half the key (255, 0, 255). Alpha: a ramp.
    std::vector<uint8_t> color, alpha;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            if (x < 3)
                color.insert(color.end(), {10, 20, 30, 255});
            else
                color.insert(color.end(), {255, 0, 255, 255});
            // x*40 + y peaks at 5*40 + 2 = 202, so the ramp fits a byte and differs per pixel.
            const uint8_t a = (uint8_t)(x * 40 + y);
            alpha.insert(alpha.end(), {a, 0, 0, 255});
        }
    ASSERT_TRUE(WritePngFile(dir.file("c.png"), color, 6, 3, false));
    ASSERT_TRUE(WritePngFile(dir.file("a.png"), alpha, 6, 3, false));
    ASSERT_TRUE(WritePngFile(dir.file("small.png"), alpha, 5, 3, false));

    for (bool key : {false, true}) {
        // Written directly so that each pass sets keying to exactly false or true.
        VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_COLOR_KEY] = key;
        VEK_SetColorKey(255, 0, 255);
        const GLuint tex = VEK_CreateTextureWithAlphaMap(dir.file("c.png").c_str(), dir.file("a.png").c_str());
        ASSERT_NE(0u, tex);
        EXPECT_EQ(6, TexLevelParam(GL_TEXTURE_WIDTH));  // own size, no power-of-two fit
        const std::vector<uint8_t> t = ReadTexture();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) {
                const uint8_t* p = &t[(y * 6 + x) * 4];
                const bool keyed = key && x >= 3;
                EXPECT_EQ(x < 3 ? 10 : 255, p[0]);
                // The alpha map's red channel becomes the alpha. With keying on, pixels matching
                // the key get 0 instead.
                EXPECT_EQ(keyed ? 0 : x * 40 + y, p[3]) << x << "," << y << " key " << key;
            }
        glDeleteTextures(1, &tex);
    }
    // A 5x3 alpha map holds 15 pixels for 18 colour pixels and is refused. A missing file on
    // either side is refused too.
    EXPECT_EQ(0u, VEK_CreateTextureWithAlphaMap(dir.file("c.png").c_str(), dir.file("small.png").c_str()));
    EXPECT_EQ(0u, VEK_CreateTextureWithAlphaMap(dir.file("c.png").c_str(), dir.file("none.png").c_str()));
    EXPECT_EQ(0u, VEK_CreateTextureWithAlphaMap(dir.file("none.png").c_str(), dir.file("a.png").c_str()));
}

TEST_F(Creation, AlphaMapIsReadPixelByPixelInFileOrder)
{
    // Colour pixel i takes the alpha of the alpha image's pixel i, whatever
    // the alpha image's shape, as long as it holds enough pixels.
    TempDir dir;
    std::vector<uint8_t> color;
    for (int i = 0; i < 6 * 3; ++i)
        color.insert(color.end(), {(uint8_t)(i * 10), 20, 30, 255});
    ASSERT_TRUE(WritePngFile(dir.file("c.png"), color, 6, 3, false));
    // 9x2 and 18x1 hold exactly 18 pixels; 7x3 holds 21, more than enough.
    struct Case { int w, h; } shapes[] = {{9, 2}, {7, 3}, {18, 1}};
    for (const Case& s : shapes) {
        std::vector<uint8_t> alpha;
        for (int i = 0; i < s.w * s.h; ++i)
            alpha.insert(alpha.end(), {(uint8_t)(i * 7 + 1), 0, 0, 255});
        ASSERT_TRUE(WritePngFile(dir.file("a.png"), alpha, s.w, s.h, false));
        const GLuint tex = VEK_CreateTextureWithAlphaMap(dir.file("c.png").c_str(), dir.file("a.png").c_str());
        ASSERT_NE(0u, tex) << s.w << " x " << s.h;
        EXPECT_EQ(6, TexLevelParam(GL_TEXTURE_WIDTH));
        EXPECT_EQ(3, TexLevelParam(GL_TEXTURE_HEIGHT));
        const std::vector<uint8_t> t = ReadTexture();
        for (int i = 0; i < 6 * 3; ++i) {
            EXPECT_EQ(i * 10, t[i * 4]) << "pixel " << i;
            EXPECT_EQ(i * 7 + 1, t[i * 4 + 3]) << "pixel " << i << " of a " << s.w << " x " << s.h << " alpha map";
        }
        glDeleteTextures(1, &tex);
    }
    // 17 pixels for 18: refused rather than read past the end.
    std::vector<uint8_t> alpha(17 * 4, 255);
    ASSERT_TRUE(WritePngFile(dir.file("a.png"), alpha, 17, 1, false));
    EXPECT_EQ(0u, VEK_CreateTextureWithAlphaMap(dir.file("c.png").c_str(), dir.file("a.png").c_str()));
}

}  // namespace
