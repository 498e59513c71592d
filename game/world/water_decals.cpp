#include "water_decals.h"

#include <cstddef>

#include "day_lighting.h"

std::vector<WaterDecal> gWaterDecals;

void UpdateWaterDecalsBy(std::vector<WaterDecal>& decals, float f)
{
    for (std::size_t i = 0; i < decals.size(); ++i) {
        WaterDecal& d = decals[i];
        d.angle += d.spin * f;
        d.size += d.growth * f;
        if (d.size > 4.0f) {
            d = decals.back();
            decals.pop_back();
        }
    }
}

void UpdateWaterDecals()
{
    UpdateWaterDecalsBy(gWaterDecals, gFrameFactor);
}

void ClearWaterDecals()
{
    gWaterDecals.clear();
}
