#pragma once
// Birds over the map: travellers crossing it towards random points and
// circlers wandering around targets near where they started, steered every
// unpaused frame, kept between 20 and 200 above the terrain and drawn as one
// batch of flapping two-winged quads.
#include <cstdint>
#include <vector>

struct Bird {
    float x, y, z;
    float targetX, targetZ;
    float heading;        // degrees; the bird moves along (-sin, -cos) of it
    float targetHeading;  // degrees, set when the target is re-picked
    uint8_t straight;     // 1 after a frame without turning
    float speed;          // units per frame at 60 frames per second
    float turnRate;       // degrees per frame at 60 frames per second
    int32_t retargetChance;
    float wingSize;  // half width of the quad
    uint8_t circling;
};

enum {
    BIRD_COUNT = 4000,
    TRAVELLER_COUNT = 1000,
};

struct BirdBuffers {
    uint32_t buffers[3];  // positions, texture coordinates, corners
    int32_t vertexCount;
    std::vector<float> positions, corners;  // this frame's batch, every bird
    // The birds of the batch in the view, in batch order, as last uploaded.
    std::vector<float> shownPositions, shownTexCoords, shownCorners;
};

extern Bird gBirds[BIRD_COUNT];
extern int32_t gBirdCount;  // birds placed: 0 until a level with a terrain grid
extern float gBirdWingPhase;
extern float gBirdWingDirection;  // -1 down, 1 up
extern BirdBuffers gBirdBuffers;
extern float gBirdTexCoords[BIRD_COUNT * 8];

// Places all birds over gTerrain; a grid without extent places none.
void PlaceBirds();
void UpdateBirds();
// Uploads the batch's birds in the current view and draws them.
void DrawBirds();
// The same for the birds whose quads can reach into `view`.
struct VEK_Frustum;
void DrawBirdsWithin(const VEK_Frustum& view);
// The farthest corner of a bird's quad from its centre, whatever its heading.
float BirdReach(const float corners[12]);
// Puts the batch's birds whose quads can reach into the view into the
// buffers, in batch order; the vertices uploaded.
int32_t UploadVisibleBirds(const VEK_Frustum& view);
void CreateBirdBuffers();
void DeleteBirdBuffers();
// The travellers' left half and the circlers' right half of the sprite.
void FillBirdTexCoords();
