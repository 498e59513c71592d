/*
 * Turns images into GL textures under one global options block: setters fill VEK_TEXTURE_OPTIONS,
 * and each creation path applies its wrap, filters, env mode and anisotropy. Plain 3- or 4-byte
 * images are copied, sized to powers of two of at least 4 with an optional limit, rescaled through
 * gluScaleImage at byte alignment, and uploaded. DXT images go through
 * VEK_CreateCompressedTexture, which uploads only the mip levels the data holds and may read them
 * back as RGBA8. Render targets and colour-plus-alpha-map textures are further creation paths.
 */
#include "vek_texture.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vek_image.h"

// The option flags start with only index 3 set.
VEK_TextureOptions VEK_TEXTURE_OPTIONS = {
    {0, 0, 0, 1, 0, 0}, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_MODULATE, {0, 0, 0}, 0, 0, 0, 0, 0, {}, {}, nullptr,
};

// ---------------------------------------------------------------------------
// Settings

void VEK_EnableTextureOption(int index)
{
    // Out-of-range indices are ignored here and in the disable call below.
    if (index >= 0 && index < VEK_TEXOPT_COUNT) VEK_TEXTURE_OPTIONS.options[index] = 1;
}

void VEK_DisableTextureOption(int index)
{
    if (index >= 0 && index < VEK_TEXOPT_COUNT) VEK_TEXTURE_OPTIONS.options[index] = 0;
}

// The index is unsigned, so a negative value converts to a large one and fails the bound check.
bool VEK_IsTextureOptionEnabled(unsigned index)
{
    return index < VEK_TEXOPT_COUNT && VEK_TEXTURE_OPTIONS.options[index] != 0;
}

void VEK_SetTextureFilter(uint32_t filter)
{
    VEK_TEXTURE_OPTIONS.minFilter = filter;
    VEK_TEXTURE_OPTIONS.magFilter = filter;
}

void VEK_SetTextureFilters(uint32_t minFilter, uint32_t magFilter)
{
    VEK_TEXTURE_OPTIONS.minFilter = minFilter;
    VEK_TEXTURE_OPTIONS.magFilter = magFilter;
}

void VEK_GetTextureFilters(uint32_t* minFilter, uint32_t* magFilter)
{
    if (minFilter) *minFilter = VEK_TEXTURE_OPTIONS.minFilter;
    if (magFilter) *magFilter = VEK_TEXTURE_OPTIONS.magFilter;
}

void VEK_SetTextureWrap(uint32_t wrap) { VEK_TEXTURE_OPTIONS.wrap = wrap; }
void VEK_SetTextureEnvMode(uint32_t mode) { VEK_TEXTURE_OPTIONS.envMode = mode; }

void VEK_SetMaxTextureSize(int maxWidth, int maxHeight)
{
    VEK_TEXTURE_OPTIONS.maxWidth = maxWidth;
    VEK_TEXTURE_OPTIONS.maxHeight = maxHeight;
}

void VEK_SetTextureSizeDivisor(int divisor) { VEK_TEXTURE_OPTIONS.sizeDivisor = divisor; }

void VEK_SetColorKey(uint8_t r, uint8_t g, uint8_t b)
{
    VEK_TEXTURE_OPTIONS.colorKey[0] = r;
    VEK_TEXTURE_OPTIONS.colorKey[1] = g;
    VEK_TEXTURE_OPTIONS.colorKey[2] = b;
}

bool VEK_MatchesColorKey(uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t* k = VEK_TEXTURE_OPTIONS.colorKey;
    return r == k[0] && g == k[1] && b == k[2];
}

void VEK_GetColorKey(uint8_t* r, uint8_t* g, uint8_t* b)
{
    if (r) *r = VEK_TEXTURE_OPTIONS.colorKey[0];
    if (g) *g = VEK_TEXTURE_OPTIONS.colorKey[1];
    if (b) *b = VEK_TEXTURE_OPTIONS.colorKey[2];
}

// Reads the maximum only when the extension string names the anisotropic extension, and stores it
// as the ceiling VEK_SetAnisotropy checks. The float fallback truncates, e.g. 16.0 becomes 16.
bool VEK_DetectAnisotropy()
{
    const char* ext = (const char*)glGetString(GL_EXTENSIONS);
    if (!ext || !strstr(ext, "GL_EXT_texture_filter_anisotropic")) return false;
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    // Some drivers report only the float query; fall back to it.
    if (maximum == 0) {
        GLfloat f = 0.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &f);
        maximum = (GLint)f;
    }
    VEK_TEXTURE_OPTIONS.maxAnisotropy = maximum;
    return true;
}

void VEK_SetAnisotropy(int level)
{
    // Levels below 0 or above the detected maximum are ignored, and the previous level stays.
    if (level >= 0 && level <= VEK_TEXTURE_OPTIONS.maxAnisotropy) VEK_TEXTURE_OPTIONS.anisotropy = level;
}

int VEK_GetAnisotropy() { return VEK_TEXTURE_OPTIONS.anisotropy; }
int VEK_GetMaxAnisotropy() { return VEK_TEXTURE_OPTIONS.maxAnisotropy; }

// ---------------------------------------------------------------------------
// Pixel preparation

static int PowerOfTwoAtLeast4(int n) { return std::max(4, (int)VEK_NextPowerOfTwo(n)); }

// Returns true when the texture size differs from the image, which tells the caller to rescale.
// With the limit option, a divisor of 1 or more divides the rounded size before rounding again;
// otherwise the maximum size is rounded. The smaller of each pair wins.
bool VEK_FitTextureSize(const VEK_Image* image, int* width, int* height, int* outWidth, int* outHeight)
{
    if (!image || !width || !height || !outWidth || !outHeight) return false;
    const int pw = PowerOfTwoAtLeast4(image->width);
    const int ph = PowerOfTwoAtLeast4(image->height);
    if (!VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LIMIT_SIZE]) {
        *outWidth = pw;
        *outHeight = ph;
    } else {
        int lw, lh;
        const int divisor = VEK_TEXTURE_OPTIONS.sizeDivisor;
        if (divisor < 1) {
            lw = PowerOfTwoAtLeast4(VEK_TEXTURE_OPTIONS.maxWidth);
            lh = PowerOfTwoAtLeast4(VEK_TEXTURE_OPTIONS.maxHeight);
        } else {
            lw = PowerOfTwoAtLeast4(pw / divisor);
            lh = PowerOfTwoAtLeast4(ph / divisor);
        }
        *outWidth = std::min(pw, lw);
        *outHeight = std::min(ph, lh);
    }
    *width = image->width;
    *height = image->height;
    return *outWidth != image->width || *outHeight != image->height;
}

// gluScaleImage honours the context's pixel-store state: tightly packed rows
// need an alignment of 1, or rows of 3-byte pixels are read past their end.
struct PixelAlignment1 {
    GLint pack = 4, unpack = 4;
    // Saves both alignments on construction and restores them on destruction, so every return path
    // of the scaler puts back the caller's state.
    PixelAlignment1()
    {
        glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~PixelAlignment1()
    {
        glPixelStorei(GL_PACK_ALIGNMENT, pack);
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    }
};

static bool ScalePixels(GLenum format, int wIn, int hIn, const uint8_t* in, int wOut, int hOut, uint8_t* out)
{
    PixelAlignment1 align;
    // gluScaleImage returns 0 on success.
    return gluScaleImage(format, wIn, hIn, GL_UNSIGNED_BYTE, in, wOut, hOut, GL_UNSIGNED_BYTE, out) == 0;
}

// Only uncompressed images with pixels, 3 or 4 bytes per pixel and a positive width and height
// pass.
static bool PlainImage(const VEK_Image* image)
{
    // Compressed data holds blocks, not width x height pixels.
    return image && image->pixels && image->dataSize <= 0 && (image->bytesPerPixel == 3 || image->bytesPerPixel == 4) && image->width > 0 &&
           image->height > 0;
}

// Mirrors and flips the image in place, so the caller's image changes. Width and height always
// receive the texture size. On success it returns a malloc'd buffer the caller frees, and format
// is RGB or RGBA. A compressed or unusual image returns null after the sizes are written.
uint8_t* VEK_PrepareTexturePixels(VEK_Image* image, int* width, int* height, uint32_t* format, bool mirror, bool flip)
{
    if (!image || !width || !height || !format) return nullptr;
    if (mirror) VEK_MirrorImage(image);
    if (flip) VEK_FlipImage(image);
    *width = image->width;
    *height = image->height;
    // Clears the colour-key option flag for every caller of this function.
    VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_COLOR_KEY] = 0;
    int texW = 0, texH = 0;
    const bool rescale = VEK_FitTextureSize(image, width, height, &texW, &texH);
    *width = texW;
    *height = texH;
    if (!PlainImage(image)) return nullptr;

    const int bpp = image->bytesPerPixel;
    *format = bpp == 4 ? GL_RGBA : GL_RGB;
    const size_t bytes = (size_t)image->width * image->height * bpp;
    uint8_t* copy = (uint8_t*)malloc(bytes);
    if (!copy) return nullptr;
    memcpy(copy, image->pixels, bytes);
    // Same size: the copy is the result.
    if (!rescale) return copy;

    uint8_t* scaled = (uint8_t*)malloc((size_t)texW * texH * bpp);
    // A failed scale frees its buffer and returns null; the unscaled copy is freed either way.
    if (scaled && !ScalePixels(*format, image->width, image->height, copy, texW, texH, scaled)) {
        free(scaled);
        scaled = nullptr;
    }
    free(copy);
    return scaled;
}

uint8_t* VEK_PrepareTexturePixelsNoFlip(VEK_Image* image, int* width, int* height, uint32_t* format)
{
    return VEK_PrepareTexturePixels(image, width, height, format, false, false);
}

// Returns a new malloc'd buffer of width x height at the image's bytes per pixel, a plain copy
// when the sizes match. It returns null on a non-plain image, a size of 0 or less, or a failed
// allocation or scale.
uint8_t* VEK_ScaleImagePixels(const VEK_Image* image, int width, int height)
{
    if (!PlainImage(image) || width <= 0 || height <= 0) return nullptr;
    const int bpp = image->bytesPerPixel;
    uint8_t* out = (uint8_t*)malloc((size_t)width * height * bpp);
    if (!out) return nullptr;
    if (width == image->width && height == image->height) {
        memcpy(out, image->pixels, (size_t)width * height * bpp);
        return out;
    }
    const GLenum format = bpp == 4 ? GL_RGBA : GL_RGB;
    if (!ScalePixels(format, image->width, image->height, image->pixels, width, height, out)) {
        free(out);
        return nullptr;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Creation

static void ApplySamplingSettings()
{
    // Acts on the texture bound to GL_TEXTURE_2D and on the active unit's texture environment; an
    // anisotropy of 0 or 1 leaves the texture's own setting.
    const VEK_TextureOptions& o = VEK_TEXTURE_OPTIONS;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, o.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, o.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, o.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, o.magFilter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, o.envMode);
    if (o.anisotropy > 1) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, o.anisotropy);
}

// Leaves the new texture bound. Mipmap generation is set before the upload so the level-0 data
// builds the chain, and format serves as both internal and pixel format.
uint32_t VEK_CreateTextureFromPixels(int width, int height, uint32_t format, const void* pixels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    ApplySamplingSettings();
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_MIPMAPS] ? 1 : 0);
    // Rows are tightly packed: an RGB row of an odd width is not 4-aligned.
    GLint unpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    return texture;
}

uint32_t VEK_CreateTextureFromImage(const VEK_Image* image)
{
    if (!image) return 0;
    if (image->dataSize > 0) return VEK_CreateCompressedTexture(image);
    if (!PlainImage(image)) return 0;
    // image->format is passed straight to GL as the texture format.
    return VEK_CreateTextureFromPixels(image->width, image->height, image->format, image->pixels);
}

static bool IsDxtFormat(uint32_t format)
{
    return format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT || format == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT ||
           format == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT || format == GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
}

static bool sDecodeCompressed = false;

void VEK_SetDecodeCompressedTextures(bool decode) { sDecodeCompressed = decode; }

uint32_t VEK_CreateCompressedTexture(const VEK_Image* image)
{
    // Rejects anything but DXT data with 8- or 16-byte blocks, pixels, a data size and a positive
    // width and height.
    if (!image || !image->pixels || image->dataSize <= 0 || !IsDxtFormat(image->format) ||
        (image->blockSize != 8 && image->blockSize != 16) || image->width <= 0 || image->height <= 0)
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    ApplySamplingSettings();

    const bool mipmaps = VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_MIPMAPS] != 0;
    const int levels = mipmaps ? image->mipmapCount : 1;
    // With mipmaps on and a mipmap count below 1, the texture is returned without storage.
    if (levels < 1) return texture;
    // Count the levels the data really holds: a short buffer never gets read past its end.
    int held = 0;
    int64_t offset = 0;
    for (int i = 0; i < levels; ++i) {
        // The shift is capped at 30 so a high level index never shifts an int by 31 or more; each
        // level halves its size, down to 1.
        const int w = std::max(1, image->width >> std::min(i, 30));
        const int h = std::max(1, image->height >> std::min(i, 30));
        // Blocks cover 4x4 texels, rounded up: a 10x6 level has 3x2 blocks, or 96 bytes with
        // 16-byte blocks.
        const int64_t size = (int64_t)std::max(1, (w + 3) / 4) * std::max(1, (h + 3) / 4) * image->blockSize;
        if (offset + size > image->dataSize) break;
        offset += size;
        ++held;
    }
    if (held < levels)
        fprintf(stderr, "DDS data holds %d of %d mip levels; uploading those\n", held, levels);
    // Limits sampling to the uploaded levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, held > 0 ? held - 1 : 0);
    offset = 0;
    for (int i = 0; i < held; ++i) {
        const int w = std::max(1, image->width >> std::min(i, 30));
        const int h = std::max(1, image->height >> std::min(i, 30));
        const int size = std::max(1, (w + 3) / 4) * std::max(1, (h + 3) / 4) * image->blockSize;
        glCompressedTexImage2D(GL_TEXTURE_2D, i, image->format, w, h, 0, size, image->pixels + offset);
        offset += size;
    }
    if (sDecodeCompressed) {
        // The driver's own decoder turns the blocks into the texels it would
        // sample, once, instead of at every fetch.
        // Every level is read before any is replaced, so that no level is
        // read from a texture whose levels disagree in format.
        std::vector<std::vector<uint8_t>> texels((size_t)held);
        // Read with pack alignment 1, so each level's rows are tight at 4 bytes a texel.
        GLint pack = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int i = 0; i < held; ++i) {
            const int w = std::max(1, image->width >> std::min(i, 30));
            const int h = std::max(1, image->height >> std::min(i, 30));
            texels[(size_t)i].resize((size_t)w * h * 4);
            glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, texels[(size_t)i].data());
        }
        glPixelStorei(GL_PACK_ALIGNMENT, pack);
        for (int i = 0; i < held; ++i) {
            const int w = std::max(1, image->width >> std::min(i, 30));
            const int h = std::max(1, image->height >> std::min(i, 30));
            // Replaces each level with uncompressed RGBA8 of the same size.
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels[(size_t)i].data());
        }
    }
    return texture;
}

uint32_t VEK_CreateTextureFromImageEx(VEK_Image* image, bool mirror, bool flip)
{
    if (!image) return 0;
    // Compressed data skips mirroring and flipping.
    if (image->dataSize > 0) return VEK_CreateCompressedTexture(image);
    int w = 0, h = 0;
    uint32_t format = GL_RGB;
    uint8_t* pixels = VEK_PrepareTexturePixels(image, &w, &h, &format, mirror, flip);
    if (!pixels) return 0;
    const uint32_t texture = VEK_CreateTextureFromPixels(w, h, format, pixels);
    free(pixels);
    return texture;
}

// The image is freed once uploaded; a failed load returns 0.
uint32_t VEK_LoadTextureFile(const char* path, bool mirror, bool flip)
{
    VEK_Image* image = VEK_LoadImage(path);
    if (!image) return 0;
    const uint32_t texture = VEK_CreateTextureFromImageEx(image, mirror, flip);
    VEK_FreeImage(image);
    return texture;
}

static void NearestFilters()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Kinds ordered before VEK_RT_DEPTH take the colour path with null pixels and the global sampling
// options. The others get nearest filtering and their own storage.
uint32_t VEK_CreateRenderTargetTexture(int width, int height, int kind)
{
    if (kind < VEK_RT_DEPTH)
        return VEK_CreateTextureFromPixels(width, height, kind == VEK_RT_RGBA ? GL_RGBA : GL_RGB, nullptr);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    NearestFilters();
    switch (kind) {
    case VEK_RT_DEPTH:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A sampled depth value comes back in every channel.
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                     nullptr);
        break;
    case VEK_RT_DEPTH_STENCIL:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
        break;
    case VEK_RT_FLOAT_RGBA:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        break;
    default:  // a bare name without storage
        break;
    }
    return texture;
}

// Loads the alpha image only if the colour one loaded; both are freed on every path.
uint32_t VEK_CreateTextureWithAlphaMap(const char* colorPath, const char* alphaPath)
{
    VEK_Image* color = VEK_LoadImage(colorPath);
    VEK_Image* alpha = color ? VEK_LoadImage(alphaPath) : nullptr;
    if (!PlainImage(color) || !PlainImage(alpha)) {
        VEK_FreeImage(color);
        VEK_FreeImage(alpha);
        return 0;
    }
    // Pixel i takes the first channel of the alpha image's pixel i, both read
    // in file order, so the alpha image may have another shape but must hold
    // as many pixels; a smaller one would be read past its end. An image with
    // four bytes a pixel gives its first three.
    const int w = color->width, h = color->height;
    const size_t count = (size_t)w * h;
    if ((size_t)alpha->width * alpha->height < count) {
        fprintf(stderr, "Alpha map %s (%d x %d) is smaller than %s (%d x %d)\n", alphaPath, alpha->width,
                alpha->height, colorPath, color->width, color->height);
        VEK_FreeImage(color);
        VEK_FreeImage(alpha);
        return 0;
    }
    const int cb = color->bytesPerPixel, ab = alpha->bytesPerPixel;
    uint8_t* rgba = (uint8_t*)malloc(count * 4);
    if (!rgba) {
        VEK_FreeImage(color);
        VEK_FreeImage(alpha);
        return 0;
    }
    const bool key = VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_COLOR_KEY] != 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* c = color->pixels + i * cb;
        uint8_t* o = rgba + i * 4;
        o[0] = c[0];
        o[1] = c[1];
        o[2] = c[2];
        // The first byte of alpha pixel i.
        o[3] = alpha->pixels[i * ab];
        // When the colour-key option is on, pixels matching the key become fully transparent.
        if (key && VEK_MatchesColorKey(o[0], o[1], o[2])) o[3] = 0;
    }
    const uint32_t texture = VEK_CreateTextureFromPixels(w, h, GL_RGBA, rgba);
    free(rgba);
    VEK_FreeImage(color);
    VEK_FreeImage(alpha);
    return texture;
}
