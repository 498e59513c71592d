// The program file reader on arbitrary text: counts and indices stay inside
// the record whatever the lines say.
#include "actor_record.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ProgramActor a;
    InitActorRecord(&a);
    a.pointCount = 0;
    ParseActorProgram(&a, (const char*)data, size);
    if (a.pointCount < 0 || a.pointCount > PROGRAM_POINT_CAPACITY || a.modelIndex < 0 || a.modelIndex >= ACTOR_MODEL_SLOTS)
        abort();
    for (const ProgramPoint& p : a.points)
        if (p.animationCount < 0 || p.animationCount > POINT_ANIMATION_CAPACITY)
            abort();
    return 0;
}
