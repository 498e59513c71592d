// Fuzz entry: the silhouette cache reader. The model's triangle count follows
// the input's size so that inputs of a plausible length reach the checks
// past the size test.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vek_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_silhouette_" + std::to_string(getpid()) + ".cache";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const uint32_t triangles = size > 2 ? (uint32_t)((size - 2) / 220) + 1 : 1;
    VEK_Ms3d_model model;
    VEK_AllocateModel(&model, triangles * 3, triangles, 1, 0, 0);
    for (uint32_t t = 0; t < triangles; t++)
        for (int c = 0; c < 3; c++) {
            model.triangles[t].vertexIndices[c] = t * 3 + c;
            model.vertices[t * 3 + c].position[c] = 1.0f;
        }
    if (VEK_ReadSilhouetteCache(&model, path.c_str())) {
        VEK_SetSilhouetteData(1);
        model.triangles[0].facesLight = 1;
        VEK_MakeSilhouetteBuffers(&model);  // no GL: useVbo is 0
    }
    std::remove(path.c_str());
    return 0;
}
