#pragma once
// Drawing the placed buildings in the colour, reflection, normal-depth,
// deferred-normal and shadow passes: one walk over the building list that
// keeps the buildings near enough and in view and picks a level of detail by
// distance, then a pass-specific program and draw.
#include <cstdint>
#include <vector>

#include "vek_math.h"

class btRigidBody;
struct VEK_Ms3d_model;

// What the passes read of one placed building; the level's building code
// fills gBuildingDrawSources (see RefreshBuildingDrawSources).
struct BuildingDrawSource {
    int32_t model;          // index into gBuildingModels
    float cameraDistance;   // x/z distance from the camera
    btRigidBody* body;      // null: the building has no body and is never drawn
    uint8_t alphaZero;      // the definition's first group flag
    uint8_t displacement;   // the definition has tessellation-displacement groups
};
extern std::vector<BuildingDrawSource> gBuildingDrawSources;
// Refills gBuildingDrawSources from the placed buildings (model, camera
// distance, body slot, the model's first alpha-zero flag), in list order;
// every pass calls it first.
void RefreshBuildingDrawSources();

enum BuildingPass {
    BUILDING_PASS_COLOUR,          // K 50
    BUILDING_PASS_REFLECTED,       // K 20, coarsest level
    BUILDING_PASS_NORMAL_DEPTH,    // K 20
    BUILDING_PASS_DEFERRED_NORMALS,// K 20
    BUILDING_PASS_SHADOW,          // K 20, only inside the shadowed area
};

struct BuildingPassEntry {
    int32_t index;  // into the source list
    int32_t level;  // -1 the full model, else a level of detail
    VEK_Matrix matrix;
};

// The model's visibility in the view (a bounding-sphere frustum test).
typedef bool (*BuildingVisibilityTest)(const VEK_Ms3d_model* model, const VEK_Matrix& matrix);
// IsModelVisible (model_visibility.h); tests may replace it.
extern BuildingVisibilityTest gBuildingVisibilityTest;

// -1 (full model) closer than 50 or without levels, else min(trunc(d / 50), n) - 1.
int32_t BuildingLevelOfDetail(int32_t lodCount, float distance);
// Level of the displacement draw: max(1, trunc((1 - min(d, 5T) / 5T) x T)).
int32_t BuildingTessellationLevel(float distance, int32_t maxLevel);
// The buildings a pass draws, in list order. Buildings whose model index is
// outside the model table or that have no body are skipped.
void CollectBuildingPass(BuildingPass pass, const BuildingDrawSource* sources, int32_t count,
                         VEK_Ms3d_model* models, int32_t modelCount, BuildingVisibilityTest visible,
                         std::vector<BuildingPassEntry>& out);

// The model draws of the game layer, installed at start-up; a null entry
// draws nothing. Arguments: model index, level (-1 full).
struct BuildingModelDraws {
    void (*shaded)(int32_t, int32_t);   // displacement models, colour pass
    void (*shadedB)(int32_t, int32_t);  // deferred normals
    void (*shadedC)(int32_t, int32_t);  // colour pass
    void (*shadedD)(int32_t, int32_t);  // reflections
};
extern BuildingModelDraws gBuildingModelDraws;

extern int32_t gBuildingDrawCount;
extern int32_t gTessellationMaxLevel;  // 1 at start

// Textures of the building passes (0 until LoadBuildingTextures).
struct BuildingTextures {
    uint32_t env4, wet, noise, skyShadows, env, disp, blig;
    uint32_t wetReflection;  // the frame's wet-ground reflection target (0: env4 stands in)
};
extern BuildingTextures gBuildingTextures;
void LoadBuildingTextures();

void DrawBuildings(float shadowStrength);
void DrawBuildingsReflected(float roty);
void DrawBuildingsNormalDepth();
void DrawBuildingsDeferredNormals();
void DrawBuildingModels();
