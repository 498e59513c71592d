#include "buoys.h"

#include "asset_lists.h"
#include "vek_physics.h"

std::vector<VEK_PhysicObject*> gBuoyBodies;

namespace {
const float kBuoyMass = 10.0f;
const int kShapeConvexHull = 8;
}  // namespace

VEK_PhysicObject* CreateBuoyBody(VEK_Matrix matrix, float verticalSpeed)
{
    if (!VEK_PHYSICS_WORLD)
        return nullptr;
    VEK_PhysicObject* buoy = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &gBuoyModel, kBuoyMass, kShapeConvexHull, matrix);
    if (!buoy->body) {
        delete buoy;
        return nullptr;
    }
    VEK_SetBodyLinearVelocity(buoy->body, 0.0f, verticalSpeed, 0.0f);
    gBuoyBodies.push_back(buoy);
    return buoy;
}
