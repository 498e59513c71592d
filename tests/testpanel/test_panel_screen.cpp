// The panel on GTK under the X server: what the developer does reaches the
// handlers through PollInput, the way the game loop pumps it.
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <set>

#include <unistd.h>

#include <climits>

#include "active_vehicle.h"
#include "actor_record.h"
#include "editor_state.h"
#include "frame_seams.h"
#include "game_hooks.h"
#include "input_manager.h"
#include "panel_fixture.h"
#include "shadow_cascade_config.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vek_flight_params.h"
#include "world_events.h"

namespace paneltest {
namespace {

// Synthesized key events reach a window only as core events; the
// pointer-device extension would drop them.
bool WantScreen()
{
    // Setting the variable here, while statics are initialized, puts it in the environment before
    // any test's SetUp opens the display, and flags the fixture to use a real screen.
    setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
    gWantScreen = true;
    return true;
}
// Evaluated during static initialization of this file. SetUp asserts it, so every screen test
// depends on WantScreen having run.
const bool kScreen = WantScreen();

// The widget that takes the keys and holds the text (a spin box's spin
// button sits in a box with its arrows).
GtkWidget* Widget(const PanelControl* c)
{
    // Compound controls store the widget that takes keys and text under "rfl-inner". Every other
    // control's native widget is used directly.
    GtkWidget* w = (GtkWidget*)c->native;
    if (auto* inner = (GtkWidget*)g_object_get_data(G_OBJECT(w), "rfl-inner"))
        return inner;
    return w;
}

// Pumps the way a frame does until done() holds, for at most 200 rounds;
// each round first waits for the X server to have handled every request.
bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 200; ++i) {
        if (done())
            return true;
        // The sync before PollInput makes sure the X server has handled simulated keys and window
        // requests, so their events can be read in the same round.
        gdk_display_sync(gdk_display_get_default());
        PollInput();
    }
    // Checked once more after the last round, so a condition met by the 200th pump still counts.
    return done();
}

void PumpIdle()
{
    // Stops once GTK reports no pending events, or after 200 rounds, whichever comes first.
    PumpUntil([] { return !gtk_events_pending(); });
}

void PressKey(const PanelControl* focus, guint key)
{
    // The key is sent to the form's window, so focus must first move to the target's inner widget
    // for the key to land in it.
    gtk_widget_grab_focus(Widget(focus));
    GdkWindow* window = gtk_widget_get_window(Widget(gTestPanel.form));
    // An ASSERT failing inside this void helper ends only PressKey, not the calling test.
    ASSERT_TRUE(gdk_test_simulate_key(window, -1, -1, key, (GdkModifierType)0, GDK_KEY_PRESS));
    ASSERT_TRUE(gdk_test_simulate_key(window, -1, -1, key, (GdkModifierType)0, GDK_KEY_RELEASE));
}

bool Mapped()
{
    return gtk_widget_get_mapped(Widget(gTestPanel.form));
}

class PanelScreenTest : public PanelTest {
protected:
    void SetUp() override
    {
        // The order matters. Frame seams supply the show hook, the panel is shown and pumped until
        // mapped and idle, and the messages that showing it produced are cleared so each test sees
        // only its own.
        ASSERT_TRUE(kScreen);
        PanelTest::SetUp();
        ASSERT_TRUE(IsPanelKitOnScreen()) << "no display for GTK";
        InstallFrameSeams();
        ASSERT_NE(nullptr, gShowTestPanelHook);
        gShowTestPanelHook(true);
        ASSERT_TRUE(PumpUntil(Mapped));
        PumpIdle();
        gPanelSeamMessages.clear();
    }
    void TearDown() override
    {
        // The panel is hidden and pumped idle before the base fixture tears down, so the unmap has
        // been handled first.
        gShowTestPanelHook(false);
        PumpIdle();
        PanelTest::TearDown();
    }
    void SwitchTab(int32_t tab)
    {
        // Ctrl+Page Down's path: the notebook's own keyboard signal.
        gboolean moved = FALSE;
        // The notebook signal takes a relative offset, so the difference from the current tab is
        // passed. For example, moving from tab 0 to tab 3 passes 3.
        g_signal_emit_by_name(Widget(gTestPanel.tabs), "change-current-page", tab - gTestPanel.tabs->selected,
                              &moved);
        PumpIdle();
    }
};

TEST_F(PanelScreenTest, TheShowHookMapsAndUnmapsTheRealWindow)
{
    EXPECT_TRUE(gTestPanel.form->visible);
    gShowTestPanelHook(false);
    EXPECT_TRUE(PumpUntil([] { return !Mapped(); }));
    // Hiding the test panel is expected to leave the language form unmapped as well.
    EXPECT_FALSE(gtk_widget_get_mapped(Widget(gLanguageForm.form)));
    gShowTestPanelHook(true);
    EXPECT_TRUE(PumpUntil(Mapped));
}

TEST_F(PanelScreenTest, TypingIntoSplitReachesTheCascadeCount)
{
    // Tab 2 holds the config page. The count is set to 2 only in the config, and the typed 7 over
    // the selected text is expected to end as 4 both there and in the control.
    SwitchTab(2);
    gShadowCascadeConfig.cascadeCount = 2;
    PressKey(gConfigPage.split, GDK_KEY_7);  // over the selected "4"
    EXPECT_TRUE(PumpUntil([] { return gShadowCascadeConfig.cascadeCount == 4; }));
    EXPECT_TRUE(PumpUntil([] { return gConfigPage.split->text == "4"; }));
    EXPECT_STREQ("4", gtk_entry_get_text(GTK_ENTRY(Widget(gConfigPage.split))));
    // A letter is not typed into a spin box at all.
    gtk_editable_select_region(GTK_EDITABLE(Widget(gConfigPage.split)), 0, -1);
    PressKey(gConfigPage.split, GDK_KEY_a);
    PressKey(gConfigPage.split, GDK_KEY_3);

    EXPECT_TRUE(PumpUntil([] { return gShadowCascadeConfig.cascadeCount == 3; }));
    EXPECT_EQ("3", gConfigPage.split->text);
    // Text from the program shows on screen without a second change.
    SetPanelText(gConfigPage.bias, "0.5");
    EXPECT_STREQ("0.5", gtk_entry_get_text(GTK_ENTRY(Widget(gConfigPage.bias))));
    EXPECT_FLOAT_EQ(0.5f, gShadowCascadeConfig.bias);
}

TEST_F(PanelScreenTest, MovingASliderReachesTheFarDistance)
{
    SwitchTab(2);
    ASSERT_EQ(350.0f, gShadowCascadeConfig.farDistance);
    // Right moves the far slider by one, from 350 to 351, and both the config and the value field
    // are expected to follow.
    PressKey(gConfigPage.farSlider, GDK_KEY_Right);
    EXPECT_TRUE(PumpUntil([] { return gShadowCascadeConfig.farDistance == 351.0f; }));
    EXPECT_EQ(351, gConfigPage.farSlider->position);
    EXPECT_EQ("351", gConfigPage.farValue->text);
    EXPECT_STREQ("351", gtk_entry_get_text(GTK_ENTRY(Widget(gConfigPage.farValue))));
    // End moves the step slider to 1500, and the expectations show the weight as position / 1000.
    // For example, 1500 gives 1.5, shown as "1.50".
    PressKey(gConfigPage.stepSlider, GDK_KEY_End);
    EXPECT_TRUE(PumpUntil([] { return gConfigPage.stepSlider->position == 1500; }));
    EXPECT_FLOAT_EQ(1.5f, gShadowCascadeConfig.splitWeight);
    EXPECT_EQ("1.50", gConfigPage.stepValue->text);
}

TEST_F(PanelScreenTest, TabChangesAndTheCloseBoxReachTheMainForm)
{
    SwitchTab(3);
    EXPECT_EQ(3, gTestPanel.tabs->selected);
    EXPECT_EQ(3, gtk_notebook_get_current_page(GTK_NOTEBOOK(Widget(gTestPanel.tabs))));
    gtk_window_close(GTK_WINDOW(Widget(gTestPanel.form)));
    // The first two seam messages are the tab change, checked from index 0, and the third is the
    // close box's CLOSE.
    ASSERT_TRUE(PumpUntil([] { return gPanelSeamMessages.size() >= 3; }));
    ExpectTabChangeAt(0);
    EXPECT_EQ(PANEL_MSG_CLOSE, gPanelSeamMessages[2].message);
    // The close box hides the window and never destroys it; F12 brings it
    // back on the same page.
    EXPECT_TRUE(PumpUntil([] { return !Mapped(); }));
    // After the close box the native widget is still a window, so showing the panel again reuses
    // it with the same page.
    EXPECT_TRUE(GTK_IS_WINDOW(Widget(gTestPanel.form)));
    gShowTestPanelHook(true);
    EXPECT_TRUE(PumpUntil(Mapped));
    EXPECT_EQ(3, gtk_notebook_get_current_page(GTK_NOTEBOOK(Widget(gTestPanel.tabs))));
}

TEST_F(PanelScreenTest, EveryTabDrawsItsControls)
{
    const char* const kNames[5] = {"program", "event", "config", "heli", "body"};
    // Each tab's picture is saved to the working folder. Sampling every second pixel, more than 20
    // distinct colours is taken as proof that controls were drawn.
    for (int32_t tab = 0; tab < 5; ++tab) {
        SwitchTab(tab);
        GtkWidget* form = Widget(gTestPanel.form);
        gtk_widget_queue_draw(form);
        PumpIdle();
        gdk_display_sync(gdk_display_get_default());
        const int w = gtk_widget_get_allocated_width(form), h = gtk_widget_get_allocated_height(form);
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(form), 0, 0, w, h);
        ASSERT_NE(nullptr, shot);
        const std::string name = std::string("panel_") + kNames[tab] + ".png";
        EXPECT_TRUE(gdk_pixbuf_save(shot, name.c_str(), "png", nullptr, nullptr));
        // Text, borders and fields: many shades, not one cleared colour.
        std::set<uint32_t> colours;
        const guchar* p = gdk_pixbuf_read_pixels(shot);
        const int stride = gdk_pixbuf_get_rowstride(shot), n = gdk_pixbuf_get_n_channels(shot);
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) {
                const guchar* q = p + y * stride + x * n;
                // Packs the red, green and blue channels into one 24-bit value, so the set counts
                // distinct colours.
                colours.insert((uint32_t)q[0] << 16 | (uint32_t)q[1] << 8 | q[2]);
            }
        EXPECT_GT(colours.size(), 20u) << name;
        g_object_unref(shot);
    }
}

// A picture of a window where VEK_LOOK_DIR asks for one; false when the
// window could not be read.
bool Picture(GtkWidget* window, const std::string& name)
{
    gtk_widget_queue_draw(window);
    PumpIdle();
    gdk_display_sync(gdk_display_get_default());
    const int w = gtk_widget_get_allocated_width(window), h = gtk_widget_get_allocated_height(window);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(window), 0, 0, w, h);
    // A window that cannot be read yields no pixbuf, and the function returns false without saving
    // anything.
    if (!shot)
        return false;
    if (const char* dir = getenv("VEK_LOOK_DIR"))
        gdk_pixbuf_save(shot, (std::string(dir) + "/" + name).c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return true;
}

int TreeRows(const PanelControl* list)
{
    // Counts the rows of the list's GTK model. A list with no model counts as 0.
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(Widget(list)));
    return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
}

TEST_F(PanelScreenTest, EveryPageFilledShowsItsRecords)
{
    // Three program actors, each with 3 points and 3 animations per point, plus 4 events, fill
    // every list, so each row count below is 3 or 4.
    for (int32_t i = 0; i < 3; ++i) {
        ProgramActor& a = gProgramActors[i];
        InitActorRecord(&a);
        a.modelIndex = i;
        a.pointCount = 3;
        a.person.y = 4.5f * (float)i;
        for (int32_t p = 0; p < 3; ++p) {
            a.points[p].radius = 1.5f + (float)p;
            a.points[p].position[0] = 10.0f * (float)p;
            a.points[p].animationCount = 3;
            for (int32_t e = 0; e < 3; ++e)
                a.points[p].animations[e] = {(uint8_t)(e & 1), e + 1, 500 * e, 1500};
        }
    }
    gProgramActorCount = 3;
    gEventCount = 4;
    for (int32_t i = 0; i < 4; ++i) {
        gEvents[i] = WorldEvent();
        gEvents[i].flags = 9 * i;
        gEvents[i].required = (int8_t)i;
        gEvents[i].animationSpeed = 0.25f * (float)i;
        gEvents[i].position[3] = 3.0f;
    }
    FillProgramList();
    FillEventList();
    PanelUserSelectRow(gProgramPage.list, 1);
    PanelUserSelectRow(gProgramPage.pointList, 2);
    PanelUserSelectRow(gProgramPage.animList, 1);
    PanelUserSelectRow(gEventPage.list, 2);
    // Slot 0 holds 0.126, which the field is expected to show rounded as "0.13".
    VehicleDef& def = gVehicleDefs[0];
    def.flightParams = new VEK_FlightParams();
    for (int32_t s = 0; s < VEK_FLIGHT_SLOT_COUNT; ++s)
        def.flightParams->slot[s] = 0.5f * (float)s + 0.126f;
    def.mainRotorY = 2.5f;
    def.secondRotorZ = -7.0f;
    ShowHeliPhysicsFields(&def);
    ShowHeliVirtualPositions(&def);
    PumpIdle();

    EXPECT_EQ(3, TreeRows(gProgramPage.list));
    EXPECT_EQ(3, TreeRows(gProgramPage.pointList));
    EXPECT_EQ(3, TreeRows(gProgramPage.animList));
    EXPECT_EQ(4, TreeRows(gEventPage.list));
    EXPECT_STREQ("0.13", gtk_entry_get_text(GTK_ENTRY(Widget(gHeliPage.flightFields[0]))));
    // The status line is expected to give the event count, 100 and the selected row 2.
    EXPECT_STREQ("Event: 4 / 100 / selected: (2)", gtk_label_get_text(GTK_LABEL(Widget(gEventPage.status))));
    const char* const kNames[5] = {"program", "event", "config", "heli", "body"};
    for (int32_t tab = 0; tab < 5; ++tab) {
        SwitchTab(tab);
        EXPECT_TRUE(Picture(Widget(gTestPanel.form), std::string("panel_filled_") + kNames[tab] + ".png"));
    }
    // The models are released and the globals reset, so later tests start with empty lists and no
    // selection.
    for (ProgramActor& a : gProgramActors) {
        VEK_ReleaseModel(&a.person.model, 0);
        a.active = 0;
    }
    gProgramActorCount = gEventCount = 0;
    gSelectedEvent = -1;
    gSelectedProgram = 0;
    // The flight parameters were allocated with new above, so they are deleted here and the
    // pointer cleared.
    delete def.flightParams;
    def.flightParams = nullptr;
}

// The answer to the file dialog that the menu opens: cancel, or the file in
// the folder once the chooser names it.
struct DialogAnswer {
    // True fills in folder and name and accepts; false cancels. The flags record what was seen,
    // whether the names were set, and how many rounds ran, so the callback ends even if no dialog
    // appears.
    bool accept;
    std::string folder, name;
    bool sawSave = false;
    bool answered = false;
    bool asked = false;
    int rounds = 0;
};

GtkWidget* OpenChooser()
{
    GtkWidget* found = nullptr;
    // Of all mapped file choosers among the top-level windows, the last one listed is returned, or
    // null when none is mapped.
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
            found = GTK_WIDGET(l->data);
    g_list_free(all);
    return found;
}

// Runs as an idle callback inside the dialog's own loop while activating the menu entry blocks.
// After 200000 rounds it cancels any open dialog and stops.
gboolean Answer(gpointer data)
{
    DialogAnswer* a = (DialogAnswer*)data;
    GtkWidget* dialog = OpenChooser();
    if (++a->rounds > 200000) {
        if (dialog)
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }
    if (!dialog)
        return G_SOURCE_CONTINUE;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    a->sawSave = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
    if (!a->accept) {
        Picture(dialog, "panel_dialog.png");
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        a->answered = true;
        return G_SOURCE_REMOVE;
    }
    const std::string want = a->folder + "/" + a->name;
    // On the first round with a dialog only the names are set. Later rounds accept only once the
    // chooser reports exactly the wanted path, since it may apply the selection later.
    if (!a->asked) {
        a->asked = true;
        if (a->sawSave) {
            gtk_file_chooser_set_current_folder(chooser, a->folder.c_str());
            gtk_file_chooser_set_current_name(chooser, a->name.c_str());
        } else {
            gtk_file_chooser_select_filename(chooser, want.c_str());
        }
        return G_SOURCE_CONTINUE;
    }
    gchar* chosen = gtk_file_chooser_get_filename(chooser);
    const bool ready = chosen && want == chosen;
    g_free(chosen);
    if (!ready)
        return G_SOURCE_CONTINUE;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    a->answered = true;
    return G_SOURCE_REMOVE;
}

std::string CurrentDirectory()
{
    char buffer[PATH_MAX];
    // Returns an empty string when getcwd fails.
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The menu entry as the screen activates it; the dialog runs inside.
void Activate(int32_t id)
{
    // Activates every entry with the given id. The entry's handler, including any dialog it opens,
    // runs before this returns.
    for (const PanelMenu& m : gTestPanel.menuBar->menus)
        for (const PanelMenuEntry& e : m.entries)
            if (e.id == id)
                gtk_menu_item_activate(GTK_MENU_ITEM((GtkWidget*)e.native));
}

TEST_F(PanelScreenTest, TheFileMenuOpensRealDialogs)
{
    vektest::TempDir dir;
    const std::string start = CurrentDirectory();
    gEventCount = 2;
    gEvents[0] = WorldEvent();
    gEvents[0].flags = 77;
    gEvents[1] = WorldEvent();
    gSelectedEvent = 0;

    // Saving event 0 through the dialog must write its flag line and leave the working folder at
    // the executable's folder.
    DialogAnswer save{true, dir.path(), "saved.txt"};
    g_idle_add(Answer, &save);
    Activate(gTestPanel.saveEventData);
    EXPECT_TRUE(save.answered);
    EXPECT_TRUE(save.sawSave);
    EXPECT_NE(std::string::npos, vektest::ReadText(dir.file("saved.txt")).find("#flag                77"));
    EXPECT_EQ(PanelExecutableFolder(), CurrentDirectory());

    // Loading the saved file into selected event 1 brings its flags of 77 into both the event and
    // its row in the list.
    gSelectedEvent = 1;
    DialogAnswer open{true, dir.path(), "saved.txt"};
    g_idle_add(Answer, &open);
    Activate(gTestPanel.loadEventData);
    EXPECT_TRUE(open.answered);
    EXPECT_FALSE(open.sawSave);
    EXPECT_EQ(77, gEvents[1].flags);
    EXPECT_EQ("77", gEventPage.list->rows.at(1).at(1));

    // Cancelling the vehicle load must call nothing in the program and still restore the working
    // folder.
    DialogAnswer cancel{false, "", ""};
    g_idle_add(Answer, &cancel);
    Activate(gTestPanel.loadVehicles);
    EXPECT_TRUE(cancel.answered);
    EXPECT_TRUE(gCalls.panel.empty());
    EXPECT_EQ(PanelExecutableFolder(), CurrentDirectory());

    // "About" opens a real message box, closed by its OK.
    struct BoxAnswer {
        std::string title, text;
        bool answered = false;
    } about;
    // A captureless callback finds the mapped message box, records its title and text, saves a
    // picture of it and answers OK.
    g_idle_add(
        [](gpointer data) -> gboolean {
            BoxAnswer* a = (BoxAnswer*)data;
            GList* all = gtk_window_list_toplevels();
            GtkWidget* box = nullptr;
            for (GList* l = all; l; l = l->next)
                if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
                    box = GTK_WIDGET(l->data);
            g_list_free(all);
            if (!box)
                return G_SOURCE_CONTINUE;
            a->title = gtk_window_get_title(GTK_WINDOW(box));
            gchar* text = nullptr;
            g_object_get(box, "text", &text, nullptr);
            a->text = text ? text : "";
            g_free(text);
            Picture(box, "panel_about.png");
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
            a->answered = true;
            return G_SOURCE_REMOVE;
        },
        &about);
    Activate(gTestPanel.aboutEntry);
    EXPECT_TRUE(about.answered);
    EXPECT_EQ("About", about.title);
    EXPECT_EQ(0u, about.text.find("GUI Heli Panel\n\n"));

    // The dialogs leave the working folder at the executable's folder, so the test returns to
    // where it started and clears the events.
    EXPECT_EQ(0, chdir(start.c_str()));
    gEventCount = 0;
    gSelectedEvent = -1;
}

}  // namespace
}  // namespace paneltest
