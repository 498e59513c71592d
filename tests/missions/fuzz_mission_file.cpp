// The mission file reader on arbitrary files: every line through the parser,
// then the block must hold only counts inside its tables, and clearing it
// frees everything (the sanitizers see a leak or a double free).
#include "mission_block.h"
#include "mission_file.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "vek_textfile.h"

#include <cstdint>
#include <cstdlib>

static bool Valid()
{
    if (gMission.partCount < 0 || (gMission.partCount > 0) != (gMission.parts != nullptr))
        return false;
    if (gMission.createdObjectCount < 0 || gMission.createdObjectCount > MISSION_OBJECT_CAPACITY ||
        gMission.replacementCount < 0 || gMission.replacementCount > MISSION_OBJECT_CAPACITY ||
        gMission.forcedFireCount < 0 || gMission.forcedFireCount > MISSION_OBJECT_CAPACITY ||
        gMission.buoyCount < 0 || gMission.buoyCount > MISSION_OBJECT_CAPACITY)
        return false;
    for (int32_t p = 0; p < gMission.partCount; ++p) {
        const MissionPart& part = gMission.parts[p];
        if (part.targetCount < 0 || part.targetCount > MISSION_TARGET_LIMIT || part.textInputCount < 0 ||
            part.textInputCount > MISSION_TEXT_INPUT_CAPACITY || (part.poleFireCount > 0 && !part.poleFires))
            return false;
        for (const MissionTarget& t : part.targets)
            if (t.actorCount < 0 || t.actorCount > TARGET_ACTOR_CAPACITY || (t.actorCount > 0 && !t.options))
                return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gMissionDataSeams.missionText = [](int32_t i) -> const char* { return i < 5 ? "a mission text" : nullptr; };
    gMission.parsePart = gMission.parseTarget = -1;
    VEK_ForEachDefinitionLine(data, (int)size,
                              [](const std::string& line) { ParseMissionLine(line.c_str(), (int32_t)line.size()); });
    if (!Valid())
        abort();
    ClearMissionWorld();
    gMission.forcedFireCount = gMission.buoyCount = 0;
    return 0;
}
