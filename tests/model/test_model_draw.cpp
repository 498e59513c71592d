// Models on screen: every draw path and material state drawn into a real
// window and read back, the GL state each draw leaves, readiness, attachment
// loops and the choice of a level of detail.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "vek_model_options.h"
#include "vek_texture.h"

using namespace drawtest;

namespace {

const Rgba kBlue = {0, 0, 255, 255};

std::vector<uint8_t> Solid(int w, int h, Rgba c) {
    std::vector<uint8_t> out;
    for (int i = 0; i < w * h; i++) out.insert(out.end(), c.begin(), c.end());
    return out;
}

}  // namespace

// One material setting per row, drawn full-window through VEK_DrawModel.
TEST_F(DrawTest, MaterialStateShowsInThePixels) {
    struct Case {
        const char* name;
        std::function<void(DrawTest*, VEK_Ms3d_model*)> setUp;
        Rgba centre;  // expected pixel in the middle
        Rgba left;    // expected pixel near the left edge
    };
    const Case cases[] = {
        {"material colour",
         [](DrawTest*, VEK_Ms3d_model* m) { SetAmbient(&m->materials[0], 1.0f, 0.5f, 0.0f); },
         {255, 128, 0, 255}, {255, 128, 0, 255}},
        {"texture in slot 0 modulated by the colour",
         [](DrawTest* t, VEK_Ms3d_model* m) {
             m->materials[0].textures[0] = t->MakeTexture(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
             SetAmbient(&m->materials[0], 1.0f, 1.0f, 0.5f);
         },
         {0, 255, 0, 255}, {255, 0, 0, 255}},
        {"blended transparency over the background (unlit)",
         [](DrawTest*, VEK_Ms3d_model* m) {
             m->materials[0].blended = 1;
             m->materials[0].transparency = 0.5f;
             m->materials[0].textFlags = VEK_MATERIAL_NO_LIGHT;
             SetAmbient(&m->materials[0], 1.0f, 0.0f, 0.0f);
         },
         {128, 0, 128, 255}, {128, 0, 128, 255}},
        {"transparency exactly 0 without blending is not drawn",
         [](DrawTest*, VEK_Ms3d_model* m) {
             m->materials[0].transparency = 0.0f;
             SetAmbient(&m->materials[0], 1.0f, 0.0f, 0.0f);
         },
         kBlue, kBlue},
        {"#mask: the alpha test drops texels at or below the reference",
         [](DrawTest* t, VEK_Ms3d_model* m) {
             m->materials[0].textures[0] = t->MakeTexture(2, 1, {255, 255, 0, 40, 255, 255, 0, 200});
             m->materials[0].textFlags = VEK_MATERIAL_MASK;
             m->materials[0].alphaRefValue = 0.5f;
         },
         {255, 255, 0, 255}, kBlue},
        {"sphere map: the facing normal samples the middle of the map",
         [](DrawTest* t, VEK_Ms3d_model* m) {
             std::vector<uint8_t> map = Solid(4, 4, {255, 0, 0, 255});
             for (int y = 1; y < 3; y++)
                 for (int x = 1; x < 3; x++) {
                     uint8_t* p = &map[(size_t)(y * 4 + x) * 4];
                     p[0] = 0;
                     p[1] = 255;
                 }
             m->materials[0].textures[0] = t->MakeTexture(4, 4, map);
             m->materials[0].envMapMode = 1;
         },
         {0, 255, 0, 255}, {0, 255, 0, 255}},
        {"#env: a sphere-mapped second map on unit 1 modulates the first",
         [](DrawTest* t, VEK_Ms3d_model* m) {
             m->materials[0].textures[0] = t->MakeTexture(1, 1, {255, 255, 0, 255});
             m->materials[0].textures[1] = t->MakeTexture(1, 1, {255, 128, 255, 255});
             m->materials[0].textFlags = VEK_MATERIAL_ENV;
         },
         {255, 128, 0, 255}, {255, 128, 0, 255}},
        {"texturing mode 0 draws the colour only",
         [](DrawTest* t, VEK_Ms3d_model* m) {
             m->materials[0].textures[0] = t->MakeTexture(1, 1, {0, 0, 0, 255});
             SetAmbient(&m->materials[0], 0.0f, 1.0f, 1.0f);
             VEK_SetModelTexturing(0);
         },
         {0, 255, 255, 255}, {0, 255, 255, 255}},
        {"colour override in replace mode",
         [](DrawTest*, VEK_Ms3d_model* m) {
             SetAmbient(&m->materials[0], 1.0f, 0.0f, 0.0f);
             const float c[4] = {0.0f, 1.0f, 0.0f, 1.0f};
             VEK_SetColorOverride(c);
         },
         {0, 255, 0, 255}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VEK_InitModelSettings(1);
        VEK_Ms3d_model m;
        BuildSquare(&m);
        c.setUp(this, &m);
        Clear();
        glEnable(GL_LIGHTING);
        glDisable(GL_BLEND);
        VEK_DrawModel(&m);
        EXPECT_TRUE(Near(Centre(), c.centre));
        EXPECT_TRUE(Near(Pixel(4, kSize / 2), c.left));
        EXPECT_EQ(m.busy.load(), 0);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

// The game culls GL_FRONT; the models' outward faces must survive it and their
// inward faces must not.
TEST_F(DrawTest, OutwardFacesSurviveTheGamesCulling) {
    VEK_Ms3d_model m;
    BuildSquare(&m);
    SetAmbient(&m.materials[0], 1, 0, 0);
    Clear();
    VEK_DrawModel(&m);
    EXPECT_TRUE(Near(Centre(), {255, 0, 0, 255}));
    SavePng("model_square");

    // Seen from behind (the square turned round) it is culled.
    Clear();
    glRotatef(180, 0, 1, 0);
    VEK_DrawModel(&m);
    EXPECT_TRUE(Near(Centre(), kBlue));
}

// Every switch and unit a material turns on is off again after the draw.
TEST_F(DrawTest, EachDrawRestoresTheStateItChanged) {
    struct Case {
        const char* name;
        uint32_t textFlags;
        uint8_t envMapMode;
        uint8_t blended;
        bool callerBlend;
        bool callerLighting;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, false, true},
        {"blended, caller without blending", 0, 0, 1, false, true},
        {"blended, caller blending", 0, 0, 1, true, false},
        {"#mask", VEK_MATERIAL_MASK, 0, 0, false, true},
        {"#env with sphere map", VEK_MATERIAL_ENV, 1, 0, false, true},
        {"cube map", 0, 2, 0, false, true},
        {"#nl #ForceAlpha blended", VEK_MATERIAL_NO_LIGHT | VEK_MATERIAL_FORCE_ALPHA, 0, 1, false, true},
    };
    const GLuint tex = MakeTexture(1, 1, {255, 255, 255, 255});
    GLuint cube = 0;
    glGenTextures(1, &cube);
    textures.push_back(cube);
    for (int immediate = 0; immediate < 2; immediate++)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(immediate ? "immediate draw" : "full draw");
        VEK_Ms3d_model m;
        BuildSquare(&m);
        VEK_ModelMaterial& mat = m.materials[0];
        mat.textFlags = c.textFlags;
        mat.envMapMode = c.envMapMode;
        mat.blended = c.blended;
        mat.textures[0] = mat.textures[1] = tex;
        if (c.envMapMode == 2) VEK_SetMaterialCubeMap(&m, cube, 0, 2.0f);
        Clear();
        c.callerBlend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        c.callerLighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        glDisable(GL_ALPHA_TEST);
        immediate ? VEK_DrawModelImmediate(&m) : VEK_DrawModel(&m);

        EXPECT_EQ(glIsEnabled(GL_BLEND), c.callerBlend ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), c.callerLighting ? GL_TRUE : GL_FALSE);
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_FALSE(VEK_IsTextureOptionEnabled(VEK_TEXOPT_COLOR_KEY));
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        for (int unit = 0; unit < 6; unit++) {
            SCOPED_TRACE(unit);
            glActiveTexture(GL_TEXTURE0 + unit);
            if (unit > 0) EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
        }
        glActiveTexture(GL_TEXTURE0);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(DrawTest, CubeMapLoadsItsTextureMatrixAndTheResetRestoresIt) {
    float apply[16] = {0}, restore[16] = {0};
    for (int i = 0; i < 4; i++) apply[i * 5] = restore[i * 5] = 1;
    apply[12] = 3;  // a translation, to tell the two apart
    VEK_SetCubeMapMatrices(restore, apply);
    VEK_Ms3d_model m;
    BuildSquare(&m);
    GLuint cube = 0;
    glGenTextures(1, &cube);
    textures.push_back(cube);
    VEK_SetMaterialCubeMap(&m, cube, 0, 2.0f);
    Clear();
    ASSERT_TRUE(VEK_ApplyMaterial(&m, 0, false, true));
    float matrix[16];
    glActiveTexture(GL_TEXTURE2);
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    EXPECT_EQ(matrix[0], 2.0f);
    EXPECT_EQ(matrix[12], 3.0f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    glActiveTexture(GL_TEXTURE0);
    VEK_ApplyEnvironmentPass(&m, &m.materials[0], false);
    glActiveTexture(GL_TEXTURE2);
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    EXPECT_EQ(matrix[0], 1.0f);
    EXPECT_EQ(matrix[12], 0.0f);
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(DrawTest, ApplyMaterialEdgeCases) {
    VEK_Ms3d_model m;
    BuildSquare(&m);
    VEK_ModelMaterial& mat = m.materials[0];
    mat.transparency = 0.0f;
    // Fully transparent, unblended: not drawn when the caller did not blend,
    // drawn (the transparency step skipped) when it did.
    EXPECT_FALSE(VEK_ApplyMaterial(&m, 0, false, true));
    glEnable(GL_BLEND);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_TRUE(VEK_ApplyMaterial(&m, 0, true, true));
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 0.5f);  // the caller's blend state and colour stay
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // The basic form ignores the caller's blending: still not drawn.
    EXPECT_FALSE(VEK_ApplyMaterialBasic(&m, 0));
    mat.blended = 1;
    EXPECT_TRUE(VEK_ApplyMaterialBasic(&m, 0));
    VEK_ApplyEnvironmentPass(&m, &mat, true);
    mat.blended = 0;
    glEnable(GL_BLEND);

    // No material: neutral grey, texturing off, depth writes on.
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    EXPECT_TRUE(VEK_ApplyMaterial(&m, -1, false, true));
    float ambient[4], diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(ambient[0], 0.2f);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);

    // Tint (multiply) with white: ambient as the material's, diffuse half.
    mat.transparency = 1.0f;
    mat.ambient[0] = 0.6f;
    mat.diffuse[0] = 0.4f;
    const float white[4] = {1, 1, 1, 1};
    VEK_SetColorTint(white);
    VEK_ApplyMaterial(&m, 0, false, true);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(ambient[0], 0.6f);
    EXPECT_FLOAT_EQ(diffuse[0], 0.2f);

    // "#cull" switches culling off, any other material on.
    mat.textFlags = VEK_MATERIAL_CULL;
    VEK_ApplyMaterial(&m, 0, false, true);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    mat.textFlags = 0;
    VEK_ApplyMaterial(&m, 0, false, true);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    // "#mask" keeps the alpha map off unit 1; mode 2 never enables unit 1; mode 3 binds texture 0.
    const GLuint tex = MakeTexture(1, 1, {255, 255, 255, 255});
    mat.textures[0] = mat.textures[1] = tex;
    for (uint8_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        VEK_SetModelTexturing(mode);
        mat.textFlags = mode == 1 ? VEK_MATERIAL_MASK : 0;
        VEK_ApplyMaterial(&m, 0, false, true);
        glActiveTexture(GL_TEXTURE1);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), mode == 3 ? GL_TRUE : GL_FALSE);
        glActiveTexture(GL_TEXTURE0);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, mode == 3 ? 0 : (GLint)tex);
        if (mode == 1) {
            EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
            float ref = 0;
            glGetFloatv(GL_ALPHA_TEST_REF, &ref);
            EXPECT_NEAR(ref, mat.alphaRefValue, 1e-6);
        }
        VEK_ApplyEnvironmentPass(&m, &mat, false);
    }
}

// A deferred upload, a model being loaded elsewhere, hidden groups.
TEST_F(DrawTest, ModelsThatAreNotReadyDrawNothing) {
    const Rgba red = {255, 0, 0, 255};
    struct Entry {
        const char* name;
        std::function<void(VEK_Ms3d_model*)> draw;
        bool drawsHidden;
    };
    const Entry entries[] = {
        {"VEK_DrawModel", [](VEK_Ms3d_model* m) { VEK_DrawModel(m); }, false},
        {"VEK_DrawModelGroups", [](VEK_Ms3d_model* m) { VEK_DrawModelGroups(m, 0); }, false},
        {"VEK_DrawModelVao", [](VEK_Ms3d_model* m) { VEK_DrawModelVao(m, 0); }, true},
        {"VEK_DrawModelGeometry", [](VEK_Ms3d_model* m) { VEK_DrawModelGeometry(m); }, true},
        {"VEK_DrawModelImmediate", [](VEK_Ms3d_model* m) { VEK_DrawModelImmediate(m); }, true},
        {"VEK_DrawModelTextured", [](VEK_Ms3d_model* m) { VEK_DrawModelTextured(m); }, true},
        {"VEK_DrawModelLod", [](VEK_Ms3d_model* m) { VEK_DrawModelLod(m, 0); }, false},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        VEK_Ms3d_model m;
        BuildSquare(&m);
        SetAmbient(&m.materials[0], 1, 0, 0);
        // Ready: drawn. The lighter paths set no material, so give them the colour.
        auto prepare = [&]() {
            Clear();
            glEnable(GL_LIGHTING);
            VEK_ApplyMaterial(&m, 0, false, true);
        };
        prepare();
        e.draw(&m);
        EXPECT_TRUE(Near(Centre(), red));

        // Hidden group.
        m.groups[0].visible = 0;
        prepare();
        e.draw(&m);
        EXPECT_TRUE(Near(Centre(), e.drawsHidden ? red : kBlue));
        m.groups[0].visible = 1;

        // Busy (being loaded or skinned elsewhere).
        m.busy.store(1);
        prepare();
        if (std::string(e.name) != "VEK_DrawModelTextured") {  // that path takes no busy byte
            e.draw(&m);
            EXPECT_TRUE(Near(Centre(), kBlue));
            EXPECT_EQ(m.busy.load(), 1);  // somebody else's byte is left alone
        }
        m.busy.store(0);

        // Deferred upload: CPU arrays only.
        VEK_Ms3d_model deferred;
        BuildSquare(&deferred);
        VEK_DeleteModelDrawData(&deferred);
        deferred.deferUpload = 1;
        VEK_PrepareModelDraw(&deferred);
        ASSERT_EQ(deferred.geometryState, 1);
        ASSERT_EQ(deferred.useVbo, 1);
        prepare();
        e.draw(&deferred);
        EXPECT_TRUE(Near(Centre(), kBlue));
        EXPECT_EQ(deferred.busy.load(), 0);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(DrawTest, ClientArrayPathDrawsModelsWithoutBuffers) {
    VEK_Ms3d_model m;
    BuildSquare(&m);
    VEK_DeleteModelDrawData(&m);
    m.useVbo = 0;
    m.geometryState = 1;
    VEK_PrepareModelDraw(&m);
    SetAmbient(&m.materials[0], 0, 1, 0);
    VEK_ResetTriangleCounter();
    Clear();
    VEK_DrawModel(&m);
    EXPECT_TRUE(Near(Centre(), {0, 255, 0, 255}));
    EXPECT_EQ(VEK_GetTriangleCounter(), 2u);
    // No array is left pointing into the model's memory.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(DrawTest, DepthWriteModeTwoDrawsWithoutDepthWrites) {
    VEK_Ms3d_model m;
    BuildSquare(&m);
    m.depthWriteMode = 2;
    Clear();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    VEK_DrawModel(&m);
    float depth = 0;
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);  // nothing written
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    glDisable(GL_DEPTH_TEST);
}

namespace {
int gPreCalls = 0, gPostCalls = 0;
void CountPre(VEK_ModelGroup*) { gPreCalls++; }
void CountPost(VEK_ModelGroup*) { gPostCalls++; }
}  // namespace

TEST_F(DrawTest, DrawHooksRunAroundEachDrawnGroup) {
    VEK_Ms3d_model m;
    BuildStrips(&m, 2);
    m.groups[1].visible = 0;
    gPreCalls = gPostCalls = 0;
    VEK_SetMaterialPreDrawHook(&m, 0, CountPre);
    VEK_SetPostDrawHook(CountPost);
    Clear();
    VEK_DrawModel(&m);
    EXPECT_EQ(gPreCalls, 0);  // hooks are off by default
    VEK_SetAlwaysCallDrawHooks(1);
    VEK_DrawModel(&m);
    EXPECT_EQ(gPreCalls, 1);  // the hidden group is not drawn and gets no hooks
    EXPECT_EQ(gPostCalls, 1);
    VEK_SetAlwaysCallDrawHooks(0);
    VEK_SetPostDrawHook(nullptr);
}

// A model attached to itself, or two attached to each other, draw once each.
TEST_F(DrawTest, AttachmentLoopsEndAfterOneRound) {
    VEK_Ms3d_model a, b, c;
    BuildSquare(&a, -1, -1, 0, 1, 0, true);
    BuildSquare(&b, 0, -1, 1, 1, 0, true);
    BuildSquare(&c, -0.25f, -0.25f, 0.25f, 0.25f, 1);
    SetAmbient(&a.materials[0], 1, 0, 0);
    SetAmbient(&b.materials[0], 0, 1, 0);
    SetAmbient(&c.materials[0], 1, 1, 0);
    ASSERT_TRUE(VEK_AllocAttachments(&a, 3));
    ASSERT_TRUE(VEK_AllocAttachments(&b, 1));
    EXPECT_TRUE(VEK_AttachModelToJoint(&a, 0, 0, &a));  // itself
    EXPECT_TRUE(VEK_AttachModelToJointName(&a, 1, "root", &b));
    EXPECT_TRUE(VEK_AttachModelToJoint(&b, 0, 0, &a));  // and back
    EXPECT_TRUE(VEK_AttachModelToJoint(&a, 2, 0, &c));
    EXPECT_FALSE(VEK_AttachModelToJoint(&a, 2, 1, &b));  // no joint 1: the slot keeps c
    EXPECT_FALSE(VEK_AttachModelToJointName(&a, 2, "none", &b));
    EXPECT_FALSE(VEK_AttachModelToJoint(&a, 3, 0, &b));
    EXPECT_EQ(VEK_GetAttachmentModel(&a, 2), &c);
    Clear();
    VEK_ResetTriangleCounter();
    VEK_DrawModel(&a);
    EXPECT_EQ(VEK_GetTriangleCounter(), 6u);  // a, b and c once each
    EXPECT_TRUE(Near(Pixel(8, kSize / 2), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(kSize - 8, kSize / 2), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Centre(), {255, 255, 0, 255}));
    EXPECT_EQ(a.busy.load(), 0);
    EXPECT_EQ(b.busy.load(), 0);

    VEK_ResetTriangleCounter();
    VEK_DrawModelImmediate(&a);
    // a's own groups are not counted on this path; b and c (not animated) take
    // the full draw; a, reached again through b, is skipped.
    EXPECT_EQ(VEK_GetTriangleCounter(), 4u);
    EXPECT_EQ(a.busy.load(), 0);

    // Cleared slots are skipped; freeing the slots leaves the models alone.
    EXPECT_TRUE(VEK_ClearAttachment(&a, 2));
    EXPECT_EQ(VEK_GetAttachmentJoint(&a, 2), -1);
    VEK_FreeAttachments(&a);
    VEK_FreeAttachments(&b);
    EXPECT_EQ(c.triangleCount, 2u);
}

// LOD numbers count from 1: 0 and below draw the model, past the last the last.
TEST_F(DrawTest, LodChosenByNumber) {
    VEK_Ms3d_model m;
    BuildSquare(&m);
    SetAmbient(&m.materials[0], 1, 1, 1);
    ASSERT_FALSE(VEK_AllocModelLods(&m, 0));
    EXPECT_EQ(VEK_GetModelLodCount(&m), 0);
    ASSERT_TRUE(VEK_AllocModelLods(&m, 3));
    const Rgba colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 255, 255}};
    for (int i = 0; i < 3; i++) {
        VEK_Ms3d_model* lod = VEK_GetModelLod(&m, i);
        ASSERT_NE(lod, nullptr);
        BuildSquare(lod);
        SetAmbient(&lod->materials[0], colours[i][0] / 255.0f, colours[i][1] / 255.0f, colours[i][2] / 255.0f);
    }
    EXPECT_EQ(VEK_GetModelLod(&m, 3), nullptr);
    EXPECT_EQ(VEK_GetModelLod(&m, -1), nullptr);
    const struct {
        int n;
        Rgba want;
    } cases[] = {{0, {255, 255, 255, 255}}, {1, colours[0]}, {3, colours[2]}, {7, colours[2]}, {-4, {255, 255, 255, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Clear();
        VEK_DrawModelLod(&m, c.n);
        EXPECT_TRUE(Near(Centre(), c.want));
        // The geometry and group draws choose the same record.
        Clear();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        VEK_ResetTriangleCounter();
        VEK_DrawModelLodGroup(&m, 0, c.n);
        EXPECT_EQ(VEK_GetTriangleCounter(), 2u);
        EXPECT_EQ(m.busy.load(), 0);
        glEnable(GL_LIGHTING);
    }
    // A release frees the LOD records with the model.
    VEK_ReleaseModel(&m, 0);
    EXPECT_EQ(VEK_GetModelLodCount(&m), 0);
}

TEST_F(DrawTest, ChildModelsAndBoundsProjection) {
    VEK_Ms3d_model m;
    BuildSquare(&m, -0.5f, -0.5f, 0.5f, 0.25f);
    ASSERT_TRUE(VEK_AllocChildModels(&m, 2));
    EXPECT_EQ(VEK_GetChildModelCount(&m), 2);
    EXPECT_NE(VEK_GetChildModel(&m, 1), nullptr);
    EXPECT_EQ(VEK_GetChildModel(&m, 2), nullptr);
    BuildSquare(VEK_GetChildModel(&m, 0));

    Clear();
    VEK_Matrix shift = VEK_SetMatrixIdentity();
    VEK_MatrixColumn(&shift, 3)[0] = 0.5f;  // half a unit to the right
    int32_t minX = -1, minY = -1, maxX = -1, maxY = -1;
    VEK_ProjectModelBounds(&m, shift, &minX, &minY, &maxX, &maxY);
    EXPECT_EQ(minX, 32);  // x 0 .. 1 of -1 .. 1 over 64 pixels
    EXPECT_EQ(maxX, 64);
    EXPECT_EQ(minY, 16);
    EXPECT_EQ(maxY, 40);
    VEK_ReleaseModel(&m, 0);
    EXPECT_EQ(VEK_GetChildModelCount(&m), 0);
}

// The immediate path and the skinned shadow facing follow the posed joints;
// the buffers of the other paths keep the rest pose until skinned.
TEST_F(DrawTest, ImmediatePathAndSkinnedFacingFollowThePose) {
    VEK_Ms3d_model m;
    BuildSquare(&m, -0.25f, -0.25f, 0.25f, 0.25f, 0, true);
    for (uint32_t i = 0; i < m.vertexCount; i++) m.vertices[i].boneIndex = 0;
    SetAmbient(&m.materials[0], 0, 1, 0);
    // Pose: half a unit to the right.
    float pose[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    VEK_SetAnimatedJointMatrix(&m, 0, pose);
    Clear();
    VEK_DrawModelImmediate(&m);
    EXPECT_TRUE(Near(Pixel(48, 32), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Centre(), kBlue));
    Clear();
    VEK_DrawModel(&m);
    EXPECT_TRUE(Near(Centre(), {0, 255, 0, 255}));

    // Facing a light in front; turned round by the pose, facing away.
    VEK_SetSilhouetteData(1);
    const float light[4] = {0, 0, 5, 1};
    VEK_ComputeSkinnedTrianglesFacingLight(&m, light);
    EXPECT_EQ(m.triangles[0].facesLight, 1);
    float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    VEK_SetAnimatedJointMatrix(&m, 0, turned);
    VEK_ComputeSkinnedTrianglesFacingLight(&m, light);
    EXPECT_EQ(m.triangles[0].facesLight, 0);
    EXPECT_EQ(m.triangles[1].facesLight, 0);
}

// The shader-skinning matrices carry a rest-pose point to where the
// processor skinning puts it.
TEST_F(DrawTest, JointMatricesMatchTheProcessorSkinning) {
    VEK_Ms3d_model m;
    BuildSquare(&m, -0.25f, -0.25f, 0.25f, 0.25f, 0, true);
    m.joints[0].position[0] = 1.0f;
    m.joints[0].rotation[2] = 0.3f;
    VEK_SetupJoints(&m);
    for (uint32_t i = 0; i < m.vertexCount; i++) m.vertices[i].boneIndex = 0;
    EXPECT_EQ(VEK_GetJointMatrixArray(&m), nullptr);  // none owned yet
    m.jointMatrices = new VEK_Matrix[1];
    m.ownsJointMatrices = 1;
    const float c = std::cos(1.2f), s = std::sin(1.2f);
    const float pose[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0.5f, -2.0f, 3.0f, 1};
    VEK_SetAnimatedJointMatrix(&m, 0, pose);
    VEK_SetModelShaderSkinning(&m, 1);
    EXPECT_EQ(VEK_GetModelShaderSkinning(&m), 1);
    VEK_UpdateSkinnedVertices(&m);  // the shader path only refreshes the matrices
    const float* M = VEK_GetJointMatrixArray(&m);
    ASSERT_EQ(M, VEK_MatrixColumn(&m.jointMatrices[0], 0));
    for (uint32_t i = 0; i < m.vertexCount; i++) {
        const float* p = m.vertices[i].position;
        float cpu[3];
        VEK_SkinVertexPosition(&m, &m.vertices[i], cpu);
        for (int r = 0; r < 3; r++)
            EXPECT_NEAR(M[r] * p[0] + M[4 + r] * p[1] + M[8 + r] * p[2] + M[12 + r], cpu[r], 1e-5) << i << "," << r;
    }
}
