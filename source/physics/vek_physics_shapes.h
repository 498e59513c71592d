#pragma once
// Collision shapes from models. The tag chooses the kind (see
// vek_physics_tags.h); the model supplies its bounds or its triangles. Every
// triangle mesh a builder creates is appended to childShapes, whose holder
// deletes them after the shape.
//
// A tag a builder has no shape for (the ellipse, an unknown word, 7 and 9 for
// the single-group, named-group and joint builders, 0 to 5 for the group-list
// builder) gets a box of the builder's source bounds and a log line, never a
// null shape. Null comes back only when the source has no points at all (a
// group or joint that is not there, or has no triangles or vertices).
#include "vek_physic_object.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>

struct VEK_Ms3d_model;

// Whole model: 0, 1, 2, 4, 5 from boundMin/boundMax; 6, 7, 8, 9 from every
// group not flagged "#cf". The transform is not read.
btCollisionShape* VEK_CreateCollisionShape(VEK_Ms3d_model* model, int32_t tag, const btTransform& transform,
                                           VEK_ChildShapeList& childShapes);
// Listed groups (visited in model order, each once): 6, 7, 8, 9.
btCollisionShape* VEK_CreateCollisionShapeFromGroups(VEK_Ms3d_model* model, const int32_t* groupIndices,
                                                     int32_t count, int32_t tag, const btTransform& transform,
                                                     VEK_ChildShapeList& childShapes);
// One group by index, in model coordinates: 0, 1, 2, 4, 5 from its corners'
// box; 6 and 8 from its triangles.
btCollisionShape* VEK_CreateCollisionShapeFromGroup(VEK_Ms3d_model* model, uint16_t groupIndex, int32_t tag,
                                                    VEK_ChildShapeList& childShapes);
// One group by name, centred on its box: centreOut receives (x, y, z, 1).
btCollisionShape* VEK_CreateGroupCollisionShape(VEK_Ms3d_model* model, const char* groupName, int32_t tag,
                                                float centreOut[4], VEK_ChildShapeList& childShapes);
// The rest positions of the vertices bound to a joint (main joint, or an
// extra joint weighted above the threshold), centred on their box; the mesh
// and hull shapes are scaled by 0.3.
btCollisionShape* VEK_CreateJointCollisionShape(VEK_Ms3d_model* model, const char* jointName,
                                                int8_t weightThreshold, int32_t tag, float centreOut[4],
                                                VEK_ChildShapeList& childShapes);
