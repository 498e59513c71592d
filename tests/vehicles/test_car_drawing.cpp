// The ground vehicles' passes read from the draw recording: culling, levels
// of detail, doors at their bodies, people by distance and pass, lamps.
#include <gtest/gtest.h>

#include "car_draw.h"
#include "draw_ops.h"
#include "vek_vehicle_def.h"

namespace {

VEK_Matrix Translation(float x, float y, float z)
{
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

struct Recording {
    DrawRecording rec;
    Recording() { gDrawRecording = &rec; }
    ~Recording() { gDrawRecording = nullptr; }
};

TEST(CarDefAt, DrawsChassisDoorsAndGlassAtTheMatrixAndNothingForNull)
{
    Recording r;
    DrawCarDefAt(nullptr, Translation(1, 2, 3));
    EXPECT_TRUE(r.rec.ops.empty());

    CarDef def;
    def.vehicle = new VEK_WheeledVehicle();
    def.vehicle->chassisModel = new VEK_Ms3d_model();
    def.doorCount = 2;
    DrawCarDefAt(&def, Translation(1, 2, 3));
    ASSERT_EQ(r.rec.ops.size(), 4u);
    const VEK_Ms3d_model* order[4] = {def.vehicle->chassisModel, &def.doors[0].doorModel, &def.doors[1].doorModel,
                                      &def.glassModel};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.rec.ops[i].kind, DRAW_OP_MODEL);
        EXPECT_EQ(r.rec.ops[i].model, order[i]);
        EXPECT_FLOAT_EQ(r.rec.ops[i].matrix.m[13], 2.0f);
    }
    EXPECT_EQ(r.rec.stack.size(), 1u) << "the matrix is popped";
}

}  // namespace
