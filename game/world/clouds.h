#pragma once
// Cloud puffs: placed once per level build in groups far beyond the map,
// culled to a wide circle ahead of the camera five times a second, drifted
// with the wind and packed into three vertex streams every frame.
#include <cstdint>
#include <cstddef>
#include <vector>

struct CloudPuff {
    float centreX;  // group centre, world units; drifts with the wind
    float height;   // y of the group
    float centreZ;
    float offsetX, offsetY, offsetZ;  // the puff from its centre
    float size;
    float atlasU0, atlasU1;  // column of "gfx/clouds.png"
    float facingAngle;       // from the last buffer build
    float elevationAngle;
    float cameraDistance;  // 3D, from the last cull
};

enum {
    CLOUD_PUFF_COUNT = 3600,
    CLOUD_GROUP_COUNT = 300,
    PUFFS_PER_GROUP = 12,
};

struct VisiblePuffList {
    int32_t indices[CLOUD_PUFF_COUNT];
    int32_t count;
};

// Vertex buffers of a puff system: three streams and the vertex count; the
// arrays are this frame's streams as uploaded.
struct PuffBuffers {
    uint32_t buffers[3];
    int32_t vertexCount;
    std::vector<float> a, b, c;
};

// The clouds program fades out a puff whose middle sits at 200 m or lower
// (it stood as a grey curtain on the coast): such a puff draws nothing, and
// the buffers leave it out rather than shade its quad for nothing.
const float kCloudLowestShowingBase = 200.0f;
bool CloudPuffShows(const CloudPuff& c);

extern CloudPuff gClouds[CLOUD_PUFF_COUNT];
extern float gCloudCount;  // active puffs, rewritten by every cull
extern VisiblePuffList gVisibleClouds;
extern PuffBuffers gCloudBuffers;

// The point 'distance' ahead of the camera in x/z (heading in degrees, 0
// looking along -z).
void PointAheadOfCamera(float distance, float* x, float* z);

void PlaceClouds();
void CullAndSortClouds();
void SortVisibleClouds();
void BuildCloudBuffers();
void DrawClouds(uint8_t raysPass);
// Generates the three cloud and the two rain buffers (and the rain's fixed
// texture coordinates) at start-up; deletes all five at shutdown.
void CreateCloudRainBuffers();
void DeleteCloudRainBuffers();

// Shared with the fog, rain, birds and leaves. UploadStream re-specifies one
// buffer (first without data, then the data, dynamic draw);
// DrawPuffStreams binds three streams as vertex (sizeA floats), texture
// coordinate (4) and colour (sizeC) arrays and draws them as quads;
// BindSoftParticleTextures puts the scene depth on unit 1 and the texture on
// unit 0.
void UploadStream(uint32_t buffer, const float* data, size_t floats);
void DrawPuffStreams(const PuffBuffers& b, int sizeA, int sizeC);
void BindSoftParticleTextures(uint32_t texture);
