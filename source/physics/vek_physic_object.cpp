// Rigid bodies and the physic objects that own them.
#include "vek_physics.h"
#include "vek_model.h"

#include <cstdio>

btRigidBody* VEK_CreateRigidBody(btDynamicsWorld* world, btCollisionShape* shape, VEK_BodyUserRecord* record,
                                 float mass, const btTransform& startTransform) {
    // The world is tested first, so with both null the log says "no world".
    if (!world || !shape) {
        printf("rigid body not created: %s\n", world ? "no shape" : "no world");
        return nullptr;
    }
    // Only a mass of exactly 0 is static; a static body keeps zero inertia and gets no CCD values.
    const bool dynamic = mass != 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) shape->calculateLocalInertia(mass, inertia);
    // Allocated here; VEK_DestroyPhysicObject deletes it through getMotionState.
    btDefaultMotionState* motion = new btDefaultMotionState(startTransform);
    btRigidBody::btRigidBodyConstructionInfo info(mass, motion, shape, inertia);
    btRigidBody* body = new btRigidBody(info);
    // Implicit gyroscopic forces (on by default in this Bullet) would turn
    // spinning bodies differently from what the flight model was tuned on.
    body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    // With a null record the user pointer is left as Bullet set it, and the CCD radius below falls
    // back to the global.
    if (record) body->setUserPointer(record);
    if (dynamic) {
        // For example, a model originRadius of 4 gives a swept sphere of radius 2.
        float radius = (record && record->model) ? record->model->originRadius * 0.5f : VEK_CCD_SWEPT_RADIUS * 0.5f;
        body->setCcdSweptSphereRadius(radius);
        body->setCcdMotionThreshold(VEK_CCD_MOTION_THRESHOLD);
    }
    // Added with the single-argument addRigidBody, so group and mask are Bullet's defaults rather
    // than the record's.
    world->addRigidBody(body);
    return body;
}

VEK_PhysicObject::VEK_PhysicObject(btDynamicsWorld* w, VEK_Ms3d_model* model, float mass, int32_t shapeTag,
                                   VEK_Matrix matrix)
    : body(nullptr), shape(nullptr), world(w) {
    btTransform identity;
    identity.setIdentity();
    // The builder fills childShapes with the meshes the shape refers to; the object deletes them
    // on destruction.
    shape = VEK_CreateCollisionShape(model, shapeTag, identity, childShapes);
    Finish(model, mass, matrix);
}

VEK_PhysicObject::VEK_PhysicObject(btDynamicsWorld* w, btCollisionShape* s, float mass, VEK_Matrix matrix)
    : body(nullptr), shape(s), world(w) {
    Finish(nullptr, mass, matrix);
}

VEK_PhysicObject::VEK_PhysicObject(btDynamicsWorld* w, VEK_Ms3d_model* model, int32_t groupIndex, float mass,
                                   int32_t shapeTag, VEK_Matrix matrix)
    : body(nullptr), shape(nullptr), world(w) {
    // The index must fit in 16 bits: -1 or 70000 leaves shape null, so Finish logs the problem and
    // body stays null.
    if (groupIndex >= 0 && groupIndex <= 0xffff)
        shape = VEK_CreateCollisionShapeFromGroup(model, (uint16_t)groupIndex, shapeTag, childShapes);
    Finish(model, mass, matrix);
}

VEK_PhysicObject::VEK_PhysicObject(btDynamicsWorld* w, VEK_Ms3d_model* model, const int32_t* groupIndices,
                                   int32_t count, float mass, int32_t shapeTag, VEK_Matrix matrix)
    : body(nullptr), shape(nullptr), world(w) {
    btTransform identity;
    identity.setIdentity();
    shape = VEK_CreateCollisionShapeFromGroups(model, groupIndices, count, shapeTag, identity, childShapes);
    Finish(model, mass, matrix);
}

// Shared tail of every constructor: builds the record and the body, then places it.
void VEK_PhysicObject::Finish(VEK_Ms3d_model* model, float mass, const VEK_Matrix& matrix) {
    if (!shape || !world) {
        // Without a shape there is nothing to put in the world: body stays null.
        printf("physic object without %s: no body\n", shape ? "world" : "shape");
        return;
    }
    // The body owns this record through its user pointer; VEK_DestroyPhysicObject deletes it.
    VEK_BodyUserRecord* record = new VEK_BodyUserRecord;
    record->kind = VEK_BODY_KIND_PHYSIC_OBJECT;
    record->drawClass = 0;
    // The globals are copied now, so changing them later does not affect this body.
    record->group = (uint32_t)VEK_BODY_GROUP;
    record->mask = (uint32_t)VEK_BODY_MASK;
    record->owner = this;
    record->model = model;
    btTransform identity;
    identity.setIdentity();
    // Built at identity, then moved by VEK_SetBodyTransform, which goes through the motion state.
    body = VEK_CreateRigidBody(world, shape, record, mass, identity);
    if (!body) {
        // Nothing else holds the record yet, so it is freed here.
        delete record;
        return;
    }
    VEK_SetBodyTransform(body, matrix);
    // The broadphase still holds the bounds of the identity pose; queries
    // made before the next step would look for the object at the origin.
    world->updateSingleAabb(body);
}

VEK_PhysicObject::~VEK_PhysicObject() { VEK_DestroyPhysicObject(this); }

void VEK_RemoveBodyConstraints(btDynamicsWorld* world, btRigidBody* body) {
    if (!body) return;
    // Always takes index 0, because each removal shrinks the reference list.
    while (body->getNumConstraintRefs() > 0) {
        btTypedConstraint* c = body->getConstraintRef(0);
        if (world) world->removeConstraint(c);
        // removeConstraint drops the reference; never spin on one it kept.
        if (body->getNumConstraintRefs() > 0 && body->getConstraintRef(0) == c) body->removeConstraintRef(c);
    }
    // Bullet keeps references only for constraints added with collisions
    // between the linked bodies disabled; any other constraint on the body
    // would be left in the world pointing at a deleted body.
    if (!world) return;
    // Walks backwards so that removeConstraint shrinking the world's list does not skip any entry.
    for (int i = world->getNumConstraints() - 1; i >= 0; i--) {
        btTypedConstraint* c = world->getConstraint(i);
        if (&c->getRigidBodyA() == body || &c->getRigidBodyB() == body) world->removeConstraint(c);
    }
}

void VEK_DestroyPhysicObject(VEK_PhysicObject* o) {
    if (o->body) {
        btRigidBody* body = o->body;
        VEK_RemoveBodyConstraints(o->world, body);
        // The record is deleted and the pointer cleared before the body goes, so nothing reads a
        // freed record through it.
        delete (VEK_BodyUserRecord*)body->getUserPointer();
        body->setUserPointer(nullptr);
        delete body->getMotionState();
        body->setMotionState(nullptr);
        // Taken out of the world before delete, so the world keeps no pointer to a freed body.
        if (o->world) o->world->removeRigidBody(body);
        delete body;
        o->body = nullptr;
    }
    if (o->shape) {
        // The children of a compound are deleted here, before the compound itself.
        if (o->shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            btCompoundShape* compound = (btCompoundShape*)o->shape;
            for (int i = 0; i < compound->getNumChildShapes(); i++) delete compound->getChildShape(i);
        }
        delete o->shape;
        o->shape = nullptr;
    }
    // The meshes go last, after the shape that referred to them.
    for (int i = 0; i < o->childShapes.size(); i++) delete o->childShapes[i];
    o->childShapes.clear();
}

// The object is returned even when its body is null; callers must test body.
VEK_PhysicObject* VEK_CreatePhysicObject(btDynamicsWorld* world, VEK_Ms3d_model* model, float mass,
                                         int32_t shapeTag, VEK_Matrix matrix) {
    return new VEK_PhysicObject(world, model, mass, shapeTag, matrix);
}
VEK_PhysicObject* VEK_CreatePhysicObjectFromShape(btDynamicsWorld* world, btCollisionShape* shape, float mass,
                                                  VEK_Matrix matrix) {
    return new VEK_PhysicObject(world, shape, mass, matrix);
}
VEK_PhysicObject* VEK_CreatePhysicObjectFromModelGroup(btDynamicsWorld* world, VEK_Ms3d_model* model,
                                                       int32_t groupIndex, float mass, int32_t shapeTag,
                                                       VEK_Matrix matrix) {
    return new VEK_PhysicObject(world, model, groupIndex, mass, shapeTag, matrix);
}
VEK_PhysicObject* VEK_CreatePhysicObjectFromModelGroups(btDynamicsWorld* world, VEK_Ms3d_model* model,
                                                        const int32_t* groupIndices, int32_t count, float mass,
                                                        int32_t shapeTag, VEK_Matrix matrix) {
    return new VEK_PhysicObject(world, model, groupIndices, count, mass, shapeTag, matrix);
}
