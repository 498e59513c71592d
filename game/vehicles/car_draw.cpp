#include "car_draw.h"

#include "draw_ops.h"
#include "vek_vehicle_def.h"

DoorDrawList gCarDoorDrawList;

void DrawCarDefAt(CarDef* def, VEK_Matrix matrix)
{
    if (!def)
        return;
    DrawOpPush();
    DrawOpMultiply(matrix);
    if (def->vehicle)
        DrawOpModel(DRAW_OP_MODEL, def->vehicle->chassisModel);
    for (int32_t d = 0; d < def->doorCount && d < VEHICLE_DOOR_CAPACITY; ++d)
        DrawOpModel(DRAW_OP_MODEL, &def->doors[d].doorModel);
    DrawOpModel(DRAW_OP_MODEL, &def->glassModel);
    DrawOpPop();
}
