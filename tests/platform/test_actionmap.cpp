/*
 * Tests the action map, a rows-by-columns grid of cells that each hold a reader callback, a
 * binding and a name, plus one enable flag per column. A fake reader answers with the value stored
 * for the cell's binding and counts every call, so the tests can tell which columns were actually
 * read. The tests cover construction with bad sizes, how VEK_GetActionValue picks its answer from
 * the columns in order, range checks on every setter and getter, and VEK_DestroyActionMap leaving
 * an empty map that can be destroyed again or deleted.
 */
#include "vek_actionmap.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Fake devices: the value a binding reads, and how often each was asked.
std::map<int32_t, float> gFakeValues;
std::map<int32_t, int> gFakeReads;

// Bindings missing from gFakeValues read 0. x, y and angle come from the value and the binding so
// a winner can be identified: binding 20 with 0.5 gives x 0.25, y -0.5, angle 20.
void FakeReader(VEK_ActionCell* cell) {
    ++gFakeReads[cell->binding];
    auto it = gFakeValues.find(cell->binding);
    cell->value = it == gFakeValues.end() ? 0.0f : it->second;
    cell->x = cell->value * 0.5f;
    cell->y = -cell->value;
    cell->angle = static_cast<float>(cell->binding);
}

class ActionMapTest : public testing::Test {
protected:
    // Both maps are globals, so they are cleared before each test to keep values and read counts
    // from leaking across tests.
    void SetUp() override {
        gFakeValues.clear();
        gFakeReads.clear();
    }
};

// Column indices used with MakeMap, whose bindings are 10 * (c + 1): keyboard 10, pad 20, stick
// 30.
enum { kKeyboard = 0, kPad = 1, kStick = 2 };

// Action 0 is bound on all three columns to the bindings 10, 20, 30.
VEK_ActionMap* MakeMap() {
    // The caller deletes the map; only row 0 gets readers, so rows 1 to 3 always read 0.
    VEK_ActionMap* map = new VEK_ActionMap(4, 3);
    for (int32_t c = 0; c < 3; ++c) {
        VEK_SetActionReader(map, 0, c, FakeReader);
        VEK_SetActionBinding(map, 0, c, 10 * (c + 1));
    }
    return map;
}

TEST_F(ActionMapTest, Construction) {
    VEK_ActionMap map(32, 4);
    EXPECT_EQ(map.rows, 32);
    EXPECT_EQ(map.columns, 4);
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_EQ(VEK_IsActionColumnEnabled(&map, c), 1);
    EXPECT_EQ(VEK_GetActionBinding(&map, 31, 3), 0);
    EXPECT_EQ(VEK_GetActionName(&map, 31, 3), nullptr);
    EXPECT_EQ(map.cells[31][3].reader, nullptr);
    EXPECT_EQ(map.cells[31][3].value, 0.0f);

    // A zero or negative size on either side gives a 0 x 0 map, where every getter returns 0 and
    // setters change nothing.
    for (auto dims : {std::make_pair(0, 3), std::make_pair(3, 0), std::make_pair(-1, 2)}) {
        VEK_ActionMap empty(dims.first, dims.second);
        EXPECT_EQ(empty.rows, 0);
        EXPECT_EQ(empty.columns, 0);
        EXPECT_EQ(VEK_GetActionValue(&empty, 0), 0.0f);
        EXPECT_EQ(VEK_IsActionColumnEnabled(&empty, 0), 0);
        VEK_SetActionBinding(&empty, 0, 0, 5);
        EXPECT_EQ(VEK_GetActionBinding(&empty, 0, 0), 0);
    }
}

TEST_F(ActionMapTest, FirstPositiveEnabledColumnWins) {
    VEK_ActionMap* map = MakeMap();
    gFakeValues = {{10, 1.0f}, {20, 0.7f}, {30, 0.9f}};
    // Column 0's binding 10 answers 1.0 first, so the scan stops there.
    EXPECT_EQ(VEK_GetActionValue(map, 0), 1.0f);
    EXPECT_EQ(gFakeReads[20], 0) << "later columns are not read once one answered";

    VEK_EnableActionColumn(map, kKeyboard, 0);
    EXPECT_EQ(VEK_IsActionColumnEnabled(map, kKeyboard), 0);
    EXPECT_FLOAT_EQ(VEK_GetActionValue(map, 0), 0.7f);  // not the larger 0.9
    // The one read of binding 10 came from the first call; the second call skipped the disabled
    // column.
    EXPECT_EQ(gFakeReads[10], 1) << "a disabled column is not read";

    // Zero and negative values give way to the next column.
    VEK_EnableActionColumn(map, kKeyboard, 1);
    gFakeValues = {{10, 0.0f}, {20, -0.5f}, {30, 0.25f}};
    EXPECT_FLOAT_EQ(VEK_GetActionValue(map, 0), 0.25f);

    gFakeValues = {{10, 0.0f}, {20, -0.5f}, {30, 0.0f}};
    EXPECT_EQ(VEK_GetActionValue(map, 0), 0.0f);

    // Every column disabled: 0 for every action, no reader called.
    gFakeValues = {{10, 1.0f}, {20, 1.0f}, {30, 1.0f}};
    gFakeReads.clear();
    for (int32_t c = 0; c < 3; ++c)
        VEK_EnableActionColumn(map, c, 0);
    // Rows 1 to 3 have no readers anyway; row 0 shows that a disabled column is skipped before its
    // reader is called.
    for (int32_t row = 0; row < 4; ++row)
        EXPECT_EQ(VEK_GetActionValue(map, row), 0.0f);
    EXPECT_TRUE(gFakeReads.empty());

    VEK_DestroyActionMap(map);
    delete map;
}

TEST_F(ActionMapTest, RowsOutOfRangeAndCellsWithoutReader) {
    VEK_ActionMap* map = MakeMap();
    gFakeValues = {{10, 1.0f}};
    // One below the first row, exactly rows (4), and far beyond.
    for (int32_t row : {-1, 4, 1000})
        EXPECT_EQ(VEK_GetActionValue(map, row), 0.0f) << row;
    EXPECT_EQ(VEK_GetActionValue(map, 1), 0.0f);  // no readers on this row
    EXPECT_TRUE(gFakeReads.empty());
    delete map;  // the destructor releases the cells as well
}

TEST_F(ActionMapTest, ValueExReportsTheWinningCell) {
    VEK_ActionMap* map = MakeMap();
    float angle = -1, x = -1, y = -1;
    gFakeValues = {{20, 0.5f}};
    EXPECT_FLOAT_EQ(VEK_GetActionValueEx(map, 0, &angle, &x, &y), 0.5f);
    EXPECT_FLOAT_EQ(angle, 20.0f);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, -0.5f);

    // When no column wins, the out-parameters are not written, so they keep these 7s.
    angle = x = y = 7;
    gFakeValues.clear();
    EXPECT_EQ(VEK_GetActionValueEx(map, 0, &angle, &x, &y), 0.0f);
    EXPECT_EQ(angle, 7);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
    delete map;
}

TEST_F(ActionMapTest, BindingsNamesAndColumnsCheckRanges) {
    VEK_ActionMap* map = MakeMap();
    // Each pair is out by one on a single side: row -1, row 4 (= rows), column -1, column 3 (=
    // columns).
    const std::pair<int32_t, int32_t> bad[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}};
    for (auto rc : bad) {
        VEK_SetActionBinding(map, rc.first, rc.second, 99);
        EXPECT_EQ(VEK_GetActionBinding(map, rc.first, rc.second), 0);
        EXPECT_EQ(VEK_SetActionName(map, rc.first, rc.second, "x"), nullptr);
        EXPECT_EQ(VEK_GetActionName(map, rc.first, rc.second), nullptr);
        VEK_SetActionReader(map, rc.first, rc.second, FakeReader);
    }
    // Column 2 still holds 30 from MakeMap, so none of the rejected writes landed in a
    // neighbouring cell.
    EXPECT_EQ(VEK_GetActionBinding(map, 0, 2), 30);
    VEK_EnableActionColumn(map, 3, 0);
    VEK_EnableActionColumn(map, -1, 0);
    // An out-of-range column reads as disabled rather than enabled.
    EXPECT_EQ(VEK_IsActionColumnEnabled(map, 3), 0);
    EXPECT_EQ(VEK_IsActionColumnEnabled(map, 2), 1);

    char* stored = VEK_SetActionName(map, 1, 1, "Throttle");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(VEK_GetActionName(map, 1, 1), "Throttle");
    // An empty name is refused with nullptr and the stored name is kept.
    EXPECT_EQ(VEK_SetActionName(map, 1, 1, ""), nullptr);
    EXPECT_STREQ(VEK_GetActionName(map, 1, 1), "Throttle");
    EXPECT_STREQ(VEK_SetActionName(map, 1, 1, "Brake"), "Brake");
    EXPECT_STREQ(VEK_GetActionName(map, 1, 1), "Brake");

    // Destroying sets rows and columns to 0, so every later call sees an empty map.
    VEK_DestroyActionMap(map);
    EXPECT_EQ(map->rows, 0);
    EXPECT_EQ(map->columns, 0);
    EXPECT_EQ(VEK_GetActionValue(map, 0), 0.0f);
    EXPECT_EQ(VEK_GetActionName(map, 1, 1), nullptr);
    VEK_DestroyActionMap(map);  // twice is harmless
    delete map;
}

}  // namespace
