// The panel on GTK under the X server: what the developer does reaches the
// handlers through PollInput, the way the game loop pumps it.
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <set>

#include "frame_seams.h"
#include "game_hooks.h"
#include "input_manager.h"
#include "panel_fixture.h"
#include "shadow_cascade_config.h"

namespace paneltest {
namespace {

// Synthesized key events reach a window only as core events; the
// pointer-device extension would drop them.
bool WantScreen()
{
    setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
    gWantScreen = true;
    return true;
}
const bool kScreen = WantScreen();

// The widget that takes the keys and holds the text (a spin box's spin
// button sits in a box with its arrows).
GtkWidget* Widget(const PanelControl* c)
{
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
        gdk_display_sync(gdk_display_get_default());
        PollInput();
    }
    return done();
}

void PumpIdle()
{
    PumpUntil([] { return !gtk_events_pending(); });
}

void PressKey(const PanelControl* focus, guint key)
{
    gtk_widget_grab_focus(Widget(focus));
    GdkWindow* window = gtk_widget_get_window(Widget(gTestPanel.form));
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
        gShowTestPanelHook(false);
        PumpIdle();
        PanelTest::TearDown();
    }
    void SwitchTab(int32_t tab)
    {
        // Ctrl+Page Down's path: the notebook's own keyboard signal.
        gboolean moved = FALSE;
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
    EXPECT_FALSE(gtk_widget_get_mapped(Widget(gLanguageForm.form)));
    gShowTestPanelHook(true);
    EXPECT_TRUE(PumpUntil(Mapped));
}

TEST_F(PanelScreenTest, TypingIntoSplitReachesTheCascadeCount)
{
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
    PressKey(gConfigPage.farSlider, GDK_KEY_Right);
    EXPECT_TRUE(PumpUntil([] { return gShadowCascadeConfig.farDistance == 351.0f; }));
    EXPECT_EQ(351, gConfigPage.farSlider->position);
    EXPECT_EQ("351", gConfigPage.farValue->text);
    EXPECT_STREQ("351", gtk_entry_get_text(GTK_ENTRY(Widget(gConfigPage.farValue))));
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
    ASSERT_TRUE(PumpUntil([] { return gPanelSeamMessages.size() >= 3; }));
    ExpectTabChangeAt(0);
    EXPECT_EQ(PANEL_MSG_CLOSE, gPanelSeamMessages[2].message);
    // The close box hides the window and never destroys it; F12 brings it
    // back on the same page.
    EXPECT_TRUE(PumpUntil([] { return !Mapped(); }));
    EXPECT_TRUE(GTK_IS_WINDOW(Widget(gTestPanel.form)));
    gShowTestPanelHook(true);
    EXPECT_TRUE(PumpUntil(Mapped));
    EXPECT_EQ(3, gtk_notebook_get_current_page(GTK_NOTEBOOK(Widget(gTestPanel.tabs))));
}

TEST_F(PanelScreenTest, EveryTabDrawsItsControls)
{
    const char* const kNames[5] = {"program", "event", "config", "heli", "body"};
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
                colours.insert((uint32_t)q[0] << 16 | (uint32_t)q[1] << 8 | q[2]);
            }
        EXPECT_GT(colours.size(), 20u) << name;
        g_object_unref(shot);
    }
}

}  // namespace
}  // namespace paneltest
