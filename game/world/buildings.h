#pragma once
// The placed buildings and their physics slots, as far as the world effects
// read them. The building code fills them from "data/bdgs.ini".
#include <cstdint>

class btRigidBody;

enum { BUILDING_CAPACITY = 5000 };

struct BuildingPlacement {
    int32_t modelIndex;
    float matrix[16];
};

struct BuildingBodySlot {
    btRigidBody* body;
};

extern BuildingPlacement gBuildings[BUILDING_CAPACITY];
extern BuildingBodySlot gBuildingBodies[BUILDING_CAPACITY];
extern int32_t gBuildingCount;

// True for 0 .. gBuildingCount - 1.
bool IsBuildingIndex(int32_t index);
