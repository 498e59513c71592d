// The control kit's message semantics on a small form of its own.
#include <gtest/gtest.h>

#include "panel_kit.h"

namespace {

struct Seen {
    uint32_t message;
    int32_t a;     // command id, notify id or scroll code
    int32_t code;  // command or notify code
    intptr_t second;
};
std::vector<Seen> sSeen;

int32_t Recorder(PanelControl*, uint32_t message, uintptr_t first, intptr_t second)
{
    Seen s = {message, PanelCommandId(first), PanelCommandCode(first), second};
    if (message == PANEL_MSG_NOTIFY) {
        const PanelNotify* n = (const PanelNotify*)second;
        s.a = n->id;
        s.code = n->code;
    }
    sSeen.push_back(s);
    return 0;
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartPanelKit(false);
        sSeen.clear();
        form = CreatePanelControl(PANEL_FORM, "Form", 0, 0, 200, 200, nullptr);
        page = CreatePanelControl(PANEL_PAGE, "Page", 0, 0, 0, 0, form);
        SetPanelProc(form, Recorder);
        SetPanelProc(page, Recorder);
    }
    void TearDown() override { DestroyPanelControls(); }
    PanelControl* Make(PanelKind kind, const char* text = "")
    {
        return CreatePanelControl(kind, text, 0, 0, 10, 10, page);
    }
    PanelControl* form = nullptr;
    PanelControl* page = nullptr;
};

// Ids come from a counter that the test expects to sit at 150. Each control that takes an id gets
// the next value: the label gets 151 and the edit 152. The form, the page and the separator keep 0
// and leave the counter alone.
TEST_F(KitTest, IdsFollowTheCounterOnlyForControlsThatTakeOne)
{
    PanelControl* rule = Make(PANEL_SEPARATOR);
    PanelControl* label = Make(PANEL_LABEL, "a");
    PanelControl* edit = Make(PANEL_EDIT);
    // Top-level forms start hidden, while controls made inside the page start visible and enabled,
    // as the next expectations check.
    EXPECT_EQ(0, form->id);
    EXPECT_EQ(0, page->id);
    EXPECT_EQ(0, rule->id);
    EXPECT_EQ(151, label->id);
    EXPECT_EQ(152, edit->id);
    EXPECT_FALSE(form->visible);
    EXPECT_TRUE(edit->visible && edit->enabled);
    // Destroying every control is expected to put the counter back to 150 and empty the list, so a
    // new form's first button gets 151 again.
    DestroyPanelControls();
    EXPECT_EQ(150, gPanelCommandId);
    EXPECT_TRUE(PanelControls().empty());
    form = CreatePanelControl(PANEL_FORM, "Form", 0, 0, 200, 200, nullptr);
    EXPECT_EQ(151, CreatePanelControl(PANEL_BUTTON, "b", 0, 0, 1, 1, form)->id);
}

// Text set by the program raises a CHANGED command from the edit, spin and read-only edit even
// when the text is the same, as with "5" on the edit. The label raises nothing.
TEST_F(KitTest, TextFromTheProgramRaisesAChangeEvenWhenUnchanged)
{
    PanelControl* edit = Make(PANEL_EDIT, "5");
    PanelControl* spin = Make(PANEL_SPIN, "5");
    PanelControl* box = Make(PANEL_READONLY_EDIT);
    PanelControl* label = Make(PANEL_LABEL, "x");
    SetPanelText(edit, "5");
    // The program's text reaches a spin box unfiltered, so "-7" keeps its minus, unlike typed text
    // in the typing test below.
    SetPanelText(spin, "-7");
    SetPanelText(box, "1");
    SetPanelText(label, "y");
    // Exactly three messages are expected, because the label's text change is silent.
    ASSERT_EQ(3u, sSeen.size());
    const PanelControl* expected[3] = {edit, spin, box};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PANEL_MSG_COMMAND, sSeen[i].message);
        EXPECT_EQ(expected[i]->id, sSeen[i].a);
        EXPECT_EQ(PANEL_CODE_CHANGED, sSeen[i].code);
        // Each message's second field carries the control's own pointer, which the test compares
        // as an integer.
        EXPECT_EQ((intptr_t)expected[i], sSeen[i].second);
    }
    EXPECT_EQ("-7", spin->text);
    EXPECT_EQ("y", label->text);
}

// Checks and combo selections set by the program send nothing, while the same actions by the
// developer report CLICKED or SELECTED.
TEST_F(KitTest, ChecksAndCombosFromTheProgramStaySilentTheDevelopersDoNot)
{
    PanelControl* check = Make(PANEL_CHECK, "c");
    PanelControl* combo = Make(PANEL_COMBO);
    AddPanelItem(combo, "a");
    AddPanelItem(combo, "b");
    SetPanelChecked(check, true);
    SetPanelSelection(combo, 1);
    EXPECT_TRUE(sSeen.empty());
    EXPECT_EQ(1, combo->selected);
    // An index past the combo's two items clears the selection to -1 instead of keeping 1.
    SetPanelSelection(combo, 5);
    EXPECT_EQ(-1, combo->selected);

    // The program checked this box above, so the developer's click toggles it off and reports
    // CLICKED.
    PanelUserClick(check);
    EXPECT_FALSE(check->checked);
    PanelUserSelect(combo, 0);
    // Item 2 does not exist in a two-item combo, so this sends nothing and leaves the selection at
    // 0.
    PanelUserSelect(combo, 2);  // no such item
    ASSERT_EQ(2u, sSeen.size());
    EXPECT_EQ(check->id, sSeen[0].a);
    EXPECT_EQ(PANEL_CODE_CLICKED, sSeen[0].code);
    EXPECT_EQ(combo->id, sSeen[1].a);
    EXPECT_EQ(PANEL_CODE_SELECTED, sSeen[1].code);
    EXPECT_EQ(0, combo->selected);
}

// A new slider runs from 1 to 100 with ticks, and changing its range is silent. Each position set
// by the program is clamped and reported once as HSCROLL with THUMB_TRACK as the scroll code. For
// example, 9000 becomes 2500 and -4 becomes 0 under a range of 0 to 2500.
TEST_F(KitTest, SliderPositionsAreClampedAndReportedAsAThumbTrack)
{
    PanelControl* slider = Make(PANEL_SLIDER);
    EXPECT_EQ(1, slider->rangeMin);
    EXPECT_EQ(100, slider->rangeMax);
    EXPECT_TRUE(slider->ticks);
    SetPanelRange(slider, 0, 2500);
    EXPECT_TRUE(sSeen.empty());
    const int32_t asked[3] = {350, 9000, -4};
    const int32_t kept[3] = {350, 2500, 0};
    for (int i = 0; i < 3; ++i) {
        sSeen.clear();
        SetPanelPosition(slider, asked[i]);
        EXPECT_EQ(kept[i], slider->position);
        ASSERT_EQ(1u, sSeen.size());
        EXPECT_EQ(PANEL_MSG_HSCROLL, sSeen[0].message);
        // For HSCROLL the first field's id half holds the scroll code, which is why Seen's a is
        // compared with THUMB_TRACK here.
        EXPECT_EQ(PANEL_SCROLL_THUMB_TRACK, sSeen[0].a);
        EXPECT_EQ((intptr_t)slider, sSeen[0].second);
    }
    ClearPanelTicks(slider);
    EXPECT_FALSE(slider->ticks);
}

// Typing sends one change per accepted character. A spin box keeps only digits, so "-2.7x5"
// becomes "275" with three changes, while an edit keeps all four characters of "-2.7" with four
// changes.
TEST_F(KitTest, TypingChangesOneCharacterAtATimeAndSpinBoxesTakeOnlyDigits)
{
    PanelControl* spin = Make(PANEL_SPIN, "");
    PanelControl* edit = Make(PANEL_EDIT, "");
    PanelUserType(spin, "-2.7x5");
    EXPECT_EQ("275", spin->text);
    EXPECT_EQ(3u, sSeen.size());
    sSeen.clear();
    PanelUserType(edit, "-2.7");
    EXPECT_EQ("-2.7", edit->text);
    EXPECT_EQ(4u, sSeen.size());
    sSeen.clear();
    // A paste brings anything, and only a real change is a change.
    PanelUserReplaceText(spin, "-5");
    // The same replacement a second time changes nothing and so sends nothing, leaving one message
    // from the first "-5".
    PanelUserReplaceText(spin, "-5");
    EXPECT_EQ("-5", spin->text);
    EXPECT_EQ(1u, sSeen.size());
}

// Radios a and b, both under the page, act as one group, so clicking b clears a. The radio made
// directly on the form keeps the check the program gave it silently. Every click is reported,
// including the one on an already checked radio, for three messages.
TEST_F(KitTest, RadioButtonsOfAFormAreOneGroup)
{
    PanelControl* a = Make(PANEL_RADIO, "a");
    PanelControl* b = Make(PANEL_RADIO, "b");
    PanelControl* other = CreatePanelControl(PANEL_RADIO, "o", 0, 0, 1, 1, form);
    SetPanelChecked(other, true);
    PanelUserClick(a);
    PanelUserClick(b);
    EXPECT_FALSE(a->checked);
    EXPECT_TRUE(b->checked);
    EXPECT_TRUE(other->checked);
    // Clicking the checked one keeps it and reports the click again.
    PanelUserClick(b);
    EXPECT_TRUE(b->checked);
    EXPECT_EQ(3u, sSeen.size());
}

// A disabled control drops clicks and typing without a message or a state change. Enabling the
// button again lets its next click through.
TEST_F(KitTest, DisabledControlsIgnoreTheDeveloper)
{
    PanelControl* button = Make(PANEL_BUTTON, "b");
    PanelControl* check = Make(PANEL_CHECK, "c");
    PanelControl* edit = Make(PANEL_EDIT, "1");
    for (PanelControl* c : {button, check, edit})
        SetPanelEnabled(c, false);
    PanelUserClick(button);
    PanelUserClick(check);
    PanelUserType(edit, "2");
    EXPECT_TRUE(sSeen.empty());
    EXPECT_FALSE(check->checked);
    SetPanelEnabled(button, true);
    PanelUserClick(button);
    ASSERT_EQ(1u, sSeen.size());
    EXPECT_EQ(button->id, sSeen[0].a);
}

// Attaching pages to the tabs shows the selected page 0 and hides page 1.
TEST_F(KitTest, TabChangesNotifyTheFormBeforeAndAfterTheSelectionMoves)
{
    PanelControl* tabs = CreatePanelControl(PANEL_TABS, "", 0, 0, 100, 100, form);
    PanelControl* p1 = CreatePanelControl(PANEL_PAGE, "1", 0, 0, 0, 0, form);
    PanelControl* p2 = CreatePanelControl(PANEL_PAGE, "2", 0, 0, 0, 0, form);
    AddPanelTab(tabs, "One ");
    AddPanelTab(tabs, "Two ");
    AttachPanelPage(tabs, 0, p1);
    AttachPanelPage(tabs, 1, p2);
    EXPECT_TRUE(p1->visible);
    EXPECT_FALSE(p2->visible);
    int32_t selectedWhenChanging = -2, selectedWhenChanged = -2;
    // These are statics so that the lambda below can reach them without captures, which it needs
    // in order to convert to the plain procedure type that Recorder also has.
    static int32_t* sChanging;
    static int32_t* sChanged;
    static PanelControl* sTabs;
    sChanging = &selectedWhenChanging;
    sChanged = &selectedWhenChanged;
    sTabs = tabs;
    // The form's procedure is replaced so it can record which tab is selected at the moment each
    // tab notify arrives, then it records the message as usual.
    SetPanelProc(form, [](PanelControl* f, uint32_t m, uintptr_t first, intptr_t second) -> int32_t {
        const PanelNotify* n = (const PanelNotify*)second;
        if (m == PANEL_MSG_NOTIFY && n->code == PANEL_TAB_CHANGING)
            *sChanging = sTabs->selected;
        if (m == PANEL_MSG_NOTIFY && n->code == PANEL_TAB_CHANGED)
            *sChanged = sTabs->selected;
        return Recorder(f, m, first, second);
    });
    // Only the first call moves the selection. Selecting tab 1 again or the missing tab 7 sends
    // nothing, so two messages are expected: CHANGING while 0 is still selected and CHANGED once 1
    // is.
    PanelUserSelectTab(tabs, 1);
    PanelUserSelectTab(tabs, 1);  // already selected
    PanelUserSelectTab(tabs, 7);
    ASSERT_EQ(2u, sSeen.size());
    EXPECT_EQ(PANEL_MSG_NOTIFY, sSeen[0].message);
    EXPECT_EQ(tabs->id, sSeen[0].a);
    EXPECT_EQ(PANEL_TAB_CHANGING, sSeen[0].code);
    EXPECT_EQ(PANEL_TAB_CHANGED, sSeen[1].code);
    EXPECT_EQ(0, selectedWhenChanging);
    EXPECT_EQ(1, selectedWhenChanged);
}

// AddPanelMenu returns a menu index, and its entries draw ids from the same counter as the
// controls, right after the list's id. A separator is an entry with id 0, and adding to a missing
// menu index returns 0.
TEST_F(KitTest, MenuEntriesCloseAndRightClickReachTheirForm)
{
    PanelControl* bar = CreatePanelControl(PANEL_MENU_BAR, "", 0, 0, 0, 0, form);
    PanelControl* list = Make(PANEL_LIST);
    const int32_t file = AddPanelMenu(bar, "&File");
    const int32_t first = AddPanelMenuEntry(bar, file, "One");
    AddPanelMenuSeparator(bar, file);
    const int32_t second = AddPanelMenuEntry(bar, file, "Two");
    EXPECT_EQ(0, AddPanelMenuEntry(bar, 3, "none"));
    EXPECT_EQ(list->id + 1, first);
    EXPECT_EQ(first + 1, second);
    ASSERT_EQ(3u, bar->menus[0].entries.size());
    EXPECT_EQ(0, bar->menus[0].entries[1].id);
    // Choosing an entry sends a COMMAND whose id is the entry's id and whose code is 0. Choosing
    // id 0 sends nothing.
    PanelUserMenu(bar, second);
    PanelUserMenu(bar, 0);  // a separator is no command
    // Closing sends CLOSE and right-clicking the list sends a RIGHT_CLICK notify. Together with
    // the menu command these make the three messages recorded in order.
    PanelUserClose(form);
    PanelUserRightClick(list);
    ASSERT_EQ(3u, sSeen.size());
    EXPECT_EQ(PANEL_MSG_COMMAND, sSeen[0].message);
    EXPECT_EQ(second, sSeen[0].a);
    EXPECT_EQ(0, sSeen[0].code);
    EXPECT_EQ(PANEL_MSG_CLOSE, sSeen[1].message);
    EXPECT_EQ(PANEL_MSG_NOTIFY, sSeen[2].message);
    EXPECT_EQ(PANEL_CODE_RIGHT_CLICK, sSeen[2].code);
    EXPECT_FALSE(form->visible);  // a close only asks; the procedure decides
}

}  // namespace
