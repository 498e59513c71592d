// The ground vehicles at the rescue base: an ochre estate car
// ("models/cars/car00") and a red fire truck ("models/cars/car01").
//
// Each folder holds the wheeled-vehicle definition with its chassis and wheel
// models, the game's "vehicle_data.ini", the glass, four doors that swing
// open on a hinge joint, a ring of twelve points people walk along, the
// driver's boarding animation and three seat poses on the person's skeleton.
// Forward is +z, up +y, the driver's side -x; the chassis model is centred on
// its origin, as the chassis's box shape from its bounds is.
#include "contentgen.h"
#include "gen_cars.h"
#include "gen_person.h"
#include "image_writers.h"
#include "mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace contentgen {

namespace {

const float kPi = 3.14159265f;

struct CarType {
    const char* folder;
    const char* name;
    Rgb trim;
    float halfWidth, halfLength;  // of the body
    float sill, waist, roof;      // heights of the body's bottom, the window line and the roof
    float cabinFront, cabinBack;  // z range of the cabin
    float hoodTop;                // height of the bonnet in front of the cabin
    float doorZ[4][2];            // z ranges of doors 0 (driver), 1, 2, 3; even on -x
    float wheelRadius, wheelWidth, wheelX, wheelZ, wheelY;
    // The engine's wheels carry at most 6000 N each: a heavier body sits on its belly.
    float mass, maxForce, maxForceReverse, maxBrake, maxSpeed, maxSpeedReverse, maxSteer, steerSpeed;
    float camDistance, doorReach;
    bool ladder;       // the fire truck's ladder and light bar
    bool crashPhysic;  // the chassis shape follows the dents
};

const CarType kCars[] = {
    {"models/cars/car00", "Estate car", {0.16f, 0.16f, 0.17f},
     0.9f, 2.3f, -0.55f, 0.15f, 0.72f, 0.95f, -2.1f, 0.2f,
     {{0.0f, 0.95f}, {0.0f, 0.95f}, {-1.05f, -0.02f}, {-1.05f, -0.02f}},
     0.38f, 0.13f, 0.85f, 1.4f, -0.3f,
     1200, 3000, 1500, 1500, 40, 8, 30, 0.04f, 6.0f, 1.6f, false, false},
    {"models/cars/car01", "firetruck", {0.85f, 0.85f, 0.82f},
     1.2f, 3.6f, -0.75f, 0.55f, 1.35f, 3.55f, 1.75f, 0.55f,
     {{2.55f, 3.5f}, {2.55f, 3.5f}, {1.8f, 2.5f}, {1.8f, 2.5f}},
     0.5f, 0.18f, 1.05f, 2.4f, -0.5f,
     2200, 5500, 2800, 2800, 25, 6, 32, 0.03f, 10.0f, 2.0f, true, true},
};

float Ground(const CarType& t) { return t.wheelY - 0.3f - t.wheelRadius; }
float DoorSide(int d) { return d % 2 == 0 ? -1.0f : 1.0f; }
float DoorMidZ(const CarType& t, int d) { return 0.5f * (t.doorZ[d][0] + t.doorZ[d][1]); }

Material Paint(const char* name, Rgb c, float opacity = 1.0f) { return {name, c, "", "", opacity}; }

// The body's paint is a neutral mid-grey: the car program multiplies the
// chassis and door paint by the car's colour from the colour list and
// doubles it, so the car shows that colour itself.
const Rgb kTintedPaint = {0.5f, 0.5f, 0.5f};

// The car program colours every group from texture unit 0, which holds the
// model's first material's texture for all its groups: each car folder has
// one strip of flat patches ("paint.png"; alpha below 1 marks glass, which
// reflects more) and every material's corners point at its own patch. The
// strip runs along u only, so a loader's row order does not matter.
const char* const kPatchNames[] = {"paint", "trim", "lamps", "rear lamps", "light bar",
                                   "tyre",  "hub",  "glass", "window",     "door"};
const int kPatchCount = 16, kPatchPixels = 16;
uint8_t sPatches[kPatchCount][4];  // the car being written

int PatchOf(const std::string& material)
{
    for (int i = 0; i < (int)(sizeof kPatchNames / sizeof kPatchNames[0]); i++)
        if (material == kPatchNames[i]) return i;
    return kPatchCount - 1;
}

uint8_t Byte(float f) { return (uint8_t)std::lround(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f); }

// Each material takes the strip and its patch the material's colour and opacity.
bool SavePainted(Mesh& m, const std::string& path)
{
    for (Material& mat : m.materials) {
        const int p = PatchOf(mat.name);
        const float c[4] = {mat.colour.r, mat.colour.g, mat.colour.b, mat.opacity};
        for (int k = 0; k < 4; k++) sPatches[p][k] = Byte(c[k]);
        mat.texture = "paint.png";
        mat.texture2 = "paint_NRM.png";
    }
    for (size_t t = 0; t < m.triangles.size(); t++) {
        const int p = PatchOf(m.materials[m.groupMaterial[m.groupOf[t]]].name);
        for (uint32_t v : m.triangles[t]) {
            m.vertices[v].uv[0] = ((float)p + 0.5f) / (float)kPatchCount;
            m.vertices[v].uv[1] = 0.5f;
        }
    }
    return m.Save(path);
}

bool WritePaintStrip(Output& out, const std::string& rel)
{
    const int w = kPatchCount * kPatchPixels, h = kPatchPixels;
    std::vector<uint8_t> rgba((size_t)w * h * 4), flat((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* px = &rgba[((size_t)y * w + x) * 4];
            std::copy(sPatches[x / kPatchPixels], sPatches[x / kPatchPixels] + 4, px);
            uint8_t* n = &flat[((size_t)y * w + x) * 4];
            n[0] = n[1] = 128, n[2] = n[3] = 255;
        }
    return WritePng(out, rel + "paint.png", rgba.data(), w, h) && WritePng(out, rel + "paint_NRM.png", flat.data(), w, h);
}

// Body, cabin and trim; the doors are their own models over the cabin's sides.
// The far version (a level of detail, "chassis_lod0.ms3d") keeps the body,
// bumpers and lamps and leaves the roof trim, sills and fittings out.
bool WriteChassis(const std::string& dir, const CarType& t, bool far = false)
{
    Mesh m;
    const int body = m.Group("body", m.AddMaterial(Paint("paint", kTintedPaint)));
    const int trim = m.Group("trim", m.AddMaterial(Paint("trim", t.trim)));
    const int lamps = m.Group("lamps", m.AddMaterial(Paint("lamps", {0.95f, 0.92f, 0.8f})));
    const int rear = m.Group("rear lamps", m.AddMaterial(Paint("rear lamps", {0.7f, 0.05f, 0.05f})));
    const float w = t.halfWidth, l = t.halfLength;
    m.Box(body, -w, t.sill, -l, w, t.waist, l, 0, 0, 1, 1);                       // lower body
    m.Box(body, -w, t.waist, t.cabinFront, w, t.hoodTop, l - 0.05f, 0, 0, 1, 1);  // bonnet
    m.Box(body, -w * 0.96f, t.waist, t.cabinBack, w * 0.96f, t.roof, t.cabinFront, 0, 0, 1, 1);  // cabin
    if (!far)
        m.Box(trim, -w * 0.9f, t.roof, t.cabinBack + 0.1f, w * 0.9f, t.roof + 0.04f, t.cabinFront - 0.1f, 0, 0, 1, 1);
    m.Box(trim, -w - 0.05f, t.sill, l - 0.05f, w + 0.05f, t.sill + 0.25f, l + 0.1f, 0, 0, 1, 1);  // bumpers
    m.Box(trim, -w - 0.05f, t.sill, -l - 0.1f, w + 0.05f, t.sill + 0.25f, -l + 0.05f, 0, 0, 1, 1);
    if (!far) {
        m.Box(trim, -w - 0.02f, t.sill - 0.02f, -l, -w, t.sill + 0.12f, l, 0, 0, 1, 1);  // sills
        m.Box(trim, w, t.sill - 0.02f, -l, w + 0.02f, t.sill + 0.12f, l, 0, 0, 1, 1);
    }
    const float ly = t.waist - 0.12f;
    for (float s : {-1.0f, 1.0f}) {
        m.Box(lamps, s * (w - 0.35f), ly - 0.07f, l, s * (w - 0.1f), ly + 0.07f, l + 0.03f, 0, 0, 1, 1);
        m.Box(rear, s * (w - 0.3f), ly - 0.07f, -l - 0.03f, s * (w - 0.08f), ly + 0.07f, -l, 0, 0, 1, 1);
    }
    if (t.ladder) {
        // The equipment body's lockers, the ladder on the roof and the light bar.
        for (float s : {-1.0f, 1.0f})
            for (int i = 0; i < 4; i++) {
                const float z0 = -l + 0.2f + i * 0.8f;
                m.Box(trim, s * w, t.sill + 0.3f, z0, s * (w + 0.015f), t.waist + 0.6f, z0 + 0.7f, 0, 0, 1, 1);
            }
        m.Box(body, -w, t.waist, -l, w, t.roof - 0.05f, t.cabinBack - 0.05f, 0, 0, 1, 1);
        for (float s : {-0.45f, 0.45f})
            m.Box(trim, s - 0.05f, t.roof, -l + 0.3f, s + 0.05f, t.roof + 0.1f, t.cabinFront - 0.2f, 0, 0, 1, 1);
        for (int i = 0; i < 12; i++) {
            const float z = -l + 0.5f + i * 0.42f;
            if (z > t.cabinFront - 0.3f) break;
            m.Box(trim, -0.45f, t.roof + 0.04f, z, 0.45f, t.roof + 0.08f, z + 0.05f, 0, 0, 1, 1);
        }
        const int bar = m.Group("light bar", m.AddMaterial(Paint("light bar", {0.2f, 0.35f, 0.95f})));
        m.Box(bar, -0.6f, t.roof + 0.02f, t.cabinFront - 0.35f, 0.6f, t.roof + 0.16f, t.cabinFront - 0.15f, 0, 0, 1,
              1);
    }

    // Joints: the doors at their handles (door 0's comment is the reach) and the lamps.
    for (int d = 0; d < 4; d++) {
        char name[16];
        snprintf(name, sizeof name, "#door%d", d);
        char reach[16] = "";
        if (d == 0) snprintf(reach, sizeof reach, "%.1f", t.doorReach);
        m.joints.push_back({name, reach, {DoorSide(d) * (w + 0.05f), t.waist - 0.1f, DoorMidZ(t, d)}, {}, {}});
    }
    m.joints.push_back({"#light_front_l", "", {-(w - 0.22f), ly, l + 0.05f}, {}, {}});
    m.joints.push_back({"#light_front_r", "", {w - 0.22f, ly, l + 0.05f}, {}, {}});
    m.joints.push_back({"#light_back_l", "", {-(w - 0.2f), ly, -l - 0.05f}, {}, {}});
    m.joints.push_back({"#light_back_r", "", {w - 0.2f, ly, -l - 0.05f}, {}, {}});
    m.joints.push_back({"#light_reverse", "", {0.0f, ly, -l - 0.05f}, {}, {}});
    return SavePainted(m, dir + (far ? "/chassis_lod0.ms3d" : "/chassis.ms3d"));
}

// A tyre with a hub around its own origin, the axle along x.
bool WriteWheel(const std::string& dir, const CarType& t)
{
    const int sides = 16;
    const float r = t.wheelRadius, hub = r * 0.55f, hw = t.wheelWidth;
    Mesh m;
    const int tyre = m.Group("tyre", m.AddMaterial(Paint("tyre", {0.07f, 0.07f, 0.07f})));
    const int rim = m.Group("hub", m.AddMaterial(Paint("hub", {0.75f, 0.75f, 0.78f})));
    for (int i = 0; i < sides; i++) {
        const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const float y0 = r * std::cos(a0), z0 = r * std::sin(a0), y1 = r * std::cos(a1), z1 = r * std::sin(a1);
        const float p0[3] = {-hw, y0, z0}, p1[3] = {hw, y0, z0}, p2[3] = {hw, y1, z1}, p3[3] = {-hw, y1, z1};
        m.Quad(tyre, p0, p3, p2, p1, 0, 0, 1, 1);
        for (float x : {-hw, hw}) {
            const float c[3] = {x, 0, 0};
            const float h0[3] = {x, hub * std::cos(a0), hub * std::sin(a0)};
            const float h1[3] = {x, hub * std::cos(a1), hub * std::sin(a1)};
            const float o0[3] = {x, y0, z0}, o1[3] = {x, y1, z1};
            const float n[3] = {x > 0 ? 1.0f : -1.0f, 0, 0};
            if (x > 0) {
                m.Tri(rim, m.Add(c, n, 0.5f, 0.5f), m.Add(h0, n, 0, 0), m.Add(h1, n, 1, 0));
                m.Quad(tyre, h0, o0, o1, h1, 0, 0, 1, 1);
            } else {
                m.Tri(rim, m.Add(c, n, 0.5f, 0.5f), m.Add(h1, n, 1, 0), m.Add(h0, n, 0, 0));
                m.Quad(tyre, h0, h1, o1, o0, 0, 0, 1, 1);
            }
        }
    }
    return SavePainted(m, dir + "/wheel.ms3d");
}

bool WriteGlass(const std::string& dir, const CarType& t)
{
    Mesh m;
    const int g = m.Group("glass", m.AddMaterial(Paint("glass", {0.35f, 0.45f, 0.52f}, 0.45f)));
    const float w = t.halfWidth * 0.96f, y0 = t.waist + 0.06f, y1 = t.roof - 0.06f;
    m.Box(g, -w + 0.08f, y0, t.cabinFront, w - 0.08f, y1, t.cabinFront + 0.02f, 0, 0, 1, 1);  // windscreen
    if (!t.ladder)
        m.Box(g, -w + 0.08f, y0, t.cabinBack - 0.02f, w - 0.08f, y1, t.cabinBack, 0, 0, 1, 1);  // tailgate
    for (float s : {-1.0f, 1.0f})  // side windows behind the doors
        m.Box(g, s * w, y0, t.cabinBack + 0.1f, s * (w + 0.01f), y1, t.cabinFront - 0.1f, 0, 0, 1, 1);
    return SavePainted(m, dir + "/vehicle_glass.ms3d");
}

// Door d: its panel with a window frame, bound to a hinge joint at its
// front edge; frame 1 closed, the last frame swung out.
bool WriteDoor(const std::string& dir, const CarType& t, int d)
{
    Mesh m;
    const int g = m.Group("door", m.AddMaterial(Paint("door", kTintedPaint)));
    const int glass = m.Group("window", m.AddMaterial(Paint("window", {0.3f, 0.4f, 0.48f}, 0.6f)));
    const float s = DoorSide(d), x0 = s * t.halfWidth, x1 = s * (t.halfWidth + 0.04f);
    const float z0 = t.doorZ[d][0], z1 = t.doorZ[d][1];
    const float lo = std::fmin(x0, x1), hi = std::fmax(x0, x1);
    m.Box(g, lo, t.sill + 0.08f, z0, hi, t.waist + 0.04f, z1, 0, 0, 1, 1, 0);
    m.Box(g, lo, t.waist + 0.04f, z0, hi, t.roof - 0.04f, z0 + 0.05f, 0, 0, 1, 1, 0);  // frame
    m.Box(g, lo, t.waist + 0.04f, z1 - 0.05f, hi, t.roof - 0.04f, z1, 0, 0, 1, 1, 0);
    m.Box(g, lo, t.roof - 0.08f, z0, hi, t.roof - 0.04f, z1, 0, 0, 1, 1, 0);
    m.Box(glass, lo + 0.01f, t.waist + 0.04f, z0 + 0.05f, hi - 0.01f, t.roof - 0.08f, z1 - 0.05f, 0, 0, 1, 1, 0);
    const int frames = 20;
    Joint hinge{"door", "", {x0, 0.5f * (t.sill + t.roof), z1}, {}, {}};
    hinge.rotation = {Key(0, 0, 0, 0), Key(1, 0, 0, 0), Key((float)frames, 0, -s * 1.15f, 0)};
    m.joints.push_back(hinge);
    m.frames = frames;
    return SavePainted(m, dir + "/vehicle_door" + std::to_string(d) + ".ms3d");
}

// Twelve points on an ellipse round the car at the ground.
void RingPoint(const CarType& t, int i, float out[3])
{
    const float a = 2 * kPi * i / 12;
    out[0] = (t.halfWidth + 1.3f) * std::sin(a);
    out[1] = Ground(t);
    out[2] = (t.halfLength + 1.3f) * std::cos(a);
}

// The ring point nearest the outside of door d.
int RingPointAtDoor(const CarType& t, int d)
{
    int best = 0;
    float bestDistance = 1e30f;
    for (int i = 0; i < 12; i++) {
        float p[3];
        RingPoint(t, i, p);
        const float dx = p[0] - DoorSide(d) * (t.halfWidth + 1.0f), dz = p[2] - DoorMidZ(t, d);
        if (dx * dx + dz * dz < bestDistance) {
            bestDistance = dx * dx + dz * dz;
            best = i;
        }
    }
    return best;
}

bool WritePath(const std::string& dir, const CarType& t)
{
    Mesh m;
    const int g = m.Group("path", m.AddMaterial(Paint("path", {1, 1, 1})));
    const float y = Ground(t), up[3] = {0, 1, 0};
    const float a[3] = {0, y, 0}, b[3] = {0.1f, y, 0}, c[3] = {0, y, 0.1f};
    m.Tri(g, m.Add(a, up, 0, 0), m.Add(c, up, 0, 1), m.Add(b, up, 1, 0));
    for (int i = 0; i < 12; i++) {
        Joint j{"ring" + std::to_string(i), "", {0, 0, 0}, {}, {}};
        RingPoint(t, i, j.at);
        m.joints.push_back(j);
    }
    return m.Save(dir + "/vehicle_path.ms3d");
}

std::string VehicleIni(const CarType& t)
{
    std::string s;
    char line[200];
    auto key = [&](const char* name, const std::string& value) {
        std::string k = name;
        k.resize(30, ' ');
        s += k + " " + value + "\n";
    };
    auto num = [](float v) {
        char b[32];
        snprintf(b, sizeof b, "%g", v);
        return std::string(b);
    };
    const std::string folder = t.folder;
    key("#name", std::string("\"") + t.name + "\"");
    key("#model", folder + "/chassis.ms3d");
    key("#material", "#M_METAL");
    key("#collision", "#C_BOX");
    key("#crash_model", "1");
    key("#crash_physic", t.crashPhysic ? "1" : "0");
    key("#fwd", "0");
    key("#rwd", "1");
    key("#mass", num(t.mass));
    key("#max_brake", num(t.maxBrake));
    key("#max_force", num(t.maxForce));
    key("#max_force_reverse", num(t.maxForceReverse));
    key("#max_speed", num(t.maxSpeed));
    key("#max_speed_reverse", num(t.maxSpeedReverse));
    key("#max_steer_angle", num(t.maxSteer));
    key("#steer_speed", num(t.steerSpeed));
    key("#max_wheel_model", "1");
    key("#m0", folder + "/wheel.ms3d");
    key("#max_wheel", "4");
    for (int i = 0; i < 4; i++) {
        const bool front = i < 2;
        auto wheel = [&](const char* name, const std::string& value) {
            snprintf(line, sizeof line, "#t%d_%s", i, name);
            key(line, value);
        };
        wheel("type", front ? "#FWD" : "#RWD");
        wheel("model_index", "0");
        wheel("steer_type", front ? "1" : "0");
        wheel("material", "#M_RUBBER");
        wheel("collision", "#C_CONVEXHULL");
        wheel("mass", num(t.mass / 48));
        wheel("position_x", num(i % 2 == 0 ? t.wheelX : -t.wheelX));
        wheel("position_y", num(t.wheelY));
        wheel("position_z", num(front ? t.wheelZ : -t.wheelZ));
        wheel("friction", "1000");
        wheel("roll_influence", "0.1");
        wheel("suspension_length", "0.4");
        wheel("suspension_damping", "2.3");
        wheel("suspension_stiffness", "20");
        wheel("suspension_compression", "4.4");
    }
    return s;
}

// Camera distance, capacity, the ring point outside each door, and the rear
// door on each side opening with the front one.
std::string VehicleData(const CarType& t)
{
    std::string s;
    char line[80];
    snprintf(line, sizeof line, "#camdist %.1f\n#capacity 3\n", t.camDistance);
    s += line;
    for (int d = 0; d < 4; d++) {
        snprintf(line, sizeof line, "#path_djoint %d %d\n", d, RingPointAtDoor(t, d));
        s += line;
    }
    s += "#door_child 0 2\n#door_child 1 3\n";
    return s;
}

bool WriteCar(Output& out, const CarType& t)
{
    bool ok = out.MakeDir(t.folder);
    const std::string dir = out.Path(t.folder), rel = std::string(t.folder) + "/";
    std::fill(&sPatches[0][0], &sPatches[0][0] + sizeof sPatches, (uint8_t)0);
    ok &= out.WriteText(rel + "vehicle.ini", VehicleIni(t));
    ok &= out.WriteText(rel + "vehicle_data.ini", VehicleData(t));
    ok &= WriteChassis(dir, t);
    if (!t.ladder)
        ok &= WriteChassis(dir, t, true);  // the estate steps down from 50 units on
    ok &= WriteWheel(dir, t);
    ok &= WriteGlass(dir, t);
    ok &= WritePath(dir, t);
    for (int d = 0; d < 4; d++) ok &= WriteDoor(dir, t, d);
    ok &= WritePaintStrip(out, rel);

    // The driver: seated at frame 1, standing outside door 0 at the end.
    const float seatY = t.sill + 0.5f, standY = Ground(t) + 0.95f;
    const float driver[3] = {-t.halfWidth * 0.45f, seatY, t.doorZ[0][0] + 0.35f};
    const float outside[3] = {-(t.halfWidth + 0.7f), standY, DoorMidZ(t, 0)};
    const std::vector<PersonKey> boarding = {{1, {driver[0], driver[1], driver[2]}, 0, 1},
                                             {10, {-t.halfWidth + 0.1f, seatY + 0.2f, DoorMidZ(t, 0)}, kPi / 2, 0.4f},
                                             {20, {outside[0], outside[1], outside[2]}, kPi / 2, 0}};
    ok &= WritePersonAnimation(dir + "/vehicle_actor_animation0.ms3d", boarding);
    // Passengers: beside the driver, then the back seat's two sides.
    const float seats[3][3] = {{t.halfWidth * 0.45f, seatY, driver[2]},
                               {-t.halfWidth * 0.45f, seatY, t.doorZ[2][0] + 0.35f},
                               {t.halfWidth * 0.45f, seatY, t.doorZ[2][0] + 0.35f}};
    for (int i = 0; i < 3; i++) {
        const float* p = seats[i];
        ok &= WritePersonAnimation(dir + "/cargo_actor_animation" + std::to_string(i) + ".ms3d",
                                   {{1, {p[0], p[1], p[2]}, 0, 1}, {2, {p[0], p[1], p[2]}, 0, 1}});
    }
    return ok;
}

bool WriteCars(Output& out)
{
    bool ok = true;
    for (const CarType& t : kCars) ok &= WriteCar(out, t);
    if (!ok) std::fprintf(stderr, "cars: content could not be written\n");
    return ok;
}

}  // namespace

static Step sCars("cars", 40, WriteCars);

}  // namespace contentgen
