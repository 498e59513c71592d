#include "point_lights.h"
#include "profiler.h"

#include "deferred_lighting.h"
#include "game_hooks.h"
#include "frame_view.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "terrain_grid.h"
#include "world_programs.h"
#include "vek_math.h"
#include "vek_model.h"
#include "vek_window.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

PointLight gPointLights[POINT_LIGHT_CAPACITY];
int32_t gPointLightCount = 0;
uint8_t gPointLightsAdded = 0;
VEK_Ms3d_model* gLightVolumeModel = nullptr;

void SetLightEnabled(PointLight* light, uint8_t enabled) { light->enabled = enabled; }

void SetLightColor(PointLight* light, float r, float g, float b, float a)
{
    light->colour[0] = r;
    light->colour[1] = g;
    light->colour[2] = b;
    light->colour[3] = a;
}

void SetLightRange(PointLight* light, float range) { light->range = range; }
void SetLightPower(PointLight* light, float power) { light->power = power; }
void SetLightMatrix(PointLight* light, const float matrix[16]) { std::memcpy(light->matrix, matrix, sizeof light->matrix); }

void ResetPointLights()
{
    gPointLightCount = 0;
    gPointLightsAdded = 0;
}

PointLight* AddPointLight()
{
    gPointLightsAdded = 1;
    if (gPointLightCount < 0 || gPointLightCount >= POINT_LIGHT_CAPACITY)
        return nullptr;
    PointLight* light = &gPointLights[gPointLightCount++];
    light->active = 1;
    SetLightEnabled(light, 1);
    return light;
}

namespace {

void AttachSceneColour()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture5, 0);
}

void AttachDeferredTarget(uint32_t texture)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDeferredFramebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
}

// Projection of the main view, model-view identity and the camera's view.
void MainPerspective()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = gScreenHeight > 0 ? (double)gScreenWidth / (double)gScreenHeight : 1.0;
    gluPerspective(gViewProjection.fieldOfView, aspect, gViewProjection.nearPlane, gViewProjection.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CallFrameSeam(gApplyCameraViewSeam);
}

// Unit sphere of 8 rings x 12 segments, faces wound like the game's models
// (outward faces clockwise).
void DrawBuiltInSphere()
{
    const int rings = 8, segments = 12;
    const float pi = 3.14159265f;
    glBegin(GL_QUADS);
    for (int r = 0; r < rings; ++r) {
        const float p0 = pi * (float)r / rings - pi / 2, p1 = pi * (float)(r + 1) / rings - pi / 2;
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * pi * (float)s / segments, a1 = 2 * pi * (float)(s + 1) / segments;
            // Clockwise seen from outside.
            glVertex3f(std::cos(p0) * std::cos(a0), std::sin(p0), std::cos(p0) * std::sin(a0));
            glVertex3f(std::cos(p0) * std::cos(a1), std::sin(p0), std::cos(p0) * std::sin(a1));
            glVertex3f(std::cos(p1) * std::cos(a1), std::sin(p1), std::cos(p1) * std::sin(a1));
            glVertex3f(std::cos(p1) * std::cos(a0), std::sin(p1), std::cos(p1) * std::sin(a0));
        }
    }
    glEnd();
}

// Where the frame's light volumes land on screen, as normalised device
// x and y bounds. The passes draw and compose only there: elsewhere the
// light target stays black and the composite adds nothing.
struct LightBounds {
    bool valid = false;  // set by the last pass that had the camera's matrices
    bool any = false;    // some volume is in front of the eye
    float x0 = -1, y0 = -1, x1 = 1, y1 = 1;
    std::vector<LightScreenBox> boxes;  // each volume's own, the union's parts
};
LightBounds sLightBounds;

// The volume's box around the origin: the model's bounds, or the built-in
// unit sphere's.
void VolumeBox(float lo[3], float hi[3])
{
    const VEK_Ms3d_model* m = gLightVolumeModel;
    for (int a = 0; a < 3; ++a) {
        lo[a] = m && m->vertexCount ? m->boundMin[a] : -1.0f;
        hi[a] = m && m->vertexCount ? m->boundMax[a] : 1.0f;
    }
}

// From the current projection and model-view: the screen bounds of every
// active light's volume. A box that reaches to or behind the eye's plane
// takes the whole screen.
LightBounds ComputeLightBounds()
{
    float mv[16], pr[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    float lo[3], hi[3];
    VolumeBox(lo, hi);
    LightBounds b;
    b.valid = true;
    b.x0 = b.y0 = 1e30f;
    b.x1 = b.y1 = -1e30f;
    const int32_t count = gPointLightCount < POINT_LIGHT_CAPACITY ? gPointLightCount : POINT_LIGHT_CAPACITY;
    for (int32_t i = 0; i < count; ++i) {
        const PointLight& light = gPointLights[i];
        if (!light.active)
            continue;
        for (int c = 0; c < 8; ++c) {
            float p[3], e[4], clip[4];
            for (int a = 0; a < 3; ++a)
                p[a] = light.matrix[12 + a] + light.range * (((c >> a) & 1) ? hi[a] : lo[a]);
            for (int r = 0; r < 4; ++r)
                e[r] = mv[r] * p[0] + mv[4 + r] * p[1] + mv[8 + r] * p[2] + mv[12 + r];
            for (int r = 0; r < 4; ++r)
                clip[r] = pr[r] * e[0] + pr[4 + r] * e[1] + pr[8 + r] * e[2] + pr[12 + r] * e[3];
            if (!(clip[3] > 1e-3f) || !std::isfinite(clip[0]) || !std::isfinite(clip[1])) {
                b.any = true;
                b.x0 = b.y0 = -1;
                b.x1 = b.y1 = 1;
                b.boxes.assign(1, LightScreenBox{-1, -1, 1, 1});
                return b;
            }
            const float x = clip[0] / clip[3], y = clip[1] / clip[3];
            if (c == 0)
                b.boxes.push_back(LightScreenBox{x, y, x, y});
            LightScreenBox& own = b.boxes.back();
            own.x0 = std::min(own.x0, x);
            own.x1 = std::max(own.x1, x);
            own.y0 = std::min(own.y0, y);
            own.y1 = std::max(own.y1, y);
            b.any = true;
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

// The bounds as a scissor box of a w x h target, grown by margin pixels;
// false when it holds no pixel.
bool ScissorBox(const LightBounds& b, int w, int h, int margin, int box[4])
{
    if (!b.any)
        return false;
    const float x0 = std::max(b.x0, -1.0f), x1 = std::min(b.x1, 1.0f);
    const float y0 = std::max(b.y0, -1.0f), y1 = std::min(b.y1, 1.0f);
    if (x0 > x1 || y0 > y1)
        return false;
    const int px0 = std::max(0, (int)std::floor((x0 * 0.5f + 0.5f) * (float)w) - margin);
    const int px1 = std::min(w, (int)std::ceil((x1 * 0.5f + 0.5f) * (float)w) + margin);
    const int py0 = std::max(0, (int)std::floor((y0 * 0.5f + 0.5f) * (float)h) - margin);
    const int py1 = std::min(h, (int)std::ceil((y1 * 0.5f + 0.5f) * (float)h) + margin);
    if (px0 >= px1 || py0 >= py1)
        return false;
    box[0] = px0;
    box[1] = py0;
    box[2] = px1 - px0;
    box[3] = py1 - py0;
    return true;
}

// Above the ground's highest point round a light, the room its tallest
// trees take, with some to spare.
const float kGroundClearance = 50.0f;

// The composite's tile, in screen pixels.
const int kCompositeTile = 16;

// Scissors to the box when there is one, else to nothing; restores on leaving.
class LightScissor {
public:
    LightScissor(const LightBounds& b, int w, int h, int margin)
    {
        wasOn_ = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, old_);
        int box[4] = {0, 0, 0, 0};
        any_ = ScissorBox(b, w, h, margin, box);
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0], box[1], box[2], box[3]);
    }
    ~LightScissor()
    {
        glScissor(old_[0], old_[1], old_[2], old_[3]);
        if (!wasOn_)
            glDisable(GL_SCISSOR_TEST);
    }
    bool Any() const { return any_; }

private:
    GLboolean wasOn_ = GL_FALSE;
    GLint old_[4] = {};
    bool any_ = false;
};

}  // namespace

bool LightsReachGround(const PointLight* lights, int32_t count, const VEK_TerrainData& grid, float clearance)
{
    if (!grid.cells || grid.columns < 2 || grid.rows < 2 || !(grid.cellSizeX > 0.0f) || !(grid.cellSizeZ > 0.0f))
        return count > 0;
    float lo[3], hi[3];
    VolumeBox(lo, hi);
    float extent = 1.0f;
    for (int a = 0; a < 3; ++a)
        extent = std::max(extent, std::max(std::fabs(lo[a]), std::fabs(hi[a])));
    for (int32_t i = 0; i < count; ++i) {
        const PointLight& light = lights[i];
        if (!light.active)
            continue;
        const float x = light.matrix[12], y = light.matrix[13], z = light.matrix[14];
        const float reach = std::fabs(light.range) * extent;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(reach))
            return true;
        // The grid points round the volume's footprint, a square further each way.
        const float c0 = std::floor((x - reach) / grid.cellSizeX) - 1.0f, c1 = std::ceil((x + reach) / grid.cellSizeX) + 1.0f;
        const float r0 = std::floor((z - reach) / grid.cellSizeZ) - 1.0f, r1 = std::ceil((z + reach) / grid.cellSizeZ) + 1.0f;
        if (c0 < 0.0f || r0 < 0.0f || c1 > (float)(grid.columns - 1) || r1 > (float)(grid.rows - 1))
            return true;  // off the grid: no heights to go by
        float top = 0.0f;  // the sea
        for (int c = (int)c0; c <= (int)c1; ++c)
            for (int r = (int)r0; r <= (int)r1; ++r)
                top = std::max(top, grid.cells[c][r].height);
        if (!(y - reach > top + clearance))
            return true;
    }
    return false;
}

std::vector<LightScreenRect> CoverLightBoxes(const std::vector<LightScreenBox>& boxes, int w, int h, int margin,
                                             int tile)
{
    std::vector<LightScreenRect> rects;
    if (w <= 0 || h <= 0 || tile <= 0)
        return rects;
    const int columns = (w + tile - 1) / tile, rows = (h + tile - 1) / tile;
    std::vector<uint8_t> covered((size_t)columns * rows, 0);
    for (const LightScreenBox& box : boxes) {
        LightBounds one;
        one.any = true;
        one.x0 = box.x0;
        one.y0 = box.y0;
        one.x1 = box.x1;
        one.y1 = box.y1;
        int px[4];
        if (!ScissorBox(one, w, h, margin, px))
            continue;
        for (int ty = px[1] / tile; ty <= (px[1] + px[3] - 1) / tile; ++ty)
            for (int tx = px[0] / tile; tx <= (px[0] + px[2] - 1) / tile; ++tx)
                covered[(size_t)ty * columns + tx] = 1;
    }
    // Runs of covered tiles along each row; a run that repeats on the next
    // row grows downwards instead of starting a rectangle of its own.
    struct Open {
        int tx0, tx1, ty0, ty1;
    };
    std::vector<Open> open, next;
    const auto close = [&](const Open& o) {
        const int x = o.tx0 * tile, y = o.ty0 * tile;
        rects.push_back(LightScreenRect{x, y, std::min(w, o.tx1 * tile) - x, std::min(h, o.ty1 * tile) - y});
    };
    for (int ty = 0; ty <= rows; ++ty) {
        next.clear();
        for (int tx = 0; ty < rows && tx < columns;) {
            if (!covered[(size_t)ty * columns + tx]) {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < columns && covered[(size_t)ty * columns + tx])
                ++tx;
            next.push_back(Open{start, tx, ty, ty + 1});
        }
        for (const Open& o : open) {
            bool continued = false;
            for (Open& n : next)
                if (n.tx0 == o.tx0 && n.tx1 == o.tx1) {
                    n.ty0 = o.ty0;
                    continued = true;
                }
            if (!continued)
                close(o);
        }
        open.swap(next);
    }
    return rects;
}

void ClearLightAccumulation()
{
    if (!gDeferredFramebuffer)  // no framebuffers: nothing to clear
        return;
    AttachDeferredTarget(gLightAccumTexture);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void RenderDeferredNormals()
{
    if (!gPointLightsAdded)
        return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDeferredFramebuffer);
    glClearColor(1, 1, 1, 1);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gDeferredNormalTexture, 0);
    glViewport(0, 0, gDeferredWidth, gDeferredHeight);
    MainPerspective();
    // The light pass reads normals only under its volumes: the rest of the
    // target is neither cleared nor drawn.
    sLightBounds = ComputeLightBounds();
    {
        const LightScissor scissor(sLightBounds, gDeferredWidth, gDeferredHeight, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (scissor.Any()) {
            glPolygonOffset(1, 1);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Lights that hang high over the ground and the sea reach neither,
            // nor the trees and grass, whose pixels take the ground's normals:
            // under their volumes the ground's pixels get no light whatever
            // their normals, so the ground is left out.
            const int32_t count = std::min(gPointLightCount, POINT_LIGHT_CAPACITY);
            if (LightsReachGround(gPointLights, count, gTerrain, kGroundClearance)) {
                UseTerrainnormalShader();
                CallFrameSeam(gDrawTerrainNormalsSeam);
                UnbindShader();
            }
            ProfileDetail("I ground normals: ");
            CallFrameSeam(gDrawShipNormalsSeam);
            CallFrameSeam(gDrawActorsNormalPassSeam);

            glPolygonOffset(-4, -4);
            glEnable(GL_POLYGON_OFFSET_FILL);
            CallFrameSeam(gDrawBuildingsDeferredNormalsSeam);
            glDisable(GL_POLYGON_OFFSET_FILL);

            CallFrameSeam(gDrawCarsNormalsSeam);
            CallFrameSeam(gDrawShipsNormalsSeam);
            CallFrameSeam(gDrawVehiclesNormalsSeam);
            ProfileDetail("I object normals: ");
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    SetMaterial();

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, gScreenWidth, gScreenHeight);
    AttachSceneColour();
    glPolygonOffset(0, 0);
}

void BeginDeferredLightPass(uint32_t normalTexture, uint32_t depthTexture)
{
    glUseProgram(gDeferredLightPointProgram);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, normalTexture);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
}

void RenderDeferredLights()
{
    if (!gPointLightsAdded)
        return;
    AttachDeferredTarget(gLightAccumTexture);
    glViewport(0, 0, gDeferredWidth, gDeferredHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = gScreenHeight > 0 ? (double)gScreenWidth / (double)gScreenHeight : 1.0;
    gluPerspective(gViewProjection.fieldOfView, aspect, gViewProjection.nearPlane, gViewProjection.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    CallFrameSeam(gApplyCameraViewSeam);
    sLightBounds = ComputeLightBounds();

    BeginDeferredLightPass(gDeferredNormalTexture, gScreenDepthStencilTexture);
    const VEK_Matrix inverse =
        VEK_MakePerspective(60.0f, (float)VEK_WIN_WIDTH, (float)VEK_WIN_HEIGHT, 0.05f, 200000.0f);
    glUniformMatrix4fv(gDeferredLightPointLocProjectionBiasInverse, 1, GL_FALSE, inverse.m);
    glDisable(GL_DEPTH_TEST);

    // Only the volume's inner faces: each lit pixel gets one layer, and a
    // light whose range holds the eye still lights its surroundings.
    GLint cullMode = GL_FRONT;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    const int32_t count = gPointLightCount < POINT_LIGHT_CAPACITY ? gPointLightCount : POINT_LIGHT_CAPACITY;
    for (int32_t i = 0; i < count; ++i) {
        const PointLight& light = gPointLights[i];
        if (!light.active)
            continue;
        glUniform3f(gDeferredLightPointLocLcolor, light.colour[0], light.colour[1], light.colour[2]);
        glUniform1f(gDeferredLightPointLocPower, light.power);
        glUniform4f(gDeferredLightPointLocPos, light.matrix[12], light.matrix[13], light.matrix[14], light.range);
        if (gLightVolumeModel)
            VEK_DrawModelGeometry(gLightVolumeModel);
        else
            DrawBuiltInSphere();
    }
    glCullFace((GLenum)cullMode);
    if (!culling)
        glDisable(GL_CULL_FACE);

    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glUseProgram(0);
    AttachSceneColour();
    glViewport(0, 0, gScreenWidth, gScreenHeight);
}

void CompositeDeferredLights()
{
    if (!gPointLightsAdded)
        return;
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, gScreenWidth, 0, gScreenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (gPostEffectLevel >= 0)
        UseFinalShader((float)gScreenWidth, (float)gScreenHeight);
    {
        // Black light adds nothing: only the screen over the volumes, grown by
        // the filter's reach (a light texel and a screen pixel each way), is
        // drawn, in tiles, so that the gaps between far-apart lights are not.
        // Each tile takes the whole quad's pixels under a scissor.
        LightBounds all;
        all.any = true;
        all.boxes.assign(1, LightScreenBox{-1, -1, 1, 1});
        const int reach = 2 + (gDeferredWidth > 0 ? 2 * gScreenWidth / gDeferredWidth + 2 : 0);
        const LightBounds& bounds = sLightBounds.valid ? sLightBounds : all;
        const LightScissor scissor(bounds, gScreenWidth, gScreenHeight, reach);
        if (scissor.Any())
            for (const LightScreenRect& r :
                 CoverLightBoxes(bounds.boxes, gScreenWidth, gScreenHeight, reach, kCompositeTile)) {
                glScissor(r.x, r.y, r.w, r.h);
                DrawTexturedQuad2D(gLightAccumTexture, 0, 1, 0, 1, 0, (float)gScreenWidth, 0, (float)gScreenHeight);
            }
    }
    sLightBounds = LightBounds();
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
