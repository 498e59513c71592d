// The walker's flight parameters, the light helicopter's numbers (the
// helicopter step writes every type's file from them) and the ground
// vehicle's wheeled-vehicle definition with its chassis and wheel models.
//
// The helicopter's numbers are tuned for a light helicopter of 1000 kg flown
// by the pilot's control law, whose forces are fed once per frame before the
// first of the world's two half steps: it hovers at collective 0 with the
// rotor at full speed, climbs at up to 20 m/s on full collective, holding a
// pedal yaws it at about 25 degrees a second, and the pitch and roll holds
// level it within a few seconds.
#include "contentgen.h"
#include "gen_vehicles.h"

#include "vek_flight_params.h"
#include "vek_model.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace contentgen {

void HelicopterFlightParams(VEK_FlightParams* p)
{
    VEK_InitFlightParams(p);
    float* s = p->slot;
    // Forces: the control law's lift at collective 0, (0 x power + 50) x 0.14
    // x 3 x a rotor spin of 0.9986, times the force scale, acts in the first
    // of the two half steps only: it carries the weight twice over then.
    s[VEK_FLIGHT_LINEAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_LINEAR_FFORCE] = 954.0f;
    s[VEK_FLIGHT_LINEAR_FDRAG] = 1000.0f;      // 500 N per m/s over a frame
    s[VEK_FLIGHT_LINEAR_SPEED_UP] = 21.0f;     // inverted lift: up to 1 g
    s[VEK_FLIGHT_LINEAR_SPEED_FRONT] = 0.0f;
    s[VEK_FLIGHT_LINEAR_SPEED_RIGHT] = 1.0f;   // the tilt forces' scale
    s[VEK_FLIGHT_LINEAR_STABILISE_UP] = 4.2f;  // position hold (not used in flight)
    s[VEK_FLIGHT_LINEAR_STABILISE_FRONT] = 2.1f;
    s[VEK_FLIGHT_LINEAR_STABILISE_RIGHT] = 2.1f;
    // Torques: the pedal's raw yaw torque is scaled by the angular force
    // alone, so the per-axis gains are that much smaller.
    s[VEK_FLIGHT_ANGULAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_ANGULAR_FFORCE] = 10000.0f;
    s[VEK_FLIGHT_ANGULAR_FDRAG] = 20000.0f;
    s[VEK_FLIGHT_ANGULAR_SPEED_UP] = 1.2f;
    s[VEK_FLIGHT_ANGULAR_SPEED_FRONT] = 1.6f;
    s[VEK_FLIGHT_ANGULAR_SPEED_RIGHT] = 0.8f;
    s[VEK_FLIGHT_ANGULAR_STABILISE_UP] = 15.0f;
    s[VEK_FLIGHT_ANGULAR_STABILISE_FRONT] = 6.0f;
    s[VEK_FLIGHT_ANGULAR_STABILISE_RIGHT] = 10.0f;
}

// The walker: a 50 kg capsule that the flight model pushes only sideways and
// forwards; it walks at 3 m/s (force 300 against drag 100 per m/s).
void PlayerFlightParams(VEK_FlightParams* p)
{
    VEK_InitFlightParams(p);
    float* s = p->slot;
    s[VEK_FLIGHT_LINEAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_LINEAR_FDRAG] = 100.0f;
    s[VEK_FLIGHT_LINEAR_FFORCE] = 1.0f;
    s[VEK_FLIGHT_LINEAR_SPEED_FRONT] = 300.0f;
    s[VEK_FLIGHT_LINEAR_SPEED_RIGHT] = 300.0f;
    s[VEK_FLIGHT_ANGULAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_ANGULAR_FDRAG] = 50.0f;
    s[VEK_FLIGHT_ANGULAR_FFORCE] = 1.0f;
}

namespace {

// Unshared triangles with flat normals, collected per group.
struct MeshBuilder {
    std::vector<float> corners;  // 9 floats per triangle
    std::vector<int> groupOf;

    void Tri(int group, const float a[3], const float b[3], const float c[3])
    {
        corners.insert(corners.end(), a, a + 3);
        corners.insert(corners.end(), b, b + 3);
        corners.insert(corners.end(), c, c + 3);
        groupOf.push_back(group);
    }
    void Quad(int group, const float a[3], const float b[3], const float c[3], const float d[3])
    {
        Tri(group, a, b, c);
        Tri(group, a, c, d);
    }
    // An axis-aligned box, faces wound counter-clockwise from outside.
    void Box(int group, float x0, float y0, float z0, float x1, float y1, float z1)
    {
        const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        Quad(group, p[0], p[3], p[2], p[1]);  // -z
        Quad(group, p[4], p[5], p[6], p[7]);  // +z
        Quad(group, p[0], p[4], p[7], p[3]);  // -x
        Quad(group, p[1], p[2], p[6], p[5]);  // +x
        Quad(group, p[3], p[7], p[6], p[2]);  // +y
        Quad(group, p[0], p[1], p[5], p[4]);  // -y
    }

    void Build(VEK_Ms3d_model* m, const std::vector<std::string>& groupNames,
               const std::vector<std::array<float, 3>>& colours)
    {
        const uint32_t n = static_cast<uint32_t>(groupOf.size());
        const uint16_t groups = static_cast<uint16_t>(groupNames.size());
        VEK_AllocateModel(m, n * 3, n, groups, groups, 0);
        for (uint32_t i = 0; i < n * 3; i++) std::memcpy(m->vertices[i].position, &corners[i * 3], 12);
        for (uint32_t t = 0; t < n; t++) {
            const float* a = &corners[t * 9];
            const float u[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
            const float v[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
            float nrm[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const float len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
            for (float& x : nrm) x = len > 0 ? x / len : 0;
            for (int c = 0; c < 3; c++) {
                m->triangles[t].vertexIndices[c] = t * 3 + c;
                std::memcpy(m->triangles[t].normals[c], nrm, sizeof nrm);
            }
        }
        for (uint16_t g = 0; g < groups; g++) {
            std::vector<uint32_t> list;
            for (uint32_t t = 0; t < n; t++)
                if (groupOf[t] == g) list.push_back(t);
            VEK_SetGroupTriangles(m, g, groupNames[g].c_str(), list.data(), static_cast<uint32_t>(list.size()), g);
            VEK_SetMaterialName(m, g, groupNames[g].c_str());
            VEK_ModelMaterial& mat = m->materials[g];
            for (int k = 0; k < 3; k++) {
                mat.diffuse[k] = colours[g][k];
                mat.ambient[k] = colours[g][k] * 0.4f;
            }
        }
        VEK_FinishModel(m);
    }
};

// A fire-brigade pickup: a red body with a cab, a grey bed rail and dark
// bumpers; nose towards +z. The model is centred on its origin, as the
// chassis's box shape from its bounds is.
bool WriteChassis(const std::string& path)
{
    MeshBuilder b;
    b.Box(0, -0.9f, -0.55f, -2.2f, 0.9f, 0.05f, 2.2f);   // body
    b.Box(0, -0.85f, 0.05f, 0.1f, 0.85f, 0.55f, 1.3f);   // cab
    b.Box(1, -0.75f, 0.2f, 1.29f, 0.75f, 0.5f, 1.33f);   // windscreen
    b.Box(1, -0.87f, 0.22f, 0.3f, -0.84f, 0.48f, 1.15f);  // side windows
    b.Box(1, 0.84f, 0.22f, 0.3f, 0.87f, 0.48f, 1.15f);
    b.Box(1, -0.7f, 0.22f, 0.07f, 0.7f, 0.48f, 0.11f);    // rear window
    b.Box(2, -0.9f, 0.05f, -2.1f, -0.8f, 0.3f, 0.0f);    // bed rails
    b.Box(2, 0.8f, 0.05f, -2.1f, 0.9f, 0.3f, 0.0f);
    b.Box(3, -0.95f, -0.5f, 2.2f, 0.95f, -0.25f, 2.35f);   // bumpers
    b.Box(3, -0.95f, -0.5f, -2.35f, 0.95f, -0.25f, -2.2f);
    VEK_Ms3d_model m;
    b.Build(&m, {"body", "glass", "rail", "bumper"},
            {{{0.78f, 0.12f, 0.1f}}, {{0.2f, 0.3f, 0.38f}}, {{0.7f, 0.7f, 0.72f}}, {{0.15f, 0.15f, 0.15f}}});
    return VEK_SaveMs3dFile(&m, path.c_str());
}

// A wheel around its own origin, axle along x: tyre and hub.
bool WriteWheel(const std::string& path)
{
    const int sides = 16;
    const float r = 0.38f, hub = 0.2f, w = 0.13f;
    MeshBuilder b;
    for (int i = 0; i < sides; i++) {
        const float a0 = 6.2831853f * i / sides, a1 = 6.2831853f * (i + 1) / sides;
        const float y0 = r * std::cos(a0), z0 = r * std::sin(a0), y1 = r * std::cos(a1), z1 = r * std::sin(a1);
        const float p0[3] = {-w, y0, z0}, p1[3] = {w, y0, z0}, p2[3] = {w, y1, z1}, p3[3] = {-w, y1, z1};
        b.Quad(0, p0, p3, p2, p1);  // tread
        for (int side = 0; side < 2; side++) {
            const float x = side ? w : -w;
            const float c[3] = {x, 0, 0};
            const float h0[3] = {x, hub * std::cos(a0), hub * std::sin(a0)};
            const float h1[3] = {x, hub * std::cos(a1), hub * std::sin(a1)};
            const float o0[3] = {x, y0, z0}, o1[3] = {x, y1, z1};
            if (side) {
                b.Tri(1, c, h0, h1);
                b.Quad(0, h0, o0, o1, h1);
            } else {
                b.Tri(1, c, h1, h0);
                b.Quad(0, h0, h1, o1, o0);
            }
        }
    }
    VEK_Ms3d_model m;
    b.Build(&m, {"tyre", "hub"}, {{{0.08f, 0.08f, 0.08f}}, {{0.75f, 0.75f, 0.78f}}});
    return VEK_SaveMs3dFile(&m, path.c_str());
}

std::string CarDefinition()
{
    std::string t;
    t += "#name                \"Fire pickup\"\n";
    t += "#model               models/cars/car00/chassis.ms3d\n";
    t += "#material            #M_METAL\n";
    t += "#collision           #C_BOX\n";
    t += "#crash_model         1\n";
    t += "#crash_physic        0\n";
    t += "#fwd                 0\n";
    t += "#rwd                 1\n";
    t += "#mass                1200\n";
    t += "#max_brake           60\n";
    t += "#max_force           3000\n";
    t += "#max_force_reverse   1500\n";
    t += "#max_speed           110\n";
    t += "#max_speed_reverse   25\n";
    t += "#max_steer_angle     30\n";
    t += "#steer_speed         0.04\n";
    t += "#max_wheel_model     1\n";
    t += "#m0                  models/cars/car00/wheel.ms3d\n";
    t += "#max_wheel           4\n";
    const struct {
        float x, z;
        const char* type;
        int steer;
    } wheels[4] = {{0.85f, 1.4f, "#FWD", 1}, {-0.85f, 1.4f, "#FWD", 1},
                   {0.85f, -1.4f, "#RWD", 0}, {-0.85f, -1.4f, "#RWD", 0}};
    for (int i = 0; i < 4; i++) {
        char line[160];
        auto key = [&](const char* name, const std::string& value) {
            std::snprintf(line, sizeof line, "#t%d_%s", i, name);
            std::string k = line;
            k.resize(30, ' ');
            t += k + " " + value + "\n";
        };
        char num[32];
        key("type", wheels[i].type);
        key("model_index", "0");
        key("steer_type", std::to_string(wheels[i].steer));
        key("material", "#M_RUBBER");
        key("collision", "#C_CONVEXHULL");
        key("mass", "25");
        std::snprintf(num, sizeof num, "%.2f", wheels[i].x);
        key("position_x", num);
        key("position_y", "-0.3");
        std::snprintf(num, sizeof num, "%.2f", wheels[i].z);
        key("position_z", num);
        key("friction", "1000");
        key("roll_influence", "0.1");
        key("suspension_length", "0.4");
        key("suspension_damping", "2.3");
        key("suspension_stiffness", "20");
        key("suspension_compression", "4.4");
    }
    return t;
}

bool WriteVehicles(Output& out)
{
    bool ok = true;
    VEK_FlightParams player;
    PlayerFlightParams(&player);
    ok &= out.MakeDir("models");
    ok &= VEK_SaveFlightParamsFile(&player, out.Path(kPlayerFlightFile).c_str());
    ok &= out.MakeDir("models/cars/car00");
    ok &= WriteChassis(out.Path("models/cars/car00/chassis.ms3d"));
    ok &= WriteWheel(out.Path("models/cars/car00/wheel.ms3d"));
    ok &= out.WriteText(kCarDefinitionFile, CarDefinition());
    if (!ok) std::fprintf(stderr, "vehicles: content could not be written\n");
    return ok;
}

}  // namespace

static Step sVehicles("vehicles", 40, WriteVehicles);

}  // namespace contentgen
