// The world, its settings, the contact rule and bodies from models that fall,
// collide and come to rest.
#include "physics_fixture.h"

#include <cmath>
#include <memory>

using namespace phystest;

TEST(PhysicsWorldCreate, BuildsWorldAndCompanionsWithTheirSettings) {
    ASSERT_TRUE(CreatePhysicsWorld());
    ASSERT_NE(VEK_PHYSICS_WORLD, nullptr);
    EXPECT_NE(VEK_PHYSICS_DISPATCHER, nullptr);
    EXPECT_NE(VEK_PHYSICS_BROADPHASE, nullptr);
    EXPECT_NE(VEK_PHYSICS_SOLVER, nullptr);
    EXPECT_NE(VEK_PHYSICS_CONFIGURATION, nullptr);
    EXPECT_NE(gQuadric, nullptr);
    EXPECT_XYZ_EQ(VEK_PHYSICS_WORLD->getGravity(), btVector3(0, -10, 0));
    EXPECT_FALSE(VEK_GetWorldContinuous(VEK_PHYSICS_WORLD));
    EXPECT_EQ(gContactAddedCallback, &VEK_ContactAddedCallback);
    EXPECT_FLOAT_EQ(VEK_SOFT_BODY_WORLD_INFO.air_density, 1.2f);
    EXPECT_XYZ_EQ(VEK_SOFT_BODY_WORLD_INFO.m_gravity, btVector3(0, -10, 0));
    EXPECT_EQ(VEK_SOFT_BODY_WORLD_INFO.m_broadphase, VEK_PHYSICS_BROADPHASE);
    EXPECT_EQ(VEK_SOFT_BODY_WORLD_INFO.m_dispatcher, VEK_PHYSICS_DISPATCHER);
    EXPECT_EQ(VEK_BODY_GROUP, 0);
    EXPECT_EQ(VEK_BODY_MASK, 0);
    EXPECT_FLOAT_EQ(VEK_CCD_MOTION_THRESHOLD, 1.0f);
    EXPECT_FLOAT_EQ(VEK_CCD_SWEPT_RADIUS, 1.0f);

    VEK_SetWorldContinuous(VEK_PHYSICS_WORLD, true);
    EXPECT_TRUE(VEK_GetWorldContinuous(VEK_PHYSICS_WORLD));
    VEK_SetWorldContinuous(nullptr, true);  // ignored
    EXPECT_FALSE(VEK_GetWorldContinuous(nullptr));

    VEK_DestroyPhysicsWorld();
    EXPECT_EQ(VEK_PHYSICS_WORLD, nullptr);
    EXPECT_EQ(gQuadric, nullptr);
    VEK_DestroyPhysicsWorld();  // twice is harmless
}

TEST(PhysicsWorldCreate, ListContainsLooksAtTheFirstCountEntries) {
    const uint32_t list[] = {4, 8, 15};
    EXPECT_TRUE(VEK_ListContains(8, list, 3));
    EXPECT_FALSE(VEK_ListContains(15, list, 2));
    EXPECT_FALSE(VEK_ListContains(4, list, 0));
}

// A body's flag bits as the contact callback sees them.
struct ContactCase {
    int flagsA, flagsB;
    float frictionA, frictionB, restitutionA, restitutionB;
    float friction, restitution;  // expected combination
};

TEST(PhysicsContactRule, FlagEightZeroesFrictionAndRestitutionElseBulletsProduct) {
    const ContactCase cases[] = {
        {8, 0, 0.5f, 0.8f, 0.5f, 0.5f, 0.0f, 0.0f},
        {0, 8, 0.5f, 0.8f, 0.5f, 0.5f, 0.0f, 0.0f},
        {8, 8, 0.5f, 0.8f, 0.5f, 0.5f, 0.0f, 0.0f},
        {0, 0, 0.5f, 0.8f, 0.5f, 0.4f, 0.4f, 0.2f},
        {0, 0x400, 20.0f, 3.0f, 1.0f, 1.0f, 10.0f, 1.0f},  // friction clamped to 10
    };
    for (const ContactCase& c : cases) {
        btCollisionObject a, b;
        a.setCollisionFlags(c.flagsA);
        b.setCollisionFlags(c.flagsB);
        a.setFriction(c.frictionA);
        b.setFriction(c.frictionB);
        a.setRestitution(c.restitutionA);
        b.setRestitution(c.restitutionB);
        btTransform t;
        t.setIdentity();
        btCollisionObjectWrapper wa(nullptr, nullptr, &a, t, -1, -1);
        btCollisionObjectWrapper wb(nullptr, nullptr, &b, t, -1, -1);
        btManifoldPoint cp;
        cp.m_combinedFriction = 99;
        cp.m_combinedRestitution = 99;
        EXPECT_TRUE(VEK_ContactAddedCallback(cp, &wa, 0, 0, &wb, 0, 0));
        EXPECT_FLOAT_EQ(cp.m_combinedFriction, c.friction) << c.flagsA << " " << c.flagsB;
        EXPECT_FLOAT_EQ(cp.m_combinedRestitution, c.restitution) << c.flagsA << " " << c.flagsB;
    }
}

TEST(PhysicsContactRule, FrictionSwitchAndContactResponseSetAndClearTheirBits) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
    btBoxShape box(btVector3(1, 1, 1));
    info.m_collisionShape = &box;
    btRigidBody body(info);
    const int start = body.getCollisionFlags();
    VEK_SetBodyFrictionEnabled(&body, false);
    EXPECT_EQ(body.getCollisionFlags(), start | 8);
    VEK_SetBodyFrictionEnabled(&body, true);
    EXPECT_EQ(body.getCollisionFlags(), start);
    VEK_SetBodyContactResponse(&body, false);
    EXPECT_EQ(body.getCollisionFlags(), start | 6);
    VEK_SetBodyContactResponse(&body, true);
    EXPECT_EQ(body.getCollisionFlags(), start & ~6);
    VEK_SetBodyFrictionEnabled(nullptr, false);
    VEK_SetBodyContactResponse(nullptr, false);
}

class PhysicsWorldSim : public WorldTest {};

// A box sliding on the ground: with flag 8 it keeps its speed, without it stops.
TEST_F(PhysicsWorldSim, FrictionlessBodySlidesWhereAPlainOneStops) {
    std::unique_ptr<VEK_PhysicObject> ground(GroundBox(200, 1, 200, 0, 0, 0, 0x800));
    std::unique_ptr<VEK_PhysicObject> slider(
        VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), 10.0f,
                                        Translation(0, 0.5f, 0)));
    std::unique_ptr<VEK_PhysicObject> plain(
        VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), 10.0f,
                                        Translation(0, 0.5f, 20)));
    VEK_SetBodyFrictionEnabled(slider->body, false);
    for (btRigidBody* b : {slider->body, plain->body}) {
        b->setActivationState(DISABLE_DEACTIVATION);
        b->setLinearVelocity(btVector3(5, 0, 0));
    }
    Step(120);
    EXPECT_GT(slider->body->getLinearVelocity().x(), 4.5f);
    EXPECT_LT(std::fabs(plain->body->getLinearVelocity().x()), 0.1f);
}

// Bodies from models and tags dropped onto a ground box land on it and sleep.
TEST_F(PhysicsWorldSim, BodiesFromModelsAndTagsFallCollideAndComeToRest) {
    std::unique_ptr<VEK_PhysicObject> ground(GroundBox(100, 1, 100, 0, 0, 0, 0x800));
    VEK_Ms3d_model model;
    BuildBoxes(&model, {{-1, 0, -1, 1, 2, 1}});  // 2 x 2 x 2, bottom at y = 0 in model space
    struct Drop {
        int tag;
    };
    const Drop drops[] = {{0}, {1}, {5}, {7}, {8}, {9}};
    std::vector<std::unique_ptr<VEK_PhysicObject>> objects;
    for (size_t i = 0; i < sizeof(drops) / sizeof(drops[0]); i++)
        objects.emplace_back(VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &model, 5.0f, drops[i].tag,
                                                    Translation(-40.0f + 15.0f * i, 10.0f, 0)));
    Step(600);
    for (size_t i = 0; i < objects.size(); i++) {
        btRigidBody* b = objects[i]->body;
        ASSERT_NE(b, nullptr);
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, b);
        // Primitive shapes are centred on the model origin (bounds of size 2
        // around it), mesh shapes keep the model's own coordinates (bottom at 0).
        const bool centred = drops[i].tag <= 5;
        const float expected = centred ? 1.0f : 0.0f;
        EXPECT_NEAR(m.m[13], expected, 0.1f) << "tag " << drops[i].tag;
        EXPECT_NEAR(m.m[12], -40.0f + 15.0f * i, 0.5f) << "tag " << drops[i].tag;
        EXPECT_FALSE(b->isActive()) << "tag " << drops[i].tag << " still moving";
    }
    objects.clear();
    VEK_FreeModel(&model);
}

// Bullet's own 0x400 bit is a sound-trigger mark only its demos read: a crate
// carrying the program's game-object bit tumbles, lands and rests exactly as
// the same crate without it, in a world of its own.
static std::vector<VEK_Matrix> TumbleCrate(int extraFlags, bool* asleep) {
    EXPECT_TRUE(CreatePhysicsWorld());
    std::vector<VEK_Matrix> path;
    {
        std::unique_ptr<VEK_PhysicObject> ground(GroundBox(100, 1, 100, 0, 0, 0, 0x800));
        std::unique_ptr<VEK_PhysicObject> crate(VEK_CreatePhysicObjectFromShape(
            VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), 3.0f, MakeMatrix(1, 0, 1, 35, 0, 6, 0)));
        crate->body->setCollisionFlags(crate->body->getCollisionFlags() | extraFlags);
        crate->body->setAngularVelocity(btVector3(1, 2, 0));
        for (int i = 0; i < 400; i++) {
            VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
            VEK_Matrix m;
            path.push_back(*VEK_GetBodyTransform(&m, crate->body));
        }
        *asleep = !crate->body->isActive();
    }
    VEK_DestroyPhysicsWorld();
    return path;
}

TEST(PhysicsWorldFlags, GameObjectBitBehavesAsAPlainBody) {
    bool plainAsleep = false, flaggedAsleep = false;
    const std::vector<VEK_Matrix> plain = TumbleCrate(0, &plainAsleep);
    const std::vector<VEK_Matrix> flagged = TumbleCrate(0x400, &flaggedAsleep);
    ASSERT_EQ(plain.size(), flagged.size());
    for (size_t i = 0; i < plain.size(); i++)
        for (int k = 0; k < 16; k++) ASSERT_EQ(plain[i].m[k], flagged[i].m[k]) << "step " << i << " element " << k;
    // It did land: resting on the ground (top at 0) with a face down.
    EXPECT_NEAR(plain.back().m[13], 0.5f, 0.05f);
    EXPECT_TRUE(plainAsleep);
    EXPECT_TRUE(flaggedAsleep);
}

// The user-record filter (not installed by the world): records whose masks
// miss each other's groups do not collide; group or mask 0 lets them.
TEST_F(PhysicsWorldSim, RecordFilterDropsPairsWhoseMasksMissTheOtherGroup) {
    VEK_PHYSICS_DISPATCHER->setNearCallback(VEK_FilteredNearCallback);
    std::unique_ptr<VEK_PhysicObject> ground(GroundBox(50, 1, 50, 0, 0, 0, 0x800));
    struct Case {
        uint32_t groundGroup, groundMask, ballGroup, ballMask;
        bool rests;
    };
    const Case cases[] = {
        {1, 2, 1, 1, false},  // the ground's mask misses the ball's group
        {1, 1, 4, 1, false},  // the ball's group misses the ground's mask
        {1, 1, 1, 1, true},
        {0, 0, 1, 2, true},   // mask 0 takes any group, group 0 is taken by any mask
        {2, 0, 1, 6, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VEK_PhysicObject> ball(
            VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(0.5f), 1.0f, Translation(0, 3, 0)));
        VEK_BodyUserRecord* g = (VEK_BodyUserRecord*)ground->body->getUserPointer();
        VEK_BodyUserRecord* b = (VEK_BodyUserRecord*)ball->body->getUserPointer();
        g->group = c.groundGroup;
        g->mask = c.groundMask;
        b->group = c.ballGroup;
        b->mask = c.ballMask;
        Step(90);
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, ball->body);
        if (c.rests)
            EXPECT_NEAR(m.m[13], 0.5f, 0.05f) << c.groundMask << " " << c.ballGroup;
        else
            EXPECT_LT(m.m[13], -5.0f) << c.groundMask << " " << c.ballGroup;
    }
    VEK_PHYSICS_DISPATCHER->setNearCallback(btCollisionDispatcher::defaultNearCallback);
}
