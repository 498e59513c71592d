#include "water_decals.h"

#include <cstddef>

#include "day_lighting.h"
#include "vek_utils.h"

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

void AddWaterDecal(VEK_Matrix m)
{
    WaterDecal d;
    d.x = m[12] + VEK_RandomInt(-10, 10) * 0.01f;
    d.z = m[14] + VEK_RandomInt(-10, 10) * 0.01f;
    d.size = VEK_RandomInt(100, 150) * 0.01f;
    d.growth = VEK_RandomInt(10, 50) * 0.001f;
    d.angle = (float)VEK_RandomInt(0, 360);
    d.spin = VEK_RandomInt(-50, 50) * 0.01f;
    gWaterDecals.push_back(d);
}
