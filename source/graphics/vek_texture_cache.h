#pragma once
// The named texture cache: every texture file is loaded by path through one
// process-wide cache, so that a file used by many models and screens is one
// GL texture with a reference count. VEK_DeleteTexture gives a name back; the
// last reference deletes the texture. Loading by name can redirect a path to
// a variant file (a name suffix such as "_low", a forced extension such as
// ".dds") when texture options 4 and 5 are on. Game thread only, no lock.
#include <cstdint>

#include "vek_texture.h"

struct VEK_Image;

struct VEK_TextureCacheEntry {
    char* name;        // the path as loaded (after suffix and extension), compared case-sensitively
    uint32_t texture;  // 0 when the file existed but did not decode
    int32_t references;
};

struct VEK_TextureCache {
    VEK_TextureCacheEntry* begin = nullptr;
    VEK_TextureCacheEntry* end = nullptr;
    VEK_TextureCacheEntry* capacity = nullptr;

    VEK_TextureCache() = default;
    ~VEK_TextureCache();  // frees every name and deletes every live texture
    VEK_TextureCache(const VEK_TextureCache&) = delete;
    VEK_TextureCache& operator=(const VEK_TextureCache&) = delete;

    size_t size() const { return (size_t)(end - begin); }
};

bool VEK_CreateTextureCache();
void VEK_DestroyTextureCache();

uint32_t VEK_LoadTexture(const char* path);
uint32_t VEK_LoadTextureEx(const char* path, bool mirror, bool flip);
uint32_t VEK_LoadCachedTexture(VEK_TextureCache* cache, const char* path, bool mirror, bool flip);
// Takes an image decoded elsewhere; the image stays the caller's.
uint32_t VEK_CreateCachedTextureFromImage(VEK_TextureCache* cache, const char* name, VEK_Image* image, bool mirror,
                                          bool flip);
uint32_t VEK_UploadCachedImageEx(const char* name, VEK_Image* image, bool mirror, bool flip);
uint32_t VEK_UploadCachedImage(const char* name, VEK_Image* image);

bool VEK_ReleaseCachedTexture(VEK_TextureCache* cache, uint32_t texture);
void VEK_DeleteTexture(uint32_t texture);
bool VEK_AddTextureReference(const char* name);
bool VEK_AddCachedTextureReference(VEK_TextureCache* cache, const char* name);
// One more owner for a texture by its GL name, for a copy that shares it: a
// cached texture gains a reference; one made outside the cache (an alpha-mapped
// texture, say) is taken in without a name, with references for its maker and
// the new owner, so that the last VEK_DeleteTexture deletes it. False for 0 or
// without a cache: then the caller does not own the texture.
bool VEK_ShareTexture(uint32_t texture);
bool VEK_ShareCachedTexture(VEK_TextureCache* cache, uint32_t texture);

void VEK_SetTextureNameSuffix(const char* suffix);   // null or "" ignored
void VEK_SetTextureExtension(const char* extension);  // with its dot; null or "" ignored
void VEK_ClearTextureNameSuffix();
void VEK_ClearTextureExtension();

// A mix of A and B by a mask (white shows A, black B); not cached.
uint32_t VEK_CreateBlendedTexture(const char* pathA, const char* pathB, const char* maskPath, bool mirror, bool flip);
