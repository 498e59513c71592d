#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "test_util.h"
#include "vek_glutil.h"

using vektest::TempDir;

namespace {

VEK_Vec4 V(float x, float y, float z)
{
    VEK_Vec4 v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = 1.0f;
    return v;
}

const int kSize = 64;

// One small window with a compatibility context for the whole binary.
class GlEnvironment : public ::testing::Environment {
public:
    static SDL_Window* window;
    static SDL_GLContext context;
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("glutil", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        // GLEW may report a missing window-system display; GL itself still works.
        const GLenum err = VEK_LoadGlEntryPoints(nullptr);
        ASSERT_EQ(err, (GLenum)GLEW_OK) << glewGetErrorString(err);
        ASSERT_NE(glCreateShader, nullptr) << "the entry points beyond GL 1.1 are loaded";
    }
    // The window and context live until the process ends: unloading the GL
    // driver early would hide its own allocations from the leak suppressions.
};
SDL_Window* GlEnvironment::window = nullptr;
SDL_GLContext GlEnvironment::context = nullptr;
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

struct GlTest : ::testing::Test {
    void SetUp() override
    {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    void TearDown() override { EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR); }
};

void ReadRgb(int x, int y, unsigned char out[3])
{
    unsigned char px[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    out[0] = px[0];
    out[1] = px[1];
    out[2] = px[2];
}

}  // namespace

TEST_F(GlTest, IdentityFrustumIsTheUnitCube)
{
    VEK_Frustum f;
    VEK_ExtractFrustum(&f);
    const float expected[6][4] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1},
                                  {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}};
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(f.planes[p][k], expected[p][k]) << p << "," << k;

    EXPECT_TRUE(VEK_PointInFrustum(&f, 0, 0, 0));
    EXPECT_FALSE(VEK_PointInFrustum(&f, 1, 0, 0));  // on the right plane
    EXPECT_TRUE(VEK_PointInFrustum(&f, 0.5f, 0, 0));
    EXPECT_FALSE(VEK_PointInFrustum(&f, NAN, 0, 0));

    EXPECT_TRUE(VEK_SphereInFrustum(&f, V(2.5f, 0, 0), 2.0f));
    EXPECT_FALSE(VEK_SphereInFrustum(&f, V(2.5f, 0, 0), 1.0f));

    EXPECT_TRUE(VEK_CubeInFrustum(&f, V(0, 0, 0), 10.0f));  // crosses every plane
    EXPECT_FALSE(VEK_CubeInFrustum(&f, V(3, 0, 0), 1.0f));   // touches the plane from outside
    EXPECT_TRUE(VEK_CubeInFrustum(&f, V(1.5f, 0, 0), 0.6f));
    // Surrounds the view in y and z, yet lies wholly behind the right plane.
    EXPECT_FALSE(VEK_BoxInFrustum(&f, V(5, 0, 0), 1, 100, 100));
    EXPECT_TRUE(VEK_BoxInFrustum(&f, V(0, 0, 0), 0.1f, 0.1f, 0.1f));
    EXPECT_FALSE(VEK_AabbInFrustum(&f, -100, -100, 1.5f, 100, 100, 9));
    EXPECT_TRUE(VEK_AabbInFrustum(&f, 0.9f, 0.9f, 0.9f, 5, 5, 5));
}

TEST_F(GlTest, PerspectiveFrustumBothExtractions)
{
    glMatrixMode(GL_PROJECTION);
    gluPerspective(60.0, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0, 0, -10);  // the world origin lies 10 units ahead
    VEK_Frustum full, fast;
    VEK_ExtractFrustum(&full);
    VEK_ExtractFrustumFromMatrices(&fast);
    for (int p = 0; p < 6; ++p) {
        const float* n = full.planes[p];
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(full.planes[p][k], fast.planes[p][k], 1e-4f) << p << "," << k;
    }
    // Near plane at eye z -1, i.e. world z 9; far plane at world z -90.
    EXPECT_NEAR(full.planes[VEK_FRUSTUM_NEAR][3], 9.0f, 1e-3f);
    EXPECT_NEAR(full.planes[VEK_FRUSTUM_FAR][3], 90.0f, 1e-2f);
    EXPECT_TRUE(VEK_PointInFrustum(&full, 0, 0, 0));
    EXPECT_FALSE(VEK_PointInFrustum(&full, 0, 0, 9.5f));    // behind the near plane
    EXPECT_FALSE(VEK_PointInFrustum(&full, 0, 0, -95.0f));  // beyond the far plane
    EXPECT_FALSE(VEK_PointInFrustum(&full, 7.0f, 0, 0));    // tan(30) * 10 = 5.77 is the edge
    EXPECT_TRUE(VEK_PointInFrustum(&full, 5.0f, 0, 0));
    EXPECT_TRUE(VEK_SphereInFrustum(&full, V(7.0f, 0, 0), 2.0f));
}

TEST_F(GlTest, NormalizePlane)
{
    VEK_Frustum f = {};
    f.planes[2][0] = 3;
    f.planes[2][1] = 4;
    f.planes[2][3] = 10;
    VEK_NormalizeFrustumPlane(&f, 2);
    EXPECT_FLOAT_EQ(f.planes[2][0], 0.6f);
    EXPECT_FLOAT_EQ(f.planes[2][1], 0.8f);
    EXPECT_FLOAT_EQ(f.planes[2][3], 2.0f);
    VEK_NormalizeFrustumPlane(&f, 0);  // zero normal: left alone, no NaN
    EXPECT_FLOAT_EQ(f.planes[0][3], 0.0f);
    VEK_NormalizeFrustumPlane(&f, 6);  // out of range: ignored
}

TEST_F(GlTest, ProjectAndUnproject)
{
    glMatrixMode(GL_PROJECTION);
    gluPerspective(60.0, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);

    const VEK_Vec4 nearPoint = VEK_UnprojectScreenPoint(kSize / 2, kSize / 2, 0);
    const VEK_Vec4 farPoint = VEK_UnprojectScreenPoint(kSize / 2, kSize / 2, 1);
    EXPECT_NEAR(nearPoint.x, 0, 1e-4);
    EXPECT_NEAR(nearPoint.y, 0, 1e-4);
    EXPECT_NEAR(nearPoint.z, -1, 1e-3);
    EXPECT_NEAR(farPoint.x, 0, 1e-3);
    EXPECT_NEAR(farPoint.z, -100, 0.1);
    EXPECT_FLOAT_EQ(farPoint.w, 1.0f);
    // Window y grows downwards: the top row unprojects above the axis.
    EXPECT_GT(VEK_UnprojectScreenPoint(kSize / 2, 0, 0).y, 0.0f);

    double wx = 0, wy = 0, wz = 0;
    EXPECT_EQ(VEK_ProjectWorldPoint(0, 0, -10, &wx, &wy, &wz), GL_TRUE);
    EXPECT_NEAR(wx, kSize / 2.0, 1e-6);
    EXPECT_NEAR(wy, kSize / 2.0, 1e-6);
    EXPECT_GT(wz, 0.0);
    EXPECT_LT(wz, 1.0);

    // A sphere of radius 1 at 10 units covers the window centre, not a corner.
    EXPECT_TRUE(VEK_IsScreenPointInSphere(V(0, 0, -10), kSize / 2, kSize / 2, 1.0f));
    EXPECT_FALSE(VEK_IsScreenPointInSphere(V(0, 0, -10), 2, 2, 1.0f));
    // Above the axis in the world is above the centre on screen (smaller window y).
    EXPECT_TRUE(VEK_IsScreenPointInSphere(V(0, 2, -10), kSize / 2, kSize / 2 - 11, 0.5f));
    EXPECT_FALSE(VEK_IsScreenPointInSphere(V(0, 2, -10), kSize / 2, kSize / 2 + 11, 0.5f));
}

TEST_F(GlTest, DepthOcclusion)
{
    glMatrixMode(GL_PROJECTION);
    gluPerspective(60.0, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // A wall at z -5 over the left half of the view.
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(-10, -10, -5);
    glVertex3f(0, -10, -5);
    glVertex3f(0, 10, -5);
    glVertex3f(-10, 10, -5);
    glEnd();
    glFinish();
    EXPECT_TRUE(VEK_IsPointHiddenByDepth(-3, 0, -20));   // behind the wall
    EXPECT_FALSE(VEK_IsPointHiddenByDepth(3, 0, -20));   // beside it
    EXPECT_FALSE(VEK_IsPointHiddenByDepth(-1, 0, -2));   // in front of it
    EXPECT_FALSE(VEK_IsPointHiddenByDepth(NAN, 0, -20));  // no pixel to compare with
    glDisable(GL_DEPTH_TEST);
}

TEST_F(GlTest, QuadsAnd2DModeDrawWhereTheyShould)
{
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glOrtho(-5, 5, -5, 5, -5, 5);  // must survive the 2D mode untouched
    glMatrixMode(GL_MODELVIEW);
    glColor3f(0, 1, 0);
    // The right half of the clip square.
    VEK_Draw2DQuad(0.5f, 0.0f, 1.0f, 2.0f);
    unsigned char left[3], right[3];
    ReadRgb(10, 32, left);
    ReadRgb(54, 32, right);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(right[1], 255);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    EXPECT_FLOAT_EQ(p[0], 0.2f);

    // The texture coordinates of both quad forms, read back through colour:
    // a 2x2 texture with a distinct colour in each corner.
    glDisable(GL_DEPTH_TEST);
    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255,     // row t = 0: red, green
                                      0, 0, 255, 255, 255, 255, 255, 255};  // row t = 1: blue, white
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    unsigned char bottomLeft[3], topLeft[3];
    VEK_DrawQuad(-1, -1, 0, 2, 2, 0, 1, 1);
    ReadRgb(8, 8, bottomLeft);
    ReadRgb(8, 56, topLeft);
    EXPECT_EQ(bottomLeft[0], 255);  // (0, 0): red at the bottom left
    EXPECT_EQ(topLeft[2], 255);     // (0, v): blue at the top left
    EXPECT_EQ(topLeft[1], 0);

    VEK_DrawCenteredQuadFlipped(0, 0, 0, 2, 2, 0, 1, 1);
    ReadRgb(8, 8, bottomLeft);
    ReadRgb(8, 56, topLeft);
    EXPECT_EQ(bottomLeft[2], 255);  // flipped: blue at the bottom left
    EXPECT_EQ(topLeft[0], 255);     // and red at the top
    EXPECT_EQ(topLeft[2], 0);

    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &tex);
}

TEST_F(GlTest, WireframeSphereMapAndSwapInterval)
{
    GLint modes[2] = {};
    VEK_SetWireframe(true);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    VEK_ToggleWireframe();  // the toggle's own flag starts clear: on
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    VEK_ToggleWireframe();
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);

    VEK_EnableSphereMap();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLint gen = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &gen);
    EXPECT_EQ(gen, GL_SPHERE_MAP);
    VEK_DisableSphereMap();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));

    VEK_SetSwapInterval(0);
    EXPECT_EQ(VEK_GetSwapInterval(), 0);
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GL_MakeCurrent(window, nullptr);
    EXPECT_EQ(VEK_GetSwapInterval(), -1);  // no context
    SDL_GL_MakeCurrent(window, current);
}

TEST(GlMath, AnglesAndClipConversion)
{
    struct {
        float x2, z2, heading;
    } const headings[] = {{0, 1, 0}, {1, 0, 90}, {0, -1, 180}, {-1, 0, -90}};
    for (const auto& h : headings) EXPECT_NEAR(VEK_GetHeadingDegrees(0, 0, h.x2, h.z2), h.heading, 1e-3);
    EXPECT_NEAR(VEK_GetPitchDegrees(0, 0, 0, 0, 5, 0), 90.0f, 1e-3);
    EXPECT_NEAR(VEK_GetPitchDegrees(0, 0, 0, 3, 0, 4), 0.0f, 1e-3);
    EXPECT_NEAR(VEK_GetPitchDegrees(0, 0, 0, 1, 1, 0), 45.0f, 1e-3);

    EXPECT_FLOAT_EQ(VEK_PixelToClipX(0, 640, 2), -1.0f);
    EXPECT_FLOAT_EQ(VEK_PixelToClipX(640, 640, 2), 1.0f);
    EXPECT_FLOAT_EQ(VEK_PixelToClipY(0, 480, 2), 1.0f);
    EXPECT_FLOAT_EQ(VEK_PixelToClipY(240, 480, 2), 0.0f);
    EXPECT_FLOAT_EQ(VEK_PixelToClipX(5, 0, 2), -1.0f);  // no size: no division by zero
}

TEST(GlFiles, ReadWholeFile)
{
    TempDir dir;
    const std::string text = dir.file("m.txt");
    ASSERT_TRUE(vektest::WriteBytes(text, std::string("a b\r\nc\r\n")));
    char* t = VEK_ReadWholeFile(text.c_str(), "rt");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "a b\nc\n");
    free(t);
    char* b = VEK_ReadWholeFile(text.c_str(), "rb");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b, "a b\r\nc\r\n");
    free(b);

    ASSERT_TRUE(vektest::WriteBytes(dir.file("empty"), std::string()));
    EXPECT_EQ(VEK_ReadWholeFile(dir.file("empty").c_str(), "rb"), nullptr);
    EXPECT_EQ(VEK_ReadWholeFile(dir.file("missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(VEK_ReadWholeFile(nullptr, "rb"), nullptr);
}
