#pragma once
// Placement files: the helicopters (other than the player's), ground
// vehicles and ships that stand in the world, each by its definition's index
// and its body's world matrix. Binary, little-endian, three sections
// (helicopters, ground vehicles, ships), each a count and 68-byte entries.
#include <cstddef>
#include <cstdint>

#include "vek_math.h"

enum { PLACEMENT_ENTRY_BYTES = 68 };

// The ground vehicles as the placement files see them. Filled by the
// ground-vehicle code; null members mean "no ground vehicles": nothing is
// written and file entries are skipped.
struct PlacementCarSeams {
    int32_t (*count)();                                         // live ground vehicles
    bool (*entry)(int32_t slot, int32_t* kind, VEK_Matrix* matrix);  // definition index, chassis matrix
    bool (*kindUsable)(int32_t kind);  // a loaded definition with its wheeled vehicle
    void (*releaseAll)();             // every ground vehicle released, count 0
    void (*create)(int32_t kind, VEK_Matrix matrix);
};
extern PlacementCarSeams gPlacementCarSeams;

// Writes the file through a temporary file; false when it cannot be written
// (then the old file stays).
bool SaveVehiclePlacement(const char* path);
// Reads the file and re-creates the vehicles of every section whose count is
// 1 or more; false (nothing changed) when the file does not open.
bool LoadVehiclePlacement(const char* path);
// The reader over bytes in memory; the file reader and the fuzz driver share it.
void LoadVehiclePlacementData(const uint8_t* data, size_t size);
