#pragma once
// Shape and material keywords and the object physics lines of model comments.
#include <cstdint>

struct VEK_Ms3d_model;

// Shape types: the tags the shape builders take.
enum VEK_ShapeType : int32_t {
    VEK_SHAPE_NONE = -1,
    VEK_SHAPE_BOX = 0,
    VEK_SHAPE_SPHERE = 1,
    VEK_SHAPE_CAPSULE = 2,
    VEK_SHAPE_ELLIPSE = 3,
    VEK_SHAPE_CONE = 4,
    VEK_SHAPE_CYLINDER = 5,
    VEK_SHAPE_TRIANGLE = 6,
    VEK_SHAPE_CONVEX = 7,
    VEK_SHAPE_CONVEXHULL = 8,
    VEK_SHAPE_COMPOUND = 9,
};

enum {
    VEK_MATERIAL_WOOD = 0,
    VEK_MATERIAL_METAL = 1,
    VEK_MATERIAL_RUBBER = 2,
    VEK_MATERIAL_PLASTIC = 3,
    VEK_MATERIAL_GLASS = 4,
    VEK_MATERIAL_GROUND = 5,
};

// The mass a model comment's "#mass" gives a movable object when its value
// is no usable mass (nan, inf, below 0): the object stays movable.
constexpr float VEK_OBJECT_DEFAULT_MASS = 100.0f;

// The physics values of an object definition.
struct ObjectPhysics {
    float mass;
    float strength;
    int32_t collisionShape;
};

// "#C_BOX" .. "#C_COMPOUND", case-insensitive and whole; anything else
// (also null and "") gives 0, the box.
int32_t VEK_ParseShapeTag(const char* text);
// "#M_WOOD" .. "#M_GROUND"; anything else gives 0, wood.
int32_t VEK_ParseMaterialTag(const char* text);
// "BOX", "SPHERE", "CYLINDER", "TRIANGLE", "CONVEX", "CONVEXHULL",
// "COMPOUND"; anything else gives -1.
int32_t ParseShapeType(const char* text);
// Reads "#mass", "#strength" and "#collision" with their value tokens from
// the model's comment; a key with no token after it leaves its field. False
// (nothing changed) when the model has no comment. A mass of 0 (or a word)
// makes a fixed object; one that is not finite or is below 0 is refused with
// a line naming the model's file, the mass before kept when it is above 0,
// else VEK_OBJECT_DEFAULT_MASS.
bool ParseObjectPhysicsKey(ObjectPhysics* physics, const VEK_Ms3d_model* model);
