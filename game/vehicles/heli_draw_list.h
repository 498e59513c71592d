#pragma once
// What each pass draws of one helicopter, decided without GL: which model, at
// which matrix, with which program and textures, per rotor state. The pass
// drivers (heli_draw.h) gather a HeliDrawSubject from an instance and its
// bodies, build the list and walk it with GL.
#include <cstdint>
#include <vector>

#include "vehicle_def.h"
#include "vek_math.h"
#include "vek_model.h"

enum HeliPass : uint8_t {
    HELI_PASS_FULL,     // shaded: reflection, refraction, outside and cockpit views
    HELI_PASS_RAYS,     // geometry for the light-rays and normal-depth target
    HELI_PASS_SHADOW,   // geometry for the shadow casters
    HELI_PASS_NORMALS,  // the deferred normal target
    HELI_PASS_PLACEMENT,  // a definition at the editor's placement matrix: no bodies, no glass
};

enum HeliProgram : uint8_t {
    HELI_PROGRAM_KEEP,  // whatever the caller bound stays
    HELI_PROGRAM_NONE,  // fixed function
    HELI_PROGRAM_HELI,
    HELI_PROGRAM_ROTOR,
    HELI_PROGRAM_COCKPIT,
    HELI_PROGRAM_COCKPITMETERS,
    HELI_PROGRAM_MAN,
    HELI_PROGRAM_NORMAL,
};

enum HeliDrawKind : uint8_t {
    HELI_DRAW_FULL,      // with the model's materials
    HELI_DRAW_GEOMETRY,  // positions, normals and coordinates only
    HELI_DRAW_GROUP,     // one group's buffers
};

enum HeliPartRole : uint8_t {
    HELI_PART_MAIN_ROTOR,  // slow blades (or the broken rotor's body model)
    HELI_PART_MAIN_FAST,
    HELI_PART_MAIN_DISC,
    HELI_PART_SECOND_ROTOR,
    HELI_PART_SECOND_FAST,
    HELI_PART_SECOND_DISC,
    HELI_PART_COCKPIT,
    HELI_PART_INSTRUMENTS,
    HELI_PART_PILOT,
    HELI_PART_PASSENGER,
    HELI_PART_RAGDOLL,
    HELI_PART_HULL,
    HELI_PART_GLASS,
    HELI_PART_ELEMENT,
    HELI_PART_DOOR,
};

// A texture bound before a draw: a model's material texture or one of the
// shared images.
enum HeliTextureSource : uint8_t {
    HELI_TEXTURE_KEEP,
    HELI_TEXTURE_MAIN,   // the model's first material, main texture
    HELI_TEXTURE_UNIT4,  // the model's first material, "#TextureUnit4"
    HELI_TEXTURE_FLAT_NORMAL,  // "gfx/zeronmap.png"
    HELI_TEXTURE_INSTRUMENTS,  // the cockpit instruments' screen texture
};
struct HeliTextureBind {
    HeliTextureSource source = HELI_TEXTURE_KEEP;
    VEK_Ms3d_model* model = nullptr;
};

struct HeliDrawItem {
    HeliPartRole role;
    int32_t index;  // door, element or seat; -1 otherwise
    VEK_Ms3d_model* model;
    int32_t group;  // HELI_DRAW_GROUP only
    HeliDrawKind draw;
    VEK_Matrix matrix;         // where the model is drawn
    HeliProgram program;
    VEK_Matrix programMatrix;  // handed to the helicopter and rotor programs
    uint8_t depthWrite;        // 0 while a blur disc draws
    uint8_t blendAlpha;        // blending and alpha testing on around the draw (shadow discs)
    HeliTextureBind unit1, unit0;
};

// One main-rotor piece of a broken rotor: its child model (null when the
// child is missing) and its body's transform.
struct HeliElementView {
    VEK_Ms3d_model* model;
    VEK_Matrix bodyMatrix;
};
struct HeliDoorView {
    VEK_Ms3d_model* model;
    uint8_t loose;          // torn off: drawn at its own body
    VEK_Matrix bodyMatrix;  // the loose body's transform
};

// One helicopter as the passes read it.
struct HeliDrawSubject {
    const VehicleValues* values = nullptr;  // addedMeshes, rotor offsets and flags
    VEK_Ms3d_model* hull = nullptr;
    VEK_Ms3d_model* glass = nullptr;
    VEK_Ms3d_model* add[VEHICLE_ADD_MODEL_COUNT] = {};
    VEK_Matrix hullMatrix = {};
    uint8_t hasMainRotorBody = 0;
    VEK_Matrix mainRotorMatrix = {};
    VEK_Ms3d_model* mainRotorBodyModel = nullptr;  // the model in the body's record
    float mainRotorHeading = 0.0f;                 // degrees, 0 without a body
    uint8_t hasSecondRotorBody = 0;
    VEK_Matrix secondRotorMatrix = {};
    float rotorSpeed = 0.0f;
    int32_t elementCount = 0;  // loose pieces with a body
    HeliElementView elements[10] = {};
    int32_t doorCount = 0;
    HeliDoorView doors[VEHICLE_DOOR_CAPACITY] = {};
    uint8_t controlled = 0;  // the player's helicopter
    int32_t passengerCount = 0;
    VEK_Ms3d_model* passengers[PASSENGER_SEAT_CAPACITY] = {};  // occupied seats' actor models, null unknown
    int32_t passengerSeats[PASSENGER_SEAT_CAPACITY] = {};
};

typedef bool (*HeliVisibleTest)(const VEK_Ms3d_model* model, const VEK_Matrix& matrix);

// What every helicopter of a pass shares: the camera, the player and the grid.
struct HeliDrawScene {
    float camera[3] = {};
    float mirror = 0.0f, shadow = 0.0f, b4r = 0.0f, refr = 0.0f;
    uint8_t playerOnFoot = 0;
    int32_t playerMode = 0;
    VEK_Ms3d_model* playerModel = nullptr;
    uint8_t hasRagdoll = 0;
    VEK_Matrix ragdollMatrix = {};  // bone 0
    int32_t gridColumns = 0, gridRows = 0;
    float cellWidth = 1.0f, cellDepth = 1.0f;
    HeliVisibleTest visible = nullptr;  // null: everything visible
};

// Every pass treats a rotor at this speed or above as at full speed.
const float kFullRotorSpeed = 20.0f;

// The transform of a model drawn at a body: the body's translation moved back
// by the model's bounding-sphere centre in the body's axes.
VEK_Matrix MatrixAtBody(const VEK_Matrix& body, const VEK_Ms3d_model* model);
// The hull's column and row on the terrain grid (truncated towards zero) lie
// outside it.
bool HullOutsideGrid(const VEK_Matrix& hull, const HeliDrawScene& scene);
// The second rotor's placement without a body: the offsets, the -20 degree
// tilt of a five-mesh type, and the spin from the main rotor's heading.
VEK_Matrix SecondRotorMatrix(const HeliDrawSubject& h);
VEK_Matrix MainRotorMatrix(const HeliDrawSubject& h);

// The draws of one pass over one helicopter, in order (out is emptied first).
void BuildHeliDrawList(HeliPass pass, const HeliDrawSubject& h, const HeliDrawScene& scene,
                       std::vector<HeliDrawItem>& out);

// Doors sorted for drawing: nearest first by bubble passes, so that equal
// distances keep door order; doors the test rejects are left out.
struct DoorDrawEntry {
    int32_t door;
    float distance;
    VEK_Matrix matrix;
};
enum { DOOR_DRAW_LIST_CAPACITY = 50 };
struct DoorDrawList {
    int32_t count = 0;
    DoorDrawEntry entries[DOOR_DRAW_LIST_CAPACITY];
};
extern DoorDrawList gDoorDrawList;
void SortDoorDrawList(DoorDrawList* list);
// Empties the list and stores every door (attached ones at the hull, their
// key point the hull's translation moved back by the model's sphere centre;
// loose ones at their bodies, keyed by the body's origin) that the test
// accepts (null: every door), then sorts it.
void CollectDoorDrawList(const HeliDoorView* doors, int32_t count, const VEK_Matrix& hull, const float camera[3],
                         HeliVisibleTest visible, DoorDrawList* list);
