// Until the game clock and the water-particle pool are on this branch: the
// dousing state with nothing to douse it, fire particles that go nowhere and
// a tree update that waits for the clock.
#include <cstdint>

#include "trees.h"

uint8_t gAnyCellBurning = 0;
uint8_t gDousingStarted = 0;
uint32_t gLastDouseScanMs = 0;
int32_t gFireLastSpreadMs = 0;

void SpawnTreeFireParticle(bool, float, float, float)
{
}

void UpdateTrees()
{
}
