// The save-state reader on arbitrary bytes, in a small world with movable
// objects, a terrain grid and a running mission: counts and cell indices
// never reach outside what the world has.
#include "save_states.h"

#include "buildings.h"
#include "day_lighting.h"
#include "fire_dousing.h"
#include "mission_block.h"
#include "placed_buildings.h"
#include "terrain_grid.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

enum { kColumns = 6, kRows = 5, kObjects = 3 };

static bool MakeWorld()
{
    if (!gTerrain.Create(60, 50, kColumns, kRows) || !CreatePhysicsWorld() || !AllocateMissionParts(1))
        return false;
    gMission.currentPart = 0;
    gBuildingCount = kObjects;
    for (int32_t i = 0; i < kObjects; ++i) {
        VEK_Matrix m = VEK_SetMatrixIdentity();
        m.m[12] = 5.0f * (float)i;
        gBuildingBodyInfos[i].mass = i == 1 ? 0.0f : 2.0f;
        gBuildingBodyInfos[i].object =
            new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 1)), gBuildingBodyInfos[i].mass, m);
        gBuildingBodies[i].body = gBuildingBodyInfos[i].object->body;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool world = MakeWorld();
    if (!world)
        abort();
    gMission.active = (size & 1) ? 1 : 0;
    ApplySaveState(data, size);
    const MissionPart* part = CurrentMissionPart();
    if (!part || part->targetCount < 0 || part->targetCount > MISSION_TARGET_CAPACITY)
        abort();
    // Nothing the bytes say may put a NaN or inf into the world or the clock.
    if (!std::isfinite(gStartPoint[0]) || !std::isfinite(gStartPoint[1]))
        abort();
    for (int32_t i = 0; i < kObjects; ++i) {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, gBuildingBodies[i].body);
        for (float v : m.m)
            if (!std::isfinite(v))
                abort();
    }
    for (int32_t c = kColumns - 2; c < kColumns; ++c)
        for (int32_t r = 0; r < kRows; ++r)
            if (gTerrain.cells[c][r].burning)
                abort();
    return 0;
}
