// Body transforms, Euler angles, body properties and cylinder placement.
#include "vek_physics.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdlib>
#include <vector>

// Radians per degree (π/180); dividing by it converts radians to degrees.
static const float kDegree = 0.017453292f;

// Column-major GL layout: m[4c+r] holds basis row r, column c, and the origin fills m[12..14].
static void TransformToMatrix(const btTransform& t, VEK_Matrix* out) {
    const btMatrix3x3& b = t.getBasis();
    for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) out->m[4 * c + r] = b[r][c];
        out->m[4 * c + 3] = 0.0f;
    }
    out->m[12] = t.getOrigin().x();
    out->m[13] = t.getOrigin().y();
    out->m[14] = t.getOrigin().z();
    out->m[15] = 1.0f;
}

// Inverse of TransformToMatrix: setValue takes rows, so m[0], m[4], m[8] form basis row 0.
static btTransform MatrixToTransform(const VEK_Matrix& m) {
    btTransform t;
    t.getBasis().setValue(m.m[0], m.m[4], m.m[8], m.m[1], m.m[5], m.m[9], m.m[2], m.m[6], m.m[10]);
    t.setOrigin(btVector3(m.m[12], m.m[13], m.m[14]));
    return t;
}

// The cast assumes a btDefaultMotionState; its graphics transform is the one read when present.
VEK_Matrix* VEK_GetBodyTransform(VEK_Matrix* out, btRigidBody* body) {
    btDefaultMotionState* ms = (btDefaultMotionState*)body->getMotionState();
    TransformToMatrix(ms ? ms->m_graphicsWorldTrans : body->getWorldTransform(), out);
    return out;
}

// The graphics transform is set first and read back through getWorldTransform, so the body takes
// the transform the motion state derives from it.
void VEK_SetBodyTransform(btRigidBody* body, VEK_Matrix matrix) {
    btDefaultMotionState* ms = (btDefaultMotionState*)body->getMotionState();
    btTransform t = MatrixToTransform(matrix);
    if (!ms) {
        body->setWorldTransform(t);
        return;
    }
    ms->m_graphicsWorldTrans = t;
    btTransform world;
    ms->getWorldTransform(world);
    body->setWorldTransform(world);
}

// Unlike VEK_SetBodyPosition, this resets rotation to identity and keeps only the position.
void VEK_PlaceBodyAt(btRigidBody* body, const btVector3& position) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(position);
    btMotionState* ms = body->getMotionState();
    if (!ms) {
        body->setWorldTransform(t);
        return;
    }
    ms->setWorldTransform(t);
    btTransform world;
    ms->getWorldTransform(world);
    body->setWorldTransform(world);
}

// Keeps the current rotation. The motion state is not written, so the graphics transform still
// shows the old place until it is updated.
void VEK_SetBodyPosition(btRigidBody* body, const btVector3& position) {
    btTransform t = body->getWorldTransform();
    t.setOrigin(position);
    body->setCenterOfMassTransform(t);
}

// Angles in degrees taken from basis entries. For a 90° turn about Y, R[0][2] = 1 and R[2][2] = 0,
// so X = atan2(1, 0) = 90, while Y and Z come out 0.
static btVector3* BasisToEuler(btVector3* out, const btMatrix3x3& R) {
    out->setX(atan2f(R[0][2], R[2][2]) / kDegree);
    out->setY(atan2f(R[1][2], R[1][1]) / kDegree);
    out->setZ(atan2f(R[1][0], R[1][1]) / kDegree);
    return out;
}

// Reads through the motion state's getWorldTransform, not m_graphicsWorldTrans as
// VEK_GetBodyTransform does.
btVector3* VEK_GetBodyEuler(btVector3* out, btRigidBody* body) {
    btTransform t;
    if (body->getMotionState())
        body->getMotionState()->getWorldTransform(t);
    else
        t = body->getWorldTransform();
    return BasisToEuler(out, t.getBasis());
}

btVector3* VEK_MatrixToBodyEuler(btVector3* out, const VEK_Matrix* m) {
    return BasisToEuler(out, MatrixToTransform(*m).getBasis());
}

// Column c of the basis is that body axis in world space; w is zeroed because it is a direction.
static btVector3 GraphicsAxis(btRigidBody* body, int c) {
    btDefaultMotionState* ms = (btDefaultMotionState*)body->getMotionState();
    const btMatrix3x3& b = ms ? ms->m_graphicsWorldTrans.getBasis() : body->getWorldTransform().getBasis();
    btVector3 v = b.getColumn(c);
    v[3] = 0;
    return v;
}
btVector3 VEK_GetBodyAxisX(btRigidBody* body) { return GraphicsAxis(body, 0); }
btVector3 VEK_GetBodyAxisY(btRigidBody* body) { return GraphicsAxis(body, 1); }
btVector3 VEK_GetBodyAxisZ(btRigidBody* body) { return GraphicsAxis(body, 2); }

// The velocity getters return w = 1, unlike the axis getters above.
static btVector3 WithW1(btVector3 v) {
    v[3] = 1;
    return v;
}
btVector3 VEK_GetBodyLinearVelocity(btRigidBody* body) { return WithW1(body->getLinearVelocity()); }
btVector3 VEK_GetBodyAngularVelocity(btRigidBody* body) { return WithW1(body->getAngularVelocity()); }
void VEK_SetBodyLinearVelocity(btRigidBody* body, float x, float y, float z) {
    // setLinearVelocity would not wake the body either; it is the direct write.
    body->setLinearVelocity(btVector3(x, y, z));
}
void VEK_SetBodyAngularVelocity(btRigidBody* body, float x, float y, float z) {
    body->setAngularVelocity(btVector3(x, y, z));
}
btVector3 VEK_GetBodyAngularFactor(btRigidBody* body) { return WithW1(body->getAngularFactor()); }
btVector3 VEK_GetBodyGravity(btRigidBody* body) { return body->getGravity(); }
void VEK_SetBodyGravity(btRigidBody* body, const btVector3& gravity) { body->setGravity(gravity); }

// Mass 0 makes the body static with zero inertia; updateInertiaTensor refreshes the world-space
// inverse inertia from the new values.
void VEK_SetBodyMass(btRigidBody* body, float mass) {
    btVector3 inertia(0, 0, 0);
    if (mass != 0.0f) body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
}

btCollisionShape* VEK_GetBodyShape(btCollisionObject* object) { return object->getCollisionShape(); }
btBroadphaseProxy* VEK_GetBodyProxy(btCollisionObject* object) { return object->getBroadphaseHandle(); }
void* VEK_GetBodyHandle(void* pointer) { return pointer; }

// Static bodies (inverse mass 0) are left alone. The lever arm is measured from the body origin,
// so for mass 2, an impulse (0, 4, 0) at the origin adds 2 to Y velocity and no spin.
void VEK_ApplyImpulseAtPoint(btRigidBody* body, float px, float py, float pz, float ix, float iy, float iz) {
    if (body->getInvMass() == 0) return;
    btVector3 J = btVector3(ix, iy, iz) * body->getLinearFactor();
    btVector3 r = btVector3(px, py, pz) - body->getWorldTransform().getOrigin();
    body->setLinearVelocity(body->getLinearVelocity() + J * body->getInvMass());
    btVector3 dw = (body->getInvInertiaTensorWorld() * r.cross(J)) * body->getAngularFactor();
    body->setAngularVelocity(body->getAngularVelocity() + dw);
}

// gluCylinder spans 0..length along local Z. The half-length offset and the added midpoint of a
// and b centre the cylinder between them; coincident points give identity and length 0.
VEK_Matrix* VEK_MakeCylinderBetween(VEK_Matrix* out, const btVector3& a, const btVector3& b, float* length) {
    btVector3 d = b - a;
    float L = d.length();
    if (length) *length = L;
    *out = VEK_SetMatrixIdentity();
    if (L == 0.0f) return out;
    VEK_Matrix M = VEK_MakeRotationY(1.5707964f);
    M.m[12] = -L * 0.5f;
    VEK_Vec4 dir(d.x(), d.y(), d.z(), 0.0f);
    VEK_Matrix B = VEK_MakeBasisFromDirection(&dir);
    M = VEK_MultiplyMatrices(&M, &B);
    M.m[12] += (a.x() + b.x()) * 0.5f;
    M.m[13] += (a.y() + b.y()) * 0.5f;
    M.m[14] += (a.z() + b.z()) * 0.5f;
    *out = M;
    return out;
}

void VEK_DrawCylinder(GLUquadric* quadric, VEK_Matrix matrix, float length, float diameter, int32_t slices,
                      int32_t stacks) {
    glPushMatrix();
    glMultMatrixf(matrix.m);
    // The diameter is halved to give the radius for both ends.
    gluCylinder(quadric, diameter * 0.5, diameter * 0.5, length, slices, stacks);
    glPopMatrix();
}

void VEK_DrawTaperedCylinderBetween(GLUquadric* quadric, const btVector3& a, const btVector3& b,
                                    float baseDiameter, float topDiameter, int32_t slices, int32_t stacks) {
    VEK_Matrix m;
    float length = 0;
    VEK_MakeCylinderBetween(&m, a, b, &length);
    // Coincident points draw nothing.
    if (length == 0.0f) return;
    glPushMatrix();
    glMultMatrixf(m.m);
    gluCylinder(quadric, baseDiameter * 0.5, topDiameter * 0.5, length, slices, stacks);
    glPopMatrix();
}

void VEK_DrawCylinderBetween(GLUquadric* quadric, const btVector3& a, const btVector3& b, float diameter,
                             int32_t slices, int32_t stacks) {
    VEK_DrawTaperedCylinderBetween(quadric, a, b, diameter, diameter, slices, stacks);
}

// Samples resolution² directions on each of three cube faces. Along each direction and its
// opposite, a hull point is kept only when it leads the runner-up by more than tolerance.
// Resolution 2 gives u, v in {-0.5, 0.5}: 12 directions, at most 24 marks. The caller owns the new
// hull; the result is null with fewer than 4 points kept.
btConvexHullShape* VEK_SimplifyConvexHull(btConvexHullShape* hull, int32_t resolution, float tolerance) {
    const int n = hull->getNumPoints();
    if (n < 4) return nullptr;
    const btVector3* points = hull->getUnscaledPoints();
    std::vector<uint8_t> marks((size_t)n, 0);
    for (int pass = 0; pass < 3; pass++) {
        for (int i = 0; i < resolution; i++) {
            for (int j = 0; j < resolution; j++) {
                float u = 2.0f * (i + 0.5f) / resolution - 1.0f;
                float v = 2.0f * (j + 0.5f) / resolution - 1.0f;
                btVector3 dir = pass == 0 ? btVector3(1, v, u) : pass == 1 ? btVector3(v, 1, u) : btVector3(v, u, 1);
                dir.normalize();
                int maxI = -1, minI = -1;
                float max1 = -BT_LARGE_FLOAT, max2 = -BT_LARGE_FLOAT, min1 = BT_LARGE_FLOAT, min2 = BT_LARGE_FLOAT;
                for (int k = 0; k < n; k++) {
                    float d = points[k].dot(dir);
                    if (d > max1) {
                        max2 = max1;
                        max1 = d;
                        maxI = k;
                    } else if (d > max2) {
                        max2 = d;
                    }
                    if (d < min1) {
                        min2 = min1;
                        min1 = d;
                        minI = k;
                    } else if (d < min2) {
                        min2 = d;
                    }
                }
                // Two points tied at the extreme leave a gap of 0, so neither one is marked.
                if (maxI >= 0 && max1 - max2 > tolerance) marks[(size_t)maxI] = 1;
                if (minI >= 0 && min2 - min1 > tolerance) marks[(size_t)minI] = 1;
            }
        }
    }
    int kept = 0;
    for (uint8_t m : marks) kept += m;
    if (kept < 4) return nullptr;
    btConvexHullShape* out = new btConvexHullShape();
    for (int k = 0; k < n; k++)
        if (marks[(size_t)k]) out->addPoint(points[k], false);
    out->recalcLocalAabb();
    return out;
}
