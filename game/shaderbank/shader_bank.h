#pragma once
// The game's bank of GLSL programs: the program table and its loading, the
// load-time uniform values, the per-draw uniform locations, and one selection
// function per program that binds it and sets its per-draw uniforms. The
// table itself is shader_table.def.
#include <cstdint>

#include "vek_glsl.h"
#include "vek_math.h"

struct VEK_ModelGroup;
struct VEK_ModelMaterial;
struct VEK_Ms3d_model;

// Program handles, g<Stem>Program, 0 until the first load.
#define BANK_PROGRAM(Stem, frag, geom, vert) extern uint32_t g##Stem##Program;
// Per-draw uniform locations, g<Stem>Loc<Uniform>, 0 before the first load.
#define BANK_LOC(Stem, Suffix, name, TYPE, SET) extern int32_t g##Stem##Loc##Suffix;
#include "shader_table.def"

extern int32_t gVolumlineAttribRadius;
extern int32_t gVolumlineAttribShadingTex;
extern uint32_t gTessDisplacementProgram;

// ---- loading ----
void LoadAllShaders();
void FreeAllShaders();
void ReloadShaders();
// Compile-log callback of every build: a non-empty log becomes one line
// "shader log  [path]: log" in the debug log.
void LogShaderCompile(VEK_GLName shader, const char* path);
// Sends the builder's own failure lines to the debug log.
void InstallShaderMessageLog();

// ---- load-time values and locations ----
extern float gFog2Value;              // 12.0
extern float gDofSampleOffsets[48];   // 24 (x, y) pairs
void InitShaderUniforms();
// Fills gDofSampleOffsets: entry 5i + j = ((i - 2) a, (j - 2) b), i, j in 0..2.
void FillDofSampleOffsets(float a, float b);

// ---- lit world programs ----
extern float gFogColor[3];
extern float gFogScale;
extern float gWindScroll[2];
extern float gLavaTimer;

void UpdateFogShaderParams();
void SetTerrainShaderScales(int32_t columns, float cellSize);
void UseWaterShader(const float light[4]);
void UseWater3dShader(const float light[4]);
void UseLavaShader();
void UseTerrainnewShader(float shadowStrength);
void UseFieldsShader(float shadowStrength);
void UseTerrainlowShader();
void UseFoamShader(float timer);
void UseTreesShader();
void UseBtreesShader(float sh);
void UseTreemodelShader(float wind, float alpha, float unused1, float unused2, float shadowStrength);
void UseTreebarkmodelShader(float wind, float alpha, float unused1, float unused2, float shadowStrength);
void UseGrassShader(float shadowStrength);
void UseGrass2Shader(float wind, float shadowStrength);
void UseBuildingShader(const float* matrix, float shadowStrength, bool alphaZero, float envfix);
void UseSbuildingShader(float roty);
void UseModelShader(const float* matrix, float mirror, float envex, float shadowStrength, float b4r, float refr);
void UseModelShaderAlt(float unused, float mirror, float envex, const float light[3]);
void UseHeliShader(const float* matrix, float mirror, float shadowStrength, float b4r, float refr);
void UseCarShader(const float* matrix, float mirror, float shadowStrength, float b4r, float refr);
void UseRotorShader(const float* matrix);
void UseRopeShader(const float* matrix, float mirror, float shadowStrength, float refr);
void UseManShader(float mirror, float yy, float shadowStrength, float refr);
void UseCockpitShader(float mirror, float yy, float unused, float refr);
void UseCockpitmetersShader(float mirror, float yy, float refr);
void UseHangarShader(float envex, const float light[3], float black);
void UseHelimenuShader(float envex, float lightX, float lightY, float lightZ);
void UseFlaresShader();
void UseWatercircleShader();
void UseSkyShader(float sbc, float con);
void UseCloudsShader(bool raysPass);
void UseFogShader();
void UseRainShader(float ymodyf);
void UseGeoShader();

// ---- screen, effect and front-end programs ----
extern float gGlassTimer;
extern float gWaterdropsTimer;
extern float gSlightTimer;
extern VEK_Matrix gMotionPrevMatrix;  // the view of the previous motion-blur pass

void UseBokmenuShader();
void UseRainglassShader();
void UseAlphaminimapShader();
void UseBokehShader();
void UseRedShader();
void UseOrbsShader(float col, float cut);
void UseOrbsdShader(float col, float cut);
void UseBirdsShader();
void UseSearchlightShader();
void UseToneShader();
void UseToglowShader(float strength);
void UseWaterdropsShader();
void UseAlphametersShader();
void UseTerrainblackShader();
void UseAlphamapShader();
void UseFinalShader(float width, float height);
void UseNoiseShader(float timer);
void UseTvShader(float timer);
void UseHangbShader(float strength);
void UseSlightShader(float offset);
void AdvanceGlassShaderTimer();
void UseGlassShader();
void UseDepthShader(float alpha);
void UseDepth2Shader();
void UseMenubuttonShader();
void UseBlur0Shader(float scale, float alpha);
void UseBlur1Shader(float scale, float alpha);
void UseBlur2Shader(float scale, float alpha);
void UseSsblur1Shader(float scale);
void UseSsblur2Shader(float scale);
void UseRadialShader(float sampleDist, float sampleStrength, float ralpha, int32_t sunX, int32_t sunY);
void UseBlackterShader();
void UseGaaShader();
void UseSingleflareShader();
void UseLeafsShader();
void UseDofShader();
void UseAlpharaysShader(float alpha);
void UnbindShader();
void UseNormalShader();
void UseBuildingnormalShader();
void UseSsaoShader(float raddistchange);
void UseNormaldepthShader();
void UseNormaldepthAlphaShader();
void UseBuildingNormaldepthAlphaShader();
void UseCombinationShader();
void UseSoftflareShader();
void UseTerrainnormalShader();
void UseMenuShader(float brt, float strengthdes, float con, float offsetScale, float strength, float noise);
void UseMotionShader();
void InitShaderBankStatics();

// ---- model shader tags and the tessellation displacement hooks ----
typedef void (*TessHook)(VEK_ModelGroup* group);
extern TessHook gTessBeginHook;
extern TessHook gTessEndHook;
extern int32_t gTessInnerLevel, gTessOuterLevel;
extern float gTessDispScale;
extern int32_t gTessDispBezier;
extern int32_t gTessLocModelview, gTessLocDiffuseImg, gTessLocNormalImg, gTessLocDispMap, gTessLocInnerTess,
    gTessLocOuterTess, gTessLocDispScale, gTessLocDispBezier;
extern int32_t gTessAttribPosition, gTessAttribNormal, gTessAttribTangent, gTessAttribUv;

bool ApplyModelShaderTags(VEK_Ms3d_model* model);
bool ApplyGroupShaderTag(VEK_ModelMaterial* material, const char* comment);
void RunPreDrawHook(VEK_ModelGroup* group);
void RunPostDrawHook(VEK_ModelGroup* group);
void EnableTessellationDisplacement(bool on);
void BeginTessellationDisplacement(VEK_ModelGroup* group);
void EndTessellationDisplacement(VEK_ModelGroup* group);
void LoadTessellationShader();
void DeleteTessellationShader();
void SetTessellationLevels(int32_t level);
void SetDisplacementBezier(bool on);
void SetDisplacementScale(float value);
void SetVolumlineGeometryParams(VEK_GLName program);
// Output vertices asked of a geometry stage: 16, or the driver's maximum when lower.
int GeometryVerticesOut(int driverMost);
void SetTessellationGeometryParams(VEK_GLName program);
