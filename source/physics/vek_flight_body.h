#pragma once
// What the flight model reads of its body: the pose Bullet last wrote, as a
// GL matrix, the Euler angles in degrees, and the two velocities.
#include "vek_math.h"

class btRigidBody;

VEK_Matrix FlightBodyMatrix(btRigidBody* body);
VEK_Vec4 FlightBodyEuler(btRigidBody* body);
VEK_Vec4 FlightBodyLinearVelocity(btRigidBody* body);
VEK_Vec4 FlightBodyAngularVelocity(btRigidBody* body);
