#pragma once
// Voronoi shattering: an oriented box split into one convex shard per site
// (the site's Voronoi cell clipped to the box), each added to the world as a
// free rigid body with a hull shape and a mass from its volume.
//
// Shards are recorded as physic objects: VEK_ReleaseShatterShards takes them
// out of their world and deletes bodies, motion states and shapes. A world
// torn down first leaves them empty, and releasing them afterwards is safe.
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <set>

// The site whose cell is being built; the point sort compares distances to it.
extern btVector3 VEK_VORONOI_POINT;

// True when a is strictly nearer to VEK_VORONOI_POINT than b (false for equal
// distances and NaN).
bool VEK_IsNearerToVoronoiPoint(const btVector3& a, const btVector3& b);

// Planes are (unit normal, offset in w); p is inside when n.p + w <= 1e-6.
// Every point where three planes meet and that lies inside all of them, and
// the indices of the planes that made one.
void VEK_GetVerticesInsidePlanes(const btAlignedObjectArray<btVector3>& planes,
                                 btAlignedObjectArray<btVector3>& vertices, std::set<int>& planeIndices);

// In-place quicksort of points[low..high] by distance to VEK_VORONOI_POINT,
// nearest first.
void VEK_SortPointsByDistance(btAlignedObjectArray<btVector3>& points, int low, int high);

// Sites in world space, distinct. The box spans boxMin..boxMax in its own
// frame, turned by boxRotation and moved by boxTranslation. Returns the number
// of shards added.
int32_t VEK_VoronoiShatter(btDynamicsWorld* world, const btAlignedObjectArray<btVector3>& points,
                           const btVector3& boxMin, const btVector3& boxMax, const btQuaternion& boxRotation,
                           const btVector3& boxTranslation, float density);

// The shards made so far and not yet released (in order of making).
int32_t VEK_GetShatterShardCount();
btRigidBody* VEK_GetShatterShard(int32_t index);

// Deletes every recorded shard of world (all for null): body out of the world,
// then body, motion state and shape. Returns how many went.
int32_t VEK_ReleaseShatterShards(btDynamicsWorld* world);
