/*
 * Parses a wheeled-vehicle definition from "#key value" lines into a VEK_WheeledVehicle. The lines
 * come from a file or a memory buffer, and the definition owns every string, model record and
 * wheel array it holds. Each line is tokenized and tried first against the fixed chassis keys.
 * What is left is matched as an indexed "#m<n>" wheel-model path or a "#t<n>_<field>" wheel field,
 * and these only land once "#max_wheel_model" or "#max_wheel" has sized the arrays. Model records
 * are created empty while parsing and filled later by VEK_LoadVehicleModels; textures and release
 * are handled over the same set of models. Mass faults are reported under the name in
 * sReadingFile, which the file loader points at its path for the length of the read.
 */
#include "vek_vehicle_def.h"

#include "vek_file_faults.h"
#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics_tags.h"
#include "vek_textfile.h"
#include "vek_tokenizer.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

namespace {

// The file being read, for the fault lines; lines from memory name the kind.
const char* sReadingFile = "vehicle.ini";

// Heap copy, freed with std::free like every string the definition owns; null when malloc fails.
char* CopyString(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Paths in content files may use Windows separators.
char* CopyPath(const char* text)
{
    // Copies, then turns every backslash into a slash, so "cars\van.ms3d" is stored as
    // "cars/van.ms3d"; a failed copy gives null.
    char* copy = CopyString(text);
    if (copy)
        for (char* p = copy; *p; p++)
            if (*p == '\\') *p = '/';
    return copy;
}

// atoi's reading (leading blanks, sign, digits up to the first other byte,
// 0 without digits), clamped to 32 bits instead of overflowing.
int32_t ReadInt(const char* text)
{
    // strtoll itself saturates at the long long range, so "99999999999" clamps here to INT32_MAX,
    // while "-7x" gives -7.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

float ReadFloat(const char* text) { return std::strtof(text, nullptr); }

// Matches "<prefix><n>" followed by the rest, where <n> is written as "%d"
// writes a non-negative number (no sign, no leading zeros). The prefix is
// compared without regard to case.
bool SplitIndexedKey(const char* key, const char* prefix, int32_t* index, const char** rest)
{
    // For key "#t12_friction" and prefix "#t" this yields index 12 and rest "_friction"; "#t"
    // alone, "#tx" and "#t012_x" fail, the last because of its leading zero.
    const size_t n = std::strlen(prefix);
    if (strncasecmp(key, prefix, n) != 0) return false;
    const char* p = key + n;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    if (*p == '0' && std::isdigit(static_cast<unsigned char>(p[1]))) return false;
    long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p - '0');
        // Checked after each digit, so a long run of digits fails instead of wrapping.
        if (v > INT32_MAX) return false;
        p++;
    }
    *index = static_cast<int32_t>(v);
    *rest = p;
    return true;
}

// Compared without case; any other text, including one without the '#', gives VEK_WHEEL_NONE.
int32_t ParseWheelType(const char* text)
{
    if (strcasecmp(text, "#FWD") == 0) return VEK_WHEEL_FWD;
    if (strcasecmp(text, "#RWD") == 0) return VEK_WHEEL_RWD;
    if (strcasecmp(text, "#FWD_INV") == 0) return VEK_WHEEL_FWD_INV;
    if (strcasecmp(text, "#RWD_INV") == 0) return VEK_WHEEL_RWD_INV;
    return VEK_WHEEL_NONE;
}

void DeleteModel(VEK_Ms3d_model*& model)
{
    // Releases the model's data, deletes the record and nulls the caller's pointer, so a second
    // call on the same pointer does nothing.
    if (!model) return;
    VEK_ReleaseModel(model, 0);
    delete model;
    model = nullptr;
}

void FreeWheelModels(VEK_WheeledVehicle* def)
{
    // Relies on wheelModelCount still matching both arrays; null path slots are harmless to
    // std::free.
    if (def->wheelModels) {
        for (int32_t i = 0; i < def->wheelModelCount; i++) DeleteModel(def->wheelModels[i]);
        delete[] def->wheelModels;
        def->wheelModels = nullptr;
    }
    if (def->wheelModelPaths) {
        for (int32_t i = 0; i < def->wheelModelCount; i++) std::free(def->wheelModelPaths[i]);
        delete[] def->wheelModelPaths;
        def->wheelModelPaths = nullptr;
    }
    def->wheelModelCount = 0;
}

void FreeWheels(VEK_WheeledVehicle* def)
{
    // Each wheel's loose body is deleted before the array that holds the pointers; null bodies
    // make delete a no-op.
    if (def->wheels) {
        for (int32_t i = 0; i < def->wheelCount; i++) {
            delete def->wheels[i].looseWheel;  // the destructor removes it from its world
            def->wheels[i].looseWheel = nullptr;
        }
        delete[] def->wheels;
        def->wheels = nullptr;
    }
    def->wheelCount = 0;
}

void SetWheelModelCount(VEK_WheeledVehicle* def, int32_t n)
{
    // Zero, negative and over-limit counts leave the existing arrays and count as they were.
    if (n <= 0) return;
    if (n > VEK_MAX_VEHICLE_WHEEL_MODELS) {
        std::printf("vehicle: %d wheel models are more than %d, line skipped\n", n, VEK_MAX_VEHICLE_WHEEL_MODELS);
        return;
    }
    // Both new arrays are built before the old ones are freed, so a failed allocation keeps the
    // previous set intact; value-initialization starts every path slot at null.
    char** paths = new (std::nothrow) char*[n]();
    VEK_Ms3d_model** models = new (std::nothrow) VEK_Ms3d_model*[n]();
    if (!paths || !models) {
        delete[] paths;
        delete[] models;
        return;
    }
    // A second count replaces the first: the old models and paths are freed,
    // not dropped.
    FreeWheelModels(def);
    def->wheelModelPaths = paths;
    def->wheelModels = models;
    def->wheelModelCount = n;
    // Every index gets an empty record, so later loads have a model for each slot and only paths
    // may stay null.
    for (int32_t i = 0; i < n; i++) models[i] = new VEK_Ms3d_model();
}

void SetWheelCount(VEK_WheeledVehicle* def, int32_t n)
{
    if (n <= 0) return;
    if (n > VEK_MAX_VEHICLE_WHEELS) {
        std::printf("vehicle: %d wheels are more than %d, line skipped\n", n, VEK_MAX_VEHICLE_WHEELS);
        return;
    }
    // Built before FreeWheels runs, so a failed allocation keeps the old wheels;
    // value-initialization zeroes every field not set below.
    VEK_WheelDef* wheels = new (std::nothrow) VEK_WheelDef[n]();
    if (!wheels) return;
    FreeWheels(def);
    for (int32_t i = 0; i < n; i++) {
        // -1 marks a wheel not yet placed among a raycast vehicle's wheels.
        wheels[i].vehicleWheelIndex = -1;
        wheels[i].mass = VEK_WHEEL_DEFAULT_MASS;
    }
    def->wheels = wheels;
    def->wheelCount = n;
}

// Sets one wheel field from the part after "#t<n>_", compared without case; key is the whole token
// and only names the mass fault. Returns false, touching nothing, when the field is unknown.
bool ApplyWheelKey(VEK_WheelDef* w, const char* key, const char* field, const char* value)
{
    struct FloatKey {
        const char* name;
        float VEK_WheelDef::*member;
    };
    static const FloatKey floats[] = {
        {"friction", &VEK_WheelDef::friction},
        {"roll_influence", &VEK_WheelDef::rollInfluence},
        {"suspension_length", &VEK_WheelDef::suspensionLength},
        {"suspension_damping", &VEK_WheelDef::suspensionDamping},
        {"suspension_stiffness", &VEK_WheelDef::suspensionStiffness},
        {"suspension_compression", &VEK_WheelDef::suspensionCompression},
    };
    // A torn-off wheel of mass 0 would hang in the air where it came off.
    if (strcasecmp(field, "mass") == 0) VEK_ReadMassValue(sReadingFile, key, value, VEK_WHEEL_DEFAULT_MASS, &w->mass);
    else if (strcasecmp(field, "type") == 0) w->type = ParseWheelType(value);
    else if (strcasecmp(field, "material") == 0) w->material = VEK_ParseMaterialTag(value);
    else if (strcasecmp(field, "collision") == 0) w->shape = VEK_ParseShapeTag(value);
    else if (strcasecmp(field, "steer_type") == 0) w->steerType = ReadInt(value);
    else if (strcasecmp(field, "model_index") == 0) w->modelIndex = ReadInt(value);
    else if (strcasecmp(field, "position_x") == 0) w->position[0] = ReadFloat(value);
    else if (strcasecmp(field, "position_y") == 0) w->position[1] = ReadFloat(value);
    else if (strcasecmp(field, "position_z") == 0) w->position[2] = ReadFloat(value);
    else {
        // Fields the chain does not handle are looked up among the plain float members.
        for (const FloatKey& k : floats) {
            if (strcasecmp(field, k.name) == 0) {
                w->*k.member = ReadFloat(value);
                return true;
            }
        }
        return false;
    }
    return true;
}

// The fixed keys; false when the key is none of them.
bool ApplyFixedKey(VEK_WheeledVehicle* def, const char* key, const char* value)
{
    struct FloatKey {
        const char* name;
        float VEK_WheeledVehicle::*member;
    };
    static const FloatKey floats[] = {
        {"#max_brake", &VEK_WheeledVehicle::maxBrake},
        {"#max_force", &VEK_WheeledVehicle::maxForce},
        {"#max_force_reverse", &VEK_WheeledVehicle::maxForceReverse},
        {"#max_speed", &VEK_WheeledVehicle::maxSpeed},
        {"#max_speed_reverse", &VEK_WheeledVehicle::maxSpeedReverse},
        {"#max_steer_angle", &VEK_WheeledVehicle::maxSteerAngle},
        {"#steer_speed", &VEK_WheeledVehicle::steerSpeed},
    };
    if (strcasecmp(key, "#mass") == 0) {
        // The chassis is a dynamic body: a mass of 0 would park it for ever.
        VEK_ReadMassValue(sReadingFile, "#mass", value, VEK_VEHICLE_DEFAULT_MASS, &def->mass);
    } else if (strcasecmp(key, "#name") == 0) {
        std::free(def->name);
        def->name = CopyString(value);
    } else if (strcasecmp(key, "#model") == 0) {
        // A new "#model" replaces both path and record; the old record's data is released and the
        // fresh, empty record waits for VEK_LoadVehicleModels.
        std::free(def->modelPath);
        def->modelPath = CopyPath(value);
        DeleteModel(def->chassisModel);
        def->chassisModel = new VEK_Ms3d_model();
    } else if (strcasecmp(key, "#material") == 0) {
        def->material = VEK_ParseMaterialTag(value);
    } else if (strcasecmp(key, "#collision") == 0) {
        def->shape = VEK_ParseShapeTag(value);
    } else if (strcasecmp(key, "#crash_model") == 0) {
        // Any non-zero integer turns a flag on, so "2" counts as on and "x" reads 0 and counts as
        // off.
        def->crashModel = ReadInt(value) != 0;
    } else if (strcasecmp(key, "#crash_physic") == 0) {
        def->crashPhysic = ReadInt(value) != 0;
    } else if (strcasecmp(key, "#fwd") == 0) {
        def->frontDrive = ReadInt(value) != 0;
    } else if (strcasecmp(key, "#rwd") == 0) {
        def->rearDrive = ReadInt(value) != 0;
    } else if (strcasecmp(key, "#max_wheel_model") == 0) {
        SetWheelModelCount(def, ReadInt(value));
    } else if (strcasecmp(key, "#max_wheel") == 0) {
        SetWheelCount(def, ReadInt(value));
    } else {
        // Float keys not in the chain come from this table; a key matching none returns false so
        // the caller tries the indexed forms.
        for (const FloatKey& k : floats) {
            if (strcasecmp(key, k.name) == 0) {
                def->*k.member = ReadFloat(value);
                return true;
            }
        }
        return false;
    }
    return true;
}

// Frees what VEK_TokenizeLine handed back: count malloc'd strings, then the array holding them.
void FreeTokens(char** tokens, int32_t count)
{
    for (int32_t i = 0; i < count; i++) std::free(tokens[i]);
    std::free(tokens);
}

}  // namespace

VEK_WheeledVehicle::VEK_WheeledVehicle() { VEK_ClearWheeledVehicle(this); }

void VEK_ClearWheeledVehicle(VEK_WheeledVehicle* def)
{
    // A null definition is a no-op.
    if (!def) return;
    // Fields the file leaves out start at 0 rather than as the memory held.
    def->wheelModelCount = 0;
    def->modelPath = nullptr;
    def->wheelModelPaths = nullptr;
    def->chassisModel = nullptr;
    def->wheelModels = nullptr;
    def->wheels = nullptr;
    def->name = nullptr;
    def->crashModel = 0;
    def->crashPhysic = 0;
    def->material = 0;
    def->shape = 0;
    def->frontDrive = 0;
    def->rearDrive = 0;
    def->mass = VEK_VEHICLE_DEFAULT_MASS;
    def->maxBrake = 0;
    def->maxForce = 0;
    def->maxForceReverse = 0;
    def->maxSpeed = 0;
    def->maxSpeedReverse = 0;
    def->maxSteerAngle = 0;
    def->steerSpeed = 0;
    def->wheelCount = 0;
}

void VEK_DestroyVehicleDef(VEK_WheeledVehicle* def)
{
    // Each pointer is nulled after freeing, so calling this twice frees nothing a second time.
    if (!def) return;
    std::free(def->name);
    def->name = nullptr;
    std::free(def->modelPath);
    def->modelPath = nullptr;
    DeleteModel(def->chassisModel);
    // Models first, then the loose wheels, then the paths.
    if (def->wheelModels) {
        for (int32_t i = 0; i < def->wheelModelCount; i++) DeleteModel(def->wheelModels[i]);
        delete[] def->wheelModels;
        def->wheelModels = nullptr;
    }
    FreeWheels(def);
    // The model array is already gone by here, so this call only frees the path strings and zeroes
    // wheelModelCount.
    FreeWheelModels(def);
}

void VEK_ParseVehicleLine(VEK_WheeledVehicle* def, const char* line, int32_t length)
{
    if (!def || !line) return;
    char** tokens = nullptr;
    int32_t count = VEK_TokenizeLine(line, &tokens);
    // Lines under two bytes or with fewer than two tokens are skipped, and tokens past the value
    // are ignored; the tokens are freed either way.
    if (length >= 2 && tokens && count >= 2) {
        const char* key = tokens[0];
        const char* value = tokens[1];
        if (!ApplyFixedKey(def, key, value)) {
            int32_t index = 0;
            const char* rest = nullptr;
            // "#m<n>" must have nothing after the number; index is never negative, so the upper
            // test alone keeps it in range. With wheelModelCount 2, "#m1 a.ms3d" stores path 1
            // while "#m2 b.ms3d" is dropped.
            if (SplitIndexedKey(key, "#m", &index, &rest) && *rest == '\0' && index < def->wheelModelCount &&
                def->wheelModelPaths) {
                std::free(def->wheelModelPaths[index]);
                def->wheelModelPaths[index] = CopyPath(value);
            }
            // "#t<n>_" needs the underscore, and the field after it goes to ApplyWheelKey; with
            // wheelCount 3, any "#t3_" key is dropped.
            if (SplitIndexedKey(key, "#t", &index, &rest) && *rest == '_' && index < def->wheelCount && def->wheels)
                ApplyWheelKey(&def->wheels[index], key, rest + 1, value);
        }
    }
    if (tokens) FreeTokens(tokens, count);
}

bool VEK_LoadWheeledVehicleFile(VEK_WheeledVehicle* def, const char* path)
{
    if (!def || !path) return false;
    FILE* f = VEK_OpenTextFile(path, "rt");
    if (!f) return false;
    // Mass faults raised during this read carry the file's path; the default name comes back
    // afterwards.
    sReadingFile = path;
    VEK_ForEachDefinitionLine(f, [&](const std::string& line) {
        VEK_ParseVehicleLine(def, line.c_str(), static_cast<int32_t>(line.size()));
    });
    sReadingFile = "vehicle.ini";
    std::fclose(f);
    // True once the file opened, whatever its lines held.
    return true;
}

bool VEK_LoadWheeledVehicleMemory(VEK_WheeledVehicle* def, const unsigned char* buffer, int32_t length)
{
    if (!def || !buffer) return false;
    VEK_ForEachDefinitionLine(buffer, length, [&](const std::string& line) {
        VEK_ParseVehicleLine(def, line.c_str(), static_cast<int32_t>(line.size()));
    });
    return true;
}

void VEK_LoadVehicleModels(VEK_WheeledVehicle* def)
{
    if (!def) return;
    // Loads each record from its path; a record without a path, or a path without a record, is
    // left alone.
    if (def->chassisModel && def->modelPath) VEK_LoadModel(def->chassisModel, def->modelPath, 0);
    for (int32_t i = 0; i < def->wheelModelCount; i++)
        if (def->wheelModels && def->wheelModels[i] && def->wheelModelPaths && def->wheelModelPaths[i])
            VEK_LoadModel(def->wheelModels[i], def->wheelModelPaths[i], 0);
}

namespace {

// Calls fn on the chassis record, then on each non-null wheel record in index order.
template <typename Fn>
void ForEachVehicleModel(VEK_WheeledVehicle* def, Fn fn)
{
    if (!def) return;
    if (def->chassisModel) fn(def->chassisModel);
    for (int32_t i = 0; i < def->wheelModelCount; i++)
        if (def->wheelModels && def->wheelModels[i]) fn(def->wheelModels[i]);
}

}  // namespace

void VEK_LoadVehicleTextures(VEK_WheeledVehicle* def) { ForEachVehicleModel(def, VEK_LoadModelTextures); }
void VEK_DeleteVehicleTextures(VEK_WheeledVehicle* def) { ForEachVehicleModel(def, VEK_DeleteModelTextures); }

void VEK_ReleaseVehicleModels(VEK_WheeledVehicle* def)
{
    ForEachVehicleModel(def, [](VEK_Ms3d_model* m) { VEK_ReleaseModel(m, 0); });
}

// A null vehicle reads as having neither flag.
uint8_t VEK_HasCrashModel(const VEK_WheeledVehicle* vehicle) { return vehicle ? vehicle->crashModel : 0; }
uint8_t VEK_HasCrashPhysic(const VEK_WheeledVehicle* vehicle) { return vehicle ? vehicle->crashPhysic : 0; }
