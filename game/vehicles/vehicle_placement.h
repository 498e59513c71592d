#pragma once
// Placement files: the helicopters (other than the player's), ground
// vehicles and ships that stand in the world, each by its definition's index
// and its body's world matrix. Binary, little-endian, three sections
// (helicopters, ground vehicles, ships), each a count and 68-byte entries.
#include <cstddef>
#include <cstdint>

#include "vek_math.h"

enum { PLACEMENT_ENTRY_BYTES = 68 };

// Writes the file through a temporary file; false when it cannot be written
// (then the old file stays).
bool SaveVehiclePlacement(const char* path);
// Reads the file and re-creates the vehicles of every section whose count is
// 1 or more; false (nothing changed) when the file does not open.
bool LoadVehiclePlacement(const char* path);
// The reader over bytes in memory; the file reader and the fuzz driver share
// it. path names the file in the log lines. An entry whose matrix is not
// finite or stands outside the world is skipped with a line; counts that
// cannot belong to the file refuse it whole, before anything changes.
void LoadVehiclePlacementData(const uint8_t* data, size_t size, const char* path = nullptr);
