// The nine missions at the island's places, for each level of the content
// (1, and the add-on aircraft's level 6): their mission files, their texts
// per language with the spoken part texts, the tutorial texts, and the world
// events of the level and of each mission.
//
// Text numbers of every mission: 1 the monitor text, 2 the failure text, 3 the
// mission-end text (spoken by voice 2), the part texts from 4 on (each spoken
// by the voice of its number), so that no two spoken texts share a file.
#include "contentgen.h"
#include "sound_synth.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using contentgen::Output;

struct Text {
    int number;
    const char* en;
    const char* de;
    bool spoken;
    // The input actions whose current keys fill the text's "%s" marks, in order.
    std::vector<int> keys = {};
};

// Input actions the texts name keys of.
enum { KEY_COLLECTIVE = 0, KEY_HOVER = 2, KEY_ENGINE = 9, KEY_USE = 11, KEY_ROPE = 12, KEY_WALK = 23 };

struct Mission {
    std::string file;         // mission.txt
    std::vector<Text> texts;  // numbered from 1
    std::vector<std::string> events;
    std::vector<std::string> programs;  // the mission's actor programs, slot 0 on
};

// A placement of data/bdgs.ini.
struct Placed {
    int index;
    uint32_t model;
    float x, y, z;
};

std::vector<Placed> ReadPlacements(const Output& out)
{
    std::vector<Placed> list;
    FILE* f = fopen(out.Path("data/bdgs.ini").c_str(), "rb");
    if (!f)
        return list;
    uint32_t count = 0;
    if (fread(&count, 4, 1, f) == 1) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t model = 0;
            float m[16];
            if (fread(&model, 4, 1, f) != 1 || fread(m, 64, 1, f) != 1)
                break;
            list.push_back({(int)i, model, m[12], m[13], m[14]});
        }
    }
    fclose(f);
    return list;
}

const Placed* FindPlaced(const std::vector<Placed>& list, uint32_t model)
{
    for (const Placed& p : list)
        if (p.model == model)
            return &p;
    return nullptr;
}

std::string Format(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// Building models of the generated lists.
enum {
    MODEL_BARN = 4, MODEL_CHURCH = 5, MODEL_LIGHTHOUSE = 6, MODEL_FENCE = 9, MODEL_WINDMILL = 12,
    MODEL_BOAT_RED = 24, MODEL_BOAT_BLUE = 25, MODEL_SHED = 16, MODEL_PLANKS = 182,
    MODEL_CRATE_BIG = 178, MODEL_FUEL_DRUM = 176, MODEL_WATER_TANK = 186, MODEL_SKERRY = 35,
};

struct Places {
    float helipad[3], town[3], farm[3], lighthouse[3];
    float shore[2], seaward[2];
    float church[3], barn[3];
    int boat = 0, fence = 0, shed = 0;
    float fence_xz[2], shed_xz[2];
    float quay[3];
    float skerry[3];  // the top of the skerry's rock
    contentgen::IslandLayout isl;
    // The ground under (x, z) as drawn.
    float Ground(float x, float z) const { return contentgen::MeshHeight(isl, x, z); }
    // The nearest point to (x, z), 60 to 400 out, where the water is deeper
    // than a boat's keel; (x, z) kept when there is none.
    void OffShore(float x, float z, float* outX, float* outZ) const
    {
        for (float d = 60.0f; d <= 400.0f; d += 20.0f)
            for (int a = 0; a < 24; ++a) {
                const float t = (float)a * 0.2617994f;
                const float sx = x + d * std::sin(t), sz = z + d * std::cos(t);
                if (Ground(sx, sz) < -1.5f) {
                    *outX = sx;
                    *outZ = sz;
                    return;
                }
            }
    }
    // A point d out to sea from the harbour's shore, sideways s along it.
    void Sea(float d, float s, float* x, float* z) const
    {
        *x = shore[0] + seaward[0] * d - seaward[1] * s;
        *z = shore[1] + seaward[1] * d + seaward[0] * s;
    }
};

bool FindPlaces(const Output& out, Places* p)
{
    p->isl = contentgen::BuildIslandLayout();
    const contentgen::IslandLayout& isl = p->isl;
    memcpy(p->helipad, isl.helipad, sizeof p->helipad);
    memcpy(p->town, isl.town, sizeof p->town);
    memcpy(p->farm, isl.farm, sizeof p->farm);
    memcpy(p->lighthouse, isl.lighthouse, sizeof p->lighthouse);
    p->shore[0] = isl.harbour[0], p->shore[1] = isl.harbour[1];
    p->seaward[0] = isl.harbour[2], p->seaward[1] = isl.harbour[3];
    const std::vector<Placed> placed = ReadPlacements(out);
    const Placed* church = FindPlaced(placed, MODEL_CHURCH);
    const Placed* barn = FindPlaced(placed, MODEL_BARN);
    const Placed* boat = FindPlaced(placed, MODEL_BOAT_RED);
    const Placed* fence = FindPlaced(placed, MODEL_FENCE);
    const Placed* shed = FindPlaced(placed, MODEL_SHED);
    const Placed* skerry = FindPlaced(placed, MODEL_SKERRY);
    if (!church || !barn || !boat || !fence || !shed || !skerry) {
        fprintf(stderr, "missions: the level's placements are missing (the level step writes data/bdgs.ini)\n");
        return false;
    }
    p->church[0] = church->x, p->church[1] = church->y, p->church[2] = church->z;
    p->barn[0] = barn->x, p->barn[1] = barn->y, p->barn[2] = barn->z;
    p->boat = boat->index;
    p->quay[0] = boat->x, p->quay[1] = 1.5f, p->quay[2] = boat->z;
    p->fence = fence->index;
    p->fence_xz[0] = fence->x, p->fence_xz[1] = fence->z;
    p->shed = shed->index;
    p->shed_xz[0] = shed->x, p->shed_xz[1] = shed->z;
    p->skerry[0] = skerry->x, p->skerry[1] = skerry->y + 2.6f, p->skerry[2] = skerry->z;
    return true;
}

// The texts every mission shares the numbers of.
void CommonTexts(Mission& m, const char* monitorEn, const char* monitorDe, const char* endEn, const char* endDe)
{
    m.texts.push_back({1, monitorEn, monitorDe, false});
    // The failure names the keys as the game's own failure prompt does: the
    // restart key, then the menu's.
    m.texts.push_back({2, "Mission failed. Hold %s to start again or press %s for the menu.",
                       "Einsatz gescheitert. Halte %s für einen Neustart oder drücke %s für das Menü.", false});
    m.texts.push_back({3, endEn, endDe, true});
}

std::string Header(float rain, float clouds, float time, float wind, int reputation)
{
    return Format("#text_monitor #LTXT 1\n#mission_text_end #LTXT 3\n#reputation %d\n", reputation) +
           Format("#rain %.2f\n#clouds %.2f\n#timeofday %.2f\n#wind_speed %.2f\n", rain, clouds, time, wind);
}

std::string Target(int t, float x, float y, float z, float r)
{
    return Format("#set_target %d\n#target_point %.1f %.1f %.1f %.1f\n", t, x, y, z, r);
}

// The first flight: on foot to the helicopter and in, engine, climb, hover, a
// round to the lighthouse, landing and a walk around the helicopter.
Mission FirstFlight(const Places& p)
{
    Mission m;
    CommonTexts(m, "Rescue base: first flight", "Rettungsbasis: erster Flug", "Well flown. Welcome to the crew.",
                "Gut geflogen. Willkommen in der Mannschaft.");
    m.texts.push_back({4, "Start the engine with %s.", "Starte den Motor mit %s.", true, {KEY_ENGINE}});
    // The engine part ends as R is pressed, while the rotor has yet to start
    // turning: the climb's text says to wait for it.
    m.texts.push_back({5, "Wait until the rotor runs at full speed, then raise the collective with %s and climb above fifty metres.",
                       "Warte, bis der Rotor mit voller Drehzahl läuft, dann hebe den Kollektiv mit %s und steige über fünfzig Meter.",
                       true, {KEY_COLLECTIVE}});
    m.texts.push_back({6, "Switch the hover mode on with %s.", "Schalte den Schwebemodus mit %s ein.", true, {KEY_HOVER}});
    // The map's ring shows how wide the target counts, not how high: its
    // middle stands 60 m over the meadow, so the text names both heights
    // that hold over the whole ring.
    m.texts.push_back({7, "Fly to the lighthouse and hover low over it, above 30 m and below 90 m, for five seconds.",
                       "Fliege zum Leuchtturm und schwebe fünf Sekunden tief über ihm, über 30 m und unter 90 m.",
                       true});
    m.texts.push_back({8, "Fly back and land on the helipad.", "Fliege zurück und lande auf dem Landeplatz.", true});
    m.texts.push_back({9, "Switch the engine off with %s.", "Schalte den Motor mit %s aus.", true, {KEY_ENGINE}});
    m.texts.push_back({10, "Exit the helicopter with %s.", "Mit %s aus dem Hubschrauber aussteigen.", true, {KEY_USE}});
    m.texts.push_back({11, "Walk back to the helicopter.", "Gehe zurück zum Hubschrauber.", true});
    m.texts.push_back({12, "Enter it again with %s.", "Mit %s wieder einsteigen.", true, {KEY_USE}});
    m.texts.push_back({13, "Walk to the helicopter with %s and enter it with %s.",
                       "Mit %s zum Hubschrauber gehen und mit %s einsteigen.", true, {KEY_WALK, KEY_USE}});
    // The pilot starts on foot beside the helicopter: the first part gets him in.
    std::string f = Header(0, 0.1f, 180.5f, 0.5f, 10) + "#part_max 10\n";
    f += "#set_part 0\n#type 14\n#text #LTXT 13\n#actor 1\n";
    const int types[9] = {20, 22, 23, 1, 1, 21, 17, 11, 14};
    for (int i = 0; i < 9; ++i) {
        f += Format("#set_part %d\n#type %d\n#text #LTXT %d\n#actor %d\n", i + 1, types[i], 4 + i, i == 7 ? 0 : 1);
        if (i == 3) {
            // 6.5 km out: five minutes leave a new pilot time to find the way.
            f += Format("#search_point %.1f %.1f\n#time 300\n#text_fail #LTXT 2\n#point_time 5\n#target_max 1\n",
                        p.lighthouse[0], p.lighthouse[2]);
            // Pilots come in at the fifty metres and more the climb asked
            // for: the sphere (with the helicopter's own 5 m) holds the column
            // over the ring from about 25 m to 95 m over the meadow, out to
            // 35 m from the middle. Centred lower, it shrank to a point
            // straight over the tower at 70 m.
            f += Target(0, p.lighthouse[0], p.lighthouse[1] + 60, p.lighthouse[2], 45);
        }
        if (i == 4)
            f += "#target_max 1\n" + Target(0, p.helipad[0], -1, p.helipad[2], 15);
    }
    m.file = f;
    return m;
}

// A program of one point where a person waits (raycast onto the ground from
// a metre above it), waving for help.
std::string WaitingProgram(int model, float x, float ground, float z)
{
    const float y = ground + 1.0f;
    return Format("#actor_index %d\n#actor_y %.2f\n#actor_loop 1\n#actor_raycast 1\n#point_max 1\n", model, y) +
           Format("#posit 0 %.2f %.2f %.2f\n#rad 0 0.5\n#idle 0 100\n#reverse 0 0\n#run 0 0\n#repeat 0 1\n", x, y, z) +
           "#next 0 0\n#prev 0 0\n#point_anim_max 0 1\n#point_anim_data_loop 0 0 1\n"
           "#point_anim_data_index 0 0 1\n#point_anim_data_delay_min 0 0 0\n#point_anim_data_delay_max 0 0 0\n";
}

// A program of points walked once, first to last, waiting at the last; with
// acting 0 the person stands still until a world event sets it going.
std::string ChainProgram(int model, int acting, const std::vector<std::array<float, 3>>& points)
{
    const int n = (int)points.size();
    std::string s = Format("#actor_index %d\n#actor_y %.2f\n#actor_loop 0\n#actor_raycast 1\n#actor_action %d\n",
                           model, points[0][1] + 1.0f, acting);
    s += Format("#point_max %d\n", n);
    for (int k = 0; k < n; ++k) {
        s += Format("#posit %d %.2f %.2f %.2f\n#rad %d 0.5\n#idle %d %d\n", k, points[k][0], points[k][1] + 1.0f,
                    points[k][2], k, k, k == n - 1 ? 100 : 0);
        s += Format("#reverse %d 0\n#run %d 0\n#repeat %d 1\n#next %d %d\n#prev %d %d\n", k, k, k, k,
                    k + 1 < n ? k + 1 : k, k, k > 0 ? k - 1 : 0);
    }
    s += Format("#point_anim_max %d 1\n#point_anim_data_loop %d 0 1\n#point_anim_data_index %d 0 0\n", n - 1, n - 1,
                n - 1);
    s += Format("#point_anim_data_delay_min %d 0 2000\n#point_anim_data_delay_max %d 0 6000\n", n - 1, n - 1);
    return s;
}

// A farmer is hurt: on the field by the barn the paramedics carry him aboard
// on a stretcher and his wife walks to the door; at the church square both get
// out and the doctor comes out to meet them; then back to the base.
Mission FarmRescue(const Places& p)
{
    Mission m;
    CommonTexts(m, "Farm: a farmer is hurt", "Hof: ein Bauer ist verletzt", "The farmer is in good hands.",
                "Der Bauer ist in guten Händen.");
    // The map's patch round the farm is where to look; the goal is the
    // landing mark over the farm's middle, within the ring's 43 m at any
    // height below 45 m.
    m.texts.push_back({4, "A farmer was hurt at the farm in the valley. Fly there and come down low over the green "
                          "landing mark in the middle of the farm, below 45 m.",
                       "Auf dem Hof im Tal hat sich ein Bauer verletzt. Fliege hin und geh über dem grünen "
                       "Landezeichen in der Mitte des Hofs tief hinunter, unter 45 m.",
                       true});
    m.texts.push_back({5, "Land on the field by the barn and stop the engine with %s: the paramedics carry him aboard.",
                       "Lande auf dem Feld neben der Scheune und stelle den Motor mit %s ab: die Sanitäter tragen ihn "
                       "an Bord.",
                       true, {KEY_ENGINE}});
    m.texts.push_back({6, "His wife comes along. Keep the engine off until she is aboard.",
                       "Seine Frau kommt mit. Lass den Motor aus, bis sie an Bord ist.", true});
    // Shown when a part goes back: such a text names no keys.
    m.texts.push_back({7, "Someone is still waiting at the farm. Land by the barn again and stop the engine.",
                       "Am Hof wartet noch jemand. Lande wieder neben der Scheune und stelle den Motor ab.", true});
    m.texts.push_back({8, "Fly them to the church square in town, land there and stop the engine with %s. The doctor "
                          "is waiting.",
                       "Fliege sie zum Kirchplatz in der Stadt, lande dort und stelle den Motor mit %s ab. Der Arzt "
                       "wartet.",
                       true, {KEY_ENGINE}});
    m.texts.push_back({9, "Fly back to the base, land on the helipad and stop the engine with %s.",
                       "Fliege zurück zur Basis, lande auf dem Landeplatz und stelle den Motor mit %s ab.", true,
                       {KEY_ENGINE}});
    // The field by the barn, the wife waiting at its edge and the farmer
    // lying further off; the doctor at the church, who comes out to the
    // drop point on the square.
    const float lx = p.barn[0] + 30, lz = p.barn[2];
    const float wife[2] = {lx - 13, lz + 8}, farmer[2] = {lx - 12, lz - 10};
    const float dropX = p.church[0] + 8, dropZ = p.church[2];
    const float doorX = p.church[0] + 6, doorZ = p.church[2] + 6;
    m.programs.push_back(WaitingProgram(6, wife[0], p.Ground(wife[0], wife[1]), wife[1]));
    m.programs.push_back(WaitingProgram(7, farmer[0], p.Ground(farmer[0], farmer[1]), farmer[1]));
    m.programs.push_back(ChainProgram(3, 0, {{doorX, p.Ground(doorX, doorZ), doorZ},
                                             {dropX + 2, p.Ground(dropX + 2, dropZ), dropZ}}));
    std::string f = Header(0, 0.3f, 179.8f, 1.0f, 20) + "#mission_time 900\n#heli_support 1\n#heli_support 2\n";
    f += "#part_max 5\n";
    f += Format("#set_part 0\n#type 1\n#text #LTXT 4\n#text_fail #LTXT 2\n#actor 1\n#search_point %.1f %.1f\n",
                p.farm[0], p.farm[2]);
    f += "#target_max 1\n" + Target(0, p.farm[0], -1, p.farm[2], 60);
    f += "#set_part 1\n#type 25\n#text #LTXT 5\n#actor 1\n#target_max 1\n" + Target(0, lx, -1, lz, 30);
    f += "#target_actor_max 1\n#target_actor_assign 0 1\n#target_actor_stop_move 0 1\n";
    f += "#set_part 2\n#type 2\n#text #LTXT 6\n#text_part_back #LTXT 7\n#actor 1\n#point_time 25\n";
    f += "#target_actor_action 1\n#target_max 1\n" + Target(0, lx, -1, lz, 30);
    f += "#target_point_type 1\n#target_actor_max 1\n#target_actor_assign 0 0\n#target_actor_flare_help 0 1\n";
    f += "#set_part 3\n#type 2\n#text #LTXT 8\n#actor 1\n#point_time 3\n#target_actor_action 2\n";
    f += "#out_program_index -1\n#actor_out_part_index 1\n#target_max 1\n";
    f += Target(0, p.church[0] + 25, -1, p.church[2], 25);
    f += Format("#actor_target_point %.1f %.1f %.1f 4\n", dropX, p.Ground(dropX, dropZ), dropZ);
    f += "#set_part 4\n#type 2\n#text #LTXT 9\n#actor 1\n#target_max 1\n";
    f += Target(0, p.helipad[0], -1, p.helipad[2], 15);
    m.file = f;
    // The doctor steps out when the helicopter comes over the square.
    m.events.push_back(Format("#flag 8\n#part 3\n#required 2\n#position %.1f %.1f %.1f 80\n#target_index 2\n",
                              p.church[0] + 25, p.Ground(p.church[0] + 25, p.church[2]) + 10, p.church[2]));
    return m;
}

// A grass fire by the farm: hook the water tank, fill it in the bay and put
// the fire out.
Mission ValleyFire(const Places& p)
{
    Mission m;
    CommonTexts(m, "Valley: grass fire", "Tal: Grasbrand", "The fire is out. The farm is safe.",
                "Das Feuer ist aus. Der Hof ist sicher.");
    m.texts.push_back({4, "Smoke over the valley. Hover over the water tank at the base and hook it with the hoist key %s "
                          "when the rope reaches it.",
                       "Rauch über dem Tal. Schwebe über den Wassertank an der Basis und hänge ihn mit der Seilwinde "
                       "(%s) an, wenn das Seil ihn erreicht.",
                       true, {KEY_ROPE}});
    m.texts.push_back({5, "Fill the tank: dip it into the bay.", "Fülle den Tank: tauche ihn in die Bucht.", true});
    m.texts.push_back({6, "Put the fire out by the farm: drop the water over the flames with %s.",
                       "Lösche das Feuer beim Hof: benutze %s, um das Wasser über den Flammen abzulassen.", true,
                       {KEY_USE}});
    m.texts.push_back({7, "Bring the tank back, set it down where it stood and release it with the hoist key %s.",
                       "Bring den Tank zurück, setze ihn an seinem Platz ab und klinke ihn mit der Seilwinde (%s) aus.",
                       true, {KEY_ROPE}});
    const int fc = (int)((p.farm[0] + 300) / 25), fr = (int)((p.farm[2] + 200) / 25);
    std::string f = Header(0, 0.05f, 179.0f, 3.0f, 30) + "#fire_time_step 60\n";
    f += Format("#force_pole_fire_max 2\n#force_pole_fire 0 %d %d\n#force_pole_fire 1 %d %d\n", fc, fr, fc + 2, fr + 1);
    const float tx = p.helipad[0] + 30, tz = p.helipad[2] + 20;
    f += Format("#object_max 1\n#object_create 0 #b_model %d %.1f %.1f %.1f 0 0 0\n", MODEL_WATER_TANK, tx,
                p.helipad[1] + 1.0f, tz);
    f += "#part_max 4\n";
    f += "#set_part 0\n#type 3\n#text #LTXT 4\n#actor 1\n#rope_len 12\n#pole_fire_max 3\n";
    for (int k = 0; k < 3; ++k)
        f += Format("#pole_fire_add %d %d %d\n", k, fc - 1 + k, fr - 1);
    f += "#target_max 1\n" + Target(0, tx, -1, tz, 6) + "#target_object_index 0\n";
    float sx, sz;
    p.Sea(220, 0, &sx, &sz);
    // Every part that follows the tank names it on the hooked target's slot:
    // the goal tests look the load up in the current part.
    f += "#set_part 1\n#type 5\n#text #LTXT 5\n#actor 1\n#target_max 1\n" + Target(0, sx, 0, sz, 40) +
         "#target_object_index 0\n";
    f += Format("#set_part 2\n#type 6\n#text #LTXT 6\n#actor 1\n#search_point %.1f %.1f\n", fc * 25.0f, fr * 25.0f);
    f += "#set_part 3\n#type 4\n#text #LTXT 7\n#actor 1\n#remove_rope 1\n#remove_object 1\n#target_max 1\n";
    f += Target(0, tx, -1, tz, 12) + "#target_object_index 0\n";
    m.file = f;
    // Fire from the barn when someone comes near it while the fire is fought,
    // and the hay keeps catching fire as long as the helicopter is over it.
    m.events.push_back(Format("#flag 3\n#part 2\n#required 0\n#position %.1f %.1f %.1f 25\n"
                              "#target_pos %.1f %.1f %.1f 4\n",
                              p.barn[0], p.barn[1], p.barn[2], p.barn[0] + 10, p.barn[1], p.barn[2]));
    m.events.push_back(Format("#flag 256\n#part -1\n#required 2\n#position %.1f %.1f %.1f 150\n"
                              "#target_pos %.1f %.1f %.1f 3\n#time1 8000\n#time2 20000\n",
                              fc * 25.0f, p.farm[1], fr * 25.0f, fc * 25.0f, p.farm[1], fr * 25.0f));
    return m;
}

// Cargo from the quay: a crate to the lighthouse, a leaking fuel drum out to sea.
Mission HarbourCargo(const Places& p)
{
    Mission m;
    CommonTexts(m, "Harbour: cargo", "Hafen: Fracht", "The quay is clear again.", "Der Kai ist wieder frei.");
    m.texts.push_back({4, "Hover over the big crate on the quay and hook it with the hoist key %s when the rope reaches it.",
                       "Schwebe über die große Kiste am Kai und hänge sie mit der Seilwinde (%s) an, wenn das Seil sie "
                       "erreicht.",
                       true, {KEY_ROPE}});
    m.texts.push_back({5, "Set the crate down on the grass by the lighthouse and release it with the hoist key %s.",
                       "Setze die Kiste auf der Wiese am Leuchtturm ab und klinke sie mit der Seilwinde (%s) aus.", true,
                       {KEY_ROPE}});
    m.texts.push_back({6, "A fuel drum is leaking. Hook it with the hoist key %s.",
                       "Ein Treibstofffass leckt. Hänge es mit der Seilwinde (%s) an.", true, {KEY_ROPE}});
    // No icon stands over the drum's goal: the map shows it, a mark as wide
    // as the goal counts (a dot at most window sizes).
    m.texts.push_back({7, "Carry the drum low over the water to the yellow mark on the map out in the bay.",
                       "Trage das Fass tief über dem Wasser zur gelben Markierung auf der Karte draußen in der Bucht.",
                       true});
    m.texts.push_back({8, "Release the drum with the hoist key %s and let it sink.",
                       "Klinke das Fass mit der Seilwinde (%s) aus und lass es versinken.", true, {KEY_ROPE}});
    const float qx = p.quay[0], qz = p.quay[2];
    std::string f = Header(0.6f, 0.8f, 181.5f, 2.0f, 25) + "#object_max 3\n";
    f += Format("#object_create 0 #b_model %d %.1f 3 %.1f 0 0 0\n", MODEL_CRATE_BIG, qx + 12, qz);
    f += Format("#object_create 1 #m_model 1 %.1f 0 %.1f 0 0 0\n", qx + 40, qz);  // a marker, not placed
    f += Format("#object_create 2 #b_model %d %.1f 3 %.1f 0 90 0\n", MODEL_FUEL_DRUM, qx + 18, qz + 6);
    f += Format("#object_replace_max 1\n#object_replace 0 %d %d\n", p.boat, MODEL_BOAT_BLUE);
    f += "#part_max 5\n";
    f += "#set_part 0\n#type 3\n#text #LTXT 4\n#actor 1\n#target_max 1\n";
    f += Target(0, qx + 12, 3, qz, 6) + "#target_object_index 0\n";
    // The parts that carry a load name it on the hooked target's slot, as
    // the goal tests look it up in the current part.
    f += "#set_part 1\n#type 4\n#text #LTXT 5\n#actor 1\n#point_time 2\n#object_unreplace 0\n#target_max 1\n";
    f += Target(0, p.lighthouse[0] + 25, -1, p.lighthouse[2], 10) + "#target_object_index 0\n";
    f += "#set_part 2\n#type 3\n#text #LTXT 6\n#actor 1\n#target_max 1\n";
    f += Target(0, qx + 18, 3, qz + 6, 6) + "#target_object_index 2\n";
    f += Format("#event_explosion %.1f 3 %.1f 8\n", qx + 18, qz + 6);
    float sx, sz;
    p.Sea(400, 100, &sx, &sz);
    f += "#set_part 3\n#type 9\n#text #LTXT 7\n#actor 1\n#target_max 1\n" + Target(0, sx, 20, sz, 60) +
         "#target_object_index 2\n";
    f += "#set_part 4\n#type 10\n#text #LTXT 8\n#actor 1\n#target_max 1\n" + Target(0, sx, 0, sz, 60) +
         "#target_object_index 2\n";
    m.file = f;
    // The shed by the quay gives way when the helicopter comes down on it.
    m.events.push_back(Format("#flag 4\n#part -1\n#required 2\n#position %.1f 10 %.1f 20\n#replace_index %d\n"
                              "#replace_model_id %d\n",
                              p.shed_xz[0], p.shed_xz[1], p.shed, MODEL_PLANKS));
    return m;
}

// A sailor washed onto the skerry in the bay: the rescuer goes down on the
// rope, holds him on the hook for three seconds and both are hoisted aboard;
// then the wreck is marked with buoys.
Mission ManOverboard(const Places& p)
{
    Mission m;
    CommonTexts(m, "Bay: man overboard", "Bucht: Mann über Bord", "The sailor is safe and the wreck is marked.",
                "Der Seemann ist gerettet und das Wrack markiert.");
    m.texts.push_back({4, "Take off and climb above 50 m.", "Starte und steige über 50 m.", true});
    // The rope goes down by itself over him, below the rope's reach and slowly.
    m.texts.push_back({5, "A sailor is stranded on the skerry in the bay. Hover slowly over him, below 30 m, until the "
                          "rescuer has him on the rope.",
                       "Ein Seemann sitzt auf der Schäre in der Bucht fest. Schwebe langsam über ihm, unter 30 m, bis "
                       "der Retter ihn am Seil hat.",
                       true});
    m.texts.push_back({6, "Fly him to the rescue base and land on the helipad.",
                       "Fliege ihn zur Rettungsbasis und lande auf dem Landeplatz.", true});
    m.texts.push_back({7, "Mark the wreck: drop a buoy with %s on each of the two yellow marks on the map.",
                       "Markiere das Wrack: benutze %s, um auf jede der zwei gelben Markierungen auf der Karte eine "
                       "Boje zu werfen.",
                       true, {KEY_USE}});
    m.texts.push_back({8, "Check both marks once more: hover low over each, below 15 m.",
                       "Prüfe beide Markierungen noch einmal: schwebe tief über jeder, unter 15 m.", true});
    float b1x, b1z, b2x, b2z;
    const float sx = p.skerry[0], sy = p.skerry[1], sz = p.skerry[2];
    m.programs.push_back(WaitingProgram(8, sx, sy, sz));
    p.Sea(900, 150, &b1x, &b1z);
    p.Sea(940, 230, &b2x, &b2z);
    std::string f = Header(0.2f, 0.6f, 180.2f, 4.0f, 40) + "#mission_time 420\n";
    for (int k = 0; k < 3; ++k) {
        float x, z;
        p.Sea(300 + 150.0f * k, -60, &x, &z);
        f += Format("#add_buoy %.1f 0 %.1f\n", x, z);
    }
    f += "#part_max 5\n";
    // The first part's rope serves the mission: 9, paid out to 7 at most.
    f += "#set_part 0\n#type 22\n#text #LTXT 4\n#actor 1\n#rope_len 9\n";
    f += "#set_part 1\n#type 1\n#text #LTXT 5\n#text_fail #LTXT 2\n#time 300\n#actor 1\n#rescue_type 1\n";
    f += "#actor_hero_index 0\n#point_time 3\n#target_actor_action 1\n#target_max 1\n" + Target(0, sx, sy, sz, 12);
    f += "#target_actor_max 1\n#target_actor_assign 0 0\n#target_actor_zombie 0 0\n";
    // At the base the sailor carried in part 1 gets out and walks into the
    // hangar by its door (the hangar stands 45 m east of the pad).
    f += "#set_part 2\n#type 1\n#text #LTXT 6\n#actor 1\n#target_actor_action 2\n";
    f += "#out_program_index -1\n#actor_out_part_index 1\n#target_max 1\n";
    f += Target(0, p.helipad[0], -1, p.helipad[2], 20);
    const float hangarX = p.helipad[0] + 34, hangarZ = p.helipad[2];
    f += Format("#actor_target_point %.1f %.1f %.1f 4\n", hangarX, p.Ground(hangarX, hangarZ), hangarZ);
    // The buoy part takes over the rings of the check that follows it, when
    // it begins: a copy of a finished part's targets would take over their
    // done marks too and leave nothing to reach.
    f += "#set_part 3\n#type 30\n#text #LTXT 7\n#actor 1\n#target_copy 4\n";
    f += "#set_part 4\n#type 1\n#text #LTXT 8\n#actor 1\n#target_once 1\n#target_max 2\n" + Target(0, b1x, 0, b1z, 15) +
         Target(1, b2x, 0, b2z, 15);
    m.file = f;
    // Out past the skerries a storm stops the engine; the sailor waves once the
    // helicopter is near.
    float ex, ez;
    p.Sea(3000, 0, &ex, &ez);
    m.events.push_back(Format("#flag 128\n#required 2\n#position %.1f 100 %.1f 400\n", ex, ez));
    m.events.push_back(Format("#flag 8\n#part 1\n#required 2\n#position %.1f 20 %.1f 200\n#target_index 0\n", sx, sz));
    return m;
}

// On the ground around the harbour: the fire truck by the hangar, the boat at
// the quay, and back to a helicopter.
Mission HarbourVehicles(const Places& p)
{
    Mission m;
    CommonTexts(m, "Harbour: vehicles", "Hafen: Fahrzeuge", "You know every vehicle of the base now.",
                "Du kennst jetzt jedes Fahrzeug der Basis.");
    m.texts.push_back({4, "Leave the helicopter.", "Verlasse den Hubschrauber.", true});
    m.texts.push_back({5, "Take the fire truck by the hangar: enter it with %s.",
                       "Nimm das Löschfahrzeug am Hangar: mit %s einsteigen.", true, {KEY_USE}});
    m.texts.push_back({6, "Drive to the church.", "Fahre zur Kirche.", true});
    m.texts.push_back({7, "Exit the truck with %s and enter the boat at the quay with %s.",
                       "Mit %s aus dem Fahrzeug aussteigen und mit %s in das Boot am Kai einsteigen.", true,
                       {KEY_USE, KEY_USE}});
    m.texts.push_back({8, "Start the engine with %s and steer the boat to the lighthouse.",
                       "Starte den Motor mit %s und steuere das Boot zum Leuchtturm.", true, {KEY_ENGINE}});
    m.texts.push_back({9, "Go back to the base and enter a helicopter with %s.",
                       "Zurück zur Basis: mit %s in einen Hubschrauber einsteigen.", true, {KEY_USE}});
    float sx, sz;
    p.Sea(-40, 60, &sx, &sz);  // on the quay road
    std::string f = Header(0, 0.2f, 182.0f, 1.5f, 15) + Format("#manual_mapstartg %.1f %.1f 90\n", sx, sz);
    f += "#part_max 6\n";
    const int types[6] = {17, 15, 1, 16, 1, 14};
    for (int i = 0; i < 6; ++i)
        f += Format("#set_part %d\n#type %d\n#text #LTXT %d\n#actor %d\n", i, types[i], 4 + i, i == 0 ? 0 : 1);
    f += "#set_part 2\n#target_max 1\n" + Target(0, p.church[0] + 25, -1, p.church[2], 20);
    // The boat's ring lies on the water nearest the lighthouse.
    float rx = p.lighthouse[0], rz = p.lighthouse[2];
    p.OffShore(p.lighthouse[0], p.lighthouse[2], &rx, &rz);
    f += "#set_part 4\n#target_max 1\n" + Target(0, rx, 0, rz, 50);
    m.file = f;
    return m;
}

// "#heli_support" lines for the helicopters a mission allows (helicopter n
// is bit n + 1 of the mask).
std::string HeliSupport(const std::vector<int>& helicopters)
{
    std::string lines;
    for (int n : helicopters)
        lines += Format("#heli_support %d\n", 1 << (n + 1));
    return lines;
}

// A part whose one target is reached by flying (y above 0, held for the
// part's point time when it has one) or landing (y -1) inside its sphere.
std::string ReachPart(int part, int text, float x, float y, float z, float radius, const char* extra = "")
{
    return Format("#set_part %d\n#type 1\n#text #LTXT %d\n#actor 1\n%s#target_max 1\n", part, text, extra) +
           Target(0, x, y, z, radius);
}

// A supply flight to the lighthouse for the light helicopters.
Mission LighthouseSupply(const Places& p)
{
    Mission m;
    CommonTexts(m,
                "Lighthouse: supply flight. The keeper on the point has been cut off by the autumn storms for a "
                "week and is running short of food, fuel for the generator and batteries for the radio. Load the "
                "supplies at the base, fly out along the coast to the lighthouse, set down on the grass below the "
                "tower and come back before the weather turns again.",
                "Leuchtturm: Versorgungsflug. Der Wärter auf der Landspitze ist seit einer Woche durch die "
                "Herbststürme abgeschnitten, ihm gehen Essen, Treibstoff für den Generator und Batterien für das "
                "Funkgerät aus. Lade die Vorräte an der Basis, fliege die Küste entlang zum Leuchtturm, lande auf "
                "der Wiese unter dem Turm und kehre zurück, bevor das Wetter wieder umschlägt.",
                "The keeper thanks you. The light will burn tonight.",
                "Der Wärter dankt dir. Das Licht wird heute Nacht brennen.");
    m.texts.push_back({4, "Take off and climb above 50 m.", "Starte und steige über 50 m.", true});
    m.texts.push_back({5, "Land on the grass below the lighthouse.", "Lande auf der Wiese unter dem Leuchtturm.",
                       true});
    m.texts.push_back({6, "Fly back and land on the helipad.", "Fliege zurück und lande auf dem Landeplatz.", true});
    std::string f = Header(0.1f, 0.5f, 181.2f, 3.5f, 15) + HeliSupport({0, 1, 2}) + "#part_max 3\n";
    f += "#set_part 0\n#type 22\n#text #LTXT 4\n#actor 1\n";
    f += ReachPart(1, 5, p.lighthouse[0] + 25, -1, p.lighthouse[2], 15,
                   Format("#search_point %.1f %.1f\n", p.lighthouse[0], p.lighthouse[2]).c_str());
    f += ReachPart(2, 6, p.helipad[0], -1, p.helipad[2], 15);
    m.file = f;
    return m;
}

// The doctor's rounds: to the church, out to the farm and home, in the
// medium helicopters.
Mission DoctorRounds(const Places& p)
{
    Mission m;
    CommonTexts(m,
                "Town: the doctor's rounds. The island's doctor has two house calls today and the valley road is "
                "closed by a landslide. Pick her up on the church square in town, take her out to the farm in the "
                "valley where the farmer's youngest has a fever, and bring her back to the base in time for the "
                "evening surgery. Land gently: she carries her bag of glass bottles on her lap.",
                "Stadt: die Runde der Ärztin. Die Inselärztin hat heute zwei Hausbesuche und die Talstraße ist "
                "durch einen Erdrutsch gesperrt. Hole sie auf dem Kirchplatz in der Stadt ab, bringe sie hinaus zum "
                "Hof im Tal, wo das jüngste Kind des Bauern Fieber hat, und fliege sie rechtzeitig zur "
                "Abendsprechstunde zur Basis zurück. Lande sanft: sie hat ihre Tasche mit Glasflaschen auf dem Schoß.",
                "The doctor is back in time. Good flying.", "Die Ärztin ist rechtzeitig zurück. Gut geflogen.");
    m.texts.push_back({4, "Land on the church square in town.", "Lande auf dem Kirchplatz in der Stadt.", true});
    m.texts.push_back({5, "Fly to the farm and land by the barn.", "Fliege zum Hof und lande neben der Scheune.",
                       true});
    m.texts.push_back({6, "Bring the doctor back to the base and land on the helipad.",
                       "Bringe die Ärztin zur Basis zurück und lande auf dem Landeplatz.", true});
    std::string f = Header(0.0f, 0.3f, 181.8f, 2.0f, 20) + HeliSupport({1, 2, 3}) + "#part_max 3\n";
    f += ReachPart(0, 4, p.church[0] + 25, -1, p.church[2], 20);
    f += ReachPart(1, 5, p.barn[0] + 30, -1, p.barn[2], 30);
    f += ReachPart(2, 6, p.helipad[0], -1, p.helipad[2], 15);
    m.file = f;
    return m;
}

// An evening patrol over the bay in the heavy helicopters.
Mission EveningPatrol(const Places& p)
{
    Mission m;
    CommonTexts(m,
                "Bay: evening patrol. A fishing boat has not answered the harbour master's call since the afternoon "
                "and the light is going. Fly the patrol line out over the bay, hold over each marker long enough to "
                "look around, check the water off the lighthouse and come home before dark. The wind is picking up "
                "from the sea, so keep your height over the waves.",
                "Bucht: Abendpatrouille. Ein Fischerboot antwortet seit dem Nachmittag nicht auf den Ruf des "
                "Hafenmeisters, und das Licht schwindet. Fliege die Patrouillenlinie über die Bucht, halte über "
                "jeder Markierung lange genug, um dich umzusehen, prüfe das Wasser vor dem Leuchtturm und kehre vor "
                "der Dunkelheit zurück. Der Wind frischt von der See auf, halte also Höhe über den Wellen.",
                "The boat is safe in the harbour. Patrol complete.",
                "Das Boot liegt sicher im Hafen. Patrouille beendet.");
    // The heights hold over the whole of each target's ring on the map.
    m.texts.push_back({4, "Fly to the first marker over the bay and hover low there, below 70 m, for three seconds.",
                       "Fliege zur ersten Markierung über der Bucht und schwebe dort drei Sekunden tief, unter 70 m.",
                       true});
    m.texts.push_back({5, "On to the second marker further out: hover low there too, below 70 m, for three seconds.",
                       "Weiter zur zweiten Markierung weiter draußen: schwebe auch dort drei Sekunden tief, unter 70 m.",
                       true});
    m.texts.push_back({6, "Check the water off the lighthouse: hover low over it, below 80 m, for three seconds.",
                       "Prüfe das Wasser vor dem Leuchtturm: schwebe drei Sekunden tief darüber, unter 80 m.", true});
    m.texts.push_back({7, "Fly home and land on the helipad.", "Fliege heim und lande auf dem Landeplatz.", true});
    float ax, az, bx, bz;
    p.Sea(500, 100, &ax, &az);
    p.Sea(900, -150, &bx, &bz);
    std::string f = Header(0.3f, 0.4f, 179.45f, 5.0f, 25) + HeliSupport({2, 3, 4}) + "#mission_time 600\n";
    f += "#part_max 4\n";
    f += ReachPart(0, 4, ax, 40, az, 40, "#point_time 3\n");
    f += ReachPart(1, 5, bx, 40, bz, 40, "#point_time 3\n");
    // The water nearest the lighthouse: 150 m east of it the point's meadow still stands.
    float wx = p.lighthouse[0] + 150, wz = p.lighthouse[2];
    p.OffShore(p.lighthouse[0], p.lighthouse[2], &wx, &wz);
    f += ReachPart(2, 6, wx, 40, wz, 50, "#point_time 3\n");
    f += ReachPart(3, 7, p.helipad[0], -1, p.helipad[2], 15);
    m.file = f;
    return m;
}

// The helicopters each of the first six missions allows, and the missions
// whose briefings the monitor wraps, each for some helicopters only.
void AddPreflightMissions(const Places& p, std::vector<Mission>* missions)
{
    static const std::vector<int> kSupport[6] = {
        {0, 1, 2, 3, 4}, {0, 1, 2, 3}, {2, 3, 4}, {1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4},
    };
    for (size_t n = 0; n < 6 && n < missions->size(); ++n)
        (*missions)[n].file += HeliSupport(kSupport[n]);
    missions->push_back(LighthouseSupply(p));
    missions->push_back(DoctorRounds(p));
    missions->push_back(EveningPatrol(p));
}

// Every part that shows a text naming keys gets the actions whose keys fill
// its "%s" marks, on the lines right after its "#text": a part is never
// selected a second time, which would take its rope back.
void NameKeys(Mission& m)
{
    for (const Text& t : m.texts) {
        if (t.keys.empty())
            continue;
        std::string lines = Format("#text_input_max %d\n", (int)t.keys.size());
        for (size_t k = 0; k < t.keys.size(); ++k)
            lines += Format("#text_input_index %d %d\n", (int)k, t.keys[k]);
        const std::string shown = Format("\n#text #LTXT %d\n", t.number);
        for (size_t at = m.file.find(shown); at != std::string::npos; at = m.file.find(shown, at)) {
            at += shown.size();
            m.file.insert(at, lines);
        }
    }
}

std::string TextFile(const Mission& m, bool german)
{
    std::string text;
    for (const Text& t : m.texts)
        text += Format("#%d \"%s\"\n", t.number, german ? t.de : t.en);
    return text;
}

const char* const kTutorialEn[] = {
    "Welcome to the rescue base.",
    "The workstation in the hangar lists the missions of the island.",
    "Hold the collective to climb and let go to sink.",
    "Press the hover key and the helicopter holds its height.",
    "The map shows the targets of the running part.",
    "Land gently: keep the speed low over the ground.",
    "-",
};
const char* const kTutorialDe[] = {
    "Willkommen an der Rettungsbasis.",
    "Der Arbeitsplatz im Hangar zeigt die Einsätze der Insel.",
    "Halte den Kollektivhebel zum Steigen und lass los zum Sinken.",
    "Mit der Schwebetaste hält der Hubschrauber seine Höhe.",
    "Die Karte zeigt die Ziele des laufenden Abschnitts.",
    "Lande sanft: halte die Fahrt über dem Boden gering.",
    "-",
};

// The spoken text as a WAV file, synthesised once per text: every level
// that holds the mission gets the same voice.
const std::vector<uint8_t>& Voice(const char* text)
{
    static std::map<std::string, std::vector<uint8_t>> spoken;
    auto found = spoken.find(text);
    if (found != spoken.end())
        return found->second;
    // The voice cannot know the bindings: it says "the key" where the box
    // shows a key's name, and nothing after "key".
    std::string said = text;
    for (const auto& mark : {std::make_pair(std::string("key %s"), std::string("key")),
                             std::make_pair(std::string("%s"), std::string("the key"))})
        for (size_t at = said.find(mark.first); at != std::string::npos; at = said.find(mark.first, at))
            said.replace(at, mark.first.size(), mark.second);
    const int rate = 22050;
    sound_synth::Samples s = sound_synth::Speak(said.c_str(), rate, 165, 50);
    if (s.empty())
        s = sound_synth::Sine(440.0f, 0.4f, rate, 0.3f);  // no speech engine: a short tone stands in
    sound_synth::Fade(s, 0.01f, 0.05f, rate);
    sound_synth::Normalize(s, 0.8f);
    return spoken[text] = sound_synth::EncodeWav16(s, 1, rate);
}

bool WriteMissions(Output& out)
{
    Places p;
    if (!FindPlaces(out, &p))
        return false;
    std::vector<Mission> missions = {FirstFlight(p),  FarmRescue(p),   ValleyFire(p),
                                     HarbourCargo(p), ManOverboard(p), HarbourVehicles(p)};
    AddPreflightMissions(p, &missions);
    for (Mission& m : missions)
        NameKeys(m);
    bool ok = true;
    for (int level : contentgen::MissionLevels()) {
        for (int n = 1; n <= (int)missions.size(); ++n) {
            const Mission& m = missions[n - 1];
            const std::string folder = Format("data/level%d/mission%d/", level, n);
            ok &= out.WriteText(folder + "mission.txt", m.file);
            ok &= out.WriteText(Format("localization/en/data/level%d/mission%d.txt", level, n), TextFile(m, false));
            // The German texts are written here in UTF-8; the game and its fonts read Windows-1252.
            ok &= out.WriteText(Format("localization/de/data/level%d/mission%d.txt", level, n),
                                contentgen::ToCp1252(TextFile(m, true)));
            for (const Text& t : m.texts)
                if (t.spoken)
                    ok &= out.WriteBinary(folder + Format("voices/%d.wav", t.number == 3 ? 2 : t.number), Voice(t.en));
            for (size_t e = 0; e < m.events.size(); ++e)
                ok &= out.WriteText(folder + Format("event/event%d.txt", (int)e), m.events[e]);
            for (size_t a = 0; a < m.programs.size(); ++a)
                ok &= out.WriteText(folder + Format("program/program%d.txt", (int)a), m.programs[a]);
        }
    }

    // The level's own events: the farm gate lifts for cars, the windmill
    // turns when someone comes near the farm.
    ok &= out.WriteText("data/global event/event0.txt",
                        Format("#flag 64\n#required 1\n#position %.1f 2 %.1f 12\n#target_index %d\n"
                               "#animation_speed 1.5\n#animation_frame_end 0\n",
                               p.fence_xz[0], p.fence_xz[1], p.fence));
    ok &= out.WriteText("data/global event/event1.txt",
                        Format("#flag 32\n#required 0\n#position %.1f %.1f %.1f 120\n#animation_model_id %d\n"
                               "#animation_loop 1\n#animation_speed 1\n#animation_frame_beg 1\n#animation_frame_end 0\n",
                               p.farm[0], p.farm[1], p.farm[2], MODEL_WINDMILL));

    std::string en, de;
    for (const char* line : kTutorialEn)
        en += std::string(line) + "\n";
    for (const char* line : kTutorialDe)
        de += std::string(line) + "\n";
    ok &= out.WriteText("localization/en/data/tutorial.gam", en);
    ok &= out.WriteText("localization/de/data/tutorial.gam", contentgen::ToCp1252(de));
    return ok;
}

}  // namespace

static contentgen::Step sMissions("missions", 60, WriteMissions);  // after the level's placements
