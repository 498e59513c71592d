#pragma once
// The frame's point-light table and the three deferred passes that add the
// lights to the picture: normals into the normal target, every light
// accumulated additively into the light target, the light target added over
// the scene. The targets and programs are deferred_lighting.h's.
#include <cstdint>
#include <vector>

struct VEK_Ms3d_model;

struct PointLight {
    uint8_t enabled = 0;  // switched by its owner; the light pass does not test it
    uint8_t active = 0;   // set when added this frame; only active records are drawn
    float range = 1.0f;
    float power = 1.0f;
    float colour[4] = {1, 1, 1, 1};
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major; position at 12..14
};

const int32_t POINT_LIGHT_CAPACITY = 1000;
extern PointLight gPointLights[POINT_LIGHT_CAPACITY];
extern int32_t gPointLightCount;
extern uint8_t gPointLightsAdded;

// The light volume: a unit sphere drawn with no transform of its own (the
// vertex program places it). Start-up points this at the loaded
// "models/smallsphere.ms3d"; while it is null a built-in sphere is drawn.
extern VEK_Ms3d_model* gLightVolumeModel;

void SetLightEnabled(PointLight* light, uint8_t enabled);
void SetLightColor(PointLight* light, float r, float g, float b, float a);
void SetLightRange(PointLight* light, float range);
void SetLightPower(PointLight* light, float power);
void SetLightMatrix(PointLight* light, const float matrix[16]);

// Empties the table; the frame renderer calls it once per frame before the
// light producers run.
void ResetPointLights();
// A producer's add: marks the frame as lit, takes the next record, sets its
// active and enabled bytes and counts it. The caller fills range, colour,
// power and matrix. Null when all records of the frame are taken: the light
// is dropped rather than written past the table.
PointLight* AddPointLight();

// A light volume's screen bounds in normalised device x and y, and a
// rectangle of screen pixels (origin bottom left).
struct LightScreenBox {
    float x0, y0, x1, y1;
};
struct LightScreenRect {
    int x, y, w, h;
};
// Disjoint rectangles of whole tiles (cut at the screen's edges) that
// together cover every box grown by margin pixels on a w x h screen, and no
// tile that none of them reaches.
std::vector<LightScreenRect> CoverLightBoxes(const std::vector<LightScreenBox>& boxes, int w, int h, int margin,
                                             int tile);

// Whether some active light of the table reaches within clearance of the
// ground, or of the sea at height 0, under its volume: the grid's highest
// point round the volume's footprint. True where the grid cannot tell (no
// grid, a light off it or with no finite place).
class VEK_TerrainData;
bool LightsReachGround(const PointLight* lights, int32_t count, const VEK_TerrainData& grid, float clearance);

void ClearLightAccumulation();
void RenderDeferredNormals();
void RenderDeferredLights();
void BeginDeferredLightPass(uint32_t normalTexture, uint32_t depthTexture);
void CompositeDeferredLights();
