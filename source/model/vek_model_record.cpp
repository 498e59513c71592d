// The model record: construction, initial values and the accessors.
#include <cstdio>
#include <cstring>
#include <string>

#include "vek_model.h"

// Every field starts at zero or null in the initializer list. VEK_InitModel then overwrites part
// of them with working defaults, so a new record ends with the values that function sets.
VEK_Ms3d_model::VEK_Ms3d_model()
    : extraUvSets(0), hasLods(0), useVbo(0), ragdollDriven(0), hasAnimation(0), depthWriteMode(0),
      animStartMs(0), startFrame(0), endFrame(0), boundCentre{}, boundRadius(0), originRadius(0), boundMin{},
      boundMax{}, noTextures(0), alphaOverride(0), playMode(0), weightedSkinning(0), pingPongPhase(0),
      endState(0), lodCount(0), lods(nullptr), childCount(0), children(nullptr), attachmentCount(0),
      attachmentJoints(nullptr), attachmentModels(nullptr), vertices(nullptr), triangles(nullptr),
      groups(nullptr), materials(nullptr), joints(nullptr), shadowLightPos{}, silhouettes(nullptr),
      silhouetteNormalBuffer(0), silhouettePositionBuffer(0), silhouetteIndexBuffer(0), silhouetteCount(0),
      shadowEdgeBuffer(0), shadowCapBuffer(0), shadowEdgeVertexCount(0), shadowCapVertexCount(0),
      vertexCount(0), triangleCount(0), groupCount(0), materialCount(0), jointCount(0), fps(0),
      currentFrame(0), totalFrames(0), loop(0), ownsKeyTracks(0), jointSize(0), transparencyMode(0),
      alphaRef(0), comment(nullptr), filePath(nullptr), jointExtraVersion(0), modelExtraVersion(0),
      vertexExtraVersion(0), commentVersion(0), instanceCount(0), instanceCapacity(0), instanceBuffer(0),
      shaderSkinning(0), ownsJointMatrices(0), jointMatrices(nullptr), instanceMatrices(nullptr),
      transitionsEnabled(0), transitionPending(0), pendingFrame(0), pendingStart(0), pendingEnd(0),
      pendingSource(nullptr), pendingClip(nullptr), busy(0), deferUpload(0), geometryState(0),
      textureState(0) {
    // This runs after the initializer list, so its defaults (fps 24, currentFrame 1, jointSize 1,
    // alphaRef 0.6) replace the zeros above.
    VEK_InitModel(this);
}

// Destruction hands the record to VEK_ReleaseModel; nothing is freed directly in this file.
VEK_Ms3d_model::~VEK_Ms3d_model() { VEK_ReleaseModel(this, 0); }

// This only assigns values and returns the same pointer; nothing the pointer fields held is
// released. Fields it does not name, such as useVbo, depthWriteMode, boundMin, boundMax and
// shadowLightPos, keep whatever they had.
VEK_Ms3d_model* VEK_InitModel(VEK_Ms3d_model* m) {
    m->extraUvSets = 0;
    m->hasLods = 0;
    m->hasAnimation = 0;
    m->noTextures = 0;
    m->alphaOverride = 0.0f;
    m->playMode = 0;
    m->weightedSkinning = 0;
    m->pingPongPhase = 0;
    m->endState = 0;
    m->lodCount = 0;
    m->lods = nullptr;
    m->childCount = 0;
    m->children = nullptr;
    m->attachmentCount = 0;
    m->attachmentJoints = nullptr;
    m->attachmentModels = nullptr;
    m->vertices = nullptr;
    m->triangles = nullptr;
    m->groups = nullptr;
    m->materials = nullptr;
    m->joints = nullptr;
    m->silhouettes = nullptr;
    m->silhouetteNormalBuffer = 0;
    m->silhouettePositionBuffer = 0;
    m->silhouetteIndexBuffer = 0;
    m->silhouetteCount = 0;
    m->shadowEdgeBuffer = 0;
    m->shadowCapBuffer = 0;
    m->shadowEdgeVertexCount = 0;
    m->shadowCapVertexCount = 0;
    m->vertexCount = 0;
    m->triangleCount = 0;
    m->groupCount = 0;
    m->materialCount = 0;
    m->jointCount = 0;
    // A fresh record plays at 24 frames per second from frame 1, with no frames loaded yet.
    m->fps = 24.0f;
    m->currentFrame = 1.0f;
    m->totalFrames = 0;
    m->ownsKeyTracks = 0;
    m->jointSize = 1.0f;
    m->transparencyMode = 0;
    m->alphaRef = 0.6f;
    m->comment = nullptr;
    m->filePath = nullptr;
    m->instanceCount = 0;
    m->instanceCapacity = 0;
    m->instanceBuffer = 0;
    m->shaderSkinning = 0;
    m->ownsJointMatrices = 0;
    m->jointMatrices = nullptr;
    m->instanceMatrices = nullptr;
    m->transitionsEnabled = 0;
    m->transitionPending = 0;
    m->pendingSource = nullptr;
    m->pendingClip = nullptr;
    m->busy.store(0);
    m->geometryState = 0;
    m->textureState = 0;
    return m;
}

// The count getters return the stored counts as they are, with no check of the arrays behind them.
uint32_t VEK_GetVertexCount(const VEK_Ms3d_model* m) { return m->vertexCount; }
uint32_t VEK_GetTriangleCount(const VEK_Ms3d_model* m) { return m->triangleCount; }
uint16_t VEK_GetGroupCount(const VEK_Ms3d_model* m) { return m->groupCount; }
uint16_t VEK_GetMaterialCount(const VEK_Ms3d_model* m) { return m->materialCount; }
uint16_t VEK_GetJointCount(const VEK_Ms3d_model* m) { return m->jointCount; }
// These element getters do no bounds or null check: the array must exist and i must be below the
// matching count, or the returned address lies outside the array.
VEK_ModelVertex* VEK_GetVertex(VEK_Ms3d_model* m, uint32_t i) { return &m->vertices[i]; }
VEK_ModelTriangle* VEK_GetTriangle(VEK_Ms3d_model* m, uint32_t i) { return &m->triangles[i]; }
VEK_ModelGroup* VEK_GetGroup(VEK_Ms3d_model* m, uint32_t i) { return &m->groups[i]; }
VEK_ModelMaterial* VEK_GetMaterial(VEK_Ms3d_model* m, uint32_t i) { return &m->materials[i]; }
VEK_ModelJoint* VEK_GetJoint(VEK_Ms3d_model* m, uint32_t i) { return &m->joints[i]; }

// The three range checks accept an index only when the array exists and 0 <= index < count. For
// example, g = -1 and g = groupCount are both refused.
static bool GroupInRange(const VEK_Ms3d_model* m, int32_t g) { return m->groups && g >= 0 && g < m->groupCount; }
static bool MaterialInRange(const VEK_Ms3d_model* m, int32_t i) {
    return m->materials && i >= 0 && i < m->materialCount;
}
static bool JointInRange(const VEK_Ms3d_model* m, int32_t j) { return m->joints && j >= 0 && j < m->jointCount; }

// A bad group gives 0, the same as an empty group.
uint32_t VEK_GetGroupTriangleCount(const VEK_Ms3d_model* m, int32_t g) {
    return GroupInRange(m, g) ? m->groups[g].triangleCount : 0;
}
// Returns 0 when g or k is out of range, which cannot be told apart from triangle index 0.
uint32_t VEK_GetGroupTriangleIndex(const VEK_Ms3d_model* m, int32_t g, uint32_t k) {
    if (!GroupInRange(m, g) || k >= m->groups[g].triangleCount) return 0;
    return m->groups[g].triangleIndices[k];
}
// c picks corner 0, 1 or 2; any other c, a missing array or a t at or past triangleCount gives 0.
uint32_t VEK_GetTriangleVertexIndex(const VEK_Ms3d_model* m, uint32_t t, int32_t c) {
    if (!m->triangles || t >= m->triangleCount || c < 0 || c > 2) return 0;
    return m->triangles[t].vertexIndices[c];
}
// A bad group index gives -1; for a good one the group's stored material index is passed through
// unchanged.
int32_t VEK_GetGroupMaterialIndex(const VEK_Ms3d_model* m, int32_t g) {
    return GroupInRange(m, g) ? m->groups[g].materialIndex : -1;
}
int32_t VEK_GetGroupCornerCount(const VEK_Ms3d_model* m, int32_t g) {
    return GroupInRange(m, g) ? (int32_t)m->groups[g].cornerCount : -1;
}
// The ...Of variants take the element itself and check nothing: the pointer must be valid, and k
// or c must lie within that element's arrays.
uint32_t VEK_GetGroupTriangleCountOf(const VEK_ModelGroup* g) { return g->triangleCount; }
uint32_t VEK_GetGroupTriangleIndexOf(const VEK_ModelGroup* g, uint32_t k) { return g->triangleIndices[k]; }
uint32_t VEK_GetTriangleVertexIndexOf(const VEK_ModelTriangle* t, int32_t c) { return t->vertexIndices[c]; }
int32_t VEK_GetGroupMaterialIndexOf(const VEK_ModelGroup* g) { return g->materialIndex; }
int32_t VEK_GetGroupCornerCountOf(const VEK_ModelGroup* g) { return (int32_t)g->cornerCount; }

// The name and comment getters give null for a bad index; otherwise they give the stored pointer,
// which may itself be null.
char* VEK_GetGroupName(const VEK_Ms3d_model* m, int32_t i) { return GroupInRange(m, i) ? m->groups[i].name : nullptr; }
char* VEK_GetMaterialName(const VEK_Ms3d_model* m, int32_t i) {
    return MaterialInRange(m, i) ? m->materials[i].name : nullptr;
}
char* VEK_GetJointName(const VEK_Ms3d_model* m, int32_t i) { return JointInRange(m, i) ? m->joints[i].name : nullptr; }
char* VEK_GetMaterialComment(const VEK_Ms3d_model* m, int32_t i) {
    return MaterialInRange(m, i) ? m->materials[i].comment : nullptr;
}
char* VEK_GetJointComment(const VEK_Ms3d_model* m, int32_t i) {
    return JointInRange(m, i) ? m->joints[i].comment : nullptr;
}
char* VEK_GetGroupNameOf(const VEK_ModelGroup* g) { return g->name; }
char* VEK_GetMaterialNameOf(const VEK_ModelMaterial* mat) { return mat->name; }
char* VEK_GetJointNameOf(const VEK_ModelJoint* j) { return j->name; }
char* VEK_GetMaterialCommentOf(const VEK_ModelMaterial* mat) { return mat->comment; }
char* VEK_GetJointCommentOf(const VEK_ModelJoint* j) { return j->comment; }

// A bad joint gives -1; otherwise the stored parent index is returned as it is.
int32_t VEK_GetJointParentIndex(const VEK_Ms3d_model* m, int32_t j) {
    return JointInRange(m, j) ? m->joints[j].parentIndex : -1;
}

// On a bad index out is left untouched, so the caller cannot tell failure from the old contents.
void VEK_GetVertexPosition(const VEK_Ms3d_model* m, uint32_t v, float out[3]) {
    if (!m->vertices || v >= m->vertexCount) return;
    std::memcpy(out, m->vertices[v].position, sizeof(float) * 3);
}
void VEK_GetVertexPositionOf(const VEK_ModelVertex* v, float out[3]) {
    std::memcpy(out, v->position, sizeof(float) * 3);
}

// Reads the fourth column of the first three rows of absoluteAnimated, where that matrix keeps its
// translation. The result follows whatever last filled the matrix.
static void AnimatedTranslation(const VEK_ModelJoint& j, float out[3]) {
    out[0] = j.absoluteAnimated[0][3];
    out[1] = j.absoluteAnimated[1][3];
    out[2] = j.absoluteAnimated[2][3];
}

// The rest position comes from the joint's stored position, while the animated form below reads
// the matrix instead. Both return false and leave out alone for a bad index.
bool VEK_GetJointRestPosition(const VEK_Ms3d_model* m, int32_t j, float out[3]) {
    if (!JointInRange(m, j)) return false;
    std::memcpy(out, m->joints[j].position, sizeof(float) * 3);
    return true;
}
bool VEK_GetJointPosition(const VEK_Ms3d_model* m, int32_t j, float out[3]) {
    if (!JointInRange(m, j)) return false;
    AnimatedTranslation(m->joints[j], out);
    return true;
}
// The by-name and by-comment forms return the joint index, or -1 with out untouched. A name must
// match exactly, while comment text only has to appear as a substring.
int32_t VEK_GetJointRestPositionByName(const VEK_Ms3d_model* m, const char* name, float out[3]) {
    int32_t j = VEK_FindJoint(m, name);
    if (j >= 0) VEK_GetJointRestPosition(m, j, out);
    return j;
}
int32_t VEK_GetJointPositionByName(const VEK_Ms3d_model* m, const char* name, float out[3]) {
    int32_t j = VEK_FindJoint(m, name);
    if (j >= 0) VEK_GetJointPosition(m, j, out);
    return j;
}
int32_t VEK_GetJointPositionByComment(const VEK_Ms3d_model* m, const char* text, float out[3]) {
    int32_t j = VEK_FindJointByComment(m, text);
    if (j >= 0) VEK_GetJointPosition(m, j, out);
    return j;
}
int32_t VEK_FindJointRestPositionByComment(const VEK_Ms3d_model* m, const char* text, float out[3]) {
    int32_t j = VEK_FindJointByComment(m, text);
    if (j >= 0) VEK_GetJointRestPosition(m, j, out);
    return j;
}

// Linear search in which the first exact match wins, so when names are duplicated the later
// entries are never found. Entries with a null name are skipped, and a null name or a missing
// array gives -1.
int32_t VEK_FindGroup(const VEK_Ms3d_model* m, const char* name) {
    if (!m->groups || !name) return -1;
    for (int32_t i = 0; i < m->groupCount; i++)
        if (m->groups[i].name && std::strcmp(m->groups[i].name, name) == 0) return i;
    return -1;
}
int32_t VEK_FindMaterial(const VEK_Ms3d_model* m, const char* name) {
    if (!m->materials || !name) return -1;
    for (int32_t i = 0; i < m->materialCount; i++)
        if (m->materials[i].name && std::strcmp(m->materials[i].name, name) == 0) return i;
    return -1;
}
int32_t VEK_FindJoint(const VEK_Ms3d_model* m, const char* name) {
    if (!m->joints || !name) return -1;
    for (int32_t i = 0; i < m->jointCount; i++)
        if (m->joints[i].name && std::strcmp(m->joints[i].name, name) == 0) return i;
    return -1;
}
// Comment searches use strstr, so the first comment containing the text anywhere wins. An empty
// text matches the first non-null comment.
int32_t VEK_FindGroupByComment(const VEK_Ms3d_model* m, const char* text) {
    if (!m->groups || !text) return -1;
    for (int32_t i = 0; i < m->groupCount; i++)
        if (m->groups[i].comment && std::strstr(m->groups[i].comment, text)) return i;
    return -1;
}
int32_t VEK_FindMaterialByComment(const VEK_Ms3d_model* m, const char* text) {
    if (!m->materials || !text) return -1;
    for (int32_t i = 0; i < m->materialCount; i++)
        if (m->materials[i].comment && std::strstr(m->materials[i].comment, text)) return i;
    return -1;
}
int32_t VEK_FindJointByComment(const VEK_Ms3d_model* m, const char* text) {
    if (!m->joints || !text) return -1;
    for (int32_t i = 0; i < m->jointCount; i++)
        if (m->joints[i].comment && std::strstr(m->joints[i].comment, text)) return i;
    return -1;
}

// Calls snprintf twice: first with a null buffer to learn the length, then into a string one byte
// longer for the terminator, which resize then drops. A negative length gives an empty string. The
// format receives n and then count, so it must consume two int arguments in that order.
static std::string FormatNumbered(const char* format, int32_t n, int32_t count) {
    int len = std::snprintf(nullptr, 0, format, n, count);
    if (len < 0) return std::string();
    std::string s((size_t)len + 1, '\0');
    std::snprintf(&s[0], s.size(), format, n, count);
    s.resize((size_t)len);
    return s;
}

// Counts a numbered run: each joint name is tested against the format filled with n and the number
// of matches so far, so the expected number only advances after a hit. With format "arm%d_%d" and
// n = 2 it looks for "arm2_0", then after a match for "arm2_1", and so on. A name that comes
// before its predecessor is never counted.
int32_t VEK_CountNumberedJoints(const VEK_Ms3d_model* m, int32_t n, const char* format) {
    int32_t count = 0;
    if (!m->joints || !format) return 0;
    for (int32_t i = 0; i < m->jointCount; i++) {
        std::string text = FormatNumbered(format, n, count);
        if (m->joints[i].name && std::strstr(m->joints[i].name, text.c_str())) count++;
    }
    return count;
}

// Runs the same count over joint comments; joints without a comment are skipped and do not end the
// run.
int32_t VEK_CountNumberedJointComments(const VEK_Ms3d_model* m, int32_t n, const char* format) {
    int32_t count = 0;
    if (!m->joints || !format) return 0;
    for (int32_t i = 0; i < m->jointCount; i++) {
        if (!m->joints[i].comment) continue;
        std::string text = FormatNumbered(format, n, count);
        if (std::strstr(m->joints[i].comment, text.c_str())) count++;
    }
    return count;
}

// Plain reads of values that VEK_InitModel sets by default to 1, 0.6 and 0.
float VEK_GetJointSize(const VEK_Ms3d_model* m) { return m->jointSize; }
float VEK_GetAlphaRef(const VEK_Ms3d_model* m) { return m->alphaRef; }
int32_t VEK_GetTransparencyMode(const VEK_Ms3d_model* m) { return m->transparencyMode; }

// A hook is stored on the material only for an index in range; a bad index is ignored without
// notice.
void VEK_SetMaterialPreDrawHook(VEK_Ms3d_model* m, int32_t i, VEK_MaterialHook hook) {
    if (MaterialInRange(m, i)) m->materials[i].preDrawHook = hook;
}
void VEK_SetMaterialPostDrawHook(VEK_Ms3d_model* m, int32_t i, VEK_MaterialHook hook) {
    if (MaterialInRange(m, i)) m->materials[i].postDrawHook = hook;
}

// The primary bone owns the vertex at any weight. Each of the three extra bones owns it only when
// its weight, compared as int, is strictly above minWeight, so with minWeight 0 an extra bone of
// weight 0 does not count.
static bool VertexBelongsTo(const VEK_ModelVertex& v, int32_t joint, int8_t minWeight) {
    if (v.boneIndex == joint) return true;
    for (int k = 0; k < 3; k++)
        if (v.extraBones[k] == joint && (int)v.extraWeights[k] > (int)minWeight) return true;
    return false;
}

// Returns 0 both for an unknown joint and for a joint with no matching vertices.
int32_t VEK_CountJointVertices(const VEK_Ms3d_model* m, const char* jointName, int8_t minWeight) {
    int32_t j = VEK_FindJoint(m, jointName);
    if (j < 0 || !m->vertices) return 0;
    int32_t n = 0;
    for (uint32_t i = 0; i < m->vertexCount; i++)
        if (VertexBelongsTo(m->vertices[i], j, minWeight)) n++;
    return n;
}

// Returns -1 for an unknown joint and the joint index otherwise; with a null out or no vertices it
// only looks the joint up. out must hold one pointer to three floats per matching vertex, as many
// as VEK_CountJointVertices gives for the same name and minWeight, because nothing here checks its
// length.
int32_t VEK_GetJointVertices(const VEK_Ms3d_model* m, const char* jointName, int8_t minWeight, float** out) {
    int32_t j = VEK_FindJoint(m, jointName);
    if (j < 0) return -1;
    if (!out || !m->vertices) return j;
    int32_t n = 0;
    for (uint32_t i = 0; i < m->vertexCount; i++) {
        if (!VertexBelongsTo(m->vertices[i], j, minWeight)) continue;
        std::memcpy(out[n++], m->vertices[i].position, sizeof(float) * 3);
    }
    return j;
}

// Writes the eight corners of the stored box, three floats each. The four at boundMin's y come
// first as x0z0, x1z0, x1z1, x0z1, then the four at boundMax's y as x0z1, x1z1, x1z0, x0z0, so
// corner k and corner 7 - k differ only in y.
void VEK_GetBoundingBoxCorners(const VEK_Ms3d_model* m, float out[24]) {
    const float x0 = m->boundMin[0], y0 = m->boundMin[1], z0 = m->boundMin[2];
    const float x1 = m->boundMax[0], y1 = m->boundMax[1], z1 = m->boundMax[2];
    const float c[24] = {x0, y0, z0, x1, y0, z0, x1, y0, z1, x0, y0, z1,
                         x0, y1, z1, x1, y1, z1, x1, y1, z0, x0, y1, z0};
    std::memcpy(out, c, sizeof(c));
}
