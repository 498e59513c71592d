#pragma once
// The engine's model record: vertices, triangles, groups, materials and a
// skeleton with key tracks, read from and written to MilkShape 3D files, plus
// the per-model state of drawing, skinning, silhouettes and loading.
//
// Everything here except the draw preparation's buffer upload, the
// silhouette buffers and the shadow-volume draws works without a GL context:
// GL work only happens for models whose useVbo byte is set and whose upload
// is not deferred.
#include <atomic>
#include <cstdint>
#include <string>

#include "vek_math.h"
#include "vek_model_options.h"

struct VEK_Image;
struct VEK_AnimationClip;
struct VEK_Ms3d_model;

struct VEK_ModelVertex {
    uint8_t flags;
    float position[3];
    int8_t boneIndex;  // -1 none
    uint8_t referenceCount;
    int8_t extraBones[3];
    uint8_t extraWeights[3];  // percent
    uint32_t extraData;
};

struct VEK_ModelTriangle {
    uint16_t flags;
    uint32_t vertexIndices[3];
    float normals[3][3];
    float s[3], t[3];
    float s2[3], t2[3];
    uint8_t smoothingGroup;
    uint8_t groupIndex;
    uint8_t facesLight;
    int32_t neighbours[3];
    float plane[4];
};

struct VEK_ModelMaterial;

struct VEK_ModelGroup {
    char* name;  // at least 32 bytes
    uint8_t flags;
    uint32_t* cornerIndices;
    uint32_t* triangleIndices;
    uint32_t triangleCount;
    int32_t materialIndex;
    VEK_Ms3d_model* model;
    float* positions;
    float* normals;
    float* tangents;
    float* texCoords;
    float* texCoords2;
    VEK_ModelMaterial* material;
    float* boneIndices;
    float* boneWeights;
    uint32_t cornerCount;
    uint32_t vao;
    uint32_t normalBuffer, positionBuffer, texCoordBuffer, texCoord2Buffer, tangentBuffer;
    uint32_t indexBuffer;
    uint32_t boneIndexBuffer, boneWeightBuffer;
    uint8_t visible;
    uint32_t commentFlags;  // 1 "#cf", 2 "#ns"
    char* comment;
};

// textFlags bits
enum {
    VEK_MATERIAL_ENV = 1,
    VEK_MATERIAL_MASK = 2,
    VEK_MATERIAL_CULL = 4,
    VEK_MATERIAL_NO_LIGHT = 8,
    VEK_MATERIAL_NO_SILHOUETTE = 16,
    VEK_MATERIAL_FORCE_ALPHA = 32,
};
// commentFlags bits
enum { VEK_GROUP_CF = 1, VEK_GROUP_NO_SILHOUETTE = 2 };

struct VEK_ModelMaterial {
    char* name;  // at least 32 bytes
    float ambient[4], diffuse[4], specular[4], emissive[4];
    float shininess;
    float transparency;
    uint8_t colorKey[3];
    uint8_t envMapMode;  // 0 none, 1 sphere map, 2 cube reflection map
    uint32_t textFlags;
    char* textureNames[7];
    uint32_t textures[8];
    VEK_Image* images[7];
    uint8_t imageStates[7];
    uint8_t ownsTexture[8];
    VEK_MaterialHook preDrawHook;
    VEK_MaterialHook postDrawHook;
    uint8_t blended;
    int16_t blendSrc;
    int16_t blendDst;
    float alphaRefValue;
    float envScale;
    int16_t texturingTypes[3];
    int16_t texturingCoords[2];
    uint16_t reserved0;
    float reserved1[3];
    char* comment;
};

struct VEK_JointKey {
    float time;  // frames
    float value[3];
};
static_assert(sizeof(VEK_JointKey) == 16, "a key is 16 bytes in memory and in files");

struct VEK_JointKeyTrack {
    float* trackTangents;  // 6 per position key: incoming xyz, outgoing xyz
    VEK_JointKey* rotationKeys;
    VEK_JointKey* positionKeys;
    uint16_t rotationKeyCount;
    uint16_t positionKeyCount;
};

struct VEK_ModelJoint {
    uint8_t flags;
    char* name;        // at least 32 bytes
    char* parentName;  // at least 32 bytes, empty for a root
    float rotation[3];
    float position[3];
    float poseRotation[3];
    float posePosition[3];
    VEK_JointKeyTrack* keyTrack;
    float color[3];
    int32_t parentIndex;
    // 3x4, row by row, translation in column 3.
    float localRest[3][4];
    float absoluteRest[3][4];
    float localAnimated[3][4];
    float absoluteAnimated[3][4];
    char* comment;
};

// 48 bytes, the same in memory and in the cache file.
struct VEK_SilhouetteRecord {
    uint32_t vertexIndices[3];
    float normals[3][3];
};
static_assert(sizeof(VEK_SilhouetteRecord) == 48, "silhouette records are 48 bytes");

struct VEK_Ms3d_model {
    VEK_Ms3d_model();
    virtual ~VEK_Ms3d_model();
    VEK_Ms3d_model(const VEK_Ms3d_model&) = delete;
    // Member copy, pointers included: both records then share every array and
    // GL object. The caller re-initialises the source and never releases it.
    VEK_Ms3d_model& operator=(const VEK_Ms3d_model& src);

    uint8_t extraUvSets;
    uint8_t hasLods;
    uint8_t useVbo;
    uint8_t ragdollDriven;
    uint8_t hasAnimation;
    uint32_t depthWriteMode;
    uint32_t animStartMs;
    float startFrame;
    float endFrame;
    float boundCentre[3];
    float boundRadius;
    float originRadius;
    float boundMin[3];
    float boundMax[3];
    uint8_t noTextures;
    float alphaOverride;
    uint8_t playMode;
    uint8_t weightedSkinning;
    uint8_t pingPongPhase;
    uint8_t endState;
    int32_t lodCount;
    VEK_Ms3d_model* lods;
    int32_t childCount;
    VEK_Ms3d_model* children;
    int32_t attachmentCount;
    int32_t* attachmentJoints;
    VEK_Ms3d_model** attachmentModels;
    VEK_ModelVertex* vertices;
    VEK_ModelTriangle* triangles;
    VEK_ModelGroup* groups;
    VEK_ModelMaterial* materials;
    VEK_ModelJoint* joints;
    float shadowLightPos[4];
    VEK_SilhouetteRecord* silhouettes;
    uint32_t silhouetteNormalBuffer;
    uint32_t silhouettePositionBuffer;
    uint32_t silhouetteIndexBuffer;
    uint32_t silhouetteCount;
    uint32_t shadowEdgeBuffer;
    uint32_t shadowCapBuffer;
    uint32_t shadowEdgeVertexCount;
    uint32_t shadowCapVertexCount;
    uint32_t vertexCount;
    uint32_t triangleCount;
    uint16_t groupCount;
    uint16_t materialCount;
    uint16_t jointCount;
    float fps;
    float currentFrame;
    int32_t totalFrames;
    uint8_t loop;
    uint8_t ownsKeyTracks;
    float jointSize;
    int32_t transparencyMode;
    float alphaRef;
    char* comment;
    char* filePath;
    int32_t jointExtraVersion;
    int32_t modelExtraVersion;
    int32_t vertexExtraVersion;
    int32_t commentVersion;
    uint32_t instanceCount;
    uint32_t instanceCapacity;
    uint32_t instanceBuffer;
    uint8_t shaderSkinning;
    uint8_t ownsJointMatrices;
    VEK_Matrix* jointMatrices;
    VEK_Matrix* instanceMatrices;
    uint8_t transitionsEnabled;
    uint8_t transitionPending;
    float pendingFrame;
    float pendingStart;
    float pendingEnd;
    VEK_Ms3d_model* pendingSource;
    VEK_AnimationClip* pendingClip;
    // Exactly 1 means a thread is loading, skinning or drawing the model.
    std::atomic<uint8_t> busy;
    uint8_t deferUpload;
    uint8_t geometryState;  // 0 nothing, 1 CPU arrays, 2 GL objects
    uint8_t textureState;
};

// ---- Record ------------------------------------------------------------------
VEK_Ms3d_model* VEK_InitModel(VEK_Ms3d_model* model);

uint32_t VEK_GetVertexCount(const VEK_Ms3d_model* model);
uint32_t VEK_GetTriangleCount(const VEK_Ms3d_model* model);
uint16_t VEK_GetGroupCount(const VEK_Ms3d_model* model);
uint16_t VEK_GetMaterialCount(const VEK_Ms3d_model* model);
uint16_t VEK_GetJointCount(const VEK_Ms3d_model* model);
VEK_ModelVertex* VEK_GetVertex(VEK_Ms3d_model* model, uint32_t index);
VEK_ModelTriangle* VEK_GetTriangle(VEK_Ms3d_model* model, uint32_t index);
VEK_ModelGroup* VEK_GetGroup(VEK_Ms3d_model* model, uint32_t index);
VEK_ModelMaterial* VEK_GetMaterial(VEK_Ms3d_model* model, uint32_t index);
VEK_ModelJoint* VEK_GetJoint(VEK_Ms3d_model* model, uint32_t index);
// Out-of-range indices give 0 (or -1 for the material index).
uint32_t VEK_GetGroupTriangleCount(const VEK_Ms3d_model* model, int32_t group);
uint32_t VEK_GetGroupTriangleIndex(const VEK_Ms3d_model* model, int32_t group, uint32_t k);
uint32_t VEK_GetTriangleVertexIndex(const VEK_Ms3d_model* model, uint32_t triangle, int32_t corner);
int32_t VEK_GetGroupMaterialIndex(const VEK_Ms3d_model* model, int32_t group);
int32_t VEK_GetGroupCornerCount(const VEK_Ms3d_model* model, int32_t group);
uint32_t VEK_GetGroupTriangleCountOf(const VEK_ModelGroup* group);
uint32_t VEK_GetGroupTriangleIndexOf(const VEK_ModelGroup* group, uint32_t k);
uint32_t VEK_GetTriangleVertexIndexOf(const VEK_ModelTriangle* triangle, int32_t corner);
int32_t VEK_GetGroupMaterialIndexOf(const VEK_ModelGroup* group);
int32_t VEK_GetGroupCornerCountOf(const VEK_ModelGroup* group);
char* VEK_GetGroupName(const VEK_Ms3d_model* model, int32_t index);
char* VEK_GetMaterialName(const VEK_Ms3d_model* model, int32_t index);
char* VEK_GetJointName(const VEK_Ms3d_model* model, int32_t index);
char* VEK_GetMaterialComment(const VEK_Ms3d_model* model, int32_t index);
char* VEK_GetJointComment(const VEK_Ms3d_model* model, int32_t index);
char* VEK_GetGroupNameOf(const VEK_ModelGroup* group);
char* VEK_GetMaterialNameOf(const VEK_ModelMaterial* material);
char* VEK_GetJointNameOf(const VEK_ModelJoint* joint);
char* VEK_GetMaterialCommentOf(const VEK_ModelMaterial* material);
char* VEK_GetJointCommentOf(const VEK_ModelJoint* joint);
int32_t VEK_GetJointParentIndex(const VEK_Ms3d_model* model, int32_t joint);
void VEK_GetVertexPosition(const VEK_Ms3d_model* model, uint32_t vertex, float out[3]);
void VEK_GetVertexPositionOf(const VEK_ModelVertex* vertex, float out[3]);
bool VEK_GetJointRestPosition(const VEK_Ms3d_model* model, int32_t joint, float out[3]);
bool VEK_GetJointPosition(const VEK_Ms3d_model* model, int32_t joint, float out[3]);
int32_t VEK_GetJointRestPositionByName(const VEK_Ms3d_model* model, const char* name, float out[3]);
int32_t VEK_GetJointPositionByName(const VEK_Ms3d_model* model, const char* name, float out[3]);
int32_t VEK_GetJointPositionByComment(const VEK_Ms3d_model* model, const char* text, float out[3]);
int32_t VEK_FindJointRestPositionByComment(const VEK_Ms3d_model* model, const char* text, float out[3]);
int32_t VEK_FindGroup(const VEK_Ms3d_model* model, const char* name);
int32_t VEK_FindMaterial(const VEK_Ms3d_model* model, const char* name);
int32_t VEK_FindJoint(const VEK_Ms3d_model* model, const char* name);
int32_t VEK_FindGroupByComment(const VEK_Ms3d_model* model, const char* text);
int32_t VEK_FindMaterialByComment(const VEK_Ms3d_model* model, const char* text);
int32_t VEK_FindJointByComment(const VEK_Ms3d_model* model, const char* text);
// format takes two integers: n and the running count.
int32_t VEK_CountNumberedJoints(const VEK_Ms3d_model* model, int32_t n, const char* format);
int32_t VEK_CountNumberedJointComments(const VEK_Ms3d_model* model, int32_t n, const char* format);
float VEK_GetJointSize(const VEK_Ms3d_model* model);
float VEK_GetAlphaRef(const VEK_Ms3d_model* model);
int32_t VEK_GetTransparencyMode(const VEK_Ms3d_model* model);
void VEK_SetMaterialPreDrawHook(VEK_Ms3d_model* model, int32_t material, VEK_MaterialHook hook);
void VEK_SetMaterialPostDrawHook(VEK_Ms3d_model* model, int32_t material, VEK_MaterialHook hook);
int32_t VEK_CountJointVertices(const VEK_Ms3d_model* model, const char* jointName, int8_t minWeight);
int32_t VEK_GetJointVertices(const VEK_Ms3d_model* model, const char* jointName, int8_t minWeight, float** out);
void VEK_GetBoundingBoxCorners(const VEK_Ms3d_model* model, float out[24]);

// ---- Lifecycle -------------------------------------------------------------------
uint8_t VEK_LoadModel(VEK_Ms3d_model* model, const char* path, uint8_t deferUpload);
void VEK_ReleaseModel(VEK_Ms3d_model* model, uint32_t maxWaits);
void VEK_FreeModel(VEK_Ms3d_model* model);
void VEK_FreeKeyTracks(VEK_Ms3d_model* model);
void VEK_FreeMaterials(VEK_Ms3d_model* model);
void VEK_FreeGroups(VEK_Ms3d_model* model);
void VEK_FreeJoints(VEK_Ms3d_model* model);

// ---- MilkShape 3D files ------------------------------------------------------------
bool VEK_LoadMs3dFile(VEK_Ms3d_model* model, const char* path, uint8_t deferUpload);
// The same from bytes in memory; path (may be null) only serves to find the
// material files and the silhouette cache beside the model.
bool VEK_LoadMs3dMemory(VEK_Ms3d_model* model, const uint8_t* data, size_t size, const char* path,
                        uint8_t deferUpload);
void VEK_ComputeModelBounds(VEK_Ms3d_model* model);
void VEK_ScaleModelVertices(VEK_Ms3d_model* model);
// False when the file cannot be created or a count or index does not fit the
// file's 16-bit fields (nothing is written then).
bool VEK_SaveMs3dFile(const VEK_Ms3d_model* model, const char* path);

// Building a record in memory (tools, the content generator, tests). The
// arrays come zeroed with the reader's defaults: vertices without bones,
// groups visible with no material, materials with the reader's material
// defaults, joints with an empty key track each; fps 24, all four trailing
// blocks marked (comment 1, vertex extras 2, joint extras 1, model extras 1).
// Whatever the record held before is released first.
void VEK_AllocateModel(VEK_Ms3d_model* model, uint32_t vertexCount, uint32_t triangleCount, uint16_t groupCount,
                       uint16_t materialCount, uint16_t jointCount);
void VEK_SetGroupTriangles(VEK_Ms3d_model* model, int32_t group, const char* name, const uint32_t* triangles,
                           uint32_t count, int32_t materialIndex);
void VEK_SetMaterialName(VEK_Ms3d_model* model, int32_t material, const char* name);
void VEK_SetMaterialTextureName(VEK_Ms3d_model* model, int32_t material, int32_t slot, const char* file);
void VEK_SetJointNames(VEK_Ms3d_model* model, int32_t joint, const char* name, const char* parentName);
// Key times in frames, as the record keeps them.
void VEK_SetJointKeys(VEK_Ms3d_model* model, int32_t joint, const VEK_JointKey* rotationKeys,
                      uint16_t rotationCount, const VEK_JointKey* positionKeys, uint16_t positionCount);
void VEK_SetGroupComment(VEK_Ms3d_model* model, int32_t group, const char* text);
void VEK_SetMaterialComment(VEK_Ms3d_model* model, int32_t material, const char* text);
void VEK_SetJointComment(VEK_Ms3d_model* model, int32_t joint, const char* text);
void VEK_SetModelComment(VEK_Ms3d_model* model, const char* text);
// Bounds, hasAnimation and the material colour alphas from the data set so far.
void VEK_FinishModel(VEK_Ms3d_model* model);

// ---- Material texts -------------------------------------------------------------
uint32_t VEK_ParseMaterialText(VEK_ModelMaterial* material, const char* text);
void VEK_ParseGroupCommentFlags(VEK_ModelGroup* group);
void VEK_AttachMaterialTexts(VEK_Ms3d_model* model);
int16_t VEK_TexturingTypeCode(const char* name);
int16_t VEK_BlendFactorCode(const char* name);
char* VEK_MakeModelRelativePath(const char* name, const char* modelPath);  // delete[]
void VEK_MakeModelRelativePathInto(char** out, const char* name, const char* modelPath);
void VEK_CallPreDrawHook(VEK_Ms3d_model* model, VEK_ModelGroup* group);
void VEK_CallPostDrawHook(VEK_Ms3d_model* model, VEK_ModelGroup* group);

// ---- Silhouettes --------------------------------------------------------------------
void VEK_BuildSilhouettes(VEK_Ms3d_model* model);
void VEK_MakeSilhouetteBuffers(VEK_Ms3d_model* model);
void VEK_DeleteSilhouetteBuffers(VEK_Ms3d_model* model);
bool VEK_ReadSilhouetteCache(VEK_Ms3d_model* model, const char* path);
bool VEK_WriteSilhouetteCache(const VEK_Ms3d_model* model, const char* path);
// The cache file beside a model: folder + "/" + base name + "_data.cache";
// a path without a folder gives a file in the current folder.
std::string VEK_SilhouetteCachePath(const char* modelPath);
void VEK_TriangleFaceNormal(const VEK_Ms3d_model* model, const float* a, const float* b, const float* c,
                            float out[3]);
void VEK_DrawShadowVolume(VEK_Ms3d_model* model, bool withCaps);
void VEK_DrawShadowVolumeSkinned(VEK_Ms3d_model* model, bool withCaps);

// ---- Draw preparation ------------------------------------------------------------
void VEK_PrepareModelDraw(VEK_Ms3d_model* model);
void VEK_CreateModelBuffers(VEK_Ms3d_model* model);
void VEK_CreateModelVaos(VEK_Ms3d_model* model);
void VEK_CreateModelVaosWithAttributes(VEK_Ms3d_model* model, uint32_t arrayMask, uint32_t instanceAttribute,
                                       uint32_t boneAttribute);
void VEK_ComputeTriangleTangent(VEK_Ms3d_model* model, uint32_t triangle, int32_t groupIndex, uint32_t firstCorner);
void VEK_DeleteModelDrawData(VEK_Ms3d_model* model);
void VEK_BuildSecondUvArrays(VEK_Ms3d_model* model, bool force);

// ---- Skinning ----------------------------------------------------------------------
void VEK_UpdateSkinnedVertices(VEK_Ms3d_model* model);
void VEK_UpdateSkinnedVerticesCopy(VEK_Ms3d_model* model);
void VEK_SkinVertexPosition(const VEK_Ms3d_model* model, const VEK_ModelVertex* vertex, float out[3]);
void VEK_SkinVertexNormal(const VEK_Ms3d_model* model, const VEK_ModelVertex* vertex, const float normal[3],
                          float out[3]);
void VEK_SkinVertexPositionWeighted(const VEK_Ms3d_model* model, const VEK_ModelVertex* vertex, float out[3]);
void VEK_SkinVertexNormalWeighted(const VEK_Ms3d_model* model, const VEK_ModelVertex* vertex,
                                  const float normal[3], float out[3]);
void VEK_GetVertexBoneWeights(const VEK_Ms3d_model* model, const VEK_ModelVertex* vertex, int32_t joints[4],
                              int32_t weights[4]);
void VEK_UpdateJointMatrices(VEK_Ms3d_model* model);
float VEK_GetAnimationFps(const VEK_Ms3d_model* model);
int32_t VEK_GetTotalFrames(const VEK_Ms3d_model* model);
float VEK_GetAnimationFrame(const VEK_Ms3d_model* model);

// ---- Skeleton ------------------------------------------------------------------------
void VEK_SetupJoints(VEK_Ms3d_model* model);
void VEK_SetupKeyTangents(VEK_Ms3d_model* model);
void VEK_SetAnimationFrame(VEK_Ms3d_model* model, float frame);
void VEK_AnimateJoint(VEK_Ms3d_model* model, int32_t joint, float frame);
void VEK_ResetToRestPose(VEK_Ms3d_model* model);
void VEK_OffsetJointRestRotation(VEK_Ms3d_model* model, int32_t joint, const float delta[3]);

void VEK_EulerToMatrix(const float angles[3], float out[3][4]);
void VEK_ConcatJointTransform(const float a[3][4], const float b[3][4], float out[3][4]);
void VEK_RotateByJoint(const float v[3], const float m[3][4], float out[3]);
void VEK_InverseRotateByJoint(const float v[3], const float m[3][4], float out[3]);
void VEK_TransformByJoint(const float v[3], const float m[3][4], float out[3]);
void VEK_InverseTransformByJoint(const float v[3], const float m[3][4], float out[3]);
void VEK_EulerToQuaternion(const float angles[3], float out[4]);  // x, y, z, w
void VEK_QuaternionToMatrix(const float q[4], float m[3][4]);
void VEK_SlerpQuaternion(const float q0[4], float q1[4], float t, float out[4]);
void VEK_ClearBounds(float min[3], float max[3]);
void VEK_AddPointToBounds(const float point[3], float min[3], float max[3]);

// Joint matrices as GL column-major 4x4; nothing happens for a bad joint.
void VEK_GetJointMatrix(const VEK_Ms3d_model* model, int32_t joint, float out[16]);
void VEK_GetRestJointMatrix(const VEK_Ms3d_model* model, int32_t joint, float out[16]);
void VEK_GetLocalRestJointMatrix(const VEK_Ms3d_model* model, int32_t joint, float out[16]);
void VEK_GetLocalJointMatrix(const VEK_Ms3d_model* model, int32_t joint, float out[16]);
void VEK_SetAnimatedJointMatrix(VEK_Ms3d_model* model, int32_t joint, const float in[16]);
void VEK_SetLocalJointMatrix(VEK_Ms3d_model* model, int32_t joint, const float in[16]);

// ---- Joints in world space (with the maths library's types) ------------------------
bool VEK_GetJointPositionWorld(const VEK_Ms3d_model* model, int32_t joint, VEK_Matrix objectMatrix, VEK_Vec4* out);
bool VEK_GetJointRestPositionWorld(const VEK_Ms3d_model* model, int32_t joint, VEK_Matrix objectMatrix,
                                   VEK_Vec4* out);
// Animated absolute times the inverse of the rest absolute. The joint must be valid.
VEK_Matrix VEK_GetJointSkinMatrix(const VEK_Ms3d_model* model, int32_t joint);

// ---- Drawing --------------------------------------------------------------------------
// A model is drawn only when it is ready (geometryState = useVbo + 1) and its
// busy byte is free: a model still loading, or one whose draw is already
// running (attached to itself or in a loop of attachments), is skipped.
void VEK_DrawModel(VEK_Ms3d_model* model);
void VEK_DrawModelGroups(VEK_Ms3d_model* model, int32_t group);
void VEK_DrawModelVao(VEK_Ms3d_model* model, int32_t group);
void VEK_DrawModelGeometry(VEK_Ms3d_model* model);
void VEK_DrawGroup(VEK_Ms3d_model* model, int32_t group);
void VEK_DrawModelImmediate(VEK_Ms3d_model* model);
void VEK_DrawModelTextured(VEK_Ms3d_model* model);
void VEK_DrawModelGroupTextured(VEK_Ms3d_model* model, int32_t group);
void VEK_BeginGroupArrays(VEK_Ms3d_model* model, int32_t group);
void VEK_BeginGroupPositions(VEK_Ms3d_model* model, int32_t group);
void VEK_BeginGroupNormals(VEK_Ms3d_model* model, int32_t group);
void VEK_BeginGroupTexCoords(VEK_Ms3d_model* model, int32_t group);
void VEK_DrawGroupArrays(VEK_Ms3d_model* model, int32_t group);
void VEK_EndGroupArrays(VEK_Ms3d_model* model);

// ---- Material state ---------------------------------------------------------------------
// False when the group must not be drawn (a fully transparent, unblended material).
bool VEK_ApplyMaterial(VEK_Ms3d_model* model, int32_t materialIndex, bool blendWasOn, bool lightingWasOn);
bool VEK_ApplyMaterialBasic(VEK_Ms3d_model* model, int32_t materialIndex);
void VEK_ApplyEnvironmentPass(VEK_Ms3d_model* model, VEK_ModelMaterial* material, bool blendWasOn);
void VEK_SetMaterialCubeMap(VEK_Ms3d_model* model, uint32_t cubeTexture, int32_t materialIndex, float scale);
void VEK_SetAlphaOverride(VEK_Ms3d_model* model, float alpha);
float VEK_GetAlphaOverride(const VEK_Ms3d_model* model);

// ---- Material textures -------------------------------------------------------------------
// The Model wrappers also run on every level of detail.
void VEK_LoadMaterialTextures(VEK_Ms3d_model* model);
void VEK_DeleteMaterialTextures(VEK_Ms3d_model* model);
void VEK_FreeMaterialImages(VEK_Ms3d_model* model);
void VEK_DecodeMaterialImages(VEK_Ms3d_model* model);  // no GL call
void VEK_UploadMaterialImages(VEK_Ms3d_model* model);
void VEK_ReloadMaterialImages(VEK_Ms3d_model* model);
void VEK_LoadModelTextures(VEK_Ms3d_model* model);
void VEK_DeleteModelTextures(VEK_Ms3d_model* model);
void VEK_FreeModelImages(VEK_Ms3d_model* model);
void VEK_DecodeModelImages(VEK_Ms3d_model* model);
void VEK_UploadModelImages(VEK_Ms3d_model* model);
void VEK_ReloadModelImages(VEK_Ms3d_model* model);
void VEK_ReplaceMaterialTexture(VEK_Ms3d_model* model, VEK_ModelMaterial* material, const char* path);
void VEK_SetMaterialTexture(VEK_Ms3d_model* model, VEK_ModelMaterial* material, uint32_t texture);
void VEK_SetMaterialImage(VEK_Ms3d_model* model, VEK_ModelMaterial* material, const char* path);
int VEK_SaveTextureCoordinates(VEK_Ms3d_model* model, const char* path);  // 1 written, 0 not
bool VEK_ModelNoOp();

// ---- Levels of detail, children, attachments -----------------------------------------------
bool VEK_AllocModelLods(VEK_Ms3d_model* model, uint32_t n);
void VEK_FreeModelLods(VEK_Ms3d_model* model);
int32_t VEK_GetModelLodCount(const VEK_Ms3d_model* model);
VEK_Ms3d_model* VEK_GetModelLod(VEK_Ms3d_model* model, int32_t index);  // counts from 0
bool VEK_AllocChildModels(VEK_Ms3d_model* model, uint32_t n);
void VEK_FreeChildModels(VEK_Ms3d_model* model);
int32_t VEK_GetChildModelCount(const VEK_Ms3d_model* model);
VEK_Ms3d_model* VEK_GetChildModel(VEK_Ms3d_model* model, int32_t index);
// Slots reference models owned elsewhere; freeing the slots never frees them.
bool VEK_AllocAttachments(VEK_Ms3d_model* model, uint32_t n);
void VEK_FreeAttachments(VEK_Ms3d_model* model);
int32_t VEK_GetAttachmentCount(const VEK_Ms3d_model* model);
bool VEK_AttachModelToJointName(VEK_Ms3d_model* model, int32_t slot, const char* jointName,
                                VEK_Ms3d_model* attached);
bool VEK_AttachModelToJoint(VEK_Ms3d_model* model, int32_t slot, int32_t joint, VEK_Ms3d_model* attached);
bool VEK_ClearAttachment(VEK_Ms3d_model* model, int32_t slot);
int32_t VEK_GetAttachmentJoint(const VEK_Ms3d_model* model, int32_t slot);
VEK_Ms3d_model* VEK_GetAttachmentModel(const VEK_Ms3d_model* model, int32_t slot);
// n counts from 1: 0 or less draws the model itself, past the last LOD the last one.
void VEK_DrawModelLodGeometry(VEK_Ms3d_model* model, int32_t n);
void VEK_DrawModelLod(VEK_Ms3d_model* model, int32_t n);
void VEK_DrawModelLodGroup(VEK_Ms3d_model* model, int32_t group, int32_t n);
float* VEK_GetJointMatrixArray(VEK_Ms3d_model* model);
void VEK_SetModelShaderSkinning(VEK_Ms3d_model* model, uint8_t value);
uint8_t VEK_GetModelShaderSkinning(const VEK_Ms3d_model* model);
void VEK_SetGeometryStateCpu(VEK_Ms3d_model* model);
// Window rectangle (y up from the viewport's bottom) of the vertices placed by matrix.
void VEK_ProjectModelBounds(VEK_Ms3d_model* model, VEK_Matrix matrix, int32_t* minX, int32_t* minY, int32_t* maxX,
                            int32_t* maxY);

// ---- Instancing ----------------------------------------------------------------------------
void VEK_AllocInstanceMatrices(VEK_Ms3d_model* model, uint32_t n);
void VEK_FreeInstanceMatrices(VEK_Ms3d_model* model);
void VEK_SetInstanceCount(VEK_Ms3d_model* model, uint32_t n);  // only below the capacity
uint32_t VEK_GetInstanceCount(const VEK_Ms3d_model* model);
uint32_t VEK_GetInstanceCapacity(const VEK_Ms3d_model* model);
void VEK_SetInstanceMatrix(VEK_Ms3d_model* model, uint32_t index, const float matrix[16]);
VEK_Matrix VEK_GetInstanceMatrix(const VEK_Ms3d_model* model, uint32_t index);
void VEK_CreateInstanceBuffer(VEK_Ms3d_model* model);
void VEK_UpdateInstanceBuffer(VEK_Ms3d_model* model);
void VEK_DeleteInstanceBuffer(VEK_Ms3d_model* model);
void VEK_DrawModelGroupInstanced(VEK_Ms3d_model* model, int32_t group);
void VEK_DrawModelTexturedInstanced(VEK_Ms3d_model* model);
void VEK_DrawModelGroupTexturedInstanced(VEK_Ms3d_model* model, int32_t group);

// ---- Shadow volumes ----------------------------------------------------------------------
void VEK_ComputeTrianglesFacingLight(VEK_Ms3d_model* model, const float light[4]);
void VEK_ComputeSkinnedTrianglesFacingLight(VEK_Ms3d_model* model, const float light[4]);
void VEK_SetShadowLightPosition(VEK_Ms3d_model* model, const float light[4]);  // model space, w 1 for a point
void VEK_BuildShadowVolume(VEK_Ms3d_model* model);
void VEK_UpdateSkinnedShadowVolume(VEK_Ms3d_model* model);
void VEK_DrawSilhouetteMesh(VEK_Ms3d_model* model);

// ---- Animation playback, clips, cloning, dents and the engine model file ----------

// The millisecond clock of the wall-clock playback and of every restart
// (VEK_GetTimeMs unless a test installs its own; null restores it).
typedef uint32_t (*VEK_AnimationClock)();
void VEK_SetAnimationClock(VEK_AnimationClock clock);
uint32_t VEK_GetAnimationClockMs();

void VEK_UpdateAnimation(VEK_Ms3d_model* model, float speed);
void VEK_UpdateAnimationStep(VEK_Ms3d_model* model, float a, float b);
void VEK_RestartAnimation(VEK_Ms3d_model* model);
void VEK_PlayAnimationFrom(VEK_Ms3d_model* model, float frame);
void VEK_PlayAnimationRange(VEK_Ms3d_model* model, float start, float end);
void VEK_SetAnimationPosition(VEK_Ms3d_model* model, float current, float start, float end);
bool VEK_IsAnimationAtEnd(const VEK_Ms3d_model* model, uint8_t loopCounts);
uint32_t VEK_GetAnimationStartTime(const VEK_Ms3d_model* model);
void VEK_SetAnimationStartTime(VEK_Ms3d_model* model, uint32_t ms);
float VEK_GetCurrentFrame(const VEK_Ms3d_model* model);
float VEK_GetStartFrame(const VEK_Ms3d_model* model);
float VEK_GetEndFrame(const VEK_Ms3d_model* model);
uint8_t VEK_GetPlayMode(const VEK_Ms3d_model* model);
void VEK_SetPlayMode(VEK_Ms3d_model* model, uint8_t mode);
uint8_t VEK_GetAnimationLoop(const VEK_Ms3d_model* model);
void VEK_SetAnimationLoop(VEK_Ms3d_model* model, uint8_t loop);
uint8_t VEK_HasAnimation(const VEK_Ms3d_model* model);
uint8_t VEK_GetWeightedSkinning(const VEK_Ms3d_model* model);
void VEK_SetWeightedSkinning(VEK_Ms3d_model* model, uint8_t weighted);
uint8_t VEK_IsRagdollDriven(const VEK_Ms3d_model* model);
uint8_t VEK_GetModelDeferFlag(const VEK_Ms3d_model* model);
uint8_t VEK_GetModelGeometryState(const VEK_Ms3d_model* model);
uint8_t VEK_GetModelTextureState(const VEK_Ms3d_model* model);

// A free-standing animation: one key track per joint, owned by the clip.
struct VEK_AnimationClip {
    VEK_AnimationClip();
    ~VEK_AnimationClip();
    VEK_AnimationClip(const VEK_AnimationClip&) = delete;
    VEK_AnimationClip& operator=(const VEK_AnimationClip&) = delete;

    uint8_t loop;
    int32_t totalFrames;
    float fps;
    uint16_t jointCount;
    VEK_JointKeyTrack** tracks;  // jointCount of them
};

bool VEK_CopyAnimationFrom(VEK_Ms3d_model* model, VEK_Ms3d_model* source, uint8_t immediate, float current,
                           float start, float end);
bool VEK_ApplyAnimationClip(VEK_Ms3d_model* model, VEK_AnimationClip* clip, uint8_t immediate, float current,
                            float start, float end);
// A clip that already holds tracks is emptied before the data is parsed. A
// damaged file fails with one log line and leaves the clip empty; a file that
// cannot be opened leaves it as it was.
bool VEK_LoadAnimationClip(VEK_AnimationClip* clip, const char* path);
// The same over the decompressed bytes of a clip file.
bool VEK_LoadAnimationClipMemory(VEK_AnimationClip* clip, const uint8_t* data, size_t size);
bool VEK_SaveAnimationClip(const VEK_AnimationClip* clip, const char* path);
bool VEK_SaveModelAnimation(const VEK_Ms3d_model* model, const char* path);
void VEK_FreeAnimationClip(VEK_AnimationClip* clip);
void VEK_SetupClipTangents(VEK_AnimationClip* clip);
int32_t VEK_GetClipFrameCount(const VEK_AnimationClip* clip);
float VEK_GetClipFps(const VEK_AnimationClip* clip);
uint8_t VEK_GetClipLoop(const VEK_AnimationClip* clip);
void VEK_SetClipLoop(VEK_AnimationClip* clip, uint8_t loop);
uint16_t VEK_GetClipJointCount(const VEK_AnimationClip* clip);
VEK_JointKeyTrack* VEK_GetClipTrack(const VEK_AnimationClip* clip, int32_t i);
void VEK_ClearAnimation(VEK_Ms3d_model* model);
void VEK_StoreCurrentPoseKeys(VEK_Ms3d_model* model, int32_t key);
void VEK_CopyModelKeys(VEK_Ms3d_model* model, const VEK_Ms3d_model* source, int32_t sourceKey, int32_t key);
void VEK_CopyClipKeys(VEK_Ms3d_model* model, const VEK_AnimationClip* clip, int32_t sourceKey, int32_t key);
void VEK_CreateAnimationSkeleton(VEK_Ms3d_model* model, const VEK_Ms3d_model* source, int32_t keyCount);
// pose holds one rotation and one position key per joint, indexed by joint.
void VEK_RecordAnimationPose(VEK_Ms3d_model* model, const VEK_JointKeyTrack* pose, int32_t key);

// dst must be empty (never loaded, or released); src a loaded model.
bool VEK_CloneModel(VEK_Ms3d_model* dst, const VEK_Ms3d_model* src);

void VEK_DeformModel(VEK_Ms3d_model* model, VEK_Vec4 centre, VEK_Vec4 direction, float depth, float strength,
                     float radius);
void VEK_CopyVertexPositions(VEK_Ms3d_model* model, VEK_Ms3d_model* source);
bool VEK_HasMaterialCommentValue(VEK_Ms3d_model* model, const char* key, const char* value);
float VEK_PointDistance(VEK_Vec4 a, VEK_Vec4 b);
double VEK_DotProduct(float ax, float ay, float az, float bx, float by, float bz);
float* VEK_CrossProduct(float* out, float ax, float ay, float az, float bx, float by, float bz);

// The engine's gzip model file tagged "VEK_Model".
bool VEK_SaveModelBinary(const VEK_Ms3d_model* model, const char* path);
bool VEK_LoadModelBinary(VEK_Ms3d_model* model, const char* path, uint8_t deferUpload);
// The decompressed stream of such a file, in memory; path (may be null)
// becomes the model's filePath.
void VEK_WriteModelBinaryStream(const VEK_Ms3d_model* model, std::string& out);
bool VEK_LoadModelBinaryMemory(VEK_Ms3d_model* model, const uint8_t* data, size_t size, const char* path,
                               uint8_t deferUpload);
