/*
 * Holds the third screen texture's id, which is zero until start-up creates it.
 */
#include "screen_textures.h"

uint32_t gScreenTexture3 = 0;
