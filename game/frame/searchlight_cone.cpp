#include "searchlight_cone.h"

#include "render_state.h"
#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>

#include "active_vehicle.h"
#include "asset_lists.h"
#include "day_lighting.h"
#include "heli_draw.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "shader_bank.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"

namespace {

// How strongly the beam shows in the air: fully at night, faintly by day,
// when a real beam is hardly seen.
float BeamVisibility()
{
    return std::clamp(0.15f + gDarkness * 1.1f, 0.15f, 1.0f);
}

}  // namespace

void DrawSearchlightCone()
{
    VehicleInstance* heli = gActiveHeli;
    if (!heli || !heli->searchlightOn || !heli->hullBody || !heli->hullBody->body)
        return;
    AttachColourTexture(gScreenTexture6);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The beam follows the hull, turned by the light's pitch and yaw, as the
    // helicopter update places it.
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, heli->hullBody->body);
    const VEK_Matrix pitch = VEK_MakeRotationZ(heli->searchlightPitch * 0.0174532924f);
    const VEK_Matrix yaw = VEK_MakeRotationY(heli->searchlightYaw * 0.0174532924f);
    m = VEK_MultiplyMatrices(&pitch, &m);
    m = VEK_MultiplyMatrices(&yaw, &m);
    heli->searchlightMatrix = m;
    float at[4];
    SearchlightPosition(heli, at);
    m.m[12] = at[0];
    m.m[13] = at[1];
    m.m[14] = at[2];

    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glDepthMask(GL_FALSE);
    glCullFace(GL_BACK);
    BindTextureUnit(1, StartTextureByPath("gfx/searchlightnoise_NRM.png"));
    BindTextureUnit(0, StartTextureByPath("gfx/searchlight.png"));
    glPushMatrix();
    glMultMatrixf(m.m);
    // The program takes the beam's strength from the vertex colour, which
    // the fixed lighting would otherwise replace by the hull's shading.
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    const float v = BeamVisibility();
    glColor4f(v, v, v, 1.0f);
    UseSlightShader(0.002f);
    if (gQuadric)
        gluCylinder(gQuadric, 0.01, 0.2 * heli->searchlightBeam, 10.0, 16, 1);
    glUseProgram(0);
    glPopAttrib();
    glPopMatrix();
    glCullFace(GL_FRONT);

    const int w = gScreenWidth, h = gScreenHeight;
    AttachColourTexture(gScreenTexture5);
    glDisable(GL_DEPTH_TEST);
    Begin2D((float)w, (float)h);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    BindTextureUnit(1, StartTextureByPath("gfx/searchlight_NRM.png"));
    BindTextureUnit(0, gScreenTexture6);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    UseSlightShader(0.002f);
    DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0, 1, 0, 1, 0, (float)w, 0, (float)h);
    glUseProgram(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    End2D();
    glClearColor(1, 1, 1, 1);
}
