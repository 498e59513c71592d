#include "post_processing.h"

#include "day_lighting.h"
#include "log.h"
#include "frame_view.h"
#include "profiler.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "weather_state.h"

#include <GL/glew.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

uint8_t gSsaoEnabled = 1;
uint8_t gSsaoShowOnly = 0;
float gLightRaysStrength = 0.5f;
float gTvTimer = 0.0f;
uint32_t gFrameOverlayTexture = 0;
uint32_t gWaterEyeNormalTexture = 0;
bool gPostFullSize = false;

namespace {

// A framebuffer of its own with colour textures of one size (linear, clamped
// to the edge), made when first asked for and again when the size changes.
struct OwnTarget {
    uint32_t framebuffer = 0;
    uint32_t textures[2] = {0, 0};
    int32_t width = 0, height = 0;
};
OwnTarget sHalf;         // the bokeh's
OwnTarget sQuarterBlur;  // the blur chains of bloom and depth of field
OwnTarget sQuarterRays;  // the light rays' passes

void FreeOwnTarget(OwnTarget* t)
{
    if (t->framebuffer)
        glDeleteFramebuffersEXT(1, &t->framebuffer);
    for (uint32_t& texture : t->textures)
        if (texture)
            glDeleteTextures(1, &texture);
    *t = OwnTarget{};
}

// Binds the target's framebuffer with its first texture attached; false (and
// the screen framebuffer bound) when it cannot be made.
bool BindOwnTarget(OwnTarget* t, int32_t w, int32_t h, int count)
{
    if (w <= 0 || h <= 0)
        return false;
    if (t->framebuffer && t->width == w && t->height == h) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->framebuffer);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, t->textures[0], 0);
        return true;
    }
    FreeOwnTarget(t);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (int i = 0; i < count && i < 2; ++i)
        t->textures[i] = PlainTexture(w, h, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    glGenFramebuffersEXT(1, &t->framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, t->textures[0], 0);
    t->width = w;
    t->height = h;
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;
    LogText("post-processing target: framebuffer incomplete, the passes run at their full size");
    FreeOwnTarget(t);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    return false;
}

// Roles of the render-target rows (screen_textures.h).
uint32_t SceneColor() { return gScreenTexture5; }
uint32_t PostScratch() { return gScreenTexture6; }
uint32_t GlassMask() { return gScreenTexture7; }
uint32_t LightRays() { return gReducedTexture1; }
uint32_t Ssao() { return gQuarterTexture1; }
uint32_t SceneDepth() { return gScreenDepthStencilTexture; }

bool Query(FrameQuerySeam seam) { return seam && seam(); }

void Attach(uint32_t texture)
{
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
}

void BindUnit(int unit, uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void FullScreen(uint32_t texture)
{
    DrawTexturedQuad2D(texture, 0, 1, 0, 1, 0, (float)gScreenWidth, 0, (float)gScreenHeight);
}

// A draw whose every pixel has alpha 1: blended over the target it is the
// draw itself, and without blending the rasterizer need not read the target.
void FullScreenOpaque(uint32_t texture)
{
    const bool blending = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    FullScreen(texture);
    if (blending)
        glEnable(GL_BLEND);
}

void Unbind() { glUseProgram(0); }

// The ping-pong pair of a blur chain, bound; its draws cover (0, 0) to
// (width, height) under the screen's projection and viewport. The chain's
// first picture is drawn into the reduced target A as ever (a bright pass
// must see a small glint as that size does); its blurs, a glow or the far
// land's softening, run at a quarter of the screen, the first of them carrying
// the picture there. The reduced pair at the full-size setting.
struct BlurChain {
    uint32_t a, b;
    int32_t width, height;
};

BlurChain BeginBlurChain()
{
    if (!gPostFullSize && BindOwnTarget(&sQuarterBlur, gQuarterTargetWidth, gQuarterTargetHeight, 2))
        return {sQuarterBlur.textures[0], sQuarterBlur.textures[1], gQuarterTargetWidth, gQuarterTargetHeight};
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
    return {gReducedTexture3, gReducedTexture4, gReducedTargetWidth, gReducedTargetHeight};
}

void ReducedDraw(uint32_t texture)
{
    DrawTexturedQuad2D(texture, 0, 1, 0, 1, 0, (float)gReducedTargetWidth, 0, (float)gReducedTargetHeight);
}

void ChainDraw(const BlurChain& c, uint32_t texture)
{
    DrawTexturedQuad2D(texture, 0, 1, 0, 1, 0, (float)c.width, 0, (float)c.height);
}

// The scene colour into the reduced target A, through the bloom's bright pass
// or plainly; then a horizontal and a vertical blur of the spread `first`,
// and of `second`, the horizontal ones scaled by `aspect`. Returns the
// texture that holds the result, program 0 selected.
uint32_t RunBlurChain(bool brightPass, float first, float second, float aspect)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
    Attach(gReducedTexture3);
    if (brightPass)
        UseToglowShader(0.8f);
    ReducedDraw(SceneColor());
    const BlurChain c = BeginBlurChain();
    uint32_t source = gReducedTexture3;
    for (const float spread : {first, second}) {
        Attach(c.b);
        UseBlur1Shader(spread * aspect, 1.0f);
        ChainDraw(c, source);
        Attach(c.a);
        UseBlur2Shader(spread, 1.0f);
        ChainDraw(c, c.b);
        source = c.a;
    }
    Unbind();
    return c.a;
}

// The scratch holds a pass's finished picture. Copying it back into the scene
// colour would be one more full-screen draw: the two targets, of one size and
// format, trade names instead, so that the scene colour is the picture.
void TakeScratchAsScene()
{
    std::swap(gScreenTexture5, gScreenTexture6);
    Attach(SceneColor());
}

bool MotionBlurAllowed()
{
    return gMotionBlur && !Query(gFreeCameraOnSeam) && !Query(gIntroCameraOnSeam);
}

void MotionBlurSteps()
{
    // The camera where it was at the last pass: no pixel moved, and each
    // pixel's smear is the pixel itself.
    if (std::memcmp(gMotionPrevMatrix.m, gMotionBlurViewMatrix.m, sizeof gMotionPrevMatrix.m) == 0)
        return;
    Attach(PostScratch());
    BindUnit(1, SceneDepth());
    BindUnit(0, SceneColor());
    UseMotionShader();
    FullScreenOpaque(QUAD_KEEP_TEXTURE);
    Unbind();
    TakeScratchAsScene();
}

// The frame pass blurs by the overlay's alpha; where that is zero its result
// is the scene's own pixel. Between the centres of four clear texels the
// filtered alpha is exactly zero, so those cells are copied and the pass's
// program runs on the rest (cells on the texture's border, which its wrap
// may mix with the far edge, stay with the program), when the overlay is
// stretched over the screen as it is in the game. Quads in pixels with
// their texture coordinates, four corners each, for the two draws.
struct FrameOverlaySplit {
    std::vector<float> clearCorners, clearCoords, blurCorners, blurCoords;
    bool stretched = false;  // the overlay at or above its own size over the quad
};

// A quad over (ox, oy) to (ox + w, oy + h) with texture coordinates 0..1.
struct QuadPlace {
    float ox, oy, w, h;
};

void AddCell(std::vector<float>* corners, std::vector<float>* coords, float x0, float x1, float y0, float y1,
             const QuadPlace& q)
{
    const float xy[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    corners->insert(corners->end(), xy, xy + 8);
    for (int i = 0; i < 8; i += 2) {
        coords->push_back((xy[i] - q.ox) / q.w);
        coords->push_back((xy[i + 1] - q.oy) / q.h);
    }
}

FrameOverlaySplit SplitByOverlay(uint32_t overlay, const QuadPlace& q)
{
    FrameOverlaySplit split;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, overlay);
    GLint tw = 0, th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    std::vector<uint8_t> alpha;
    if (tw > 1 && th > 1) {
        alpha.resize((size_t)tw * th);
        GLint pack = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
        glPixelStorei(GL_PACK_ALIGNMENT, pack);
    }
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    // Shrunk onto the screen, the overlay's smaller levels would mix a clear
    // texel with its neighbours.
    if (alpha.empty() || (float)tw > q.w || (float)th > q.h) {
        AddCell(&split.blurCorners, &split.blurCoords, q.ox, q.ox + q.w, q.oy, q.oy + q.h, q);
        return split;
    }
    split.stretched = true;
    auto clear = [&](int i, int j) {
        if (i < 0 || j < 0 || i + 1 >= tw || j + 1 >= th)
            return false;
        const uint8_t* a = &alpha[(size_t)j * tw + i];
        return (a[0] | a[1] | a[tw] | a[tw + 1]) == 0;
    };
    // Cell i runs from texel centre i to centre i + 1; cells -1 and tw - 1
    // reach the quad's edges.
    auto edgeX = [&](int i) { return q.ox + (i < 0 ? 0.0f : i >= tw ? q.w : (i + 0.5f) * q.w / tw); };
    auto edgeY = [&](int j) { return q.oy + (j < 0 ? 0.0f : j >= th ? q.h : (j + 0.5f) * q.h / th); };
    for (int j = -1; j < th; ++j) {
        const float y0 = edgeY(j), y1 = edgeY(j + 1);
        for (int i = -1; i < tw;) {
            const bool c = clear(i, j);
            int end = i + 1;
            while (end < tw && clear(end, j) == c)
                ++end;
            AddCell(c ? &split.clearCorners : &split.blurCorners, c ? &split.clearCoords : &split.blurCoords,
                    edgeX(i), edgeX(end), y0, y1, q);
            i = end;
        }
    }
    return split;
}

QuadPlace ScreenPlace() { return {0.0f, 0.0f, (float)gScreenWidth, (float)gScreenHeight}; }

void DrawCells(const std::vector<float>& corners, const std::vector<float>& coords)
{
    if (corners.empty())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners.data());
    glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
    glDrawArrays(GL_QUADS, 0, (GLsizei)(corners.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// The normal path's draw: the program where the overlay blurs, a plain copy
// of the scene where it is clear.
void DrawFramePassSplit()
{
    const FrameOverlaySplit split = SplitByOverlay(gFrameOverlayTexture, ScreenPlace());
    std::optional<TexelFilters> overlayBase;
    if (split.stretched)
        overlayBase.emplace(gFrameOverlayTexture, GL_LINEAR, GL_LINEAR);
    const bool blending = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    UseDofShader();
    BindUnit(1, gFrameOverlayTexture);
    BindUnit(0, SceneColor());
    DrawCells(split.blurCorners, split.blurCoords);
    Unbind();
    {
        // The copy: the scene's texel as it is, nothing else of the fixed path.
        const PlainCopyState plain;
        WithNearestTexels(
            SceneColor(),
            [](const void* c) {
                const FrameOverlaySplit* s = static_cast<const FrameOverlaySplit*>(c);
                DrawCells(s->clearCorners, s->clearCoords);
            },
            &split);
    }
    BindUnit(1, gFrameOverlayTexture);
    glActiveTexture(GL_TEXTURE0);
    if (blending)
        glEnable(GL_BLEND);
}

}  // namespace

bool BindHalfSizeTarget(uint32_t* texture, int32_t* width, int32_t* height)
{
    const int32_t w = (gScreenWidth + 1) / 2, h = (gScreenHeight + 1) / 2;
    if (!BindOwnTarget(&sHalf, w, h, 1))
        return false;
    glViewport(0, 0, w, h);
    *texture = sHalf.textures[0];
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

bool BindQuarterRaysTargets(uint32_t textures[2], int32_t* width, int32_t* height)
{
    const int32_t w = gQuarterTargetWidth, h = gQuarterTargetHeight;
    if (!BindOwnTarget(&sQuarterRays, w, h, 2))
        return false;
    glViewport(0, 0, w, h);
    textures[0] = sQuarterRays.textures[0];
    textures[1] = sQuarterRays.textures[1];
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

void DeleteHalfSizeTarget()
{
    FreeOwnTarget(&sHalf);
    FreeOwnTarget(&sQuarterBlur);
    FreeOwnTarget(&sQuarterRays);
}

PlainCopyState::PlainCopyState()
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    BindUnit(1, 0);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

PlainCopyState::~PlainCopyState() { glPopAttrib(); }

void DrawFullScreenWhereAlpha(uint32_t mask)
{
    const FrameOverlaySplit split = SplitByOverlay(mask, ScreenPlace());
    DrawCells(split.blurCorners, split.blurCoords);
}

void DrawQuadWhereAlpha(uint32_t texture, float x0, float x1, float y0, float y1)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    const FrameOverlaySplit split = SplitByOverlay(texture, {x0, y0, x1 - x0, y1 - y0});
    DrawCells(split.blurCorners, split.blurCoords);
}

void AdvanceTvTimer(float frameFactor)
{
    gTvTimer += 0.001f * frameFactor;
    if (gTvTimer > 1.3f)
        gTvTimer -= 1.6f;
}

float LightRaysAlpha(float strength, float darkness)
{
    return 7.0f * (0.4f * strength) * ClampFloat((1.0f - darkness) - 0.9f, 0.0f, 1.0f);
}

void RenderGlassMask()
{
    if (!(gRainAmount > 0.0f))
        return;
    Attach(GlassMask());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    UseRainglassShader();
    if (gDrawVehicleGlassMasksSeam)
        gDrawVehicleGlassMasksSeam();
    Unbind();
    glClearColor(1, 1, 1, 1);
    Attach(SceneColor());
}

void ApplyRainOnGlass()
{
    if (!(gRainAmount > 0.0f))
        return;
    Attach(PostScratch());
    BindUnit(2, GlassMask());
    BindUnit(1, gWaterEyeNormalTexture);
    BindUnit(0, SceneColor());
    UseGlassShader();
    FullScreen(QUAD_KEEP_TEXTURE);
    Unbind();
    TakeScratchAsScene();
}

void ApplyFinalFilter()
{
    if (gPostEffectLevel < 0)
        return;
    Attach(PostScratch());
    UseFinalShader((float)gScreenWidth, (float)gScreenHeight);
    {
        // Its five taps fall on texel centres (the target's pixel size).
        const TexelFilters centres(SceneColor(), GL_NEAREST, GL_NEAREST);
        FullScreen(SceneColor());
    }
    Unbind();
    if (gPostEffectLevel == 0) {
        TakeScratchAsScene();
        return;
    }
    Attach(SceneColor());
    BindUnit(1, SceneDepth());
    glActiveTexture(GL_TEXTURE0);
    UseGaaShader();
    BindUnit(0, PostScratch());
    FullScreen(QUAD_KEEP_TEXTURE);
    Unbind();
}

void ApplyBloom()
{
    if (!gBloom)
        return;
    const TexelFilters base(gReducedTexture3, GL_LINEAR, GL_LINEAR);  // its base level, not its smaller ones
    const uint32_t glow = RunBlurChain(true, 3.0f, 10.0f, 1.0f);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    Attach(SceneColor());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_ALPHA_TEST);
    FullScreen(glow);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ApplyFramePass()
{
    if (!Query(gIntroCameraOnSeam)) {
        Attach(PostScratch());
        DrawFramePassSplit();
    } else {
        Attach(gScreenCopyTexture);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        UseDofShader();
        BindUnit(1, gFrameOverlayTexture);
        BindUnit(0, SceneColor());
        FullScreen(QUAD_KEEP_TEXTURE);
        Unbind();
        Attach(PostScratch());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        AdvanceTvTimer(gFrameFactor);
        UseTvShader(gTvTimer);
        FullScreen(gScreenCopyTexture);
        Unbind();
    }
    glActiveTexture(GL_TEXTURE0);
    ProfileDetail("P framepass: ");
    if (!gDepthOfField) {
        TakeScratchAsScene();
        return;
    }
    BindUnit(1, SceneDepth());
    glActiveTexture(GL_TEXTURE0);
    // The ring is a blur of the far land, at most a few pixels wide: drawn at
    // half size, and laid over the sharp picture by each pixel's own depth.
    uint32_t half = 0;
    if (!gPostFullSize && BindHalfSizeTarget(&half, nullptr, nullptr)) {
        UseBokehShader();
        FullScreenOpaque(PostScratch());
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
        glViewport(0, 0, gScreenWidth, gScreenHeight);
        Attach(SceneColor());
        BindUnit(2, half);
        glActiveTexture(GL_TEXTURE0);
        UseBokehupShader();
        FullScreenOpaque(PostScratch());
        BindUnit(2, 0);
        glActiveTexture(GL_TEXTURE0);
    } else {
        Attach(SceneColor());
        UseBokehShader();
        FullScreenOpaque(PostScratch());
    }
    Unbind();
}

bool FramePassIsLastSceneRead(bool playerOnFoot)
{
    return !gDepthOfField && !(playerOnFoot && MotionBlurAllowed()) && !Query(gIntroCameraOnSeam);
}

void ApplyFramePassToWindow()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // The HUD's disc masks expect a clear stencil, as the scene's is; a clear
    // of depth and stencil together is the rasterizer's cheap whole clear.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    DrawFramePassSplit();
    glActiveTexture(GL_TEXTURE0);
    ProfileDetail("P framepass: ");
    // The names trade as after the pass into the scratch: the orbs read the
    // scratch, which holds the picture the pass started from.
    std::swap(gScreenTexture5, gScreenTexture6);
}

void CompositeLightRays()
{
    if (!(gGraphicsLevel > 1 && gLightRaysStrength > 0.0f))
        return;
    // At night the alpha is 0 and the additive draw adds nothing.
    const float alpha = LightRaysAlpha(gLightRaysStrength, gDarkness);
    if (!(alpha > 0.0f))
        return;
    const TexelFilters base(LightRays(), GL_LINEAR, GL_LINEAR);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    BindUnit(1, SceneDepth());
    BindUnit(0, LightRays());
    UseAlpharaysShader(alpha);
    FullScreen(QUAD_KEEP_TEXTURE);
    Unbind();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CompositeSsao()
{
    if (!(gSsaoEnabled && gGraphicsLevel > 1))
        return;
    if (gSsaoShowOnly) {
        FullScreen(Ssao());
        return;
    }
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    FullScreen(Ssao());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ApplyMotionBlur()
{
    if (!MotionBlurAllowed())
        return;
    MotionBlurSteps();
}

void ApplyMotionBlurInScene()
{
    if (!MotionBlurAllowed())
        return;
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, gScreenWidth, 0, gScreenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    MotionBlurSteps();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

void ApplyDepthOfField()
{
    if (!gDepthOfField)
        return;
    const float aspect = gScreenWidth > 0 ? (float)gScreenHeight / (float)gScreenWidth : 1.0f;
    const TexelFilters base(gReducedTexture3, GL_LINEAR, GL_LINEAR);
    const uint32_t blurred = RunBlurChain(false, 3.0f, 6.0f, aspect);
    ProfileDetail("P dof blur: ");

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    Attach(SceneColor());
    BindUnit(1, SceneDepth());
    BindUnit(0, blurred);
    UseDepthShader(1.1f);
    FullScreen(QUAD_KEEP_TEXTURE);
    Unbind();
}
