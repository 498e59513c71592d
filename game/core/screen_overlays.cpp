/*
 * Draws the 2D overlays that end each frame. The reset ring's sweep follows how long the reset
 * action has been held on the frame clock. The fade cover is drawn at gScreenFade.level, as a
 * picture or as black. Textures load on first use into their cached slots.
 */
#include "screen_overlays.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

#include "asset_lists.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "game_hooks.h"
#include "quad_draw.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "vek_physics.h"

float gResetRingPhase = 0.0f;
uint32_t gResetStartMs = 0;
uint32_t gResetHoldMs = 3000;
uint32_t gResetRingTexture = 0;
uint32_t gFreeCameraMarkerTexture = 0;

namespace {

// Loads the texture the first time it is needed and keeps its name in the slot. A load that
// returns 0 is tried again on the next call.
uint32_t Texture(uint32_t* slot, const char* path)
{
    if (!*slot)
        *slot = StartTextureByPath(path);
    return *slot;
}

void EndOverlay()
{
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace

float ResetRingSweep(uint32_t nowMs, uint32_t startMs, uint32_t holdMs)
{
    if (holdMs == 0)
        return 0.0f;
    // The u32 subtraction keeps the held time right across a wrap of the millisecond clock. For
    // example, 1500 ms held of 3000 gives 180 degrees.
    return (float)(uint32_t)(nowMs - startMs) / (float)holdMs * 360.0f;
}

float CurrentResetRingSweep() { return ResetRingSweep(gFrameTickMs, gResetStartMs, gResetHoldMs); }

void DrawResetRing()
{
    gResetRingPhase += 0.2f * gFrameFactor;
    const float s = std::sin(gResetRingPhase);
    const float sweep = CurrentResetRingSweep();
    const float h = (float)gScreenHeight;
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glColor4f(0.5f, 0.75f, 1.0f, (s + 1.0f) * 0.5f);
    glPushMatrix();
    glTranslatef(0.5f * (float)gScreenWidth, 0.5f * h, 0.0f);
    glBindTexture(GL_TEXTURE_2D, Texture(&gResetRingTexture, "gfx/reset.png"));
    // Culling switches to back faces only for the disk and goes back to the game's GL_FRONT
    // culling afterwards.
    if (gQuadric && sweep > 0.0f) {
        glCullFace(GL_BACK);
        gluPartialDisk(gQuadric, 0.04 * h, 0.06 * h, 32, 1, 0.0, sweep);
        glCullFace(GL_FRONT);
    }
    glPopMatrix();
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glColor4f(1, 1, 1, 1);
}

void DrawScreenFade()
{
    const float w = (float)gScreenWidth, h = (float)gScreenHeight;
    // Under the free camera no fade is drawn at all, only a 10 x 10 marker at the centre, which is
    // hidden while paused.
    if (gFreeCameraOnSeam && gFreeCameraOnSeam()) {
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        if (!gPaused)
            DrawTexturedQuad2D(Texture(&gFreeCameraMarkerTexture, "gfx/maps/map_target.png"), 0, 1, 0, 1,
                               0.5f * w - 5.0f, 0.5f * w + 5.0f, 0.5f * h - 5.0f, 0.5f * h + 5.0f);
        EndOverlay();
        return;
    }
    const float level = gScreenFade.level;
    // The negated test also skips a NaN level.
    if (!(level > 0.0f))
        return;
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    if (gScreenFade.texture) {
        glColor4f(1, 1, 1, level);
        DrawTexturedQuad2D(gScreenFade.texture, 0, 1, 0, 1, 0, w, 0, h);
    } else {
        glColor4f(0, 0, 0, level);
        glDisable(GL_TEXTURE_2D);
        DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0, 1, 0, 1, 0, w, 0, h);
        glEnable(GL_TEXTURE_2D);
    }
    glColor4f(1, 1, 1, 1);
    EndOverlay();
}
