// The panel as start-up leaves it: ids, start texts and states, sliders, and
// what survives hiding and showing.
#include <set>

#include "editor_state.h"
#include "language.h"
#include "panel_fixture.h"
#include "shadow_cascade_config.h"

namespace paneltest {
namespace {

TEST_F(PanelTest, CommandIdsRunFromTheLanguageFormToTheMenu)
{
    std::set<int32_t> ids;
    // Each control with a nonzero id, in PanelControls() order, must take the next id from 151.
    // The loop ends at 324, one past 323, the Body page save button.
    int32_t expected = 151;
    for (const PanelControl* c : PanelControls()) {
        if (c->id == 0)
            continue;
        EXPECT_EQ(expected, c->id) << c->text;
        ++expected;
        ids.insert(c->id);
    }
    EXPECT_EQ(324, expected);
    EXPECT_EQ(151, gLanguageForm.radios[0]->id);
    EXPECT_EQ("Deutsch", gLanguageForm.radios[0]->text);
    EXPECT_EQ(156, gLanguageForm.ok->id);
    EXPECT_EQ(157, gTestPanel.statusBar->id);
    EXPECT_EQ(158, gTestPanel.tabs->id);
    EXPECT_EQ(323, gBodyPage.save->id);
    // The tab pages carry id 0, which is why the loop above skips them.
    for (const PanelControl* page : gTestPanel.pages)
        EXPECT_EQ(0, page->id);

    const PanelControl* bar = gTestPanel.menuBar;
    ASSERT_EQ(2u, bar->menus.size());
    EXPECT_EQ("&File", bar->menus[0].caption);
    EXPECT_EQ("&Help", bar->menus[1].caption);
    // The File menu captions in order; empty strings are separators.
    const char* const kFile[13] = {"Load Event Data", "Save Event Data", "", "Load Program Data",
                                   "Save Program Data", "", "Save Helicopter Data", "", "Load Vehicles",
                                   "Save Vehicles", "", "E&xit"};
    const std::vector<PanelMenuEntry>& file = bar->menus[0].entries;
    ASSERT_EQ(12u, file.size());
    int32_t id = 324;
    for (size_t i = 0; i < file.size(); ++i) {
        EXPECT_EQ(kFile[i], file[i].caption);
        // Separators get id 0, and the eight named entries continue from 324. Exit therefore ends
        // at 331 and About gets 332.
        EXPECT_EQ(file[i].caption.empty() ? 0 : id++, file[i].id) << i;
        // Inserting into the same set checks that no menu id repeats a control id.
        EXPECT_TRUE(ids.insert(file[i].id).second || file[i].id == 0);
    }
    ASSERT_EQ(1u, bar->menus[1].entries.size());
    EXPECT_EQ("&About", bar->menus[1].entries[0].caption);
    EXPECT_EQ(332, bar->menus[1].entries[0].id);
    // 332 is the last id handed out, and gPanelCommandId is expected to hold it.
    EXPECT_EQ(332, gPanelCommandId);
}

TEST_F(PanelTest, StartTextsAndStates)
{
    struct Case {
        const PanelControl* field;
        const char* text;
    };
    const Case cases[] = {
        {gConfigPage.dataMaxX, "1000"}, {gConfigPage.dataMaxZ, "1000"}, {gConfigPage.dataTree, "3"},
        {gConfigPage.viewDist, "2000"}, {gConfigPage.maxX, "20"},       {gConfigPage.split, "4"},
        {gConfigPage.bias, "0.000475"}, {gConfigPage.fMaxZ, "300"},     {gHeliPage.flightFields[14], "0.0"},
        {gHeliPage.positionFields[0], "0.0"}, {gBodyPage.speedRot, "1"}, {gBodyPage.cloneStep[2], "5"},
        {gBodyPage.cloneMax[0], "0"},   {gProgramPage.defaultY, "0"},   {gEventPage.sourceRad, "0"},
        {gProgramPage.add, "    Add     "}, {gProgramPage.gotoTarget, " goto Target"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.field->text) << c.text;
    EXPECT_EQ("Fran\xC3\xA7" "ais", gLanguageForm.radios[2]->text);
    EXPECT_EQ("GUI Heli Panel", gTestPanel.form->text);
    EXPECT_EQ(kTestPanelIconPath, gTestPanel.form->iconPath);
    EXPECT_EQ(kTestPanelIconPath, gLanguageForm.form->iconPath);
    const char* const kTabs[5] = {"Program ", "Event ", "Config ", "Heli ", "Body "};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kTabs[i], gTestPanel.tabs->items[i]);
        EXPECT_EQ(gTestPanel.pages[i], gTestPanel.tabs->tabPages[i]);
        EXPECT_EQ(i == 0, gTestPanel.pages[i]->visible);
    }

    EXPECT_EQ("run", Shown(gProgramPage.actorRun));
    EXPECT_EQ("walk", Shown(gProgramPage.actorWalk));
    EXPECT_EQ("idle", Shown(gProgramPage.animation));
    EXPECT_EQ("pilot", Shown(gProgramPage.actorIndex));
    EXPECT_EQ(3u, gProgramPage.actorIndex->items.size());
    EXPECT_EQ("Any", Shown(gEventPage.required));
    EXPECT_EQ(" 4096x4096", Shown(gConfigPage.cascadeSize));
    EXPECT_EQ(1024, gShadowCascadeConfig.mapSize);  // the list shows a size it does not set
    EXPECT_EQ(12u, gProgramPage.list->columns.size());
    EXPECT_EQ("Collision", gProgramPage.list->columns[11].caption);
    EXPECT_EQ(9u, gProgramPage.pointList->columns.size());
    EXPECT_EQ(5u, gProgramPage.animList->columns.size());
    EXPECT_EQ(12u, gEventPage.list->columns.size());
    EXPECT_EQ(110, gEventPage.list->columns[5].width);

    EXPECT_FALSE(gBodyPage.undo->enabled);
    EXPECT_TRUE(gBodyPage.save->enabled);
    EXPECT_FALSE(IsCameraBoxChecked());
    EXPECT_FALSE(gTestPanel.form->visible);
    EXPECT_FALSE(gLanguageForm.form->visible);
    for (const PanelControl* c : PanelControls())
        if (c->kind == PANEL_CHECK || c->kind == PANEL_RADIO)
            EXPECT_EQ(c == gLanguageForm.radios[1], c->checked) << c->text;
    // The assembly's texts and positions reach no page but the Config one.
    Recreate();
    EXPECT_TRUE(gPanelSeamMessages.empty());
}

TEST_F(PanelTest, EmptyNameTablesLeaveTheActorBoxesEmpty)
{
    gPanelNameTables = {{nullptr, 0}, {nullptr, 0}};
    Recreate();
    EXPECT_TRUE(gProgramPage.actorIndex->items.empty());
    EXPECT_EQ(-1, gProgramPage.actorRun->selected);
    // With no names, the actor boxes have no items and no selection, and the animation text is
    // empty.
    EXPECT_EQ("", Shown(gProgramPage.animation));
}

TEST_F(PanelTest, SlidersTakeTheShadowSettingsTruncated)
{
    struct Case {
        float far, split;
        int32_t farPosition, stepPosition;
        float farAfter, splitAfter;
        const char *farText, *stepText;
    };
    // The slider positions are the settings truncated and clamped, and the settings are written
    // back from them. Far 350.7 gives position 350 and far 350. Split 0.9 gives 899 and a weight
    // of 0.899, shown as "0.90". Far 3000 clamps to 2500, and -20 to 0. Split 2.0 clamps to 1500,
    // which means 1.5.
    const Case cases[] = {
        {350.0f, 0.875f, 350, 875, 350.0f, 0.875f, "350", "0.88"},
        {350.7f, 0.9f, 350, 899, 350.0f, 0.899f, "350", "0.90"},
        {3000.0f, 1.0f, 2500, 1000, 2500.0f, 1.0f, "2500", "1"},
        {-20.0f, 2.0f, 0, 1500, 0.0f, 1.5f, "0", "1.50"},
    };
    for (const Case& c : cases) {
        gShadowCascadeConfig.farDistance = c.far;
        gShadowCascadeConfig.splitWeight = c.split;
        Recreate();
        const ConfigPage& p = gConfigPage;
        EXPECT_EQ(c.farPosition, p.farSlider->position) << c.far;
        EXPECT_EQ(c.stepPosition, p.stepSlider->position) << c.split;
        EXPECT_EQ(c.farAfter, gShadowCascadeConfig.farDistance);
        EXPECT_FLOAT_EQ(c.splitAfter, gShadowCascadeConfig.splitWeight);
        EXPECT_EQ(c.farText, p.farValue->text);
        // The step text has two decimals, except the whole value 1.0, which shows as "1".
        EXPECT_EQ(c.stepText, p.stepValue->text);
        EXPECT_EQ(0, p.farSlider->rangeMin);
        EXPECT_EQ(2500, p.farSlider->rangeMax);
        EXPECT_EQ(1500, p.stepSlider->rangeMax);
        EXPECT_FALSE(p.farSlider->ticks || p.stepSlider->ticks);
    }
}

TEST_F(PanelTest, ShownAndHiddenAgainTheContentsStay)
{
    ShowTestPanel(true);
    EXPECT_TRUE(gTestPanel.form->visible);
    // Each show gives the form focus again, even when it is already visible, so the count reaches
    // 2; hiding leaves it unchanged.
    EXPECT_EQ(1, PanelFocusCount(gTestPanel.form));
    ShowTestPanel(true);
    EXPECT_TRUE(gTestPanel.form->visible);
    EXPECT_EQ(2, PanelFocusCount(gTestPanel.form));

    TypeOver(gBodyPage.cloneRot[1], "45");
    PanelUserClick(gProgramPage.camera);
    PanelUserSelectTab(gTestPanel.tabs, 3);
    ShowTestPanel(false);
    ShowTestPanel(false);
    EXPECT_FALSE(gTestPanel.form->visible);
    EXPECT_EQ(2, PanelFocusCount(gTestPanel.form));
    // Set while the panel is hidden, the undo state still shows after the next show.
    SetUndoButtonState(true);
    ShowTestPanel(true);
    EXPECT_EQ("45", gBodyPage.cloneRot[1]->text);
    EXPECT_TRUE(IsCameraBoxChecked());
    EXPECT_EQ(3, gTestPanel.tabs->selected);
    EXPECT_TRUE(gBodyPage.undo->enabled);
    SetUndoButtonState(false);
    EXPECT_FALSE(gBodyPage.undo->enabled);
    EXPECT_FALSE(gTestPanelShown);  // the panel itself never touches the flag
}

TEST_F(PanelTest, TheMainFormsSeamHearsTabsMenusAndTheCloseBox)
{
    PanelUserSelectTab(gTestPanel.tabs, 2);
    PanelUserMenu(gTestPanel.menuBar, gTestPanel.exitEntry);
    PanelUserClose(gTestPanel.form);
    PanelUserClick(gBodyPage.save);
    // The tab change gives the first two messages. Then come the Exit menu command, the close box
    // and the Body save click.
    ASSERT_EQ(5u, gPanelSeamMessages.size());
    ExpectTabChangeAt(0);
    const PanelSeamMessage* m = gPanelSeamMessages.data();
    EXPECT_EQ(PANEL_MSG_COMMAND, m[2].message);
    EXPECT_EQ(331, m[2].id);
    EXPECT_EQ(PANEL_MSG_CLOSE, m[3].message);
    // The Body save click reaches the seam with the Body page as its form.
    EXPECT_EQ(gBodyPage.page, m[4].form);
    EXPECT_EQ(gBodyPage.save->id, m[4].id);
}

}  // namespace
}  // namespace paneltest
