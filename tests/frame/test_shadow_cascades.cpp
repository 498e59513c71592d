// The shadow cascades: split distances, slice corners, the light view, the
// fitted and cropped projections, far depths and texture matrices against
// hand-worked values, then the GL render and load against the same arithmetic.
#include "frame_fixture.h"

#include "day_lighting.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "shadow_cascade_config.h"
#include "shadow_map.h"
#include "terrain_grid.h"
#include "terrain_shadow_map.h"
#include "vek_glutil.h"
#include "vek_shadow_cascades.h"
#include "weather_state.h"
#include "world_programs.h"
#include "world_render_state.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace frametest;

namespace {

void ExpectMatrixNear(const float* got, const float* want, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST(CascadeArithmetic, SplitsBlendLogarithmicAndUniform)
{
    struct Case {
        int count;
        float nears[4], fars[4];
    };
    const Case cases[] = {
        {1, {0.1f}, {700.0f}},
        {4, {0.1f, 22.684f, 51.077f, 132.59f}, {22.797f, 51.332f, 133.25f, 700.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        float nears[4] = {}, fars[4] = {};
        VEK_ComputeCascadeSplits(c.count, 0.1f, 700.0f, 0.875f, nears, fars);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_NEAR(nears[i], c.nears[i], 0.05f) << i;
            EXPECT_NEAR(fars[i], c.fars[i], 0.05f) << i;
            if (i + 1 < c.count)
                EXPECT_FLOAT_EQ(fars[i], nears[i + 1] * 1.005f);
        }
    }
}

// Camera at (10, 20, 30) looking down -z; tan(fov / 2) = 0.5, aspect 2.
TEST(CascadeArithmetic, CornersOfASlice)
{
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 10, 20, 30, 1};
    VEK_ShadowCascade c = {};
    c.nearDistance = 2;
    c.farDistance = 10;
    c.fov = 2.0f * std::atan(0.5f);
    c.aspect = 2;
    VEK_ComputeCascadeCorners(&c, camera);
    const float want[8][3] = {{12, 21, 28}, {12, 19, 28}, {8, 19, 28}, {8, 21, 28},
                              {20, 25, 20}, {20, 15, 20}, {0, 15, 20}, {0, 25, 20}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(c.corners[i][a], want[i][a], 1e-4f);
        EXPECT_EQ(c.corners[i][3], 1.0f);
    }
}

// With the sun straight above, light-space x is -z, y is -x and z is y.
const float kLightFromAbove[16] = {0, -1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 0, 0, 1};

TEST(CascadeArithmetic, LightViewLooksFromTheSun)
{
    float view[16];
    VEK_MakeShadowLightView(0, 1, 0, view);
    ExpectMatrixNear(view, kLightFromAbove, 1e-6f);
}

// A box slice x 0..10, y 0..4, z 0..20 under the sun from above: depth 0..4
// in light space, the crop maps x -20..0 and y -10..0 onto -1..1. A world
// corner 6 above the slice moves the far end to its top with no margin, and
// by exactly margin x radius with one.
TEST(CascadeArithmetic, FitAndCropAgainstHandWorkedMatrices)
{
    VEK_ShadowCascade c = {};
    const float xs[2] = {0, 10}, ys[2] = {0, 4}, zs[2] = {0, 20};
    for (int i = 0; i < 8; ++i) {
        c.corners[i][0] = xs[i & 1];
        c.corners[i][1] = ys[(i >> 1) & 1];
        c.corners[i][2] = zs[(i >> 2) & 1];
        c.corners[i][3] = 1;
    }
    struct Case {
        const char* name;
        float sphereY, margin, maxZ;
    };
    const Case cases[] = {
        {"casters below", -100, 0, 4},
        {"caster above, no margin", 10, 0, 11},
        {"caster above, margin 300", 10, 300, 304},
        {"casters below, margin 300", -100, 300, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        VEK_ShadowCasterSphere spheres[4];
        for (auto& s : spheres)
            s = {1.0f, 5, -100, 5, 1};
        spheres[2].y = k.sphereY;
        float projection[16];
        EXPECT_EQ(VEK_ComputeCascadeProjection(&c, kLightFromAbove, spheres, k.margin, projection), 0.0f);
        const float d = k.maxZ;
        const float want[16] = {0.1f, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, -2.0f / d, 0, 1, 1, 1, 1};
        ExpectMatrixNear(projection, want, 1e-5f);
    }
}

// The depth terms of gluPerspective(60, 1, 0.05, 200000), the game's view.
constexpr float kViewNear = 0.05f, kViewFar = 200000.0f;
void GameViewDepthTerms(float p[16])
{
    std::fill(p, p + 16, 0.0f);
    p[10] = (kViewFar + kViewNear) / (kViewNear - kViewFar);
    p[14] = 2 * kViewFar * kViewNear / (kViewNear - kViewFar);
    p[11] = -1;
}

TEST(CascadeArithmetic, FarDepthsAndTextureMatrix)
{
    // The near plane is depth 0, the far 1.
    const float n = kViewNear, f = kViewFar;
    float p[16];
    GameViewDepthTerms(p);
    EXPECT_NEAR(VEK_CascadeFarDepth(p, n), 0.0f, 1e-4f);
    EXPECT_NEAR(VEK_CascadeFarDepth(p, f), 1.0f, 1e-4f);
    EXPECT_NEAR(VEK_CascadeFarDepth(p, 0.1f), 0.5f, 1e-4f);  // twice the near distance

    // A view that moves the world by (-1, -2, -3) after a quarter turn about y.
    const float view[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, -1, -2, -3, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float out[16];
    VEK_ComputeCascadeTextureMatrix(identity, view, out);
    // Inverse: rotation transposed, eye at R^T (1, 2, 3) = (3, 2, -1); then the 0.5 bias.
    const float want[16] = {0, 0, -0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0, 2.0f, 1.5f, 0.0f, 1};
    ExpectMatrixNear(out, want, 1e-6f);
}

// A draw reaches the first cascade, the first two, or every one, as its
// farthest point's window depth falls before a cascade's far depth, with a
// margin for interpolated depths; a point at or behind the eye, or no
// number at all, keeps the safe answer where one is needed.
TEST(CascadeArithmetic, CascadesReachedByTheFarthestPoint)
{
    float p[16];
    GameViewDepthTerms(p);
    float farDepths[4];
    const float ends[4] = {20.0f, 60.0f, 150.0f, 350.0f};
    for (int i = 0; i < 4; ++i)
        farDepths[i] = VEK_CascadeFarDepth(p, ends[i]);
    struct Case {
        int32_t count;
        float depth;
        int32_t want;
    };
    const Case cases[] = {
        {4, 5.0f, 1},    {4, 19.0f, 1},  {4, 19.9f, 2},  // within the margin of the first end
        {4, 20.0f, 2},   {4, 59.0f, 2},  {4, 59.9f, 4},  {4, 200.0f, 4},
        {4, -3.0f, 1},   {4, 0.0f, 1},   // wholly behind the eye: nothing of it is drawn
        {1, 5.0f, 1},    {1, 30.0f, 4},  // one cascade: past its end nothing is shadowed
        {0, 5.0f, 4},    {4, NAN, 4},    {4, INFINITY, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " depth " << c.depth);
        EXPECT_EQ(VEK_CascadesReached(p, farDepths, c.count, c.depth), c.want);
    }
}

// Before each render the module takes the settings, the view's aspect and
// field of view, and the camera's height term g: the shadowed area reaches
// twice the far distance plus g and the split leans uniform by 0.0015 g.
TEST(CascadeSettings, EachRenderTakesTheSettingsAndTheCameraHeight)
{
    const ShadowCascadeConfig saved = gShadowCascadeConfig;
    struct Case {
        ShadowCascadeConfig config;
        float aspect, fov, g;
        float area, weight;
    };
    const Case cases[] = {
        {{0.4f, 4, 1024, 350.0f, 0.1f, 0.875f, 0.000475f, 300.0f}, 1.6f, 60.0f, 0.0f, 700.0f, 0.875f},
        {{0.4f, 4, 1024, 350.0f, 0.1f, 0.875f, 0.000475f, 300.0f, 1, 2}, 1.6f, 60.0f, 125.0f, 825.0f, 0.6875f},
        {{0.4f, 3, 2048, 300.0f, 0.5f, 0.85f, 0.001f, 10.0f}, 1.0f, 45.0f, 10.0f, 610.0f, 0.835f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        gShadowCascadeConfig = c.config;
        SetShadowCascadeParameters(c.aspect, c.fov, c.g);
        EXPECT_FLOAT_EQ(VEK_SHADOW_AREA_SIZE, c.area);
        EXPECT_FLOAT_EQ(VEK_SHADOW_SPLIT_WEIGHT, c.weight);
        EXPECT_EQ(VEK_SHADOW_ASPECT, c.aspect);
        EXPECT_EQ(VEK_SHADOW_FOV, c.fov);
        EXPECT_EQ(VEK_SHADOW_NEAR, c.config.nearDistance);
        EXPECT_EQ(VEK_SHADOW_TEXTURE_SIZE, c.config.mapSize);
        EXPECT_EQ(VEK_SHADOW_CASCADE_COUNT, c.config.cascadeCount);
        EXPECT_EQ(VEK_SHADOW_BIAS, c.config.bias);
        EXPECT_EQ(VEK_SHADOW_CASTER_MARGIN, c.config.casterMargin);
        EXPECT_EQ(VEK_SHADOW_SMALL_CASCADES, c.config.smallCascades);
        EXPECT_EQ(VEK_SHADOW_SCREEN_ROWS, (float)gScreenHeight);
    }
    gShadowCascadeConfig = saved;
}

class ShadowCascades : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        VEK_InitShadowCascades(25000, 2000, 25000, 64);
        calls.clear();
    }
    void TearDown() override
    {
        VEK_DeleteShadowCascadeTextures();
        VEK_DeleteShadowCascadeFramebuffer();
        FrameTest::TearDown();
    }
    // A 40 x 40 roof at height 5 over the eye's ground.
    static void Caster(int32_t cascade)
    {
        calls.push_back(cascade);
        glBegin(GL_QUADS);
        glVertex3f(-20, 5, -20);
        glVertex3f(20, 5, -20);
        glVertex3f(20, 5, 20);
        glVertex3f(-20, 5, 20);
        glEnd();
    }
    static inline std::vector<int> calls;
};

// The GL render mirrors the arithmetic: each cascade's matrix is the fitted
// projection times the light view that gluLookAt gives, the casters are drawn
// into each depth texture, and the state comes back as it was.
TEST_F(ShadowCascades, RenderMirrorsTheArithmetic)
{
    EXPECT_EQ(VEK_SHADOW_BIAS, 0.000475f);
    EXPECT_EQ(VEK_SHADOW_CASTER_SPHERES[2].x, 25000.0f);
    EXPECT_EQ(VEK_SHADOW_CASTER_SPHERES[2].y, 2000.0f);
    VEK_SetShadowCasterCallback(Caster);
    VEK_SHADOW_CASCADE_COUNT = 3;
    VEK_SHADOW_NEAR = 0.1f;
    VEK_SHADOW_AREA_SIZE = 200;
    VEK_SHADOW_SPLIT_WEIGHT = 0.875f;
    VEK_SHADOW_FOV = 60;
    VEK_SHADOW_ASPECT = 1;
    VEK_SHADOW_CASTER_MARGIN = 300;
    // Eye 2 above the ground looking along -z, the light from above and a little aside.
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 2, 0, 1};
    GLint projectionDepth = 0, modelviewDepth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
    VEK_RenderShadowCascades(0.3f, 1.0f, 0.2f, 0.0f, camera);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));

    float lightView[16];
    VEK_MakeShadowLightView(0.3f, 1.0f, 0.2f, lightView);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        float projection[16], want[16];
        VEK_ComputeCascadeProjection(&VEK_SHADOW_CASCADES[i], lightView, VEK_SHADOW_CASTER_SPHERES, 300, projection);
        VEK_MultiplyMatrices(projection, lightView, want);
        ExpectMatrixNear(VEK_SHADOW_CASCADE_MATRICES[i], want, 1e-4f);
        EXPECT_NEAR(VEK_SHADOW_CASCADES[i].fov, 60 / 57.2957795f + 0.2f, 1e-6f);
    }
    EXPECT_EQ(VEK_SHADOW_CASCADES[2].farDistance, 200.0f);

    // The roof left depth below 1 in the first cascade's map.
    glBindTexture(GL_TEXTURE_2D, VEK_SHADOW_CASCADE_TEXTURES[0]);
    std::vector<float> depth(64 * 64);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    int covered = 0;
    for (float d : depth)
        covered += d < 0.999f;
    EXPECT_GT(covered, 64 * 64 / 4);

    GLint fbo = -1, depthNow = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fbo);
    EXPECT_EQ(fbo, 0);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthNow);
    EXPECT_EQ(depthNow, projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthNow);
    EXPECT_EQ(depthNow, modelviewDepth);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[3]);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kSize);

    // Loading for the camera pass: far depths of the camera's projection,
    // 0 past the count, and the texture matrices on units 2 + i.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 1, 0.05, 200000);
    float cameraProjection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, cameraProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, -2, 0);
    float view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    VEK_SHADOW_CASCADE_FAR_DEPTHS[3] = 0.7f;
    VEK_LoadShadowCascadeMatrices();
    EXPECT_EQ(VEK_SHADOW_CASCADE_FAR_DEPTHS[3], 0.0f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(VEK_SHADOW_CASCADE_FAR_DEPTHS[i],
                    VEK_CascadeFarDepth(cameraProjection, VEK_SHADOW_CASCADES[i].farDistance), 1e-6f);
        float want[16], got[16];
        VEK_ComputeCascadeTextureMatrix(VEK_SHADOW_CASCADE_MATRICES[i], view, want);
        glActiveTexture(GL_TEXTURE2 + i);
        glGetFloatv(GL_TEXTURE_MATRIX, got);
        ExpectMatrixNear(got, want, 1e-5f);
        GLint bound = 0;
        glActiveTexture(GL_TEXTURE16 + i);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ((GLuint)bound, VEK_SHADOW_CASCADE_TEXTURES[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A far cascade halves its map only where a full-size texel is already
// coarser than a screen pixel at its near end, and never the first cascade.
// A map 2048 m across in 2048 texels has 1 m texels; at 60 degrees over 720
// rows a pixel is 0.0016 m per metre of distance.
TEST(CascadeArithmetic, FarCascadeHalvesWhereItsTexelIsCoarserThanAPixel)
{
    struct Case {
        const char* name;
        int32_t index, count, small;
        float nearDistance, mapMetres, rows;
        int32_t want;
    };
    const Case cases[] = {
        {"last, texel 1 m, pixel 0.16 m", 2, 3, 1, 100, 2048, 720, 1024},
        {"last, texel 1 m, pixel 1.6 m", 2, 3, 1, 1000, 2048, 720, 2048},
        {"last, texel 0.1 m, pixel 0.16 m", 2, 3, 1, 100, 204.8f, 720, 2048},
        {"tall screen: pixel 0.04 m", 2, 3, 1, 100, 204.8f, 2880, 1024},
        {"second last, one small cascade", 1, 3, 1, 100, 2048, 720, 2048},
        {"second last, two small cascades", 1, 3, 2, 100, 2048, 720, 1024},
        {"the first never", 0, 3, 3, 100, 2048, 720, 2048},
        {"the only one never", 0, 1, 1, 100, 2048, 720, 2048},
        {"no small cascades", 2, 3, 0, 100, 2048, 720, 2048},
        {"no screen rows", 2, 3, 1, 100, 2048, 0, 2048},
        {"past the count", 3, 3, 1, 100, 2048, 720, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VEK_ShadowCascade cascade = {};
        cascade.nearDistance = c.nearDistance;
        float projection[16] = {};
        projection[0] = projection[5] = 2.0f / c.mapMetres;
        projection[10] = projection[15] = 1.0f;
        EXPECT_EQ(VEK_ChooseCascadeSize(c.index, c.count, &cascade, projection, 2048, 60.0f, c.rows, c.small), c.want);
    }
    // A collapsed fit (no extent) keeps the full size.
    VEK_ShadowCascade cascade = {};
    cascade.nearDistance = 100;
    const float flat[16] = {};
    EXPECT_EQ(VEK_ChooseCascadeSize(2, 3, &cascade, flat, 2048, 60.0f, 720, 1), 2048);
}

// A cascade drawn at half size fills the lower-left quarter of its texture
// and its matrix maps there, so one texture texel is one texel of its map;
// the rest of the texture holds the cleared depth, even where an earlier
// full-size render had drawn.
TEST_F(ShadowCascades, SmallCascadeDrawsIntoItsCornerAndClearsTheRest)
{
    VEK_SetShadowCasterCallback(Caster);
    VEK_SHADOW_CASCADE_COUNT = 3;
    VEK_SHADOW_NEAR = 0.1f;
    VEK_SHADOW_AREA_SIZE = 60;
    VEK_SHADOW_SPLIT_WEIGHT = 0.875f;
    VEK_SHADOW_FOV = 60;
    VEK_SHADOW_ASPECT = 1;
    VEK_SHADOW_CASTER_MARGIN = 300;
    // Eye 30 over the roof's middle looking down: the far slice holds the roof.
    const float camera[16] = {-1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 30, 0, 1};
    auto lastMap = [] {
        std::vector<float> depth(64 * 64);
        glBindTexture(GL_TEXTURE_2D, VEK_SHADOW_CASCADE_TEXTURES[2]);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        return depth;
    };
    VEK_RenderShadowCascades(0.3f, 1.0f, 0.2f, 0.0f, camera);
    EXPECT_EQ(VEK_SHADOW_CASCADE_SIZES[2], 64);
    float fullMatrix[16];
    std::copy(VEK_SHADOW_CASCADE_MATRICES[2], VEK_SHADOW_CASCADE_MATRICES[2] + 16, fullMatrix);
    const std::vector<float> full = lastMap();

    VEK_SHADOW_SMALL_CASCADES = 1;
    VEK_SHADOW_SCREEN_ROWS = 720;
    VEK_RenderShadowCascades(0.3f, 1.0f, 0.2f, 0.0f, camera);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    ASSERT_EQ(VEK_SHADOW_CASCADE_SIZES[2], 32);
    EXPECT_EQ(VEK_SHADOW_CASCADE_SIZES[0], 64);
    EXPECT_EQ(VEK_SHADOW_CASCADE_SIZES[1], 64);
    GLint scissor = 1;
    glGetIntegerv(GL_SCISSOR_TEST, &scissor);
    EXPECT_EQ(scissor, 0);
    const std::vector<float> small = lastMap();
    int outsideDrawn = 0, insideCovered = 0, fullCovered = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = small[y * 64 + x];
            fullCovered += full[y * 64 + x] < 0.999f;
            if (x >= 32 || y >= 32)
                outsideDrawn += d != 1.0f;
            else
                insideCovered += d < 0.999f;
        }
    EXPECT_GT(fullCovered, 64 * 64 / 8) << "the roof must show in the full-size map";
    EXPECT_EQ(outsideDrawn, 0);
    // The same roof over a quarter of the texels.
    EXPECT_NEAR((double)insideCovered, fullCovered / 4.0, fullCovered / 8.0);

    // Roof points land in the corner at half the full-size coordinates, at
    // the same depth, and find the roof's depth there.
    const float points[][4] = {{0, 5, 0, 1}, {-15, 5, 10, 1}, {12, 5, -18, 1}};
    for (const auto& p : points) {
        float a[4] = {}, b[4] = {};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                a[r] += fullMatrix[k * 4 + r] * p[k];
                b[r] += VEK_SHADOW_CASCADE_MATRICES[2][k * 4 + r] * p[k];
            }
        const float u = 0.5f * b[0] / b[3] + 0.5f, v = 0.5f * b[1] / b[3] + 0.5f;
        EXPECT_NEAR(u, 0.5f * (0.5f * a[0] / a[3] + 0.5f), 1e-5f);
        EXPECT_NEAR(v, 0.5f * (0.5f * a[1] / a[3] + 0.5f), 1e-5f);
        EXPECT_NEAR(b[2] / b[3], a[2] / a[3], 1e-5f);
        const int tx = std::min(63, (int)(u * 64)), ty = std::min(63, (int)(v * 64));
        EXPECT_NEAR(small[ty * 64 + tx], 0.5f * b[2] / b[3] + 0.5f, 0.02f) << p[0] << "," << p[2];
    }

    // Back at full size the whole texture is drawn again.
    VEK_SHADOW_SMALL_CASCADES = 0;
    VEK_RenderShadowCascades(0.3f, 1.0f, 0.2f, 0.0f, camera);
    EXPECT_EQ(VEK_SHADOW_CASCADE_SIZES[2], 64);
    const std::vector<float> again = lastMap();
    EXPECT_EQ(std::count_if(again.begin(), again.end(), [](float d) { return d < 0.999f; }), fullCovered);
    VEK_SetShadowCasterCallback(nullptr);
    VEK_SHADOW_SCREEN_ROWS = 0;
}

// Resizing rebuilds the textures at the new size with a new framebuffer, and
// resets the cascades' texture matrices to the bias.
TEST_F(ShadowCascades, ResizeRebuildsTexturesAndFramebuffer)
{
    VEK_SHADOW_CASCADE_COUNT = 2;
    const uint32_t oldFbo = VEK_SHADOW_CASCADE_FBO;
    ASSERT_NE(oldFbo, 0u);
    VEK_ResizeShadowCascades(32);
    EXPECT_NE(VEK_SHADOW_CASCADE_FBO, 0u);
    EXPECT_EQ(VEK_SHADOW_TEXTURE_SIZE, 32);
    for (uint32_t t : VEK_SHADOW_CASCADE_TEXTURES) {
        GLint w = 0;
        glBindTexture(GL_TEXTURE_2D, t);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        EXPECT_EQ(w, 32);
    }
    const float bias[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
    for (int i = 0; i < 2; ++i) {
        float m[16];
        glActiveTexture(GL_TEXTURE2 + i);
        glGetFloatv(GL_TEXTURE_MATRIX, m);
        ExpectMatrixNear(m, bias, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    VEK_DeleteShadowCascadeTextures();
    VEK_DeleteShadowCascadeFramebuffer();
    EXPECT_EQ(VEK_SHADOW_CASCADE_FBO, 0u);
    EXPECT_EQ(VEK_SHADOW_CASCADE_TEXTURES[0], 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Shadow quality: 0 frees the cascades and switches them off (twice is
// harmless), 1 to 4 switch them on at the level's size, count, reach and
// split, making a framebuffer first when they were off; other levels change
// nothing.
TEST_F(ShadowCascades, QualityLevelsSwitchAndSizeTheCascades)
{
    const ShadowCascadeConfig saved = gShadowCascadeConfig;
    const uint8_t wasEnabled = gShadowsEnabled;
    gShadowsEnabled = 1;
    for (int twice = 0; twice < 2; ++twice) {
        ApplyShadowQuality(0);
        EXPECT_EQ(gShadowsEnabled, 0);
        EXPECT_EQ(VEK_SHADOW_CASCADE_FBO, 0u);
        for (uint32_t t : VEK_SHADOW_CASCADE_TEXTURES)
            EXPECT_EQ(t, 0u);
    }
    struct Case {
        int32_t level, size, count;
        float far, weight;
    };
    for (const Case& c : {Case{3, 4096, 3, 400.0f, 0.9f}, Case{1, 2048, 3, 300.0f, 0.85f},
                          Case{2, 2048, 4, 350.0f, 0.875f}}) {
        SCOPED_TRACE(c.level);
        ApplyShadowQuality(c.level);
        EXPECT_EQ(gShadowsEnabled, 1);
        EXPECT_NE(VEK_SHADOW_CASCADE_FBO, 0u);
        EXPECT_EQ(gShadowCascadeConfig.mapSize, c.size);
        EXPECT_EQ(gShadowCascadeConfig.cascadeCount, c.count);
        EXPECT_EQ(gShadowCascadeConfig.farDistance, c.far);
        EXPECT_EQ(gShadowCascadeConfig.splitWeight, c.weight);
        GLint w = 0;
        glBindTexture(GL_TEXTURE_2D, VEK_SHADOW_CASCADE_TEXTURES[3]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        EXPECT_EQ(w, c.size);
    }
    const ShadowCascadeConfig level2 = gShadowCascadeConfig;
    const uint32_t fbo = VEK_SHADOW_CASCADE_FBO;
    for (int32_t level : {5, -1}) {
        ApplyShadowQuality(level);
        EXPECT_EQ(gShadowsEnabled, 1);
        EXPECT_EQ(VEK_SHADOW_CASCADE_FBO, fbo);
        EXPECT_EQ(gShadowCascadeConfig.mapSize, level2.mapSize);
        EXPECT_EQ(gShadowCascadeConfig.cascadeCount, level2.cascadeCount);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    gShadowCascadeConfig = saved;
    gShadowsEnabled = wasEnabled;
}

}  // namespace

// The default look over flat ground: a 4 km field at the rescue base's height
// drawn into the ground's own sun map, a 30 x 30 x 20 m box drawn into the
// cascades, and the ground seen from 100 m up through the ground program with
// a flat, plain surface, under the afternoon sun (time-of-day angle 180.5).
// The ground must come out evenly lit wherever the box cannot shade it (no
// bands, wedges or grain from the ground shadowing itself), and dark where
// the box does shade it, so that the check cannot pass with shadows off.
namespace ground {

const float kGroundY = 6.0f;
const float kCentre[3] = {8055.0f, kGroundY, 10219.0f};
const float kEye[3] = {8055.0f, kGroundY + 100.0f, 10279.0f};
const float kBoxMin[3] = {8020.0f, kGroundY, 10190.0f}, kBoxMax[3] = {8050.0f, kGroundY + 20.0f, 10220.0f};

void Field()
{
    glNormal3f(0, 1, 0);
    glBegin(GL_QUADS);
    // 25 m cells, as the island's ground has.
    for (float x = kCentre[0] - 2000.0f; x < kCentre[0] + 2000.0f; x += 25.0f)
        for (float z = kCentre[2] - 2000.0f; z < kCentre[2] + 2000.0f; z += 25.0f) {
            glVertex3f(x, kGroundY, z);
            glVertex3f(x, kGroundY, z + 25.0f);
            glVertex3f(x + 25.0f, kGroundY, z + 25.0f);
            glVertex3f(x + 25.0f, kGroundY, z);
        }
    glEnd();
}

void Box(int32_t)
{
    const float* a = kBoxMin;
    const float* b = kBoxMax;
    const float v[8][3] = {{a[0], a[1], a[2]}, {b[0], a[1], a[2]}, {b[0], b[1], a[2]}, {a[0], b[1], a[2]},
                           {a[0], a[1], b[2]}, {b[0], a[1], b[2]}, {b[0], b[1], b[2]}, {a[0], b[1], b[2]}};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    glBegin(GL_QUADS);
    for (const auto& f : faces)
        for (int k : f)
            glVertex3fv(v[k]);
    glEnd();
}

// Whether the ray from p toward the light (against `dir`) meets the box
// grown by `grow` on every side.
bool BoxShades(const double p[3], const float dir[3], float grow)
{
    double t0 = 0.0, t1 = 1e9;
    for (int a = 0; a < 3; ++a) {
        const double lo = kBoxMin[a] - grow, hi = kBoxMax[a] + grow, d = -dir[a];
        if (std::fabs(d) < 1e-9) {
            if (p[a] < lo || p[a] > hi)
                return false;
            continue;
        }
        double ta = (lo - p[a]) / d, tb = (hi - p[a]) / d;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    return t0 <= t1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace ground

class ShadowedGround : public ShadowCascades {
protected:
    void SetUp() override
    {
        ShadowCascades::SetUp();
        savedConfig = gShadowCascadeConfig;
        savedEnabled = gShadowsEnabled;
        savedColumns = gTerrain.columns;
        savedPower = gShadowPower;
        savedDarkness = gDarkness;
        savedCloudiness = gCloudiness;
        std::copy(gLightPosition, gLightPosition + 4, savedLight);
        gFboSupported = 1;
        VEK_CreateShadowMap();
        gDrawTerrainDepthSeam = ground::Field;
        gTerrain.columns = 1000;
        gShadowPower = 1.0f;
        gDarkness = 0.0435f;
        gCloudiness = 0.0f;
        // The day's sun at angle a, as the game loop places it.
        const double a = 180.5 + 3.14159265358979;
        gLightPosition[0] = (float)(80000.0 * std::cos(a));
        gLightPosition[1] = (float)(80000.0 * std::sin(a) + 28000.0);
        gLightPosition[2] = (float)(27174.0 * std::sin(a));
        gLightPosition[3] = 1.0f;
        // A plain surface facing up (the normal map's blue is up) on every unit.
        const uint8_t texel[3] = {128, 128, 255};
        glGenTextures(1, &plain);
        glBindTexture(GL_TEXTURE_2D, plain);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    void TearDown() override
    {
        for (int unit = 0; unit < 20; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(1, &plain);
        gDrawTerrainDepthSeam = nullptr;
        InvalidateTerrainShadowMap();
        VEK_DeleteShadowMap();
        ApplyShadowQuality(0);
        gShadowCascadeConfig = savedConfig;
        gShadowsEnabled = savedEnabled;
        gTerrain.columns = savedColumns;
        gShadowPower = savedPower;
        gDarkness = savedDarkness;
        gCloudiness = savedCloudiness;
        std::copy(savedLight, savedLight + 4, gLightPosition);
        ShadowCascades::TearDown();
    }

    // Draws the frame's shadow passes and the lit ground as the frame does,
    // and returns the window's luminance (0..1), row 0 at the bottom.
    std::vector<double> DrawGround(float cascadeDirection[3])
    {
        using namespace ground;
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        MainPerspective();
        gluLookAt(kEye[0], kEye[1], kEye[2], kCentre[0], kCentre[1], kCentre[2], 0, 1, 0);
        RenderTerrainShadowMap();

        // The cascades at the default level, sliced along the camera's world matrix.
        ApplyShadowQuality(1);
        const float g = (kEye[1] - kGroundY) * 1.25f;
        SetShadowCascadeParameters(1.0f, 60.0f, g);
        float f[3], r[3], u[3];
        for (int i = 0; i < 3; ++i)
            f[i] = kCentre[i] - kEye[i];
        const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (float& c : f)
            c /= fl;
        r[0] = -f[2], r[1] = 0, r[2] = f[0];  // f x up
        const float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
        r[0] /= rl, r[2] /= rl;
        u[0] = r[1] * f[2] - r[2] * f[1], u[1] = r[2] * f[0] - r[0] * f[2], u[2] = r[0] * f[1] - r[1] * f[0];
        const float camera[16] = {r[0], r[1], r[2], 0, u[0], u[1], u[2], 0,
                                  f[0], f[1], f[2], 0, kEye[0], kEye[1], kEye[2], 1};
        const float heading = VEK_GetHeadingDegrees(kEye[0], kEye[2], gLightPosition[0], gLightPosition[2]);
        const float pitch = VEK_GetPitchDegrees(kEye[0], kEye[1], kEye[2], gLightPosition[0], gLightPosition[1],
                                                gLightPosition[2]);
        VEK_SetShadowCasterCallback(Box);
        VEK_RenderShadowCascades(heading, pitch, 20.0f, 0.0f, camera);
        // The light travels from the origin of its view toward (-heading, -pitch, -20).
        const float dl = std::sqrt(heading * heading + pitch * pitch + 400.0f);
        cascadeDirection[0] = -heading / dl, cascadeDirection[1] = -pitch / dl, cascadeDirection[2] = -20.0f / dl;

        BindSceneTargets();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        VEK_LoadShadowCascadeMatrices();
        for (int unit = 0; unit < 16; ++unit) {
            if (unit == 6)
                continue;
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, plain);
        }
        glActiveTexture(GL_TEXTURE0);
        UseTerrainnewShader(0.4f);
        Field();
        glUseProgram(0);
        glEnable(GL_CULL_FACE);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

        std::vector<uint8_t> rgb((size_t)kSize * kSize * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        SavePicture("shadowed_ground", gSceneFramebuffers.screen, gScreenTexture5, kSize, kSize);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        std::vector<double> luminance((size_t)kSize * kSize);
        for (size_t i = 0; i < luminance.size(); ++i)
            luminance[i] = (0.3 * rgb[i * 3] + 0.59 * rgb[i * 3 + 1] + 0.11 * rgb[i * 3 + 2]) / 255.0;
        return luminance;
    }

    ShadowCascadeConfig savedConfig = {};
    uint8_t savedEnabled = 0;
    int32_t savedColumns = 0;
    float savedPower = 0, savedDarkness = 0, savedCloudiness = 0, savedLight[4] = {};
    GLuint plain = 0;
};

TEST_F(ShadowedGround, FlatGroundIsEvenlyLitAndTheCasterStillShades)
{
    using namespace ground;
    float dir[3];
    const std::vector<double> lum = DrawGround(dir);

    // Where each pixel meets the ground, and whether the box shades it
    // (with 3 m to spare either way).
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<int> kind((size_t)kSize * kSize, 0);  // 1 lit, 2 shaded, 0 undecided
    std::vector<double> lit, shaded;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double n[3], f[3];
            gluUnProject(x + 0.5, y + 0.5, 0.0, model, projection, viewport, &n[0], &n[1], &n[2]);
            gluUnProject(x + 0.5, y + 0.5, 1.0, model, projection, viewport, &f[0], &f[1], &f[2]);
            const double t = (kGroundY - n[1]) / (f[1] - n[1]);
            const double p[3] = {n[0] + t * (f[0] - n[0]), kGroundY, n[2] + t * (f[2] - n[2])};
            const size_t i = (size_t)y * kSize + x;
            if (!BoxShades(p, dir, 3.0f)) {
                kind[i] = 1;
                lit.push_back(lum[i]);
            } else if (BoxShades(p, dir, -3.0f)) {
                kind[i] = 2;
                shaded.push_back(lum[i]);
            }
        }
    ASSERT_GT(lit.size(), (size_t)(kSize * kSize / 2));
    ASSERT_GT(shaded.size(), (size_t)(kSize * kSize / 40));
    const double litMedian = Median(lit);
    ASSERT_GT(litMedian, 0.1);

    // Evenly lit: no lit pixel falls well below the rest, and no step
    // between neighbouring lit pixels (the lighting itself changes smoothly).
    int dark = 0;
    double worstStep = 0.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = (size_t)y * kSize + x;
            if (kind[i] != 1)
                continue;
            dark += lum[i] < 0.93 * litMedian;
            if (x + 1 < kSize && kind[i + 1] == 1)
                worstStep = std::max(worstStep, std::fabs(lum[i + 1] - lum[i]));
            if (y + 1 < kSize && kind[i + kSize] == 1)
                worstStep = std::max(worstStep, std::fabs(lum[i + kSize] - lum[i]));
        }
    EXPECT_EQ(dark, 0) << "of " << lit.size() << " lit pixels; median " << litMedian;
    EXPECT_LT(worstStep, 0.03 * litMedian);

    // The box's shadow is there.
    EXPECT_LT(Median(shaded), 0.8 * litMedian);
}
