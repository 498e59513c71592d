#pragma once
// Editing the selected program actor's path in the world while the map
// editor is on: points added, moved, dragged, deleted, picked and resized at
// the ground point under the cursor. The test panel's point buttons call the
// add and delete operations too.
#include <cstdint>

// The per-frame keys, run by the program driver in developer mode while the
// editor is on.
void UpdateProgramEditorKeys();
// Inserts a point after the selected one (at the end when the selection lies
// past the points) at the pick point with the panel's defaults, selects it and
// closes the ring again. The new index, or 0 when nothing was added (no valid
// program, or 100 points).
int32_t AddProgramPoint();
// Removes the selected point (nothing without a valid point); the selection
// steps back one, to -1 after point 0.
void DeleteProgramPoint();
// The selected program's point nearest the pick point in x-z (the lower
// index on a tie); 0 without a valid program or without points.
int32_t FindNearestActorPathPoint();
// Latches back to their start (tests).
void ResetProgramEditorKeys();
