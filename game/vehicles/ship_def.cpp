// Ship folders into ShipDef records. Optional files are looked for first; a
// missing one is skipped without a word.
#include "ship_def.h"

#include "asset_lists.h"
#include "key_lines.h"
#include "line_tokens.h"
#include "vek_flight_params.h"
#include "vek_model_options.h"
#include "vek_textfile.h"
#include "vek_utils.h"

#include <cstdlib>
#include <string>

// Filled in order by LoadListedShipDef, so gShipDefCount is both the number of loaded records and
// the next free one.
ShipDef gShipDefs[SHIP_DEF_CAPACITY];
int32_t gShipDefCount = 0;

// flightParams is owned by the record, so destroying the table frees every loaded parameter set.
ShipDef::~ShipDef() { delete flightParams; }

namespace {

// Formats n into a 64-byte name and joins it to the folder: "ship_door%d.ms3d" with 2 becomes
// folder + "/ship_door2.ms3d".
std::string NumberedFile(const std::string& folder, const char* format, int32_t n)
{
    char name[64];
    snprintf(name, sizeof name, format, n);
    return folder + "/" + name;
}

bool Exists(const std::string& path) { return VEK_FileExists(path.c_str()); }

// Probes the hull for "#door0" through "#door5". A missing joint is skipped, so with joints 0 and
// 2 only, doorCount is 2 and records 0 and 2 hold the doors.
void LoadShipDoors(ShipDef* def, const std::string& folder)
{
    def->doorCount = 0;
    for (int32_t d = 0; d < SHIP_DOOR_CAPACITY; ++d) {
        char name[16];
        snprintf(name, sizeof name, "#door%d", d);
        def->doorJoints[d] = VEK_FindJoint(&def->hullModel, name);
        if (def->doorJoints[d] < 0)
            continue;
        // Only door 0's joint comment sets the reach. atof of a comment that is not a number gives
        // 0.
        if (d == 0)
            if (const char* comment = VEK_GetJointComment(&def->hullModel, def->doorJoints[0]))
                def->doorReach = (float)atof(comment);
        VehicleDoor& door = def->doors[d];
        const std::string doorFile = NumberedFile(folder, "ship_door%d.ms3d", d);
        // Without the door file the record's door model is left as it was; with it, the old model
        // is released and the request and openAmount start at 0.
        if (Exists(doorFile)) {
            VEK_ReleaseModel(&door.doorModel, 0);
            door.request = 0;
            door.openAmount = 0.0f;
            VEK_LoadModel(&door.doorModel, doorFile.c_str(), 0);
            VEK_LoadModelTextures(&door.doorModel);
        }
        // The boarding animation is always released and is loaded again only when its file exists.
        VEK_ReleaseModel(&door.boardingAnimation, 0);
        const std::string boarding = NumberedFile(folder, "ship_actor_animation%d.ms3d", d);
        if (Exists(boarding))
            VEK_LoadModel(&door.boardingAnimation, boarding.c_str(), 0);
        ++def->doorCount;  // door d stays in record d, whatever the count
    }
}

// Seat animations are packed from seat 0, whatever their file numbers.
void LoadShipSeats(ShipDef* def, const std::string& folder)
{
    def->seatCount = 0;
    for (int32_t i = 0; i < PASSENGER_SEAT_CAPACITY; ++i) {
        const std::string seatFile = NumberedFile(folder, "cargo_actor_animation%d.ms3d", i);
        // Files 0 and 3 present give seats[0] and seats[1] and seatCount 2.
        if (!Exists(seatFile))
            continue;
        PassengerSeat& seat = def->seats[def->seatCount];
        seat.actor = -1;
        VEK_ReleaseModel(&seat.seatAnimation, 0);
        VEK_LoadModel(&seat.seatAnimation, seatFile.c_str(), 0);
        ++def->seatCount;
    }
}

}  // namespace

void ReadShipDataStream(ShipDef* def, FILE* file)
{
    ForEachKeyLine(file, "vehicle_data.ini", [&](const char* line) {
        LineTokens t(line);
        // Lines with fewer than two tokens and keys other than these two are ignored; a value that
        // is not a number reads as 0.
        if (t.count < 2)
            return;
        if (KeyIs(t[0], "#camdist"))
            def->camDistance = (float)atof(t[1]);
        else if (KeyIs(t[0], "#capacity"))
            def->capacity = atoi(t[1]);
    });
}

void ReadShipData(ShipDef* def, const char* folderName)
{
    const std::string base = std::string(folderName) + "/";
    // A missing file leaves camDistance and capacity as they were.
    if (FILE* file = VEK_OpenTextFile((base + "vehicle_data.ini").c_str(), "r")) {
        ReadShipDataStream(def, file);
        fclose(file);
    }
    // The old pointer goes in and the result replaces it, so the record keeps ownership across
    // reloads.
    def->flightParams = ReloadFlightParams(def->flightParams, base + "ship_phy.ini");
}

void LoadShipDef(ShipDef* def, const char* folderName, float mass, int32_t shapeType, const float attitude[4])
{
    const std::string folder = folderName;
    def->mass = mass;
    def->shapeType = shapeType;
    for (int i = 0; i < 4; ++i)
        def->attitudeTargets[i] = attitude[i];
    ReadShipData(def, folderName);
    // The hull must be loaded before LoadShipDoors, which looks up the door joints in it.
    VEK_ReleaseModel(&def->hullModel, 0);
    const std::string hull = folder + "/ship.ms3d";
    if (Exists(hull)) {
        VEK_LoadModel(&def->hullModel, hull.c_str(), 0);
        VEK_LoadModelTextures(&def->hullModel);
    }
    RefreshLoadingScreen();
    LoadShipDoors(def, folder);
    LoadShipSeats(def, folder);
}

void FreeShipDef(ShipDef* def)
{
    delete def->flightParams;
    def->flightParams = nullptr;
    VEK_ReleaseModel(&def->hullModel, 0);
    // Every record: a gap in the door joints leaves a loaded door past doorCount.
    for (VehicleDoor& door : def->doors)
        ReleaseVehicleDoor(&door);
    for (PassengerSeat& seat : def->seats) {
        seat.actor = -1;
        VEK_ReleaseModel(&seat.seatAnimation, 0);
    }
    // The counts go to 0 last, after every door and seat record has been released.
    def->doorCount = 0;
    def->seatCount = 0;
}

void FreeShipDefs()
{
    // Also bounded by the capacity, so an out-of-range count cannot run past the table.
    for (int32_t i = 0; i < gShipDefCount && i < SHIP_DEF_CAPACITY; ++i)
        FreeShipDef(&gShipDefs[i]);
    gShipDefCount = 0;
}

void LoadListedShipDef(int32_t slot, const char* folder, float mass, int32_t shape, const float attitude[4])
{
    // A full table drops the listed ship silently.
    if (gShipDefCount >= SHIP_DEF_CAPACITY)
        return;
    (void)slot;  // the list's own slot; definitions are packed by the count
    VEK_SetLodLoading(gModelListLod);
    ShipDef* def = &gShipDefs[gShipDefCount];
    LoadShipDef(def, folder, mass, shape, attitude);
    // The index is set only after loading and always equals the record's position in gShipDefs.
    def->index = gShipDefCount++;
}
