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
// The ground drawn in parts split by eye-space clip planes: the near part up
// to the detail maps' reach (kGroundDetailReach of eye depth), then the far
// part, which takes the near part's wind scroll and moves nothing. A
// shadowed far part ends at the shadows' reach (GroundShadowEnd), where the
// part beyond them (GROUND_BEYOND_SHADOWS) begins, drawn by builds without
// the cascades. Either part's tiles may be drawn by a build for their
// heights, on the same terms: GROUND_INLAND for tiles within
// kGroundInlandLow..kGroundInlandHigh, GROUND_LOWLAND for tiles up to
// kGroundInlandHigh, GROUND_HIGHLAND for tiles from kGroundInlandLow up.
// A part's nearest and farthest eye depths choose the builds that leave out
// the cascades its pixels cannot pick.
enum GroundReach { GROUND_WHOLE, GROUND_NEAR, GROUND_FAR, GROUND_BEYOND_SHADOWS };
enum GroundBand { GROUND_ANY_HEIGHT, GROUND_INLAND, GROUND_LOWLAND, GROUND_HIGHLAND };
void UseTerrainnewShaderPart(float shadowStrength, GroundReach reach, GroundBand band = GROUND_ANY_HEIGHT,
                             float nearest = 0.0f, float farthest = 1e30f);
// The eye depth from which the shadowed ground takes no cascade shadow: a
// metre past their reach (the program's shadowsize), where their fade is
// 0 whatever the Euclidean distance's excess over the eye depth. 0 when the
// ground at that strength has no cascades or the fade could be above 0 there.
float GroundShadowEnd(float shadowStrength);

// The eye depths between `from` and `to` at which the shadowed far part is
// cut into pieces, each of which picks no more than two of the `count`
// cascades with far distances `fars` where those lie further apart than the
// slack for the depth offset: a little past each far distance but the last,
// beyond that slack. Returns their number, in order, at most three.
int GroundShadowSplits(float from, float to, const float fars[], int count, float splits[3]);

// The cascades that the pixels of a part of the ground from eye depth
// `nearest` to `farthest` can pick by their window depth (the program's
// test of gl_FragCoord.z against each cascade's far depth, in turn), under
// the perspective `projection` with the depth range 0..1: first..last, or
// first > last for none. The part is widened by the factors `nearSlack` and
// `farSlack` (at least 1) for the depth offset it is drawn with and the
// rounding of its clipped edges. Anything else than such a perspective gives
// all four.
struct CascadeSpan {
    int first, last;
};
CascadeSpan GroundCascadeSpan(float nearest, float farthest, const float projection[16], const float farDepths[4],
                              float nearSlack, float farSlack);
void UseFieldsShader(float shadowStrength);
void UseTerrainlowShader();
// The sea bottom's program for the part drawn (GROUND_WHOLE, or GROUND_NEAR
// and GROUND_FAR split at the detail maps' reach as the ground's), by the
// build without grass when all of it lies below the sand's top.
void UseTerrainlowShaderPart(GroundReach reach, bool allSand);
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
// cascades: how many of the nearest shadow cascades the draw reaches (1 or 2
// selects a build that looks up no farther; 4, every cascade).
void UseHeliShader(const float* matrix, float mirror, float shadowStrength, float b4r, float refr,
                   int32_t cascades = 4);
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
