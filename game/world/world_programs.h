#pragma once
// Selection functions of the lit world programs of the shader bank: each binds
// its program and sets the uniforms that change from draw to draw from its
// arguments and the world's state (light, weather, wind, terrain, shadows).
#include <cstdint>

#include "shader_bank.h"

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
// The ground drawn in two parts at the detail maps' reach (kGroundDetailReach
// of eye depth, split by a clip plane): the near part first, then the far
// part, which takes the near part's wind scroll and moves nothing. Either
// part's tiles may be drawn by a build for their heights, on the same terms:
// GROUND_INLAND for tiles within kGroundInlandLow..kGroundInlandHigh,
// GROUND_LOWLAND for tiles up to kGroundInlandHigh, GROUND_HIGHLAND for
// tiles from kGroundInlandLow up.
enum GroundReach { GROUND_WHOLE, GROUND_NEAR, GROUND_FAR };
enum GroundBand { GROUND_ANY_HEIGHT, GROUND_INLAND, GROUND_LOWLAND, GROUND_HIGHLAND };
void UseTerrainnewShaderPart(float shadowStrength, GroundReach reach, GroundBand band = GROUND_ANY_HEIGHT);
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
// topLevel: the view magnifies the skies everywhere (SkyMagnifiedInView).
void UseSkyShader(float sbc, float con, bool topLevel = false);
void UseCloudsShader(bool raysPass);
void UseFogShader();
void UseRainShader(float ymodyf);
void UseGeoShader();

void UseTerrainnormalShader();

// The tint that the car and character drawers set before they select their
// programs.
extern uint8_t gModelTintEnabled;
extern float gModelTintColor[3];
