/*
 * Keeps the list of foam rings that ships leave on the water. AddWaterDecal pushes one ring at a
 * matrix's translation. UpdateWaterDecalsBy grows and turns each ring by the frame factor and
 * drops those past size 4 by moving the last ring into their place. DrawWaterDecals draws every
 * ring as a foam square lying at the sampled water height.
 */
#include "water_decals.h"

#include <algorithm>
#include <cstddef>

#include "asset_lists.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "vek_utils.h"
#include "water_surface.h"

std::vector<WaterDecal> gWaterDecals;

void UpdateWaterDecalsBy(std::vector<WaterDecal>& decals, float f)
{
    for (std::size_t i = 0; i < decals.size(); ++i) {
        WaterDecal& d = decals[i];
        d.angle += d.spin * f;
        d.size += d.growth * f;
        if (d.size > 4.0f) {
            // Order is not kept: the last ring takes the removed one's slot, so removal costs the
            // same wherever the ring sits.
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
    // Scatter is within 0.1 of the matrix translation. Size starts at 1.0 to 1.5 and grows 0.01 to
    // 0.05 per frame, so at frame factor 1 a ring lasts roughly 50 to 300 frames.
    d.x = m[12] + VEK_RandomInt(-10, 10) * 0.01f;
    d.z = m[14] + VEK_RandomInt(-10, 10) * 0.01f;
    d.size = VEK_RandomInt(100, 150) * 0.01f;
    d.growth = VEK_RandomInt(10, 50) * 0.001f;
    d.angle = (float)VEK_RandomInt(0, 360);
    d.spin = VEK_RandomInt(-50, 50) * 0.01f;
    gWaterDecals.push_back(d);
}

void DrawWaterDecals()
{
    DrawOpBlendAlpha(true);
    DrawOpTexture(0, StartTextureByPath("gfx/water/foam.dds"));
    // The rings lie in the water's own surface: pulled towards the eye so
    // that the surface's depth does not hide them.
    DrawOpDepthBias(true);
    for (const WaterDecal& d : gWaterDecals) {
        const float at[3] = {d.x, std::max(GetWaterHeight(d.x, d.z), -1.9f), d.z};
        if (!DrawOpSphereVisible(at, d.size))
            continue;
        // Worked example: size 3.5 gives alpha 0.5 * (1 - 0.5) = 0.25.
        DrawOpColour(1.0f, 1.0f, 1.0f, 0.5f * (1.0f - std::max(0.0f, d.size - 3.0f)));
        VEK_Matrix m = VEK_MakeRotationY(d.angle * 0.017453292f);
        m.m[12] = at[0];
        m.m[13] = at[1];
        m.m[14] = at[2];
        DrawOpPush();
        DrawOpMultiply(m);
        DrawOpFlatQuad(0.5f * d.size);
        DrawOpPop();
    }
    DrawOpDepthBias(false);
}
