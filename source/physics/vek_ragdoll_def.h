#pragma once
// Ragdoll definitions: how a skinned model is cut into rigid bones, read from
// plain text files ("#init_bone", "#bone", "#spring_bone" lines).
#include <cstdint>

struct VEK_RagdollBoneDef {
    char jointName[32];    // model joint the bone drives
    char shapeSource[32];  // kind 1: joint whose vertices form the shape; kind 2: group
    int32_t parent;        // parent bone; not used for bone 0
    uint16_t kind;         // 1 "#V_JOINT", 2 "#V_GROUP"
    uint16_t material;     // material tag, stored only
    uint16_t shape;        // shape tag
    float mass;            // 0 makes a static bone
    float lowerLimit[3];   // degrees about x, y, z
    float upperLimit[3];
    float springStiffness[3];
    float springDamping[3];
    uint8_t weightThreshold;  // compared as a signed byte
    uint8_t noCollide;        // 1: bone and parent do not collide
};

struct VEK_RagdollDef {
    int32_t count;
    VEK_RagdollBoneDef* bones;
};

// The N of the last "#init_bone" line read, in any definition.
extern int32_t VEK_RAGDOLL_BONE_COUNT;
// More bones than this are refused: the line is logged and ignored.
constexpr int32_t VEK_RAGDOLL_MAX_BONES = 256;

void VEK_InitRagdollDef(VEK_RagdollDef* def);
// True when the file opened and the definition has bones afterwards; a file
// that does not open leaves the definition as it was.
bool VEK_LoadRagdollDefFile(VEK_RagdollDef* def, const char* path);
bool VEK_LoadRagdollDefFromMemory(VEK_RagdollDef* def, const char* text, int32_t length);
void VEK_ParseRagdollLine(VEK_RagdollDef* def, const char* line, int32_t length);
void VEK_FreeRagdollDef(VEK_RagdollDef* def);
