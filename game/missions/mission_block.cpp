#include "mission_block.h"

Mission gMission = [] {
    Mission m = {};
    m.reachedTarget = -1;
    m.windKey = -1.0f;
    return m;
}();
MissionPerson gMissionPeople[MISSION_PEOPLE_CAPACITY] = {};
ProgramActorTable gProgramActors = {};
int32_t gSelectedProgram = 0;

MissionPart* CurrentMissionPart()
{
    if (gMission.currentPart < 0 || gMission.currentPart >= gMission.partCount ||
        gMission.currentPart >= MISSION_PART_CAPACITY)
        return nullptr;
    return &gMission.parts[gMission.currentPart];
}
