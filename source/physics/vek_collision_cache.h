#pragma once
// Collision cache files: one built collision shape kept in Bullet's own file
// format (single precision, little-endian, this build's pointer size) and
// read back through Bullet's world importer instead of being built again.
//
// Reading is guarded: before the importer sees a byte, the file is checked
// against the layout this build of Bullet writes (its structure catalogue,
// every block and pointer inside the file, every count against the data it
// has, every mesh index against its vertices, every tree node against its
// mesh). A file that fails the check reads as no cache. Caches written with
// the other pointer size pass the same check and are converted by the
// importer.
#include <btBulletDynamicsCommon.h>
#include <cstddef>
#include <cstdint>

#include "vek_math.h"

class VEK_PhysicObject;
struct VEK_Ms3d_model;

// Writes shape alone into fileName (the whole name, nothing added). bufferSize
// 0 lets the serializer size its buffer. False for a null shape or a file that
// cannot be written; the file is replaced whole or not at all.
bool VEK_SaveCollisionCache(btCollisionShape* shape, const char* fileName, int32_t bufferSize);

// The first collision shape of the file (or the one registered under its
// name), or null. The shape and what the importer built for it (meshes, trees)
// belong to the caller: release them with VEK_FreeLoadedCollisionShape.
btCollisionShape* VEK_LoadCollisionCache(const char* fileName);

// The same, with what the shape refers to handed over as one mesh-interface
// object in *dataOut: delete it after the shape (a physic object keeps it in
// its childShapes). The returned shape and, for a compound, its direct
// children are the caller's to delete, as for a built shape.
btCollisionShape* VEK_LoadCollisionCacheWithData(const char* fileName, btStridingMeshInterface** dataOut);
btCollisionShape* VEK_LoadCollisionCacheFromMemory(const uint8_t* data, size_t size,
                                                   btStridingMeshInterface** dataOut);

// Deletes a shape returned by VEK_LoadCollisionCache (a compound's children
// with it), then the importer data it rests on. Null is ignored; a shape the
// loader did not return is left alone and false comes back.
bool VEK_FreeLoadedCollisionShape(btCollisionShape* shape);

// The guard on its own: true when the bytes are a cache this build can read
// safely. why (may be null) gets a short reason on false.
bool VEK_CheckCollisionCache(const uint8_t* data, size_t size, const char** why);

// A physic object whose shape comes from the cache file fileName, or, when
// there is no readable cache, is built from the model with shapeTag and
// written to the cache (bufferSize as for VEK_SaveCollisionCache). The record
// names the model either way. What a loaded shape rests on is kept in the
// object's childShapes and released with it.
VEK_PhysicObject* VEK_CreatePhysicObjectFromCache(btDynamicsWorld* world, VEK_Ms3d_model* model, const char* fileName,
                                                  float mass, int32_t shapeTag, VEK_Matrix matrix, int32_t bufferSize);
