/*
 * Test fixture for the drawing tests. SetUp puts the real GL window into a fixed state: a 64x64
 * viewport, no depth test, and lighting from one light that gives only white ambient. TearDown
 * deletes the textures recorded by MakeTexture and resets the model settings. Clear must run
 * before each drawing, since it also loads the orthographic projection and an identity modelview.
 * FillSquare writes one square into slot i of a model that is already allocated; BuildSquare and
 * BuildStrips allocate, fill, finish and then call Upload, which sets the model's upload fields
 * before preparing the draw.
 */
#include "draw_fixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "image_writers.h"
#include "vek_model_options.h"

namespace drawtest {

::testing::AssertionResult Near(const Rgba& got, const Rgba& want, int tolerance) {
    // Only the three colour channels are compared, so alpha never fails a test. A difference equal
    // to the tolerance still passes: got 130 against want 127 passes at tolerance 3, while 131
    // fails.
    for (int i = 0; i < 3; i++)
        if (std::abs((int)got[i] - (int)want[i]) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << (int)got[0] << ", " << (int)got[1] << ", "
                                                 << (int)got[2] << ") wanted (" << (int)want[0] << ", "
                                                 << (int)want[1] << ", " << (int)want[2] << ")";
    return ::testing::AssertionSuccess();
}

void DrawTest::SetUp() {
    // A fatal assertion in SetUp makes gtest skip the test body, so no test draws without a usable
    // window.
    ASSERT_TRUE(window.ok() && window.glewReady()) << "no GL window";
    VEK_InitModelSettings(1);
    VEK_SetLodLoading(0);
    glViewport(0, 0, kSize, kSize);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glFrontFace(GL_CCW);
    // This only chooses which faces get culled; culling itself happens only while GL_CULL_FACE is
    // enabled, and SetUp does not enable it.
    glCullFace(GL_FRONT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    // Light 0 gives white ambient and no diffuse or specular light, and the global ambient is
    // black. A lit pixel is then the material's ambient times the texel under GL_MODULATE; for
    // example, ambient 0.5 over a white texel gives about 128.
    glLightfv(GL_LIGHT0, GL_AMBIENT, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    // This only picks the blend factors; GL_BLEND is left as it was.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void DrawTest::TearDown() {
    // Deletes every texture MakeTexture recorded during the test, in one call; an empty list is
    // skipped.
    if (!textures.empty()) glDeleteTextures((GLsizei)textures.size(), textures.data());
    VEK_InitModelSettings(0);
}

void DrawTest::Clear(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    // Depth and stencil are cleared too, so nothing from an earlier draw in the same test carries
    // over.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // x and y from -1 to 1 fill the 64-pixel viewport, so one pixel is 2/64 = 0.03125 units wide.
    // z from -10 to 10 keeps squares at small depths between the near and far planes.
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

GLuint DrawTest::MakeTexture(int w, int h, const std::vector<uint8_t>& rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Nearest filtering and edge clamping make each texel cover an exact block of the square.
    // Neighbouring texels are never mixed, and nothing wraps in from the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are read with no padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // rgba must hold w*h*4 bytes, with the first row being the bottom one.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Recorded so that TearDown deletes it.
    textures.push_back(t);
    return t;
}

void DrawTest::SavePng(const char* name) const {
    std::vector<uint8_t> rgba((size_t)kSize * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // glReadPixels returns rows starting from the bottom of the window.
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> top(rgba.size());
    // Flips the rows so the PNG starts with the window's top row: output row y copies window row
    // kSize-1-y, so row 0 takes row 63.
    for (int y = 0; y < kSize; y++)
        std::memcpy(&top[(size_t)y * kSize * 4], &rgba[(size_t)(kSize - 1 - y) * kSize * 4], (size_t)kSize * 4);
    // Every alpha byte is forced to 255 so the saved image is opaque, whatever alpha the
    // framebuffer kept.
    for (size_t i = 3; i < top.size(); i += 4) top[i] = 255;
    contentgen::WritePng(std::string(name) + ".png", top.data(), kSize, kSize, false);
}

// Fills corner c of a triangle with vertex index v and a +z normal. Its s and t map the square's
// span to 0..1: on a square from x0 = -1 to x1 = 1, a corner at x = 1 gets s = (1+1)/2 = 1.
static void Corner(VEK_ModelTriangle& t, int c, uint32_t v, const float* p, float x0, float y0, float x1, float y1) {
    t.vertexIndices[c] = v;
    t.normals[c][0] = 0;
    t.normals[c][1] = 0;
    t.normals[c][2] = 1;
    t.s[c] = (p[0] - x0) / (x1 - x0);
    t.t[c] = (p[1] - y0) / (y1 - y0);
}

// Square i uses vertices i*4 to i*4+3, triangles i*2 and i*2+1, group i and material i, so the
// model must be allocated with room for at least i+1 of each. The corners run counter-clockwise
// seen from +z, and triangles (0,1,2) and (0,2,3) keep that winding.
static void FillSquare(VEK_Ms3d_model* m, int i, float x0, float y0, float x1, float y1, float z) {
    const float p[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    // 12 bytes is the three floats of one position.
    for (int k = 0; k < 4; k++) std::memcpy(m->vertices[i * 4 + k].position, p[k], 12);
    const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; t++)
        for (int c = 0; c < 3; c++)
            Corner(m->triangles[i * 2 + t], c, (uint32_t)(i * 4 + tris[t][c]), p[tris[t][c]], x0, y0, x1, y1);
    const uint32_t list[2] = {(uint32_t)i * 2, (uint32_t)i * 2 + 1};
    // Group i is named g<i> and holds the square's two triangles; its last argument i matches
    // material i, as the header states.
    VEK_SetGroupTriangles(m, i, ("g" + std::to_string(i)).c_str(), list, 2, i);
    VEK_SetMaterialName(m, i, ("m" + std::to_string(i)).c_str());
    VEK_ModelMaterial& mat = m->materials[i];
    // Under the fixture's light only ambient shows. White ambient with black diffuse, specular and
    // emissive therefore shows the texture unchanged.
    SetAmbient(&mat, 1, 1, 1);
    const float black[4] = {0, 0, 0, 1};
    std::memcpy(mat.diffuse, black, 16);
    std::memcpy(mat.specular, black, 16);
    std::memcpy(mat.emissive, black, 16);
    mat.transparency = 1.0f;
}

// Ambient alpha is always 1; only the colour changes.
void SetAmbient(VEK_ModelMaterial* mat, float r, float g, float b) {
    mat->ambient[0] = r;
    mat->ambient[1] = g;
    mat->ambient[2] = b;
    mat->ambient[3] = 1;
}

void Upload(VEK_Ms3d_model* m) {
    // Sets the three fields the header says the loader sets for a GPU upload, then prepares the
    // draw.
    m->useVbo = 1;
    m->geometryState = 1;
    m->deferUpload = 0;
    VEK_PrepareModelDraw(m);
}

void BuildSquare(VEK_Ms3d_model* m, float x0, float y0, float x1, float y1, float z, bool joint) {
    // Room for exactly one square: 4 vertices, 2 triangles, 1 group and 1 material, plus one joint
    // only when joint is true.
    VEK_AllocateModel(m, 4, 2, 1, 1, joint ? 1 : 0);
    FillSquare(m, 0, x0, y0, x1, y1, z);
    // An empty parent name makes the joint a root.
    if (joint) VEK_SetJointNames(m, 0, "root", "");
    VEK_FinishModel(m);
    // Set again after VEK_FinishModel, so these are the values the draw uses.
    m->materials[0].transparency = 1.0f;
    m->materials[0].diffuse[3] = 1.0f;
    Upload(m);
}

void BuildStrips(VEK_Ms3d_model* m, int n) {
    // n squares need 4n vertices, 2n triangles, n groups and n materials; the group and material
    // counts are passed as 16-bit values.
    VEK_AllocateModel(m, (uint32_t)n * 4, (uint32_t)n * 2, (uint16_t)n, (uint16_t)n, 0);
    // Square i spans x from -1+2i/n to -1+2(i+1)/n over the full height. With n = 4, the second
    // strip runs from -0.5 to 0, which is pixels 16 to 31 of the 64-pixel width.
    for (int i = 0; i < n; i++) FillSquare(m, i, -1 + 2.0f * i / n, -1, -1 + 2.0f * (i + 1) / n, 1, 0);
    VEK_FinishModel(m);
    for (int i = 0; i < n; i++) {
        m->materials[i].transparency = 1.0f;
        m->materials[i].diffuse[3] = 1.0f;
    }
    Upload(m);
}

}  // namespace drawtest
