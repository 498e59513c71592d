/*
 * Fills the table of ground-vehicle definitions, one record per model-list folder.
 * LoadListedCarDef picks the slot. LoadCarDef reads the data file line by line through
 * ApplyCarDataLine, replaces the engine vehicle, then loads the glass, path, door and seat models.
 * The record owns its engine vehicle, and both FreeCarDefVehicle and the destructor free it.
 * FreeCarDefs frees the loaded records in slot order.
 */
#include "car_def.h"

#include "car_instance.h"
#include "key_lines.h"
#include "line_tokens.h"
#include "model_lists.h"
#include "vek_model_options.h"
#include "vek_textfile.h"
#include "vek_utils.h"
#include "vek_vehicle_def.h"

#include <cstdlib>
#include <string>

CarDef gCarDefs[CAR_DEF_CAPACITY];
int32_t gCarDefCount = 0;

namespace {

// Joins folder and file with a slash: "cars/van" and "vehicle.ini" give "cars/van/vehicle.ini".
std::string FileIn(const char* folder, const char* name) { return std::string(folder) + "/" + name; }

// Resets every door record up to the capacity, not only those below doorCount. A childDoor of -1
// means no child, and CreateCar builds each instance's childLink from childDoor.
void ResetDoorLinks(CarDef* def)
{
    for (VehicleDoor& door : def->doors) {
        door.usesPath = 0;
        door.pathJoint = 0;
        door.childDoor = -1;
        door.childLink = nullptr;
    }
}

}  // namespace

// Frees the vehicle the same way FreeCarDefVehicle does. Copying is deleted, so two records can
// never hold the same owned pointer.
CarDef::~CarDef()
{
    if (vehicle) {
        VEK_DestroyVehicleDef(vehicle);
        delete vehicle;
    }
}

// Lines with fewer than two tokens and lines with unknown keys are ignored. Door numbers outside 0
// to VEHICLE_DOOR_CAPACITY-1 are dropped. atoi reads non-numeric text as 0, so "#path_djoint x 3"
// sets door 0.
void ApplyCarDataLine(CarDef* def, const char* line)
{
    LineTokens t(line);
    if (t.count < 2)
        return;
    if (KeyIs(t[0], "#camdist")) {
        def->camDistance = (float)atof(t[1]);
    } else if (KeyIs(t[0], "#capacity")) {
        def->capacity = atoi(t[1]);
    } else if (KeyIs(t[0], "#path_djoint")) {
        if (t.count < 3)
            return;
        const int32_t d = atoi(t[1]);
        if (d >= 0 && d < VEHICLE_DOOR_CAPACITY) {
            def->doors[d].usesPath = 1;
            def->doors[d].pathJoint = atoi(t[2]);
        }
    } else if (KeyIs(t[0], "#door_child")) {
        if (t.count < 3)
            return;
        const int32_t d = atoi(t[1]), c = atoi(t[2]);
        if (d >= 0 && d < VEHICLE_DOOR_CAPACITY && c >= 0 && c < VEHICLE_DOOR_CAPACITY)
            def->doors[d].childDoor = c;
    }
}

// The reset comes first, so a reload never keeps links that the new file leaves out.
void ReadCarDataStream(CarDef* def, FILE* file)
{
    ResetDoorLinks(def);
    ForEachKeyLine(file, "vehicle_data.ini", [&](const char* line) { ApplyCarDataLine(def, line); });
}

// A file that gives neither a chassis model path nor a wheel model is destroyed and deleted here.
// Callers therefore get null or a vehicle whose models and textures are already loaded.
VEK_WheeledVehicle* LoadCarVehicleFile(const char* path)
{
    auto* vehicle = new VEK_WheeledVehicle;
    VEK_ClearWheeledVehicle(vehicle);
    VEK_LoadWheeledVehicleFile(vehicle, path);
    if (!vehicle->modelPath && vehicle->wheelModelCount == 0) {
        VEK_DestroyVehicleDef(vehicle);
        delete vehicle;
        return nullptr;
    }
    VEK_LoadVehicleModels(vehicle);
    VEK_LoadVehicleTextures(vehicle);
    return vehicle;
}

// Nulls the pointer after deleting, so a second call or the destructor finds nothing to free.
void FreeCarDefVehicle(CarDef* def)
{
    if (!def->vehicle)
        return;
    VEK_DestroyVehicleDef(def->vehicle);
    delete def->vehicle;
    def->vehicle = nullptr;
}

// A missing data file leaves the earlier values and door links as they were. The engine vehicle is
// always replaced, and the replacement may be null.
void ReadCarData(CarDef* def, const char* folder)
{
    if (FILE* file = VEK_OpenTextFile(FileIn(folder, "vehicle_data.ini").c_str(), "r")) {
        ReadCarDataStream(def, file);
        fclose(file);
    }
    FreeCarDefVehicle(def);
    def->vehicle = LoadCarVehicleFile(FileIn(folder, "vehicle.ini").c_str());
}

// The glass model loads even without a chassis. Without one, doorCount stays 0 and the path, door
// and seat models are not loaded.
void LoadCarDef(CarDef* def, const char* folderName)
{
    ReadCarData(def, folderName);
    def->doorCount = 0;
    VEK_ReleaseModel(&def->glassModel, 0);
    VEK_LoadModel(&def->glassModel, FileIn(folderName, "vehicle_glass.ms3d").c_str(), 0);
    VEK_LoadModelTextures(&def->glassModel);
    if (!def->vehicle || !def->vehicle->chassisModel)
        return;

    const std::string folder = folderName;
    VEK_ReleaseModel(&def->pathModel, 0);
    const std::string path = FileIn(folderName, "vehicle_path.ms3d");
    // The path model is optional; when the file is absent it stays released.
    if (VEK_FileExists(path.c_str()))
        VEK_LoadModel(&def->pathModel, path.c_str(), 0);
    LoadVehicleDoors(def->doors, &def->doorCount, folder, def->vehicle->chassisModel, def->doorJoints,
                     &def->doorReach);
    LoadPassengerSeats(def->seats, &def->seatCount, folder);
}

void ReloadCarDefTextures(CarDef* def)
{
    if (def->vehicle)
        VEK_LoadVehicleTextures(def->vehicle);
    for (int32_t d = 0; d < def->doorCount && d < VEHICLE_DOOR_CAPACITY; ++d)
        VEK_LoadModelTextures(&def->doors[d].doorModel);
}

void FreeCarDef(CarDef* def)
{
    FreeCarDefVehicle(def);
    VEK_ReleaseModel(&def->pathModel, 0);
    VEK_ReleaseModel(&def->glassModel, 0);
    // Every door record: a gap in the door files leaves a loaded door past
    // doorCount, which must not outlive the release.
    for (VehicleDoor& door : def->doors)
        ReleaseVehicleDoor(&door);
    for (int32_t s = 0; s < def->seatCount && s < PASSENGER_SEAT_CAPACITY; ++s) {
        def->seats[s].actor = -1;
        VEK_ReleaseModel(&def->seats[s].seatAnimation, 0);
    }
    def->doorCount = 0;
}

void FreeCarDefs()
{
    // A live car points into its definition (and its engine vehicle into the
    // definition's): it goes first.
    ReleaseAllCars();
    // gCarDefCount is the highest loaded slot plus one, so unloaded slots below it are freed too.
    for (int32_t i = 0; i < gCarDefCount && i < CAR_DEF_CAPACITY; ++i)
        FreeCarDef(&gCarDefs[i]);
    gCarDefCount = 0;
}

// Out-of-range slots are ignored. Loading slot 3 into an empty table sets gCarDefCount to 4 and
// leaves slots 0 to 2 untouched; the count never shrinks here.
void LoadListedCarDef(int32_t slot, const char* folder)
{
    if (slot < 0 || slot >= CAR_DEF_CAPACITY)
        return;
    // The level-of-detail setting must come before LoadCarDef loads any model.
    VEK_SetLodLoading(gModelListLod);
    LoadCarDef(&gCarDefs[slot], folder);
    gCarDefs[slot].index = slot;
    if (gCarDefCount < slot + 1)
        gCarDefCount = slot + 1;
}
