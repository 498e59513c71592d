#pragma once
// The frame just drawn in the window's back buffer, read as pictures are
// written: RGBA, top row first (GL reads the bottom row first).
#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vektest {

inline std::vector<uint8_t> ReadBackBuffer(int w, int h)
{
    std::vector<uint8_t> pixels((size_t)w * h * 4), rows(pixels.size());
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[(size_t)(h - 1 - y) * w * 4], (size_t)w * 4, &rows[(size_t)y * w * 4]);
    return rows;
}

}  // namespace vektest
