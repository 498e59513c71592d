#pragma once
// What the fog, cloud, rain, bird and leaf systems share: the random source
// their placement and motion draw from and the textures they draw with. Their
// soft edges compare against the scene depth, gScreenDepthStencilTexture.
#include <cstdint>

// Draws like the C library's rand() on the system the formulas were made for
// (0..32767). Tests replace it to script the draws; nullptr restores the
// default, which reads rand() through VEK_RandomInt.
typedef int32_t (*AtmosphereRandomFn)();
void SetAtmosphereRandom(AtmosphereRandomFn fn);
int32_t AtmosphereRand();

// Where the sky's textures sit in the start-up texture table gTextureIds.
enum {
    TEXTURE_ID_LEAFS = 15,          // "gfx/leafs.png", four columns
    TEXTURE_ID_CLOUDS = 40,         // "gfx/clouds.png", four columns
    TEXTURE_ID_RAIN = 41,           // "gfx/rain.png"
    TEXTURE_ID_FOG = 54,            // "gfx/fog.png", four columns
    TEXTURE_ID_BIRD = 73,           // "gfx/bird.dds", traveller left half, circler right half
    TEXTURE_ID_SNOW = 79,           // "gfx/snow.dds"
    TEXTURE_ID_CLOUD_SHADOWS = 104, // "gfx/sky/shadows.dds"
};
// Loads those seven entries through the texture cache; a missing file logs a
// line and leaves its entry 0 (the draw then shows no texture).
void LoadAtmosphereTextures();
