#pragma once
// The sky's moving parts in one include: fog banks, clouds, rain and snow,
// birds and falling leaves, with the start-up and shutdown of their buffers.
#include "atmosphere_common.h"
#include "birds.h"
#include "clouds.h"
#include "falling_leaves.h"
#include "fog_banks.h"
#include "rain.h"

// CreateCloudRainBuffers, CreateFogBuffers, CreateBirdBuffers and the two
// leaf buffers, in the start-up order; the delete runs them in reverse.
void CreateAtmosphereBuffers();
void DeleteAtmosphereBuffers();
