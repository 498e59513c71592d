#pragma once
// The mission block: the running mission, its parts and their targets, the
// people of the mission and the program actors as far as the rest reads them.
// A mission file fills it (mission_file.h); the mission world set-up places
// what it creates (mission_world.h).
#include <cstdint>

#include "actor_record.h"
#include "mission_person.h"
#include "vek_math.h"
#include "vehicle_physics.h"  // gCargoHookJoint

class btTypedConstraint;

enum {
    MISSION_TARGET_CAPACITY = 20,   // the reader keeps at most 19 of them in use
    MISSION_TARGET_LIMIT = 19,
    TARGET_ACTOR_CAPACITY = 100,    // people slots per target
    MISSION_PEOPLE_CAPACITY = 50,
    PROGRAM_ACTOR_CAPACITY = 100,
    MISSION_TEXT_INPUT_CAPACITY = 8,
    MISSION_CARRIED_CAPACITY = 20,
    MISSION_OBJECT_CAPACITY = 20,   // created objects, replacements, forced fires, buoys
    MISSION_MESSAGE_SIZE = 512,
    MISSION_PART_LIMIT = 1000,      // far beyond any mission; a corrupt count must not take the memory
};

struct TargetActorOptions {
    int32_t carried;    // carried along in copies only
    int32_t person;     // index into gMissionPeople, -1 none
    int32_t animation;  // for the placed person
    uint8_t zombie;     // "#target_actor_zombie"
    uint8_t stopMove;   // "#target_actor_stop_move"
    uint8_t flareHelp;  // "#target_actor_flare_help"
    int32_t walkMode;   // 1: the person does not walk to the vehicle
    VEK_Vec4 position;  // y exactly -1: on the ground
};

struct TargetActorEntry {
    int32_t actor;  // program actor 0..99
    uint8_t state;  // 0 assigned, 1 heading to the vehicle, 2 on board, 3 delivered
};

struct MissionTarget {
    uint8_t done;
    int32_t objectIndex;     // into gBuildings once set up, -1 none ("#target_object_index")
    VEK_Vec4 point;          // target sphere x, y, z, radius ("#target_point")
    VEK_Vec4 explosion;      // "#event_explosion"
    uint8_t explosionArmed;
    VEK_Vec4 actorTargetPoint;  // drop point of unloaded people
    int32_t actorCount;
    int32_t pointType;       // "#target_point_type"
    TargetActorOptions* options;  // actorCount records; a copied target shares its source's
    TargetActorEntry entries[TARGET_ACTOR_CAPACITY];
};

struct MissionPart {
    int32_t textInputCount;
    int32_t textInputs[MISSION_TEXT_INPUT_CAPACITY];
    int32_t textIndex;          // "#LTXT" number - 1; the voice file is this + 1
    int32_t partBackTextIndex;
    char* text;
    char* partBackText;
    char* failText;
    uint8_t actorGoal;  // "#actor": the goals are tested on the vehicle in use, else on the walking player
    int32_t type;
    uint32_t timeLimitMs;
    uint32_t pointTimeMs;
    int32_t targetCount;  // 0..19
    uint8_t targetOnce;
    int32_t targetCopy;   // -1 none
    int32_t poleFireCount;
    int32_t targetActorAction;  // 1 board the reached target's people, 2 unload
    int32_t outProgramIndex;
    int32_t actorOutPartIndex;
    float partRopeLength;  // "#rope_len", 9.0 when the part gives none
    int32_t ropeKind;      // -1 none, 0 person rope, 1 cargo rope
    uint8_t rescueType;
    int32_t heroIndex;
    int32_t* poleFires;    // poleFireCount (column, row) pairs
    MissionTarget targets[MISSION_TARGET_CAPACITY];
    int32_t unreplaceIndex;
    uint8_t removeRope;
    uint8_t removeObjects;
    int32_t carriedCount;
    TargetActorOptions carriedOptions[MISSION_CARRIED_CAPACITY];
    int32_t carriedActors[MISSION_CARRIED_CAPACITY];
    uint8_t searchPointSet;
    float searchPoint[2];  // x, z
};

struct ObjectReplacement {
    int32_t objectIndex;  // into gBuildings
    int32_t model;        // the replacement model
    int32_t savedModel;   // the model before the replacement
    uint8_t replaced;     // 1 while in force
};

struct CreatedObject {
    int32_t model;
    int32_t kind;         // 0 "#m_model" (never placed), 1 "#b_model"
    float rotation[3];    // degrees
    float position[3];
};

typedef void (*MissionLogicFunction)();

// Why a mission failed, so that its failure text can say it.
enum MissionFailReason : uint8_t { MISSION_FAIL_OTHER = 0, MISSION_FAIL_TIME_UP = 1, MISSION_FAIL_CRASHED = 2 };

struct Mission {
    uint8_t nextMissionAvailable;
    uint8_t active;
    uint8_t endPointReached;
    uint8_t returnToMenu;
    int32_t hookedTarget;  // the current part's target hanging on the cargo hook
    char messageText[MISSION_MESSAGE_SIZE];
    uint8_t failed;
    uint8_t failReason;  // MissionFailReason of the last failure
    uint32_t heliSupport;
    int32_t missionNumber;
    int32_t partCount;
    int32_t currentPart;
    int32_t partBackCount;
    float messageTimer;
    uint32_t missionTimeMs;
    char* monitorText;
    MissionPart* parts;  // partCount parts, owned
    int32_t monitorTextIndex;
    int32_t endTextIndex;
    int32_t replacementCount;
    ObjectReplacement replacements[MISSION_OBJECT_CAPACITY];
    int32_t forcedFireCount;
    int32_t forcedFires[MISSION_OBJECT_CAPACITY][2];
    int32_t landingState;
    int32_t landingActorSlot;
    int32_t landingActor;
    float rainKey, cloudsKey, timeOfDayKey, windKey;  // -1 not set
    float rainDrawn, cloudsDrawn, timeOfDayDrawn, windDrawn;
    uint8_t partStartPending;
    uint32_t lastCheckMs;
    MissionLogicFunction logic;
    uint8_t holding;
    uint32_t missionStartMs;
    uint32_t partStartMs;
    uint32_t holdStartMs;
    uint32_t fireTimeStepMs;
    MissionPerson* ropePerson;
    int32_t reachedTarget;  // -1 none
    // Targets of a pass-through part the mover touched in a frame since the
    // last once-a-second check (bit per target), and that part's index + 1
    // (0 none): a fast pass between two checks still counts.
    uint32_t passedTargets;
    int32_t passedPart;
    int32_t reputation;
    int32_t createdObjectCount;
    CreatedObject createdObjects[MISSION_OBJECT_CAPACITY];
    int32_t buoyCount;
    VEK_Vec4 buoys[MISSION_OBJECT_CAPACITY];
    uint8_t manualStart;
    float manualStartPos[3];  // x, z, heading in degrees
    int32_t parseTarget, parsePart;
    uint8_t dropKeyLatch;
    // The placements the set-up made for the created objects: the placement
    // index per created object, -1 for one that was not placed (kind 0), and
    // how many were placed (all at the end of gBuildings).
    int32_t placedObjects[MISSION_OBJECT_CAPACITY];
    int32_t placedObjectCount;
};

extern Mission gMission;
extern MissionPerson gMissionPeople[MISSION_PEOPLE_CAPACITY];
extern int32_t gSelectedProgram;  // editor_state

// The current part, or null when there are no parts or the index is outside them.
MissionPart* CurrentMissionPart();
// The object index of the current part's current target, -1 when there is none.
int32_t CurrentTargetObject();

// The defaults of a freshly allocated part (zero-filled first).
void InitMissionPart(MissionPart* part);
// Replaces the part array with n parts at their defaults; what was there is
// freed first. False (no parts) for n below 0 or above MISSION_PART_LIMIT, or
// when memory runs out.
bool AllocateMissionParts(int32_t n);
// Frees the parts with their texts, pole fires and option arrays (a shared
// array once), the monitor text; partCount and heliSupport 0.
void FreeMissionParts();
// Drops a target's option array, freeing it unless another target shares it.
void ReleaseTargetOptions(MissionTarget* target);
// The block's state at program start.
void ResetMissionState();

// Takes animation a of the actor animations into the person's model; nothing
// for a negative a or the one already running.
void SetPersonAnimation(MissionPerson* person, int32_t a);
// The clip copy (actor animation a into the person's model, starting at the
// frame given); null until the program actors bring their animation clips.
typedef void (*CopyPersonAnimationSeam)(MissionPerson* person, int32_t a, bool randomStart);
extern CopyPersonAnimationSeam gCopyPersonAnimationSeam;

// No hold; the released people of the mission lose their state bytes and stop.
void ClearReleasedPeople();
// The part-done pick-up of the reached target's placed people.
void PickUpTargetPeople();
