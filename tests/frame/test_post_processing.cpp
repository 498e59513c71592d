// The post-processing passes on small pictures in the real targets, with the
// bank's programs: every pass returns without touching the frame when its
// switch is off, and each changes the picture as it is meant to when on.
#include "frame_fixture.h"

#include "camera_state.h"
#include "day_lighting.h"
#include "frame_view.h"
#include "post_processing.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "sun_flare.h"
#include "weather_state.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace frametest;

namespace {

typedef std::function<void(int x, int y, uint8_t* rgba)> Painter;

void Fill(GLuint texture, int w, int h, const Painter& paint)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            paint(x, y, &px[((size_t)y * w + x) * 4]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

Painter Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return [=](int, int, uint8_t* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
}

// 4-pixel squares of 40 and 200.
void Checker(int x, int y, uint8_t* p)
{
    const uint8_t v = ((x / 4 + y / 4) & 1) ? 200 : 40;
    p[0] = p[1] = p[2] = v;
    p[3] = 255;
}

void FillDepth(float depth)
{
    std::vector<uint32_t> v((size_t)kSize * kSize, ((uint32_t)(depth * 16777215.0f)) << 8);
    glBindTexture(GL_TEXTURE_2D, gScreenDepthStencilTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT, v.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

std::vector<uint8_t> Read(GLuint texture, int w, int h)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    GLint old = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &old);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture5, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)old);
    return px;
}

std::vector<uint8_t> Scene() { return Read(gScreenTexture5, kSize, kSize); }

// No two neighbouring pixels alike.
void Noise(int x, int y, uint8_t* p)
{
    p[0] = (uint8_t)(x * 37 + y * 91), p[1] = (uint8_t)(x * y * 13), p[2] = (uint8_t)(x * 5 + y * 3), p[3] = 255;
}

// A linear n x n texture of `paint`'s picture; the caller deletes it.
GLuint PaintedTexture(int n, const Painter& paint)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    Fill(texture, n, n, paint);
    return texture;
}

// Window depth of the main view (near 0.05, far 200000) at z metres; 0 for
// the far plane, where nothing was drawn.
double MainViewDepth(double z)
{
    const double n = 0.05, f = 200000.0;
    return z <= 0.0 ? 1.0 : (1.0 / n - 1.0 / z) / (1.0 / n - 1.0 / f);
}

void FillDepthMetres(const std::function<double(int x, int y)>& metres)
{
    std::vector<uint32_t> depth((size_t)kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            depth[(size_t)y * kSize + x] = (uint32_t)(MainViewDepth(metres(x, y)) * 16777215.0 + 0.5) << 8;
    glBindTexture(GL_TEXTURE_2D, gScreenDepthStencilTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT, depth.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Land's colours running over the picture, with a grain of -4..4 times `detail`.
void Land(int x, int y, uint8_t* p, int detail)
{
    const int grain = (int)((x * 73856093u ^ y * 19349663u) % 9u) - 4;  // -4..4
    p[0] = (uint8_t)(60 + x + grain * detail), p[1] = (uint8_t)(90 + y + grain * detail);
    p[2] = (uint8_t)(40 + (x + y) / 2 + grain * detail), p[3] = 255;
}

// Peak signal to noise ratio of two RGB(A) pictures over their colour, in dB
// (99 where they are the same).
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 3; ++c, ++n)
            sum += ((double)a[i + c] - b[i + c]) * ((double)a[i + c] - b[i + c]);
    if (n == 0 || sum == 0.0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / (double)n));
}

// Pixels whose colour is not the same in the two pictures.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i += 4)
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return differing;
}
int At(const std::vector<uint8_t>& px, int x, int y, int c = 0) { return px[((size_t)y * kSize + x) * 4 + c]; }

// Mean absolute difference of neighbouring pixels along a row: the checker's contrast.
double Contrast(const std::vector<uint8_t>& px)
{
    double sum = 0;
    int n = 0;
    for (int y = 8; y < kSize - 8; y += 3)
        for (int x = 8; x < kSize - 8; ++x, ++n)
            sum += std::abs(At(px, x + 1, y) - At(px, x, y));
    return sum / n;
}

GLint MinFilter(GLuint texture)
{
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    return filter;
}

// Fills every level of a mipmapped reduced target: the base with `paint`,
// the smaller levels flat grey, so that a read of a smaller level shows.
void FillReducedLevels(GLuint texture, const Painter& paint)
{
    Fill(texture, gReducedTargetWidth, gReducedTargetHeight, paint);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (int level = 1, w = gReducedTargetWidth / 2, h = gReducedTargetHeight / 2; w > 0 || h > 0;
         ++level, w /= 2, h /= 2) {
        const std::vector<uint8_t> grey((size_t)std::max(w, 1) * std::max(h, 1) * 4, 150);
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, std::max(w, 1), std::max(h, 1), GL_RGBA, GL_UNSIGNED_BYTE,
                        grey.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool gFreeCamera = false, gIntroCamera = false;
bool FreeCameraOn() { return gFreeCamera; }
bool IntroCameraOn() { return gIntroCamera; }

class PostProcessing : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        gRainAmount = 0.5f;
        gPostEffectLevel = 0;
        gBloom = 1;
        gDepthOfField = 1;
        gMotionBlur = 1;
        gGraphicsLevel = 2;
        gSsaoEnabled = 1;
        gSsaoShowOnly = 0;
        gLightRaysStrength = 0.5f;
        gDarkness = 0.0f;
        gFrameFactor = 1.0f;
        gFreeCamera = gIntroCamera = false;
        gFreeCameraOnSeam = FreeCameraOn;
        gIntroCameraOnSeam = IntroCameraOn;
        gMotionPrevMatrix = VEK_SetMatrixIdentity();
        gMotionBlurViewMatrix = VEK_SetMatrixIdentity();
        gMotionBlurInverseView = VEK_SetMatrixIdentity();
        gPostFullSize = false;
        if (!overlay) {
            glGenTextures(1, &overlay);
            glBindTexture(GL_TEXTURE_2D, overlay);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glGenTextures(1, &eyeNormals);
            glBindTexture(GL_TEXTURE_2D, eyeNormals);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        Fill(overlay, 4, 4, Solid(0, 0, 0, 0));
        Fill(eyeNormals, 4, 4, Solid(128, 128, 255));
        gFrameOverlayTexture = overlay;
        gWaterEyeNormalTexture = eyeNormals;
        FillDepth(1.0f);
        BeginPost();
    }
    void TearDown() override
    {
        gFreeCameraOnSeam = gIntroCameraOnSeam = nullptr;
        gDrawVehicleGlassMasksSeam = nullptr;
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        FrameTest::TearDown();
    }

    // The state the frame renderer leaves before its post-processing section.
    static void BeginPost()
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture5, 0);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, 0, 0);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                     gSceneFramebuffers.screenDepth);
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, 0, kSize, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    }
    // Blending and the alpha test, as the renderer enables them before bloom.
    static void BlendOn()
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
    }

    static inline GLuint overlay = 0, eyeNormals = 0;
};

// Switched off, a pass leaves the frame exactly as it was.
TEST_F(PostProcessing, PassesSwitchedOffLeaveTheFrame)
{
    struct Case {
        const char* name;
        std::function<void()> switchOff;
        void (*pass)();
    };
    const Case cases[] = {
        {"glass mask without rain", [] { gRainAmount = 0.0f; }, RenderGlassMask},
        {"rain on glass without rain", [] { gRainAmount = 0.0f; }, ApplyRainOnGlass},
        {"final filter below 0", [] { gPostEffectLevel = -1; }, ApplyFinalFilter},
        {"bloom off", [] { gBloom = 0; }, ApplyBloom},
        {"light rays at graphics level 1", [] { gGraphicsLevel = 1; }, CompositeLightRays},
        {"light rays at strength 0", [] { gLightRaysStrength = 0.0f; }, CompositeLightRays},
        {"light rays at night", [] { gDarkness = 0.1f; }, CompositeLightRays},
        {"ssao off", [] { gSsaoEnabled = 0; }, CompositeSsao},
        {"ssao at graphics level 1", [] { gGraphicsLevel = 1; }, CompositeSsao},
        {"motion blur off", [] { gMotionBlur = 0; }, ApplyMotionBlur},
        {"motion blur with the free camera", [] { gFreeCamera = true; }, ApplyMotionBlur},
        {"motion blur with the opening camera", [] { gIntroCamera = true; }, ApplyMotionBlur},
        {"in-scene motion blur with the free camera", [] { gFreeCamera = true; }, ApplyMotionBlurInScene},
        {"depth of field off", [] { gDepthOfField = 0; }, ApplyDepthOfField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginPost();
        BlendOn();
        Fill(gScreenTexture5, kSize, kSize, Checker);
        Fill(gScreenTexture7, kSize, kSize, Solid(255, 255, 255));
        Fill(gQuarterTexture1, gQuarterTargetWidth, gQuarterTargetHeight, Solid(10, 10, 10));
        Fill(gReducedTexture1, gReducedTargetWidth, gReducedTargetHeight, Solid(255, 255, 255));
        const auto before = Scene();
        c.switchOff();
        c.pass();
        EXPECT_EQ(Scene(), before);
        EXPECT_EQ(Read(gScreenTexture7, kSize, kSize)[0], 255);
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);
        SetUp();
    }
}

// The final program sharpens an edge (the dark side dips below its level);
// above level 0 the edge program then smooths it again.
TEST_F(PostProcessing, FinalFilterSharpensAndTheEdgeProgramSmooths)
{
    const Painter edge = [](int x, int, uint8_t* p) {
        p[0] = p[1] = p[2] = x < kSize / 2 ? 77 : 179;
        p[3] = 255;
    };
    Fill(gScreenTexture5, kSize, kSize, edge);
    ApplyFinalFilter();
    const auto sharp = Scene();
    EXPECT_LT(At(sharp, kSize / 2 - 1, 20, 1), 77 - 6);
    EXPECT_NEAR(At(sharp, 8, 20, 1), 77, 4);

    Fill(gScreenTexture5, kSize, kSize, edge);
    gPostEffectLevel = 8;
    ApplyFinalFilter();
    const auto smooth = Scene();
    EXPECT_GT(At(smooth, kSize / 2 - 1, 20, 1), At(sharp, kSize / 2 - 1, 20, 1) + 6);
    EXPECT_NEAR(At(smooth, 8, 20, 1), 77, 4);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The passes read their targets with filters of their own where that reads
// the same texels (the blur targets and the rays drawn at or above their
// size from their base level, the final filter's texel-centre taps nearest):
// pixel for pixel the picture of the steps drawn with the targets' own
// filters, and the targets keep their filters. The full-size path, whose blur
// chains run in the reduced targets.
TEST_F(PostProcessing, PassesReadTheirTargetsAsTheTargetsOwnFiltersDo)
{
    gPostFullSize = true;
    const GLuint screen = gSceneFramebuffers.screen, reduced = gSceneFramebuffers.reduced;
    const float rw = (float)gReducedTargetWidth, rh = (float)gReducedTargetHeight;
    auto attach = [](GLuint framebuffer, GLuint texture) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    };
    auto bind = [](int unit, GLuint texture) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glActiveTexture(GL_TEXTURE0);
    };
    auto full = [](GLuint texture) { DrawTexturedQuad2D(texture, 0, 1, 0, 1, 0, kSize, 0, kSize); };
    auto blurs = [&](GLuint a, GLuint b, float first, float second, float aspect) {
        for (const float size : {first, second}) {
            attach(reduced, b);
            UseBlur1Shader(size * aspect, 1.0f);
            DrawTexturedQuad2D(a, 0, 1, 0, 1, 0, rw, 0, rh);
            attach(reduced, a);
            UseBlur2Shader(size, 1.0f);
            DrawTexturedQuad2D(b, 0, 1, 0, 1, 0, rw, 0, rh);
        }
        glUseProgram(0);
    };
    struct Case {
        const char* name;
        std::function<void()> pass, steps;
        float depth = 1.0f;  // of the whole scene
    } cases[] = {
        {"final filter", ApplyFinalFilter,
         [&] {
             const GLuint scene = gScreenTexture5, scratch = gScreenTexture6;
             attach(screen, scratch);
             UseFinalShader(kSize, kSize);
             full(scene);
             glUseProgram(0);
             attach(screen, scene);
             full(scratch);
         }},
        {"bloom", ApplyBloom,
         [&] {
             attach(reduced, gReducedTexture3);
             UseToglowShader(0.8f);
             DrawTexturedQuad2D(gScreenTexture5, 0, 1, 0, 1, 0, rw, 0, rh);
             blurs(gReducedTexture3, gReducedTexture4, 3.0f, 10.0f, 1.0f);
             attach(screen, gScreenTexture5);
             glBlendFunc(GL_SRC_ALPHA, GL_ONE);
             full(gReducedTexture3);
             glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         }},
        {"light rays", CompositeLightRays,
         [&] {
             glBlendFunc(GL_SRC_ALPHA, GL_ONE);
             bind(1, gScreenDepthStencilTexture);
             bind(0, gReducedTexture1);
             UseAlpharaysShader(LightRaysAlpha(gLightRaysStrength, gDarkness));
             full(QUAD_KEEP_TEXTURE);
             glUseProgram(0);
             glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         }},
        {"depth of field", ApplyDepthOfField,
         [&] {
             attach(reduced, gReducedTexture3);
             DrawTexturedQuad2D(gScreenTexture5, 0, 1, 0, 1, 0, rw, 0, rh);
             blurs(gReducedTexture3, gReducedTexture4, 3.0f, 6.0f, 1.0f);
             attach(screen, gScreenTexture5);
             bind(1, gScreenDepthStencilTexture);
             bind(0, gReducedTexture3);
             UseDepthShader(1.1f);
             full(QUAD_KEEP_TEXTURE);
             glUseProgram(0);
         },
         0.9999999f},  // the far land and the sky, which it softens
    };
    // A bright, varied picture, so that the bright pass and every blur work.
    const Painter bright = [](int x, int y, uint8_t* p) {
        Noise(x, y, p);
        p[0] = (uint8_t)(128 + p[0] / 2), p[1] = (uint8_t)(160 + p[1] / 3), p[2] = (uint8_t)(140 + p[2] / 3);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pictures[2];
        FillDepth(c.depth);
        for (int run = 0; run < 2; ++run) {
            Fill(gScreenTexture5, kSize, kSize, bright);
            FillReducedLevels(gReducedTexture3, Noise);
            FillReducedLevels(gReducedTexture1, bright);
            BeginPost();
            BlendOn();
            (run ? c.pass : c.steps)();
            BeginPost();
            pictures[run] = Scene();
        }
        EXPECT_GT(DifferingPixels(pictures[1], [&] {
                      Fill(gScreenTexture5, kSize, kSize, bright);
                      return Scene();
                  }()),
                  kSize * kSize / 2);
        EXPECT_EQ(DifferingPixels(pictures[0], pictures[1]), 0);
        EXPECT_EQ(MinFilter(gReducedTexture3), GL_LINEAR_MIPMAP_NEAREST);
        EXPECT_EQ(MinFilter(gReducedTexture1), GL_LINEAR_MIPMAP_NEAREST);
        EXPECT_EQ(MinFilter(gScreenTexture5), GL_LINEAR);
        EXPECT_EQ(MinFilter(gScreenTexture6), GL_LINEAR);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Bloom spreads a bright patch into the dark around it and keeps the patch.
TEST_F(PostProcessing, BloomGlowsAroundBrightPatches)
{
    Fill(gScreenTexture5, kSize, kSize, [](int x, int y, uint8_t* p) {
        const bool patch = std::abs(x - 32) < 5 && std::abs(y - 32) < 5;
        p[0] = p[1] = p[2] = patch ? 255 : 0;
        p[3] = 255;
    });
    BlendOn();
    ApplyBloom();
    const auto px = Scene();
    SavePicture("bloom", gSceneFramebuffers.screen, gScreenTexture5, kSize, kSize);
    // The patch covers 28..36; 3 pixels out on each side glows, 14 out is dark.
    EXPECT_GE(At(px, 32, 32), 250);
    for (int d : {-7, 7}) {
        EXPECT_GT(At(px, 32 + d, 32), 10) << d;
        EXPECT_GT(At(px, 32, 32 + d), 10) << d;
    }
    EXPECT_EQ(At(px, 32 + 18, 32), 0);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A clear blue sky is bright in its blue only: it must not bloom into a haze
// over the whole view.
TEST_F(PostProcessing, ABlueSkyDoesNotBloom)
{
    Fill(gScreenTexture5, kSize, kSize, Solid(110, 175, 245));
    BlendOn();
    ApplyBloom();
    const auto px = Scene();
    EXPECT_NEAR(At(px, 32, 32, 0), 110, 3);
    EXPECT_NEAR(At(px, 32, 32, 1), 175, 3);
    EXPECT_NEAR(At(px, 32, 32, 2), 245, 3);
}

// The frame pass always runs: a clear overlay keeps the picture, an opaque
// one blurs it; the opening camera's path steps the tv phase.
TEST_F(PostProcessing, FramePassFollowsTheOverlay)
{
    gDepthOfField = 0;
    Fill(gScreenTexture5, kSize, kSize, Checker);
    const auto before = Scene();
    ApplyFramePass();
    EXPECT_EQ(Scene(), before);

    Fill(gFrameOverlayTexture, 4, 4, Solid(0, 0, 0, 255));
    ApplyFramePass();
    EXPECT_LT(Contrast(Scene()), Contrast(before) * 0.9);

    gIntroCamera = true;
    gTvTimer = 0.25f;
    gFrameFactor = 2.0f;
    Fill(gScreenTexture5, kSize, kSize, Checker);
    ApplyFramePass();
    EXPECT_FLOAT_EQ(gTvTimer, 0.252f);
    EXPECT_GT(Contrast(Scene()), 1.0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The frame pass runs its program only where the overlay blurs and copies
// the scene where it is clear: pixel for pixel the program's own picture
// over the whole screen, whatever the overlay's clear shape.
TEST_F(PostProcessing, FramePassCopiesOnlyWhereTheOverlayIsClear)
{
    gDepthOfField = 0;
    const int n = 16;
    struct Case {
        const char* name;
        std::function<bool(int x, int y)> blurs;
    } cases[] = {
        {"clear middle, blurred rim", [](int x, int y) { return std::hypot(x - 7.5, y - 7.5) > 5.0; }},
        {"clear everywhere", [](int, int) { return false; }},
        {"blurred everywhere", [](int, int) { return true; }},
        {"one blurred texel in the middle", [](int x, int y) { return x == 8 && y == 7; }},
    };
    GLuint mask = 0;
    glGenTextures(1, &mask);
    glBindTexture(GL_TEXTURE_2D, mask);
    // Mipmapped as the game's overlay, its smaller levels unlike the base.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    for (int level = 0, side = n; side > 0; ++level, side /= 2) {
        const std::vector<uint8_t> grey((size_t)side * side * 4, level ? 150 : 0);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
    }
    gFrameOverlayTexture = mask;
    const Painter noise = [](int x, int y, uint8_t* p) {
        p[0] = (uint8_t)(x * 37 + y * 91), p[1] = (uint8_t)(x * y * 13), p[2] = (uint8_t)(x * 5 + y * 3), p[3] = 255;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(mask, n, n, [&](int x, int y, uint8_t* p) { Solid(255, 255, 255, c.blurs(x, y) ? 255 : 0)(x, y, p); });
        // The program over the whole screen, into the scratch.
        Fill(gScreenTexture5, kSize, kSize, noise);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture6, 0);
        UseDofShader();
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, mask);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gScreenTexture5);
        DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0, 1, 0, 1, 0, kSize, 0, kSize);
        glUseProgram(0);
        const auto whole = Read(gScreenTexture6, kSize, kSize);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture5, 0);

        Fill(gScreenTexture5, kSize, kSize, noise);
        ApplyFramePass();
        EXPECT_EQ(DifferingPixels(Scene(), whole), 0);
        EXPECT_EQ(MinFilter(mask), GL_LINEAR_MIPMAP_NEAREST);
    }
    gFrameOverlayTexture = overlay;
    glDeleteTextures(1, &mask);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// When nothing after it reads the scene colour, the frame pass draws into the
// window: the window then holds, pixel for pixel, the picture the pass leaves
// in the scene colour otherwise, the scratch holds the picture it started
// from (as after the pass into the scratch; the orbs read it), and the
// window's stencil is clear for the HUD's masks.
TEST_F(PostProcessing, FramePassIntoTheWindowIsThePassesPicture)
{
    struct Gate {
        const char* name;
        std::function<void()> setUp;
        bool onFoot, last;
    } gates[] = {
        {"nothing after the pass", [] { gDepthOfField = 0; }, false, true},
        {"depth of field reads the scene", [] {}, false, false},
        {"on foot, motion blur reads the scene", [] { gDepthOfField = 0; }, true, false},
        {"on foot, motion blur off", [] { gDepthOfField = 0, gMotionBlur = 0; }, true, true},
        {"on foot with the free camera", [] { gDepthOfField = 0, gFreeCamera = true; }, true, true},
        {"the opening camera's tv path", [] { gDepthOfField = 0, gIntroCamera = true; }, false, false},
    };
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.name);
        SetUp();
        g.setUp();
        EXPECT_EQ(FramePassIsLastSceneRead(g.onFoot), g.last);
    }
    SetUp();
    gDepthOfField = 0;
    const GLuint mask = PaintedTexture(16, [](int x, int y, uint8_t* p) {
        Solid(255, 255, 255, std::hypot(x - 7.5, y - 7.5) > 5.0 ? 255 : 0)(x, y, p);
    });
    gFrameOverlayTexture = mask;
    Fill(gScreenTexture5, kSize, kSize, Noise);
    BlendOn();
    ApplyFramePass();
    const auto passed = Scene();
    const auto startedFrom = Read(gScreenTexture6, kSize, kSize);
    BeginPost();
    BlendOn();
    Fill(gScreenTexture5, kSize, kSize, Noise);
    const auto scene = Scene();
    // A stencil left set where the HUD masks its discs.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glClearStencil(1);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
    BeginPost();
    BlendOn();
    ApplyFramePassToWindow();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    std::vector<uint8_t> window((size_t)kSize * kSize * 4);
    std::vector<uint8_t> stencil((size_t)kSize * kSize, 7);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    glReadPixels(0, 0, kSize, kSize, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    EXPECT_EQ(DifferingPixels(window, passed), 0);
    EXPECT_GT(DifferingPixels(passed, scene), 100);  // the rim's blur is in the picture compared
    EXPECT_EQ(std::count(stencil.begin(), stencil.end(), 0), (long)stencil.size());
    EXPECT_EQ(Read(gScreenTexture6, kSize, kSize), scene);
    EXPECT_EQ(startedFrom, scene);
    EXPECT_NE(gScreenTexture5, gScreenTexture6);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture5, 0);
    gFrameOverlayTexture = overlay;
    glDeleteTextures(1, &mask);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The orb programs give alpha 0 where the orbs picture is clear: drawn only
// where its alpha is not zero, each leaves the picture of its full quad.
TEST_F(PostProcessing, OrbsDrawnWhereTheyShowAreTheFullQuadsPicture)
{
    const GLuint orbs = PaintedTexture(16, [](int x, int y, uint8_t* p) {
        const double d = std::min(std::hypot(x - 4.0, y - 5.0) / 2.5, std::hypot(x - 11.0, y - 10.0) / 1.5);
        p[0] = 255, p[1] = (uint8_t)(x * 15), p[2] = 200;
        p[3] = d < 1.0 ? (uint8_t)(255 * (1.0 - d)) : 0;
    });
    const Painter bright = [](int x, int y, uint8_t* p) { p[0] = p[1] = p[2] = (uint8_t)(120 + x + y), p[3] = 255; };
    struct Case {
        const char* name;
        void (*use)();
    } cases[] = {
        {"orbs", [] { UseOrbsShader(1.6f, 2.3f); }},
        {"orbs over the lights", [] { UseOrbsdShader(0.4f, 0.21f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pictures[2];
        for (int split = 0; split < 2; ++split) {
            BeginPost();
            BlendOn();
            Fill(gScreenTexture5, kSize, kSize, Noise);
            Fill(gScreenTexture6, kSize, kSize, bright);
            c.use();
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, gScreenTexture6);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, orbs);
            if (split)
                DrawFullScreenWhereAlpha(orbs);
            else
                DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0, 1, 0, 1, 0, kSize, 0, kSize);
            glUseProgram(0);
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ((GLuint)bound, orbs);
            pictures[split] = Scene();
        }
        Fill(gScreenTexture5, kSize, kSize, Noise);
        EXPECT_EQ(DifferingPixels(pictures[0], pictures[1]), 0);
        EXPECT_GT(DifferingPixels(pictures[0], Scene()), 40);  // the orbs are in the picture compared
    }
    glDeleteTextures(1, &orbs);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The sun sprite, a quad of its own placed partly off the screen and drawn
// with the fixed path by source alpha, left out where the sprite is clear:
// the picture of the whole quad.
TEST_F(PostProcessing, SpriteDrawnWhereItShowsIsTheWholeQuadsPicture)
{
    const GLuint sprite = PaintedTexture(16, [](int x, int y, uint8_t* p) {
        const double d = std::hypot(x - 7.5, y - 6.0) / 5.0;
        p[0] = 255, p[1] = (uint8_t)(y * 15), p[2] = 90;
        p[3] = d < 1.0 ? (uint8_t)(255 * (1.0 - d)) : 0;
    });
    std::vector<uint8_t> pictures[2];
    for (int split = 0; split < 2; ++split) {
        BeginPost();
        BlendOn();
        Fill(gScreenTexture5, kSize, kSize, Noise);
        glColor4f(1, 1, 1, 0.8f);
        glPushMatrix();
        glTranslatef(40.0f, 20.0f, 0.0f);
        if (split)
            DrawQuadWhereAlpha(sprite, -30, 30, -30, 30);
        else
            DrawTexturedQuad2D(sprite, 0, 1, 1, 0, -30, 30, 30, -30);
        glPopMatrix();
        glColor4f(1, 1, 1, 1);
        pictures[split] = Scene();
    }
    Fill(gScreenTexture5, kSize, kSize, Noise);
    EXPECT_EQ(DifferingPixels(pictures[0], pictures[1]), 0);
    EXPECT_GT(DifferingPixels(pictures[0], Scene()), 100);  // the sprite is in the picture compared
    glDeleteTextures(1, &sprite);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A pass that ends with the scratch's picture hands it over as the scene
// colour: the next pass and the window see that picture, the scene colour is
// what the framebuffer has attached, and scene colour and scratch stay two
// textures (a pass reading one while drawing into the other).
TEST_F(PostProcessing, ScratchPicturesBecomeTheSceneColour)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        void (*pass)();
        bool identity;  // the pass leaves the picture as it was
    };
    const Case cases[] = {
        {"frame pass, clear overlay", [] { gDepthOfField = 0; }, ApplyFramePass, true},
        {"final filter at level 0", [] {}, ApplyFinalFilter, false},
        {"motion blur, still camera", [] {}, ApplyMotionBlur, false},
        {"rain on dry glass", [] { Fill(gScreenTexture7, kSize, kSize, Solid(0, 0, 0)); }, ApplyRainOnGlass, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        BlendOn();
        c.setUp();
        Fill(gScreenTexture5, kSize, kSize, Checker);
        const auto before = Scene();
        const GLuint scene = gScreenTexture5, scratch = gScreenTexture6;
        c.pass();
        EXPECT_NE(gScreenTexture5, gScreenTexture6);
        EXPECT_TRUE((gScreenTexture5 == scene && gScreenTexture6 == scratch) ||
                    (gScreenTexture5 == scratch && gScreenTexture6 == scene));
        GLint attached = 0;
        glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &attached);
        EXPECT_EQ((GLuint)attached, gScreenTexture5);
        const auto after = Scene();
        if (c.identity)
            EXPECT_EQ(after, before);
        else
            EXPECT_GT(Contrast(after), Contrast(before) * 0.9);
        // Drawn into now, the scene colour takes the picture where it is read.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(1, 1, 1, 1);
        EXPECT_EQ(At(Scene(), 10, 10), 0);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(TvTimer, RunsFromMinusPointThreeToOnePointThreeAndWraps)
{
    gTvTimer = 0.0f;
    for (int i = 0; i < 1299; ++i)
        AdvanceTvTimer(1.0f);
    EXPECT_GT(gTvTimer, 1.29f);
    EXPECT_LE(gTvTimer, 1.3f);
    for (int i = 0; i < 3; ++i)
        AdvanceTvTimer(1.0f);
    EXPECT_LT(gTvTimer, -0.29f);
    EXPECT_GT(gTvTimer, -0.31f);
}

// The rays are added with the alpha that night takes away: gone from a
// darkness of 0.1 on, though the pass still draws.
TEST_F(PostProcessing, LightRaysFadeWithDarkness)
{
    struct Case {
        float darkness;
        float alpha;
    };
    const Case cases[] = {{0.0f, 0.14f}, {0.05f, 0.07f}, {0.1f, 0.0f}, {0.5f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.darkness);
        EXPECT_NEAR(LightRaysAlpha(0.5f, c.darkness), c.alpha, 1e-5f);
        BeginPost();
        BlendOn();
        Fill(gScreenTexture5, kSize, kSize, Solid(50, 50, 50));
        Fill(gReducedTexture1, gReducedTargetWidth, gReducedTargetHeight, Solid(255, 255, 255));
        gDarkness = c.darkness;
        CompositeLightRays();
        EXPECT_NEAR(At(Scene(), 20, 20), 50 + 255 * c.alpha, 3);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The occlusion multiplies the frame; the developer view shows it alone.
TEST_F(PostProcessing, SsaoDarkensOrShowsItself)
{
    BlendOn();
    Fill(gQuarterTexture1, gQuarterTargetWidth, gQuarterTargetHeight, Solid(128, 128, 128));
    Fill(gScreenTexture5, kSize, kSize, Solid(200, 100, 40));
    CompositeSsao();
    auto px = Scene();
    EXPECT_NEAR(At(px, 10, 10, 0), 100, 2);
    EXPECT_NEAR(At(px, 10, 10, 1), 50, 2);
    EXPECT_NEAR(At(px, 10, 10, 2), 20, 2);

    gSsaoShowOnly = 1;
    Fill(gScreenTexture5, kSize, kSize, Solid(200, 100, 40));
    CompositeSsao();
    px = Scene();
    EXPECT_NEAR(At(px, 10, 10, 0), 128, 2);
    EXPECT_NEAR(At(px, 10, 10, 2), 128, 2);
}

// Depth of field lays the blurred picture over the sharp one by depth: far
// scenery blurs, near stays sharp.
TEST_F(PostProcessing, DepthOfFieldBlursTheFarPicture)
{
    struct Case {
        const char* name;
        float depth;
        bool blurred;
    };
    // The far plane itself is where nothing was drawn: the cockpit view
    // clears the depth before its panel, and the world through the glass
    // must not blur as if it lay at the horizon.
    const Case cases[] = {{"near", 0.0f, false}, {"far", 0.9999999f, true}, {"nothing drawn", 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginPost();
        BlendOn();
        FillDepth(c.depth);
        Fill(gScreenTexture5, kSize, kSize, Checker);
        const auto before = Scene();
        ApplyDepthOfField();
        const double ratio = Contrast(Scene()) / Contrast(before);
        if (c.blurred)
            EXPECT_LT(ratio, 0.5);
        else
            EXPECT_GT(ratio, 0.95);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The frame pass's bokeh opens only for the far distance: the lens focuses
// on the nearest thing in the middle of the view (a block of the given
// distance there) and keeps sharp everything out to several times that
// distance, never less than 300 m; the land far behind a near helicopter
// softens; where nothing was drawn (the cockpit view clears the depth) the
// picture stays.
TEST_F(PostProcessing, BokehSoftensOnlyTheFarDistance)
{
    struct Case {
        const char* name;
        double middle, around;  // metres; 0 for the far plane, nothing drawn
        bool blurred;
    };
    const Case cases[] = {
        {"a helicopter in the middle, the pad around it", 12.0, 40.0, false},
        {"a helicopter in the middle, hills at 250 m", 12.0, 250.0, false},
        {"a helicopter in the middle, land at 8 km", 12.0, 8000.0, true},
        {"land at 2 km all over", 2000.0, 2000.0, false},
        {"a cockpit in the middle, nothing drawn around it", 1.2, 0.0, false},
    };
    gFrameOverlayTexture = overlay;  // clear: the frame pass's own blur stays out
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillDepthMetres([&](int x, int y) {
            const bool middle = x >= 20 && x < 44 && y >= 20 && y < 40;
            return middle ? c.middle : c.around;
        });
        BeginPost();
        Fill(gScreenTexture5, kSize, kSize, Checker);
        const auto before = Scene();
        gDepthOfField = 1;
        ApplyFramePass();
        const auto after = Scene();
        // The checker's contrast in the band left of the middle block.
        auto contrast = [](const std::vector<uint8_t>& px) {
            double sum = 0;
            for (int y = 8; y < kSize - 8; ++y)
                for (int x = 4; x < 16; ++x)
                    sum += std::abs(At(px, x + 1, y) - At(px, x, y));
            return sum;
        };
        const double ratio = contrast(after) / contrast(before);
        if (c.blurred)
            EXPECT_LT(ratio, 0.8);
        else
            EXPECT_GT(ratio, 0.98);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The bokeh runs at half size and is laid over the sharp picture by each
// pixel's depth. Against the full-size bokeh of the same run it stays above a
// PSNR floor for each picture (stated with it: the finer the picture's detail
// in the far land, the more the half size shows), over the demo flight's kinds
// of view: land running out to the horizon under the sky with a helicopter
// near in the middle, and land all at the horizon. A pixel nearer than the
// ring's reach is the sharp picture's own, the edge to the far land included.
TEST_F(PostProcessing, HalfSizeBokehMatchesTheFullSizeOne)
{
    struct View {
        const char* name;
        std::function<double(int x, int y)> metres;
    };
    const auto helicopter = [](int x, int y) { return x >= 20 && x < 44 && y >= 12 && y < 30; };
    const View views[] = {
        {"land from 200 m at the bottom to the horizon, sky above, a helicopter at 12 m",
         [&](int x, int y) {
             if (helicopter(x, y))
                 return 12.0;
             return y >= 48 ? 0.0 : 200.0 * std::pow(100.0, y / 47.0);
         }},
        {"land at 8 km all over", [](int, int) { return 8000.0; }},
    };
    struct Picture {
        const char* name;
        Painter paint;
        double floorDb;
    };
    const auto land = Land;
    const Picture pictures[] = {
        {"smooth land", [&](int x, int y, uint8_t* p) { land(x, y, p, 0); }, 48.0},
        {"land with a grain of +-12", [&](int x, int y, uint8_t* p) { land(x, y, p, 3); }, 43.0},
        {"4-pixel checker of 40 and 200", Checker, 24.0},
        {"noise", Noise, 26.0},
    };
    gFrameOverlayTexture = overlay;  // clear: the frame pass's own blur stays out
    gDepthOfField = 1;
    for (const View& v : views)
        for (const Picture& pic : pictures) {
            SCOPED_TRACE(std::string(v.name) + ", " + pic.name);
            FillDepthMetres(v.metres);
            std::vector<uint8_t> full, half;
            for (bool fullSize : {true, false}) {
                gPostFullSize = fullSize;
                BeginPost();
                Fill(gScreenTexture5, kSize, kSize, pic.paint);
                ApplyFramePass();
                (fullSize ? full : half) = Scene();
            }
            gPostFullSize = false;
            const double psnr = Psnr(full, half);
            EXPECT_GE(psnr, pic.floorDb);
            EXPECT_LT(psnr, 99.0);  // the far land differs a little: the half path ran
            std::vector<uint8_t> sharp((size_t)kSize * kSize * 4);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    pic.paint(x, y, &sharp[((size_t)y * kSize + x) * 4]);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    if (v.metres(x, y) > 0.0 && v.metres(x, y) < 300.0)
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(At(half, x, y, c), At(sharp, x, y, c)) << x << "," << y;
        }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The blurs of bloom and depth of field run in quarter-size targets (their
// first picture, the bright pass or the plain copy, at the reduced size).
// Against the reduced targets' chains of the same run each pass stays above a
// PSNR floor per picture (stated with it), on pictures of the demo flight's
// kinds: smooth land under a bright sky, land with a grain, bright glints on
// a dark sea, and noise (the worst case). Depth of field leaves the near
// picture as it is on either path.
TEST_F(PostProcessing, QuarterSizeBlurChainsMatchTheReducedOnes)
{
    const auto land = [](int x, int y, uint8_t* p, int detail) {
        Land(x, y, p, detail);
        if (y >= 44)  // the sky, bright enough to glow near the sun
            p[0] = p[1] = p[2] = (uint8_t)(std::min(255, 200 + (y - 44) * 3));
    };
    const Painter glints = [](int x, int y, uint8_t* p) {
        const bool glint = (x + 3 * (y / 7)) % 13 < 3 && y % 7 < 2;  // 3 x 2 pixels, scattered
        p[0] = glint ? 255 : 30, p[1] = glint ? 255 : 50, p[2] = glint ? 250 : 80, p[3] = 255;
    };
    struct Case {
        const char* name;
        void (*pass)();
        Painter paint;
        float depth;  // of the whole scene
        double floorDb;
    };
    const Case cases[] = {
        {"bloom, smooth land under a bright sky", ApplyBloom, [&](int x, int y, uint8_t* p) { land(x, y, p, 0); },
         1.0f, 48.0},
        {"bloom, land with a grain", ApplyBloom, [&](int x, int y, uint8_t* p) { land(x, y, p, 3); }, 1.0f, 48.0},
        {"bloom, glints on a dark sea", ApplyBloom, glints, 1.0f, 36.0},
        {"bloom, noise", ApplyBloom, Noise, 1.0f, 42.0},
        {"depth of field, smooth far land", ApplyDepthOfField, [&](int x, int y, uint8_t* p) { land(x, y, p, 0); },
         0.9999999f, 44.0},
        {"depth of field, far land with a grain", ApplyDepthOfField,
         [&](int x, int y, uint8_t* p) { land(x, y, p, 3); }, 0.9999999f, 44.0},
        {"depth of field, far noise", ApplyDepthOfField, Noise, 0.9999999f, 32.0},
        {"depth of field, near noise", ApplyDepthOfField, Noise, 0.99f, 99.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillDepth(c.depth);
        std::vector<uint8_t> pictures[2];
        for (bool fullSize : {true, false}) {
            gPostFullSize = fullSize;
            BeginPost();
            BlendOn();
            Fill(gScreenTexture5, kSize, kSize, c.paint);
            c.pass();
            BeginPost();
            pictures[fullSize ? 0 : 1] = Scene();
        }
        gPostFullSize = false;
        const double psnr = Psnr(pictures[0], pictures[1]);
        EXPECT_GE(psnr, c.floorDb);
        Fill(gScreenTexture5, kSize, kSize, c.paint);
        const auto before = Scene();
        if (c.floorDb < 99.0) {  // the pass changed the picture on both paths
            EXPECT_GT(DifferingPixels(before, pictures[0]), kSize * kSize / 4);
            EXPECT_GT(DifferingPixels(before, pictures[1]), kSize * kSize / 4);
        } else {
            EXPECT_EQ(DifferingPixels(before, pictures[1]), 0);
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The middle distance (a kilometre of the depth program's range) stays
// nearly sharp: the blur belongs to the far land and the sky.
TEST_F(PostProcessing, DepthOfFieldKeepsTheMiddleDistanceSharp)
{
    BeginPost();
    BlendOn();
    FillDepth(0.999995f);
    Fill(gScreenTexture5, kSize, kSize, Checker);
    const auto before = Scene();
    ApplyDepthOfField();
    EXPECT_GT(Contrast(Scene()) / Contrast(before), 0.75);
}

// Rain brightens the frame where the glass mask is wet; dry glass keeps it.
// The glass mask itself is cleared to black and drawn by the vehicles.
TEST_F(PostProcessing, RainOnGlassFollowsTheMask)
{
    struct Case {
        uint8_t mask;
        int expected;
    };
    for (const Case& c : {Case{0, 100}, Case{255, 120}}) {
        SCOPED_TRACE(c.mask);
        BeginPost();
        Fill(gScreenTexture5, kSize, kSize, Solid(100, 100, 100));
        Fill(gScreenTexture7, kSize, kSize, Solid(c.mask, c.mask, c.mask));
        ApplyRainOnGlass();
        EXPECT_NEAR(At(Scene(), 30, 30), c.expected, 2);
    }

    static int drawn = 0;
    drawn = 0;
    gDrawVehicleGlassMasksSeam = [] { ++drawn; };
    Fill(gScreenTexture7, kSize, kSize, Solid(255, 255, 255));
    RenderGlassMask();
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(Read(gScreenTexture7, kSize, kSize)[0], 0);
    GLint attached = 0;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &attached);
    EXPECT_EQ((GLuint)attached, gScreenTexture5);
    float clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 1.0f);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// With a still camera the motion blur has nothing to smear: the frame comes
// back unchanged, in and out of the scene. A camera that moved by a hair
// since the last pass still runs it, and keeps the frame within a level.
TEST_F(PostProcessing, MotionBlurWithAStillCameraKeepsTheFrame)
{
    for (void (*pass)() : {ApplyMotionBlur, ApplyMotionBlurInScene}) {
        BeginPost();
        Fill(gScreenTexture5, kSize, kSize, Checker);
        const auto before = Scene();
        pass();
        const auto after = Scene();
        EXPECT_GT(Contrast(after), Contrast(before) * 0.95);
        EXPECT_NEAR(At(after, 10, 10), At(before, 10, 10), 3);
        EXPECT_TRUE(after == before);
    }
    gMotionPrevMatrix.m[12] = 1e-4f;
    const GLuint scene = gScreenTexture5;
    BeginPost();
    Fill(gScreenTexture5, kSize, kSize, Checker);
    const auto before = Scene();
    ApplyMotionBlur();
    EXPECT_NE(gScreenTexture5, scene) << "the pass did not run";
    const auto after = Scene();
    for (size_t i = 0; i < after.size(); i += 4)
        ASSERT_NEAR(after[i], before[i], 1) << i / 4;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A camera shifted sideways since the last pass smears every pixel along the
// shift: the mean of eight filtered taps a step apart, the step being half the
// screen-space motion over eight. The picture must match that reference.
TEST_F(PostProcessing, MotionBlurSmearsAsEightFilteredTaps)
{
    struct Case {
        const char* name;
        float tx, ty;  // the previous view's shift; at depth 1 the step is -shift / 16000 of the screen
    };
    const Case cases[] = {
        {"shift along x", 90.0f, 0.0f},
        {"shift along y, the other way", 0.0f, -85.0f},
        {"both", 60.0f, 45.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginPost();
        Fill(gScreenTexture5, kSize, kSize, Checker);
        std::vector<uint8_t> source(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                uint8_t p[4];
                Checker(x, y, p);
                source[y * kSize + x] = p[0];
            }
        gMotionPrevMatrix = VEK_SetMatrixIdentity();
        gMotionPrevMatrix.m[12] = c.tx;
        gMotionPrevMatrix.m[13] = c.ty;
        ApplyMotionBlur();
        const auto after = Scene();
        // Bilinear, clamped to the edge, in texel units.
        auto texel = [&](int x, int y) {
            x = std::min(std::max(x, 0), kSize - 1);
            y = std::min(std::max(y, 0), kSize - 1);
            return (double)source[y * kSize + x];
        };
        auto sample = [&](double u, double v) {
            u -= 0.5;
            v -= 0.5;
            const int x = (int)std::floor(u), y = (int)std::floor(v);
            const double fx = u - x, fy = v - y;
            return (texel(x, y) * (1 - fx) + texel(x + 1, y) * fx) * (1 - fy) +
                   (texel(x, y + 1) * (1 - fx) + texel(x + 1, y + 1) * fx) * fy;
        };
        const double sx = c.tx / 16000.0 * kSize, sy = c.ty / 16000.0 * kSize;
        int worst = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double sum = 0;
                for (int i = 0; i < 8; ++i)
                    sum += sample(x + 0.5 + sx * i, y + 0.5 + sy * i);
                worst = std::max(worst, std::abs(At(after, x, y) - (int)std::lround(sum / 8.0)));
            }
        EXPECT_LE(worst, 2);
        int moved = 0;  // the smear itself: the checker's edges soften
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                moved = std::max(moved, std::abs(At(after, x, y) - (int)source[y * kSize + x]));
        EXPECT_GT(moved, 40);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The light rays' passes run at a quarter of the screen over a copy of their
// source, blending over their own last rays as the reduced passes blend over
// theirs, and the rays are carried up to the reduced target the composite
// reads. Over a few frames of the sun ahead, at full strength under a clear
// sky (each pass replaces its picture) and under half a cloud cover (each
// blends half over the last), the quarter-size rays stay above a PSNR floor
// against the reduced ones of the same run, per source picture (stated with
// it).
TEST_F(PostProcessing, QuarterSizeLightRaysMatchTheReducedOnes)
{
    const int rw = gReducedTargetWidth, rh = gReducedTargetHeight;
    const auto readReduced = [&](GLuint texture) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> px((size_t)rw * rh * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    struct Source {
        const char* name;
        Painter paint;
        double floorClearDb, floorCloudedDb;  // under half a cloud cover the source's copy shows through
    };
    const Source sources[] = {
        {"sky over a dark ridge",
         [&](int x, int y, uint8_t* p) {
             const bool sky = y > rh / 2 + (int)std::lround(3.0 * std::sin(x * 0.7));
             p[0] = p[1] = p[2] = sky ? 250 : 30, p[3] = 255;
         },
         48.0, 32.0},
        {"clouds in the sky",
         [&](int x, int y, uint8_t* p) {
             const bool cloud = ((x / 3) * 7 + (y / 2) * 5) % 11 < 3;
             p[0] = p[1] = p[2] = cloud ? 90 : 240, p[3] = 255;
         },
         40.0, 29.0},
        {"noise", Noise, 38.0, 27.0},
    };
    float clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (const float cloudiness : {0.0f, 0.5f})
        for (const Source& src : sources) {
            SCOPED_TRACE(std::string(src.name) + (cloudiness > 0.0f ? ", half clouded" : ", clear"));
            std::vector<uint8_t> rays[2];
            for (bool fullSize : {true, false}) {
                gPostFullSize = fullSize;
                // Both paths start from black rays.
                glClearColor(0, 0, 0, 0);
                uint32_t quarter[2] = {0, 0};
                ASSERT_TRUE(BindQuarterRaysTargets(quarter, nullptr, nullptr));
                for (uint32_t t : quarter) {
                    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, t, 0);
                    glClear(GL_COLOR_BUFFER_BIT);
                }
                Fill(gReducedTexture1, rw, rh, Solid(0, 0, 0, 0));
                for (int frame = 0; frame < 4; ++frame) {
                    // The frame's state at its rays step: the reduced framebuffer
                    // with the ray source drawn, blending on, the sun ahead.
                    Fill(gReducedTexture2, rw, rh, src.paint);
                    gLightRaysStrength = 1.0f;
                    gCloudiness = cloudiness;
                    gCamera = {};
                    gLightPosition[0] = 300.0f;
                    gLightPosition[1] = 200.0f;
                    gLightPosition[2] = -1000.0f;
                    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
                    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                              gReducedTexture2, 0);
                    glViewport(0, 0, rw, rh);
                    MainPerspective();
                    glViewport(0, 0, rw, rh);
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    UpdateSunVisibility();
                }
                rays[fullSize ? 0 : 1] = readReduced(gReducedTexture1);
            }
            gPostFullSize = false;
            glClearColor(clear[0], clear[1], clear[2], clear[3]);
            const double psnr = Psnr(rays[0], rays[1]);
            EXPECT_GE(psnr, cloudiness > 0.0f ? src.floorCloudedDb : src.floorClearDb);
            EXPECT_LT(psnr, 99.0);  // the quarter path ran
            for (const auto& px : rays) {  // the rays themselves, on both paths
                int brightest = 0;
                for (size_t i = 0; i < px.size(); i += 4)
                    brightest = std::max(brightest, (int)px[i]);
                EXPECT_GT(brightest, 60);
            }
        }
    gCloudiness = 0.0f;
    glDisable(GL_BLEND);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
