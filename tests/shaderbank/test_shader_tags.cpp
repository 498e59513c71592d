// Model shader tags and the tessellation displacement hooks.
#include "bank_fixture.h"
#include "shader_bank.h"
#include "vek_model.h"
#include "vek_model_options.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace banktest;

namespace {

// A model record whose materials and levels of detail the test owns.
struct TaggedModel {
    // The record handed to the functions under test; the constructor points its materials at the
    // vector below, and its lods stay as the record's own defaults unless a test sets them.
    VEK_Ms3d_model model;
    std::vector<VEK_ModelMaterial> materials;
    // Owns the comment texts; each material's comment points into one of these strings.
    std::vector<std::string> comments;

    // A null text leaves that material's comment null after the memset, which is how a material
    // with no comment is built. Example: {"plain", tagged, nullptr} yields two comments and a
    // third material whose comment is null.
    explicit TaggedModel(std::vector<const char*> texts)
    {
        materials.resize(texts.size());
        // Reserving the full count means push_back never reallocates, so comments already handed
        // to earlier materials keep pointing at live string storage.
        comments.reserve(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            // Zeroing clears the comment and both draw hooks, so a test sees only the hooks the
            // code under test installs or those it sets itself.
            memset(&materials[i], 0, sizeof materials[i]);
            if (texts[i]) {
                comments.push_back(texts[i]);
                // &back()[0] gives a writable char pointer into the string just stored.
                materials[i].comment = &comments.back()[0];
            }
        }
        model.materials = materials.data();
        model.materialCount = (uint16_t)materials.size();
    }
    // Member destructors run after this body, so any cleanup done by the record itself sees null
    // pointers and zero counts instead of the vectors' storage or another TaggedModel's record set
    // as lods.
    ~TaggedModel()
    {
        model.materials = nullptr;
        model.materialCount = 0;
        model.lods = nullptr;
        model.lodCount = 0;
    }
};

// A hook distinct from RunPreDrawHook, so a test can tell whether a material's old hook was
// replaced, cleared or kept.
void OtherHook(VEK_ModelGroup*) {}

}  // namespace

// Every test here changes process-wide state: the displacement switch and the primitive mode.
// TearDown turns the switch off and sets triangles back before the base teardown, so the next test
// starts from that state.
class ShaderTags : public BankTest {
protected:
    void TearDown() override
    {
        EnableTessellationDisplacement(false);
        VEK_SetPrimitiveMode(GL_TRIANGLES);
        BankTest::TearDown();
    }
};

TEST_F(ShaderTags, CommentPairsInstallTheHooks)
{
    // Judging by the cases, a comment is tagged only when "#program" is directly followed by the
    // displacement tag. Blanks or a comma separate them, letter case is ignored, and the reverse
    // order does not count.
    struct Case {
        const char* comment;
        bool tagged;
    } cases[] = {
        {"#PROGRAM    #ld_tessellation_displacement", true},  // case and runs of blanks do not matter
        {"#program,#LD_TESSELLATION_DISPLACEMENT", true},
        {"#program", false},
        {"#program #other", false},
        {"#program #other #program #LD_TESSELLATION_DISPLACEMENT", true},  // every pair is tested
        {"#LD_TESSELLATION_DISPLACEMENT #program", false},
        {"", false},
    };
    // Numbers the corpus files comment0, comment1 and onward, one per case.
    int seed = 0;
    for (const Case& c : cases) {
        // The cases seed the tag parser's fuzzer.
        vektest::MakeDirs(VEK_SHADERBANK_CORPUS);
        // The empty case writes an empty file.
        vektest::WriteBytes(std::string(VEK_SHADERBANK_CORPUS) + "/comment" + std::to_string(seed++), std::string(c.comment));
        VEK_ModelMaterial m;
        memset(&m, 0, sizeof m);
        // The return value and both hooks must agree. A tagged comment installs both hooks; an
        // untagged one leaves the zeroed hooks null.
        EXPECT_EQ(ApplyGroupShaderTag(&m, c.comment), c.tagged) << c.comment;
        EXPECT_EQ(m.preDrawHook, c.tagged ? RunPreDrawHook : nullptr) << c.comment;
        EXPECT_EQ(m.postDrawHook, c.tagged ? RunPostDrawHook : nullptr) << c.comment;
    }
    VEK_ModelMaterial m;
    memset(&m, 0, sizeof m);
    // A null comment is rejected with false and must not crash.
    EXPECT_FALSE(ApplyGroupShaderTag(&m, nullptr));
}

TEST_F(ShaderTags, ModelTagsReachEveryMaterialAndLevelOfDetail)
{
    TaggedModel model({"plain", "#program #LD_TESSELLATION_DISPLACEMENT", nullptr});
    model.materials[0].preDrawHook = OtherHook;  // a comment without the tag clears old hooks
    model.materials[2].preDrawHook = OtherHook;  // no comment: the hooks stay
    // True because a material of the model itself carries the tag.
    EXPECT_TRUE(ApplyModelShaderTags(&model.model));
    EXPECT_EQ(model.materials[0].preDrawHook, nullptr);
    EXPECT_EQ(model.materials[1].preDrawHook, RunPreDrawHook);
    EXPECT_EQ(model.materials[1].postDrawHook, RunPostDrawHook);
    EXPECT_EQ(model.materials[2].preDrawHook, OtherHook);

    // Only a level of detail is tagged: its material gets the hooks, the
    // answer is the model's own.
    TaggedModel base({"plain"});
    TaggedModel lod({"#program #LD_TESSELLATION_DISPLACEMENT"});
    // The base record borrows the other record as its single level of detail. The base destructor
    // clears this pointer again.
    base.model.lods = &lod.model;
    base.model.lodCount = 1;
    // False even though the level of detail's material receives the hooks, because the result
    // reflects the model's own materials only.
    EXPECT_FALSE(ApplyModelShaderTags(&base.model));
    EXPECT_EQ(lod.materials[0].preDrawHook, RunPreDrawHook);
}

TEST_F(ShaderTags, HooksAreSwitchesAndNeverDrawPatchesWithoutAProgram)
{
    // A precondition for the rest of the test. If the program were built, the hooks could draw
    // patches and the expectations below would not hold.
    ASSERT_EQ(gTessDisplacementProgram, 0u);  // the bank never builds it
    VEK_ModelGroup group;
    memset(&group, 0, sizeof group);
    VEK_SetPrimitiveMode(GL_TRIANGLES);

    // Off: the hooks do nothing.
    EnableTessellationDisplacement(false);
    RunPreDrawHook(&group);
    EXPECT_EQ(VEK_GetPrimitiveMode(), (uint32_t)GL_TRIANGLES);

    // On, but without the program: the drawer's own program stays and the
    // group is drawn as triangles, never as patches through program 0.
    EnableTessellationDisplacement(true);
    EXPECT_EQ(gTessBeginHook, BeginTessellationDisplacement);
    // Builds the shader set so a real, non-zero program can be bound below.
    LoadAllShaders();
    // Binding the drawer's program first lets the check at the end show that neither hook switched
    // to program 0.
    glUseProgram(gBuildingProgram);
    RunPreDrawHook(&group);
    EXPECT_EQ(VEK_GetPrimitiveMode(), (uint32_t)GL_TRIANGLES);
    RunPostDrawHook(&group);
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, (GLint)gBuildingProgram);
    FreeAllShaders();
}

TEST_F(ShaderTags, DisplacementProgramDrawsPatchesWhenBuilt)
{
    if (!VEK_HasTessellation())
        GTEST_SKIP() << "no tessellation stages on this driver";
    // Builds the displacement program. The attribute and uniform checks rely on GL's -1 for a name
    // that was not found.
    LoadTessellationShader();
    ASSERT_NE(gTessDisplacementProgram, 0u);
    ASSERT_TRUE(Linked(gTessDisplacementProgram)) << ProgramLog(gTessDisplacementProgram);
    EXPECT_EQ(gTessBeginHook, BeginTessellationDisplacement);  // loading switches the hooks on
    EXPECT_GE(gTessAttribPosition, 0);
    EXPECT_GE(gTessLocDispScale, 0);

    VEK_ModelGroup group;
    memset(&group, 0, sizeof group);
    // glBufferData with null data allocates 36 bytes of undefined contents in each buffer, so all
    // four of the group's buffer names refer to real buffer objects.
    GLuint buffers[4];
    glGenBuffers(4, buffers);
    for (GLuint b : buffers) {
        glBindBuffer(GL_ARRAY_BUFFER, b);
        glBufferData(GL_ARRAY_BUFFER, 36, nullptr, GL_STATIC_DRAW);
    }
    // Leaves no array buffer bound from the setup when the hook runs.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    group.positionBuffer = buffers[0];
    group.normalBuffer = buffers[1];
    group.texCoordBuffer = buffers[2];
    group.tangentBuffer = buffers[3];

    // The hook must upload this flag; it is read back from the program as 1 below.
    SetDisplacementBezier(true);
    RunPreDrawHook(&group);
    EXPECT_EQ(VEK_GetPrimitiveMode(), (uint32_t)GL_PATCHES);
    GLint bound = 0, bezier = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ((GLuint)bound, gTessDisplacementProgram);
    glGetUniformiv(gTessDisplacementProgram, gTessLocDispBezier, &bezier);
    EXPECT_EQ(bezier, 1);
    // The post hook goes back to triangles and program 0, not to whatever was bound before the pre
    // hook.
    RunPostDrawHook(&group);
    EXPECT_EQ(VEK_GetPrimitiveMode(), (uint32_t)GL_TRIANGLES);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, 0);
    SetDisplacementBezier(false);

    glDeleteBuffers(4, buffers);
    // Deleting leaves the global holding a dead program name. Zeroing it keeps the precondition at
    // the start of the third test true for later tests.
    DeleteTessellationShader();
    EXPECT_FALSE(glIsProgram(gTessDisplacementProgram));
    gTessDisplacementProgram = 0;
}

TEST(GeometryVertices, SixteenOrTheDriversMaximum)
{
    // The result is the smaller of the driver's maximum and 16. For example 1024 gives 16, and 0
    // stays 0.
    for (auto [most, want] : {std::pair{12, 12}, {15, 15}, {16, 16}, {1024, 16}, {0, 0}})
        EXPECT_EQ(GeometryVerticesOut(most), want) << most;
}
