// The five rescue helicopters: two light, two medium and a heavy tandem.
//
// Every hull is a lofted fuselage (cabin, tapering nose, tail boom) with fin,
// stabiliser, cowling, mast and skids or wheels, painted in one livery image
// whose u runs along the length and v around the body from the belly; the
// doors and the windscreen are patches of the same surface, so they carry
// the livery where they sit. Forward is +z, up +y, the pilot's side -x.
#include "contentgen.h"
#include "gen_helicopters.h"
#include "gen_person.h"
#include "gen_vehicles.h"
#include "image_writers.h"
#include "mesh_builder.h"
#include "procedural.h"

#include "vek_flight_params.h"
#include "vek_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace contentgen {

const std::vector<HelicopterType>& HelicopterTypes()
{
    // folder, name, category, maxspeed, torque, mass, vir1y, vir1z, vir2y, vir2z, rot2v, rot2dir,
    // addedmesh, camdist, sizexfront, sizexback, sizez, type, headright, headfront, headup, lifting,
    // height, length, weight, speed, range, ceiling, capacity,
    // doors, seats, blade elements, alternative skin, door reach, hoist up, down, danger
    // The door reach lets E board from anywhere along a door side, out to 2 m
    // from the hull (HelicopterDoorSideStands): the long tandem's rear cabin
    // is some 11 m from its nearest door.
    // "#torque" sets the engine's power ceiling, 2.2 x torque / mass: about 1.2 for each type, so
    // that full collective at full power doubles the lift and the controls keep their feel.
    static const std::vector<HelicopterType> kTypes = {
        {"models/vehicles/vehicle00", "Kestrel", 0, 240, 550, 1000, 1.55f, 0.1f, 0.55f, -5.75f, 0, 0,
         4, 9, 0.9f, 0.9f, 7.2f, 0, -0.35f, 0.9f, 0.35f, 2000, 9.4f, 32.5f, 1000, 120, 560, 14000, 2,
         2, 2, 2, false, 2.5f, 0.04f, 0.07f, 0.02f},
        {"models/vehicles/vehicle01", "Petrel", 0, 260, 770, 1400, 1.7f, 0.1f, 0.6f, -6.55f, 0, 0,
         5, 10, 1.0f, 1.0f, 8.0f, 0, -0.4f, 1.1f, 0.4f, 2500, 10.2f, 36.0f, 1400, 135, 640, 15000, 3,
         2, 3, 3, true, 2.9f, 0.045f, 0.075f, 0.02f},
        {"models/vehicles/vehicle02", "Fulmar", 1, 280, 1750, 3200, 2.0f, 0.2f, 0.75f, -8.25f, 0, 0,
         4, 13, 1.3f, 1.3f, 10.5f, 1, -0.5f, 1.6f, 0.5f, 3500, 12.5f, 46.0f, 3200, 150, 800, 16000, 5,
         3, 4, 4, false, 4.0f, 0.05f, 0.08f, 0.025f},
        {"models/vehicles/vehicle03", "Skua", 1, 290, 2600, 4800, 2.1f, 0.2f, 0.8f, -9.25f, 0, 0,
         4, 15, 1.4f, 1.4f, 12.0f, 1, -0.55f, 1.9f, 0.55f, 4500, 14.0f, 52.0f, 4800, 155, 900, 17000, 6,
         4, 6, 4, true, 3.0f, 0.055f, 0.085f, 0.025f},
        {"models/vehicles/vehicle04", "Gannet", 2, 300, 6000, 11000, 2.5f, 5.6f, 3.2f, -5.8f, 1, 1,
         4, 20, 1.7f, 1.7f, 16.0f, 2, -0.6f, 6.6f, 0.6f, 6000, 18.8f, 98.0f, 11000, 160, 1100, 18000, 8,
         3, 8, 3, false, 11.2f, 0.06f, 0.09f, 0.03f},
    };
    return kTypes;
}

void HelicopterFlightParamsFor(const HelicopterType& type, VEK_FlightParams* p)
{
    // The light helicopter's numbers, with the force and torque scales and
    // their drags grown with the mass, so that each type hovers at collective
    // 0, climbs and turns alike.
    HelicopterFlightParams(p);
    const float k = type.mass / 1000.0f;
    for (int slot : {VEK_FLIGHT_LINEAR_FFORCE, VEK_FLIGHT_LINEAR_FDRAG, VEK_FLIGHT_ANGULAR_FFORCE,
                     VEK_FLIGHT_ANGULAR_FDRAG})
        p->slot[slot] *= k;
    // The tilt forces' scale sets the top speed: held full forward cyclic
    // settles at about 24.8 m/s per unit of it, so each type reaches the speed
    // of its data sheet (knots).
    p->slot[VEK_FLIGHT_LINEAR_SPEED_RIGHT] = type.speed * 0.5144f / 24.8f;
}

namespace {

const float kPi = 3.14159265f;

// ---- The shape of each type -------------------------------------------------------

struct Shape {
    float nose, cabinFront, cabinBack, tail;  // z of the nose tip, the cabin's ends, the tail's end
    float halfWidth, bottom, top;             // cabin cross-section
    float boomHalf;                           // tail boom radius (0: no boom, a tandem)
    bool skids;
    float rotorRadius;
    int blades;
    float tailRotorRadius;
    Rgb base, accent, trim;       // the rescue livery
    Rgb altBase, altAccent;       // "material1.dds"
    float doorZ[4][2];            // z ranges of the doors
    bool doorSlides[4];
    int doorSide[4];              // +1 the +x side, -1 the pilot's
};

const Shape kShapes[5] = {
    {2.6f, 1.6f, -1.0f, -6.1f, 0.72f, -0.55f, 0.85f, 0.16f, true, 4.9f, 2, 0.75f,
     {0.80f, 0.10f, 0.09f}, {0.95f, 0.95f, 0.93f}, {0.18f, 0.18f, 0.2f}, {0.1f, 0.2f, 0.45f}, {0.95f, 0.95f, 0.93f},
     {{0.2f, 1.3f}, {0.2f, 1.3f}}, {false, false}, {-1, 1}},
    {2.9f, 1.8f, -1.3f, -6.9f, 0.82f, -0.6f, 0.95f, 0.18f, true, 5.5f, 3, 0.85f,
     {0.95f, 0.42f, 0.08f}, {0.95f, 0.95f, 0.93f}, {0.2f, 0.2f, 0.22f}, {0.12f, 0.16f, 0.3f}, {0.95f, 0.75f, 0.1f},
     {{0.3f, 1.5f}, {0.3f, 1.5f}}, {false, false}, {-1, 1}},
    {3.8f, 2.6f, -2.2f, -8.6f, 1.05f, -0.8f, 1.15f, 0.22f, false, 6.6f, 4, 1.2f,
     {0.94f, 0.94f, 0.92f}, {0.82f, 0.12f, 0.1f}, {0.22f, 0.22f, 0.25f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
     {{1.1f, 2.3f}, {1.1f, 2.3f}, {-1.6f, 0.9f}}, {false, false, true}, {-1, 1, -1}},
    {4.2f, 2.9f, -2.8f, -9.6f, 1.2f, -0.9f, 1.25f, 0.25f, false, 7.5f, 4, 1.4f,
     {0.96f, 0.78f, 0.1f}, {0.2f, 0.22f, 0.26f}, {0.2f, 0.2f, 0.22f}, {0.82f, 0.12f, 0.1f}, {0.95f, 0.95f, 0.93f},
     {{1.4f, 2.6f}, {1.4f, 2.6f}, {-2.2f, 1.1f}, {-2.2f, 1.1f}}, {false, false, true, true}, {-1, 1, -1, 1}},
    {8.2f, 7.0f, -7.2f, -8.4f, 1.4f, -1.1f, 1.45f, 0.0f, false, 8.4f, 3, 8.4f,
     {0.62f, 0.64f, 0.6f}, {0.96f, 0.45f, 0.08f}, {0.2f, 0.2f, 0.22f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
     {{5.4f, 6.6f}, {5.4f, 6.6f}, {2.0f, 4.4f}}, {false, false, true}, {-1, 1, -1}},
};

// ---- The fuselage surface --------------------------------------------------------
//
// A station is a cross-section at z; between stations the section eases with
// a smooth step. v runs around the section: 0 the belly, 0.25 the +x side,
// 0.5 the top, 0.75 the pilot's side.

struct Station {
    float z, halfWidth, bottom, top;
};

struct Fuselage {
    std::vector<Station> stations;  // from the tail forwards
    float zMin() const { return stations.front().z; }
    float zMax() const { return stations.back().z; }

    Station At(float z) const
    {
        z = std::clamp(z, zMin(), zMax());
        for (size_t i = 0; i + 1 < stations.size(); i++) {
            const Station& a = stations[i];
            const Station& b = stations[i + 1];
            if (z <= b.z) {
                const float t = SmoothFade((z - a.z) / std::max(b.z - a.z, 1e-4f));
                return {z, a.halfWidth + (b.halfWidth - a.halfWidth) * t, a.bottom + (b.bottom - a.bottom) * t,
                        a.top + (b.top - a.top) * t};
            }
        }
        return stations.back();
    }
    float U(float z) const { return (z - zMin()) / (zMax() - zMin()); }
    float Z(float u) const { return zMin() + u * (zMax() - zMin()); }

    // Point and outward normal at (z, v), pushed out along the normal by lift.
    void Point(float z, float v, float lift, float p[3], float n[3]) const
    {
        const Station s = At(z);
        const float a = -kPi / 2 + 2 * kPi * v;
        const float c = std::cos(a), si = std::sin(a);
        auto rounded = [](float x) { return std::copysign(std::pow(std::fabs(x), 0.55f), x); };
        const float hh = (s.top - s.bottom) / 2, yc = (s.top + s.bottom) / 2;
        float nx = c / std::max(s.halfWidth, 0.01f), ny = si / std::max(hh, 0.01f);
        const float len = std::sqrt(nx * nx + ny * ny);
        nx /= len, ny /= len;
        n[0] = nx, n[1] = ny, n[2] = 0;
        p[0] = s.halfWidth * rounded(c) + nx * lift;
        p[1] = yc + hh * rounded(si) + ny * lift;
        p[2] = z;
    }
};

Fuselage MakeFuselage(const Shape& s)
{
    Fuselage f;
    const float w = s.halfWidth, b = s.bottom, t = s.top;
    if (s.boomHalf > 0) {
        const float boomY = t * 0.55f;
        const float r = s.boomHalf;
        f.stations = {{s.tail, r * 0.6f, boomY - r * 0.6f, boomY + r * 0.6f},
                      {s.tail + 0.6f, r, boomY - r, boomY + r},
                      {s.cabinBack - 1.2f, r * 1.6f, boomY - r * 1.8f, boomY + r * 1.4f},
                      {s.cabinBack, w * 0.9f, b * 0.6f, t * 0.95f},
                      {s.cabinBack + 0.6f, w, b, t},
                      {s.cabinFront - 0.4f, w, b, t},
                      {s.cabinFront + 0.4f, w * 0.85f, b * 0.9f, t * 0.6f},
                      {s.nose, w * 0.3f, b * 0.55f, t * 0.05f}};
    } else {  // a tandem: a long box with a raised rear pylon's base
        f.stations = {{s.tail, w * 0.75f, b * 0.4f, t * 1.05f},
                      {s.tail + 1.0f, w, b * 0.9f, t * 1.1f},
                      {s.cabinBack + 1.0f, w, b, t},
                      {s.cabinFront - 0.4f, w, b, t},
                      {s.cabinFront + 0.5f, w * 0.85f, b * 0.9f, t * 0.55f},
                      {s.nose, w * 0.35f, b * 0.55f, t * 0.05f}};
    }
    return f;
}

// A patch of the fuselage over z0..z1 and v0..v1, lifted off the skin.
void Patch(Mesh& m, int group, const Fuselage& f, float z0, float z1, float v0, float v1, float lift, int zSteps,
           int vSteps, int bone = -1)
{
    const uint32_t first = (uint32_t)m.vertices.size();
    for (int i = 0; i <= zSteps; i++)
        for (int j = 0; j <= vSteps; j++) {
            const float z = z0 + (z1 - z0) * i / zSteps, v = v0 + (v1 - v0) * j / vSteps;
            float p[3], n[3];
            f.Point(z, v, lift, p, n);
            m.Add(p, n, f.U(z), v, bone);
        }
    for (int i = 0; i < zSteps; i++)
        for (int j = 0; j < vSteps; j++) {
            const uint32_t a = first + i * (vSteps + 1) + j, b = a + vSteps + 1;
            m.Tri(group, a, a + 1, b + 1);
            m.Tri(group, a, b + 1, b);
        }
}

// Texture regions of the livery for parts that are not skin: the dark belly
// and the accent-painted tail end.
const float kDark[4] = {0.45f, 0.005f, 0.55f, 0.03f};
const float kAccent[4] = {0.005f, 0.45f, 0.03f, 0.55f};

void DarkBox(Mesh& m, int g, float x0, float y0, float z0, float x1, float y1, float z1)
{
    m.Box(g, x0, y0, z0, x1, y1, z1, kDark[0], kDark[1], kDark[2], kDark[3]);
}
void AccentBox(Mesh& m, int g, float x0, float y0, float z0, float x1, float y1, float z1)
{
    m.Box(g, x0, y0, z0, x1, y1, z1, kAccent[0], kAccent[1], kAccent[2], kAccent[3]);
}

// ---- Positions shared by the models -------------------------------------------------

float GroundY(const Shape& s) { return s.bottom - 0.45f; }
float DoorCentreZ(const Shape& s, int d) { return (s.doorZ[d][0] + s.doorZ[d][1]) / 2; }
float SideV(int side) { return side > 0 ? 0.25f : 0.75f; }
// Outside the door, at the ground.
void DoorOutside(const Shape& s, int d, float out[3])
{
    out[0] = s.doorSide[d] * (s.halfWidth + 1.2f);
    out[1] = GroundY(s);
    out[2] = DoorCentreZ(s, d);
}
// The walking body's centre above the ground: its capsule is 1.9 tall.
const float kWalkerCentre = 0.95f;

void PilotSeat(const Shape& s, float out[3])
{
    out[0] = -0.4f;
    out[1] = s.bottom + 0.5f;
    out[2] = s.cabinFront - 1.0f;
}
void CabinSeat(const Shape& s, int i, float out[3], float* heading)
{
    const int side = i % 2 ? 1 : -1;
    const float back = s.cabinBack + 0.7f, front = s.cabinFront - 1.9f;
    const int rows = 4;
    out[0] = side * (s.halfWidth - 0.45f);
    out[1] = s.bottom + 0.5f;
    out[2] = front - (front - back) * (float)(i / 2) / (float)(rows - 1);
    *heading = side > 0 ? -kPi / 2 : kPi / 2;  // facing across the cabin
}

// ---- Models --------------------------------------------------------------------------

Material LiveryMaterial()
{
    return {"livery", {1, 1, 1}, "hull.dds", "#TextureUnit4 hull_spec.dds", 1.0f};
}

bool WriteHull(const std::string& dir, const HelicopterType& t, const Shape& s)
{
    const Fuselage f = MakeFuselage(s);
    Mesh m;
    const int g = m.Group("hull", m.AddMaterial(LiveryMaterial()));
    // The skin, with the nose and tail closed by fans.
    const int zSteps = 40, vSteps = 20;
    Patch(m, g, f, f.zMin(), f.zMax(), 0.0f, 1.0f, 0.0f, zSteps, vSteps);
    for (int end = 0; end < 2; end++) {
        const float z = end ? f.zMax() : f.zMin();
        const Station st = f.At(z);
        const float c[3] = {0, (st.top + st.bottom) / 2, z}, n[3] = {0, 0, end ? 1.0f : -1.0f};
        const uint32_t centre = m.Add(c, n, f.U(z), 0.5f);
        const uint32_t ring = (uint32_t)m.vertices.size();
        for (int j = 0; j <= vSteps; j++) {
            float p[3], pn[3];
            f.Point(z, (float)j / vSteps, 0.0f, p, pn);
            m.Add(p, n, f.U(z), (float)j / vSteps);
        }
        for (int j = 0; j < vSteps; j++) {
            if (end)
                m.Tri(g, centre, ring + j, ring + j + 1);
            else
                m.Tri(g, centre, ring + j + 1, ring + j);
        }
    }
    const float w = s.halfWidth, top = s.top, bottom = s.bottom;
    // Engine cowling and mast (the tandem has a mast over each rotor).
    const float cowl0 = s.boomHalf > 0 ? s.cabinBack + 0.2f : s.cabinBack + 0.8f;
    const float cowl1 = s.boomHalf > 0 ? t.mainRotorZ + 1.0f : s.cabinFront - 1.2f;
    Patch(m, g, f, cowl0, cowl1, 0.36f, 0.64f, 0.28f, 8, 6);
    DarkBox(m, g, -0.12f, top + 0.2f, t.mainRotorZ - 0.12f, 0.12f, t.mainRotorY - 0.05f, t.mainRotorZ + 0.12f);
    if (t.secondRotorVertical) {
        // The rear pylon that lifts the second rotor.
        AccentBox(m, g, -0.45f, top - 0.1f, t.secondRotorZ - 1.2f, 0.45f, t.secondRotorY - 0.5f, t.secondRotorZ + 0.8f);
        DarkBox(m, g, -0.12f, t.secondRotorY - 0.55f, t.secondRotorZ - 0.12f, 0.12f, t.secondRotorY - 0.05f,
                t.secondRotorZ + 0.12f);
    } else {
        // Fin and stabiliser at the end of the boom.
        const float y = top * 0.55f;
        AccentBox(m, g, -0.06f, y - 0.2f, s.tail + 0.1f, 0.06f, t.secondRotorY + t.sizeZ * 0.04f, s.tail + 0.9f);
        AccentBox(m, g, -0.9f, y - 0.04f, s.tail + 1.0f, 0.9f, y + 0.04f, s.tail + 1.6f);
    }
    if (s.skids) {
        for (int side = -1; side <= 1; side += 2) {
            const float x = side * (w + 0.12f);
            DarkBox(m, g, x - 0.05f, GroundY(s), s.cabinBack - 0.4f, x + 0.05f, GroundY(s) + 0.07f, s.cabinFront);
            for (float z : {s.cabinBack + 0.2f, s.cabinFront - 0.9f})
                DarkBox(m, g, x - 0.04f, GroundY(s) + 0.07f, z - 0.04f, x + 0.04f, bottom + 0.15f, z + 0.04f);
        }
    } else {
        // Wheels under the nose and on two sponsons.
        DarkBox(m, g, -0.12f, GroundY(s), s.cabinFront - 0.2f, 0.12f, bottom + 0.1f, s.cabinFront + 0.2f);
        for (int side = -1; side <= 1; side += 2) {
            AccentBox(m, g, side * w - 0.25f, bottom + 0.05f, s.cabinBack + 0.2f, side * w + 0.25f, bottom + 0.5f,
                      s.cabinBack + 1.6f);
            DarkBox(m, g, side * w - 0.15f, GroundY(s), s.cabinBack + 0.6f, side * w + 0.15f, bottom + 0.1f,
                    s.cabinBack + 1.2f);
        }
    }
    // Joints: the doors (door 0's comment is the reach), searchlight, hoist
    // and cargo rope, and ten lights.
    for (int d = 0; d < t.doors; d++) {
        char name[16], reach[16] = "";
        snprintf(name, sizeof name, "#door%d", d);
        if (d == 0) snprintf(reach, sizeof reach, "%.1f", t.doorReach);
        m.joints.push_back({name, reach, {s.doorSide[d] * (w + 0.05f), GroundY(s) + 0.6f, DoorCentreZ(s, d)}, {}, {}});
    }
    m.joints.push_back({"searchlight", kSearchlightComment, {0, bottom - 0.2f, s.cabinFront - 0.3f}, {}, {}});
    const int hoistDoor = t.doors > 2 ? 2 : 0;
    m.joints.push_back({"hoist", kPersonRopeComment, {-(w + 0.75f), top + 0.05f, DoorCentreZ(s, hoistDoor)}, {}, {}});
    m.joints.push_back({"hook", kCargoRopeComment, {0, bottom - 0.1f, t.mainRotorZ}, {}, {}});
    const float tailZ = s.tail + 0.3f, stabY = top * 0.55f;
    const struct {
        int group;
        float at[3];
    } lights[kHullFlareCount] = {
        {1, {-w - 0.02f, 0.1f, s.cabinFront - 0.5f}},   // green on the right
        {4, {w + 0.02f, 0.1f, s.cabinFront - 0.5f}},    // red on the left
        {5, {0, stabY, s.tail - 0.05f}},                // white at the tail
        {0, {0, top + 0.3f, s.cabinBack + 0.5f}},       // beacons above and below
        {0, {0, bottom - 0.05f, s.cabinBack + 0.5f}},
        {1, {-0.9f, stabY, tailZ + 1.3f}},              // stabiliser tips
        {4, {0.9f, stabY, tailZ + 1.3f}},
        {5, {0, t.secondRotorY + 0.5f, tailZ + 0.5f}},  // the fin's strobe
        {5, {0.3f, bottom + 0.05f, s.cabinFront}},      // landing lights
        {5, {-0.3f, bottom + 0.05f, s.cabinFront}},
    };
    for (int i = 0; i < kHullFlareCount; i++) {
        char comment[40], name[16];
        snprintf(comment, sizeof comment, "#flare_group%d_num%d", lights[i].group, i);
        snprintf(name, sizeof name, "light%d", i);
        m.joints.push_back({name, comment, {lights[i].at[0], lights[i].at[1], lights[i].at[2]}, {}, {}});
    }
    return m.Save(dir + "/vehicle.ms3d");
}

bool WriteGlass(const std::string& dir, const Shape& s)
{
    const Fuselage f = MakeFuselage(s);
    Mesh m;
    const int g = m.Group("glass", m.AddMaterial({"glass", {0.55f, 0.7f, 0.8f}, "", "", 0.35f}));
    Patch(m, g, f, s.cabinFront - 0.1f, s.cabinFront + 0.9f, 0.34f, 0.66f, 0.015f, 6, 8);
    return m.Save(dir + "/vehicle_glass.ms3d");
}

// Door d: the skin patch it covers, bound to one joint at its front edge,
// frame 1 closed and the last frame open (hinged out, or slid back).
bool WriteDoor(const std::string& dir, const Shape& s, int d)
{
    const Fuselage f = MakeFuselage(s);
    Mesh m;
    const int g = m.Group("door", m.AddMaterial(LiveryMaterial()));
    const float v = SideV(s.doorSide[d]);
    const float z0 = s.doorZ[d][0], z1 = s.doorZ[d][1];
    Patch(m, g, f, z0, z1, v - 0.11f, v + 0.11f, 0.02f, 6, 6, 0);
    float hinge[3], n[3];
    f.Point(z1, v, 0.02f, hinge, n);
    Joint j{"door", "", {hinge[0], hinge[1], hinge[2]}, {}, {}};
    const int frames = 24;
    if (s.doorSlides[d]) {
        j.position = {Key(0, 0, 0, 0), Key(1, 0, 0, 0), Key(6, s.doorSide[d] * 0.12f, 0, 0),
                      Key((float)frames, s.doorSide[d] * 0.12f, 0, -(z1 - z0) * 0.9f)};
    } else {
        const float open = -s.doorSide[d] * 1.4f;
        j.rotation = {Key(0, 0, 0, 0), Key(1, 0, 0, 0), Key((float)frames, 0, open, 0)};
    }
    m.joints.push_back(j);
    m.frames = frames;
    char name[40];
    snprintf(name, sizeof name, "/vehicle_door%d.ms3d", d);
    return m.Save(dir + name);
}

// Points people walk along: a ring round the helicopter, then one outside each door.
bool WritePath(const std::string& dir, const Shape& s, int doors)
{
    Mesh m;
    const int g = m.Group("path", m.AddMaterial({"path", {1, 1, 1}, "", "", 1.0f}));
    const float a[3] = {0, GroundY(s), 0}, b[3] = {0.1f, GroundY(s), 0}, c[3] = {0, GroundY(s), 0.1f};
    const float up[3] = {0, 1, 0};
    m.Tri(g, m.Add(a, up, 0, 0), m.Add(c, up, 0, 1), m.Add(b, up, 1, 0));
    const float cz = (s.nose + s.tail) / 2, rz = (s.nose - s.tail) / 2 + 2.5f, rx = s.halfWidth + 3.0f;
    for (int i = 0; i < 8; i++) {
        const float ang = 2 * kPi * i / 8;
        m.joints.push_back({"ring" + std::to_string(i), "", {rx * std::sin(ang), GroundY(s), cz + rz * std::cos(ang)}, {}, {}});
    }
    for (int d = 0; d < doors; d++) {
        Joint j{"door" + std::to_string(d), "", {0, 0, 0}, {}, {}};
        DoorOutside(s, d, j.at);
        m.joints.push_back(j);
    }
    return m.Save(dir + "/vehicle_path.ms3d");
}

// A rotor about its own origin: a hub and one group per blade. `vertical`
// rotors lie in the x-z plane; a tail rotor stands in the y-z plane, off the
// fin by `offset` along x. Slow blades are solid; at speed they are wide and
// faint; the disc is a faint circle.
enum class RotorKind { Slow, Fast, Disc };

void AddBlade(Mesh& m, int g, float angle, float radius, float chord, bool tail, float offset)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float r0 = radius * 0.06f, h = 0.03f;
    // Corners along the blade (r) and across it (q), in the rotor plane.
    auto at = [&](float r, float q, float y, float out[3]) {
        const float a = r * c - q * s, b = r * s + q * c;
        if (tail) {
            out[0] = offset + y, out[1] = a, out[2] = b;
        } else {
            out[0] = a, out[1] = y, out[2] = b;
        }
    };
    float p[8][3];
    at(r0, -chord / 2, -h, p[0]), at(radius, -chord / 2, -h, p[1]), at(radius, chord / 2, -h, p[2]),
        at(r0, chord / 2, -h, p[3]);
    at(r0, -chord / 2, h, p[4]), at(radius, -chord / 2, h, p[5]), at(radius, chord / 2, h, p[6]),
        at(r0, chord / 2, h, p[7]);
    m.Quad(g, p[4], p[5], p[6], p[7], 0, 0, 1, 1);  // top and bottom carry the tip band
    m.Quad(g, p[0], p[3], p[2], p[1], 0, 0, 1, 1);
    m.Quad(g, p[0], p[1], p[5], p[4], 0, 0, 1, 0.1f);
    m.Quad(g, p[3], p[7], p[6], p[2], 0, 0, 1, 0.1f);
}

bool WriteRotor(const std::string& path, float radius, int blades, bool tail, RotorKind kind, bool reversed,
                float offset = 0.0f)
{
    Mesh m;
    const float opacity = kind == RotorKind::Slow ? 1.0f : kind == RotorKind::Fast ? 0.45f : 0.18f;
    // The programs take the transparency from the texture: the fast blades
    // and the disc have their own, mostly see-through ones.
    const char* texture = kind == RotorKind::Slow ? "rotor.dds" : kind == RotorKind::Fast ? "rotor_fast.dds" : "rotor_disc.dds";
    const int mat = m.AddMaterial({"rotor", {0.9f, 0.9f, 0.9f}, texture, "", opacity});
    const float spin = reversed ? -1.0f : 1.0f;
    if (kind == RotorKind::Disc) {
        const int g = m.Group("disc", mat);
        const int n = 32;
        for (int side = 0; side < 2; side++) {
            const float nrm[3] = {tail ? (side ? -1.0f : 1.0f) : 0, tail ? 0 : (side ? -1.0f : 1.0f), 0};
            const float centre[3] = {tail ? offset : 0, 0, 0};
            const uint32_t c = m.Add(centre, nrm, 0.0f, 0.5f);
            for (int i = 0; i < n; i++) {
                const float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
                float p0[3], p1[3];
                if (tail) {
                    p0[0] = p1[0] = offset;
                    p0[1] = radius * std::cos(a0), p0[2] = radius * std::sin(a0);
                    p1[1] = radius * std::cos(a1), p1[2] = radius * std::sin(a1);
                } else {
                    p0[1] = p1[1] = 0;
                    p0[0] = radius * std::cos(a0), p0[2] = radius * std::sin(a0);
                    p1[0] = radius * std::cos(a1), p1[2] = radius * std::sin(a1);
                }
                const uint32_t i0 = m.Add(p0, nrm, 0.95f, 0.5f), i1 = m.Add(p1, nrm, 0.95f, 0.5f);
                if (side)
                    m.Tri(g, c, i1, i0);
                else
                    m.Tri(g, c, i0, i1);
            }
        }
        return m.Save(path);
    }
    const int hub = m.Group("hub", mat);
    if (tail)
        m.Box(hub, offset - 0.08f, -0.1f, -0.1f, offset + 0.08f, 0.1f, 0.1f, 0, 0.4f, 0.05f, 0.6f);
    else
        m.Box(hub, -0.2f, -0.08f, -0.2f, 0.2f, 0.12f, 0.2f, 0, 0.4f, 0.05f, 0.6f);
    const float chord = (kind == RotorKind::Fast ? 0.9f : 0.32f) * std::max(radius / 6.0f, 0.35f);
    for (int b = 0; b < blades; b++) {
        const int g = m.Group("blade" + std::to_string(b), mat);
        AddBlade(m, g, spin * 2 * kPi * b / blades, radius, chord, tail, offset);
    }
    return m.Save(path);
}

bool WriteBladeElement(const std::string& path, float radius, int blades, int b)
{
    Mesh m;
    const int g = m.Group("blade", m.AddMaterial({"rotor", {0.9f, 0.9f, 0.9f}, "rotor.dds", "", 1.0f}));
    AddBlade(m, g, 2 * kPi * b / blades, radius, 0.32f * std::max(radius / 6.0f, 0.35f), false, 0);
    return m.Save(path);
}

// ---- The cockpit -----------------------------------------------------------------
//
// Its panels are boxes kept inside the fuselage's skin and textured at one
// scale in both directions, so that the panel lines keep their squares on a
// long roof as on a narrow post.

// A region of the interior picture (u0, v0, u1, v1).
struct Region {
    float u0, v0, u1, v1;
};
const Region kPanelGrey = {0, 0.5f, 0.5f, 1.0f};
const Region kConsoleGrey = {0, 0, 0.5f, 0.5f};
const Region kSeatBlue = {0.5f, 0, 1, 0.5f};
const float kPanelTexturePerMetre = 0.25f;  // a 32-texel panel line every half metre

// A quad a, b, c, d whose sides a-b and b-c take the region at one scale:
// the largest up to kPanelTexturePerMetre at which both fit.
void PanelQuad(Mesh& m, int g, const float a[3], const float b[3], const float c[3], const float d[3], const Region& r)
{
    auto length = [](const float* p, const float* q) {
        return std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
    };
    const float la = std::max(length(a, b), 1e-4f), lb = std::max(length(b, c), 1e-4f);
    const float k = std::min({kPanelTexturePerMetre, (r.u1 - r.u0) / la, (r.v1 - r.v0) / lb});
    m.Quad(g, a, b, c, d, r.u0, r.v0, r.u0 + la * k, r.v0 + lb * k);
}

void PanelBox(Mesh& m, int g, float x0, float y0, float z0, float x1, float y1, float z1, const Region& r)
{
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    PanelQuad(m, g, p[0], p[3], p[2], p[1], r);
    PanelQuad(m, g, p[4], p[5], p[6], p[7], r);
    PanelQuad(m, g, p[0], p[4], p[7], p[3], r);
    PanelQuad(m, g, p[1], p[2], p[6], p[5], r);
    PanelQuad(m, g, p[3], p[7], p[6], p[2], r);
    PanelQuad(m, g, p[0], p[1], p[5], p[4], r);
}

// The skin's section is |x / w|^q + |(y - yc) / h|^q = 1 (q = 1 / 0.55, as
// Fuselage::Point draws it). The cabin keeps 0.9 of it, so that nothing of
// it shows through the hull.
const float kCabinInside = 0.9f;
const float kSectionPower = 1.0f / 0.55f;

// The half width the cabin has at height y over z0..z1 (0 where it has none).
float CabinHalfWidth(const Fuselage& f, float y, float z0, float z1)
{
    float half = 1e9f;
    for (int i = 0; i <= 8; i++) {
        const Station st = f.At(z0 + (z1 - z0) * i / 8);
        const float w = st.halfWidth * kCabinInside, h = (st.top - st.bottom) / 2 * kCabinInside;
        const float yc = (st.top + st.bottom) / 2;
        const float e = std::pow(std::min(std::fabs(y - yc) / std::max(h, 1e-4f), 1.0f), kSectionPower);
        half = std::min(half, w * std::pow(std::max(1.0f - e, 0.0f), 1.0f / kSectionPower));
    }
    return half;
}

// A cabin box fitted inside the skin: narrowed where it is wider than the
// section allows at its top and bottom; a narrow box off the middle (a post,
// a seat) moves in instead. Nothing is added when no room is left.
void CabinBox(Mesh& m, int g, const Fuselage& f, float x0, float y0, float z0, float x1, float y1, float z1,
              const Region& r)
{
    const float half = std::min(CabinHalfWidth(f, y0, z0, z1), CabinHalfWidth(f, y1, z0, z1));
    const float width = x1 - x0;
    if (width >= 2 * half) {
        x0 = std::max(x0, -half);
        x1 = std::min(x1, half);
    } else if (x1 > half) {
        x0 -= x1 - half, x1 = half;
    } else if (x0 < -half) {
        x1 += -half - x0, x0 = -half;
    }
    if (x1 - x0 < 0.01f)
        return;
    PanelBox(m, g, x0, y0, z0, x1, y1, z1, r);
}

// The cockpit: group 0 the cabin inside (floor, seats, console), group 1 the
// instrument panel's face, which the game draws with its live instruments.
bool WriteCockpit(const std::string& dir, const Shape& s)
{
    Mesh m;
    const int inside = m.Group("cockpit", m.AddMaterial({"interior", {1, 1, 1}, "interior.dds",
                                                          "#TextureUnit4 interior_spec.dds", 1.0f}));
    const int panel = m.Group("instruments", m.AddMaterial({"instruments", {1, 1, 1}, "instruments.dds", "", 1.0f}));
    const Fuselage fu = MakeFuselage(s);
    // The cabin's height where the skin leaves room for a floor and a roof.
    const float yc = (s.top + s.bottom) / 2, hh = (s.top - s.bottom) / 2;
    const float floorY = yc - 0.82f * hh, roofY = yc + 0.8f * hh;
    const float w = s.halfWidth * 0.85f, f = s.cabinFront, back = s.cabinBack + 0.3f;
    CabinBox(m, inside, fu, -w, floorY - 0.05f, back, w, floorY, f, kPanelGrey);
    for (int side = -1; side <= 1; side += 2) {
        const float x = side * 0.4f;
        CabinBox(m, inside, fu, x - 0.25f, floorY, f - 1.3f, x + 0.25f, floorY + 0.4f, f - 0.8f, kSeatBlue);  // seat
        CabinBox(m, inside, fu, x - 0.25f, floorY + 0.4f, f - 1.35f, x + 0.25f, std::min(floorY + 1.1f, roofY - 0.1f),
                 f - 1.25f, kSeatBlue);  // back
    }
    const float py0 = floorY + 0.55f, py1 = std::min(floorY + 0.95f, roofY - 0.3f), pz = f - 0.2f;
    CabinBox(m, inside, fu, -w * 0.8f, floorY, pz, w * 0.8f, py0, pz + 0.3f, kConsoleGrey);  // console
    const float pw = std::min(w * 0.8f, CabinHalfWidth(fu, py1, pz, pz));
    const float a[3] = {pw, py0, pz}, b[3] = {-pw, py0, pz}, c[3] = {-pw, py1, pz}, d[3] = {pw, py1, pz};
    m.Quad(panel, a, b, c, d, 0, 1, 1, 0);  // faces the pilots (-z)
    // What the pilots see of the cabin: the glare shield over the panel, the
    // windscreen posts, the roof and the bulkhead behind the seats.
    CabinBox(m, inside, fu, -w * 0.85f, py1, pz - 0.05f, w * 0.85f, py1 + 0.06f, pz + 0.3f, kConsoleGrey);
    for (int side = -1; side <= 1; side += 2)
        CabinBox(m, inside, fu, side * w * 0.9f - 0.04f, py1, pz + 0.22f, side * w * 0.9f + 0.04f, roofY, pz + 0.3f,
                 kConsoleGrey);
    CabinBox(m, inside, fu, -w, roofY - 0.06f, back, w, roofY, pz + 0.3f, kPanelGrey);
    CabinBox(m, inside, fu, -w, floorY, back, w, roofY - 0.06f, back + 0.06f, kPanelGrey);
    return m.Save(dir + "/vehicle_add3.ms3d");
}

// The fourth add-on: searchlight pod, antennas and steps.
bool WriteFittings(const std::string& dir, const Shape& s)
{
    Mesh m;
    const int g = m.Group("fittings", m.AddMaterial({"fittings", {0.8f, 0.8f, 0.82f}, "rotor.dds", "", 1.0f}));
    const float b = s.bottom, f = s.cabinFront;
    m.Box(g, -0.15f, b - 0.3f, f - 0.45f, 0.15f, b, f - 0.15f, 0, 0.4f, 0.05f, 0.6f);
    m.Box(g, -0.02f, s.top, s.cabinBack + 1.0f, 0.02f, s.top + 0.5f, s.cabinBack + 1.05f, 0, 0.4f, 0.05f, 0.6f);
    m.Box(g, 0.3f, s.top, s.cabinBack + 0.6f, 0.33f, s.top + 0.35f, s.cabinBack + 0.63f, 0, 0.4f, 0.05f, 0.6f);
    for (int side = -1; side <= 1; side += 2)
        m.Box(g, side * (s.halfWidth + 0.02f) - 0.1f, b + 0.1f, f - 1.4f, side * (s.halfWidth + 0.02f) + 0.1f, b + 0.14f,
              f - 1.0f, 0, 0.4f, 0.05f, 0.6f);
    return m.Save(dir + "/vehicle_add4.ms3d");
}

// The hoist over the rescue door: a post, an arm and the winch.
bool WriteHoist(const std::string& dir, const HelicopterType& t, const Shape& s)
{
    Mesh m;
    const int g = m.Group("hoist", m.AddMaterial({"hoist", {0.85f, 0.85f, 0.85f}, "hull.dds", "", 1.0f}));
    const int door = t.doors > 2 ? 2 : 0;
    const float z = DoorCentreZ(s, door), x = -s.halfWidth, y = s.top;
    m.Box(g, x - 0.1f, y - 0.4f, z - 0.06f, x + 0.05f, y + 0.1f, z + 0.06f, kDark[0], kDark[1], kDark[2], kDark[3]);
    m.Box(g, x - 0.8f, y, z - 0.05f, x, y + 0.1f, z + 0.05f, kAccent[0], kAccent[1], kAccent[2], kAccent[3]);
    m.Box(g, x - 0.85f, y - 0.12f, z - 0.12f, x - 0.6f, y + 0.14f, z + 0.12f, kDark[0], kDark[1], kDark[2], kDark[3]);
    return m.Save(dir + "/vehicle_add9_1.ms3d");
}

// ---- Images ---------------------------------------------------------------------------

struct Picture {
    int size;
    std::vector<uint8_t> rgba;
    explicit Picture(int n) : size(n), rgba((size_t)n * n * 4, 255) {}
    void Set(int x, int y, Rgb c, float alpha = 1.0f)
    {
        uint8_t* p = &rgba[((size_t)y * size + x) * 4];
        p[0] = (uint8_t)std::clamp(c.r * 255.0f, 0.0f, 255.0f);
        p[1] = (uint8_t)std::clamp(c.g * 255.0f, 0.0f, 255.0f);
        p[2] = (uint8_t)std::clamp(c.b * 255.0f, 0.0f, 255.0f);
        p[3] = (uint8_t)std::clamp(alpha * 255.0f, 0.0f, 255.0f);
    }
};

Rgb Scaled(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// The livery over (u, v) of the fuselage: belly, side stripes, chevrons on
// the boom, a rescue cross, windows and panel lines. glossMask gives the gloss
// mask instead of the colours.
// A picture painted pixel by pixel from (u, v) in 0..1.
template <typename Paint>
Picture Painted(int size, Paint paint)
{
    Picture img(size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) img.Set(x, y, paint((x + 0.5f) / size, (y + 0.5f) / size));
    return img;
}

Picture Livery(const HelicopterType& t, const Shape& s, Rgb base, Rgb accent, bool glossMask, int size)
{
    const Fuselage f = MakeFuselage(s);
    const float length = f.zMax() - f.zMin();
    const uint32_t seed = (uint32_t)(t.mass + (glossMask ? 7 : 0));
    return Painted(size, [&](float u, float v) {
        const float z = f.Z(u);
        const float sideDist = std::min(std::fabs(v - 0.25f), std::fabs(v - 0.75f));
        const bool upper = (v > 0.25f && v < 0.5f) || (v > 0.5f && v < 0.75f);
        Rgb c = base;
        float gloss = 0.55f;
        if (v < 0.1f || v > 0.9f) {
            c = s.trim;
            gloss = 0.2f;
        } else if (u < 0.05f) {
            c = accent;
        } else if (sideDist > 0.06f && sideDist < 0.095f) {
            c = accent;  // the side stripe
        }
        // Chevrons along the boom.
        if (s.boomHalf > 0 && z > s.tail + 1.8f && z < s.cabinBack - 1.4f && v > 0.1f && v < 0.9f) {
            const float k = std::fmod((z - s.tail) * 1.2f + v * 6.0f, 2.0f);
            if (k < 0.8f) c = accent;
        }
        // The rescue cross on both sides, in front of the boom or on the tail.
        const float crossZ = s.boomHalf > 0 ? s.cabinBack - 0.3f : s.tail + 2.5f;
        const float dz = (z - crossZ) / length * 8.0f, dv = sideDist * 8.0f;
        if (dz * dz + dv * dv < 0.09f && v > 0.1f && v < 0.9f) {
            const bool arm = (std::fabs(dz) < 0.07f || std::fabs(dv) < 0.07f) && std::fabs(dz) < 0.22f &&
                             std::fabs(dv) < 0.22f;
            c = arm ? Rgb{0.85f, 0.1f, 0.1f} : Rgb{0.97f, 0.97f, 0.97f};
        }
        // Windows: the windscreen, the cockpit sides and the cabin.
        const bool windscreen = z > s.cabinFront - 0.15f && v > 0.36f && v < 0.64f;
        const bool cockpitSide =
            z > s.cabinFront - 1.3f && z < s.cabinFront + 0.2f && upper && std::fabs(v - 0.5f) > 0.06f &&
            std::fabs(v - 0.5f) < 0.21f;
        bool cabin = false;
        for (float wz = s.cabinFront - 2.0f; wz > s.cabinBack + 0.3f; wz -= 1.1f)
            if (std::fabs(z - wz) < 0.35f && upper && std::fabs(v - 0.5f) > 0.08f && std::fabs(v - 0.5f) < 0.17f)
                cabin = true;
        if (windscreen || cockpitSide || cabin) {
            c = {0.08f, 0.12f, 0.16f};
            gloss = 0.95f;
        }
        // Panel lines and a little grime.
        const float panel = std::fmod(z - f.zMin(), 0.75f);
        float shade = 0.93f + 0.07f * TileNoise(u * 64, v * 64, 64, seed);
        if (panel < 0.015f || std::fabs(v - 0.5f) < 0.002f) shade *= 0.7f;
        if (glossMask) return Rgb{gloss * shade, gloss * shade, gloss * shade};
        return Scaled(c, shade);
    });
}

Picture Interior(int size)
{
    return Painted(size, [](float u, float v) {
        const float n = 0.9f + 0.1f * TileNoise(u * 32, v * 32, 32, 91);
        Rgb c = {0.32f, 0.34f, 0.36f};                        // grey panels
        if (u > 0.5f && v < 0.5f) c = {0.12f, 0.15f, 0.28f};  // seat fabric
        if (std::fmod(u * 8, 1.0f) < 0.03f || std::fmod(v * 8, 1.0f) < 0.03f) c = Scaled(c, 0.7f);
        return Scaled(c, n);
    });
}

// The interior's normal map: flat panels with the seams of Interior() as
// shallow grooves (each seam's left or lower edge faces back, the other
// forward).
Picture InteriorNormals(int size)
{
    return Painted(size, [](float u, float v) {
        auto groove = [](float f) {
            const float k = std::fmod(f * 8, 1.0f);
            return k < 0.015f ? -0.35f : k < 0.03f ? 0.35f : 0.0f;
        };
        const float nx = groove(u), ny = groove(v), nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
        return Rgb{0.5f + 0.5f * nx, 0.5f + 0.5f * ny, 0.5f + 0.5f * nz};
    });
}

// Six round gauges and a screen on a dark panel.
Picture Instruments(int size)
{
    return Painted(size, [](float u, float v) {
        Rgb c = {0.1f, 0.1f, 0.11f};
        for (int i = 0; i < 6; i++) {
            const float cx = 0.12f + 0.152f * i, cy = i % 2 ? 0.35f : 0.62f;
            const float d = std::hypot(u - cx, v - cy);
            if (d < 0.07f) c = {0.02f, 0.02f, 0.03f};
            if (std::fabs(d - 0.065f) < 0.006f) c = {0.85f, 0.85f, 0.8f};
            const float a = 0.7f + i;  // the needle
            const float along = (u - cx) * std::cos(a) + (v - cy) * std::sin(a);
            const float across = -(u - cx) * std::sin(a) + (v - cy) * std::cos(a);
            if (along > 0 && along < 0.055f && std::fabs(across) < 0.004f) c = {0.95f, 0.6f, 0.1f};
        }
        if (u > 0.4f && u < 0.6f && v > 0.78f && v < 0.92f) c = {0.1f, 0.35f, 0.2f};
        return c;
    });
}

// Blades: dark grey, a yellow band at the tip (u along the blade).
Picture RotorPaint(int size)
{
    return Painted(size, [size](float u, float v) {
        const float n = 0.9f + 0.1f * TileNoise(u * size, v * size, size, 5);
        return u > 0.9f ? Rgb{0.95f * n, 0.8f * n, 0.1f * n} : Rgb{0.2f * n, 0.2f * n, 0.22f * n};
    });
}

// The blades at speed: the blade paint, half see-through.
Picture FastRotorPaint(int size)
{
    Picture img = RotorPaint(size);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 120;
    return img;
}

// The blur disc, u running from the hub (0) to the rim (0.95): faint grey
// that thickens outwards, the tips' yellow band as a faint tint, clear at the
// hub and past the rim. A band bolder than the grey round it drew a yellow
// ring round the helicopter that a chase view laid over the ground ahead,
// and pilots took it for a target's ring.
Picture RotorDiscPaint(int size)
{
    Picture img(size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (x + 0.5f) / size;
            const float n = 0.9f + 0.1f * TileNoise(u * size, (y + 0.5f), size, 17);
            float a = u < 0.1f ? u * 0.9f : 0.09f + 0.12f * u;
            Rgb c = {0.22f * n, 0.22f * n, 0.24f * n};
            if (u > 0.86f && u < 0.93f) {
                c = {0.55f * n, 0.5f * n, 0.3f * n};
                a = 0.16f;
            }
            if (u >= 0.93f) a *= std::max(0.0f, (1.0f - u) / 0.07f);
            img.Set(x, y, c, a * n);
        }
    return img;
}

Picture Downscaled(const Picture& src, int size)
{
    Picture out(size);
    const int k = src.size / size;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            for (int c = 0; c < 4; c++) {
                int sum = 0;
                for (int j = 0; j < k; j++)
                    for (int i = 0; i < k; i++) sum += src.rgba[(((size_t)(y * k + j)) * src.size + x * k + i) * 4 + c];
                out.rgba[((size_t)y * size + x) * 4 + c] = (uint8_t)(sum / (k * k));
            }
    return out;
}

bool Dds(Output& out, const std::string& path, const Picture& p)
{
    return WriteDds(out, path, p.rgba.data(), p.size, p.size, DxtFormat::Dxt1, true);
}

bool DdsWithAlpha(Output& out, const std::string& path, const Picture& p)
{
    return WriteDds(out, path, p.rgba.data(), p.size, p.size, DxtFormat::Dxt5, true);
}

// ---- Text files --------------------------------------------------------------------------

std::string VehicleIni(const HelicopterType& t)
{
    std::string s;
    char line[160];
    auto f = [&](const char* key, float v) {
        snprintf(line, sizeof line, "%-14s %g\n", key, v);
        s += line;
    };
    auto i = [&](const char* key, int v) {
        snprintf(line, sizeof line, "%-14s %d\n", key, v);
        s += line;
    };
    s += "; " + t.name + ": rescue helicopter\n";
    s += "#name          \"" + t.name + "\"\n";
    i("#category", t.category);
    f("#maxspeed", t.maxSpeed);
    f("#torque", t.torque);
    f("#mass", t.mass);
    f("#vir1y", t.mainRotorY);
    f("#vir1z", t.mainRotorZ);
    f("#vir2y", t.secondRotorY);
    f("#vir2z", t.secondRotorZ);
    i("#rot2v", t.secondRotorVertical);
    i("#rot2dir", t.secondRotorReversed);
    i("#addedmesh", t.addedMeshes);
    f("#camdist", t.cameraDistance);
    f("#sizexfront", t.sizeXFront);
    f("#sizexback", t.sizeXBack);
    f("#sizez", t.sizeZ);
    i("#type", t.type);
    f("#headright", t.headRight);
    f("#headfront", t.headFront);
    f("#headup", t.headUp);
    f("#lifting", t.liftTime);
    f("#height", t.height);
    f("#length", t.length);
    f("#weight", t.weight);
    f("#speed", t.speed);
    f("#range", t.range);
    f("#ceiling", t.ceiling);
    i("#capacity", t.capacity);
    // People walk to the point outside each door: path joints 8 on.
    for (int d = 0; d < t.doors; d++) {
        snprintf(line, sizeof line, "#path_djoint   %d %d\n", d, 8 + d);
        s += line;
    }
    if (t.doors > 3) s += "#door_child     2 3\n";  // the two cabin doors slide together
    return s;
}

std::string HoistData(const HelicopterType& t)
{
    char text[200];
    snprintf(text, sizeof text, "#rope_speed_up      %g\n#rope_speed_down    %g\n#rope_speed_danger  %g\n", t.hoistUp,
             t.hoistDown, t.hoistDanger);
    return text;
}

bool WriteHelicopter(Output& out, const HelicopterType& t, const Shape& s)
{
    bool ok = out.MakeDir(t.folder);
    const std::string dir = out.Path(t.folder);
    const std::string rel = t.folder + "/";
    ok &= out.WriteText(rel + "vehicle.ini", VehicleIni(t));
    VEK_FlightParams params;
    HelicopterFlightParamsFor(t, &params);
    ok &= VEK_SaveFlightParamsFile(&params, (dir + "/vehicle_phy.ini").c_str());

    ok &= WriteHull(dir, t, s);
    ok &= WriteGlass(dir, s);
    ok &= WritePath(dir, s, t.doors);
    for (int d = 0; d < t.doors; d++) ok &= WriteDoor(dir, s, d);

    // Getting in: seated at the controls at frame 1, standing outside the door at the end.
    float pilot[3];
    PilotSeat(s, pilot);
    for (int d = 0; d < t.doors; d++) {
        float outside[3];
        DoorOutside(s, d, outside);
        const float facing = s.doorSide[d] > 0 ? -kPi / 2 : kPi / 2;
        const std::vector<PersonKey> keys = {
            {1, {pilot[0], pilot[1], pilot[2]}, 0, 1},
            {12, {s.doorSide[d] * (s.halfWidth - 0.3f), s.bottom + 0.95f, DoorCentreZ(s, d)}, facing, 0.2f},
            {24, {outside[0], outside[1] + 0.95f, outside[2]}, facing, 0}};
        ok &= WritePersonAnimation(dir + "/vehicle_actor_animation" + std::to_string(d) + ".ms3d", keys);
    }
    for (int i = 0; i < t.seats; i++) {
        float at[3], heading;
        CabinSeat(s, i, at, &heading);
        ok &= WritePersonAnimation(dir + "/cargo_actor_animation" + std::to_string(i) + ".ms3d",
                                   {{1, {at[0], at[1], at[2]}, heading, 1}, {2, {at[0], at[1], at[2]}, heading, 1}});
    }

    // Rotors: the main rotor with its blades as elements, at speed and as a
    // disc; the second rotor likewise (a tail rotor stands beside the fin).
    const bool tandem = t.secondRotorVertical != 0;
    const float tailOffset = tandem ? 0.0f : 0.2f;
    ok &= WriteRotor(dir + "/vehicle_add1.ms3d", s.rotorRadius, s.blades, false, RotorKind::Slow, false);
    for (int b = 0; b < t.bladeElements; b++)
        ok &= WriteBladeElement(dir + "/vehicle_add1_element" + std::to_string(b) + ".ms3d", s.rotorRadius, s.blades, b);
    ok &= WriteRotor(dir + "/vehicle_add5.ms3d", s.rotorRadius, s.blades, false, RotorKind::Fast, false);
    ok &= WriteRotor(dir + "/vehicle_add6.ms3d", s.rotorRadius, s.blades, false, RotorKind::Disc, false);
    const bool reversed = t.secondRotorReversed != 0;
    ok &= WriteRotor(dir + "/vehicle_add2.ms3d", s.tailRotorRadius, s.blades, !tandem, RotorKind::Slow, reversed,
                     tailOffset);
    ok &= WriteRotor(dir + "/vehicle_add7.ms3d", s.tailRotorRadius, s.blades, !tandem, RotorKind::Fast, reversed,
                     tailOffset);
    ok &= WriteRotor(dir + "/vehicle_add8.ms3d", s.tailRotorRadius, s.blades, !tandem, RotorKind::Disc, reversed,
                     tailOffset);
    ok &= WriteCockpit(dir, s);
    ok &= WriteFittings(dir, s);
    ok &= WriteHoist(dir, t, s);
    ok &= out.WriteText(rel + "vehicle_add9_1_data.txt", HoistData(t));

    ok &= Dds(out, rel + "hull.dds", Livery(t, s, s.base, s.accent, false, 512));
    ok &= Dds(out, rel + "hull_spec.dds", Livery(t, s, s.base, s.accent, true, 128));
    if (t.alternativeSkin) ok &= Dds(out, rel + "material1.dds", Livery(t, s, s.altBase, s.altAccent, false, 512));
    const Picture interior = Interior(256);
    ok &= Dds(out, rel + "interior.dds", interior);
    ok &= Dds(out, rel + "interiorlow.dds", Downscaled(interior, 64));
    const Picture interiorNormals = InteriorNormals(128);
    ok &= Dds(out, rel + "interior_spec.dds", interiorNormals);
    const Picture instruments = Instruments(256);
    ok &= Dds(out, rel + "instruments.dds", instruments);
    // The cockpit at reduced resolution: the names with "_low" that the
    // texture loader tries first while its name-suffix option is on.
    ok &= Dds(out, rel + "interior_low.dds", Downscaled(interior, 64));
    ok &= Dds(out, rel + "interior_spec_low.dds", Downscaled(interiorNormals, 32));
    ok &= Dds(out, rel + "instruments_low.dds", Downscaled(instruments, 64));
    ok &= Dds(out, rel + "rotor.dds", RotorPaint(64));
    ok &= DdsWithAlpha(out, rel + "rotor_fast.dds", FastRotorPaint(64));
    ok &= DdsWithAlpha(out, rel + "rotor_disc.dds", RotorDiscPaint(64));
    return ok;
}

// The searchlight's pictures, shared by every helicopter. The beam: warm
// white, its strength in alpha, brightest at the lamp (the first row, where
// the cone's texture coordinate along it starts) and gone at the cone's end,
// a little stronger in a few shafts round it. The dust: a tileable noise in
// blue (0.6 to 1), flat red and green. The screen pass's map: flat, so that
// it leaves the dust at one.
bool WriteSearchlightPictures(Output& out)
{
    const int w = 32, h = 128;
    std::vector<uint8_t> beam((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float t = (y + 0.5f) / h, s = (x + 0.5f) / w;
            const float along = std::pow(1.0f - t, 1.6f) * std::min(1.0f, t * 40.0f + 0.4f);
            const float shafts = 0.88f + 0.12f * std::cos(s * 6.2831853f * 5.0f);
            uint8_t* p = &beam[((size_t)y * w + x) * 4];
            p[0] = 255, p[1] = 242, p[2] = 214;
            p[3] = (uint8_t)std::lround(255.0f * std::min(1.0f, along * shafts));
        }
    const int n = 64;
    std::vector<uint8_t> dust((size_t)n * n * 4), flat((size_t)16 * 16 * 4);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            const float d = OctaveTileNoise((x + 0.5f) / n, (y + 0.5f) / n, 4, 3, 91);
            uint8_t* p = &dust[((size_t)y * n + x) * 4];
            p[0] = p[1] = 128, p[2] = (uint8_t)std::lround(255.0f * (0.6f + 0.4f * d)), p[3] = 255;
        }
    for (size_t i = 0; i < flat.size(); i += 4) flat[i] = flat[i + 1] = 128, flat[i + 2] = flat[i + 3] = 255;
    bool ok = WritePng(out, "gfx/searchlight.png", beam.data(), w, h, true);
    ok = WritePng(out, "gfx/searchlightnoise_NRM.png", dust.data(), n, n, true) && ok;
    return WritePng(out, "gfx/searchlight_NRM.png", flat.data(), 16, 16, true) && ok;
}

bool WriteHelicopters(Output& out)
{
    bool ok = out.MakeDir("gfx") && WriteSearchlightPictures(out);
    const std::vector<HelicopterType>& types = HelicopterTypes();
    for (size_t i = 0; i < types.size(); i++) ok &= WriteHelicopter(out, types[i], kShapes[i]);
    if (!ok) std::fprintf(stderr, "helicopters: content could not be written\n");
    return ok;
}

}  // namespace

static Step sHelicopters("helicopters", 40, WriteHelicopters);

std::vector<std::array<float, 3>> HelicopterDoorSideStands(int n)
{
    std::vector<std::array<float, 3>> stands;
    if (n < 0 || n >= (int)(sizeof kShapes / sizeof kShapes[0]))
        return stands;
    const Shape& s = kShapes[n];
    const int doors = HelicopterTypes()[(size_t)n].doors;
    const float back = s.skids ? s.cabinBack - 0.4f : s.cabinBack;
    for (int side = -1; side <= 1; side += 2) {
        bool hasDoor = false;
        for (int d = 0; d < doors && d < 4; d++)
            hasDoor |= s.doorSide[d] == side;
        if (!hasDoor)
            continue;
        for (float out : {0.85f, 1.5f, 2.0f})
            for (float z = back; z <= s.cabinFront + 1e-3f; z += 0.25f)
                stands.push_back({side * (s.halfWidth + out), GroundY(s) + kWalkerCentre, z});
    }
    return stands;
}

}  // namespace contentgen
