// The add-on aircraft: a red and white high-wing bush plane in
// "models/addons/bushplane/", listed by "data/dlc1.txt".
//
// Model space: the nose along +x, up +y, the right wing along +z; the origin
// is the centre of mass, 0.75 above the ground contact of the main wheels
// and 1.3 behind them. It rests on three wheels with bodies of their own,
// hinged to the main body about z, so they roll: the ground's grip would
// otherwise tip it onto its nose as it speeds up. Standing, its nose is up
// by about 7 degrees. The other moving parts are drawn on the main body:
// the propeller (spins about x), the rudder (about y), the elevator (about z).
//
// The flight numbers: thrust builds to 40 and pushes 7200 per unit along
// the nose against a drag of 7200 per m/s on every axis (the vertical one
// only while the engine runs), so the plane cruises near 40 m/s, climbs at
// about its speed times the sine of its pitch, and sinks gently when level.
// The world steps twice per frame and the flight forces act in the first
// step only, so on the ground its nose-up stance lifts the 300 kg off once
// the thrust passes about 6; level, it sinks below 1 m/s, gently enough to
// land. Strong angular drag keeps the autohover from overshooting, and its
// bank rate is above the rate at which released keys return the bank control,
// so that it can level the wings with the pilot aboard.
#include "contentgen.h"
#include "image_writers.h"
#include "mesh_builder.h"

#include "vek_flight_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace contentgen {

namespace {

const float kPi = 3.14159265f;
const char* const kFolder = "models/addons/bushplane/";
const float kDoorRadius = 1.6f;
const float kCentreOfMassDrop = 0.3f;  // the origin below the fuselage's drawing centre

const Rgb kRed = {0.74f, 0.1f, 0.08f};
const Rgb kWhite = {0.93f, 0.93f, 0.9f};
const Rgb kDark = {0.12f, 0.12f, 0.13f};
const Rgb kMetal = {0.62f, 0.63f, 0.66f};

Material Paint(const char* name, Rgb c, const char* texture = "") { return {name, c, texture, "", 1.0f}; }

// A square beam from a to b, half thickness t, its sides facing out.
void Beam(Mesh& m, int group, const float a[3], const float b[3], float t)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // Two directions across the beam.
    float u[3] = {0, 0, 0};
    if (std::fabs(d[1]) > std::fabs(d[0]) || std::fabs(d[2]) > std::fabs(d[0]))
        u[0] = 1;
    else
        u[1] = 1;
    float w[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]};
    float lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (float& x : w) x = x / lw * t;
    float v[3] = {d[1] * w[2] - d[2] * w[1], d[2] * w[0] - d[0] * w[2], d[0] * w[1] - d[1] * w[0]};
    float lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (float& x : v) x = x / lv * t;
    float c[8][3];
    const float sw[4] = {1, -1, -1, 1}, sv[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4; k++)
        for (int i = 0; i < 3; i++) {
            c[k][i] = a[i] + sw[k] * w[i] + sv[k] * v[i];
            c[4 + k][i] = b[i] + sw[k] * w[i] + sv[k] * v[i];
        }
    for (int k = 0; k < 4; k++) {
        const int n = (k + 1) % 4;
        m.Quad(group, c[k], c[n], c[4 + n], c[4 + k], 0, 0, 1, 1);
    }
}

// A wheel about the z axis: an n-sided drum of radius r and half width h at c.
void Wheel(Mesh& m, int tyre, int hub, const float c[3], float r, float h)
{
    const int n = 12;
    for (int i = 0; i < n; i++) {
        const float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        const float p0[3] = {c[0] + r * std::cos(a0), c[1] + r * std::sin(a0), c[2] - h};
        const float p1[3] = {c[0] + r * std::cos(a1), c[1] + r * std::sin(a1), c[2] - h};
        const float q0[3] = {p0[0], p0[1], c[2] + h}, q1[3] = {p1[0], p1[1], c[2] + h};
        m.Quad(tyre, p0, p1, q1, q0, 0, 0, 1, 1);
        // Hub faces, as fans from the centre.
        const float f[3] = {c[0], c[1], c[2] + h}, b[3] = {c[0], c[1], c[2] - h};
        const float nf[3] = {0, 0, 1}, nb[3] = {0, 0, -1};
        m.Tri(hub, m.Add(f, nf, 0.5f, 0.5f), m.Add(q0, nf, 0, 0), m.Add(q1, nf, 1, 0));
        m.Tri(hub, m.Add(b, nb, 0.5f, 0.5f), m.Add(p1, nb, 1, 0), m.Add(p0, nb, 0, 0));
    }
}

// Fuselage frames from the tail to the spinner: x, half width, bottom, top.
struct Frame {
    float x, w, bottom, top;
};
// The wing sits high enough for a walker (1.95 tall) to reach the doors
// beneath it: the cabin rises to meet it.
const float kWingRaise = 0.4f;
const Frame kFrames[] = {{-4.55f, 0.08f, 0.22f, 0.52f}, {-2.6f, 0.34f, -0.18f, 0.74f + 0.5f * kWingRaise},
                         {-0.8f, 0.6f, -0.5f, 0.95f + kWingRaise},   {1.25f, 0.6f, -0.55f, 0.95f + kWingRaise},
                         {1.95f, 0.55f, -0.5f, 0.58f},  {2.75f, 0.4f, -0.33f, 0.36f}};
const int kFrameCount = 6;

// Livery coordinates: u along the length (tail 0, nose 1), v by height.
float LiveryU(float x) { return (x + 4.6f) / 7.4f; }
float LiveryV(float y) { return (1.0f - y) / 1.6f; }

void Fuselage(Mesh& m, int skin)
{
    for (int i = 0; i + 1 < kFrameCount; i++) {
        const Frame& a = kFrames[i];
        const Frame& b = kFrames[i + 1];
        const float ua = LiveryU(a.x), ub = LiveryU(b.x);
        for (float s : {-1.0f, 1.0f}) {
            // Sides.
            const float p0[3] = {a.x, a.bottom, s * a.w}, p1[3] = {b.x, b.bottom, s * b.w};
            const float p2[3] = {b.x, b.top, s * b.w}, p3[3] = {a.x, a.top, s * a.w};
            if (s > 0)
                m.Quad(skin, p0, p1, p2, p3, ua, LiveryV(a.bottom), ub, LiveryV(b.top));
            else
                m.Quad(skin, p1, p0, p3, p2, ub, LiveryV(b.bottom), ua, LiveryV(a.top));
        }
        // Top and belly, in the livery's red and white bands.
        const float t0[3] = {a.x, a.top, -a.w}, t1[3] = {a.x, a.top, a.w}, t2[3] = {b.x, b.top, b.w},
                    t3[3] = {b.x, b.top, -b.w};
        m.Quad(skin, t0, t1, t2, t3, ua, 0.02f, ub, 0.04f);
        const float b0[3] = {a.x, a.bottom, -a.w}, b1[3] = {b.x, b.bottom, -b.w}, b2[3] = {b.x, b.bottom, b.w},
                    b3[3] = {a.x, a.bottom, a.w};
        m.Quad(skin, b0, b1, b2, b3, ua, 0.96f, ub, 0.98f);
    }
    const Frame& t = kFrames[0];
    const float e0[3] = {t.x, t.bottom, t.w}, e1[3] = {t.x, t.bottom, -t.w}, e2[3] = {t.x, t.top, -t.w},
                e3[3] = {t.x, t.top, t.w};
    m.Quad(skin, e1, e0, e3, e2, 0, 0.5f, 0.01f, 0.52f);
    const Frame& n = kFrames[kFrameCount - 1];
    const float f0[3] = {n.x, n.bottom, -n.w}, f1[3] = {n.x, n.bottom, n.w}, f2[3] = {n.x, n.top, n.w},
                f3[3] = {n.x, n.top, -n.w};
    m.Quad(skin, f1, f0, f3, f2, 0.99f, 0.5f, 1.0f, 0.52f);
}

bool WriteMainModel(const std::string& path)
{
    Mesh m;
    const int skin = m.Group("fuselage", m.AddMaterial(Paint("plane_livery", kWhite, "plane_livery.png")));
    const int wingPaint = m.AddMaterial(Paint("plane_wing", kWhite, "plane_wing.png"));
    const int wing = m.Group("wing", wingPaint);
    // The tail surfaces and the struts hull on their own: one hull with the
    // wing, or across both sides' struts, would fill the space under the
    // wing where the pilot walks to the doors.
    const int tail = m.Group("tail", wingPaint);
    const int dark = m.Group("tyres", m.AddMaterial(Paint("plane_tyres", kDark)));
    const int metal = m.Group("struts", m.AddMaterial(Paint("plane_struts", kMetal)), "#cf");
    const int glass = m.Group("glass", m.AddMaterial(Paint("plane_glass", {0.18f, 0.26f, 0.34f})));
    Fuselage(m, skin);
    // The high wing, slightly raised toward the tips; u along the span.
    for (float s : {-1.0f, 1.0f}) {
        const float root = 0.6f * s, tip = 5.6f * s, lift = 0.12f, up = 1.08f + kWingRaise, down = 0.96f + kWingRaise;
        const float top[4][3] = {{-0.65f, up, root}, {1.15f, up, root}, {1.05f, up + lift, tip},
                                 {-0.55f, up + lift, tip}};
        const float bot[4][3] = {{-0.65f, down, root}, {1.15f, down, root}, {1.05f, down + lift, tip},
                                 {-0.55f, down + lift, tip}};
        const float u0 = 0.5f, u1 = s > 0 ? 1.0f : 0.0f;
        if (s > 0) {
            m.Quad(wing, top[0], top[3], top[2], top[1], u0, 0, u1, 1);
            m.Quad(wing, bot[0], bot[1], bot[2], bot[3], u0, 0, u1, 1);
        } else {
            m.Quad(wing, top[0], top[1], top[2], top[3], u0, 0, u1, 1);
            m.Quad(wing, bot[0], bot[3], bot[2], bot[1], u0, 0, u1, 1);
        }
        // Leading and trailing edges and the tip, facing out on either side.
        const int edges[3][4] = {{1, 2, 2, 1}, {3, 0, 0, 3}, {2, 3, 3, 2}};
        for (const auto& e : edges) {
            const float* q[4] = {bot[e[0]], bot[e[1]], top[e[2]], top[e[3]]};
            if (s > 0)
                m.Quad(wing, q[1], q[0], q[3], q[2], u0, 0.5f, u1, 0.52f);
            else
                m.Quad(wing, q[0], q[1], q[2], q[3], u0, 0.5f, u1, 0.52f);
        }
        // The strut from the lower fuselage to a third of the span.
        const float a[3] = {0.3f, -0.42f, 0.6f * s}, b[3] = {0.3f, down + lift * 0.55f, 3.2f * s};
        Beam(m, metal, a, b, 0.035f);
        const float a2[3] = {-0.5f, -0.4f, 0.6f * s}, b2[3] = {0.1f, down + lift * 0.55f, 3.2f * s};
        Beam(m, metal, a2, b2, 0.03f);
        // Main gear: the leg and the wheel, its bottom 1.05 below the origin.
        const float leg0[3] = {0.9f, -0.5f, 0.5f * s}, leg1[3] = {1.3f, -0.72f, 1.15f * s};
        Beam(m, metal, leg0, leg1, 0.05f);
        // Side windows and the door outline, dark glass a hair off the skin.
        const float gz = s * 0.605f;
        const float w0[3] = {-0.55f, 0.35f, gz}, w1[3] = {1.05f, 0.35f, gz}, w2[3] = {1.05f, 0.85f + kWingRaise, gz},
                    w3[3] = {-0.55f, 0.85f + kWingRaise, gz};
        if (s > 0)
            m.Quad(glass, w0, w1, w2, w3, 0, 0, 1, 1);
        else
            m.Quad(glass, w1, w0, w3, w2, 0, 0, 1, 1);
    }
    // Windscreen, sloping from the cowl to the wing.
    const float s0[3] = {1.95f, 0.58f, -0.54f}, s1[3] = {1.95f, 0.58f, 0.54f}, s2[3] = {1.2f, 0.96f + kWingRaise, 0.58f},
                s3[3] = {1.2f, 0.96f + kWingRaise, -0.58f};
    m.Quad(glass, s1, s0, s3, s2, 0, 0, 1, 1);
    // The fixed tail surfaces: the stabiliser and the fin, in the wing's paint.
    m.Box(tail, -4.5f, 0.4f, -1.7f, -3.7f, 0.46f, 1.7f, 0.45f, 0.0f, 0.55f, 1.0f);
    const float fin[4][3] = {{-4.45f, 0.5f, 0}, {-3.3f, 0.5f, 0}, {-4.25f, 1.75f, 0}, {-4.45f, 1.75f, 0}};
    for (float s : {-1.0f, 1.0f}) {
        float q[4][3];
        for (int k = 0; k < 4; k++) q[k][0] = fin[k][0], q[k][1] = fin[k][1], q[k][2] = 0.04f * s;
        if (s > 0)
            m.Quad(tail, q[0], q[1], q[2], q[3], 0.4f, 1.0f, 0.6f, 0.0f);
        else
            m.Quad(tail, q[1], q[0], q[3], q[2], 0.6f, 1.0f, 0.4f, 0.0f);
    }
    // The tail wheel's fork.
    const float fork0[3] = {-4.4f, 0.22f, 0}, fork1[3] = {-4.6f, -0.12f, 0};
    Beam(m, metal, fork0, fork1, 0.03f);

    char radius[16];
    snprintf(radius, sizeof radius, "%.1f", kDoorRadius);
    m.joints = {
        {"#door0", radius, {0.3f, -0.2f, -0.75f}, {}, {}},
        {"#door1", "", {0.3f, -0.2f, 0.75f}, {}, {}},
        {"#propeller", "", {2.8f, 0.0f, 0.0f}, {}, {}},
        {"#rudder", "", {-4.45f, 0.5f, 0.0f}, {}, {}},
        {"#elevator", "", {-4.5f, 0.43f, 0.0f}, {}, {}},
        {"#tailwheel", "", {-4.6f, -0.18f, 0.0f}, {}, {}},
        {"#wheel0", "", {1.3f, -0.72f, -1.2f}, {}, {}},
        {"#wheel1", "", {1.3f, -0.72f, 1.2f}, {}, {}},
    };
    for (Vertex& v : m.vertices)
        v.p[1] += kCentreOfMassDrop;
    for (Joint& j : m.joints)
        j.at[1] += kCentreOfMassDrop;
    return m.Save(path);
}

bool WritePropeller(const std::string& path)
{
    Mesh m;
    const int blade = m.Group("blades", m.AddMaterial(Paint("plane_prop", kDark)));
    const int spinner = m.Group("spinner", m.AddMaterial(Paint("plane_spinner", kRed)));
    m.Box(blade, 0.02f, -0.95f, -0.07f, 0.07f, 0.95f, 0.07f, 0, 0, 1, 1);
    m.Box(blade, 0.02f, 0.85f, -0.075f, 0.075f, 0.95f, 0.075f, 0, 0, 1, 1);
    // A six-sided spinner cone.
    const int n = 6;
    for (int i = 0; i < n; i++) {
        const float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        const float p0[3] = {0.0f, 0.16f * std::cos(a0), 0.16f * std::sin(a0)};
        const float p1[3] = {0.0f, 0.16f * std::cos(a1), 0.16f * std::sin(a1)};
        const float tip[3] = {0.3f, 0.0f, 0.0f};
        m.Quad(spinner, p0, p1, tip, tip, 0, 0, 1, 1);
    }
    return m.Save(path);
}

// A control surface behind its hinge line at the origin: x from -depth to 0.
bool WriteSurface(const std::string& path, bool vertical)
{
    Mesh m;
    const int g = m.Group("surface", m.AddMaterial(Paint("plane_surface", kRed, "plane_wing.png")));
    if (vertical)
        m.Box(g, -0.42f, 0.0f, -0.035f, 0.0f, 1.25f, 0.035f, 0.05f, 0.0f, 0.1f, 1.0f);
    else
        m.Box(g, -0.4f, -0.025f, -1.7f, 0.0f, 0.025f, 1.7f, 0.05f, 0.0f, 0.1f, 1.0f);
    return m.Save(path);
}

// A wheel about its hub at the origin, rolling about z.
bool WriteWheel(const std::string& path, float radius, float halfWidth)
{
    Mesh m;
    const int tyre = m.Group("tyre", m.AddMaterial(Paint("plane_tyres", kDark)));
    const int hub = m.Group("hub", m.AddMaterial(Paint("plane_hub", kMetal)));
    const float c[3] = {0, 0, 0};
    Wheel(m, tyre, hub, c, radius, halfWidth);
    return m.Save(path);
}

uint8_t Byte(float v) { return (uint8_t)std::min(255.0f, std::max(0.0f, v * 255.0f)); }

// The fuselage: white over a red belly with a red cheat line, panel seams
// and a red nose band; u along the length, v by height.
std::vector<uint8_t> LiveryTexture(int size)
{
    std::vector<uint8_t> px((size_t)size * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float height = 1.0f - v * 1.6f;  // back to model y
            Rgb c = kWhite;
            if (height < -0.2f || (height > 0.2f && height < 0.3f) || u > 0.86f || v < 0.05f)
                c = kRed;
            if (v > 0.95f)
                c = kRed;
            const bool seam = std::fabs(std::fmod(u * 9.0f, 1.0f) - 0.5f) > 0.485f;
            const float grain = 0.95f + 0.05f * std::sin(x * 0.9f + 2.0f * std::sin(y * 0.3f));
            const float k = (seam ? 0.82f : 1.0f) * grain;
            uint8_t* p = &px[((size_t)y * size + x) * 4];
            p[0] = Byte(c.r * k), p[1] = Byte(c.g * k), p[2] = Byte(c.b * k), p[3] = 255;
        }
    return px;
}

// The wings and tail: white with red tips (u near 0 and 1 are the tips),
// ribs showing faintly through the fabric.
std::vector<uint8_t> WingTexture(int size)
{
    std::vector<uint8_t> px((size_t)size * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (x + 0.5f) / size;
            const Rgb c = u < 0.12f || u > 0.88f ? kRed : kWhite;
            const bool rib = std::fabs(std::fmod(u * 24.0f, 1.0f) - 0.5f) > 0.46f;
            const float grain = 0.96f + 0.04f * std::sin(y * 0.5f + std::sin(x * 0.21f) * 2.0f);
            const float k = (rib ? 0.9f : 1.0f) * grain;
            uint8_t* p = &px[((size_t)y * size + x) * 4];
            p[0] = Byte(c.r * k), p[1] = Byte(c.g * k), p[2] = Byte(c.b * k), p[3] = 255;
        }
    return px;
}

// Every key of the format, the model paths as the game reads them (from the
// run folder, not joined with the add-on folder).
std::string PlaneIni()
{
    const std::string f = kFolder;
    return "Bush plane of the add-on: every key, parts after the model they hang on.\n"
           "#name \"Bush plane\"\n"
           "#speed_max 40\n"
           "#maximum_height_beg 900\n"
           "#maximum_height_end 1400\n"
           "#air_resistance 0.1\n"
           "#manual_brake 0.6\n"
           "#contact_brake 0.02\n"
           "#rudder_angular_up 0.04\n"
           "#rudder_angular_right 0.04\n"
           "#engine_accelerate 0.02\n"
           "#autohover_speed_angular_up 0.06\n"
           "#autohover_speed_angular_right 0.01\n"
           "#angular_front_multiplier 36\n"
           "#angular_right_multiplier 6\n"
           "#angular_up_multiplier 11\n"
           "#linear_front_multiplier 0.5\n"
           "#fuel_max 100\n"
           "#fuel_consumption 0.01\n"
           "#chemical_max 0\n"
           "#mass 300\n"
           "#collision COMPOUND\n"
           "#model " + f + "plane.ms3d\n"
           "#max_part 6\n"
           "#part_model 0 " + f + "propeller.ms3d #propeller\n"
           "#part_model 1 " + f + "rudder.ms3d #rudder\n"
           "#part_model 2 " + f + "elevator.ms3d #elevator\n"
           "#part_model 3 " + f + "wheel.ms3d #wheel0\n"
           "#part_model 4 " + f + "wheel.ms3d #wheel1\n"
           "#part_model 5 " + f + "tailwheel.ms3d #tailwheel\n"
           "#part_rot 0 0 0 0\n"
           "#part_pivot 0 0 0 0\n"
           "#part_pivot 1 1 25 0\n"
           "#part_pivot 2 2 20 0\n"
           "#part_pivot 3 2 0 0\n"
           "#part_pivot 4 2 0 0\n"
           "#part_pivot 5 2 0 0\n"
           "#part_control 0 1 6\n"
           "#part_control 1 2 1\n"
           "#part_control 2 3 1\n"
           "#part_joint 3 -1 10\n"
           "#part_joint 4 -1 10\n"
           "#part_joint 5 -1 4\n";
}

void PlaneFlightParams(VEK_FlightParams* p)
{
    VEK_InitFlightParams(p);
    float* s = p->slot;
    s[VEK_FLIGHT_LINEAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_LINEAR_FFORCE] = 1.0f;
    s[VEK_FLIGHT_LINEAR_FDRAG] = 7200.0f;
    s[VEK_FLIGHT_LINEAR_SPEED_RIGHT] = 7200.0f;
    s[VEK_FLIGHT_ANGULAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_ANGULAR_FFORCE] = 1.0f;
    s[VEK_FLIGHT_ANGULAR_FDRAG] = 5400.0f;
    s[VEK_FLIGHT_ANGULAR_SPEED_UP] = 7.2f;
    s[VEK_FLIGHT_ANGULAR_SPEED_RIGHT] = 7.2f;
}

bool WriteAircraft(Output& out)
{
    const std::string rel = kFolder;
    bool ok = out.MakeDir(rel.substr(0, rel.size() - 1));
    const std::string dir = out.Path(rel);
    ok &= out.WriteText("data/dlc1.txt", "#plane " + rel + "\n");
    ok &= out.WriteText(rel + "plane.ini", PlaneIni());
    VEK_FlightParams params;
    PlaneFlightParams(&params);
    ok &= VEK_SaveFlightParamsFile(&params, (dir + "plane_phy.ini").c_str());
    ok &= WriteMainModel(dir + "plane.ms3d");
    ok &= WritePropeller(dir + "propeller.ms3d");
    ok &= WriteSurface(dir + "rudder.ms3d", true);
    ok &= WriteSurface(dir + "elevator.ms3d", false);
    ok &= WriteWheel(dir + "wheel.ms3d", 0.33f, 0.09f);
    ok &= WriteWheel(dir + "tailwheel.ms3d", 0.15f, 0.05f);
    const std::vector<uint8_t> livery = LiveryTexture(256), wing = WingTexture(256);
    ok &= WritePng(out, rel + "plane_livery.png", livery.data(), 256, 256, false);
    ok &= WritePng(out, rel + "plane_wing.png", wing.data(), 256, 256, false);
    if (!ok)
        std::fprintf(stderr, "aircraft: content could not be written\n");
    return ok;
}

}  // namespace

static Step sAircraft("aircraft", 40, WriteAircraft);

}  // namespace contentgen
