// Ragdolls: bone bodies built from a posed model, driving its joints back.
#include "vek_ragdoll.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "vek_model.h"
#include "vek_physics.h"

namespace {

// Turns the definition's degree limits into radians; for example, 90 becomes about 1.5708.
const float kRadiansPerDegree = 0.017453292f;

// The body's world transform in GL matrix layout, with the translation in elements 12 to 14, as
// the debug draws read it.
VEK_Matrix BodyMatrix(btRigidBody* body) {
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    return m;
}

// Starts from identity, then the model's absolute rest or animated matrix for the joint is written
// into it.
VEK_Matrix JointMatrix(const VEK_Ms3d_model* model, int32_t joint, bool rest) {
    VEK_Matrix m = VEK_SetMatrixIdentity();
    if (rest)
        VEK_GetRestJointMatrix(model, joint, m.m);
    else
        VEK_GetJointMatrix(model, joint, m.m);
    return m;
}

// a x b in the column-vector sense: b is applied first.
VEK_Matrix Mul(const VEK_Matrix& a, const VEK_Matrix& b) { return VEK_MultiplyMatrices(&b, &a); }

// Each axis is converted and then wrapped by btNormalizeAngle into [-pi, pi]; for example, 270
// degrees gives 4.712, which becomes -1.571.
btVector3 Limits(const float degrees[3]) {
    return btVector3(btNormalizeAngle(degrees[0] * kRadiansPerDegree), btNormalizeAngle(degrees[1] * kRadiansPerDegree),
                     btNormalizeAngle(degrees[2] * kRadiansPerDegree));
}

// A ragdoll's own copy of its model; the source must be a loaded model.
bool CloneModel(VEK_Ms3d_model* copy, const VEK_Ms3d_model* source) {
    // A model without a file path is refused before any copy is attempted.
    return source->filePath && VEK_CloneModel(copy, source);
}

// The definition is checked against the model before anything is built, so a
// bad file never leaves half a ragdoll in the world.
bool CheckDefinition(const VEK_Ms3d_model* model, const VEK_RagdollDef* def) {
    if (!def || !def->bones || def->count <= 0) {
        std::fprintf(stderr, "ragdoll: the definition has no bones, ragdoll refused\n");
        return false;
    }
    if (!model || !model->joints || model->jointCount == 0) {
        std::fprintf(stderr, "ragdoll: the model has no skeleton, ragdoll refused\n");
        return false;
    }
    // Bone 0 is the root, so its parent is never checked. Kind 1 builds a joint shape and kind 2 a
    // group shape. A mass of 0 is allowed and yields a static body.
    for (int32_t i = 0; i < def->count; i++) {
        const VEK_RagdollBoneDef& b = def->bones[i];
        const char* fault = nullptr;
        if (VEK_FindJoint(model, b.jointName) < 0)
            fault = "names no joint of the model";
        else if (b.kind != 1 && b.kind != 2)
            fault = "has no shape kind";
        else if (i > 0 && (b.parent < 0 || b.parent >= def->count || b.parent == i))
            fault = "has a parent that is no other bone";
        else if (!std::isfinite(b.mass) || b.mass < 0)
            fault = "has a bad mass";
        if (fault) {
            std::fprintf(stderr, "ragdoll: bone %d (\"%s\") %s, ragdoll refused\n", i, b.jointName, fault);
            return false;
        }
    }
    return true;
}

// Does nothing when the bones are already freed, so a second destroy is harmless.
void ReleaseBones(VEK_Ragdoll* r) {
    if (!r->bones) return;
    btDynamicsWorld* world = r->world;
    // Every constraint on a bone body leaves the world before any is deleted.
    for (int32_t i = 0; i < r->count; i++) VEK_RemoveBodyConstraints(world, r->bones[i].body);
    for (int32_t i = 0; i < r->count; i++) {
        VEK_RagdollBone& bone = r->bones[i];
        // The constraint is already out of the world here, so only deletion remains.
        delete bone.constraint;
        bone.constraint = nullptr;
        if (bone.body) {
            // The record, motion state and body were all allocated in VEK_CreateRagdollBoneBody
            // and are released together.
            delete static_cast<VEK_BodyUserRecord*>(bone.body->getUserPointer());
            delete bone.body->getMotionState();
            if (world) world->removeRigidBody(bone.body);
            delete bone.body;
            bone.body = nullptr;
        }
        if (bone.shape) {
            // A compound owns its children: they are deleted from the last one down, then the
            // compound itself.
            if (bone.shape->isCompound()) {
                btCompoundShape* compound = static_cast<btCompoundShape*>(bone.shape);
                for (int c = compound->getNumChildShapes() - 1; c >= 0; c--) delete compound->getChildShape(c);
            }
            delete bone.shape;
            bone.shape = nullptr;
        }
        for (int c = 0; c < bone.childShapes.size(); c++) delete bone.childShapes[c];
        bone.childShapes.clear();
    }
    // A count of 0 makes every later query and update see an empty ragdoll.
    delete[] r->bones;
    r->bones = nullptr;
    r->count = 0;
}

}  // namespace

void VEK_SetJointMatrix(VEK_Ms3d_model* model, int32_t joint, VEK_Matrix m) {
    if (!model) return;
    VEK_SetAnimatedJointMatrix(model, joint, m.m);
}

// A mass of 0 leaves the inertia at zero, which gives a static body. The body is added to the
// world only when the ragdoll has one; otherwise the caller must add it.
btRigidBody* VEK_CreateRagdollBoneBody(VEK_Ragdoll* ragdoll, float mass, const btTransform& start,
                                       btCollisionShape* shape, VEK_BodyUserRecord* record) {
    btVector3 inertia(0, 0, 0);
    if (mass != 0.0f) shape->calculateLocalInertia(mass, inertia);
    btDefaultMotionState* motion = new btDefaultMotionState(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, motion, shape, inertia);
    btRigidBody* body = new btRigidBody(info);
    // Bodies move as the game expects: no implicit gyroscopic forces.
    body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    if (record) body->setUserPointer(record);
    if (ragdoll && ragdoll->world) ragdoll->world->addRigidBody(body);
    return body;
}

bool VEK_CreateRagdoll(VEK_Ragdoll* r, btDynamicsWorld* world, VEK_Ms3d_model* model, const VEK_RagdollDef* def,
                       VEK_Matrix placement, uint8_t cloneModel) {
    if (!r) return false;
    // Every field is reset before any check, so a refused call leaves count 0 and a state
    // VEK_DestroyRagdoll can handle. The definition pointer is kept even on failure.
    r->world = world;
    r->model = nullptr;
    r->ownsModel = 0;
    r->bones = nullptr;
    r->count = 0;
    r->def = def;
    if (!world || !CheckDefinition(model, def)) return false;

    VEK_Ms3d_model* driven = model;
    // A cloned model is the one driven and is marked as owned, so VEK_DestroyRagdoll releases and
    // deletes it.
    if (cloneModel) {
        VEK_Ms3d_model* copy = new VEK_Ms3d_model();
        if (!CloneModel(copy, model)) {
            std::fprintf(stderr, "ragdoll: the model could not be copied, ragdoll refused\n");
            delete copy;
            return false;
        }
        driven = copy;
        r->ownsModel = 1;
    }
    const int32_t n = def->count;
    r->bones = new VEK_RagdollBone[n];
    r->count = n;
    r->model = driven;

    // The animated pose is captured before any body exists; the final placement loop uses it.
    std::vector<VEK_Matrix> pose((size_t)n);
    for (int32_t i = 0; i < n; i++) {
        r->bones[i].jointIndex = VEK_FindJoint(driven, def->bones[i].jointName);
        pose[i] = JointMatrix(driven, r->bones[i].jointIndex, false);
    }

    for (int32_t i = 0; i < n; i++) {
        VEK_RagdollBone& bone = r->bones[i];
        const VEK_RagdollBoneDef& bd = def->bones[i];
        bone.constraint = nullptr;
        bone.childShapes.clear();
        // The shape builder reads the passed model and fills the bone's centre and mesh list.
        if (bd.kind == 1)
            bone.shape = VEK_CreateJointCollisionShape(model, bd.shapeSource, (int8_t)bd.weightThreshold, bd.shape,
                                                       bone.centre, bone.childShapes);
        else
            bone.shape = VEK_CreateGroupCollisionShape(model, bd.shapeSource, bd.shape, bone.centre, bone.childShapes);
        if (!bone.shape) {
            std::fprintf(stderr, "ragdoll: bone %d (\"%s\") has no shape from \"%s\", ragdoll refused\n", i,
                         bd.jointName, bd.shapeSource);
            // The bones past i still hold their null defaults, so destroying frees only what was
            // built.
            VEK_DestroyRagdoll(r);
            return false;
        }
        // offset is the rest matrix with its translation moved by minus the centre. For example, a
        // joint at (0,1.5,0) with centre (0,1.2,0) gives (0,0.3,0): the joint sits 0.3 above the
        // body's origin.
        bone.offset = JointMatrix(driven, bone.jointIndex, true);
        for (int a = 0; a < 3; a++) bone.offset[12 + a] -= bone.centre[a];

        VEK_BodyUserRecord* record = new VEK_BodyUserRecord();
        record->kind = VEK_BODY_KIND_RAGDOLL_BONE;
        record->drawClass = 0;
        record->group = (uint32_t)VEK_BODY_GROUP;
        record->mask = (uint32_t)VEK_BODY_MASK;
        record->owner = r;
        record->model = nullptr;
        // Each body starts at its shape centre with no rotation, so its frame is the model frame
        // shifted to the centre.
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(bone.centre[0], bone.centre[1], bone.centre[2]));
        bone.body = VEK_CreateRagdollBoneBody(r, bd.mass, start, bone.shape, record);
    }

    for (int32_t i = 0; i < n; i++) {
        btRigidBody* body = r->bones[i].body;
        body->setDamping(0.05f, 0.85f);
        body->setDeactivationTime(0.8f);
        body->setSleepingThresholds(1.6f, 2.5f);
    }

    // This must run before the placement loop: parent origins still equal their centres here.
    // inParent then locates the joint from the parent's origin. With a parent centre of (0,0.9,0)
    // and the example above, inParent is (0,0.6,0) and inBone is (0,0.3,0), so both frames meet at
    // the joint.
    for (int32_t i = 1; i < n; i++) {
        VEK_RagdollBone& bone = r->bones[i];
        const VEK_RagdollBoneDef& bd = def->bones[i];
        VEK_RagdollBone& parent = r->bones[bd.parent];
        const btVector3 jointInBone(bone.offset[12], bone.offset[13], bone.offset[14]);
        const btVector3 centre(bone.centre[0], bone.centre[1], bone.centre[2]);
        btTransform inParent, inBone;
        inParent.setIdentity();
        inParent.setOrigin(centre - parent.body->getWorldTransform().getOrigin() + jointInBone);
        inBone.setIdentity();
        inBone.setOrigin(jointInBone);
        // Frame A is the linear reference, and the linear axes keep the constraint's default
        // locked range.
        bone.constraint = new btGeneric6DofSpringConstraint(*parent.body, *bone.body, inParent, inBone, true);
        for (int a = 0; a < 3; a++) {
            // Only angular axes 3 to 5 get springs, and only where stiffness or damping is
            // nonzero. An equilibrium of 0 is the relative orientation at creation.
            if (bd.springStiffness[a] != 0.0f || bd.springDamping[a] != 0.0f) {
                bone.constraint->enableSpring(3 + a, true);
                bone.constraint->setStiffness(3 + a, bd.springStiffness[a]);
                bone.constraint->setDamping(3 + a, bd.springDamping[a]);
                bone.constraint->setEquilibriumPoint(3 + a, 0.0f);
            }
        }
        bone.constraint->setAngularLowerLimit(Limits(bd.lowerLimit));
        bone.constraint->setAngularUpperLimit(Limits(bd.upperLimit));
        // A nonzero noCollide disables collisions between the parent body and the child body.
        world->addConstraint(bone.constraint, bd.noCollide != 0);
    }

    // Each body is set to placement x pose x offset inverse. At the rest pose with identity
    // placement, this gives back the translation to its centre, which is the creation transform.
    for (int32_t i = 0; i < n; i++) {
        VEK_RagdollBone& bone = r->bones[i];
        const VEK_Matrix inverseOffset = VEK_InvertRigidMatrix(&bone.offset);
        VEK_SetBodyTransform(bone.body, Mul(placement, Mul(pose[i], inverseOffset)));
        // A zero-step prediction copies the placed transform into the interpolation transform, so
        // interpolation starts from the placed pose rather than the creation one.
        bone.body->predictIntegratedTransform(0, bone.body->getInterpolationWorldTransform());
    }
    // Set only after every step has succeeded.
    driven->ragdollDriven = 1;
    return true;
}

// Each driven joint becomes B0 inverse x Bi x offset. Being relative to bone 0's body, the world
// placement cancels out.
void VEK_UpdateRagdoll(VEK_Ragdoll* r) {
    if (!r || !r->model || !r->bones || r->count <= 0) return;
    const VEK_Matrix b0 = BodyMatrix(r->bones[0].body);
    const VEK_Matrix inverseB0 = VEK_InvertRigidMatrix(&b0);
    for (int32_t i = 0; i < r->count; i++) {
        const VEK_RagdollBone& bone = r->bones[i];
        const VEK_Matrix bi = BodyMatrix(bone.body);
        VEK_SetJointMatrix(r->model, bone.jointIndex, Mul(inverseB0, Mul(bi, bone.offset)));
    }
    // Runs after the driven joints are written, because free joints read their parents' absolute
    // matrices.
    VEK_UpdateRagdollFreeJoints(r);
}

// Joints are visited in index order, and a parent's absolute matrix is read as it stands when j is
// reached.
void VEK_UpdateRagdollFreeJoints(VEK_Ragdoll* r) {
    if (!r || !r->model || !r->model->joints) return;
    VEK_Ms3d_model* m = r->model;
    for (int32_t j = 0; j < m->jointCount; j++) {
        if (VEK_IsRagdollJoint(r, j)) continue;
        VEK_ModelJoint& joint = m->joints[j];
        if (joint.parentIndex >= 0 && joint.parentIndex < m->jointCount)
            VEK_ConcatJointTransform(m->joints[joint.parentIndex].absoluteAnimated, joint.localAnimated,
                                     joint.absoluteAnimated);
        else
            for (int row = 0; row < 3; row++)
                for (int c = 0; c < 4; c++) joint.absoluteAnimated[row][c] = joint.localAnimated[row][c];
    }
}

// A borrowed model is only unlinked; it is released and deleted only when owned. The bones are
// released afterwards.
void VEK_DestroyRagdoll(VEK_Ragdoll* r) {
    if (!r) return;
    if (r->model) {
        if (r->ownsModel) {
            VEK_ReleaseModel(r->model, 0);
            delete r->model;
        }
        r->model = nullptr;
    }
    ReleaseBones(r);
}

int32_t VEK_GetRagdollBoneCount(const VEK_Ragdoll* r) { return r ? r->count : 0; }

btRigidBody* VEK_GetRagdollBoneBody(const VEK_Ragdoll* r, int32_t i) {
    if (!r || !r->bones || i < 0 || i >= r->count) return nullptr;
    return r->bones[i].body;
}

VEK_Ms3d_model* VEK_GetRagdollModel(const VEK_Ragdoll* r) { return r ? r->model : nullptr; }

// A linear search over the bones; false when the ragdoll holds no model or no bones.
bool VEK_IsRagdollJoint(const VEK_Ragdoll* r, int32_t joint) {
    if (!r || !r->model || !r->bones) return false;
    for (int32_t i = 0; i < r->count; i++)
        if (r->bones[i].jointIndex == joint) return true;
    return false;
}

// ORs the flags into every existing bone body; the removal below clears them with AND NOT.
void VEK_AddRagdollCollisionFlags(VEK_Ragdoll* r, int32_t flags) {
    for (int32_t i = 0; r && r->bones && i < r->count; i++)
        if (r->bones[i].body) r->bones[i].body->setCollisionFlags(r->bones[i].body->getCollisionFlags() | flags);
}

void VEK_RemoveRagdollCollisionFlags(VEK_Ragdoll* r, int32_t flags) {
    for (int32_t i = 0; r && r->bones && i < r->count; i++)
        if (r->bones[i].body) r->bones[i].body->setCollisionFlags(r->bones[i].body->getCollisionFlags() & ~flags);
}

// Switching springs on re-enables only the axes the definition gave stiffness or damping, so the
// definition must still be alive. Switching off disables every angular spring.
void VEK_EnableRagdollSprings(VEK_Ragdoll* r, uint8_t on) {
    if (!r || !r->bones || !r->def) return;
    for (int32_t i = 0; i < r->count; i++) {
        btGeneric6DofSpringConstraint* c = r->bones[i].constraint;
        if (!c) continue;
        const VEK_RagdollBoneDef& bd = r->def->bones[i];
        for (int a = 0; a < 3; a++)
            c->enableSpring(3 + a, on && (bd.springStiffness[a] != 0.0f || bd.springDamping[a] != 0.0f));
    }
}

// Switching on restores the definition's limits in radians.
void VEK_EnableRagdollLimits(VEK_Ragdoll* r, uint8_t on) {
    if (!r || !r->bones || !r->def) return;
    for (int32_t i = 0; i < r->count; i++) {
        btGeneric6DofSpringConstraint* c = r->bones[i].constraint;
        if (!c) continue;
        if (on) {
            c->setAngularLowerLimit(Limits(r->def->bones[i].lowerLimit));
            c->setAngularUpperLimit(Limits(r->def->bones[i].upperLimit));
        } else {
            // Lower above upper leaves an axis free.
            c->setAngularLowerLimit(btVector3(1, 1, 1));
            c->setAngularUpperLimit(btVector3(-1, -1, -1));
        }
    }
}

// Each body is forced active so that a sleeping bone reacts to the new gravity at once.
void VEK_SetRagdollGravity(VEK_Ragdoll* r, btVector3 gravity) {
    for (int32_t i = 0; r && r->bones && i < r->count; i++) {
        if (!r->bones[i].body) continue;
        r->bones[i].body->setGravity(gravity);
        r->bones[i].body->forceActivationState(ACTIVE_TAG);
    }
}

// The same formula as at creation, but with no placement, so the bodies land in model space.
void VEK_PlaceRagdollFromModel(VEK_Ragdoll* r) {
    if (!r || !r->model || !r->bones) return;
    for (int32_t i = 0; i < r->count; i++) {
        VEK_RagdollBone& bone = r->bones[i];
        const VEK_Matrix inverseOffset = VEK_InvertRigidMatrix(&bone.offset);
        VEK_SetBodyTransform(bone.body, Mul(JointMatrix(r->model, bone.jointIndex, false), inverseOffset));
    }
}

void VEK_DrawRagdollModel(VEK_Ragdoll* r) {
    if (r && r->model) VEK_DrawModel(r->model);
}

int32_t VEK_GetRagdollBoneJoint(const VEK_RagdollBone* bone) { return bone->jointIndex; }
void VEK_SetRagdollBoneJoint(VEK_RagdollBone* bone, int32_t joint) { bone->jointIndex = joint; }
VEK_Matrix VEK_GetRagdollBoneOffset(const VEK_RagdollBone* bone) { return bone->offset; }
// Copies the 16 floats in the order given, using GL matrix layout.
void VEK_SetRagdollBoneOffset(VEK_RagdollBone* bone, const float m[16]) {
    for (int k = 0; k < 16; k++) bone->offset[k] = m[k];
}

// One point per bone at its body's origin.
void VEK_DrawRagdollBodyPoints(const VEK_Ragdoll* r) {
    glBegin(GL_POINTS);
    for (int32_t i = 0; r && r->bones && i < r->count; i++) {
        const VEK_Matrix m = BodyMatrix(r->bones[i].body);
        glVertex3f(m[12], m[13], m[14]);
    }
    glEnd();
}

// The centre plus the offset's translation gives the joint's rest position; in the example above,
// (0,1.2,0) + (0,0.3,0) = (0,1.5,0).
void VEK_DrawRagdollOffsetPoints(const VEK_Ragdoll* r) {
    glBegin(GL_POINTS);
    for (int32_t i = 0; r && r->bones && i < r->count; i++) {
        const VEK_RagdollBone& bone = r->bones[i];
        glVertex3f(bone.centre[0] + bone.offset[12], bone.centre[1] + bone.offset[13],
                   bone.centre[2] + bone.offset[14]);
    }
    glEnd();
}

// Each point is the translation of b0 x (Bi x offset) inverse x b0.
void VEK_DrawRagdollPosePoints(const VEK_Ragdoll* r) {
    glBegin(GL_POINTS);
    if (r && r->bones && r->count > 0) {
        const VEK_Matrix b0 = BodyMatrix(r->bones[0].body);
        for (int32_t i = 0; i < r->count; i++) {
            const VEK_Matrix bo = Mul(BodyMatrix(r->bones[i].body), r->bones[i].offset);
            const VEK_Matrix p = Mul(b0, Mul(VEK_InvertRigidMatrix(&bo), b0));
            glVertex3f(p[12], p[13], p[14]);
        }
    }
    glEnd();
}
