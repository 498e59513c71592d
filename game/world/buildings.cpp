/*
 * Defines the building placement and body tables and checks an index against the placed count and
 * capacity.
 */
#include "buildings.h"

BuildingPlacement gBuildings[BUILDING_CAPACITY] = {};
BuildingBodySlot gBuildingBodies[BUILDING_CAPACITY] = {};
int32_t gBuildingCount = 0;

bool IsBuildingIndex(int32_t index)
{
    return index >= 0 && index < gBuildingCount && index < BUILDING_CAPACITY;
}
