/*
 * Holds the reduced render-target size, which start-up replaces from the screen size.
 */
#include "render_targets.h"

int32_t gReducedTargetWidth = 160;
int32_t gReducedTargetHeight = 90;
