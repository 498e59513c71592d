#pragma once
// Texture creation: plain textures from images or pixel buffers, DXT textures
// with their stored mip levels, render-target storage and colour + alpha-map
// textures. How textures come out is not passed per call but held in one set
// of process-wide settings that callers switch around a group of loads.
//
// Textures are plain GL names (0 = none). Every creation function leaves the
// new texture bound to GL_TEXTURE_2D of the active unit. Every pixel buffer
// returned here is malloc'd; the caller frees it. All functions but the
// setters and getters need a current OpenGL context.
#include <cstdint>
#include <string>

struct VEK_Image;
struct VEK_TextureCache;

enum {
    VEK_TEXOPT_MIPMAPS = 0,        // GL_GENERATE_MIPMAP / all stored DDS levels
    VEK_TEXOPT_COLOR_KEY = 1,      // colour-keyed pixels get alpha 0
    VEK_TEXOPT_LIMIT_SIZE = 2,     // maximum size or divisor
    VEK_TEXOPT_LOAD_BY_NAME = 3,   // the named cache loads at all
    VEK_TEXOPT_NAME_SUFFIX = 4,    // try the name suffix ("_low")
    VEK_TEXOPT_FORCED_EXT = 5,     // try the forced extension (".dds")
    VEK_TEXOPT_COUNT = 6,
};

// Kinds of VEK_CreateRenderTargetTexture.
enum {
    VEK_RT_RGB = 3,
    VEK_RT_RGBA = 4,
    VEK_RT_DEPTH = 5,
    VEK_RT_DEPTH_STENCIL = 6,
    VEK_RT_FLOAT_RGBA = 7,
};

struct VEK_TextureOptions {
    uint8_t options[VEK_TEXOPT_COUNT];
    uint32_t minFilter;  // GL enums
    uint32_t magFilter;
    uint32_t wrap;
    uint32_t envMode;
    uint8_t colorKey[3];
    int32_t maxWidth;
    int32_t maxHeight;
    int32_t sizeDivisor;
    int32_t anisotropy;
    int32_t maxAnisotropy;
    std::string nameSuffix;  // empty: none
    std::string extension;   // with its dot; empty: none
    VEK_TextureCache* cache;
};
extern VEK_TextureOptions VEK_TEXTURE_OPTIONS;

// Settings -----------------------------------------------------------------
void VEK_EnableTextureOption(int index);   // outside 0..5 ignored
void VEK_DisableTextureOption(int index);  // outside 0..5 ignored
bool VEK_IsTextureOptionEnabled(unsigned index);
void VEK_SetTextureFilter(uint32_t filter);
void VEK_SetTextureFilters(uint32_t minFilter, uint32_t magFilter);
void VEK_GetTextureFilters(uint32_t* minFilter, uint32_t* magFilter);
void VEK_SetTextureWrap(uint32_t wrap);
void VEK_SetTextureEnvMode(uint32_t mode);
void VEK_SetMaxTextureSize(int maxWidth, int maxHeight);
void VEK_SetTextureSizeDivisor(int divisor);  // below 1: the maximum size applies
void VEK_SetColorKey(uint8_t r, uint8_t g, uint8_t b);
bool VEK_MatchesColorKey(uint8_t r, uint8_t g, uint8_t b);
void VEK_GetColorKey(uint8_t* r, uint8_t* g, uint8_t* b);
// Reads the driver's maximum anisotropy when the extension exists.
bool VEK_DetectAnisotropy();
void VEK_SetAnisotropy(int level);  // ignored outside 0..maximum
int VEK_GetAnisotropy();
int VEK_GetMaxAnisotropy();

// Pixel preparation ----------------------------------------------------------
// Texture size for an image: powers of two of at least 4, limited by option 2.
// True when the image must be rescaled. width and height come back holding
// the image's own size.
bool VEK_FitTextureSize(const VEK_Image* image, int* width, int* height, int* outWidth, int* outHeight);
// Upload buffer in the texture size (GL_RGB or GL_RGBA into *format), or null.
// mirror and flip change the caller's image in place. Option 1 is switched
// off here and no colour keying is done: a key left on by a material draw
// must not leak into later loads.
uint8_t* VEK_PrepareTexturePixels(VEK_Image* image, int* width, int* height, uint32_t* format, bool mirror,
                                  bool flip);
uint8_t* VEK_PrepareTexturePixelsNoFlip(VEK_Image* image, int* width, int* height, uint32_t* format);
uint8_t* VEK_ScaleImagePixels(const VEK_Image* image, int width, int height);

// Creation -------------------------------------------------------------------
uint32_t VEK_CreateTextureFromPixels(int width, int height, uint32_t format, const void* pixels);
uint32_t VEK_CreateTextureFromImage(const VEK_Image* image);
uint32_t VEK_CreateCompressedTexture(const VEK_Image* image);
// With it set, DXT textures made after the call are stored decoded (RGBA8,
// decoded by the driver itself, every stored level): the same texels,
// without the decoding at every fetch that costs a software rasterizer most
// of its time on a DXT-textured surface. Off by default.
void VEK_SetDecodeCompressedTextures(bool decode);
uint32_t VEK_CreateTextureFromImageEx(VEK_Image* image, bool mirror, bool flip);
uint32_t VEK_LoadTextureFile(const char* path, bool mirror, bool flip);
uint32_t VEK_CreateRenderTargetTexture(int width, int height, int kind);
uint32_t VEK_CreateTextureWithAlphaMap(const char* colorPath, const char* alphaPath);
