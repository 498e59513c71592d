/*
 * Draws the placed buildings in five passes. Each pass refreshes gBuildingDrawSources, filters
 * them through CollectBuildingPass into the shared sPass list and uploads each entry's body
 * transform as the model matrix. It then draws either through the installed gBuildingModelDraws
 * hooks or straight from the model geometry. Camera distance picks the level of detail and, for
 * displacement models, the tessellation level. The colour and reflection passes reinstall their
 * program after a displacement draw.
 */
#include "building_draw.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "building_models.h"
#include "deferred_lighting.h"
#include "frame_view.h"
#include "model_visibility.h"
#include "placed_buildings.h"
#include "settings.h"
#include "world_programs.h"
#include "terrain_draw.h"
#include "vek_model.h"
#include "vek_physics_body.h"
#include "vek_shadow_params.h"
#include "vek_texture_cache.h"
#include "world_render_state.h"

std::vector<BuildingDrawSource> gBuildingDrawSources;
BuildingVisibilityTest gBuildingVisibilityTest = IsModelVisible;
BuildingModelDraws gBuildingModelDraws;
BuildingTextures gBuildingTextures;
int32_t gBuildingDrawCount = 0;
int32_t gTessellationMaxLevel = 1;

void RefreshBuildingDrawSources() {
    // The count is clamped to 0..BUILDING_CAPACITY, so a negative gBuildingCount gives an empty
    // list.
    const int32_t count = std::min<int32_t>(std::max<int32_t>(gBuildingCount, 0), BUILDING_CAPACITY);
    gBuildingDrawSources.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        BuildingDrawSource& s = gBuildingDrawSources[static_cast<size_t>(i)];
        s.model = gBuildings[i].modelIndex;
        // The placement, placement-info and body tables are read in parallel by the same index i.
        s.cameraDistance = gBuildingPlacementInfos[i].cameraDistance;
        s.body = gBuildingBodies[i].body;
        const bool known = s.model >= 0 && s.model < BUILDING_MODEL_COUNT;
        const std::vector<BuildingGroupSetting>* groups = known ? &gBuildingModelInfos[s.model].groupSettings : nullptr;
        // Only the model's first group setting counts. An unknown model or an empty settings list
        // gives 0.
        s.alphaZero = groups && !groups->empty() ? groups->front().alphaZero : 0;
        s.displacement = 0;  // the model lists mark no displacement groups yet
    }
}

int32_t BuildingLevelOfDetail(int32_t lodCount, float distance) {
    if (lodCount < 1) return -1;
    const float steps = std::floor(distance / 50.0f);
    // With 3 levels: distance 30 floors to 0 and gives -1, the full model. 120 gives 2 and level
    // 1. 400 gives 8, capped at 3, and level 2, the coarsest. A negative distance counts as 0.
    const int32_t s = steps > static_cast<float>(lodCount) ? lodCount : static_cast<int32_t>(steps < 0 ? 0 : steps);
    return std::min(s, lodCount) - 1;
}

int32_t BuildingTessellationLevel(float distance, int32_t maxLevel) {
    const float t = static_cast<float>(maxLevel);
    if (!(t > 0.0f)) return 1;
    const float d = std::min(distance, 5.0f * t);
    // With maxLevel 4: distance 0 gives 4, distance 10 gives trunc(0.5 × 4) = 2, and 20 or more
    // gives 1. A maxLevel of 0 or less gives 1.
    return std::max(1, static_cast<int32_t>((1.0f - d / (5.0f * t)) * t));
}

void CollectBuildingPass(BuildingPass pass, const BuildingDrawSource* sources, int32_t count,
                         VEK_Ms3d_model* models, int32_t modelCount, BuildingVisibilityTest visible,
                         std::vector<BuildingPassEntry>& out) {
    out.clear();
    if (!sources || !models) return;
    // A building is near enough when closer than k times its model's origin radius. With radius 10
    // that is under 500 in the colour pass and under 200 in the others.
    const float k = pass == BUILDING_PASS_COLOUR ? 50.0f : 20.0f;
    const float shadowLimit = VEK_SHADOW_AREA_SIZE + gShadowDistanceFade;
    for (int32_t i = 0; i < count; ++i) {
        const BuildingDrawSource& s = sources[i];
        if (s.model < 0 || s.model >= modelCount) continue;
        VEK_Ms3d_model* m = &models[s.model];
        // Written as a negated <, so a NaN distance is skipped as well.
        if (!(s.cameraDistance < k * m->originRadius)) continue;
        // Every pass reads the body's transform: a building without a body is not drawn.
        if (!s.body) continue;
        // The shadow pass also drops buildings beyond the shadow area plus its fade distance.
        if (pass == BUILDING_PASS_SHADOW && !(s.cameraDistance < shadowLimit)) continue;
        BuildingPassEntry e;
        e.index = i;
        // The transform is read before the visibility test, which judges the model at this matrix.
        VEK_GetBodyTransform(&e.matrix, s.body);
        if (visible && !visible(m, e.matrix)) continue;
        const int32_t n = VEK_GetModelLodCount(m);
        // The reflected pass takes the coarsest level, or the full model when there are no levels;
        // the other passes choose by distance.
        e.level = pass == BUILDING_PASS_REFLECTED ? (n < 1 ? -1 : n - 1) : BuildingLevelOfDetail(n, s.cameraDistance);
        out.push_back(e);
    }
}

void LoadBuildingTextures() {
    BuildingTextures& t = gBuildingTextures;
    t.env4 = VEK_LoadTexture("gfx/env4.dds");
    t.wet = VEK_LoadTexture("gfx/wet.png");
    t.noise = VEK_LoadTexture("gfx/noise.dds");
    t.skyShadows = VEK_LoadTexture("gfx/sky/shadows.dds");
    t.env = VEK_LoadTexture("gfx/env.dds");
    t.disp = VEK_LoadTexture("gfx/disp.png");
    t.blig = VEK_LoadTexture("gfx/blig.png");
}

namespace {
// Shared by every pass and overwritten by each Collect, so a pass must finish drawing its entries
// before the next one collects.
std::vector<BuildingPassEntry> sPass;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void Bind(int unit, uint32_t texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void Collect(BuildingPass pass) {
    RefreshBuildingDrawSources();
    CollectBuildingPass(pass, gBuildingDrawSources.data(), static_cast<int32_t>(gBuildingDrawSources.size()),
                        gBuildingModels, BUILDING_MODEL_COUNT, gBuildingVisibilityTest, sPass);
}

// The model a level names: the full model at -1, else its level of detail.
VEK_Ms3d_model* ChosenModel(int32_t model, int32_t level) {
    VEK_Ms3d_model* m = &gBuildingModels[model];
    if (level < 0) return m;
    VEK_Ms3d_model* lod = VEK_GetModelLod(m, level);
    // A missing level falls back to the full model.
    return lod ? lod : m;
}

void Upload(int32_t location, const BuildingPassEntry& e) {
    // The matrix goes through gModelMatrixTransposed and is uploaded with the transpose flag off.
    StoreModelMatrixTransposed(e.matrix.m);
    glUniformMatrix4fv(location, 1, GL_FALSE, gModelMatrixTransposed);
}

void BindColourUnits() {
    const BuildingTextures& t = gBuildingTextures;
    // Unit 11 gets the wet reflection target only above graphics level 0 and when one is set;
    // otherwise it gets env4.
    Bind(11, gGraphicsLevel == 0 || !t.wetReflection ? t.env4 : t.wetReflection);
    Bind(10, t.wet);
    Bind(5, t.noise);
    Bind(3, t.skyShadows);
    Bind(2, t.env);
}

void SetTessellation(const BuildingDrawSource& s) {
    if (s.displacement) gTessellationLevel = BuildingTessellationLevel(s.cameraDistance, gTessellationMaxLevel);
}
}  // namespace

void DrawBuildings(float shadowStrength) {
    gBuildingDrawCount = 0;
    // The negative offset pulls building depths toward the viewer for this pass; it is reset to 0
    // at the end.
    glPolygonOffset(-2.0f, -3.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    BindColourUnits();
    Bind(7, gBuildingTextures.disp);
    Bind(9, gBuildingTextures.blig);
    UseBuildingShader(kIdentity, shadowStrength, false, 1.0f);
    Collect(BUILDING_PASS_COLOUR);
    for (const BuildingPassEntry& e : sPass) {
        const BuildingDrawSource& s = gBuildingDrawSources[e.index];
        Upload(gBuildingLocModelview, e);
        // Counts every collected entry, whether or not a draw hook is installed.
        ++gBuildingDrawCount;
        // Displacement buildings go through the shaded hook at their tessellation level; the
        // others go through shadedC.
        if (s.displacement) {
            SetTessellation(s);
            if (gBuildingModelDraws.shaded) gBuildingModelDraws.shaded(s.model, e.level);
            // Its draw hook changed program and textures.
            BindColourUnits();
            UseBuildingShader(kIdentity, shadowStrength, false, 1.0f);
        } else if (gBuildingModelDraws.shadedC) {
            gBuildingModelDraws.shadedC(s.model, e.level);
        }
    }
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 0.0f);
}

void DrawBuildingsReflected(float roty) {
    Bind(9, gBuildingTextures.blig);
    UseSbuildingShader(roty);
    Collect(BUILDING_PASS_REFLECTED);
    for (const BuildingPassEntry& e : sPass) {
        const BuildingDrawSource& s = gBuildingDrawSources[e.index];
        Upload(gSbuildingLocModelview, e);
        glUniform1f(gSbuildingLocAlphazero, s.alphaZero ? 1.0f : 0.0f);
        // The count is not reset here, so reflected draws add to what DrawBuildings counted.
        ++gBuildingDrawCount;
        SetTessellation(s);
        if (gBuildingModelDraws.shadedD) gBuildingModelDraws.shadedD(s.model, e.level);
        // After a displacement draw the program is reinstalled before the next building.
        if (s.displacement) UseSbuildingShader(roty);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
}

void DrawBuildingsNormalDepth() {
    UseBuildingNormaldepthAlphaShader();
    Collect(BUILDING_PASS_NORMAL_DEPTH);
    for (const BuildingPassEntry& e : sPass) {
        const BuildingDrawSource& s = gBuildingDrawSources[e.index];
        VEK_Ms3d_model* m = ChosenModel(s.model, e.level);
        Upload(gBuildingNormaldepthAlphaLocModelview, e);
        SetTessellation(s);
        // The first material's two textures are bound only when the model has materials.
        if (m->materialCount > 0 && m->materials) {
            Bind(1, m->materials[0].textures[1]);
            Bind(0, m->materials[0].textures[0]);
        }
        VEK_DrawModelGeometry(m);
    }
    glUseProgram(0);
}

void DrawBuildingsDeferredNormals() {
    UseBuildingnormalShader();
    Collect(BUILDING_PASS_DEFERRED_NORMALS);
    for (const BuildingPassEntry& e : sPass) {
        const BuildingDrawSource& s = gBuildingDrawSources[e.index];
        Upload(gBuildingnormalLocModelview, e);
        SetTessellation(s);
        if (gBuildingModelDraws.shadedB) gBuildingModelDraws.shadedB(s.model, e.level);
    }
    glUseProgram(0);
}

void DrawBuildingModels() {
    glUseProgram(gBbuildingProgram);
    Collect(BUILDING_PASS_SHADOW);
    for (const BuildingPassEntry& e : sPass) {
        const BuildingDrawSource& s = gBuildingDrawSources[e.index];
        VEK_Ms3d_model* m = ChosenModel(s.model, e.level);
        Upload(gBbuildingLocModelview, e);
        glUniform1f(gBbuildingLocAlphazero, s.alphaZero ? 1.0f : 0.0f);
        SetTessellation(s);
        for (int g = 0; g < m->groupCount; ++g) {
            const int mi = m->groups[g].materialIndex;
            // Groups whose material index is outside the model's materials are skipped.
            if (mi < 0 || mi >= m->materialCount) continue;
            glBindTexture(GL_TEXTURE_2D, m->materials[mi].textures[0]);
            VEK_DrawModelVao(m, g);
        }
    }
    glUseProgram(0);
}
