// The Program page on the records alone: three programs of three points
// with three pause entries each, selected and edited as the developer does.
#include <cstring>

#include "actor_record.h"
#include "editor_state.h"
#include "map_editor.h"
#include "panel_fixture.h"
#include "vek_model.h"

namespace paneltest {
namespace {

// A model of bare joints, so that a clone owns arrays a double release
// would trip over.
void BuildJoints(VEK_Ms3d_model* m, const std::vector<const char*>& names)
{
    // Releasing first lets BuildJoints run again on a model that already holds joints, as the
    // carrier test does once per case, so the earlier arrays do not stay behind.
    VEK_ReleaseModel(m, 0);
    // Only the joint count is non-zero, taken from the name list; {"root", "head"} gives two
    // joints, which puts the second name at index 1, the index VEK_FindJoint and carryJoint are
    // later expected to report.
    VEK_AllocateModel(m, 0, 0, 0, 0, (uint16_t)names.size());
    for (size_t j = 0; j < names.size(); ++j)
        VEK_SetJointNames(m, (int32_t)j, names[j], "");
    VEK_SetupJoints(m);
}

class ProgramPageTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // Model 1 alone gets "hand" and models 0 and 2 get "head", so a later joint lookup shows
        // which template a record was built from.
        for (int32_t m = 0; m < 3; ++m)
            BuildJoints(&gActorModels[m], {"root", m == 1 ? "hand" : "head"});
        gProgramActorCount = 3;
        for (int32_t i = 0; i < 3; ++i) {
            ProgramActor& a = gProgramActors[i];
            InitActorRecord(&a);
            a.modelIndex = i;
            a.pointCount = 3;
            a.person.runAnimation = 3;
            // Record 1 gets walk 3, equal to its run 3, which is why both animation columns of its
            // list row show the same name and actorWalk selects 3.
            a.person.walkAnimation = 4 - i;
            // Record i has y = 10 + i: record 1's 11 fills list column 5 and, once selected, its
            // height, fixedHeight and the Default Y field; heights start at 0 so that copy is
            // visible.
            a.person.y = 10.0f + (float)i;
            a.height = a.fixedHeight = 0.0f;
            // Only record 1 loops, so only its row shows "yes" in column 6 and only its selection
            // checks the loop box.
            a.loopPath = i == 1;
            for (int32_t p = 0; p < 3; ++p) {
                ProgramPoint& pt = a.points[p];
                // Point p has radius 1, 1.5 or 2 and idle 0, 10 or 20; point 2 therefore shows "2"
                // and "20" and hands 2.0 and 20 to the new-point defaults when selected.
                pt.radius = 1.0f + 0.5f * (float)p;
                pt.idleChance = 10 * p;
                pt.reverseChance = 5;
                // x = 100 * i + p, so record 1's point 2 sits at 102, the value in point-list
                // column 5.
                pt.position[0] = (float)(100 * i + p);
                pt.animationCount = 3;
                // Per the expectations below, each entry is {loop, animation, delayMin, delayMax}:
                // entry e loops only when e is 2 and has delays 100 * e and 1500 + e, so entry 2
                // lists as "200", "1502", "yes".
                for (int32_t e = 0; e < 3; ++e)
                    pt.animations[e] = {(uint8_t)(e == 2), e, 100 * e, 1500 + e};
            }
            SetProgramActorAnimation(&a, -1);
        }
        // Selections start at 0 before the list is filled, so the status reads "selected: (0)"
        // before any click.
        gSelectedProgram = gSelectedPoint = gSelectedAnimEntry = 0;
        // The new-point defaults start at values that differ from the points' own, so a test can
        // see a selection overwrite them.
        gNewPointRadius = 1.0f;
        gNewPointIdle = gNewPointReverse = 20;
        gNewPointDefaultY = 0.0f;
        FillProgramList();
    }
    void TearDown() override
    {
        // Every slot of the array is released, not just the first gProgramActorCount, since adds
        // and removes in a test leave records in slots beyond the count.
        for (ProgramActor& a : gProgramActors) {
            VEK_ReleaseModel(&a.person.model, 0);
            InitActorRecord(&a);
            a.active = 0;
        }
        gProgramActorCount = 0;
        // The templates are released separately from the records' models; this stays sound only
        // while each record owns its own joint arrays, which the delete-and-add test checks.
        for (VEK_Ms3d_model& m : gActorModels)
            VEK_ReleaseModel(&m, 0);
        PanelTest::TearDown();
    }
    static void SelectPoint(int32_t program, int32_t point)
    {
        // Order matters: selecting a program refills the point list and resets the point selection
        // to -1, so the point row has to be picked afterwards.
        PanelUserSelectRow(gProgramPage.list, program);
        PanelUserSelectRow(gProgramPage.pointList, point);
    }
    static const std::string& Cell(const PanelControl* list, int32_t row, int32_t column)
    {
        // at() throws for a missing row or column, so a short list fails the test instead of
        // reading past the vector.
        return list->rows.at((size_t)row).at((size_t)column);
    }
};

TEST_F(ProgramPageTest, SelectionsCascadeDownTheThreeLists)
{
    const ProgramPage& p = gProgramPage;
    ASSERT_EQ(3u, p.list->rows.size());
    // Row 1 reads index, model cell, point count, run and walk names, y ("11"), then flags, with
    // the loop flag "yes" in column 6.
    EXPECT_EQ(std::vector<std::string>({"1", "!EMPTY", "3", "run", "run", "11", "yes", "no", "no", "yes", "no",
                                        "yes"}),
              p.list->rows[1]);
    // The status has the form count / capacity / selected; 100 is the table size the full-table
    // test fills.
    EXPECT_EQ("Program: 3 / 100 / selected: (0)", p.status->text);

    PanelUserSelectRow(p.list, 1);
    EXPECT_EQ(1, gSelectedProgram);
    // Picking a program clears the point and entry selections below it.
    EXPECT_EQ(-1, gSelectedPoint);
    EXPECT_EQ(-1, gSelectedAnimEntry);
    EXPECT_EQ("Program: 3 / 100 / selected: (1)", p.status->text);
    EXPECT_EQ("Point: 3 / 100 / selected: (-1)", p.pointStatus->text);
    // No point is selected yet, so the entry count shows 0 against the limit of ten.
    EXPECT_EQ("Anim Data: 0 / 10 / selected: (-1)", p.animStatus->text);
    ASSERT_EQ(3u, p.pointList->rows.size());
    // Point 2 of record 1: index, radius 2, idle 20, reverse 5, three entries, x 102, then column
    // 6 (position[1]) and the rest at zero.
    EXPECT_EQ(std::vector<std::string>({"2", "2", "20", "5", "3", "102", "0", "0", "no"}), p.pointList->rows[2]);
    EXPECT_TRUE(p.animList->rows.empty());
    // actorIndex follows modelIndex 1 and actorWalk follows walkAnimation 4 - 1 = 3.
    EXPECT_EQ(1, p.actorIndex->selected);
    EXPECT_EQ(3, p.actorWalk->selected);
    EXPECT_TRUE(p.loop->checked);
    // "Default Y:" shows the actor's height and echoes it everywhere.
    EXPECT_EQ("11", p.defaultY->text);
    EXPECT_EQ(11.0f, gProgramActors[1].height);
    EXPECT_EQ(11.0f, gProgramActors[1].fixedHeight);
    EXPECT_EQ(11.0f, gNewPointDefaultY);

    PanelUserSelectRow(p.pointList, 2);
    EXPECT_EQ(2, gSelectedPoint);
    EXPECT_EQ("Point: 3 / 100 / selected: (2)", p.pointStatus->text);
    EXPECT_EQ("Anim Data: 3 / 10 / selected: (-1)", p.animStatus->text);
    ASSERT_EQ(3u, p.animList->rows.size());
    EXPECT_EQ(std::vector<std::string>({"2", "walk", "200", "1502", "yes"}), p.animList->rows[2]);
    // The point's numbers became the next point's defaults.
    EXPECT_EQ("2", p.rad->text);
    EXPECT_EQ(2.0f, gNewPointRadius);
    EXPECT_EQ(20, gNewPointIdle);
    EXPECT_EQ(5, gNewPointReverse);

    PanelUserSelectRow(p.animList, 1);
    EXPECT_EQ(1, gSelectedAnimEntry);
    EXPECT_EQ("Anim Data: 3 / 10 / selected: (1)", p.animStatus->text);
    // Entry 1 has delayMax 1500 + 1, animation 1 and no loop, because only entry 2 loops.
    EXPECT_EQ("1501", p.delayMax->text);
    EXPECT_EQ(1, p.animation->selected);
    EXPECT_FALSE(p.animLoop->checked);

    // A click on the empty area leaves every selection as it was.
    PanelUserSelectRow(p.animList, -1);
    PanelUserSelectRow(p.pointList, -1);
    PanelUserSelectRow(p.list, -1);
    EXPECT_EQ(1, gSelectedProgram);
    EXPECT_EQ(2, gSelectedPoint);
    EXPECT_EQ(1, gSelectedAnimEntry);
    EXPECT_EQ(3u, p.animList->rows.size());
}

TEST_F(ProgramPageTest, PointFieldsStoreWhatTheyShow)
{
    struct Case {
        PanelControl* ProgramPage::*field;
        const char* typed;
        const char* shown;  // the field after the change
        const char* cell;
        int32_t column;
    };
    // Idle and reverse are capped at 100 (150 and 250 show "100") while -5 stays; reverse "7.9"
    // stays as typed in the field but is stored and listed as 7; radius "abc" stores 0 and lists
    // "0", 2.5 lists "2.50", 3 lists "3". The field text changes only when a value is capped.
    const Case cases[] = {
        {&ProgramPage::idle, "150", "100", "100", 2},
        {&ProgramPage::idle, "-5", "-5", "-5", 2},
        {&ProgramPage::reverse, "250", "100", "100", 3},
        {&ProgramPage::reverse, "7.9", "7.9", "7", 3},
        {&ProgramPage::rad, "abc", "abc", "0", 1},
        {&ProgramPage::rad, "2.5", "2.5", "2.50", 1},
        {&ProgramPage::rad, "3", "3", "3", 1},
    };
    // Record 2's point 1 starts at idle 10, reverse 5 and radius 1.5, so each case changes a
    // value.
    SelectPoint(2, 1);
    for (const Case& c : cases) {
        PanelControl* field = gProgramPage.*c.field;
        PanelUserReplaceText(field, c.typed);
        EXPECT_EQ(c.shown, field->text) << c.typed;
        EXPECT_EQ(c.cell, Cell(gProgramPage.pointList, 1, c.column)) << c.typed;
        const ProgramPoint& pt = gProgramActors[2].points[1];
        if (c.field == &ProgramPage::idle) {
            // The expected value is parsed from the cell, since the cell holds the capped or
            // truncated number; each edit also becomes the default for the next new point.
            EXPECT_EQ(atoi(c.cell), pt.idleChance);
            EXPECT_EQ(atoi(c.cell), gNewPointIdle);
        } else if (c.field == &ProgramPage::reverse) {
            EXPECT_EQ(atoi(c.cell), pt.reverseChance);
            EXPECT_EQ(atoi(c.cell), gNewPointReverse);
        } else {
            // Radius follows atof of the typed text, so "abc" expects 0.
            EXPECT_FLOAT_EQ((float)atof(c.typed), pt.radius);
            EXPECT_FLOAT_EQ((float)atof(c.typed), gNewPointRadius);
        }
    }
    // Other points keep theirs.
    EXPECT_EQ(20, gProgramActors[2].points[2].idleChance);
    EXPECT_EQ(1.0f, gProgramActors[2].points[0].radius);
}

TEST_F(ProgramPageTest, RefreshersRoundTheRadiusAndMoveOnlyTheSelectedRow)
{
    // Selecting the point writes 1.257 back as 1.26 in the record itself, not only in the field.
    gProgramActors[0].points[1].radius = 1.257f;
    SelectPoint(0, 1);
    EXPECT_FLOAT_EQ(1.26f, gProgramActors[0].points[1].radius);
    EXPECT_EQ("1.26", gProgramPage.rad->text);

    // The editor's radius keys, then its move of every point.
    gProgramActors[0].points[1].radius = 2.344f;
    // The radius refresher rounds the record's 2.344 to 2.34 and copies it into gNewPointRadius
    // and the row's column 1.
    ShowPointRadius();
    EXPECT_FLOAT_EQ(2.34f, gProgramActors[0].points[1].radius);
    EXPECT_FLOAT_EQ(2.34f, gNewPointRadius);
    EXPECT_EQ("2.34", Cell(gProgramPage.pointList, 1, 1));
    // All three points move, but RefreshPointRow rewrites only the selected row 1 ("6.50"); rows 0
    // and 2 keep "0".
    for (ProgramPoint& pt : gProgramActors[0].points)
        pt.position[1] = 6.5f;
    RefreshPointRow();
    EXPECT_EQ("6.50", Cell(gProgramPage.pointList, 1, 6));
    EXPECT_EQ("0", Cell(gProgramPage.pointList, 0, 6));
    EXPECT_EQ("0", Cell(gProgramPage.pointList, 2, 6));

    // Without a selected point neither touches anything.
    PanelUserClick(gProgramPage.pointFreeSelected);
    EXPECT_EQ(-1, gSelectedPoint);
    gProgramActors[0].points[1].radius = 9.0f;
    ShowPointRadius();
    RefreshPointRow();
    EXPECT_EQ("2.34", gProgramPage.rad->text);
    EXPECT_EQ(9.0f, gProgramActors[0].points[1].radius);
}

TEST_F(ProgramPageTest, EntriesAreDeletedAndAddedUpToTen)
{
    struct Case {
        int32_t deleted, selectedAfter;
        std::vector<int32_t> animationsLeft;
    };
    // Each case is {deleted entry, selection after, animations left}: removing entry 2 selects 1,
    // removing entry 1 selects 0 and removing entry 0 leaves -1, so the selection moves to the
    // entry before; the remaining entries keep their order.
    const Case cases[] = {{0, -1, {1, 2}}, {2, 1, {0, 1}}, {1, 0, {0, 2}}};
    for (const Case& c : cases) {
        // Each case restores three entries and refills the list, because the previous case removed
        // one.
        SelectPoint(1, 0);
        ProgramPoint& pt = gProgramActors[1].points[0];
        pt.animationCount = 3;
        for (int32_t e = 0; e < 3; ++e)
            pt.animations[e].animation = e;
        FillAnimDataList();
        PanelUserSelectRow(gProgramPage.animList, c.deleted);
        PanelUserClick(gProgramPage.animDelete);
        EXPECT_EQ(2, pt.animationCount) << c.deleted;
        EXPECT_EQ(c.selectedAfter, gSelectedAnimEntry) << c.deleted;
        EXPECT_EQ(c.animationsLeft, std::vector<int32_t>({pt.animations[0].animation, pt.animations[1].animation}));
        EXPECT_EQ(2u, gProgramPage.animList->rows.size());
        // Column 4 of the point row shows the point's entry count.
        EXPECT_EQ("2", Cell(gProgramPage.pointList, 0, 4));
        EXPECT_EQ("Anim Data: 2 / 10 / selected: (" + std::to_string(c.selectedAfter) + ")",
                  gProgramPage.animStatus->text);
    }

    // Adding takes the entry fields and stops at ten.
    SelectPoint(1, 2);
    // The entry fields are set once and every add copies them; the row then shows min 250 and max
    // 0 as typed.
    PanelUserSelect(gProgramPage.animation, 4);
    PanelUserReplaceText(gProgramPage.delayMin, "250");
    PanelUserReplaceText(gProgramPage.delayMax, "0");
    SetPanelChecked(gProgramPage.animLoop, true);
    ProgramPoint& pt = gProgramActors[1].points[2];
    // Eight clicks on a point that holds three: the seventh reaches ten and the eighth adds
    // nothing, leaving the selection on the last added entry, index 9.
    for (int32_t n = 4; n <= 11; ++n)
        PanelUserClick(gProgramPage.animAdd);
    EXPECT_EQ(10, pt.animationCount);
    EXPECT_EQ(9, gSelectedAnimEntry);
    EXPECT_EQ(4, pt.animations[9].animation);
    EXPECT_EQ(250, pt.animations[9].delayMin);
    EXPECT_EQ(1, pt.animations[9].loop);
    EXPECT_EQ(std::vector<std::string>({"9", "wave", "250", "0", "yes"}), gProgramPage.animList->rows[9]);
    EXPECT_EQ("10", Cell(gProgramPage.pointList, 2, 4));
}

TEST_F(ProgramPageTest, AddAtAFullTableOnlyRefreshes)
{
    // A count of 100 fills the table, so add only rebuilds the page: the program selection stays 4
    // while the point and entry selections reset.
    gProgramActorCount = 100;
    gSelectedProgram = 4;
    PanelUserClick(gProgramPage.add);
    EXPECT_EQ(100, gProgramActorCount);
    EXPECT_EQ(4, gSelectedProgram);
    EXPECT_EQ("Program: 100 / 100 / selected: (4)", gProgramPage.status->text);
    EXPECT_EQ(-1, gSelectedPoint);
    EXPECT_EQ("Anim Data: 0 / 10 / selected: (-1)", gProgramPage.animStatus->text);
    gProgramActorCount = 3;
}

TEST_F(ProgramPageTest, DeletingAndAddingLeavesEveryModelOneOwner)
{
    // Record 2's joint pointer is kept to follow the record as it moves down a slot.
    VEK_ModelJoint* const lastJoints = gProgramActors[2].person.model.joints;
    ASSERT_NE(nullptr, lastJoints);
    PanelUserSelectRow(gProgramPage.list, 1);
    // Removing record 1 moves record 2 into slot 1 with the same joint arrays, leaves slot 2 with
    // none and selects the record before, 0.
    PanelUserClick(gProgramPage.remove);
    EXPECT_EQ(2, gProgramActorCount);
    EXPECT_EQ(0, gSelectedProgram);
    EXPECT_EQ(2u, gProgramPage.list->rows.size());
    EXPECT_EQ(lastJoints, gProgramActors[1].person.model.joints);
    EXPECT_EQ(nullptr, gProgramActors[2].person.model.joints);

    // The vacated slot is reused and its actor changed: the moved record's
    // model survives (a second release of it would trip the sanitizer).
    PanelUserSelect(gProgramPage.actorIndex, 0);
    PanelUserClick(gProgramPage.add);
    EXPECT_EQ(3, gProgramActorCount);
    EXPECT_EQ(2, gSelectedProgram);
    PanelUserSelect(gProgramPage.actorIndex, 1);
    EXPECT_EQ(1, gProgramActors[2].modelIndex);
    EXPECT_EQ("!EMPTY", Cell(gProgramPage.list, 2, 1));
    EXPECT_NE(lastJoints, gProgramActors[2].person.model.joints);
    EXPECT_EQ(lastJoints, gProgramActors[1].person.model.joints);
    EXPECT_EQ(1, VEK_FindJoint(&gProgramActors[1].person.model, "head"));
    EXPECT_EQ(1, VEK_FindJoint(&gProgramActors[2].person.model, "hand"));

    // Deleting record 0 leaves no program selected; the point list keeps
    // its rows, the entry list empties.
    PanelUserSelectRow(gProgramPage.list, 0);
    PanelUserSelectRow(gProgramPage.pointList, 0);
    PanelUserClick(gProgramPage.remove);
    EXPECT_EQ(-1, gSelectedProgram);
    EXPECT_EQ("Program: 2 / 100 / selected: (-1)", gProgramPage.status->text);
    EXPECT_EQ(3u, gProgramPage.pointList->rows.size());
    EXPECT_TRUE(gProgramPage.animList->rows.empty());
}

TEST_F(ProgramPageTest, ANewCarrierLinksToRecordZeroOnlyFromAnotherRecord)
{
    // The page is recreated after the name tables are installed, so they are in place before model
    // 21 is chosen.
    gPanelNameTables = {{gActorModelNames, ACTOR_MODEL_SLOTS}, {gActorAnimationNames, ACTOR_ANIMATION_SLOTS}};
    Recreate();
    struct Case {
        int32_t count;
        const char* joint;
        bool linked;
    };
    // A carrier built from model 21 whose second joint is "wieloryb" links to record 0's model
    // only when other records exist; with a count of 0 the carrier is record 0 itself, and a
    // "stretcher" joint never links.
    const Case cases[] = {{2, "wieloryb", true}, {0, "wieloryb", false}, {2, "stretcher", false}};
    for (const Case& c : cases) {
        BuildJoints(&gActorModels[21], {"root", c.joint});
        // Link fields on every slot are cleared between cases, because an earlier case may have
        // set them.
        for (ProgramActor& a : gProgramActors) {
            a.carryJoint = -1;
            a.carriedModel = nullptr;
            a.person.struck = 0;
        }
        gProgramActorCount = c.count;
        PanelUserSelect(gProgramPage.actorIndex, 21);
        PanelUserClick(gProgramPage.add);
        ASSERT_EQ(c.count + 1, gProgramActorCount);
        const ProgramActor& carrier = gProgramActors[c.count];
        EXPECT_EQ(21, carrier.modelIndex);
        // carryJoint 1 is the index of the second joint name given to BuildJoints.
        EXPECT_EQ(c.linked ? 1 : -1, carrier.carryJoint) << c.count << c.joint;
        EXPECT_EQ(c.linked ? &gProgramActors[0].person.model : nullptr, carrier.carriedModel);
        EXPECT_EQ(c.linked ? 1 : 0, carrier.moving);
        EXPECT_EQ(c.linked && c.count > 0 ? 1 : 0, gProgramActors[0].person.struck);
        if (c.linked)
            EXPECT_EQ(8, gProgramActors[0].person.animation);
    }
}

TEST_F(ProgramPageTest, AddTakesTheBoxesAndTheTouchPoint)
{
    gEditorPickPoint[0] = 4.0f;
    gEditorPickPoint[1] = 9.0f;
    gEditorPickPoint[2] = -2.0f;
    struct Case {
        bool raycast;
        const char* defaultY;
        float height;
    };
    for (const Case& c : {Case{false, "3.5", 3.5f}, Case{true, "3.5", 9.0f}}) {
        // A click toggles the box, so it is clicked only when its state differs from the case.
        if (gProgramPage.raycast->checked != c.raycast)
            PanelUserClick(gProgramPage.raycast);
        PanelUserReplaceText(gProgramPage.defaultY, c.defaultY);
        PanelUserSelect(gProgramPage.actorRun, 1);
        PanelUserClick(gProgramPage.add);
        const ProgramActor& a = gProgramActors[gProgramActorCount - 1];
        EXPECT_EQ(gProgramActorCount - 1, gSelectedProgram);
        // The new record has no points yet, but points[0] already takes x and z from the pick
        // point; its height is Default Y (3.5) without raycast and the pick point's y (9) with it.
        EXPECT_EQ(0, a.pointCount);
        EXPECT_EQ(1, a.person.runAnimation);
        EXPECT_EQ(c.raycast, a.raycast != 0);
        EXPECT_EQ(4.0f, a.points[0].position[0]);
        EXPECT_EQ(-2.0f, a.points[0].position[2]);
        EXPECT_EQ(c.height, a.height) << c.raycast;
        EXPECT_EQ(c.height, a.fixedHeight);
    }
    for (float& v : gEditorPickPoint)
        v = 0.0f;
}

TEST_F(ProgramPageTest, DefaultYWithoutAProgramOnlySetsTheNewPointHeight)
{
    // With no program selected, Default Y only changes gNewPointDefaultY: every height stays 0 and
    // list column 5 still shows y 10.
    PanelUserClick(gProgramPage.freeSelected);
    EXPECT_EQ(-1, gSelectedProgram);
    EXPECT_EQ("Point: 0 / 100 / selected: (-1)", gProgramPage.pointStatus->text);
    PanelUserReplaceText(gProgramPage.defaultY, "7.25");
    EXPECT_EQ(7.25f, gNewPointDefaultY);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(0.0f, gProgramActors[i].height) << i;
    EXPECT_EQ("10", Cell(gProgramPage.list, 0, 5));

    // Check boxes act on whatever code their command carries, with or
    // without a program; only "Debug" needs none.
    PanelUserClick(gProgramPage.debug);
    EXPECT_TRUE(gShowProgramMarkers);
    // Without a selected program the loop box changes no record.
    PanelUserClick(gProgramPage.loop);
    EXPECT_EQ(0, gProgramActors[0].loopPath);
    PanelUserSelectRow(gProgramPage.list, 0);
    SetPanelChecked(gProgramPage.loop, true);
    // The command packs the control id in the low 16 bits and the notification code above them,
    // the message the page handles for a box click.
    SendPanelMessage(gProgramPage.page, PANEL_MSG_COMMAND,
                     (uintptr_t)(gProgramPage.loop->id | (PANEL_CODE_CHANGED << 16)), 0);
    EXPECT_EQ(1, gProgramActors[0].loopPath);
    EXPECT_EQ("yes", Cell(gProgramPage.list, 0, 6));
    PanelUserClick(gProgramPage.debug);
    EXPECT_FALSE(gShowProgramMarkers);
}

TEST_F(ProgramPageTest, PointButtonsGoToTheEditorsPointOperations)
{
    PanelUserClick(gProgramPage.pointAdd);
    PanelUserClick(gProgramPage.pointDelete);
    PanelUserClick(gProgramPage.gotoTarget);
    // The three buttons are expected to call the editor's point operations in click order.
    EXPECT_EQ(std::vector<std::string>({"addProgramPoint", "deleteProgramPoint", "placeCamera"}), gCalls.panel);
}

}  // namespace
}  // namespace paneltest
