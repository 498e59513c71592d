/*
 * Draws the HUD for whichever vehicle ChooseHudSubject picks. For flying, the body's transform,
 * Euler angles, velocity and the terrain height under it become FlightValues, which feed both the
 * instrument panel rendered off-screen into gInstrumentTexture and the corner overlay; cars and
 * ships get only a speed dial and an engine lamp. gHudPrevHeading carries the heading from one
 * panel render to the next. The add-on aircraft is reached only through gHudSeams, whose empty
 * entries read as no body and zero throttle.
 */
#include "hud.h"

#include "active_vehicle.h"
#include "car_instance.h"
#include "asset_lists.h"
#include "bitmap_font.h"
#include "day_lighting.h"
#include "heli_controls.h"
#include "hud_gauges.h"
#include "hud_values.h"
#include "map_view.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "shader_bank.h"
#include "ship_instance.h"
#include "terrain_grid.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <GL/glew.h>

#include <cmath>

int32_t gHudMode = 0;
float gHudPrevHeading = 0.0f;
// A reference, so this name and gScreenTexture1 always hold the same texture id.
uint32_t& gInstrumentTexture = gScreenTexture1;
HudSeams gHudSeams = {};

// A null object gives a null body, which the callers treat as nothing to draw.
btRigidBody* HudBody(VEK_PhysicObject* object) { return object ? object->body : nullptr; }

namespace {

FlightValues FlightValuesOf(btRigidBody* body)
{
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    btVector3 e;
    VEK_GetBodyEuler(&e, body);
    const btVector3 v = VEK_GetBodyLinearVelocity(body);
    const float velocity[3] = {v.x(), v.y(), v.z()}, euler[3] = {e.x(), e.y(), e.z()};
    // The ground height is sampled under the body's x and z, the matrix's translation entries 12
    // and 14.
    return ComputeFlightValues(m.m, velocity, euler, GetTerrainHeight(m.m[12], m.m[14]));
}

// c holds seven cell lower-left corners in gauge order: attitude, speed, altimeter, heading,
// power, clock, turn; sx and sy scale every gauge of the set.
void DrawInstrumentSet(const InstrumentInputs& in, float sx, float sy, const float c[7][2])
{
    DrawAttitudeGauge(c[0][0], c[0][1], in.attitude[0], in.attitude[1], in.attitude[2], sx, sy);
    DrawSpeedGauge(c[1][0], c[1][1], in.speed[0], in.speed[1], in.speed[2], sx, sy);
    DrawAltimeterGauge(c[2][0], c[2][1], in.altitude, sx, sy);
    DrawHeadingGauge(c[3][0], c[3][1], in.heading, sx, sy);
    DrawPowerGauge(c[4][0], c[4][1], in.power, sx, sy);
    DrawClockGauge(c[5][0], c[5][1], in.clock[0], in.clock[1], in.clock[2], sx, sy);
    DrawTurnGauge(c[6][0], c[6][1], in.turn[0], in.turn[1], sx, sy);
}

// The panel into gInstrumentTexture through the framebuffer bound now (the
// scene's), which gets its own colour texture back afterwards.
void RenderInstruments(const InstrumentInputs& in, float heading)
{
    // Without framebuffer support no panel is drawn and gHudPrevHeading stays as it was.
    if (!gFboSupported)
        return;
    const float w = (float)gScreenWidth, h = (float)gScreenHeight;
    GLint framebuffer = 0, colour = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    // With the window bound (the last full-screen pass drew straight into
    // it), the panel goes through the scene's framebuffer.
    const bool onWindow = framebuffer == 0;
    if (onWindow)
        framebuffer = (GLint)gSceneFramebuffers.screen;
    if (framebuffer == 0)
        return;  // no off-screen target to draw the panel through
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)framebuffer);
    // The framebuffer's own colour attachment is saved here so it can be put back once the panel
    // is done.
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &colour);
    // From here until the framebuffer is unbound, every draw goes into the instrument texture.
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gInstrumentTexture, 0);
    glColor4f(1, 1, 1, 1);
    DrawStretchedQuad2D(StartTextureByPath("gfx/meters/background.png"), 0, w, 0, h);

    // The full-size set fills the left half: two columns a quarter width apart and four rows from
    // 0.75 h down to 0.
    const float full[7][2] = {{0, 0.75f * h}, {0.25f * w, 0.75f * h}, {0, 0.5f * h}, {0.25f * w, 0.5f * h},
                              {0, 0.25f * h}, {0.25f * w, 0.25f * h}, {0, 0}};
    DrawInstrumentSet(in, 1.0f, 1.0f, full);
    // The small set on the right half is squeezed to 0.75 by 0.4; its rows sit at 2b + a = 0.295
    // h, b + a = 0.18 h, a = 0.065 h and a - b = -0.05 h.
    const float d = 0.005f * w, a = 0.065f * h, b = 0.115f * h;
    const float small[7][2] = {{0.5f * w + d, 2 * b + a}, {0.75f * w + d, 2 * b + a}, {0.5f * w + d, b + a},
                               {0.75f * w + d, b + a},    {0.5f * w + d, a},          {0.75f * w + d, a},
                               {0.5f * w + d, a - b}};
    UseAlphametersShader();
    DrawInstrumentSet(in, 0.75f, 0.4f, small);
    glUseProgram(0);

    // The minimap takes the cell whose lower-left corner is at 0.325 w, 0.325 h.
    DrawMinimap(0.325f * w, 0.325f * h);

    // Mipmaps are built with no framebuffer bound; then the saved attachment goes back on the same
    // framebuffer, and the window is rebound if it was bound on entry.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindTexture(GL_TEXTURE_2D, gInstrumentTexture);
    glGenerateMipmapEXT(GL_TEXTURE_2D);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, (GLuint)colour, 0);
    if (onWindow)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // Only a finished panel render moves the previous heading on, which ComputeInstrumentInputs
    // reads on the next frame.
    gHudPrevHeading = heading;
}

void DrawOverlay(const OverlayInputs& o)
{
    // With drawn unset the overlay is skipped entirely.
    if (!o.drawn)
        return;
    glPushMatrix();
    // The lift moves all three gauges; the horizon shift is added on top of it for the attitude
    // gauge only.
    glTranslatef(0, o.lift, 0);
    DrawHudSpeedGauge(o.speed[0], o.speed[1], o.speed[2]);
    DrawHudLamps();
    DrawHudPowerGauge(o.power, o.altitude);
    glTranslatef(o.horizonShift[0], o.horizonShift[1], 0);
    DrawHudAttitude(o.attitude[0], o.attitude[1], o.attitude[2]);
    glPopMatrix();
}

float FlyingPowerValue()
{
    // Without an installed throttle seam the aircraft reads zero throttle.
    if (gAircraftMode)
        return AircraftPowerValue(gHudSeams.aircraftThrottle ? gHudSeams.aircraftThrottle() : 0.0f);
    return HeliPowerValue(gActiveHeli->controlState[CONTROL_COLLECTIVE], gActiveHeli->enginePower,
                          gActiveHeli->rotorSpeed);
}

}  // namespace

void DrawHud(bool renderInstruments, int32_t hours, int32_t minutes, int32_t seconds)
{
    const float w = (float)gScreenWidth, h = (float)gScreenHeight;
    // gHudAspect is set on each call before any gauge or the minimap reads it.
    gHudAspect = w / h;
    // -1 stands for no active car or ship, the same value an uninstalled driver reads as.
    const int32_t carControl = gActiveCar ? gActiveCar->driver : -1;
    const int32_t shipControl = gActiveShip ? gActiveShip->driver : -1;
    switch (ChooseHudSubject(gActiveHeli != nullptr, gActiveCar != nullptr, carControl, gActiveShip != nullptr,
                             shipControl)) {
    case HUD_SUBJECT_FLYING: {
        // The add-on aircraft's body comes from its seam; otherwise it is the helicopter hull's
        // body.
        btRigidBody* body = gAircraftMode ? (gHudSeams.aircraftBody ? gHudSeams.aircraftBody() : nullptr)
                                          : HudBody(gActiveHeli->hullBody);
        if (!body)
            return;  // the aircraft is not there yet, or the hull is gone
        const FlightValues v = FlightValuesOf(body);
        // The panel texture is rendered before the overlay, which uses the same flight values.
        if (renderInstruments)
            RenderInstruments(ComputeInstrumentInputs(v, gAircraftMode != 0, gActiveHeli->controlState[CONTROL_COLLECTIVE],
                                                      gHudPrevHeading, gFrameFactor, hours, minutes, seconds),
                              v.heading);
        DrawOverlay(ComputeOverlayInputs(v, gAircraftMode != 0, FlyingPowerValue(), gHudMode, w, h));
        return;
    }
    case HUD_SUBJECT_CAR:
    case HUD_SUBJECT_SHIP: {
        // The car's body is used when a car is active with a driver index of 0 or more, otherwise
        // the ship's.
        btRigidBody* body = gActiveCar && carControl >= 0
                                ? CarBody(gActiveCar)
                                : HudBody(gActiveShip->body);
        if (!body)
            return;
        const FlightValues v = FlightValuesOf(body);
        // The dial reads the sideways speed's size plus the forward speed, scaled: 1000 forward
        // and 0 sideways gives 0.325.
        DrawVehicleSpeedGauge((std::fabs(v.side) + v.forward) * 0.000325f);
        DrawVehicleEngineLamp();
        return;
    }
    case HUD_SUBJECT_NONE:
        return;
    }
}

void DrawMissionClock(float heading, int32_t hours, int32_t minutes, int32_t seconds)
{
    const float w = (float)gScreenWidth, h = (float)gScreenHeight;
    glColor4f(1, 1, 1, 1);
    // The time backing is 0.2 h wide, centred across the screen around 0.91 h.
    DrawTexturedQuad2D(StartTextureByPath("gfx/meters/time2.png"), 0, 1, 0, 1, 0.5f * w - 0.1f * h,
                       0.5f * w + 0.1f * h, 0.91f * h + 0.025f * h, 0.91f * h - 0.025f * h);
    const std::string text = ClockText(hours, minutes, seconds);
    // The text is measured at scale 1 and scaled by 0.38, so half that width left of centre
    // centres it.
    PrintText((int32_t)(0.5f * w - 0.5f * 0.38f * (float)MeasureTextWidth(text.c_str(), 1)), (int32_t)(0.9f * h),
              text.c_str(), 0, 0.38f);
    glPushMatrix();
    glTranslatef(0.5f * w, 0.95f * h, 0);
    // The tape shows half the texture, u - 0.25 .. u + 0.25; a heading of 90 gives u = -0.25 and
    // the window -0.5 .. 0.
    const float u = heading / -360.0f;
    DrawTexturedQuad2D(StartTextureByPath("gfx/meters/compassback.png"), u - 0.25f, u + 0.25f, 0, 1, -0.13f * h,
                       0.13f * h, 0.02f * h, -0.02f * h);
    DrawTexturedQuad2D(StartTextureByPath("gfx/meters/compasson.png"), 0, 1, 0, 1, -0.14f * h, 0.14f * h, 0.025f * h,
                       -0.025f * h);
    glPopMatrix();
}

void DrawMinimap(float x, float y)
{
    glPushMatrix();
    // The map is centred in its cell, an eighth of the screen in from the corner, and stretched by
    // the aspect across.
    glTranslatef(x + 0.125f * (float)gScreenWidth, y + 0.125f * (float)gScreenHeight, 0);
    glScalef(1.73f * gHudAspect, 1.73f, 1);
    DrawMapView(false);
    glPopMatrix();
}
