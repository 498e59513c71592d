/*
 * Collects a model in plain arrays (vertices, triangles tagged with a group, groups with a
 * material and comment, materials, and joints with keys), and Save turns it into a VEK_Ms3d_model
 * written through the vek_model calls. Add, AddMaterial and Group return the index of what they
 * appended, and Tri, Quad and Box take those indices, so groups must exist before triangles name
 * them. Quad gives its four corners one shared face normal, making flat shading, and shares no
 * vertices with other quads. Save copies each vertex's normal and texture coordinates into every
 * triangle corner that uses it.
 */
#pragma once
// A small model builder for the generated vehicles: vertices with flat or
// given normals, texture coordinates and one bone each, groups with their
// materials, joints with comments and key frames, saved as a model file.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "procedural.h"
#include "vek_model.h"

namespace contentgen {

struct Rgb {
    float r, g, b;
};

struct Vertex {
    float p[3], n[3], uv[2];
    // -1 leaves the vertex bound to no joint; Save narrows the value to int8_t.
    int bone;
};

struct Material {
    std::string name;
    Rgb colour;
    std::string texture;  // "" none
    std::string comment;  // material text, e.g. "#TextureUnit4 x.dds"
    // Written as the material's transparency, replacing the full opacity SetGreyMaterial sets.
    float opacity;
    std::string texture2;  // the second texture (slot 1), "" none
};

struct Joint {
    std::string name, comment;
    float at[3];
    // Key lists, each passed whole to VEK_SetJointKeys; both empty means the joint gets no keys.
    std::vector<VEK_JointKey> rotation, position;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
    // Parallel to triangles, holding each triangle's group index.
    std::vector<int> groupOf;
    // groups, groupComment and groupMaterial are parallel lists that Group extends together.
    std::vector<std::string> groups;
    std::vector<std::string> groupComment;  // e.g. "#cf": no collision hull
    std::vector<int> groupMaterial;
    std::vector<Material> materials;
    std::vector<Joint> joints;
    // Becomes the model's total frame count, played at the 24 frames a second Save sets.
    int frames = 0;

    int Group(const std::string& name, int material, const std::string& comment = "")
    {
        groups.push_back(name);
        groupMaterial.push_back(material);
        groupComment.push_back(comment);
        return (int)groups.size() - 1;
    }
    int AddMaterial(const Material& m)
    {
        materials.push_back(m);
        return (int)materials.size() - 1;
    }
    uint32_t Add(const float p[3], const float n[3], float u, float v, int bone = -1)
    {
        Vertex x;
        std::memcpy(x.p, p, sizeof x.p);
        std::memcpy(x.n, n, sizeof x.n);
        x.uv[0] = u, x.uv[1] = v;
        x.bone = bone;
        vertices.push_back(x);
        return (uint32_t)vertices.size() - 1;
    }
    void Tri(int group, uint32_t a, uint32_t b, uint32_t c)
    {
        triangles.push_back({a, b, c});
        groupOf.push_back(group);
    }
    // A flat quad a b c d (counter-clockwise from outside) whose corners take
    // the texture rectangle (u0, v0) - (u1, v1).
    void Quad(int group, const float a[3], const float b[3], const float c[3], const float d[3], float u0, float v0,
              float u1, float v1, int bone = -1)
    {
        // The normal is (b - a) x (d - a), normalised: for a = (0,0,0), b = (1,0,0) and d =
        // (0,1,0) it is (0,0,1). A degenerate quad gets a zero normal instead of a division by
        // zero.
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& x : n) x = len > 0 ? x / len : 0;
        // Corner a takes (u0, v0), b takes (u1, v0), c takes (u1, v1) and d takes (u0, v1).
        // Triangles a b c and a c d share the diagonal a c.
        const uint32_t i = Add(a, n, u0, v0, bone), j = Add(b, n, u1, v0, bone), k = Add(c, n, u1, v1, bone),
                       l = Add(d, n, u0, v1, bone);
        Tri(group, i, j, k);
        Tri(group, i, k, l);
    }
    // An axis-aligned box; every face takes the same texture rectangle.
    void Box(int group, float x0, float y0, float z0, float x1, float y1, float z1, float u0, float v0, float u1,
             float v1, int bone = -1)
    {
        // Corners 0 to 3 are the z0 face and 4 to 7 the z1 face, each ordered x0y0, x1y0, x1y1,
        // x0y1. With x0 < x1, y0 < y1 and z0 < z1, the corner orders below give outward normals;
        // the z0 face comes out as -z.
        const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        Quad(group, p[0], p[3], p[2], p[1], u0, v0, u1, v1, bone);
        Quad(group, p[4], p[5], p[6], p[7], u0, v0, u1, v1, bone);
        Quad(group, p[0], p[4], p[7], p[3], u0, v0, u1, v1, bone);
        Quad(group, p[1], p[2], p[6], p[5], u0, v0, u1, v1, bone);
        Quad(group, p[3], p[7], p[6], p[2], u0, v0, u1, v1, bone);
        Quad(group, p[0], p[1], p[5], p[4], u0, v0, u1, v1, bone);
    }
    bool Save(const std::string& path) const
    {
        VEK_Ms3d_model m;
        const uint16_t groupCount = (uint16_t)groups.size();
        VEK_AllocateModel(&m, (uint32_t)vertices.size(), (uint32_t)triangles.size(), groupCount,
                          (uint16_t)materials.size(), (uint16_t)joints.size());
        for (size_t i = 0; i < vertices.size(); i++) {
            std::memcpy(m.vertices[i].position, vertices[i].p, sizeof vertices[i].p);
            m.vertices[i].boneIndex = (int8_t)vertices[i].bone;
        }
        // Triangles are gathered into per-group index lists because the model stores membership
        // per group. Each groupOf entry must name a group made with Group, or lists is indexed out
        // of range.
        std::vector<std::vector<uint32_t>> lists(groupCount);
        for (size_t t = 0; t < triangles.size(); t++) {
            VEK_ModelTriangle& tri = m.triangles[t];
            for (int c = 0; c < 3; c++) {
                const Vertex& v = vertices[triangles[t][c]];
                tri.vertexIndices[c] = triangles[t][c];
                std::memcpy(tri.normals[c], v.n, sizeof v.n);
                tri.s[c] = v.uv[0];
                tri.t[c] = v.uv[1];
            }
            // Every triangle shares smoothing group 1.
            tri.smoothingGroup = 1;
            lists[groupOf[t]].push_back((uint32_t)t);
        }
        for (uint16_t g = 0; g < groupCount; g++) {
            VEK_SetGroupTriangles(&m, g, groups[g].c_str(), lists[g].data(), (uint32_t)lists[g].size(),
                                  groupMaterial[g]);
            if (!groupComment[g].empty()) VEK_SetGroupComment(&m, g, groupComment[g].c_str());
        }
        for (size_t k = 0; k < materials.size(); k++) {
            const Material& mat = materials[k];
            VEK_SetMaterialName(&m, (int32_t)k, mat.name.c_str());
            VEK_ModelMaterial& mm = m.materials[k];
            // Starts from grey light terms, then the colour replaces diffuse, with ambient at 55 %
            // of it. Specular 0.35 and shininess 24 stay.
            SetGreyMaterial(mm, 0.5f, 0.9f, 0.35f, 24.0f);
            const float c[3] = {mat.colour.r, mat.colour.g, mat.colour.b};
            for (int i = 0; i < 3; i++) {
                mm.diffuse[i] = c[i];
                mm.ambient[i] = c[i] * 0.55f;
            }
            mm.transparency = mat.opacity;
            // Slot 0 takes texture and slot 1 takes texture2; an empty name leaves its slot unset.
            if (!mat.texture.empty()) VEK_SetMaterialTextureName(&m, (int32_t)k, 0, mat.texture.c_str());
            if (!mat.texture2.empty()) VEK_SetMaterialTextureName(&m, (int32_t)k, 1, mat.texture2.c_str());
            if (!mat.comment.empty()) VEK_SetMaterialComment(&m, (int32_t)k, mat.comment.c_str());
        }
        for (size_t j = 0; j < joints.size(); j++) {
            const Joint& jt = joints[j];
            VEK_SetJointNames(&m, (int32_t)j, jt.name.c_str(), "");
            for (int a = 0; a < 3; a++) m.joints[j].position[a] = jt.at[a];
            if (!jt.comment.empty()) VEK_SetJointComment(&m, (int32_t)j, jt.comment.c_str());
            if (!jt.rotation.empty() || !jt.position.empty())
                VEK_SetJointKeys(&m, (int32_t)j, jt.rotation.data(), (uint16_t)jt.rotation.size(),
                                 jt.position.data(), (uint16_t)jt.position.size());
        }
        m.fps = 24.0f;
        m.totalFrames = frames;
        // Called once every part is filled, before the file is saved.
        VEK_FinishModel(&m);
        return VEK_SaveMs3dFile(&m, path.c_str());
    }
};

// Builds a joint key whose time is the given frame value and whose three components are x, y and
// z; rotation and position lists use the same shape.
inline VEK_JointKey Key(float frame, float x, float y, float z)
{
    VEK_JointKey k;
    k.time = frame;
    k.value[0] = x, k.value[1] = y, k.value[2] = z;
    return k;
}

}  // namespace contentgen
