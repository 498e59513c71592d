#pragma once
// The building model slots that the model lists fill ("#b_model").
#include "vek_model.h"

enum { BUILDING_MODEL_COUNT = 300 };

extern VEK_Ms3d_model gBuildingModels[BUILDING_MODEL_COUNT];
