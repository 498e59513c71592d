/*
 * Owns three particle containers and the presets and per-frame callbacks that fill and animate
 * them. CreateParticleContainers makes the containers, UpdateParticleEffects steps each existing
 * one and FreeParticleEffects deletes them; presets called before creation or after freeing do
 * nothing. Each sprite preset randomizes position, drift, fade, size and color through shared
 * helpers. It then hands the sprite UpdateFlameSprite or UpdateSmokeSprite, with
 * FaceSpriteToCamera as the draw callback. SpawnSparks fills line particles that UpdateSpark
 * cools, pulls down and bounces off physics hits. Every callback scales its step by gFrameFactor.
 */
#include "fire_effects.h"

#include <cmath>

#include "camera_state.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "vek_physics.h"
#include "vek_physics_query.h"
#include "vek_utils.h"

// Null until CreateParticleContainers. Every preset returns at once while its container is null.
VEK_SpriteParticleSystem* gSpriteParticles = nullptr;
VEK_ParticleSystem* gLineParticles = nullptr;
VEK_ParticleTypeTable* gParticleTypes = nullptr;
float gWaterLevel = 0.0f;

namespace {

const float kDegToRad = 0.017453292f;

// Returns VEK_RandomInt's integer as a float for the scale factors below.
float Rnd(int32_t a, int32_t b) { return (float)VEK_RandomInt(a, b); }

// A Rnd(0, 359) angle in radians.
float RndAngle() { return (float)VEK_RandomInt(0, 359) * kDegToRad; }

// Phase speed of every preset: 1..2, either way round.
float RandomSpin()
{
    float p = Rnd(100, 200) * 0.01f;
    // Negative about half the time, so sprites roll either way.
    if (VEK_RandomInt(0, 100) > 50) p = -p;
    return p;
}

// The values every preset sets the same way; -1 when the container is full.
int32_t AddPresetSprite(float x, float y, float z, float w, VEK_SpriteCallback update)
{
    VEK_SpriteParticleSystem* s = gSpriteParticles;
    int32_t i = VEK_AddSprite(s, x, y, z, w, update);
    if (i < 0) return -1;
    VEK_SetSpriteVisible(s, i, 1);
    VEK_SetSpriteRising(s, i, 1);
    // Starts invisible and rising, so StepOpacity fades it in up to maxOpacity 1.
    VEK_SetSpriteOpacity(s, i, 0.0f);
    VEK_SetSpriteMaxOpacity(s, i, 1.0f);
    VEK_SetSpriteDrawCallback(s, i, FaceSpriteToCamera);
    return i;
}

// D(S): a random direction scaled by S.
void SetRandomDirection(int32_t i, float speed)
{
    // c is a heading and d an elevation. The vector (sin c cos d, sin d, cos c cos d) has unit
    // length, so the direction's length equals speed.
    float c = RndAngle(), d = RndAngle();
    VEK_SetSpriteSpeed(gSpriteParticles, i, speed);
    VEK_SetSpriteDirection(gSpriteParticles, i, speed * std::sin(c) * std::cos(d), speed * std::sin(d),
                           speed * std::cos(c) * std::cos(d), 1.0f);
}

// Opacity rise and fall shared by flames and smoke; true once the sprite is fully faded.
void StepOpacity(VEK_Sprite* p, float ff)
{
    // While rising, opacity grows by fadeIn until it passes maxOpacity; it is then clamped and
    // falling begins. After that it shrinks by fadeOut with no floor, so callers see it go
    // negative.
    if (p->rising) {
        p->opacity += p->fadeIn * ff;
        if (p->opacity > p->maxOpacity) {
            p->opacity = p->maxOpacity;
            p->rising = 0;
        }
    } else {
        p->opacity -= p->fadeOut * ff;
    }
}

}  // namespace

void CreateParticleContainers()
{
    // Only missing containers are created, but the atlas and both particle types are set again on
    // every call.
    if (!gLineParticles) gLineParticles = new VEK_ParticleSystem();
    if (!gSpriteParticles) gSpriteParticles = new VEK_SpriteParticleSystem();
    if (!gParticleTypes) gParticleTypes = new VEK_ParticleTypeTable(2);
    // An 8 by 4 atlas. Presets use cells 0 and 7, or a cell given by the caller.
    VEK_BuildSpriteAtlas(gSpriteParticles, 8, 4);
    VEK_SetSpriteTypeTable(gSpriteParticles, gParticleTypes);
    VEK_SetParticleTypeEnabled(gParticleTypes, 0, 1);
    // Type 0 is red and steady; type 1 is green and blinks through BlinkParticleType. Both use the
    // right quarter of the texture in u.
    VEK_SetParticleTypeColor(gParticleTypes, 0, 1.0f, 0.0f, 0.0f, 1.0f);
    VEK_SetParticleTypeTexRect(gParticleTypes, 0, 0.75f, 0.0f, 1.0f, 1.0f);
    VEK_SetParticleTypeEnabled(gParticleTypes, 1, 1);
    VEK_SetParticleTypeColor(gParticleTypes, 1, 0.0f, 1.0f, 0.0f, 1.0f);
    VEK_SetParticleTypeTexRect(gParticleTypes, 1, 0.75f, 0.0f, 1.0f, 1.0f);
    VEK_SetParticleTypeBlink(gParticleTypes, 1, 1000, 250);
    VEK_SetParticleTypeCallback(gParticleTypes, 1, BlinkParticleType);
}

void UpdateParticleEffects()
{
    if (gLineParticles) VEK_UpdateLineParticles(gLineParticles);
    if (gSpriteParticles) VEK_UpdateSprites(gSpriteParticles);
    if (gParticleTypes) VEK_UpdateParticleTypes(gParticleTypes);
}

void FreeParticleEffects()
{
    // Deleting null does nothing, so this may run twice. Nulling the pointers lets
    // CreateParticleContainers rebuild them.
    delete gSpriteParticles;
    delete gLineParticles;
    delete gParticleTypes;
    gSpriteParticles = nullptr;
    gLineParticles = nullptr;
    gParticleTypes = nullptr;
}

void BlinkParticleType(VEK_ParticleType* t)
{
    // With both periods zero the type stays as it is.
    if (!t->blinkOff && !t->blinkOn) return;
    const uint32_t now = gGameTimeMs;
    const uint32_t period = t->enabled ? t->blinkOn : t->blinkOff;
    // The unsigned difference still measures elapsed time across a wrap of the game clock. With
    // blinkOn 1000 and blinkOff 250, the type is enabled a little over 1 s, then disabled a little
    // over 0.25 s.
    if (now - t->lastToggle > period) {
        t->enabled = !t->enabled;
        t->lastToggle = now;
    }
}

// ---- presets -----------------------------------------------------------------------

void SpawnFlameSprite(float x, float y, float z, float, int32_t cell, float scale, float spread)
{
    if (!gSpriteParticles) return;
    // The unnamed fourth float is ignored. r runs from 0 to spread in hundredths, so the sprite
    // starts up to spread units from (x, y, z) in a random direction.
    float r = Rnd(0, (int32_t)(spread * 100.0f)) * 0.01f;
    float a = RndAngle(), b = RndAngle();
    int32_t i = AddPresetSprite(x + r * std::sin(a) * std::cos(b), y + r * std::sin(b),
                                z + r * std::cos(a) * std::cos(b), 1.0f, UpdateFlameSprite);
    if (i < 0) return;
    VEK_SpriteParticleSystem* s = gSpriteParticles;
    // Drift of up to 0.06, in a random direction.
    SetRandomDirection(i, Rnd(0, 150) * 0.0004f);
    VEK_SetSpriteRiseDirection(s, i, 0.0f, 1.0f, 0.0f, 1.0f);
    VEK_SetSpriteRiseSpeed(s, i, Rnd(100, 400) * 0.000035f * scale);
    // fade lies in 0.0049..0.0063. At gFrameFactor 1 the tenfold fade-in reaches opacity 1 in 16
    // to 21 steps, and fade-out empties it in about 159 to 204 more.
    float fade = Rnd(70, 90) * 0.00007f;
    VEK_SetSpriteFadeOut(s, i, fade);
    VEK_SetSpriteFadeIn(s, i, 10.0f * fade);
    // 1.65 to 2.75 units before scale.
    float size = Rnd(30, 50) * 0.055f * scale;
    VEK_SetSpriteSize(s, i, size, size);
    VEK_SetSpriteGrowth(s, i, Rnd(60, 100) * 0.0001f * scale);
    VEK_SetSpriteColorScale(s, i, 1.0f, 1.0f, 1.0f);
    // Stage 0 starts UpdateFlameSprite's white-to-red walk with the blue channel.
    VEK_SetSpriteColorStage(s, i, 0);
    VEK_SetSpriteColorStepRate(s, i, Rnd(30, 70) * 0.001f * scale);
    VEK_SetSpriteBaseColor(s, i, 1.0f, 1.0f, 1.0f, 1.0f);
    // Zero here; UpdateFlameSprite derives the color from base color, color scale and opacity each
    // step.
    VEK_SetSpriteColor(s, i, 0.0f, 0.0f, 0.0f, 0.0f);
    VEK_SetSpritePhaseSpeed(s, i, RandomSpin());
    VEK_SetSpriteAtlasCell(s, i, cell);
}

void SpawnSmallFlameSprite(float x, float y, float z)
{
    if (!gSpriteParticles) return;
    // Offsets of 0.075 to 0.75 units, a fixed range unlike SpawnFlameSprite's scaled one.
    float r = Rnd(10, 100) * 0.0075f;
    float a = RndAngle(), b = RndAngle();
    int32_t i = AddPresetSprite(x + r * std::sin(a) * std::cos(b), y + r * std::sin(b),
                                z + r * std::cos(a) * std::cos(b), 1.0f, UpdateFlameSprite);
    if (i < 0) return;
    VEK_SpriteParticleSystem* s = gSpriteParticles;
    SetRandomDirection(i, Rnd(0, 150) * 0.0002f);
    VEK_SetSpriteRiseDirection(s, i, 0.0f, 1.0f, 0.0f, 1.0f);
    VEK_SetSpriteRiseSpeed(s, i, Rnd(100, 400) * 0.000075f);
    float fade = Rnd(70, 90) * 0.00007f;
    VEK_SetSpriteFadeOut(s, i, fade);
    VEK_SetSpriteFadeIn(s, i, 10.0f * fade);
    float size = Rnd(30, 50) * 0.015f;
    float growth = Rnd(60, 100) * 0.00005f;
    VEK_SetSpriteColorScale(s, i, 1.0f, 1.0f, 1.0f);
    VEK_SetSpriteColorStage(s, i, 0);
    VEK_SetSpriteColorStepRate(s, i, Rnd(30, 70) * 0.001f);
    VEK_SetSpriteBaseColor(s, i, 1.0f, 1.0f, 1.0f, 1.0f);
    VEK_SetSpriteColor(s, i, 0.0f, 0.0f, 0.0f, 0.0f);
    VEK_SetSpritePhaseSpeed(s, i, RandomSpin());
    // A roll of 30 or less picks cell 7 with twice the size and a quarter of the growth. Size and
    // growth are set only after this choice.
    int32_t cell = VEK_RandomInt(0, 100) <= 30 ? 7 : 0;
    if (cell == 7) {
        size *= 2.0f;
        growth *= 0.25f;
    }
    VEK_SetSpriteSize(s, i, size, size);
    VEK_SetSpriteGrowth(s, i, growth);
    VEK_SetSpriteAtlasCell(s, i, cell);
}

void SpawnDustSprite(float x, float y, float z, float, float scale)
{
    if (!gSpriteParticles) return;
    // The vertical offset is halved, which keeps the dust flatter than it is wide.
    float r = Rnd(10, 100) * 0.005f * scale;
    float a = RndAngle(), b = RndAngle();
    int32_t i = AddPresetSprite(x + r * std::sin(a) * std::cos(b), y + 0.5f * r * std::sin(b),
                                z + r * std::cos(a) * std::cos(b), 1.0f, UpdateSmokeSprite);
    if (i < 0) return;
    VEK_SpriteParticleSystem* s = gSpriteParticles;
    // Dust rises straight up at its own speed and has no separate rise motion.
    VEK_SetSpriteSpeed(s, i, Rnd(0, 150) * 0.0002f);
    VEK_SetSpriteDirection(s, i, 0.0f, 1.0f, 0.0f, 1.0f);
    // fade is 0.49..0.63, giving a fade-out of 0.0098..0.0126 and a fade-in of 0.245..0.315 per
    // step.
    float fade = Rnd(70, 90) * 0.007f;
    VEK_SetSpriteFadeOut(s, i, 0.02f * fade);
    VEK_SetSpriteFadeIn(s, i, 0.5f * fade);
    float size = Rnd(30, 50) * 0.015f * scale;
    VEK_SetSpriteSize(s, i, size, size);
    // UpdateSmokeSprite reads growth as the base size, so width swings between 80 and 120 percent
    // of this size instead of growing.
    VEK_SetSpriteGrowth(s, i, size);
    VEK_SetSpriteBaseColor(s, i, 0.5f, 0.45f, 0.3f, 0.5f);
    VEK_SetSpritePhaseSpeed(s, i, RandomSpin());
    VEK_SetSpriteAtlasCell(s, i, 7);
}

void SpawnColorFlameSprite(float x, float y, float z, float, float size, int32_t cell, float r, float g, float b,
                           float a, float roll)
{
    if (!gSpriteParticles) return;
    // -1 selects a scattered, spinning flame; any other roll fixes the sprite's roll angle.
    const bool scatter = roll == -1.0f;
    if (scatter) {
        // Up to 0.1 units of jitter.
        float d = Rnd(0, 100) * 0.001f;
        float p = RndAngle(), q = RndAngle();
        x += d * std::sin(p) * std::cos(q);
        y += d * std::sin(q);
        z += d * std::cos(p) * std::cos(q);
    }
    int32_t i = AddPresetSprite(x, y, z, 1.0f, UpdateFlameSprite);
    if (i < 0) return;
    VEK_SpriteParticleSystem* s = gSpriteParticles;
    SetRandomDirection(i, Rnd(0, 150) * 0.0001f);
    VEK_SetSpriteRiseDirection(s, i, 0.0f, 1.0f, 0.0f, 1.0f);
    VEK_SetSpriteRiseSpeed(s, i, Rnd(100, 400) * 0.00001f);
    float fade = Rnd(70, 90) * 0.001f;
    VEK_SetSpriteFadeOut(s, i, fade);
    VEK_SetSpriteFadeIn(s, i, 10.0f * fade);
    VEK_SetSpriteSize(s, i, size, size);
    VEK_SetSpriteGrowth(s, i, Rnd(60, 100) * 0.00004f);
    VEK_SetSpriteColorScale(s, i, 1.0f, 1.0f, 1.0f);
    VEK_SetSpriteColorStage(s, i, 0);
    VEK_SetSpriteColorStepRate(s, i, Rnd(30, 70) * 0.001f);
    VEK_SetSpriteBaseColor(s, i, r, g, b, a);
    VEK_SetSpriteColor(s, i, 0.0f, 0.0f, 0.0f, 0.0f);
    if (scatter) {
        VEK_SetSpritePhaseSpeed(s, i, RandomSpin());
    } else {
        // FaceSpriteToCamera uses phase as the roll in degrees; a phase speed of 0 holds it.
        gSpriteParticles->sprites[(size_t)i].phase = roll;
        VEK_SetSpritePhaseSpeed(s, i, 0.0f);
    }
    VEK_SetSpriteAtlasCell(s, i, cell);
}

void SpawnSparks(float x, float y, float z, float w, int32_t count)
{
    if (!gLineParticles) return;
    VEK_ParticleSystem* s = gLineParticles;
    for (int32_t k = 0; k < count; ++k) {
        float vx = Rnd(-100, 100) * 0.01f;
        // The +1 offsets the 1 that UpdateSpark subtracts from y, so the first step moves by
        // roughly the drawn velocity. As drag shrinks the stored velocity, the motion tends to (0,
        // -1, 0).
        float vy = Rnd(-100, 100) * 0.01f + 1.0f;
        float vz = Rnd(-100, 100) * 0.01f;
        int32_t i = VEK_AddLineParticle(s, x, y, z, w, UpdateSpark);
        if (i < 0) return;  // full: the burst is cut short
        VEK_SetLineParticleVelocity(s, i, vx, vy, vz, 0.0f);
        VEK_SetLineParticleActive(s, i, 1);
        VEK_SetLineParticleFade(s, i, 1.0f);
        // Head alpha 0 and tail alpha 1.
        VEK_SetLineParticleHeadColor(s, i, 1.0f, 1.0f, 1.0f, 0.0f);
        VEK_SetLineParticleTailColor(s, i, 1.0f, 1.0f, 1.0f, 1.0f);
        float radius = Rnd(50, 100) * 0.00075f;
        VEK_SetLineParticleHeadRadius(s, i, radius);
        VEK_SetLineParticleTailRadius(s, i, radius);
        // Length 0.01 to 1; speed 0.075 to 0.15 per step.
        VEK_SetLineParticleLength(s, i, Rnd(1, 100) * 0.01f);
        VEK_SetLineParticleSpeed(s, i, Rnd(25, 50) * 0.003f);
        VEK_SetLineParticleFadeRate(s, i, Rnd(5, 20) * 0.001f);
        VEK_SetLineParticleCoolRate(s, i, Rnd(25, 50) * 0.001f);
        // Drag of 0.99 to 0.995 per step.
        VEK_SetLineParticleDrag(s, i, Rnd(990, 995) * 0.001f);
    }
}

// ---- callbacks ---------------------------------------------------------------------

void UpdateFlameSprite(VEK_Sprite* p)
{
    const float ff = gFrameFactor;
    if (p->rising) {
        StepOpacity(p, ff);
    } else {
        p->opacity -= p->fadeOut * ff;
        // White to yellow to orange to red: blue goes first, then green, then red.
        if (p->colorStage < 3) {
            // Stage 0 lowers blue, 1 green and 2 red. The step is divided by stage + 1, so later
            // channels fall slower, and each stops at stage x 0.05: blue at 0, green at 0.05, red
            // at 0.1. With rate 0.05 at gFrameFactor 1, green falls 0.025 per step.
            const int s = p->colorStage;
            float& channel = p->colorScale[2 - s];
            if (channel > 0.0f) {
                channel -= p->colorStepRate / (float)(s + 1) * ff;
                if (channel <= (float)s * 0.05f) {
                    channel = (float)s * 0.05f;
                    p->colorStage++;
                }
            }
        }
    }
    // Growth widens the sprite while the position moves in proportion to width, so larger flames
    // cover more ground per step.
    p->phase += p->phaseSpeed * ff;
    p->width += p->growth * ff;
    p->height += p->growth * ff;
    for (int c = 0; c < 3; ++c) p->color[c] = p->baseColor[c] * p->colorScale[c];
    p->color[3] = p->baseColor[3] * p->opacity;
    for (int c = 0; c < 3; ++c)
        p->position[c] += p->direction[c] * p->width * p->speed * ff +
                          p->riseDirection[c] * p->width * p->riseSpeed * ff;
    // Dies once alpha turns negative, which follows opacity dropping below 0 while base alpha is
    // positive.
    if (p->color[3] < 0.0f) {
        p->opacity = 0.0f;
        p->dead = 1;
    }
}

void UpdateSmokeSprite(VEK_Sprite* p)
{
    const float ff = gFrameFactor;
    StepOpacity(p, ff);
    p->phase += p->phaseSpeed * ff;
    // q is a tenth of the phase. Width follows sin and height cos, so the puff breathes out of
    // step on its two axes, each within 80 to 120 percent of growth.
    const float q = p->phase * 0.1f, base = p->growth;
    p->width = base + std::sin(q) * base * 0.2f;
    p->height = base + 0.2f * std::cos(q) * base;
    for (int c = 0; c < 3; ++c) p->color[c] = p->baseColor[c];
    p->color[3] = p->baseColor[3] * p->opacity;
    for (int c = 0; c < 3; ++c) p->position[c] += p->direction[c] * p->width * p->speed * ff;
    // Unlike flames, smoke tests the opacity itself rather than the alpha.
    if (p->opacity < 0.0f) {
        p->opacity = 0.0f;
        p->dead = 1;
    }
}

void FaceSpriteToCamera(VEK_Sprite* p)
{
    // The yaw is π less the heading to the camera; the phase supplies the roll, turned from
    // degrees to radians.
    const float yaw = 3.14159265f - VEK_HeadingToPoint(p, gCamera.x, gCamera.z);
    const float pitch = VEK_PitchToPoint(p, gCamera.x, gCamera.y, gCamera.z);
    VEK_OrientSprite(p, yaw, pitch, 0.017453292f * p->phase);
}

void UpdateSpark(VEK_LineParticle* p)
{
    const float ff = gFrameFactor;
    // Drag shrinks the stored velocity before the motion vector m takes 1 off its y.
    for (int c = 0; c < 3; ++c) p->velocity[c] *= p->drag;
    float m[3] = {p->velocity[0], p->velocity[1] - 1.0f, p->velocity[2]};

    // Cooling: white, then yellow, then orange.
    if (p->headColor[2] > 0.1f) {
        // Blue cools to 0.1 first, then green to 0.15. Red stays, and the tail copies both
        // channels.
        p->headColor[2] -= p->coolRate * ff;
        if (p->headColor[2] < 0.1f) p->headColor[2] = 0.1f;
    } else if (p->headColor[1] > 0.15f) {
        p->headColor[1] -= p->coolRate * ff;
        if (p->headColor[1] < 0.15f) p->headColor[1] = 0.15f;
    }
    p->tailColor[1] = p->headColor[1];
    p->tailColor[2] = p->headColor[2];

    for (int c = 0; c < 3; ++c) {
        // The tail lies length units along m from the head, and the ray is cast along that
        // segment.
        p->head[c] += m[c] * p->speed * ff;
        p->tail[c] = p->head[c] + m[c] * p->length;
    }
    p->fade -= p->fadeRate * ff;
    if (p->fade < 0.0f) {
        p->fade = 0.0f;
        p->dead = 1;
        return;
    }
    // Without a physics world, sparks pass through everything.
    if (!VEK_PHYSICS_WORLD) return;
    btVector3 hit(0, 0, 0), normal(0, 0, 0);
    VEK_CastRay(VEK_PHYSICS_WORLD, btVector3(p->head[0], p->head[1], p->head[2]),
                btVector3(p->tail[0], p->tail[1], p->tail[2]), 4, nullptr, &hit, &normal);
    // Any hit writes the normal, also one on an object that is not a rigid body.
    if (normal.length2() == 0.0f) return;
    // Taking 1.5 times the normal part off m leaves half of it reversed: a falling m = (0, -1, 0)
    // on normal (0, 1, 0) gives dot -1 and m.y = 0.5. This holds when the normal has unit length.
    const float dot = m[0] * normal.x() + m[1] * normal.y() + m[2] * normal.z();
    m[0] -= normal.x() * dot * 1.5f;
    m[1] -= normal.y() * dot * 1.5f;
    m[2] -= normal.z() * dot * 1.5f;
    // The head snaps to the hit point, and the tail is shortened to a quarter of the length.
    p->head[0] = hit.x();
    p->head[1] = hit.y();
    p->head[2] = hit.z();
    for (int c = 0; c < 3; ++c) p->tail[c] = p->head[c] + m[c] * p->length * 0.25f;
    p->velocity[0] = m[0];
    // The +1 is restored so the next step's subtraction gives back this m, before drag.
    p->velocity[1] = m[1] + 1.0f;
    p->velocity[2] = m[2];
}
