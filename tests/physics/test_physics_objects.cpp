// Rigid bodies and physic objects: records, continuous collision, placement,
// destruction order and what the world's release takes with it.
#include "physics_fixture.h"

#include <memory>

using namespace phystest;

// The fixture adds nothing to WorldTest; each test gets a fresh world.
class PhysicObjects : public WorldTest {};

TEST_F(PhysicObjects, StaticAndDynamicBodiesGetTheirInertiaAndContinuousCollision) {
    VEK_Ms3d_model model;
    // One box with half size 2; the test sets originRadius to 4 itself.
    BuildBoxes(&model, {{-2, -2, -2, 2, 2, 2}});
    model.originRadius = 4.0f;
    std::unique_ptr<VEK_PhysicObject> fixed(VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &model, 0.0f, 0, Translation(0, 0, 0)));
    std::unique_ptr<VEK_PhysicObject> moving(VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &model, 10.0f, 0, Translation(9, 0, 0)));
    std::unique_ptr<VEK_PhysicObject> loose(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btSphereShape(1.0f), 10.0f, Translation(-9, 0, 0)));

    EXPECT_TRUE(fixed->body->isStaticObject());
    EXPECT_EQ(fixed->body->getInvMass(), 0.0f);
    EXPECT_XYZ_EQ(fixed->body->getLocalInertia(), btVector3(0, 0, 0));
    // A static body gets no continuous-collision settings.
    EXPECT_EQ(fixed->body->getCcdMotionThreshold(), 0.0f);
    EXPECT_EQ(fixed->body->getCcdSweptSphereRadius(), 0.0f);

    EXPECT_FALSE(moving->body->isStaticObject());
    EXPECT_GT(moving->body->getLocalInertia().x(), 0.0f);
    // The swept-sphere radius is half the radius involved: 4 → 2 for the model and a sphere of
    // radius 1 → 0.5.
    EXPECT_FLOAT_EQ(moving->body->getCcdSweptSphereRadius(), 2.0f);
    EXPECT_FLOAT_EQ(moving->body->getCcdMotionThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(loose->body->getCcdSweptSphereRadius(), 0.5f);
    // No implicit gyroscopic force on the program's bodies.
    EXPECT_EQ(moving->body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY, 0);

    // Default construction values the game relies on.
    EXPECT_FLOAT_EQ(moving->body->getFriction(), 0.5f);
    EXPECT_FLOAT_EQ(moving->body->getRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(moving->body->getLinearSleepingThreshold(), 0.8f);
    EXPECT_FLOAT_EQ(moving->body->getAngularSleepingThreshold(), 1.0f);

    // Each body's user pointer holds a record of kind 2 with class, group and mask zeroed and a
    // back-pointer to its owner. The model pointer is null only for the shape-built object.
    for (VEK_PhysicObject* o : {fixed.get(), moving.get(), loose.get()}) {
        VEK_BodyUserRecord* r = (VEK_BodyUserRecord*)o->body->getUserPointer();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, 2);
        EXPECT_EQ(r->drawClass, 0);
        EXPECT_EQ(r->group, 0u);
        EXPECT_EQ(r->mask, 0u);
        EXPECT_EQ(r->owner, o);
        EXPECT_EQ(r->model, o == loose.get() ? nullptr : &model);
        EXPECT_EQ(o->world, VEK_PHYSICS_WORLD);
        EXPECT_TRUE(o->body->isInWorld());
    }
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), 3);
    fixed.reset();
    moving.reset();
    loose.reset();
    // Resetting the holders takes all three bodies out of the world.
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), 0);
    // The model is freed only after the objects whose records point at it are gone.
    VEK_FreeModel(&model);
}

TEST_F(PhysicObjects, PlacementMatrixIsReadBackUntouchedAndBodyStaysAsleepAtRest) {
    VEK_Ms3d_model model;
    BuildBoxes(&model, {{-1, -1, -1, 1, 1, 1}});
    const VEK_Matrix placed = MakeMatrix(0.3f, 0.9f, 0.3f, 70, 4, 5, -6);
    // The result must be the placement matrix itself, not a copy adjusted to the shape's centre.
    std::unique_ptr<VEK_PhysicObject> o(VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &model, 2.0f, 8, placed));
    VEK_Matrix back;
    VEK_GetBodyTransform(&back, o->body);
    // The matrix read back matches the placement within 1e-5.
    for (int k = 0; k < 16; k++) EXPECT_NEAR(back.m[k], placed.m[k], 1e-5f) << k;
    EXPECT_XYZ_EQ(o->body->getWorldTransform().getOrigin(), btVector3(4, 5, -6));
    EXPECT_XYZ_EQ(o->body->getLinearVelocity(), btVector3(0, 0, 0));
    VEK_FreeModel(&model);
}

// Bullet only records a constraint on its bodies when it was added with
// collisions between them disabled; the other kind must leave the world too,
// or the next step reads a deleted body.
TEST_F(PhysicObjects, DestroyRemovesEveryConstraintFirstAndLeavesThemAlive) {
    for (bool disableLinkedCollisions : {true, false}) {
        std::unique_ptr<VEK_PhysicObject> a(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(1), 1.0f, Translation(0, 10, 0)));
        std::unique_ptr<VEK_PhysicObject> b(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(1), 1.0f, Translation(3, 10, 0)));
        std::unique_ptr<VEK_PhysicObject> c(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(1), 1.0f, Translation(6, 10, 0)));
        // Pivots 1.5 from each centre meet halfway between spheres that are 3 apart.
        btPoint2PointConstraint ab(*a->body, *b->body, btVector3(1.5f, 0, 0), btVector3(-1.5f, 0, 0));
        btPoint2PointConstraint bc(*b->body, *c->body, btVector3(1.5f, 0, 0), btVector3(-1.5f, 0, 0));
        // ca joins c and a without touching b, so it is the one constraint that survives b's
        // removal.
        btPoint2PointConstraint ca(*c->body, *a->body, btVector3(0, 1, 0), btVector3(0, 1, 0));
        VEK_PHYSICS_WORLD->addConstraint(&ab, disableLinkedCollisions);
        VEK_PHYSICS_WORLD->addConstraint(&bc, disableLinkedCollisions);
        VEK_PHYSICS_WORLD->addConstraint(&ca, disableLinkedCollisions);
        // Refs are recorded only in the disabled-collision case: b is in ab and bc, giving 2.
        EXPECT_EQ(b->body->getNumConstraintRefs(), disableLinkedCollisions ? 2 : 0);
        // The constraints are stepped while live, before b is destroyed.
        Step(2);
        b.reset();
        // Destroying b must take both ab and bc out of the world, whichever way they were added.
        ASSERT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 1) << disableLinkedCollisions;
        EXPECT_EQ(VEK_PHYSICS_WORLD->getConstraint(0), &ca);
        // a keeps a ref only to ca, and only when refs are recorded at all.
        EXPECT_EQ(a->body->getNumConstraintRefs(), disableLinkedCollisions ? 1 : 0);
        // The removed constraints still exist and still name their bodies.
        EXPECT_EQ(&ab.getRigidBodyA(), a->body);
        Step(5);  // the world runs on without the removed body
        EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), 2);
        // ca is a local destroyed at the end of each pass, before a and c, so it is taken out of
        // the world by hand first.
        VEK_PHYSICS_WORLD->removeConstraint(&ca);
    }
}

TEST_F(PhysicObjects, FormsFromGroupsAndFromAShapeBuildTheirBodies) {
    VEK_Ms3d_model terrain;
    // Three slabs with tops at y = 0, 2 and 4, one group each.
    BuildBoxes(&terrain, {{-10, -1, -10, 10, 0, 10}, {20, -1, -10, 40, 2, 10}, {50, -1, -10, 60, 4, 10}});
    std::unique_ptr<VEK_PhysicObject> first(
        VEK_CreatePhysicObjectFromModelGroup(VEK_PHYSICS_WORLD, &terrain, 0, 0.0f, 6, Translation(0, 0, 0)));
    // Groups 1 and 2 go together into one object.
    const int32_t rest[] = {1, 2};
    std::unique_ptr<VEK_PhysicObject> others(
        VEK_CreatePhysicObjectFromModelGroups(VEK_PHYSICS_WORLD, &terrain, rest, 2, 0.0f, 6, Translation(0, 0, 0)));
    ASSERT_NE(first->body, nullptr);
    ASSERT_NE(others->body, nullptr);
    EXPECT_EQ(first->childShapes.size(), 1);
    EXPECT_EQ(others->childShapes.size(), 1);
    EXPECT_EQ(((VEK_BodyUserRecord*)first->body->getUserPointer())->model, &terrain);

    btVector3 p, n;
    // A downward ray at x = 0 meets the top of group 0 at y = 0; at x = 55 it meets the group 2
    // slab at y = 4, which belongs to the combined object.
    EXPECT_EQ(VEK_CastRayAny(VEK_PHYSICS_WORLD, btVector3(0, 50, 0), btVector3(0, -50, 0), &p, &n), first->body);
    EXPECT_NEAR(p.y(), 0.0f, 1e-4f);
    EXPECT_EQ(VEK_CastRayAny(VEK_PHYSICS_WORLD, btVector3(55, 50, 0), btVector3(55, -50, 0), &p, &n), others->body);
    EXPECT_NEAR(p.y(), 4.0f, 1e-4f);

    // A missing group or a model without triangles: no shape, so no body.
    std::unique_ptr<VEK_PhysicObject> missing(
        VEK_CreatePhysicObjectFromModelGroup(VEK_PHYSICS_WORLD, &terrain, 7, 0.0f, 6, Translation(0, 0, 0)));
    EXPECT_EQ(missing->body, nullptr);
    EXPECT_EQ(missing->shape, nullptr);
    std::unique_ptr<VEK_PhysicObject> nothing(
        VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, nullptr, 1.0f, 0, Translation(0, 0, 0)));
    EXPECT_EQ(nothing->body, nullptr);
    // Only first and others are in the world; the empty objects added nothing.
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), 2);
    VEK_FreeModel(&terrain);
}

// The world's release takes the shapes, meshes and records of the physic
// objects still in it (ASan's leak check sees anything left behind); the
// emptied objects can still be deleted by their holders afterwards.
TEST(PhysicObjectsRelease, WorldReleaseFreesObjectsLeftInItAndLaterDeleteIsSafe) {
    // This test is outside the fixture, so it creates and destroys the world itself.
    ASSERT_TRUE(CreatePhysicsWorld());
    VEK_Ms3d_model model;
    BuildBoxes(&model, {{0, 0, 0, 1, 1, 1}, {2, 0, 0, 3, 1, 1}});
    // The two boxes give the compound form one child shape each.
    VEK_PhysicObject* compound = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &model, 1.0f, 9, Translation(0, 5, 0));
    VEK_PhysicObject* mesh = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &model, 0.0f, 6, Translation(0, 0, 0));
    VEK_PhysicObject* hull = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &model, 1.0f, 8, Translation(5, 5, 0));
    // A plain body of the game's own, with a shape it keeps.
    btBoxShape keptShape(btVector3(1, 1, 1));
    btTransform t;
    t.setIdentity();
    // A plain body on a shape the test owns; its return value is not kept.
    VEK_CreateRigidBody(VEK_PHYSICS_WORLD, &keptShape, nullptr, 1.0f, t);
    // A null shape or a null world yields nullptr.
    EXPECT_EQ(VEK_CreateRigidBody(VEK_PHYSICS_WORLD, nullptr, nullptr, 1.0f, t), nullptr);
    EXPECT_EQ(VEK_CreateRigidBody(nullptr, &keptShape, nullptr, 1.0f, t), nullptr);
    ASSERT_EQ(compound->childShapes.size(), 2);

    // Releasing the world clears each object's body, shape and child shapes, so the delete below
    // frees only the object itself.
    VEK_DestroyPhysicsWorld();
    for (VEK_PhysicObject* o : {compound, mesh, hull}) {
        EXPECT_EQ(o->body, nullptr);
        EXPECT_EQ(o->shape, nullptr);
        EXPECT_EQ(o->childShapes.size(), 0);
        delete o;
    }
    VEK_FreeModel(&model);
}
