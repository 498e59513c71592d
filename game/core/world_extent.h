#pragma once
// The world is 25000 x 25000 units from the origin. A position read from a file
// is taken only when it is finite and lies within the world and a margin
// around it; anything else (NaN, infinity, 1e30) comes from a damaged file and
// would reach grid cells, casts to int and physics bodies.
#include <cmath>
#include <cstdio>
#include <string>

constexpr float WORLD_SIZE = 25000.0f;
constexpr float WORLD_MARGIN = 5000.0f;

inline bool CoordinateInWorld(float v)
{
    return std::isfinite(v) && v >= -WORLD_MARGIN && v <= WORLD_SIZE + WORLD_MARGIN;
}

inline bool PointInWorld(float x, float y, float z)
{
    return CoordinateInWorld(x) && CoordinateInWorld(y) && CoordinateInWorld(z);
}

// A column-major world matrix: the translation (floats 12 to 14) inside the
// world and the other values finite and of a size a rotation could have
// (a generous bound: a body made from 1e30 overflows the physics).
inline bool MatrixInWorld(const float m[16])
{
    for (int i = 0; i < 16; ++i)
        if (i < 12 || i == 15)
            if (!(std::fabs(m[i]) <= 1000.0f))
                return false;
    return PointInWorld(m[12], m[13], m[14]);
}

// What is wrong with a matrix MatrixInWorld refuses, for the reader's line;
// empty when it is fine.
inline std::string WorldMatrixFault(const float m[16])
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return "has a matrix value that is not finite";
    if (!PointInWorld(m[12], m[13], m[14])) {
        char text[96];
        snprintf(text, sizeof text, "lies outside the world at (%g, %g, %g)", m[12], m[13], m[14]);
        return text;
    }
    return MatrixInWorld(m) ? std::string() : "has rotation values out of range";
}
