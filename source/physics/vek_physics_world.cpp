// The one dynamics world, its companions, settings and the contact rule.
#include "vek_physics.h"
#include "vek_debug_draw.h"
#include "vek_softbody.h"
#include "vek_vehicle.h"

#include <GL/glu.h>

// The world and its parts, made together by CreatePhysicsWorld and freed together by
// VEK_DestroyPhysicsWorld; null while no world exists.
btSoftRigidDynamicsWorld* VEK_PHYSICS_WORLD = nullptr;
btSoftBodyRigidBodyCollisionConfiguration* VEK_PHYSICS_CONFIGURATION = nullptr;
btCollisionDispatcher* VEK_PHYSICS_DISPATCHER = nullptr;
btDbvtBroadphase* VEK_PHYSICS_BROADPHASE = nullptr;
btSequentialImpulseConstraintSolver* VEK_PHYSICS_SOLVER = nullptr;
// Soft-body settings for the world, pointed at the same dispatcher and broadphase.
btSoftBodyWorldInfo VEK_SOFT_BODY_WORLD_INFO;
GL_ShapeDrawer* gShapeDrawer = nullptr;
GLUquadric* gQuadric = nullptr;

// The global filter group and mask, only stored and read through the accessors below.
int32_t VEK_BODY_GROUP = 0;
int32_t VEK_BODY_MASK = 0;
// Continuous-collision settings and the transformed-mesh switch, likewise only stored and read
// here.
float VEK_CCD_MOTION_THRESHOLD = 1.0f;
float VEK_CCD_SWEPT_RADIUS = 1.0f;
uint8_t VEK_USE_TRANSFORMED_MESHES = 0;
// A plain global: its storage is freed by its destructor at exit.
std::vector<VEK_BodyImpact> VEK_BODY_IMPACTS;

// Builds in dependency order: configuration, the dispatcher on it, broadphase, solver, then the
// world on all four. Returns whether the world exists.
bool CreatePhysicsWorld() {
    // A repeated call replaces the previous drawer rather than keeping two.
    delete gShapeDrawer;
    gShapeDrawer = new GL_ShapeDrawer();
    gShapeDrawer->m_textureenabled = false;
    // The sparse distance field is reset before the new world and initialized again once the
    // soft-body info is filled in.
    VEK_SOFT_BODY_WORLD_INFO.m_sparsesdf.Reset();

    btDefaultCollisionConstructionInfo info;
    VEK_PHYSICS_CONFIGURATION = new btSoftBodyRigidBodyCollisionConfiguration(info);
    VEK_PHYSICS_DISPATCHER = new btCollisionDispatcher(VEK_PHYSICS_CONFIGURATION);
    VEK_SOFT_BODY_WORLD_INFO.m_dispatcher = VEK_PHYSICS_DISPATCHER;
    VEK_PHYSICS_BROADPHASE = new btDbvtBroadphase();
    VEK_SOFT_BODY_WORLD_INFO.m_broadphase = VEK_PHYSICS_BROADPHASE;
    VEK_PHYSICS_SOLVER = new btSequentialImpulseConstraintSolver();
    VEK_PHYSICS_WORLD = new btSoftRigidDynamicsWorld(VEK_PHYSICS_DISPATCHER, VEK_PHYSICS_BROADPHASE,
                                                     VEK_PHYSICS_SOLVER, VEK_PHYSICS_CONFIGURATION, nullptr);
    // Continuous collision starts off; VEK_SetWorldContinuous switches it later.
    VEK_SetWorldContinuous(VEK_PHYSICS_WORLD, false);

    VEK_SOFT_BODY_WORLD_INFO.air_density = 1.2f;
    VEK_SOFT_BODY_WORLD_INFO.water_density = 0;
    VEK_SOFT_BODY_WORLD_INFO.water_offset = 0;
    VEK_SOFT_BODY_WORLD_INFO.water_normal = btVector3(0, 0, 0);
    // The same gravity as the world's setGravity below, so soft and rigid bodies fall alike.
    VEK_SOFT_BODY_WORLD_INFO.m_gravity = btVector3(0, -10, 0);
    VEK_SOFT_BODY_WORLD_INFO.m_sparsesdf.Initialize();

    bool ok = false;
    if (VEK_PHYSICS_WORLD) {
        // The motion states report the pose of the last step, not a
        // latency-interpolated one, and bodies get no implicit gyroscopic
        // forces (see VEK_CreateRigidBody): bodies move as the game expects.
        VEK_PHYSICS_WORLD->setLatencyMotionStateInterpolation(false);
        VEK_PHYSICS_WORLD->setDebugDrawer(&gDebugDrawer);
        VEK_PHYSICS_WORLD->setGravity(btVector3(0, -10, 0));
        ok = true;
    }
    // Bullet calls this global hook for contacts of objects flagged for custom material callbacks,
    // so the material rule applies only to those.
    gContactAddedCallback = VEK_ContactAddedCallback;

    // A quadric from an earlier call is freed before a new one is made.
    if (gQuadric) gluDeleteQuadric(gQuadric);
    gQuadric = gluNewQuadric();
    if (gQuadric) {
        gluQuadricOrientation(gQuadric, GLU_OUTSIDE);
        gluQuadricNormals(gQuadric, GLU_SMOOTH);
        gluQuadricTexture(gQuadric, GL_TRUE);
    }
    return ok;
}

// A body that belongs to a physic object, a running vehicle, a ragdoll or a
// soft-body drawable goes with everything its owner holds, and the owner is
// left empty for its holder's own release: nothing of it dangles afterwards.
static bool ReleaseOwner(btCollisionObject* object) {
    // An object without a record or an owner goes down the caller's plain path.
    const VEK_BodyUserRecord* record = (const VEK_BodyUserRecord*)object->getUserPointer();
    if (!record || !record->owner) return false;
    btRigidBody* body = btRigidBody::upcast(object);
    switch (record->kind) {
    case VEK_BODY_KIND_PHYSIC_OBJECT: {
        VEK_PhysicObject* owner = (VEK_PhysicObject*)record->owner;
        // The owner is released only when its body is this very object; otherwise false sends the
        // object down the plain path.
        if (!body || owner->body != body) return false;
        VEK_DestroyPhysicObject(owner);
        return true;
    }
    case VEK_BODY_KIND_CHASSIS: {
        VEK_WheeledVehicleInstance* owner = (VEK_WheeledVehicleInstance*)record->owner;
        if (!body || owner->chassisBody != body) return false;
        VEK_DestroyVehicleInstance(owner);
        return true;
    }
    case VEK_BODY_KIND_RAGDOLL_BONE: {
        VEK_Ragdoll* owner = (VEK_Ragdoll*)record->owner;
        // Any bone whose body is this object releases the whole ragdoll, bones and joints
        // together.
        for (int32_t i = 0; body && owner->bones && i < owner->count; i++)
            if (owner->bones[i].body == body) {
                VEK_DestroyRagdoll(owner);
                return true;
            }
        return false;
    }
    case VEK_BODY_KIND_SOFT_BODY: {
        // The drawable is found through the soft body, not through the record's owner pointer.
        VEK_SoftBodyDrawable* owner = VEK_GetSoftBodyDrawable(btSoftBody::upcast(object));
        if (!owner) return false;
        VEK_DestroySoftBodyDrawable(owner);
        return true;
    }
    }
    return false;
}

// A spring joint between two bones of one ragdoll, which the ragdoll's own
// release deletes.
static bool IsRagdollJoint(btTypedConstraint* c) {
    // A constraint counts as a ragdoll joint when body B is a ragdoll bone and that ragdoll lists
    // this exact constraint.
    const VEK_BodyUserRecord* record = (const VEK_BodyUserRecord*)c->getRigidBodyB().getUserPointer();
    if (!record || record->kind != VEK_BODY_KIND_RAGDOLL_BONE || !record->owner) return false;
    const VEK_Ragdoll* owner = (const VEK_Ragdoll*)record->owner;
    for (int32_t i = 0; owner->bones && i < owner->count; i++)
        if (owner->bones[i].constraint == c) return true;
    return false;
}

void VEK_DeleteLooseConstraints(btDynamicsWorld* world) {
    // Walked from the end, since each removal shrinks the world's list; with a null world i starts
    // at -1 and nothing runs.
    for (int i = world ? world->getNumConstraints() - 1 : -1; i >= 0; i--) {
        btTypedConstraint* c = world->getConstraint(i);
        // Ragdoll joints stay, so the ragdoll's own release can delete them.
        if (IsRagdollJoint(c)) continue;
        world->removeConstraint(c);
        // Removing a constraint does not free it, so it is deleted here.
        delete c;
    }
}

void VEK_DestroyPhysicsWorld() {
    delete gShapeDrawer;
    gShapeDrawer = nullptr;
    if (VEK_PHYSICS_WORLD) {
        btCollisionObjectArray& objects = VEK_PHYSICS_WORLD->getCollisionObjectArray();
        // From the last object on; an owner's release may take several objects
        // (a ragdoll's bones, a vehicle's loose wheels) out of the list at once.
        while (VEK_PHYSICS_WORLD->getNumCollisionObjects() > 0) {
            // Always the current last object, re-read each pass since one release may drop the
            // count by more than one.
            btCollisionObject* object = objects[VEK_PHYSICS_WORLD->getNumCollisionObjects() - 1];
            if (ReleaseOwner(object)) continue;
            // The motion state is not owned by the body, so it is freed separately, before the
            // body.
            if (btRigidBody* body = btRigidBody::upcast(object)) delete body->getMotionState();
            VEK_PHYSICS_WORLD->removeCollisionObject(object);
            delete object;
        }
    }
    // The world goes before its solver, broadphase, dispatcher and configuration, the reverse of
    // creation, since it uses all of them until it is deleted.
    delete VEK_PHYSICS_WORLD;
    VEK_PHYSICS_WORLD = nullptr;
    delete VEK_PHYSICS_SOLVER;
    VEK_PHYSICS_SOLVER = nullptr;
    delete VEK_PHYSICS_BROADPHASE;
    VEK_PHYSICS_BROADPHASE = nullptr;
    delete VEK_PHYSICS_DISPATCHER;
    VEK_PHYSICS_DISPATCHER = nullptr;
    delete VEK_PHYSICS_CONFIGURATION;
    VEK_PHYSICS_CONFIGURATION = nullptr;
    // Cleared so the soft-body info does not point at the freed dispatcher and broadphase.
    VEK_SOFT_BODY_WORLD_INFO.m_broadphase = nullptr;
    VEK_SOFT_BODY_WORLD_INFO.m_dispatcher = nullptr;
    VEK_SOFT_BODY_WORLD_INFO.m_sparsesdf.Reset();
    if (gQuadric) gluDeleteQuadric(gQuadric);
    gQuadric = nullptr;
}

void VEK_SetWorldContinuous(btDynamicsWorld* world, bool on) {
    // m_useContinuous switches the dispatcher to Bullet's continuous, time-of-impact collision; a
    // null world is ignored.
    if (world) world->getDispatchInfo().m_useContinuous = on;
}
bool VEK_GetWorldContinuous(btDynamicsWorld* world) {
    return world ? world->getDispatchInfo().m_useContinuous : false;
}

int32_t VEK_GetBodyGroup() { return VEK_BODY_GROUP; }
void VEK_SetBodyGroup(int32_t group) { VEK_BODY_GROUP = group; }
int32_t VEK_GetBodyMask() { return VEK_BODY_MASK; }
void VEK_SetBodyMask(int32_t mask) { VEK_BODY_MASK = mask; }
float VEK_GetCcdMotionThreshold() { return VEK_CCD_MOTION_THRESHOLD; }
void VEK_SetCcdMotionThreshold(float threshold) { VEK_CCD_MOTION_THRESHOLD = threshold; }
float VEK_GetCcdSweptRadius() { return VEK_CCD_SWEPT_RADIUS; }
void VEK_SetCcdSweptRadius(float radius) { VEK_CCD_SWEPT_RADIUS = radius; }
uint8_t VEK_GetUseTransformedMeshes() { return VEK_USE_TRANSFORMED_MESHES; }
void VEK_SetUseTransformedMeshes(uint8_t on) { VEK_USE_TRANSFORMED_MESHES = on; }

void VEK_ApplyContactMaterial(btManifoldPoint& cp, const btCollisionObjectWrapper* w0,
                              const btCollisionObjectWrapper* w1) {
    const btCollisionObject* a = w0->getCollisionObject();
    const btCollisionObject* b = w1->getCollisionObject();
    // A no-friction flag on either object zeroes both the friction and the bounce of the contact.
    if ((a->getCollisionFlags() & VEK_CF_NO_FRICTION) || (b->getCollisionFlags() & VEK_CF_NO_FRICTION)) {
        cp.m_combinedFriction = 0;
        cp.m_combinedRestitution = 0;
        return;
    }
    // Friction is the product, clamped to -10..10: 4 and 5 give 20, stored as 10.
    btScalar friction = a->getFriction() * b->getFriction();
    if (friction < -10) friction = -10;
    if (friction > 10) friction = 10;
    cp.m_combinedFriction = friction;
    // Restitution is the plain product, unclamped: 0.5 and 0.4 give 0.2.
    cp.m_combinedRestitution = a->getRestitution() * b->getRestitution();
}

bool VEK_ContactAddedCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* colObj0Wrap, int, int,
                              const btCollisionObjectWrapper* colObj1Wrap, int, int) {
    VEK_ApplyContactMaterial(cp, colObj0Wrap, colObj1Wrap);
    return true;
}

static bool RecordsCollide(const VEK_BodyUserRecord* self, const VEK_BodyUserRecord* other) {
    // A mask of 0 or a group of 0 sets no limit; otherwise some bit must be shared, e.g. mask
    // 0b0110 meets group 0b0100 but not 0b1000.
    return self->mask == 0 || other->group == 0 || (self->mask & other->group) != 0;
}

void VEK_FilteredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
    btBroadphaseProxy* p0 = pair.m_pProxy0;
    btBroadphaseProxy* p1 = pair.m_pProxy1;
    // First the proxies' Bullet group and mask must match both ways.
    bool collides = (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                    (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    if (!collides) return;
    const btCollisionObject* a = (const btCollisionObject*)p0->m_clientObject;
    const btCollisionObject* b = (const btCollisionObject*)p1->m_clientObject;
    const VEK_BodyUserRecord* ra = a ? (const VEK_BodyUserRecord*)a->getUserPointer() : nullptr;
    const VEK_BodyUserRecord* rb = b ? (const VEK_BodyUserRecord*)b->getUserPointer() : nullptr;
    // With records on both objects, each must accept the other; a pair where either lacks a record
    // is judged by the Bullet rule alone. An early return leaves the pair without narrowphase
    // contacts.
    if (ra && rb && (!RecordsCollide(ra, rb) || !RecordsCollide(rb, ra))) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void VEK_SetBodyFrictionEnabled(btRigidBody* body, bool on) {
    if (!body) return;
    int flags = body->getCollisionFlags();
    // Only the no-friction bit changes; all other flags stay.
    body->setCollisionFlags(on ? (flags & ~VEK_CF_NO_FRICTION) : (flags | VEK_CF_NO_FRICTION));
}

void VEK_SetBodyContactResponse(btCollisionObject* object, bool on) {
    if (!object) return;
    // Turning response off sets both bits, making the object kinematic as well; turning it on
    // clears both.
    const int bits = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    int flags = object->getCollisionFlags();
    object->setCollisionFlags(on ? (flags & ~bits) : (flags | bits));
}

// Linear scan; a count of 0 or below gives false.
bool VEK_ListContains(uint32_t value, const uint32_t* list, int32_t count) {
    for (int32_t i = 0; i < count; i++)
        if (list[i] == value) return true;
    return false;
}
