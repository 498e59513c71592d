// Object fires in a real physics world: the ignition's sources, sprites,
// sparks and burst; the light's last frames; drowned sources; removal by
// swapping, which leaves the moved item for the next frame; the clean-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "camera_state.h"
#include "day_lighting.h"
#include "fire_effects.h"
#include "object_fires.h"
#include "physics_fixture.h"
#include "point_lights.h"
#include "vek_physics_body.h"
#include "vek_utils.h"
#include "water_particles.h"

namespace {

using phystest::Translation;

// Each test starts from a base physics world with the particle containers built, the water pool
// and point lights emptied, a frame factor of 1, a default camera and rand seeded with 5, so the
// random sizes, rates and counts repeat from run to run.
class ObjectFires : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        // Ignition writes into gSpriteParticles and gLineParticles, and Sprites() reads
        // gSpriteParticles, so the containers must exist before any test body runs.
        CreateParticleContainers();
        ClearWaterParticles();
        ResetPointLights();
        // With a factor of 1, one update takes exactly burnRate off a dry source, which the burn
        // checks compare against directly.
        gFrameFactor = 1.0f;
        gCamera = {};
        srand(5);
        // Read once the base fixture is ready, so later checks count only the bodies that fires
        // add or free.
        baseBodies = Bodies();
    }
    void TearDown() override
    {
        // Fires go first, while the base fixture's world still holds their bodies; then the
        // particle effects and water particles they spawned are freed.
        RemoveAllObjectFires();
        FreeParticleEffects();
        ClearWaterParticles();
        phystest::WorldTest::TearDown();
    }
    // Counts every collision object in the world, fire bodies and any ground a test adds included.
    static int Bodies() { return VEK_PHYSICS_WORLD->getNumCollisionObjects(); }
    static size_t Sprites() { return gSpriteParticles->sprites.size(); }
    // A fire without light holding n sources, each box placed at ys[i].
    static ObjectFire* FireWithSourcesAt(const std::vector<float>& ys)
    {
        AddObjectFire(Translation(0, 10, 0), 1.0f, 1.0f, (int32_t)ys.size());
        // AddObjectFire appends, so the new fire is the last entry.
        ObjectFire* fire = gObjectFires.back();
        for (size_t i = 0; i < ys.size(); i++) {
            btRigidBody* body = fire->flames[i].body->body;
            // Each box gets x = i so the boxes stand apart, and its y lets a test put a source at
            // 0 or above it. Both the body and its motion state take the transform, so either one
            // reports the same place.
            btTransform t = body->getWorldTransform();
            t.setOrigin(btVector3((float)i, ys[i], 0));
            body->setWorldTransform(t);
            body->getMotionState()->setWorldTransform(t);
        }
        return fire;
    }
    // A test that adds its own ground reads this count again after doing so.
    int baseBodies = 0;
};

TEST_F(ObjectFires, IgnitionMakesThirtyThrownSourcesSpritesSparksAndABurst)
{
    IgniteObject(Translation(3, 20, -4));
    ASSERT_EQ(gObjectFires.size(), 1u);
    const ObjectFire& fire = *gObjectFires[0];
    EXPECT_FLOAT_EQ(fire.intensity, 2.0f);
    EXPECT_EQ(fire.light, nullptr);
    ASSERT_EQ(fire.flames.size(), 30u);
    EXPECT_EQ(Bodies(), baseBodies + 30);
    // 40 flame and 30 smoke sprites, 200 sparks, the burst's 100 particles.
    EXPECT_EQ(Sprites(), 70u);
    EXPECT_EQ(gLineParticles->particles.size(), 200u);
    EXPECT_EQ(CountAliveWaterParticles(), 100);
    for (const FlameSource& s : fire.flames) {
        ASSERT_NE(s.body, nullptr);
        EXPECT_GE(s.size, 1.0f);
        EXPECT_LE(s.size, 1.8f);
        EXPECT_GE(s.burnRate, 0.002f - 1e-7f);
        EXPECT_LE(s.burnRate, 0.003f + 1e-7f);
        EXPECT_GE(s.bodySize, 0.16f - 1e-6f);
        EXPECT_LE(s.bodySize, 0.2f + 1e-6f);
        btRigidBody* b = s.body->body;
        EXPECT_TRUE(b->getCollisionFlags() & 0x400);
        // Mass is ten times bodySize, so 1.6 to 2.0 over the bodySize range checked above.
        EXPECT_NEAR(1.0f / b->getInvMass(), 10.0f * s.bodySize, 1e-4f);
        // Within the spread of the point, thrown up at 5 to 10 times the launch (0.5 to 1).
        EXPECT_LE(b->getWorldTransform().getOrigin().distance(btVector3(3, 20, -4)), 1.0f + 1e-4f);
        const btVector3 v = VEK_GetBodyLinearVelocity(b);
        EXPECT_GE(v.y(), 2.5f - 1e-4f);
        EXPECT_LE(v.y(), 10.0f + 1e-4f);
        // Horizontal speed stays within 1, while the upward speed runs from 2.5 to 10.
        EXPECT_LE(std::sqrt(v.x() * v.x() + v.z() * v.z()), 1.0f + 1e-4f);
    }
}

TEST_F(ObjectFires, AFireWithoutSourcesGoesAtTheNextUpdateWithoutASprite)
{
    // Counts of 0 and -3 both give a fire with no sources and intensity 0.
    AddObjectFire(Translation(0, 5, 0), 1.0f, 1.0f, 0);
    AddObjectFire(Translation(0, 5, 0), 1.0f, 1.0f, -3);
    ASSERT_EQ(gObjectFires.size(), 2u);
    EXPECT_TRUE(gObjectFires[0]->flames.empty());
    EXPECT_EQ(gObjectFires[0]->intensity, 0.0f);
    UpdateObjectFires();
    // The second fire was swapped into slot 0 and waits for the next frame.
    EXPECT_EQ(gObjectFires.size(), 1u);
    // The swapped-in fire is removed on this update and leaves neither sprites nor bodies behind.
    UpdateObjectFires();
    EXPECT_TRUE(gObjectFires.empty());
    EXPECT_EQ(Sprites(), 0u);
    EXPECT_EQ(Bodies(), baseBodies);
}

TEST_F(ObjectFires, TheLastLightFrameSetsRangeAndPowerFromTheDrawThenSwitchesTheLightOff)
{
    IgniteObject(Translation(0, 5, 0));
    ObjectFire* fire = gObjectFires[0];
    // The light table was reset in SetUp, so the fire's light takes slot 0.
    ProjectFireLights();
    ASSERT_EQ(gPointLightCount, 1);
    PointLight* light = &gPointLights[0];
    EXPECT_EQ(fire->light, light);
    EXPECT_EQ(light->enabled, 1);
    EXPECT_FLOAT_EQ(light->colour[1], 0.5f);
    // matrix[13] is the y translation of a column-major matrix: the fire's height of 5.
    EXPECT_FLOAT_EQ(light->matrix[13], 5.0f);

    // Low enough that one update takes the intensity to exactly 0, which ends the light in that
    // same update.
    fire->intensity = 0.005f;
    UpdateObjectFire(fire);
    EXPECT_EQ(fire->intensity, 0.0f);
    EXPECT_EQ(fire->light, nullptr);
    EXPECT_EQ(light->enabled, 0);
    // e = 0: range 0.04 r and power 0.01 r for r of 0 to 25.
    EXPECT_NEAR(light->range, 4.0f * light->power, 1e-6f);
    EXPECT_LE(light->power, 0.25f + 1e-6f);
    // Power is 0.01 r, so r = power / 0.01 must come out whole.
    const float r = light->power / 0.01f;
    EXPECT_NEAR(r, std::round(r), 1e-3f);

    // A fire at intensity 0 gets no light.
    ResetPointLights();
    ProjectFireLights();
    EXPECT_EQ(gPointLightCount, 0);
}

TEST_F(ObjectFires, ALitFireMakesSmallFlamesOnlyAboveOneAndItsLightFollowsTheIntensity)
{
    IgniteObject(Translation(0, 5, 0));
    // Each removal swaps the last source into slot 0, so removing slot 0 until the list is empty
    // clears every source.
    ObjectFire* fire = gObjectFires[0];
    while (!fire->flames.empty()) RemoveFlameSource(fire, fire->flames[0].body->body);
    ProjectFireLights();
    // Cleared so that only this update's sprites are counted.
    gSpriteParticles->sprites.clear();
    fire->intensity = 1.5f;
    EXPECT_TRUE(UpdateObjectFire(fire));
    // At 1.5 the fire is above one, so it draws two small flames even with no sources.
    EXPECT_EQ(Sprites(), 2u);
    ASSERT_NE(fire->light, nullptr);
    // e = min(2 x 1.49, 2) plus 0.01 r.
    EXPECT_GE(fire->light->power, 2.0f);
    EXPECT_LE(fire->light->power, 2.25f + 1e-5f);
    EXPECT_NEAR(fire->light->range, 4.0f * fire->light->power, 1e-5f);
    // At 0.5 no small flames are drawn, and power is 2 x 0.49 = 0.98 plus 0.01 r for r of 0 to 25,
    // which gives 0.98 to 1.23.
    fire->intensity = 0.5f;
    gSpriteParticles->sprites.clear();
    UpdateObjectFire(fire);
    EXPECT_EQ(Sprites(), 0u);
    EXPECT_GE(fire->light->power, 0.98f - 1e-5f);
    EXPECT_LE(fire->light->power, 1.23f + 1e-5f);
}

TEST_F(ObjectFires, ASourceAtTheWaterLevelMakesNoSmokeAndBurnsFourTimesAsFast)
{
    ObjectFire* fire = FireWithSourcesAt({0.0f, 0.5f});
    // A smoke time far in the past makes both sources due for smoke, so only the water can stop
    // the puff.
    const uint32_t long_ago = VEK_GetTimeMs() - 100000u;
    for (FlameSource& s : fire->flames) s.lastDustMs = long_ago;
    // Copies are taken before the update because the sources change in place.
    const FlameSource wet = fire->flames[0], dry = fire->flames[1];
    UpdateObjectFires();
    const FlameSource& w = fire->flames[0];
    const FlameSource& d = fire->flames[1];
    // In one update the wet source loses four burn steps and the dry one loses a single step.
    EXPECT_NEAR(wet.size - w.size, 4.0f * wet.burnRate, 1e-6f);
    EXPECT_NEAR(dry.size - d.size, dry.burnRate, 1e-6f);
    EXPECT_EQ(w.lastDustMs, long_ago) << "a drowned source keeps its smoke time";
    EXPECT_NE(d.lastDustMs, long_ago);
    EXPECT_GE(d.dustIntervalMs, 40u);
    EXPECT_LE(d.dustIntervalMs, 80u);
    // Two flames for each source and one puff for the dry one.
    EXPECT_EQ(Sprites(), 5u);
}

TEST_F(ObjectFires, ABurntOutSourceGoesAtOnceAndTheSourceSwappedInWaitsAFrame)
{
    ObjectFire* fire = FireWithSourcesAt({5, 5, 5});
    btRigidBody* last = fire->flames[2].body->body;
    const float lastSize = fire->flames[2].size;
    // This is below one burn step, since burnRate is at least 0.002, so source 0 burns out on this
    // update.
    fire->flames[0].size = 0.0001f;
    UpdateObjectFires();
    ASSERT_EQ(fire->flames.size(), 2u);
    // The last source fills the freed slot and keeps its size because it missed this update.
    EXPECT_EQ(fire->flames[0].body->body, last);
    EXPECT_EQ(fire->flames[0].size, lastSize);
    EXPECT_EQ(Sprites(), 4u);
    // Only the burnt-out source's body left the world.
    EXPECT_EQ(Bodies(), baseBodies + 2);
    UpdateObjectFires();
    // On the next update the moved source burns like the others.
    EXPECT_LT(fire->flames[0].size, lastSize);

    // A null body matches no source, while the moved source's body is found and removed.
    EXPECT_FALSE(RemoveFlameSource(fire, nullptr));
    EXPECT_TRUE(RemoveFlameSource(fire, last));
    EXPECT_EQ(fire->flames.size(), 1u);
}

TEST_F(ObjectFires, AFireBurnsDownAndEndsWithItsBodiesFreed)
{
    std::unique_ptr<VEK_PhysicObject> ground(phystest::GroundBox(50, 1, 50, 0, 10, 0, 0x800));
    // Read again so that the ground body is part of the base count.
    baseBodies = Bodies();
    IgniteObject(Translation(0, 12, 0));
    int frames = 0;
    // The 2000-frame cap makes a fire that never ends fail the check below instead of looping.
    while (!gObjectFires.empty() && frames < 2000) {
        UpdateObjectFires();
        Step(1);
        ++frames;
    }
    EXPECT_TRUE(gObjectFires.empty());
    // Sources last 333 to 900 frames above water.
    EXPECT_GE(frames, 333);
    EXPECT_LE(frames, 901);
    EXPECT_EQ(Bodies(), baseBodies);
}

TEST_F(ObjectFires, RemovingEverythingFreesBodiesAndLightsAndEmptiesBothLists)
{
    // Removing with no fires is allowed, and the second call still empties sprites and lines that
    // no fire owns.
    RemoveAllObjectFires();
    SpawnSparks(0, 5, 0, 1, 3);
    SpawnDustSprite(0, 5, 0, 1, 1.0f);
    RemoveAllObjectFires();
    EXPECT_EQ(Sprites(), 0u);
    EXPECT_TRUE(gLineParticles->particles.empty());

    IgniteObject(Translation(0, 5, 0));
    // The ignited fire's 30 sources plus these 12 give 42 new bodies.
    AddObjectFire(Translation(9, 5, 0), 2.0f, 1.0f, 12);
    ProjectFireLights();
    PointLight* light = gObjectFires[0]->light;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(Bodies(), baseBodies + 42);
    RemoveAllObjectFires();
    EXPECT_TRUE(gObjectFires.empty());
    // The light slot the fire held is switched off when the fire is removed.
    EXPECT_EQ(light->enabled, 0);
    EXPECT_EQ(Bodies(), baseBodies);
    EXPECT_EQ(Sprites(), 0u);
    EXPECT_TRUE(gLineParticles->particles.empty());
}

TEST_F(ObjectFires, AFullLightTableGivesNoLight)
{
    IgniteObject(Translation(0, 5, 0));
    // Marks every light slot as taken, so ProjectFireLights finds none free and leaves the count
    // as it is.
    gPointLightCount = POINT_LIGHT_CAPACITY;
    ProjectFireLights();
    EXPECT_EQ(gObjectFires[0]->light, nullptr);
    EXPECT_EQ(gPointLightCount, POINT_LIGHT_CAPACITY);
    ResetPointLights();
}

}  // namespace
