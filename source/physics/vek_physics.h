#pragma once
// The engine's layer over Bullet: the one dynamics world, its companions and
// global settings, the program's collision-flag bits and the contact rule that
// switches friction off for chosen bodies.
//
// The layer never steps the world: the game calls stepSimulation on
// VEK_PHYSICS_WORLD itself (two variable half steps per frame, one fixed
// 1/60 s step to settle after loading).
#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <BulletSoftBody/btSoftBody.h>

#include <cstdint>
#include <vector>

#include "vek_math.h"

struct GLUquadric;
class GL_ShapeDrawer;

// The program's own collision-flag bits, above Bullet's. Bullet's 1024
// (collision sound trigger) is only read by Bullet's demo code, so a body
// with 0x400 behaves as a plain body inside Bullet.
enum {
    VEK_CF_NO_FRICTION = 8,         // Bullet's custom-material bit: zero friction and restitution
    VEK_CF_GAME_OBJECT = 0x400,     // buildings, trees, vehicles, props
    VEK_CF_GAME_QUERY_SKIP = 0x404, // game rays skip game objects and bodies without contact response
    VEK_CF_GROUND = 0x800,          // the level's collision meshes
    VEK_CF_TERRAIN = 0x1000,        // added on the terrain mesh (0x1800)
    VEK_CF_ACTOR = 0x2000,          // scripted program actors
    VEK_CF_LAVA = 0x4000,           // added on the lava mesh (0x4800)
};

// One contact's impact, collected by VEK_CollectBodyImpacts: the impulse,
// and the contact point and the normal pointing into the body, both in the
// body's own frame (w = 1).
struct VEK_BodyImpact {
    float impulse;
    VEK_Vec4 point;
    VEK_Vec4 normal;
};

extern btSoftRigidDynamicsWorld* VEK_PHYSICS_WORLD;
extern btSoftBodyRigidBodyCollisionConfiguration* VEK_PHYSICS_CONFIGURATION;
extern btCollisionDispatcher* VEK_PHYSICS_DISPATCHER;
extern btDbvtBroadphase* VEK_PHYSICS_BROADPHASE;
extern btSequentialImpulseConstraintSolver* VEK_PHYSICS_SOLVER;
extern btSoftBodyWorldInfo VEK_SOFT_BODY_WORLD_INFO;
// The debug shape drawer; null until the physics debug drawing is built.
extern GL_ShapeDrawer* gShapeDrawer;
extern GLUquadric* gQuadric;

extern int32_t VEK_BODY_GROUP;
extern int32_t VEK_BODY_MASK;
extern float VEK_CCD_MOTION_THRESHOLD;
extern float VEK_CCD_SWEPT_RADIUS;
extern uint8_t VEK_USE_TRANSFORMED_MESHES;
extern std::vector<VEK_BodyImpact> VEK_BODY_IMPACTS;

// Builds the world and its companions; true when VEK_PHYSICS_WORLD exists.
// The caller logs "physic initialized" or "physic error" (and ends). Game
// records that belong with a fresh world are reset by the game right after.
bool CreatePhysicsWorld();
// Removes and deletes every constraint in the world except the joints
// between a ragdoll's bones, which go with the ragdoll: for a shutdown once
// every owner has released its own, so what is left belongs to nobody (a
// body's removal would only take such a joint out of the world, leaked).
void VEK_DeleteLooseConstraints(btDynamicsWorld* world);
// Shutdown: removes and deletes every collision object, then the world and
// its companions and gQuadric. The bodies of physic objects, running vehicles,
// ragdolls and soft-body drawables go with their owners' destruction, so an
// owner released after the world touches nothing that is gone. Safe to call
// when no world exists.
void VEK_DestroyPhysicsWorld();

void VEK_SetWorldContinuous(btDynamicsWorld* world, bool on);
bool VEK_GetWorldContinuous(btDynamicsWorld* world);

int32_t VEK_GetBodyGroup();
void VEK_SetBodyGroup(int32_t group);
int32_t VEK_GetBodyMask();
void VEK_SetBodyMask(int32_t mask);
float VEK_GetCcdMotionThreshold();
void VEK_SetCcdMotionThreshold(float threshold);
float VEK_GetCcdSweptRadius();
void VEK_SetCcdSweptRadius(float radius);
uint8_t VEK_GetUseTransformedMeshes();
void VEK_SetUseTransformedMeshes(uint8_t on);

// Installed as Bullet's contact-added callback: a pair in which either body
// carries flag 8 gets zero friction and restitution, any other pair Bullet's
// own combination.
bool VEK_ContactAddedCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* colObj0Wrap, int partId0,
                              int index0, const btCollisionObjectWrapper* colObj1Wrap, int partId1, int index1);
void VEK_ApplyContactMaterial(btManifoldPoint& cp, const btCollisionObjectWrapper* colObj0Wrap,
                              const btCollisionObjectWrapper* colObj1Wrap);
// A broadphase near callback with the user-record group/mask test (not installed).
void VEK_FilteredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info);

void VEK_SetBodyFrictionEnabled(btRigidBody* body, bool on);
void VEK_SetBodyContactResponse(btCollisionObject* object, bool on);
bool VEK_ListContains(uint32_t value, const uint32_t* list, int32_t count);

#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_physics_shapes.h"
#include "vek_physics_utils.h"
#include "vek_ragdoll.h"
#include "vek_physics_tags.h"
