// Small models written through the engine's own MilkShape writer: the
// harbour buoy (a striped float with a cone top and an alpha-mapped pennant)
// and its lower level of detail, both with the lamp as joint 0. Every material is fully opaque
// (transparency 1.0: a material at exactly 0 is not drawn); the pennant is a
// "#mask" material whose alpha comes from a second image.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "contentgen.h"
#include "procedural.h"
#include "image_writers.h"
#include "vek_model.h"

namespace {

using Mesh = contentgen::MeshData;

const float kPi = 3.14159265f;



// Counter-clockwise seen from outside.

// A vertical band of the hull: radius r0 at y0 to r1 at y1, texture v from v0 to v1.
void AddBand(Mesh& m, int group, int sides, float y0, float r0, float y1, float r1, float v0, float v1) {
    const float slope = (r0 - r1) / (y1 - y0);
    for (int i = 0; i < sides; i++) {
        const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const float u0 = (float)i / sides, u1 = (float)(i + 1) / sides;
        auto vert = [&](float a, float y, float r, float u, float v) {
            const float len = std::sqrt(1 + slope * slope);
            return m.AddVertex(r * std::sin(a), y, r * std::cos(a), std::sin(a) / len, slope / len,
                             std::cos(a) / len, u, v);
        };
        const uint32_t p00 = vert(a0, y0, r0, u0, v0), p10 = vert(a1, y0, r0, u1, v0);
        const uint32_t p01 = vert(a0, y1, r1, u0, v1), p11 = vert(a1, y1, r1, u1, v1);
        m.AddTriangle(group, p00, p10, p11);
        if (r1 > 0.0f) m.AddTriangle(group, p00, p11, p01);
    }
}

Mesh BuoyMesh(int sides) {
    Mesh m;
    AddBand(m, 0, sides, -0.6f, 0.9f, 0.9f, 1.05f, 1.0f, 0.0f);  // float, stripes in the texture
    AddBand(m, 0, sides, 0.9f, 1.05f, 1.25f, 0.3f, 0.1f, 0.1f);  // deck sloping in to the mast
    AddBand(m, 0, sides, 1.25f, 0.3f, 2.0f, 0.22f, 0.35f, 0.35f);  // white mast housing
    AddBand(m, 0, sides, 2.0f, 0.22f, 2.05f, 0.0f, 0.1f, 0.1f);  // its cap
    // Bottom cap, facing down.
    const uint32_t centre = m.AddVertex(0, -0.6f, 0, 0, -1, 0, 0.5f, 0.98f);
    for (int i = 0; i < sides; i++) {
        const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const uint32_t p0 = m.AddVertex(0.9f * std::sin(a0), -0.6f, 0.9f * std::cos(a0), 0, -1, 0, 0.5f, 0.98f);
        const uint32_t p1 = m.AddVertex(0.9f * std::sin(a1), -0.6f, 0.9f * std::cos(a1), 0, -1, 0, 0.5f, 0.98f);
        m.AddTriangle(0, centre, p1, p0);
    }
    // Mast and pennant card (seen from both sides: "#cull").
    const float x0 = 0.02f, x1 = 1.1f, y0 = 2.0f, y1 = 2.8f;
    const uint32_t a = m.AddVertex(x0, y0, 0, 0, 0, 1, 0, 1), b = m.AddVertex(x1, y0, 0, 0, 0, 1, 1, 1);
    const uint32_t c = m.AddVertex(x1, y1, 0, 0, 0, 1, 1, 0), d = m.AddVertex(x0, y1, 0, 0, 0, 1, 0, 0);
    m.AddTriangle(1, a, b, c);
    m.AddTriangle(1, a, c, d);
    return m;
}

void ToModel(const Mesh& mesh, VEK_Ms3d_model* model) {
    // Joint 0 is the lamp on top of the pennant's pole, clear of the model so
    // that the glow's depth test sees it: the buoy's glow shines there.
    contentgen::BuildTwoGroupModel(mesh, model, "hull", "pennant", 1);
    VEK_SetJointNames(model, 0, "lamp", "");
    model->joints[0].position[0] = 0.0f;
    model->joints[0].position[1] = 2.9f;
    model->joints[0].position[2] = 0.0f;
    VEK_SetMaterialName(model, 0, "buoy_paint");
    VEK_SetMaterialName(model, 1, "buoy_pennant");
    for (int i = 0; i < 2; i++) {
        VEK_ModelMaterial& mat = model->materials[i];
        contentgen::SetGreyMaterial(mat, 0.55f, 0.8f, 0.25f, i == 0 ? 24.0f : 4.0f);
    }
    VEK_SetMaterialTextureName(model, 0, 0, "buoy.png");
    VEK_SetMaterialTextureName(model, 1, 0, "buoy_pennant.png");
    VEK_SetMaterialTextureName(model, 1, 1, "buoy_pennant_alpha.png");
    VEK_SetMaterialComment(model, 1, "#mask #cull #AlphaRef 0.5");
    VEK_SetModelComment(model, "harbour buoy");
    VEK_FinishModel(model);
}

// Weathered red and white bands, the paint a little streaked.
std::vector<uint8_t> HullTexture(int size) {
    std::vector<uint8_t> px((size_t)size * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const int band = (y * 4) / size;
            const float streak = 0.92f + 0.08f * std::sin(x * 0.9f + std::sin(y * 0.3f) * 2.0f);
            const bool red = band % 2 == 0;
            uint8_t* p = &px[((size_t)y * size + x) * 4];
            p[0] = (uint8_t)((red ? 205 : 232) * streak);
            p[1] = (uint8_t)((red ? 38 : 228) * streak);
            p[2] = (uint8_t)((red ? 30 : 214) * streak);
            p[3] = 255;
        }
    return px;
}

// A yellow pennant: the colour fills the card, the alpha map cuts the triangle.
void PennantTextures(int size, std::vector<uint8_t>& colour, std::vector<uint8_t>& alpha) {
    colour.assign((size_t)size * size * 4, 0);
    alpha.assign((size_t)size * size * 4, 0);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            uint8_t* c = &colour[((size_t)y * size + x) * 4];
            c[0] = 240;
            c[1] = (uint8_t)(200 + 20 * ((x / 8 + y / 8) % 2));
            c[2] = 40;
            c[3] = 255;
            // Mast along the left edge, pennant narrowing to the right.
            const float half = 0.5f * (1.0f - (float)x / size);
            const float fy = std::fabs((y + 0.5f) / size - 0.5f);
            const bool inside = x < 3 || fy < half;
            uint8_t* a = &alpha[((size_t)y * size + x) * 4];
            a[0] = a[1] = a[2] = inside ? 255 : 0;
            a[3] = 255;
            if (x < 3) {
                c[0] = c[1] = c[2] = 70;  // the mast
            }
        }
}

bool WriteModels(contentgen::Output& out) {
    bool ok = out.MakeDir("models");
    VEK_Ms3d_model buoy;
    ToModel(BuoyMesh(16), &buoy);
    ok = VEK_SaveMs3dFile(&buoy, out.Path("models/buoy.ms3d").c_str()) && ok;
    VEK_Ms3d_model far;
    ToModel(BuoyMesh(6), &far);
    ok = VEK_SaveMs3dFile(&far, out.Path("models/buoy_lod0.ms3d").c_str()) && ok;

    const std::vector<uint8_t> hull = HullTexture(128);
    ok = contentgen::WritePng(out, "models/buoy.png", hull.data(), 128, 128, false) && ok;
    std::vector<uint8_t> colour, alpha;
    PennantTextures(64, colour, alpha);
    ok = contentgen::WritePng(out, "models/buoy_pennant.png", colour.data(), 64, 64, false) && ok;
    ok = contentgen::WritePng(out, "models/buoy_pennant_alpha.png", alpha.data(), 64, 64, false) && ok;
    return ok;
}

}  // namespace

static contentgen::Step sModels("models", 40, WriteModels);
