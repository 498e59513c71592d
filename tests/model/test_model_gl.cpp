// The GPU path: buffers and vertex arrays made at load, skinning written into
// them, silhouette buffers, and their release. Runs on a real context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model_fixture.h"
#include "test_util.h"
#include "vek_model.h"

namespace {

std::vector<float> ReadBuffer(GLuint buffer, size_t floats) {
    std::vector<float> out(floats);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)(floats * 4), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

class ModelGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << "no GL context";
        VEK_InitModelSettings(1);
        VEK_SetLodLoading(0);
        VEK_Ms3d_model m;
        modeltest::BuildSample(&m);
        ASSERT_TRUE(VEK_SaveMs3dFile(&m, dir.file("s.ms3d").c_str()));
    }
    void TearDown() override { VEK_InitModelSettings(0); }
    modeltest::GlContext gl;
    vektest::TempDir dir;
};

}  // namespace

TEST_F(ModelGl, LoadBuildsBuffersAndSkinningWritesThem) {
    VEK_Ms3d_model m;
    VEK_LoadModel(&m, dir.file("s.ms3d").c_str(), 0);
    ASSERT_EQ(m.useVbo, 1);
    ASSERT_EQ(m.geometryState, 2);  // ready: useVbo + 1
    const VEK_ModelGroup& g = m.groups[0];
    EXPECT_NE(g.vao, 0u);
    EXPECT_NE(g.positionBuffer, 0u);
    EXPECT_NE(g.indexBuffer, 0u);
    EXPECT_EQ(g.positions, nullptr);  // the CPU copies go after upload
    std::vector<float> rest = ReadBuffer(g.positionBuffer, g.cornerCount * 3);
    EXPECT_EQ(rest[0], 1.0f);  // corner 0 = vertex 2 at (1, 1, 0)
    EXPECT_EQ(rest[1], 1.0f);

    VEK_SetAnimationFrame(&m, 10.0f);
    VEK_UpdateSkinnedVertices(&m);
    std::vector<float> posed = ReadBuffer(g.positionBuffer, g.cornerCount * 3);
    EXPECT_NEAR(posed[3], 1 - 2 * std::sin(0.5f), 1e-5);  // vertex 1 follows the arm
    EXPECT_NEAR(posed[4], 2 * std::cos(0.5f), 1e-5);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // A second upload after success does nothing.
    const GLuint before = g.positionBuffer;
    VEK_CreateModelBuffers(&m);
    EXPECT_EQ(g.positionBuffer, before);

    VEK_DeleteModelDrawData(&m);
    EXPECT_EQ(g.vao, 0u);
    EXPECT_EQ(g.positionBuffer, 0u);
    EXPECT_EQ(g.indexBuffer, 0u);
    EXPECT_EQ(m.geometryState, 1);
    EXPECT_FALSE(glIsBuffer(before));
}

TEST_F(ModelGl, DeferredLoadMakesNoGlObjects) {
    VEK_Ms3d_model m;
    VEK_LoadModel(&m, dir.file("s.ms3d").c_str(), 1);
    EXPECT_EQ(m.useVbo, 1);
    EXPECT_EQ(m.geometryState, 1);  // not ready to draw on the GPU path
    EXPECT_EQ(m.groups[0].vao, 0u);
    EXPECT_EQ(m.groups[0].positionBuffer, 0u);
    EXPECT_NE(m.groups[0].positions, nullptr);
    VEK_SetAnimationFrame(&m, 10.0f);
    VEK_UpdateSkinnedVertices(&m);  // no buffers to write: nothing breaks
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    VEK_ReleaseModel(&m, 0);
    EXPECT_EQ(m.groups, nullptr);
}

TEST_F(ModelGl, EmptyGroupAndSilhouetteBuffers) {
    VEK_SetSilhouetteData(1);
    VEK_Ms3d_model m;
    modeltest::BuildTriangles(&m, {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 2, 1, 0}, 3);  // group 2 empty
    ASSERT_TRUE(VEK_SaveMs3dFile(&m, dir.file("pair.ms3d").c_str()));
    VEK_Ms3d_model r;
    VEK_LoadModel(&r, dir.file("pair.ms3d").c_str(), 0);
    ASSERT_EQ(r.geometryState, 2);
    EXPECT_EQ(r.groups[2].cornerCount, 0u);
    EXPECT_NE(r.groups[2].vao, 0u);
    EXPECT_EQ(r.silhouetteCount, 4u);
    ASSERT_NE(r.silhouettePositionBuffer, 0u);
    std::vector<float> corners = ReadBuffer(r.silhouettePositionBuffer, 4 * 9);
    EXPECT_EQ(corners[3], 1.0f);  // record 0, corner 1: vertex 1 at (1, 0, 0)
    EXPECT_NE(r.shadowEdgeBuffer, 0u);
    EXPECT_NE(r.silhouetteIndexBuffer, 0u);
    const GLuint positions = r.silhouettePositionBuffer;
    VEK_ReleaseModel(&r, 0);
    EXPECT_FALSE(glIsBuffer(positions));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ModelGl, ShadowVolumeImmediateModeCountsQuads) {
    VEK_SetSilhouetteData(1);
    VEK_ResetModelSettings();  // useVbo 0: immediate mode
    VEK_Ms3d_model m;
    modeltest::BuildTriangles(&m, {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 2, 1, 0});
    VEK_BuildSilhouettes(&m);
    m.triangles[0].facesLight = 1;  // triangle 1 faces away
    m.shadowLightPos[2] = 5;
    VEK_ResetTriangleCounter();
    VEK_DrawShadowVolume(&m, true);
    // Three edges of the lit triangle: none has a lit neighbour. Then 2 cap triangles.
    EXPECT_EQ(VEK_GetTriangleCounter(), 3u + 2u);
    // The counter keeps growing across draws until it is reset.
    VEK_DrawShadowVolume(&m, true);
    EXPECT_EQ(VEK_GetTriangleCounter(), 2u * (3u + 2u));
    VEK_ResetTriangleCounter();
    EXPECT_EQ(VEK_GetTriangleCounter(), 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
