// The walker joint comments on arbitrary text: the first line is the
// "#walker" joint's comment, every further line one joint's comment.
#include "actor_record.h"
#include "actor_walkers.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ProgramActor a;
    InitActorRecord(&a);
    const std::string text((const char*)data, size);
    // The header is the text before the first newline, or the whole text when there is none,
    // because substr with npos runs to the end.
    size_t at = text.find('\n');
    const std::string header = text.substr(0, at);
    int32_t actorIndex = 0;
    const int32_t n = ParseWalkerHeader(header.c_str(), &actorIndex);
    // The header's point count must fit the point table, and the actor index may be -1 but no
    // lower.
    if (n > PROGRAM_POINT_CAPACITY || actorIndex < -1)
        abort();
    float zero = 0.0f;
    bool haveZero = false;
    const float position[3] = {1, 2, 3};
    // Each later line goes to ParseWalkerPoints in turn, with the same zero and haveZero for all
    // of them.
    while (at != std::string::npos) {
        const size_t next = text.find('\n', at + 1);
        const std::string line = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        ParseWalkerPoints(&a, n, line.c_str(), position, &zero, &haveZero);
        at = next;
    }
    // Only the first n points, the ones the header announced, are checked.
    for (int32_t k = 0; k < n; ++k)
        if (a.points[k].animationCount > POINT_ANIMATION_CAPACITY)
            abort();
    return 0;
}
