#pragma once
// Sizes of the render targets that start-up derives from the screen size.
#include <cstdint>

extern int32_t gReducedTargetWidth;   // 160 before start-up sets it
extern int32_t gReducedTargetHeight;  // 90 before start-up sets it
