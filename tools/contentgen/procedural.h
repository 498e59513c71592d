#pragma once
// Small procedural pieces several generator steps share: tileable value
// noise for textures, and triangle meshes turned into two-group models.
#include <cstdint>
#include <vector>

struct VEK_Ms3d_model;
struct VEK_ModelMaterial;

namespace contentgen {

// A lattice value in 0..1 for cell (x, y).
float HashUnit(int x, int y, uint32_t seed);
// 3t^2 - 2t^3.
float SmoothFade(float t);
// Value noise in 0..1 whose lattice repeats every `period` cells.
float TileNoise(float x, float y, int period, uint32_t seed);
// Octaves of it over (u, v) in 0..1, `cells` lattice cells across the first,
// twice as many and half as strong each next; 0..1, tileable.
float OctaveTileNoise(float u, float v, int cells, int octaves, uint32_t seed);

// Vertices with a normal and one texture coordinate each; triangles name a
// group (0 or 1) each.
struct MeshData {
    std::vector<float> positions, normals, uvs;
    std::vector<uint32_t> triangles;
    std::vector<int> groupOf;
    uint32_t AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);
    void AddTriangle(int group, uint32_t a, uint32_t b, uint32_t c);
};

// Fills an empty model with the mesh as two groups, group g drawn with
// material g (names given), and room for jointCount joints bound to no
// vertex; the caller sets the materials and joints and finishes it.
void BuildTwoGroupModel(const MeshData& mesh, VEK_Ms3d_model* model, const char* group0, const char* group1,
                        uint16_t jointCount = 0);
// Grey light terms, the shininess, and full opacity (a material at exactly
// 0 is not drawn).
void SetGreyMaterial(VEK_ModelMaterial& m, float ambient, float diffuse, float specular, float shininess);

}  // namespace contentgen
