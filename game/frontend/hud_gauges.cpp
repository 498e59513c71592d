/*
 * Draws the single gauges, both in the quarter-screen cells of the instrument panel and as the
 * 0.8-scaled overlay in the lower right corner. Each public gauge opens a frame object whose
 * constructor pushes and places the matrix and whose destructor pops it, so the gauge body draws
 * around its own centre in units of the screen height. The attitude gauge clips its face and
 * moving pitch band with stencil discs; the stencil is cleared only in squares around the gauge,
 * so each disc is cleared before the next is written. Needle angles, texts and lamp places come
 * from the shared value functions.
 */
#include "hud_gauges.h"

#include "active_vehicle.h"
#include "asset_lists.h"
#include "bitmap_font.h"
#include "car_instance.h"
#include "heli_controls.h"
#include "hud.h"
#include "hud_values.h"
#include "model_draw.h"
#include "quad_draw.h"
#include "render_state.h"
#include "scissor_box.h"
#include "screen_size.h"
#include "settings.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

namespace {

float H() { return (float)gScreenHeight; }
float W() { return (float)gScreenWidth; }
uint32_t Tex(const char* path) { return StartTextureByPath(path); }

// Texture u 0..1 left to right, v 0 at the top to 1 at the bottom.
void CentredQuad(uint32_t texture, float a, float b)
{
    // Passing +b before -b puts v 0 on the upper edge.
    DrawTexturedQuad2D(texture, 0, 1, 0, 1, -a, a, b, -b);
}
// Every face is 0.26 H square around the gauge centre.
void Face(const char* texture) { CentredQuad(Tex(texture), 0.13f * H(), 0.13f * H()); }

// By default a needle is 0.16 H long and 0.01 H wide, centred on the pivot and turned by angle
// degrees about z.
void Needle(float angle, float a = 0.08f, float b = 0.005f)
{
    glPushMatrix();
    glRotatef(angle, 0, 0, 1);
    CentredQuad(Tex("gfx/meters/arrow.png"), a * H(), b * H());
    glPopMatrix();
}

void Text(float x, float y, const std::string& text, float scale)
{
    PrintText((int32_t)x, (int32_t)y, text.c_str(), 0, scale);
}

// The jitter's size follows the scaled speed; rand supplies the varying part.
int32_t Jitter(float speed) { return NeedleJitter(std::fabs(speed * HUD_SPEED_FACTOR), rand()); }

// A cell gauge's frame: centred in its W/4 x H/4 cell, x scaled by the aspect.
struct CellFrame {
    // The cell's centre is an eighth of the screen in from its corner; only x takes the aspect.
    CellFrame(float x, float y, float sx, float sy)
    {
        glPushMatrix();
        glTranslatef(x + 0.125f * W(), y + 0.125f * H(), 0.0f);
        glScalef(gHudAspect * sx, sy, 1.0f);
    }
    // The pop on scope exit ends the gauge's placement, so gauge bodies may return anywhere.
    ~CellFrame() { glPopMatrix(); }
};
// An overlay gauge's frame at its screen place, scaled by 0.8.
struct OverlayFrame {
    OverlayFrame(float x, float y)
    {
        glPushMatrix();
        glTranslatef(x, y, 0.0f);
        glScalef(0.8f, 0.8f, 0.8f);
    }
    ~OverlayFrame() { glPopMatrix(); }
};

// The body's vertical velocity; 0 when no body is there, including an uninstalled aircraft seam.
float VerticalSpeed()
{
    btRigidBody* body = nullptr;
    if (gAircraftMode)
        body = gHudSeams.aircraftBody ? gHudSeams.aircraftBody() : nullptr;
    else if (gActiveHeli)
        body = HudBody(gActiveHeli->hullBody);
    return body ? VEK_GetBodyLinearVelocity(body).y() : 0.0f;
}

// Writes 1 into the stencil inside a disc of radius r and lets only that through.
void StencilDisc(float r)
{
    // Unbinding the texture leaves the shadow and the mask untextured.
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(0, 0, 0, 0.25f);
    // The first draw is a visible quarter-opaque shadow; the second, with colour masked off, only
    // marks the stencil.
    DrawScaledModelB(r);  // the shadow
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    DrawScaledModelB(r);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // From here only pixels marked 1 pass, until EndStencil turns the test off.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// The stencil holds nothing but the disc just written: clearing the disc's
// square leaves it clear. A whole-target stencil clear reads and writes
// every depth texel on a software rasterizer.
void EndStencil(float r)
{
    glDisable(GL_STENCIL_TEST);
    // The square reaches 1.05 r so the disc's edge pixels are cleared too.
    ClearStencilInSquare(0.0f, 0.0f, 1.05f * r);
}

// Everything the gauge draws under the stencil test lies within this half
// size (the pitch band, 0.26 H a side, turned by the bank).
float AttitudeReach() { return 0.37f * H(); }

void Horizon(float bank, float pitch, float heading)
{
    const float h = H();
    // Clearing the whole reach first keeps marks left by an earlier gauge here from passing the
    // test.
    ClearStencilInSquare(0.0f, 0.0f, AttitudeReach());
    StencilDisc(0.12f * h);
    Face("gfx/meters/ang2.png");
    EndStencil(0.12f * h);
    StencilDisc(0.093f * h);
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
    glRotatef(bank, 0, 0, 1);
    // One texture height per 180 degrees of pitch; the band repeats.
    DrawTexturedQuad2D(Tex("gfx/meters/ang2.png"), 0, 1, -pitch / 180.0f, 1.0f - pitch / 180.0f, -0.26f * h, 0.26f * h,
                       0.26f * h, -0.26f * h);
    glPopMatrix();
    EndStencil(0.093f * h);
    Face("gfx/meters/ang.png");
    // The ring's north mark turns against the turn, as a compass card does:
    // turning right (the heading falling) carries it round to the left.
    glPushMatrix();
    glRotatef(-heading, 0, 0, 1);
    CentredQuad(Tex("gfx/meters/comarr.png"), 0.21f * h, 0.21f * h);
    glPopMatrix();
}

void SpeedDial(float speed)
{
    Face("gfx/meters/spd.png");
    // The needle angle takes the speed and this frame's jitter.
    Needle(SpeedNeedleAngle(speed, Jitter(speed)));
}

void PowerAndClimb(float power)
{
    const float h = H();
    Face("gfx/meters/trn.png");
    // Without the quadric only the power arc is skipped; the face and climb needle still draw.
    if (gQuadric) {
        glBindTexture(GL_TEXTURE_2D, Tex("gfx/meters/trn2.png"));
        GLint cull = GL_BACK;
        // Front faces are culled while the disk draws, and the cull mode found on entry is
        // restored after it.
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        glCullFace(GL_FRONT);
        // The arc fills the ring between 0.08 H and 0.13 H, starting at 180 degrees and sweeping
        // PowerArcSweep(power) degrees.
        gluPartialDisk(gQuadric, 0.08f * h, 0.13f * h, 6, 6, 180.0, PowerArcSweep(power));
        glCullFace((GLenum)cull);
    }
    Needle(ClimbNeedleAngle(VerticalSpeed()));
}

// A lamp of half-size 0.02 H: the unlit left half or the lit right half.
void Lamp(const char* texture, bool lit)
{
    // The lamp texture holds both states side by side; lit picks the right half.
    const float a = 0.02f * H(), u = lit ? 0.5f : 0.0f;
    DrawTexturedQuad2D(Tex(texture), u, u + 0.5f, 0, 1, -a, a, a, -a);
}

}  // namespace

void DrawAttitudeGauge(float x, float y, float bank, float pitch, float heading, float sx, float sy)
{
    CellFrame f(x, y, sx, sy);
    Horizon(bank, pitch, heading);
}

void DrawSpeedGauge(float x, float y, float forward, float side, float speed, float sx, float sy)
{
    (void)forward, (void)side;
    CellFrame f(x, y, sx, sy);
    SpeedDial(speed);
}

void DrawAltimeterGauge(float x, float y, float altitude, float sx, float sy)
{
    CellFrame f(x, y, sx, sy);
    Face("gfx/meters/alt.png");
    Needle(AltimeterNeedleAngle(altitude));
    Text(-0.05f * H(), -0.045f * H(), AltitudeText(altitude), 0.3f);
}

void DrawHeadingGauge(float x, float y, float angle, float sx, float sy)
{
    CellFrame f(x, y, sx, sy);
    glPushMatrix();
    // The heading card turns with the angle while the arrow on top stays fixed.
    glRotatef(angle, 0, 0, 1);
    Face("gfx/meters/heading.png");
    glPopMatrix();
    Face("gfx/meters/headingarr.png");
}

void DrawPowerGauge(float x, float y, float power, float sx, float sy)
{
    CellFrame f(x, y, sx, sy);
    PowerAndClimb(power);
}

void DrawClockGauge(float x, float y, int32_t hours, int32_t minutes, int32_t seconds, float sx, float sy)
{
    CellFrame f(x, y, sx, sy);
    const ClockHands hands = ClockHandAngles(hours, minutes, seconds);
    Face("gfx/meters/clock.png");
    // The hour hand is shorter and a little wider than the others.
    Needle((float)hands.hour, 0.05f, 0.006f);
    Needle((float)hands.minute);
    // The second hand is red, and the colour goes back to white for whatever draws next.
    glColor4f(1, 0, 0, 1);
    Needle((float)hands.second);
    glColor4f(1, 1, 1, 1);
}

void DrawTurnGauge(float x, float y, float bank, float rate, float sx, float sy)
{
    CellFrame f(x, y, sx, sy);
    const float h = H();
    const uint32_t scale = Tex("gfx/meters/turn3.png");
    glPushMatrix();
    glRotatef(TurnBankAngle(bank), 0, 0, 1);
    Face("gfx/meters/turn2.png");
    glPopMatrix();
    // The lower half of the scale texture stays fixed on the face's lower half; the upper half,
    // the ball, is drawn over the same place shifted sideways by the turn rate.
    DrawTexturedQuad2D(scale, 0, 1, 0.5f, 1, -0.13f * h, 0.13f * h, 0, -0.13f * h);
    glPushMatrix();
    glTranslatef(TurnBallOffset(rate, W()), 0, 0);
    DrawTexturedQuad2D(scale, 0, 1, 0, 0.5f, -0.13f * h, 0.13f * h, 0, -0.13f * h);
    glPopMatrix();
    Face("gfx/meters/turn1.png");
}

void DrawHudSpeedGauge(float first, float second, float speed)
{
    const float h = H();
    OverlayFrame f(W() - 0.14f * h, 0.14f * h);
    const auto readout = [h](float value) {
        const std::string text = HudSpeedText(value);
        // The readout moves left by 0.009375 H for each character of its text.
        Text(-((float)text.size() * 0.009375f * h), 0.125f * h, text, 0.37f);
    };
    // Aircraft braking turns only the first readout red; the second is always white.
    if (gAircraftMode && gHudSeams.aircraftBraking && gHudSeams.aircraftBraking())
        glColor4f(1, 0, 0, 1);
    readout(first);
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
    // The second readout is turned a quarter turn.
    glRotatef(90.0f, 0, 0, 1);
    readout(second);
    glPopMatrix();
    SpeedDial(speed);
}

void DrawHudLamps()
{
    // The engine lamp reads the aircraft's seam in aircraft mode, the helicopter otherwise; a
    // missing seam or helicopter reads as off.
    const bool engine = gAircraftMode ? (gHudSeams.aircraftEngineOn && gHudSeams.aircraftEngineOn())
                                      : (gActiveHeli && gActiveHeli->engineOn);
    HudLamp lamps[3];
    // n lamps of the three are filled, and each one's kind indexes the texture table below.
    const int32_t n = ComputeHudLamps(gActiveHeli && gActiveHeli->hoverMode, gHeliToggleEnabled != 0, gZoomView != 0,
                                      engine, W(), H(), lamps);
    static const char* const kTextures[] = {"gfx/meters/autohover.png", "gfx/meters/precission.png",
                                            "gfx/meters/engine.png"};
    for (int32_t i = 0; i < n; ++i) {
        glPushMatrix();
        glTranslatef(lamps[i].x, lamps[i].y, 0);
        Lamp(kTextures[lamps[i].kind], lamps[i].lit);
        glPopMatrix();
    }
}

void DrawHudPowerGauge(float power, float altitude)
{
    const float h = H();
    OverlayFrame f(W() - 0.39f * h, 0.14f * h);
    PowerAndClimb(power);
    Text(-0.05f * h, -0.04f * h, AltitudeText(altitude), 0.36f);
}

void DrawHudAttitude(float bank, float pitch, float heading)
{
    const float h = H();
    OverlayFrame f(W() - 0.64f * h, 0.14f * h);
    Horizon(bank, pitch, heading);
    Text(-0.029f * h, 0.125f * h, HeadingText(heading), 0.37f);
    // Clears the gauge's reach once more after the heading text, so nothing drawn later is clipped
    // by marks left here.
    ClearStencilInSquare(0.0f, 0.0f, AttitudeReach());
}

void DrawVehicleSpeedGauge(float speed)
{
    const float h = H();
    OverlayFrame f(W() - 0.14f * h, 0.14f * h);
    Face("gfx/meters/cspd.png");
    Needle(VehicleSpeedNeedleAngle(speed, Jitter(speed)));
}

void DrawVehicleEngineLamp()
{
    bool lit;
    // An active car decides the lamp before any ship; with neither, the lamp stays unlit.
    if (gActiveCar)
        lit = gActiveCar->engineOn != 0;
    else
        lit = gActiveShip && gActiveShip->engineOn;
    glPushMatrix();
    // The lamp sits to the left of the vehicle speed dial, low in the corner.
    glTranslatef(W() - 0.265f * H(), 0.07f * H(), 0);
    Lamp("gfx/meters/engine.png", lit);
    glPopMatrix();
}
