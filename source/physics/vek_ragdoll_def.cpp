// Ragdoll definition files.
#include "vek_ragdoll_def.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "vek_physics_tags.h"
#include "vek_textfile.h"
#include "vek_tokenizer.h"

int32_t VEK_RAGDOLL_BONE_COUNT = 0;

namespace {

// atoi without its undefined overflow: the leading number, clamped to int32.
int32_t ReadInt(const char* s) {
    long v = std::strtol(s, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

float ReadFloat(const char* s) { return (float)std::atof(s); }

void CopyName(char out[32], const char* s) {
    std::strncpy(out, s, 31);
    out[31] = '\0';
}

bool Is(const char* token, const char* keyword) { return strcasecmp(token, keyword) == 0; }

// The bone a "#bone" or "#spring_bone" line names, or null. The index is also
// held against the definition's own count: the global count belongs to the
// last "#init_bone" of any definition and can exceed this array.
VEK_RagdollBoneDef* BoneAt(VEK_RagdollDef* def, const char* token) {
    if (!def->bones) return nullptr;
    int32_t i = ReadInt(token);
    if (i < 0 || i >= VEK_RAGDOLL_BONE_COUNT || i >= def->count) return nullptr;
    return &def->bones[i];
}

void InitBones(VEK_RagdollDef* def, int32_t n) {
    VEK_RAGDOLL_BONE_COUNT = n;
    if (n <= 0) return;
    if (n > VEK_RAGDOLL_MAX_BONES) {
        std::fprintf(stderr, "ragdoll: %d bones is more than %d, line ignored\n", n, VEK_RAGDOLL_MAX_BONES);
        return;
    }
    VEK_RagdollBoneDef* bones = new (std::nothrow) VEK_RagdollBoneDef[n]();
    if (!bones) return;
    delete[] def->bones;
    def->bones = bones;
    def->count = n;
}

void ParseBone(VEK_RagdollDef* def, char** t) {
    VEK_RagdollBoneDef* b = BoneAt(def, t[1]);
    if (!b) return;
    CopyName(b->jointName, t[2]);
    if (Is(t[3], "#V_JOINT"))
        b->kind = 1;
    else if (Is(t[3], "#V_GROUP"))
        b->kind = 2;
    CopyName(b->shapeSource, t[4]);
    b->parent = ReadInt(t[5]);
    b->material = (uint16_t)VEK_ParseMaterialTag(t[6]);
    b->shape = (uint16_t)VEK_ParseShapeTag(t[7]);
    b->mass = ReadFloat(t[8]);
    for (int a = 0; a < 3; a++) {
        b->lowerLimit[a] = ReadFloat(t[9 + a]);
        b->upperLimit[a] = ReadFloat(t[12 + a]);
    }
    b->weightThreshold = (uint8_t)(ReadInt(t[15]) & 0xFF);
    b->noCollide = ReadInt(t[16]) != 0 ? 1 : 0;
}

void ParseSpring(VEK_RagdollDef* def, char** t) {
    VEK_RagdollBoneDef* b = BoneAt(def, t[1]);
    if (!b) return;
    int first, last;
    if (Is(t[2], "#XYZ"))
        first = 0, last = 2;
    else if (Is(t[2], "#X"))
        first = last = 0;
    else if (Is(t[2], "#Y"))
        first = last = 1;
    else if (Is(t[2], "#Z"))
        first = last = 2;
    else
        return;
    const float stiffness = ReadFloat(t[3]), damping = ReadFloat(t[4]);
    for (int a = first; a <= last; a++) {
        b->springStiffness[a] = stiffness;
        b->springDamping[a] = damping;
    }
}

// Hands every line (ended by a line feed or a byte 255, which are not part of
// it) to the line parser, empty lines included.
void ParseText(VEK_RagdollDef* def, const char* text, size_t length) {
    size_t start = 0;
    for (size_t i = 0; i <= length; i++) {
        if (i == length || text[i] == '\n' || (unsigned char)text[i] == 0xFF) {
            if (i == length && start == length && length > 0) break;  // nothing after the last ending
            VEK_ParseRagdollLine(def, text + start, (int32_t)(i - start));
            start = i + 1;
        }
    }
}

}  // namespace

void VEK_InitRagdollDef(VEK_RagdollDef* def) {
    def->count = 0;
    def->bones = nullptr;
}

void VEK_FreeRagdollDef(VEK_RagdollDef* def) {
    delete[] def->bones;
    def->bones = nullptr;
    def->count = 0;
}

void VEK_ParseRagdollLine(VEK_RagdollDef* def, const char* line, int32_t length) {
    if (!def || !line || length <= 1) return;
    const std::string text(line, (size_t)length);
    char** t = nullptr;
    const int32_t n = VEK_TokenizeLine(text.c_str(), &t);
    if (n >= 1) {
        // Shorter lines than a keyword needs are outside the format: ignored.
        if (Is(t[0], "#init_bone")) {
            if (n >= 2) InitBones(def, ReadInt(t[1]));
        } else if (Is(t[0], "#bone")) {
            if (n >= 17)
                ParseBone(def, t);
            else
                std::fprintf(stderr, "ragdoll: \"#bone\" line with %d of 17 values ignored\n", n);
        } else if (Is(t[0], "#spring_bone")) {
            if (n >= 5) ParseSpring(def, t);
        }
    }
    for (int32_t i = 0; i < n; i++) std::free(t[i]);
    std::free(t);
}

bool VEK_LoadRagdollDefFromMemory(VEK_RagdollDef* def, const char* text, int32_t length) {
    if (!def || !text || length < 0) return false;
    ParseText(def, text, (size_t)length);
    return def->bones != nullptr;
}

bool VEK_LoadRagdollDefFile(VEK_RagdollDef* def, const char* path) {
    if (!def || !path) return false;
    FILE* f = VEK_OpenTextFile(path, "rt");
    if (!f) return false;
    // Read to the end of file, not to the first zero byte.
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    std::fclose(f);
    ParseText(def, text.data(), text.size());
    return def->bones != nullptr;
}
