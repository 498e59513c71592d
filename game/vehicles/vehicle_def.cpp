/*
 * Loads helicopter definitions and cleans them up again. Key lines from a folder's vehicle.ini
 * fill a VehicleDef, and vehicle_phy.ini supplies its flight parameters. A "#category" line also
 * reloads the engine loops that every helicopter shares. ReadVehicleIni points sVehicleIniFile at
 * the file being read so that fault lines name it, then resets the name afterwards. FreeVehicleDef
 * and FreeVehicleDefs release every model the definitions own.
 */
#include "vehicle_def.h"

#include "key_lines.h"
#include "line_tokens.h"
#include "log.h"
#include "model_lists.h"
#include "sound_list.h"
#include "vek_file_faults.h"
#include "vek_flight_params.h"
#include "vek_textfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// A fixed table of definitions. Entries below gVehicleDefCount are the loaded ones.
VehicleDef gVehicleDefs[VEHICLE_DEF_CAPACITY];
int32_t gVehicleDefCount = 0;
VehicleDef gMenuHeliDef;
uint8_t gUseAlternativeSkin = 0;

namespace {

// The engine loops shared by every helicopter: slots 3 and 17 of the sound table.
enum { ENGINE_SOUND_SLOT = 3, ENGINE_SOUND_LOW_SLOT = 17 };

// The old loops are freed before the new ones load, so a repeated "#category" line replaces them
// rather than stacking. Because these slots are shared, the category read last decides the sound
// of every helicopter.
void LoadEngineSounds(int32_t category)
{
    const char* const* pair = EngineSoundFiles(category);
    VEK_Sound& loop = gSoundEffects[ENGINE_SOUND_SLOT];
    VEK_Sound& low = gSoundEffects[ENGINE_SOUND_LOW_SLOT];
    VEK_FreeSound(&loop);
    VEK_FreeSound(&low);
    loop = VEK_LoadSound(pair[0]);
    VEK_ToggleSoundLoop(&loop);
    low = VEK_LoadSound(pair[1]);
    VEK_ToggleSoundLoop(&low);
    LogText("loaded vehicle sounds");
}

// The file being read, for the fault lines; a stream handed in alone is "vehicle.ini".
std::string sVehicleIniFile = "vehicle.ini";

void LogDoorIndexSkipped(const char* line) { LogFileFault(sVehicleIniFile, std::string("no such door: ") + line); }

}  // namespace

// Category 0 picks the light pair and 1 the medium pair. Every other value, such as 2, -1 or 7,
// picks the heavy pair.
const char* const* EngineSoundFiles(int32_t category)
{
    static const char* const kPairs[3][2] = {
        {"sfx/helilight.wav", "sfx/helilightlow.wav"},
        {"sfx/helimedium.wav", "sfx/helimediumlow.wav"},
        {"sfx/heliheavy.wav", "sfx/heliheavylow.wav"},
    };
    return kPairs[category == 0 ? 0 : category == 1 ? 1 : 2];
}

// FreeVehicleDef nulls the pointer after deleting it, so the destructor running afterwards deletes
// only null.
VehicleDef::~VehicleDef() { delete flightParams; }

// Lines with fewer than two tokens are ignored. "#mass" goes through the mass reader with a
// default. The float keys are matched against the table, and the first match writes through its
// member pointer and returns. The remaining keys are parsed with atoi, and unknown keys change
// nothing.
void ApplyVehicleIniLine(VehicleDef* def, const char* line)
{
    LineTokens t(line);
    if (t.count < 2)
        return;  // no key, or a key without its value
    const char* key = t[0];
    const char* v = t[1];
    struct FloatKey {
        const char* key;
        float VehicleValues::*field;
    };
    static const FloatKey kFloats[] = {
        {"#maxspeed", &VehicleValues::maxSpeed},     {"#torque", &VehicleValues::torque},
        {"#vir1y", &VehicleValues::mainRotorY},      {"#vir1z", &VehicleValues::mainRotorZ},
        {"#vir2y", &VehicleValues::secondRotorY},    {"#vir2z", &VehicleValues::secondRotorZ},
        {"#camdist", &VehicleValues::cameraDistance}, {"#sizexfront", &VehicleValues::sizeXFront},
        {"#sizexback", &VehicleValues::sizeXBack},   {"#sizez", &VehicleValues::sizeZ},
        {"#headright", &VehicleValues::headRight},   {"#headfront", &VehicleValues::headFront},
        {"#headup", &VehicleValues::headUp},         {"#lifting", &VehicleValues::liftTime},
        {"#height", &VehicleValues::height},         {"#length", &VehicleValues::length},
        {"#weight", &VehicleValues::weight},         {"#speed", &VehicleValues::speed},
        {"#range", &VehicleValues::range},
        {"#ceiling", &VehicleValues::ceiling},
    };
    if (KeyIs(key, "#mass")) {
        // The hull's body is dynamic: a mass of 0 would hold it on the pad for ever.
        VEK_ReadMassValue(sVehicleIniFile.c_str(), "#mass", v, HELICOPTER_DEFAULT_MASS, &def->mass);
        return;
    }
    for (const FloatKey& k : kFloats)
        if (KeyIs(key, k.key)) {
            // As "vehicle_phy.ini": a value that is not finite would reach the body.
            VEK_ReadFiniteValue(sVehicleIniFile.c_str(), k.key, v, &(def->*k.field));
            return;
        }
    if (KeyIs(key, "#name")) {
        // Copies at most VEHICLE_NAME_SIZE - 1 characters and always terminates the name.
        strncpy(def->name, v, VEHICLE_NAME_SIZE - 1);
        def->name[VEHICLE_NAME_SIZE - 1] = '\0';
    } else if (KeyIs(key, "#category")) {
        def->category = atoi(v);
        LoadEngineSounds(def->category);
    } else if (KeyIs(key, "#rot2v")) {
        def->secondRotorVertical = atoi(v) != 0;
    } else if (KeyIs(key, "#rot2dir")) {
        def->secondRotorReversed = atoi(v) != 0;
    } else if (KeyIs(key, "#addedmesh")) {
        def->addedMeshes = atoi(v);
    } else if (KeyIs(key, "#type")) {
        def->type = atoi(v);
    } else if (KeyIs(key, "#capacity")) {
        def->capacity = atoi(v);
    } else if (KeyIs(key, "#path_djoint") && t.count >= 3) {
        const int32_t d = atoi(v);
        if (d >= 0 && d < VEHICLE_DOOR_CAPACITY) {
            def->doors[d].usesPath = 1;
            def->doors[d].pathJoint = atoi(t[2]);
        } else {
            LogDoorIndexSkipped(line);
        }
    } else if (KeyIs(key, "#door_child") && t.count >= 3) {
        const int32_t d = atoi(v), c = atoi(t[2]);
        if (d >= 0 && d < VEHICLE_DOOR_CAPACITY && c >= 0 && c < VEHICLE_DOOR_CAPACITY)
            def->doors[d].childDoor = c;
        else
            LogDoorIndexSkipped(line);
    }
}

// Only the door path and child fields are reset before reading. All other fields keep their
// earlier values unless a line sets them.
void ReadVehicleIniStream(VehicleDef* def, FILE* file)
{
    for (VehicleDoor& door : def->doors) {
        door.childDoor = -1;
        door.childLink = nullptr;
        door.usesPath = 0;
        door.pathJoint = 0;
    }
    ForEachKeyLine(file, sVehicleIniFile.c_str(), [&](const char* line) { ApplyVehicleIniLine(def, line); });
}

// Always deletes the old parameters and returns a fresh object, whatever the file load reports.
VEK_FlightParams* ReloadFlightParams(VEK_FlightParams* old, const std::string& path)
{
    delete old;
    VEK_FlightParams* params = new VEK_FlightParams();
    VEK_LoadFlightParamsFile(params, path.c_str());
    return params;
}

void ReadVehicleIni(VehicleDef* def, const char* folder)
{
    const std::string base = std::string(folder) + "/";
    const std::string path = base + "vehicle.ini";
    FILE* file = VEK_OpenTextFile(path.c_str(), "r");
    const bool read = file != nullptr;
    if (read) {
        // Fault lines written during the read name this path.
        sVehicleIniFile = path;
        ReadVehicleIniStream(def, file);
        fclose(file);
        sVehicleIniFile = "vehicle.ini";
    } else {
        LogFileFault(path, OpenFaultText(errno, path) + ", the helicopter keeps its values");
    }
    // The flight parameters are reloaded even when vehicle.ini could not be opened.
    def->flightParams = ReloadFlightParams(def->flightParams, base + "vehicle_phy.ini");
    // Said only when there was data to load.
    if (read)
        LogText("loaded vehicle data");
}

// Reads the three rope speeds with atof. Any other key is ignored.
void ReadHoistDataStream(HoistAddon* hoist, FILE* file)
{
    ForEachKeyLine(file, "hoist data", [&](const char* line) {
        LineTokens t(line);
        if (t.count < 2)
            return;
        if (KeyIs(t[0], "#rope_speed_up"))
            hoist->ropeSpeedUp = (float)atof(t[1]);
        else if (KeyIs(t[0], "#rope_speed_down"))
            hoist->ropeSpeedDown = (float)atof(t[1]);
        else if (KeyIs(t[0], "#rope_speed_danger"))
            hoist->ropeSpeedDanger = (float)atof(t[1]);
    });
}

// Returns false for a slot outside the array or a file that cannot be opened. hoistAddonCount is
// not changed here.
bool ReadHoistData(VehicleDef* def, const char* path, int32_t slot)
{
    if (slot < 0 || slot >= HOIST_ADDON_CAPACITY)
        return false;
    FILE* file = VEK_OpenTextFile(path, "r");
    if (!file)
        return false;
    ReadHoistDataStream(&def->hoistAddons[slot], file);
    fclose(file);
    return true;
}

// Clears the door's link, request and opening state, and releases both of its models.
void ReleaseVehicleDoor(VehicleDoor* door)
{
    door->childLink = nullptr;
    door->childDoor = -1;
    door->request = 0;
    door->openAmount = 0.0f;
    VEK_ReleaseModel(&door->doorModel, 0);
    VEK_ReleaseModel(&door->boardingAnimation, 0);
}

void FreeVehicleDef(VehicleDef* def)
{
    delete def->flightParams;
    def->flightParams = nullptr;
    // Only hoist models below the count are released, and the count then drops to 0.
    for (int32_t i = 0; i < def->hoistAddonCount && i < HOIST_ADDON_CAPACITY; ++i)
        VEK_ReleaseModel(&def->hoistAddons[i].hoistModel, 0);
    def->hoistAddonCount = 0;
    VEK_ReleaseModel(&def->hullModel, 0);
    VEK_ReleaseModel(&def->glassModel, 0);
    for (VEK_Ms3d_model& m : def->addModels)
        VEK_ReleaseModel(&m, 0);  // slot 0's blade elements go with it
    VEK_ReleaseModel(&def->pathModel, 0);
    // Every record, not only those below the counts: a gap in the door files
    // leaves a loaded door past doorCount, which must not outlive the release.
    for (VehicleDoor& door : def->doors)
        ReleaseVehicleDoor(&door);
    // Each seat loses its actor and its animation model.
    for (PassengerSeat& seat : def->seats) {
        seat.actor = -1;
        VEK_ReleaseModel(&seat.seatAnimation, 0);
    }
}

// Releases the loaded definitions below the count, clamped to the table size, then empties the
// count.
void FreeVehicleDefs()
{
    for (int32_t i = 0; i < gVehicleDefCount && i < VEHICLE_DEF_CAPACITY; ++i)
        FreeVehicleDef(&gVehicleDefs[i]);
    gVehicleDefCount = 0;
}
