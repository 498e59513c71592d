#pragma once
// Object fires: a burning wreck or an event's fire at a point of the world,
// a short light and a set of flame sources, small undrawn boxes thrown out of
// the point that fall under physics and burn down. A fire ends with its last
// source.
#include <cstdint>
#include <vector>

#include "vek_math.h"

struct PointLight;
class VEK_PhysicObject;
class btRigidBody;

struct FlameSource {
    uint32_t lastDustMs;      // VEK_GetTimeMs of the last smoke puff
    uint32_t dustIntervalMs;  // until the next puff is due
    float size;               // fuel left and flame size; removed at 0
    float burnRate;           // fuel per frame
    float roll;               // fixed roll of the first sprite, degrees
    float bodySize;           // half extent of the box; scales the sprites
    VEK_PhysicObject* body;   // owned
};

struct ObjectFire {
    PointLight* light;  // the record of the last light projection; null without
    float intensity;    // 2 for an ignition, 0 without; falls 0.01 a frame to 0
    VEK_Matrix matrix;  // the fire's position is its translation
    std::vector<FlameSource> flames;
};

extern std::vector<ObjectFire*> gObjectFires;  // owns the fires

// A fire at the matrix with its burst, sparks, light and 30 flame sources.
void IgniteObject(VEK_Matrix matrix);
// A fire at the matrix with count flame sources, no light and no burst.
void AddObjectFire(VEK_Matrix matrix, float spread, float launch, int32_t count);
// Every fire once; a fire whose last source burnt out is deleted.
void UpdateObjectFires();
// A light of the frame's table for every fire whose intensity is above 0.
void ProjectFireLights();
// Every fire and flame body gone, and both fire particle lists emptied.
void RemoveAllObjectFires();

// One fire's step: light and small flames, then its sources; true when it
// has no flame source left.
bool UpdateObjectFire(ObjectFire* fire);
// Adds count sources to a fire that has none yet.
void AddFlameSources(ObjectFire* fire, int32_t count, float spread, float launch);
// Drops the source whose body is the given one; false when none is.
bool RemoveFlameSource(ObjectFire* fire, btRigidBody* body);
