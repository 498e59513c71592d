// The map editor's building choice after a map load, kept apart from the
// settings file code because it needs the model and editor records.
#include "settings.h"

#include "building_models.h"
#include "map_editor.h"

void SkipToLoadedBuildingModel()
{
    int32_t& index = gMapEditorState.modelIndex;
    if (index < 0 || index >= BUILDING_MODEL_COUNT)
        return;
    if (VEK_GetVertexCount(&gBuildingModels[index]) > 0)
        return;
    for (int32_t i = index + 1; i < BUILDING_MODEL_COUNT; ++i)
        if (VEK_GetVertexCount(&gBuildingModels[i]) > 0) {
            index = i;
            return;
        }
}
