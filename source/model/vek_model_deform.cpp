// Dents, the vertex copy that undoes them, a search of material comments and
// the small vector operations they use.
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "vek_model_internal.h"
#include "vek_tokenizer.h"

// Euclidean distance over x, y and z; w is ignored.
float VEK_PointDistance(VEK_Vec4 a, VEK_Vec4 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The products are summed in long double and then narrowed to double, which reduces rounding for
// large components.
double VEK_DotProduct(float ax, float ay, float az, float bx, float by, float bz) {
    return (long double)ax * bx + (long double)ay * by + (long double)az * bz;
}

// Writes a × b into out[0..2] and returns out, so the call can be used directly as an argument.
float* VEK_CrossProduct(float* out, float ax, float ay, float az, float bx, float by, float bz) {
    out[0] = ay * bz - az * by;
    out[1] = az * bx - ax * bz;
    out[2] = ax * by - ay * bx;
    return out;
}

// Deleting the draw data leaves geometryState at 1 when triangles exist. VEK_PrepareModelDraw then
// rebuilds the arrays from the changed vertices and, unless upload is deferred, uploads them
// again.
static void RebuildDrawData(VEK_Ms3d_model* m) {
    VEK_DeleteModelDrawData(m);
    VEK_PrepareModelDraw(m);
}

// Pushes vertices within radius of centre along direction by ((radius + depth) - d) * strength.
// For radius 2, depth 0.5, strength 0.1 and d 1, the push is 0.15 times direction. direction is
// not normalised, so its length scales the push.
void VEK_DeformModel(VEK_Ms3d_model* m, VEK_Vec4 centre, VEK_Vec4 direction, float depth, float strength,
                     float radius) {
    for (uint32_t t = 0; m->triangles && t < m->triangleCount; t++) {
        for (int c = 0; c < 3; c++) {
            const uint32_t vi = m->triangles[t].vertexIndices[c];
            // The readers keep every index in range; a hand-built record may not.
            if (vi >= m->vertexCount) continue;
            float* pos = m->vertices[vi].position;
            VEK_Vec4 p(pos[0], pos[1], pos[2], 1.0f);
            const float d = VEK_PointDistance(p, centre);
            if (d < radius) {
                const float s = ((radius + depth) - d) * strength;
                p += direction * s;
                pos[0] = p.x;
                pos[1] = p.y;
                pos[2] = p.z;
            }
        }
    }
    RebuildDrawData(m);
}

// Copies positions corner by corner, so both models must share triangle order. A different
// triangle count makes the call do nothing. Normals and texture coordinates are left alone.
void VEK_CopyVertexPositions(VEK_Ms3d_model* m, VEK_Ms3d_model* source) {
    if (!source || m->triangleCount != source->triangleCount) return;
    for (uint32_t t = 0; m->triangles && source->triangles && t < m->triangleCount; t++) {
        for (int c = 0; c < 3; c++) {
            const uint32_t to = m->triangles[t].vertexIndices[c];
            const uint32_t from = source->triangles[t].vertexIndices[c];
            if (to >= m->vertexCount || from >= source->vertexCount) continue;
            std::memcpy(m->vertices[to].position, source->vertices[from].position, sizeof(float) * 3);
        }
    }
    RebuildDrawData(m);
}

// True if any group's material comment has key directly followed by value, both compared
// case-insensitively. Every group is scanned and every token list freed. A key that is the last
// token has no value and never matches.
bool VEK_HasMaterialCommentValue(VEK_Ms3d_model* m, const char* key, const char* value) {
    bool found = false;
    for (int32_t g = 0; m->groups && g < m->groupCount; g++) {
        const char* comment = VEK_GetMaterialComment(m, VEK_GetGroupMaterialIndex(m, g));
        if (!comment) continue;
        char** tokens = nullptr;
        const int32_t n = VEK_TokenizeLine(comment, &tokens);
        for (int32_t i = 0; i + 1 < n; i++) {
            if (strcasecmp(tokens[i], key) == 0 && tokens[i + 1][0] != '\0' && strcasecmp(tokens[i + 1], value) == 0)
                found = true;
        }
        for (int32_t i = 0; i < n; i++) std::free(tokens[i]);
        std::free(tokens);
    }
    return found;
}
