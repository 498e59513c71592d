// Material texts ("#" keys from a material file or the material comment),
// group comment flags, model-relative paths and the draw-hook dispatch.
#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vek_model_internal.h"
#include "vek_tokenizer.h"

using namespace vekmodel;

// Matches case-insensitively and returns the position in the list, 0 for "#REPLACE" up to 5 for
// "#COMBINE". A null or unknown name gives -1, which the material parser treats as "leave the
// setting alone".
int16_t VEK_TexturingTypeCode(const char* name) {
    static const char* const kNames[] = {"#REPLACE", "#MODULATE", "#DECAL", "#BLEND", "#ADD", "#COMBINE"};
    if (!name) return -1;
    for (int16_t i = 0; i < 6; i++)
        if (strcasecmp(name, kNames[i]) == 0) return i;
    return -1;
}

// Returns the GL enum value stored beside the matching name, compared case-insensitively. A null
// or unknown name gives -1, and the parser keeps the material's earlier factor in that case.
int16_t VEK_BlendFactorCode(const char* name) {
    static const struct {
        const char* name;
        uint16_t value;
    } kFactors[] = {
        {"GL_BLEND", 0x0BE2},
        {"GL_BLEND_SRC", 0x0BE1},
        {"GL_BLEND_DST", 0x0BE0},
        {"GL_ZERO", 0},
        {"GL_ONE", 1},
        {"GL_SRC_COLOR", 0x0300},
        {"GL_SRC_ALPHA", 0x0302},
        {"GL_ONE_MINUS_SRC_ALPHA", 0x0303},
        {"GL_DST_ALPHA", 0x0304},
        {"GL_ONE_MINUS_DST_ALPHA", 0x0305},
        {"GL_DST_COLOR", 0x0306},
        {"GL_ONE_MINUS_DST_COLOR", 0x0307},
        {"GL_SRC_ALPHA_SATURATE", 0x0308},
        {"GL_CONSTANT_COLOR", 0x8001},
        {"GL_ONE_MINUS_CONSTANT_COLOR", 0x8002},
        {"GL_CONSTANT_ALPHA", 0x8003},
        {"GL_ONE_MINUS_CONSTANT_ALPHA", 0x8004},
    };
    if (!name) return -1;
    for (const auto& f : kFactors)
        if (strcasecmp(name, f.name) == 0) return (int16_t)f.value;
    return -1;
}

// Case-insensitive key test used by every branch of the material text parser.
static bool Is(const char* token, const char* key) { return strcasecmp(token, key) == 0; }

// A missing or empty file name keeps the slot's earlier name. Otherwise the old copy is released
// before the new one is stored, so a key given twice leaves one allocation.
static void SetTextureName(VEK_ModelMaterial* mat, int slot, const char* file) {
    if (!file || !*file) return;
    delete[] mat->textureNames[slot];
    mat->textureNames[slot] = CopyString(file);
}

// Splits the text into tokens and applies every "#" key it recognises, leaving fields of absent
// keys untouched. Returns a bit mask of the texture unit keys seen: unit 2 sets 1, unit 3 sets 2,
// unit 4 sets 4 and unit 5 sets 8, so "#TextureUnit3 a.bmp #TextureUnit5 b.bmp" returns 10. A null
// text returns 0.
uint32_t VEK_ParseMaterialText(VEK_ModelMaterial* mat, const char* text) {
    if (!text) return 0;
    char** tokens = nullptr;
    int32_t count = VEK_TokenizeLine(text, &tokens);
    uint32_t units = 0;
    // Value tokens are not skipped: they are tested as keys too, and change nothing unless they
    // spell one.
    for (int32_t i = 0; i < count; i++) {
        const char* t = tokens[i];
        // Value tokens that a key needs; a key without them is ignored.
        auto value = [&](int k) -> const char* { return i + k < count ? tokens[i + k] : nullptr; };
        if (Is(t, "#cull")) {
            mat->textFlags |= VEK_MATERIAL_CULL;
        } else if (Is(t, "#env")) {
            mat->textFlags |= VEK_MATERIAL_ENV;
        } else if (Is(t, "#mask")) {
            mat->textFlags |= VEK_MATERIAL_MASK;
            mat->blended = 1;
        } else if (Is(t, "#ForceAlpha")) {
            // All three colour components must follow the key; "#ForceAlpha 255 0" sets nothing.
            if (value(3)) {
                mat->textFlags |= VEK_MATERIAL_FORCE_ALPHA;
                for (int k = 0; k < 3; k++) mat->colorKey[k] = (uint8_t)std::atoi(value(k + 1));
            }
        } else if (Is(t, "#nl")) {
            mat->textFlags |= VEK_MATERIAL_NO_LIGHT;
        } else if (Is(t, "#AlphaRef")) {
            if (value(1)) mat->alphaRefValue = (float)std::atof(value(1));
        } else if (Is(t, "#Blend_sFactor") || Is(t, "#Blend_dFactor")) {
            // value(1) may be null here; VEK_BlendFactorCode then returns -1 and the factor stays
            // as it was.
            int16_t code = VEK_BlendFactorCode(value(1));
            if (code >= 0) (Is(t, "#Blend_sFactor") ? mat->blendSrc : mat->blendDst) = code;
        } else if (Is(t, "#TexturingType0") || Is(t, "#TexturingType1") || Is(t, "#TexturingType2")) {
            int16_t code = VEK_TexturingTypeCode(value(1));
            // The key's last character picks the slot: "#TexturingType2 #ADD" stores 4 in
            // texturingTypes[2].
            if (code >= 0) mat->texturingTypes[t[std::strlen(t) - 1] - '0'] = code;
        } else if (Is(t, "#TexturingCoord0") || Is(t, "#TexturingCoord1")) {
            if (value(1)) {
                int16_t n = (int16_t)std::atoi(value(1));
                // Negative numbers are ignored; zero is kept.
                if (n >= 0) mat->texturingCoords[t[std::strlen(t) - 1] - '0'] = n;
            }
        } else if (Is(t, "#TextureUnit2")) {
            // Unit numbers do not follow slot order: unit 2 goes to slot 4, unit 3 to slot 3, unit
            // 4 to slot 5 and unit 5 to slot 6.
            SetTextureName(mat, 4, value(1));
            units |= 1;
        } else if (Is(t, "#TextureUnit3")) {
            SetTextureName(mat, 3, value(1));
            units |= 2;
        } else if (Is(t, "#TextureUnit4")) {
            SetTextureName(mat, 5, value(1));
            units |= 4;
        } else if (Is(t, "#TextureUnit5")) {
            SetTextureName(mat, 6, value(1));
            units |= 8;
        }
    }
    // The tokens are released only after the loop, because value() reads ahead into them.
    for (int32_t i = 0; i < count; i++) std::free(tokens[i]);
    std::free(tokens);
    return units;
}

// Only sets flags, never clears one set earlier. The markers may sit anywhere in the comment:
// "wheel #ns" sets VEK_GROUP_NO_SILHOUETTE.
void VEK_ParseGroupCommentFlags(VEK_ModelGroup* group) {
    if (!group->comment) return;
    if (std::strstr(group->comment, "#cf")) group->commentFlags |= VEK_GROUP_CF;
    if (std::strstr(group->comment, "#ns")) group->commentFlags |= VEK_GROUP_NO_SILHOUETTE;
}

// Keeps the model path up to and including its last '/', or its last '\\' when it has no '/', and
// appends the name: "cars/a.ms3d" with "b.bmp" gives "cars/b.bmp". With no path, or a path without
// a separator, the name comes back unchanged.
static std::string RelativePath(const char* name, const char* modelPath) {
    std::string folder;
    if (modelPath) {
        std::string p(modelPath);
        size_t cut = p.find_last_of('/');
        if (cut == std::string::npos) cut = p.find_last_of('\\');
        if (cut != std::string::npos) folder = p.substr(0, cut + 1);
    }
    return folder + name;
}

// Returns a new copy, or null for a null or empty name.
char* VEK_MakeModelRelativePath(const char* name, const char* modelPath) {
    if (!name || !*name) return nullptr;
    return CopyString(RelativePath(name, modelPath).c_str());
}

// On a null or empty name *out keeps its previous value.
void VEK_MakeModelRelativePathInto(char** out, const char* name, const char* modelPath) {
    if (!name || !*name) return;
    *out = VEK_MakeModelRelativePath(name, modelPath);
}

// Gives each material its text: the file "material/<name>.txt" in the model's folder when it can
// be read and is not empty, otherwise the material's own comment. Found file text replaces the
// comment before parsing, so the file wins over the comment. Each material's pre-draw hook is
// cleared first.
void VEK_AttachMaterialTexts(VEK_Ms3d_model* m) {
    for (uint16_t i = 0; m->materials && i < m->materialCount; i++) {
        VEK_ModelMaterial& mat = m->materials[i];
        mat.preDrawHook = nullptr;
        std::string file = RelativePath((std::string("material/") + (mat.name ? mat.name : "") + ".txt").c_str(),
                                        m->filePath);
        std::vector<uint8_t> bytes;
        // A model without a file path never looks for text files.
        bool hasText = m->filePath && ReadFileBytes(file.c_str(), bytes) && !bytes.empty();
        if (!hasText) {
            if (mat.comment) VEK_ParseMaterialText(&mat, mat.comment);
            continue;
        }
        // The text ends at its first NUL, as a C string would.
        delete[] mat.comment;
        mat.comment = CopyString(reinterpret_cast<const char*>(bytes.data()),
                                 strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        VEK_ParseMaterialText(&mat, mat.comment);
    }
}

// A hook on the group's material takes precedence over the global hook; a group with neither gets
// no call. The model argument is unused.
void VEK_CallPreDrawHook(VEK_Ms3d_model* model, VEK_ModelGroup* group) {
    (void)model;
    if (group->material && group->material->preDrawHook)
        group->material->preDrawHook(group);
    else if (VEK_MODEL_DRAW_HOOKS.preDrawHook)
        VEK_MODEL_DRAW_HOOKS.preDrawHook(group);
}

// Same precedence as the pre-draw dispatch: material hook first, then the global one.
void VEK_CallPostDrawHook(VEK_Ms3d_model* model, VEK_ModelGroup* group) {
    (void)model;
    if (group->material && group->material->postDrawHook)
        group->material->postDrawHook(group);
    else if (VEK_MODEL_DRAW_HOOKS.postDrawHook)
        VEK_MODEL_DRAW_HOOKS.postDrawHook(group);
}
