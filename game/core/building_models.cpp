/*
 * Storage for the building model slots and their per-model settings.
 */
#include "building_models.h"

VEK_Ms3d_model gBuildingModels[BUILDING_MODEL_COUNT];
BuildingModelInfo gBuildingModelInfos[BUILDING_MODEL_COUNT];
