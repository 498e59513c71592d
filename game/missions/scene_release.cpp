/*
 * Shuts the scene down in a fixed order: the rope first, then the player body and ragdoll, the
 * aircraft and level bodies, and for cars, ships and other vehicles the instances before their
 * definitions. Actors, buoys, fires and building bodies follow, and the loose constraints and the
 * physics world go last, after every owner has let go.
 */
#include "scene_release.h"

#include "active_vehicle.h"
#include "actor_record.h"
#include "aircraft_def.h"
#include "car_def.h"
#include "car_instance.h"
#include "level_loader.h"
#include "object_fires.h"
#include "placed_buildings.h"
#include "player_on_foot.h"
#include "rope_chain.h"
#include "ship_def.h"
#include "ship_instance.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vek_physics.h"

void ReleaseSceneObjects()
{
    // The rope before the helicopters: its joints hold their hulls.
    ReleaseRopeModel();
    ReleasePlayerBody();
    DestroyPlayerRagdoll();
    ReleaseAircraft(&gAircraft);
    ReleaseLevelBodies();
    FreeVehicleDef(&gMenuHeliDef);
    FreeCarInstances();
    FreeCarDefs();
    FreeShipInstances();
    FreeShipDefs();
    FreeVehicleInstances();
    FreeVehicleDefs();
    // Nothing points into the freed pools any more.
    ClearControlledVehicles();
    ReleaseProgramActors();
    ClearBuoyBodies();
    RemoveAllObjectFires();
    // Only slots holding an object or a body are touched; their mass and shape tag are reset
    // before the body is released.
    for (int32_t i = 0; i < BUILDING_CAPACITY; ++i) {
        if (!gBuildingBodyInfos[i].object && !gBuildingBodies[i].body)
            continue;
        gBuildingBodyInfos[i].mass = 0.0f;
        gBuildingBodyInfos[i].shapeTag = -1;
        ReleaseBuildingBody(i);
    }
    VEK_DeleteLooseConstraints(VEK_PHYSICS_WORLD);
    VEK_DestroyPhysicsWorld();
}
