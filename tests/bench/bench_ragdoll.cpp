// Ragdolls: the per-frame joint update that writes the bone bodies back into
// the model, building and tearing down a ragdoll, and one world step with a
// ragdoll lying on the ground. The figure is a chain of eleven box limbs
// built in place, one joint and one bone each.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "vek_model.h"
#include "vek_physics.h"

namespace {

const int kJoints = 11;

void BuildFigure(VEK_Ms3d_model* m) {
    // Eight corners and twelve triangles per limb, with one joint per limb.
    VEK_AllocateModel(m, kJoints * 8, kJoints * 12, 1, 1, kJoints);
    std::vector<uint32_t> all;
    // Twelve triangles over the eight corners of a box, two per face, indexed by the corner
    // numbering used below.
    static const int kTris[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                     {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (int j = 0; j < kJoints; j++) {
        // Limb j spans 0.2 j to 0.2 j + 0.18, leaving a 0.02 gap; limb 3 runs from 0.6 to 0.78.
        const float y0 = 0.2f * j, y1 = y0 + 0.18f;
        for (int c = 0; c < 8; c++) {
            VEK_ModelVertex& v = m->vertices[j * 8 + c];
            // Corner bit 4 picks the x side, bit 2 the y side and bit 1 the z side, so corner 7 is
            // at (0.1, y1, 0.1).
            v.position[0] = (c & 4) ? 0.1f : -0.1f;
            v.position[1] = (c & 2) ? y1 : y0;
            v.position[2] = (c & 1) ? 0.1f : -0.1f;
            // Each corner follows only its own limb's joint; the extra bone slots are set to -1.
            v.boneIndex = (int8_t)j;
            v.extraBones[0] = v.extraBones[1] = v.extraBones[2] = -1;
        }
        for (int t = 0; t < 12; t++) {
            for (int k = 0; k < 3; k++) m->triangles[j * 12 + t].vertexIndices[k] = (uint32_t)(j * 8 + kTris[t][k]);
            all.push_back((uint32_t)(j * 12 + t));
        }
        // Joints are named j0 to j10, each with the one before it as parent; j0 gets an empty
        // parent name.
        const std::string name = "j" + std::to_string(j), parent = j ? "j" + std::to_string(j - 1) : "";
        VEK_SetJointNames(m, j, name.c_str(), parent.c_str());
        // Each joint after the first is placed 0.2 up, which matches the spacing of the limbs.
        m->joints[j].position[1] = j ? 0.2f : 0.0f;
    }
    // One group holds all 132 triangles.
    VEK_SetGroupTriangles(m, 0, "body", all.data(), (uint32_t)all.size(), 0);
    VEK_SetMaterialName(m, 0, "body");
    VEK_FinishModel(m);
    // VEK_SetupJoints runs after VEK_FinishModel, on the finished model.
    VEK_SetupJoints(m);
}

// One #bone line per joint; for joint 2 it starts "#bone 2 j2 #V_JOINT j2 1", and joint 0 names 0
// in the parent place.
std::string FigureDefinition() {
    std::string text = "#init_bone " + std::to_string(kJoints) + "\n";
    for (int j = 0; j < kJoints; j++)
        text += "#bone " + std::to_string(j) + " j" + std::to_string(j) + " #V_JOINT j" + std::to_string(j) + " " +
                std::to_string(j ? j - 1 : 0) + " #M_WOOD #C_BOX 3 -30 -30 -30 30 30 30 0 1\n";
    return text;
}

struct Scene {
    VEK_Ms3d_model figure;
    VEK_RagdollDef def;
    VEK_PhysicObject* ground = nullptr;

    // The world exists before the ground and ragdolls are created in it; the definition is parsed
    // from the generated text.
    Scene() {
        VEK_InitModelSettings(0);
        CreatePhysicsWorld();
        BuildFigure(&figure);
        VEK_InitRagdollDef(&def);
        const std::string text = FigureDefinition();
        VEK_LoadRagdollDefFromMemory(&def, text.data(), (int32_t)text.size());
        VEK_Matrix flat = VEK_SetMatrixIdentity();
        flat[13] = -1;
        // The ground box is centred at y = -1 with a half height of 1, so its top lies at y = 0.
        ground = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(50, 1, 50)), 0, flat);
    }
    ~Scene() {
        // The ground is deleted while the world still exists, and the world is destroyed last.
        delete ground;
        VEK_FreeRagdollDef(&def);
        VEK_DestroyPhysicsWorld();
    }
    VEK_Matrix Placement() const {
        VEK_Matrix m = VEK_SetMatrixIdentity();
        // The figure starts 0.5 above the ground's top.
        m[13] = 0.5f;
        return m;
    }
};

void BM_RagdollUpdate(benchmark::State& state) {
    Scene scene;
    VEK_Ragdoll r;
    VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &scene.figure, &scene.def, scene.Placement(), 0);
    // Sixty steps of 1/60 s, one simulated second, let the figure fall before the update is timed.
    for (int i = 0; i < 60; i++) VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    for (auto _ : state) {
        VEK_UpdateRagdoll(&r);
        benchmark::DoNotOptimize(scene.figure.joints[kJoints - 1].absoluteAnimated[0][3]);
    }
    // Counted per bone, so the rate can be read per joint.
    state.SetItemsProcessed(state.iterations() * kJoints);  // bones
    VEK_DestroyRagdoll(&r);
}
BENCHMARK(BM_RagdollUpdate);

void BM_RagdollCreateDestroy(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        VEK_Ragdoll r;
        VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &scene.figure, &scene.def, scene.Placement(), 0);
        // Each ragdoll is destroyed in the same iteration, so the world never holds more than one.
        VEK_DestroyRagdoll(&r);
    }
}
BENCHMARK(BM_RagdollCreateDestroy);

void BM_WorldStepWithRagdoll(benchmark::State& state) {
    Scene scene;
    VEK_Ragdoll r;
    VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &scene.figure, &scene.def, scene.Placement(), 0);
    for (auto _ : state) {
        // Kept awake, as while it falls.
        for (int32_t i = 0; i < r.count; i++) r.bones[i].body->activate(true);
        VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        VEK_UpdateRagdoll(&r);
    }
    VEK_DestroyRagdoll(&r);
}
BENCHMARK(BM_WorldStepWithRagdoll);

}  // namespace
