// Helicopter folders into VehicleDef records: the full set of a flying
// helicopter, its hoists, and the reduced set of the menus. Every optional
// file is looked for first; what is missing is logged and skipped.
#include "vehicle_def.h"

#include "car_def.h"
#include "ship_def.h"

#include "asset_lists.h"
#include "log.h"
#include "model_lists.h"
#include "profile.h"
#include "vek_model_options.h"
#include "vek_utils.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string FileIn(const std::string& folder, const char* name) { return folder + "/" + name; }

// Builds the path of a numbered file: the format is filled into a 64-byte name and joined to the
// folder with "/". For example, "vehicle_door%d.ms3d" with 3 gives "<folder>/vehicle_door3.ms3d".
// snprintf cuts off longer names.
std::string NumberedFileIn(const std::string& folder, const char* format, int32_t n)
{
    char name[64];
    snprintf(name, sizeof name, format, n);
    return FileIn(folder, name);
}

bool Exists(const std::string& path) { return VEK_FileExists(path.c_str()); }

// Loads the model with loader flag 0, then the textures its materials name.
void LoadWithTextures(VEK_Ms3d_model* model, const std::string& path)
{
    VEK_LoadModel(model, path.c_str(), 0);
    VEK_LoadModelTextures(model);
}

// Only material 0 gets the new texture; any other material keeps its own.
void ReplaceFirstTexture(VEK_Ms3d_model* model, const std::string& path)
{
    VEK_ReplaceMaterialTexture(model, VEK_GetMaterial(model, 0), path.c_str());
}

// Puts the alternative skin on a model while the flag holds; a folder
// without "material1.dds" says so once and ends the flag.
void ApplySkin(VEK_Ms3d_model* model, const std::string& folder, bool* skin)
{
    // The flag is the caller's local copy of the skin setting, so clearing it below affects only
    // the rest of that caller's load and leaves gUseAlternativeSkin as it was.
    if (!*skin)
        return;
    const std::string skinPath = FileIn(folder, "material1.dds");
    if (Exists(skinPath)) {
        ReplaceFirstTexture(model, skinPath);
        LogText("loaded vehicle alternative skin");
    } else {
        LogText("not loaded vehicle alternative skin");
        *skin = false;
    }
}

// Add-on n ("vehicle_add<n>.ms3d") into its slot n - 1.
enum AddOnFlags { RELEASE_ALWAYS = 1, UNWEIGHTED = 2, WITH_ELEMENTS = 4 };

// Slot n - 1 takes add-on n, so n = 3 loads "vehicle_add3.ms3d" into addModels[2]. With
// RELEASE_ALWAYS a missing file leaves the slot empty. Without it, a missing file keeps whatever
// model the slot held from an earlier load. An existing file always replaces the old model.
void LoadAddOn(VehicleDef* def, const std::string& folder, int32_t n, int32_t flags)
{
    VEK_Ms3d_model* slot = &def->addModels[n - 1];
    const std::string path = NumberedFileIn(folder, "vehicle_add%d.ms3d", n);
    const bool exists = Exists(path);
    if ((flags & RELEASE_ALWAYS) || exists)
        VEK_ReleaseModel(slot, 0);
    char line[40];
    if (!exists) {
        snprintf(line, sizeof line, "not loaded vehicle add%d", n);
        LogText(line);
        return;
    }
    LoadWithTextures(slot, path);
    if (flags & UNWEIGHTED)
        VEK_SetWeightedSkinning(slot, 0);
    RefreshLoadingScreen();
    if (flags & WITH_ELEMENTS) {
        // The blade elements are numbered from 0; the count stops at a gap.
        int32_t count = 0;
        // The element names are fixed to add-on 1, whatever n is. Only the main-rotor call passes
        // WITH_ELEMENTS. For example, elements 0, 1 and 3 give a count of 2.
        while (Exists(NumberedFileIn(folder, "vehicle_add1_element%d.ms3d", count)))
            ++count;
        // The child slots are allocated in one step. If that fails, no element is loaded and the
        // add-on itself stays loaded.
        if (count > 0 && VEK_AllocChildModels(slot, (uint32_t)count))
            for (int32_t i = 0; i < count; ++i)
                LoadWithTextures(VEK_GetChildModel(slot, i), NumberedFileIn(folder, "vehicle_add1_element%d.ms3d", i));
    }
    snprintf(line, sizeof line, "loaded vehicle add%d", n);
    LogText(line);
}

// Door records 0 to doorCount - 1 get "material1.dds" on their first material. Without the file
// this does nothing.
void SkinDoors(VehicleDef* def, const std::string& folder)
{
    const std::string skinPath = FileIn(folder, "material1.dds");
    if (!Exists(skinPath))
        return;
    for (int32_t d = 0; d < def->doorCount; ++d)
        ReplaceFirstTexture(&def->doors[d].doorModel, skinPath);
}

// This is installed as the model list's release, and it frees the car, ship and helicopter tables
// in that order.
void FreeListedDefinitions()
{
    FreeCarDefs();
    FreeShipDefs();
    FreeVehicleDefs();
}

void LoadListedVehicleDef(int32_t slot, const char* folder)
{
    // A slot outside the table is ignored, so the model list cannot write past gVehicleDefs.
    if (slot < 0 || slot >= VEHICLE_DEF_CAPACITY)
        return;
    VEK_SetLodLoading(gModelListLod);
    LoadVehicleDef(&gVehicleDefs[slot], folder);
    gVehicleDefs[slot].index = slot;
    // The count only grows, and it covers the highest slot loaded. Slot 4 loaded while the count
    // is 2 makes it 5, and skipped lower slots count as records too.
    if (gVehicleDefCount < slot + 1)
        gVehicleDefCount = slot + 1;
}

}  // namespace

// The count is reset first. Each of the eight door numbers is then checked, so a reload with fewer
// door files drops the count even though the old records keep their models.
void LoadVehicleDoors(VehicleDoor* doors, int32_t* doorCount, const std::string& folder,
                      const VEK_Ms3d_model* jointModel, int32_t* doorJoints, float* doorReach)
{
    *doorCount = 0;
    for (int32_t d = 0; d < VEHICLE_DOOR_CAPACITY; ++d) {
        if (jointModel) {
            char joint[16];
            snprintf(joint, sizeof joint, "#door%d", d);
            // Joints are looked up for every door number, whether or not its door file exists.
            doorJoints[d] = VEK_FindJoint(jointModel, joint);
            // Only "#door0" carries the reach, read with atof. A comment of "1.5" gives 1.5, and
            // text that is not a number gives 0.
            if (d == 0 && doorJoints[0] >= 0)
                if (const char* comment = VEK_GetJointComment(jointModel, doorJoints[0]))
                    *doorReach = (float)atof(comment);
        }
        const std::string path = NumberedFileIn(folder, "vehicle_door%d.ms3d", d);
        // A missing door file leaves record d untouched, including any model from an earlier load.
        if (!Exists(path))
            continue;
        VehicleDoor& door = doors[d];
        // The old model is released before the load so a reload does not leak it. The door also
        // starts closed and idle.
        VEK_ReleaseModel(&door.doorModel, 0);
        door.request = 0;
        door.openAmount = 0.0f;
        LoadWithTextures(&door.doorModel, path);
        if (jointModel) {
            // The old animation goes even when no new file exists, so a stale one cannot stay on
            // the door. Without a joint model, as in the menu load, boarding animations are not
            // touched.
            VEK_ReleaseModel(&door.boardingAnimation, 0);
            const std::string boarding = NumberedFileIn(folder, "vehicle_actor_animation%d.ms3d", d);
            if (Exists(boarding))
                VEK_LoadModel(&door.boardingAnimation, boarding.c_str(), 0);
        }
        // For example, files 0 and 2 give a count of 2, with records 0 and 2 loaded and record 1
        // left as it was.
        ++*doorCount;  // door d stays in record d, whatever the count
    }
}

void LoadPassengerSeats(PassengerSeat* seats, int32_t* seatCount, const std::string& folder)
{
    // Seat animations are packed from seat 0, whatever their file numbers.
    *seatCount = 0;
    for (int32_t i = 0; i < PASSENGER_SEAT_CAPACITY; ++i) {
        const std::string seatFile = NumberedFileIn(folder, "cargo_actor_animation%d.ms3d", i);
        if (!Exists(seatFile))
            continue;
        // Files 1 and 4 fill seats[0] and seats[1], with a count of 2. Records above the count
        // keep their old animations, and each loaded seat starts empty (actor -1).
        PassengerSeat& seat = seats[*seatCount];
        seat.actor = -1;
        VEK_ReleaseModel(&seat.seatAnimation, 0);
        VEK_LoadModel(&seat.seatAnimation, seatFile.c_str(), 0);
        ++*seatCount;
    }
}

std::string HelicopterFolder(int32_t number)
{
    char folder[48];
    // With %02d, number 3 gives "vehicle03" and 12 gives "vehicle12".
    snprintf(folder, sizeof folder, "models/vehicles/vehicle%02d", number);
    return folder;
}

// The two hoist files are packed into the slots in order of their numbers. If only
// "vehicle_add9_2" exists, it becomes slot 0 and reads "vehicle_add9_1_data.txt". A missing data
// file leaves that slot's rope speeds as they were. The result tells whether any hoist loaded.
bool LoadHoistAddons(VehicleDef* def, const char* folderName)
{
    const std::string folder = folderName;
    bool skin = gUseAlternativeSkin != 0;
    def->hoistAddonCount = 0;
    for (int32_t n = 1; n <= HOIST_ADDON_CAPACITY; ++n) {
        const std::string path = NumberedFileIn(folder, "vehicle_add9_%d.ms3d", n);
        if (!Exists(path))
            continue;
        const int32_t s = def->hoistAddonCount;
        HoistAddon& hoist = def->hoistAddons[s];
        LoadWithTextures(&hoist.hoistModel, path);
        RefreshLoadingScreen();
        LogText("loaded vehicle add9");
        ApplySkin(&hoist.hoistModel, folder, &skin);
        // The data file goes by the slot, not by the model's number.
        const std::string data = NumberedFileIn(folder, "vehicle_add9_%d_data.txt", s + 1);
        if (Exists(data))
            ReadHoistData(def, data.c_str(), s);
        ++def->hoistAddonCount;
    }
    return def->hoistAddonCount > 0;
}

void LoadVehicleDef(VehicleDef* def, const char* folderName)
{
    const std::string folder = folderName;
    // The ini comes first because its addedMeshes value picks the add-ons below. Its "#category"
    // lines also load the engine sounds.
    ReadVehicleIni(def, folderName);
    LoadHoistAddons(def, folderName);
    bool skin = gUseAlternativeSkin != 0;
    LogText("loaded vehicle 1");

    // The hull has to load before the doors, because the door joints and the reach are read from
    // this model.
    VEK_ReleaseModel(&def->hullModel, 0);
    LoadWithTextures(&def->hullModel, FileIn(folder, "vehicle.ms3d"));
    VEK_ReleaseModel(&def->glassModel, 0);
    LoadWithTextures(&def->glassModel, FileIn(folder, "vehicle_glass.ms3d"));
    // The skin goes on the hull only. If the folder lacks "material1.dds", the local flag is
    // cleared here, so the doors skip it too.
    ApplySkin(&def->hullModel, folder, &skin);

    VEK_ReleaseModel(&def->pathModel, 0);
    const std::string path = FileIn(folder, "vehicle_path.ms3d");
    if (Exists(path))
        VEK_LoadModel(&def->pathModel, path.c_str(), 0);

    LoadVehicleDoors(def->doors, &def->doorCount, folder, &def->hullModel, def->doorJoints, &def->doorReach);

    LoadPassengerSeats(def->seats, &def->seatCount, folder);

    // SkinDoors checks the file again. The door records were loaded with their own textures first.
    if (skin && def->doorCount != 0)
        SkinDoors(def, folder);
    RefreshLoadingScreen();

    // addedMeshes decides which add-ons load. A value of 2 loads 1 (with blade elements), 5, 7, 8,
    // 6 and 2, but not 3 or 4, whose slots keep any earlier model. Add-on 3 loads before the
    // others whenever the value is above 2.
    if (def->addedMeshes > 2)
        LoadAddOn(def, folder, 3, RELEASE_ALWAYS);
    if (def->addedMeshes > 0) {
        LoadAddOn(def, folder, 1, RELEASE_ALWAYS | UNWEIGHTED | WITH_ELEMENTS);
        // These four are not released when their files are missing, so an earlier model of the
        // same record stays.
        LoadAddOn(def, folder, 5, 0);
        LoadAddOn(def, folder, 7, 0);
        LoadAddOn(def, folder, 8, 0);
        LoadAddOn(def, folder, 6, 0);
        if (def->addedMeshes > 1)
            LoadAddOn(def, folder, 2, RELEASE_ALWAYS | UNWEIGHTED);
        if (def->addedMeshes > 3)
            LoadAddOn(def, folder, 4, RELEASE_ALWAYS);
    }
    LogText("loaded vehicle materials");
}

// The menu set is only the ini values, the hull, the glass, the doors without joints, and add-ons
// 1 to 3. No hoists, seats, path model or flight parameters are loaded here.
void LoadMenuHelicopter(int32_t number, uint8_t reload)
{
    (void)reload;  // every caller reloads: the models are released before they load again
    VehicleDef* def = &gMenuHeliDef;
    const std::string folder = HelicopterFolder(number);
    // This skin choice ignores gUseAlternativeSkin. On levels 1, 3 and 5 only an odd selected
    // helicopter gets the skin, and on other levels the skin is always tried.
    bool skin = true;
    if (gCurrentLevel == 1 || gCurrentLevel == 3 || gCurrentLevel == 5)
        skin = (gSelectedHelicopter & 1) != 0;

    ReadVehicleIni(def, folder.c_str());
    VEK_ReleaseModel(&def->glassModel, 0);
    LoadWithTextures(&def->glassModel, FileIn(folder, "vehicle_glass.ms3d"));
    VEK_ReleaseModel(&def->hullModel, 0);
    LoadWithTextures(&def->hullModel, FileIn(folder, "vehicle.ms3d"));
    ApplySkin(&def->hullModel, folder, &skin);

    // Without a joint model, no door joints, reach or boarding animations are read for the menu.
    LoadVehicleDoors(def->doors, &def->doorCount, folder, nullptr, nullptr, nullptr);
    LogText("helicopter doors loaded");
    if (skin && def->doorCount != 0 && Exists(FileIn(folder, "material1.dds"))) {
        SkinDoors(def, folder);
        LogText("alternative skin for helicopter doors loaded");
    }

    // The slot is released only when it holds vertices. The file is then loaded without an
    // existence check.
    auto reloadSlot = [&](int32_t n, bool textures) {
        VEK_Ms3d_model* slot = &def->addModels[n - 1];
        if (VEK_GetVertexCount(slot) != 0)
            VEK_ReleaseModel(slot, 0);
        const std::string file = NumberedFileIn(folder, "vehicle_add%d.ms3d", n);
        VEK_LoadModel(slot, file.c_str(), 0);
        if (textures)
            VEK_LoadModelTextures(slot);
        return slot;
    };
    if (def->addedMeshes > 0) {
        reloadSlot(1, true);
        if (def->addedMeshes > 1)
            reloadSlot(2, true);
        if (def->addedMeshes > 2)
            ReplaceFirstTexture(reloadSlot(3, false), FileIn(folder, "interiorlow.dds"));
        LogText("helicopter addons loaded");
    }
    LogText("loaded vehicle 2");
}

// These four function pointers must be in gModelListLoaders before the model list loads any
// vehicle.
void InstallVehicleDefLoaders()
{
    gModelListLoaders.loadVehicleDef = LoadListedVehicleDef;
    gModelListLoaders.loadCarDef = LoadListedCarDef;
    gModelListLoaders.loadShipDef = LoadListedShipDef;
    gModelListLoaders.freeDefinitions = FreeListedDefinitions;
}
