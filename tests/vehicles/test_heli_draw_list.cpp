// The helicopter pass lists, built without GL: which model each pass draws
// at which matrix with which program, per rotor state, mesh count, view and
// door and element state; and the door sort.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "heli_draw_list.h"

namespace {

VEK_Matrix Translation(float x, float y, float z)
{
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// A helicopter of empty models (only their sphere centres matter) at
// (100, 5, 100) on a 10 x 10 grid of 50-unit cells.
struct Heli {
    VehicleValues values;
    VEK_Ms3d_model hull, glass, add[VEHICLE_ADD_MODEL_COUNT], doors[3], bodyModel, elements[2], pilot, passenger;
    HeliDrawSubject subject;
    HeliDrawScene scene;

    Heli()
    {
        values.addedMeshes = 4;
        values.mainRotorY = 2.0f;
        values.mainRotorZ = 0.5f;
        values.secondRotorY = 1.0f;
        values.secondRotorZ = -6.0f;
        subject.values = &values;
        subject.hull = &hull;
        subject.glass = &glass;
        for (int i = 0; i < VEHICLE_ADD_MODEL_COUNT; ++i)
            subject.add[i] = &add[i];
        subject.hullMatrix = Translation(100, 5, 100);
        subject.hasMainRotorBody = 1;
        subject.mainRotorMatrix = Translation(100, 7, 100.5f);
        subject.mainRotorBodyModel = &bodyModel;
        subject.doorCount = 2;
        for (int d = 0; d < 2; ++d)
            subject.doors[d] = {&doors[d], 0, VEK_SetMatrixIdentity()};
        subject.controlled = 1;
        scene.camera[0] = 100;
        scene.camera[1] = 10;
        scene.camera[2] = 120;
        scene.gridColumns = scene.gridRows = 10;
        scene.cellWidth = scene.cellDepth = 50.0f;
        scene.playerModel = &pilot;
    }

    std::vector<HeliDrawItem> List(HeliPass pass)
    {
        std::vector<HeliDrawItem> out;
        BuildHeliDrawList(pass, subject, scene, out);
        return out;
    }
};

// One letter code per draw: the model's name in the fixture, the program and
// the draw kind, so a whole list compares as one string.
std::string Describe(const Heli& h, const std::vector<HeliDrawItem>& list)
{
    std::string s;
    for (const HeliDrawItem& it : list) {
        const VEK_Ms3d_model* m = it.model;
        std::string name = "?";
        if (m == &h.hull) name = "hull";
        if (m == &h.glass) name = "glass";
        if (m == &h.bodyModel) name = "body";
        if (m == &h.pilot) name = "pilot";
        if (m == &h.passenger) name = "passenger";
        for (int i = 0; i < VEHICLE_ADD_MODEL_COUNT; ++i)
            if (m == &h.add[i]) name = "add" + std::to_string(i);
        for (int i = 0; i < 3; ++i)
            if (m == &h.doors[i]) name = "door" + std::to_string(i);
        for (int i = 0; i < 2; ++i)
            if (m == &h.elements[i]) name = "element" + std::to_string(i);
        if (it.draw == HELI_DRAW_GROUP) name += "/" + std::to_string(it.group);
        static const char* kPrograms[] = {"", ":none", ":heli", ":rotor", ":cockpit", ":meters", ":man", ":normal"};
        name += kPrograms[it.program];
        if (it.draw == HELI_DRAW_GEOMETRY) name += "#";
        if (!it.depthWrite) name += "~";
        if (it.blendAlpha) name += "+";
        s += (s.empty() ? "" : " ") + name;
    }
    return s;
}

// Rotor speed 19.99 is slow and 20.0 fast in every pass: the blades give way
// to the fast model and the blur disc (no depth writes) in the full and
// shadow passes, and vanish from the rays and normal passes when the rotor
// has a body; the full pass draws the fast rotor again after the glass.
TEST(HeliDrawList, RotorSpeedChoosesBladesOrBlurPerPass)
{
    struct Case {
        HeliPass pass;
        float speed;
        const char* expected;
    };
    const Case cases[] = {
        {HELI_PASS_FULL, 19.99f,
         "body:heli add1:heli add2/0:cockpit add2/1:meters pilot:man hull:heli door0:heli door1:heli glass:heli"},
        {HELI_PASS_FULL, 20.0f,
         "add4:heli add5:rotor~ add6:heli add7:rotor~ add2/0:cockpit add2/1:meters pilot:man hull:heli door0:heli "
         "door1:heli glass:heli add4:heli add5:rotor~"},
        {HELI_PASS_RAYS, 19.99f, "body# add1# add2/0 add2/1 hull# door0# door1#"},
        {HELI_PASS_RAYS, 20.0f, "add2/0 add2/1 hull# door0# door1#"},
        {HELI_PASS_SHADOW, 19.99f, "hull:none# glass:none# door0:none# door1:none# body:none# add1:none#"},
        {HELI_PASS_SHADOW, 20.0f,
         "hull:none# glass:none# door0:none# door1:none# add4:none#+ add5:rotor#+ add6:none# add7:rotor#+"},
        {HELI_PASS_NORMALS, 19.99f,
         "body:normal# add1:normal# add2/0:normal add2/1:normal hull:normal# door0:normal# door1:normal#"},
        {HELI_PASS_NORMALS, 20.0f, "add2/0:normal add2/1:normal hull:normal# door0:normal# door1:normal#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pass) + " at " + std::to_string(c.speed));
        Heli h;
        h.subject.rotorSpeed = c.speed;
        EXPECT_EQ(Describe(h, h.List(c.pass)), c.expected);
    }
}

// The mesh count gates the second rotor (2), the cockpit (3) and the people
// (4); with 5 the second rotor without a body is canted by -20 degrees.
TEST(HeliDrawList, AddedMeshesGateRotorsCockpitAndPeople)
{
    struct Case {
        int32_t meshes;
        const char* expected;
    };
    const Case cases[] = {
        {1, "body:heli hull:heli door0:heli door1:heli glass:heli"},
        {2, "body:heli add1:heli hull:heli door0:heli door1:heli glass:heli"},
        {3, "body:heli add1:heli add2/0:cockpit add2/1:meters hull:heli door0:heli door1:heli glass:heli"},
        {5, "body:heli add1:heli add2/0:cockpit add2/1:meters pilot:man hull:heli door0:heli door1:heli glass:heli"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meshes);
        Heli h;
        h.values.addedMeshes = c.meshes;
        EXPECT_EQ(Describe(h, h.List(HELI_PASS_FULL)), c.expected);
    }

    // The second rotor sits at the offsets from the hull; five meshes tilt its
    // up axis 20 degrees about the forward axis, four leave it upright.
    for (int32_t meshes : {4, 5}) {
        SCOPED_TRACE(meshes);
        Heli h;
        h.values.addedMeshes = meshes;
        h.subject.hasMainRotorBody = 0;  // no spin
        const VEK_Matrix w = SecondRotorMatrix(h.subject);
        EXPECT_FLOAT_EQ(w.m[13], 5 + 1.0f);
        EXPECT_FLOAT_EQ(w.m[14], 100 - 6.0f);
        const float tilt = std::acos(std::fmin(1.0f, w.m[5])) * 57.29578f;
        EXPECT_NEAR(tilt, meshes == 5 ? 20.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(w.m[10], 1.0f, 1e-5f) << "the forward axis stays";
    }
}

// In the water reflection and refraction (mirror 1) the cockpit, the pilot
// and the passengers stay out; a passenger seat without an actor model draws
// nothing and a seated one draws at the hull with the man program.
TEST(HeliDrawList, MirrorViewsLeaveOutCockpitAndPeople)
{
    Heli h;
    h.subject.passengerCount = 2;
    h.subject.passengers[0] = nullptr;
    h.subject.passengers[1] = &h.passenger;
    h.subject.passengerSeats[1] = 3;
    const std::string inside = Describe(h, h.List(HELI_PASS_FULL));
    EXPECT_NE(inside.find("add2/0:cockpit add2/1:meters pilot:man passenger:man hull"), std::string::npos) << inside;
    h.scene.mirror = 1.0f;
    const std::string mirrored = Describe(h, h.List(HELI_PASS_FULL));
    EXPECT_EQ(mirrored, "body:heli add1:heli hull:heli door0:heli door1:heli glass:heli");
    h.scene.mirror = 0.0f;
    h.scene.refr = 1.0f;
    EXPECT_EQ(Describe(h, h.List(HELI_PASS_FULL)), mirrored);

    // The pilot shows for the player's helicopter or one with passengers,
    // never in the cockpit view, and not while the player walks.
    struct Case {
        uint8_t controlled, onFoot;
        int32_t passengers, mode;
        bool pilot;
    };
    for (const Case& c : {Case{1, 0, 0, 0, true}, Case{0, 0, 0, 0, false}, Case{0, 0, 1, 0, true},
                          Case{1, 0, 0, 2, false}, Case{1, 1, 0, 0, false}}) {
        Heli p;
        p.subject.controlled = c.controlled;
        p.scene.playerOnFoot = c.onFoot;
        p.subject.passengerCount = c.passengers;
        p.scene.playerMode = c.mode;
        const std::string s = Describe(p, p.List(HELI_PASS_FULL));
        EXPECT_EQ(s.find("pilot") != std::string::npos, c.pilot) << s;
    }
}

// A helicopter whose hull lies outside the terrain grid is drawn while the
// player flies, but not in the full, rays and normal passes while the player
// walks; the shadow pass has no grid test.
TEST(HeliDrawList, OutsideTheGridOnFootDrawsNothing)
{
    struct Case {
        float x, z;
        uint8_t onFoot;
        bool drawn;
    };
    // Column -0.2 truncates to 0: still inside.
    for (const Case& c : {Case{-10, 100, 1, true}, Case{-60, 100, 1, false}, Case{100, 500, 1, false},
                          Case{100, 499, 1, true}, Case{-60, 100, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z) + " on foot " + std::to_string(c.onFoot));
        Heli h;
        h.subject.hullMatrix = Translation(c.x, 5, c.z);
        h.scene.playerOnFoot = c.onFoot;
        for (HeliPass pass : {HELI_PASS_FULL, HELI_PASS_RAYS, HELI_PASS_NORMALS})
            EXPECT_EQ(!h.List(pass).empty(), c.drawn) << pass;
        EXPECT_FALSE(h.List(HELI_PASS_SHADOW).empty());
    }
}

// Doors at equal camera distance keep door order; a door the visibility
// test rejects is neither sorted nor drawn; loose doors draw at their
// bodies, moved back by the model's sphere centre.
TEST(HeliDrawList, DoorsSortNearestFirstAndSkipRejectedOnes)
{
    Heli h;
    h.subject.doorCount = 3;
    h.subject.doors[2] = {&h.doors[2], 0, VEK_SetMatrixIdentity()};
    // Attached doors are keyed at the hull's translation moved back by their
    // centres: doors 0 and 2 mirror each other about the camera's x.
    h.doors[0].boundCentre[0] = 1.0f;
    h.doors[1].boundCentre[2] = 4.0f;
    h.doors[2].boundCentre[0] = -1.0f;
    h.scene.visible = [](const VEK_Ms3d_model*, const VEK_Matrix&) { return true; };
    EXPECT_EQ(Describe(h, h.List(HELI_PASS_FULL)).find("door0:heli door2:heli door1:heli") != std::string::npos, true)
        << Describe(h, h.List(HELI_PASS_FULL));
    ASSERT_EQ(gDoorDrawList.count, 3);
    EXPECT_FLOAT_EQ(gDoorDrawList.entries[0].distance, gDoorDrawList.entries[1].distance);

    static const VEK_Ms3d_model* rejected;
    rejected = &h.doors[0];
    h.scene.visible = [](const VEK_Ms3d_model* m, const VEK_Matrix&) { return m != rejected; };
    const std::string s = Describe(h, h.List(HELI_PASS_FULL));
    EXPECT_EQ(s.find("door0"), std::string::npos) << s;
    EXPECT_EQ(gDoorDrawList.count, 2);

    // A torn-off door draws at its body in the full and geometry passes.
    Heli l;
    l.doors[1].boundCentre[1] = 0.5f;
    l.subject.doors[1] = {&l.doors[1], 1, Translation(90, 1, 80)};
    for (HeliPass pass : {HELI_PASS_FULL, HELI_PASS_RAYS, HELI_PASS_SHADOW}) {
        bool found = false;
        for (const HeliDrawItem& it : l.List(pass))
            if (it.model == &l.doors[1]) {
                found = true;
                EXPECT_FLOAT_EQ(it.matrix.m[12], 90);
                EXPECT_FLOAT_EQ(it.matrix.m[13], 0.5f);
                EXPECT_FLOAT_EQ(it.matrix.m[14], 80);
            }
        EXPECT_TRUE(found) << pass;
    }
}

void SortCase(std::vector<float> distances, std::vector<int32_t> expected)
{
    DoorDrawList list;
    list.count = (int32_t)distances.size();
    for (size_t i = 0; i < distances.size(); ++i)
        list.entries[i] = {(int32_t)i, distances[i], VEK_SetMatrixIdentity()};
    SortDoorDrawList(&list);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list.entries[i].door, expected[i]) << i;
}

TEST(HeliDrawList, DoorSortIsStable)
{
    SortCase({3, 1, 2}, {1, 2, 0});
    SortCase({2, 2, 1, 2}, {2, 0, 1, 3});
    SortCase({}, {});
}

// A main rotor broken into element bodies draws each element with a child
// model at its body (centre-corrected) in every pass; a missing child is
// skipped; at full speed the rotor body's own model replaces the fast blades.
TEST(HeliDrawList, BrokenRotorElementsDrawAtTheirBodies)
{
    Heli h;
    h.elements[0].boundCentre[0] = 2.0f;
    h.subject.elementCount = 2;
    h.subject.elements[0] = {&h.elements[0], Translation(110, 3, 90)};
    h.subject.elements[1] = {nullptr, Translation(0, 0, 0)};  // the child is missing
    for (HeliPass pass : {HELI_PASS_FULL, HELI_PASS_RAYS, HELI_PASS_SHADOW, HELI_PASS_NORMALS}) {
        int32_t elements = 0;
        for (const HeliDrawItem& it : h.List(pass))
            if (it.role == HELI_PART_ELEMENT) {
                ++elements;
                EXPECT_EQ(it.model, &h.elements[0]);
                EXPECT_FLOAT_EQ(it.matrix.m[12], 108);
                EXPECT_EQ(it.index, 0);
            }
        EXPECT_EQ(elements, 1) << pass;
    }
    h.subject.rotorSpeed = 20.0f;
    const std::string full = Describe(h, h.List(HELI_PASS_FULL));
    EXPECT_EQ(full.rfind("body:heli add5:rotor~"), full.size() - std::string("body:heli add5:rotor~").size()) << full;
    EXPECT_EQ(full.find("add4"), std::string::npos) << full;
    EXPECT_NE(Describe(h, h.List(HELI_PASS_SHADOW)).find("body:none#+ add5:rotor#+"), std::string::npos);
}

// Without rotor bodies the rotors sit at the hull's offsets: the main rotor
// always as its blade model, in every pass; the second rotor spins with the
// main rotor body's heading (here none: no spin).
TEST(HeliDrawList, RotorsWithoutBodiesUseTheOffsets)
{
    Heli h;
    h.subject.hasMainRotorBody = 0;
    h.subject.rotorSpeed = 20.0f;
    for (HeliPass pass : {HELI_PASS_FULL, HELI_PASS_RAYS, HELI_PASS_NORMALS}) {
        const std::vector<HeliDrawItem> list = h.List(pass);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0].model, &h.add[0]) << pass;
        EXPECT_FLOAT_EQ(list[0].matrix.m[13], 7.0f);
        EXPECT_FLOAT_EQ(list[0].matrix.m[14], 100.5f);
    }
}

// The editor's placement preview draws the definition's models: blades at
// the offsets, the cockpit with the meters under the cockpit program, the
// hull and every door at the matrix, no glass; outside the grid too.
TEST(HeliDrawList, PlacementDrawsTheDefinitionLayout)
{
    Heli h;
    h.subject.hasMainRotorBody = 0;
    h.subject.hullMatrix = Translation(-500, 0, -500);
    h.scene.playerOnFoot = 1;
    EXPECT_EQ(Describe(h, h.List(HELI_PASS_PLACEMENT)),
              "add0:heli add1:heli add2/0:cockpit add2/1 hull:heli door0:heli door1:heli");
    h.scene.b4r = 1.0f;
    EXPECT_EQ(Describe(h, h.List(HELI_PASS_PLACEMENT)), "add0:heli add1:heli hull:heli door0:heli door1:heli");
}

}  // namespace
