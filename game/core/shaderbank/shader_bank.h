#pragma once
// The game's bank of GLSL programs: the program table and its loading, the
// load-time uniform values, the per-draw uniform locations, and one selection
// function per program that binds it and sets its per-draw uniforms. The
// table itself is shader_table.def. The selection functions of the lit world
// programs read the world's state and stand with it (world_programs.h).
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

// The ground program's detail size: its detail maps fade out over the first
// detailsize x 0.05 metres from the eye.
constexpr float kGroundDetailSize = 4000.0f;
constexpr float kGroundDetailReach = kGroundDetailSize * 0.05f;
// Heights between which the ground program shows neither sand (up to 2.2 m)
// nor rock or snow by height (from 640 m, less its noise's 150 m).
constexpr float kGroundInlandLow = 2.2f;
constexpr float kGroundInlandHigh = 490.0f;

// ---- compiled variants (BANK_VARIANT rows) ----
enum BankVariant {
#define BANK_VARIANT(Stem, Variant, defines) BANK_VARIANT_##Stem##Variant,
#include "shader_table.def"
    BANK_VARIANT_COUNT
};
// With `on`, makes the variant its row's program: g<Stem>Program and the
// g<Stem>Loc locations then name the variant's build; without, the row's own
// build. A variant that did not build leaves the row's own. Binds nothing.
void SelectBankVariant(BankVariant variant, bool on);
// The variant's build; 0 before the load or when it did not build.
uint32_t BankVariantProgram(BankVariant variant);
// The own build of the variant's row, whichever build is selected.
uint32_t BankVariantRowProgram(BankVariant variant);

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

// ---- screen, effect and front-end programs ----
extern float gGlassTimer;
extern float gWaterdropsTimer;
extern float gSlightTimer;
extern VEK_Matrix gMotionPrevMatrix;  // the view of the previous motion-blur pass

void UseBokmenuShader();
void UseRainglassShader();
void UseAlphaminimapShader();
void UseBokehShader();
void UseBokehupShader();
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
