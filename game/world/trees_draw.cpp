// The trees' per-frame side: the update driven by the game clock and the
// camera, the fire particles, the billboard buffers and every tree draw.
#include <GL/glew.h>

#include <cmath>
#include <cstdlib>

#include "camera_state.h"
#include "day_lighting.h"
#include "game_hooks.h"
#include "game_clock.h"
#include "world_programs.h"
#include "start_textures.h"
#include "settings.h"
#include "terrain_grid.h"
#include "vegetation.h"
#include "trees.h"
#include "vek_glutil.h"
#include "vek_model.h"
#include "water_particles.h"
#include "wind.h"
#include "world_render_state.h"

// Index into gTextureIds of the texture bound on the cloud-shadow units.
enum { TEXTURE_ID_CLOUD_SHADOWS = 104 };

void SpawnTreeFireParticle(bool nearKind, float x, float y, float z)
{
    // The draws keep their order: x, z, size, life, heading, pitch, speed.
    const float px = x + (float)(rand() % 100) * 0.25f - 12.5f;
    const float pz = z + (float)(rand() % 60) * 0.25f - 12.5f;
    // Near particles are 2.0 to 6.455 in size and live 50 to 99; far ones are 1.5 to 4.965 and
    // live 50 to 119.
    const float size = nearKind ? (float)(rand() % 100) * 0.045f + 2.0f : (float)(rand() % 100) * 0.035f + 1.5f;
    const float life = nearKind ? (float)(rand() % 50 + 50) : (float)(rand() % 70 + 50);
    const float heading = (float)(rand() % 360);
    // Pitch runs from -80 to -99 degrees and speed from 0.025 to 0.105.
    const float pitch = -80.0f - (float)(rand() % 20);
    const float speed = (float)(rand() % 5) * 0.02f + 0.025f;
    SpawnWaterParticle(0, px, y, pz, size, life, heading, pitch, speed, 1.0f, 1.0f);
}

// The walking player's body, the aircraft, the active helicopter, car or
// ship, in that order; the player on foot, the aircraft, cars and ships are
// seams until they exist.
static bool ControlledBodyFocus(float* x, float* z)
{
    // Returns false when no hook is installed, which makes UpdateTreesAt make no bodies.
    return gHeliFocusHook && gHeliFocusHook(x, z);
}

void UpdateTrees()
{
    // Takes the game clock, frame factor, camera position and current frustum from globals.
    UpdateTreesAt(gGameTimeMs, gFrameFactor, gCamera.x, gCamera.z, &gFrustum, ControlledBodyFocus);
}

void CreateTreeBillboardBuffers()
{
    // Generates only the names that are still zero, so repeated calls keep existing buffers.
    if (!gTreeBillboardBuffers.positions)
        glGenBuffers(1, &gTreeBillboardBuffers.positions);
    if (!gTreeBillboardBuffers.texCoords)
        glGenBuffers(1, &gTreeBillboardBuffers.texCoords);
}

void DeleteTreeBillboardBuffers()
{
    if (gTreeBillboardBuffers.positions)
        glDeleteBuffers(1, &gTreeBillboardBuffers.positions);
    if (gTreeBillboardBuffers.texCoords)
        glDeleteBuffers(1, &gTreeBillboardBuffers.texCoords);
    // Zeroed names let CreateTreeBillboardBuffers generate them again. The zero count and empty
    // spheres make DrawTreeBillboards and DrawTreesDepth return at once.
    gTreeBillboardBuffers = {0, 0};
    gTreeBillboardCount = 0;
    gTreeBillboardSpheres.clear();
}

static void Upload(uint32_t buffer, const std::vector<float>& data)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The first call, with null data, orphans the old storage, so the driver need not wait for
    // draws still reading it; the second call fills the new storage.
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(data.size() * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
}

void RebuildTreeVbo()
{
    std::vector<float> positions, texCoords;
    BuildTreeBillboards(gCamera.x, gCamera.z, &gFrustum, &positions, &texCoords);
    // There are four floats a vertex, so this is the vertex count, four per tree, that
    // glDrawArrays takes.
    gTreeBillboardCount = (int32_t)(positions.size() / 4);
    // Spheres are built even when no buffers exist; without a positions buffer the draws return
    // early.
    BuildTreeSheetSpheres(positions, texCoords, &gTreeBillboardSpheres);
    if (!gTreeBillboardBuffers.positions || !gTreeBillboardBuffers.texCoords)
        return;
    Upload(gTreeBillboardBuffers.positions, positions);
    Upload(gTreeBillboardBuffers.texCoords, texCoords);
    // Leaves no array buffer bound, so later pointer calls read client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

static void BindTexture(int unit, uint32_t texture)
{
    // Leaves the given unit active; the draws bind unit 0 last so that later texture calls go
    // there.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void BindTreeBillboardArrays()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, gTreeBillboardBuffers.positions);
    // Four components, so the sheet angle rides in w. With a buffer bound, the pointers are
    // offsets into it rather than client addresses.
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, gTreeBillboardBuffers.texCoords);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
}

void UnbindTreeBillboardArrays()
{
    // Unbinding also ends the program, so callers need not reset it.
    glUseProgram(0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawTreeBillboards()
{
    if (gTreeBillboardCount <= 0 || !gTreeBillboardBuffers.positions)
        return;
    // Negative offsets pull the sheets toward the camera in depth; both are reset to zero at the
    // end so later draws are unaffected.
    glPolygonOffset(-3.0f, -4.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    BindTexture(1, gTerrainNormalMap);
    BindTexture(2, gTextureIds[TEXTURE_ID_CLOUD_SHADOWS]);
    BindTexture(0, gTreesTexture);
    BindTreeBillboardArrays();
    UseTreesShader();
    // gTreeBillboardCount is a vertex count, four per quad.
    glDrawArrays(GL_QUADS, 0, gTreeBillboardCount);
    UnbindTreeBillboardArrays();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 0.0f);
}

void DrawTreesDepth(float sh, bool halfForest)
{
    if (gTreeBillboardCount <= 0 || !gTreeBillboardBuffers.positions)
        return;
    // Each shadow cascade sees a part of the sheets; the rest would only be
    // transformed and clipped, once for each cascade.
    VEK_Frustum frustum;
    // Taken from the current matrices, which during this call are the cascade's.
    VEK_ExtractFrustum(&frustum);
    const float camera[3] = {gCamera.x, gCamera.y, gCamera.z};
    // Static, so the index vector's storage is reused across cascades and frames.
    static std::vector<uint32_t> indices;
    // The program discards what is nearer than 0.8 x its treelodalpha.
    CullTreeSheets(frustum, camera, 0.8f * (float)gTreeModelRange, gTreeBillboardSpheres, &indices, halfForest);
    if (indices.empty())
        return;
    BindTexture(0, gTreesTexture);
    BindTreeBillboardArrays();
    UseBtreesShader(sh);
    // With no element buffer bound, indices.data() is read from client memory.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(GL_QUADS, (GLsizei)indices.size(), GL_UNSIGNED_INT, indices.data());
    UnbindTreeBillboardArrays();
}

static void BindGroupBuffers(const VEK_ModelGroup& g)
{
    glBindBuffer(GL_ARRAY_BUFFER, g.positionBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, g.texCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    // Normals are bound only when DrawTreeModels has enabled the normal array for the colour pass.
    if (!gTreeNormalsOff) {
        glBindBuffer(GL_ARRAY_BUFFER, g.normalBuffer);
        glNormalPointer(GL_FLOAT, 0, nullptr);
    }
}

static const VEK_ModelGroup* TreeGroup(VEK_Ms3d_model* model, int32_t group)
{
    // Returns null for a missing model, a model without groups, or a group index outside the
    // model.
    if (!model || !model->groups || group < 0 || group >= model->groupCount)
        return nullptr;
    return &model->groups[group];
}

void BindTreeGroup(int32_t group, int32_t slot)
{
    if (const VEK_ModelGroup* g = TreeGroup(GetTreeModel(slot), group))
        BindGroupBuffers(*g);
}

void BindTreeLodGroup(int32_t group, int32_t slot)
{
    VEK_Ms3d_model* model = GetTreeModel(slot);
    // The LOD pass draws LOD 0 of the slot's model.
    if (const VEK_ModelGroup* g = TreeGroup(model ? VEK_GetModelLod(model, 0) : nullptr, group))
        BindGroupBuffers(*g);
}

// The model a pass draws from: the tree model, or its LOD 0 in the LOD pass.
static VEK_Ms3d_model* PassModel(int32_t variant, bool lod)
{
    VEK_Ms3d_model* model = GetTreeModel(6 + variant);
    return (lod && model) ? VEK_GetModelLod(model, 0) : model;
}

static uint32_t MaterialTexture(VEK_Ms3d_model* model, int32_t material)
{
    // Callers pass the group index as the material index; a return of 0 binds no texture.
    if (!model || !model->materials || material >= model->materialCount)
        return 0;
    return model->materials[material].textures[0];
}

// One loop over the near trees for one group (0 bark, 1 leaves).
static void DrawNearTreeGroup(int32_t group, int32_t matLocation, float maxDistance, bool lod)
{
    int32_t boundVariant = -1;
    for (const TreeInstance* tree : gNearTrees) {
        // Written as !(d < max) so that NaN distances are skipped too.
        if (!(tree->cameraDistance < maxDistance))
            continue;
        VEK_Ms3d_model* model = PassModel(tree->variant, lod);
        const VEK_ModelGroup* g = TreeGroup(model, group);
        // A variant without this group, or with no uploaded buffer, draws nothing and leaves the
        // bound variant unchanged.
        if (!g || !g->positionBuffer)
            continue;
        // The record keeps the model matrix transposed and it goes up as
        // stored; the programs multiply the vertex from the left.
        glUniformMatrix4fv(matLocation, 1, GL_FALSE, tree->matrix);
        // gNearTrees is sorted by variant, so texture and buffers change once per run of one
        // variant; the starting value of -1 forces the first bind.
        if (tree->variant != boundVariant) {
            BindTexture(0, MaterialTexture(model, group));
            if (lod)
                BindTreeLodGroup(group, 6 + tree->variant);
            else
                BindTreeGroup(group, 6 + tree->variant);
            boundVariant = tree->variant;
        }
        // Non-indexed triangles, three vertices each.
        glDrawArrays(GL_TRIANGLES, 0, (GLsizei)(g->triangleCount * 3));
    }
}

static void SetDepthTreeUniforms(int32_t wind, int32_t strength, int32_t rot, int32_t cam, int32_t lodAlpha,
                                 int32_t alpha)
{
    // The wind heading, in degrees, is turned to radians for the sine and cosine pair.
    const float h = gWind.heading * 0.017453292f;
    glUniform1f(wind, gTreeSwayTime * 0.07f);
    glUniform1f(strength, gWind.strength * 0.05f);
    glUniform2f(rot, std::sin(h), std::cos(h));
    glUniform3f(cam, gCamera.x, gCamera.y, gCamera.z);
    glUniform1f(lodAlpha, 100.0f);
    glUniform1f(alpha, 120.0f);  // the programs declare a float
}

void DrawTreeModels(uint8_t depthPass, uint8_t lodPass, float shadowStrength)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Set before any bind so that BindGroupBuffers skips normals in the depth and LOD passes.
    gTreeNormalsOff = 1;
    if (!depthPass && !lodPass) {
        glEnableClientState(GL_NORMAL_ARRAY);
        gTreeNormalsOff = 0;
        BindTexture(5, gTextureIds[TEXTURE_ID_CLOUD_SHADOWS]);
        // The colour pass draws bark with culling still on, up to 100 beyond gTreeModelRange.
        UseTreebarkmodelShader(gTreeSwayTime, 0.0f, 0.0f, 0.0f, shadowStrength);
        glUniform1f(gTreebarkmodelLocAlpha, 200.0f);
        DrawNearTreeGroup(0, gTreebarkmodelLocMat, (float)(gTreeModelRange + 100), false);
        UseTreemodelShader(gTreeSwayTime, 0.0f, 0.0f, 0.0f, shadowStrength);
        glUniform1f(gTreemodelLocAlpha, 200.0f);
        // Leaves are drawn with culling off so that both faces show.
        glDisable(GL_CULL_FACE);
        DrawNearTreeGroup(1, gTreemodelLocMat, (float)(gTreeModelRange + 100), false);
        glDisableClientState(GL_NORMAL_ARRAY);
    } else {
        const bool lod = lodPass != 0;
        // The depth and LOD passes stop 20 beyond gTreeModelRange.
        const float range = (float)(gTreeModelRange + 20);
        glUseProgram(gBtreebarkmodelProgram);
        SetDepthTreeUniforms(gBtreebarkmodelLocWind, gBtreebarkmodelLocWindstrength, gBtreebarkmodelLocWindrot,
                             gBtreebarkmodelLocCam, gBtreebarkmodelLocTreelodalpha, gBtreebarkmodelLocAlpha);
        DrawNearTreeGroup(0, gBtreebarkmodelLocMat, range, lod);
        glUseProgram(gBtreemodelProgram);
        SetDepthTreeUniforms(gBtreemodelLocWind, gBtreemodelLocWindstrength, gBtreemodelLocWindrot,
                             gBtreemodelLocCam, gBtreemodelLocTreelodalpha, gBtreemodelLocAlpha);
        glDisable(GL_CULL_FACE);
        DrawNearTreeGroup(1, gBtreemodelLocMat, range, lod);
    }
    // Restores state for later draws: culling on, no program, unit 0 active, client arrays off and
    // no array buffer bound.
    glEnable(GL_CULL_FACE);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
