// The helicopter's contact scan over contact manifolds put into a real
// physics world's dispatcher (the edge cases of rotor strikes, engine off,
// the walking player and the watched object), one real rotor strike, and the
// rotor-wash query.
#include "active_vehicle.h"
#include "contact_scan.h"
#include "dev_mode.h"
#include "physics_fixture.h"
#include "player_on_foot.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_keys.h"
#include "vek_physic_object.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using phystest::Translation;

// The bodies a manifold can join: hull, main rotor, tail rotor, walking
// player, watched object, cargo hook, another physic object, a person of
// the scripts (flag 0x2000) and a body with no physic object.
enum Who { H, M, T, P, W, K, X, S, N };

// One manifold point to inject between bodies a and b. A positive distance means the bodies are
// apart, and the scan skips such points (see the "points apart" case).
struct Contact {
    Who a, b;
    float impulse;
    float distance;
    float yA, yB;  // heights of the point on A and on B
};

// What one scan reports. It holds the return value of ScanVehicleContacts, the instance's
// hullContact, the five flags written through its pointers, and gCrashState, in the same order as
// the table's expected values.
struct Outputs {
    float result;
    int hullContact, rotorTouch, hullTouch, watchedTouch, playerTouch, rotorStrike, crash;
};

// One table row. The flags choose engine power 1 or 0, a tail rotor or none, a walking player or
// none, and whether the watched object is passed to the scan. For example, the first row, a
// turning rotor M on its own hull H with impulse 7, expects result 7, hullContact 1, rotor touch
// 1, rotor strike 1 and crash 1.
struct Case {
    const char* name;
    bool engine, tail, player, watched;
    std::vector<Contact> contacts;
    Outputs expected;
};

class ContactScan : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        // Far apart in the air: the world makes no manifolds of its own.
        for (int i = H; i <= S; i++)
            objects_[i].reset(new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)),
                                                   1.0f, Translation(100.0f * i, 500, 0)));
        // Gives S the actor collision flag, so only S takes the struck-person path.
        objects_[S]->body->setCollisionFlags(objects_[S]->body->getCollisionFlags() | VEK_CF_ACTOR);
        // The body for N has no physic object and no motion state. Its shape belongs to the test
        // and is deleted by hand in TearDown.
        bare_.reset(new btRigidBody(1.0f, nullptr, new btSphereShape(0.5f)));
        // The scan writes these globals, so each test starts from zero.
        gCrashState = 0;
        gPlayerContactPoint = VEK_Vec4(0, 0, 0, 0);
        gRagdollStruckPersonSeam = nullptr;
    }
    void TearDown() override
    {
        // Tests that never call Release still hold manifolds. They are freed here, before the
        // bodies they reference are destroyed.
        for (btPersistentManifold* m : manifolds_) VEK_PHYSICS_WORLD->getDispatcher()->releaseManifold(m);
        // These globals point into objects_, so they are cleared before the objects go.
        gPlayerBody = nullptr;
        gCargoHookBody = nullptr;
        gRagdollStruckPersonSeam = nullptr;
        // Deleted before the reset, because the shape is read through bare_.
        delete bare_->getCollisionShape();
        bare_.reset();
        for (auto& o : objects_) o.reset();
        phystest::WorldTest::TearDown();
    }
    // Maps a Who to its collision object; N gives the bare body.
    const btCollisionObject* Body(Who w) { return w == N ? bare_.get() : objects_[w]->body; }
    // Gets a fresh manifold from the world's dispatcher and adds one point with normal (0, 1, 0).
    // The point on A is at x 1, z 2, and the point on B is at x 3, z 4. The manifold is remembered
    // so Release or TearDown can give it back.
    void Inject(const Contact& c)
    {
        btPersistentManifold* m = VEK_PHYSICS_WORLD->getDispatcher()->getNewManifold(Body(c.a), Body(c.b));
        btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), c.distance);
        point.m_positionWorldOnA = btVector3(1, c.yA, 2);
        point.m_positionWorldOnB = btVector3(3, c.yB, 4);
        point.m_appliedImpulse = c.impulse;
        m->addManifoldPoint(point);
        manifolds_.push_back(m);
    }
    // The instance is rebuilt for every case so no state carries over. The cargo hook is always K,
    // and the player body is set only when the case has a walking player.
    void Prepare(const Case& c)
    {
        heli_ = VehicleInstance();
        heli_.hullBody = objects_[H].get();
        heli_.mainRotorBody = objects_[M].get();
        heli_.tailRotorBody = c.tail ? objects_[T].get() : nullptr;
        heli_.enginePower = c.engine ? 1.0f : 0.0f;
        gPlayerBody = c.player ? objects_[P].get() : nullptr;
        gCargoHookBody = objects_[K].get();
        for (const Contact& contact : c.contacts) Inject(contact);
    }
    // Each flag starts at 0, so the outputs reflect this one scan. Passing watched selects object
    // W; otherwise no watched object is given.
    Outputs Scan(bool watched)
    {
        uint8_t rotor = 0, hull = 0, watch = 0, player = 0, strike = 0;
        Outputs o{};
        o.result = ScanVehicleContacts(&heli_, watched ? objects_[W].get() : nullptr, &rotor, &hull, &watch, &player,
                                       &strike);
        o.hullContact = heli_.hullContact;
        o.rotorTouch = rotor, o.hullTouch = hull, o.watchedTouch = watch, o.playerTouch = player;
        o.rotorStrike = strike, o.crash = gCrashState;
        return o;
    }
    // All cases share one fixture, so each case's manifolds and crash state are cleared before the
    // next case is prepared.
    void Release()
    {
        for (btPersistentManifold* m : manifolds_) VEK_PHYSICS_WORLD->getDispatcher()->releaseManifold(m);
        manifolds_.clear();
        gCrashState = 0;
    }

    // Indexed by Who from H to S. N has no object, which is why the array size is S + 1.
    std::unique_ptr<VEK_PhysicObject> objects_[S + 1];
    std::unique_ptr<btRigidBody> bare_;
    std::vector<btPersistentManifold*> manifolds_;
    VehicleInstance heli_;
};

TEST_F(ContactScan, EdgeCasesOverInjectedManifolds)
{
    const std::vector<Case> cases = {
        {"a turning rotor on its own hull strikes and counts as a hull contact", true, false, false, false,
         {{M, H, 7, 0, 0, 0}}, {7, 1, 1, 0, 0, 0, 1, 1}},
        {"the tail rotor strikes too", true, true, false, false, {{X, T, 2, -0.1f, 0, 0}}, {0, 0, 1, 0, 0, 0, 1, 1}},
        {"a rotor with the engine off strikes nothing", false, true, false, false, {{M, X, 3, 0, 0, 0}},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"engine off: only the hull as first body counts", false, false, false, false,
         {{H, X, 5, 0, 0, 0}, {X, H, 9, 0, 0, 0}}, {5, 1, 0, 0, 0, 0, 0, 0}},
        {"points apart (distance above 0) are skipped", true, false, false, false, {{M, H, 7, 0.01f, 0, 0}},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"without a tail rotor the hull touches as first body only", true, false, false, false,
         {{X, H, 1, 0, 0, 0}}, {1, 1, 0, 0, 0, 0, 0, 0}},
        {"without a tail rotor the hull as first body reports a hull touch", true, false, false, false,
         {{H, X, 1, 0, 0, 0}}, {1, 1, 0, 1, 0, 0, 0, 0}},
        {"with a tail rotor the hull as second body reports a hull touch", true, true, false, false,
         {{X, H, 4, 0, 0, 0}}, {4, 1, 0, 1, 0, 0, 0, 0}},
        {"the cargo hook never reports a hull touch", true, true, false, false, {{K, H, 4, 0, 0, 0}},
         {4, 1, 0, 0, 0, 0, 0, 0}},
        {"the watched object counts with the engine on", true, false, false, true, {{W, X, 6, 0, 0, 0}},
         {6, 0, 0, 0, 1, 0, 0, 0}},
        {"the watched object does not count with the engine off", false, false, false, true, {{W, X, 6, 0, 0, 0}},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"no watched object: a body of no physic object is not it", true, true, false, false, {{N, X, 6, 0, 0, 0}},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"the player touched by another body", true, false, true, false, {{X, P, 3, 0, 0, 0}},
         {0, 0, 0, 0, 0, 1, 0, 0}},
        {"the player on the hull is no player touch", true, false, true, false, {{P, H, 3, 0, 0, 0}},
         {3, 1, 0, 0, 0, 0, 0, 0}},
        {"without a tail rotor, a body of no physic object on the player is not a touch", true, false, true, false,
         {{N, P, 3, 0, 0, 0}}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"with a tail rotor it is", true, true, true, false, {{N, P, 3, 0, 0, 0}}, {0, 0, 0, 0, 0, 1, 0, 0}},
        {"the player with the engine off", false, false, true, false, {{X, P, 3, 0, 0, 0}},
         {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Each case is checked and then released, so its manifolds never reach the next scan.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c);
        const Outputs o = Scan(c.watched);
        EXPECT_EQ(o.result, c.expected.result);
        EXPECT_EQ(o.hullContact, c.expected.hullContact);
        EXPECT_EQ(o.rotorTouch, c.expected.rotorTouch);
        EXPECT_EQ(o.hullTouch, c.expected.hullTouch);
        EXPECT_EQ(o.watchedTouch, c.expected.watchedTouch);
        EXPECT_EQ(o.playerTouch, c.expected.playerTouch);
        EXPECT_EQ(o.rotorStrike, c.expected.rotorStrike);
        EXPECT_EQ(o.crash, c.expected.crash);
        Release();
    }
}

TEST_F(ContactScan, PlayerContactPointRisesOnlyWithAWalkingPlayer)
{
    // A single contact from X onto the walking player, with the point on A at height 2.5 and the
    // point on B at 1.5.
    Case c{"", true, false, true, false, {{X, P, 0, 0, 2.5f, 1.5f}}, {}};
    Prepare(c);
    // Starting at 2.0, below the contact's higher point, so the scan should raise it.
    gPlayerContactPoint = VEK_Vec4(0, 2.0f, 0, 0);
    Scan(false);
    // The higher of the point's two positions, the one on A.
    EXPECT_FLOAT_EQ(gPlayerContactPoint.y, 2.5f);
    EXPECT_FLOAT_EQ(gPlayerContactPoint.x, 1.0f);
    EXPECT_FLOAT_EQ(gPlayerContactPoint.z, 2.0f);
    // Starting above both heights, the point is left unchanged.
    gPlayerContactPoint = VEK_Vec4(0, 3.0f, 0, 0);
    Scan(false);
    EXPECT_FLOAT_EQ(gPlayerContactPoint.y, 3.0f) << "a lower contact leaves the point";

    // The same contact without a walking player never moves the point.
    gPlayerBody = nullptr;
    gPlayerContactPoint = VEK_Vec4(0, -5.0f, 0, 0);
    Scan(false);
    EXPECT_FLOAT_EQ(gPlayerContactPoint.y, -5.0f);
}

// Records every call the struck-person seam receives, in order. Cleared at the start of the test.
std::vector<std::pair<const btRigidBody*, bool>> gStruck;

TEST_F(ContactScan, ScriptedPersonStruckFasterThanTenGoesToTheProgramActors)
{
    // Receives the struck body, the other body, and whether the struck body was the manifold's
    // first body.
    gRagdollStruckPersonSeam = [](btRigidBody* struck, const btRigidBody*, bool first) {
        gStruck.push_back({struck, first});
    };
    gStruck.clear();
    // S appears once as the first body and once as the second, giving one call of each kind.
    Case c{"", true, false, false, false, {{S, X, 0, 0, 0, 0}, {X, S, 0, 0, 0, 0}}, {}};
    Prepare(c);
    // X moves at exactly 10; the next scan uses 10.5.
    objects_[X]->body->setLinearVelocity(btVector3(0, 0, 10.0f));
    Scan(false);
    EXPECT_TRUE(gStruck.empty()) << "10 is not faster than 10";
    objects_[X]->body->setLinearVelocity(btVector3(0, 0, 10.5f));
    Scan(false);
    ASSERT_EQ(gStruck.size(), 2u);
    EXPECT_EQ(gStruck[0].first, objects_[S]->body);
    EXPECT_TRUE(gStruck[0].second) << "struck as the first body";
    EXPECT_FALSE(gStruck[1].second);
    // Without the program actors' hook nothing happens.
    gRagdollStruckPersonSeam = nullptr;
    Scan(false);
    EXPECT_EQ(gStruck.size(), 2u);
}

TEST_F(ContactScan, RealRotorStrikeOnTheGround)
{
    std::unique_ptr<VEK_PhysicObject> ground(phystest::GroundBox(20, 1, 20, 0, 0, 0, 0));
    // A thin, flat rotor box with mass 5, centred 0.09 above the origin. After the world's steps
    // it touches the ground, producing real manifolds instead of injected ones.
    std::unique_ptr<VEK_PhysicObject> rotor(new VEK_PhysicObject(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(3, 0.1f, 0.3f)), 5.0f, Translation(0, 0.09f, 0)));
    heli_.hullBody = objects_[H].get();
    heli_.mainRotorBody = rotor.get();
    heli_.enginePower = 0.0f;
    // Steps the world so the dispatcher holds the rotor's contact with the ground.
    Step(3);
    uint8_t r = 0, h = 0, w = 0, p = 0, s = 0;
    ScanVehicleContacts(&heli_, nullptr, &r, &h, &w, &p, &s);
    EXPECT_EQ(s, 0) << "the engine is off";
    // Any engine power above zero, here 0.5, turns the same contact into a strike and sets the
    // crash state.
    heli_.enginePower = 0.5f;
    ScanVehicleContacts(&heli_, nullptr, &r, &h, &w, &p, &s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(gCrashState, 1);
    EXPECT_EQ(r, 1) << "the rotor on the ground";
}

TEST_F(ContactScan, RotorWashOfTheActiveHelicopter)
{
    vehiclestest::BuildJointBox(&heli_.addModels[0], 2.0f, {});
    heli_.mainRotorBody = objects_[M].get();  // at (100, 500, 0)
    heli_.mainRotorHinge = reinterpret_cast<btTypedConstraint*>(&heli_);  // only tested for being set
    // The wash reaches below the rotor's centre to twice the bound radius of add-model 0, plus
    // 0.6. The last two cases sit 0.01 inside and 0.01 outside that distance.
    const float reach = 2.0f * heli_.addModels[0].boundRadius + 0.6f;
    struct WashCase {
        const char* name;
        bool active;
        float rotorSpeed;
        bool devH;
        float dy;
        bool expected;
    };
    // Each case tests a point straight below the rotor at (100, 500, 0), lowered by dy.
    const WashCase cases[] = {
        {"no helicopter", false, 5, false, 0, false},
        {"rotors standing still", true, 0, false, 0, false},
        {"developer H everywhere", true, 0, true, 1000, true},
        {"turning, at the rotor", true, 5, false, 0, true},
        {"turning, just within reach", true, 5, false, reach - 0.01f, true},
        {"turning, just out of reach", true, 5, false, reach + 0.01f, false},
    };
    for (const WashCase& c : cases) {
        SCOPED_TRACE(c.name);
        gActiveHeli = c.active ? &heli_ : nullptr;
        heli_.rotorSpeed = c.rotorSpeed;
        gDevMode = c.devH;
        // The developer flag and this key together put any point in the wash, even 1000 below with
        // the rotors at rest.
        VEK_KEY_DOWN[0x48] = c.devH;
        EXPECT_EQ(IsInRotorWash(100, 500 - c.dy, 0), c.expected);
    }
    // Restores the globals shared with other tests and releases the built model. The hinge is
    // cleared because it points at heli_ itself.
    gDevMode = 0;
    VEK_KEY_DOWN[0x48] = 0;
    gActiveHeli = nullptr;
    VEK_ReleaseModel(&heli_.addModels[0], 0);
    heli_.mainRotorHinge = nullptr;
}

}  // namespace
