// Material texts, group comment flags, model-relative paths, draw hooks,
// the record's accessors and the module options.
#include <gtest/gtest.h>

#include <cstring>

#include "model_fixture.h"
#include "test_util.h"
#include "vek_model.h"

namespace {
// Wraps a model from VEK_AllocateModel with mat pointing at its first material. Each case builds a
// new one, so a parse starts from freshly allocated fields.
struct Material {
    VEK_Ms3d_model model;
    VEK_ModelMaterial* mat;
    Material() {
        VEK_AllocateModel(&model, 0, 0, 0, 1, 0);
        mat = &model.materials[0];
    }
};
}  // namespace

TEST(MaterialText, KeysSetTheirFields) {
    struct Case {
        const char* text;
        void (*check)(const VEK_ModelMaterial&);
    };
    // Values are matched without regard to case: "gl_one" sets blendSrc to 1, the value of GL_ONE.
    // Keys can be split by commas or spaces.
    const Case cases[] = {
        {"#Blend_sFactor gl_one", [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.blendSrc, 1); }},
        {"#Blend_dFactor GL_CONSTANT_ALPHA", [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.blendDst, 0x0303); }},
        {"#Blend_dFactor GL_ONE_MINUS_SRC_COLOR", [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.blendDst, 0x0303); }},
        {"#TexturingType1 #ADD", [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.texturingTypes[1], 4); }},
        {"#TexturingType2 #nothing", [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.texturingTypes[2], 4); }},
        {"#TexturingCoord0 -3", [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.texturingCoords[0], 0); }},
        {"#TexturingCoord1 2", [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.texturingCoords[1], 2); }},
        {"#mask,#AlphaRef 0.25", [](const VEK_ModelMaterial& m) {
             // "#mask" sets text flag 2 and also marks the material blended. The comma ends the
             // first key, so "#AlphaRef 0.25" is still read.
             EXPECT_EQ(m.textFlags, 2u);
             EXPECT_EQ(m.blended, 1);
             EXPECT_FLOAT_EQ(m.alphaRefValue, 0.25f);
         }},
        {"#CULL #env #nl", [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.textFlags, 4u | 1u | 8u); }},
        {"#ForceAlpha 255 0 300", [](const VEK_ModelMaterial& m) {
             // All three key values must be present to set flag 32. Each is stored as one byte, so
             // 300 becomes 300 & 0xFF = 44. The two-value case below sets no flag.
             EXPECT_EQ(m.textFlags, 32u);
             EXPECT_EQ(m.colorKey[0], 255);
             EXPECT_EQ(m.colorKey[2], 300 & 0xFF);
         }},
        {"#ForceAlpha 1 2", [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.textFlags, 0u); }},  // values missing
        {"#AlphaRef", [](const VEK_ModelMaterial& m) { EXPECT_FLOAT_EQ(m.alphaRefValue, 0.6f); }},
        {"#Blend_sFactor GL_ZERO #Blend_sFactor GL_DST_COLOR",
         [](const VEK_ModelMaterial& m) { EXPECT_EQ(m.blendSrc, 0x0306); }},  // the later wins
    };
    // A fresh Material per case keeps flags from earlier cases out. SCOPED_TRACE puts the case
    // text on any failure from check.
    for (const Case& c : cases) {
        Material m;
        VEK_ParseMaterialText(m.mat, c.text);
        SCOPED_TRACE(c.text);
        c.check(*m.mat);
    }
}

// The return value is a mask with bit (N - 2) for each "#TextureUnitN": units 2, 3 and 5 give 1 |
// 2 | 8. A quoted name keeps its inner space.
TEST(MaterialText, TextureUnitsAndTheirMask) {
    Material m;
    EXPECT_EQ(VEK_ParseMaterialText(m.mat, "#TextureUnit2 a.dds #TextureUnit3 b.dds #TextureUnit5 \"c d.png\""),
              1u | 2u | 8u);
    EXPECT_STREQ(m.mat->textureNames[4], "a.dds");
    EXPECT_STREQ(m.mat->textureNames[3], "b.dds");
    EXPECT_STREQ(m.mat->textureNames[6], "c d.png");
    EXPECT_EQ(m.mat->textureNames[5], nullptr);
    // A null text parses nothing and returns an empty mask.
    EXPECT_EQ(VEK_ParseMaterialText(m.mat, nullptr), 0u);
    // The unit's bit is returned even when no file name follows, but no name is stored.
    EXPECT_EQ(VEK_ParseMaterialText(m.mat, "#TextureUnit4"), 4u);  // no file: nothing stored
    EXPECT_EQ(m.mat->textureNames[5], nullptr);
}

// CR LF ends a key's value just as a space does, so the stored name holds no trailing CR.
TEST(MaterialText, LinesEndInCrLfAsContentIsWritten) {
    Material m;
    VEK_ParseMaterialText(m.mat, "#mask\r\n#Blend_sFactor GL_ONE\r\n#TextureUnit2 detail.dds\r\n");
    EXPECT_EQ(m.mat->textFlags, 2u);
    EXPECT_EQ(m.mat->blendSrc, 1);
    EXPECT_STREQ(m.mat->textureNames[4], "detail.dds");
}

// On load, a file material/<material name>.txt beside the model replaces the material's comment,
// and only that text is parsed. The third argument 1 is the load that the GL tests show makes no
// GL objects.
TEST(MaterialText, FileBesideTheModelReplacesTheComment) {
    VEK_InitModelSettings(0);
    VEK_SetLodLoading(0);
    vektest::TempDir dir;
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);  // material 1 "glass" has a comment with "#mask"
    vektest::MakeDirs(dir.file("material"));
    vektest::WriteBytes(dir.file("material/glass.txt"), std::string("#cull\r\n#Blend_dFactor GL_ONE\r\n"));
    ASSERT_TRUE(VEK_SaveMs3dFile(&m, dir.file("s.ms3d").c_str()));
    VEK_Ms3d_model r;
    VEK_LoadModel(&r, dir.file("s.ms3d").c_str(), 1);
    // Flag 4 comes from "#cull" alone; the comment's "#mask" would have added 2.
    EXPECT_EQ(r.materials[1].textFlags, 4u);  // the comment's "#mask" is not parsed
    EXPECT_EQ(r.materials[1].blendDst, 1);
    EXPECT_EQ(r.materials[1].blendSrc, 0x0302);
    EXPECT_STREQ(r.materials[1].comment, "#cull\r\n#Blend_dFactor GL_ONE\r\n");
    EXPECT_EQ(r.materials[0].textFlags, 0u);  // no file, no comment
}

// "#cf" sets bit 1 and "#ns" sets bit 2 wherever they appear in the comment. "#NS" shows the match
// is case-sensitive, and a null comment gives 0.
TEST(GroupComment, FlagsAreCaseSensitiveSubstrings) {
    struct Case {
        const char* comment;
        uint32_t flags;
    };
    const Case cases[] = {{"windows #ns", 2}, {"#NS", 0}, {"#cf", 1}, {"a#cfb#nsc", 3}, {nullptr, 0}};
    for (const Case& c : cases) {
        VEK_Ms3d_model m;
        VEK_AllocateModel(&m, 0, 0, 1, 0, 0);
        VEK_SetGroupComment(&m, 0, c.comment);
        EXPECT_EQ(m.groups[0].commentFlags, c.flags) << (c.comment ? c.comment : "(null)");
    }
}

// The name is joined to the folder part of the model path, keeping whichever slash the path used.
// With no folder the name comes back alone, and an empty name gives null.
TEST(ModelPaths, RelativeToTheModelFolder) {
    auto rel = [](const char* name, const char* model) {
        char* p = VEK_MakeModelRelativePath(name, model);
        std::string s = p ? p : "(null)";
        delete[] p;
        return s;
    };
    EXPECT_EQ(rel("t.dds", "models/car/car.ms3d"), "models/car/t.dds");
    EXPECT_EQ(rel("t.dds", "models\\car.ms3d"), "models\\t.dds");
    EXPECT_EQ(rel("t.dds", "car.ms3d"), "t.dds");
    EXPECT_EQ(rel("", "a/b.ms3d"), "(null)");
    // out starts as a sentinel that is never dereferenced. With an empty name the Into form leaves
    // it unchanged instead of writing null.
    char* out = reinterpret_cast<char*>(1);
    VEK_MakeModelRelativePathInto(&out, "", "a/b.ms3d");
    EXPECT_EQ(out, reinterpret_cast<char*>(1));
}

namespace {
// Slot 0 counts the material hook, 1 the global pre hook and 3 the global post hook; slot 2 is
// never written here.
int gHookCalls[4];
void MaterialPre(VEK_ModelGroup*) { gHookCalls[0]++; }
void GlobalPre(VEK_ModelGroup*) { gHookCalls[1]++; }
void GlobalPost(VEK_ModelGroup*) { gHookCalls[3]++; }
}  // namespace

// Only material 0 gets a hook; index 7 is rejected. Over two pre calls and one post call, each
// hook is expected to run once.
TEST(DrawHooks, MaterialHookFirstThenTheGlobalOne) {
    VEK_InitModelSettings(0);
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    VEK_SetPreDrawHook(GlobalPre);
    VEK_SetPostDrawHook(GlobalPost);
    VEK_SetMaterialPreDrawHook(&m, 0, MaterialPre);
    VEK_SetMaterialPreDrawHook(&m, 7, MaterialPre);  // out of range: ignored
    std::memset(gHookCalls, 0, sizeof(gHookCalls));
    VEK_CallPreDrawHook(&m, &m.groups[0]);
    VEK_CallPreDrawHook(&m, &m.groups[1]);
    VEK_CallPostDrawHook(&m, &m.groups[0]);
    EXPECT_EQ(gHookCalls[0], 1);
    EXPECT_EQ(gHookCalls[1], 1);
    EXPECT_EQ(gHookCalls[3], 1);
    // Init clears both global hooks, so they cannot fire in later tests.
    VEK_InitModelSettings(0);
}

// A default-built record answers every query with 0, null or -1 instead of reading absent arrays.
// Frame rate and current frame still have their defaults of 24 and 1.
TEST(ModelRecord, ConstructedRecordIsEmpty) {
    VEK_Ms3d_model m;
    EXPECT_EQ(VEK_GetVertexCount(&m), 0u);
    EXPECT_EQ(VEK_GetGroupCount(&m), 0);
    EXPECT_EQ(VEK_GetJointName(&m, 0), nullptr);
    EXPECT_EQ(VEK_GetMaterialComment(&m, 0), nullptr);
    EXPECT_EQ(VEK_FindJoint(&m, "a"), -1);
    EXPECT_EQ(VEK_FindGroupByComment(&m, "a"), -1);
    EXPECT_EQ(VEK_GetGroupCornerCount(&m, 0), -1);
    EXPECT_EQ(VEK_CountJointVertices(&m, "a", 0), 0);
    EXPECT_FLOAT_EQ(m.fps, 24.0f);
    EXPECT_FLOAT_EQ(m.currentFrame, 1.0f);
}

// With two joints named "arm", VEK_FindJoint returns the lower index, 1. "Glass" fails against the
// material "glass", so material names match case-sensitively.
TEST(ModelRecord, FindersAndJointQueries) {
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    VEK_SetJointNames(&m, 2, "arm", "arm");  // shares a name with joint 1
    EXPECT_EQ(VEK_FindJoint(&m, "arm"), 1);
    EXPECT_EQ(VEK_FindJointByComment(&m, "#smoke"), 2);
    EXPECT_EQ(VEK_FindGroup(&m, "glass"), 1);
    EXPECT_EQ(VEK_FindMaterial(&m, "Glass"), -1);
    EXPECT_EQ(VEK_FindGroupByComment(&m, "paint"), 0);

    float p[3] = {7, 7, 7};
    // vertexCount is one past the last vertex and is rejected without writing p.
    VEK_GetVertexPosition(&m, m.vertexCount, p);  // out of range: untouched
    EXPECT_EQ(p[0], 7.0f);
    VEK_GetVertexPosition(&m, 4, p);
    EXPECT_EQ(p[1], 2.0f);
    EXPECT_FALSE(VEK_GetJointRestPosition(&m, 3, p));
    EXPECT_EQ(VEK_GetJointRestPositionByName(&m, "root", p), 0);
    EXPECT_EQ(VEK_GetJointPositionByComment(&m, "nothing", p), -1);

    // Joints by number: the name must hold the text for the running count.
    VEK_SetJointNames(&m, 0, "#door5_0", "");
    VEK_SetJointNames(&m, 1, "#door5_2", "");
    VEK_SetJointNames(&m, 2, "#door5_1", "");
    EXPECT_EQ(VEK_CountNumberedJoints(&m, 5, "#door%d_%d"), 2);

    // Vertices of a joint: main bone, or an extra bone above the weight.
    EXPECT_EQ(VEK_CountJointVertices(&m, "#door5_2", 15), 1 + 3);  // vertex 1 by main bone; 2, 3, 4 by weight
    // out holds eight pointers into store, and VEK_GetJointVertices writes positions through them
    // in order.
    float store[8][3];
    float* out[8];
    for (int i = 0; i < 8; i++) out[i] = store[i];
    EXPECT_EQ(VEK_GetJointVertices(&m, "#door5_2", 15, out), 1);
    EXPECT_EQ(store[0][0], 1.0f);  // vertex 1
    EXPECT_EQ(store[3][1], 2.0f);  // vertex 4

    // Eight corners of three floats each fill 24 values. Index 3 is corner 1's x, index 8 is
    // corner 2's z and index 22 is corner 7's y.
    float corners[24];
    VEK_GetBoundingBoxCorners(&m, corners);
    EXPECT_EQ(corners[3], 1.0f);   // (x1, y0, z0)
    EXPECT_EQ(corners[8], 1.0f);   // (x1, y0, z1)
    EXPECT_EQ(corners[22], 2.0f);  // (x0, y1, z0)
}

TEST(ModelOptions, InitResetAndColourOverride) {
    // Init with 1 turns on both buffers and silhouette buffers. Tinting sets multiply, and
    // clearing turns the override off and resets the colour to white.
    VEK_InitModelSettings(1);
    EXPECT_EQ(VEK_MODEL_OPTIONS.useVbo, 1);
    EXPECT_EQ(VEK_GetSilhouetteBuffers(), 1);
    EXPECT_FLOAT_EQ(VEK_GetTransitionSpeed(), 0.075f);
    const float c[4] = {0.5f, 0.25f, 1, 1};
    VEK_SetColorOverride(c);
    VEK_SetColorTint(c);
    EXPECT_EQ(VEK_MODEL_COLOR_OVERRIDE.multiply, 1);
    VEK_ClearColorOverride();
    EXPECT_EQ(VEK_MODEL_COLOR_OVERRIDE.enabled, 0);
    EXPECT_EQ(VEK_MODEL_COLOR_OVERRIDE.color[1], 1.0f);

    VEK_SetSilhouetteData(1);
    VEK_SetModelTexturing(3);
    VEK_SetLodLoading(0);
    // Reset puts texturing back to 1 and buffers off, but keeps the silhouette data and LOD
    // loading values set just before it.
    VEK_ResetModelSettings();
    EXPECT_EQ(VEK_GetModelTexturing(), 1);
    EXPECT_EQ(VEK_MODEL_OPTIONS.useVbo, 0);
    EXPECT_EQ(VEK_GetSilhouetteData(), 1);
    EXPECT_EQ(VEK_GetLodLoading(), 0);

    // The counter and the primitive mode are not settings: neither init nor
    // reset touches them; only the counter's own reset clears it.
    VEK_MODEL_TRIANGLE_COUNTER = 123;
    VEK_SetPrimitiveMode(0x000E);  // GL_PATCHES, as the tessellation hook sets it
    VEK_InitModelSettings(0);
    VEK_ResetModelSettings();
    EXPECT_EQ(VEK_GetTriangleCounter(), 123u);
    EXPECT_EQ(VEK_GetPrimitiveMode(), 0x000Eu);
    VEK_ResetTriangleCounter();
    EXPECT_EQ(VEK_GetTriangleCounter(), 0u);
    // 0x0004 is GL_TRIANGLES, so later tests draw with the usual mode again.
    VEK_SetPrimitiveMode(0x0004);
    VEK_InitModelSettings(0);
}

static void NoHook(VEK_ModelGroup*) {}

// Each field is first pushed away from its default, then each of init's two arguments is checked.
// Fields that init leaves alone keep the poison values.
TEST(ModelOptions, InitStoresEachDefault) {
    const float cube[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2};
    for (uint8_t arg : {0, 1}) {
        // Every field away from its initial value first.
        memset(&VEK_MODEL_OPTIONS, 0x5A, sizeof VEK_MODEL_OPTIONS);
        VEK_MODEL_OPTIONS.transitionSpeed = 9.0f;
        VEK_SetPreDrawHook(NoHook);
        VEK_SetPostDrawHook(NoHook);
        VEK_MODEL_DRAW_HOOKS.hookMask = 0x77;
        const float red[4] = {1, 0, 0, 0.5f};
        VEK_SetColorTint(red);
        VEK_MODEL_TRIANGLE_COUNTER = 42;
        VEK_SetCubeMapMatrices(cube, cube);

        VEK_InitModelSettings(arg);
        const VEK_ModelOptions& o = VEK_MODEL_OPTIONS;
        SCOPED_TRACE(testing::Message() << "argument " << (int)arg);
        EXPECT_EQ(o.lodLoading, 1);
        EXPECT_EQ(o.useVbo, arg);
        EXPECT_EQ(o.alwaysCallDrawHooks, 0);
        EXPECT_EQ(o.secondUvAdd, 0);
        EXPECT_EQ(o.hookMaskEnabled, 0);
        EXPECT_EQ(o.forceBlend, 0);
        EXPECT_EQ(o.stopTextureLoading, 0);
        EXPECT_EQ(o.silhouetteData, 0);
        EXPECT_EQ(o.silhouetteCache, 0);
        EXPECT_EQ(o.silhouetteBuffers, arg);
        EXPECT_EQ(o.shaderSkinning, 0);
        EXPECT_EQ(o.transitionsEnabled, 1);
        EXPECT_EQ(o.transitionSpeed, 0.075f);
        EXPECT_EQ(o.texturingMode, 1);
        EXPECT_EQ(o.blending, 1);
        EXPECT_EQ(VEK_MODEL_COLOR_OVERRIDE.enabled, 0);
        EXPECT_EQ(VEK_MODEL_COLOR_OVERRIDE.multiply, 0);
        for (float c : VEK_MODEL_COLOR_OVERRIDE.color) EXPECT_EQ(c, 1.0f);
        EXPECT_EQ(VEK_MODEL_DRAW_HOOKS.preDrawHook, nullptr);
        EXPECT_EQ(VEK_MODEL_DRAW_HOOKS.postDrawHook, nullptr);
        // Not written by init.
        EXPECT_EQ(o.boneIndexArrays, 0x5A);
        EXPECT_EQ(o.boneWeightArrays, 0x5A);
        EXPECT_EQ(VEK_MODEL_DRAW_HOOKS.hookMask, 0x77u);
        EXPECT_EQ(VEK_MODEL_TRIANGLE_COUNTER, 42u);
        EXPECT_EQ(VEK_MODEL_CUBE_MAP_MATRIX[0], 2.0f);
        EXPECT_EQ(VEK_MODEL_CUBE_MAP_RESTORE_MATRIX[15], 2.0f);
    }
    // Fields init does not write are cleared by hand, so other tests do not inherit the poison
    // values.
    VEK_MODEL_OPTIONS.boneIndexArrays = 0;
    VEK_MODEL_OPTIONS.boneWeightArrays = 0;
    VEK_MODEL_DRAW_HOOKS.hookMask = 0;
    VEK_ResetTriangleCounter();
    const float zero[16] = {};
    VEK_SetCubeMapMatrices(zero, zero);
    VEK_InitModelSettings(0);
}
