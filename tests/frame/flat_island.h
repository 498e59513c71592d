/*
 * Builds a flat two-triangle square in memory, saves it to path as a MilkShape file, frees the
 * in-memory copy, then loads the file back into out with vertex buffers forced on. A failed save
 * returns false before out is touched.
 */
#pragma once
// A flat, textured square island at height 8 (or a roof at another height),
// written as a MilkShape file and loaded back with vertex buffers, for the
// frame's tests and benchmark.
#include <cstdint>
#include <string>

#include "vek_model.h"
#include "vek_model_options.h"

inline bool MakeFlatIsland(const std::string& path, float halfSize, float centreZ, VEK_Ms3d_model* out,
                           float height = 8.0f)
{
    VEK_Ms3d_model m;
    VEK_AllocateModel(&m, 4, 2, 1, 1, 0);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        float* p = m.vertices[k].position;
        // Corners span plus and minus halfSize around x = 0 and z = centreZ; halfSize 250 and
        // centreZ -600 give x from -250 to 250 and z from -850 to -350.
        p[0] = corners[k][0] * halfSize, p[1] = height, p[2] = centreZ + corners[k][1] * halfSize;
    }
    const uint32_t quads[2][3] = {{0, 2, 1}, {0, 3, 2}};
    for (int q = 0; q < 2; ++q) {
        VEK_ModelTriangle& tri = m.triangles[q];
        for (int c = 0; c < 3; ++c) {
            tri.vertexIndices[c] = quads[q][c];
            tri.normals[c][0] = 0, tri.normals[c][1] = 1, tri.normals[c][2] = 0;
            // Maps corner signs -1 and 1 to texture coordinates 0 and 1, so the texture covers the
            // square exactly once.
            tri.s[c] = corners[quads[q][c]][0] * 0.5f + 0.5f;
            tri.t[c] = corners[quads[q][c]][1] * 0.5f + 0.5f;
        }
        tri.smoothingGroup = 1;
    }
    const uint32_t list[2] = {0, 1};
    VEK_SetGroupTriangles(&m, 0, "island", list, 2, 0);
    VEK_SetMaterialName(&m, 0, "island");
    m.materials[0].transparency = 1.0f;
    VEK_SetMaterialTextureName(&m, 0, 0, "lava.png");
    VEK_FinishModel(&m);
    const bool saved = VEK_SaveMs3dFile(&m, path.c_str());
    VEK_FreeModel(&m);
    if (!saved)
        return false;
    // The global option is put back after the load whatever it returns, so later loads keep their
    // own setting.
    const uint8_t vbo = VEK_MODEL_OPTIONS.useVbo;
    VEK_MODEL_OPTIONS.useVbo = 1;
    const bool loaded = VEK_LoadModel(out, path.c_str(), 0) != 0;
    VEK_MODEL_OPTIONS.useVbo = vbo;
    return loaded;
}
