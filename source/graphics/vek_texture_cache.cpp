/*
 * Keeps the process-wide texture cache: a growable array of entries, each holding a malloc'd copy
 * of a path, a GL texture name and a reference count, addressed through begin, end and capacity
 * pointers. Loads by path search the array by name first and read the file only on a miss; the
 * result is stored even when it is 0. VEK_LoadTextureEx rewrites the path with the suffix and
 * forced extension from VEK_TEXTURE_OPTIONS before that lookup. Releases count references down,
 * and the last one swaps the entry to the end, frees its name and deletes the texture.
 * VEK_CreateTextureCache must run first: without a cache the loading functions return 0.
 */
#include "vek_texture_cache.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vek_image.h"
#include "vek_tokenizer.h"

// ---------------------------------------------------------------------------
// Cache record

static void DeleteIfTexture(uint32_t texture)
{
    // Skips 0 and any name GL no longer knows as a texture.
    if (texture != 0 && glIsTexture(texture)) {
        GLuint name = texture;
        glDeleteTextures(1, &name);
    }
}

// With deleteTextures false the GL names are only forgotten. The cache is left empty, so a
// destructor running afterwards frees nothing twice.
static void ReleaseEntries(VEK_TextureCache* cache, bool deleteTextures)
{
    for (VEK_TextureCacheEntry* e = cache->begin; e != cache->end; ++e) {
        free(e->name);
        e->name = nullptr;
        if (deleteTextures && e->references != 0 && e->texture != 0) DeleteIfTexture(e->texture);
        e->texture = 0;
        e->references = 0;
    }
    free(cache->begin);
    cache->begin = cache->end = cache->capacity = nullptr;
}

VEK_TextureCache::~VEK_TextureCache() { ReleaseEntries(this, true); }

static bool Append(VEK_TextureCache* cache, const char* name, uint32_t texture)
{
    // Growth doubles the array from 16 entries (16, 32, 64, ...). If realloc fails, the old array
    // stays valid and nothing is added.
    if (cache->end == cache->capacity) {
        const size_t count = cache->size();
        const size_t grown = count ? count * 2 : 16;
        VEK_TextureCacheEntry* entries =
            (VEK_TextureCacheEntry*)realloc(cache->begin, grown * sizeof(VEK_TextureCacheEntry));
        if (!entries) return false;
        cache->begin = entries;
        cache->end = entries + count;
        cache->capacity = entries + grown;
    }
    char* copy = nullptr;
    // A null name stays null for an unnamed shared entry; a failed strdup adds nothing.
    if (name && !(copy = strdup(name))) return false;
    *cache->end++ = VEK_TextureCacheEntry{copy, texture, 1};
    return true;
}

static VEK_TextureCacheEntry* FindByName(VEK_TextureCache* cache, const char* name)
{
    // Linear, case-sensitive scan; unnamed entries never match.
    for (VEK_TextureCacheEntry* e = cache->begin; e != cache->end; ++e)
        if (e->name && strcmp(e->name, name) == 0) return e;
    return nullptr;
}

static VEK_TextureCacheEntry* FindByTexture(VEK_TextureCache* cache, uint32_t texture)
{
    // Returns the first entry holding that GL name. Entries cached at 0 all hold texture 0, so the
    // callers below refuse 0 before searching.
    for (VEK_TextureCacheEntry* e = cache->begin; e != cache->end; ++e)
        if (e->references != 0 && e->texture == texture) return e;
    return nullptr;
}

bool VEK_CreateTextureCache()
{
    // Creation is meant to follow destruction. A cache still present belongs
    // to a context that may be gone: its names are freed, its GL names left alone.
    if (VEK_TEXTURE_OPTIONS.cache) {
        ReleaseEntries(VEK_TEXTURE_OPTIONS.cache, false);
        delete VEK_TEXTURE_OPTIONS.cache;
    }
    VEK_TEXTURE_OPTIONS.cache = new VEK_TextureCache();
    return true;
}

void VEK_DestroyTextureCache()
{
    // Deleting runs the destructor, which deletes the referenced textures, so the context must
    // still be current.
    delete VEK_TEXTURE_OPTIONS.cache;
    VEK_TEXTURE_OPTIONS.cache = nullptr;
}

// ---------------------------------------------------------------------------
// Loading

uint32_t VEK_LoadCachedTexture(VEK_TextureCache* cache, const char* path, bool mirror, bool flip)
{
    // With option 3 off, every named load returns 0 and the cache is left untouched.
    if (!cache || !path || !VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME]) return 0;
    // A hit adds a reference without checking the file or mirror and flip again, so the first load
    // of a path fixes its orientation.
    if (VEK_TextureCacheEntry* e = FindByName(cache, path)) {
        ++e->references;
        return e->texture;
    }
    // A missing file is not remembered, so the next call tries it again.
    if (!VEK_ImageFileExists(path)) return 0;
    const uint32_t texture = VEK_LoadTextureFile(path, mirror, flip);
    // Remembered even at 0: a file that does not decode is not tried again.
    if (!Append(cache, path, texture)) {
        DeleteIfTexture(texture);
        return 0;
    }
    return texture;
}

uint32_t VEK_LoadTextureEx(const char* path, bool mirror, bool flip)
{
    VEK_TextureCache* cache = VEK_TEXTURE_OPTIONS.cache;
    if (!cache) return 0;
    const std::string& suffix = VEK_TEXTURE_OPTIONS.nameSuffix;
    const std::string& forced = VEK_TEXTURE_OPTIONS.extension;
    const bool useSuffix = VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_NAME_SUFFIX] && !suffix.empty();
    const bool useExt = VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_FORCED_EXT] && !forced.empty();
    // With neither variant active, the path is used exactly as given.
    if (!useSuffix && !useExt) return VEK_LoadCachedTexture(cache, path, mirror, flip);

    if (!path) return 0;
    const size_t len = strlen(path);
    // Each buffer has room for the whole path and its terminator.
    std::string baseBuf(len + 1, '\0'), extBuf(len + 1, '\0');
    if (!VEK_SplitFileExtension(path, &baseBuf[0], &extBuf[0])) return 0;
    // Copies up to the first terminator, dropping the padding zeros.
    const std::string base = baseBuf.c_str();
    const std::string ext = extBuf.c_str();

    std::string candidate;
    // Example: "tex/wall.png" with suffix "_low" and extension ".dds" tries "tex/wall_low.dds",
    // then falls back to "tex/wall_low.png". The unsuffixed path is never tried.
    if (useSuffix && useExt) {
        candidate = base + suffix + forced;
        if (!VEK_ImageFileExists(candidate.c_str())) candidate = base + suffix + ext;
    } else if (useSuffix) {
        // No existence check here: if the suffixed file is missing, the cached load returns 0.
        candidate = base + suffix + ext;
    } else {
        candidate = base + forced;
        if (!VEK_ImageFileExists(candidate.c_str())) candidate = base + ext;
    }
    return VEK_LoadCachedTexture(cache, candidate.c_str(), mirror, flip);
}

uint32_t VEK_LoadTexture(const char* path) { return VEK_LoadTextureEx(path, false, false); }

uint32_t VEK_CreateCachedTextureFromImage(VEK_TextureCache* cache, const char* name, VEK_Image* image, bool mirror,
                                          bool flip)
{
    // Same rules as VEK_LoadCachedTexture, but the file is opened only to test that it exists; the
    // pixels come from image.
    if (!cache || !name || !VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME]) return 0;
    if (VEK_TextureCacheEntry* e = FindByName(cache, name)) {
        ++e->references;
        return e->texture;
    }
    FILE* f = fopen(name, "rb");
    if (!f) return 0;
    fclose(f);

    uint32_t texture = 0;
    // With a null image the name is cached at 0, so every later call for it also returns 0.
    if (image) texture = VEK_CreateTextureFromImageEx(image, mirror, flip);
    if (!Append(cache, name, texture)) {
        DeleteIfTexture(texture);
        return 0;
    }
    return texture;
}

uint32_t VEK_UploadCachedImageEx(const char* name, VEK_Image* image, bool mirror, bool flip)
{
    if (!VEK_TEXTURE_OPTIONS.cache) return 0;
    return VEK_CreateCachedTextureFromImage(VEK_TEXTURE_OPTIONS.cache, name, image, mirror, flip);
}

uint32_t VEK_UploadCachedImage(const char* name, VEK_Image* image)
{
    return VEK_UploadCachedImageEx(name, image, false, false);
}

// ---------------------------------------------------------------------------
// References

bool VEK_ReleaseCachedTexture(VEK_TextureCache* cache, uint32_t texture)
{
    if (!cache || cache->begin == cache->end) return false;
    VEK_TextureCacheEntry* found = FindByTexture(cache, texture);
    if (!found) return false;
    // While others still hold the texture, the entry stays.
    if (--found->references > 0) return true;
    // Swap with the last entry so that removal does not shift the array.
    VEK_TextureCacheEntry* last = cache->end - 1;
    if (found != last) {
        const VEK_TextureCacheEntry t = *found;
        *found = *last;
        *last = t;
    }
    // After the swap, the entry being dropped sits at last. The order of the remaining entries
    // changes.
    free(last->name);
    DeleteIfTexture(last->texture);
    --cache->end;
    return true;
}

void VEK_DeleteTexture(uint32_t texture)
{
    if (texture == 0) return;
    // A texture the cache does not hold, or any texture when there is no cache, is deleted
    // directly.
    if (VEK_ReleaseCachedTexture(VEK_TEXTURE_OPTIONS.cache, texture)) return;
    DeleteIfTexture(texture);
}

bool VEK_AddCachedTextureReference(VEK_TextureCache* cache, const char* name)
{
    if (!cache || !name) return false;
    VEK_TextureCacheEntry* e = FindByName(cache, name);
    if (!e) return false;
    ++e->references;
    return true;
}

bool VEK_AddTextureReference(const char* name)
{
    return VEK_AddCachedTextureReference(VEK_TEXTURE_OPTIONS.cache, name);
}

bool VEK_ShareCachedTexture(VEK_TextureCache* cache, uint32_t texture)
{
    // 0 is refused because failed loads are cached under 0.
    if (!cache || texture == 0) return false;
    if (VEK_TextureCacheEntry* e = FindByTexture(cache, texture)) {
        ++e->references;
        return true;
    }
    // Unnamed, so that no load by path ever finds it.
    if (!Append(cache, nullptr, texture)) return false;
    // Overwrites Append's 1: one reference for the maker that built the texture outside the cache,
    // one for the new owner.
    cache->end[-1].references = 2;
    return true;
}

bool VEK_ShareTexture(uint32_t texture) { return VEK_ShareCachedTexture(VEK_TEXTURE_OPTIONS.cache, texture); }

void VEK_SetTextureNameSuffix(const char* suffix)
{
    // Null or empty keeps the old suffix; only VEK_ClearTextureNameSuffix removes it.
    if (suffix && *suffix) VEK_TEXTURE_OPTIONS.nameSuffix = suffix;
}

void VEK_SetTextureExtension(const char* extension)
{
    if (extension && *extension) VEK_TEXTURE_OPTIONS.extension = extension;
}

void VEK_ClearTextureNameSuffix() { VEK_TEXTURE_OPTIONS.nameSuffix.clear(); }
void VEK_ClearTextureExtension() { VEK_TEXTURE_OPTIONS.extension.clear(); }

// ---------------------------------------------------------------------------
// Blended texture

uint32_t VEK_CreateBlendedTexture(const char* pathA, const char* pathB, const char* maskPath, bool mirror, bool flip)
{
    VEK_Image* a = VEK_LoadImage(pathA);
    if (!a) return 0;
    int w = 0, h = 0, tw = 0, th = 0;
    // A decides the size and the format; B and the mask are scaled to the same tw by th.
    VEK_FitTextureSize(a, &w, &h, &tw, &th);
    const int abpp = a->bytesPerPixel;
    const uint32_t format = a->format;
    uint8_t* pa = VEK_ScaleImagePixels(a, tw, th);
    VEK_FreeImage(a);
    if (!pa) return 0;

    VEK_Image* b = VEK_LoadImage(pathB);
    if (!b) {
        free(pa);
        return 0;
    }
    const int bbpp = b->bytesPerPixel;
    uint8_t* pb = VEK_ScaleImagePixels(b, tw, th);
    VEK_FreeImage(b);
    if (!pb) {
        free(pa);
        return 0;
    }

    VEK_Image* m = VEK_LoadImage(maskPath);
    if (!m) {
        free(pa);
        free(pb);
        return 0;
    }
    // Only the mask is mirrored or flipped; A and B are used as loaded.
    if (mirror) VEK_MirrorImage(m);
    if (flip) VEK_FlipImage(m);
    const int mbpp = m->bytesPerPixel;
    uint8_t* pm = VEK_ScaleImagePixels(m, tw, th);
    VEK_FreeImage(m);
    // The loop below writes only the first three bytes of each pixel, so any fourth byte keeps
    // calloc's 0.
    uint8_t* out = pm ? (uint8_t*)calloc((size_t)tw * th, abpp) : nullptr;
    if (!out) {
        free(pa);
        free(pb);
        free(pm);
        return 0;
    }
    // Each buffer is stepped by its own pixel size, so mixed RGB and RGBA inputs stay in bounds.
    const size_t count = (size_t)tw * th;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* ma = pm + i * mbpp;
        const uint8_t* ca = pa + i * abpp;
        const uint8_t* cb = pb + i * bbpp;
        uint8_t* o = out + i * abpp;
        // The mask's grey average becomes a whole percent. For mask (255,128,0) the average is
        // 127, and 127*100/255 = 49, so f = 0.49.
        const int t = ((ma[0] + ma[1] + ma[2]) / 3 * 100) / 255;
        const float f = (float)t * 0.01f;
        // Each term is truncated on its own. A white mask gives f = 1, so the output equals A
        // exactly; black gives B.
        for (int c = 0; c < 3; ++c) o[c] = (uint8_t)((int)((1.0f - f) * cb[c]) + (int)(f * ca[c]));
    }
    const uint32_t texture = VEK_CreateTextureFromPixels(tw, th, format, out);
    free(out);
    free(pa);
    free(pb);
    free(pm);
    return texture;
}
