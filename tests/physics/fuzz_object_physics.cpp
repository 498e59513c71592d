// Fuzz entry: object physics lines of a model comment and the shape and
// material keywords, over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vek_model.h"
#include "vek_physics_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    VEK_Ms3d_model model;
    VEK_SetModelComment(&model, text.c_str());
    ObjectPhysics physics{1, 2, 3};
    ParseObjectPhysicsKey(&physics, &model);
    VEK_ParseShapeTag(text.c_str());
    VEK_ParseMaterialTag(text.c_str());
    ParseShapeType(text.c_str());
    return 0;
}
