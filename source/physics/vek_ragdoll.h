#pragma once
// Ragdolls: a skinned model cut into rigid bone bodies (one per bone of a
// ragdoll definition) joined to their parents by six-degree-of-freedom spring
// constraints with locked linear axes. Built at the model's current pose;
// afterwards VEK_UpdateRagdoll writes the bodies' poses back into the model's
// joints, relative to bone 0's body, which the game uses as model matrix.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "vek_math.h"
#include "vek_physic_object.h"
#include "vek_ragdoll_def.h"

struct VEK_Ms3d_model;

struct VEK_RagdollBone {
    btCollisionShape* shape = nullptr;                    // owned, with a compound's children
    btRigidBody* body = nullptr;                          // owned, with its motion state and user record
    VEK_ChildShapeList childShapes;                       // meshes the shape was built on, owned
    btGeneric6DofSpringConstraint* constraint = nullptr;  // to the parent bone; null for bone 0
    float centre[4] = {0, 0, 0, 1};                       // model-space centre of the shape
    int32_t jointIndex = -1;                              // the joint this bone drives
    VEK_Matrix offset;                                    // T(-centre) x the joint's absolute rest matrix
};

class VEK_Ragdoll {
public:
    VEK_RagdollBone* bones = nullptr;
    uint8_t ownsModel = 0;
    int32_t count = 0;
    VEK_Ms3d_model* model = nullptr;
    btDynamicsWorld* world = nullptr;
    const VEK_RagdollDef* def = nullptr;
};

// Builds the bones at the model's current pose carried by placement. A
// definition that does not fit the model (a joint name the model lacks, a
// parent that is no other bone's index, a kind that is neither joint nor
// group, a mass below 0 or not finite, a shape that cannot be built) is
// refused with a log line: false, no bodies, count 0. The definition must
// outlive the ragdoll.
bool VEK_CreateRagdoll(VEK_Ragdoll* ragdoll, btDynamicsWorld* world, VEK_Ms3d_model* model, const VEK_RagdollDef* def,
                       VEK_Matrix placement, uint8_t cloneModel);
void VEK_UpdateRagdoll(VEK_Ragdoll* ragdoll);
// Removes every constraint on the bodies from the world (those of other code
// stay theirs to delete), deletes the ragdoll's own constraints, bodies,
// shapes and meshes, and its model when it owns one.
void VEK_DestroyRagdoll(VEK_Ragdoll* ragdoll);

int32_t VEK_GetRagdollBoneCount(const VEK_Ragdoll* ragdoll);
// Null for an index outside the bones.
btRigidBody* VEK_GetRagdollBoneBody(const VEK_Ragdoll* ragdoll, int32_t i);
VEK_Ms3d_model* VEK_GetRagdollModel(const VEK_Ragdoll* ragdoll);
bool VEK_IsRagdollJoint(const VEK_Ragdoll* ragdoll, int32_t joint);
void VEK_AddRagdollCollisionFlags(VEK_Ragdoll* ragdoll, int32_t flags);
void VEK_RemoveRagdollCollisionFlags(VEK_Ragdoll* ragdoll, int32_t flags);
void VEK_EnableRagdollSprings(VEK_Ragdoll* ragdoll, uint8_t on);
void VEK_EnableRagdollLimits(VEK_Ragdoll* ragdoll, uint8_t on);
void VEK_SetRagdollGravity(VEK_Ragdoll* ragdoll, btVector3 gravity);
// Every bone body to its joint's animated pose in model space.
void VEK_PlaceRagdollFromModel(VEK_Ragdoll* ragdoll);
// The joints no bone drives follow their parents.
void VEK_UpdateRagdollFreeJoints(VEK_Ragdoll* ragdoll);
// The joint's absolute animated matrix from a GL matrix (the inverse of
// VEK_GetJointMatrix); nothing for a joint the model does not have.
void VEK_SetJointMatrix(VEK_Ms3d_model* model, int32_t joint, VEK_Matrix m);
btRigidBody* VEK_CreateRagdollBoneBody(VEK_Ragdoll* ragdoll, float mass, const btTransform& start,
                                       btCollisionShape* shape, VEK_BodyUserRecord* record);
void VEK_DrawRagdollModel(VEK_Ragdoll* ragdoll);

// The pose part of a bone.
int32_t VEK_GetRagdollBoneJoint(const VEK_RagdollBone* bone);
void VEK_SetRagdollBoneJoint(VEK_RagdollBone* bone, int32_t joint);
VEK_Matrix VEK_GetRagdollBoneOffset(const VEK_RagdollBone* bone);
void VEK_SetRagdollBoneOffset(VEK_RagdollBone* bone, const float m[16]);

// Debug points, one GL point per bone: the body origins; the shape centres
// moved by the offsets; each bone's pose as the update sees it.
void VEK_DrawRagdollBodyPoints(const VEK_Ragdoll* ragdoll);
void VEK_DrawRagdollOffsetPoints(const VEK_Ragdoll* ragdoll);
void VEK_DrawRagdollPosePoints(const VEK_Ragdoll* ragdoll);
