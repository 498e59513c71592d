#pragma once
// The level's trees: one list of records filed in a coarse grid over the
// terrain. Far trees are camera-facing billboards from one vertex buffer that
// is rebuilt only when the camera changes cell or turns; near trees are also
// drawn as swaying models and, close to the controlled vehicle, get static
// collision boxes. Trees in burning cells give off fire particles.
#include <cstdint>

#include "asset_lists.h"
#include "start_textures.h"
#include <vector>

struct VEK_Grid;
struct VEK_Frustum;
struct VEK_Ms3d_model;
class VEK_PhysicObject;

struct TreeInstance {
    float x;
    float y;    // ground height of the placement query minus 0.2
    float top;  // y + 3.5 x scale
    float z;
    float atlasU0;  // variant x 0.25 + 0.01
    float atlasU1;  // variant x 0.25 + 0.24
    float scale;    // 4.0 .. 8.84
    float cameraDistance;  // x/z distance from the camera, near trees only
    float heading;         // x z 10, degrees
    uint8_t alive;
    uint8_t solid;  // only solid trees become near trees or get bodies
    int32_t column;
    int32_t row;
    int32_t variant;  // 0..3: model slot 6 + variant and atlas column
    float matrix[16];  // transposed model matrix (see MakeTreeMatrix)
};

// The tree grid's block: the grid over the terrain and the tree that the
// fill callback files next.
struct TreeGridBlock {
    int32_t columns;
    int32_t rows;
    float range;  // query radius
    VEK_Grid* grid;
    TreeInstance* pending;
};

enum { TREE_BODY_LIMIT = 99 };

struct TreeBillboardBuffers {
    uint32_t positions;  // 4 floats a vertex: x, y, z, angle
    uint32_t texCoords;  // 2 floats a vertex: atlas u, signed size
};

extern std::vector<TreeInstance> gTrees;  // never grows once filed in the grid
extern TreeGridBlock gTreeGrid;
extern std::vector<TreeInstance*> gNearTrees;
extern VEK_PhysicObject* gTreeBodies[TREE_BODY_LIMIT];
extern int32_t gTreeBodyCount;
extern TreeBillboardBuffers gTreeBillboardBuffers;
extern int32_t gTreeBillboardCount;
// A sphere around each sheet of the buffers, whichever way it turns: x, y,
// z, radius, in the buffers' order.
extern std::vector<float> gTreeBillboardSpheres;
extern int32_t gTreesPerCell;     // placement attempts per terrain cell (3)
extern uint8_t gTreeNormalsOff;   // BindTreeGroup skips the normals
extern float gTreeSwayTime;       // wind clock of trees and grass

// Fills out with the transpose of translate(x, y, z) scale(s) RotY RotZ RotX
// (angles in degrees); returns out.
float* MakeTreeMatrix(float* out, float x, float y, float z, float yaw, float pitch, float roll, float scale);
void TransposeMatrixInPlace(float* m);

// Appends a tree at its foot (groundY is the placement height minus 0.2):
// scale, then variant, are drawn with rand(). The terrain data generation
// calls this for each placed tree, before the tree grid is built.
TreeInstance* AppendTree(float x, float groundY, float z, int32_t column, int32_t row);
// Empties the list (the grid must be rebuilt before the next query).
void ClearTrees();

// The billboard vertices around the camera: 16 floats of positions and 8 of
// texture coordinates per tree, in grid order. Reads gTreeGrid, gTerrain and
// the frustum; also sets the grid's range to 10 x gTreeRange.
void BuildTreeBillboards(float cameraX, float cameraZ, const VEK_Frustum* frustum, std::vector<float>* positions,
                         std::vector<float>* texCoords);
void RebuildTreeVbo();
// The spheres of the sheets in BuildTreeBillboards' output.
void BuildTreeSheetSpheres(const std::vector<float>& positions, const std::vector<float>& texCoords,
                           std::vector<float>* spheres);
// The quad indices (4 a sheet) of the sheets that can leave a pixel inside
// the frustum: a sheet wholly outside one of its planes draws nothing, nor
// does one wholly nearer the camera than cutoff (the depth program discards
// those). Spheres are tested with a margin, so float differences from the
// vertex program never drop a drawn pixel.
// With halfForest only the sheets of trees that TreeInHalfForest keeps are
// listed (the far shadow cascades: a thinner forest casts there).
void CullTreeSheets(const VEK_Frustum& frustum, const float camera[3], float cutoff, const std::vector<float>& spheres,
                    std::vector<uint32_t>* indices, bool halfForest = false);
// About every second tree, by a hash of its foot's position: the same trees
// from frame to frame, whatever order the sheets were sorted into.
bool TreeInHalfForest(float x, float z);
// The sheets' buffers as the vertex and first texture-coordinate arrays;
// the unbind also leaves no program in use.
void BindTreeBillboardArrays();
void UnbindTreeBillboardArrays();
void CreateTreeBillboardBuffers();
void DeleteTreeBillboardBuffers();

// Where tree bodies are made: the walking player's body or the controlled
// vehicle's. False when nothing is controlled (then no bodies are made).
typedef bool (*TreeBodyFocusFunc)(float* x, float* z);
// One tree update at game time now: the near list, the body cycle and the
// fire particles. focus may be null (no bodies).
void UpdateTreesAt(uint32_t nowMs, float frameFactor, float cameraX, float cameraZ, const VEK_Frustum* frustum,
                   TreeBodyFocusFunc focus);
void UpdateTrees();
// One fire particle (water-particle kind 0) a few metres around (x, z):
// larger and shorter-lived near the camera.
void SpawnTreeFireParticle(bool nearKind, float x, float y, float z);
void SortNearTrees();
// Destroys every tree body and empties the list.
void ClearTreeBodies();
// Resets the update's timers and call counter (tests, a new level).
void ResetTreeUpdateState();

void DrawTreeBillboards();
// The sheets' depth for a shadow cascade; halfForest draws only the trees
// TreeInHalfForest keeps.
void DrawTreesDepth(float sh, bool halfForest = false);
void DrawTreeModels(uint8_t depthPass, uint8_t lodPass, float shadowStrength);
void BindTreeGroup(int32_t group, int32_t slot);
void BindTreeLodGroup(int32_t group, int32_t slot);

// The four tree models: GetTreeModel and SetTreeModel (asset_lists.h).
