#pragma once
// The mission block, its parts, targets and people, and the program actors,
// as far as the world effects read them. The mission code adds the rest.
#include <cstdint>

#include "mission_person.h"
#include "vehicle_physics.h"  // gCargoHookJoint

class btTypedConstraint;

enum { MISSION_PART_CAPACITY = 32, MISSION_TARGET_CAPACITY = 16, TARGET_ACTOR_CAPACITY = 16,
       MISSION_PEOPLE_CAPACITY = 100, PROGRAM_ACTOR_CAPACITY = 100 };

struct TargetActorOptions {
    int32_t person;  // index into gMissionPeople
};

struct MissionTarget {
    int32_t objectIndex;  // into gBuildings, negative for none
    float x, y, z, radius;  // the target sphere ("#target_point")
    int32_t actorCount;
    TargetActorOptions actors[TARGET_ACTOR_CAPACITY];
};

struct MissionPart {
    int32_t type;
    uint8_t actorGoal;  // "#actor": the targets are tested on the vehicle in use, else on the walking player
    uint8_t startSet;
    float startX, startZ;
    int32_t ropeKind;    // 0 person rope, 1 cargo rope
    float ropeLength;    // "#rope_len", 9.0 when the part gives none
    int32_t targetActorAction;  // "#target_actor_action"
    int32_t targetCount;
    MissionTarget targets[MISSION_TARGET_CAPACITY];
};

struct Mission {
    uint8_t active;
    int32_t partCount;
    int32_t currentPart;
    int32_t currentTarget;
    int32_t reachedTarget;  // -1 none
    float windKey;          // "#wind_speed", -1 when none
    MissionPart parts[MISSION_PART_CAPACITY];
    uint8_t returnToMenu;  // the menu opens the pre-flight room at once
};


struct ProgramActor {
    float x, y, z;
    float heading;         // degrees
    float verticalOffset;  // added to y where the actor is shown
};

struct ProgramActorTable {
    int32_t count;
    ProgramActor actors[PROGRAM_ACTOR_CAPACITY];
};

extern Mission gMission;
extern MissionPerson gMissionPeople[MISSION_PEOPLE_CAPACITY];
extern ProgramActorTable gProgramActors;
extern int32_t gSelectedProgram;

// The current part, or null when the index is outside the parts.
MissionPart* CurrentMissionPart();
