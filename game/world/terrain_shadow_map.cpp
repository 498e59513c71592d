#include "terrain_shadow_map.h"

#include "day_lighting.h"
#include "frame_view.h"
#include "render_state.h"
#include "screen_size.h"
#include "vek_glutil.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>

double VEK_SHADOW_CAMERA_VIEW[32] = {};
TerrainDepthSeam gDrawTerrainDepthSeam = nullptr;

namespace {

const int kMapSize = 2048;
const float kCentre[3] = {12500.0f, 0.0f, 12500.0f};

double ScreenAspect() { return gScreenHeight > 0 ? (double)gScreenWidth / (double)gScreenHeight : 1.0; }

// The sun may turn this far, seen from the middle of the world, before the
// map is drawn again. One texel spans about 12 m; half a degree moves the
// shadow of a 300 m ridge by under 3 m. The kept map and its texture matrix
// stay consistent with each other, so the shadows only lag the sun by as much.
const double kSunTurnCos = 0.99996192306;  // cos(0.5 degrees)

bool SunCloseTo(const float a[3], const float b[3])
{
    double u[3], v[3], uu = 0.0, vv = 0.0, uv = 0.0;
    for (int i = 0; i < 3; ++i) {
        u[i] = (double)a[i] - kCentre[i];
        v[i] = (double)b[i] - kCentre[i];
        uu += u[i] * u[i];
        vv += v[i] * v[i];
        uv += u[i] * v[i];
    }
    if (uu == 0.0 || vv == 0.0)
        return uu == vv;
    return uv >= kSunTurnCos * std::sqrt(uu * vv);
}

// What the map's content depends on, as of its last drawing.
struct MapKey {
    bool valid;
    float light[3];
    double aspect;
    uint32_t framebuffer, texture;
    TerrainDepthSeam draw;
    bool operator==(const MapKey& o) const
    {
        return valid && o.valid && SunCloseTo(light, o.light) && aspect == o.aspect && framebuffer == o.framebuffer &&
               texture == o.texture && draw == o.draw;
    }
};
MapKey sDrawnMap = {};

// The state a drawn pass leaves behind, for a frame that keeps the map.
void SkipShadowMapPass()
{
    glPushMatrix();  // the pass's own, which its end takes back
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    EndShadowMapPass();
}

}  // namespace

void ComputeTerrainShadowEye(const float light[3], float eye[3])
{
    const float heading = VEK_GetHeadingDegrees(kCentre[0], kCentre[2], light[0], light[2]) + 180.0f;
    const float pitch = VEK_GetPitchDegrees(kCentre[0], kCentre[1], kCentre[2], light[0], light[1], light[2]);
    const float hr = heading * -0.0174532924f;
    const float pr = pitch * 0.0174532924f;
    eye[0] = (float)(std::sin(hr) * std::cos(pr)) * 23200.0f;
    eye[1] = (float)std::sin(pr) * 23200.0f;
    eye[2] = (float)(-std::cos(hr) * std::cos(pr)) * 23200.0f;
}

void VEK_BeginShadowMapPass(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gShadowMapFramebuffer);
    glClear(GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(65.0, ScreenAspect(), 10.0, 40000.0);
    glGetDoublev(GL_PROJECTION_MATRIX, gShadowLightProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    gluLookAt(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, gShadowLightView);
    glViewport(0, 0, kMapSize, kMapSize);
}

void EndShadowMapPass()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glPopMatrix();
    glPushMatrix();
    glViewport(0, 0, gScreenWidth, gScreenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(gViewProjection.fieldOfView, ScreenAspect(), gViewProjection.nearPlane, gViewProjection.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void VEK_SetShadowMapTextureMatrix()
{
    glGetDoublev(GL_MODELVIEW_MATRIX, VEK_SHADOW_CAMERA_VIEW);
    InvertRigidMatrixD(VEK_SHADOW_CAMERA_VIEW, VEK_SHADOW_CAMERA_VIEW + 16);
    BindShadowMapTextureMatrix(VEK_SHADOW_CAMERA_VIEW + 16);
    glActiveTexture(GL_TEXTURE0);
}

void RenderTerrainShadowMap()
{
    if (!gFboSupported)
        return;
    const MapKey key = {true,           {gLightPosition[0], gLightPosition[1], gLightPosition[2]},
                        ScreenAspect(), gShadowMapFramebuffer,
                        gShadowMapTexture, gDrawTerrainDepthSeam};
    if (key == sDrawnMap) {
        SkipShadowMapPass();
    } else {
        float eye[3];
        ComputeTerrainShadowEye(gLightPosition, eye);
        VEK_BeginShadowMapPass(eye[0], eye[1], eye[2], kCentre[0], kCentre[1], kCentre[2]);
        if (gDrawTerrainDepthSeam)
            gDrawTerrainDepthSeam();
        EndShadowMapPass();
        sDrawnMap = key;
    }
    VEK_SetShadowMapTextureMatrix();
}

void InvalidateTerrainShadowMap()
{
    sDrawnMap.valid = false;
}
