// MilkShape 3D writer, and the helpers that build a record in memory for it.
#include <cstdio>
#include <cstring>
#include <vector>

#include "vek_model_internal.h"

using namespace vekmodel;

namespace {

// Serializes a VEK_Ms3d_model into the MilkShape 3D binary layout, and builds such a record in
// memory so it can be saved. VEK_SaveMs3dFile checks the 16-bit limits with CheckLimits and
// appends every field to an Out buffer in little-endian order. It then writes that buffer with
// WriteOut, so a refused model never opens or creates the file. To build a record, call
// VEK_AllocateModel first to size the arrays and set defaults. The VEK_Set* calls then fill
// groups, materials, joints, keys and comments by index, ignoring any index out of range.
// VEK_FinishModel comes last and derives the animation flag, material alphas and blending, and
// joint set-up from what was set.
struct Out {
    std::vector<uint8_t> b;
    // Appends n raw bytes. The caller must supply n readable bytes.
    void bytes(const void* p, size_t n) {
        const uint8_t* s = static_cast<const uint8_t*>(p);
        b.insert(b.end(), s, s + n);
    }
    void u8(uint8_t v) { b.push_back(v); }
    // Writes the low byte first, so the output is little-endian on any host; 0x1234 becomes 34 12.
    void u16(uint16_t v) {
        u8((uint8_t)(v & 0xFF));
        u8((uint8_t)(v >> 8));
    }
    // Byte i carries bits 8i to 8i+7, again least significant first.
    void u32(uint32_t v) {
        for (int i = 0; i < 4; i++) u8((uint8_t)(v >> (8 * i)));
    }
    // Copies the bits instead of shifting a signed value, so -1 is written as FF FF FF FF.
    void i32(int32_t v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    // Writes the float's bit pattern in the same byte order as u32.
    void f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void f32s(const float* v, int n) {
        for (int i = 0; i < n; i++) f32(v[i]);
    }
    // A fixed-width field, zero-padded; a longer text is cut to the width.
    void field(const char* text, size_t width) {
        // strnlen stops at the width, so a text that fills the field gets no terminator; "abc" in
        // 32 writes 3 bytes and 29 zeros, and a null text writes all zeros.
        size_t len = text ? strnlen(text, width) : 0;
        bytes(text, len);
        b.insert(b.end(), width - len, 0);
    }
};

// Prints the reason and returns false, so a check can end with `return Refuse(...)`.
bool Refuse(const char* path, const char* what) {
    std::fprintf(stderr, "ms3d: %s: cannot be written: %s\n", path ? path : "(null)", what);
    return false;
}

// Everything the file stores in 16 bits must fit there.
bool CheckLimits(const VEK_Ms3d_model* m, const char* path) {
    if (m->vertexCount > 0xFFFF) return Refuse(path, "more than 65535 vertices");
    if (m->triangleCount > 0xFFFF) return Refuse(path, "more than 65535 triangles");
    // Every triangle index must both fit in 16 bits and name an existing vertex.
    for (uint32_t i = 0; i < m->triangleCount; i++)
        for (uint32_t v : m->triangles[i].vertexIndices)
            if (v > 0xFFFF || v >= m->vertexCount) return Refuse(path, "a triangle names a vertex out of range");
    // Each group's list is written with a 16-bit count and must name existing triangles only.
    for (uint16_t g = 0; g < m->groupCount; g++) {
        const VEK_ModelGroup& group = m->groups[g];
        if (group.triangleCount > 0xFFFF) return Refuse(path, "a group has more than 65535 triangles");
        for (uint32_t k = 0; k < group.triangleCount; k++)
            if (group.triangleIndices[k] >= m->triangleCount)
                return Refuse(path, "a group names a triangle out of range");
    }
    return true;
}

// Writes the number of non-null entries, then each one's index, its length, and its text without a
// terminator. get is called twice per index and must return the same answer both times. For
// example, null, "a", null writes 1, then 1, 1, 'a'. An empty string still counts and is written
// with length 0.
template <typename Get>
void CommentList(Out& o, uint32_t count, Get get) {
    int32_t n = 0;
    for (uint32_t i = 0; i < count; i++)
        if (get(i)) n++;
    o.i32(n);
    for (uint32_t i = 0; i < count; i++) {
        const char* text = get(i);
        if (!text) continue;
        o.i32((int32_t)i);
        o.i32((int32_t)std::strlen(text));
        o.bytes(text, std::strlen(text));
    }
}

// "wb" truncates any existing file. The result is false if opening fails, if fewer bytes are
// written than buffered, or if fclose fails, and fclose runs whenever the open succeeded.
bool WriteOut(const Out& o, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(o.b.data(), 1, o.b.size(), f) == o.b.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace

// Returns false for a null path or a limit breach, which is also reported on stderr. m must not be
// null, because CheckLimits reads it first.
bool VEK_SaveMs3dFile(const VEK_Ms3d_model* m, const char* path) {
    if (!path) return false;
    if (!CheckLimits(m, path)) return false;
    Out o;
    // A 10-byte tag with no terminator, followed by format version 4 as an int32.
    o.bytes("MS3D000000", 10);
    o.i32(4);

    // Each vertex is written as flags, then x, y, z, then the bone byte, then the reference count.
    o.u16((uint16_t)m->vertexCount);
    for (uint32_t i = 0; i < m->vertexCount; i++) {
        const VEK_ModelVertex& v = m->vertices[i];
        o.u8(v.flags);
        o.f32s(v.position, 3);
        // A boneIndex of -1, as VEK_AllocateModel sets, is written as 255.
        o.u8((uint8_t)v.boneIndex);
        o.u8(v.referenceCount);
    }
    // The counts and indices fit in 16 bits because CheckLimits passed.
    o.u16((uint16_t)m->triangleCount);
    for (uint32_t i = 0; i < m->triangleCount; i++) {
        const VEK_ModelTriangle& t = m->triangles[i];
        o.u16(t.flags);
        for (uint32_t v : t.vertexIndices) o.u16((uint16_t)v);
        // Reads 9 floats from the first normal, so normals must be a contiguous 3×3 float array.
        o.f32s(&t.normals[0][0], 9);
        o.f32s(t.s, 3);
        o.f32s(t.t, 3);
        o.u8(t.smoothingGroup);
        o.u8(t.groupIndex);
    }
    // Each group is written as flags, a 32-byte name, its triangle list, and one material byte.
    o.u16(m->groupCount);
    for (uint16_t g = 0; g < m->groupCount; g++) {
        const VEK_ModelGroup& group = m->groups[g];
        o.u8(group.flags);
        o.field(group.name, 32);
        o.u16((uint16_t)group.triangleCount);
        for (uint32_t k = 0; k < group.triangleCount; k++) o.u16((uint16_t)group.triangleIndices[k]);
        // Only the low byte is kept, so materialIndex -1 is written as 0xFF.
        o.u8((uint8_t)(group.materialIndex & 0xFF));
    }
    o.u16(m->materialCount);
    for (uint16_t i = 0; i < m->materialCount; i++) {
        const VEK_ModelMaterial& mat = m->materials[i];
        o.field(mat.name, 32);
        o.f32s(mat.ambient, 4);
        o.f32s(mat.diffuse, 4);
        o.f32s(mat.specular, 4);
        o.f32s(mat.emissive, 4);
        o.f32(mat.shininess);
        o.f32(mat.transparency);
        // The reader takes a sphere map from the mode byte's high bit.
        o.u8(mat.envMapMode == 1 ? 0x80 : mat.envMapMode);
        // Two 128-byte texture names are written. Only slots 0 and 1 reach the file, though
        // VEK_SetMaterialTextureName accepts slots up to 6.
        o.field(mat.textureNames[0], 128);
        o.field(mat.textureNames[1], 128);
    }
    // Animation header: fps, current frame, total frames, then the joint count.
    o.f32(m->fps);
    o.f32(m->currentFrame);
    o.i32(m->totalFrames);
    o.u16(m->jointCount);
    // Key times are divided by fps, so time 48 at fps 24 is written as 2. With fps 0 the times are
    // written unchanged rather than divided by zero.
    const float fps = m->fps;
    for (uint16_t i = 0; i < m->jointCount; i++) {
        const VEK_ModelJoint& j = m->joints[i];
        o.u8(j.flags);
        o.field(j.name, 32);
        o.field(j.parentName, 32);
        o.f32s(j.rotation, 3);
        o.f32s(j.position, 3);
        const VEK_JointKeyTrack* track = j.keyTrack;
        // A joint without a track writes two zero counts and no keys.
        const uint16_t nr = track ? track->rotationKeyCount : 0;
        const uint16_t np = track ? track->positionKeyCount : 0;
        o.u16(nr);
        o.u16(np);
        // Pass 0 writes every rotation key and pass 1 every position key, each as a time followed
        // by three floats. A missing track gives a count of 0, so its null key pointer is never
        // read.
        for (int pass = 0; pass < 2; pass++) {
            const VEK_JointKey* keys = pass == 0 ? (track ? track->rotationKeys : nullptr)
                                                 : (track ? track->positionKeys : nullptr);
            const uint16_t n = pass == 0 ? nr : np;
            for (uint16_t k = 0; k < n; k++) {
                o.f32(fps != 0.0f ? keys[k].time / fps : keys[k].time);
                o.f32s(keys[k].value, 3);
            }
        }
    }

    // Trailing blocks are found only by position, so they are written in
    // order as far as each can be written whole: a sub-version this writer
    // has no layout for (or none recorded) ends the file there, and every
    // block the file declares carries its data.
    if (m->commentVersion != 1) return WriteOut(o, path);
    // Comment sub-version 1 holds the group, material and joint lists, then the model comment as a
    // 0/1 flag followed by length and text.
    o.i32(1);
    CommentList(o, m->groupCount, [m](uint32_t i) -> const char* { return m->groups[i].comment; });
    CommentList(o, m->materialCount, [m](uint32_t i) -> const char* { return m->materials[i].comment; });
    CommentList(o, m->jointCount, [m](uint32_t i) -> const char* { return m->joints[i].comment; });
    if (m->comment) {
        o.i32(1);
        o.i32((int32_t)std::strlen(m->comment));
        o.bytes(m->comment, std::strlen(m->comment));
    } else {
        o.i32(0);
    }

    // Only vertex-extra versions 1 to 3 are written. Each vertex gets three bone bytes and three
    // weight bytes, plus extraData from version 2 and a zero word in version 3.
    const int32_t vertexExtra = m->vertexExtraVersion;
    if (vertexExtra < 1 || vertexExtra > 3) return WriteOut(o, path);
    o.i32(vertexExtra);
    for (uint32_t i = 0; i < m->vertexCount; i++) {
        const VEK_ModelVertex& v = m->vertices[i];
        o.bytes(v.extraBones, 3);
        o.bytes(v.extraWeights, 3);
        if (vertexExtra >= 2) o.u32(v.extraData);
        if (vertexExtra == 3) o.u32(0);  // the second extra word, which the record does not keep
    }

    // One RGB colour per joint, in joint order.
    if (m->jointExtraVersion != 1) return WriteOut(o, path);
    o.i32(1);
    for (uint16_t i = 0; i < m->jointCount; i++) o.f32s(m->joints[i].color, 3);

    // The last block holds the joint size, the transparency mode and the alpha reference.
    if (m->modelExtraVersion != 1) return WriteOut(o, path);
    o.i32(1);
    o.f32(m->jointSize);
    o.i32(m->transparencyMode);
    o.f32(m->alphaRef);
    return WriteOut(o, path);
}

// ---- Building a record in memory ------------------------------------------------

void VEK_AllocateModel(VEK_Ms3d_model* m, uint32_t vertexCount, uint32_t triangleCount, uint16_t groupCount,
                       uint16_t materialCount, uint16_t jointCount) {
    // Releases whatever m held and re-initializes it, so calling this on a loaded model discards
    // all earlier content.
    VEK_ReleaseModel(m, 0);
    VEK_InitModel(m);
    m->deferUpload = 1;
    m->useVbo = 0;
    m->vertexCount = vertexCount;
    m->triangleCount = triangleCount;
    // The () value-initializes every field to zero. The loop then sets the bone slots to -1, which
    // the writer emits as 0xFF.
    if (vertexCount) m->vertices = new VEK_ModelVertex[vertexCount]();
    for (uint32_t i = 0; i < vertexCount; i++)
        m->vertices[i].boneIndex = m->vertices[i].extraBones[0] = m->vertices[i].extraBones[1] =
            m->vertices[i].extraBones[2] = -1;
    if (triangleCount) m->triangles = new VEK_ModelTriangle[triangleCount]();
    for (uint32_t i = 0; i < triangleCount; i++)
        m->triangles[i].neighbours[0] = m->triangles[i].neighbours[1] = m->triangles[i].neighbours[2] = -1;
    m->groupCount = groupCount;
    // Groups are allocated without (), so InitGroup must run on each one before use.
    if (groupCount) m->groups = new VEK_ModelGroup[groupCount];
    for (uint16_t i = 0; i < groupCount; i++) InitGroup(m, &m->groups[i]);
    m->materialCount = materialCount;
    if (materialCount) m->materials = new VEK_ModelMaterial[materialCount];
    for (uint16_t i = 0; i < materialCount; i++) {
        InitMaterial(&m->materials[i]);
        // A new material starts with an empty name, and its alphas and transparency start at 1.
        // VEK_FinishModel therefore leaves it unblended unless its mask flag is set.
        m->materials[i].name = CopyString("", 0, 33);
        m->materials[i].ambient[3] = m->materials[i].diffuse[3] = m->materials[i].specular[3] =
            m->materials[i].emissive[3] = m->materials[i].transparency = 1.0f;
    }
    m->jointCount = jointCount;
    if (jointCount) m->joints = new VEK_ModelJoint[jointCount];
    for (uint16_t i = 0; i < jointCount; i++) {
        InitJoint(&m->joints[i]);
        m->joints[i].name = CopyString("", 0, 33);
        m->joints[i].parentName = CopyString("", 0, 33);
    }
    // The record owns its tracks from the start, so a release frees them.
    m->ownsKeyTracks = 1;
    // These sub-versions make VEK_SaveMs3dFile write every trailing block. Vertex extras use
    // version 2, which includes extraData.
    m->commentVersion = 1;
    m->vertexExtraVersion = 2;
    m->jointExtraVersion = 1;
    m->modelExtraVersion = 1;
}

void VEK_SetGroupTriangles(VEK_Ms3d_model* m, int32_t g, const char* name, const uint32_t* triangles,
                           uint32_t count, int32_t materialIndex) {
    // Replaces the group's name and triangle list with copies. A null name becomes empty, and
    // triangles must hold count entries.
    if (!m->groups || g < 0 || g >= m->groupCount) return;
    VEK_ModelGroup& group = m->groups[g];
    delete[] group.name;
    group.name = CopyString(name ? name : "", name ? std::strlen(name) : 0, 33);
    delete[] group.triangleIndices;
    group.triangleIndices = count ? new uint32_t[count] : nullptr;
    if (count) std::memcpy(group.triangleIndices, triangles, sizeof(uint32_t) * count);
    group.triangleCount = count;
    group.materialIndex = materialIndex;
    // The material pointer is set only for a valid index and is null otherwise. materialIndex
    // keeps the raw value either way.
    group.material = (materialIndex >= 0 && materialIndex < m->materialCount) ? &m->materials[materialIndex] : nullptr;
    // Each listed triangle that exists gets its groupIndex set from g cut to 8 bits, so group 256
    // is stored as 0. Entries past triangleCount stay in the list but mark no triangle, and the
    // save refuses them.
    for (uint32_t k = 0; k < count; k++)
        if (triangles[k] < m->triangleCount) m->triangles[triangles[k]].groupIndex = (uint8_t)g;
}

// A null name is stored as an empty one.
void VEK_SetMaterialName(VEK_Ms3d_model* m, int32_t i, const char* name) {
    if (!m->materials || i < 0 || i >= m->materialCount) return;
    delete[] m->materials[i].name;
    m->materials[i].name = CopyString(name ? name : "", name ? std::strlen(name) : 0, 33);
}

void VEK_SetMaterialTextureName(VEK_Ms3d_model* m, int32_t i, int32_t slot, const char* file) {
    // Accepts slots 0 to 6. A null or empty file name is passed on as null.
    if (!m->materials || i < 0 || i >= m->materialCount || slot < 0 || slot > 6) return;
    ReplaceString(&m->materials[i].textureNames[slot], file && *file ? file : nullptr);
}

// Replaces both names; a null argument becomes an empty name.
void VEK_SetJointNames(VEK_Ms3d_model* m, int32_t j, const char* name, const char* parentName) {
    if (!m->joints || j < 0 || j >= m->jointCount) return;
    delete[] m->joints[j].name;
    delete[] m->joints[j].parentName;
    m->joints[j].name = CopyString(name ? name : "", name ? std::strlen(name) : 0, 33);
    m->joints[j].parentName = CopyString(parentName ? parentName : "", parentName ? std::strlen(parentName) : 0, 33);
}

void VEK_SetJointKeys(VEK_Ms3d_model* m, int32_t j, const VEK_JointKey* rotationKeys, uint16_t rotationCount,
                      const VEK_JointKey* positionKeys, uint16_t positionCount) {
    // Creates the track on first use, then replaces both key arrays with copies. It discards the
    // cached tangents, which were built for the old keys. A count of 0 leaves that array null.
    if (!m->joints || j < 0 || j >= m->jointCount) return;
    VEK_JointKeyTrack* track = m->joints[j].keyTrack;
    if (!track) track = m->joints[j].keyTrack = new VEK_JointKeyTrack();
    delete[] track->rotationKeys;
    delete[] track->positionKeys;
    delete[] track->trackTangents;
    track->trackTangents = nullptr;
    track->rotationKeys = rotationCount ? new VEK_JointKey[rotationCount] : nullptr;
    track->positionKeys = positionCount ? new VEK_JointKey[positionCount] : nullptr;
    // The caller keeps ownership of its arrays; each must hold its count of keys.
    if (rotationCount) std::memcpy(track->rotationKeys, rotationKeys, sizeof(VEK_JointKey) * rotationCount);
    if (positionCount) std::memcpy(track->positionKeys, positionKeys, sizeof(VEK_JointKey) * positionCount);
    track->rotationKeyCount = rotationCount;
    track->positionKeyCount = positionCount;
}

// Resets the flags before reparsing, so no flag from an earlier comment survives the new text.
void VEK_SetGroupComment(VEK_Ms3d_model* m, int32_t g, const char* text) {
    if (!m->groups || g < 0 || g >= m->groupCount) return;
    ReplaceString(&m->groups[g].comment, text);
    m->groups[g].commentFlags = 0;
    VEK_ParseGroupCommentFlags(&m->groups[g]);
}

// Unlike group comments, material and joint comments are stored with no flags derived.
void VEK_SetMaterialComment(VEK_Ms3d_model* m, int32_t i, const char* text) {
    if (!m->materials || i < 0 || i >= m->materialCount) return;
    ReplaceString(&m->materials[i].comment, text);
}

void VEK_SetJointComment(VEK_Ms3d_model* m, int32_t j, const char* text) {
    if (!m->joints || j < 0 || j >= m->jointCount) return;
    ReplaceString(&m->joints[j].comment, text);
}

void VEK_SetModelComment(VEK_Ms3d_model* m, const char* text) { ReplaceString(&m->comment, text); }

// Call once, after all setters have run.
void VEK_FinishModel(VEK_Ms3d_model* m) {
    VEK_ComputeModelBounds(m);
    // Set when any joint has at least one rotation or position key.
    m->hasAnimation = 0;
    for (uint16_t j = 0; m->joints && j < m->jointCount; j++) {
        const VEK_JointKeyTrack* t = m->joints[j].keyTrack;
        if (t && (t->rotationKeyCount || t->positionKeyCount)) m->hasAnimation = 1;
    }
    for (uint16_t i = 0; m->materials && i < m->materialCount; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        // Copies transparency into every colour's alpha. A material is blended when transparency
        // lies strictly between 0 and 1, or when its mask flag is set; 0.5 blends, while 0 and 1
        // do not.
        for (float* c : {mat.ambient, mat.diffuse, mat.specular, mat.emissive}) c[3] = mat.transparency;
        mat.blended = (mat.transparency > 0.0f && mat.transparency < 1.0f) || (mat.textFlags & VEK_MATERIAL_MASK);
    }
    // Recompute the tangents of the tracks set so far: the set-up only builds
    // them for tracks it does not own yet.
    m->ownsKeyTracks = 0;
    VEK_SetupJoints(m);
    // With no joints the flag is forced to 0, whatever the set-up left.
    if (!m->joints) m->ownsKeyTracks = 0;
}
