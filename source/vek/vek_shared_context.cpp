/*
 * Guards the second OpenGL context with one atomic byte: 0 free, 1 taken.
 */
#include "vek_shared_context.h"

std::atomic<uint8_t> VEK_SHARED_CONTEXT_TAKEN{0};

bool VEK_TryTakeSharedContext()
{
    uint8_t expected = 0;
    // Only one caller can turn 0 into 1; a failed exchange leaves the byte unchanged.
    return VEK_SHARED_CONTEXT_TAKEN.compare_exchange_strong(expected, 1);
}

void VEK_ReleaseSharedContext()
{
    VEK_SHARED_CONTEXT_TAKEN = 0;
}
