// Fuzz entry: the collision cache reader, from bytes in memory. Whatever it
// accepts is handed to Bullet's importer, so a crash here is a hole in the
// guard in front of it.
#include <cstddef>
#include <cstdint>

#include "vek_collision_cache.h"

namespace {
struct CountTriangles : btTriangleCallback {
    int count = 0;
    void processTriangle(btVector3*, int, int) override { count++; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    btStridingMeshInterface* rest = nullptr;
    btCollisionShape* shape = VEK_LoadCollisionCacheFromMemory(data, size, &rest);
    if (shape) {
        // Touch what a body would: bounds and, for meshes, every triangle.
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        if (shape->isConcave()) {
            CountTriangles counter;
            static_cast<btConcaveShape*>(shape)->processAllTriangles(&counter, lo, hi);
        }
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
            for (int i = compound->getNumChildShapes() - 1; i >= 0; i--) delete compound->getChildShape(i);
        }
        delete shape;
    }
    delete rest;
    return 0;
}
