#pragma once
// The island's places, for the generators that build on them (buildings,
// vegetation, the map description): each site as x, flattened height, z,
// the harbour, the helipad's heading and the height grid the terrain model
// is made from.
#include <vector>

namespace contentgen {

struct IslandLayout {
    float town[3], helipad[3], farm[3], lighthouse[3];
    float helipadHeading;        // degrees about y from the pad out over the bay (0 faces +z)
    float harbour[4];            // the water's edge nearest the town (x, z) and the direction out to sea (x, z)
    std::vector<float> heights;  // verts x verts, index z * verts + x
    int verts;
    float spacing;
};

IslandLayout BuildIslandLayout();

// The ground's height on the terrain mesh as drawn.
float MeshHeight(const IslandLayout& isl, float x, float z);
// A point by metres inland from the harbour's shore point and along the shore.
void HarbourPoint(const IslandLayout& isl, float inland, float along, float* x, float* z);
// The skerry out in the harbour's bay, 700 m out and 200 m along the shore.
void SkerryPoint(const IslandLayout& isl, float* x, float* z);
// Where along the shore the two quays run out (the lower first).
void FindQuays(const IslandLayout& isl, float quay[2]);

}  // namespace contentgen
