// The engine's own model file: one gzip stream holding a loaded model field
// by field ("VEK_Model", version 1.0).
//
// The reader inflates the whole stream and parses it from memory: every
// count is checked against the bytes that remain and every index against the
// array it names. A damaged file fails the load with one log line and the
// model released to its initial state.
#include <cstdio>
#include <cstring>

#include "vek_model_internal.h"
#include "vek_model_stream.h"

using namespace vekmodel;

// Nine raw bytes with no terminating NUL: written with sizeof(kTag) and compared on read with
// memcmp over exactly nine bytes.
static const char kTag[9] = {'V', 'E', 'K', '_', 'M', 'o', 'd', 'e', 'l'};
// Far above any real model; keeps a crafted stream from inflating without end.
static const size_t kModelFileLimit = (size_t)1 << 30;
// Texture slots in file order: slot 4 before slot 3.
static const int kTextureSlotOrder[7] = {0, 1, 2, 4, 3, 5, 6};

// ---- Writing -----------------------------------------------------------------------

static void PutString(ByteWriter& w, const char* s) {
    // A null string is stored as length 0, which GetString turns back into null; an empty string
    // stores length 1 (its NUL alone), so null and empty stay distinct after a round trip.
    if (!s) {
        w.put<uint32_t>(0);
        return;
    }
    // The length counts the terminating NUL and the NUL is written too; for example "hull" is
    // stored as 5 followed by the five bytes h, u, l, l, NUL.
    const uint32_t n = (uint32_t)std::strlen(s) + 1;
    w.put(n);
    w.bytes(s, n);
}

void VEK_WriteModelBinaryStream(const VEK_Ms3d_model* m, std::string& out) {
    // Clearing first makes the buffer hold this model only, starting at the tag.
    out.clear();
    ByteWriter w(out);
    w.bytes(kTag, sizeof(kTag));
    // The reader reads this version float but checks only the tag.
    w.put(1.0f);
    w.put(m->extraUvSets);
    w.put(m->hasLods);
    w.put(m->useVbo);
    w.put(m->ragdollDriven);
    w.put(m->originRadius);
    w.put(m->boundMin, 3);
    w.put(m->boundMax, 3);
    w.put(m->boundRadius);
    w.put(m->boundCentre, 3);

    // A missing array is written as count 0 whatever the stored count says, so the reader never
    // expects records that were not written.
    const uint32_t vertexCount = m->vertices ? m->vertexCount : 0;
    w.put(vertexCount);
    // The 25 bytes per vertex and 100 per triangle are the sizes the reader checks against, the
    // triangle one with the second texture-coordinate set.
    out.reserve(out.size() + (size_t)vertexCount * 25 + (size_t)m->triangleCount * 100);
    for (uint32_t i = 0; i < vertexCount; i++) {
        const VEK_ModelVertex& v = m->vertices[i];
        w.put(v.flags);
        w.put(v.position, 3);
        w.put(v.boneIndex);
        w.put(v.referenceCount);
        w.put(v.extraBones, 3);
        w.put(v.extraWeights, 3);
        w.put(v.extraData);
    }

    const uint32_t triangleCount = m->triangles ? m->triangleCount : 0;
    w.put(triangleCount);
    for (uint32_t i = 0; i < triangleCount; i++) {
        const VEK_ModelTriangle& t = m->triangles[i];
        w.put(t.flags);
        w.put(t.vertexIndices, 3);
        w.put(&t.normals[0][0], 9);
        w.put(t.smoothingGroup);
        w.put(t.groupIndex);
        w.put(t.s, 3);
        w.put(t.t, 3);
        // The reader reads extraUvSets in the header before any triangle, so both sides agree on
        // 100 bytes per triangle with the second set and 76 without.
        if (m->extraUvSets >= 1) {
            w.put(t.s2, 3);
            w.put(t.t2, 3);
        }
    }

    const uint16_t groupCount = m->groups ? m->groupCount : 0;
    w.put(groupCount);
    for (uint16_t i = 0; i < groupCount; i++) {
        const VEK_ModelGroup& g = m->groups[i];
        PutString(w, g.name);
        w.put(g.flags);
        // Three zero padding bytes; the reader reads them into a scratch array and discards them.
        const uint8_t reserved[3] = {0, 0, 0};
        w.bytes(reserved, 3);
        w.put(g.commentFlags);
        w.put(g.materialIndex);
        // Null indices are written as a count of 0 followed by nothing.
        const uint32_t n = g.triangleIndices ? g.triangleCount : 0;
        w.put(n);
        w.put(g.triangleIndices, (int)n);
        PutString(w, g.comment);
    }

    const uint16_t materialCount = m->materials ? m->materialCount : 0;
    w.put(materialCount);
    for (uint16_t i = 0; i < materialCount; i++) {
        const VEK_ModelMaterial& mat = m->materials[i];
        PutString(w, mat.name);
        w.put(mat.ambient, 4);
        w.put(mat.diffuse, 4);
        w.put(mat.specular, 4);
        w.put(mat.emissive, 4);
        w.put(mat.shininess);
        w.put(mat.transparency);
        w.put(mat.envMapMode);
        w.put(mat.blended);
        w.put(mat.textFlags);
        w.put(mat.texturingTypes, 3);
        w.put(mat.texturingCoords, 2);
        w.put(mat.reserved0);
        w.put(mat.reserved1, 3);
        w.put(mat.blendSrc);
        w.put(mat.blendDst);
        w.put(mat.alphaRefValue);
        w.put(mat.envScale);
        for (int slot : kTextureSlotOrder) PutString(w, mat.textureNames[slot]);
        PutString(w, mat.comment);
    }

    // The animation timing comes before the joint count, and ReadJoints reads it in that same
    // place.
    w.put(m->fps);
    w.put(m->currentFrame);
    w.put(m->totalFrames);
    const uint16_t jointCount = m->joints ? m->jointCount : 0;
    w.put(jointCount);
    for (uint16_t i = 0; i < jointCount; i++) {
        const VEK_ModelJoint& j = m->joints[i];
        PutString(w, j.name);
        PutString(w, j.parentName);
        w.put(j.flags);
        w.put(j.color, 3);
        w.put(j.rotation, 3);
        w.put(j.position, 3);
        const VEK_JointKeyTrack* t = j.keyTrack;
        // A joint without a key track is written with zero rotation and zero position keys.
        const uint16_t nr = t ? t->rotationKeyCount : 0, np = t ? t->positionKeyCount : 0;
        w.put(nr);
        w.put(np);
        for (uint16_t k = 0; k < nr; k++) {
            w.put(t->rotationKeys[k].time);
            w.put(t->rotationKeys[k].value, 3);
        }
        for (uint16_t k = 0; k < np; k++) {
            w.put(t->positionKeys[k].time);
            w.put(t->positionKeys[k].value, 3);
        }
        PutString(w, j.comment);
    }
}

// The whole model is serialised to memory first and then compressed into the file in one go; the
// result is that of WriteGzipFile.
bool VEK_SaveModelBinary(const VEK_Ms3d_model* m, const char* path) {
    std::string bytes;
    VEK_WriteModelBinaryStream(m, bytes);
    return WriteGzipFile(path, bytes);
}

// ---- Reading -----------------------------------------------------------------------

namespace {

// A string field: null for length 0, else a copy of at most the stored bytes
// that always ends in a NUL, at least minSize bytes long.
bool GetString(ByteReader& r, char** out, size_t minSize = 0) {
    // The length is checked against the bytes left before any byte of the string is touched.
    // strnlen keeps the scan within those n bytes even if the stored bytes lack a NUL, and the
    // buffer is max(minSize, n + 1) zero-filled bytes, so it always ends in NUL. For example n = 5
    // with minSize 33 gives a 33-byte buffer.
    uint32_t n = 0;
    if (!r.get(n) || n > r.remaining()) return false;
    if (n == 0) {
        *out = nullptr;
        return true;
    }
    const char* p = reinterpret_cast<const char*>(r.data + r.pos);
    *out = CopyString(p, strnlen(p, n), minSize > (size_t)n + 1 ? minSize : (size_t)n + 1);
    r.pos += n;
    return true;
}

bool ReadVertices(ByteReader& r, VEK_Ms3d_model* m) {
    uint32_t n = 0;
    // has checks that n records of 25 bytes remain before allocating, so a huge count fails
    // without a huge allocation, and the unchecked gets below stay within the data.
    if (!r.get(n) || !r.has(n, 25)) return false;
    // Every field is read below, so the array is not zeroed first.
    m->vertices = n ? new VEK_ModelVertex[n] : nullptr;
    m->vertexCount = n;
    for (uint32_t i = 0; i < n; i++) {
        VEK_ModelVertex& v = m->vertices[i];
        r.get(v.flags);
        r.get(v.position, 3);
        r.get(v.boneIndex);
        r.get(v.referenceCount);
        r.get(v.extraBones, 3);
        r.get(v.extraWeights, 3);
        r.get(v.extraData);
    }
    return true;
}

bool ReadTriangles(ByteReader& r, VEK_Ms3d_model* m) {
    uint32_t n = 0;
    // extraUvSets was read from the header before this, so the record size matches the one the
    // writer chose.
    const size_t each = m->extraUvSets >= 1 ? 100 : 76;
    if (!r.get(n) || !r.has(n, each)) return false;
    // Every field is read or set below, so the array is not zeroed first.
    m->triangles = n ? new VEK_ModelTriangle[n] : nullptr;
    m->triangleCount = n;
    for (uint32_t i = 0; i < n; i++) {
        VEK_ModelTriangle& t = m->triangles[i];
        r.get(t.flags);
        r.get(t.vertexIndices, 3);
        r.get(&t.normals[0][0], 9);
        r.get(t.smoothingGroup);
        r.get(t.groupIndex);
        r.get(t.s, 3);
        r.get(t.t, 3);
        if (each == 100) {
            r.get(t.s2, 3);
            r.get(t.t2, 3);
        } else {
            std::memset(t.s2, 0, sizeof(t.s2));
            std::memset(t.t2, 0, sizeof(t.t2));
        }
        // These fields are not stored in the file, so each triangle is given fixed starting values
        // here.
        t.facesLight = 0;
        t.neighbours[0] = t.neighbours[1] = t.neighbours[2] = -1;
        std::memset(t.plane, 0, sizeof(t.plane));
        // Every vertex index must be below the vertex count already read. A failure here returns
        // with the triangle count already set, so VEK_FreeModel frees the partly filled array.
        for (uint32_t v : t.vertexIndices)
            if (v >= m->vertexCount) return false;
    }
    return true;
}

bool ReadGroups(ByteReader& r, VEK_Ms3d_model* m) {
    uint16_t n = 0;
    // The smallest group takes 24 bytes.
    if (!r.get(n) || !r.has(n, 24)) return false;
    // Every group is initialised before any is read, so a failure partway leaves the remaining
    // groups with null strings and arrays that the free can release.
    m->groups = n ? new VEK_ModelGroup[n] : nullptr;
    for (uint16_t i = 0; i < n; i++) InitGroup(m, &m->groups[i]);
    m->groupCount = n;
    for (uint16_t i = 0; i < n; i++) {
        VEK_ModelGroup& g = m->groups[i];
        uint8_t reserved[3];
        uint32_t count = 0;
        // The name buffer is at least 33 bytes; has checks the index bytes before the array is
        // allocated.
        if (!GetString(r, &g.name, 33) || !r.get(g.flags) || !r.bytes(reserved, 3) || !r.get(g.commentFlags) ||
            !r.get(g.materialIndex) || !r.get(count) || !r.has(count, 4))
            return false;
        g.triangleIndices = count ? new uint32_t[count] : nullptr;
        g.triangleCount = count;
        r.get(g.triangleIndices, (int)count);
        // Each index must be below the triangle count, which is read before the groups.
        for (uint32_t k = 0; k < count; k++)
            if (g.triangleIndices[k] >= m->triangleCount) return false;
        if (!GetString(r, &g.comment)) return false;
    }
    return true;
}

bool ReadMaterials(ByteReader& r, VEK_Ms3d_model* m) {
    uint16_t n = 0;
    // 4 + 114 + 8 x 4 bytes at the least.
    if (!r.get(n) || !r.has(n, 150)) return false;
    // The defaults from InitMaterial cover each material until its fields are read, and they keep
    // a partly read array freeable.
    m->materials = n ? new VEK_ModelMaterial[n] : nullptr;
    for (uint16_t i = 0; i < n; i++) InitMaterial(&m->materials[i]);
    m->materialCount = n;
    for (uint16_t i = 0; i < n; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        // After the name, 114 fixed bytes are checked at once, so the unchecked gets that follow
        // cannot run past the end.
        if (!GetString(r, &mat.name, 33) || !r.has(1, 114)) return false;
        r.get(mat.ambient, 4);
        r.get(mat.diffuse, 4);
        r.get(mat.specular, 4);
        r.get(mat.emissive, 4);
        r.get(mat.shininess);
        r.get(mat.transparency);
        r.get(mat.envMapMode);
        r.get(mat.blended);
        r.get(mat.textFlags);
        r.get(mat.texturingTypes, 3);
        r.get(mat.texturingCoords, 2);
        r.get(mat.reserved0);
        r.get(mat.reserved1, 3);
        r.get(mat.blendSrc);
        r.get(mat.blendDst);
        r.get(mat.alphaRefValue);
        r.get(mat.envScale);
        for (int slot : kTextureSlotOrder)
            if (!GetString(r, &mat.textureNames[slot])) return false;
        if (!GetString(r, &mat.comment)) return false;
    }
    return true;
}

bool ReadKeys(ByteReader& r, VEK_JointKey** keys, uint16_t n) {
    // Each key takes 16 bytes; the array is value-initialised, and its size is at least 1.
    if (!r.has(n, 16)) return false;
    // An array also for no keys, as a track read from a file always has one.
    *keys = new VEK_JointKey[n ? n : 1]();
    return r.get(*keys, n);
}

bool ReadJoints(ByteReader& r, VEK_Ms3d_model* m) {
    uint16_t n = 0;
    if (!r.get(m->fps) || !r.get(m->currentFrame) || !r.get(m->totalFrames) || !r.get(n)) return false;
    // The smallest joint takes 53 bytes.
    if (!r.has(n, 53)) return false;
    m->joints = n ? new VEK_ModelJoint[n] : nullptr;
    // InitJoint gives every joint its own empty key track, so t below is never null.
    for (uint16_t i = 0; i < n; i++) InitJoint(&m->joints[i]);
    m->jointCount = n;
    // Owned while reading, so that a failed load frees what it read.
    m->ownsKeyTracks = 1;
    for (uint16_t i = 0; i < n; i++) {
        VEK_ModelJoint& j = m->joints[i];
        VEK_JointKeyTrack* t = j.keyTrack;
        uint16_t nr = 0, np = 0;
        if (!GetString(r, &j.name, 33) || !GetString(r, &j.parentName, 33) || !r.get(j.flags) ||
            !r.get(j.color, 3) || !r.get(j.rotation, 3) || !r.get(j.position, 3) || !r.get(nr) || !r.get(np))
            return false;
        // Each key array is stored in the track before its count, so if the second read fails, the
        // first array is already in place for the free.
        if (!ReadKeys(r, &t->rotationKeys, nr)) return false;
        t->rotationKeyCount = nr;
        if (!ReadKeys(r, &t->positionKeys, np)) return false;
        t->positionKeyCount = np;
        // hasAnimation is set by any joint with at least one key of either kind.
        if (nr || np) m->hasAnimation = 1;
        if (!GetString(r, &j.comment)) return false;
    }
    return true;
}

void Fail(const char* path, const char* what) {
    // A load from memory without a path is logged as "(memory)".
    std::fprintf(stderr, "model file: %s: %s\n", path ? path : "(memory)", what);
}

}  // namespace

bool VEK_LoadModelBinaryMemory(VEK_Ms3d_model* m, const uint8_t* data, size_t size, const char* path,
                               uint8_t deferUpload) {
    m->deferUpload = deferUpload;
    // A load entry may have marked the record busy; initialising it must not
    // clear that mark while the load is under way.
    const uint8_t busy = m->busy.load();
    VEK_InitModel(m);
    m->busy.store(busy);
    ByteReader r(data, size);
    char tag[9];
    float version = 0.0f;
    // A stream shorter than 13 bytes, or one with another tag, fails here, after initialisation
    // and with nothing allocated.
    if (!r.bytes(tag, 9) || !r.get(version) || std::memcmp(tag, kTag, 9) != 0) {
        Fail(path, "not an engine model file");
        return false;
    }
    // The path is copied only once the tag matches.
    if (path) m->filePath = CopyString(path);

    bool ok = r.get(m->extraUvSets) && r.get(m->hasLods) && r.get(m->useVbo) && r.get(m->ragdollDriven) &&
              r.get(m->originRadius) && r.get(m->boundMin, 3) && r.get(m->boundMax, 3) && r.get(m->boundRadius) &&
              r.get(m->boundCentre, 3) && ReadVertices(r, m);
    // Bounds are computed as soon as the vertices are in, before the triangles are read.
    if (ok) VEK_ComputeModelBounds(m);
    ok = ok && ReadTriangles(r, m) && ReadGroups(r, m) && ReadMaterials(r, m) && ReadJoints(r, m);
    if (!ok) {
        Fail(path, "truncated or inconsistent data");
        // VEK_FreeModel ends by initialising the record again, so the busy byte saved above is
        // restored a second time.
        VEK_FreeModel(m);
        m->busy.store(busy);
        return false;
    }
    // Linked as the other readers do, so that material hooks and the second
    // texture-coordinate set see the group's material.
    for (uint16_t i = 0; i < m->groupCount; i++) {
        VEK_ModelGroup& g = m->groups[i];
        // A material index of -1 or one out of range leaves the group's material as InitGroup set
        // it.
        if (g.materialIndex >= 0 && g.materialIndex < m->materialCount) g.material = &m->materials[g.materialIndex];
    }

    // The useVbo value read from the file is replaced by the global option; the stored value only
    // makes the round trip.
    m->useVbo = VEK_MODEL_OPTIONS.useVbo;
    m->transitionsEnabled = VEK_MODEL_OPTIONS.transitionsEnabled;
    m->shaderSkinning = VEK_MODEL_OPTIONS.shaderSkinning;
    // Joint matrices are allocated only for a VBO model when bone index or weight arrays are
    // enabled.
    if (m->useVbo && (VEK_MODEL_OPTIONS.boneIndexArrays || VEK_MODEL_OPTIONS.boneWeightArrays))
        AllocateJointMatrices(m);
    m->depthWriteMode = 0;
    m->jointExtraVersion = 1;
    m->modelExtraVersion = 1;
    m->vertexExtraVersion = 2;
    m->commentVersion = 1;
    FinishLoadedModel(m);
    return true;
}

bool VEK_LoadModelBinary(VEK_Ms3d_model* m, const char* path, uint8_t deferUpload) {
    m->deferUpload = deferUpload;
    GzipBytes bytes;
    bool opened = false;
    // The opened flag separates a file that cannot be opened, which logs nothing here and leaves
    // the record untouched, from one opened but not inflatable within the limit.
    if (!ReadGzipFile(path, bytes, kModelFileLimit, &opened)) {
        if (opened) {
            // Opened but unreadable: the record is initialised as after a bad tag.
            VEK_InitModel(m);
            Fail(path, "unreadable gzip stream");
        }
        return false;
    }
    // Every string is copied and every number read out, so the inflated buffer can go when this
    // returns.
    return VEK_LoadModelBinaryMemory(m, bytes.data.get(), bytes.size, path, deferUpload);
}
