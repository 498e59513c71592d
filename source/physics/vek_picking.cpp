/*
 * Picks physics objects under a window point and drags them with the mouse. Each query turns the
 * point into a near-to-far ray; the three pick functions return the nearest hit when it is a rigid
 * body, while two stateful pickers keep what a press caught across calls. A press (state 1) on a
 * dynamic rigid body pins it with a point-to-point constraint whose target follows later rays; a
 * press on a soft body stores the hit and its nearest node, which NodeDrag pulls toward the ray
 * through its velocity. State 0 releases, deleting the constraint and restoring the body's
 * activation.
 */
#include "vek_picking.h"

#include "vek_glutil.h"
#include "vek_physics_query.h"
#include "vek_softbody.h"

namespace {

// State of one interactive picker; a rigid drag and a soft-body drag are told apart by whether
// constraint is set.
struct Picker {
    bool dragging = false;
    btRigidBody* picked = nullptr;
    // Activation state of the held body before the pick, put back on release.
    int savedActivation = 0;
    btPoint2PointConstraint* constraint = nullptr;
    // Distance from the ray start to the hit, kept so the held point stays that far along later
    // rays.
    float pickDistance = 0;
    // Soft-body hit of the last press. The node is kept by index and looked
    // up again on every use, so that a cut (which may move Bullet's node
    // array) or a soft body leaving the world never leaves a stale pointer.
    btSoftBody* softBody = nullptr;
    int feature = 0;
    int index = 0;
    // Ray fraction of the soft-body hit; 1 means no hit.
    float fraction = 1;
    btVector3 impact{0, 0, 0};
    // -1 while no node is held.
    int node = -1;
    // Target position for the held node, updated by NodeDrag.
    btVector3 goal{0, 0, 0};
    // Settings of the record variant (nothing changes them).
    float strength = 0;
    bool cutting = false;
};

// gPicker serves VEK_UpdateBodyPicker and gRecordPicker the record variant; the two share no
// state.
Picker gPicker;
Picker gRecordPicker;

btVector3 ToBt(const VEK_Vec4& v) { return btVector3(v.x, v.y, v.z); }
VEK_Vec4 ToVec(const btVector3& v, float w) { return VEK_Vec4(v.x(), v.y(), v.z(), w); }

// Unprojects the window point at depth 0 and at depth 1, giving a ray from the near plane to the
// far plane.
void WindowRay(int32_t x, int32_t y, btVector3& from, btVector3& to) {
    from = ToBt(VEK_UnprojectScreenPoint(x, y, 0));
    to = ToBt(VEK_UnprojectScreenPoint(x, y, 1));
}

btCollisionObject* FinishPick(btCollisionWorld::ClosestRayResultCallback& cb, VEK_Vec4* hitPoint,
                              VEK_Vec4* hitNormal) {
    // Only rigid bodies count; hit point and normal are written only for them, with w = 1.
    if (!cb.hasHit()) return nullptr;
    btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
    if (!body) return nullptr;
    if (hitPoint) *hitPoint = ToVec(cb.m_hitPointWorld, 1);
    if (hitNormal) *hitNormal = ToVec(cb.m_hitNormalWorld, 1);
    return body;
}

bool InWorld(btCollisionWorld* world, const btCollisionObject* object) {
    if (!world || !object) return false;
    const btCollisionObjectArray& objects = world->getCollisionObjectArray();
    // findLinearSearch returns the array size when the object is absent.
    return objects.findLinearSearch(const_cast<btCollisionObject*>(object)) < objects.size();
}

bool SoftBodyInWorld(btSoftRigidDynamicsWorld* world, const btSoftBody* sb) {
    if (!world || !sb) return false;
    const btSoftBodyArray& bodies = world->getSoftBodyArray();
    return bodies.findLinearSearch(const_cast<btSoftBody*>(sb)) < bodies.size();
}

btSoftBody::Node* DraggedNode(btSoftRigidDynamicsWorld* world, Picker& p) {
    // The index is checked against the current node count on every use.
    if (p.node < 0 || !SoftBodyInWorld(world, p.softBody) || p.node >= p.softBody->m_nodes.size()) return nullptr;
    return &p.softBody->m_nodes[p.node];
}

bool ConstraintInWorld(btDynamicsWorld* world, btTypedConstraint* c) {
    if (!world) return false;
    // Linear scan over the world's constraints.
    for (int i = world->getNumConstraints() - 1; i >= 0; i--)
        if (world->getConstraint(i) == c) return true;
    return false;
}

void LetGo(btDynamicsWorld* world, Picker& p) {
    if (p.constraint) {
        // A body destroyed while held took the constraint out of the world
        // itself (through its constraint reference); it is then only deleted.
        if (ConstraintInWorld(world, p.constraint)) world->removeConstraint(p.constraint);
        delete p.constraint;
        p.constraint = nullptr;
        // The body may have been destroyed while held (its destruction took
        // the constraint out of the world): only a body still there is touched.
        if (p.picked && InWorld(world, p.picked)) {
            // The old activation is forced back and the body is then marked active, so it resumes
            // simulation on release.
            p.picked->forceActivationState(p.savedActivation);
            p.picked->setActivationState(ACTIVE_TAG);
        }
        p.picked = nullptr;
    }
}

void NodeDrag(btSoftRigidDynamicsWorld* world, Picker& p, int32_t x, int32_t y, float strength) {
    btSoftBody::Node* node = DraggedNode(world, p);
    if (!node) return;
    btVector3 from, to;
    WindowRay(x, y, from, to);
    // dir has unit length, so den is 1 for any real ray; the test turns away a zero-length ray.
    const btVector3 dir = (to - from).normalized();
    const btScalar den = dir.dot(dir);
    if (den * den > 0) {
        // t is the distance along the ray to the point nearest the stored impact, accepted only
        // between 0 and 1500.
        const btScalar t = (p.impact.dot(dir) - from.dot(dir)) / den;
        if (t > 0 && t < 1500) p.goal = from + dir * t;
    }
    btVector3 delta = p.goal - node->m_x;
    // A gap longer than 10 is cut to length 10, so a node 30 units away is pulled as if it were 10
    // away.
    if (delta.length2() > 100) delta = delta.normalized() * 10;
    // The pull adds to the node's velocity, scaled by strength / 10000: a gap of 10 with strength
    // 50 adds 0.05 per call.
    node->m_v += delta * strength * btScalar(0.0001);
}

// Both pickers; `record` switches to the variant's rules and fills *out.
btRigidBody* UpdatePicker(Picker& p, bool record, btSoftRigidDynamicsWorld* world, int32_t x, int32_t y,
                          int32_t state, float strength, bool cutting, VEK_Vec4* hitPoint, VEK_Vec4* hitNormal,
                          VEK_PickResult* out) {
    // State 0 releases: a held body is let go, a held node gets one last pull, and a pending cut
    // is made.
    if (state == 0) {
        if (p.dragging && p.constraint && world) LetGo(world, p);
        if (p.dragging && !p.constraint) NodeDrag(world, p, x, y, strength);
        if (p.softBody) {
            // In cutting mode the release refines the soft body around a unit sphere at the stored
            // impact, only while that body is still in the world.
            if (cutting && p.fraction < 1 && SoftBodyInWorld(world, p.softBody)) {
                VEK_ImplicitSphere sphere(p.impact, 1);
                VEK_RefineSoftBody(p.softBody, &sphere, btScalar(0.0001), true);
            }
            p.softBody = nullptr;
            p.node = -1;
        }
        p.fraction = 1;
        p.dragging = false;
        return p.picked;
    }
    // Without a world only a release can do anything.
    if (!world) return p.picked;
    btVector3 from, to;
    WindowRay(x, y, from, to);
    if (p.dragging) {
        // While holding, no new ray test is made; the pin's world target moves to pickDistance
        // along the new ray.
        if (p.constraint) p.constraint->setPivotB(from + (to - from).normalized() * p.pickDistance);
    } else {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world->rayTest(from, to, cb);
        if (cb.hasHit()) {
            btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
            if (hitPoint) *hitPoint = ToVec(cb.m_hitPointWorld, 1);
            if (hitNormal) *hitNormal = ToVec(cb.m_hitNormalWorld, 1);
            if (body) {
                // Any nonzero state reports the body; only state 1 picks it.
                if (out) out->body = body;
                if (state == 1) {
                    p.picked = body;
                    // Static and kinematic bodies are recorded as picked but get no constraint and
                    // no drag.
                    if (!body->isStaticOrKinematicObject()) {
                        p.savedActivation = body->getActivationState();
                        body->setActivationState(DISABLE_DEACTIVATION);
                        // The hit point in the body's center-of-mass frame, the frame in which the
                        // one-body constraint takes its pivot.
                        const btVector3 pivot = body->getCenterOfMassTransform().inverse() * cb.m_hitPointWorld;
                        p.constraint = new btPoint2PointConstraint(*body, pivot);
                        // false keeps collisions between the constrained bodies enabled.
                        world->addConstraint(p.constraint, false);
                        // Bullet keeps no reference on the body when collisions
                        // stay on; with one, destroying the held body (a physic
                        // object's destructor) takes the constraint out of the
                        // world before the body goes.
                        body->addConstraintRef(p.constraint);
                        // The clamp caps each solver impulse at strength; the small tau makes the
                        // pin pull gently.
                        p.constraint->m_setting.m_impulseClamp = strength;
                        p.constraint->m_setting.m_tau = btScalar(0.001);
                        p.pickDistance = (cb.m_hitPointWorld - from).length();
                        p.dragging = true;
                    }
                }
            } else {
                p.fraction = 1;
                // The plain picker tests soft bodies only on a press, the record picker on any
                // nonzero state, in both cases only while no rigid body is held.
                const bool press = record ? !p.constraint : (state == 1 && !p.constraint);
                if (press) {
                    btSoftBodyArray& bodies = world->getSoftBodyArray();
                    for (int i = 0; i < bodies.size(); i++) {
                        btSoftBody::sRayCast hit;
                        if (bodies[i]->rayTest(from, to, hit)) {
                            p.softBody = hit.body;
                            p.feature = hit.feature;
                            p.index = hit.index;
                            p.fraction = hit.fraction;
                            if (out) out->softBody = hit.body;
                        }
                    }
                    if (p.fraction < 1 && p.softBody) {
                        p.impact = from + (to - from) * p.fraction;
                        // Cutting mode never drags; the record picker starts a drag only on a
                        // press.
                        if (!record || state == 1) p.dragging = !cutting;
                        p.node = -1;
                        btSoftBody* sb = p.softBody;
                        const btSoftBody::Node* corners[4] = {};
                        int count = 0;
                        // The hit feature's corner nodes: three for a face, four for a
                        // tetrahedron; any other feature leaves node at -1 and nothing to drag.
                        if (p.feature == btSoftBody::eFeature::Face && p.index < sb->m_faces.size()) {
                            for (int k = 0; k < 3; k++) corners[k] = sb->m_faces[p.index].m_n[k];
                            count = 3;
                        } else if (p.feature == btSoftBody::eFeature::Tetra && p.index < sb->m_tetras.size()) {
                            for (int k = 0; k < 4; k++) corners[k] = sb->m_tetras[p.index].m_n[k];
                            count = 4;
                        }
                        btScalar nearest = 0;
                        for (int k = 0; k < count; k++) {
                            const btScalar d = (corners[k]->m_x - p.impact).length2();
                            if (p.node < 0 || d < nearest) {
                                nearest = d;
                                // The pointer difference into m_nodes gives the nearest corner's
                                // index.
                                p.node = (int)(corners[k] - &sb->m_nodes[0]);
                            }
                        }
                        // The goal starts at the node itself; NodeDrag then moves it to the point
                        // on the ray nearest the impact.
                        if (p.node >= 0) p.goal = sb->m_nodes[p.node].m_x;
                    }
                }
            }
        }
        // Without a drag the call ends here; a drag goes on to pull the held node.
        if (!p.dragging) return p.picked;
    }
    if (p.softBody && p.node >= 0) NodeDrag(world, p, x, y, strength);
    return p.picked;
}

}  // namespace

// A one-shot pick that touches no picker state; active false gives null at once.
btCollisionObject* VEK_PickBody(btCollisionWorld* world, int32_t x, int32_t y, bool active, VEK_Vec4* hitPoint,
                                VEK_Vec4* hitNormal) {
    if (!active || !world) return nullptr;
    btVector3 from, to;
    WindowRay(x, y, from, to);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    world->rayTest(from, to, cb);
    return FinishPick(cb, hitPoint, hitNormal);
}

btCollisionObject* VEK_PickBodyExcluding(btCollisionWorld* world, int32_t x, int32_t y, bool active,
                                         uint32_t excludeFlags, VEK_Vec4* hitPoint, VEK_Vec4* hitNormal) {
    if (!active || !world) return nullptr;
    btVector3 from, to;
    WindowRay(x, y, from, to);
    // No object is skipped by identity; hits on objects whose flags share a bit with excludeFlags
    // are passed over.
    VEK_PhysicClosestRayResultCallback cb(from, to, nullptr, (int32_t)excludeFlags);
    world->rayTest(from, to, cb);
    return FinishPick(cb, hitPoint, hitNormal);
}

btCollisionObject* VEK_PickBodyRequired(btCollisionWorld* world, int32_t x, int32_t y, bool active,
                                        uint32_t requiredFlags, VEK_Vec4* hitPoint, VEK_Vec4* hitNormal) {
    if (!active || !world) return nullptr;
    btVector3 from, to;
    WindowRay(x, y, from, to);
    // The same pick, with requiredFlags handed to VEK_PhysicClosestRayRequiredResultCallback to
    // choose which objects the ray may hit.
    VEK_PhysicClosestRayRequiredResultCallback cb(from, to, nullptr, (int32_t)requiredFlags);
    world->rayTest(from, to, cb);
    return FinishPick(cb, hitPoint, hitNormal);
}

btRigidBody* VEK_UpdateBodyPicker(btSoftRigidDynamicsWorld* world, int32_t x, int32_t y, int32_t state,
                                  float strength, bool cutting, VEK_Vec4* hitPoint, VEK_Vec4* hitNormal) {
    return UpdatePicker(gPicker, false, world, x, y, state, strength, cutting, hitPoint, hitNormal, nullptr);
}

// Fields start at zero, so on a miss hitPoint and hitNormal keep w = 0, while a hit writes w = 1.
VEK_PickResult VEK_UpdateBodyPickerRecord(btSoftRigidDynamicsWorld* world, int32_t x, int32_t y, int32_t state) {
    VEK_PickResult r;
    r.hitPoint = VEK_Vec4(0, 0, 0, 0);
    r.hitNormal = VEK_Vec4(0, 0, 0, 0);
    r.softBody = nullptr;
    r.body = nullptr;
    UpdatePicker(gRecordPicker, true, world, x, y, state, gRecordPicker.strength, gRecordPicker.cutting, &r.hitPoint,
                 &r.hitNormal, &r);
    // The node is looked up afresh, null when none is held or its soft body has left the world.
    r.node = DraggedNode(world, gRecordPicker);
    r.constraint = gRecordPicker.constraint;
    return r;
}

// Both pickers drop whatever they hold and start over, keeping their strength and cutting
// settings.
void VEK_ResetBodyPickers(btDynamicsWorld* world) {
    for (Picker* p : {&gPicker, &gRecordPicker}) {
        const float strength = p->strength;
        const bool cutting = p->cutting;
        LetGo(world, *p);
        *p = Picker();
        p->strength = strength;
        p->cutting = cutting;
    }
}
