/*
 * Supplies tileable value noise for texture generation and turns MeshData into a two-group
 * VEK_Ms3d_model. HashUnit scrambles integer cell coordinates into a value in 0..1, and TileNoise
 * blends the four surrounding lattice values with a smoothed fade. OctaveTileNoise sums weighted
 * octaves of TileNoise. MeshData keeps flat arrays that BuildTwoGroupModel reads by vertex index.
 */
#include "procedural.h"

#include <cmath>
#include <cstring>

#include "vek_model.h"

namespace contentgen {

float HashUnit(int x, int y, uint32_t seed)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits of the mixed hash divided by 65535 span exactly 0 to 1.
    return (float)((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float SmoothFade(float t) { return t * t * (3.0f - 2.0f * t); }

float TileNoise(float x, float y, int period, uint32_t seed)
{
    const int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    const float fx = SmoothFade(x - (float)x0), fy = SmoothFade(y - (float)y0);
    auto at = [&](int i, int j) {
        // Lattice indices wrap with a non-negative modulo, so -1 with period 4 becomes 3, and the
        // noise repeats every period cells, negative coordinates included.
        return HashUnit(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    // Interpolates along x on the lower and upper rows with faded weights, then between the rows
    // along y.
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

float OctaveTileNoise(float u, float v, int cells, int octaves, uint32_t seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles cells and uses it as the period, so over u and v in 0..1 every
        // octave still tiles. With cells 4 and 3 octaves, the periods are 4, 8 and 16 with weights
        // 0.5, 0.25 and 0.125, and dividing by their total 0.875 keeps the sum in 0..1.
        sum += weight * TileNoise(u * cells, v * cells, cells, seed + 31 * o);
        total += weight;
        cells *= 2;
        weight *= 0.5f;
    }
    return sum / total;
}

uint32_t MeshData::AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    positions.insert(positions.end(), {x, y, z});
    normals.insert(normals.end(), {nx, ny, nz});
    uvs.insert(uvs.end(), {u, v});
    // This is the new vertex's index, since positions hold three floats per vertex.
    return (uint32_t)(positions.size() / 3 - 1);
}

void MeshData::AddTriangle(int group, uint32_t a, uint32_t b, uint32_t c)
{
    triangles.insert(triangles.end(), {a, b, c});
    groupOf.push_back(group);
}

void BuildTwoGroupModel(const MeshData& mesh, VEK_Ms3d_model* model, const char* group0, const char* group1,
                        uint16_t jointCount)
{
    const uint32_t vertices = (uint32_t)(mesh.positions.size() / 3);
    const uint32_t triangles = (uint32_t)(mesh.triangles.size() / 3);
    // Always two groups and two materials, plus room for jointCount joints.
    VEK_AllocateModel(model, vertices, triangles, 2, 2, jointCount);
    for (uint32_t i = 0; i < vertices; i++) std::memcpy(model->vertices[i].position, &mesh.positions[i * 3], 12);
    std::vector<uint32_t> lists[2];
    for (uint32_t t = 0; t < triangles; t++) {
        VEK_ModelTriangle& tri = model->triangles[t];
        for (int c = 0; c < 3; c++) {
            const uint32_t v = mesh.triangles[t * 3 + c];
            tri.vertexIndices[c] = v;
            std::memcpy(tri.normals[c], &mesh.normals[v * 3], 12);
            tri.s[c] = mesh.uvs[v * 2];
            tri.t[c] = mesh.uvs[v * 2 + 1];
        }
        tri.smoothingGroup = 1;
        // groupOf entries must be 0 or 1, since only two lists exist.
        lists[mesh.groupOf[t]].push_back(t);
    }
    VEK_SetGroupTriangles(model, 0, group0, lists[0].data(), (uint32_t)lists[0].size(), 0);
    VEK_SetGroupTriangles(model, 1, group1, lists[1].data(), (uint32_t)lists[1].size(), 1);
}

void SetGreyMaterial(VEK_ModelMaterial& m, float ambient, float diffuse, float specular, float shininess)
{
    for (int c = 0; c < 3; c++) {
        m.ambient[c] = ambient;
        m.diffuse[c] = diffuse;
        m.specular[c] = specular;
        m.emissive[c] = 0.0f;
    }
    // The fourth component of every light term is 1.
    m.ambient[3] = m.diffuse[3] = m.specular[3] = m.emissive[3] = 1.0f;
    m.shininess = shininess;
    m.transparency = 1.0f;
}

}  // namespace contentgen
