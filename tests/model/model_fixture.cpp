/*
 * Builders of small in-memory models, and an SDL window with a GL context, for the model tests.
 * Every builder keeps the same order: VEK_AllocateModel sizes the arrays, the arrays are filled
 * directly or through the VEK setters, and VEK_FinishModel runs last. SampleBytes saves the sample
 * model to a temporary MilkShape file and reads the file back as bytes. GlContext sets everything
 * up in its constructor, and ok() stays false if any step fails or the GL buffer entry points are
 * missing. The destructor releases the context and window it made.
 */
#include "model_fixture.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "test_util.h"

namespace modeltest {

void BuildSample(VEK_Ms3d_model* m) {
    // The counts are 5 vertices, 3 triangles, 2 groups, 2 materials and 3 joints, in the order
    // every VEK_AllocateModel call in these tests uses.
    VEK_AllocateModel(m, 5, 3, 2, 2, 3);
    const float pos[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 1}};
    for (int i = 0; i < 5; i++) {
        std::memcpy(m->vertices[i].position, pos[i], sizeof(pos[i]));
        // The per-vertex fields vary with i, so a writer or reader that swapped or dropped
        // vertices would show up. Vertex 4, for example, has flags 4, bone 1, reference count 5,
        // weight 40 and extra data 1004.
        m->vertices[i].flags = (uint8_t)i;
        m->vertices[i].boneIndex = (int8_t)(i % 3);
        m->vertices[i].referenceCount = (uint8_t)(i + 1);
        m->vertices[i].extraBones[0] = 1;
        m->vertices[i].extraWeights[0] = (uint8_t)(10 * i);
        m->vertices[i].extraData = 1000u + i;
    }
    // Triangles 0 and 1 share vertices 0 and 2 to form the unit quad; triangle 2 joins edge 3-2 to
    // vertex 4.
    const uint32_t tris[3][3] = {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}};
    for (int t = 0; t < 3; t++) {
        VEK_ModelTriangle& tri = m->triangles[t];
        tri.flags = (uint16_t)(t + 7);
        for (int c = 0; c < 3; c++) {
            tri.vertexIndices[c] = tris[t][c];
            tri.normals[c][2] = 1.0f;
            // The texture coordinates are the corner's x and y, so vertex 2 at (1,1,0) gets s = 1
            // and t = 1.
            tri.s[c] = pos[tris[t][c]][0];
            tri.t[c] = pos[tris[t][c]][1];
        }
        tri.smoothingGroup = (uint8_t)(t + 1);
    }
    // Group 0 takes triangles 0 and 1; group 1 takes triangle 2.
    const uint32_t g0[] = {0, 1}, g1[] = {2};
    VEK_SetGroupTriangles(m, 0, "body", g0, 2, 0);
    VEK_SetGroupTriangles(m, 1, "glass", g1, 1, 1);
    m->groups[1].flags = 3;
    // The two comments carry a #-token at the start of the text and at its end, so the parsers see
    // both placements.
    VEK_SetGroupComment(m, 0, "#cf paint");
    VEK_SetGroupComment(m, 1, "hide #ns");

    VEK_SetMaterialName(m, 0, "metal");
    VEK_SetMaterialName(m, 1, "glass");
    for (int i = 0; i < 2; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        for (int k = 0; k < 3; k++) {
            mat.ambient[k] = 0.1f * (k + 1);
            mat.diffuse[k] = 0.2f * (k + 1);
            mat.specular[k] = 0.3f;
            mat.emissive[k] = 0.05f;
        }
        mat.shininess = 12.0f + i;
    }
    // Only material 1 is given a transparency and envMapMode 1; material 0 keeps whatever the
    // allocation left.
    m->materials[1].transparency = 0.5f;
    m->materials[1].envMapMode = 1;
    VEK_SetMaterialTextureName(m, 0, 0, "metal.dds");
    VEK_SetMaterialTextureName(m, 0, 1, "metal_alpha.dds");
    VEK_SetMaterialComment(m, 1, "#mask #Blend_sFactor GL_ONE");

    VEK_SetJointNames(m, 0, "root", "");
    VEK_SetJointNames(m, 1, "arm", "root");
    VEK_SetJointNames(m, 2, "tip", "arm");
    // Joint 1 sits at (1,0,0) and joint 2 at (0,1,0); joint 0 stays at the origin with no
    // rotation.
    const float rot[3][3] = {{0, 0, 0}, {0, 0, 0.5f}, {0.25f, 0, 0}};
    const float at[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int j = 0; j < 3; j++) {
        std::memcpy(m->joints[j].rotation, rot[j], sizeof(rot[j]));
        std::memcpy(m->joints[j].position, at[j], sizeof(at[j]));
        m->joints[j].flags = (uint8_t)(j + 8);
        m->joints[j].color[0] = 0.1f * j;
    }
    // Joint 1's rotation goes from 0 to 1 about z and back over frames 0, 10 and 20; its position
    // reaches (0,2,0) at frame 10.
    const VEK_JointKey rk[] = {{0, {0, 0, 0}}, {10, {0, 0, 1.0f}}, {20, {0, 0, 0}}};
    const VEK_JointKey pk[] = {{0, {0, 0, 0}}, {10, {0, 2, 0}}};
    // Only joint 1 gets keys; joints 0 and 2 have none.
    VEK_SetJointKeys(m, 1, rk, 3, pk, 2);
    VEK_SetJointComment(m, 2, "#smoke here");
    VEK_SetModelComment(m, "sample model");
    m->fps = 24.0f;
    m->totalFrames = 20;
    m->jointSize = 2.0f;
    m->transparencyMode = 1;
    m->alphaRef = 0.4f;
    // Runs last, once every name, parent, key and material is set.
    VEK_FinishModel(m);
}

std::vector<uint8_t> SampleBytes() {
    vektest::TempDir dir;
    VEK_Ms3d_model m;
    BuildSample(&m);
    std::string path = dir.file("sample.ms3d");
    // A failed save returns an empty vector for the caller to test.
    if (!VEK_SaveMs3dFile(&m, path.c_str())) return {};
    return vektest::ReadBytes(path);
}

void BuildTriangles(VEK_Ms3d_model* m, const std::vector<float>& corners, int groups) {
    // Nine floats make one triangle; a remainder short of nine is dropped by the integer division,
    // so 20 floats give 2 triangles.
    const uint32_t n = (uint32_t)(corners.size() / 9);
    VEK_AllocateModel(m, n * 3, n, (uint16_t)groups, 1, 0);
    // Nothing is shared: vertex i takes floats 3i to 3i+2, and triangle t uses vertices 3t, 3t+1
    // and 3t+2.
    for (uint32_t i = 0; i < n * 3; i++) std::memcpy(m->vertices[i].position, &corners[i * 3], 12);
    for (uint32_t t = 0; t < n; t++)
        for (int c = 0; c < 3; c++) m->triangles[t].vertexIndices[c] = t * 3 + c;
    // Triangles spread over the groups in order.
    uint32_t first = 0;
    for (int g = 0; g < groups; g++) {
        // Each group gets n/groups triangles, and the first n%groups groups get one more. For
        // example, 5 triangles over 2 groups give triangles 0 to 2, then 3 and 4.
        uint32_t count = n / groups + (g < (int)(n % groups) ? 1 : 0);
        std::vector<uint32_t> list;
        for (uint32_t k = 0; k < count; k++) list.push_back(first + k);
        VEK_SetGroupTriangles(m, g, ("g" + std::to_string(g)).c_str(), list.data(), count, 0);
        first += count;
    }
    VEK_SetMaterialName(m, 0, "plain");
    VEK_FinishModel(m);
}

GlContext::GlContext() {
    // Each failing step returns with ok_ still false; the destructor frees whatever was already
    // made.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* w = SDL_CreateWindow("model test", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return;
    window_ = w;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return;
    context_ = c;
    glewExperimental = GL_TRUE;
    // glewInit may report an error on GLX-less queries; the entry points still load.
    glewInit();
    // The context counts as usable only when GLEW resolved both the buffer and the vertex-array
    // entry points.
    ok_ = glGenBuffers != nullptr && glGenVertexArrays != nullptr;
}

GlContext::~GlContext() {
    // The context is deleted before the window it was made on.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    // The video subsystem stays up: quitting it unloads the GL driver, and the
    // leak report could then no longer tell the driver's allocations apart.
}

}  // namespace modeltest
