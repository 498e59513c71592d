// The line and sprite containers: atlas, removal while walking, fills, the
// type table, bounded adds and sprite orientation. No GL: the containers
// keep their streams in memory when no buffers exist.
#include <gtest/gtest.h>

#include <cmath>

#include "particle_systems.h"

namespace {

// Counts its own updates in fade; marks itself dead when length is 1.
void CountingLine(VEK_LineParticle* p)
{
    // Each update adds 1 to fade, so fade counts the updates a line received.
    p->fade += 1.0f;
    // A length of exactly 1 is the signal a test sets to make this line die on its update.
    if (p->length == 1.0f) p->dead = 1;
}

// The sprite counterpart: opacity counts updates, and a growth of 1 makes the sprite die.
void CountingSprite(VEK_Sprite* p)
{
    p->opacity += 1.0f;
    if (p->growth == 1.0f) p->dead = 1;
}

TEST(ParticleAtlas, CellsOfAnEightByFourAtlas)
{
    VEK_SpriteParticleSystem s;
    // An 8 x 4 atlas gives 32 cells. Cell c sits at column c % 8 and row c / 8, each cell 1/8 wide
    // and 1/4 tall, so cell 8 starts a new row at (0, 0.25) and cell 31 is the bottom-right
    // (0.875, 0.75, 1, 1).
    VEK_BuildSpriteAtlas(&s, 8, 4);
    ASSERT_EQ(s.cellCount, 32);
    struct Case {
        int cell;
        float rect[4];
    } cases[] = {{0, {0, 0, 0.125f, 0.25f}}, {7, {0.875f, 0, 1, 0.25f}}, {8, {0, 0.25f, 0.125f, 0.5f}},
                 {31, {0.875f, 0.75f, 1, 1}}};
    int i = VEK_AddSprite(&s, 0, 0, 0, 1, nullptr);
    for (const Case& c : cases) {
        VEK_SetSpriteAtlasCell(&s, i, c.cell);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(s.sprites[0].texRect[k], c.rect[k]) << c.cell << " " << k;
    }
    // Outside the atlas: the rectangle stays.
    for (int bad : {-1, 32, 1000}) {
        VEK_SetSpriteAtlasCell(&s, i, bad);
        // After the out-of-range cells the rectangle is still that of cell 31.
        EXPECT_FLOAT_EQ(s.sprites[0].texRect[0], 0.875f) << bad;
        EXPECT_FLOAT_EQ(s.sprites[0].texRect[1], 0.75f) << bad;
    }
    // A system without an atlas has no cells, so setting cell 0 leaves the rectangle unset, and a
    // zero column count gives zero cells.
    VEK_SpriteParticleSystem none;
    int j = VEK_AddSprite(&none, 0, 0, 0, 1, nullptr);
    VEK_SetSpriteAtlasCell(&none, j, 0);
    EXPECT_EQ(none.sprites[0].texRect[2], 0.0f);
    VEK_BuildSpriteAtlas(&none, 0, 4);
    EXPECT_EQ(none.cellCount, 0);
}

TEST(ParticleUpdate, DeadLinesAreSwappedWithTheLastWhichWaitsForTheNextFrame)
{
    VEK_ParticleSystem s;
    // Four lines at x = 0 to 3, with each add returning the next index.
    for (int i = 0; i < 4; ++i) {
        int k = VEK_AddLineParticle(&s, (float)i, 0, 0, 1, CountingLine);
        ASSERT_EQ(k, i);
    }
    VEK_SetLineParticleLength(&s, 1, 1.0f);  // the second dies
    VEK_UpdateLineParticles(&s);
    ASSERT_EQ(s.particles.size(), 3u);
    EXPECT_EQ(s.particles[1].head[0], 3.0f) << "the last moved into the freed slot";
    EXPECT_EQ(s.particles[1].fade, 0.0f) << "and was not updated this frame";
    EXPECT_EQ(s.particles[0].fade, 1.0f);
    EXPECT_EQ(s.particles[2].fade, 1.0f);
    // On the following update the moved line gets its first count.
    VEK_UpdateLineParticles(&s);
    EXPECT_EQ(s.particles[1].fade, 1.0f);

    // The last remaining one dying empties the array.
    VEK_ParticleSystem one;
    int k = VEK_AddLineParticle(&one, 0, 0, 0, 1, CountingLine);
    VEK_SetLineParticleLength(&one, k, 1.0f);
    // A single line dying leaves an empty array, with nothing to swap in.
    VEK_UpdateLineParticles(&one);
    EXPECT_TRUE(one.particles.empty());
}

TEST(ParticleUpdate, UntypedSpritesUpdateTypedOnesFollowTheirTypesRemoveByte)
{
    // A two-entry type table; sprites whose typeIndex names an entry follow that type.
    VEK_ParticleTypeTable types(2);
    VEK_SetParticleTypeColor(&types, 0, 1, 0, 0, 1);
    VEK_SetParticleTypeColor(&types, 1, 0, 1, 0, 1);
    VEK_SpriteParticleSystem s;
    VEK_SetSpriteTypeTable(&s, &types);
    for (int i = 0; i < 3; ++i) VEK_AddSprite(&s, (float)i, 0, 0, 1, CountingSprite);
    // Sprite 0 becomes type 1, while sprites 1 and 2 keep no type and run CountingSprite.
    s.sprites[0].typeIndex = 1;
    s.sprites[2].growth = 1.0f;  // dies at once
    VEK_UpdateSprites(&s);
    ASSERT_EQ(s.sprites.size(), 2u);
    EXPECT_EQ(s.sprites[0].opacity, 0.0f) << "typed sprites have no per-sprite update";
    EXPECT_EQ(s.sprites[1].opacity, 1.0f);
    // Setting type 1's remove byte takes out its sprite at the next update, leaving only the
    // untyped sprite at x 1.
    types.entries[1].remove = 1;
    VEK_UpdateSprites(&s);
    ASSERT_EQ(s.sprites.size(), 1u);
    EXPECT_EQ(s.sprites[0].position[0], 1.0f);
}

TEST(ParticleTypes, TableCountsAndSetterBounds)
{
    // used tracks one past the highest index set: setting index 1 makes it 2, and setting index 0
    // afterwards leaves it at 2.
    VEK_ParticleTypeTable t(2);
    EXPECT_EQ(t.capacity, 2);
    EXPECT_EQ(t.used, 0);
    VEK_SetParticleTypeColor(&t, 1, 0, 1, 0, 1);
    EXPECT_EQ(t.used, 2);
    VEK_SetParticleTypeColor(&t, 0, 1, 0, 0, 1);
    EXPECT_EQ(t.used, 2);
    // Indices 2 and -1 lie outside a table of capacity 2 and change nothing.
    VEK_SetParticleTypeColor(&t, 2, 1, 1, 1, 1);
    VEK_SetParticleTypeEnabled(&t, 2, 1);
    VEK_SetParticleTypeBlink(&t, -1, 5, 5);
    EXPECT_EQ(t.used, 2);
    EXPECT_EQ(t.entries[1].color[1], 1.0f);
    EXPECT_EQ(t.entries[0].update, nullptr);
    EXPECT_EQ(t.entries[0].remove, 0);
    // A zero-capacity table takes no entries at all.
    VEK_ParticleTypeTable empty(0);
    EXPECT_EQ(empty.capacity, 0);
    VEK_SetParticleTypeColor(&empty, 0, 1, 1, 1, 1);
    EXPECT_EQ(empty.used, 0);
}

TEST(ParticleFill, SpritesNeedATypeTableAndSkipHiddenOrDisabledOnes)
{
    VEK_SpriteParticleSystem s;
    int i = VEK_AddSprite(&s, 0, 0, 0, 1, nullptr);
    VEK_SetSpriteVisible(&s, i, 1);
    // A visible sprite still fills nothing until a type table is set.
    VEK_FillSpriteBuffers(&s);
    EXPECT_EQ(s.count, 0) << "no type table: nothing is filled";

    VEK_ParticleTypeTable types(2);
    VEK_SetSpriteTypeTable(&s, &types);
    VEK_FillSpriteBuffers(&s);
    EXPECT_EQ(s.count, 0) << "a table without entries fills nothing either";

    // Only type 0 is set up and enabled; type 1 stays disabled.
    VEK_SetParticleTypeColor(&types, 0, 1, 0, 0, 1);
    VEK_SetParticleTypeTexRect(&types, 0, 0.75f, 0, 1, 1);
    VEK_SetParticleTypeEnabled(&types, 0, 1);
    VEK_SetSpriteSize(&s, i, 2, 4);
    VEK_SetSpriteColor(&s, i, 0.1f, 0.2f, 0.3f, 0.4f);
    s.sprites[0].texRect[0] = 0.1f;
    s.sprites[0].texRect[1] = 0.2f;
    s.sprites[0].texRect[2] = 0.3f;
    s.sprites[0].texRect[3] = 0.4f;
    // Never made visible, so the fill skips it.
    int hidden = VEK_AddSprite(&s, 5, 5, 5, 1, nullptr);
    (void)hidden;
    // Also never made visible, yet it is filled because its type 0 is enabled, while the next
    // sprite, of disabled type 1, is skipped.
    int typed = VEK_AddSprite(&s, 9, 9, 9, 1, nullptr);
    s.sprites[(size_t)typed].typeIndex = 0;
    VEK_SetSpriteSize(&s, typed, 2, 2);
    int off = VEK_AddSprite(&s, 9, 9, 9, 1, nullptr);
    s.sprites[(size_t)off].typeIndex = 1;  // type 1 is not enabled
    VEK_FillSpriteBuffers(&s);
    ASSERT_EQ(s.count, 2);
    // Six vertices forming two triangles, taken from the sprite's own rectangle (u0, v0, u1, v1) =
    // (0.1, 0.2, 0.3, 0.4) in the order (u1, v1), (u0, v1), (u0, v0), (u0, v0), (u1, v0), (u1,
    // v1).
    const float uv[12] = {0.3f, 0.4f, 0.1f, 0.4f, 0.1f, 0.2f, 0.1f, 0.2f, 0.3f, 0.2f, 0.3f, 0.4f};
    for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(s.texCoords[k], uv[k]) << k;
    // A 2 x 4 sprite at the origin has half-extents 1 and 2, which gives corners (-1, -2), (1,
    // -2), (1, 2) and back again, all at z 0.
    const float corners[18] = {-1, -2, 0, 1, -2, 0, 1, 2, 0, 1, 2, 0, -1, 2, 0, -1, -2, 0};
    for (int k = 0; k < 18; ++k) EXPECT_FLOAT_EQ(s.positions[k], corners[k]) << k;
    for (int v = 0; v < 6; ++v) EXPECT_FLOAT_EQ(s.colors[4 * v + 3], 0.4f);
    // The typed sprite uses its type's rectangle and colour.
    EXPECT_FLOAT_EQ(s.texCoords[12], 1.0f);
    EXPECT_FLOAT_EQ(s.texCoords[14], 0.75f);
    EXPECT_FLOAT_EQ(s.colors[24], 1.0f);
    EXPECT_FLOAT_EQ(s.colors[25], 0.0f);
    EXPECT_FLOAT_EQ(s.positions[18], 8.0f);

    // An emptied list fills nothing.
    s.sprites.clear();
    VEK_FillSpriteBuffers(&s);
    EXPECT_EQ(s.count, 0);
}

TEST(ParticleFill, LinesWriteActiveOnesWithAlphaTimesFade)
{
    VEK_ParticleSystem s;
    int a = VEK_AddLineParticle(&s, 1, 2, 3, 1, nullptr);
    // Lines stay inactive until VEK_SetLineParticleActive is called, so this one is skipped.
    VEK_AddLineParticle(&s, 7, 7, 7, 1, nullptr);  // inactive
    VEK_SetLineParticleActive(&s, a, 1);
    VEK_SetLineParticleFade(&s, a, 0.5f);
    VEK_SetLineParticleHeadColor(&s, a, 1, 1, 1, 0.5f);
    VEK_SetLineParticleTailColor(&s, a, 1, 0.5f, 0.25f, 1);
    VEK_SetLineParticleHeadRadius(&s, a, 0.1f);
    VEK_SetLineParticleTailRadius(&s, a, 0.2f);
    // The tail starts at the add position and is moved to y 4 so head and tail can be told apart.
    s.particles[0].tail[1] = 4.0f;
    VEK_FillLineParticleBuffers(&s);
    ASSERT_EQ(s.count, 1);
    const float pos[6] = {1, 2, 3, 1, 4, 3};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(s.positions[k], pos[k]);
    EXPECT_FLOAT_EQ(s.radii[0], 0.1f);
    EXPECT_FLOAT_EQ(s.radii[1], 0.2f);
    // Only alpha is scaled by fade: head alpha 0.5 x 0.5 = 0.25 and tail alpha 1 x 0.5 = 0.5,
    // while the tail green of 0.5 at colors[5] is left as set.
    EXPECT_FLOAT_EQ(s.colors[3], 0.25f);
    EXPECT_FLOAT_EQ(s.colors[5], 0.5f);
    EXPECT_FLOAT_EQ(s.colors[7], 0.5f);
}

TEST(ParticleBounds, AddsToAFullContainerAreDropped)
{
    VEK_ParticleSystem lines;
    VEK_SpriteParticleSystem sprites;
    // Up to VEK_PARTICLE_CAPACITY, every add returns its index in order.
    for (int i = 0; i < VEK_PARTICLE_CAPACITY; ++i) {
        ASSERT_EQ(VEK_AddLineParticle(&lines, 0, 0, 0, 1, nullptr), i);
        ASSERT_EQ(VEK_AddSprite(&sprites, 0, 0, 0, 1, nullptr), i);
    }
    // Once the container is full, an add returns -1 and leaves the size unchanged.
    EXPECT_EQ(VEK_AddLineParticle(&lines, 1, 1, 1, 1, nullptr), -1);
    EXPECT_EQ(VEK_AddSprite(&sprites, 1, 1, 1, 1, nullptr), -1);
    EXPECT_EQ(lines.particles.size(), (size_t)VEK_PARTICLE_CAPACITY);
    EXPECT_EQ(sprites.sprites.size(), (size_t)VEK_PARTICLE_CAPACITY);
}

TEST(SpriteGeometry, OrientationAndDirectionsToAPoint)
{
    VEK_SpriteParticleSystem s;
    int i = VEK_AddSprite(&s, 1, 2, 3, 1, nullptr);
    VEK_SetSpriteSize(&s, i, 2, 4);
    // A copy taken before any turn holds the flat corners.
    VEK_Sprite flat = s.sprites[0];
    VEK_Sprite& p = s.sprites[0];

    VEK_OrientSprite(&p, 0, 0, 0);  // no turn: the axis-aligned corners
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(p.cornerX[k], flat.cornerX[k], 1e-6f);
        EXPECT_NEAR(p.cornerY[k], flat.cornerY[k], 1e-6f);
        EXPECT_NEAR(p.cornerZ[k], flat.cornerZ[k], 1e-6f);
    }
    const float half = 1.5707963f;
    VEK_OrientSprite(&p, 0, 0, half);  // roll a quarter: the first corner (-1, -2) goes to (2, -1)
    EXPECT_NEAR(p.cornerX[0], 1 + 2, 1e-5f);
    EXPECT_NEAR(p.cornerY[0], 2 - 1, 1e-5f);
    // Each turn starts from the flat corners, not from the last result: corner 0's x offset of -1
    // lands on z, giving x = 1 and z = 3 - 1.
    VEK_OrientSprite(&p, half, 0, 0);  // yaw a quarter: x offsets go to z
    EXPECT_NEAR(p.cornerX[0], 1, 1e-5f);
    EXPECT_NEAR(p.cornerZ[0], 3 - 1, 1e-5f);
    // In the same way the y offset of -2 lands on z, giving y = 2 and z = 3 - 2.
    VEK_OrientSprite(&p, 0, half, 0);  // pitch a quarter: y offsets go to z
    EXPECT_NEAR(p.cornerY[0], 2, 1e-5f);
    EXPECT_NEAR(p.cornerZ[0], 3 - 2, 1e-5f);

    // Seen from the sprite at x 1, z 3, the point (2, 3) lies one unit along x, a quarter turn,
    // and (1, 4) lies one unit along z, heading 0. The pitch to (1, 3, 4) climbs 1 over 1
    // horizontal, which is 45 degrees, and the pitch to (1, 1, 3) falls straight down, which is
    // -90 degrees.
    EXPECT_NEAR(VEK_HeadingToPoint(&p, 2, 3), half, 1e-6f);
    EXPECT_NEAR(VEK_HeadingToPoint(&p, 1, 4), 0, 1e-6f);
    EXPECT_NEAR(VEK_PitchToPoint(&p, 1, 3, 4), 0.7853982f, 1e-6f);
    EXPECT_NEAR(VEK_PitchToPoint(&p, 1, 1, 3), -half, 1e-6f);
}

}  // namespace
