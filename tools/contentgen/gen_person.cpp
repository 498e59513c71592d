// The person model: a low-poly rescuer in an orange jacket and dark trousers
// with a twelve-joint skeleton (joint 7 at the eyes), its walk ("models/person.ms3d") and idle
// ("models/person_idle.ms3d") and lying ("models/person_down.ms3d") animations, and the people's ragdoll
// ("data/ragdoll.ini", "models/person_ragdoll.ini") that cuts it into one
// bone per joint. 1 unit = 1 metre; the person stands on y = 0 facing +z.
#include "contentgen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gen_person.h"
#include "image_writers.h"
#include "vek_model.h"

namespace {

struct JointDef {
    const char* name;
    const char* parent;
    float at[3];  // absolute rest position
};

const JointDef kJoints[] = {
    {"pelvis", "", {0, 0.95f, 0}},
    {"chest", "pelvis", {0, 1.05f, 0}},
    {"head", "chest", {0, 1.55f, 0}},
    {"upperarm_l", "chest", {0.28f, 1.48f, 0}},
    {"forearm_l", "upperarm_l", {0.28f, 1.18f, 0}},
    {"upperarm_r", "chest", {-0.28f, 1.48f, 0}},
    {"forearm_r", "upperarm_r", {-0.28f, 1.18f, 0}},
    {"eyes", "head", {0, 1.72f, 0.1f}},  // no vertices: the pilot's cockpit view looks from joint 7
    {"thigh_l", "pelvis", {0.1f, 0.9f, 0}},
    {"shin_l", "thigh_l", {0.1f, 0.48f, 0}},
    {"thigh_r", "pelvis", {-0.1f, 0.9f, 0}},
    {"shin_r", "thigh_r", {-0.1f, 0.48f, 0}},
};
const int kJointCount = sizeof(kJoints) / sizeof(kJoints[0]);

// The lying pose: the pelvis's turn (x, y, z radians) and height.
const float kDownTurn[3] = {0.0f, 1.5707963f, 1.5707963f};
const float kDownPelvisY = 0.14f;

enum { kJacket, kLegs, kHead };

struct Part {
    float lo[3], hi[3];
    int joint;
    int group;
};

const Part kParts[] = {
    {{-0.17f, 0.85f, -0.11f}, {0.17f, 1.05f, 0.11f}, 0, kLegs},    // hips
    {{-0.2f, 1.05f, -0.12f}, {0.2f, 1.55f, 0.13f}, 1, kJacket},    // torso
    {{-0.1f, 1.58f, -0.11f}, {0.1f, 1.82f, 0.11f}, 2, kHead},      // head
    {{-0.05f, 1.53f, -0.05f}, {0.05f, 1.6f, 0.05f}, 2, kHead},     // neck
    {{0.23f, 1.18f, -0.06f}, {0.33f, 1.52f, 0.06f}, 3, kJacket},   // upper arms
    {{0.235f, 0.9f, -0.05f}, {0.325f, 1.18f, 0.05f}, 4, kJacket},  // forearms
    {{0.245f, 0.78f, -0.04f}, {0.315f, 0.9f, 0.04f}, 4, kHead},    // hands
    {{-0.33f, 1.18f, -0.06f}, {-0.23f, 1.52f, 0.06f}, 5, kJacket},
    {{-0.325f, 0.9f, -0.05f}, {-0.235f, 1.18f, 0.05f}, 6, kJacket},
    {{-0.315f, 0.78f, -0.04f}, {-0.245f, 0.9f, 0.04f}, 6, kHead},
    {{0.02f, 0.48f, -0.08f}, {0.18f, 0.9f, 0.08f}, 8, kLegs},   // thighs
    {{0.03f, 0.08f, -0.07f}, {0.17f, 0.48f, 0.07f}, 9, kLegs},  // shins
    {{0.03f, 0.0f, -0.08f}, {0.17f, 0.08f, 0.2f}, 9, kLegs},    // feet
    {{-0.18f, 0.48f, -0.08f}, {-0.02f, 0.9f, 0.08f}, 10, kLegs},
    {{-0.17f, 0.08f, -0.07f}, {-0.03f, 0.48f, 0.07f}, 11, kLegs},
    {{-0.17f, 0.0f, -0.08f}, {-0.03f, 0.08f, 0.2f}, 11, kLegs},
};
const int kPartCount = sizeof(kParts) / sizeof(kParts[0]);

// Texture coordinates by part: the clothes are wrapped around the body so
// that the jacket's reflective band and the boots run round at one height;
// the head's front face shows the face, its other faces hair and skin. The
// t coordinate runs from the top of each image (0) down.
void TexCoord(const Part& part, int index, const float* p, const float* n, float* s, float* t) {
    const float across = std::fabs(n[2]) > 0.5f ? p[0] : p[2];
    switch (part.group) {
        case kJacket:
            *s = 0.5f + across * 1.5f;
            *t = (1.6f - p[1]) / 0.82f;
            break;
        case kLegs:
            *s = 0.5f + across * 2.0f;
            *t = (1.05f - p[1]) / 1.05f;
            break;
        default:
            if (index != 2) {  // neck and hands: plain skin
                *s = 0.75f + across * 0.2f;
                *t = 0.85f;
            } else if (n[2] > 0.5f) {  // the face
                *s = (p[0] - part.lo[0]) / (part.hi[0] - part.lo[0]) * 0.5f;
                *t = (part.hi[1] - p[1]) / (part.hi[1] - part.lo[1]);
            } else {
                *s = 0.5f + (across - part.lo[2]) / (part.hi[2] - part.lo[2]) * 0.5f;
                *t = (part.hi[1] - p[1]) / (part.hi[1] - part.lo[1]);
            }
            break;
    }
}

const char* const kPersonTextures[3] = {"person_jacket.png", "person_trousers.png", "person_skin.png"};
const char* const kPilotTextures[3] = {"pilot_suit.png", "pilot_legs.png", "pilot_skin.png"};

// A bearer's mate at the stretcher's front end and the stretcher itself ride
// on the hold joint, which no clip moves: they are carried along rigidly.
const int kHoldJoint = kJointCount;
const float kMateZ = 2.45f;
const Part kStretcher[] = {
    {{0.25f, 0.8f, 0.05f}, {0.31f, 0.86f, 2.4f}, kHoldJoint, kLegs},    // the poles in the hands
    {{-0.31f, 0.8f, 0.05f}, {-0.25f, 0.86f, 2.4f}, kHoldJoint, kLegs},
    {{-0.25f, 0.8f, 0.15f}, {0.25f, 0.83f, 2.3f}, kHoldJoint, kJacket},  // the canvas
};

// One box per part: 8 vertices bound to the part's joint, 12 triangles with
// flat outward normals, grouped by material. A carrier adds its mate (the
// person's boxes moved forward) and the stretcher.
void BuildPerson(VEK_Ms3d_model* m, const char* const textures[3] = kPersonTextures, bool carrier = false) {
    struct Box {
        Part part;
        int look;     // the part whose texture mapping it takes
        float shift;  // along z, after the mapping
    };
    std::vector<Box> boxes;
    for (int p = 0; p < kPartCount; p++) boxes.push_back({kParts[p], p, 0.0f});
    if (carrier) {
        for (int p = 0; p < kPartCount; p++) boxes.push_back({{{}, {}, kHoldJoint, kParts[p].group}, p, kMateZ});
        for (size_t b = kPartCount; b < boxes.size(); b++) {
            const Part& src = kParts[boxes[b].look];
            std::copy(src.lo, src.lo + 3, boxes[b].part.lo);
            std::copy(src.hi, src.hi + 3, boxes[b].part.hi);
        }
        for (const Part& part : kStretcher) boxes.push_back({part, -1, 0.0f});
    }
    const int count = (int)boxes.size();
    VEK_AllocateModel(m, (uint32_t)count * 8, (uint32_t)count * 12, 3, 3, (uint16_t)(kJointCount + (carrier ? 1 : 0)));
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    static const float kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    std::vector<uint32_t> groups[3];
    for (int p = 0; p < count; p++) {
        const Part& part = boxes[p].part;
        for (int c = 0; c < 8; c++) {
            VEK_ModelVertex& v = m->vertices[p * 8 + c];
            // Corner bits: 4 = x high, 2 = y high, 1 = z high.
            v.position[0] = (c & 4) ? part.hi[0] : part.lo[0];
            v.position[1] = (c & 2) ? part.hi[1] : part.lo[1];
            v.position[2] = (c & 1) ? part.hi[2] : part.lo[2];
            v.boneIndex = (int8_t)part.joint;
            v.referenceCount = 3;
            v.extraBones[0] = v.extraBones[1] = v.extraBones[2] = -1;
        }
        for (int f = 0; f < 6; f++) {
            const int q[4] = {kFaces[f][0], kFaces[f][1], kFaces[f][2], kFaces[f][3]};
            const int tris[2][3] = {{q[0], q[2], q[1]}, {q[0], q[3], q[2]}};
            for (int t = 0; t < 2; t++) {
                const uint32_t ti = (uint32_t)(p * 12 + f * 2 + t);
                VEK_ModelTriangle& tri = m->triangles[ti];
                for (int k = 0; k < 3; k++) {
                    tri.vertexIndices[k] = (uint32_t)(p * 8 + tris[t][k]);
                    std::memcpy(tri.normals[k], kNormals[f], sizeof(kNormals[f]));
                    TexCoord(part, boxes[p].look, m->vertices[tri.vertexIndices[k]].position, kNormals[f], &tri.s[k],
                             &tri.t[k]);
                }
                tri.smoothingGroup = (uint8_t)(f + 1);
                groups[part.group].push_back(ti);
            }
        }
        for (int c = 0; c < 8; c++) m->vertices[p * 8 + c].position[2] += boxes[p].shift;
    }
    const char* groupNames[3] = {"jacket", "legs", "head"};
    const char* materialNames[3] = {"jacket", "trousers", "skin"};
    for (int g = 0; g < 3; g++) {
        VEK_SetGroupTriangles(m, g, groupNames[g], groups[g].data(), (uint32_t)groups[g].size(), g);
        VEK_SetMaterialName(m, g, materialNames[g]);
        VEK_ModelMaterial& mat = m->materials[g];
        for (int k = 0; k < 3; k++) {
            mat.ambient[k] = 0.5f;
            mat.diffuse[k] = 0.9f;
            mat.specular[k] = 0.1f;
            mat.emissive[k] = 0.0f;
        }
        VEK_SetMaterialTextureName(m, g, 0, textures[g]);
        mat.shininess = 8.0f;
        mat.transparency = 1.0f;  // opaque: a material at exactly 0 is not drawn
    }
    for (int j = 0; j < kJointCount; j++) {
        const JointDef& jd = kJoints[j];
        VEK_SetJointNames(m, j, jd.name, jd.parent);
        const int parent = jd.parent[0] ? VEK_FindJoint(m, jd.parent) : -1;
        for (int a = 0; a < 3; a++) {
            m->joints[j].position[a] = parent >= 0 ? jd.at[a] - kJoints[parent].at[a] : jd.at[a];
            m->joints[j].rotation[a] = 0.0f;
        }
    }
    if (carrier) {
        // The stretcher's hold, a root turned half about z, placed so that the
        // drawer's fixed handle offsets bring the carried person onto the
        // stretcher. Being a joint more than the people's clips have, it keeps
        // the bearers out of the clips the stretcher sequence waits on.
        VEK_SetJointNames(m, kHoldJoint, "wieloryb", "");
        for (int a = 0; a < 3; a++) {
            m->joints[kHoldJoint].position[a] = contentgen::kStretcherHold[a];
            m->joints[kHoldJoint].rotation[a] = 0.0f;
        }
        m->joints[kHoldJoint].rotation[2] = 3.14159265f;
    }
    m->fps = 24.0f;
}

// Rotation keys (x, y, z radians relative to the rest pose) for one joint at
// evenly spaced frames over the cycle, plus the pelvis bob.
struct Track {
    int joint;
    std::vector<VEK_JointKey> rotation;
    std::vector<VEK_JointKey> position;
};

void AddKeys(VEK_Ms3d_model* m, const std::vector<Track>& tracks, int frames) {
    for (const Track& t : tracks)
        VEK_SetJointKeys(m, t.joint, t.rotation.data(), (uint16_t)t.rotation.size(), t.position.data(),
                         (uint16_t)t.position.size());
    m->totalFrames = frames;
}

template <class F>
std::vector<VEK_JointKey> Cycle(int frames, int keys, F value) {
    std::vector<VEK_JointKey> out;
    for (int k = 0; k <= keys; k++) {
        const float phase = 2.0f * 3.14159265f * (float)k / (float)keys;
        VEK_JointKey key;
        key.time = (float)frames * (float)k / (float)keys;
        value(phase, key.value);
        out.push_back(key);
    }
    return out;
}

void AddWalk(VEK_Ms3d_model* m) {
    const int frames = 24, keys = 8;
    auto swing = [](float sign, float amount) {
        return [=](float ph, float* v) { v[0] = sign * amount * std::sin(ph), v[1] = 0, v[2] = 0; };
    };
    // The knee bends most while its leg swings through behind the body.
    auto knee = [](float shift) {
        return [=](float ph, float* v) {
            v[0] = 0.1f + 0.55f * std::fmax(0.0f, -std::sin(ph + shift)), v[1] = 0, v[2] = 0;
        };
    };
    auto elbow = [](float ph, float* v) { v[0] = -0.35f, v[1] = 0, v[2] = 0; };
    std::vector<Track> t = {
        {0, Cycle(frames, keys, [](float ph, float* v) { v[0] = 0, v[1] = 0.08f * std::sin(ph), v[2] = 0; }),
         Cycle(frames, keys, [](float ph, float* v) { v[0] = 0, v[1] = 0.03f * std::fabs(std::cos(ph)), v[2] = 0; })},
        {1, Cycle(frames, keys, [](float ph, float* v) { v[0] = 0.05f, v[1] = -0.1f * std::sin(ph), v[2] = 0; }), {}},
        {3, Cycle(frames, keys, swing(1, 0.35f)), {}},
        {4, Cycle(frames, keys, elbow), {}},
        {5, Cycle(frames, keys, swing(-1, 0.35f)), {}},
        {6, Cycle(frames, keys, elbow), {}},
        {8, Cycle(frames, keys, swing(-1, 0.45f)), {}},
        {9, Cycle(frames, keys, knee(3.14159265f)), {}},
        {10, Cycle(frames, keys, swing(1, 0.45f)), {}},
        {11, Cycle(frames, keys, knee(0)), {}},
    };
    AddKeys(m, t, frames);
}

void AddIdle(VEK_Ms3d_model* m) {
    const int frames = 48, keys = 8;
    std::vector<Track> t = {
        {1, Cycle(frames, keys, [](float ph, float* v) { v[0] = 0.03f * std::sin(ph), v[1] = 0, v[2] = 0; }), {}},
        {2, Cycle(frames, keys, [](float ph, float* v) { v[0] = 0, v[1] = 0.12f * std::sin(ph), v[2] = 0; }), {}},
        {3,
         Cycle(frames, keys, [](float ph, float* v) { v[0] = 0, v[1] = 0, v[2] = 0.06f + 0.02f * std::sin(ph); }),
         {}},
        {5,
         Cycle(frames, keys, [](float ph, float* v) { v[0] = 0, v[1] = 0, v[2] = -0.06f - 0.02f * std::sin(ph); }),
         {}},
        {4, Cycle(frames, keys, [](float ph, float* v) { v[0] = -0.12f, v[1] = 0, v[2] = 0; }), {}},
        {6,
         Cycle(frames, keys, [](float ph, float* v) { v[0] = -0.12f, v[1] = 0, v[2] = 0; }),
         {}},  // elbows a little forward
    };
    AddKeys(m, t, frames);
}

// Lying on the back, still: the pelvis turned so that the head points along
// -x and the face up, its back on y = 0; the arms along the body.
void AddDown(VEK_Ms3d_model* m) {
    const int frames = 24, keys = 2;
    std::vector<Track> t = {
        {0, Cycle(frames, keys, [](float, float* v) { v[0] = kDownTurn[0], v[1] = kDownTurn[1], v[2] = kDownTurn[2]; }),
         Cycle(frames, keys, [](float, float* v) { v[0] = 0, v[1] = kDownPelvisY - kJoints[0].at[1], v[2] = 0; })},
    };
    AddKeys(m, t, frames);
}

// Limits in degrees about x, y, z relative to the parent bone, as the joint
// constraint reads them: a bone turned by +a about an axis reads -a (a knee
// bending the foot backwards turns +x and reads below 0). Every bone keeps
// clear of its parent so overlapping shapes do not push apart. Bone 3 is the
// head: the dead player's camera looks from it.
const char* kRagdoll =
    "; the people's ragdoll: one bone per joint of models/person.ms3d\n"
    "; #bone index joint kind shape-source parent material shape mass lo-x lo-y lo-z hi-x hi-y hi-z weight no-collide\n"
    "#init_bone 11\n"
    "#bone 0 pelvis #V_JOINT pelvis 0 #M_RUBBER #C_BOX 12 0 0 0 0 0 0 50 1\n"
    "#bone 1 chest #V_JOINT chest 0 #M_RUBBER #C_BOX 15 -30 -30 -20 30 30 20 50 1\n"
    "#bone 2 upperarm_l #V_JOINT upperarm_l 1 #M_RUBBER #C_BOX 2.5 -90 -45 -80 90 45 10 50 1\n"
    "#bone 3 head #V_JOINT head 1 #M_RUBBER #C_SPHERE 5 -40 -60 -30 40 60 30 50 1\n"
    "#bone 4 forearm_l #V_JOINT forearm_l 2 #M_RUBBER #C_BOX 2 0 0 0 130 0 0 50 1\n"
    "#bone 5 upperarm_r #V_JOINT upperarm_r 1 #M_RUBBER #C_BOX 2.5 -90 -45 -10 90 45 80 50 1\n"
    "#bone 6 forearm_r #V_JOINT forearm_r 5 #M_RUBBER #C_BOX 2 0 0 0 130 0 0 50 1\n"
    "#bone 7 thigh_l #V_JOINT thigh_l 0 #M_RUBBER #C_BOX 8 -30 -20 -45 90 20 10 50 1\n"
    "#bone 8 shin_l #V_JOINT shin_l 7 #M_RUBBER #C_BOX 5 -130 0 0 0 0 0 50 1\n"
    "#bone 9 thigh_r #V_JOINT thigh_r 0 #M_RUBBER #C_BOX 8 -30 -20 -10 90 20 45 50 1\n"
    "#bone 10 shin_r #V_JOINT shin_r 9 #M_RUBBER #C_BOX 5 -130 0 0 0 0 0 50 1\n"
    "; the head settles back upright\n"
    "#spring_bone 3 #XYZ 30 0.5\n";

// Seeded value noise in 0..1 over a grid of the given cell size, tileable
// across the image.
float Noise(int x, int y, int cell, int size, uint32_t seed) {
    auto hash = [&](int i, int j) {
        const int cells = size / cell;
        uint32_t h = (uint32_t)((i % cells + cells) % cells) * 73856093u ^
                     (uint32_t)((j % cells + cells) % cells) * 19349663u ^ seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return (float)(h & 0xFFFF) / 65535.0f;
    };
    const float fx = (float)x / cell, fy = (float)y / cell;
    const int ix = (int)fx, iy = (int)fy;
    const float ax = fx - ix, ay = fy - iy;
    const float sx = ax * ax * (3 - 2 * ax), sy = ay * ay * (3 - 2 * ay);
    const float top = hash(ix, iy) + (hash(ix + 1, iy) - hash(ix, iy)) * sx;
    const float bottom = hash(ix, iy + 1) + (hash(ix + 1, iy + 1) - hash(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

struct Image {
    int size;
    std::vector<uint8_t> rgba;
    explicit Image(int n) : size(n), rgba((size_t)n * n * 4, 255) {}
    void Set(int x, int y, float r, float g, float b) {
        uint8_t* px = &rgba[((size_t)y * size + x) * 4];
        px[0] = (uint8_t)std::clamp(r * 255.0f, 0.0f, 255.0f);
        px[1] = (uint8_t)std::clamp(g * 255.0f, 0.0f, 255.0f);
        px[2] = (uint8_t)std::clamp(b * 255.0f, 0.0f, 255.0f);
    }
};

// Woven cloth: a fine twill with soft wear.
float Cloth(int x, int y, int size, uint32_t seed) {
    const float twill = ((x + y) % 4 < 2) ? 1.0f : 0.93f;
    return twill * (0.85f + 0.15f * Noise(x, y, 16, size, seed)) * (0.96f + 0.04f * Noise(x, y, 2, size, seed + 1));
}

// The pilot's flight suit: the jacket's and trousers' weave and bands in
// sage green, the boots kept.
Image SuitImage(Image img) {
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        uint8_t* px = &img.rgba[i];
        const float r = px[0] / 255.0f, g = px[1] / 255.0f, b = px[2] / 255.0f;
        if (r > 0.5f && g < 0.5f) {  // the signal orange becomes sage
            const float c = r / 0.93f;
            px[0] = (uint8_t)std::clamp(0.38f * c * 255.0f, 0.0f, 255.0f);
            px[1] = (uint8_t)std::clamp(0.45f * c * 255.0f, 0.0f, 255.0f);
            px[2] = (uint8_t)std::clamp(0.33f * c * 255.0f, 0.0f, 255.0f);
        } else if (b > r && b > 0.15f) {  // the trousers' blue as well
            const float c = b / 0.3f;
            px[0] = (uint8_t)std::clamp(0.34f * c * 255.0f, 0.0f, 255.0f);
            px[1] = (uint8_t)std::clamp(0.4f * c * 255.0f, 0.0f, 255.0f);
            px[2] = (uint8_t)std::clamp(0.3f * c * 255.0f, 0.0f, 255.0f);
        }
    }
    return img;
}

Image JacketImage() {
    Image img(128);
    for (int y = 0; y < img.size; y++)
        for (int x = 0; x < img.size; x++) {
            const float c = Cloth(x, y, img.size, 11);
            const float t = (float)y / img.size;
            // A rescue jacket: signal orange, a silver reflective band round
            // the chest and arms, a dark collar and hem.
            if (t > 0.34f && t < 0.42f) {
                const float shine = 0.8f + 0.2f * Noise(x, y, 4, img.size, 12);
                img.Set(x, y, 0.85f * shine, 0.87f * shine, 0.8f * shine);
            } else if (t < 0.04f || t > 0.95f) {
                img.Set(x, y, 0.2f * c, 0.2f * c, 0.22f * c);
            } else {
                img.Set(x, y, 0.93f * c, 0.36f * c, 0.09f * c);
            }
        }
    return img;
}

Image TrousersImage() {
    Image img(128);
    for (int y = 0; y < img.size; y++)
        for (int x = 0; x < img.size; x++) {
            const float c = Cloth(x, y, img.size, 21);
            const float t = (float)y / img.size;
            if (t > 0.92f) {  // boots: dark leather with a lighter sole
                const float leather = 0.7f + 0.3f * Noise(x, y, 8, img.size, 22);
                const float sole = t > 0.985f ? 1.8f : 1.0f;
                img.Set(x, y, 0.16f * leather * sole, 0.12f * leather * sole, 0.09f * leather * sole);
            } else {
                const float knee = (t > 0.5f && t < 0.6f) ? 0.9f : 1.0f;  // worn knee patches
                img.Set(x, y, 0.14f * c * knee, 0.17f * c * knee, 0.3f * c * knee);
            }
        }
    return img;
}

Image SkinImage() {
    Image img(128);
    const float skin[3] = {0.86f, 0.67f, 0.54f}, hair[3] = {0.3f, 0.2f, 0.12f};
    for (int y = 0; y < img.size; y++)
        for (int x = 0; x < img.size; x++) {
            const float n = 0.94f + 0.06f * Noise(x, y, 8, img.size, 31);
            const float u = (float)x / img.size, t = (float)y / img.size;
            const float* col = skin;
            float shade = n;
            if (u < 0.5f) {
                // The face: hair line, brows, eyes, nose shadow, mouth.
                const float fu = u * 2;
                auto near = [&](float cu, float ct, float ru, float rt) {
                    const float du = (fu - cu) / ru, dt = (t - ct) / rt;
                    return du * du + dt * dt < 1.0f;
                };
                if (t < 0.2f) col = hair;
                if (near(0.3f, 0.36f, 0.09f, 0.035f) || near(0.7f, 0.36f, 0.09f, 0.035f)) col = hair;  // brows
                if (near(0.3f, 0.45f, 0.06f, 0.04f) || near(0.7f, 0.45f, 0.06f, 0.04f)) {
                    static const float eye[3] = {0.12f, 0.14f, 0.2f};
                    col = eye;
                }
                if (near(0.5f, 0.58f, 0.05f, 0.09f)) shade *= 0.85f;  // nose
                if (near(0.5f, 0.74f, 0.16f, 0.03f)) {
                    static const float lips[3] = {0.62f, 0.36f, 0.32f};
                    col = lips;
                }
            } else if (t < 0.45f) {
                col = hair;  // the back and sides of the head
            }
            img.Set(x, y, col[0] * shade, col[1] * shade, col[2] * shade);
        }
    return img;
}

bool WritePerson(contentgen::Output& out) {
    if (!out.MakeDir("models") || !out.MakeDir("data")) return false;
    bool ok = true;
    VEK_Ms3d_model walk;
    BuildPerson(&walk);
    AddWalk(&walk);
    VEK_FinishModel(&walk);
    ok &= VEK_SaveMs3dFile(&walk, out.Path("models/person.ms3d").c_str());
    VEK_Ms3d_model idle;
    BuildPerson(&idle);
    AddIdle(&idle);
    VEK_FinishModel(&idle);
    ok &= VEK_SaveMs3dFile(&idle, out.Path("models/person_idle.ms3d").c_str());
    VEK_Ms3d_model down;
    BuildPerson(&down);
    AddDown(&down);
    VEK_FinishModel(&down);
    ok &= VEK_SaveMs3dFile(&down, out.Path("models/person_down.ms3d").c_str());
    const Image jacket = JacketImage(), trousers = TrousersImage(), skin = SkinImage();
    ok &= contentgen::WritePng(out, "models/person_jacket.png", jacket.rgba.data(), jacket.size, jacket.size, false);
    ok &= contentgen::WritePng(out, "models/person_trousers.png", trousers.rgba.data(), trousers.size, trousers.size,
                               false);
    ok &= contentgen::WritePng(out, "models/person_skin.png", skin.rgba.data(), skin.size, skin.size, false);
    // The player: the same figure in a flight suit.
    VEK_Ms3d_model pilot;
    BuildPerson(&pilot, kPilotTextures);
    AddIdle(&pilot);
    VEK_FinishModel(&pilot);
    ok &= out.MakeDir("models/people");
    ok &= VEK_SaveMs3dFile(&pilot, out.Path("models/people/pilot.ms3d").c_str());
    const Image suit = SuitImage(jacket), legs = SuitImage(trousers);
    ok &= contentgen::WritePng(out, "models/people/pilot_suit.png", suit.rgba.data(), suit.size, suit.size, false);
    ok &= contentgen::WritePng(out, "models/people/pilot_legs.png", legs.rgba.data(), legs.size, legs.size, false);
    ok &= contentgen::WritePng(out, "models/people/pilot_skin.png", skin.rgba.data(), skin.size, skin.size, false);
    ok &= out.WriteText("data/ragdoll.ini", kRagdoll);
    ok &= out.WriteText("models/person_ragdoll.ini", kRagdoll);
    return ok;
}

}  // namespace

namespace contentgen {

bool WritePersonVariant(Output& out, const std::string& name, const float jacket[3], const float trousers[3],
                        bool carrier)
{
    // The rescuer's jacket and trousers recoloured: the weave, the band and
    // the boots stay, the cloth takes the new colours.
    Image j = JacketImage(), t = TrousersImage();
    for (size_t i = 0; i + 3 < j.rgba.size(); i += 4) {
        uint8_t* px = &j.rgba[i];
        if (px[0] > 120 && px[1] < 120) {  // the orange cloth, not the band or the collar
            const float c = px[0] / (0.93f * 255.0f);
            for (int k = 0; k < 3; k++) px[k] = (uint8_t)std::clamp(jacket[k] * c * 255.0f, 0.0f, 255.0f);
        }
        uint8_t* q = &t.rgba[i];
        if (q[2] > q[0] && q[2] > 38) {
            const float c = q[2] / (0.3f * 255.0f);
            for (int k = 0; k < 3; k++) q[k] = (uint8_t)std::clamp(trousers[k] * c * 255.0f, 0.0f, 255.0f);
        }
    }
    const std::string jf = name + "_jacket.png", tf = name + "_trousers.png";
    const char* textures[3] = {jf.c_str(), tf.c_str(), "person_skin.png"};
    VEK_Ms3d_model m;
    BuildPerson(&m, textures, carrier);
    AddIdle(&m);
    VEK_FinishModel(&m);
    bool ok = out.MakeDir("models/people");
    ok &= VEK_SaveMs3dFile(&m, out.Path("models/people/" + name + ".ms3d").c_str());
    ok &= WritePng(out, "models/people/" + jf, j.rgba.data(), j.size, j.size, false);
    ok &= WritePng(out, "models/people/" + tf, t.rgba.data(), t.size, t.size, false);
    const Image skin = SkinImage();
    ok &= WritePng(out, "models/people/person_skin.png", skin.rgba.data(), skin.size, skin.size, false);
    return ok;
}

bool WritePersonAnimation(const std::string& path, const std::vector<PersonKey>& keys)
{
    VEK_Ms3d_model m;
    BuildPerson(&m);
    // Pelvis place and heading, and how far the legs and arms are bent, at each key.
    std::vector<Track> t(7);
    const int joints[7] = {0, 3, 4, 5, 6, 8, 10};
    for (int i = 0; i < 7; i++) t[i].joint = joints[i];
    Track shinL{9, {}, {}}, shinR{11, {}, {}};
    int frames = 1;
    for (const PersonKey& k : keys) {
        auto key = [&](float x, float y, float z) {
            VEK_JointKey j;
            j.time = k.frame;
            j.value[0] = x, j.value[1] = y, j.value[2] = z;
            return j;
        };
        t[0].rotation.push_back(key(0, k.heading, 0));
        t[0].position.push_back(key(k.at[0] - kJoints[0].at[0], k.at[1] - kJoints[0].at[1], k.at[2] - kJoints[0].at[2]));
        t[1].rotation.push_back(key(-0.7f * k.sit, 0, 0.1f));   // upper arms forward
        t[2].rotation.push_back(key(-0.6f * k.sit, 0, 0));      // forearms on the knees
        t[3].rotation.push_back(key(-0.7f * k.sit, 0, -0.1f));
        t[4].rotation.push_back(key(-0.6f * k.sit, 0, 0));
        t[5].rotation.push_back(key(-1.5f * k.sit, 0, 0));      // thighs forward
        t[6].rotation.push_back(key(-1.5f * k.sit, 0, 0));
        shinL.rotation.push_back(key(1.5f * k.sit, 0, 0));      // shins down again
        shinR.rotation.push_back(key(1.5f * k.sit, 0, 0));
        frames = std::max(frames, (int)std::ceil(k.frame));
    }
    t.push_back(shinL);
    t.push_back(shinR);
    AddKeys(&m, t, frames);
    VEK_FinishModel(&m);
    return VEK_SaveMs3dFile(&m, path.c_str());
}

}  // namespace contentgen

static contentgen::Step sPerson("person", 40, WritePerson);
