// The hoist rope's chain under a helicopter in a real physics world, built
// from the generated rope content; the cargo and hook damping.
#include "active_vehicle.h"
#include "buildings.h"
#include "log.h"
#include "mission_block.h"
#include "physics_fixture.h"
#include "rope_chain.h"
#include "rope_content.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_ragdoll.h"
#include "vek_ragdoll_def.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// Each argument is copied once into a local, so a call such as getLinearVelocity() runs a single
// time, and the three components are compared within 1e-4; the do/while(0) wrapper lets the macro
// stand as one statement after an if.
#define EXPECT_XYZ_NEAR(a, b)                  \
    do {                                       \
        const btVector3 a_ = (a), b_ = (b);    \
        EXPECT_NEAR(a_.x(), b_.x(), 1e-4f);    \
        EXPECT_NEAR(a_.y(), b_.y(), 1e-4f);    \
        EXPECT_NEAR(a_.z(), b_.z(), 1e-4f);    \
    } while (0)

namespace {

using phystest::Translation;

// The fixture hangs everything from a static box hull centred at height 20 in the test world. It
// uses a VehicleInstance whose hull model has a "hull" joint at the origin and a "rope" joint at
// (0,-1,0.5). Debug output goes to a scratch folder.
class RopeChain : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        // The rope definition (gRopeRagdollDef) has to be loaded before any CreateRopeChain call,
        // or the chain is skipped.
        ASSERT_TRUE(ropetest::LoadRopeContent());
        // Mass 0 makes the hull static, so the chain hangs from a point that does not fall.
        hull_.reset(new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 0.5f, 2)), 0.0f,
                                         Translation(0, 20, 0)));
        heli_.hullBody = hull_.get();
        vehiclestest::BuildJointBox(&heli_.hullModel, 1.0f, {{"hull", "", {0, 0, 0}}, {"rope", "#rope", {0, -1, 0.5f}}});
        // Index 1 selects the "rope" joint, the second entry in the joint list built on the line
        // above.
        heli_.ropeJoint = 1;
        log_.reset(new vektest::TempDir());
        // With gUserFolder pointing at the temporary folder, Log() can read the debug file back
        // from RFL/debug.txt, which is why the RFL folder is created next.
        gUserFolder = log_->path();
        std::filesystem::create_directories(log_->file("RFL"));
    }
    void TearDown() override
    {
        // The rope is detached while gActiveHeli still points at heli_. The rope model and the
        // hull's model and body are released before the base TearDown takes the world down.
        if (gActiveHeli)
            DetachHoistRope(gActiveHeli);
        gActiveHeli = nullptr;
        ReleaseRopeModel();
        gCargoHookJoint = nullptr;
        gCargoHookBody = nullptr;
        VEK_ReleaseModel(&heli_.hullModel, 0);
        hull_.reset();
        gUserFolder.clear();
        phystest::WorldTest::TearDown();
    }
    std::string Log() { return vektest::ReadText(log_->file("RFL/debug.txt")); }
    // Below(5) gives (0,15,0), five units under the hull centre.
    static VEK_Matrix Below(float y) { return Translation(0, 20 - y, 0); }

    VehicleInstance heli_;
    std::unique_ptr<VEK_PhysicObject> hull_;
    std::unique_ptr<vektest::TempDir> log_;
};

// Without an active helicopter, CreateRopeChain adds no ragdoll, no bodies and no constraints to
// the world.
TEST_F(RopeChain, NoHelicopterLeavesEverythingUnchanged)
{
    const int bodies = VEK_PHYSICS_WORLD->getNumCollisionObjects();
    CreateRopeChain(2, Below(5));
    EXPECT_EQ(gRopeChain, nullptr);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), bodies);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);
}

TEST_F(RopeChain, EmptyOrMissingDefinitionMakesNoChainAndLogsOnce)
{
    gActiveHeli = &heli_;
    // Freeing and re-initialising the definition leaves it in place but with no bones, so this
    // first case tests an empty definition rather than a missing one.
    VEK_FreeRagdollDef(gRopeRagdollDef);
    VEK_InitRagdollDef(gRopeRagdollDef);  // a definition file without bones
    const int bodies = VEK_PHYSICS_WORLD->getNumCollisionObjects();
    CreateRopeChain(2, Below(5));
    EXPECT_EQ(gRopeChain, nullptr);
    EXPECT_EQ(heli_.ropeConstraint, nullptr);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), bodies);
    VEK_FreeRagdollDef(gRopeRagdollDef);
    delete gRopeRagdollDef;
    gRopeRagdollDef = nullptr;  // no definition at all
    CreateRopeChain(2, Below(5));
    EXPECT_EQ(gRopeChain, nullptr);
    // Both skipped calls above, the empty one and the missing one, must leave the message in the
    // log exactly one time.
    EXPECT_EQ(vehiclestest::CountLines(Log(), "rope chain skipped: no rope model or bones"), 1);
}

TEST_F(RopeChain, ChainHangsHalfAUnitBelowTheHullAndSkinsTheMesh)
{
    gActiveHeli = &heli_;
    CreateRopeChain(2, Below(5));
    ASSERT_NE(gRopeChain, nullptr);
    // The chain gets one ragdoll bone per bone in the definition.
    EXPECT_EQ(VEK_GetRagdollBoneCount(gRopeChain), gRopeRagdollDef->count);
    ASSERT_NE(heli_.ropeConstraint, nullptr);
    // The hoist joint ties the hull body (A) to the first bone (B), which is the top of the chain.
    EXPECT_EQ(&heli_.ropeConstraint->getRigidBodyA(), hull_->body);
    EXPECT_EQ(&heli_.ropeConstraint->getRigidBodyB(), VEK_GetRagdollBoneBody(gRopeChain, 0));
    // 180 steps let the chain settle under gravity before UpdateRope and the position checks.
    Step(180);
    UpdateRope();
    // The first bone's top point (0.5 above its centre) stays 0.5 below the hull's centre.
    const btTransform top = VEK_GetRagdollBoneBody(gRopeChain, 0)->getWorldTransform();
    const btVector3 joint = top * btVector3(0, 0.5f, 0);
    EXPECT_NEAR(joint.x(), 0.0f, 0.05f);
    EXPECT_NEAR(joint.y(), 19.5f, 0.05f);
    EXPECT_NEAR(joint.z(), 0.0f, 0.05f);
    // The rope hangs down: the last bone lies below the first.
    const int32_t last = VEK_GetRagdollBoneCount(gRopeChain) - 1;
    // The last bone's centre must lie more than 3 units below the first bone's centre, so the
    // chain hangs down and is not bunched at the hook point.
    EXPECT_LT(VEK_GetRagdollBoneBody(gRopeChain, last)->getWorldTransform().getOrigin().y(),
              top.getOrigin().y() - 3.0f);
    // The release takes the chain and its joint off the helicopter.
    ReleaseRopeModel();
    // ReleaseRopeModel clears the chain, the helicopter's rope constraint and the definition, and
    // leaves no constraint in the world.
    EXPECT_EQ(gRopeChain, nullptr);
    EXPECT_EQ(heli_.ropeConstraint, nullptr);
    EXPECT_EQ(gRopeRagdollDef, nullptr);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);
}

// This fixture registers a 10-mass cargo box as building 0 and as the single target of mission
// part 0, with a non-null hook joint. With that setup, UpdateRope applies its damping to the
// cargo.
class CargoDamping : public RopeChain {
protected:
    void SetUp() override
    {
        RopeChain::SetUp();
        gActiveHeli = &heli_;
        gCargoHookJoint = reinterpret_cast<btTypedConstraint*>(&heli_);  // only tested for being set
        cargo_.reset(new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 1)), 10.0f,
                                          Translation(0, 10, 0.5f)));
        gBuildingCount = 1;
        gBuildingBodies[0].body = cargo_->body;
        // Any parts from an earlier state are freed before gMission is zeroed and one part is
        // allocated afresh.
        FreeMissionParts();
        gMission = {};
        AllocateMissionParts(1);
        gMission.parts[0].targetCount = 1;
        gMission.parts[0].targets[0].objectIndex = 0;
    }
    // The cargo hooks are unhooked and the cargo body is destroyed before RopeChain::TearDown
    // releases the hull and the world.
    void TearDown() override
    {
        gCargoHookJoint = nullptr;
        gBuildingBodies[0].body = nullptr;
        gBuildingCount = 0;
        FreeMissionParts();
        cargo_.reset();
        RopeChain::TearDown();
    }
    // Place sets both the centre-of-mass transform and the motion state, so the new place holds
    // whichever of the two UpdateRope reads. z stays at 0.5, in line with the hoist point.
    void Place(float x, float y)
    {
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(x, y, 0.5f));
        cargo_->body->setCenterOfMassTransform(t);
        cargo_->body->getMotionState()->setWorldTransform(t);
    }
    std::unique_ptr<VEK_PhysicObject> cargo_;
};

TEST_F(CargoDamping, FactorsByPlaceAndFall)
{
    struct Case {
        const char* name;
        float x, y;       // the cargo's place this frame
        float previousY;  // its place the frame before
        float linear, angular;
    };
    // The hoist point lies at (0, 19, 0.5).
    const Case cases[] = {
        {"under the hook in the air", 0, 10, 10, 1.0f, 0.95f},
        {"rising under the hook", 0, 10, 9, 1.0f, 0.95f},
        {"10 aside: 1 % more", 10, 10, 10, 0.99f, 0.95f},
        {"30 aside: capped at 10", -30, 10, 10, 0.99f, 0.95f},
        {"5 aside", 5, 10, 10, 0.995f, 0.95f},
        {"falling keeps its speed", 0, 9, 10, 1.0f, 0.95f},
        {"below 0", 0, -1, -1, 0.8f, 0.76f},
        {"below 0, 10 aside", 10, -1, -1, 0.8f * 0.99f, 0.76f},
        {"falling below 0", 0, -2, -1, 1.0f, 0.76f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first UpdateRope records the previous height. The velocities are set afterwards, so
        // only the second call's scaling is measured.
        Place(c.x, c.previousY);
        UpdateRope();  // remembers the height
        Place(c.x, c.y);
        cargo_->body->setLinearVelocity(btVector3(2, -4, 6));
        cargo_->body->setAngularVelocity(btVector3(1, 2, -3));
        UpdateRope();
        EXPECT_XYZ_NEAR(cargo_->body->getLinearVelocity(), btVector3(2, -4, 6) * c.linear);
        EXPECT_XYZ_NEAR(cargo_->body->getAngularVelocity(), btVector3(1, 2, -3) * c.angular);
    }
}

// The three variants are: no hook joint; target index 1, past gBuildingCount of 1; and target
// index -1. In each, the cargo's velocities must come back untouched. They are set again in every
// pass.
TEST_F(CargoDamping, NothingOutsideThePlacedObjectsOrWithoutACargoJoint)
{
    for (int variant = 0; variant < 3; variant++) {
        SCOPED_TRACE(variant);
        gCargoHookJoint = variant == 0 ? nullptr : reinterpret_cast<btTypedConstraint*>(&heli_);
        gMission.parts[0].targets[0].objectIndex = variant == 1 ? 1 : (variant == 2 ? -1 : 0);
        cargo_->body->setLinearVelocity(btVector3(2, -4, 6));
        cargo_->body->setAngularVelocity(btVector3(1, 2, -3));
        UpdateRope();
        EXPECT_XYZ_EQ(cargo_->body->getLinearVelocity(), btVector3(2, -4, 6));
        EXPECT_XYZ_EQ(cargo_->body->getAngularVelocity(), btVector3(1, 2, -3));
    }
}

TEST_F(CargoDamping, HookSpinDampedWhileSomeoneRidesTheRope)
{
    std::unique_ptr<VEK_PhysicObject> hook(new VEK_PhysicObject(
        VEK_PHYSICS_WORLD, new btSphereShape(0.2f), 1.0f, Translation(0, 15, 0)));
    gCargoHookBody = hook.get();
    // With the hook joint cleared, the cargo is not damped, so only the hook body's spin is
    // measured.
    gCargoHookJoint = nullptr;
    hook->body->setAngularVelocity(btVector3(4, 0, -2));
    UpdateRope();
    EXPECT_XYZ_EQ(hook->body->getAngularVelocity(), btVector3(4, 0, -2));  // no rider
    heli_.ropeRider.active = 1;
    UpdateRope();
    // A rider on the rope scales the hook's spin by 0.85 in each call; with no rider it is left as
    // it was.
    EXPECT_XYZ_NEAR(hook->body->getAngularVelocity(), btVector3(4 * 0.85f, 0, -2 * 0.85f));
    heli_.ropeRider.active = 0;
    // The global is cleared so that no pointer to the hook remains once the local unique_ptr frees
    // it at scope end.
    gCargoHookBody = nullptr;
}

}  // namespace
