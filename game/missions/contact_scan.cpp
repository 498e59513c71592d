/*
 * Walks every contact manifold of the physics world once for one helicopter instance. Each
 * touching point (distance ≤ 0) is sorted by which physic objects own its two bodies: the hull,
 * the main rotor, the tail rotor, a watched object, the on-foot player, or the cargo hook body.
 * The walk sets instance->hullContact and the caller's touch bytes. It sets gCrashState when a
 * rotor touches anything while the engine runs. It raises the recorded player contact point, and
 * it returns the largest applied impulse among the counted points. Scripted people struck by fast
 * bodies are passed to gRagdollStruckPersonSeam.
 */
#include "contact_scan.h"

#include "active_vehicle.h"
#include "player_on_foot.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_physic_object.h"
#include "vek_physics.h"

// While this is null, StrikePerson does nothing.
StruckPersonSeam gRagdollStruckPersonSeam = nullptr;

namespace {

// The striker's linear speed must be strictly above this for a strike.
const float kStrikeSpeed = 10.0f;

btRigidBody* BodyOf(const VEK_PhysicObject* o) { return o ? o->body : nullptr; }

// The physic object a body belongs to, null for bodies of any other kind.
VEK_PhysicObject* OwnerOf(const btCollisionObject* body)
{
    // The owner is found through the body's user record. A missing record or any other record kind
    // gives null.
    auto* record = static_cast<VEK_BodyUserRecord*>(body->getUserPointer());
    if (!record || record->kind != VEK_BODY_KIND_PHYSIC_OBJECT)
        return nullptr;
    return static_cast<VEK_PhysicObject*>(record->owner);
}

void StrikePerson(const btCollisionObject* struck, const btCollisionObject* striker, bool struckIsFirst)
{
    // Only bodies with the VEK_CF_ACTOR collision flag can be struck.
    if (!(struck->getCollisionFlags() & VEK_CF_ACTOR) || !gRagdollStruckPersonSeam)
        return;
    const btRigidBody* other = btRigidBody::upcast(striker);
    // btRigidBody::upcast returns null for collision objects that are not rigid bodies, so those
    // never strike.
    if (!other || other->getLinearVelocity().length() <= kStrikeSpeed)
        return;
    if (btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(struck)))
        gRagdollStruckPersonSeam(body, other, struckIsFirst);
}

}  // namespace

float ScanVehicleContacts(VehicleInstance* instance, VEK_PhysicObject* watched, uint8_t* rotorTouch,
                          uint8_t* hullTouch, uint8_t* watchedTouch, uint8_t* playerTouch, uint8_t* rotorStrike)
{
    // Cleared on entry so hullContact reflects only this scan, even when there is no physics
    // world.
    instance->hullContact = 0;
    float result = 0.0f;
    if (!VEK_PHYSICS_WORLD)
        return result;
    VEK_PhysicObject* const H = instance->hullBody;
    VEK_PhysicObject* const M = instance->mainRotorBody;
    VEK_PhysicObject* const T = instance->tailRotorBody;
    VEK_PhysicObject* const P = gPlayerBody;
    btRigidBody* const K = BodyOf(gCargoHookBody);
    // With the engine off, only points whose first body is the hull are counted, and the rotor,
    // strike and player-touch checks are skipped.
    const bool engine = instance->enginePower > 0.0f;
    // No watched object: nothing is the watched object.
    auto isWatched = [watched](const VEK_PhysicObject* o) { return watched && o == watched; };

    btDispatcher* dispatcher = VEK_PHYSICS_WORLD->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; i++) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* A = manifold->getBody0();
        const btCollisionObject* B = manifold->getBody1();
        auto touches = [A, B](const btCollisionObject* body) { return body && (body == A || body == B); };
        // These are kept across the points of one manifold and filled at the first touching point,
        // since body0 and body1 do not change within it.
        VEK_PhysicObject* pa = nullptr;
        VEK_PhysicObject* pb = nullptr;
        for (int c = 0; c < manifold->getNumContacts(); c++) {
            const btManifoldPoint& point = manifold->getContactPoint(c);
            if (point.getDistance() > 0.0f)
                continue;
            // Any touching point on the main rotor, or on the tail rotor when one exists, marks a
            // strike while the engine runs, whoever owns the other body.
            if (engine && (touches(BodyOf(M)) || (T && touches(BodyOf(T))))) {
                gCrashState = 1;
                *rotorStrike = 1;
            }
            if (VEK_PhysicObject* owner = OwnerOf(A)) {
                pa = owner;
                StrikePerson(A, B, true);
            }
            if (VEK_PhysicObject* owner = OwnerOf(B)) {
                pb = owner;
                StrikePerson(B, A, false);
            }
            const bool watchedPair = isWatched(pa) || isWatched(pb);
            bool counted = false;
            // The hull as body0 always counts. With the engine running, the hull as body1 or a
            // watched object on either side also counts. With the engine off, every other point
            // skips the rest of the loop body.
            if (pa && pa == H) {
                instance->hullContact = 1;
                counted = true;
            } else if (engine) {
                if (pb && pb == H) {
                    instance->hullContact = 1;
                    counted = true;
                } else if (watchedPair) {
                    counted = true;
                }
            } else {
                continue;
            }
            if (counted) {
                result = std::max(result, point.getAppliedImpulse());
                if (watchedPair)
                    *watchedTouch = 1;
            } else if (P && (pa == P || pb == P)) {
                const btVector3& onA = point.getPositionWorldOnA();
                const btVector3& onB = point.getPositionWorldOnB();
                const btVector3& high = onA.y() > onB.y() ? onA : onB;
                if (high.y() > gPlayerContactPoint.y)
                    gPlayerContactPoint = VEK_Vec4(high.x(), high.y(), high.z(), 0.0f);
            }
            if (P && (pa == P || pb == P)) {
                // A null owner counts as a missing tail rotor.
                auto vehiclePart = [&](const VEK_PhysicObject* o) {
                    return o == H || o == M || o == T || isWatched(o);
                };
                // The player touch needs a running engine, the player's body in the pair, and
                // neither owner being a helicopter part or the watched object.
                if (engine && touches(BodyOf(P)) && !vehiclePart(pa) && !vehiclePart(pb))
                    *playerTouch = 1;
                continue;
            }
            if (!engine)
                continue;
            // With a tail rotor, a rotor touch is either owner being a rotor, and a hull touch
            // needs the hull as body1. Without a tail rotor, body0 must have an owner and the hull
            // must be body0. Cargo hook contacts are ignored in both cases.
            if (T) {
                if (touches(K))
                    continue;
                if ((pa && (pa == M || pa == T)) || (pb && (pb == M || pb == T)))
                    *rotorTouch = 1;
                else if (pb && pb == H)
                    *hullTouch = 1;
            } else {
                if (!pa || touches(K))
                    continue;
                if (pa == M || (pb && pb == M))
                    *rotorTouch = 1;
                else if (pa == H)
                    *hullTouch = 1;
            }
        }
    }
    return result;
}

// IsHelicopterAtTarget does the test at radius 0.6 around the point (w = 1).
bool IsInRotorWash(float x, float y, float z) { return IsHelicopterAtTarget(VEK_Vec4(x, y, z, 1.0f), 0.6f); }
