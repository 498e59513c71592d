// The rescue boat "models/ships/ship00" (a red-and-white launch with a white
// wheelhouse: its data and flight files, hull, boarding and seat
// animations) and the placement files of the free flight and the missions:
// the estate car in the town, the fire truck at the rescue base, the boat at
// the quay and a second helicopter beside the base's pad.
//
// The boat floats with its waterline at its origin (the ship code holds the
// body at the water's height) and its bow along +z; the model list gives it
// a mass of 2000 and the level attitude (pitch and roll 180 in the flight
// model's angles). Its flight numbers give about 10 m/s ahead at full
// throttle (force 2 x 5 x 1000 against a drag of 1000 per m/s) and a turn of
// about 20 degrees a second.
#include "contentgen.h"
#include "gen_person.h"
#include "image_writers.h"
#include "island_layout.h"
#include "procedural.h"

#include "vek_flight_params.h"
#include "vek_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace contentgen {

namespace {

const float kPi = 3.14159265f;
const char* const kShipFolder = "models/ships/ship00";
const float kDoorReach = 2.5f;

using Mesh = MeshData;

// Flat-shaded quad a b c d (counter-clockwise seen from outside) with its uv corners.
void Quad(Mesh& m, int group, const float* a, const float* b, const float* c, const float* d, const float uv[8])
{
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& x : n) x = len > 0 ? x / len : 0;
    const float* p[4] = {a, b, c, d};
    uint32_t idx[4];
    for (int i = 0; i < 4; i++) idx[i] = m.AddVertex(p[i][0], p[i][1], p[i][2], n[0], n[1], n[2], uv[i * 2], uv[i * 2 + 1]);
    m.AddTriangle(group, idx[0], idx[1], idx[2]);
    m.AddTriangle(group, idx[0], idx[2], idx[3]);
}

void Box(Mesh& m, int group, float x0, float y0, float z0, float x1, float y1, float z1, const float uv[8])
{
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    Quad(m, group, p[0], p[3], p[2], p[1], uv);  // -z
    Quad(m, group, p[4], p[5], p[6], p[7], uv);  // +z
    Quad(m, group, p[0], p[4], p[7], p[3], uv);  // -x
    Quad(m, group, p[1], p[2], p[6], p[5], uv);  // +x
    Quad(m, group, p[3], p[7], p[6], p[2], uv);  // +y
    Quad(m, group, p[0], p[1], p[5], p[4], uv);  // -y
}

// Hull stations from the transom to the stem: z, half beam at the deck,
// deck height (the sheer rises to the bow).
struct Station {
    float z, beam, deck;
};
const Station kStations[] = {{-4.0f, 1.30f, 0.80f}, {-2.0f, 1.38f, 0.80f}, {0.0f, 1.38f, 0.84f},
                             {2.0f, 1.18f, 0.92f},  {3.3f, 0.72f, 1.02f},  {4.2f, 0.04f, 1.12f}};
const int kStationCount = 6;
const float kHullTop = 1.2f, kHullBottom = -0.6f;  // the hull texture's v range

// The section at a station, starboard side: deck edge, chine, keel.
void Section(const Station& s, float out[3][3])
{
    const float keel = s.z > 3.0f ? -0.2f - 0.3f * (4.2f - s.z) / 1.2f : -0.5f;
    const float p[3][3] = {{s.beam, s.deck, s.z}, {s.beam * 0.86f, -0.08f, s.z}, {0.0f, keel, s.z}};
    std::memcpy(out, p, sizeof p);
}

float HullV(float y) { return (kHullTop - y) / (kHullTop - kHullBottom); }

// Hull in group 0 (livery texture: u along the length, v by height);
// deck, wheelhouse and fittings in group 1 (an atlas: left half deck,
// right half wheelhouse walls). The levels of detail: 1 leaves the rails,
// mast and benches out, 2 also takes every other station of the hull.
Mesh BoatMesh(int far = 0)
{
    Mesh m;
    std::vector<Station> stations(kStations, kStations + kStationCount);
    if (far >= 2)
        stations = {kStations[0], kStations[2], kStations[4], kStations[5]};
    for (size_t i = 0; i + 1 < stations.size(); i++) {
        float a[3][3], b[3][3];
        Section(stations[i], a);
        Section(stations[i + 1], b);
        const float u0 = (stations[i].z + 4.0f) / 8.2f, u1 = (stations[i + 1].z + 4.0f) / 8.2f;
        for (int side = -1; side <= 1; side += 2) {
            for (int k = 0; k < 2; k++) {
                float p0[3] = {a[k][0] * side, a[k][1], a[k][2]}, p1[3] = {a[k + 1][0] * side, a[k + 1][1], a[k + 1][2]};
                float q0[3] = {b[k][0] * side, b[k][1], b[k][2]}, q1[3] = {b[k + 1][0] * side, b[k + 1][1], b[k + 1][2]};
                const float uv[8] = {u0, HullV(p0[1]), u0, HullV(p1[1]), u1, HullV(q1[1]), u1, HullV(q0[1])};
                if (side > 0) {
                    Quad(m, 0, p0, p1, q1, q0, uv);
                } else {
                    const float uvr[8] = {u0, HullV(p0[1]), u1, HullV(q0[1]), u1, HullV(q1[1]), u0, HullV(p1[1])};
                    Quad(m, 0, p0, q0, q1, p1, uvr);
                }
            }
        }
        // Deck between the two stations.
        const float d0 = (stations[i].z + 4.0f) / 8.2f * 0.45f, d1 = (stations[i + 1].z + 4.0f) / 8.2f * 0.45f;
        const float pl[3] = {-a[0][0], a[0][1], a[0][2]}, pr[3] = {a[0][0], a[0][1], a[0][2]};
        const float ql[3] = {-b[0][0], b[0][1], b[0][2]}, qr[3] = {b[0][0], b[0][1], b[0][2]};
        const float uv[8] = {d0, 0.0f, d0, 1.0f, d1, 1.0f, d1, 0.0f};
        Quad(m, 1, pl, ql, qr, pr, uv);
    }
    // Transom: the stern face, looking aft.
    {
        float s[3][3];
        Section(kStations[0], s);
        for (int k = 0; k < 2; k++) {
            const float a[3] = {s[k][0], s[k][1], s[k][2]}, b[3] = {-s[k][0], s[k][1], s[k][2]};
            const float c[3] = {-s[k + 1][0], s[k + 1][1], s[k + 1][2]}, d[3] = {s[k + 1][0], s[k + 1][1], s[k + 1][2]};
            const float uv[8] = {0.0f, HullV(a[1]), 0.02f, HullV(b[1]), 0.02f, HullV(c[1]), 0.0f, HullV(d[1])};
            Quad(m, 0, a, b, c, d, uv);
        }
    }
    // Gunwale rails along both sides, in the hull's white.
    const float rail[8] = {0.5f, 0.02f, 0.5f, 0.06f, 0.52f, 0.06f, 0.52f, 0.02f};
    for (int side = -1; side <= 1 && !far; side += 2)
        Box(m, 0, side * 1.3f - 0.06f, 0.8f, -3.9f, side * 1.3f + 0.06f, 1.05f, 1.8f, rail);
    // Wheelhouse: white walls with the band of windows, a grey roof, the
    // radar mast and the blue light on top.
    const float wall[8] = {0.5f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    const float roof[8] = {0.02f, 0.1f, 0.02f, 0.2f, 0.1f, 0.2f, 0.1f, 0.1f};
    Box(m, 1, -0.95f, 0.84f, -0.9f, 0.95f, 2.3f, 1.5f, wall);
    Box(m, 1, -1.05f, 2.3f, -1.05f, 1.05f, 2.42f, 1.65f, roof);
    if (far)
        return m;
    Box(m, 1, -0.06f, 2.42f, 0.1f, 0.06f, 3.4f, 0.22f, roof);
    Box(m, 1, -0.5f, 3.1f, 0.1f, 0.5f, 3.16f, 0.22f, roof);
    // Benches on the aft deck, the seats of the people carried.
    for (int side = -1; side <= 1; side += 2)
        Box(m, 1, side * 1.0f - 0.22f, 0.8f, -3.6f, side * 1.0f + 0.22f, 1.25f, -1.4f, roof);
    return m;
}

// Red topsides with a white gunwale band and sheer line, a white boot top
// at the waterline and dark antifouling below; "RESCUE" style stripes near the bow.
std::vector<uint8_t> HullTexture(int size)
{
    std::vector<uint8_t> px((size_t)size * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float v = (y + 0.5f) / size, u = (x + 0.5f) / size;
            const float heightY = kHullTop - v * (kHullTop - kHullBottom);
            float r, g, b;
            if (heightY > 0.78f || (heightY > 0.5f && heightY < 0.58f)) {
                r = 0.93f, g = 0.93f, b = 0.9f;  // gunwale and sheer stripe
            } else if (heightY > 0.06f) {
                r = 0.78f, g = 0.12f, b = 0.1f;  // red topsides
                if (u > 0.66f && u < 0.8f && std::fmod(u * 60.0f + heightY * 8.0f, 2.0f) < 1.0f) r = 0.95f, g = 0.95f, b = 0.92f;
            } else if (heightY > -0.06f) {
                r = 0.92f, g = 0.92f, b = 0.9f;  // boot top
            } else {
                r = 0.16f, g = 0.14f, b = 0.18f;  // antifouling
            }
            const float grain = 0.94f + 0.06f * std::sin(x * 0.7f + std::sin(y * 0.23f) * 3.0f);
            uint8_t* p = &px[((size_t)y * size + x) * 4];
            p[0] = (uint8_t)std::min(255.0f, r * grain * 255.0f);
            p[1] = (uint8_t)std::min(255.0f, g * grain * 255.0f);
            p[2] = (uint8_t)std::min(255.0f, b * grain * 255.0f);
            p[3] = 255;
        }
    return px;
}

// Left half: grey non-slip deck with plank seams; right half: white
// wheelhouse walls with a band of dark, blue-tinted windows.
std::vector<uint8_t> CabinTexture(int size)
{
    std::vector<uint8_t> px((size_t)size * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float r, g, b;
            if (u < 0.5f) {
                const bool seam = std::fmod(v * 12.0f, 1.0f) < 0.06f;
                const float n = 0.9f + 0.1f * std::sin(x * 1.3f) * std::sin(y * 0.9f);
                r = g = b = (seam ? 0.45f : 0.68f) * n;
                b *= 1.02f;
            } else {
                const float w = (u - 0.5f) * 2.0f;
                const bool window = v > 0.18f && v < 0.45f && std::fmod(w * 4.0f, 1.0f) > 0.12f;
                if (window) {
                    r = 0.1f, g = 0.16f, b = 0.24f + 0.1f * (1.0f - v);
                } else {
                    r = 0.94f, g = 0.94f, b = 0.92f;
                }
            }
            uint8_t* p = &px[((size_t)y * size + x) * 4];
            p[0] = (uint8_t)std::min(255.0f, r * 255.0f);
            p[1] = (uint8_t)std::min(255.0f, g * 255.0f);
            p[2] = (uint8_t)std::min(255.0f, b * 255.0f);
            p[3] = 255;
        }
    return px;
}

struct ShipJoint {
    const char* name;
    const char* comment;
    float at[3];
};

bool WriteHull(const std::string& path, int far = 0)
{
    // "#door0" is the boarding point on the stern platform (its comment the
    // reach in metres), "#door1" the gate in the starboard rail.
    char reach[16];
    snprintf(reach, sizeof reach, "%.1f", kDoorReach);
    const ShipJoint joints[] = {{"#door0", reach, {0.0f, 0.9f, -4.3f}}, {"#door1", "", {1.6f, 0.9f, -2.5f}}};
    VEK_Ms3d_model model;
    BuildTwoGroupModel(BoatMesh(far), &model, "hull", "deck", 2);
    VEK_SetMaterialName(&model, 0, "ship_hull");
    VEK_SetMaterialName(&model, 1, "ship_deck");
    for (int i = 0; i < 2; i++) SetGreyMaterial(model.materials[i], 0.55f, 0.85f, 0.3f, i == 0 ? 32.0f : 8.0f);
    VEK_SetMaterialTextureName(&model, 0, 0, "ship_hull.png");
    VEK_SetMaterialTextureName(&model, 1, 0, "ship_deck.png");
    for (int j = 0; j < 2; j++) {
        VEK_SetJointNames(&model, j, joints[j].name, "");
        for (int a = 0; a < 3; a++) model.joints[j].position[a] = joints[j].at[a];
        if (joints[j].comment[0]) VEK_SetJointComment(&model, j, joints[j].comment);
    }
    VEK_SetModelComment(&model, "rescue boat");
    VEK_FinishModel(&model);
    return VEK_SaveMs3dFile(&model, path.c_str());
}

void BoatFlightParams(VEK_FlightParams* p)
{
    VEK_InitFlightParams(p);
    float* s = p->slot;
    s[VEK_FLIGHT_LINEAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_LINEAR_FFORCE] = 1000.0f;
    s[VEK_FLIGHT_LINEAR_FDRAG] = 1000.0f;
    s[VEK_FLIGHT_LINEAR_SPEED_FRONT] = 5.0f;
    s[VEK_FLIGHT_LINEAR_STABILISE_UP] = 2.0f;
    s[VEK_FLIGHT_ANGULAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_ANGULAR_FFORCE] = 10000.0f;
    s[VEK_FLIGHT_ANGULAR_FDRAG] = 25000.0f;
    s[VEK_FLIGHT_ANGULAR_SPEED_UP] = 0.3f;
    s[VEK_FLIGHT_ANGULAR_SPEED_FRONT] = 1.0f;
    s[VEK_FLIGHT_ANGULAR_SPEED_RIGHT] = 0.4f;
    s[VEK_FLIGHT_ANGULAR_STABILISE_UP] = 6.0f;
    s[VEK_FLIGHT_ANGULAR_STABILISE_RIGHT] = 6.0f;
}

bool WriteBoat(Output& out)
{
    bool ok = out.MakeDir(kShipFolder);
    const std::string rel = std::string(kShipFolder) + "/";
    const std::string dir = out.Path(kShipFolder);
    ok &= out.WriteText(rel + "vehicle_data.ini", "#camdist 16\n#capacity 6\n");
    VEK_FlightParams params;
    BoatFlightParams(&params);
    ok &= VEK_SaveFlightParamsFile(&params, (dir + "/ship_phy.ini").c_str());
    ok &= WriteHull(dir + "/ship.ms3d");
    // Beyond 50 and 100 units the boat draws these instead.
    ok &= WriteHull(dir + "/ship_lod0.ms3d", 1);
    ok &= WriteHull(dir + "/ship_lod1.ms3d", 2);
    const std::vector<uint8_t> hull = HullTexture(256), deck = CabinTexture(256);
    ok &= WritePng(out, rel + "ship_hull.png", hull.data(), 256, 256, false);
    ok &= WritePng(out, rel + "ship_deck.png", deck.data(), 256, 256, false);

    // Boarding: at the helm at frame 1, standing at the door at the end.
    const float helm[3] = {0.0f, 1.75f, 0.6f};
    const float doors[2][3] = {{0.0f, 1.85f, -4.3f}, {1.6f, 1.85f, -2.5f}};
    for (int d = 0; d < 2; d++) {
        const float facing = d == 0 ? kPi : kPi / 2;
        const std::vector<PersonKey> keys = {{1, {helm[0], helm[1], helm[2]}, 0, 0},
                                             {12, {0.0f, 1.75f, -1.6f}, facing, 0},
                                             {24, {doors[d][0], doors[d][1], doors[d][2]}, facing, 0}};
        ok &= WritePersonAnimation(dir + "/ship_actor_animation" + std::to_string(d) + ".ms3d", keys);
    }
    // Four people on the two aft benches, facing inboard.
    for (int i = 0; i < 4; i++) {
        const float side = i % 2 ? -1.0f : 1.0f;
        const float at[3] = {side * 1.0f, 1.3f, i < 2 ? -2.0f : -3.0f};
        const float heading = side > 0 ? -kPi / 2 : kPi / 2;
        ok &= WritePersonAnimation(dir + "/cargo_actor_animation" + std::to_string(i) + ".ms3d",
                                   {{1, {at[0], at[1], at[2]}, heading, 1}, {2, {at[0], at[1], at[2]}, heading, 1}});
    }
    return ok;
}

// ---- Placement files ---------------------------------------------------------------------

struct Placed {
    int32_t kind;
    float x, y, z, heading;  // degrees about y, 0 facing +z
};

void PutI32(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)((uint32_t)v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutI32(out, (int32_t)v);
}

void PutSection(std::vector<uint8_t>& out, const std::vector<Placed>& list)
{
    for (const Placed& p : list) {
        const float a = p.heading * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
        const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, p.x, p.y, p.z, 1};
        PutI32(out, p.kind);
        for (float f : m) PutF32(out, f);
    }
}

// The lowest point of a model below its origin (0 when it does not load).
float DepthBelowOrigin(const std::string& path)
{
    VEK_Ms3d_model m;
    if (!VEK_LoadModel(&m, path.c_str(), 1)) return 0.0f;
    return std::fabs(m.boundMin[1]);
}

bool WritePlacements(Output& out)
{
    const IslandLayout isl = BuildIslandLayout();
    // The helicopters: the player's (counted, never written) and a second
    // one (the model list's second type) parked beside the pad, facing it,
    // a hand's breadth above the ground.
    const float* h = isl.helipad;
    const float heliX = h[0] - 24.0f, heliZ = h[2];
    const float heliY = MeshHeight(isl, heliX, heliZ) +
                        DepthBelowOrigin(out.Path("models/vehicles/vehicle01/vehicle.ms3d")) + 0.25f;
    const std::vector<Placed> helicopters = {{1, heliX, heliY, heliZ, 90.0f}};
    // The ground vehicles: the estate car (type 0) on the town's main
    // street, the fire truck (type 1) before the hangar.
    const float* t = isl.town;
    const float carX = t[0] + 8.0f, carZ = t[2] + 6.0f;
    const float truckX = h[0] + 30.0f, truckZ = h[2] - 12.0f;
    const std::vector<Placed> cars = {{0, carX, MeshHeight(isl, carX, carZ) + 1.0f, carZ, 0.0f},
                                      {1, truckX, MeshHeight(isl, truckX, truckZ) + 1.2f, truckZ, 90.0f}};
    // The boat alongside the first quay, bow out to sea, where the water is
    // deeper than its keel with a hand's breadth to spare.
    float quay[2];
    FindQuays(isl, quay);
    float boatX = 0, boatZ = 0;
    for (float inland = -35.0f; inland >= -120.0f; inland -= 5.0f) {
        HarbourPoint(isl, inland, quay[0] - 7.0f, &boatX, &boatZ);
        if (MeshHeight(isl, boatX, boatZ) < -1.0f) break;
    }
    const float out2sea = std::atan2(isl.harbour[2], isl.harbour[3]) * 180.0f / kPi;
    const std::vector<Placed> ships = {{0, boatX, 0.0f, boatZ, out2sea}};

    std::vector<uint8_t> file;
    PutI32(file, (int32_t)helicopters.size() + 1);
    PutSection(file, helicopters);
    PutI32(file, (int32_t)cars.size());
    PutSection(file, cars);
    PutI32(file, (int32_t)ships.size());
    PutSection(file, ships);

    bool ok = out.WriteBinary("data/freefly_vehicles.data", file);
    for (int level : MissionLevels())
        for (int n = 1; n <= 6; n++) {
            char path[64];
            snprintf(path, sizeof path, "data/level%d/mission%d/mission_vehicles.data", level, n);
            ok &= out.WriteBinary(path, file);
        }
    return ok;
}

bool WriteShips(Output& out)
{
    bool ok = WriteBoat(out);
    ok &= WritePlacements(out);
    if (!ok) std::fprintf(stderr, "ships: content could not be written\n");
    return ok;
}

}  // namespace

// After the helicopters, whose hull the placement stands on.
static Step sShips("ships", 45, WriteShips);

}  // namespace contentgen
