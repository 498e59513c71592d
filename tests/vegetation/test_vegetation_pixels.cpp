// Tree billboards, swaying tree models and grass drawn with the real
// programs on the software renderer and read back. With
// VEK_VEGETATION_PICTURES set to a folder, each check also writes what it
// drew there as a PPM picture.
#include <GL/glew.h>
#include <GL/glu.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "camera_state.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "gl_test_window.h"
#include "log.h"
#include "shadow_cascade_config.h"
#include "world_programs.h"
#include "start_textures.h"
#include "terrain_fires.h"
#include "test_util.h"
#include "trees.h"
#include "veg_fixture.h"
#include "vegetation.h"
#include "vek_model.h"
#include "vek_image.h"
#include "vek_model_options.h"
#include "vek_shadow_cascades.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "wind.h"
#include "world_render_state.h"

using namespace vegtest;

namespace {

const int kSize = 96;

GLuint Solid(int unit, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    std::vector<uint8_t> px(4 * 4 * 4);
    for (int i = 0; i < 16; i++) {
        px[i * 4] = r;
        px[i * 4 + 1] = g;
        px[i * 4 + 2] = b;
        px[i * 4 + 3] = a;
    }
    GLuint t = 0;
    glActiveTexture(GL_TEXTURE0 + unit);
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glActiveTexture(GL_TEXTURE0);
    return t;
}

class VegetationPixels : public TerrainTest {
protected:
    static void SetUpTestSuite() {
        sUserDir.reset(new vektest::TempDir());
        gUserFolder = sUserDir->path();
        vektest::MakeDirs(sUserDir->path() + "/RFL");
        char cwd[4096];
        sOldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
        ASSERT_EQ(chdir(vektest::SourceDir().c_str()), 0);
        sWindow.reset(new vektest::GlTestWindow(kSize, kSize));
        if (sWindow->ok() && sWindow->glewReady())
            LoadAllShaders();
    }
    static void TearDownTestSuite() {
        FreeAllShaders();
        sWindow.reset();
        EXPECT_EQ(chdir(sOldDir.c_str()), 0);
        sUserDir.reset();
    }
    void SetUp() override {
        TerrainTest::SetUp();
        ASSERT_TRUE(sWindow && sWindow->ok() && sWindow->glewReady());
        gDarkness = 0.0f;
        gLightPosition[0] = 3000.0f;
        gLightPosition[1] = 5000.0f;
        gLightPosition[2] = 4000.0f;
        gLightPosition[3] = 1.0f;
        gWind.strength = 0.0f;
        gWind.heading = 90.0f;
        gTreeSwayTime = 0.0f;
        UpdateFogShaderParams();
        // Normal maps straight up, cloud shadows clear.
        textures_.push_back(gTerrainNormalMap = Solid(1, 128, 255, 128));
        textures_.push_back(gTextureIds[104] = Solid(2, 255, 255, 255));
        MakeTerrain(40, 40, 0.0f);
    }
    void TearDown() override {
        DeleteTreeBillboardBuffers();
        DeleteGrassBuffers();
        for (GLuint t : textures_) glDeleteTextures(1, &t);
        gTerrainNormalMap = gTextureIds[104] = gTreesTexture = gBushTexture = 0;
        glUseProgram(0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        TerrainTest::TearDown();
    }
    // The eye at (x, y, z) looking at (tx, ty, tz); the frustum follows.
    void Look(float x, float y, float z, float tx, float ty, float tz) {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 0.5, 5000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(x, y, z, tx, ty, tz, 0, 1, 0);
        gCamera.x = x;
        gCamera.y = y;
        gCamera.z = z;
        gCamera.heading = 0.0f;
        VEK_ExtractFrustum(&gFrustum);
        glClearColor(0.0f, 0.0f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        clear_ = sWindow->ReadPixel(0, 0);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
    }
    std::vector<uint8_t> Frame() {
        std::vector<uint8_t> rgb((size_t)kSize * kSize * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
    // Pixels that are not the clear colour.
    int Drawn(const std::vector<uint8_t>& rgb) {
        int n = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            n += !(rgb[i] == clear_[0] && rgb[i + 1] == clear_[1] && rgb[i + 2] == clear_[2]);
        return n;
    }
    static void Picture(const char* name) {
        const char* folder = getenv("VEK_VEGETATION_PICTURES");
        if (!folder) return;
        std::vector<uint8_t> rgb((size_t)kSize * kSize * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        FILE* f = fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
        if (!f) return;
        fprintf(f, "P6\n%d %d\n255\n", kSize, kSize);
        for (int y = kSize - 1; y >= 0; --y) fwrite(&rgb[(size_t)y * kSize * 3], 1, (size_t)kSize * 3, f);
        fclose(f);
    }
    std::vector<GLuint> textures_;
    std::array<uint8_t, 4> clear_{};
    static inline std::unique_ptr<vektest::GlTestWindow> sWindow;
    static inline std::unique_ptr<vektest::TempDir> sUserDir;
    static inline std::string sOldDir;
};

}  // namespace

TEST_F(VegetationPixels, BillboardsStandWhereTheTreesAre) {
    textures_.push_back(gTreesTexture = Solid(0, 40, 140, 50));
    TreeInstance* t = AppendTree(500, 0, 500, 20, 20);
    t->scale = 8.0f;
    t->top = 28.0f;
    BuildTreeGridForTerrain();
    CreateTreeBillboardBuffers();

    // Billboards fade in beyond the model range (100): look from 150 away.
    Look(500, 14, 650, 500, 14, 500);
    RebuildTreeVbo();
    ASSERT_EQ(gTreeBillboardCount, 4);
    DrawTreeBillboards();
    Picture("tree_billboards");
    const auto centre = sWindow->ReadPixel(kSize / 2, kSize / 2);
    EXPECT_GT(centre[1], centre[0] + 30);  // leaf green
    EXPECT_GT(centre[1], centre[2] + 30);
    EXPECT_EQ(sWindow->ReadPixel(2, kSize / 2), clear_);  // beside the tree: sky

    // The camera flies on without a rebuild (the sheets are rebuilt only when
    // it rests): seen from the side, the sheet still turns its face to it.
    Look(650, 14, 500, 500, 14, 500);
    DrawTreeBillboards();
    const std::vector<uint8_t> side = Frame();
    int wide = 0;
    for (int x = 0; x < kSize; x++) {
        const uint8_t* p = &side[((size_t)(kSize / 2) * kSize + x) * 3];
        wide += p[1] > p[0] + 30 && p[1] > p[2] + 30;
    }
    EXPECT_GT(wide, kSize / 20);

    // Turned away, the tree's grid cell leaves the frustum: nothing drawn.
    Look(500, 8, 800, 500, 8, 900);
    RebuildTreeVbo();
    EXPECT_EQ(gTreeBillboardCount, 0);
    DrawTreeBillboards();
    EXPECT_EQ(Drawn(Frame()), 0);
}

namespace {

// A tree for the model pass: a trunk box (group 0) and one leaf card
// (group 1) up to 3 units.
void BuildTreeModel(VEK_Ms3d_model* m, GLuint bark, GLuint leaves)
{
    const float v[8][3] = {{-0.1f, 0, -0.1f}, {0.1f, 0, -0.1f}, {0.1f, 2, -0.1f}, {-0.1f, 2, -0.1f},
                           {-1.0f, 0.5f, 0},  {1.0f, 0.5f, 0},  {1.0f, 3, 0},      {-1.0f, 3, 0}};
    const uint32_t tri[4][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};
    VEK_AllocateModel(m, 8, 4, 2, 2, 0);
    for (int i = 0; i < 8; i++) std::memcpy(m->vertices[i].position, v[i], 12);
    for (int t = 0; t < 4; t++)
        for (int c = 0; c < 3; c++) {
            m->triangles[t].vertexIndices[c] = tri[t][c];
            m->triangles[t].normals[c][2] = 1.0f;
            m->triangles[t].s[c] = v[tri[t][c]][0] * 0.5f + 0.5f;
            m->triangles[t].t[c] = 1.0f - v[tri[t][c]][1] / 3.0f;
        }
    const uint32_t bark3[2] = {0, 1}, leaf3[2] = {2, 3};
    VEK_SetGroupTriangles(m, 0, "bark", bark3, 2, 0);
    VEK_SetGroupTriangles(m, 1, "leaves", leaf3, 2, 1);
    VEK_FinishModel(m);
    m->useVbo = 1;
    m->deferUpload = 0;
    m->geometryState = 1;  // arrays in memory, as after a load
    VEK_PrepareModelDraw(m);
    m->materials[0].textures[0] = bark;
    m->materials[1].textures[0] = leaves;
}

}  // namespace

TEST_F(VegetationPixels, NearTreeModelsDrawAndSwayInTheWind) {
    const GLuint bark = Solid(0, 90, 60, 30), leaves = Solid(0, 50, 150, 40);
    textures_.push_back(bark);
    textures_.push_back(leaves);
    VEK_Ms3d_model model;
    BuildTreeModel(&model, bark, leaves);
    for (int s = 6; s <= 9; s++) SetTreeModel(s, &model);
    TreeInstance* t = AppendTree(500, 0, 500, 20, 20);
    t->variant = 1;
    MakeTreeMatrix(t->matrix, 500, 0, 500, 0, 0, 0, 4.0f);
    BuildTreeGridForTerrain();

    Look(500, 6, 530, 500, 6, 500);
    UpdateTreesAt(1000, 1.0f, 500, 530, &gFrustum, nullptr);
    ASSERT_EQ(gNearTrees.size(), 1u);
    DrawTreeModels(0, 0, 0.0f);
    Picture("tree_model_calm");
    const auto calm = Frame();
    EXPECT_GT(Drawn(calm), 200);
    const auto mid = sWindow->ReadPixel(kSize / 2, kSize / 2);
    EXPECT_GT(mid[1], mid[2] + 20);  // leaves or bark, not sky

    // Without wind the model stands still as time passes; with wind it moves.
    gTreeSwayTime = 40.0f;
    Look(500, 6, 530, 500, 6, 500);
    DrawTreeModels(0, 0, 0.0f);
    EXPECT_EQ(Frame(), calm);
    gWind.strength = 40.0f;  // a gale
    Look(500, 6, 530, 500, 6, 500);
    DrawTreeModels(0, 0, 0.0f);
    Picture("tree_model_windy");
    const auto windy = Frame();
    EXPECT_NE(windy, calm);
    EXPECT_GT(Drawn(windy), 200);

    // Beyond the model range of the colour pass nothing is drawn.
    gNearTrees[0]->cameraDistance = 200.0f;
    Look(500, 6, 530, 500, 6, 500);
    DrawTreeModels(0, 0, 0.0f);
    EXPECT_EQ(Drawn(Frame()), 0);
    for (int s = 6; s <= 9; s++) SetTreeModel(s, nullptr);
}

TEST_F(VegetationPixels, GrassGrowsOnGrassCellsAroundTheCamera) {
    textures_.push_back(gBushTexture = Solid(0, 60, 170, 50));
    InitGrass();
    MakeTerrain(40, 40, 10.0f);
    for (int c = 15; c < 25; c++)
        for (int r = 15; r < 25; r++) {
            TerrainCell& cell = gTerrain.cells[c][r];
            cell.grassAmount = 2000;
            cell.vegetation = cell.grassFree = 1;
        }
    Look(500, 13, 520, 500, 10, 480);

    // Nothing qualifies yet (the cells are far and the window elsewhere).
    gCamera.x = gCamera.z = 50;
    UpdateGrass();
    EXPECT_EQ(gGrassBuffers.nearCount, 0);
    EXPECT_EQ(gGrassBuffers.farCount, 0);
    gCamera.x = 500;
    gCamera.z = 520;
    DrawGrass(0.0f);
    EXPECT_EQ(Drawn(Frame()), 0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    UpdateGrass();
    EXPECT_GT(gGrassBuffers.nearCount, 0);
    Look(500, 13, 520, 500, 10, 480);
    DrawGrass(0.0f);
    Picture("grass");
    const auto frame = Frame();
    EXPECT_GT(Drawn(frame), kSize * kSize / 20);
    const auto low = sWindow->ReadPixel(kSize / 2, kSize / 4);
    EXPECT_GT(low[1], low[2]);  // green blades over the ground
    DeleteGrassBuffers();
}

// The generated trees: the four models near the camera and billboards from
// the atlas behind them, on the generated textures.
TEST_F(VegetationPixels, GeneratedTreesDrawAsModelsAndBillboards) {
    const std::string folder = vektest::RunDir() + "/models/map/vegetation/";
    if (vektest::ReadBytes(folder + "trees.dds").empty()) GTEST_SKIP() << "no generated content";
    ASSERT_TRUE(VEK_CreateTextureCache());
    VEK_InitModelSettings(1);
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    VEK_SetImageInvertAlpha(true);  // as start-up sets it: PNG alpha arrives as stored
    {
        VEK_Ms3d_model models[4];
        const char* names[4] = {"tree_spruce", "tree_birch", "tree_pine", "tree_young_spruce"};
        for (int v = 0; v < 4; v++) {
            EXPECT_EQ(VEK_LoadModel(&models[v], (folder + names[v] + ".ms3d").c_str(), 0), 1) << names[v];
            VEK_LoadModelTextures(&models[v]);
            EXPECT_NE(models[v].materials[0].textures[0], 0u) << names[v];
            EXPECT_NE(models[v].materials[1].textures[0], 0u) << names[v];
            SetTreeModel(6 + v, &models[v]);
        }
        gTreesTexture = VEK_LoadTextureFile((folder + "trees.dds").c_str(), false, false);
        ASSERT_NE(gTreesTexture, 0u);
        // Near: one of each variant in a row; far: a wood of billboards.
        for (int v = 0; v < 4; v++) {
            TreeInstance* t = AppendTree(470.0f + 20.0f * v, 0, 470, 19 + v, 18);
            t->variant = v;
            t->atlasU0 = v * 0.25f + 0.01f;
            t->atlasU1 = v * 0.25f + 0.24f;
        }
        for (int i = 0; i < 60; i++) {
            TreeInstance* t = AppendTree(300.0f + (i % 15) * 28.0f, 0, 250.0f + (i / 15) * 30.0f, 12 + (i % 15), 10);
            (void)t;
        }
        BuildTreeGridForTerrain();
        CreateTreeBillboardBuffers();
        for (int c = 0; c < 40; c++)
            for (int r = 0; r < 40; r++) gTerrain.cells[c][r].distance = Distance2D(c * 25.0f, r * 25.0f, 500, 530);
        gWind.strength = 10.0f;
        gTreeSwayTime = 30.0f;
        Look(500, 12, 530, 500, 14, 400);
        RebuildTreeVbo();
        UpdateTreesAt(5000, 1.0f, 500, 530, &gFrustum, nullptr);
        EXPECT_EQ(gNearTrees.size(), 4u);
        EXPECT_GE(gTreeBillboardCount, 4 * 60);
        DrawTreeBillboards();
        DrawTreeModels(0, 0, 0.0f);
        Picture("generated_trees");
        const auto frame = Frame();
        EXPECT_GT(Drawn(frame), kSize * kSize / 10);
        // Mostly foliage: green above red and blue where something was drawn.
        int green = 0, drawn = 0;
        for (size_t i = 0; i < frame.size(); i += 3) {
            if (frame[i] == clear_[0] && frame[i + 1] == clear_[1] && frame[i + 2] == clear_[2]) continue;
            drawn++;
            green += frame[i + 1] > frame[i + 2] && frame[i + 1] >= frame[i];
        }
        EXPECT_GT(green, drawn / 2);

        // The depth passes: the LOD models and the billboards write depth.
        auto nearestDepth = [] {
            std::vector<float> depth((size_t)kSize * kSize);
            glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
            float m = 1.0f;
            for (float d : depth) m = std::min(m, d);
            return m;
        };
        Look(500, 12, 530, 500, 14, 400);
        DrawTreeModels(0, 1, 0.0f);
        EXPECT_LT(nearestDepth(), 0.999f);
        Look(500, 12, 530, 500, 14, 400);
        DrawTreesDepth(0.0f);  // turned towards this eye
        EXPECT_LT(nearestDepth(), 0.9999f);
        glDeleteTextures(1, &gTreesTexture);
        for (int v = 0; v < 4; v++) SetTreeModel(6 + v, nullptr);
    }
    VEK_SetImageInvertAlpha(false);
    VEK_DestroyTextureCache();
}

namespace {

// Every sheet, as the depth draw was before it culled: the reference.
void DrawAllTreeSheetsDepth(int32_t)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gTreesTexture);
    BindTreeBillboardArrays();
    UseBtreesShader(1.0f);
    glDrawArrays(GL_QUADS, 0, gTreeBillboardCount);
    UnbindTreeBillboardArrays();
}

std::vector<size_t> sKeptSheets;

void DrawCulledTreeSheetsDepth(int32_t)
{
    VEK_Frustum frustum;
    VEK_ExtractFrustum(&frustum);
    const float camera[3] = {gCamera.x, gCamera.y, gCamera.z};
    std::vector<uint32_t> indices;
    CullTreeSheets(frustum, camera, 0.8f * (float)gTreeModelRange, gTreeBillboardSpheres, &indices);
    sKeptSheets.push_back(indices.size() / 4);
    DrawTreesDepth(1.0f);
}

}  // namespace

// The shadow cascades get only the sheets inside each light box and beyond
// the near trees' reach, and their depth maps stay the same to the bit: a
// wood around and ahead of the eye, some of it under the model range.
TEST_F(VegetationPixels, CulledTreeSheetsLeaveTheSameCascadeMaps) {
    textures_.push_back(gTreesTexture = Solid(0, 40, 140, 50));
    for (int i = 0; i < 20; i++)
        for (int j = 0; j < 20; j++) AppendTree(25.0f + 50.0f * i, 0, 25.0f + 50.0f * j, 1 + 2 * i, 1 + 2 * j);
    BuildTreeGridForTerrain();
    CreateTreeBillboardBuffers();
    Look(510, 30, 880, 510, 10, 500);
    RebuildTreeVbo();
    const size_t sheets = (size_t)gTreeBillboardCount / 4;
    ASSERT_GT(sheets, 100u);

    const int kMap = 256;
    VEK_InitShadowCascades(1000.0f, 200.0f, 1000.0f, kMap);
    VEK_SHADOW_CASCADE_COUNT = 4;
    VEK_SHADOW_NEAR = 0.1f;
    VEK_SHADOW_AREA_SIZE = 700.0f;
    VEK_SHADOW_SPLIT_WEIGHT = 0.875f;
    VEK_SHADOW_FOV = 60.0f;
    VEK_SHADOW_ASPECT = 1.0f;
    VEK_SHADOW_CASTER_MARGIN = 300.0f;
    // The eye's world matrix: looking down -z from where Look put it.
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 510, 30, 880, 1};
    auto maps = [&](void (*caster)(int32_t)) {
        VEK_SetShadowCasterCallback(caster);
        VEK_RenderShadowCascades(0.3f, 1.0f, 0.2f, 0.0f, camera);
        std::vector<float> depth((size_t)4 * kMap * kMap);
        for (int i = 0; i < 4; i++) {
            glBindTexture(GL_TEXTURE_2D, VEK_SHADOW_CASCADE_TEXTURES[i]);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[(size_t)i * kMap * kMap]);
        }
        return depth;
    };
    const std::vector<float> all = maps(DrawAllTreeSheetsDepth);
    sKeptSheets.clear();
    const std::vector<float> culled = maps(DrawCulledTreeSheetsDepth);
    VEK_SetShadowCasterCallback(nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    ASSERT_EQ(sKeptSheets.size(), 4u);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const size_t n = (size_t)kMap * kMap, first = (size_t)i * n;
        int covered = 0, differ = 0;
        for (size_t k = first; k < first + n; k++) {
            covered += all[k] < 1.0f;
            differ += std::memcmp(&all[k], &culled[k], sizeof(float)) != 0;
        }
        // The first two slices end within the model range, where the
        // program discards the sheets; the far ones hold the wood.
        if (i >= 2) EXPECT_GT(covered, kMap * kMap / 50) << "the sheets cast into the far cascades";
        EXPECT_EQ(differ, 0);
        EXPECT_LT(sKeptSheets[i], sheets) << "each cascade leaves sheets out";
    }
    VEK_DeleteShadowCascadeTextures();
    VEK_DeleteShadowCascadeFramebuffer();
    VEK_SHADOW_CASCADE_COUNT = 0;
}

namespace {

// The ground's side of the cascades, as the shaded programs read them: the
// slice picked by window depth, four taps one "shadowtexsize" apart.
const char* kReceiverVert = R"(#version 120
varying vec4 sc0, sc1, sc2;
void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    sc0 = gl_TextureMatrix[2] * eye;
    sc1 = gl_TextureMatrix[3] * eye;
    sc2 = gl_TextureMatrix[4] * eye;
    gl_Position = ftransform();
})";
const char* kReceiverFrag = R"(#version 120
uniform sampler2DShadow tex0, tex1, tex2;
uniform vec4 far_d;
uniform float shadowtexsize;
varying vec4 sc0, sc1, sc2;
float pcf(sampler2DShadow map, vec4 c)
{
    vec3 p = c.xyz / c.w;
    float s = shadow2D(map, p + vec3(-shadowtexsize, -shadowtexsize, 0.0)).r;
    s += shadow2D(map, p + vec3(shadowtexsize, -shadowtexsize, 0.0)).r;
    s += shadow2D(map, p + vec3(-shadowtexsize, shadowtexsize, 0.0)).r;
    s += shadow2D(map, p + vec3(shadowtexsize, shadowtexsize, 0.0)).r;
    return s * 0.25;
}
void main()
{
    float z = gl_FragCoord.z;
    float lit = 1.0;
    if (z < far_d.x) lit = pcf(tex0, sc0);
    else if (z < far_d.y) lit = pcf(tex1, sc1);
    else if (z < far_d.z) lit = pcf(tex2, sc2);
    // Ambient and sunlit parts as the ground's program weighs them.
    gl_FragColor = vec4(vec3(0.35, 0.45, 0.2) * (0.6 + 0.8 * lit), 1.0);
})";

// A tree's cut-out in each quarter of the atlas: a cone, trunk at the bottom.
GLuint ConeAtlas()
{
    const int w = 256, h = 64;
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float u = (float)(x % 64) / 63.0f - 0.5f, v = (float)y / (float)(h - 1);
            const bool inside = std::fabs(u) < 0.5f * v || (std::fabs(u) < 0.05f && v < 0.2f);
            uint8_t* p = &px[((size_t)y * w + x) * 4];
            p[0] = 40, p[1] = 140, p[2] = 50, p[3] = inside ? 255 : 0;
        }
    GLuint t = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return t;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        const double d = (double)a[i] - (double)b[i];
        sum += d * d;
    }
    const double mse = sum / (double)std::max<size_t>(1, a.size());
    return mse > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

int32_t sCascadeWithoutCasters = -1;

void DrawGameShadowCasters(int32_t cascade)
{
    glDisable(GL_CULL_FACE);
    if (cascade != sCascadeWithoutCasters)
        DrawTreesDepth(1.0f, CascadeDrawsHalfForest(cascade));
}

}  // namespace

// The far cascades' cheaper forms against the full one, in the same run: a
// wood seen from 80 m at the game's default cascade settings, the ground lit
// and shadowed as its program weighs sun and ambient, the tree sheets drawn
// over it. Every cascade drawn in full is the reference; each cheaper form
// must stay above its stated PSNR floor (dB, 320 x 180), and nearer the
// reference than a last cascade that casts nothing at all.
TEST_F(VegetationPixels, FarCascadesCheaperFormsKeepTheForestShadow) {
    textures_.push_back(gTreesTexture = ConeAtlas());
    srand(7);
    for (int i = 0; i < 48; i++)
        for (int j = 0; j < 48; j++)
            AppendTree(10.0f + 20.0f * i + (float)(rand() % 15), 0, 10.0f + 20.0f * j + (float)(rand() % 15),
                       (int)((10.0f + 20.0f * i) / 25.0f), (int)((10.0f + 20.0f * j) / 25.0f));
    BuildTreeGridForTerrain();
    CreateTreeBillboardBuffers();
    const float eye[3] = {480, 80, 990}, target[3] = {480, 0, 560};
    Look(eye[0], eye[1], eye[2], target[0], target[1], target[2]);
    RebuildTreeVbo();
    ASSERT_GT(gTreeBillboardCount / 4, 1000);

    const ShadowCascadeConfig saved = gShadowCascadeConfig;
    gShadowCascadeConfig.cascadeCount = 3;
    const int kMap = 2048, kW = 320, kH = 180;
    VEK_InitShadowCascades(1000.0f, 200.0f, 1000.0f, kMap);
    VEK_SHADOW_CASCADE_COUNT = 3;
    VEK_SHADOW_NEAR = 0.1f;
    VEK_SHADOW_FOV = 60.0f;
    VEK_SHADOW_ASPECT = (float)kW / (float)kH;
    VEK_SHADOW_CASTER_MARGIN = 300.0f;
    // The game's default reach (300) and split (0.85), 80 m over the ground.
    VEK_SHADOW_AREA_SIZE = 600.0f + 100.0f;
    VEK_SHADOW_SPLIT_WEIGHT = 0.85f - 0.0015f * 100.0f;
    float camera[16] = {};
    {
        float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
        const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (float& c : f) c /= fl;
        float r[3] = {-f[2], 0, f[0]};  // forward x up
        const float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
        r[0] /= rl, r[2] /= rl;
        const float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
        const float m[16] = {r[0], r[1], r[2], 0, u[0], u[1], u[2], 0, f[0], f[1], f[2], 0, eye[0], eye[1], eye[2], 1};
        std::memcpy(camera, m, sizeof m);
    }

    const GLuint program = glCreateProgram();
    const GLuint vert = vektest::CompileShaderSource(GL_VERTEX_SHADER, kReceiverVert);
    const GLuint frag = vektest::CompileShaderSource(GL_FRAGMENT_SHADER, kReceiverFrag);
    ASSERT_NE(vert, 0u);
    ASSERT_NE(frag, 0u);
    glAttachShader(program, vert);
    glAttachShader(program, frag);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);
    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffersEXT(1, &fbo);
    glGenRenderbuffersEXT(1, &colour);
    glGenRenderbuffersEXT(1, &depth);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, kW, kH);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, kW, kH);

    // thinned: how many far cascades draw the thinner forest; small: how
    // many may draw a half-size map (judged against the game's 720 rows).
    auto picture = [&](int thinned, int small, const char* name) {
        gShadowCascadeConfig.thinnedCascades = thinned;
        VEK_SHADOW_SMALL_CASCADES = small;
        VEK_SHADOW_SCREEN_ROWS = 720.0f;
        Look(eye[0], eye[1], eye[2], target[0], target[1], target[2]);
        VEK_SetShadowCasterCallback(DrawGameShadowCasters);
        // A sun low enough for the wood to throw long shadows.
        VEK_RenderShadowCascades(0.8f, 1.0f, 0.5f, 0.0f, camera);
        VEK_SetShadowCasterCallback(nullptr);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colour);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
        glViewport(0, 0, kW, kH);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, (double)kW / kH, 0.5, 5000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], 0, 1, 0);
        VEK_LoadShadowCascadeMatrices();
        glUseProgram(program);
        const char* samplers[3] = {"tex0", "tex1", "tex2"};
        for (int i = 0; i < 3; i++) glUniform1i(glGetUniformLocation(program, samplers[i]), 16 + i);
        glUniform4fv(glGetUniformLocation(program, "far_d"), 1, VEK_SHADOW_CASCADE_FAR_DEPTHS);
        // What the game's programs get, whatever each cascade drew.
        glUniform1f(glGetUniformLocation(program, "shadowtexsize"), 1.0f / (float)VEK_SHADOW_TEXTURE_SIZE);
        glEnable(GL_DEPTH_TEST);
        glBegin(GL_QUADS);
        glVertex3f(-500, 0, -500);
        glVertex3f(-500, 0, 1500);
        glVertex3f(1500, 0, 1500);
        glVertex3f(1500, 0, -500);
        glEnd();
        glUseProgram(0);
        glDisable(GL_CULL_FACE);  // as Look leaves it for the sheets
        DrawTreeBillboards();
        std::vector<uint8_t> rgb((size_t)kW * kH * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        if (const char* folder = getenv("VEK_VEGETATION_PICTURES")) {
            FILE* f = fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
            if (f) {
                fprintf(f, "P6\n%d %d\n255\n", kW, kH);
                for (int y = kH - 1; y >= 0; --y) fwrite(&rgb[(size_t)y * kW * 3], 1, (size_t)kW * 3, f);
                fclose(f);
            }
        }
        return rgb;
    };
    const std::vector<uint8_t> full = picture(0, 0, "forest_shadow_full");
    sCascadeWithoutCasters = 2;
    const double bare = Psnr(full, picture(0, 0, "forest_shadow_bare_far_cascade"));
    sCascadeWithoutCasters = -1;
    printf("no casters in the last cascade: PSNR %.2f dB against every cascade in full\n", bare);

    struct Form {
        const char* name;
        int thinned, small;
        double floorDb;
    };
    const Form forms[] = {
        {"forest_shadow_half_forest", 1, 0, 34.0},
        {"forest_shadow_half_map", 0, 1, 40.0},
        {"forest_shadow_both", 1, 1, 34.0},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const std::vector<uint8_t> cheaper = picture(form.thinned, form.small, form.name);
        if (form.small)
            EXPECT_EQ(VEK_SHADOW_CASCADE_SIZES[2], kMap / 2);
        const double psnr = Psnr(full, cheaper);
        printf("%s: PSNR %.2f dB against every cascade in full\n", form.name, psnr);
        EXPECT_GE(psnr, form.floorDb);
        // Half the far sheets leave about half the error of none (3 dB).
        EXPECT_GE(psnr, bare + 2.0) << "hardly nearer the full picture than a far cascade without its wood";
        EXPECT_LT(psnr, 99.0) << "the cheaper form drew the same picture: it did not take effect";
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    glDeleteFramebuffersEXT(1, &fbo);
    glDeleteRenderbuffersEXT(1, &colour);
    glDeleteRenderbuffersEXT(1, &depth);
    glDeleteProgram(program);
    glDeleteShader(vert);
    glDeleteShader(frag);
    VEK_DeleteShadowCascadeTextures();
    VEK_DeleteShadowCascadeFramebuffer();
    VEK_SHADOW_CASCADE_COUNT = 0;
    VEK_SHADOW_SMALL_CASCADES = 0;
    VEK_SHADOW_SCREEN_ROWS = 0.0f;
    gShadowCascadeConfig = saved;
}
