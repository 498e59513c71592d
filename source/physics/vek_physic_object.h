#pragma once
// Rigid bodies and physic objects: one body with its collision shape, the
// world it lives in and the triangle meshes its shape was built on.
#include "vek_math.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>

struct VEK_Ms3d_model;

// The triangle-mesh stores a shape was built on; they must outlive the shape.
typedef btAlignedObjectArray<btStridingMeshInterface*> VEK_ChildShapeList;

// Hung in a body's user pointer. kind: 0 wheel, 1 soft body, 2 physic object,
// 3 ragdoll bone, 4 wheeled-vehicle chassis. drawClass: 0 ordinary, 1 the
// debug view also draws the model, 2 the level's ground object.
struct VEK_BodyUserRecord {
    int32_t kind;
    int32_t drawClass;
    uint32_t group;
    uint32_t mask;
    void* owner;
    VEK_Ms3d_model* model;
};

enum {
    VEK_BODY_KIND_WHEEL = 0,
    VEK_BODY_KIND_SOFT_BODY = 1,
    VEK_BODY_KIND_PHYSIC_OBJECT = 2,
    VEK_BODY_KIND_RAGDOLL_BONE = 3,
    VEK_BODY_KIND_CHASSIS = 4,
};

// A body of mass 0 is static and gets no inertia and no continuous-collision
// values; a dynamic one gets a swept sphere of half the record's model origin
// radius (else half VEK_CCD_SWEPT_RADIUS) and VEK_CCD_MOTION_THRESHOLD. The
// body is added to the world with Bullet's default filter. Returns null (and
// logs) for a null world or shape.
btRigidBody* VEK_CreateRigidBody(btDynamicsWorld* world, btCollisionShape* shape, VEK_BodyUserRecord* record,
                                 float mass, const btTransform& startTransform);

// Allocated with new and destroyed with delete. The placement matrix is a GL
// matrix (translation in floats 12-14). A shape builder that yields no shape
// (a group name that is not there, no triangles) leaves body and shape null
// and logs a line: callers test body.
class VEK_PhysicObject {
public:
    // From a model and a shape tag.
    VEK_PhysicObject(btDynamicsWorld* world, VEK_Ms3d_model* model, float mass, int32_t shapeTag,
                     VEK_Matrix matrix);
    // From a ready shape, which the object takes over (two objects must not
    // share one shape).
    VEK_PhysicObject(btDynamicsWorld* world, btCollisionShape* shape, float mass, VEK_Matrix matrix);
    // From one group of a model.
    VEK_PhysicObject(btDynamicsWorld* world, VEK_Ms3d_model* model, int32_t groupIndex, float mass,
                     int32_t shapeTag, VEK_Matrix matrix);
    // From a list of groups of a model.
    VEK_PhysicObject(btDynamicsWorld* world, VEK_Ms3d_model* model, const int32_t* groupIndices, int32_t count,
                     float mass, int32_t shapeTag, VEK_Matrix matrix);
    // Removes the constraints that refer to the body from the world (they
    // belong to their creator and are not deleted), then the body, record,
    // motion state, shape (and a compound's children) and the meshes.
    ~VEK_PhysicObject();
    VEK_PhysicObject(const VEK_PhysicObject&) = delete;
    VEK_PhysicObject& operator=(const VEK_PhysicObject&) = delete;

    btRigidBody* body;
    btCollisionShape* shape;
    btDynamicsWorld* world;
    VEK_ChildShapeList childShapes;

private:
    void Finish(VEK_Ms3d_model* model, float mass, const VEK_Matrix& matrix);
};

// The constructor forms under their own names (each returns a new object).
VEK_PhysicObject* VEK_CreatePhysicObject(btDynamicsWorld* world, VEK_Ms3d_model* model, float mass,
                                         int32_t shapeTag, VEK_Matrix matrix);
VEK_PhysicObject* VEK_CreatePhysicObjectFromShape(btDynamicsWorld* world, btCollisionShape* shape, float mass,
                                                  VEK_Matrix matrix);
VEK_PhysicObject* VEK_CreatePhysicObjectFromModelGroup(btDynamicsWorld* world, VEK_Ms3d_model* model,
                                                       int32_t groupIndex, float mass, int32_t shapeTag,
                                                       VEK_Matrix matrix);
VEK_PhysicObject* VEK_CreatePhysicObjectFromModelGroups(btDynamicsWorld* world, VEK_Ms3d_model* model,
                                                        const int32_t* groupIndices, int32_t count, float mass,
                                                        int32_t shapeTag, VEK_Matrix matrix);
// Removes from the world every constraint that refers to the body: those in
// the body's references and those only in the world's list (Bullet references
// only constraints that disable collisions between their bodies). None is
// deleted: they belong to their creators. Without a world only the body's
// references are dropped.
void VEK_RemoveBodyConstraints(btDynamicsWorld* world, btRigidBody* body);
// The destructor's body: what delete runs. Also used by the world's release
// for objects still in it; the object is left empty, so a later delete is safe.
void VEK_DestroyPhysicObject(VEK_PhysicObject* object);
