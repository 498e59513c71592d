#pragma once
// The window's second OpenGL context may be current on one thread at a time
// (the loading screen, or a helper of the shader bank's build). A thread takes
// it through this byte before making it current and gives it back after.
#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> VEK_SHARED_CONTEXT_TAKEN;

// True when the byte was clear and is now set by the caller.
bool VEK_TryTakeSharedContext();
void VEK_ReleaseSharedContext();
