// Instanced batches and shadow-volume geometry on a real context.
#include <array>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "draw_fixture.h"
#include "vek_model_options.h"

using namespace drawtest;

namespace {

const Rgba kBlue = {0, 0, 255, 255};

GLuint Compile(GLenum type, const char* source) {
    const GLuint s = vektest::CompileShaderSource(type, source);
    EXPECT_NE(s, 0u);
    return s;
}

// Places each corner with the instance's matrix, read from four attributes.
GLuint InstanceProgram(GLuint firstAttribute) {
    const char* vs =
        "#version 120\n"
        "attribute vec4 column0; attribute vec4 column1; attribute vec4 column2; attribute vec4 column3;\n"
        "void main() {\n"
        "  mat4 instance = mat4(column0, column1, column2, column3);\n"
        "  gl_Position = gl_ModelViewProjectionMatrix * (instance * gl_Vertex);\n"
        "}\n";
    const char* fs = "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }\n";
    GLuint p = glCreateProgram();
    glAttachShader(p, Compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, Compile(GL_FRAGMENT_SHADER, fs));
    const char* names[4] = {"column0", "column1", "column2", "column3"};
    for (GLuint c = 0; c < 4; c++) glBindAttribLocation(p, firstAttribute + c, names[c]);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    return p;
}

}  // namespace

TEST_F(DrawTest, InstancedBatchDrawsEveryInstanceInOneCall) {
    VEK_Ms3d_model m;
    BuildSquare(&m, -0.1f, -0.1f, 0.1f, 0.1f);
    VEK_AllocInstanceMatrices(&m, 8);
    EXPECT_EQ(VEK_GetInstanceCapacity(&m), 8u);
    VEK_SetInstanceCount(&m, 8);  // the capacity itself leaves the count
    EXPECT_EQ(VEK_GetInstanceCount(&m), 8u);
    VEK_SetInstanceCount(&m, 3);
    EXPECT_EQ(VEK_GetInstanceCount(&m), 3u);
    VEK_SetInstanceCount(&m, 8);
    EXPECT_EQ(VEK_GetInstanceCount(&m), 3u);

    const float xs[3] = {-0.6f, 0.0f, 0.6f};
    for (uint32_t i = 0; i < 3; i++) {
        VEK_Matrix t = VEK_SetMatrixIdentity();
        VEK_MatrixColumn(&t, 3)[0] = xs[i];
        VEK_SetInstanceMatrix(&m, i, VEK_MatrixColumn(&t, 0));
    }
    EXPECT_EQ(VEK_MatrixColumn(&m.instanceMatrices[2], 3)[0], 0.6f);
    VEK_CreateInstanceBuffer(&m);
    ASSERT_NE(m.instanceBuffer, 0u);
    const GLuint attribute = 4;
    VEK_CreateModelVaosWithAttributes(&m, 1, attribute, 0);
    const GLuint program = InstanceProgram(attribute);

    Clear();
    glUseProgram(program);
    VEK_DrawModelGroupInstanced(&m, 0);
    glUseProgram(0);
    const Rgba yellow = {255, 255, 0, 255};
    for (float x : xs) EXPECT_TRUE(Near(Pixel((int)((x + 1) * 32), 32), yellow)) << x;
    EXPECT_TRUE(Near(Pixel(16 + 4, 32), kBlue));
    EXPECT_EQ(m.busy.load(), 0);

    // Moving one instance and updating the buffer moves it on screen.
    VEK_Matrix up = VEK_SetMatrixIdentity();
    VEK_MatrixColumn(&up, 3)[1] = 0.6f;
    VEK_SetInstanceMatrix(&m, 1, VEK_MatrixColumn(&up, 0));
    VEK_UpdateInstanceBuffer(&m);
    Clear();
    glUseProgram(program);
    VEK_DrawModelTexturedInstanced(&m);
    glUseProgram(0);
    EXPECT_TRUE(Near(Pixel(32, 32), kBlue));
    EXPECT_TRUE(Near(Pixel(32, (int)(1.6f * 32)), yellow));
    SavePng("model_instanced");
    glDeleteProgram(program);

    // A model that is not ready draws nothing and leaves its busy byte clear.
    VEK_Ms3d_model notReady;
    BuildSquare(&notReady);
    VEK_AllocInstanceMatrices(&notReady, 1);
    notReady.geometryState = 1;
    VEK_DrawModelGroupInstanced(&notReady, 0);
    EXPECT_EQ(notReady.busy.load(), 0);
    notReady.geometryState = 2;

    // No buffer without instances or without the GPU path; the release deletes it.
    VEK_Ms3d_model none;
    BuildSquare(&none);
    VEK_CreateInstanceBuffer(&none);
    EXPECT_EQ(none.instanceBuffer, 0u);
    const GLuint buffer = m.instanceBuffer;
    VEK_DeleteModelDrawData(&m);
    EXPECT_EQ(m.instanceBuffer, 0u);
    EXPECT_FALSE(glIsBuffer(buffer));
    VEK_FreeInstanceMatrices(&m);
    EXPECT_EQ(VEK_GetInstanceCapacity(&m), 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(DrawTest, CountRaisedAfterTheBufferIsMadeDrawsOnlyMatricesItHolds) {
    // The buffer is made while the count is lowered to 2, then the count goes
    // back up to 5: every instance drawn must come from a matrix in the buffer.
    VEK_Ms3d_model m;
    BuildSquare(&m, -0.1f, -0.1f, 0.1f, 0.1f);
    VEK_AllocInstanceMatrices(&m, 8);
    const float xs[5] = {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f};
    for (uint32_t i = 0; i < 8; i++) {
        VEK_Matrix t = VEK_SetMatrixIdentity();
        VEK_MatrixColumn(&t, 3)[0] = i < 5 ? xs[i] : 5.0f;  // the rest off screen
        VEK_SetInstanceMatrix(&m, i, VEK_MatrixColumn(&t, 0));
    }
    VEK_SetInstanceCount(&m, 2);
    VEK_CreateInstanceBuffer(&m);
    const GLuint attribute = 4;
    VEK_CreateModelVaosWithAttributes(&m, 1, attribute, 0);
    const GLuint program = InstanceProgram(attribute);
    const Rgba yellow = {255, 255, 0, 255};
    auto drawsAt = [&](VEK_Ms3d_model* model, const char* what) {
        SCOPED_TRACE(what);
        Clear();
        glUseProgram(program);
        VEK_DrawModelTexturedInstanced(model);
        glUseProgram(0);
        for (float x : xs) EXPECT_TRUE(Near(Pixel((int)((x + 1) * 32), 32), yellow)) << x;
        EXPECT_TRUE(Near(Pixel((int)(1.2f * 32), 32), kBlue));  // between two instances
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    };
    VEK_SetInstanceCount(&m, 5);
    drawsAt(&m, "raised without an update");
    VEK_UpdateInstanceBuffer(&m);
    drawsAt(&m, "raised and updated");
    SavePng("model_instanced_raised");

    // A clone makes its own buffer while its count is low and raises it the same way.
    VEK_SetInstanceCount(&m, 2);
    VEK_Ms3d_model clone;
    ASSERT_TRUE(VEK_CloneModel(&clone, &m));
    ASSERT_NE(clone.instanceBuffer, 0u);
    VEK_CreateModelVaosWithAttributes(&clone, 1, attribute, 0);
    VEK_SetInstanceCount(&clone, 5);
    drawsAt(&clone, "clone raised");
    glDeleteProgram(program);
}

namespace {

// A closed tetrahedron and an open fan, built so that silhouettes can be
// computed: shared corners have equal positions.
void BuildMesh(VEK_Ms3d_model* m, const std::vector<std::array<float, 3>>& points,
               const std::vector<std::array<uint32_t, 3>>& faces) {
    VEK_AllocateModel(m, (uint32_t)points.size(), (uint32_t)faces.size(), 1, 1, 0);
    for (size_t i = 0; i < points.size(); i++) std::memcpy(m->vertices[i].position, points[i].data(), 12);
    std::vector<uint32_t> list;
    for (size_t t = 0; t < faces.size(); t++) {
        for (int c = 0; c < 3; c++) m->triangles[t].vertexIndices[c] = faces[t][c];
        list.push_back((uint32_t)t);
    }
    VEK_SetGroupTriangles(m, 0, "mesh", list.data(), (uint32_t)list.size(), 0);
    VEK_FinishModel(m);
    Upload(m);
}

std::vector<float> ReadFloats(GLuint buffer, size_t count) {
    std::vector<float> out(count);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)(count * 4), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

// The undirected edges (as position pairs) of the extruded quads.
std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> EdgesOf(const std::vector<float>& v) {
    std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> edges;
    for (size_t q = 0; q + 16 <= v.size(); q += 16) {
        std::array<float, 3> a = {v[q], v[q + 1], v[q + 2]}, b = {v[q + 4], v[q + 5], v[q + 6]};
        EXPECT_EQ(v[q + 3], 1.0f);
        EXPECT_EQ(v[q + 11], 0.0f);  // extruded to infinity
        edges.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    }
    return edges;
}

}  // namespace

TEST_F(DrawTest, ShadowVolumeEdgesOfClosedAndOpenMeshes) {
    VEK_SetSilhouetteData(1);
    VEK_SetSilhouetteBuffers(1);
    // Closed: a tetrahedron with outward (counter-clockwise) faces.
    VEK_Ms3d_model closed;
    BuildMesh(&closed, {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}},
              {{{0, 2, 1}}, {{0, 1, 3}}, {{0, 3, 2}}, {{1, 2, 3}}});
    VEK_BuildSilhouettes(&closed);
    VEK_MakeSilhouetteBuffers(&closed);
    for (const auto& t : {0, 1, 2, 3})
        for (int e = 0; e < 3; e++) ASSERT_NE(closed.triangles[t].neighbours[e], -1);
    // A light far out along +x+y+z lights only the slanted face: its three
    // edges, each once, are the silhouette.
    const float light[4] = {10, 10, 10, 1};
    VEK_SetShadowLightPosition(&closed, light);
    VEK_BuildShadowVolume(&closed);
    int lit = 0;
    for (uint32_t t = 0; t < 4; t++) lit += closed.triangles[t].facesLight;
    EXPECT_EQ(lit, 1);
    ASSERT_EQ(closed.shadowEdgeVertexCount, 12u);
    EXPECT_EQ(closed.shadowCapVertexCount, 12u);
    auto edges = EdgesOf(ReadFloats(closed.shadowEdgeBuffer, 48));
    EXPECT_EQ(edges.size(), 3u);
    EXPECT_TRUE(edges.count({{0, 0, 1}, {0, 1, 0}}));
    EXPECT_TRUE(edges.count({{0, 0, 1}, {1, 0, 0}}));
    EXPECT_TRUE(edges.count({{0, 1, 0}, {1, 0, 0}}));

    // Open: many separate lit triangles, each with three open edges: 12
    // edge vertices per triangle, more than eight per triangle of room.
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<uint32_t, 3>> faces;
    for (uint32_t i = 0; i < 50; i++) {
        const float x = (float)i * 3;
        points.push_back({{x, 0, 0}});
        points.push_back({{x + 1, 0, 0}});
        points.push_back({{x, 1, 0}});
        faces.push_back({{i * 3, i * 3 + 1, i * 3 + 2}});
    }
    VEK_Ms3d_model open;
    BuildMesh(&open, points, faces);
    VEK_BuildSilhouettes(&open);
    VEK_MakeSilhouetteBuffers(&open);
    const float above[4] = {0, 0, 5, 1};
    VEK_SetShadowLightPosition(&open, above);
    VEK_BuildShadowVolume(&open);
    EXPECT_EQ(open.shadowEdgeVertexCount, 50u * 12u);
    EXPECT_EQ(EdgesOf(ReadFloats(open.shadowEdgeBuffer, 50 * 48)).size(), 150u);
    // Lit from behind nothing faces the light: no edges, caps pushed away.
    const float below[4] = {0, 0, -5, 1};
    VEK_SetShadowLightPosition(&open, below);
    VEK_BuildShadowVolume(&open);
    EXPECT_EQ(open.shadowEdgeVertexCount, 0u);
    EXPECT_EQ(ReadFloats(open.shadowCapBuffer, 4)[3], 0.0f);
    // A light in the triangle's own plane does not face it.
    const float inPlane[4] = {0.2f, 0.2f, 0, 1};
    VEK_ComputeTrianglesFacingLight(&open, inPlane);
    EXPECT_EQ(open.triangles[0].facesLight, 0);

    // Without shadow buffers only the facing flags change.
    VEK_SetSilhouetteBuffers(0);
    VEK_SetShadowLightPosition(&open, above);
    VEK_BuildShadowVolume(&open);
    EXPECT_EQ(open.shadowEdgeVertexCount, 0u);
    EXPECT_EQ(open.triangles[0].facesLight, 1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// More silhouette corners than 16-bit indices reach: the mesh is still drawn whole.
TEST_F(DrawTest, SilhouetteMeshBeyondSixteenBitIndicesIsDrawn) {
    VEK_SetSilhouetteData(1);
    VEK_SetSilhouetteBuffers(1);
    const uint32_t records = 22000;  // 66000 corners
    VEK_Ms3d_model m;
    std::vector<std::array<float, 3>> points = {{{-1, -1, 0}}, {{1, -1, 0}}, {{1, 1, 0}}};
    BuildMesh(&m, points, {{{0, 1, 2}}});
    // Records the cache would give a large model: all tiny but the last.
    delete[] m.silhouettes;
    m.silhouettes = new VEK_SilhouetteRecord[records]();
    m.silhouetteCount = records;
    for (uint32_t r = 0; r + 1 < records; r++) m.silhouettes[r].vertexIndices[0] = m.silhouettes[r].vertexIndices[1] =
        m.silhouettes[r].vertexIndices[2] = 0;
    VEK_SilhouetteRecord& last = m.silhouettes[records - 1];
    last.vertexIndices[0] = 2;
    last.vertexIndices[1] = 1;
    last.vertexIndices[2] = 0;
    VEK_MakeSilhouetteBuffers(&m);
    EXPECT_EQ(m.silhouetteIndexBuffer, 0u);
    EXPECT_NE(m.silhouettePositionBuffer, 0u);
    Clear();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    VEK_DrawSilhouetteMesh(&m);
    EXPECT_TRUE(Near(Pixel(48, 16), {255, 255, 255, 255}));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
