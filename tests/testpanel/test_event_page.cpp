// The Event page on the records alone, over a table of four events.
#include "editor_state.h"
#include "map_editor.h"
#include "panel_fixture.h"
#include "world_events.h"

namespace paneltest {
namespace {

// Compares only the fields the stale-selection test could alter: flags, required, loop,
// replacement index, the first position and target components, and part.
bool Same(const WorldEvent& a, const WorldEvent& b)
{
    return a.flags == b.flags && a.required == b.required && a.animationLoop == b.animationLoop &&
           a.replacement.objectIndex == b.replacement.objectIndex && a.position[0] == b.position[0] &&
           a.targetPosition[0] == b.targetPosition[0] && a.part == b.part;
}

class EventPageTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // Only four events count, yet all EVENT_CAPACITY slots are filled, so slots beyond the
        // count hold known values too. Event 2 gets flags 128 | 9 = 137 and is the only one with a
        // loop.
        gEventCount = 4;
        for (int32_t i = 0; i < EVENT_CAPACITY; ++i) {
            WorldEvent& e = gEvents[i];
            e = WorldEvent();
            e.flags = 64 * i | (i == 2 ? 9 : 0);
            e.part = i + 10;
            e.required = (int8_t)(i % 5);
            e.animationLoop = (uint8_t)(i == 2);
            e.animationSpeed = 0.5f * (float)i;
            e.position[3] = 2.0f + (float)i;
            e.targetIndex = i;
        }
        gSelectedEvent = -1;
        gShowEventMarker = 0;
        FillEventList();
    }
    void TearDown() override
    {
        gEventCount = 0;
        gSelectedEvent = -1;
        PanelTest::TearDown();
    }
    // at() throws on a missing row or column, so a short list fails the test instead of reading
    // past it.
    static const std::string& Cell(int32_t row, int32_t column)
    {
        return gEventPage.list->rows.at((size_t)row).at((size_t)column);
    }
};

TEST_F(EventPageTest, TheListShowsEveryEventAndASelectionFillsTheFields)
{
    const EventPage& p = gEventPage;
    ASSERT_EQ(4u, p.list->rows.size());
    // Row 3 traced: index 3, flags 64 * 3 = 192, required 3 shown as "Ship", speed 0.5 * 3 =
    // "1.50", target 3 in column 10, position[3] = 2 + 3 = 5 in column 11.
    EXPECT_EQ(std::vector<std::string>({"3", "192", "Ship", "0", "0", "0", "1.50", "0", "0", "0", "3", "5"}),
              p.list->rows[3]);
    EXPECT_EQ("Event: 4 / 100 / selected: (-1)", p.status->text);
    PanelUserSelectRow(p.list, 2);
    EXPECT_EQ(2, gSelectedEvent);
    EXPECT_EQ("Event: 4 / 100 / selected: (2)", p.status->text);
    EXPECT_TRUE(p.animLoop->checked);
    EXPECT_EQ(2, p.required->selected);
    // The source radius shows event 2's position[3], 2 + 2 = 4. Its flags 137 check boxes 0 and 3
    // only.
    EXPECT_EQ("4", p.sourceRad->text);
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_EQ(k == 0 || k == 3, p.flags[k]->checked) << k;
    // A value with more decimals than shown is kept by the showing.
    gEvents[1].animationSpeed = 0.125f;
    // Event 1's flags of 64 check none of the six boxes.
    PanelUserSelectRow(p.list, 1);
    EXPECT_EQ("0.12", p.animSpeed->text);  // printf rounds the exact half to even
    EXPECT_EQ(0.125f, gEvents[1].animationSpeed);
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_FALSE(p.flags[k]->checked) << k;
}

TEST_F(EventPageTest, AddCopiesFlagsPartAndLoopFromTheSelection)
{
    PanelUserSelectRow(gEventPage.list, 2);
    PanelUserSelect(gEventPage.required, 4);  // stored into event 2 as well
    PanelUserReplaceText(gEventPage.walker, "17.9");
    // Flags 137, part 12 and the loop come from event 2. required 4 comes from the combo, the
    // target 17 from "17.9" truncated, and position[3] 4 matches event 2's radius. The new event
    // goes at index 4 and becomes the selection.
    PanelUserClick(gEventPage.add);
    ASSERT_EQ(5, gEventCount);
    EXPECT_EQ(4, gSelectedEvent);
    const WorldEvent& added = gEvents[4];
    EXPECT_EQ(137, added.flags);
    EXPECT_EQ(12, added.part);
    EXPECT_EQ(1, added.animationLoop);
    EXPECT_EQ(4, added.required);
    EXPECT_EQ(17, added.targetIndex);
    EXPECT_EQ(4.0f, added.position[3]);
    EXPECT_EQ("Event: 5 / 100 / selected: (4)", gEventPage.status->text);
    EXPECT_EQ("Human", Cell(4, 2));

    // Without a selection the new event starts with no flags and no loop.
    gSelectedEvent = -1;
    PanelUserClick(gEventPage.add);
    EXPECT_EQ(6, gEventCount);
    EXPECT_EQ(0, gEvents[5].flags);
    EXPECT_EQ(0, gEvents[5].animationLoop);

    // A full table takes no more.
    gEventCount = EVENT_CAPACITY;
    gSelectedEvent = 3;
    // A full table adds nothing and keeps the selection at 3.
    PanelUserClick(gEventPage.add);
    EXPECT_EQ(EVENT_CAPACITY, gEventCount);
    EXPECT_EQ(3, gSelectedEvent);
}

TEST_F(EventPageTest, DeleteMovesTheLaterEventsDownAndSelectsTheFirst)
{
    PanelUserSelectRow(gEventPage.list, 1);
    // Events 2 and 3 move down to 1 and 2, so the flags read 0, 137, 192. Column 10 of the new row
    // 2 still holds the moved event's target, 3.
    PanelUserClick(gEventPage.remove);
    EXPECT_EQ(3, gEventCount);
    EXPECT_EQ(0, gSelectedEvent);
    EXPECT_EQ(std::vector<int32_t>({0, 137, 192}),
              std::vector<int32_t>({gEvents[0].flags, gEvents[1].flags, gEvents[2].flags}));
    EXPECT_EQ(3u, gEventPage.list->rows.size());
    EXPECT_EQ("3", Cell(2, 10));

    gEventCount = 1;
    FillEventList();
    PanelUserSelectRow(gEventPage.list, 0);
    // Deleting the only event empties the list. The selection index still reads 0.
    PanelUserClick(gEventPage.remove);
    EXPECT_EQ(0, gEventCount);
    EXPECT_EQ(0, gSelectedEvent);
    EXPECT_EQ("Event: 0 / 100 / selected: (0)", gEventPage.status->text);
    EXPECT_TRUE(gEventPage.list->rows.empty());
}

// A level load cuts the table back under the selection: the stale index
// names no event, so nothing deletes, edits or moves it.
TEST_F(EventPageTest, AStaleSelectionChangesNothing)
{
    // -1 selects nothing, 4 equals the count, and 7 lies beyond it. Event 4 is the first slot
    // outside the table, and the pick point of 55 would show any write to a position.
    for (int32_t selected : {-1, 4, 7}) {
        gSelectedEvent = selected;
        const WorldEvent before = gEvents[3];
        const WorldEvent beyond = gEvents[4];
        gEditorPickPoint[0] = 55.0f;
        PanelUserClick(gEventPage.remove);
        PanelUserClick(gEventPage.setSource);
        PanelUserClick(gEventPage.setTarget);
        PanelUserClick(gEventPage.flags[3]);
        PanelUserClick(gEventPage.animLoop);
        PanelUserSelect(gEventPage.required, 1);
        PanelUserReplaceText(gEventPage.replaceId, std::to_string(selected + 40));
        EXPECT_EQ(4, gEventCount) << selected;
        EXPECT_TRUE(Same(before, gEvents[3])) << selected;
        EXPECT_TRUE(Same(beyond, gEvents[4])) << selected;
    }
    gEditorPickPoint[0] = 0.0f;
}

TEST_F(EventPageTest, FieldsAndBoxesWriteTheLiveEvent)
{
    struct Case {
        PanelControl* EventPage::*field;
        const char* typed;
        int32_t column;
        const char* cell;
    };
    // The walker truncates toward zero (12.75 to 12, -2.7 to -2). Empty or non-numeric text stores
    // 0. The speed 0.125 shows "0.12" but is stored exactly.
    const Case cases[] = {
        {&EventPage::walker, "12.75", 10, "12"},     {&EventPage::walker, "-2.7", 10, "-2"},
        {&EventPage::animSpeed, "0.125", 6, "0.12"}, {&EventPage::sourceRad, "", 11, "0"},
        {&EventPage::replaceId, "x9", 3, "0"},       {&EventPage::frameEnd, "90", 8, "90"},
    };
    PanelUserSelectRow(gEventPage.list, 1);
    for (const Case& c : cases) {
        PanelUserReplaceText(gEventPage.*c.field, c.typed);
        EXPECT_EQ(c.cell, Cell(1, c.column)) << c.typed;
    }
    const WorldEvent& e = gEvents[1];
    EXPECT_EQ(-2, e.targetIndex);
    EXPECT_EQ(0.125f, e.animationSpeed);
    EXPECT_EQ(0.0f, e.position[3]);
    EXPECT_EQ(0, e.replacement.objectIndex);
    EXPECT_EQ(90.0f, e.frameEnd);

    // "#walker" owns bit 8 alone.
    EXPECT_EQ(64, e.flags);
    // Box 3 sets and clears bit 8 alone: 64 + 8 = 72, then back to 64.
    PanelUserClick(gEventPage.flags[3]);
    EXPECT_EQ(72, e.flags);
    EXPECT_EQ("72", Cell(1, 1));
    PanelUserClick(gEventPage.flags[3]);
    EXPECT_EQ(64, e.flags);
    EXPECT_EQ("64", Cell(1, 1));

    PanelUserSelect(gEventPage.required, 3);
    EXPECT_EQ(3, e.required);
    EXPECT_EQ("Ship", Cell(1, 2));
    PanelUserClick(gEventPage.animLoop);
    EXPECT_EQ(1, e.animationLoop);
    EXPECT_EQ("1", Cell(1, 9));

    gEditorPickPoint[0] = 1.0f;
    gEditorPickPoint[1] = 2.0f;
    gEditorPickPoint[2] = 3.0f;
    PanelUserClick(gEventPage.setSource);
    PanelUserClick(gEventPage.setTarget);
    // Set Source writes the pick point into position[0..2]. position[3] is 0 from the emptied
    // radius field.
    EXPECT_EQ(std::vector<float>({1, 2, 3, 0}), std::vector<float>(e.position, e.position + 4));
    EXPECT_EQ(std::vector<float>({1, 2, 3}), std::vector<float>(e.targetPosition, e.targetPosition + 3));
    // gEditorPickPoint is shared by all tests, so it is zeroed again.
    for (float& v : gEditorPickPoint)
        v = 0.0f;
}

TEST_F(EventPageTest, AnUnknownRequiredValueShowsNoName)
{
    gEvents[2].required = 7;
    FillEventList();
    // Required 7 has no name, so the cell is empty and the combo selects nothing (-1). The stored
    // 7 is left unchanged.
    EXPECT_EQ("", Cell(2, 2));
    PanelUserSelectRow(gEventPage.list, 2);
    EXPECT_EQ(-1, gEventPage.required->selected);
    EXPECT_EQ(7, gEvents[2].required);
}

TEST_F(EventPageTest, DebugSwitchesTheMarkerWithOrWithoutASelection)
{
    // SetUp leaves no selection, yet the switch still toggles the marker.
    PanelUserClick(gEventPage.debug);
    EXPECT_EQ(1, gShowEventMarker);
    PanelUserClick(gEventPage.debug);
    EXPECT_EQ(0, gShowEventMarker);
}

}  // namespace
}  // namespace paneltest
