// The helicopter pool: allocation, appending up to the capacity, and the
// swap-remove with what points at the records (the controlled helicopter,
// the door use and a pending get-in). Records hold real model copies, so the
// sanitizers see any model released twice or left behind.
#include "active_vehicle.h"
#include "screen_fade.h"
#include "vehicle_instance.h"
#include "vehicles_fixture.h"

#include <gtest/gtest.h>

namespace {

// The pool is allocated at capacity with no records in use. The globals that point at records (the
// controlled helicopter, the door use, the screen fade) are cleared, so each test starts with none
// of them set.
class VehiclePool : public ::testing::Test {
protected:
    void SetUp() override
    {
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        gVehicleInstanceCount = 0;
        // Every record's models are cloned from this box, so each record owns separate copies for
        // the sanitizers to track.
        vehiclestest::BuildJointBox(&source_, 1.0f, {{"#door0", "1.5", {1, 0, 0}}});
        ClearControlledVehicles();
        gDoorUseAction = 0;
        gDoorUseHeli = gDoorUseDoor = -1;
        gScreenFade = {};
        gFadeTargetIndex = -1;
    }
    void TearDown() override
    {
        FreeVehicleInstances();
        ClearControlledVehicles();
    }
    // A helicopter with copies of the model in its hull, doors (door 1 a
    // child of door 0) and seats, as a spawn leaves it.
    VehicleInstance* Add(VehicleDef* def, float tag)
    {
        VehicleInstance* heli = AppendVehicleInstance(def);
        if (!heli) return nullptr;
        VEK_CloneModel(&heli->hullModel, &source_);
        heli->doorCount = 2;
        for (int d = 0; d < 2; d++) VEK_CloneModel(&heli->doors[d].doorModel, &source_);
        // The link points into this record's own doors, which is why a record that moves must have
        // it pointed again.
        heli->doors[0].childDoor = 1;
        heli->doors[0].childLink = &heli->doors[1];
        heli->seatCount = 2;
        VEK_CloneModel(&heli->seats[0].seatAnimation, &source_);
        // rotorSpeed carries a tag, so a record can be recognised after it moves to another slot.
        heli->rotorSpeed = tag;
        return heli;
    }
    VEK_Ms3d_model source_;
    VehicleDef def_;
};

TEST_F(VehiclePool, AllocatedRecordsAndTheCapacity)
{
    ASSERT_NE(gVehicleInstances, nullptr);
    // The capacity is the one SetUp allocated. The 21st append below relies on it.
    EXPECT_EQ(gVehicleInstanceCapacity, 20);
    const VehicleInstance& fresh = gVehicleInstances[7];
    // Records not yet in use already hold these defaults, such as no pilot (-1), a camera distance
    // of 5 and no bodies or links.
    EXPECT_EQ(fresh.pilot, -1);
    EXPECT_EQ(fresh.camDistance, 5.0f);
    EXPECT_EQ(fresh.camDistanceTarget, 5.0f);
    EXPECT_EQ(fresh.hullBody, nullptr);
    EXPECT_EQ(fresh.ropeConstraint, nullptr);
    EXPECT_EQ(fresh.doors[3].looseBody, nullptr);
    EXPECT_EQ(fresh.doors[3].childLink, nullptr);
    EXPECT_EQ(VEK_GetVertexCount(&fresh.hullModel), 0u);

    VehicleInstance* before = gVehicleInstances;
    // A capacity of zero or below leaves the existing array where it was.
    AllocVehicleInstances(0);
    AllocVehicleInstances(-3);
    EXPECT_EQ(gVehicleInstances, before);

    def_.index = 3;
    for (int i = 0; i < 20; i++) {
        VehicleInstance* heli = AppendVehicleInstance(&def_);
        ASSERT_NE(heli, nullptr);
        EXPECT_EQ(heli->index, i);
        EXPECT_EQ(heli->defIndex, 3);
        EXPECT_EQ(heli->defValues, static_cast<VehicleValues*>(&def_));
    }
    EXPECT_EQ(AppendVehicleInstance(&def_), nullptr) << "a 21st helicopter";
    EXPECT_EQ(gVehicleInstanceCount, 20);
}

TEST_F(VehiclePool, RemoveRefusesBadIndices)
{
    EXPECT_EQ(RemoveVehicleInstance(0), 0) << "empty pool";
    Add(&def_, 0);
    Add(&def_, 1);
    // Indices out of range, whether negative, equal to the count or beyond it, return 0 and change
    // nothing.
    for (int index : {-1, 2, 100}) EXPECT_EQ(RemoveVehicleInstance(index), 0) << index;
    EXPECT_EQ(gVehicleInstanceCount, 2);
}

TEST_F(VehiclePool, RemovingTheLastOnlyReleasesIt)
{
    Add(&def_, 0);
    VehicleInstance* last = Add(&def_, 1);
    const VEK_ModelVertex* kept = gVehicleInstances[0].hullModel.vertices;
    // Removing the last record releases its models and resets its seat actors to -1. Record 0
    // keeps its data.
    EXPECT_EQ(RemoveVehicleInstance(1), 1);
    EXPECT_EQ(gVehicleInstanceCount, 1);
    EXPECT_EQ(gVehicleInstances[0].hullModel.vertices, kept);
    EXPECT_EQ(VEK_GetVertexCount(&last->hullModel), 0u);
    EXPECT_EQ(VEK_GetVertexCount(&last->doors[1].doorModel), 0u);
    EXPECT_EQ(last->seats[0].actor, -1);
}

TEST_F(VehiclePool, RemovingFromTheMiddleMovesTheLastRecord)
{
    Add(&def_, 10);
    Add(&def_, 11);
    VehicleInstance* last = Add(&def_, 12);
    last->seats[1].actor = 42;
    const VEK_ModelVertex* moving = last->hullModel.vertices;

    // The last record (tag 12) is moved into slot 1 and renumbered to index 1.
    ASSERT_EQ(RemoveVehicleInstance(1), 1);
    ASSERT_EQ(gVehicleInstanceCount, 2);
    VehicleInstance& slot = gVehicleInstances[1];
    EXPECT_EQ(slot.index, 1);
    EXPECT_EQ(slot.rotorSpeed, 12.0f);
    EXPECT_EQ(slot.hullModel.vertices, moving) << "the slot took over the moved record's data";
    EXPECT_EQ(slot.seats[1].actor, 42);
    // Pointers inside the record, the door child link and the model groups' back-pointer, are
    // aimed at the new slot instead of the old one.
    EXPECT_EQ(slot.doors[0].childLink, &slot.doors[1]) << "child links point into the record's own doors";
    EXPECT_EQ(slot.hullModel.groups[0].model, &slot.hullModel);

    // The vacated record owns nothing ...
    EXPECT_EQ(last->hullModel.vertices, nullptr);
    EXPECT_EQ(VEK_GetVertexCount(&last->doors[0].doorModel), 0u);
    EXPECT_EQ(VEK_GetJointCount(&last->seats[0].seatAnimation), 0);
    EXPECT_EQ(last->doors[0].childLink, nullptr);
    EXPECT_EQ(last->doorCount, 0);
    EXPECT_EQ(last->passengerCount, 0);
    EXPECT_EQ(last->pieceCount, 0);
    EXPECT_EQ(last->defValues, nullptr);

    // ... so a spawn into it and the final release free nothing twice.
    VehicleInstance* again = Add(&def_, 13);
    // The next append reuses the vacated slot at index 2.
    ASSERT_EQ(again, last);
    EXPECT_EQ(again->index, 2);
}

TEST_F(VehiclePool, ControlledHelicopterRemovedOrMoved)
{
    for (int i = 0; i < 3; i++) Add(&def_, (float)i);
    struct Case {
        int controlled;  // the record that is controlled and in door use
        int removed;
        int expected;    // where the references end: -1 cleared
    } cases[] = {{1, 1, -1}, {2, 1, 1}, {0, 1, 0}, {2, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlled << " removing " << c.removed);
        while (gVehicleInstanceCount < 3) Add(&def_, 9);
        gControlledHeli = c.controlled;
        gActiveHeli = &gVehicleInstances[c.controlled];
        gDoorUseAction = 2;
        gDoorUseHeli = c.controlled;
        gDoorUseDoor = 0;
        // The fade started with 2 follows the helicopter's index together with the control and
        // door references.
        StartScreenFade(2);
        gFadeTargetIndex = c.controlled;
        ASSERT_EQ(RemoveVehicleInstance(c.removed), 1);
        EXPECT_EQ(gControlledHeli, c.expected);
        EXPECT_EQ(gActiveHeli, c.expected < 0 ? nullptr : &gVehicleInstances[c.expected]);
        EXPECT_EQ(gDoorUseHeli, c.expected);
        EXPECT_EQ(gDoorUseDoor, c.expected < 0 ? -1 : 0);
        EXPECT_EQ(gDoorUseAction, c.expected < 0 ? 0 : 2);
        EXPECT_EQ(gFadeTargetIndex, c.expected);
    }
    // A pending ground-vehicle fade keeps its own index.
    gFadeTargetIndex = 1;
    StartScreenFade(14);
    ASSERT_EQ(RemoveVehicleInstance(1), 1);
    // The fade started with 14 keeps index 1 even though helicopter 1 was removed.
    EXPECT_EQ(gFadeTargetIndex, 1);
}

TEST_F(VehiclePool, FreeingTheArray)
{
    Add(&def_, 0);
    Add(&def_, 1);
    FreeVehicleInstances();
    EXPECT_EQ(gVehicleInstances, nullptr);
    EXPECT_EQ(gVehicleInstanceCount, 0);
    // A second call finds nothing allocated.
    FreeVehicleInstances();  // nothing left to free
    // With no array left, an append gives nullptr and a removal gives 0.
    EXPECT_EQ(AppendVehicleInstance(&def_), nullptr);
    EXPECT_EQ(RemoveVehicleInstance(0), 0);
}

}  // namespace
