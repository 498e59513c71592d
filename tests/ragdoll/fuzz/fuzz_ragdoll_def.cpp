// Fuzz entry: ragdoll definition text, read twice into one definition (a
// second "#init_bone" replaces the bones) and then line by line into another.
#include <cstddef>
#include <cstdint>

#include "vek_ragdoll_def.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    VEK_RagdollDef def;
    VEK_InitRagdollDef(&def);
    VEK_LoadRagdollDefFromMemory(&def, text, (int32_t)size);
    VEK_LoadRagdollDefFromMemory(&def, text, (int32_t)size);
    VEK_RagdollDef other;
    VEK_InitRagdollDef(&other);
    VEK_ParseRagdollLine(&other, "#init_bone 2", 12);
    VEK_ParseRagdollLine(&other, text, (int32_t)size);
    VEK_FreeRagdollDef(&other);
    VEK_FreeRagdollDef(&def);
    return 0;
}
