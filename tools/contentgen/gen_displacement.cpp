// "gfx/disp.png": the height map that the building program and the
// displacement hooks push surfaces out by. Tileable rough stone courses:
// rows of blocks with mortar joints, each block's face broken by noise.
#include "contentgen.h"
#include "image_writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const int kSize = 256;

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Value noise that repeats every `period` cells.
float Noise(float x, float y, int period, uint32_t seed)
{
    // Neighbouring lattice indices wrap modulo period, and negatives wrap too: i = -1 with period
    // 8 gives ((-1 % 8) + 8) % 8 = 7, so the noise repeats every period cells.
    const int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    const float fx = x - x0, fy = y - y0;
    auto v = [&](int i, int j) {
        return (Hash((uint32_t)(((i % period) + period) % period), (uint32_t)(((j % period) + period) % period), seed) &
                0xffff) / 65535.0f;
    };
    // Smoothstep weights give zero slope at the cell corners, so the blending shows no creases
    // along the lattice.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
    const float b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

bool WriteDisplacementMap(contentgen::Output& out)
{
    std::vector<uint8_t> rgba((size_t)kSize * kSize * 4);
    const int rows = 8, blocksPerRow = 4;
    // These are 32-pixel rows of 64-pixel blocks, and both divide 256 exactly, so the courses
    // tile.
    const float rowHeight = (float)kSize / rows, blockWidth = (float)kSize / blocksPerRow;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int row = (int)(y / rowHeight);
            // Odd rows shift by half a block, 32 pixels, so the joints are staggered; fmod wraps
            // the shifted x back into a block.
            const float shift = (row % 2) ? blockWidth * 0.5f : 0.0f;
            const float bx = std::fmod(x + shift, blockWidth), by = std::fmod((float)y, rowHeight);
            // This is the distance in pixels to the nearest joint, so joint rises from 0 to 1 over
            // the first 4 pixels.
            const float edge = std::fmin(std::fmin(bx, blockWidth - bx), std::fmin(by, rowHeight - by));
            const float joint = std::fmin(edge / 4.0f, 1.0f);  // the mortar lies deep, the faces bulge
            float rough = 0.0f, amp = 0.5f;
            for (int o = 0; o < 4; ++o) {
                // The periods 8, 16, 32 and 64 all divide kSize, so every octave tiles; the
                // amplitudes sum to at most 0.9375.
                const int period = 8 << o;
                rough += Noise(x * period / (float)kSize, y * period / (float)kSize, period, 17u + o) * amp;
                amp *= 0.5f;
            }
            const float h = joint * (0.55f + 0.45f * rough);
            const uint8_t g = (uint8_t)std::lround(std::fmin(std::fmax(h, 0.0f), 1.0f) * 255.0f);
            uint8_t* p = &rgba[((size_t)y * kSize + x) * 4];
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    return contentgen::WritePng(out, "gfx/disp.png", rgba.data(), kSize, kSize, false);
}

}  // namespace

static contentgen::Step sDisplacement("displacement", 40, WriteDisplacementMap);
