// The single terrain shadow map: the light camera's eye, the pass around the
// terrain draw, and the texture matrix on unit 6.
#include "frame_fixture.h"

#include "day_lighting.h"
#include "render_state.h"
#include "terrain_shadow_map.h"

#include <GL/glu.h>

#include <vector>

using namespace frametest;

namespace {

TEST(TerrainShadowEye, FollowsTheSunFromTheWorldOrigin)
{
    struct Case {
        const char* name;
        float light[3];
        float eye[3];
    };
    const Case cases[] = {
        // Straight above the middle: above the origin, not above the middle.
        {"sun overhead", {12500, 5000, 12500}, {0, 23200, 0}},
        // East of the middle at 45 degrees.
        {"sun east, 45 degrees up", {13500, 1000, 12500}, {16404.9f, 16404.9f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float eye[3];
        ComputeTerrainShadowEye(c.light, eye);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(eye[a], c.eye[a], 0.5f) << a;
    }
}

int sTerrainDraws = 0;
void DrawWorldGround()
{
    ++sTerrainDraws;
    glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 0);
    glVertex3f(25000, 0, 0);
    glVertex3f(25000, 0, 25000);
    glVertex3f(0, 0, 25000);
    glEnd();
}

class TerrainShadowMap : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        gFboSupported = 1;
        VEK_CreateShadowMap();
        gDrawTerrainDepthSeam = DrawWorldGround;
        sTerrainDraws = 0;
    }
    void TearDown() override
    {
        gDrawTerrainDepthSeam = nullptr;
        VEK_DeleteShadowMap();
        FrameTest::TearDown();
    }
};

// The map holds the ground's depth; afterwards the camera view is current
// again in the main view, and unit 6 carries the map with a matrix that
// takes the world's middle, seen from the camera, to the middle of the map.
TEST_F(TerrainShadowMap, RendersTheTerrainAndLoadsUnitSix)
{
    gLightPosition[0] = 20000;
    gLightPosition[1] = 9000;
    gLightPosition[2] = 15000;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 1, 0, 0);
    glTranslatef(-12000, -300, -13000);
    float before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    RenderTerrainShadowMap();
    EXPECT_EQ(sTerrainDraws, 1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    float after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(after[i], before[i]) << i;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kSize);
    EXPECT_EQ(viewport[3], kSize);
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fbo);
    EXPECT_EQ(fbo, 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    glBindTexture(GL_TEXTURE_2D, gShadowMapTexture);
    std::vector<float> depth(2048 * 2048);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const float middle = depth[1024 * 2048 + 1024];
    EXPECT_GT(middle, 0.0f);
    EXPECT_LT(middle, 1.0f);

    glActiveTexture(GL_TEXTURE6);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, gShadowMapTexture);
    float m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    glActiveTexture(GL_TEXTURE0);
    // The world's middle in the camera's eye space, then through the matrix.
    const double world[4] = {12500, 0, 12500, 1};
    double eye[4] = {}, s[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            eye[r] += before[k * 4 + r] * world[k];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            s[r] += m[k * 4 + r] * eye[k];
    EXPECT_NEAR(s[0] / s[3], 0.5, 1e-3);
    EXPECT_NEAR(s[1] / s[3], 0.5, 1e-3);
    // The stored depth there is the point's own: it compares as lit.
    EXPECT_NEAR(s[2] / s[3], middle, 2e-5);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(VEK_SHADOW_CAMERA_VIEW[i], (double)before[i]) << i;
}

// The terrain and the sun keep still for many frames: the map is drawn again
// only when the sun moved or the terrain was replaced, while unit 6's matrix
// follows every frame's camera and the pass leaves its state either way.
TEST_F(TerrainShadowMap, DrawnAgainOnlyWhenTheSunOrTheTerrainChanged)
{
    gLightPosition[0] = 20000;
    gLightPosition[1] = 9000;
    gLightPosition[2] = 15000;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    RenderTerrainShadowMap();
    ASSERT_EQ(sTerrainDraws, 1);
    glBindTexture(GL_TEXTURE_2D, gShadowMapTexture);
    std::vector<float> first(2048 * 2048), again(2048 * 2048);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, first.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    // Another camera, the same sun: no new pass, the camera's matrix on unit 6.
    glLoadIdentity();
    glRotatef(30, 1, 0, 0);
    glTranslatef(-12000, -300, -13000);
    float camera[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, camera);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    RenderTerrainShadowMap();
    EXPECT_EQ(sTerrainDraws, 1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kSize);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(VEK_SHADOW_CAMERA_VIEW[i], (double)camera[i]) << i;
    glBindTexture(GL_TEXTURE_2D, gShadowMapTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, again.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(first == again);

    // The sun turns by a fifth of a degree seen from the middle of the world
    // (12500, 0, 12500): the map is kept. Then by several degrees, then the
    // terrain is replaced: drawn each time.
    gLightPosition[2] = 15000 + 0.2f * 0.01745329f * 11979.0f;  // 11979: the sun's distance from the middle
    RenderTerrainShadowMap();
    EXPECT_EQ(sTerrainDraws, 1);
    gLightPosition[2] = 15000;
    gLightPosition[0] = 21000;
    RenderTerrainShadowMap();
    EXPECT_EQ(sTerrainDraws, 2);
    InvalidateTerrainShadowMap();
    RenderTerrainShadowMap();
    EXPECT_EQ(sTerrainDraws, 3);
}

TEST_F(TerrainShadowMap, NothingWithoutFramebufferSupport)
{
    gFboSupported = 0;
    RenderTerrainShadowMap();
    gFboSupported = 1;
    EXPECT_EQ(sTerrainDraws, 0);
}

}  // namespace
