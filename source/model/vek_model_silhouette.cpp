// Silhouette data for shadow volumes: triangle neighbours and planes, face
// records and the joining records of shared edges, with a cache file.
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "vek_model_internal.h"

using namespace vekmodel;

namespace {
// One record in the cache: three vertex indices and three normals of three floats, 12 + 36 bytes.
// Records are copied as raw bytes of this size.
const size_t kRecordBytes = 48;
const size_t kTriangleTailBytes = 28;  // neighbours i32[3] + plane f32[4]

// A group is left out of silhouettes when its material carries the no-silhouette text flag or its
// own comment flags do.
bool GroupExcluded(const VEK_ModelGroup& g) {
    return (g.material && (g.material->textFlags & VEK_MATERIAL_NO_SILHOUETTE)) ||
           (g.commentFlags & VEK_GROUP_NO_SILHOUETTE);
}

const float* Pos(const VEK_Ms3d_model* m, const VEK_ModelTriangle& t, int corner) {
    return m->vertices[t.vertexIndices[corner]].position;
}

// An exact float comparison: corners join only when their coordinates are equal. Split vertices at
// one spot still join, while any rounding difference keeps them apart.
bool Same(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void SetRecord(VEK_SilhouetteRecord& r, uint32_t a, uint32_t b, uint32_t c, const float* na, const float* nb,
               const float* nc) {
    r.vertexIndices[0] = a;
    r.vertexIndices[1] = b;
    r.vertexIndices[2] = c;
    std::memcpy(r.normals[0], na, 12);
    std::memcpy(r.normals[1], nb, 12);
    std::memcpy(r.normals[2], nc, 12);
}

// Computes the unnormalised plane of the triangle, the expanded form of (p2 - p1) x (p3 - p1) with
// d = -n . p1. This is the same orientation Facing uses for skinned corners. Example: (0,0,0),
// (1,0,0), (0,1,0) give (0, 0, 1, 0).
void ComputePlane(const VEK_Ms3d_model* m, VEK_ModelTriangle& t) {
    const float *p1 = Pos(m, t, 0), *p2 = Pos(m, t, 1), *p3 = Pos(m, t, 2);
    const float x1 = p1[0], y1 = p1[1], z1 = p1[2], x2 = p2[0], y2 = p2[1], z2 = p2[2];
    const float x3 = p3[0], y3 = p3[1], z3 = p3[2];
    t.plane[0] = y1 * (z2 - z3) + y2 * (z3 - z1) + y3 * (z1 - z2);
    t.plane[1] = z1 * (x2 - x3) + z2 * (x3 - x1) + z3 * (x1 - x2);
    t.plane[2] = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    t.plane[3] = -(x1 * (y2 * z3 - y3 * z2) + x2 * (y3 * z1 - y1 * z3) + x3 * (y1 * z2 - y2 * z1));
}
}  // namespace

// Gives the unit normal of (a - c) x (b - c), which has the same direction as the plane. A
// degenerate triangle keeps the zero vector because the division is skipped. m is not used.
void VEK_TriangleFaceNormal(const VEK_Ms3d_model* m, const float* a, const float* b, const float* c, float out[3]) {
    (void)m;
    const float u[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    const float w[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len != 0.0f)
        for (float& x : n) x /= len;
    std::memcpy(out, n, sizeof(n));
}

// Needs silhouetteData to be exactly 1, and resets every neighbour to -1 first, since matching
// only pairs edges still marked -1. There is room for 4 records per triangle: one face record each
// plus two per shared edge. With at most 3T/2 shared edges, that stays within 4T.
void VEK_BuildSilhouettes(VEK_Ms3d_model* m) {
    if (m->triangleCount == 0 || VEK_MODEL_OPTIONS.silhouetteData != 1 || !m->triangles) return;
    for (uint32_t i = 0; i < m->triangleCount; i++)
        m->triangles[i].neighbours[0] = m->triangles[i].neighbours[1] = m->triangles[i].neighbours[2] = -1;
    delete[] m->silhouettes;
    // Records are value-initialised, so the slots past silhouetteCount are zeros; the cache writer
    // stores all 4T slots.
    m->silhouettes = new VEK_SilhouetteRecord[(size_t)m->triangleCount * 4]();
    const size_t capacity = (size_t)m->triangleCount * 4;
    size_t k = 0;
    for (uint16_t g = 0; g < m->groupCount; g++) {
        const VEK_ModelGroup& group = m->groups[g];
        if (GroupExcluded(group)) continue;
        for (uint32_t a = 0; a < group.triangleCount; a++) {
            const uint32_t i0 = group.triangleIndices[a];
            VEK_ModelTriangle& t0 = m->triangles[i0];
            // Planes are computed here only for models without animation;
            // VEK_ComputeSkinnedTrianglesFacingLight writes planes itself.
            if (m->hasAnimation != 1) ComputePlane(m, t0);
            float n0[3];
            VEK_TriangleFaceNormal(m, Pos(m, t0, 0), Pos(m, t0, 1), Pos(m, t0, 2), n0);
            // Once the records are full, the rest of this group is skipped and every later group
            // stops at once too.
            if (k >= capacity) break;
            SetRecord(m->silhouettes[k++], t0.vertexIndices[0], t0.vertexIndices[1], t0.vertexIndices[2], n0, n0, n0);
            // The search starts at the current group, so a pair across groups g and g2 > g is
            // found while walking g. Pairs already joined are kept out by the -1 checks.
            for (uint16_t g2 = g; g2 < m->groupCount; g2++) {
                const VEK_ModelGroup& other = m->groups[g2];
                for (uint32_t b = 0; b < other.triangleCount; b++) {
                    const uint32_t i1 = other.triangleIndices[b];
                    if (i1 == i0) continue;
                    VEK_ModelTriangle& t1 = m->triangles[i1];
                    float n1[3];
                    bool haveN1 = false;
                    for (int e = 0; e < 3; e++) {
                        if (t0.neighbours[e] != -1) continue;
                        const float* A = Pos(m, t0, e);
                        const float* B = Pos(m, t0, (e + 1) % 3);
                        for (int f = 0; f < 3; f++) {
                            if (t1.neighbours[f] != -1) continue;
                            // Edge A to B of t0 matches an edge of t1 that runs from B to A, as it
                            // does for neighbours with the same winding. Example: t0 corners (A,
                            // B, C) with e = 0 and t1 corners (B, A, D) match at f = 0.
                            if (!Same(B, Pos(m, t1, f)) || !Same(A, Pos(m, t1, (f + 1) % 3))) continue;
                            // A triangle listed by two groups could exceed the room for records.
                            if (k + 2 > capacity) break;
                            if (!haveN1) {
                                VEK_TriangleFaceNormal(m, Pos(m, t1, 0), Pos(m, t1, 1), Pos(m, t1, 2), n1);
                                haveN1 = true;
                            }
                            // Adds two joining records along the shared edge. Each pairs the
                            // edge's corners from both triangles; those corners have equal
                            // positions, so both records have zero area in the rest pose. Every
                            // corner carries the normal of its own triangle.
                            SetRecord(m->silhouettes[k++], t0.vertexIndices[e], t1.vertexIndices[(f + 1) % 3],
                                      t1.vertexIndices[f], n0, n1, n1);
                            SetRecord(m->silhouettes[k++], t1.vertexIndices[f], t0.vertexIndices[(e + 1) % 3],
                                      t0.vertexIndices[e], n1, n0, n0);
                            // Neighbours are set on both sides, so neither triangle matches this
                            // edge again; the break moves on to t0's next edge.
                            t0.neighbours[e] = (int32_t)i1;
                            t1.neighbours[f] = (int32_t)i0;
                            break;
                        }
                    }
                }
            }
        }
    }
    m->silhouetteCount = (uint32_t)k;
}

// The cache sits next to the model, named after its base name plus _data.cache; in folder models
// this gives models/ followed by that name.
std::string VEK_SilhouetteCachePath(const char* modelPath) {
    std::string folder = PathFolder(modelPath);
    std::string name = PathBaseName(modelPath) + "_data.cache";
    // Without a folder the cache goes to the current folder, not to the root.
    return folder.empty() ? name : folder + "/" + name;
}

// File layout: a 2-byte little-endian record count, then all 4T record slots of 48 bytes, then per
// triangle 12 bytes of neighbours and 16 bytes of plane. For example, T = 10 needs 2 + 1920 + 280
// = 2202 bytes. Everything is read and checked into temporaries first, so a failing file leaves
// the model unchanged.
bool VEK_ReadSilhouetteCache(VEK_Ms3d_model* m, const char* path) {
    if (m->triangleCount == 0 || !m->triangles) return false;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    const size_t T = m->triangleCount;
    // The file carries no triangle count: its size must match this model's.
    if (bytes.size() != 2 + T * 4 * kRecordBytes + T * kTriangleTailBytes) return false;
    const uint16_t count = (uint16_t)(bytes[0] | (bytes[1] << 8));
    // The count may not exceed the slots, and each used record's vertex indices must be below
    // vertexCount.
    if (count > T * 4) return false;
    const uint8_t* p = bytes.data() + 2;
    std::vector<VEK_SilhouetteRecord> records(T * 4);
    std::memcpy(records.data(), p, T * 4 * kRecordBytes);
    for (uint32_t r = 0; r < count; r++)
        for (uint32_t idx : records[r].vertexIndices)
            if (idx >= m->vertexCount) return false;
    p += T * 4 * kRecordBytes;
    std::vector<int32_t> neighbours(T * 3);
    std::vector<float> planes(T * 4);
    for (size_t t = 0; t < T; t++, p += kTriangleTailBytes) {
        std::memcpy(&neighbours[t * 3], p, 12);
        std::memcpy(&planes[t * 4], p + 12, 16);
        // Each neighbour must be -1 or a triangle index below T.
        for (int e = 0; e < 3; e++)
            if (neighbours[t * 3 + e] < -1 || neighbours[t * 3 + e] >= (int64_t)T) return false;
    }
    delete[] m->silhouettes;
    m->silhouettes = new VEK_SilhouetteRecord[T * 4];
    std::memcpy(m->silhouettes, records.data(), T * 4 * kRecordBytes);
    m->silhouetteCount = count;
    for (size_t t = 0; t < T; t++) {
        std::memcpy(m->triangles[t].neighbours, &neighbours[t * 3], 12);
        std::memcpy(m->triangles[t].plane, &planes[t * 4], 16);
    }
    return true;
}

// Writes the layout VEK_ReadSilhouetteCache expects. Records and tails are copied as raw memory in
// this machine's byte order, while the count is written low byte first. All 4T record slots are
// written, so silhouettes must hold that many.
bool VEK_WriteSilhouetteCache(const VEK_Ms3d_model* m, const char* path) {
    if (m->silhouetteCount == 0 || !m->silhouettes) return false;
    // The file holds the count in 16 bits; a larger one cannot be cached.
    if (m->silhouetteCount > 0xFFFF) {
        std::fprintf(stderr, "silhouette cache: %u records do not fit the cache file\n", m->silhouetteCount);
        return false;
    }
    const size_t T = m->triangleCount;
    std::vector<uint8_t> out;
    out.reserve(2 + T * (4 * kRecordBytes + kTriangleTailBytes));
    out.push_back((uint8_t)(m->silhouetteCount & 0xFF));
    out.push_back((uint8_t)(m->silhouetteCount >> 8));
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(m->silhouettes);
    out.insert(out.end(), rec, rec + T * 4 * kRecordBytes);
    for (size_t t = 0; t < T; t++) {
        const uint8_t* n = reinterpret_cast<const uint8_t*>(m->triangles[t].neighbours);
        const uint8_t* pl = reinterpret_cast<const uint8_t*>(m->triangles[t].plane);
        out.insert(out.end(), n, n + 12);
        out.insert(out.end(), pl, pl + 16);
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // A failed close also fails the write, since buffered data may not have reached the file.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// Each record corner becomes its own vertex, with the record's normal and the rest position of its
// vertex, and the index list simply counts 0, 1, 2 and so on. Sizes are count * 36 bytes for 3
// corners of 3 floats, and count * 6 for 3 16-bit indices.
void VEK_MakeSilhouetteBuffers(VEK_Ms3d_model* m) {
    const size_t count = m->silhouetteCount;
    if (count == 0 || !m->silhouettes) return;
    std::vector<float> positions(count * 9), normals(count * 9);
    std::vector<uint16_t> indices(count * 3);
    for (size_t r = 0; r < count; r++) {
        for (int c = 0; c < 3; c++) {
            const size_t corner = r * 3 + c;
            indices[corner] = (uint16_t)corner;
            std::memcpy(&normals[corner * 3], m->silhouettes[r].normals[c], 12);
            std::memcpy(&positions[corner * 3], m->vertices[m->silhouettes[r].vertexIndices[c]].position, 12);
        }
    }
    // Without buffer objects nothing is uploaded and the arrays are dropped.
    if (!m->useVbo) return;
    // The edge and cap buffer names are made here as well, so Fill finds them already in place;
    // only silhouette positions and normals are uploaded now.
    glGenBuffers(1, &m->shadowEdgeBuffer);
    glGenBuffers(1, &m->shadowCapBuffer);
    glGenBuffers(1, &m->silhouettePositionBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m->silhouettePositionBuffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(count * 36), positions.data(), GL_STREAM_DRAW);
    glGenBuffers(1, &m->silhouetteNormalBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m->silhouetteNormalBuffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(count * 36), normals.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // 16-bit indices only reach 65536 corners; beyond that no index buffer is made.
    if (count * 3 <= 65536) {
        glGenBuffers(1, &m->silhouetteIndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->silhouetteIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(count * 6), indices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Does nothing when useVbo is 0. Otherwise each set name is deleted and every name is zeroed, so a
// second call deletes nothing and Fill later generates fresh buffers.
void VEK_DeleteSilhouetteBuffers(VEK_Ms3d_model* m) {
    if (!m->useVbo) return;
    GLuint* names[] = {&m->silhouetteNormalBuffer, &m->silhouettePositionBuffer, &m->silhouetteIndexBuffer,
                       &m->shadowEdgeBuffer, &m->shadowCapBuffer};
    for (GLuint* n : names) {
        if (*n) glDeleteBuffers(1, n);
        *n = 0;
    }
}

namespace {
// Corner functions for the immediate-mode drawing below: rest positions, or skinned ones that
// follow weightedSkinning.
typedef void (*CornerFunction)(const VEK_Ms3d_model*, uint32_t vertex, float out[3]);

void RestCorner(const VEK_Ms3d_model* m, uint32_t v, float out[3]) { std::memcpy(out, m->vertices[v].position, 12); }

void SkinnedCorner(const VEK_Ms3d_model* m, uint32_t v, float out[3]) {
    if (m->weightedSkinning)
        VEK_SkinVertexPositionWeighted(m, &m->vertices[v], out);
    else
        VEK_SkinVertexPosition(m, &m->vertices[v], out);
}

// With buffers, this draws what BuildVolume last stored: the edge quads and, if asked, the caps.
// Otherwise it builds the same quads each call from facesLight and the neighbours, which a facing
// pass with the current light must have set. The needed call order is: set the light, run the
// build or update, then draw.
void DrawVolume(VEK_Ms3d_model* m, bool withCaps, bool skinned) {
    if (m->triangleCount == 0 || VEK_MODEL_OPTIONS.silhouetteData != 1) return;
    if (m->useVbo && VEK_MODEL_OPTIONS.silhouetteBuffers) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, m->shadowEdgeBuffer);
        glVertexPointer(4, GL_FLOAT, 0, nullptr);
        glDrawArrays(GL_QUADS, 0, (GLsizei)m->shadowEdgeVertexCount);
        if (withCaps) {
            glBindBuffer(GL_ARRAY_BUFFER, m->shadowCapBuffer);
            glVertexPointer(4, GL_FLOAT, 0, nullptr);
            glDrawArrays(VEK_MODEL_PRIMITIVE_MODE, 0, (GLsizei)m->shadowCapVertexCount);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        return;
    }
    CornerFunction corner = skinned ? SkinnedCorner : RestCorner;
    const float* L = m->shadowLightPos;
    for (uint16_t g = 0; g < m->groupCount; g++) {
        const VEK_ModelGroup& group = m->groups[g];
        // The skinned path excludes a group only by its material flag, while the rest-pose path
        // also honours the group comment flag.
        const bool excluded = skinned ? (group.material && (group.material->textFlags & VEK_MATERIAL_NO_SILHOUETTE))
                                      : GroupExcluded(group);
        if (excluded) continue;
        glBegin(GL_QUADS);
        for (uint32_t i = 0; i < group.triangleCount; i++) {
            const VEK_ModelTriangle& t = m->triangles[group.triangleIndices[i]];
            if (!t.facesLight) continue;
            for (int e = 0; e < 3; e++) {
                const int32_t nb = t.neighbours[e];
                if (nb >= 0 && (uint32_t)nb < m->triangleCount && m->triangles[nb].facesLight == 1) continue;
                float P[3], Q[3];
                corner(m, t.vertexIndices[e], P);
                corner(m, t.vertexIndices[(e + 1) % 3], Q);
                glVertex4f(Q[0], Q[1], Q[2], 1.0f);
                glVertex4f(P[0], P[1], P[2], 1.0f);
                glVertex4f(P[0] - L[0], P[1] - L[1], P[2] - L[2], 0.0f);
                glVertex4f(Q[0] - L[0], Q[1] - L[1], Q[2] - L[2], 0.0f);
                // The triangle counter rises by one for each edge quad and by the group's triangle
                // count for each cap pass.
                VEK_MODEL_TRIANGLE_COUNTER++;
            }
        }
        glEnd();
        if (!withCaps) continue;
        // Skinned caps are drawn as plain triangles; rest-pose caps use the model's primitive
        // mode.
        glBegin(skinned ? GL_TRIANGLES : VEK_MODEL_PRIMITIVE_MODE);
        for (uint32_t i = 0; i < group.triangleCount; i++) {
            const VEK_ModelTriangle& t = m->triangles[group.triangleIndices[i]];
            for (int c = 0; c < 3; c++) {
                float p[3];
                corner(m, t.vertexIndices[c], p);
                if (t.facesLight)
                    glVertex4f(p[0], p[1], p[2], 1.0f);
                else
                    glVertex4f(p[0] - L[0], p[1] - L[1], p[2] - L[2], 0.0f);
            }
        }
        glEnd();
        VEK_MODEL_TRIANGLE_COUNTER += group.triangleCount;
    }
}
}  // namespace

void VEK_DrawShadowVolume(VEK_Ms3d_model* m, bool withCaps) { DrawVolume(m, withCaps, false); }
void VEK_DrawShadowVolumeSkinned(VEK_Ms3d_model* m, bool withCaps) { DrawVolume(m, withCaps, true); }
