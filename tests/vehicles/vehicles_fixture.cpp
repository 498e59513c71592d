/*
 * Builds small MilkShape test models for the vehicle tests and sets up the global player model and
 * ragdoll definition. BuildJointBox fills a model with an eight-vertex, twelve-triangle box in one
 * group and material, plus the given joints. WriteJointBox and WriteText create the parent folders
 * before writing to disk. LoadTestPlayer allocates gRagdollDef and builds gPlayerModel, and
 * FreeTestPlayer releases both along with any gPlayerRagdoll, so it must follow LoadTestPlayer.
 */
#include "vehicles_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "asset_lists.h"
#include "player_state.h"
#include "vek_ragdoll.h"

namespace vehiclestest {

bool LoadTestPlayer()
{
    // The player model is a box of half size 0.3 with one joint, root, at the origin, which has no
    // comment.
    BuildJointBox(&gPlayerModel, 0.3f, {{"root", "", {0, 0, 0}}});
    const char text[] = "#init_bone 1\n#bone 0 root #V_GROUP body 0 #M_WOOD #C_BOX 4 -10 -10 -10 10 10 10 0 1\n";
    gRagdollDef = new VEK_RagdollDef;
    VEK_InitRagdollDef(gRagdollDef);
    // The length comes from strlen, so the terminating NUL is not passed. gRagdollDef stays
    // allocated when the read fails, so FreeTestPlayer still has to run.
    return VEK_LoadRagdollDefFromMemory(gRagdollDef, text, (int32_t)strlen(text));
}

void FreeTestPlayer()
{
    // Each pointer is nulled after release, so a second FreeTestPlayer call, or one with no
    // ragdoll made, skips that step.
    if (gPlayerRagdoll) {
        VEK_DestroyRagdoll(gPlayerRagdoll);
        delete gPlayerRagdoll;
        gPlayerRagdoll = nullptr;
    }
    if (gRagdollDef) {
        VEK_FreeRagdollDef(gRagdollDef);
        delete gRagdollDef;
        gRagdollDef = nullptr;
    }
    VEK_FreeModel(&gPlayerModel);
    // The model is re-initialised after freeing, so it can be built again.
    VEK_InitModel(&gPlayerModel);
}

void BuildJointBox(VEK_Ms3d_model* m, float h, const std::vector<JointSpec>& joints)
{
    VEK_AllocateModel(m, 8, 12, 1, 1, (uint16_t)joints.size());
    // Each bit of the corner index picks one axis: bit 4 picks x, bit 2 picks y and bit 1 picks z.
    // For example, c = 5 gives (h, -h, h).
    for (int c = 0; c < 8; ++c) {
        m->vertices[c].position[0] = (c & 4) ? h : -h;
        m->vertices[c].position[1] = (c & 2) ? h : -h;
        m->vertices[c].position[2] = (c & 1) ? h : -h;
    }
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    uint32_t tris[12];
    for (int f = 0; f < 6; ++f) {
        // Each quad face is split into two triangles that share its first corner. Face {0,1,3,2}
        // gives (0,3,1) and (0,2,3).
        const int t[2][3] = {{kFaces[f][0], kFaces[f][2], kFaces[f][1]}, {kFaces[f][0], kFaces[f][3], kFaces[f][2]}};
        for (int k = 0; k < 2; ++k) {
            // tris ends up as 0..11, so all twelve triangles go into the single "body" group.
            tris[f * 2 + k] = (uint32_t)(f * 2 + k);
            for (int c = 0; c < 3; ++c) m->triangles[f * 2 + k].vertexIndices[c] = (uint32_t)t[k][c];
        }
    }
    VEK_SetGroupTriangles(m, 0, "body", tris, 12, 0);
    VEK_SetMaterialName(m, 0, "paint");
    m->materials[0].transparency = 1.0f;
    for (size_t j = 0; j < joints.size(); ++j) {
        VEK_SetJointNames(m, (int32_t)j, joints[j].name.c_str(), "");
        for (int k = 0; k < 3; ++k) m->joints[j].position[k] = joints[j].at[k];
        // A joint's comment is set only when its comment is non-empty.
        if (!joints[j].comment.empty()) VEK_SetJointComment(m, (int32_t)j, joints[j].comment.c_str());
    }
    VEK_FinishModel(m);
}

bool WriteJointBox(const std::string& path, float h, const std::vector<JointSpec>& joints)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    VEK_Ms3d_model m;
    BuildJointBox(&m, h, joints);
    return VEK_SaveMs3dFile(&m, path.c_str());
}

bool WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    // True only if the stream is still good after the text was written.
    return (bool)out;
}

}  // namespace vehiclestest
