/*
 * Gives the flight and vehicle tests a small Bullet world that owns every body and shape it makes
 * and frees them when it goes. The constructor builds the collision configuration, dispatcher,
 * broadphase and solver, then the dynamics world over them. AddBox makes a box body that never
 * sleeps and has no gyroscopic forces. StepFrame advances one frame as two exact half steps, and
 * SetBodyRotation turns a body by writing the same pose to the body, its motion state and its
 * interpolation transform.
 */
#include "flight_fixture.h"

namespace flighttest {

// The members are built in the order they are declared, so the dispatcher sees a ready
// configuration and the world sees all four parts. Since world_ is declared last, it is also
// destroyed first.
World::World()
    : config_(new btDefaultCollisionConfiguration()),
      dispatcher_(new btCollisionDispatcher(config_.get())),
      broadphase_(new btDbvtBroadphase()),
      solver_(new btSequentialImpulseConstraintSolver()),
      world_(new btDiscreteDynamicsWorld(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get()))
{
    world_->setGravity(btVector3(0, -10, 0));
    world_->setLatencyMotionStateInterpolation(false);
}

World::~World()
{
    // Each body leaves the world before it is deleted. Its motion state is deleted here too,
    // because AddBox allocated it with new.
    for (btRigidBody* b : bodies_) {
        world_->removeRigidBody(b);
        delete b->getMotionState();
        delete b;
    }
    for (btCollisionShape* s : shapes_) delete s;
}

btRigidBody* World::AddBox(float hx, float hy, float hz, float mass, float x, float y, float z, bool gravity)
{
    btCollisionShape* shape = new btBoxShape(btVector3(hx, hy, hz));
    shapes_.push_back(shape);
    btVector3 inertia(0, 0, 0);
    // Mass 0 makes a static body, so its inertia stays zero.
    if (mass != 0.0f) shape->calculateLocalInertia(mass, inertia);
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(x, y, z));
    btRigidBody::btRigidBodyConstructionInfo info(mass, new btDefaultMotionState(t), shape, inertia);
    btRigidBody* body = new btRigidBody(info);
    // Flags 0 clears Bullet's gyroscopic force flags.
    body->setFlags(0);  // no implicit gyroscopic forces
    // The body never goes to sleep, so forces applied after a quiet spell still move it.
    body->setActivationState(DISABLE_DEACTIVATION);
    world_->addRigidBody(body);
    // Body gravity is cleared after addRigidBody, because adding a body gives it the world's
    // gravity.
    if (!gravity) body->setGravity(btVector3(0, 0, 0));
    bodies_.push_back(body);
    return body;
}

btRigidBody* World::AddGround()
{
    // A half height of 1 with its centre at y = -1 puts the top face at y = 0.
    return AddBox(200.0f, 1.0f, 200.0f, 0.0f, 0.0f, -1.0f, 0.0f, false);
}

void World::StepFrame(float dt)
{
    // With maxSubSteps 0, Bullet takes dt / 2 as one step instead of splitting it into fixed 1/60
    // s substeps.
    world_->stepSimulation(dt * 0.5f, 0, 1.0f / 60.0f);
    world_->stepSimulation(dt * 0.5f, 0, 1.0f / 60.0f);
}

void SetBodyRotation(btRigidBody* body, const btQuaternion& q)
{
    btTransform t = body->getWorldTransform();
    t.setRotation(q);
    body->setWorldTransform(t);
    // The motion state and interpolation transform are set along with the body, so all three poses
    // agree.
    body->getMotionState()->setWorldTransform(t);
    body->setInterpolationWorldTransform(t);
}

}  // namespace flighttest
