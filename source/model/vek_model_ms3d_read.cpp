// MilkShape 3D reader (version 4) with the optional trailing blocks.
//
// The file is read whole and parsed from memory. Every count, length and
// index is checked against the bytes that remain and the arrays it names: a
// damaged standard block fails the load (the record stays initialised), a
// damaged trailing block ends the reading of trailing blocks.
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vek_model_internal.h"

using namespace vekmodel;

namespace {

// Reads little-endian values from a byte buffer, whatever the host order. pos never passes size,
// because every read checks has() first and moves pos only on success.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos;

    size_t remaining() const { return size - pos; }
    // Written as n <= size - pos so that a huge n cannot wrap pos + n around.
    bool has(size_t n) const { return n <= size - pos; }
    bool bytes(void* out, size_t n) {
        if (!has(n)) return false;
        std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    bool u8(uint8_t& v) { return bytes(&v, 1); }
    bool i8(int8_t& v) { return bytes(&v, 1); }
    bool u16(uint16_t& v) {
        uint8_t b[2];
        if (!bytes(b, 2)) return false;
        // Low byte first: bytes 0x34 0x12 give 0x1234.
        v = (uint16_t)(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(uint32_t& v) {
        uint8_t b[4];
        if (!bytes(b, 4)) return false;
        v = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f32(float& v) {
        uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f32s(float* v, int n) {
        for (int i = 0; i < n; i++)
            if (!f32(v[i])) return false;
        return true;
    }
    // A fixed-width name field; the copy always ends in a NUL.
    bool name(char** out, size_t width, size_t minSize) {
        // pos moves by the whole field width even when the name ends early at a NUL.
        if (!has(width)) return false;
        const char* p = reinterpret_cast<const char*>(data + pos);
        size_t len = strnlen(p, width);
        *out = CopyString(p, len, minSize);
        pos += width;
        return true;
    }
};

// Reports to stderr; a load from memory without a path shows as "(memory)".
void Fail(const char* path, const char* what) {
    std::fprintf(stderr, "ms3d: %s: %s\n", path ? path : "(memory)", what);
}

// Each vertex takes 15 bytes: flags 1, position 12, bone 1 and reference count 1. Checking them
// all up front lets the loop ignore the read results. A count of 0 leaves vertices null.
bool ReadVertices(Reader& r, VEK_Ms3d_model* m) {
    uint16_t count = 0;
    if (!r.u16(count) || !r.has((size_t)count * 15)) return false;
    m->vertices = count ? new VEK_ModelVertex[count]() : nullptr;
    m->vertexCount = count;
    for (uint16_t i = 0; i < count; i++) {
        VEK_ModelVertex& v = m->vertices[i];
        r.u8(v.flags);
        r.f32s(v.position, 3);
        r.i8(v.boneIndex);
        r.u8(v.referenceCount);
        // No extra bones until the vertex extras block fills them.
        v.extraBones[0] = v.extraBones[1] = v.extraBones[2] = -1;
    }
    return true;
}

// Each triangle takes 70 bytes: flags 2, indices 6, normals 36, s and t 12 each, smoothing group
// and group 1 each. Vertices must already be read, since each index is checked against
// vertexCount.
bool ReadTriangles(Reader& r, VEK_Ms3d_model* m) {
    uint16_t count = 0;
    if (!r.u16(count) || !r.has((size_t)count * 70)) return false;
    m->triangles = count ? new VEK_ModelTriangle[count]() : nullptr;
    m->triangleCount = count;
    for (uint16_t i = 0; i < count; i++) {
        VEK_ModelTriangle& t = m->triangles[i];
        r.u16(t.flags);
        for (int c = 0; c < 3; c++) {
            uint16_t index = 0;
            r.u16(index);
            // The array already belongs to the record, so the caller's VEK_FreeModel releases it
            // on this failure.
            if (index >= m->vertexCount) return false;
            t.vertexIndices[c] = index;
        }
        r.f32s(&t.normals[0][0], 9);
        r.f32s(t.s, 3);
        r.f32s(t.t, 3);
        r.u8(t.smoothingGroup);
        r.u8(t.groupIndex);
        t.neighbours[0] = t.neighbours[1] = t.neighbours[2] = -1;
    }
    return true;
}

// Groups vary in size. The whole count is first checked against the 36-byte minimum (flags 1, name
// 32, triangle count 2, material 1), then each group again once its triangle count is known.
bool ReadGroups(Reader& r, VEK_Ms3d_model* m) {
    uint16_t count = 0;
    if (!r.u16(count)) return false;
    // The smallest group takes 36 bytes.
    if (!r.has((size_t)count * 36)) return false;
    m->groups = count ? new VEK_ModelGroup[count] : nullptr;
    // Every group is initialised before groupCount is set, so a failure part way frees only
    // initialised records.
    for (uint16_t i = 0; i < count; i++) InitGroup(m, &m->groups[i]);
    m->groupCount = count;
    for (uint16_t i = 0; i < count; i++) {
        VEK_ModelGroup& g = m->groups[i];
        uint16_t n = 0;
        // n * 2 + 1 covers the triangle indices and the material byte after them.
        if (!r.u8(g.flags) || !r.name(&g.name, 32, 33) || !r.u16(n) || !r.has((size_t)n * 2 + 1)) return false;
        if (n) {
            g.triangleIndices = new uint32_t[n];
            g.triangleCount = n;
            for (uint16_t k = 0; k < n; k++) {
                uint16_t t = 0;
                r.u16(t);
                if (t >= m->triangleCount) return false;
                g.triangleIndices[k] = t;
            }
        }
        int8_t material = -1;
        r.i8(material);
        // -1 means no material; ReadMaterials makes the link to the material.
        g.materialIndex = material;
    }
    return true;
}

bool ReadMaterials(Reader& r, VEK_Ms3d_model* m) {
    uint16_t count = 0;
    // Each material takes 361 bytes: name 32, four colours 64, shininess and transparency 8, mode
    // 1, and two 128-byte texture names 256.
    if (!r.u16(count) || !r.has((size_t)count * 361)) return false;
    m->materials = count ? new VEK_ModelMaterial[count] : nullptr;
    for (uint16_t i = 0; i < count; i++) InitMaterial(&m->materials[i]);
    m->materialCount = count;
    for (uint16_t i = 0; i < count; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        r.name(&mat.name, 32, 33);
        r.f32s(mat.ambient, 4);
        r.f32s(mat.diffuse, 4);
        r.f32s(mat.specular, 4);
        r.f32s(mat.emissive, 4);
        r.f32(mat.shininess);
        r.f32(mat.transparency);
        int8_t mode = 0;
        r.i8(mode);
        // Any negative mode byte selects the sphere map (envMapMode 1); other values give no
        // reflection.
        mat.envMapMode = mode < 0 ? 1 : 0;
        for (int slot = 0; slot < 2; slot++) {
            // No has() is needed here, because the 361-byte check above already covers both
            // fields.
            const char* p = reinterpret_cast<const char*>(r.data + r.pos);
            size_t len = strnlen(p, 128);
            if (len) mat.textureNames[slot] = CopyString(p, len);
            r.pos += 128;
        }
        // The transparency becomes the alpha of all four colours.
        for (float* c : {mat.ambient, mat.diffuse, mat.specular, mat.emissive}) c[3] = mat.transparency;
        // Only a transparency strictly between 0 and 1 marks the material blended: 0.5 does, while
        // 1.0 and 0 do not.
        mat.blended = (mat.transparency > 0.0f && mat.transparency < 1.0f) ? 1 : 0;
    }
    // Groups are linked only after every material exists. A group whose index is out of range gets
    // no link here.
    for (uint16_t i = 0; i < m->groupCount; i++) {
        VEK_ModelGroup& g = m->groups[i];
        if (g.materialIndex >= 0 && g.materialIndex < m->materialCount) g.material = &m->materials[g.materialIndex];
    }
    return true;
}

// Each key is 16 bytes: a time, then three values. Times are multiplied by fps, so 0.5 at fps 24
// becomes 12.
bool ReadKeys(Reader& r, VEK_JointKey* keys, uint16_t n, float fps) {
    for (uint16_t k = 0; k < n; k++) {
        if (!r.f32(keys[k].time) || !r.f32s(keys[k].value, 3)) return false;
        keys[k].time *= fps;
    }
    return true;
}

bool ReadJoints(Reader& r, VEK_Ms3d_model* m) {
    if (!r.f32(m->fps) || !r.f32(m->currentFrame) || !r.i32(m->totalFrames)) return false;
    // Any fps below 1, including 0 and negatives, becomes 1, so key times are never scaled by zero
    // or a negative.
    if (m->fps < 1.0f) m->fps = 1.0f;
    uint16_t count = 0;
    // 93 bytes is the fixed part of a joint: flags 1, two names 64, rotation and position 24, two
    // key counts 4.
    if (!r.u16(count) || !r.has((size_t)count * 93)) return false;
    m->joints = count ? new VEK_ModelJoint[count] : nullptr;
    for (uint16_t i = 0; i < count; i++) InitJoint(&m->joints[i]);
    m->jointCount = count;
    // The tracks belong to this record from here on, so that a failed load frees them.
    m->ownsKeyTracks = 1;
    for (uint16_t i = 0; i < count; i++) {
        VEK_ModelJoint& j = m->joints[i];
        VEK_JointKeyTrack* track = j.keyTrack;
        if (!r.u8(j.flags) || !r.name(&j.name, 32, 33) || !r.name(&j.parentName, 32, 33) || !r.f32s(j.rotation, 3) ||
            !r.f32s(j.position, 3) || !r.u16(track->rotationKeyCount) || !r.u16(track->positionKeyCount))
            return false;
        // Keys are checked per joint once both counts are known, so ReadKeys below cannot run
        // short.
        size_t keys = (size_t)track->rotationKeyCount + track->positionKeyCount;
        if (!r.has(keys * 16)) {
            // The counts are cleared so that they do not describe key arrays that were never
            // allocated.
            track->rotationKeyCount = track->positionKeyCount = 0;
            return false;
        }
        if (track->rotationKeyCount) track->rotationKeys = new VEK_JointKey[track->rotationKeyCount];
        if (track->positionKeyCount) track->positionKeys = new VEK_JointKey[track->positionKeyCount];
        ReadKeys(r, track->rotationKeys, track->rotationKeyCount, m->fps);
        ReadKeys(r, track->positionKeys, track->positionKeyCount, m->fps);
        // One joint with any key marks the whole model animated.
        if (keys) m->hasAnimation = 1;
    }
    return true;
}

// One list of comments (count, then index, length, text); false when the
// list runs past the end of the data.
template <typename Assign>
bool ReadCommentList(Reader& r, Assign assign) {
    // A negative count fails the list. The index is not checked here but inside each assign.
    int32_t count = 0;
    if (!r.i32(count) || count < 0) return false;
    for (int32_t i = 0; i < count; i++) {
        int32_t index = 0, length = 0;
        if (!r.i32(index) || !r.i32(length) || length < 0 || !r.has((size_t)length)) return false;
        // Empty texts are skipped without a call, so they leave the target's earlier comment in
        // place.
        if (length > 0) assign(index, reinterpret_cast<const char*>(r.data + r.pos), (size_t)length);
        r.pos += (size_t)length;
    }
    return true;
}

// How a trailing block went: read, of a sub-version whose layout no reader
// knows (so nothing after it can be found), or damaged.
enum BlockResult { kBlockRead, kBlockUnknown, kBlockDamaged };

// Maps a success flag onto the two outcomes possible once a block's sub-version is known.
BlockResult Outcome(bool ok) { return ok ? kBlockRead : kBlockDamaged; }

// Declared ahead so that ReadCommentBlock can call it.
bool ReadCommentBlockBody(Reader& r, VEK_Ms3d_model* m);

// Only sub-version 1 has a known layout.
BlockResult ReadCommentBlock(Reader& r, VEK_Ms3d_model* m) {
    if (!r.i32(m->commentVersion)) return kBlockDamaged;
    if (m->commentVersion != 1) return kBlockUnknown;
    return Outcome(ReadCommentBlockBody(r, m));
}

bool ReadCommentBlockBody(Reader& r, VEK_Ms3d_model* m) {
    // For group comments, out-of-range indices are skipped and the "#" flags are parsed from each
    // new comment.
    bool ok = ReadCommentList(r, [m](int32_t index, const char* text, size_t len) {
        if (index < 0 || index >= m->groupCount) return;
        VEK_ModelGroup& g = m->groups[index];
        delete[] g.comment;
        g.comment = CopyString(text, len);
        VEK_ParseGroupCommentFlags(&g);
    });
    if (!ok) return false;
    ok = ReadCommentList(r, [m](int32_t index, const char* text, size_t len) {
        if (index < 0 || index >= m->materialCount) return;
        delete[] m->materials[index].comment;
        m->materials[index].comment = CopyString(text, len);
    });
    if (!ok) return false;
    // Runs after the material comments so that material text files can override them. A model
    // whose comment block is absent, or breaks before this point, never has its material texts
    // parsed.
    VEK_AttachMaterialTexts(m);
    ok = ReadCommentList(r, [m](int32_t index, const char* text, size_t len) {
        if (index < 0 || index >= m->jointCount) return;
        delete[] m->joints[index].comment;
        m->joints[index].comment = CopyString(text, len);
    });
    if (!ok) return false;
    int32_t count = 0;
    if (!r.i32(count)) return false;
    // A model comment follows only when the count is 1. Any other count reads nothing more, and
    // the block still succeeds.
    if (count == 1) {
        int32_t length = 0;
        if (!r.i32(length) || length < 0 || !r.has((size_t)length)) return false;
        delete[] m->comment;
        m->comment = CopyString(reinterpret_cast<const char*>(r.data + r.pos), (size_t)length);
        r.pos += (size_t)length;
    }
    return true;
}

// Sub-version 1: bone ids i8[3], weights u8[3]; 2 adds an extra word; 3
// (current MilkShape) adds two, of which the first is kept.
BlockResult ReadVertexExtras(Reader& r, VEK_Ms3d_model* m) {
    if (!r.i32(m->vertexExtraVersion)) return kBlockDamaged;
    const int32_t v = m->vertexExtraVersion;
    // Bytes per vertex for each sub-version: 6 (three bones, three weights), 10 with one extra
    // word and 14 with two. Any other version gives 0 and stops the trailing blocks.
    const size_t each = v == 3 ? 14 : v == 2 ? 10 : v == 1 ? 6 : 0;
    if (!each) return kBlockUnknown;
    if (!r.has(each * m->vertexCount)) return kBlockDamaged;
    for (uint32_t i = 0; i < m->vertexCount; i++) {
        VEK_ModelVertex& vertex = m->vertices[i];
        r.bytes(vertex.extraBones, 3);
        r.bytes(vertex.extraWeights, 3);
        if (each >= 10) r.u32(vertex.extraData);
        // The second extra word of sub-version 3 is skipped.
        if (each == 14) r.pos += 4;
    }
    return kBlockRead;
}

BlockResult ReadJointExtras(Reader& r, VEK_Ms3d_model* m) {
    if (!r.i32(m->jointExtraVersion)) return kBlockDamaged;
    if (m->jointExtraVersion != 1) return kBlockUnknown;
    // 12 bytes per joint: an RGB colour as three floats.
    if (!r.has((size_t)12 * m->jointCount)) return kBlockDamaged;
    for (uint16_t i = 0; i < m->jointCount; i++) r.f32s(m->joints[i].color, 3);
    return kBlockRead;
}

BlockResult ReadModelExtras(Reader& r, VEK_Ms3d_model* m) {
    if (!r.i32(m->modelExtraVersion)) return kBlockDamaged;
    if (m->modelExtraVersion != 1) return kBlockUnknown;
    // Joint size, transparency mode and alpha reference, 4 bytes each.
    if (!r.has(12)) return kBlockDamaged;
    r.f32(m->jointSize);
    r.i32(m->transparencyMode);
    r.f32(m->alphaRef);
    return kBlockRead;
}

// Does nothing unless silhouette data is enabled. Without the cache option or a path it always
// builds; otherwise it reads the cache file named after the path, and builds and writes it when
// reading fails. Buffers are made in every enabled case.
void BuildSilhouetteData(VEK_Ms3d_model* m, const char* path) {
    if (!VEK_MODEL_OPTIONS.silhouetteData) return;
    if (!VEK_MODEL_OPTIONS.silhouetteCache || !path) {
        VEK_BuildSilhouettes(m);
    } else {
        std::string cache = VEK_SilhouetteCachePath(path);
        if (!VEK_ReadSilhouetteCache(m, cache.c_str())) {
            VEK_BuildSilhouettes(m);
            VEK_WriteSilhouetteCache(m, cache.c_str());
        }
    }
    VEK_MakeSilhouetteBuffers(m);
}

}  // namespace

// Computes the axis-aligned box, originRadius (farthest vertex from the origin) and boundRadius
// (farthest vertex from the box centre). Vertices (0,0,0) and (2,0,0) give x from 0 to 2, centre
// (1,0,0), originRadius 2 and boundRadius 1. With no vertices both radii are 0 and the box is
// untouched.
void VEK_ComputeModelBounds(VEK_Ms3d_model* m) {
    if (!m->vertices || m->vertexCount == 0) {
        m->originRadius = 0.0f;
        m->boundRadius = 0.0f;
        return;
    }
    float origin2 = 0.0f;
    for (uint32_t i = 0; i < m->vertexCount; i++) {
        const float* p = m->vertices[i].position;
        for (int a = 0; a < 3; a++) {
            // The first vertex seeds the box, so earlier contents of boundMin and boundMax never
            // leak in.
            if (i == 0 || p[a] < m->boundMin[a]) m->boundMin[a] = p[a];
            if (i == 0 || p[a] > m->boundMax[a]) m->boundMax[a] = p[a];
        }
        float d2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        if (d2 > origin2) origin2 = d2;
    }
    m->originRadius = std::sqrt(origin2);
    for (int a = 0; a < 3; a++) m->boundCentre[a] = (m->boundMin[a] + m->boundMax[a]) * 0.5f;
    float r2 = 0.0f;
    for (uint32_t i = 0; i < m->vertexCount; i++) {
        const float* p = m->vertices[i].position;
        float dx = p[0] - m->boundCentre[0], dy = p[1] - m->boundCentre[1], dz = p[2] - m->boundCentre[2];
        float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > r2) r2 = d2;
    }
    m->boundRadius = std::sqrt(r2);
}

// Multiplies every position by 25; bounds computed earlier are not updated here.
void VEK_ScaleModelVertices(VEK_Ms3d_model* m) {
    for (uint32_t i = 0; m->vertices && i < m->vertexCount; i++)
        for (float& c : m->vertices[i].position) c *= 25.0f;
}

// Reads the standard blocks in file order, each checking indices against the blocks before it. A
// failure there frees the model and returns false. Trailing blocks only add data, and
// option-driven setup, silhouettes and FinishLoadedModel come last.
bool VEK_LoadMs3dMemory(VEK_Ms3d_model* m, const uint8_t* data, size_t size, const char* path,
                        uint8_t deferUpload) {
    m->deferUpload = deferUpload;
    // The load entry marks the record busy before reading; initialising it
    // must not clear that mark while the load is still under way.
    const uint8_t busy = m->busy.load();
    // VEK_InitModel would reset busy, so the value read before it is put back at once.
    VEK_InitModel(m);
    m->busy.store(busy);
    // Null data is treated as empty, so the header check fails.
    Reader r{data, data ? size : 0, 0};
    char id[10];
    int32_t version = 0;
    if (!r.bytes(id, 10) || std::memcmp(id, "MS3D000000", 10) != 0 || !r.i32(version) || version != 4) {
        Fail(path, "not a version 4 MilkShape 3D file");
        return false;
    }
    // Stored before the blocks so that VEK_AttachMaterialTexts can find material files in the
    // model's folder.
    if (path) m->filePath = CopyString(path);

    bool ok = ReadVertices(r, m);
    // Bounds come from the raw positions as read.
    if (ok) VEK_ComputeModelBounds(m);
    ok = ok && ReadTriangles(r, m) && ReadGroups(r, m) && ReadMaterials(r, m) && ReadJoints(r, m);
    if (!ok) {
        Fail(path, "truncated or inconsistent data");
        VEK_FreeModel(m);
        // VEK_FreeModel may clear busy as well, so the entry's mark is restored again.
        m->busy.store(busy);
        return false;
    }
    // Trailing blocks: each only when bytes remain. A damaged one, or one
    // whose sub-version has a layout no reader knows, ends them: the blocks
    // after it cannot be found, so they keep their defaults.
    BlockResult (*const kTrailing[])(Reader&, VEK_Ms3d_model*) = {ReadCommentBlock, ReadVertexExtras,
                                                                   ReadJointExtras, ReadModelExtras};
    // The order matches the file: comments, vertex extras, joint extras, model extras. A file that
    // ends early leaves the later blocks at their defaults.
    for (auto readBlock : kTrailing) {
        if (r.remaining() == 0) break;
        const BlockResult result = readBlock(r, m);
        if (result == kBlockUnknown) Fail(path, "trailing block of an unknown sub-version; the rest ignored");
        if (result == kBlockDamaged) Fail(path, "damaged trailing block ignored");
        if (result != kBlockRead) break;
    }

    // Per-model switches are copied from the global options at load time, so later option changes
    // do not reach this model.
    m->useVbo = VEK_MODEL_OPTIONS.useVbo;
    m->transitionsEnabled = VEK_MODEL_OPTIONS.transitionsEnabled;
    m->shaderSkinning = VEK_MODEL_OPTIONS.shaderSkinning;
    // Joint matrices are allocated only with VBO drawing and bone index or weight arrays.
    if (m->useVbo && (VEK_MODEL_OPTIONS.boneIndexArrays || VEK_MODEL_OPTIONS.boneWeightArrays))
        AllocateJointMatrices(m);
    m->depthWriteMode = 0;

    BuildSilhouetteData(m, path);

    FinishLoadedModel(m);
    return true;
}

// Reads the whole file and hands it to VEK_LoadMs3dMemory. A file that cannot be read is reported
// and returns false, leaving m unchanged apart from deferUpload.
bool VEK_LoadMs3dFile(VEK_Ms3d_model* m, const char* path, uint8_t deferUpload) {
    m->deferUpload = deferUpload;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        ReportIfNotRegular(path);
        return false;
    }
    return VEK_LoadMs3dMemory(m, bytes.data(), bytes.size(), path, deferUpload);
}
