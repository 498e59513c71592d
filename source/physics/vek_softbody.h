#pragma once
// The soft-body drawable: a Bullet soft body (cloth or rope) paired with a
// model whose first group gives the material, drawn from three GL buffers or
// in immediate mode, plus the few soft-body operations the engine wraps.
//
// Every face yields its corners in the order 2, 1, 0 (the reverse of Bullet's
// node order), like every other producer of per-corner data.
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <cstdint>
#include <vector>

#include "vek_math.h"

struct VEK_Ms3d_model;

// Texture coordinates of one face's corners, in Bullet's node order 0, 1, 2,
// with the node indices they were given for (so that faces Bullet changes
// are noticed).
struct VEK_SoftBodyFaceCoords {
    int32_t nodes[3];
    float uv[3][2];
};

struct VEK_SoftBodyDrawable {
    btSoftBody* softBody = nullptr;  // owned, with its user record
    VEK_Ms3d_model* model = nullptr;  // group 0 gives the material; not owned
    btSoftRigidDynamicsWorld* world = nullptr;
    float radius = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // translation: bounds centre
    uint8_t buffersCreated = 0;
    uint32_t normalBuffer = 0;
    uint32_t positionBuffer = 0;
    uint32_t texCoordBuffer = 0;
    // Vertices the buffers were made for: a cut adds faces after they are made.
    uint32_t bufferVertexCount = 0;
    // One entry per Bullet face, in face order: Bullet's face record has no
    // room for texture coordinates.
    std::vector<VEK_SoftBodyFaceCoords> faceCoords;

    VEK_SoftBodyDrawable() = default;
    ~VEK_SoftBodyDrawable();  // VEK_DestroySoftBodyDrawable
    VEK_SoftBodyDrawable(const VEK_SoftBodyDrawable&) = delete;
    VEK_SoftBodyDrawable& operator=(const VEK_SoftBodyDrawable&) = delete;
};

// ---- From a model (constructor and destructor) ---------------------------------
// One node per vertex, one link per triangle edge, one face per triangle with
// the triangle's texture coordinates; added to world with group 1, mask all.
// A model without triangles or vertices leaves the record without a soft body.
void VEK_CreateSoftBodyDrawable(VEK_SoftBodyDrawable* drawable, btSoftRigidDynamicsWorld* world,
                                btSoftBodyWorldInfo* worldInfo, VEK_Ms3d_model* model, float mass,
                                VEK_Matrix placement, bool randomize, btVector3 scale);
// Takes the soft body out of its world and deletes it with its user record,
// then the buffers. Safe to call again.
void VEK_DestroySoftBodyDrawable(VEK_SoftBodyDrawable* drawable);

// ---- Drawing ---------------------------------------------------------------------
void VEK_CreateSoftBodyBuffers(VEK_SoftBodyDrawable* drawable, bool enable);
// Buffers that no longer fit the faces (after a cut) are made anew, here and
// in the draw, so that no draw reads past them.
void VEK_UpdateSoftBodyBuffers(VEK_SoftBodyDrawable* drawable);
void VEK_ReleaseSoftBodyBuffers(VEK_SoftBodyDrawable* drawable);
void VEK_DrawSoftBody(VEK_SoftBodyDrawable* drawable);
void VEK_DrawSoftBodyWireframe(VEK_SoftBodyDrawable* drawable);

// ---- Operations ------------------------------------------------------------------
// Radius: the larger of the X and Z half extents; matrix translation: centre.
void VEK_UpdateSoftBodyBounds(VEK_SoftBodyDrawable* drawable);
void VEK_ScaleSoftBody(VEK_SoftBodyDrawable* drawable, float x, float y, float z);
// Removes every anchor of the soft body to body.
void VEK_DetachSoftBody(VEK_SoftBodyDrawable* drawable, btRigidBody* body);
btSoftBody* VEK_GetDrawableSoftBody(const VEK_SoftBodyDrawable* drawable);
VEK_Ms3d_model* VEK_GetDrawableModel(const VEK_SoftBodyDrawable* drawable);
float VEK_GetDrawableRadius(const VEK_SoftBodyDrawable* drawable);
VEK_Matrix VEK_GetDrawableMatrix(const VEK_SoftBodyDrawable* drawable);

// ---- Faces that Bullet adds or changes ------------------------------------------
// Bullet's refine (with cutting) on softBody; when it belongs to a drawable
// (user record of kind 1), faces the cut adds or changes get texture
// coordinates from the face they came from. A cut switches the body's
// soft-soft vertex-face collision off (stepping hangs in Bullet otherwise).
void VEK_RefineSoftBody(btSoftBody* softBody, btSoftBody::ImplicitFn* function, btScalar accuracy, bool cut);
// Brings drawable->faceCoords in line with the soft body's faces: a face whose
// nodes changed takes its coordinates from the old face it lies in. The draw
// operations call it; after a change made outside VEK_RefineSoftBody, the
// nodes may have moved since, so coordinates are then approximate.
void VEK_SyncSoftBodyFaceCoords(VEK_SoftBodyDrawable* drawable);
// The drawable a soft body belongs to (through its user record), or null.
VEK_SoftBodyDrawable* VEK_GetSoftBodyDrawable(const btSoftBody* softBody);

// The implicit function the picker cuts with: squared distance from the
// centre minus the squared radius.
struct VEK_ImplicitSphere : btSoftBody::ImplicitFn {
    btVector3 centre;
    btScalar squaredRadius;
    VEK_ImplicitSphere(const btVector3& c, btScalar r2) : centre(c), squaredRadius(r2) {}
    btScalar Eval(const btVector3& x) override { return (x - centre).length2() - squaredRadius; }
};
