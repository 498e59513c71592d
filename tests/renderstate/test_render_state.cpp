// Render targets, GL start-up state, the fixed-function material, the BMP
// writer with its framebuffer capture, and the clamps.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gl_test_window.h"
#include "quad_draw.h"
#include "camera_state.h"
#include "render_state.h"
#include "shadow_map.h"
#include "vek_window.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_texture.h"

TEST(Clamp, FloatAndInt) {
    const struct {
        float v, lo, hi, want;
    } floats[] = {{5, 0, 1, 1}, {-1, 0, 1, 0}, {0.5f, 0, 1, 0.5f}, {1, 0, 1, 1}};
    for (const auto& c : floats) EXPECT_EQ(ClampFloat(c.v, c.lo, c.hi), c.want) << c.v;
    EXPECT_TRUE(std::isnan(ClampFloat(std::numeric_limits<float>::quiet_NaN(), 0, 1)));
    const struct {
        int32_t v, lo, hi, want;
    } ints[] = {{1, 0, 1, 1}, {-3, 0, 5, 0}, {7, 0, 5, 5}, {4, 0, 5, 4}, {5, 0, 5, 5}};
    for (const auto& c : ints) EXPECT_EQ(ClampInt(c.v, c.lo, c.hi), c.want) << c.v;
}

TEST(Bitmap, RowsArePaddedAndReadBackThroughTheImageReader) {
    vektest::TempDir dir;
    // Widths 2 and 3 need row padding; 4 does not. Pixels are blue, green, red.
    for (int w : {2, 3, 4}) {
        SCOPED_TRACE(w);
        const int h = 2;
        std::vector<uint8_t> bgr;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                bgr.push_back((uint8_t)(10 * x));
                bgr.push_back((uint8_t)(100 + y));
                bgr.push_back(200);
            }
        const std::string path = dir.file("shot" + std::to_string(w) + ".bmp");
        ASSERT_TRUE(WriteBitmapFile(path.c_str(), bgr.data(), w, h));
        const std::vector<uint8_t> bytes = vektest::ReadBytes(path);
        const size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
        ASSERT_EQ(bytes.size(), 54 + stride * h);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[2] | bytes[3] << 8, (int)bytes.size());
        EXPECT_EQ(bytes[34] | bytes[35] << 8, (int)(stride * h));
        EXPECT_EQ(bytes[28], 24);
        VEK_Image* image = VEK_LoadImage(path.c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, w);
        // The reader gives rows top to bottom: the file's last row (y = 1) first.
        EXPECT_EQ(image->pixels[0], 200);   // red
        EXPECT_EQ(image->pixels[1], 101);   // green of row 1
        EXPECT_EQ(image->pixels[(w - 1) * image->bytesPerPixel + 2], (w - 1) * 10);
        VEK_FreeImage(image);
    }
    EXPECT_FALSE(WriteBitmapFile(dir.file("no/folder.bmp").c_str(), nullptr, 2, 2));
    uint8_t px[12] = {};
    EXPECT_FALSE(WriteBitmapFile(dir.file("missing/folder.bmp").c_str(), px, 2, 2));
}

TEST(FramebufferStatus, EveryValueHasAText) {
    for (uint32_t status : {(uint32_t)GL_FRAMEBUFFER_COMPLETE, (uint32_t)GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT,
                            (uint32_t)GL_FRAMEBUFFER_UNSUPPORTED, 0x1234u, 0u}) {
        const std::string text = FramebufferStatusText(status);
        EXPECT_FALSE(text.empty()) << status;
    }
    EXPECT_NE(FramebufferStatusText(0x1234u).find("1234"), std::string::npos);
}

namespace {

class RenderState : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok() && window.glewReady());
        savedWidth = gScreenWidth;
        savedHeight = gScreenHeight;
    }
    void TearDown() override {
        DeleteFramebuffers();
        DeleteRenderTargetTextures();
        gScreenWidth = savedWidth;
        gScreenHeight = savedHeight;
        VEK_DisableTextureOption(VEK_TEXOPT_MIPMAPS);
        VEK_SetTextureFilters(GL_LINEAR, GL_LINEAR);
        VEK_SetTextureWrap(GL_REPEAT);
    }
    vektest::GlTestWindow window{64, 64};
    int savedWidth = 0, savedHeight = 0;
};

// A 64 x 64 viewport with pixel coordinates and an identity model-view.
void Ortho64() {
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

TEST_F(RenderState, TargetSizesFollowTheScreen) {
    gScreenWidth = 1280;
    gScreenHeight = 720;
    ComputeRenderTargetSizes();
    // The single-precision 0.35 lies just below 0.35.
    EXPECT_EQ(gReducedTargetWidth, 447);
    EXPECT_EQ(gReducedTargetHeight, 251);
    EXPECT_EQ(gQuarterTargetWidth, 320);
    EXPECT_EQ(gQuarterTargetHeight, 180);
}

// Every framebuffer with the colour targets of its table rows is complete,
// and so is each one as created, with only its depth attachment.
TEST_F(RenderState, RenderTargetsAreCompleteFramebuffers) {
    gScreenWidth = 200;
    gScreenHeight = 120;
    ComputeRenderTargetSizes();
    EXPECT_TRUE(CheckFboSupport());
    CreateRenderTargetTextures();
    CreateFramebuffers();
    ASSERT_NE(gSceneFramebuffers.screen, 0u);
    ASSERT_NE(gSceneFramebuffers.reduced, 0u);
    ASSERT_NE(gQuarterFramebuffer, 0u);

    struct Row {
        uint32_t framebuffer;
        uint32_t colour;
        int width, height;
    };
    const Row rows[] = {
        {gSceneFramebuffers.screen, gScreenTexture1, 200, 120},  {gSceneFramebuffers.screen, gScreenTexture2, 200, 120},
        {gSceneFramebuffers.screen, gScreenTexture3, 200, 120},  {gSceneFramebuffers.screen, gScreenTexture4, 200, 120},
        {gSceneFramebuffers.screen, gScreenTexture5, 200, 120},  {gSceneFramebuffers.screen, gScreenTexture6, 200, 120},
        {gSceneFramebuffers.screen, gScreenTexture7, 200, 120},  {gSceneFramebuffers.screen, gScreenTexture8, 200, 120},
        {gSceneFramebuffers.screen, gScreenCopyTexture, 200, 120}, {gSceneFramebuffers.screen, gScreenTexture9, 200, 120},
        {gSceneFramebuffers.screen, gScreenTexture10, 200, 120}, {gSceneFramebuffers.reduced, gReducedTexture1, gReducedTargetWidth, gReducedTargetHeight},
        {gSceneFramebuffers.reduced, gReducedTexture2, gReducedTargetWidth, gReducedTargetHeight},  {gSceneFramebuffers.reduced, gReducedTexture3, gReducedTargetWidth, gReducedTargetHeight},
        {gSceneFramebuffers.reduced, gReducedTexture4, gReducedTargetWidth, gReducedTargetHeight},  {gSceneFramebuffers.reduced, gReducedTexture5, gReducedTargetWidth, gReducedTargetHeight},
        {gSceneFramebuffers.reduced, gReducedTexture6, gReducedTargetWidth, gReducedTargetHeight},  {gQuarterFramebuffer, gQuarterTexture1, 50, 30},
        {gQuarterFramebuffer, gQuarterTexture2, 50, 30},          {gQuarterFramebuffer, gQuarterTexture3, 50, 30},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.colour);
        ASSERT_NE(r.colour, 0u);
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, r.colour);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Sizes rounded up to powers of two by the texture options would not attach.
        EXPECT_EQ(w, r.width);
        EXPECT_EQ(h, r.height);
        glBindFramebuffer(GL_FRAMEBUFFER, r.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.colour, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The main render: scene colour with the depth-stencil texture as depth and stencil.
    glBindFramebuffer(GL_FRAMEBUFFER, gSceneFramebuffers.screen);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gScreenTexture5, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gScreenDepthStencilTexture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, gScreenDepthStencilTexture, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The occlusion geometry pass: normals and depth into the float target, depth texture.
    glBindFramebuffer(GL_FRAMEBUFFER, gQuarterFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gQuarterTexture3, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gQuarterTexture4, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    DeleteFramebuffers();
    EXPECT_EQ(gSceneFramebuffers.screen, 0u);
    EXPECT_EQ(gQuarterFramebuffer, 0u);
}

// A capture of an odd-width framebuffer keeps every row in place.
TEST_F(RenderState, FramebufferCaptureOfAnOddWidth) {
    vektest::TempDir dir;
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 5, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glViewport(0, 0, 5, 3);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(4, 2, 1, 1);  // the top right pixel red
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const std::string path = dir.file("capture.bmp");
    SaveFramebufferBitmap(path.c_str(), 5, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    VEK_Image* image = VEK_LoadImage(path.c_str());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 5);
    ASSERT_EQ(image->height, 3);
    const int bpp = image->bytesPerPixel;
    // Top row (first in the image), last pixel red; everything else blue.
    EXPECT_EQ(image->pixels[4 * bpp + 0], 255);
    EXPECT_EQ(image->pixels[4 * bpp + 2], 0);
    EXPECT_EQ(image->pixels[3 * bpp + 2], 255);
    EXPECT_EQ(image->pixels[image->stride * 2 + 4 * bpp + 2], 255);
    VEK_FreeImage(image);
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);  // the caller's pack alignment comes back
}

// Start-up's state: GL_FRONT culled, counter-clockwise front faces; screen
// quads of every orientation stay visible, and the material is as specified.
TEST_F(RenderState, StartUpStateKeepsScreenQuadsAndSetsTheMaterial) {
    InitGLState(64, 64);
    GLint cull = 0, front = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(cull, GL_FRONT);
    EXPECT_EQ(front, GL_CCW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 1.0f);
    EXPECT_TRUE(VEK_IsTextureOptionEnabled(VEK_TEXOPT_MIPMAPS));

    // The 2D state of the loading phase and the fonts, with culling on.
    Ortho64();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    DrawTexturedQuad2D(0, 0, 1, 0, 1, 4, 28, 4, 28);     // as the fonts draw
    DrawTexturedQuad2D(0, 0, 1, 1, 0, 36, 60, 28, 4);    // flipped in y
    DrawTexturedQuad2D(0, 1, 0, 0, 1, 28, 4, 36, 60);    // flipped in x
    DrawTexturedQuad2D(0, 0, 1, 0, 1, 60, 36, 60, 36);   // flipped in both
    for (auto p : {std::make_pair(16, 16), std::make_pair(48, 16), std::make_pair(16, 48), std::make_pair(48, 48)}) {
        auto px = window.ReadPixel(p.first, p.second);
        EXPECT_EQ(px[0], 255) << p.first << ", " << p.second;
    }

    gSpecularColor[0] = 0.5f;
    gSpecularColor[1] = 0.25f;
    gSpecularColor[2] = 1.0f;
    SetMaterial();
    float v[4];
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[1], 0.25f);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[2], 0.1f);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, v);
    EXPECT_FLOAT_EQ(v[1], 0.4f);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, v);
    EXPECT_FLOAT_EQ(v[0], 0.1f);
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RenderState, ShadowMapFramebufferAndTextureMatrix) {
    VEK_CreateShadowMap();
    ASSERT_NE(gShadowMapFramebuffer, 0u);
    glBindFramebuffer(GL_FRAMEBUFFER, gShadowMapFramebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Rigid inverse: rotation about y by 90 degrees and a translation.
    const double m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, 4, 5, 1};
    double inv[16];
    InvertRigidMatrixD(m, inv);
    // inverse x m applied to a point gives the point back
    const double p[3] = {1, 2, 3};
    double q[3], r[3];
    for (int i = 0; i < 3; i++) q[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
    for (int i = 0; i < 3; i++) r[i] = inv[i] * q[0] + inv[4 + i] * q[1] + inv[8 + i] * q[2] + inv[12 + i];
    for (int i = 0; i < 3; i++) EXPECT_NEAR(r[i], p[i], 1e-12);
    EXPECT_EQ(inv[15], 1.0);

    for (int i = 0; i < 16; i++) gShadowLightProjection[i] = gShadowLightView[i] = (i % 5 == 0) ? 1.0 : 0.0;
    gFboSupported = 1;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    LoadShadowTextureMatrix();
    glActiveTexture(GL_TEXTURE6);
    float t[16];
    glGetFloatv(GL_TEXTURE_MATRIX, t);
    EXPECT_FLOAT_EQ(t[0], 0.5f);
    EXPECT_FLOAT_EQ(t[12], 0.5f);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glActiveTexture(GL_TEXTURE0);
    gFboSupported = 0;
    VEK_DeleteShadowMap();
    EXPECT_EQ(gShadowMapTexture, 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

namespace {

void ExpectPerspective(const double* m, double fovDegrees, double aspect, double zNear, double zFar) {
    const double f = 1.0 / std::tan(fovDegrees * 3.14159265358979 / 360.0);
    EXPECT_NEAR(m[0], f / aspect, 1e-4);
    EXPECT_NEAR(m[5], f, 1e-4);
    EXPECT_NEAR(m[10], (zFar + zNear) / (zNear - zFar), 1e-4);
    EXPECT_NEAR(m[14], 2 * zFar * zNear / (zNear - zFar), 1e-3);
}

}  // namespace

// The light camera's pass: into the shadow map with its own projection and
// view, colour off, front faces culled; afterwards the window, the main
// perspective and the caller's model-view come back.
TEST_F(RenderState, ShadowPassRendersFromTheLightAndRestoresTheView) {
    VEK_CreateShadowMap();
    ASSERT_NE(gShadowMapFramebuffer, 0u);
    const double aspect = (double)VEK_WIN_WIDTH / VEK_WIN_HEIGHT;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    float before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    BeginShadowPass(false, 0, 100, 100, 0, 0, 0);
    GLint fbo = 0, viewport[4] = {0, 0, 0, 0}, cull = 0;
    GLboolean mask[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ((GLuint)fbo, gShadowMapFramebuffer);
    EXPECT_EQ(viewport[2], 2048);
    EXPECT_EQ(viewport[3], 2048);
    EXPECT_EQ(cull, GL_FRONT);
    EXPECT_FALSE(mask[0]);
    ExpectPerspective(gShadowLightProjection, 35.0, aspect, 10.0, 4000.0);
    // Looking from (0, 100, 100) at the origin: the origin lies straight
    // ahead, sqrt(2) x 100 away.
    EXPECT_NEAR(gShadowLightView[14], -100.0 * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(gShadowLightView[12], 0.0, 1e-6);
    EXPECT_NEAR(gShadowLightView[13], 0.0, 1e-3);
    EndShadowPass();

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(fbo, 0);
    EXPECT_EQ(viewport[2], VEK_WIN_WIDTH);
    EXPECT_TRUE(mask[0]);
    float after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    ExpectPerspective(projection, 60.0, (double)gScreenWidth / gScreenHeight, 0.05, 200000.0);

    // The perspective light camera narrows with the camera's height above
    // the ground (no terrain here: the ground is at 0), within a usable range.
    const struct { float height; double fov; } cases[] = {{110.0f, 24.0}, {0.0f, 2.0}, {-500.0f, 1.0}, {1e6f, 170.0}};
    for (const auto& c : cases) {
        gCamera.y = c.height;
        BeginShadowPass(true, 0, 100, 100, 0, 0, 0);
        ExpectPerspective(gShadowLightProjection, c.fov, aspect, 100.0, 4000.0);
        EndShadowPass();
    }
    gCamera.y = 0;
    glLoadIdentity();
    glCullFace(GL_BACK);
    VEK_DeleteShadowMap();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A stretched quad of a mipmapped texture is the plain quad's picture pixel
// for pixel, whatever the stretch and the mipmap filter; drawn smaller than
// the texture, it still reads the smaller levels. The filter stays the texture's.
TEST_F(RenderState, StretchedQuadIsThePlainQuadsPicture) {
    InitGLState(64, 64);
    Ortho64();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A noisy base level; the smaller levels flat grey, so that reading one shows.
    for (int level = 0, side = 16; side > 0; ++level, side /= 2) {
        std::vector<uint8_t> px((size_t)side * side * 4, 150);
        for (int i = 0; level == 0 && i < side * side; ++i)
            px[i * 4] = (uint8_t)(i * 37), px[i * 4 + 1] = (uint8_t)(i * 91), px[i * 4 + 3] = 255;
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    auto picture = [] {
        std::vector<uint8_t> px(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    struct Case {
        GLint filter;
        float x0, x1, y0, y1;
        bool grey;  // drawn smaller: a smaller level's flat grey
    } cases[] = {
        {GL_LINEAR_MIPMAP_NEAREST, 0, 64, 0, 64, false}, {GL_LINEAR_MIPMAP_LINEAR, 3, 43, 60, 36, false},
        {GL_NEAREST_MIPMAP_NEAREST, 8, 24, 8, 24, false}, {GL_NEAREST_MIPMAP_LINEAR, 64, 0, 0, 64, false},
        {GL_LINEAR_MIPMAP_NEAREST, 0, 8, 0, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        SCOPED_TRACE(c.x1 - c.x0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.filter);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawTexturedQuad2D(texture, 0, 1, 0, 1, c.x0, c.x1, c.y0, c.y1);
        const auto plain = picture();
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, 0);
        DrawStretchedQuad2D(texture, c.x0, c.x1, c.y0, c.y1);
        EXPECT_EQ(picture(), plain);
        const int x = (int)std::min(c.x0, c.x1) + 2, y = (int)std::min(c.y0, c.y1) + 2;
        const size_t at = ((size_t)y * 64 + x) * 4;
        EXPECT_EQ(plain[at] == 150 && plain[at + 1] == 150, c.grey);
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(filter, c.filter);
    }
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
