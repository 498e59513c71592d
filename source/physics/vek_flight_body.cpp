/*
 * Reads a Bullet rigid body into the engine's math types: its pose as a column-major matrix, its
 * rotation as three angles in degrees, and both velocities with w set to 1. Nothing is cached;
 * each call reads the body.
 */
#include "vek_flight_body.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace {

// Uses the motion state's interpolated drawing pose, or the body's own transform when there is
// none.
const btTransform& GraphicsTransform(btRigidBody* body)
{
    btDefaultMotionState* state = static_cast<btDefaultMotionState*>(body->getMotionState());
    return state ? state->m_graphicsWorldTrans : body->getWorldTransform();
}

}  // namespace

VEK_Matrix FlightBodyMatrix(btRigidBody* body)
{
    const btTransform& t = GraphicsTransform(body);
    const btMatrix3x3& b = t.getBasis();
    VEK_Matrix m;
    for (int c = 0; c < 3; c++) {
        // Basis entry [r][c] goes to GL slot 4c + r, so columns are stored back to back.
        for (int r = 0; r < 3; r++) m.m[4 * c + r] = b[r][c];
        m.m[4 * c + 3] = 0.0f;
    }
    m.m[12] = t.getOrigin().x();
    m.m[13] = t.getOrigin().y();
    m.m[14] = t.getOrigin().z();
    m.m[15] = 1.0f;
    return m;
}

VEK_Vec4 FlightBodyEuler(btRigidBody* body)
{
    btTransform t;
    if (body->getMotionState()) body->getMotionState()->getWorldTransform(t);
    else t = body->getWorldTransform();
    const btMatrix3x3& R = t.getBasis();
    const float k = 0.017453292f;
    return VEK_Vec4(std::atan2(R[0][2], R[2][2]) / k, std::atan2(R[1][2], R[1][1]) / k,
                    std::atan2(R[1][0], R[1][1]) / k, 0.0f);
}

VEK_Vec4 FlightBodyLinearVelocity(btRigidBody* body)
{
    const btVector3& v = body->getLinearVelocity();
    return VEK_Vec4(v.x(), v.y(), v.z(), 1.0f);
}

VEK_Vec4 FlightBodyAngularVelocity(btRigidBody* body)
{
    const btVector3& v = body->getAngularVelocity();
    return VEK_Vec4(v.x(), v.y(), v.z(), 1.0f);
}
