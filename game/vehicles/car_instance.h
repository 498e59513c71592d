#pragma once
// The head of a ground vehicle: what the explosions and the burning ground
// read and write. The ground-vehicle code extends the record.
#include <cstdint>

class VEK_PhysicObject;

struct CarInstance {
    uint8_t exploded = 0;   // set once by the explosion
    uint8_t engineOn = 0;
    float engineLevel = 0.0f;
    float cameraDistance = 0.0f;  // its definition's "#camdist"
    VEK_PhysicObject* body = nullptr;
};

// Breaks the car apart (doors, wheels); the ground-vehicle code installs it.
// Null: the car stays whole.
extern void (*gBreakCarApartSeam)(CarInstance* car, uint8_t all);
