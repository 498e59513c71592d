/*
 * Keeps the random source the atmosphere systems draw from, which SetAtmosphereRandom can swap.
 * Loads their seven textures into gTextureIds and creates and deletes their GL buffers in a fixed
 * order.
 */
#include "atmosphere_common.h"

#include <string>

#include "log.h"
#include "start_textures.h"
#include "vek_texture_cache.h"
#include "vek_utils.h"

static int32_t DefaultRandom()
{
    return VEK_RandomInt(0, 32767);
}

static AtmosphereRandomFn sRandom = DefaultRandom;

void SetAtmosphereRandom(AtmosphereRandomFn fn)
{
    // A null function restores the default instead of storing null, so AtmosphereRand always has a
    // function to call.
    sRandom = fn ? fn : DefaultRandom;
}

int32_t AtmosphereRand()
{
    return sRandom();
}

static uint32_t LoadOne(const char* path)
{
    const uint32_t id = VEK_LoadTexture(path);
    // A zero id is logged with its path but still stored in the table.
    if (!id)
        LogText((std::string("not loaded texture ") + path).c_str());
    return id;
}

void LoadAtmosphereTextures()
{
    static const struct {
        int index;
        const char* path;
    } files[] = {
        {TEXTURE_ID_LEAFS, "gfx/leafs.png"}, {TEXTURE_ID_CLOUDS, "gfx/clouds.png"},
        {TEXTURE_ID_RAIN, "gfx/rain.png"},   {TEXTURE_ID_FOG, "gfx/fog.png"},
        {TEXTURE_ID_BIRD, "gfx/bird.dds"},   {TEXTURE_ID_SNOW, "gfx/snow.dds"},
        {TEXTURE_ID_CLOUD_SHADOWS, "gfx/sky/shadows.dds"},
    };
    for (const auto& f : files)
        gTextureIds[f.index] = LoadOne(f.path);
}

#include "atmosphere.h"

void CreateAtmosphereBuffers()
{
    CreateCloudRainBuffers();
    CreateFogBuffers();
    CreateBirdBuffers();
    CreateLeafBuffers();
}

void DeleteAtmosphereBuffers()
{
    // Deletion runs in the reverse of creation: leaves, birds, fog, then clouds and rain.
    DeleteLeafBuffers();
    DeleteBirdBuffers();
    DeleteFogBuffers();
    DeleteCloudRainBuffers();
}
