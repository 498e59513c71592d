/*
 * Declares the two particle containers, their record types and the functions that drive them. Each
 * frame the caller runs the updates, then a fill that packs visible records into float streams and
 * uploads them, then the draw, which uses only what that fill produced. Records are addressed by
 * the index an add returns. Removals during an update move the last record into the freed slot, so
 * those indices are short-lived. A sprite container may borrow a type table whose entries override
 * visibility, colour and texture rectangle for every sprite that points at them.
 */
#pragma once
// Two particle containers that the effects fill: thick textured lines
// (sparks) and textured quads from an atlas (flames, smoke, dust), with an
// optional table of particle types. They hold plain records; motion and
// fading come from per-particle callbacks that the effect code installs.
// Each container holds at most VEK_PARTICLE_CAPACITY records; an add to a
// full container is dropped and returns -1.
#include <cstdint>
#include <vector>

// The limit applies to each container separately.
enum { VEK_PARTICLE_CAPACITY = 16384 };

struct VEK_LineParticle;
struct VEK_Sprite;
struct VEK_ParticleType;
typedef void (*VEK_LineParticleCallback)(VEK_LineParticle* particle);
typedef void (*VEK_SpriteCallback)(VEK_Sprite* sprite);
typedef void (*VEK_ParticleTypeCallback)(VEK_ParticleType* type);

// The container itself reads only active, dead, fade, head, tail, the radii, the colours and the
// two callbacks. The motion fields are left to the update callback.
struct VEK_LineParticle {
    uint8_t active;
    // Set by the update callback to have the record removed right after that call.
    uint8_t dead;
    float fade;
    float length;
    float speed;
    float fadeRate;
    float coolRate;
    float drag;
    float headRadius, tailRadius;
    float velocity[4];
    float head[4];
    float tail[4];
    float headColor[4], tailColor[4];
    VEK_LineParticleCallback update;
    VEK_LineParticleCallback draw;
};

// A quad drawn as two triangles from its six stored corners; position alone does not place it on
// screen.
struct VEK_Sprite {
    float position[4];
    float direction[4];
    float riseDirection[4];
    // Written by VEK_SetSpriteSize and VEK_OrientSprite, and copied unchanged into the position
    // stream.
    float cornerX[6], cornerY[6], cornerZ[6];
    // Read only for untyped sprites; typed ones use their type's enabled flag.
    uint8_t visible;
    uint8_t rising;
    float opacity, maxOpacity;
    float fadeIn, fadeOut;
    float width, height;
    float growth;
    float speed, riseSpeed;
    float phase, phaseSpeed;  // the phase is also the roll in degrees when drawn
    float colorScale[3];
    float colorStepRate;
    float baseColor[4];
    // Given to every vertex of an untyped sprite when it is filled.
    float color[4];
    float texRect[4];  // uMin, vMin, uMax, vMax
    uint8_t colorStage;
    int32_t typeIndex;  // -1 untyped
    // Checked only for untyped sprites, right after their update callback.
    uint8_t dead;
    VEK_SpriteCallback update;
    VEK_SpriteCallback draw;
};

// A look shared by many sprites. While a sprite's typeIndex points here, this entry's enabled
// flag, colour and rectangle replace the sprite's own.
struct VEK_ParticleType {
    uint8_t enabled;
    float color[4];
    float texRect[4];
    // Nonzero makes the sprite update drop every sprite of this type.
    uint8_t remove;
    uint32_t blinkOff, blinkOn;  // ms
    uint32_t lastToggle;         // ms
    VEK_ParticleTypeCallback update;
};

// Owns its entries; copying is disabled so the array is freed only once.
struct VEK_ParticleTypeTable {
    explicit VEK_ParticleTypeTable(int32_t capacity);
    ~VEK_ParticleTypeTable();
    VEK_ParticleTypeTable(const VEK_ParticleTypeTable&) = delete;
    VEK_ParticleTypeTable& operator=(const VEK_ParticleTypeTable&) = delete;
    // One past the highest index given a colour. While it is 0, the type update visits nothing,
    // and sprite passes treat the table as absent.
    int32_t used;
    int32_t capacity;
    VEK_ParticleType* entries;
};

struct VEK_ParticleSystem {
    VEK_ParticleSystem();
    ~VEK_ParticleSystem();
    VEK_ParticleSystem(const VEK_ParticleSystem&) = delete;
    VEK_ParticleSystem& operator=(const VEK_ParticleSystem&) = delete;
    uint32_t texture;
    // The shader attribute location for the radius stream; -1 leaves the radii out of the draw.
    int32_t radiusAttrib;
    std::vector<VEK_LineParticle> particles;
    int32_t count;  // particles of the last fill
    // Zero when made without a loaded GL; then fill skips the upload and draw does nothing.
    uint32_t colorBuffer, positionBuffer, radiusBuffer;
    std::vector<float> colors, positions, radii;  // the last fill's streams
};

struct VEK_SpriteParticleSystem {
    VEK_SpriteParticleSystem();
    ~VEK_SpriteParticleSystem();
    VEK_SpriteParticleSystem(const VEK_SpriteParticleSystem&) = delete;
    VEK_SpriteParticleSystem& operator=(const VEK_SpriteParticleSystem&) = delete;
    uint32_t texture;
    std::vector<VEK_Sprite> sprites;
    // Borrowed; the container never frees it.
    VEK_ParticleTypeTable* types;
    int32_t cellCount;
    // Owned. VEK_BuildSpriteAtlas replaces the whole array, and VEK_SetSpriteAtlasCell reads it by
    // index.
    float* cells;  // 4 floats per cell
    int32_t count;  // sprites of the last fill
    uint32_t colorBuffer, positionBuffer, texCoordBuffer;
    std::vector<float> colors, positions, texCoords;  // the last fill's streams
};

extern uint32_t VEK_PARTICLE_SECOND_TEXTURE;
void VEK_SetParticleSecondTexture(uint32_t texture);

// Returns the new record's index, which stays valid only until an update removes a record.
int32_t VEK_AddLineParticle(VEK_ParticleSystem* s, float x, float y, float z, float w, VEK_LineParticleCallback update);
int32_t VEK_AddSprite(VEK_SpriteParticleSystem* s, float x, float y, float z, float w, VEK_SpriteCallback update);

void VEK_SetLineParticleActive(VEK_ParticleSystem* s, int32_t i, uint8_t v);
void VEK_SetLineParticleFade(VEK_ParticleSystem* s, int32_t i, float v);
void VEK_SetLineParticleLength(VEK_ParticleSystem* s, int32_t i, float v);
void VEK_SetLineParticleSpeed(VEK_ParticleSystem* s, int32_t i, float v);
void VEK_SetLineParticleFadeRate(VEK_ParticleSystem* s, int32_t i, float v);
void VEK_SetLineParticleCoolRate(VEK_ParticleSystem* s, int32_t i, float v);
void VEK_SetLineParticleDrag(VEK_ParticleSystem* s, int32_t i, float v);
void VEK_SetLineParticleHeadRadius(VEK_ParticleSystem* s, int32_t i, float v);
void VEK_SetLineParticleTailRadius(VEK_ParticleSystem* s, int32_t i, float v);
void VEK_SetLineParticleVelocity(VEK_ParticleSystem* s, int32_t i, float x, float y, float z, float w);
void VEK_SetLineParticleHeadColor(VEK_ParticleSystem* s, int32_t i, float r, float g, float b, float a);
void VEK_SetLineParticleTailColor(VEK_ParticleSystem* s, int32_t i, float r, float g, float b, float a);

void VEK_SetSpriteVisible(VEK_SpriteParticleSystem* s, int32_t i, uint8_t v);
void VEK_SetSpriteRising(VEK_SpriteParticleSystem* s, int32_t i, uint8_t v);
void VEK_SetSpriteOpacity(VEK_SpriteParticleSystem* s, int32_t i, float v);
void VEK_SetSpriteMaxOpacity(VEK_SpriteParticleSystem* s, int32_t i, float v);
void VEK_SetSpriteFadeIn(VEK_SpriteParticleSystem* s, int32_t i, float v);
void VEK_SetSpriteFadeOut(VEK_SpriteParticleSystem* s, int32_t i, float v);
void VEK_SetSpriteSize(VEK_SpriteParticleSystem* s, int32_t i, float width, float height);
void VEK_SetSpriteGrowth(VEK_SpriteParticleSystem* s, int32_t i, float v);
void VEK_SetSpriteSpeed(VEK_SpriteParticleSystem* s, int32_t i, float v);
void VEK_SetSpriteRiseSpeed(VEK_SpriteParticleSystem* s, int32_t i, float v);
void VEK_SetSpriteDirection(VEK_SpriteParticleSystem* s, int32_t i, float x, float y, float z, float w);
void VEK_SetSpriteRiseDirection(VEK_SpriteParticleSystem* s, int32_t i, float x, float y, float z, float w);
void VEK_SetSpritePhaseSpeed(VEK_SpriteParticleSystem* s, int32_t i, float v);
void VEK_SetSpriteColorScale(VEK_SpriteParticleSystem* s, int32_t i, float r, float g, float b);
void VEK_SetSpriteColorStepRate(VEK_SpriteParticleSystem* s, int32_t i, float v);
void VEK_SetSpriteColorStage(VEK_SpriteParticleSystem* s, int32_t i, uint8_t v);
void VEK_SetSpriteBaseColor(VEK_SpriteParticleSystem* s, int32_t i, float r, float g, float b, float a);
void VEK_SetSpriteColor(VEK_SpriteParticleSystem* s, int32_t i, float r, float g, float b, float a);
void VEK_SetSpriteAtlasCell(VEK_SpriteParticleSystem* s, int32_t i, int32_t cell);
void VEK_SetSpriteDrawCallback(VEK_SpriteParticleSystem* s, int32_t i, VEK_SpriteCallback draw);

void VEK_SetLineParticleTexture(VEK_ParticleSystem* s, uint32_t texture);
void VEK_SetLineParticleRadiusAttrib(VEK_ParticleSystem* s, int32_t location);
void VEK_SetSpriteSystemTexture(VEK_SpriteParticleSystem* s, uint32_t texture);
void VEK_SetSpriteTypeTable(VEK_SpriteParticleSystem* s, VEK_ParticleTypeTable* table);
void VEK_SetParticleTypeEnabled(VEK_ParticleTypeTable* t, int32_t i, uint8_t v);
void VEK_SetParticleTypeColor(VEK_ParticleTypeTable* t, int32_t i, float r, float g, float b, float a);
void VEK_SetParticleTypeTexRect(VEK_ParticleTypeTable* t, int32_t i, float u0, float v0, float u1, float v1);
void VEK_SetParticleTypeBlink(VEK_ParticleTypeTable* t, int32_t i, uint32_t off, uint32_t on);
void VEK_SetParticleTypeCallback(VEK_ParticleTypeTable* t, int32_t i, VEK_ParticleTypeCallback update);

void VEK_UpdateLineParticles(VEK_ParticleSystem* s);
void VEK_UpdateSprites(VEK_SpriteParticleSystem* s);
void VEK_UpdateParticleTypes(VEK_ParticleTypeTable* t);
// Build the streams and upload them when the buffers exist.
void VEK_FillSpriteBuffers(VEK_SpriteParticleSystem* s);
void VEK_FillLineParticleBuffers(VEK_ParticleSystem* s);
void VEK_DrawLineParticles(VEK_ParticleSystem* s);
void VEK_DrawSprites(VEK_SpriteParticleSystem* s);

void VEK_BuildSpriteAtlas(VEK_SpriteParticleSystem* s, int32_t columns, int32_t rows);
void VEK_OrientSprite(VEK_Sprite* sprite, float yaw, float pitch, float roll);  // radians
// The angle in radians from +Z toward +X, ignoring height.
float VEK_HeadingToPoint(const VEK_Sprite* sprite, float x, float z);
// The elevation angle in radians above the horizontal plane.
float VEK_PitchToPoint(const VEK_Sprite* sprite, float x, float y, float z);
