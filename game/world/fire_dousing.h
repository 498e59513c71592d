#pragma once
// Water from the bucket puts out burning ground, and the four item callbacks
// through which the tree grid stores and locates trees.
#include <cstdint>

struct VEK_Grid;
struct VEK_GridItem;

extern uint8_t gAnyCellBurning;    // some terrain cell burns
extern uint8_t gDousingStarted;    // set by the first timed scan while fires burn
extern uint32_t gLastDouseScanMs;  // game time of the last timed scan
extern int32_t gFireLastSpreadMs;  // game time of the last spread or dousing

// Clears the burning cells around every falling bucket drop near the ground;
// returns gAnyCellBurning after the step. Reads gGameTimeMs.
uint8_t DouseBurningCells();
uint8_t DouseBurningCellsAt(uint32_t nowMs);

void FillTreeGridItem(VEK_Grid* grid);
void ReleaseTreeGridItem(VEK_GridItem* item);
void CopyTreeGridItem(VEK_GridItem* destination, VEK_GridItem* source);
void GetTreeGridItemPosition(VEK_GridItem* item, float* x, float* z);
