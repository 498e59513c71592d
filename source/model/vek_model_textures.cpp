// Material textures: the names a model file gives become GL textures through
// the texture cache, either at once or in two stages (decode without GL, then
// upload), and are given back when the model goes.
#include <GL/glew.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "vek_image.h"
#include "vek_model_internal.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

namespace {

// Slot 4 (the second texture unit's file) before slot 3.
const int kSlotOrder[7] = {0, 1, 4, 3, 5, 6, 2};
// Slot 0 is handled before this list, so the list holds slots 1 to 6 only.
const int kDeleteOrder[6] = {4, 5, 6, 1, 2, 3};

// VEK_MakeModelRelativePath returns an array that is freed here with delete[] after its text is
// copied; a null result becomes an empty string.
std::string SlotPath(const VEK_Ms3d_model* m, const char* name) {
    char* joined = VEK_MakeModelRelativePath(name, m->filePath);
    std::string out = joined ? joined : "";
    delete[] joined;
    return out;
}

// True when this model loads no textures or a global stop was requested; the loaders check it
// between slots.
bool Stopped(const VEK_Ms3d_model* m) { return m->noTextures || VEK_MODEL_OPTIONS.stopTextureLoading; }

// Applies perModel to the model and then, recursively, to each of its LODs and their own LODs; a
// null LOD is skipped.
template <typename PerModel>
void WithLods(VEK_Ms3d_model* m, PerModel perModel) {
    perModel(m);
    if (!m->hasLods) return;
    for (int32_t i = 0; i < m->lodCount; i++)
        if (VEK_Ms3d_model* lod = VEK_GetModelLod(m, i)) WithLods(lod, perModel);
}

// Uploads the decoded image through the cache under path and marks the texture as the material's
// own. It then frees the image, so the slot's image is null afterwards.
void UploadSlot(VEK_ModelMaterial& mat, int slot, const std::string& path) {
    mat.textures[slot] = VEK_UploadCachedImage(path.c_str(), mat.images[slot]);
    mat.ownsTexture[slot] = 1;
    VEK_FreeImage(mat.images[slot]);
    mat.images[slot] = nullptr;
}

}  // namespace

void VEK_LoadMaterialTextures(VEK_Ms3d_model* m) {
    if (Stopped(m) || !m->materials || m->materialCount == 0) return;
    for (uint16_t i = 0; i < m->materialCount; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        for (int slot : kSlotOrder) {
            if (!mat.textureNames[slot]) continue;
            // Stopped is checked before and after each load, so a stop request takes effect
            // between textures and never leaves a slot half swapped.
            if (Stopped(m)) return;
            const std::string path = SlotPath(m, mat.textureNames[slot]);
            // Only a texture the material owns is remembered for deletion; a borrowed one is
            // simply overwritten.
            const uint32_t old = (mat.textures[slot] && mat.ownsTexture[slot]) ? mat.textures[slot] : 0;
            uint32_t texture;
            // A masked colour map needs a slot-1 file; without one, slot 0 is skipped and keeps
            // whatever texture it had.
            if (slot == 0 && (mat.textFlags & VEK_MATERIAL_MASK)) {
                // A masked colour map takes its alpha from the slot-1 file.
                if (!mat.textureNames[1]) continue;
                texture = VEK_CreateTextureWithAlphaMap(path.c_str(), SlotPath(m, mat.textureNames[1]).c_str());
            } else {
                texture = VEK_LoadTexture(path.c_str());
            }
            glFlush();
            // The new handle is stored before the old one is deleted, so the material never points
            // at a freed texture. The old one is deleted even when the new load returned 0.
            mat.textures[slot] = texture;
            VEK_DeleteTexture(old);
            // A failed load, which returns 0, leaves the slot empty and not owned.
            mat.ownsTexture[slot] = texture != 0 ? 1 : 0;
            if (Stopped(m)) return;
        }
    }
}

void VEK_DeleteMaterialTextures(VEK_Ms3d_model* m) {
    for (uint16_t i = 0; m->materials && i < m->materialCount; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        // Slot 0 is always cleared, but its texture is deleted only when owned; a borrowed one is
        // simply forgotten.
        if (mat.textures[0] && mat.ownsTexture[0]) VEK_DeleteTexture(mat.textures[0]);
        mat.textures[0] = 0;
        mat.ownsTexture[0] = 0;
        for (int slot : kDeleteOrder) {
            // Slots 1 to 6 change only when they hold an owned texture, so a borrowed handle stays
            // in place.
            if (!mat.textures[slot] || !mat.ownsTexture[slot]) continue;
            VEK_DeleteTexture(mat.textures[slot]);
            mat.textures[slot] = 0;
            mat.ownsTexture[slot] = 0;
        }
    }
    // textureState 0 means no textures or images are ready; Decode sets it to 1, and Upload or
    // Reload set it to 2.
    m->textureState = 0;
}

void VEK_FreeMaterialImages(VEK_Ms3d_model* m) {
    for (uint16_t i = 0; m->materials && i < m->materialCount; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        // All seven slots are freed, named or not, and their image states go back to 0.
        for (int slot = 0; slot < 7; slot++) {
            VEK_FreeImage(mat.images[slot]);
            mat.images[slot] = nullptr;
            mat.imageStates[slot] = 0;
        }
    }
    m->textureState = 0;
}

// Only decodes images into the slots; Upload or Reload must follow to turn them into textures.
void VEK_DecodeMaterialImages(VEK_Ms3d_model* m) {
    if (!m->materials || m->materialCount == 0) return;
    // No pause between slots: the decode may run on a loader thread, and
    // waiting there only delays the model.
    for (uint16_t i = 0; i < m->materialCount; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        for (int slot : kSlotOrder) {
            if (!mat.textureNames[slot]) continue;
            // Any previous image in the slot is freed first. The state becomes 1 even when
            // decoding fails and leaves a null image, which Upload and Reload then skip.
            VEK_FreeImage(mat.images[slot]);
            mat.images[slot] = VEK_LoadImage(SlotPath(m, mat.textureNames[slot]).c_str());
            mat.imageStates[slot] = 1;
        }
    }
    m->textureState = 1;
}

void VEK_UploadMaterialImages(VEK_Ms3d_model* m) {
    for (uint16_t i = 0; m->materials && i < m->materialCount; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        for (int slot : kSlotOrder) {
            // Slots without a name or a decoded image keep their current texture.
            if (!mat.textureNames[slot] || !mat.images[slot]) continue;
            // The texture being replaced gives its cache reference back.
            if (mat.textures[slot] && mat.ownsTexture[slot]) VEK_DeleteTexture(mat.textures[slot]);
            mat.textures[slot] = 0;
            UploadSlot(mat, slot, SlotPath(m, mat.textureNames[slot]));
        }
    }
    // textureState becomes 2 whichever slots were uploaded; imageStates are not changed here.
    m->textureState = 2;
}

void VEK_ReloadMaterialImages(VEK_Ms3d_model* m) {
    // Does nothing until geometryState reaches 1, and nothing once textureState is already 2.
    if (!m->materials || m->materialCount == 0 || m->geometryState < 1 || m->textureState == 2) return;
    bool pending = false;
    for (uint16_t i = 0; i < m->materialCount; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        for (int slot : kSlotOrder) {
            // Only slots whose image is decoded and waiting (state 1) are uploaded, and each then
            // moves to state 2.
            if (!mat.textureNames[slot] || !mat.images[slot] || mat.imageStates[slot] != 1) continue;
            // Slot 0 may hold a texture somebody else owns (a skin); it is only dropped when ours.
            if (mat.textures[slot] && (slot != 0 || mat.ownsTexture[0])) VEK_DeleteTexture(mat.textures[slot]);
            mat.textures[slot] = 0;
            UploadSlot(mat, slot, SlotPath(m, mat.textureNames[slot]));
            mat.imageStates[slot] = 2;
        }
    }
    // textureState moves to 2 only when no slot is left at 1. A named slot whose decode gave a
    // null image stays at 1 and holds the model at 1.
    for (uint16_t i = 0; i < m->materialCount && !pending; i++)
        for (int slot = 0; slot < 7; slot++)
            if (m->materials[i].imageStates[slot] == 1) pending = true;
    if (!pending && m->textureState == 1) m->textureState = 2;
}

// Each wrapper runs its per-material step over the model and its whole LOD tree.
void VEK_LoadModelTextures(VEK_Ms3d_model* m) { WithLods(m, VEK_LoadMaterialTextures); }
void VEK_DeleteModelTextures(VEK_Ms3d_model* m) { WithLods(m, VEK_DeleteMaterialTextures); }
void VEK_FreeModelImages(VEK_Ms3d_model* m) { WithLods(m, VEK_FreeMaterialImages); }
void VEK_DecodeModelImages(VEK_Ms3d_model* m) { WithLods(m, VEK_DecodeMaterialImages); }
void VEK_UploadModelImages(VEK_Ms3d_model* m) { WithLods(m, VEK_UploadMaterialImages); }
void VEK_ReloadModelImages(VEK_Ms3d_model* m) { WithLods(m, VEK_ReloadMaterialImages); }

// Loads path straight into slot 0 and takes ownership, keeping the current texture when the load
// fails. The old texture is deleted only when owned, and only after the new one is in place.
void VEK_ReplaceMaterialTexture(VEK_Ms3d_model* m, VEK_ModelMaterial* mat, const char* path) {
    (void)m;
    if (!mat || !path) return;
    const uint32_t texture = VEK_LoadTexture(path);
    if (texture == 0) return;
    const uint32_t old = mat->ownsTexture[0] ? mat->textures[0] : 0;
    glFlush();
    mat->textures[0] = texture;
    mat->ownsTexture[0] = 1;
    VEK_DeleteTexture(old);
}

// Puts a caller-owned texture into slot 0. ownsTexture becomes 0, so the delete and reload paths
// do not free it; a texture of 0 is ignored.
void VEK_SetMaterialTexture(VEK_Ms3d_model* m, VEK_ModelMaterial* mat, uint32_t texture) {
    (void)m;
    if (!mat || texture == 0) return;
    const uint32_t old = mat->ownsTexture[0] ? mat->textures[0] : 0;
    glFlush();
    mat->textures[0] = texture;
    mat->ownsTexture[0] = 0;
    VEK_DeleteTexture(old);
}

// Stages a decoded image in slot 0 for the next reload, and textureState becomes 1 only when the
// image loaded. Reload uploads it only when the material names a slot-0 file.
void VEK_SetMaterialImage(VEK_Ms3d_model* m, VEK_ModelMaterial* mat, const char* path) {
    if (!mat) return;
    VEK_FreeImage(mat->images[0]);
    mat->images[0] = VEK_LoadImage(path);
    if (mat->images[0]) {
        mat->imageStates[0] = 1;
        m->textureState = 1;
    }
}

int VEK_SaveTextureCoordinates(VEK_Ms3d_model* m, const char* path) {
    // The dump names material 0's colour map; without one there is nothing to write.
    if (!m->materials || m->materialCount == 0 || !m->materials[0].textureNames[0]) return 0;
    // Writes, in machine byte order, the triangle count, then six floats per triangle (three s,
    // then three t), then the name's length and the name without a terminator.
    gzFile f = gzopen(path, "wb");
    if (!f) return 0;
    const uint32_t count = m->triangleCount;
    gzwrite(f, &count, 4);
    for (uint32_t i = 0; m->triangles && i < count; i++) {
        const VEK_ModelTriangle& t = m->triangles[i];
        const float st[6] = {t.s[0], t.s[1], t.s[2], t.t[0], t.t[1], t.t[2]};
        gzwrite(f, st, sizeof(st));
    }
    const char* name = m->materials[0].textureNames[0];
    const uint32_t length = (uint32_t)std::strlen(name);
    gzwrite(f, &length, 4);
    gzwrite(f, name, length);
    // 1 when the whole file reached the disk, so that success and failure differ.
    return gzclose(f) == Z_OK ? 1 : 0;
}

// Always returns false and does nothing else.
bool VEK_ModelNoOp() { return false; }
