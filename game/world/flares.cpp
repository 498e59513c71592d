/*
 * Keeps the per-group flare settings and collects each frame's flare quads. The setters change one
 * group at a time after a bounds check; ApplyFlareGroupPresets fills every group from a table, and
 * UpdateFlareGroupBlink flips the on flag of blinking groups as the game clock runs. Quads go into
 * gFlareSprites, four vertices each, after ResetFlareSpriteCounts has emptied it, and
 * DrawFlareSprites uploads and draws them.
 */
#include "flares.h"

#include <cstdio>

#include "game_clock.h"
#include "vek_model.h"

FlareSpriteBatch gFlareSprites = {};

namespace {

// Null for an index below 0 or at or above either the loaded group count or the array size, so
// every setter ignores such a group.
FlareGroup* Group(int32_t g)
{
    if (g < 0 || g >= gFlareGroups.count || g >= FLARE_GROUP_COUNT) return nullptr;
    return &gFlareGroups.groups[g];
}

void Append(float* array, int32_t* count, float a, float b, float c)
{
    array[(*count)++] = a;
    array[(*count)++] = b;
    array[(*count)++] = c;
}

void Append(float* array, int32_t* count, float a, float b, float c, float d)
{
    Append(array, count, a, b, c);
    array[(*count)++] = d;
}

}  // namespace

void ResetFlareGroups()
{
    // Covers every slot, loaded or not; size, colour, texture and the last toggle time keep their
    // values.
    for (FlareGroup& g : gFlareGroups.groups) {
        g.on = 0;
        g.offPeriod = 0;
        g.onPeriod = 0;
    }
}

void SetFlareGroupEnabled(int32_t group, uint8_t on)
{
    if (FlareGroup* g = Group(group)) g->on = on;
}

void SetFlareGroupParam(int32_t group, float size)
{
    if (FlareGroup* g = Group(group)) g->size = size;
}

void SetFlareGroupColor(int32_t group, float r, float g, float b, float a)
{
    if (FlareGroup* f = Group(group)) {
        f->colour[0] = r;
        f->colour[1] = g;
        f->colour[2] = b;
        f->colour[3] = a;
    }
}

void SetFlareGroupBlink(int32_t group, uint32_t offPeriod, uint32_t onPeriod)
{
    if (FlareGroup* g = Group(group)) {
        g->offPeriod = offPeriod;
        g->onPeriod = onPeriod;
    }
}

void SetFlareGroupParam2(int32_t group, uint32_t texture)
{
    if (FlareGroup* g = Group(group)) g->texture = texture;
}

void ApplyFlareGroupPresets(uint32_t texture)
{
    struct Preset {
        float size;
        float colour[4];
    };
    static const Preset kPresets[FLARE_GROUP_COUNT] = {
        {0.3f, {2.0f, 0.2f, 0.2f, 1.0f}},  {0.1f, {0.2f, 1.0f, 0.2f, 1.0f}}, {0.1f, {1.0f, 0.5f, 0.1f, 1.0f}},
        {0.2f, {1.0f, 1.0f, 0.0f, 1.0f}},  {0.2f, {1.0f, 0.0f, 0.0f, 1.0f}}, {0.3f, {1.0f, 1.0f, 1.0f, 1.0f}},
        {10.0f, {0.25f, 1.0f, 0.3f, 1.0f}}, {10.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    ResetFlareGroups();
    for (int32_t g = 0; g < FLARE_GROUP_COUNT; ++g) {
        const Preset& p = kPresets[g];
        SetFlareGroupEnabled(g, 1);
        SetFlareGroupParam(g, p.size);
        SetFlareGroupColor(g, p.colour[0], p.colour[1], p.colour[2], p.colour[3]);
        SetFlareGroupParam2(g, texture);
    }
    // Only group 0 blinks: off for 1000 and on for 250 game-clock units.
    SetFlareGroupBlink(0, 1000, 250);
}

void UpdateFlareGroupBlink()
{
    const uint32_t now = gGameTimeMs;
    for (int32_t i = 0; i < gFlareGroups.count && i < FLARE_GROUP_COUNT; ++i) {
        FlareGroup& g = gFlareGroups.groups[i];
        // A group with no periods keeps whatever on flag a setter gave it.
        if (!g.offPeriod && !g.onPeriod) continue;
        // With onPeriod 250 and offPeriod 1000, a group lit at time 0 goes dark once more than 250
        // have passed and lights again more than 1000 after that. The unsigned subtraction keeps
        // the elapsed time right across a clock wrap.
        const uint32_t period = g.on == 1 ? g.onPeriod : g.offPeriod;
        if (now - g.lastToggle > period) {
            g.on = g.on ? 0 : 1;
            g.lastToggle = now;
        }
    }
}

void ResetFlareSpriteCounts()
{
    gFlareSprites.positionCount = 0;
    gFlareSprites.texCoordCount = 0;
    gFlareSprites.colourCount = 0;
    gFlareSprites.normalCount = 0;
}

void AddFlareSprite(float t, float p1, float p2, float t3, float h, float t4, float ex, float ey, float r, float g,
                    float b, float a, float u0, float u1, int32_t nx, int32_t ny, float nz)
{
    FlareSpriteBatch& s = gFlareSprites;
    // Each sprite adds 16 floats to positions, texture coordinates and colours and 12 to normals.
    // Admitting one only while at most 140000 are held keeps every array within its 150000.
    if (s.positionCount > FLARE_SPRITE_ROOM) return;
    static const float kSigns[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        const float sx = kSigns[k][0], sy = kSigns[k][1];
        Append(s.positions, &s.positionCount, sx * ex * h, sy * ey * h, p1, p2);
        // The first texture coordinate follows the corner's x sign: the two corners with +1 take
        // u0, the other two take u1.
        Append(s.texCoords, &s.texCoordCount, (k == 0 || k == 3) ? u0 : u1, sy * t, t3, t4);
        Append(s.colours, &s.colourCount, r, g, b, a);
        Append(s.normals, &s.normalCount, (float)nx, (float)ny, nz);
    }
}

void AddFlareQuad(int32_t screenX, int32_t screenY, float distance, float worldX, float worldY, float worldZ,
                  float size, float angle, float aspect, float r, float g, float b, float a, float u0, float u1,
                  float depth)
{
    // The position holds the corner offset scaled by size and aspect, then world x and y. The
    // texture coordinates carry the distance signed by the corner's y, world z and the angle. The
    // normal carries the window position and depth.
    AddFlareSprite(distance, worldX, worldY, worldZ, size, angle, 1.0f, aspect, r, g, b, a, u0, u1, screenX, screenY,
                   depth);
}
