/*
 * Builds small test models and a shared offscreen GL fixture for island rendering tests.
 * MakeTileModel and MakeGridModel fill an engine model with vertices, triangles and groups, then
 * SaveAndLoad names material 0, writes the file and reloads it with vertex buffers on, checking
 * the triangle count. The suite set-up fills a scratch run folder with generated surfaces and
 * copied shaders, moves into it, opens the window, texture cache and shaders, and builds a 64 x 64
 * framebuffer. Suite tear-down undoes this and returns to the old working directory. BeginView
 * draws into that framebuffer, and Pixel, Depth and SavePng read it back.
 */
#include "island_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "contentgen.h"
#include "image_writers.h"
#include "day_lighting.h"
#include "log.h"
#include "shader_bank.h"
#include "vek_image.h"
#include "vek_model.h"
#include "vek_model_options.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

namespace islandtest {

namespace {

// The model through the engine's writer and back with buffers.
bool SaveAndLoad(VEK_Ms3d_model* m, const std::string& path, const char* texture, uint32_t triangles,
                 VEK_Ms3d_model* out) {
    // Material 0 always gets this name and texture, whichever materials the groups point at.
    VEK_SetMaterialName(m, 0, "tile");
    m->materials[0].transparency = 1.0f;
    VEK_SetMaterialTextureName(m, 0, 0, texture);
    VEK_FinishModel(m);
    const bool saved = VEK_SaveMs3dFile(m, path.c_str());
    // The source model is freed before the save result is checked, so callers must not free it
    // again, whether or not the save succeeded.
    VEK_FreeModel(m);
    if (!saved) return false;
    // useVbo is a global option, so it is saved and restored around the reload to leave other
    // loads unchanged.
    const uint8_t vbo = VEK_MODEL_OPTIONS.useVbo;
    VEK_MODEL_OPTIONS.useVbo = 1;
    // A reload with a different triangle count also counts as failure; three tiles must come back
    // as 6 triangles.
    const bool loaded = VEK_LoadModel(out, path.c_str(), 0) != 0 && VEK_GetTriangleCount(out) == triangles;
    VEK_MODEL_OPTIONS.useVbo = vbo;
    return loaded;
}

}  // namespace

bool MakeTileModel(const std::string& path, const std::vector<FlatTile>& tiles, const char* texture,
                   VEK_Ms3d_model* out) {
    VEK_Ms3d_model m;
    const uint32_t n = (uint32_t)tiles.size();
    // Each tile takes 4 vertices, 2 triangles and its own group.
    VEK_AllocateModel(&m, 4 * n, 2 * n, (uint16_t)n, 1, 0);
    for (uint32_t g = 0; g < n; ++g) {
        const FlatTile& t = tiles[g];
        // Corners scaled by half around the centre: cx 0, half 10 spans x from -10 to 10.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            float* p = m.vertices[4 * g + k].position;
            p[0] = t.cx + corners[k][0] * t.half, p[1] = t.y, p[2] = t.cz + corners[k][1] * t.half;
        }
        // Both triangles share corners 0 and 2, splitting the square along that diagonal.
        const uint32_t quads[2][3] = {{0, 2, 1}, {0, 3, 2}};
        for (int q = 0; q < 2; ++q) {
            VEK_ModelTriangle& tri = m.triangles[2 * g + q];
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = quads[q][c];
                tri.vertexIndices[c] = 4 * g + v;
                tri.normals[c][0] = 0, tri.normals[c][1] = 1, tri.normals[c][2] = 0;
                // Maps a corner's -1..1 onto 0..1, so corner (1, -1) gets s 1, t 0.
                tri.s[c] = corners[v][0] * 0.5f + 0.5f;
                tri.t[c] = corners[v][1] * 0.5f + 0.5f;
            }
            tri.smoothingGroup = 1;
        }
        // Tile g owns triangles 2g and 2g+1.
        const uint32_t list[2] = {2 * g, 2 * g + 1};
        VEK_SetGroupTriangles(&m, (int32_t)g, ("tile" + std::to_string(g)).c_str(), list, 2, t.material);
    }
    return SaveAndLoad(&m, path, texture, 2 * n, out);
}

bool MakeGridModel(const std::string& path, int n, float x0, float z0, float cell, float (*height)(float x, float z),
                   const char* texture, VEK_Ms3d_model* out) {
    VEK_Ms3d_model m;
    // n cells per side need n+1 points per side; n 2 gives 9 vertices and 8 triangles.
    const int side = n + 1;
    VEK_AllocateModel(&m, (uint32_t)(side * side), (uint32_t)(2 * n * n), 1, 1, 0);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            // Vertex index is i*side+j, with i stepping along x and j along z.
            float* p = m.vertices[i * side + j].position;
            p[0] = x0 + cell * (float)i, p[2] = z0 + cell * (float)j, p[1] = height(p[0], p[2]);
        }
    std::vector<uint32_t> list;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // b is the point one step further in i; each cell is split along the a to b+1
            // diagonal.
            const uint32_t a = (uint32_t)(i * side + j), b = a + (uint32_t)side, quads[2][3] = {{a, b + 1, b}, {a, a + 1, b + 1}};
            for (const auto& q : quads) {
                // The triangle index is the list length, so triangles fill 0..2n²-1 in the order
                // written.
                const uint32_t t = (uint32_t)list.size();
                VEK_ModelTriangle& tri = m.triangles[t];
                for (int c = 0; c < 3; ++c) {
                    tri.vertexIndices[c] = q[c];
                    tri.normals[c][0] = 0, tri.normals[c][1] = 1, tri.normals[c][2] = 0;
                    // Division and remainder recover i and j, so s = i/n and t = j/n; with n 2,
                    // vertex 5 is i 1, j 2, giving s 0.5, t 1.
                    tri.s[c] = (float)(q[c] / side) / (float)n;
                    tri.t[c] = (float)(q[c] % side) / (float)n;
                }
                tri.smoothingGroup = 1;
                list.push_back(t);
            }
        }
    VEK_SetGroupTriangles(&m, 0, "ground", list.data(), (uint32_t)list.size(), 0);
    return SaveAndLoad(&m, path, texture, (uint32_t)list.size(), out);
}

std::unique_ptr<vektest::TempDir> IslandGlTest::sRunDir;
std::unique_ptr<vektest::GlTestWindow> IslandGlTest::sWindow;
std::string IslandGlTest::sOldDir;
GLuint IslandGlTest::sFbo, IslandGlTest::sColor, IslandGlTest::sDepth;

void IslandGlTest::SetUpTestSuite() {
    sRunDir.reset(new vektest::TempDir());
    const std::string root = sRunDir->path();
    ASSERT_TRUE(contentgen::RunSteps(root, {"surfaces", "atmosphere"}));  // the latter writes the cloud shadows
    std::error_code ec;
    // The run folder becomes the working directory below, so the shaders are copied into it next
    // to the generated content.
    std::filesystem::copy(std::string(VEK_SOURCE_DIR) + "/shader", root + "/shader", ec);
    ASSERT_FALSE(ec) << ec.message();
    vektest::MakeDirs(root + "/user/RFL");
    gUserFolder = root + "/user";
    char cwd[4096];
    // Kept so tear-down can return here and SavePng can write outside the scratch folder.
    sOldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    ASSERT_EQ(chdir(root.c_str()), 0);
    // The window's GL context must exist before the texture cache, shaders and GL objects below
    // are created.
    sWindow.reset(new vektest::GlTestWindow(kSize, kSize));
    ASSERT_TRUE(sWindow->ok() && sWindow->glewReady());
    VEK_SetImageInvertAlpha(true);  // as start-up sets it
    VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
    ASSERT_TRUE(VEK_CreateTextureCache());
    LoadAllShaders();
    glGenFramebuffers(1, &sFbo);
    glGenTextures(1, &sColor);
    glBindTexture(GL_TEXTURE_2D, sColor);
    // Null data only allocates storage; the nearest min filter keeps the texture complete without
    // mipmaps.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &sDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, sFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sDepth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void IslandGlTest::TearDownTestSuite() {
    // GL objects are deleted only when the window opened, since without a context these calls
    // cannot run.
    if (sWindow && sWindow->ok()) {
        glDeleteFramebuffers(1, &sFbo);
        glDeleteTextures(1, &sColor);
        glDeleteRenderbuffers(1, &sDepth);
        FreeAllShaders();
        VEK_DestroyTextureCache();
    }
    sWindow.reset();
    // Leaves the run folder before it is deleted on the next line.
    EXPECT_EQ(chdir(sOldDir.c_str()), 0);
    sRunDir.reset();
}

void IslandGlTest::SetUp() {
    ASSERT_TRUE(sWindow && sWindow->ok() && sWindow->glewReady());
    gDarkness = 0.0f;  // midday, whatever an earlier test set
    // These globals carry over between tests, so each test starts paused off at normal frame
    // speed.
    gPaused = 0;
    gFrameFactor = 1.0f;
}

void IslandGlTest::TearDown() {
    // Restores default bindings so the next test and suite tear-down start from the window
    // framebuffer.
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void IslandGlTest::BeginView(float r, float g, float b, float eyeX, float eyeY, float eyeZ, float yaw, float pitch) {
    glBindFramebuffer(GL_FRAMEBUFFER, sFbo);
    glViewport(0, 0, kSize, kSize);
    glClearColor(r, g, b, 1);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Half-extent t at near distance 1 gives a 60-degree field on both axes, matching the square
    // target.
    const double n = 1.0, f = 20000.0, t = n * 0.57735;  // tan(30 degrees)
    glFrustum(-t, t, -t, t, n, f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The translation is applied to vertices first, then yaw, then pitch, so pitch tilts the
    // already-turned view.
    glRotatef(pitch, 1, 0, 0);
    glRotatef(yaw, 0, 1, 0);
    glTranslatef(-eyeX, -eyeY, -eyeZ);
    glColor4f(1, 1, 1, 1);
}

std::array<uint8_t, 4> IslandGlTest::Pixel(int x, int y) const {
    std::array<uint8_t, 4> p{};
    // Reads the currently bound framebuffer, with y counted from the bottom row.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

float IslandGlTest::Depth(int x, int y) const {
    float d = 0;
    // Window depth runs from 0 to 1, and 1 is the cleared value where nothing was drawn.
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

void IslandGlTest::SavePng(const std::string& name) const {
    std::vector<uint8_t> px(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<uint8_t> flipped(px.size());
    // GL returns rows bottom first while the image is written top first, so output row y takes
    // read row kSize-1-y.
    for (int y = 0; y < kSize; ++y)
        std::copy(px.begin() + (kSize - 1 - y) * kSize * 4, px.begin() + (kSize - y) * kSize * 4,
                  flipped.begin() + y * kSize * 4);
    contentgen::WritePng(sOldDir + "/" + name, flipped.data(), kSize, kSize, false);
}

}  // namespace islandtest
