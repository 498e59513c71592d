// The island's terrain mesh, "models/map/orvik2_teren.g3d", written through
// the engine model writer, with the textures of its built-in surfaces.
//
// A northern island about 19 km across in the 25 x 25 km map: a coastline
// with three bays, rocky points, a fjord cut into the east coast and skerries
// offshore; a ridge running south-west to north-east with peaks near 1100 m,
// creased into valleys that open to the sea; low meadows and beaches along
// the shore. The harbour town sits flattened at the head of the sheltered
// south-west bay with the rescue base's helipad, the farm in a flat valley
// floor, the lighthouse on the southern point, and a road joins them; a lake
// lies on the lowland.
//
// Group 0 is the ground (a 250 x 250 grid of 100 m squares spanning x and z
// from 0 to 25000, sea below 0); group 1 the road, group 2 the helipad, each
// with a two-texture material.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "contentgen.h"
#include "island_layout.h"
#include "image_writers.h"
#include "vek_model.h"

namespace {

const float kExtent = 25000.0f;
const int kQuads = 250;  // per side
const int kVerts = kQuads + 1;
const float kSpacing = kExtent / kQuads;
const float kPi = 3.14159265f;

// ---- Seeded value noise ----------------------------------------------------------

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Lattice(int x, int y, uint32_t seed) { return (float)(Hash(x, y, seed) & 0xFFFFFF) / 8388607.5f - 1.0f; }

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// -1 .. 1, smooth, one lattice cell per unit.
float Noise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = (int)fx, iy = (int)fy;
    const float u = Fade(x - fx), v = Fade(y - fy);
    const float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

float Fbm(float x, float y, uint32_t seed, int octaves = 5) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int i = 0; i < octaves; i++) {
        // A rotation per octave hides the lattice's axes.
        const float rx = x * 0.8f - y * 0.6f, ry = x * 0.6f + y * 0.8f;
        sum += amp * Noise(rx, ry, seed + (uint32_t)i * 101u);
        norm += amp;
        amp *= 0.5f;
        x = rx * 2.03f;
        y = ry * 2.03f;
    }
    return sum / norm;
}

float SmoothStep(float a, float b, float x) {
    const float t = std::min(1.0f, std::max(0.0f, (x - a) / (b - a)));
    return t * t * (3 - 2 * t);
}

struct Point {
    float x, z;
};

float Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Distance from p to the segment ab, and where along it (0 .. 1) the nearest point lies.
float SegmentDistance(Point p, Point a, Point b, float* along) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    float t = ((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz);
    t = std::min(1.0f, std::max(0.0f, t));
    if (along) *along = t;
    return Distance(p, Point{a.x + dx * t, a.z + dz * t});
}

float AngleDelta(float a, float b) {
    float d = std::fmod(a - b + 3 * kPi, 2 * kPi);
    if (d < 0) d += 2 * kPi;
    return d - kPi;
}

// ---- The island's shape ----------------------------------------------------------

const Point kCentre = {12500.0f, 12600.0f};
const uint32_t kSeed = 20260;

// The ridge, south-west to north-east; the island is drawn out along it.
const Point kRidgeA = {9800.0f, 8600.0f}, kRidgeB = {16200.0f, 17200.0f};

struct Bay {
    float angle, depth, width;  // radians, metres, radians
};
// The harbour bay (west-south-west, sheltered), a northern bay, a
// north-western cove and a wide southern bay.
const Bay kBays[] = {
    {3.55f, 2300.0f, 0.13f}, {1.75f, 1700.0f, 0.17f}, {2.55f, 900.0f, 0.08f}, {5.20f, 1500.0f, 0.22f},
};
const float kHarbourAngle = 3.55f;
const float kLighthouseAngle = 4.45f;
const float kFarmAngle = 2.85f;
// The fjord: a narrow inlet winding in from the east coast towards the ridge.
const Point kFjord[] = {{23000.0f, 12200.0f}, {20600.0f, 12900.0f}, {18900.0f, 12300.0f}, {17300.0f, 12900.0f}};
const Point kSkerries[] = {{3000.0f, 9300.0f},  {2600.0f, 11600.0f}, {4300.0f, 5800.0f},  {21500.0f, 21200.0f},
                           {22900.0f, 7600.0f}, {6400.0f, 22600.0f}, {23300.0f, 17600.0f}, {13800.0f, 1900.0f},
                           {3700.0f, 12400.0f}, {22300.0f, 10600.0f}};

// Position in the ridge's frame: along (metres from the centre along the
// ridge) and across.
void RidgeFrame(float x, float z, float* along, float* across) {
    const float dx = kRidgeB.x - kRidgeA.x, dz = kRidgeB.z - kRidgeA.z, len = std::hypot(dx, dz);
    const float ux = dx / len, uz = dz / len;
    *along = (x - kCentre.x) * ux + (z - kCentre.z) * uz;
    *across = -(x - kCentre.x) * uz + (z - kCentre.z) * ux;
}

// Coast distance from the centre along a direction (in the stretched frame),
// before the warp: broad lobes, then the bays.
float CoastRadius(float angle) {
    float r = 7600.0f + 1500.0f * Fbm(4.0f + 1.3f * std::cos(angle), 4.0f + 1.3f * std::sin(angle), kSeed + 1, 5);
    for (const Bay& b : kBays) {
        const float d = AngleDelta(angle, b.angle) / b.width;
        r -= b.depth * std::exp(-d * d);
    }
    return r;
}

// Signed inland distance in units of 1.5 km: > 0 on land.
float Landness(float x, float z) {
    float along, across;
    RidgeFrame(x, z, &along, &across);
    // Stretched along the ridge so that the island follows it.
    const float ex = along / 1.22f, ez = across / 0.92f;
    const float angle = std::atan2(z - kCentre.z, x - kCentre.x);
    const float d = std::hypot(ex, ez) + 650.0f * Fbm(x / 1500.0f, z / 1500.0f, kSeed + 2, 5);
    return (CoastRadius(angle) - d) / 1500.0f;
}

// How rocky a stretch of coast is (0 sand, 1 rock): the bays get beaches,
// the headlands between them rocks.
float Rockiness(float x, float z) {
    const float angle = std::atan2(z - kCentre.z, x - kCentre.x);
    float bay = 0.0f;
    for (const Bay& b : kBays) {
        const float d = AngleDelta(angle, b.angle) / (b.width * 1.6f);
        bay = std::max(bay, std::exp(-d * d));
    }
    const float n = 0.5f + 0.5f * Fbm(x / 2200.0f + 11.0f, z / 2200.0f, kSeed + 8, 3);
    return SmoothStep(0.35f, 0.65f, n) * (1.0f - bay);
}

// Height before the flattened sites, in metres.
float RawHeight(float x, float z) {
    const Point p = {x, z};
    const float s = Landness(x, z);
    float along, across;
    RidgeFrame(x, z, &along, &across);

    float h;
    if (s < 0.0f) {
        // Shallow shelves near the shore, deeper water offshore.
        h = 58.0f * (std::exp(1.1f * s) - 1.0f) + 3.0f * Fbm(x / 900.0f, z / 900.0f, kSeed + 3, 3) * (1 - std::exp(s));
    } else {
        // Beaches in the bays, low cliffs on the headlands, then meadows
        // and rolling hills.
        h = 34.0f * SmoothStep(0.0f, 2.0f, s);
        h += 22.0f * Rockiness(x, z) * SmoothStep(0.0f, 0.25f, s);
        h += 36.0f * (0.5f + 0.5f * Fbm(x / 1300.0f, z / 1300.0f, kSeed + 4)) * SmoothStep(0.3f, 1.4f, s);
        // The ridge: one crest with a few peaks, cut across by valleys that
        // run down to the coast on both sides.
        float t = 0.0f;
        const float dr = SegmentDistance(p, kRidgeA, kRidgeB, &t);
        const float peaks = 0.62f + 0.30f * std::fabs(std::sin(t * kPi * 2.6f + 0.35f)) +
                            0.16f * Fbm(t * 5.0f, 0.5f, kSeed + 5, 3);
        const float crease = std::fabs(Fbm(along / 2600.0f, across / 4200.0f + 3.0f, kSeed + 6, 5));
        const float valleys = 0.35f + 0.65f * SmoothStep(0.0f, 0.28f, crease);
        const float crest = std::exp(-(dr / 2300.0f) * (dr / 2300.0f));
        // The valleys bite less into the crest line itself, so it stays one ridge.
        const float cut = valleys + (1.0f - valleys) * 0.55f * crest * crest;
        h += 1120.0f * peaks * crest * cut * SmoothStep(0.2f, 1.6f, s);
        // Rock detail on the heights.
        h += 45.0f * Fbm(x / 420.0f, z / 420.0f, kSeed + 7, 3) * SmoothStep(150.0f, 600.0f, h);
    }
    // The fjord: steep walls down to deep water.
    float df = 1e9f;
    for (size_t k = 0; k + 1 < sizeof(kFjord) / sizeof(kFjord[0]); k++)
        df = std::min(df, SegmentDistance(p, kFjord[k], kFjord[k + 1], nullptr));
    const float fjord = std::exp(-(df / 380.0f) * (df / 380.0f));
    h = h + (-30.0f - h) * fjord;
    // Skerries: low rocks standing out of the sea. Each rises out of the sea
    // floor around it, which stays as deep as it was away from the rock.
    for (const Point& k : kSkerries) {
        const float r = Distance(p, k) / 190.0f, rock = std::exp(-r * r);
        h = std::max(h, h + (9.5f - h) * rock);
    }
    return std::min(h, 1900.0f);
}

// ---- The height grid and its sites ----------------------------------------------------

struct Site {
    Point at;
    float height;       // flattened to this
    float flatRadius;   // fully flat inside
    float blendRadius;  // back to the natural ground here
};

struct Terrain {
    std::vector<float> h;  // kVerts x kVerts, index z * kVerts + x
    Site town{}, helipad{}, farm{}, lighthouse{};
    Point harbour{};     // the water's edge nearest the town site
    Point harbourOut{};  // unit direction from the town out to that water
    Point lake{};
    float lakeRadius = 0.0f;
    std::vector<Point> road;

    float& at(int i, int j) { return h[(size_t)j * kVerts + i]; }
    float at(int i, int j) const { return h[(size_t)j * kVerts + i]; }

    // Height on the mesh as drawn: the grid squares split along the diagonal
    // from (i, j) to (i + 1, j + 1), as the level's height grid splits them.
    float MeshHeight(float x, float z) const {
        const float X = x / kSpacing, Z = z / kSpacing;
        const int i = std::min(kQuads - 1, std::max(0, (int)X)), j = std::min(kQuads - 1, std::max(0, (int)Z));
        const float fx = X - i, fz = Z - j;
        const float h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1), h11 = at(i + 1, j + 1);
        if (fx <= fz) return h00 + fz * (h01 - h00) + fx * (h11 - h01);
        return h00 + fx * (h10 - h00) + fz * (h11 - h10);
    }
};

// Walks from the centre outwards along a direction and returns the last
// point on land (raw height above 1) before the first stretch of sea, so
// that skerries further out do not count.
Point ShorePoint(float angle) {
    Point last = kCentre;
    for (float r = 1000.0f; r < 12000.0f; r += 25.0f) {
        const Point p = {kCentre.x + r * std::cos(angle), kCentre.z + r * std::sin(angle)};
        if (RawHeight(p.x, p.z) <= 1.0f) break;
        last = p;
    }
    return last;
}

Point Toward(Point from, Point to, float metres) {
    const float d = Distance(from, to);
    return Point{from.x + (to.x - from.x) * metres / d, from.z + (to.z - from.z) * metres / d};
}

// A few passes of thermal erosion: slopes steeper than the talus angle shed
// material downhill, which rounds crests and fills the foot of cliffs.
void Erode(Terrain& t, int passes) {
    const float talus = kSpacing * 0.9f;
    std::vector<float> delta(t.h.size());
    for (int pass = 0; pass < passes; pass++) {
        std::fill(delta.begin(), delta.end(), 0.0f);
        for (int j = 1; j < kQuads; j++)
            for (int i = 1; i < kQuads; i++) {
                const float h = t.at(i, j);
                const int n[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& o : n) {
                    const float diff = h - t.at(i + o[0], j + o[1]);
                    if (diff > talus) {
                        const float move = 0.12f * (diff - talus);
                        delta[(size_t)j * kVerts + i] -= move;
                        delta[(size_t)(j + o[1]) * kVerts + i + o[0]] += move;
                    }
                }
            }
        for (size_t k = 0; k < t.h.size(); k++) t.h[k] += delta[k];
    }
}

void Flatten(Terrain& t, const Site& s, bool landOnly) {
    for (int j = 0; j < kVerts; j++)
        for (int i = 0; i < kVerts; i++) {
            const float d = Distance(Point{i * kSpacing, j * kSpacing}, s.at);
            if (d >= s.blendRadius) continue;
            float& h = t.at(i, j);
            // The harbour keeps its water: quays stand at the water's edge.
            if (landOnly && h < 0.5f) continue;
            const float w = 1.0f - SmoothStep(s.flatRadius, s.blendRadius, d);
            h += (s.height - h) * w;
        }
}

// The harbour: the open water (below 2 m deep) nearest the town site, and
// the water's edge on the way to it. The low, barely dry flat around it rises
// to a terrace 2.5 m over the sea, so that the harbour town and its quays
// stand on firm ground rather than on a sand flat awash at sea level; the
// water stays as it is.
void RaiseHarbourFront(Terrain& t) {
    const Point c = t.town.at;
    float nearest = 1e9f;
    t.harbourOut = Point{-1.0f, 0.0f};
    for (int a = 0; a < 72; a++) {
        const Point d = {std::cos(a * kPi / 36), std::sin(a * kPi / 36)};
        for (float r = 100; r < 3000 && r < nearest; r += 25)
            if (t.MeshHeight(c.x + d.x * r, c.z + d.z * r) < -2.0f) {
                nearest = r, t.harbourOut = d;
                break;
            }
    }
    float shore = 0;
    const Point& d = t.harbourOut;
    while (shore < nearest && t.MeshHeight(c.x + d.x * shore, c.z + d.z * shore) > -0.5f) shore += 10;
    t.harbour = Point{c.x + d.x * shore, c.z + d.z * shore};
    // Points next to the water keep their height, so the water's edge and
    // the depth off the quays stay where they were.
    std::vector<float> raised = t.h;
    for (int j = 1; j < kQuads; j++)
        for (int i = 1; i < kQuads; i++) {
            const float w = 1.0f - SmoothStep(350.0f, 550.0f, Distance(Point{i * kSpacing, j * kSpacing}, t.harbour));
            bool dry = w > 0.0f;
            for (int dj = -1; dj <= 1 && dry; dj++)
                for (int di = -1; di <= 1 && dry; di++) dry = t.at(i + di, j + dj) > -0.3f;
            if (dry) raised[(size_t)j * kVerts + i] = std::max(t.at(i, j), 2.5f * w);
        }
    t.h.swap(raised);
}

// A lake on the lowland: the flattest low stretch of land well away from the
// sea, the sites and the road, sunk just below sea level so that the water
// plane fills it and a rim of land keeps it apart from the sea.
void CarveLake(Terrain& t) {
    const float radius = 650.0f, clear = 1100.0f;
    const int step = 5;  // candidates every 500 m
    const int reach = (int)(clear / kSpacing);
    float best = 1e9f;
    for (int j = reach; j < kVerts - reach; j += step)
        for (int i = reach; i < kVerts - reach; i += step) {
            const Point c = {i * kSpacing, j * kSpacing};
            const float h0 = t.at(i, j);
            if (h0 < 4.0f || h0 > 45.0f) continue;
            bool ok = Distance(c, t.town.at) > 2500.0f && Distance(c, t.farm.at) > 1800.0f &&
                      Distance(c, t.lighthouse.at) > 1800.0f;
            for (const Point& r : t.road) ok = ok && Distance(c, r) > 1500.0f;
            float spread = 0.0f;
            for (int dj = -reach; ok && dj <= reach; dj++)
                for (int di = -reach; ok && di <= reach; di++) {
                    if (std::hypot(di * kSpacing, dj * kSpacing) > clear) continue;
                    const float h = t.at(i + di, j + dj);
                    if (h < 1.5f || h > 90.0f) ok = false;
                    spread += std::fabs(h - h0);
                }
            if (ok && spread < best) {
                best = spread;
                t.lake = c;
            }
        }
    if (best == 1e9f) return;
    t.lakeRadius = radius;
    for (int j = 0; j < kVerts; j++)
        for (int i = 0; i < kVerts; i++) {
            const Point p = {i * kSpacing, j * kSpacing};
            // A ragged shore, not a circle.
            const float angle = std::atan2(p.z - t.lake.z, p.x - t.lake.x);
            const float r = radius * (1.0f + 0.25f * Fbm(2.0f + std::cos(angle), 2.0f + std::sin(angle), kSeed + 9, 3));
            const float d = Distance(p, t.lake);
            if (d > r + 400.0f) continue;
            const float w = 1.0f - SmoothStep(r - 150.0f, r + 400.0f, d);
            const float bed = -3.0f - 9.0f * (1.0f - SmoothStep(0.0f, r, d));
            float& h = t.at(i, j);
            h += (bed - h) * w;
        }
}

Terrain BuildHeights() {
    Terrain t;
    t.h.resize((size_t)kVerts * kVerts);
    for (int j = 0; j < kVerts; j++)
        for (int i = 0; i < kVerts; i++) t.at(i, j) = RawHeight(i * kSpacing, j * kSpacing);
    Erode(t, 6);
    // The map's border is open sea.
    for (int j = 0; j < kVerts; j++)
        for (int i = 0; i < kVerts; i++) {
            const int edge = std::min(std::min(i, j), std::min(kQuads - i, kQuads - j));
            if (edge < 8) t.at(i, j) = std::min(t.at(i, j), -20.0f - 4.0f * (8 - edge));
        }

    // The town at the head of the harbour bay, 600 m in from the shore.
    const Point shore = ShorePoint(kHarbourAngle);
    t.town = {Toward(shore, kCentre, 600.0f), 6.0f, 650.0f, 1200.0f};
    // The rescue base's helipad beside the town, along the shore.
    const Point side = {-std::sin(kHarbourAngle), std::cos(kHarbourAngle)};
    t.helipad = {Point{t.town.at.x + side.x * 420.0f, t.town.at.z + side.z * 420.0f}, 6.0f, 120.0f, 300.0f};
    // The farm on the coastal plain north of the town, below the hills.
    const Point farm = Toward(ShorePoint(kFarmAngle), kCentre, 1500.0f);
    t.farm = {farm, std::min(60.0f, std::max(16.0f, RawHeight(farm.x, farm.z))), 450.0f, 900.0f};
    // The lighthouse on the southern point.
    const Point point = ShorePoint(kLighthouseAngle);
    t.lighthouse = {Toward(point, kCentre, 120.0f), 14.0f, 90.0f, 260.0f};

    // The road keeps to the coastal plain, a little inland of the shore:
    // lighthouse, town, farm.
    t.road.push_back(t.lighthouse.at);
    for (float a = kLighthouseAngle - 0.12f; a > kHarbourAngle + 0.1f; a -= 0.1f)
        t.road.push_back(Toward(ShorePoint(a), kCentre, 450.0f));
    t.road.push_back(t.town.at);
    for (float a = kHarbourAngle - 0.18f; a > kFarmAngle + 0.06f; a -= 0.1f)
        t.road.push_back(Toward(ShorePoint(a), kCentre, 900.0f));
    t.road.push_back(farm);

    Flatten(t, t.town, true);
    RaiseHarbourFront(t);
    Flatten(t, t.helipad, false);
    Flatten(t, t.farm, false);
    Flatten(t, t.lighthouse, false);
    CarveLake(t);
    return t;
}

// ---- The mesh -------------------------------------------------------------------------

void Normal(const Terrain& t, int i, int j, float out[3]) {
    const float hl = t.at(std::max(i - 1, 0), j), hr = t.at(std::min(i + 1, kQuads), j);
    const float hd = t.at(i, std::max(j - 1, 0)), hu = t.at(i, std::min(j + 1, kQuads));
    float n[3] = {(hl - hr) / (2 * kSpacing), 1.0f, (hd - hu) / (2 * kSpacing)};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int a = 0; a < 3; a++) out[a] = n[a] / len;
}

// Catmull-Rom through the road's points, sampled about every step metres.
std::vector<Point> SampleRoad(const std::vector<Point>& p, float step) {
    std::vector<Point> out;
    for (size_t k = 0; k + 1 < p.size(); k++) {
        const Point p0 = p[k ? k - 1 : 0], p1 = p[k], p2 = p[k + 1], p3 = p[std::min(k + 2, p.size() - 1)];
        const int n = std::max(1, (int)(Distance(p1, p2) / step));
        for (int s = 0; s < n; s++) {
            const float u = (float)s / n, u2 = u * u, u3 = u2 * u;
            auto f = [&](float a, float b, float c, float d) {
                return 0.5f * (2 * b + (-a + c) * u + (2 * a - 5 * b + 4 * c - d) * u2 + (-a + 3 * b - 3 * c + d) * u3);
            };
            out.push_back(Point{f(p0.x, p1.x, p2.x, p3.x), f(p0.z, p1.z, p2.z, p3.z)});
        }
    }
    out.push_back(p.back());
    return out;
}

struct MeshBuilder {
    std::vector<VEK_ModelVertex> vertices;
    std::vector<VEK_ModelTriangle> triangles;
    std::vector<uint32_t> groups[3];

    uint32_t Vertex(float x, float y, float z) {
        VEK_ModelVertex v{};
        v.position[0] = x;
        v.position[1] = y;
        v.position[2] = z;
        v.boneIndex = -1;
        v.extraBones[0] = v.extraBones[1] = v.extraBones[2] = -1;
        vertices.push_back(v);
        return (uint32_t)vertices.size() - 1;
    }
    // Corners counter-clockwise seen from above.
    void Triangle(int group, const uint32_t idx[3], const float normals[3][3], const float st[3][2]) {
        VEK_ModelTriangle t{};
        for (int c = 0; c < 3; c++) {
            t.vertexIndices[c] = idx[c];
            std::memcpy(t.normals[c], normals[c], sizeof(t.normals[c]));
            t.s[c] = st[c][0];
            t.t[c] = st[c][1];
        }
        t.smoothingGroup = 1;
        t.groupIndex = (uint8_t)group;
        t.neighbours[0] = t.neighbours[1] = t.neighbours[2] = -1;
        groups[group].push_back((uint32_t)triangles.size());
        triangles.push_back(t);
    }
};

void AddGround(MeshBuilder& mb, const Terrain& t) {
    std::vector<float> normals((size_t)kVerts * kVerts * 3);
    for (int j = 0; j < kVerts; j++)
        for (int i = 0; i < kVerts; i++) {
            mb.Vertex(i * kSpacing, t.at(i, j), j * kSpacing);
            Normal(t, i, j, &normals[((size_t)j * kVerts + i) * 3]);
        }
    for (int j = 0; j < kQuads; j++)
        for (int i = 0; i < kQuads; i++) {
            const uint32_t a = (uint32_t)(j * kVerts + i), b = a + 1, c = a + kVerts, d = c + 1;
            // Split along the diagonal a-d, as the height grid splits its squares.
            const uint32_t tris[2][3] = {{a, c, d}, {a, d, b}};
            for (const auto& tri : tris) {
                float n[3][3], st[3][2];
                for (int k = 0; k < 3; k++) {
                    std::memcpy(n[k], &normals[(size_t)tri[k] * 3], sizeof(n[k]));
                    const VEK_ModelVertex& v = mb.vertices[tri[k]];
                    st[k][0] = v.position[0] / kExtent;
                    st[k][1] = v.position[2] / kExtent;
                }
                mb.Triangle(0, tri, n, st);
            }
        }
}

void AddRoad(MeshBuilder& mb, const Terrain& t) {
    const std::vector<Point> path = SampleRoad(t.road, 20.0f);
    const float half = 4.0f;
    float distance = 0.0f;
    uint32_t prevL = 0, prevR = 0;
    for (size_t k = 0; k < path.size(); k++) {
        const Point p = path[k];
        const Point q = path[std::min(k + 1, path.size() - 1)], o = path[k ? k - 1 : 0];
        float dx = q.x - o.x, dz = q.z - o.z;
        const float len = std::max(1e-3f, std::hypot(dx, dz));
        dx /= len;
        dz /= len;
        if (k) distance += Distance(p, path[k - 1]);
        // Each edge sits just above the ground under it.
        const Point l = {p.x - dz * half, p.z + dx * half}, r = {p.x + dz * half, p.z - dx * half};
        const uint32_t L = mb.Vertex(l.x, t.MeshHeight(l.x, l.z) + 0.35f, l.z);
        const uint32_t R = mb.Vertex(r.x, t.MeshHeight(r.x, r.z) + 0.35f, r.z);
        if (k) {
            const float up[3][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
            const float t0 = (distance - Distance(p, path[k - 1])) / 16.0f, t1 = distance / 16.0f;
            const uint32_t a[3] = {prevL, L, R}, b[3] = {prevL, R, prevR};
            const float sa[3][2] = {{0, t0}, {0, t1}, {1, t1}}, sb[3][2] = {{0, t0}, {1, t1}, {1, t0}};
            // Wind each triangle counter-clockwise seen from above.
            auto ccw = [&](const uint32_t* idx) {
                const float* p0 = mb.vertices[idx[0]].position;
                const float* p1 = mb.vertices[idx[1]].position;
                const float* p2 = mb.vertices[idx[2]].position;
                return (p1[2] - p0[2]) * (p2[0] - p0[0]) - (p1[0] - p0[0]) * (p2[2] - p0[2]) > 0;
            };
            for (int tri = 0; tri < 2; tri++) {
                const uint32_t* idx = tri ? b : a;
                const float(*st)[2] = tri ? sb : sa;
                if (ccw(idx)) {
                    mb.Triangle(1, idx, up, st);
                } else {
                    const uint32_t rev[3] = {idx[0], idx[2], idx[1]};
                    const float srev[3][2] = {{st[0][0], st[0][1]}, {st[2][0], st[2][1]}, {st[1][0], st[1][1]}};
                    mb.Triangle(1, rev, up, srev);
                }
            }
        }
        prevL = L;
        prevR = R;
    }
}

void AddHelipad(MeshBuilder& mb, const Terrain& t) {
    // A 30 m square pad as a 4 x 4 grid, flat on the flattened base.
    const int n = 4;
    const float size = 30.0f, y = t.helipad.height + 0.2f;
    const float x0 = t.helipad.at.x - size / 2, z0 = t.helipad.at.z - size / 2;
    std::vector<uint32_t> idx;
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++) idx.push_back(mb.Vertex(x0 + size * i / n, y, z0 + size * j / n));
    const float up[3][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            const uint32_t a = idx[j * (n + 1) + i], b = idx[j * (n + 1) + i + 1];
            const uint32_t c = idx[(j + 1) * (n + 1) + i], d = idx[(j + 1) * (n + 1) + i + 1];
            const float u0 = (float)i / n, u1 = (float)(i + 1) / n, v0 = (float)j / n, v1 = (float)(j + 1) / n;
            const uint32_t t0[3] = {a, c, d}, t1[3] = {a, d, b};
            const float s0[3][2] = {{u0, v0}, {u0, v1}, {u1, v1}}, s1[3][2] = {{u0, v0}, {u1, v1}, {u1, v0}};
            mb.Triangle(2, t0, up, s0);
            mb.Triangle(2, t1, up, s1);
        }
    // A bevelled rim down into the ground, 1.5 m wide (about 11 degrees), so
    // that a walker steps onto the pad instead of stopping at its edge.
    const float rim = 1.5f, low = t.helipad.height - 0.1f;
    const float cx = t.helipad.at.x, cz = t.helipad.at.z, half = size / 2;
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; k++) {
        const float* p = corner[k];
        const float* q = corner[(k + 1) % 4];
        const uint32_t a = mb.Vertex(cx + p[0] * half, y, cz + p[1] * half);
        const uint32_t b = mb.Vertex(cx + q[0] * half, y, cz + q[1] * half);
        const uint32_t c = mb.Vertex(cx + q[0] * (half + rim), low, cz + q[1] * (half + rim));
        const uint32_t d = mb.Vertex(cx + p[0] * (half + rim), low, cz + p[1] * (half + rim));
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 0.05f}, {0, 0.05f}};
        // Wound as the pad's own triangles, facing up.
        const uint32_t t0[3] = {a, b, c}, t1[3] = {a, c, d};
        const float s0[3][2] = {{uv[0][0], uv[0][1]}, {uv[1][0], uv[1][1]}, {uv[2][0], uv[2][1]}};
        const float s1[3][2] = {{uv[0][0], uv[0][1]}, {uv[2][0], uv[2][1]}, {uv[3][0], uv[3][1]}};
        mb.Triangle(2, t0, up, s0);
        mb.Triangle(2, t1, up, s1);
    }
}

// ---- Surface textures --------------------------------------------------------------------

typedef std::vector<uint8_t> Rgba;

void Put(Rgba& img, int size, int x, int y, float r, float g, float b) {
    uint8_t* p = &img[((size_t)y * size + x) * 4];
    p[0] = (uint8_t)std::min(255.0f, std::max(0.0f, r));
    p[1] = (uint8_t)std::min(255.0f, std::max(0.0f, g));
    p[2] = (uint8_t)std::min(255.0f, std::max(0.0f, b));
    p[3] = 255;
}

// Tileable noise: the lattice wraps every `period` cells.
float TileNoise(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = (int)fx, iy = (int)fy;
    const float u = Fade(x - fx), v = Fade(y - fy);
    auto L = [&](int a, int b) { return Lattice(((a % period) + period) % period, ((b % period) + period) % period, seed); };
    const float a = L(ix, iy), b = L(ix + 1, iy), c = L(ix, iy + 1), d = L(ix + 1, iy + 1);
    return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

float TileFbm(float x, float y, int period, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < 4; o++) {
        sum += amp * TileNoise(x, y, period, seed + o);
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        period *= 2;
    }
    return sum / norm;
}

// Asphalt across s (0 one edge, 1 the other) and along t (16 m a repeat):
// worn grey grain, pale edge lines and a dashed centre line.
Rgba RoadTexture(int size) {
    Rgba img((size_t)size * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float grain = TileFbm(u * 32, v * 32, 32, 41) * 18 + TileFbm(u * 4, v * 4, 4, 43) * 10;
            float r = 74 + grain, g = 76 + grain, b = 80 + grain;
            const bool edge = (u > 0.06f && u < 0.09f) || (u > 0.91f && u < 0.94f);
            const bool centre = std::fabs(u - 0.5f) < 0.015f && v > 0.25f && v < 0.75f;
            if (edge || centre) {
                const float wear = 0.75f + 0.25f * TileNoise(u * 64, v * 64, 64, 47);
                r = r + (228 - r) * wear;
                g = g + (224 - g) * wear;
                b = b + (208 - b) * wear;
            }
            // Gravel shoulders at the very edges.
            if (u < 0.04f || u > 0.96f) {
                r += 22;
                g += 16;
                b += 4;
            }
            Put(img, size, x, y, r, g, b);
        }
    return img;
}

// Concrete with a yellow ring and a white H, as a rescue pad is marked.
Rgba HelipadTexture(int size) {
    Rgba img((size_t)size * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (x + 0.5f) / size - 0.5f, v = (y + 0.5f) / size - 0.5f;
            const float grain = TileFbm((u + 0.5f) * 16, (v + 0.5f) * 16, 16, 51) * 14;
            float r = 150 + grain, g = 150 + grain, b = 146 + grain;
            // Expansion joints every quarter.
            const float jx = std::fabs(std::fmod(u + 0.5f, 0.25f)), jy = std::fabs(std::fmod(v + 0.5f, 0.25f));
            if (jx < 0.004f || jy < 0.004f) r = g = b = 110;
            const float d = std::hypot(u, v);
            if (d > 0.36f && d < 0.41f) {
                r = 226;
                g = 184;
                b = 40;
            }
            const bool bar = std::fabs(v) < 0.035f && std::fabs(u) < 0.12f;
            const bool legs = std::fabs(std::fabs(u) - 0.12f) < 0.035f && std::fabs(v) < 0.19f;
            if (bar || legs) r = g = b = 236;
            if (std::max(std::fabs(u), std::fabs(v)) > 0.475f) {
                r = 232;
                g = 232;
                b = 232;
            }
            Put(img, size, x, y, r, g, b);
        }
    return img;
}

// Grey detail noise that the second texture unit multiplies in.
Rgba DetailTexture(int size, uint32_t seed) {
    Rgba img((size_t)size * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float n = TileFbm((x + 0.5f) / size * 8, (y + 0.5f) / size * 8, 8, seed);
            const float c = 128 + 60 * n;
            Put(img, size, x, y, c, c, c);
        }
    return img;
}

void SetMaterial(VEK_Ms3d_model* m, int i, const char* name, float r, float g, float b, const char* colour,
                 const char* detail) {
    VEK_SetMaterialName(m, i, name);
    VEK_ModelMaterial& mat = m->materials[i];
    const float diffuse[3] = {r, g, b};
    for (int k = 0; k < 3; k++) {
        mat.ambient[k] = diffuse[k] * 0.45f;
        mat.diffuse[k] = diffuse[k];
        mat.specular[k] = 0.05f;
        mat.emissive[k] = 0.0f;
    }
    mat.shininess = 4.0f;
    if (colour) VEK_SetMaterialTextureName(m, i, 0, colour);
    if (detail) VEK_SetMaterialTextureName(m, i, 1, detail);
}

bool WriteTerrain(contentgen::Output& out) {
    const Terrain t = BuildHeights();
    MeshBuilder mb;
    AddGround(mb, t);
    AddRoad(mb, t);
    AddHelipad(mb, t);

    VEK_Ms3d_model m;
    VEK_AllocateModel(&m, (uint32_t)mb.vertices.size(), (uint32_t)mb.triangles.size(), 3, 3, 0);
    std::memcpy(m.vertices, mb.vertices.data(), sizeof(VEK_ModelVertex) * mb.vertices.size());
    std::memcpy(m.triangles, mb.triangles.data(), sizeof(VEK_ModelTriangle) * mb.triangles.size());
    SetMaterial(&m, 0, "teren", 0.85f, 0.85f, 0.85f, nullptr, nullptr);
    SetMaterial(&m, 1, "road", 0.8f, 0.8f, 0.8f, "road.png", "road_detail.png");
    SetMaterial(&m, 2, "helipad", 0.9f, 0.9f, 0.9f, "helipad.png", "helipad_detail.png");
    const char* names[3] = {"ground", "road", "helipad"};
    for (int g = 0; g < 3; g++)
        VEK_SetGroupTriangles(&m, g, names[g], mb.groups[g].data(), (uint32_t)mb.groups[g].size(), g);
    VEK_SetGroupComment(&m, 0, "#terrain");
    VEK_SetModelComment(&m, "island terrain");
    VEK_FinishModel(&m);

    if (!out.MakeDir("models/map")) return false;
    if (!VEK_SaveModelBinary(&m, out.Path("models/map/orvik2_teren.g3d").c_str())) {
        std::fprintf(stderr, "terrain: cannot write the terrain model\n");
        return false;
    }
    bool ok = contentgen::WritePng(out, "models/map/road.png", RoadTexture(256).data(), 256, 256, false);
    ok = contentgen::WritePng(out, "models/map/road_detail.png", DetailTexture(256, 61).data(), 256, 256, false) && ok;
    ok = contentgen::WritePng(out, "models/map/helipad.png", HelipadTexture(512).data(), 512, 512, false) && ok;
    ok = contentgen::WritePng(out, "models/map/helipad_detail.png", DetailTexture(256, 67).data(), 256, 256, false) &&
         ok;
    return ok;
}

}  // namespace

static contentgen::Step sTerrain("terrain", 40, WriteTerrain);

namespace contentgen {
IslandLayout BuildIslandLayout() {
    const Terrain t = BuildHeights();
    IslandLayout l;
    const Site* sites[4] = {&t.town, &t.helipad, &t.farm, &t.lighthouse};
    float* outs[4] = {l.town, l.helipad, l.farm, l.lighthouse};
    for (int i = 0; i < 4; i++) {
        outs[i][0] = sites[i]->at.x;
        outs[i][1] = sites[i]->height;
        outs[i][2] = sites[i]->at.z;
    }
    l.harbour[0] = t.harbour.x, l.harbour[1] = t.harbour.z, l.harbour[2] = t.harbourOut.x, l.harbour[3] = t.harbourOut.z;
    // The pad's helicopter faces the harbour bay's shore.
    const Point shore = ShorePoint(kHarbourAngle);
    l.helipadHeading = std::atan2(shore.x - t.helipad.at.x, shore.z - t.helipad.at.z) * 57.29578f;
    l.heights = t.h;
    l.verts = kVerts;
    l.spacing = kSpacing;
    return l;
}
}  // namespace contentgen
