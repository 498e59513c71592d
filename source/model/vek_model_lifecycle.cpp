// Loading with level-of-detail discovery, release with the busy wait, and
// the frees behind it.
#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "vek_file_faults.h"
#include "vek_image.h"
#include "vek_model_internal.h"
#include "vek_utils.h"

namespace vekmodel {

bool ReadFileBytes(const char* path, std::vector<uint8_t>& out) { return VEK_ReadFile(path, out); }

// An empty kind means a regular file or no file at all, and nothing is reported.
void ReportIfNotRegular(const char* path) {
    const std::string kind = path ? VEK_NonRegularFileKind(path) : std::string();
    if (kind.empty()) return;
    VEK_ReportFileFault(path, "is " + kind + ", not a regular file");
    VEK_FileReadClosed(path);  // the read is over: a load of the same path later is not a repeat
}

char* CopyString(const char* text, size_t length, size_t minSize) {
    size_t size = length + 1 > minSize ? length + 1 : minSize;
    // The buffer is max(length + 1, minSize) zero-filled bytes, so the byte after the text is
    // always NUL; for example length 4 with minSize 33 gives 33 bytes. Null text gives only zeros.
    char* s = new char[size]();
    if (text && length) std::memcpy(s, text, length);
    return s;
}

void ReplaceString(char** field, const char* text) {
    // The old string is freed first; null text leaves the field null.
    delete[] *field;
    *field = text ? CopyString(text) : nullptr;
}

void InitGroup(VEK_Ms3d_model* model, VEK_ModelGroup* g) {
    std::memset(g, 0, sizeof(*g));
    g->model = model;
    // Index -1 stands for no material: the loader's linking loop and the instanced draw both
    // accept only indices from 0 up.
    g->materialIndex = -1;
    g->visible = 1;
}

void InitMaterial(VEK_ModelMaterial* mat) {
    std::memset(mat, 0, sizeof(*mat));
    // These defaults stay in place for a material until the file or another reader sets its
    // fields.
    mat->blendSrc = GL_SRC_ALPHA;
    mat->blendDst = GL_ONE_MINUS_SRC_ALPHA;
    mat->alphaRefValue = 0.6f;
    mat->texturingTypes[0] = 1;
    mat->texturingTypes[1] = 1;
    mat->texturingTypes[2] = 4;
    mat->reserved1[0] = mat->reserved1[1] = mat->reserved1[2] = 1.0f;
}

void InitJoint(VEK_ModelJoint* j) {
    std::memset(j, 0, sizeof(*j));
    j->parentIndex = -1;
    // The memset runs before the allocation, so the fresh track is the only pointer left set in
    // the joint.
    j->keyTrack = new VEK_JointKeyTrack();
}

std::string PathFolder(const char* path) {
    if (!path) return std::string();
    std::string s(path);
    // The cut is at the last '/', '\\' or ':'; for example "data/ship.ms3d" gives "data/", and a
    // path with none of these gives an empty folder.
    size_t cut = s.find_last_of("/\\:");
    return cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
}

std::string PathBaseName(const char* path) {
    if (!path) return std::string();
    std::string s(path);
    // Only the last dot is removed: "data/ship.ms3d" gives "ship", and "a.b.ms3d" gives "a.b".
    size_t cut = s.find_last_of("/\\:");
    if (cut != std::string::npos) s = s.substr(cut + 1);
    size_t dot = s.find_last_of('.');
    if (dot != std::string::npos) s.resize(dot);
    return s;
}

void ReleaseMaterialTextures(VEK_Ms3d_model* model) {
    VEK_DeleteModelTextures(model);
    VEK_FreeModelImages(model);
}

void DeleteInstanceBuffer(VEK_Ms3d_model* model) {
    if (model->instanceBuffer) {
        glDeleteBuffers(1, &model->instanceBuffer);
        model->instanceBuffer = 0;
    }
}

void AllocateJointMatrices(VEK_Ms3d_model* model) {
    // Freeing first means a repeated call does not leak; with no joints the pointer stays null and
    // is not marked owned.
    FreeJointMatrices(model);
    if (model->jointCount == 0) return;
    model->jointMatrices = new VEK_Matrix[model->jointCount];
    for (uint16_t i = 0; i < model->jointCount; i++) model->jointMatrices[i] = VEK_SetMatrixIdentity();
    model->ownsJointMatrices = 1;
}

void FreeJointMatrices(VEK_Ms3d_model* model) {
    // The array is deleted only if this record owns it; the pointer and the mark are cleared
    // either way.
    if (model->ownsJointMatrices) delete[] model->jointMatrices;
    model->jointMatrices = nullptr;
    model->ownsJointMatrices = 0;
}

// LOD and child records live in C-allocated arrays; each record is still
// constructed in place so that its table and busy byte are valid.
VEK_Ms3d_model* AllocateModelArray(int32_t n) {
    // These arrays must be released with FreeModelArray, which runs each destructor and then
    // std::free, not with delete[].
    void* block = std::calloc((size_t)n, sizeof(VEK_Ms3d_model));
    if (!block) return nullptr;
    VEK_Ms3d_model* models = static_cast<VEK_Ms3d_model*>(block);
    for (int32_t i = 0; i < n; i++) new (&models[i]) VEK_Ms3d_model();
    return models;
}

void FinishLoadedModel(VEK_Ms3d_model* m) {
    // Apart from a VBO model uploaded now, the state ends at 1; that case keeps whatever
    // VEK_PrepareModelDraw left.
    if (m->deferUpload != 1) m->geometryState = 1;
    m->ownsKeyTracks = 0;
    VEK_SetupJoints(m);
    VEK_PrepareModelDraw(m);
    if (m->useVbo != 1 || m->deferUpload != 0) m->geometryState = 1;
}

void FreeModelArray(VEK_Ms3d_model* models, int32_t n) {
    if (!models) return;
    for (int32_t i = 0; i < n; i++) models[i].~VEK_Ms3d_model();
    std::free(models);
}

}  // namespace vekmodel

using namespace vekmodel;

static std::string LodFileName(const std::string& folder, const std::string& base, int n) {
    // For example folder "data/", base "ship" and n 0 give "data/ship_lod0.ms3d".
    return folder + base + "_lod" + std::to_string(n) + ".ms3d";
}

uint8_t VEK_LoadModel(VEK_Ms3d_model* model, const char* path, uint8_t deferUpload) {
    // The busy byte is held through the main load and every LOD load.
    model->busy.store(1);
    VEK_LoadMs3dFile(model, path, deferUpload);
    if (!VEK_MODEL_OPTIONS.lodLoading || !path) {
        model->busy.store(0);
        return 1;
    }
    std::string folder = PathFolder(path);
    std::string base = PathBaseName(path);
    int n = 0;
    while (VEK_FileExists(LodFileName(folder, base, n).c_str())) n++;
    if (n >= 1) {
        VEK_Ms3d_model* lods = AllocateModelArray(n);
        if (lods) {
            model->lods = lods;
            model->lodCount = n;
            // Each LOD goes through VEK_LoadModel too, so it is marked busy and searched for LODs
            // of its own under its own name.
            for (int i = 0; i < n; i++) VEK_LoadModel(&lods[i], LodFileName(folder, base, i).c_str(), deferUpload);
            model->hasLods = 1;
        } else {
            model->hasLods = 0;
        }
    } else {
        model->hasLods = 0;
    }
    model->busy.store(0);
    // Without LOD loading or a path the result is 1; otherwise it is whether LODs were found and
    // allocated.
    return model->hasLods;
}

void VEK_ReleaseModel(VEK_Ms3d_model* model, uint32_t maxWaits) {
    // With no waits allowed, a busy model is left as it is. Otherwise the busy byte is polled once
    // a millisecond, and after maxWaits failed polls the model is not released.
    if (maxWaits == 0) {
        if (model->busy.load() == 1) return;
    } else {
        uint32_t waits = 0;
        while (model->busy.load() == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (++waits > maxWaits) return;
        }
    }
    model->geometryState = 0;
    if (model->hasLods && model->lods)
        for (int32_t i = 0; i < model->lodCount; i++) VEK_ReleaseModel(&model->lods[i], 0);
    if (model->childCount != 0 && model->children)
        for (int32_t i = 0; i < model->childCount; i++) VEK_ReleaseModel(&model->children[i], 0);
    VEK_FreeModel(model);
}

void VEK_FreeModel(VEK_Ms3d_model* model) {
    // GL objects and textures go first, then the CPU arrays; the closing VEK_InitModel leaves the
    // record ready for another load.
    VEK_DeleteModelDrawData(model);
    VEK_DeleteSilhouetteBuffers(model);
    ReleaseMaterialTextures(model);
    VEK_FreeJoints(model);
    VEK_FreeGroups(model);
    VEK_FreeMaterials(model);
    delete[] model->vertices;
    model->vertices = nullptr;
    delete[] model->triangles;
    model->triangles = nullptr;
    delete[] model->comment;
    model->comment = nullptr;
    delete[] model->filePath;
    model->filePath = nullptr;
    delete[] model->silhouettes;
    model->silhouettes = nullptr;
    FreeJointMatrices(model);
    delete[] model->instanceMatrices;
    model->instanceMatrices = nullptr;
    FreeModelArray(model->lods, model->lodCount);
    model->lods = nullptr;
    // The attachment arrays come from the C allocator and go back with std::free.
    std::free(model->attachmentJoints);
    std::free(model->attachmentModels);
    model->attachmentJoints = nullptr;
    model->attachmentModels = nullptr;
    FreeModelArray(model->children, model->childCount);
    model->children = nullptr;
    VEK_InitModel(model);
}

void vekmodel::FreeTrack(VEK_JointKeyTrack* track) {
    delete[] track->trackTangents;
    delete[] track->rotationKeys;
    delete[] track->positionKeys;
    delete track;
}

void VEK_FreeJoints(VEK_Ms3d_model* model) {
    // With no joints the function returns before fps and totalFrames are reset.
    if (model->jointCount == 0) return;
    if (model->joints) {
        for (uint16_t i = 0; i < model->jointCount; i++) {
            VEK_ModelJoint& j = model->joints[i];
            delete[] j.name;
            delete[] j.parentName;
            // A track is freed only when the model owns its tracks; the joint's pointer is cleared
            // either way.
            if (j.keyTrack && model->ownsKeyTracks) FreeTrack(j.keyTrack);
            j.keyTrack = nullptr;
            delete[] j.comment;
        }
        delete[] model->joints;
        model->joints = nullptr;
    }
    model->totalFrames = 0;
    model->fps = 0.0f;
}

void VEK_FreeKeyTracks(VEK_Ms3d_model* model) {
    // Without ownership this does nothing, and the animation fields are kept.
    if (!model->ownsKeyTracks) return;
    for (uint16_t i = 0; model->joints && i < model->jointCount; i++) {
        if (!model->joints[i].keyTrack) continue;
        FreeTrack(model->joints[i].keyTrack);
        model->joints[i].keyTrack = nullptr;
    }
    model->hasAnimation = 0;
    model->totalFrames = 0;
    model->fps = 0.0f;
    model->ownsKeyTracks = 0;
}

void VEK_FreeGroups(VEK_Ms3d_model* model) {
    if (model->groupCount == 0) return;
    if (model->groups) {
        for (uint16_t i = 0; i < model->groupCount; i++) {
            delete[] model->groups[i].name;
            delete[] model->groups[i].triangleIndices;
            delete[] model->groups[i].comment;
        }
        delete[] model->groups;
        model->groups = nullptr;
    }
}

void VEK_FreeMaterials(VEK_Ms3d_model* model) {
    if (model->materialCount == 0) return;
    if (model->materials) {
        for (uint16_t i = 0; i < model->materialCount; i++) {
            VEK_ModelMaterial& m = model->materials[i];
            delete[] m.name;
            for (int k = 0; k < 7; k++) {
                delete[] m.textureNames[k];
                // All seven slots are visited, releasing both the name and any decoded image.
                if (m.images[k]) VEK_FreeImage(m.images[k]);
            }
            delete[] m.comment;
        }
        delete[] model->materials;
        model->materials = nullptr;
    }
}
