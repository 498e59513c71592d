// Loading the bank: every program built and linked, load-time values in the
// programs, per-draw locations found, the compile log, reloading from edited
// files and freeing.
#include "bank_fixture.h"
#include "deferred_lighting.h"
#include "map_description.h"
#include "screen_size.h"
#include "shader_bank.h"
#include "start_textures.h"
#include "vek_shared_context.h"
#include "vek_texture_cache.h"
#include "vek_window.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace banktest;
namespace fs = std::filesystem;

namespace {

std::vector<std::pair<std::string, uint32_t*>> Handles()
{
    std::vector<std::pair<std::string, uint32_t*>> v;
#define BANK_PROGRAM(Stem, frag, geom, vert) v.push_back({#Stem, &g##Stem##Program});
#include "shader_table.def"
    return v;
}

GLint CurrentProgram()
{
    GLint p = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return p;
}

// Runs the test body in a copy of the shader folder that it may edit.
class ShaderFolderCopy {
public:
    ShaderFolderCopy()
    {
        fs::copy(vektest::SourceDir() + "/shader", dir_.file("shader"), fs::copy_options::recursive);
        old_ = fs::current_path().string();
        fs::current_path(dir_.path());
    }
    ~ShaderFolderCopy() { fs::current_path(old_); }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_.file("shader/" + name), std::ios::binary) << text;
    }
    void Remove(const std::string& name) { fs::remove(dir_.file("shader/" + name)); }
    // A generated content file, copied to the same place beside the shaders.
    void CopyContent(const std::string& relative)
    {
        fs::create_directories(fs::path(dir_.file(relative)).parent_path());
        fs::copy_file(vektest::RunDir() + "/" + relative, dir_.file(relative));
    }

private:
    vektest::TempDir dir_;
    std::string old_;
};

}  // namespace

class BankLoad : public BankTest {
protected:
    void TearDown() override
    {
        FreeAllShaders();
        BankTest::TearDown();
    }
};

TEST_F(BankLoad, BuildsEveryProgramAndFindsEveryLocation)
{
    LoadAllShaders();
    EXPECT_EQ(CurrentProgram(), 0);  // no program is left bound
    for (const auto& [stem, handle] : Handles()) {
        EXPECT_NE(*handle, 0u) << stem;
        EXPECT_TRUE(Linked(*handle)) << stem << ": " << ProgramLog(*handle);
    }
    for (uint32_t p : {gNormalProgram, gBuildingnormalProgram, gTerrainnormalProgram, gDeferredLightPointProgram})
        EXPECT_TRUE(Linked(p));

    struct Loc {
        const char* what;
        int32_t value;
        bool set;
    };
    std::vector<Loc> locs;
#define BANK_LOC(Stem, Suffix, name, TYPE, SET) locs.push_back({#Stem "." name, g##Stem##Loc##Suffix, SET != 0});
#include "shader_table.def"
    ASSERT_EQ(locs.size(), 363u);
    for (const Loc& l : locs)
        if (l.set)
            EXPECT_GE(l.value, 0) << l.what;
    for (int32_t loc : {gTerrainnormalLocTexscale, gBuildingnormalLocModelview, gDeferredLightPointLocLcolor,
                        gDeferredLightPointLocPower, gDeferredLightPointLocPos,
                        gDeferredLightPointLocProjectionBiasInverse})
        EXPECT_GE(loc, 0);

    // "radius" is the volumline program's attribute; "shadingTex" is its
    // sampler, so the attribute lookup finds nothing.
    EXPECT_GE(gVolumlineAttribRadius, 0);
    EXPECT_EQ(gVolumlineAttribShadingTex, -1);
}

TEST_F(BankLoad, BuildsAloneWhileAnotherThreadHoldsTheSecondContext)
{
    ASSERT_TRUE(VEK_TryTakeSharedContext());  // as the loading screen would
    LoadAllShaders();
    EXPECT_EQ(VEK_SHARED_CONTEXT_TAKEN.load(), 1);
    for (const auto& [stem, handle] : Handles())
        EXPECT_TRUE(Linked(*handle)) << stem;
    VEK_ReleaseSharedContext();
    EXPECT_TRUE(VEK_TryTakeSharedContext());  // the build gave back what it took, nothing more
    VEK_ReleaseSharedContext();
}

TEST_F(BankLoad, SetsTheLoadTimeValues)
{
    gScreenWidth = 1024;
    gScreenHeight = 768;
    LoadAllShaders();
    EXPECT_FLOAT_EQ(UniformFloat(gBokehProgram, "texel", 0), 1.0f / 1024);
    EXPECT_FLOAT_EQ(UniformFloat(gBokehProgram, "texel", 1), 1.0f / 768);
    EXPECT_FLOAT_EQ(UniformFloat(gBokehProgram, "focalLength"), 2.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gLavaProgram, "fog2"), 12.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gTerrainnewProgram, "texturescale"), gTerrainTextureScale);
    EXPECT_FLOAT_EQ(UniformFloat(gTerrainnewProgram, "shadowproj"), -0.057f);
    EXPECT_FLOAT_EQ(UniformFloat(gWater3dProgram, "waterDepth", 2), 0.8f);

    // Samplers may share a unit.
    GLint unit = -1;
    glGetUniformiv(gFieldsProgram, glGetUniformLocation(gFieldsProgram, "NDetailMap"), &unit);
    EXPECT_EQ(unit, 15);
    glGetUniformiv(gFieldsProgram, glGetUniformLocation(gFieldsProgram, "texnrock"), &unit);
    EXPECT_EQ(unit, 15);
    glGetUniformiv(gTerrainnewProgram, glGetUniformLocation(gTerrainnewProgram, "tex2"), &unit);
    EXPECT_EQ(unit, 18);
    glGetUniformiv(gDeferredLightPointProgram, glGetUniformLocation(gDeferredLightPointProgram, "depthTexture"),
                   &unit);
    EXPECT_EQ(unit, 1);

    // The softflare program takes the window's size, the others the settings'.
    EXPECT_FLOAT_EQ(UniformFloat(gSoftflareProgram, "rozm", 0), (float)VEK_WIN_WIDTH);
    EXPECT_FLOAT_EQ(UniformFloat(gSoftflareProgram, "rozm", 1), (float)VEK_WIN_HEIGHT);
    EXPECT_FLOAT_EQ(UniformFloat(gSoftflareProgram, "persp", 1), 200000.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gGaaProgram, "rozm", 0), 1024.0f);

    // The dof pattern: entry 5i + j = ((i - 2) a, (j - 2) b), the rest zero.
    const float a = 0.15f / 1024, b = 0.15f / 768;
    EXPECT_FLOAT_EQ(gDofSampleOffsets[0], -2 * a);
    EXPECT_FLOAT_EQ(gDofSampleOffsets[1], -2 * b);
    EXPECT_FLOAT_EQ(gDofSampleOffsets[14], -a);  // entry 7
    EXPECT_FLOAT_EQ(gDofSampleOffsets[15], 0.0f);
    for (int e : {3, 4, 8, 9, 12, 13, 20, 23})
        EXPECT_EQ(gDofSampleOffsets[2 * e] + gDofSampleOffsets[2 * e + 1], 0.0f) << e;
    float loaded[48] = {};
    for (int e = 0; e < 24; ++e) {
        const std::string name = "toffset[" + std::to_string(e) + "]";
        glGetUniformfv(gDofProgram, glGetUniformLocation(gDofProgram, name.c_str()), &loaded[2 * e]);
    }
    for (int k = 0; k < 48; ++k)
        EXPECT_FLOAT_EQ(loaded[k], gDofSampleOffsets[k]) << k;
}

TEST_F(BankLoad, CompileLogsReachTheDebugLogOneLineEach)
{
    const std::string before = LogText();
    vektest::TempDir dir;
    const std::string bad = dir.file("bad.frag");
    const std::string good = dir.file("good.frag");
    vektest::WriteBytes(bad, std::string("#version 120\nvoid main() { gl_FragColor = vec4(nonsense); }\n"));
    vektest::WriteBytes(good, std::string("#version 120\nvoid main() { gl_FragColor = gl_Color; }\n"));
    const GLuint quiet = VEK_CreateFragmentProgram(good.c_str(), LogShaderCompile);
    EXPECT_EQ(LogText(), before);  // an empty compile log writes nothing
    const GLuint broken = VEK_CreateFragmentProgram(bad.c_str(), LogShaderCompile);
    const std::string added = LogText().substr(before.size());
    EXPECT_EQ(added.rfind("shader log  [" + bad + "]: ", 0), 0u) << added;
    EXPECT_NE(added.find("nonsense"), std::string::npos);
    glDeleteProgram(quiet);
    glDeleteProgram(broken);

    // Every bank source compiles without a word from the compiler.
    const std::string beforeLoad = LogText();
    LoadAllShaders();
    EXPECT_EQ(LogText().find("shader log", beforeLoad.size()), std::string::npos)
        << LogText().substr(beforeLoad.size());
}

TEST_F(BankLoad, LogLinesComeInTableOrderWhateverThreadBuiltTheRow)
{
    ShaderFolderCopy copy;
    InstallShaderMessageLog();
    const char* broken = "#version 120\nvoid main() { gl_FragColor = vec4(undeclared); }\n";
    copy.Write("view.frag", broken);    // last row
    copy.Write("sky.frag", broken);     // a middle row
    copy.Write("motion.frag", broken);  // first row
    copy.Remove("rope.vert");           // a row between: the builder's own line
    const std::string before = LogText();
    LoadAllShaders();
    VEK_SetShaderMessageCallback(nullptr);
    const std::string added = LogText().substr(before.size());
    const size_t motion = added.find("[shader/motion.frag]");
    const size_t sky = added.find("[shader/sky.frag]");
    const size_t rope = added.find("shader/rope.vert");
    const size_t view = added.find("[shader/view.frag]");
    ASSERT_NE(motion, std::string::npos) << added;
    ASSERT_NE(sky, std::string::npos) << added;
    ASSERT_NE(rope, std::string::npos) << added;
    ASSERT_NE(view, std::string::npos) << added;
    EXPECT_LT(motion, sky);
    EXPECT_LT(sky, rope);
    EXPECT_LT(rope, view);
    EXPECT_EQ(gRopeProgram, 0u);
    EXPECT_FALSE(Linked(gSkyProgram));
    EXPECT_TRUE(Linked(gRotorProgram));
}

TEST_F(BankLoad, ReloadRebuildsFromEditedFiles)
{
    ShaderFolderCopy copy;
    copy.CopyContent("gfx/disp.png");
    ASSERT_TRUE(VEK_CreateTextureCache());
    LoadAllShaders();
    const uint32_t oldFinal = gFinalProgram;
    ASSERT_TRUE(Linked(oldFinal));

    // The edited final filter ignores its picture and writes its size.
    copy.Write("final.frag",
               "#version 120\nuniform sampler2D tex0;\nuniform vec2 rt_wh;\n"
               "void main() { gl_FragColor = vec4(rt_wh / 255.0, texture2D(tex0, vec2(0.5)).a * 0.0, 1.0); }\n");
    ReloadShaders();
    EXPECT_FALSE(glIsProgram(oldFinal));
    ASSERT_TRUE(Linked(gFinalProgram));
    EXPECT_TRUE(Linked(gCombinationProgram));  // still with the ssao vertex stage
    const GLuint t = SolidTexture(0, 255, 255, 255, 255);
    UseFinalShader(51.0f, 102.0f);
    const auto px = DrawQuad(32, 32);
    EXPECT_NEAR(px[0], 51, 1);
    EXPECT_NEAR(px[1], 102, 1);
    glDeleteTextures(1, &t);

    // The displacement map came back from the generated content.
    ASSERT_NE(gTextureIds[TEXTURE_ID_DISP], 0u);
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEXTURE_ID_DISP]);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 256);
    glBindTexture(GL_TEXTURE_2D, 0);

    // A volumline program that does not build leaves the attribute
    // locations as they were.
    gVolumlineAttribRadius = 77;
    gVolumlineAttribShadingTex = 78;
    copy.Remove("volumline.geom");
    ReloadShaders();
    EXPECT_EQ(gVolumlineProgram, 0u);
    EXPECT_EQ(gVolumlineAttribRadius, 77);
    EXPECT_EQ(gVolumlineAttribShadingTex, 78);
    VEK_DeleteTexture(gTextureIds[TEXTURE_ID_DISP]);
    gTextureIds[TEXTURE_ID_DISP] = 0;
    VEK_DestroyTextureCache();
}

TEST_F(BankLoad, FreeDeletesTheBankAndKeepsTheOldNames)
{
    LoadAllShaders();
    const uint32_t sky = gSkyProgram;
    const uint32_t normal = gNormalProgram;
    FreeAllShaders();
    EXPECT_EQ(gSkyProgram, sky);
    EXPECT_FALSE(glIsProgram(sky));
    EXPECT_FALSE(glIsProgram(normal));
    EXPECT_EQ(gTessDisplacementProgram, 0u);
    LoadAllShaders();  // TearDown frees again
}

TEST_F(BankLoad, BuildingTheBankAndTheDisplacementProgramLeavesNoGlError)
{
    // Mesa resolves the geometry-parameter entry points without the
    // extension; calling them there raises GL_INVALID_ENUM.
    while (glGetError() != GL_NO_ERROR) {
    }
    LoadAllShaders();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    if (VEK_HasTessellation()) {
        LoadTessellationShader();
        EXPECT_TRUE(Linked(gTessDisplacementProgram)) << ProgramLog(gTessDisplacementProgram);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EnableTessellationDisplacement(false);
        DeleteTessellationShader();
        gTessDisplacementProgram = 0;
    }
}

// Every compiled variant builds beside its row, takes the row's load-time
// values, and selecting it swaps the row's handle and locations both ways.
TEST_F(BankLoad, VariantsBuildTakeTheRowsValuesAndSwapItsLocations)
{
    LoadAllShaders();
    const uint32_t own = gTerrainnewProgram;
    const uint32_t variant = BankVariantProgram(BANK_VARIANT_TerrainnewUnshadowed);
    ASSERT_NE(variant, 0u);
    ASSERT_NE(variant, own);
    EXPECT_TRUE(Linked(variant)) << ProgramLog(variant);
    EXPECT_FLOAT_EQ(UniformFloat(variant, "texturescale"), gTerrainTextureScale);
    GLint unit = -1;
    glGetUniformiv(variant, glGetUniformLocation(variant, "texgrass"), &unit);
    EXPECT_EQ(unit, 9);
    // The define left the shadow term out of the build.
    EXPECT_EQ(glGetUniformLocation(variant, "ShadowPower"), -1);
    EXPECT_GE(glGetUniformLocation(own, "ShadowPower"), 0);

    const int32_t ownSun = gTerrainnewLocSunpower;
    SelectBankVariant(BANK_VARIANT_TerrainnewUnshadowed, true);
    EXPECT_EQ(gTerrainnewProgram, variant);
    EXPECT_EQ(gTerrainnewLocSunpower, glGetUniformLocation(variant, "sunpower"));
    EXPECT_EQ(gTerrainnewLocShadowPower, -1);
    EXPECT_EQ(CurrentProgram(), 0);  // selecting binds nothing
    SelectBankVariant(BANK_VARIANT_TerrainnewUnshadowed, false);
    EXPECT_EQ(gTerrainnewProgram, own);
    EXPECT_EQ(gTerrainnewLocSunpower, ownSun);
    EXPECT_EQ(gTerrainnewLocShadowPower, glGetUniformLocation(own, "ShadowPower"));
    SelectBankVariant(BANK_VARIANT_COUNT, true);  // no such variant: nothing happens
    EXPECT_EQ(gTerrainnewProgram, own);

    // Freeing with the variant selected leaves the row's own name and deletes both.
    SelectBankVariant(BANK_VARIANT_TerrainnewUnshadowed, true);
    FreeAllShaders();
    EXPECT_EQ(gTerrainnewProgram, own);
    EXPECT_FALSE(glIsProgram(variant));
    EXPECT_EQ(BankVariantProgram(BANK_VARIANT_TerrainnewUnshadowed), 0u);
    SelectBankVariant(BANK_VARIANT_TerrainnewUnshadowed, true);  // freed: the old name stays
    EXPECT_EQ(gTerrainnewProgram, own);
    LoadAllShaders();  // TearDown frees again
}

// A variant that does not build is reported once, and its row's own build
// keeps drawing in its place.
TEST_F(BankLoad, AVariantThatDoesNotBuildLeavesTheRowsOwnBuild)
{
    ShaderFolderCopy copy;
    std::ifstream in(vektest::SourceDir() + "/shader/terrainnew.frag");
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t main = source.find("void main()");
    ASSERT_NE(main, std::string::npos);
    source.insert(main, "#ifdef NO_SHADOWS\nfloat broken() { return undeclared; }\n#endif\n");
    copy.Write("terrainnew.frag", source);
    const std::string before = LogText();
    LoadAllShaders();
    const std::string added = LogText().substr(before.size());
    EXPECT_TRUE(Linked(gTerrainnewProgram));
    EXPECT_EQ(BankVariantProgram(BANK_VARIANT_TerrainnewUnshadowed), 0u);
    EXPECT_NE(added.find("shader log  [shader/terrainnew.frag]: "), std::string::npos) << added;
    EXPECT_NE(added.find("shader variant not built [Terrainnew Unshadowed: NO_SHADOWS]: the program's own build "
                         "serves"),
              std::string::npos)
        << added;
    const uint32_t own = gTerrainnewProgram;
    SelectBankVariant(BANK_VARIANT_TerrainnewUnshadowed, true);
    EXPECT_EQ(gTerrainnewProgram, own);
    EXPECT_GE(gTerrainnewLocShadowPower, 0);
}
