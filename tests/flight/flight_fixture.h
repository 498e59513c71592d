#pragma once
// A small Bullet world and bodies for the flight and vehicle tests, stepped the
// way the game steps its world: two half steps per frame, forces fed before
// the first.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace flighttest {

class World {
public:
    World();
    ~World();
    btDiscreteDynamicsWorld* world() { return world_.get(); }

    // A box body of the given half extents and mass at the origin, turned by
    // the given Euler rotation (radians, about X, Y, Z applied as Bullet's
    // setEulerZYX takes them) and placed at (x, y, z). Gravity off unless asked.
    btRigidBody* AddBox(float hx, float hy, float hz, float mass, float x, float y, float z, bool gravity = false);
    // A static ground box whose top face is at height 0.
    btRigidBody* AddGround();

    // One game frame of dt seconds: two half steps.
    void StepFrame(float dt = 1.0f / 60.0f);

private:
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<btRigidBody*> bodies_;
    std::vector<btCollisionShape*> shapes_;
};

// Rotates a body in place (rotation about the axis, degrees) keeping its origin;
// both the body's and the motion state's poses are set.
void SetBodyRotation(btRigidBody* body, const btQuaternion& q);

}  // namespace flighttest
