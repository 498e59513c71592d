#include <cmath>
#include <cstdio>

#include "active_vehicle.h"
#include "fast_math.h"
#include "level_loader.h"
#include "log.h"
#include "vehicle_level.h"
#include "vehicle_physics.h"
#include "vek_physics.h"

void LoadLevelHelicopter(int32_t number, const float start[3])
{
    if (gLevelHeliLoaded && gVehicleDefCount > 0) {
        --gVehicleDefCount;
        FreeVehicleDef(&gVehicleDefs[gVehicleDefCount]);
        if (VEK_PHYSICS_WORLD)
            VEK_PHYSICS_WORLD->stepSimulation(0.1f, 1, 1.0f / 60.0f);
        gLevelHeliLoaded = 0;
    }
    // The model list may have taken every record: then there is no level
    // helicopter rather than a write past the table.
    if (gVehicleDefCount >= VEHICLE_DEF_CAPACITY) {
        LogText("no free helicopter record for the level helicopter");
        return;
    }
    VehicleDef* def = &gVehicleDefs[gVehicleDefCount];
    LoadVehicleDef(def, HelicopterFolder(number).c_str());
    def->index = gVehicleDefCount;
    ++gVehicleDefCount;
    gLevelHeliLoaded = 1;
    SpawnVehicleInstance(def, LevelHelicopterMatrix(def, start[0], start[1], start[2]));
}

VEK_Matrix LevelHelicopterMatrix(const VehicleDef* def, float x, float z, float headingDegrees)
{
    // Standing on its lowest point, a hand's breadth above the ground,
    // turned to the start heading about its own place.
    const float y = GetGroundHeight(x, z) + std::fabs(def->hullModel.boundMin[1]) + 0.25f;
    VEK_Matrix m = VEK_MakeRotationY(0.017453292f * headingDegrees);
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

void ReleaseLevelHelicopters()
{
    for (int32_t i = 0; i < gVehicleInstanceCount; i++)
        ReleaseVehiclePhysics(&gVehicleInstances[i]);
    gVehicleInstanceCount = 0;
}

bool ActiveHelicopterFocus(float* x, float* z)
{
    if (!gActiveHeli || !gActiveHeli->hullBody || !gActiveHeli->hullBody->body)
        return false;
    const btVector3& at = gActiveHeli->hullBody->body->getWorldTransform().getOrigin();
    *x = at.x();
    *z = at.z();
    return true;
}
