// Selection functions of the lit world programs: bind the program, set the
// uniforms that change from draw to draw from the arguments and the shared
// scene state.
#include "camera_state.h"
#include "day_lighting.h"
#include "deferred_lighting.h"
#include "game_hooks.h"
#include "screen_size.h"
#include "start_textures.h"
#include "terrain_grid.h"
#include "water_surface.h"
#include "vek_shadow_params.h"
#include "weather_state.h"
#include "wind.h"
#include "world_programs.h"
#include "world_render_state.h"

#include <GL/glew.h>

#include <cmath>
#include <initializer_list>

// Written by UpdateFogShaderParams and read at every program selection that uploads fog colours,
// so a change shows at the next selection.
float gFogColor[3] = {0.0f, 0.0f, 0.0f};
float gFogScale = 0.0f;
// Accumulated by the whole-ground terrain selection and uploaded as the wind offset of the ground,
// fields, trees, buildings, grass and water programs.
float gWindScroll[2] = {0.0f, 0.0f};
// Advanced by UseLavaShader after each upload, so each selection sees the value left by the one
// before.
float gLavaTimer = 0.0f;
// Uploaded as a 0 or 1 float, together with gModelTintColor, to the car and man programs.
uint8_t gModelTintEnabled = 0;
float gModelTintColor[3] = {1.0f, 1.0f, 1.0f};

namespace {

// The shared terms, recomputed at every call.
float Brightness() { return 1.0f - gDarkness; }
float SunVehicle() { return (0.8f - gDarkness) + 1.8f - 0.6f * gCloudiness; }
float SunModel() { return (0.7f - gDarkness) + 1.4f - 0.6f * gCloudiness; }
float SunBuilding() { return (1.0f - gDarkness) + 1.4f - 0.3f * gCloudiness; }
// This simplifies to 2.0 + 2 x darkness - 0.3 x cloud, so darkness raises it. For example,
// darkness 0.5 with full cloud gives 2.7.
float SunGround() { return (0.9f - gDarkness) + 1.1f - 0.3f * gCloudiness + 3.0f * gDarkness; }
float SunPerson() { return 1.7f - 0.6f * gCloudiness; }
// With no darkness and no cloud: 1.2 x (1.1 + 1.2) x 0.4 = 1.104.
float SunGrass() { return (1.2f - gDarkness) * ((1.1f + (1.2f - gDarkness)) - 0.6f * gCloudiness) * 0.4f; }
float SunFlare() { return (0.9f - gDarkness) * 0.4f; }
// Clear daylight gives 1.1 x 1 x 0.4 = 0.44. Full cloud at no darkness gives 0.04.
float SurfaceSpecular() { return (1.1f - gCloudiness) * Brightness() * 0.4f; }
// For example, 256 terrain columns give 0.04 / 256 = 0.00015625.
float TerrainScale() { return (1.0f / (float)gTerrain.columns) * 0.04f; }
float ShadowTexSize() { return 1.0f / (float)VEK_SHADOW_TEXTURE_SIZE; }

// The strength acts only as a switch: any non-zero value, negative included, gives the full
// gShadowPower. The terrain form below needs at least 0.01, so a strength of 0.005 shadows models
// but not the ground.
float ShadowTerm(float strength) { return (gShadowsEnabled && strength != 0.0f) ? gShadowPower : 0.0f; }
float ShadowTermTerrain(float strength) { return (gShadowsEnabled && strength >= 0.01f) ? gShadowPower : 0.0f; }

// With no hook installed, or the hook reporting off, this is 0. At darkness 0.2 and scale 3000 it
// is 0.3 x 3000 = 900. The sea uses a scale of 30000.
float SearchlightPower(float scale)
{
    return (gSearchlightOnHook && gSearchlightOnHook()) ? (0.1f + gDarkness) * scale : 0.0f;
}

void Fog(GLint colors, GLint scale)
{
    glUniform3f(colors, gFogColor[0], gFogColor[1], gFogColor[2]);
    glUniform1f(scale, gFogScale);
}

void Light3(GLint loc) { glUniform3f(loc, gLightPosition[0], gLightPosition[1], gLightPosition[2]); }
// Unlike Light3, this also passes the light position's fourth component.
void Light4(GLint loc) { glUniform4f(loc, gLightPosition[0], gLightPosition[1], gLightPosition[2], gLightPosition[3]); }
void Specular(GLint loc) { glUniform3f(loc, gSpecularColor[0], gSpecularColor[1], gSpecularColor[2]); }
// Uploads one vec4, so it reads the first four floats of the cascade far depths.
void FarDepths(GLint loc) { glUniform4fv(loc, 1, VEK_SHADOW_CASCADE_FAR_DEPTHS); }
void Cam(GLint loc) { glUniform3f(loc, gCamera.x, gCamera.y, gCamera.z); }
void WindXY(GLint loc) { glUniform2f(loc, gWindScroll[0], gWindScroll[1]); }

// The program receives the argument's rows as its columns.
void ModelviewTransposed(GLint loc, const float* m)
{
    // t[4i+j] = m[4j+i], so the argument's translation in m[12..14] reaches t[3], t[7] and t[11].
    // The upload with GL_FALSE keeps this swapped layout.
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[4 * i + j] = m[4 * j + i];
    glUniformMatrix4fv(loc, 1, GL_FALSE, t);
}

// Cloud and fog lighting terms shared by the two programs.
float DistSunCloud() { return 0.8f - 0.5f * gCloudiness; }
float YCloudShadow() { return 0.3f + 0.5f * gCloudiness; }
// This term can go below zero: darkness 0.2 with full cloud gives 1 - 1.2 = -0.2.
float TopCloudLight() { return 1.0f - 6.0f * gDarkness * gCloudiness; }

}  // namespace

// No rain gives a fog scale of 0.25 and full rain gives 0.10. With no cloud, f = 0.3 and the
// colour is (0.3, 0.327, 0.363), bluer in the higher channels. With full cloud, f = 0.17 and the
// colour is about (0.17, 0.179, 0.190).
void UpdateFogShaderParams()
{
    gFogScale = 0.25f - 0.15f * gRainAmount;
    const float f = 0.3f - 0.13f * gCloudiness;
    gFogColor[0] = f;
    gFogColor[1] = f * (1.0f + 0.3f * f);
    gFogColor[2] = f * (1.0f + 0.7f * f);
    gFog2Value = 12.0f;
}

void SetTerrainShaderScales(int32_t columns, float cellSize)
{
    // For example, cell size 2 and 256 columns give k = 1/512 ≈ 0.00195. Foam takes the two
    // factors separately, as 1/columns and 1/cellSize.
    const float k = (1.0f / cellSize) * (1.0f / (float)columns);
    // glUniform writes to the program in use, so each program is bound before its uniform location
    // is looked up by name and set.
    glUseProgram(gGrassProgram);
    glUniform1f(glGetUniformLocationARB(gGrassProgram, "tersize"), k);
    glUseProgram(gGrass2Program);
    glUniform1f(glGetUniformLocationARB(gGrass2Program, "tersize"), k);
    glUseProgram(gFoamProgram);
    glUniform1f(glGetUniformLocationARB(gFoamProgram, "tersize"), 1.0f / (float)columns);
    glUniform1f(glGetUniformLocationARB(gFoamProgram, "pole_scale"), 1.0f / cellSize);
    for (uint32_t program : {gTerrainnewProgram, gFieldsProgram, gTerrainlowProgram, gTerrainnormalProgram}) {
        glUseProgram(program);
        glUniform1f(glGetUniformLocationARB(program, "texscale"), k);
    }
    // A load-time value: every build of the sea plane takes it.
    for (uint32_t program : {BankVariantRowProgram(BANK_VARIANT_WaterUnstained),
                             BankVariantProgram(BANK_VARIANT_WaterUnstained),
                             BankVariantProgram(BANK_VARIANT_WaterUnstainedUnlit)}) {
        // A variant that has no program is skipped. Its texscale takes the columns from gTerrain
        // rather than from the argument.
        if (!program)
            continue;
        glUseProgram(program);
        glUniform1f(glGetUniformLocationARB(program, "texscale"),
                    (1.0f / (float)gTerrain.columns) * (1.0f / cellSize));
    }
    // Leaves no program bound after load-time setup.
    glUseProgram(0);
}

void UseWaterShader(const float light[4])
{
    // One build at a time: the one to leave is put back first.
    const float searchlight = SearchlightPower(30000.0f);
    // There are three cases. With clean stains and no searchlight, the unstained unlit build is
    // used. With clean stains and the searchlight on, the unstained build is used. With stained
    // water both variants are off, which is the full build.
    const bool unlit = gWaterStainsClear && searchlight == 0.0f;
    if (unlit) {
        SelectBankVariant(BANK_VARIANT_WaterUnstained, false);
        SelectBankVariant(BANK_VARIANT_WaterUnstainedUnlit, true);
    } else {
        SelectBankVariant(BANK_VARIANT_WaterUnstainedUnlit, false);
        SelectBankVariant(BANK_VARIANT_WaterUnstained, gWaterStainsClear);
    }
    glUseProgram(gWaterProgram);
    Specular(gWaterLocSpecularcolor);
    glUniform4f(gWaterLocViewpos, gCamera.x, gCamera.y, gCamera.z, 1.0f);
    glUniform4f(gWaterLocLightpos, light[0], light[1], light[2], light[3]);
    // The first texture scroll is uploaded ten times larger, while the second goes as it is.
    glUniform1f(gWaterLocTime, 10.0f * gWaterTextureScroll[0]);
    glUniform1f(gWaterLocTime2, gWaterTextureScroll[1]);
    glUniform1f(gWaterLocModyf, Brightness());
    // The specular power is 1.1 under a clear sky and 0.1 at full cloud.
    glUniform1f(gWaterLocSpecularpower, 1.1f - gCloudiness);
    WindXY(gWaterLocWindxy);
    glUniform1f(gWaterLocLightPower, searchlight);
}

void UseWater3dShader(const float light[4])
{
    glUseProgram(gWater3dProgram);
    Specular(gWater3dLocSpecularcolor);
    glUniform4f(gWater3dLocViewpos, gCamera.x, gCamera.y, gCamera.z, 1.0f);
    glUniform4f(gWater3dLocLightpos, light[0], light[1], light[2], light[3]);
    glUniform1f(gWater3dLocTime, 10.0f * gWaterTextureScroll[0]);
    glUniform1f(gWater3dLocTime2, gWaterTextureScroll[1]);
    glUniform1f(gWater3dLocModyf, Brightness());
    glUniform1f(gWater3dLocSpecularpower, 1.1f - gCloudiness);
}

void UseLavaShader()
{
    glUseProgram(gLavaProgram);
    glUniform1f(gLavaLocTime, gLavaTimer);
    Fog(gLavaLocFogcolors, gLavaLocFogscale);
    glUniform1f(gLavaLocModyf, Brightness());
    // At a frame factor of 1, the timer reaches 1.8 after 60 selections.
    gLavaTimer += 0.03f * gFrameFactor;
}

namespace {

// The ground's build for its shadow power, the part of it drawn and the
// heights of its tiles there.
void SelectGroundBuild(float shadowPower, GroundReach reach, GroundBand band)
{
    const bool shadows = shadowPower != 0.0f;
    // For the whole ground only the unshadowed variant is switched: on at zero shadow power, and
    // off otherwise.
    if (reach == GROUND_WHOLE) {
        // With no shadow power the shadow maps cannot show: the build without them.
        SelectBankVariant(BANK_VARIANT_TerrainnewUnshadowed, !shadows);
        return;
    }
    // By band (any, inland, lowland, highland), shadowed then unshadowed.
    static const BankVariant kNear[2][4] = {
        {BANK_VARIANT_TerrainnewNear, BANK_VARIANT_TerrainnewNearInland, BANK_VARIANT_TerrainnewNearLowland,
         BANK_VARIANT_TerrainnewNearHighland},
        {BANK_VARIANT_TerrainnewUnshadowedNear, BANK_VARIANT_TerrainnewUnshadowedNearInland,
         BANK_VARIANT_TerrainnewUnshadowedNearLowland, BANK_VARIANT_TerrainnewUnshadowedNearHighland}};
    static const BankVariant kFar[2][4] = {
        {BANK_VARIANT_TerrainnewFar, BANK_VARIANT_TerrainnewFarInland, BANK_VARIANT_TerrainnewFarLowland,
         BANK_VARIANT_TerrainnewFarHighland},
        {BANK_VARIANT_TerrainnewUnshadowedFar, BANK_VARIANT_TerrainnewUnshadowedFarInland,
         BANK_VARIANT_TerrainnewUnshadowedFarLowland, BANK_VARIANT_TerrainnewUnshadowedFarHighland}};
    // Row 0 holds the shadowed builds and row 1 the unshadowed ones, and the column is the band's
    // value. For example, a near part at zero shadow power takes kNear row 1 at the band's index.
    const auto& table = reach == GROUND_NEAR ? kNear : kFar;
    SelectBankVariant(table[shadows ? 0 : 1][(int)band], true);
}

// Lets far and banded parts reuse the exact offset of the preceding near draw, even though
// gWindScroll has moved on since.
float sGroundWind[2] = {0.0f, 0.0f};  // the wind scroll the ground was last drawn with

}  // namespace

void UseTerrainnewShader(float shadowStrength)
{
    UseTerrainnewShaderPart(shadowStrength, GROUND_WHOLE);
}

void UseTerrainnewShaderPart(float shadowStrength, GroundReach reach, GroundBand band)
{
    const float s = ShadowTermTerrain(shadowStrength);
    SelectGroundBuild(s, reach, band);
    glUseProgram(gTerrainnewProgram);
    glUniform1f(gTerrainnewLocTexscale, TerrainScale());
    glUniform1f(gTerrainnewLocSunpower, SunGround());
    Fog(gTerrainnewLocFogcolors, gTerrainnewLocFogscale);
    Light3(gTerrainnewLocLpos);
    glUniform1f(gTerrainnewLocModyf, Brightness());
    glUniform1f(gTerrainnewLocShadowPower, s);
    glUniform1f(gTerrainnewLocSpecularpower, SurfaceSpecular());
    Specular(gTerrainnewLocSpecularcolor);
    glUniform1f(gTerrainnewLocShadowsize, VEK_SHADOW_AREA_SIZE);
    glUniform1f(gTerrainnewLocShadowdistfade, gShadowDistanceFade);
    FarDepths(gTerrainnewLocFar_d);
    glUniform1f(gTerrainnewLocShadowtexsize, ShadowTexSize());
    // The far part is the same ground as the near part drawn just before it.
    if (reach == GROUND_FAR || band != GROUND_ANY_HEIGHT) {
        glUniform2f(gTerrainnewLocWindxy, sGroundWind[0], sGroundWind[1]);
    } else {
        WindXY(gTerrainnewLocWindxy);
        sGroundWind[0] = gWindScroll[0];
        sGroundWind[1] = gWindScroll[1];
    }
    glUniform1f(gTerrainnewLocLightPower, SearchlightPower(3000.0f));

    // The wind scroll moves once per selection of this program, never while paused.
    if (!gPaused && reach != GROUND_FAR && band == GROUND_ANY_HEIGHT) {
        // 0.0174532924 converts degrees to radians. At heading 180, a = 0, so only the second
        // component moves: with strength 0.8 and frame factor 1 it drops by 0.000008 per
        // selection. At heading 90 the first component moves instead.
        const float a = (180.0f - gWind.heading) * 0.0174532924f;
        gWindScroll[0] = (float)(gWindScroll[0] + std::sin((double)a) * gWind.strength * -0.00001 * gFrameFactor);
        gWindScroll[1] = (float)(gWindScroll[1] + std::cos((double)a) * gWind.strength * -0.00001 * gFrameFactor);
    }
}

void UseFieldsShader(float shadowStrength)
{
    // Unlike the ground, this selects no build and always uploads the live wind scroll without
    // moving it.
    const float s = ShadowTermTerrain(shadowStrength);
    glUseProgram(gFieldsProgram);
    glUniform1f(gFieldsLocTexscale, TerrainScale());
    glUniform1f(gFieldsLocSunpower, SunGround());
    Fog(gFieldsLocFogcolors, gFieldsLocFogscale);
    Light3(gFieldsLocLpos);
    glUniform1f(gFieldsLocModyf, Brightness());
    glUniform1f(gFieldsLocShadowPower, s);
    glUniform1f(gFieldsLocSpecularpower, SurfaceSpecular());
    Specular(gFieldsLocSpecularcolor);
    glUniform1f(gFieldsLocShadowsize, VEK_SHADOW_AREA_SIZE);
    glUniform1f(gFieldsLocShadowdistfade, gShadowDistanceFade);
    FarDepths(gFieldsLocFar_d);
    glUniform1f(gFieldsLocShadowtexsize, ShadowTexSize());
    WindXY(gFieldsLocWindxy);
    glUniform1f(gFieldsLocLightPower, SearchlightPower(3000.0f));
}

// This far-ground program takes no shadow terms.
void UseTerrainlowShader()
{
    glUseProgram(gTerrainlowProgram);
    glUniform1f(gTerrainlowLocTexscale, TerrainScale());
    glUniform1f(gTerrainlowLocSunpower, SunGround());
    Fog(gTerrainlowLocFogcolors, gTerrainlowLocFogscale);
    Light3(gTerrainlowLocLpos);
    glUniform1f(gTerrainlowLocModyf, Brightness());
    WindXY(gTerrainlowLocWindxy);
    glUniform1f(gTerrainlowLocLightPower, SearchlightPower(3000.0f));
}

void UseFoamShader(float timer)
{
    glUseProgram(gFoamProgram);
    // The foam timer is uploaded ten times larger. Its texscale matches the load-time 1/columns.
    glUniform1f(gFoamLocTimer, timer * 10.0f);
    glUniform1f(gFoamLocSunpower, SunPerson());
    Fog(gFoamLocFogcolors, gFoamLocFogscale);
    glUniform1f(gFoamLocModyf, Brightness());
    glUniform1f(gFoamLocTexscale, 1.0f / (float)gTerrain.columns);
}

void UseTreesShader()
{
    glUseProgram(gTreesProgram);
    glUniform1f(gTreesLocSunpower, SunGround());
    Fog(gTreesLocFogcolors, gTreesLocFogscale);
    glUniform1f(gTreesLocModyf, Brightness());
    Cam(gTreesLocCam);
    // The tree model range is uploaded as a float for the level-of-detail fade.
    glUniform1f(gTreesLocTreelodalpha, (float)gTreeModelRange);
    glUniform1f(gTreesLocTexscale, TerrainScale());
    WindXY(gTreesLocWindxy);
    Light3(gTreesLocLpos);
    Specular(gTreesLocSpecularcolor);
}

void UseBtreesShader(float sh)
{
    glUseProgram(gBtreesProgram);
    Cam(gBtreesLocCam);
    glUniform1f(gBtreesLocTreelodalpha, (float)gTreeModelRange);
    glUniform1f(gBtreesLocSh, sh);
}

// The tree model and the tree bark model take the same uniforms.
#define TREE_MODEL_UNIFORMS(P)                                                              \
    glUniform1f(g##P##LocModyf, Brightness());                                              \
    glUniform1f(g##P##LocSunpower, SunGround());                                            \
    glUniform3f(g##P##LocFogcolors, gFogColor[0], gFogColor[1], gFogColor[2]);              \
    glUniform1f(g##P##LocWind, wind * 0.07f);                                               \
    Specular(g##P##LocSpecularcolor);                                                       \
    glUniform1f(g##P##LocWindstrength, 0.05f * gWind.strength);                             \
    Light3(g##P##LocLpos);                                                                  \
    {                                                                                       \
        const float h = gWind.heading * 0.0174532924f;                                      \
        glUniform2f(g##P##LocWindrot, (float)std::sin((double)h), (float)std::cos((double)h)); \
    }                                                                                       \
    glUniform1f(g##P##LocAlpha, alpha);                                                     \
    glUniform1f(g##P##LocShadowPower, s);                                                   \
    FarDepths(g##P##LocFar_d);                                                              \
    glUniform1f(g##P##LocShadowsize, VEK_SHADOW_AREA_SIZE);                                 \
    glUniform1f(g##P##LocShadowtexsize, ShadowTexSize());                                   \
    glUniform1f(g##P##LocTexscale, TerrainScale());                                         \
    WindXY(g##P##LocWindxy);                                                                \
    Cam(g##P##LocCam);                                                                      \
    glUniform1f(g##P##LocFogscale, gFogScale);

// The two unnamed floats are ignored. The macro reads wind, alpha and s by name from the calling
// function, so any caller must define all three. It uploads the wind as wind x 0.07 and the wind
// strength as 0.05 x gWind.strength (0.04 at strength 0.8), with the heading's sine and cosine for
// the sway direction.
void UseTreemodelShader(float wind, float alpha, float, float, float shadowStrength)
{
    const float s = ShadowTerm(shadowStrength);
    glUseProgram(gTreemodelProgram);
    TREE_MODEL_UNIFORMS(Treemodel)
}

// Identical to the tree model selection except for its program and locations.
void UseTreebarkmodelShader(float wind, float alpha, float, float, float shadowStrength)
{
    const float s = ShadowTerm(shadowStrength);
    glUseProgram(gTreebarkmodelProgram);
    TREE_MODEL_UNIFORMS(Treebarkmodel)
}
#undef TREE_MODEL_UNIFORMS

void UseGrassShader(float shadowStrength)
{
    const float s = ShadowTerm(shadowStrength);
    glUseProgram(gGrassProgram);
    glUniform1f(gGrassLocShadowPower, s);
    glUniform1f(gGrassLocSunpower, SunGrass());
    // The grass reads the same shared scroll under the uniform name "winds".
    glUniform2f(gGrassLocWinds, gWindScroll[0], gWindScroll[1]);
    FarDepths(gGrassLocFar_d);
    glUniform1f(gGrassLocShadowtexsize, ShadowTexSize());
}

void UseGrass2Shader(float wind, float shadowStrength)
{
    const float s = ShadowTerm(shadowStrength);
    glUseProgram(gGrass2Program);
    // Grass sways at 0.2 of the passed wind, with a wind strength of 0.004 x gWind.strength. This
    // is far weaker than the tree model's 0.05 factor.
    glUniform1f(gGrass2LocWind, wind * 0.2f);
    glUniform1f(gGrass2LocWindstrength, 0.004f * gWind.strength);
    glUniform1f(gGrass2LocShadowPower, s);
    glUniform1f(gGrass2LocSunpower, SunGrass());
    glUniform2f(gGrass2LocWinds, gWindScroll[0], gWindScroll[1]);
    FarDepths(gGrass2LocFar_d);
    glUniform1f(gGrass2LocShadowtexsize, ShadowTexSize());
}

void UseBuildingShader(const float* matrix, float shadowStrength, bool alphaZero, float envfix)
{
    const float s = ShadowTerm(shadowStrength);
    glUseProgram(gBuildingProgram);
    ModelviewTransposed(gBuildingLocModelview, matrix);
    Light3(gBuildingLocLpos);
    glUniform1f(gBuildingLocSunpower, SunBuilding());
    Fog(gBuildingLocFogcolors, gBuildingLocFogscale);
    glUniform1f(gBuildingLocModyf, Brightness());
    const float modyf2 = 0.9f - gDarkness;
    // Clamped at 0: darkness 1 would give -0.1. The second brightness term fades to nothing from
    // darkness 0.9 up.
    glUniform1f(gBuildingLocModyf2, modyf2 < 0.0f ? 0.0f : modyf2);
    glUniform1f(gBuildingLocSpecularpower, SurfaceSpecular());
    glUniform1f(gBuildingLocShadowPower, s);
    glUniform1f(gBuildingLocShadowsize, VEK_SHADOW_AREA_SIZE);
    glUniform1f(gBuildingLocShadowdistfade, gShadowDistanceFade);
    FarDepths(gBuildingLocFar_d);
    glUniform1f(gBuildingLocShadowtexsize, ShadowTexSize());
    Specular(gBuildingLocSpecularcolor);
    glUniform1f(gBuildingLocTexscale, TerrainScale());
    WindXY(gBuildingLocWindxy);
    // The flag is uploaded as 1 or 0, and the rain density is the live rain amount.
    glUniform1f(gBuildingLocAlphazero, alphaZero ? 1.0f : 0.0f);
    glUniform1f(gBuildingLocRaindens, gRainAmount);
    glUniform1f(gBuildingLocEnvfix, envfix);
    glUniform1f(gBuildingLocLightAtten, 1.0f);
    glUniform1f(gBuildingLocLightPower, SearchlightPower(3000.0f));
}

void UseSbuildingShader(float roty)
{
    glUseProgram(gSbuildingProgram);
    Light3(gSbuildingLocLpos);
    glUniform1f(gSbuildingLocSunpower, SunBuilding());
    Fog(gSbuildingLocFogcolors, gSbuildingLocFogscale);
    glUniform1f(gSbuildingLocModyf, Brightness());
    glUniform1f(gSbuildingLocSpecularpower, SurfaceSpecular());
    // This static-building program takes a rotation instead of a matrix and has no shadow terms.
    glUniform1f(gSbuildingLocRoty, roty);
}

void UseModelShader(const float* matrix, float mirror, float envex, float shadowStrength, float b4r, float refr)
{
    const float s = ShadowTerm(shadowStrength);
    glUseProgram(gModelProgram);
    ModelviewTransposed(gModelLocModelview, matrix);
    Light3(gModelLocLightpos);
    glUniform1f(gModelLocSunpower, SunModel());
    Fog(gModelLocFogcolors, gModelLocFogscale);
    glUniform1f(gModelLocModyf, Brightness());
    glUniform1f(gModelLocMirror, mirror);
    glUniform1f(gModelLocEnvex, envex);
    glUniform1f(gModelLocShadowPower, s);
    glUniform1f(gModelLocB4r, b4r);
    glUniform1f(gModelLocRefr, refr);
    // These three fixed terms differ from UseModelShaderAlt, which uses 2, 0.05 and 0.4.
    glUniform1f(gModelLocGlassenv, 4.0f);
    glUniform1f(gModelLocSpec_o, 1.3f);
    glUniform1f(gModelLocSpec_h, 2.0f);
    Specular(gModelLocSpecularcolor);
    glUniform1f(gModelLocShadowsize, VEK_SHADOW_AREA_SIZE);
    glUniform1f(gModelLocShadowdistfade, gShadowDistanceFade);
    FarDepths(gModelLocFar_d);
    glUniform1f(gModelLocShadowtexsize, ShadowTexSize());
}

void UseModelShaderAlt(float, float mirror, float envex, const float light[3])
{
    float current[16];
    // Takes the fixed-function modelview in force at the call, so the caller must set it first.
    // The first argument is ignored, and the shadow power is forced to 0.
    glGetFloatv(GL_MODELVIEW_MATRIX, current);
    glUseProgram(gModelProgram);
    ModelviewTransposed(gModelLocModelview, current);
    glUniform3f(gModelLocLightpos, light[0], light[1], light[2]);
    glUniform1f(gModelLocSunpower, SunVehicle());
    Fog(gModelLocFogcolors, gModelLocFogscale);
    glUniform1f(gModelLocModyf, Brightness());
    glUniform1f(gModelLocMirror, mirror);
    glUniform1f(gModelLocEnvex, envex);
    glUniform1f(gModelLocGlassenv, 2.0f);
    glUniform1f(gModelLocSpec_o, 0.05f);
    glUniform1f(gModelLocSpec_h, 0.4f);
    glUniform1f(gModelLocShadowPower, 0.0f);
    FarDepths(gModelLocFar_d);
    glUniform1f(gModelLocShadowtexsize, ShadowTexSize());
}

// The hull's builds that leave out the shadow cascades (at a shadow power of
// 0) or the searchlight (at its power 0); with both on, the full build (a
// variant selected off puts its row's full build back).
static void SelectHeliBuild(bool unshadowed, bool unlit)
{
    // There are four cases. Shadowed and lit selects the unlit variant off, which gives the full
    // build. Shadowed and unlit selects the unlit variant on. Unshadowed and lit selects the
    // unshadowed variant. Unshadowed and unlit selects the unshadowed unlit variant.
    const BankVariant build = unshadowed ? (unlit ? BANK_VARIANT_HeliUnshadowedUnlit : BANK_VARIANT_HeliUnshadowed)
                                         : BANK_VARIANT_HeliUnlit;
    SelectBankVariant(build, unshadowed || unlit);
}

void UseHeliShader(const float* matrix, float mirror, float shadowStrength, float b4r, float refr)
{
    const float s = ShadowTerm(shadowStrength);
    const float searchlight = SearchlightPower(3000.0f);
    // The shadow term is 0 when shadows are disabled, the strength is 0 or gShadowPower is 0.
    SelectHeliBuild(s == 0.0f, searchlight == 0.0f);
    glUseProgram(gHeliProgram);
    ModelviewTransposed(gHeliLocModelview, matrix);
    // Only the hull program gets the screen size in pixels.
    glUniform2f(gHeliLocScreenwh, (float)gScreenWidth, (float)gScreenHeight);
    Light4(gHeliLocLightpos);
    glUniform1f(gHeliLocSunpower, SunVehicle());
    Fog(gHeliLocFogcolors, gHeliLocFogscale);
    glUniform1f(gHeliLocModyf, Brightness());
    glUniform1f(gHeliLocMirror, mirror);
    glUniform1f(gHeliLocShadowPower, s);
    glUniform1f(gHeliLocB4r, b4r);
    glUniform1f(gHeliLocRefr, refr);
    Specular(gHeliLocSpecularcolor);
    FarDepths(gHeliLocFar_d);
    glUniform1f(gHeliLocShadowtexsize, ShadowTexSize());
    glUniform1f(gHeliLocLightAtten, 1.0f);
    glUniform1f(gHeliLocLightPower, searchlight);
}

void UseCarShader(const float* matrix, float mirror, float shadowStrength, float b4r, float refr)
{
    const float s = ShadowTerm(shadowStrength);
    glUseProgram(gCarProgram);
    ModelviewTransposed(gCarLocModelview, matrix);
    Light4(gCarLocLightpos);
    glUniform1f(gCarLocSunpower, SunVehicle());
    Fog(gCarLocFogcolors, gCarLocFogscale);
    glUniform1f(gCarLocModyf, Brightness());
    glUniform1f(gCarLocMirror, mirror);
    glUniform1f(gCarLocShadowPower, s);
    glUniform1f(gCarLocB4r, b4r);
    glUniform1f(gCarLocRefr, refr);
    Specular(gCarLocSpecularcolor);
    // Takes the same tint pair as the man program.
    glUniform3f(gCarLocRgb, gModelTintColor[0], gModelTintColor[1], gModelTintColor[2]);
    glUniform1f(gCarLocAdd_rgb, (float)gModelTintEnabled);
    FarDepths(gCarLocFar_d);
    glUniform1f(gCarLocShadowtexsize, ShadowTexSize());
    glUniform1f(gCarLocLightAtten, 1.0f);
    glUniform1f(gCarLocLightPower, SearchlightPower(3000.0f));
}

void UseRotorShader(const float* matrix)
{
    glUseProgram(gRotorProgram);
    ModelviewTransposed(gRotorLocModelview, matrix);
    glUniform1f(gRotorLocSunpower, SunVehicle());
    Fog(gRotorLocFogcolors, gRotorLocFogscale);
    glUniform1f(gRotorLocModyf, Brightness());
}

void UseRopeShader(const float* matrix, float mirror, float shadowStrength, float refr)
{
    const float s = ShadowTerm(shadowStrength);
    glUseProgram(gRopeProgram);
    glUniform1f(gRopeLocShadowsize, VEK_SHADOW_AREA_SIZE);
    ModelviewTransposed(gRopeLocModelview, matrix);
    glUniform1f(gRopeLocSunpower, SunVehicle());
    Fog(gRopeLocFogcolors, gRopeLocFogscale);
    glUniform1f(gRopeLocModyf, Brightness());
    glUniform1f(gRopeLocMirror, mirror);
    glUniform1f(gRopeLocShadowPower, s);
    glUniform1f(gRopeLocRefr, refr);
    FarDepths(gRopeLocFar_d);
    glUniform1f(gRopeLocShadowtexsize, ShadowTexSize());
}

void UseManShader(float mirror, float yy, float shadowStrength, float refr)
{
    const float s = ShadowTerm(shadowStrength);
    glUseProgram(gManProgram);
    Light4(gManLocLightpos);
    glUniform1f(gManLocSunpower, SunPerson());
    Fog(gManLocFogcolors, gManLocFogscale);
    glUniform1f(gManLocModyf, Brightness());
    glUniform1f(gManLocMirror, mirror);
    glUniform1f(gManLocShadowPower, s);
    glUniform1f(gManLocRefr, refr);
    // yy is passed straight through from the caller. The third argument of the cockpit variant is
    // ignored.
    glUniform1f(gManLocYy, yy);
    glUniform3f(gManLocRgb, gModelTintColor[0], gModelTintColor[1], gModelTintColor[2]);
    glUniform1f(gManLocAdd_rgb, (float)gModelTintEnabled);
    FarDepths(gManLocFar_d);
    glUniform1f(gManLocShadowsize, VEK_SHADOW_AREA_SIZE);
    glUniform1f(gManLocShadowtexsize, ShadowTexSize());
}

void UseCockpitShader(float mirror, float yy, float, float refr)
{
    glUseProgram(gCockpitProgram);
    Light4(gCockpitLocLightpos);
    Fog(gCockpitLocFogcolors, gCockpitLocFogscale);
    glUniform1f(gCockpitLocModyf, Brightness());
    glUniform1f(gCockpitLocMirror, mirror);
    // The glass environment is 3.6 under a clear sky and 1.0 at full cloud. The cockpit gets no
    // shadow.
    glUniform1f(gCockpitLocGlassenv, 1.0f + (1.0f - gCloudiness) * 2.6f);
    glUniform1f(gCockpitLocShadowPower, 0.0f);
    glUniform1f(gCockpitLocRefr, refr);
    glUniform1f(gCockpitLocYy, yy);
    FarDepths(gCockpitLocFar_d);
    glUniform1f(gCockpitLocShadowtexsize, ShadowTexSize());
}

void UseCockpitmetersShader(float mirror, float yy, float refr)
{
    glUseProgram(gCockpitmetersProgram);
    glUniform1f(gCockpitmetersLocMirror, mirror);
    glUniform1f(gCockpitmetersLocRefr, refr);
    glUniform1f(gCockpitmetersLocYy, yy);
}

void UseHangarShader(float envex, const float light[3], float black)
{
    glUseProgram(gHangarProgram);
    glUniform3f(gHangarLocLightpos, light[0], light[1], light[2]);
    glUniform1f(gHangarLocEnvex, envex);
    glUniform1f(gHangarLocBlack, black);
    // The hangar takes a fixed shadow power of 0.6, whatever the global shadow settings.
    glUniform1f(gHangarLocShadowPower, 0.6f);
    FarDepths(gHangarLocFar_d);
    glUniform1f(gHangarLocShadowtexsize, ShadowTexSize());
}

void UseHelimenuShader(float envex, float lightX, float lightY, float lightZ)
{
    glUseProgram(gHelimenuProgram);
    glUniform1f(gHelimenuLocEnvex, envex);
    // A w of 0 passes the menu light as a direction rather than a point.
    glUniform4f(gHelimenuLocLightpos, lightX, lightY, lightZ, 0.0f);
}

void UseFlaresShader()
{
    glUseProgram(gFlaresProgram);
    // Flares and water circles take the fog colour but no fog scale.
    glUniform3f(gFlaresLocFogcolors, gFogColor[0], gFogColor[1], gFogColor[2]);
    glUniform1f(gFlaresLocSunpower, SunFlare());
    Light3(gFlaresLocLpos);
}

void UseWatercircleShader()
{
    glUseProgram(gWatercircleProgram);
    glUniform3f(gWatercircleLocFogcolors, gFogColor[0], gFogColor[1], gFogColor[2]);
    glUniform1f(gWatercircleLocSunpower, SunFlare());
}

void UseSkyShader(float sbc, float con, bool topLevel)
{
    // By the level read, then by weather (both skies, clear, overcast); the
    // row's own build mixes both skies at any level.
    static const BankVariant kBuilds[2][3] = {
        {BANK_VARIANT_COUNT, BANK_VARIANT_SkyClear, BANK_VARIANT_SkyOvercast},
        {BANK_VARIANT_SkyTopLevel, BANK_VARIANT_SkyClearTopLevel, BANK_VARIANT_SkyOvercastTopLevel}};
    // An sbc of 0 or less picks clear (column 1), 1 or more picks overcast (column 2), and values
    // between pick column 0. For example, sbc 0.5 with a top-level read gives SkyTopLevel. Without
    // a top-level read it gives BANK_VARIANT_COUNT, which switches no variant on and keeps the
    // mixing build.
    const int weather = sbc <= 0.0f ? 1 : sbc >= 1.0f ? 2 : 0;
    const BankVariant want = kBuilds[topLevel ? 1 : 0][weather];
    // One build at a time: the others are put back first.
    for (const auto& row : kBuilds)
        for (BankVariant b : row)
            if (b != want && b != BANK_VARIANT_COUNT)
                SelectBankVariant(b, false);
    if (want != BANK_VARIANT_COUNT)
        SelectBankVariant(want, true);
    glUseProgram(gSkyProgram);
    glUniform1f(gSkyLocSbc, sbc);
    glUniform1f(gSkyLocCon, con);
}

void UseCloudsShader(bool raysPass)
{
    glUseProgram(gCloudsProgram);
    glUniform1f(gCloudsLocClouds_col, Brightness());
    glUniform1f(gCloudsLocBlack, raysPass ? 0.0f : 1.0f);
    Light3(gCloudsLocSunpos);
    glUniform1f(gCloudsLocDist_sun_cloud, DistSunCloud());
    glUniform1f(gCloudsLocY_cloud_shadow, YCloudShadow());
    glUniform1f(gCloudsLocTop_cloud_light, TopCloudLight());
}

void UseFogShader()
{
    glUseProgram(gFogProgram);
    glUniform1f(gFogLocClouds_col, Brightness());
    Light3(gFogLocSunpos);
    glUniform1f(gFogLocDist_sun_cloud, DistSunCloud());
    glUniform1f(gFogLocY_cloud_shadow, YCloudShadow());
    glUniform1f(gFogLocTop_cloud_light, TopCloudLight());
}

void UseRainShader(float ymodyf)
{
    // At camera height 20 this gives 0.06. From a height of 45 up it stays at the floor of 0.01.
    float posy = 0.1f - 0.002f * gCamera.y;
    if (posy < 0.01f)
        posy = 0.01f;
    glUseProgram(gRainProgram);
    glUniform1f(gRainLocPosy, posy);
    glUniform1f(gRainLocModyf, Brightness());
    glUniform1f(gRainLocYmodyf, ymodyf);
}

void UseGeoShader()
{
    glUseProgram(gGeoProgram);
    // The light sits at a fixed offset from the terrain's half extents, at height 330. For
    // example, 1024 columns give x = 512 - 352.671087 = 159.328913.
    glUniform3f(gGeoLocLpos, 0.5f * (float)gTerrain.columns - 352.671087f, 330.0f,
                0.5f * (float)gTerrain.rows - 485.410244f);
}

void UseTerrainnormalShader()
{
    glUseProgram(gTerrainnormalProgram);
    // Binds the terrain normal map to the active texture unit. The texscale matches
    // TerrainScale().
    glBindTexture(GL_TEXTURE_2D, gTerrainNormalMap);
    glUniform1f(gTerrainnormalLocTexscale, (1.0f / (float)gTerrain.columns) * 0.04f);
}
