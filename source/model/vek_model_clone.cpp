// Cloning a loaded model into an independent record, and the member copy
// the vehicle pools use to move a record.
#include <cstdlib>
#include <cstring>

#include "vek_model_internal.h"
#include "vek_texture_cache.h"

using namespace vekmodel;

namespace {

// Allocates n elements and copies them byte for byte, so T must be trivially copyable. A null
// source or a zero count yields nullptr, not an empty array, and callers store that as "none".
template <typename T>
T* CopyArray(const T* src, size_t n) {
    if (!src || n == 0) return nullptr;
    T* out = new T[n];
    std::memcpy(out, src, sizeof(T) * n);
    return out;
}

// An absent string stays null instead of becoming an empty copy.
char* CopyOptional(const char* s) { return s ? CopyString(s) : nullptr; }

// Names keep the 33-byte minimum the readers give them.
char* CopyName(const char* s) { return s ? CopyString(s, std::strlen(s), 33) : nullptr; }

// Builds a fresh track that owns its own key arrays. Its tangents are rebuilt from the copied keys
// rather than copied, which is why VEK_CloneModel needs no later tangent pass for these tracks.
VEK_JointKeyTrack* CopyTrack(const VEK_JointKeyTrack* src) {
    VEK_JointKeyTrack* t = new VEK_JointKeyTrack();
    t->rotationKeyCount = src->rotationKeyCount;
    t->positionKeyCount = src->positionKeyCount;
    t->rotationKeys = CopyArray(src->rotationKeys, src->rotationKeyCount);
    t->positionKeys = CopyArray(src->positionKeys, src->positionKeyCount);
    BuildTrackTangents(t);
    return t;
}

// A null source array counts as zero groups whatever groupCount says, so a count is never used
// without its array. Each group is reset by InitGroup, with the clone as owner, before its fields
// are set. Fields not copied here keep their initial values, and the per-corner draw arrays are
// rebuilt later by VEK_PrepareModelDraw.
void CloneGroups(VEK_Ms3d_model* dst, const VEK_Ms3d_model* src) {
    dst->groupCount = src->groups ? src->groupCount : 0;
    if (!dst->groupCount) return;
    dst->groups = new VEK_ModelGroup[dst->groupCount];
    for (uint16_t i = 0; i < dst->groupCount; i++) {
        const VEK_ModelGroup& s = src->groups[i];
        VEK_ModelGroup& d = dst->groups[i];
        InitGroup(dst, &d);
        d.name = CopyName(s.name);
        d.comment = CopyOptional(s.comment);
        d.flags = s.flags;
        d.visible = s.visible;
        d.commentFlags = s.commentFlags;
        d.triangleCount = s.triangleCount;
        d.materialIndex = s.materialIndex;
        d.triangleIndices = CopyArray(s.triangleIndices, s.triangleCount);
        // There are four bone entries per corner: a group with 12 corners copies 48 indices and 48
        // weights.
        d.boneIndices = CopyArray(s.boneIndices, (size_t)s.cornerCount * 4);
        d.boneWeights = CopyArray(s.boneWeights, (size_t)s.cornerCount * 4);
    }
}

// The same null-array rule as for groups applies. Scalars and fixed arrays are copied directly,
// names and comments get fresh strings, and texture handles and draw hooks are shared with the
// source.
void CloneMaterials(VEK_Ms3d_model* dst, const VEK_Ms3d_model* src) {
    dst->materialCount = src->materials ? src->materialCount : 0;
    if (!dst->materialCount) return;
    dst->materials = new VEK_ModelMaterial[dst->materialCount];
    for (uint16_t i = 0; i < dst->materialCount; i++) {
        const VEK_ModelMaterial& s = src->materials[i];
        VEK_ModelMaterial& d = dst->materials[i];
        InitMaterial(&d);
        d.name = CopyName(s.name);
        d.comment = CopyOptional(s.comment);
        std::memcpy(d.ambient, s.ambient, sizeof(d.ambient));
        std::memcpy(d.diffuse, s.diffuse, sizeof(d.diffuse));
        std::memcpy(d.specular, s.specular, sizeof(d.specular));
        std::memcpy(d.emissive, s.emissive, sizeof(d.emissive));
        d.shininess = s.shininess;
        d.transparency = s.transparency;
        std::memcpy(d.colorKey, s.colorKey, sizeof(d.colorKey));
        d.envMapMode = s.envMapMode;
        d.textFlags = s.textFlags;
        d.blended = s.blended;
        d.blendSrc = s.blendSrc;
        d.blendDst = s.blendDst;
        d.alphaRefValue = s.alphaRefValue;
        d.envScale = s.envScale;
        std::memcpy(d.texturingTypes, s.texturingTypes, sizeof(d.texturingTypes));
        std::memcpy(d.texturingCoords, s.texturingCoords, sizeof(d.texturingCoords));
        d.reserved0 = s.reserved0;
        std::memcpy(d.reserved1, s.reserved1, sizeof(d.reserved1));
        // Handles are copied as plain numbers; which of them the clone owns is settled by the
        // reference loop below.
        std::memcpy(d.textures, s.textures, sizeof(d.textures));
        std::memcpy(d.ownsTexture, s.ownsTexture, sizeof(d.ownsTexture));
        d.preDrawHook = s.preDrawHook;
        d.postDrawHook = s.postDrawHook;
        // Only slots 0 to 6 are copied, and a slot with no name stays null.
        for (int slot : {0, 1, 2, 4, 3, 5, 6})
            if (s.textureNames[slot]) d.textureNames[slot] = CopyString(s.textureNames[slot]);
        // Every texture the clone owns carries a reference of its own, taken on
        // the texture in the slot: a slot's name need not be what the cache
        // holds it under (an alpha-mapped colour map is not cached at all, a
        // skin is cached under its own path). Slot 7 is never deleted by the
        // material, so it takes none.
        for (int slot = 0; slot < 7; slot++)
            if (d.ownsTexture[slot] && d.textures[slot] && !VEK_ShareTexture(d.textures[slot])) d.ownsTexture[slot] = 0;
    }
}

// Expects dst->jointCount to be set from the source already, as VEK_CloneModel does just before
// the call. With no source joints the count is forced to zero, and a zero count allocates nothing.
void CloneJoints(VEK_Ms3d_model* dst, const VEK_Ms3d_model* src) {
    if (!src->joints || !dst->jointCount) {
        dst->jointCount = src->joints ? src->jointCount : 0;
        return;
    }
    dst->joints = new VEK_ModelJoint[dst->jointCount];
    for (uint16_t j = 0; j < dst->jointCount; j++) {
        const VEK_ModelJoint& s = src->joints[j];
        VEK_ModelJoint& d = dst->joints[j];
        // Whatever track InitJoint left is deleted, so the slot ends up holding only the source's
        // track (copied or borrowed) or nullptr.
        InitJoint(&d);
        delete d.keyTrack;
        d.keyTrack = nullptr;
        d.comment = CopyOptional(s.comment);
        d.name = CopyName(s.name);
        d.parentName = CopyName(s.parentName);
        d.flags = s.flags;
        std::memcpy(d.color, s.color, sizeof(d.color));
        std::memcpy(d.rotation, s.rotation, sizeof(d.rotation));
        std::memcpy(d.position, s.position, sizeof(d.position));
        if (s.keyTrack) {
            // Tracks the source owns are copied; tracks it borrows from another
            // model or a clip stay borrowed, and the clone never frees them.
            d.keyTrack = src->ownsKeyTracks ? CopyTrack(s.keyTrack) : s.keyTrack;
        }
    }
}

// Rebuilds the rest matrices instead of copying them. The local matrix comes from the Euler
// rotation with the position in column 3, and the absolute matrix composes it with the parent's
// absolute matrix. Joints are visited in index order, so a parent's absoluteRest is ready only
// when its index is below its child's. Animated matrices are copied unchanged.
void CloneJointMatrices(VEK_Ms3d_model* dst, const VEK_Ms3d_model* src) {
    for (uint16_t j = 0; dst->joints && j < dst->jointCount; j++) {
        VEK_ModelJoint& d = dst->joints[j];
        const VEK_ModelJoint& s = src->joints[j];
        d.parentIndex = s.parentIndex;
        VEK_EulerToMatrix(d.rotation, d.localRest);
        for (int i = 0; i < 3; i++) d.localRest[i][3] = d.position[i];
        // A negative or out-of-range parent index, such as -1 for a root, makes the local rest
        // matrix the joint's absolute one.
        if (d.parentIndex >= 0 && d.parentIndex < dst->jointCount)
            VEK_ConcatJointTransform(dst->joints[d.parentIndex].absoluteRest, d.localRest, d.absoluteRest);
        else
            std::memcpy(d.absoluteRest, d.localRest, sizeof(d.absoluteRest));
        std::memcpy(d.localAnimated, s.localAnimated, sizeof(d.localAnimated));
        std::memcpy(d.absoluteAnimated, s.absoluteAnimated, sizeof(d.absoluteAnimated));
    }
}

}  // namespace

// Builds dst as a deep copy of src. Geometry, strings, groups, materials and owned tracks are
// duplicated, and texture handles gain references of their own. Attached models and borrowed
// tracks stay shared. Draw data and the instance buffer are then built fresh for the clone, and
// the call always returns true.
bool VEK_CloneModel(VEK_Ms3d_model* dst, const VEK_Ms3d_model* src) {
    VEK_InitModel(dst);
    dst->filePath = CopyOptional(src->filePath);

    // A model without a vertex array clones with zero vertices, whatever vertexCount says.
    dst->vertexCount = src->vertices ? src->vertexCount : 0;
    dst->vertices = CopyArray(src->vertices, dst->vertexCount);
    dst->originRadius = src->originRadius;
    dst->boundRadius = src->boundRadius;
    std::memcpy(dst->boundCentre, src->boundCentre, sizeof(dst->boundCentre));
    std::memcpy(dst->boundMin, src->boundMin, sizeof(dst->boundMin));
    std::memcpy(dst->boundMax, src->boundMax, sizeof(dst->boundMax));

    dst->triangleCount = src->triangles ? src->triangleCount : 0;
    dst->triangles = CopyArray(src->triangles, dst->triangleCount);

    CloneGroups(dst, src);
    CloneMaterials(dst, src);
    // Material pointers are resolved against the clone's own array, never the source's. A group
    // whose index is out of range keeps the pointer InitGroup gave it.
    for (uint16_t i = 0; i < dst->groupCount; i++) {
        VEK_ModelGroup& g = dst->groups[i];
        if (g.materialIndex >= 0 && g.materialIndex < dst->materialCount) g.material = &dst->materials[g.materialIndex];
    }

    dst->animStartMs = src->animStartMs;
    dst->startFrame = src->startFrame;
    dst->endFrame = src->endFrame;
    dst->fps = src->fps;
    dst->currentFrame = src->currentFrame;
    dst->totalFrames = src->totalFrames;
    dst->loop = src->loop;
    dst->endState = src->endState;
    dst->ownsKeyTracks = src->ownsKeyTracks;
    dst->hasAnimation = src->hasAnimation;
    // CloneJoints reads this count, so it has to be set before that call.
    dst->jointCount = src->jointCount;
    CloneJoints(dst, src);

    dst->transitionsEnabled = src->transitionsEnabled;
    dst->transitionPending = src->transitionPending;
    dst->pendingFrame = src->pendingFrame;
    dst->pendingStart = src->pendingStart;
    dst->pendingEnd = src->pendingEnd;
    dst->pendingSource = src->pendingSource;
    dst->pendingClip = src->pendingClip;

    dst->extraUvSets = src->extraUvSets;
    dst->comment = CopyOptional(src->comment);
    dst->jointSize = src->jointSize;
    dst->transparencyMode = src->transparencyMode;
    dst->alphaRef = src->alphaRef;
    dst->alphaOverride = src->alphaOverride;
    dst->jointExtraVersion = src->jointExtraVersion;
    dst->modelExtraVersion = src->modelExtraVersion;
    dst->vertexExtraVersion = src->vertexExtraVersion;
    dst->commentVersion = src->commentVersion;
    dst->useVbo = src->useVbo;
    dst->shaderSkinning = src->shaderSkinning;
    dst->depthWriteMode = src->depthWriteMode;
    // Only matrices the source owns are copied. A borrowed matrix array is not carried over, and
    // dst keeps what VEK_InitModel set.
    if (src->ownsJointMatrices && src->jointMatrices && dst->jointCount) {
        dst->jointMatrices = CopyArray(src->jointMatrices, dst->jointCount);
        dst->ownsJointMatrices = 1;
    }

    // The whole array, so that the capacity the clone keeps is what it holds.
    if (src->instanceMatrices && src->instanceCapacity) {
        // The array is copied up to capacity, not just to instanceCount.
        dst->instanceMatrices = CopyArray(src->instanceMatrices, src->instanceCapacity);
        dst->instanceCount = src->instanceCount;
        dst->instanceCapacity = src->instanceCapacity;
    }

    dst->deferUpload = src->deferUpload;
    dst->textureState = src->textureState;
    // geometryState has to be 1 before VEK_PrepareModelDraw, because VEK_CreateModelBuffers
    // returns without uploading otherwise; a GPU clone then ends at 2.
    if (dst->deferUpload != 1) dst->geometryState = 1;
    VEK_PrepareModelDraw(dst);
    VEK_CreateInstanceBuffer(dst);
    // A CPU-array clone (useVbo 0) ends at 1, which Ready reads as drawable. A deferred GPU clone
    // also sits at 1 and is not drawable until its buffers are created.
    if (dst->useVbo != 1 || dst->deferUpload != 0) dst->geometryState = 1;

    // Needs the joints CloneJoints allocated and reads src->joints at the same indices.
    if (dst->joints) CloneJointMatrices(dst, src);
    // No tangent pass here: copied tracks got theirs as they were copied, and
    // borrowed tracks must not be written (nor owned) by the clone.

    dst->hasLods = src->hasLods;
    // LODs and children are cloned recursively into freshly allocated arrays. If an allocation
    // fails the count is not copied, so the clone reports none. Recursive results need no check,
    // since cloning always returns true.
    if (src->lodCount > 0 && src->lods) {
        dst->lods = AllocateModelArray(src->lodCount);
        if (dst->lods) {
            dst->lodCount = src->lodCount;
            for (int32_t i = 0; i < src->lodCount; i++) VEK_CloneModel(&dst->lods[i], &src->lods[i]);
        }
    }
    if (src->childCount > 0 && src->children) {
        dst->children = AllocateModelArray(src->childCount);
        if (dst->children) {
            dst->childCount = src->childCount;
            for (int32_t i = 0; i < src->childCount; i++) VEK_CloneModel(&dst->children[i], &src->children[i]);
        }
    }
    // Both source arrays must exist. Joint indices and model pointers are copied shallowly, so the
    // clone draws the very same attached models and does not own them. If either allocation fails,
    // attachmentCount is not copied.
    if (src->attachmentCount > 0 && src->attachmentJoints && src->attachmentModels) {
        const size_t n = (size_t)src->attachmentCount;
        dst->attachmentJoints = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
        dst->attachmentModels = static_cast<VEK_Ms3d_model**>(std::calloc(n, sizeof(VEK_Ms3d_model*)));
        if (dst->attachmentJoints && dst->attachmentModels) {
            std::memcpy(dst->attachmentJoints, src->attachmentJoints, n * sizeof(int32_t));
            std::memcpy(dst->attachmentModels, src->attachmentModels, n * sizeof(VEK_Ms3d_model*));
            dst->attachmentCount = src->attachmentCount;
        }
    }
    return true;
}

// A shallow member-wise copy used to move a record. Every pointer and GL name is shared with s,
// not duplicated, so only one of the two records may later free them. busy is an atomic and cannot
// be assigned directly, hence the load and store. Self-assignment returns at once.
VEK_Ms3d_model& VEK_Ms3d_model::operator=(const VEK_Ms3d_model& s) {
    if (this == &s) return *this;
    extraUvSets = s.extraUvSets;
    hasLods = s.hasLods;
    useVbo = s.useVbo;
    ragdollDriven = s.ragdollDriven;
    hasAnimation = s.hasAnimation;
    depthWriteMode = s.depthWriteMode;
    animStartMs = s.animStartMs;
    startFrame = s.startFrame;
    endFrame = s.endFrame;
    std::memcpy(boundCentre, s.boundCentre, sizeof(boundCentre));
    boundRadius = s.boundRadius;
    originRadius = s.originRadius;
    std::memcpy(boundMin, s.boundMin, sizeof(boundMin));
    std::memcpy(boundMax, s.boundMax, sizeof(boundMax));
    noTextures = s.noTextures;
    alphaOverride = s.alphaOverride;
    playMode = s.playMode;
    weightedSkinning = s.weightedSkinning;
    pingPongPhase = s.pingPongPhase;
    endState = s.endState;
    lodCount = s.lodCount;
    lods = s.lods;
    childCount = s.childCount;
    children = s.children;
    attachmentCount = s.attachmentCount;
    attachmentJoints = s.attachmentJoints;
    attachmentModels = s.attachmentModels;
    vertices = s.vertices;
    triangles = s.triangles;
    groups = s.groups;
    materials = s.materials;
    joints = s.joints;
    std::memcpy(shadowLightPos, s.shadowLightPos, sizeof(shadowLightPos));
    silhouettes = s.silhouettes;
    silhouetteNormalBuffer = s.silhouetteNormalBuffer;
    silhouettePositionBuffer = s.silhouettePositionBuffer;
    silhouetteIndexBuffer = s.silhouetteIndexBuffer;
    silhouetteCount = s.silhouetteCount;
    shadowEdgeBuffer = s.shadowEdgeBuffer;
    shadowCapBuffer = s.shadowCapBuffer;
    shadowEdgeVertexCount = s.shadowEdgeVertexCount;
    shadowCapVertexCount = s.shadowCapVertexCount;
    vertexCount = s.vertexCount;
    triangleCount = s.triangleCount;
    groupCount = s.groupCount;
    materialCount = s.materialCount;
    jointCount = s.jointCount;
    fps = s.fps;
    currentFrame = s.currentFrame;
    totalFrames = s.totalFrames;
    loop = s.loop;
    ownsKeyTracks = s.ownsKeyTracks;
    jointSize = s.jointSize;
    transparencyMode = s.transparencyMode;
    alphaRef = s.alphaRef;
    comment = s.comment;
    filePath = s.filePath;
    jointExtraVersion = s.jointExtraVersion;
    modelExtraVersion = s.modelExtraVersion;
    vertexExtraVersion = s.vertexExtraVersion;
    commentVersion = s.commentVersion;
    instanceCount = s.instanceCount;
    instanceCapacity = s.instanceCapacity;
    instanceBuffer = s.instanceBuffer;
    shaderSkinning = s.shaderSkinning;
    ownsJointMatrices = s.ownsJointMatrices;
    jointMatrices = s.jointMatrices;
    instanceMatrices = s.instanceMatrices;
    transitionsEnabled = s.transitionsEnabled;
    transitionPending = s.transitionPending;
    pendingFrame = s.pendingFrame;
    pendingStart = s.pendingStart;
    pendingEnd = s.pendingEnd;
    pendingSource = s.pendingSource;
    pendingClip = s.pendingClip;
    busy.store(s.busy.load());
    deferUpload = s.deferUpload;
    geometryState = s.geometryState;
    textureState = s.textureState;
    // The groups now belong to this record; their back pointer must not name
    // the source, which the caller re-initialises next.
    for (uint16_t i = 0; groups && i < groupCount; i++) groups[i].model = this;
    return *this;
}
