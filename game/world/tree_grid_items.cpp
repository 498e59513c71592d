// The tree grid's item callbacks: an item's payload is a tree pointer.
#include "fire_dousing.h"
#include "trees.h"
#include "vek_grid.h"

void FillTreeGridItem(VEK_Grid* grid)
{
    // Writes the pending tree into the slot at count without advancing count; nothing is written
    // once count reaches capacity - 1.
    if (!grid || !grid->items)
        return;
    if (grid->count < grid->capacity - 1)
        grid->items[grid->count].payload = gTreeGrid.pending;
}

void ReleaseTreeGridItem(VEK_GridItem*)
{
}

void CopyTreeGridItem(VEK_GridItem* destination, VEK_GridItem* source)
{
    destination->payload = source->payload;
}

void GetTreeGridItemPosition(VEK_GridItem* item, float* x, float* z)
{
    const TreeInstance* tree = (const TreeInstance*)item->payload;
    // A null payload leaves *x and *z as the caller set them.
    if (!tree)
        return;
    *x = tree->x;
    *z = tree->z;
}
