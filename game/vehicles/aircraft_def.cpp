// The add-on aircraft's record: "plane.ini" read key by key into gAircraft,
// bodies and hinges made as the keys come, and everything given back again
// before the next load.
#include "aircraft_def.h"

#include "active_vehicle.h"
#include "line_tokens.h"
#include "loading_screen.h"
#include "log.h"
#include "map_description.h"
#include "terrain_grid.h"
#include "vek_file_faults.h"
#include "vek_flight_model.h"
#include "vek_flight_params.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_tags.h"
#include "vek_physics_utils.h"
#include "vek_textfile.h"
#include "vehicle_physics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

Aircraft gAircraft;
int32_t gAircraftIndex = 0;

namespace {

constexpr int32_t kMaxAircraftParts = 256;

bool Key(const char* token, const char* name) { return strcasecmp(token, name) == 0; }

// The file being read, for the fault lines; lines handed in alone name the kind.
std::string sAircraftFile = "plane.ini";

// A part line's numbers, as "vehicle_phy.ini" takes them: one that is not
// finite would reach a body or a hinge, so the line changes nothing.
bool PartNumbers(const LineTokens& t, int32_t first, int32_t count, float* out)
{
    for (int32_t k = 0; k < count; ++k)
        if (!VEK_FiniteNumber(t[first + k], &out[k])) {
            LogFileFault(sAircraftFile, std::string(t[0]) + " value " + PrintableExcerpt(t[first + k], 40) +
                                            " is not a finite number, line skipped");
            return false;
        }
    return true;
}

// A part line's index, or -1 when it names no part slot.
int32_t PartIndex(const Aircraft* a, const char* text)
{
    const int32_t i = WholeNumber(text);
    return a->parts && i >= 0 && i < a->partCount ? i : -1;
}

void RemoveHinge(btHingeConstraint*& hinge)
{
    if (!hinge)
        return;
    if (VEK_PHYSICS_WORLD)
        VEK_PHYSICS_WORLD->removeConstraint(hinge);
    delete hinge;
    hinge = nullptr;
}

// A body from a model; an object whose shape could not be built is dropped.
VEK_PhysicObject* MakeBody(VEK_Ms3d_model* model, float mass, int32_t shape, const VEK_Matrix& at)
{
    if (!VEK_PHYSICS_WORLD)
        return nullptr;
    VEK_PhysicObject* object = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, model, mass, shape, at);
    if (object && !object->body)
        DestroyVehicleBody(&object);
    return object;
}

// Every part's hinge first: a part may hang on a later part's body.
void FreeParts(Aircraft* a)
{
    if (!a->parts)
        return;
    for (int32_t i = 0; i < a->partCount; ++i)
        RemoveHinge(a->parts[i].hinge);
    for (int32_t i = 0; i < a->partCount; ++i)
        DestroyVehicleBody(&a->parts[i].body);
    delete[] a->parts;
    a->parts = nullptr;
    a->partCount = 0;
    a->usedPartCount = 0;
}

// Hinges that hang on a body about to be replaced go with it.
void DropHingesOn(Aircraft* a, const btRigidBody* body)
{
    for (int32_t i = 0; a->parts && body && i < a->partCount; ++i) {
        btHingeConstraint* h = a->parts[i].hinge;
        if (h && (&h->getRigidBodyA() == body || &h->getRigidBodyB() == body))
            RemoveHinge(a->parts[i].hinge);
    }
}

void LoadModelAndTextures(VEK_Ms3d_model* model, const char* path)
{
    // A model loaded before is given back first: the loader starts it afresh
    // without freeing what it held.
    VEK_ReleaseModel(model, 0);
    VEK_LoadModel(model, path, 0);
    VEK_LoadModelTextures(model);
}

void JointPart(Aircraft* a, int32_t i, int32_t parent, float mass)
{
    btRigidBody* parentBody = nullptr;
    if (parent < 0) {
        parentBody = a->body ? a->body->body : nullptr;
    } else {
        if (parent == i)
            return;
        if (parent >= a->partCount)
            parent = a->partCount - 1;
        if (parent == i)
            return;
        parentBody = a->parts[parent].body ? a->parts[parent].body->body : nullptr;
    }
    if (!parentBody || !(mass > 0.0f))
        return;
    AircraftPart& part = a->parts[i];
    // A second joint line for the part replaces its body and hinge.
    if (part.body)
        DropHingesOn(a, part.body->body);
    DestroyVehicleBody(&part.body);
    part.mass = mass;
    VEK_Matrix at = a->startMatrix;
    const VEK_Vec4 local(part.position[0], part.position[1], part.position[2], 1.0f);
    const VEK_Vec4 p = VEK_TransformPoint(&a->startMatrix, &local);
    at[12] = p.x;
    at[13] = p.y;
    at[14] = p.z;
    part.body = MakeBody(&part.model, mass, 1, at);
    if (!part.body)
        return;
    VEK_SetBodyGravity(part.body->body, btVector3(0, 0, 0));
    const btVector3 axis(part.pivotAxis == 0 ? 1.0f : 0.0f, part.pivotAxis == 1 ? 1.0f : 0.0f,
                         part.pivotAxis == 2 ? 1.0f : 0.0f);
    part.hinge = VEK_CreateHingeJoint(parentBody, part.body->body, axis, false);
    if (part.hinge)
        VEK_PHYSICS_WORLD->addConstraint(part.hinge, true);
}

}  // namespace

void ParseAircraftKeys(const char* line, int32_t length, Aircraft* a)
{
    if (!line || !a || length < 2)
        return;
    LineTokens t(line);
    if (t.count < 2)
        return;
    const char* key = t[0];
    struct FloatKey {
        const char* name;
        float Aircraft::*field;
    };
    static const FloatKey kFloats[] = {
        {"#speed_max", &Aircraft::speedMax},
        {"#maximum_height_beg", &Aircraft::maxHeightBegin},
        {"#maximum_height_end", &Aircraft::maxHeightEnd},
        {"#air_resistance", &Aircraft::airResistance},
        {"#manual_brake", &Aircraft::manualBrake},
        {"#contact_brake", &Aircraft::contactBrake},
        {"#rudder_angular_up", &Aircraft::rudderAngularUp},
        {"#rudder_angular_right", &Aircraft::rudderAngularRight},
        {"#engine_accelerate", &Aircraft::engineAccelerate},
        {"#autohover_speed_angular_up", &Aircraft::autohoverSpeedAngularUp},
        {"#autohover_speed_angular_right", &Aircraft::autohoverSpeedAngularRight},
        {"#angular_front_multiplier", &Aircraft::angularFrontMultiplier},
        {"#angular_right_multiplier", &Aircraft::angularRightMultiplier},
        {"#angular_up_multiplier", &Aircraft::angularUpMultiplier},
        {"#linear_front_multiplier", &Aircraft::linearFrontMultiplier},
        {"#fuel_max", &Aircraft::fuelMax},
        {"#fuel_consumption", &Aircraft::fuelConsumption},
        {"#chemical_max", &Aircraft::chemicalMax},
    };
    if (Key(key, "#mass")) {
        // A mass of nan makes a body the physics drops, one of 0 a plane that never moves.
        VEK_ReadMassValue(sAircraftFile.c_str(), "#mass", t[1], AIRCRAFT_DEFAULT_MASS, &a->mass);
        return;
    }
    for (const FloatKey& k : kFloats)
        if (Key(key, k.name)) {
            VEK_ReadFiniteValue(sAircraftFile.c_str(), k.name, t[1], &(a->*k.field));
            return;
        }
    if (Key(key, "#name")) {
        free(a->name);
        a->name = strdup(t[1]);
    } else if (Key(key, "#collision")) {
        a->shape = ParseShapeType(t[1]);
    } else if (Key(key, "#model")) {
        // A second main model replaces the body; the hinges on the old one go.
        if (a->body)
            DropHingesOn(a, a->body->body);
        DestroyVehicleBody(&a->body);
        LoadModelAndTextures(&a->model, t[1]);
        a->body = MakeBody(&a->model, a->mass, a->shape, a->startMatrix);
    } else if (Key(key, "#max_part")) {
        const int32_t n = WholeNumber(t[1]);
        if (n <= 0)
            return;
        if (n > kMaxAircraftParts) {
            // A count from the file, not a size to allocate blindly.
            LogText("aircraft: too many parts");
            return;
        }
        FreeParts(a);
        a->parts = new AircraftPart[n];
        a->partCount = n;
    } else if (Key(key, "#part_model")) {
        const int32_t i = PartIndex(a, t[1]);
        if (i < 0 || t.count < 4)
            return;
        AircraftPart& part = a->parts[i];
        LoadModelAndTextures(&part.model, t[2]);
        const int32_t joint = VEK_FindJoint(&a->model, t[3]);
        if (joint >= 0)
            VEK_GetJointRestPosition(&a->model, joint, part.position);
        if (i >= a->usedPartCount)
            a->usedPartCount = i + 1;
    } else if (Key(key, "#part_rot")) {
        const int32_t i = PartIndex(a, t[1]);
        float rotation[3];
        if (i < 0 || t.count < 5 || !PartNumbers(t, 2, 3, rotation))
            return;
        for (int k = 0; k < 3; ++k)
            a->parts[i].rotation[k] = rotation[k];
    } else if (Key(key, "#part_pivot")) {
        const int32_t i = PartIndex(a, t[1]);
        float range;
        if (i < 0 || t.count < 5 || !PartNumbers(t, 3, 1, &range))
            return;
        a->parts[i].pivotAxis = WholeNumber(t[2]);
        a->parts[i].pivotRange = range;
    } else if (Key(key, "#part_control")) {
        const int32_t i = PartIndex(a, t[1]);
        float factor;
        if (i < 0 || t.count < 4 || !PartNumbers(t, 3, 1, &factor))
            return;
        a->parts[i].controlType = WholeNumber(t[2]);
        a->parts[i].controlFactor = factor;
    } else if (Key(key, "#part_joint")) {
        const int32_t i = PartIndex(a, t[1]);
        float mass;
        if (i < 0 || t.count < 4 || !PartNumbers(t, 3, 1, &mass))
            return;
        if (!(mass > 0.0f)) {
            // A hinged part of mass 0 would hold the plane where it stands.
            LogFileFault(sAircraftFile, std::string(t[0]) + " value " + PrintableExcerpt(t[3], 40) +
                                            " is not a positive mass, line skipped");
            return;
        }
        JointPart(a, i, WholeNumber(t[2]), mass);
    }
}

void ReadAircraftKeysStream(FILE* file, Aircraft* aircraft)
{
    std::string line;
    for (;;) {
        const int c = fgetc(file);
        if (c == EOF || c == '\n' || c == 255) {
            if (line.size() >= 2)
                ParseAircraftKeys(line.c_str(), (int32_t)line.size(), aircraft);
            line.clear();
            if (c == EOF)
                break;
            continue;
        }
        line += (char)c;
    }
}

void ReleaseAircraft(Aircraft* a)
{
    if (!a)
        return;
    FreeParts(a);
    free(a->name);
    a->name = nullptr;
    DestroyVehicleBody(&a->body);
    delete a->flightParams;
    a->flightParams = nullptr;
    DestroyFlightModel(&a->flightModel);
}

void LoadAircraft(int32_t index)
{
    Aircraft* a = &gAircraft;
    ReleaseAircraft(a);
    SettleStartPoints();
    const float x = gMapHeliStart[0], z = gMapHeliStart[1];
    VEK_Matrix start = VEK_MakeRotationY(gMapHeliStart[2] * 0.017453292f);
    start[12] = x;
    start[13] = GetTerrainHeight(x, z) + 2.0f;
    start[14] = z;
    a->parts = nullptr;
    a->partCount = 0;
    a->usedPartCount = 0;
    a->lastSmokeTime = 0;
    a->startMatrix = start;
    // An index past the list names no folder: as a missing file.
    const bool listed = index >= 0 && index < (int32_t)gAddonFolders.size();
    const std::string folder = listed ? gAddonFolders[(size_t)index] : std::string();
    if (FILE* file = listed ? VEK_OpenTextFile((folder + "plane.ini").c_str(), "r") : nullptr) {
        sAircraftFile = folder + "plane.ini";
        ReadAircraftKeysStream(file, a);
        fclose(file);
        sAircraftFile = "plane.ini";
    } else if (listed) {
        // A folder named in "data/dlc1.txt" that is not there, or has no file.
        LogFileFault(folder + "plane.ini", OpenFaultText(errno, folder + "plane.ini") + ", no aircraft");
    } else {
        LogTextInt("aircraft: no folder listed for aircraft", index);
    }
    a->fuel = a->fuelMax;
    if (a->body) {
        a->body->body->setActivationState(DISABLE_DEACTIVATION);
        a->flightParams = new VEK_FlightParams();
        VEK_InitFlightParams(a->flightParams);
        VEK_LoadFlightParamsFile(a->flightParams, (folder + "plane_phy.ini").c_str());
        a->flightModel = new VEK_FlightModel();
        VEK_InitFlightModel(a->flightModel, a->body->body, a->flightParams);
        VEK_SetFlightAttitudeHold(a->flightModel, 0);
        a->doorJoints[0] = VEK_FindJoint(&a->model, "#door0");
        if (a->doorJoints[0] >= 0)
            if (const char* comment = VEK_GetJointComment(&a->model, a->doorJoints[0])) {
                float radius;
                if (VEK_FiniteNumber(comment, &radius))
                    a->doorRadius = radius;
            }
        a->doorJoints[1] = VEK_FindJoint(&a->model, "#door1");
    }
    a->wrecked = 0;
}

void ReloadAircraft(Aircraft* a)
{
    if (!a)
        return;
    ReleaseAircraft(a);
    LoadAircraft(gAircraftIndex);
    a->engineOn = 0;
    a->sideForce = 0.0f;
    a->bankControl = 0.0f;
    a->pitchControl = 0.0f;
    a->propellerSpeed = 0.0f;
    a->yawControl = 0.0f;
    a->thrust = 0.0f;
    // A parked aircraft would otherwise keep building thrust from the last
    // flight's throttle: nobody aboard winds it down.
    a->throttle = 0.0f;
    a->autohover = 1;
}

void ReloadLevelAircraft()
{
    ReleaseAircraft(&gAircraft);
    if (!gAircraftMode)
        return;
    LogText("airplane");
    ReloadAircraft(&gAircraft);
    LogText("created");
}

void ResetAircraftChoice()
{
    gAircraftIndex = 0;
    gAircraftMode = 0;
}
