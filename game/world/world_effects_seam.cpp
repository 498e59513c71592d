// Until the water-particle pool is on this branch: the dousing state with
// nothing to douse it, and fire particles that go nowhere.
#include <cstdint>

uint8_t gAnyCellBurning = 0;
uint8_t gDousingStarted = 0;
uint32_t gLastDouseScanMs = 0;
int32_t gFireLastSpreadMs = 0;

void SpawnTreeFireParticle(bool, float, float, float)
{
}
