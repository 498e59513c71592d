// The program actors: the people on the person skeleton told apart by their
// clothes, a van and a tractor with blinking lamps, the clips by number, the
// global programs (strollers by the helipad, a fisherman at the harbour, the
// tractor's farm loop), the first mission's people to rescue and an exit
// program.
#include "contentgen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gen_actors.h"
#include "gen_person.h"
#include "image_writers.h"
#include "island_layout.h"
#include "mesh_builder.h"

namespace {

struct Person {
    int slot;
    const char* name;
    float jacket[3], trousers[3];
    bool carrier;
};

const Person kPeople[] = {
    {0, "lifeguard", {0.85f, 0.15f, 0.12f}, {0.9f, 0.8f, 0.3f}, false},
    {1, "fireman", {0.2f, 0.2f, 0.22f}, {0.2f, 0.2f, 0.22f}, false},
    {2, "policeman", {0.12f, 0.18f, 0.4f}, {0.1f, 0.12f, 0.25f}, false},
    {3, "doctor", {0.92f, 0.92f, 0.9f}, {0.85f, 0.87f, 0.88f}, false},
    {4, "woman1", {0.7f, 0.25f, 0.45f}, {0.25f, 0.28f, 0.45f}, false},
    {5, "woman2", {0.3f, 0.55f, 0.5f}, {0.35f, 0.3f, 0.25f}, false},
    {6, "woman3", {0.85f, 0.7f, 0.3f}, {0.2f, 0.2f, 0.3f}, false},
    {7, "man1", {0.35f, 0.4f, 0.3f}, {0.3f, 0.25f, 0.2f}, false},
    {8, "man2", {0.55f, 0.3f, 0.2f}, {0.2f, 0.25f, 0.4f}, false},
    {9, "man3", {0.5f, 0.5f, 0.55f}, {0.15f, 0.15f, 0.18f}, false},
    {10, "mechanic", {0.2f, 0.3f, 0.55f}, {0.2f, 0.3f, 0.55f}, false},
    {11, "lifeguard2", {0.9f, 0.75f, 0.1f}, {0.85f, 0.15f, 0.12f}, false},
    {12, "fireman2", {0.8f, 0.2f, 0.1f}, {0.2f, 0.2f, 0.22f}, false},
    {13, "policeman2", {0.8f, 0.85f, 0.2f}, {0.1f, 0.12f, 0.25f}, false},
    {18, "premier", {0.12f, 0.12f, 0.14f}, {0.12f, 0.12f, 0.14f}, false},
    {20, "transport", {0.9f, 0.9f, 0.9f}, {0.2f, 0.5f, 0.3f}, false},
    {21, "transport_e", {0.9f, 0.9f, 0.9f}, {0.2f, 0.5f, 0.3f}, true},
};

struct Vehicle {
    int slot;
    const char* name;
    float length, width, height;
    float colour[3];
    bool cabFront;  // a van's cab over the front wheels, a tractor's behind its bonnet
};

const Vehicle kVehicles[] = {
    {23, "van", 4.8f, 1.9f, 2.0f, {0.85f, 0.85f, 0.82f}, true},
    {24, "tractor", 3.6f, 1.8f, 2.4f, {0.2f, 0.5f, 0.2f}, false},
};

// Clips: the walk for every walking or carrying clip, lying for the person
// set on a stretcher (8), the idle for the rest.
bool IsWalkClip(int n) { return n == 2 || n == 3 || (n >= 16 && n <= 21) || n == 27 || n == 29; }
const char* ClipFile(int n)
{
    return IsWalkClip(n) ? "models/person.ms3d" : n == 8 ? "models/person_down.ms3d" : "models/person_idle.ms3d";
}

// A body box and a cab box; head lamps at the front corners, a beacon on the
// roof and brake lamps at the back.
bool WriteVehicle(contentgen::Output& out, const Vehicle& v)
{
    const float L = v.length, W = v.width * 0.5f, H = v.height;
    const std::string texture = std::string(v.name) + ".png";
    contentgen::Mesh m;
    const int g = m.Group("body", m.AddMaterial({"paint", {0.9f, 0.9f, 0.9f}, texture, "", 1.0f}));
    m.Box(g, -W, 0.3f, -L * 0.5f, W, H * 0.55f, L * 0.5f, 0, 0.45f, 1, 1);         // the body
    const float cab0 = v.cabFront ? -L * 0.05f : -L * 0.5f, cab1 = v.cabFront ? L * 0.5f : L * 0.05f;
    m.Box(g, -W * 0.9f, H * 0.55f, cab0, W * 0.9f, H, cab1, 0, 0, 1, 0.45f);  // the cab, windows above
    // The lamps the program runner collects: white head lamps (group 5),
    // which also light the road, the yellow beacon (group 3) and the brake
    // lamps (group 4, full power only while the vehicle brakes).
    m.joints.push_back({"lamp_l", "#walker_flare_group5_num0", {W * 0.7f, 0.8f, L * 0.5f}, {}, {}});
    m.joints.push_back({"lamp_r", "#walker_flare_group5_num1", {-W * 0.7f, 0.8f, L * 0.5f}, {}, {}});
    m.joints.push_back({"beacon", "#walker_flare_group3_num0", {0, H + 0.1f, -L * 0.2f}, {}, {}});
    m.joints.push_back({"tail_l", "#walker_flare_group4_num0", {W * 0.7f, 0.8f, -L * 0.5f}, {}, {}});
    m.joints.push_back({"tail_r", "#walker_flare_group4_num1", {-W * 0.7f, 0.8f, -L * 0.5f}, {}, {}});
    // The same lamps as any model's flare joints, for the collectors of
    // placed models: head lamps (group 5), the blinking red beacon (group 0)
    // and the brake lamps (group 4).
    m.joints.push_back({"head_l", "#flare_group5_num0", {W * 0.7f, 0.8f, L * 0.5f + 0.02f}, {}, {}});
    m.joints.push_back({"head_r", "#flare_group5_num1", {-W * 0.7f, 0.8f, L * 0.5f + 0.02f}, {}, {}});
    m.joints.push_back({"roof", "#flare_group0_num0", {0, H + 0.12f, -L * 0.2f}, {}, {}});
    m.joints.push_back({"brake_l", "#flare_group4_num0", {W * 0.7f, 0.8f, -L * 0.5f - 0.02f}, {}, {}});
    m.joints.push_back({"brake_r", "#flare_group4_num1", {-W * 0.7f, 0.8f, -L * 0.5f - 0.02f}, {}, {}});
    // Paint with a darker lower band and grey windows on the cab's top half.
    const int n = 64;
    std::vector<uint8_t> px((size_t)n * n * 4, 255);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            const float t = (float)y / n;
            float s = t > 0.75f ? 0.55f : 1.0f;
            const bool window = t < 0.22f && (x / 8) % 3 != 0;
            for (int k = 0; k < 3; k++) {
                const float c = window ? 0.25f + 0.1f * k : v.colour[k] * s * (0.95f + 0.05f * ((x ^ y) & 1));
                px[((size_t)y * n + x) * 4 + k] = (uint8_t)(std::fmin(1.0f, c) * 255.0f);
            }
        }
    bool ok = contentgen::WritePng(out, "models/people/" + texture, px.data(), n, n, false);
    ok &= m.Save(out.Path("models/people/" + std::string(v.name) + ".ms3d"));
    return ok;
}

std::string Fmt(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char line[160];
    snprintf(line, sizeof line, format, a, b, c, d);
    return line;
}

// The island's height under (x, z), between the grid's vertices.
float Ground(const contentgen::IslandLayout& isl, float x, float z)
{
    const float gx = x / isl.spacing, gz = z / isl.spacing;
    const int i = std::min(isl.verts - 2, std::max(0, (int)gx)), j = std::min(isl.verts - 2, std::max(0, (int)gz));
    const float fx = std::min(1.0f, std::max(0.0f, gx - i)), fz = std::min(1.0f, std::max(0.0f, gz - j));
    auto h = [&](int a, int b) { return isl.heights[(size_t)b * isl.verts + a]; };
    const float top = h(i, j) + (h(i + 1, j) - h(i, j)) * fx;
    const float bottom = h(i, j + 1) + (h(i + 1, j + 1) - h(i, j + 1)) * fx;
    return std::max(0.0f, top + (bottom - top) * fz);
}

struct PathPoint {
    float x, z, radius;
    int idle, reverse;
    bool run;
    std::vector<std::vector<int>> entries;  // loop, animation, min, max
};

// A program file: a ring (next/prev wrap) or a chain.
std::string Program(int model, bool raycast, float y, const std::vector<PathPoint>& points, bool ring = true)
{
    std::string s = Fmt("#actor_index %.0f\n", model);
    s += Fmt("#actor_y %.2f\n", y);
    s += Fmt("#actor_loop %.0f\n", ring ? 1 : 0);
    s += Fmt("#actor_raycast %.0f\n", raycast ? 1 : 0);
    s += Fmt("#point_max %.0f\n", (double)points.size());
    const int n = (int)points.size();
    for (int k = 0; k < n; k++) {
        const PathPoint& p = points[k];
        s += Fmt("#posit %.0f %.2f %.2f %.2f\n", k, p.x, y, p.z);
        s += Fmt("#rad %.0f %.2f\n", k, p.radius);
        s += Fmt("#idle %.0f %.0f\n", k, p.idle);
        s += Fmt("#reverse %.0f %.0f\n", k, p.reverse);
        s += Fmt("#run %.0f %.0f\n", k, p.run ? 1 : 0);
        s += Fmt("#repeat %.0f 1\n", k);
        s += Fmt("#next %.0f %.0f\n", k, k + 1 < n ? k + 1 : ring ? 0 : k);
        s += Fmt("#prev %.0f %.0f\n", k, k > 0 ? k - 1 : ring ? n - 1 : 0);
        s += Fmt("#point_anim_max %.0f %.0f\n", k, (double)p.entries.size());
        for (size_t e = 0; e < p.entries.size(); e++) {
            const std::vector<int>& en = p.entries[e];
            s += Fmt("#point_anim_data_loop %.0f %.0f %.0f\n", k, (double)e, en[0]);
            s += Fmt("#point_anim_data_index %.0f %.0f %.0f\n", k, (double)e, en[1]);
            s += Fmt("#point_anim_data_delay_min %.0f %.0f %.0f\n", k, (double)e, en[2]);
            s += Fmt("#point_anim_data_delay_max %.0f %.0f %.0f\n", k, (double)e, en[3]);
        }
    }
    return s;
}

bool WriteActors(contentgen::Output& out)
{
    const contentgen::IslandLayout isl = contentgen::BuildIslandLayout();
    // Placed a metre above the ground at their first point: the ground ray
    // from half a metre above them then finds the ground below.
    auto start = [&isl](const std::vector<PathPoint>& p) { return Ground(isl, p[0].x, p[0].z) + 1.0f; };
    bool ok = true;
    for (const Person& p : kPeople)
        ok = contentgen::WritePersonVariant(out, p.name, p.jacket, p.trousers, p.carrier) && ok;
    for (const Vehicle& v : kVehicles)
        ok = WriteVehicle(out, v) && ok;

    const float hx = isl.helipad[0], hz = isl.helipad[2];
    const std::vector<std::vector<int>> chat = {{1, 0, 2000, 6000}, {0, 14, 0, 0}, {1, 12, 2000, 6000}};
    // Two strollers on a loop beside the helipad, one of them walking it the other way.
    const std::vector<PathPoint> stroll = {{hx + 20, hz - 12, 1.5f, 30, 10, false, chat},
                                           {hx + 34, hz - 12, 1.5f, 10, 10, false, {}},
                                           {hx + 34, hz + 12, 1.5f, 30, 10, false, chat},
                                           {hx + 20, hz + 12, 1.5f, 10, 10, false, {}}};
    ok = out.WriteText("data/program/program0.txt", Program(4, true, start(stroll), stroll)) && ok;
    std::vector<PathPoint> back(stroll.rbegin(), stroll.rend());
    ok = out.WriteText("data/program/program1.txt", Program(8, true, start(back), back)) && ok;
    // The fisherman at the harbour's edge works on and on.
    const float fx = isl.harbour[0] - isl.harbour[2] * 3, fz = isl.harbour[1] - isl.harbour[3] * 3;
    const std::vector<PathPoint> fishing = {{fx, fz, 0, 100, 0, false, {{1, 7, 4000, 9000}}}};
    ok = out.WriteText("data/program/program2.txt", Program(10, true, start(fishing), fishing)) && ok;
    // The tractor's loop round the farm, stopping at the barn.
    const float gx = isl.farm[0], gz = isl.farm[2];
    const std::vector<PathPoint> farm = {{gx - 30, gz - 30, 1, 60, 0, false, {{1, 0, 3000, 6000}}},
                                         {gx + 30, gz - 30, 1, 0, 0, false, {}},
                                         {gx + 30, gz + 30, 1, 0, 0, false, {}},
                                         {gx - 30, gz + 30, 1, 0, 0, false, {}}};
    ok = out.WriteText("data/program/program3.txt", Program(24, true, start(farm), farm)) && ok;
    // The van drives a loop through the town.
    const float tx = isl.town[0], tz = isl.town[2];
    const std::vector<PathPoint> town = {{tx - 40, tz - 40, 2, 0, 0, false, {}},
                                         {tx + 40, tz - 40, 2, 0, 0, false, {}},
                                         {tx + 40, tz + 40, 2, 0, 0, false, {}},
                                         {tx - 40, tz + 40, 2, 0, 0, false, {}}};
    ok = out.WriteText("data/program/program4.txt", Program(23, true, start(town), town)) && ok;
    // The first mission's people to rescue wave for help by the helipad's
    // far side; the exit program walks a rescued person off the pad.
    const std::vector<std::vector<int>> wave = {{1, 1, 0, 0}};
    for (int i = 0; i < 2; i++) {
        const std::vector<PathPoint> waiting = {{hx - 30 - 3.0f * i, hz + 25, 0, 100, 0, false, wave}};
        for (int level : contentgen::MissionLevels())
            ok = out.WriteText("data/level" + std::to_string(level) + "/mission1/program/program" + std::to_string(i) +
                                   ".txt",
                               Program(5 + 2 * i, true, start(waiting), waiting)) && ok;
    }
    const std::vector<PathPoint> exit = {{hx, hz, 1, 0, 0, false, {}}, {hx + 25, hz, 1, 0, 0, false, {}}};
    ok = out.WriteText("data/program/exit0.txt", Program(7, true, start(exit), exit, false)) && ok;
    return ok;
}

}  // namespace

namespace contentgen {

std::string ActorListLines()
{
    std::string s;
    for (const Person& p : kPeople)
        s += "#s_actor " + std::to_string(p.slot) + " models/people/" + p.name + ".ms3d\n";
    for (const Vehicle& v : kVehicles)
        s += "#s_actor " + std::to_string(v.slot) + " models/people/" + v.name + ".ms3d\n";
    for (int n = 0; n < 30; n++)
        s += "#s_animation " + std::to_string(n) + " " + ClipFile(n) + "\n";
    s += "#s_program 0 data/program/exit0.txt\n";
    return s;
}

}  // namespace contentgen

static contentgen::Step sActors("actors", 44, WriteActors);  // after the person, before the level's lists
