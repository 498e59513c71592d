#pragma once
// Putting program actors into the world: standing an actor on one of its
// points with its first goal (and, for vehicle models, its lamps), and the
// walkers, ring paths that placed buildings describe in joint comments.
#include <cstdint>

#include "vek_math.h"

struct ProgramActor;
struct VEK_Ms3d_model;

// Stands the actor on point p at height y and picks its direction and goal.
void PlaceWalkerFlares(ProgramActor* a, int32_t p, float y);
// x and z of point p, moved by a random distance up to its radius in a random
// whole-degree direction.
void ScatterAroundPoint(const ProgramActor* a, int32_t p, float* x, float* z);

// One walker for every placed building with a body whose model names one.
void LoadWalkers();
// The walker of one building model placed at matrix, in slot a (already
// initialised): false when the model describes none. Walkers that read no
// model pass their comments through the two helpers below.
bool ReadBuildingWalker(ProgramActor* a, const VEK_Ms3d_model* model, const VEK_Matrix& matrix);
// The "#walker" joint's comment: the point count N (0: no walker) and the
// model index (-1 for a random person).
int32_t ParseWalkerHeader(const char* comment, int32_t* actorIndex);
// A joint comment's "#walker_index" entries for a walker of n points, the
// joint standing at position; zeroHeight holds point 0's joint height once
// point 0 was read (haveZero).
void ParseWalkerPoints(ProgramActor* a, int32_t n, const char* comment, const float position[3], float* zeroHeight,
                       bool* haveZero);
