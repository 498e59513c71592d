/*
 * Implements the two particle containers: adding records, setting their fields by index, and a
 * per-frame pass of update, fill and draw. Updates run each record's callback and remove dead ones
 * by moving the last record into the freed slot, so an index returned by an add stays valid only
 * until the next removal. The fill step packs the records to be drawn into float streams kept in
 * the container and streams them to GL buffers. The draw step binds those buffers and draws the
 * count left by the last fill, so fill must run before draw each frame. Sprites can take their
 * colour and texture rectangle from an attached type table instead of their own fields, and their
 * own rectangles from an atlas grid.
 */
#include "particle_systems.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Bound to texture unit 1 by every VEK_DrawSprites call; it is 0 until
// VEK_SetParticleSecondTexture is called.
uint32_t VEK_PARTICLE_SECOND_TEXTURE = 0;

void VEK_SetParticleSecondTexture(uint32_t texture) { VEK_PARTICLE_SECOND_TEXTURE = texture; }

namespace {

// Buffers only exist with a loaded GL; a container made without one keeps
// its streams in memory and uploads nothing.
void GenBuffers(uint32_t* a, uint32_t* b, uint32_t* c)
{
    *a = *b = *c = 0;
    // With GLEW, glGenBuffers is a function pointer that is null until GL is loaded. This check
    // keeps all three ids at 0, which makes every later fill skip its upload and every draw return
    // at once.
    if (!glGenBuffers) return;
    glGenBuffers(1, a);
    glGenBuffers(1, b);
    glGenBuffers(1, c);
}

void DeleteBuffer(uint32_t* id)
{
    // An id of 0 means no buffer, so a container made without GL deletes nothing. The id is
    // cleared either way, so a second call does nothing.
    if (*id && glDeleteBuffers) glDeleteBuffers(1, id);
    *id = 0;
}

// Replaces the whole buffer store with the first floats values of data. It passes null when floats
// is 0, leaving an empty store.
void Upload(uint32_t buffer, const std::vector<float>& data, size_t floats)
{
    if (!buffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(floats * sizeof(float)), floats ? data.data() : nullptr,
                 GL_STREAM_DRAW);
}

void Set4(float* out, float x, float y, float z, float w)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

}  // namespace

// ---- containers ----------------------------------------------------------------

VEK_ParticleTypeTable::VEK_ParticleTypeTable(int32_t n) : used(0), capacity(0), entries(nullptr)
{
    // A non-positive size leaves a table with capacity 0, which makes every type setter and the
    // type update do nothing.
    if (n <= 0) return;
    // Value-initialisation zeroes each entry, so types start disabled, uncoloured and without a
    // callback. If the allocation fails, capacity stays 0 as it does for a non-positive size.
    entries = new (std::nothrow) VEK_ParticleType[n]();
    if (entries) capacity = n;
}

VEK_ParticleTypeTable::~VEK_ParticleTypeTable()
{
    delete[] entries;
    entries = nullptr;
    used = capacity = 0;
}

VEK_ParticleSystem::VEK_ParticleSystem() : texture(0), radiusAttrib(-1), count(0)
{
    GenBuffers(&colorBuffer, &positionBuffer, &radiusBuffer);
}

VEK_ParticleSystem::~VEK_ParticleSystem()
{
    particles.clear();
    DeleteBuffer(&colorBuffer);
    DeleteBuffer(&positionBuffer);
    DeleteBuffer(&radiusBuffer);
}

VEK_SpriteParticleSystem::VEK_SpriteParticleSystem()
    : texture(0), types(nullptr), cellCount(0), cells(nullptr), count(0)
{
    GenBuffers(&colorBuffer, &positionBuffer, &texCoordBuffer);
}

VEK_SpriteParticleSystem::~VEK_SpriteParticleSystem()
{
    sprites.clear();
    // The atlas cells are owned and freed here. The type table is only borrowed and is left to its
    // owner.
    delete[] cells;
    cells = nullptr;
    cellCount = 0;
    DeleteBuffer(&colorBuffer);
    DeleteBuffer(&positionBuffer);
    DeleteBuffer(&texCoordBuffer);
}

// ---- adding ------------------------------------------------------------------------

int32_t VEK_AddLineParticle(VEK_ParticleSystem* s, float x, float y, float z, float w, VEK_LineParticleCallback update)
{
    // The limit counts every record, not just visible ones, so hidden and inactive records still
    // take room.
    if (s->particles.size() >= VEK_PARTICLE_CAPACITY) return -1;
    // Every other field starts at zero, so the line is inactive, fully faded and has no draw
    // callback until set. Head and tail begin at the same point.
    VEK_LineParticle p = {};
    Set4(p.head, x, y, z, w);
    Set4(p.tail, x, y, z, w);
    p.update = update;
    s->particles.push_back(p);
    return (int32_t)s->particles.size() - 1;
}

int32_t VEK_AddSprite(VEK_SpriteParticleSystem* s, float x, float y, float z, float w, VEK_SpriteCallback update)
{
    if (s->sprites.size() >= VEK_PARTICLE_CAPACITY) return -1;
    // Zeroed sprites start invisible with no size or corners. A typeIndex of -1 makes them
    // untyped, so they run their own update and are drawn from their own colour and rectangle.
    VEK_Sprite p = {};
    Set4(p.position, x, y, z, w);
    p.typeIndex = -1;
    p.update = update;
    s->sprites.push_back(p);
    return (int32_t)s->sprites.size() - 1;
}

// ---- setters -----------------------------------------------------------------------

#define LINE(s, i) (s)->particles[(size_t)(i)]
// Neither macro checks i. Every setter below needs an index from an add that no later update has
// moved or removed.
#define SPRITE(s, i) (s)->sprites[(size_t)(i)]

void VEK_SetLineParticleActive(VEK_ParticleSystem* s, int32_t i, uint8_t v) { LINE(s, i).active = v; }
void VEK_SetLineParticleFade(VEK_ParticleSystem* s, int32_t i, float v) { LINE(s, i).fade = v; }
void VEK_SetLineParticleLength(VEK_ParticleSystem* s, int32_t i, float v) { LINE(s, i).length = v; }
void VEK_SetLineParticleSpeed(VEK_ParticleSystem* s, int32_t i, float v) { LINE(s, i).speed = v; }
void VEK_SetLineParticleFadeRate(VEK_ParticleSystem* s, int32_t i, float v) { LINE(s, i).fadeRate = v; }
void VEK_SetLineParticleCoolRate(VEK_ParticleSystem* s, int32_t i, float v) { LINE(s, i).coolRate = v; }
void VEK_SetLineParticleDrag(VEK_ParticleSystem* s, int32_t i, float v) { LINE(s, i).drag = v; }
void VEK_SetLineParticleHeadRadius(VEK_ParticleSystem* s, int32_t i, float v) { LINE(s, i).headRadius = v; }
void VEK_SetLineParticleTailRadius(VEK_ParticleSystem* s, int32_t i, float v) { LINE(s, i).tailRadius = v; }
void VEK_SetLineParticleVelocity(VEK_ParticleSystem* s, int32_t i, float x, float y, float z, float w)
{
    Set4(LINE(s, i).velocity, x, y, z, w);
}
void VEK_SetLineParticleHeadColor(VEK_ParticleSystem* s, int32_t i, float r, float g, float b, float a)
{
    Set4(LINE(s, i).headColor, r, g, b, a);
}
void VEK_SetLineParticleTailColor(VEK_ParticleSystem* s, int32_t i, float r, float g, float b, float a)
{
    Set4(LINE(s, i).tailColor, r, g, b, a);
}

void VEK_SetSpriteVisible(VEK_SpriteParticleSystem* s, int32_t i, uint8_t v) { SPRITE(s, i).visible = v; }
void VEK_SetSpriteRising(VEK_SpriteParticleSystem* s, int32_t i, uint8_t v) { SPRITE(s, i).rising = v; }
void VEK_SetSpriteOpacity(VEK_SpriteParticleSystem* s, int32_t i, float v) { SPRITE(s, i).opacity = v; }
void VEK_SetSpriteMaxOpacity(VEK_SpriteParticleSystem* s, int32_t i, float v) { SPRITE(s, i).maxOpacity = v; }
void VEK_SetSpriteFadeIn(VEK_SpriteParticleSystem* s, int32_t i, float v) { SPRITE(s, i).fadeIn = v; }
void VEK_SetSpriteFadeOut(VEK_SpriteParticleSystem* s, int32_t i, float v) { SPRITE(s, i).fadeOut = v; }
// Lays the corners out in the XY plane at the current position as two triangles, (-,-),(+,-),(+,+)
// and (+,+),(-,+),(-,-). A later position change does not move them; a resize or VEK_OrientSprite
// must rebuild them. For example, position (10,0,5) and size 2×4 give x from 9 to 11, y from -2 to
// 2, and z 5.
void VEK_SetSpriteSize(VEK_SpriteParticleSystem* s, int32_t i, float width, float height)
{
    VEK_Sprite& p = SPRITE(s, i);
    p.width = width;
    p.height = height;
    const float x = p.position[0], y = p.position[1], z = p.position[2];
    const float hw = width * 0.5f, hh = height * 0.5f;
    const float cx[6] = {x - hw, x + hw, x + hw, x + hw, x - hw, x - hw};
    const float cy[6] = {y - hh, y - hh, y + hh, y + hh, y + hh, y - hh};
    for (int k = 0; k < 6; ++k) {
        p.cornerX[k] = cx[k];
        p.cornerY[k] = cy[k];
        p.cornerZ[k] = z;
    }
}
void VEK_SetSpriteGrowth(VEK_SpriteParticleSystem* s, int32_t i, float v) { SPRITE(s, i).growth = v; }
void VEK_SetSpriteSpeed(VEK_SpriteParticleSystem* s, int32_t i, float v) { SPRITE(s, i).speed = v; }
void VEK_SetSpriteRiseSpeed(VEK_SpriteParticleSystem* s, int32_t i, float v) { SPRITE(s, i).riseSpeed = v; }
void VEK_SetSpriteDirection(VEK_SpriteParticleSystem* s, int32_t i, float x, float y, float z, float w)
{
    Set4(SPRITE(s, i).direction, x, y, z, w);
}
void VEK_SetSpriteRiseDirection(VEK_SpriteParticleSystem* s, int32_t i, float x, float y, float z, float w)
{
    Set4(SPRITE(s, i).riseDirection, x, y, z, w);
}
void VEK_SetSpritePhaseSpeed(VEK_SpriteParticleSystem* s, int32_t i, float v) { SPRITE(s, i).phaseSpeed = v; }
void VEK_SetSpriteColorScale(VEK_SpriteParticleSystem* s, int32_t i, float r, float g, float b)
{
    float* c = SPRITE(s, i).colorScale;
    c[0] = r;
    c[1] = g;
    c[2] = b;
}
void VEK_SetSpriteColorStepRate(VEK_SpriteParticleSystem* s, int32_t i, float v) { SPRITE(s, i).colorStepRate = v; }
void VEK_SetSpriteColorStage(VEK_SpriteParticleSystem* s, int32_t i, uint8_t v) { SPRITE(s, i).colorStage = v; }
void VEK_SetSpriteBaseColor(VEK_SpriteParticleSystem* s, int32_t i, float r, float g, float b, float a)
{
    Set4(SPRITE(s, i).baseColor, r, g, b, a);
}
void VEK_SetSpriteColor(VEK_SpriteParticleSystem* s, int32_t i, float r, float g, float b, float a)
{
    Set4(SPRITE(s, i).color, r, g, b, a);
}
void VEK_SetSpriteAtlasCell(VEK_SpriteParticleSystem* s, int32_t i, int32_t cell)
{
    // A cell outside the grid, or no atlas at all, leaves the sprite's rectangle unchanged.
    if (!s->cells || cell < 0 || cell >= s->cellCount) return;
    // Cell k's four floats start at 4*k, in the order VEK_BuildSpriteAtlas writes them: uMin,
    // vMin, uMax, vMax.
    std::memcpy(SPRITE(s, i).texRect, s->cells + 4 * cell, 4 * sizeof(float));
}
void VEK_SetSpriteDrawCallback(VEK_SpriteParticleSystem* s, int32_t i, VEK_SpriteCallback draw) { SPRITE(s, i).draw = draw; }

void VEK_SetLineParticleTexture(VEK_ParticleSystem* s, uint32_t texture) { s->texture = texture; }
void VEK_SetLineParticleRadiusAttrib(VEK_ParticleSystem* s, int32_t location) { s->radiusAttrib = location; }
void VEK_SetSpriteSystemTexture(VEK_SpriteParticleSystem* s, uint32_t texture) { s->texture = texture; }
// The table is borrowed. The container keeps the pointer and never frees it, so several containers
// can share one table.
void VEK_SetSpriteTypeTable(VEK_SpriteParticleSystem* s, VEK_ParticleTypeTable* table) { s->types = table; }

void VEK_SetParticleTypeEnabled(VEK_ParticleTypeTable* t, int32_t i, uint8_t v)
{
    // Bounds use capacity, not used. A value stored at or past used is kept, but
    // VEK_UpdateParticleTypes does not visit that entry.
    if (i < 0 || i >= t->capacity) return;
    t->entries[i].enabled = v;
}
void VEK_SetParticleTypeColor(VEK_ParticleTypeTable* t, int32_t i, float r, float g, float b, float a)
{
    if (i < 0 || i >= t->capacity) return;
    Set4(t->entries[i].color, r, g, b, a);
    // Only the colour setter grows used. Colouring entry 3 of an empty table makes used 4, which
    // puts entries 0 to 3 into the type update and lets sprite passes see the table at all.
    if (t->used <= i) t->used = i + 1;
}
void VEK_SetParticleTypeTexRect(VEK_ParticleTypeTable* t, int32_t i, float u0, float v0, float u1, float v1)
{
    if (i < 0 || i >= t->capacity) return;
    Set4(t->entries[i].texRect, u0, v0, u1, v1);
}
void VEK_SetParticleTypeBlink(VEK_ParticleTypeTable* t, int32_t i, uint32_t off, uint32_t on)
{
    if (i < 0 || i >= t->capacity) return;
    t->entries[i].blinkOff = off;
    t->entries[i].blinkOn = on;
}
void VEK_SetParticleTypeCallback(VEK_ParticleTypeTable* t, int32_t i, VEK_ParticleTypeCallback update)
{
    if (i < 0 || i >= t->capacity) return;
    t->entries[i].update = update;
}

// ---- per frame ---------------------------------------------------------------------

void VEK_UpdateLineParticles(VEK_ParticleSystem* s)
{
    auto& v = s->particles;
    for (size_t i = 0; i < v.size(); ++i) {
        // Records without an update callback are never removed by this pass, even when dead is
        // set.
        if (!v[i].update) continue;
        v[i].update(&v[i]);
        if (v[i].dead) {
            // The last record takes this slot and waits for the next frame.
            v[i] = v.back();
            v.pop_back();
        }
    }
}

void VEK_UpdateSprites(VEK_SpriteParticleSystem* s)
{
    auto& v = s->sprites;
    // With no table, or a table with no used entries, typed sprites are neither updated nor
    // removed.
    const bool haveTypes = s->types && s->types->used > 0;
    for (size_t i = 0; i < v.size(); ++i) {
        bool remove = false;
        // Untyped sprites run their own callback. Typed sprites never do: they are removed only
        // when their type's remove flag is set, so one type entry retires every sprite that uses
        // it.
        if (v[i].typeIndex < 0) {
            if (!v[i].update) continue;
            v[i].update(&v[i]);
            remove = v[i].dead != 0;
        } else if (haveTypes && v[i].typeIndex < s->types->capacity) {
            remove = s->types->entries[v[i].typeIndex].remove != 0;
        }
        if (remove) {
            // This is the same swap removal as the line update: the last sprite moves into slot i
            // and is not visited this frame.
            v[i] = v.back();
            v.pop_back();
        }
    }
}

void VEK_UpdateParticleTypes(VEK_ParticleTypeTable* t)
{
    // Bounded by both used and capacity, so a used value larger than the allocation never indexes
    // past entries.
    for (int32_t i = 0; i < t->used && i < t->capacity; ++i)
        if (t->entries[i].update) t->entries[i].update(&t->entries[i]);
}

void VEK_FillLineParticleBuffers(VEK_ParticleSystem* s)
{
    const size_t n = s->particles.size();
    // The streams are sized for every record, but only active ones are packed at the front. Each
    // particle takes 6 position floats (head, then tail), 2 radii and 8 colour floats.
    s->positions.resize(n * 6);
    s->radii.resize(n * 2);
    s->colors.resize(n * 8);
    float* pos = s->positions.data();
    float* rad = s->radii.data();
    float* col = s->colors.data();
    int32_t count = 0;
    for (VEK_LineParticle& p : s->particles) {
        if (!p.active) continue;
        // The draw callback runs just before the copy, so it can move head and tail or change
        // colours for this frame.
        if (p.draw) p.draw(&p);
        for (int k = 0; k < 3; ++k) *pos++ = p.head[k];
        for (int k = 0; k < 3; ++k) *pos++ = p.tail[k];
        *rad++ = p.headRadius;
        *rad++ = p.tailRadius;
        for (int k = 0; k < 3; ++k) *col++ = p.headColor[k];
        *col++ = p.headColor[3] * p.fade;
        for (int k = 0; k < 3; ++k) *col++ = p.tailColor[k];
        *col++ = p.tailColor[3] * p.fade;
        ++count;
    }
    s->count = count;
    // Without GL buffers the streams and count are still updated, but nothing is uploaded.
    if (!s->colorBuffer) return;
    // Only count records' worth is uploaded. For example, 10 records with 7 active upload 56
    // colour, 42 position and 14 radius floats.
    Upload(s->colorBuffer, s->colors, (size_t)count * 8);
    Upload(s->positionBuffer, s->positions, (size_t)count * 6);
    Upload(s->radiusBuffer, s->radii, (size_t)count * 2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VEK_FillSpriteBuffers(VEK_SpriteParticleSystem* s)
{
    // Nothing is built unless a type table with at least one used entry is attached, even for
    // untyped sprites. In that case count keeps its previous value.
    if (!s->types || s->types->used <= 0) return;
    const size_t n = s->sprites.size();
    // Each sprite takes 6 vertices: 18 position floats, 12 texture floats and 24 colour floats.
    s->positions.resize(n * 18);
    s->texCoords.resize(n * 12);
    s->colors.resize(n * 24);
    float* pos = s->positions.data();
    float* uv = s->texCoords.data();
    float* col = s->colors.data();
    int32_t count = 0;
    for (VEK_Sprite& p : s->sprites) {
        const float* rect;
        const float* color;
        if (p.typeIndex < 0) {
            if (!p.visible) continue;
            rect = p.texRect;
            color = p.color;
        } else {
            // Typed sprites ignore their own visible flag, colour and rectangle and use the type's
            // instead. A type index past capacity hides the sprite.
            if (p.typeIndex >= s->types->capacity || !s->types->entries[p.typeIndex].enabled) continue;
            rect = s->types->entries[p.typeIndex].texRect;
            color = s->types->entries[p.typeIndex].color;
        }
        const float u0 = rect[0], v0 = rect[1], u1 = rect[2], v1 = rect[3];
        // The UV pairs follow the corner order of VEK_SetSpriteSize. The corner at (-w/2, -h/2)
        // takes (u1, v1), and the one at (+w/2, +h/2) takes (u0, v0).
        const float corners[12] = {u1, v1, u0, v1, u0, v0, u0, v0, u1, v0, u1, v1};
        std::memcpy(uv, corners, sizeof(corners));
        uv += 12;
        // Texture coordinates are already copied at this point. A draw callback that changes
        // texRect takes effect next frame, while changes to corners, or to color for untyped
        // sprites, show in this one.
        if (p.draw) p.draw(&p);
        for (int k = 0; k < 6; ++k) {
            *pos++ = p.cornerX[k];
            *pos++ = p.cornerY[k];
            *pos++ = p.cornerZ[k];
            // Every vertex of a sprite gets the same colour.
            for (int c = 0; c < 4; ++c) *col++ = color[c];
        }
        ++count;
    }
    s->count = count;
    if (!s->colorBuffer) return;
    Upload(s->colorBuffer, s->colors, (size_t)count * 24);
    Upload(s->positionBuffer, s->positions, (size_t)count * 18);
    Upload(s->texCoordBuffer, s->texCoords, (size_t)count * 12);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VEK_DrawLineParticles(VEK_ParticleSystem* s)
{
    // Draws only what the last fill produced. A count of zero, or no GL buffers, means no GL calls
    // at all.
    if (!s->positionBuffer || s->count <= 0) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s->texture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, s->positionBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    // The radius stream feeds a shader attribute only when a location was set; otherwise the radii
    // are uploaded but not drawn.
    if (s->radiusAttrib >= 0) {
        glEnableVertexAttribArray((GLuint)s->radiusAttrib);
        glBindBuffer(GL_ARRAY_BUFFER, s->radiusBuffer);
        glVertexAttribPointer((GLuint)s->radiusAttrib, 1, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glEnableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, s->colorBuffer);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    // GL_LINES takes vertices in pairs, so each particle's head and tail make one segment.
    glDrawArrays(GL_LINES, 0, 2 * s->count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (s->radiusAttrib >= 0) glDisableVertexAttribArray((GLuint)s->radiusAttrib);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VEK_DrawSprites(VEK_SpriteParticleSystem* s)
{
    if (!s->positionBuffer || s->count <= 0) return;
    // Unit 1 is bound first so that unit 0 is the active unit when the container's atlas is bound.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, VEK_PARTICLE_SECOND_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s->texture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, s->positionBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, s->texCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, s->colorBuffer);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    // Each sprite draws as two triangles, six vertices in all.
    glDrawArrays(GL_TRIANGLES, 0, 6 * s->count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Texturing is switched off on unit 1 afterwards, and unit 0 is made active again for later
    // drawing.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
}

// ---- geometry ----------------------------------------------------------------------

void VEK_BuildSpriteAtlas(VEK_SpriteParticleSystem* s, int32_t columns, int32_t rows)
{
    if (columns <= 0 || rows <= 0) return;
    // Cells are row-major, so the cell at row r and column c has index r*columns + c.
    const int32_t n = columns * rows;
    float* cells = new (std::nothrow) float[(size_t)n * 4];
    if (!cells) return;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            float* cell = cells + 4 * (r * columns + c);
            // For example, 4 columns and 2 rows give 8 cells; cell 5 is row 1, column 1, with
            // rectangle (0.25, 0.5, 0.5, 1.0).
            cell[0] = (float)c / (float)columns;
            cell[1] = (float)r / (float)rows;
            cell[2] = (float)c / (float)columns + 1.0f / (float)columns;
            cell[3] = 1.0f / (float)rows + (float)r / (float)rows;
        }
    }
    // The new grid is built before the old one is freed, so a failed allocation or bad size keeps
    // the previous atlas.
    delete[] s->cells;
    s->cells = cells;
    s->cellCount = n;
}

void VEK_OrientSprite(VEK_Sprite* p, float yaw, float pitch, float roll)
{
    const float hw = p->width * 0.5f, hh = p->height * 0.5f;
    // These are the same six corners as VEK_SetSpriteSize, as offsets from the sprite's centre.
    const float offsets[6][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {hw, hh}, {-hw, hh}, {-hw, -hh}};
    const float cr = std::cos(roll), sr = std::sin(roll);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float t = -yaw, ct = std::cos(t), st = std::sin(t);
    // Each corner is rolled in the quad's plane, tilted by pitch about X, turned about Y by -yaw,
    // then moved to the position. Zero angles reproduce VEK_SetSpriteSize's layout. A pitch of π/2
    // lays the quad flat in the XZ plane.
    for (int k = 0; k < 6; ++k) {
        const float u = offsets[k][0] * cr - offsets[k][1] * sr;
        const float v = offsets[k][0] * sr + offsets[k][1] * cr;
        const float y = v * cp, z = v * sp;
        p->cornerX[k] = u * ct + z * st + p->position[0];
        p->cornerY[k] = y + p->position[1];
        p->cornerZ[k] = z * ct - u * st + p->position[2];
    }
}

float VEK_HeadingToPoint(const VEK_Sprite* p, float x, float z)
{
    // atan2(dx, dz) measures from +Z toward +X: a point straight along +Z gives 0, and one along
    // +X gives π/2.
    return std::atan2(x - p->position[0], z - p->position[2]);
}

float VEK_PitchToPoint(const VEK_Sprite* p, float x, float y, float z)
{
    const float dx = x - p->position[0], dz = z - p->position[2];
    // This is the elevation over the horizontal distance. A point 3 up and 3 away horizontally
    // gives π/4.
    return std::atan2(y - p->position[1], std::sqrt(dx * dx + dz * dz));
}
