// The hoist rope ("models/rope2/rope.ms3d"): a thin orange rope hanging down
// from its top at the origin, one joint per metre-long segment, every vertex
// bound to its segment's joint alone; and its chain
// ("models/rope2/rope_ragdoll.ini"): one capsule bone per segment, each
// hanging from the one above.
#include "contentgen.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vek_model.h"

namespace {

// Builds the hoist rope as a skinned model and writes its ragdoll chain text. BuildRope allocates
// and fills a VEK model with one tube per segment, one triangle group, one orange material and a
// joint chain. WriteRope then runs VEK_FinishModel, saves the model and releases it, in that
// order, and writes the chain text separately. Both outputs take their bone count and names from
// kSegments and SegmentName, so the model and the chain always agree.
const int kSegments = 8;
const float kSegmentLength = 1.0f;  // the chain's joint to the hull holds bone 0 by its top, 0.5 above its centre
const float kHalfWidth = 0.03f;
const int kSides = 6;

std::string SegmentName(int i) { return "rope" + std::to_string(i); }

// A six-sided tube per segment, closed at both ends.
void BuildRope(VEK_Ms3d_model* m)
{
    const int ringVertices = kSides;
    // Each segment has its own top and bottom ring, so 8 × 2 × 6 = 96 vertices; neighbouring
    // segments do not share vertices.
    const int vertices = kSegments * 2 * ringVertices;
    // Per segment: 12 side triangles plus two caps of 6 − 2 = 4 fan triangles each, so 20 per
    // segment and 160 in all.
    const int triangles = kSegments * (kSides * 2 + 2 * (kSides - 2));
    VEK_AllocateModel(m, vertices, triangles, 1, 1, kSegments);
    std::vector<uint32_t> all;
    int tri = 0;
    for (int s = 0; s < kSegments; s++) {
        // Segment s spans y = −s to −(s+1) metres; for example, segment 2 runs from −2 down to −3.
        const float top = -kSegmentLength * s, bottom = top - kSegmentLength;
        for (int end = 0; end < 2; end++)
            for (int k = 0; k < kSides; k++) {
                // Ring r = s*2 + end starts at r*6, so segment s's top ring is at 12s and its
                // bottom ring at 12s + 6.
                VEK_ModelVertex& v = m->vertices[(s * 2 + end) * ringVertices + k];
                const float a = 6.2831853f * k / kSides;
                v.position[0] = kHalfWidth * std::cos(a);
                v.position[1] = end ? bottom : top;
                v.position[2] = kHalfWidth * std::sin(a);
                v.boneIndex = (int8_t)s;
                v.referenceCount = 3;
                // With every extra bone set to −1, boneIndex is the vertex's only binding.
                v.extraBones[0] = v.extraBones[1] = v.extraBones[2] = -1;
            }
        auto add = [&](int a, int b, int c, const float n[3][3]) {
            VEK_ModelTriangle& t = m->triangles[tri];
            const int idx[3] = {a, b, c};
            for (int k = 0; k < 3; k++) {
                t.vertexIndices[k] = (uint32_t)idx[k];
                std::memcpy(t.normals[k], n[k], sizeof(float) * 3);
                // The texture u is the column around the ring and v is the ring's parity, 0 at the
                // top and 1 at the bottom; for example, vertex 13 is in ring 2 (the top of segment
                // 1), giving u = 1/6 and v = 0.
                t.s[k] = (float)(idx[k] % kSides) / kSides;
                t.t[k] = (float)(idx[k] / kSides % 2);
            }
            t.smoothingGroup = 1;
            all.push_back((uint32_t)tri++);
        };
        const int up = (s * 2) * ringVertices, down = up + ringVertices;
        for (int k = 0; k < kSides; k++) {
            const int k1 = (k + 1) % kSides;
            float n[3][3];
            // The third normal reuses column k because the triangle's third vertex, down + k, lies
            // in column k.
            const int ids[3] = {k, k1, k};
            for (int c = 0; c < 3; c++) {
                const float a = 6.2831853f * ids[c] / kSides;
                n[c][0] = std::cos(a), n[c][1] = 0, n[c][2] = std::sin(a);
            }
            add(up + k, down + k1, down + k, n);
            const float n2[3][3] = {{n[0][0], 0, n[0][2]}, {n[1][0], 0, n[1][2]}, {n[1][0], 0, n[1][2]}};
            add(up + k, up + k1, down + k1, n2);
        }
        const float capUp[3][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, capDown[3][3] = {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}};
        // Each cap is a fan from the ring's first vertex; the two caps wind in opposite orders so
        // each faces outward, matching its ±y normal.
        for (int k = 1; k + 1 < kSides; k++) {
            add(up, up + k + 1, up + k, capUp);
            add(down, down + k, down + k + 1, capDown);
        }
    }
    VEK_SetGroupTriangles(m, 0, "rope", all.data(), (uint32_t)all.size(), 0);
    VEK_SetMaterialName(m, 0, "rope");
    VEK_ModelMaterial& mat = m->materials[0];
    const float orange[3] = {0.95f, 0.42f, 0.08f};
    for (int k = 0; k < 3; k++) {
        mat.ambient[k] = 0.5f * orange[k];
        mat.diffuse[k] = orange[k];
        mat.specular[k] = 0.1f;
        mat.emissive[k] = 0.0f;
    }
    mat.shininess = 8.0f;
    mat.transparency = 1.0f;
    for (int s = 0; s < kSegments; s++) {
        const std::string name = SegmentName(s), parent = s ? SegmentName(s - 1) : "";
        VEK_SetJointNames(m, s, name.c_str(), parent.c_str());
        m->joints[s].position[0] = 0.0f;
        // Joint positions are relative to the parent: joint 0 sits at the origin, and each later
        // joint is 1 m below its parent, at the top of its segment.
        m->joints[s].position[1] = s ? -kSegmentLength : 0.0f;
        m->joints[s].position[2] = 0.0f;
        for (float& r : m->joints[s].rotation) r = 0.0f;
    }
    m->totalFrames = 2;  // the chain is made at frame 2, the rest pose
}

std::string RopeRagdoll()
{
    std::string text = "; the hoist rope's chain: one capsule bone per segment of models/rope2/rope.ms3d\n"
                       "#init_bone " + std::to_string(kSegments) + "\n";
    // Each bone's parent field is s − 1, while bone 0, which has nothing above it, lists 0.
    for (int s = 0; s < kSegments; s++)
        text += "#bone " + std::to_string(s) + " " + SegmentName(s) + " #V_JOINT " + SegmentName(s) + " " +
                std::to_string(s ? s - 1 : 0) + " #M_RUBBER #C_CAPSULE 0.5 -40 -10 -40 40 10 40 50 1\n";
    return text;
}

bool WriteRope(contentgen::Output& out)
{
    // If either directory cannot be made, nothing is written.
    if (!out.MakeDir("models") || !out.MakeDir("models/rope2")) return false;
    VEK_Ms3d_model rope;
    BuildRope(&rope);
    // The model is finished before saving and released afterwards even if the save fails; the
    // chain text is still written in that case, and the result reports both outcomes.
    VEK_FinishModel(&rope);
    bool ok = VEK_SaveMs3dFile(&rope, out.Path("models/rope2/rope.ms3d").c_str());
    VEK_ReleaseModel(&rope, 0);
    ok &= out.WriteText("models/rope2/rope_ragdoll.ini", RopeRagdoll());
    return ok;
}

}  // namespace

static contentgen::Step sRope("rope", 40, WriteRope);
