// Helicopter folders through the real loaders: the five generated types with
// the generator's values, and folders cut down from them for the loaders'
// edges (add-ons by "#addedmesh", door and seat gaps, blade elements, skins,
// the menu helicopter, the model list and the release).
#include "contentgen.h"
#include "flare_groups.h"
#include "gen_helicopters.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "log.h"
#include "model_lists.h"
#include "profile.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vehicles_fixture.h"
#include "vek_flight_params.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

#include "heli_update.h"
#include "vehicle_instance.h"
#include "vek_texture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using contentgen::HelicopterType;
using contentgen::HelicopterTypes;
using vehiclestest::CountLines;

// The helicopter content is generated once per suite into content_. Each test copies the folders
// it needs into its own run_, so removing or rewriting files in one test leaves the generated
// originals untouched. Every test gets a small GL window and a texture cache, because the loaders
// create textures.
class VehicleFolders : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        content_ = new vektest::TempDir();
        // Only the "helicopters" step of the generator runs. If it fails, the suite setup fails.
        ASSERT_TRUE(contentgen::RunSteps(content_->path(), {"helicopters"}));
    }
    static void TearDownTestSuite()
    {
        delete content_;
        content_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(window_.ok());
        ASSERT_TRUE(VEK_CreateTextureCache());
        VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
        gUseAlternativeSkin = 0;
        gCurrentLevel = 0;
        gSelectedHelicopter = 0;
    }
    void TearDown() override
    {
        // Every def slot and the menu def are freed, loaded or not, before the texture cache goes.
        // ReleaseOfLoadedAndUnloadedRecords shows that freeing a never-loaded record leaves it
        // empty.
        for (VehicleDef& d : gVehicleDefs) FreeVehicleDef(&d);
        gVehicleDefCount = 0;
        FreeVehicleDef(&gMenuHeliDef);
        VEK_DestroyTextureCache();
    }
    // Type n's folder in the run folder, as generated.
    std::string Copy(int n)
    {
        // n indexes HelicopterTypes(), from 0 to 4. overwrite_existing lets a folder be copied
        // again over an earlier copy.
        const std::string& folder = HelicopterTypes()[n].folder;
        fs::create_directories(run_.file(folder));
        fs::copy(content_->file(folder), run_.file(folder), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return folder;
    }
    // fs::remove returns false when there was no such file, so a misnamed file fails the test.
    void Remove(const std::string& folder, const std::string& file) { ASSERT_TRUE(fs::remove(run_.file(folder + "/" + file))) << file; }
    // The lines of add-ons 1 to 8 in the log, in order.
    std::vector<std::string> AddOnLines() const
    {
        // Splits the whole log at newlines. The last piece is taken even with no newline after it,
        // because substr with npos takes the rest. Lines about add9 are left out, as the add9
        // files belong to the hoist.
        std::vector<std::string> lines;
        const std::string log = run_.Log();
        size_t at = 0;
        while (at < log.size()) {
            const size_t end = log.find('\n', at);
            const std::string line = log.substr(at, end - at);
            if (line.find("vehicle add") != std::string::npos && line.find("add9") == std::string::npos)
                lines.push_back(line);
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return lines;
    }

    static vektest::TempDir* content_;
    vektest::GlTestWindow window_{32, 32};
    leveltest::RunFolder run_;
};
vektest::TempDir* VehicleFolders::content_ = nullptr;

// The two arrays pair values by position, so a field added to one list needs its partner at the
// same index in the other. The index in the message names the pair that differs.
void ExpectValues(const VehicleDef& d, const HelicopterType& t)
{
    EXPECT_EQ(std::string(d.name), t.name);
    EXPECT_EQ(d.category, t.category);
    const float got[] = {d.maxSpeed,     d.torque,     d.mass,      d.mainRotorY, d.mainRotorZ, d.secondRotorY,
                         d.secondRotorZ, d.cameraDistance, d.sizeXFront, d.sizeXBack, d.sizeZ, d.headRight,
                         d.headFront,    d.headUp,     d.liftTime,  d.height,     d.length,     d.weight,
                         d.speed,        d.range,      d.ceiling};
    const float want[] = {t.maxSpeed,     t.torque,     t.mass,      t.mainRotorY, t.mainRotorZ, t.secondRotorY,
                          t.secondRotorZ, t.cameraDistance, t.sizeXFront, t.sizeXBack, t.sizeZ, t.headRight,
                          t.headFront,    t.headUp,     t.liftTime,  t.height,     t.length,     t.weight,
                          t.speed,        t.range,      t.ceiling};
    for (size_t i = 0; i < sizeof got / sizeof got[0]; i++) EXPECT_FLOAT_EQ(got[i], want[i]) << "value " << i;
    EXPECT_EQ(d.secondRotorVertical, t.secondRotorVertical);
    EXPECT_EQ(d.secondRotorReversed, t.secondRotorReversed);
    EXPECT_EQ(d.addedMeshes, t.addedMeshes);
    EXPECT_EQ(d.type, t.type);
    EXPECT_EQ(d.capacity, t.capacity);
}

// All five folders go through one model list of #h_model lines. Each folder loads into the next
// def slot in list order, so slot i holds type i, and d.index checks this.
TEST_F(VehicleFolders, GeneratedTypesLoadWithTheGeneratorsValues)
{
    // Through the model list, as a level loads them.
    std::string list = "#SetLOD 0\n";
    for (size_t i = 0; i < HelicopterTypes().size(); i++) list += "#h_model " + Copy((int)i) + "\n";
    ASSERT_TRUE(run_.Write("data/model.txt", list));
    // The loaders are installed before the list is read, so the #h_model lines reach them.
    InstallVehicleDefLoaders();
    ASSERT_TRUE(LoadModelListFile("data/model.txt", 0));
    ASSERT_EQ(gVehicleDefCount, 5);

    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const HelicopterType& t = HelicopterTypes()[i];
        const VehicleDef& d = gVehicleDefs[i];
        EXPECT_EQ(d.index, i);
        ExpectValues(d, t);
        VEK_FlightParams want;
        contentgen::HelicopterFlightParamsFor(t, &want);
        ASSERT_NE(d.flightParams, nullptr);
        for (int s = 0; s < VEK_FLIGHT_SLOT_COUNT; s++) EXPECT_FLOAT_EQ(d.flightParams->slot[s], want.slot[s]) << s;

        // The hull, its joints and textures.
        VEK_Ms3d_model* hull = const_cast<VEK_Ms3d_model*>(&d.hullModel);
        ASSERT_GT(VEK_GetVertexCount(hull), 0u);
        EXPECT_GT(VEK_GetVertexCount(&d.glassModel), 0u);
        EXPECT_NE(hull->materials[0].textures[0], 0u);
        EXPECT_NE(hull->materials[0].textures[5], 0u) << "the #TextureUnit4 map";
        EXPECT_GE(VEK_FindJointByComment(hull, contentgen::kSearchlightComment), 0);
        EXPECT_GE(VEK_FindJointByComment(hull, contentgen::kPersonRopeComment), 0);
        EXPECT_GE(VEK_FindJointByComment(hull, contentgen::kCargoRopeComment), 0);
        FlareJointList flares = {};
        CollectFlareGroups(&flares, hull);
        EXPECT_EQ(flares.count, contentgen::kHullFlareCount);
        EXPECT_FLOAT_EQ(d.doorReach, t.doorReach);

        // Doors without gaps, each with its joint, boarding animation and path point.
        EXPECT_EQ(d.doorCount, t.doors);
        // Doors below t.doors are filled in order, and the rest keep joint -1 and an empty model.
        // Door k's path point is joint 8 + k of the path model, which has 8 + t.doors joints. Only
        // with more than three doors does door 2 get door 3 as its child door.
        for (int k = 0; k < VEHICLE_DOOR_CAPACITY; k++) {
            SCOPED_TRACE(k);
            const VehicleDoor& door = d.doors[k];
            if (k >= t.doors) {
                EXPECT_EQ(d.doorJoints[k], -1);
                EXPECT_EQ(VEK_GetVertexCount(&door.doorModel), 0u);
                continue;
            }
            EXPECT_GE(d.doorJoints[k], 0);
            EXPECT_EQ(VEK_FindGroup(&door.doorModel, "door"), 0);
            EXPECT_GT(VEK_GetTotalFrames(&door.doorModel), 1);
            EXPECT_EQ(VEK_GetJointCount(&door.boardingAnimation), 12);  // the person skeleton, eyes at joint 7
            EXPECT_EQ(door.usesPath, 1);
            EXPECT_EQ(door.pathJoint, 8 + k);
            EXPECT_EQ(door.childDoor, (t.doors > 3 && k == 2) ? 3 : -1);
        }
        EXPECT_EQ(VEK_GetJointCount(&d.pathModel), 8 + t.doors);
        EXPECT_EQ(d.seatCount, t.seats);
        for (int k = 0; k < t.seats; k++) EXPECT_EQ(VEK_GetJointCount(&d.seats[k].seatAnimation), 12) << k;

        // Every add-on for "#addedmesh" 4 and 5; the blade elements under the main rotor.
        for (int k = 0; k < VEHICLE_ADD_MODEL_COUNT; k++)
            EXPECT_GT(VEK_GetVertexCount(&d.addModels[k]), 0u) << "add" << k + 1;
        EXPECT_EQ(VEK_GetChildModelCount(&d.addModels[0]), t.bladeElements);
        EXPECT_EQ(VEK_GetWeightedSkinning(&d.addModels[0]), 0);
        EXPECT_EQ(VEK_FindGroup(&d.addModels[2], "cockpit"), 0);
        EXPECT_EQ(VEK_FindGroup(&d.addModels[2], "instruments"), 1);

        // The hoist and its speeds.
        ASSERT_EQ(d.hoistAddonCount, 1);
        EXPECT_GT(VEK_GetVertexCount(&d.hoistAddons[0].hoistModel), 0u);
        EXPECT_FLOAT_EQ(d.hoistAddons[0].ropeSpeedUp, t.hoistUp);
        EXPECT_FLOAT_EQ(d.hoistAddons[0].ropeSpeedDown, t.hoistDown);
        EXPECT_FLOAT_EQ(d.hoistAddons[0].ropeSpeedDanger, t.hoistDanger);
        // material1.dds exists only in the folders of types with an alternative skin, while every
        // folder has interiorlow.dds.
        EXPECT_EQ(fs::exists(run_.file(t.folder + "/material1.dds")), t.alternativeSkin);
        EXPECT_TRUE(fs::exists(run_.file(t.folder + "/interiorlow.dds")));
    }
    // The categories' sounds and the tandem.
    EXPECT_EQ(CountLines(run_.Log(), "loaded vehicle sounds"), 5);
    EXPECT_EQ(gVehicleDefs[4].secondRotorVertical, 1);
    EXPECT_EQ(gVehicleDefs[4].secondRotorReversed, 1);
    EXPECT_EQ(gVehicleDefs[1].addedMeshes, 5);
}

// The cockpit reloaded at reduced resolution takes the "_low" textures and
// at full resolution the plain ones again.
TEST_F(VehicleFolders, CockpitTexturesReloadReducedAndFull)
{
    // With the "_low" suffix, a reload at reduced resolution binds a texture 64 wide, and a reload
    // at full resolution binds the 256 wide one again. width reads level 0 of the first material's
    // first texture through GL. The suffix is cleared and the clone released before the test ends.
    const std::string folder = Copy(0);
    VehicleDef* def = &gVehicleDefs[0];
    LoadVehicleDef(def, folder.c_str());
    VehicleInstance heli;
    VEK_CloneModel(&heli.addModels[2], &def->addModels[2]);
    VEK_SetTextureNameSuffix("_low");
    auto width = [&] {
        glBindTexture(GL_TEXTURE_2D, heli.addModels[2].materials[0].textures[0]);
        GLint w = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        return w;
    };
    ReloadVehicleTextures(&heli, 1);
    EXPECT_EQ(width(), 64);
    EXPECT_FALSE(VEK_IsTextureOptionEnabled(4));
    ReloadVehicleTextures(&heli, 0);
    EXPECT_EQ(width(), 256);
    VEK_ClearTextureNameSuffix();
    VEK_ReleaseModel(&heli.addModels[2], 0);
    FreeVehicleDef(def);
}

TEST_F(VehicleFolders, AddOnsFollowAddedMeshes)
{
    const std::string folder = Copy(2);
    // With vehicle_add7 removed, slot 6 stays empty, and its line reads "not loaded" in every case
    // that tries it.
    Remove(folder, "vehicle_add7.ms3d");
    struct Case {
        int addedMeshes;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {}},
        {1,
         {"loaded vehicle add1", "loaded vehicle add5", "not loaded vehicle add7", "loaded vehicle add8",
          "loaded vehicle add6"}},
        {4,
         {"loaded vehicle add3", "loaded vehicle add1", "loaded vehicle add5", "not loaded vehicle add7",
          "loaded vehicle add8", "loaded vehicle add6", "loaded vehicle add2", "loaded vehicle add4"}},
    };
    const std::string ini = vektest::ReadText(run_.file(folder + "/vehicle.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addedMeshes);
        // ini is read once, so each case appends a single #addedmesh line to the generated text
        // instead of stacking the earlier cases' lines.
        ASSERT_TRUE(run_.Write(folder + "/vehicle.ini", ini + "#addedmesh " + std::to_string(c.addedMeshes) + "\n"));
        // The debug log is removed first, so AddOnLines sees only this load's lines.
        fs::remove(run_.file("RFL/debug.txt"));
        VehicleDef d;
        LoadVehicleDef(&d, folder.c_str());
        EXPECT_EQ(AddOnLines(), c.lines);
        for (int k = 0; k < VEHICLE_ADD_MODEL_COUNT; k++) {
            // add1 and add5 to add8 (slots 0 and 4 to 7) need any #addedmesh above 0. add2 to add4
            // (slots 1 to 3) need it above the slot number. With 1, only slots 0, 4, 5 and 7 get
            // vertices, since slot 6 has lost its file. With 4, every slot but 6 does.
            const bool wanted = (k == 0 || k >= 4) ? c.addedMeshes > 0 : c.addedMeshes > k;
            EXPECT_EQ(VEK_GetVertexCount(&d.addModels[k]) > 0, wanted && k != 6) << "slot " << k;
        }
        EXPECT_EQ(VEK_GetChildModelCount(&d.addModels[0]), c.addedMeshes > 0 ? 4 : 0);
        FreeVehicleDef(&d);
    }
}

TEST_F(VehicleFolders, DoorSeatAndElementGaps)
{
    const std::string folder = Copy(3);  // 4 doors, 6 seats, 4 blade elements
    // These removals leave gaps among the doors, the seat animations and the blade elements.
    // Element 4 is then added as a copy of element 0, behind the gap at 3.
    for (const char* f : {"vehicle_door1.ms3d", "vehicle_door3.ms3d", "cargo_actor_animation0.ms3d",
                          "cargo_actor_animation2.ms3d", "cargo_actor_animation4.ms3d", "cargo_actor_animation5.ms3d",
                          "vehicle_add1_element3.ms3d"})
        Remove(folder, f);
    fs::copy_file(run_.file(folder + "/vehicle_add1_element0.ms3d"), run_.file(folder + "/vehicle_add1_element4.ms3d"));
    VehicleDef d;
    LoadVehicleDef(&d, folder.c_str());

    // Doors 0 and 2: the count is 2, door 2 still lands in record 2.
    EXPECT_EQ(d.doorCount, 2);
    EXPECT_GT(VEK_GetVertexCount(&d.doors[0].doorModel), 0u);
    EXPECT_EQ(VEK_GetVertexCount(&d.doors[1].doorModel), 0u);
    EXPECT_GT(VEK_GetVertexCount(&d.doors[2].doorModel), 0u);
    EXPECT_GT(VEK_GetJointCount(&d.doors[2].boardingAnimation), 0);
    // Seats 1 and 3 are packed into seats 0 and 1.
    EXPECT_EQ(d.seatCount, 2);
    VEK_Ms3d_model seat1, seat3;
    VEK_LoadModel(&seat1, (folder + "/cargo_actor_animation1.ms3d").c_str(), 0);
    VEK_LoadModel(&seat3, (folder + "/cargo_actor_animation3.ms3d").c_str(), 0);
    // The z of joint 0's first position key shows which seat file a record was loaded from.
    auto pelvisKey = [](const VEK_Ms3d_model& m) { return m.joints[0].keyTrack->positionKeys[0].value[2]; };
    EXPECT_EQ(pelvisKey(d.seats[0].seatAnimation), pelvisKey(seat1));
    EXPECT_EQ(pelvisKey(d.seats[1].seatAnimation), pelvisKey(seat3));
    EXPECT_EQ(d.seats[0].actor, -1);
    // Elements 0, 1, 2 and 4: the count stops at the gap.
    EXPECT_EQ(VEK_GetChildModelCount(&d.addModels[0]), 3);

    // The release gives back every door model, also door 2 past the count.
    FreeVehicleDef(&d);
    // The release empties every door record, including door 2 beyond the count of 2. The counts
    // stay, and the second load below gives the same packing.
    for (const VehicleDoor& door : d.doors) EXPECT_EQ(VEK_GetVertexCount(&door.doorModel), 0u);
    EXPECT_EQ(d.doorCount, 2) << "the counts stay until the next load";
    LoadVehicleDef(&d, folder.c_str());
    EXPECT_EQ(d.doorCount, 2);
    EXPECT_EQ(d.seatCount, 2);
}

TEST_F(VehicleFolders, AlternativeSkin)
{
    const std::string plain = Copy(0);   // no "material1.dds"
    const std::string skinned = Copy(1);  // has one
    gUseAlternativeSkin = 1;

    // The hoist's loader keeps its own flag: without a hoist the missing skin is said once.
    Remove(plain, "vehicle_add9_1.ms3d");
    LoadVehicleDef(&gVehicleDefs[0], plain.c_str());
    EXPECT_EQ(CountLines(run_.Log(), "not loaded vehicle alternative skin"), 1);
    const VehicleDef& p = gVehicleDefs[0];
    EXPECT_EQ(p.hullModel.materials[0].textures[0], p.doors[0].doorModel.materials[0].textures[0])
        << "both keep hull.dds";

    LoadVehicleDef(&gVehicleDefs[1], skinned.c_str());
    const VehicleDef& s = gVehicleDefs[1];
    // Hull, hoist and doors all take "material1.dds".
    EXPECT_EQ(CountLines(run_.Log(), "loaded vehicle alternative skin"), 2);
    // With the skin on, the hull, both doors and the hoist share one texture handle, while the
    // glass keeps its own.
    const uint32_t skin = s.hullModel.materials[0].textures[0];
    EXPECT_NE(skin, 0u);
    EXPECT_EQ(s.doors[0].doorModel.materials[0].textures[0], skin);
    EXPECT_EQ(s.doors[1].doorModel.materials[0].textures[0], skin);
    EXPECT_EQ(s.hoistAddons[0].hoistModel.materials[0].textures[0], skin);
    EXPECT_NE(s.glassModel.materials[0].textures[0], skin);

    gUseAlternativeSkin = 0;
    // With gUseAlternativeSkin back at 0, the same folder gives the hull a texture other than the
    // skin.
    LoadVehicleDef(&gVehicleDefs[2], skinned.c_str());
    EXPECT_NE(gVehicleDefs[2].hullModel.materials[0].textures[0], skin);
}

TEST_F(VehicleFolders, MenuHelicopter)
{
    Copy(1);
    Copy(2);
    // Level 3 with an even helicopter: no skin and no word about it.
    gCurrentLevel = 3;
    gSelectedHelicopter = 2;
    LoadMenuHelicopter(1, 1);
    EXPECT_EQ(CountLines(run_.Log(), "loaded vehicle alternative skin"), 0);
    EXPECT_EQ(CountLines(run_.Log(), "not loaded vehicle alternative skin"), 0);
    EXPECT_STREQ(gMenuHeliDef.name, "Petrel");
    EXPECT_EQ(gMenuHeliDef.doorCount, 2);
    EXPECT_EQ(VEK_GetJointCount(&gMenuHeliDef.doors[0].boardingAnimation), 0) << "no boarding animations here";
    EXPECT_EQ(gMenuHeliDef.seatCount, 0);
    EXPECT_EQ(gMenuHeliDef.hoistAddonCount, 0);
    EXPECT_GT(VEK_GetVertexCount(&gMenuHeliDef.addModels[2]), 0u);
    EXPECT_NE(gMenuHeliDef.addModels[2].materials[0].textures[0], 0u) << "interiorlow.dds";
    EXPECT_EQ(VEK_GetVertexCount(&gMenuHeliDef.addModels[3]), 0u);
    for (const char* line : {"helicopter doors loaded", "helicopter addons loaded", "loaded vehicle 2"})
        EXPECT_EQ(CountLines(run_.Log(), line), 1) << line;

    // Elsewhere the skin applies to hull and doors; a reload replaces the models.
    gCurrentLevel = 2;
    LoadMenuHelicopter(1, 1);
    EXPECT_EQ(CountLines(run_.Log(), "loaded vehicle alternative skin"), 1);
    EXPECT_EQ(CountLines(run_.Log(), "alternative skin for helicopter doors loaded"), 1);
    // Loading type 2 replaces type 1's models in gMenuHeliDef. Its folder gives the one "not
    // loaded" skin line.
    LoadMenuHelicopter(2, 1);
    EXPECT_STREQ(gMenuHeliDef.name, "Fulmar");
    EXPECT_EQ(gMenuHeliDef.doorCount, 3);
    EXPECT_EQ(CountLines(run_.Log(), "not loaded vehicle alternative skin"), 1);
}

// Freeing a never-loaded record, and calling FreeVehicleDefs with a count of 0, leave empty
// records and a count of 0. After a real load, FreeVehicleDefs frees the models, flight params and
// hoists and resets the count, while the name and door count stay.
TEST_F(VehicleFolders, ReleaseOfLoadedAndUnloadedRecords)
{
    VehicleDef never;
    FreeVehicleDef(&never);
    EXPECT_EQ(never.flightParams, nullptr);
    EXPECT_EQ(never.doorCount, 0);
    gVehicleDefCount = 0;
    FreeVehicleDefs();
    EXPECT_EQ(gVehicleDefCount, 0);

    const std::string folder = Copy(4);
    LoadVehicleDef(&gVehicleDefs[0], folder.c_str());
    gVehicleDefCount = 1;
    FreeVehicleDefs();
    EXPECT_EQ(gVehicleDefCount, 0);
    const VehicleDef& d = gVehicleDefs[0];
    EXPECT_EQ(d.flightParams, nullptr);
    EXPECT_EQ(d.hoistAddonCount, 0);
    EXPECT_EQ(VEK_GetVertexCount(&d.hullModel), 0u);
    EXPECT_EQ(VEK_GetVertexCount(&d.glassModel), 0u);
    EXPECT_EQ(VEK_GetVertexCount(&d.pathModel), 0u);
    for (const VEK_Ms3d_model& m : d.addModels) EXPECT_EQ(VEK_GetVertexCount(&m), 0u);
    for (const PassengerSeat& seat : d.seats) EXPECT_EQ(VEK_GetJointCount(&seat.seatAnimation), 0);
    EXPECT_STREQ(d.name, "Gannet") << "the values stay";
    EXPECT_EQ(d.doorCount, 3);
}

}  // namespace
