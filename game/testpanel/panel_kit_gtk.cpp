// The kit on screen through GTK 3. Each record's native is its outermost
// widget; the developer's actions come back through the kit's PanelUser
// calls, and the kit's own changes are mirrored with the signal handlers
// muted, so a change from the program is reported by the kit alone.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "panel_kit.h"

namespace {

// Counts nested Quiet scopes rather than holding a flag, so a Create or Update that runs inside
// another still leaves the handlers muted until the outermost scope ends. Each signal handler
// below checks it first, so a widget change made by the kit is not reported back as the
// developer's action.
int sSilent = 0;  // >0 while the kit itself changes widgets

// Scope guard: Create, Update and Destroy each hold one for their whole body, so every widget call
// they make, including nested helpers, happens while sSilent is above zero.
struct Quiet {
    Quiet() { ++sSilent; }
    ~Quiet() { --sSilent; }
};

// Null for a null record or for one whose widget was never made or has been destroyed; callers
// that go on to use GTK calls must check it.
GtkWidget* W(const PanelControl* c)
{
    return c ? (GtkWidget*)c->native : nullptr;
}

// The widget holding the text, check state or value.
GtkWidget* Inner(const PanelControl* c)
{
    // The "rfl-inner" mark is set only for the spin box (its entry), the list (its tree view) and
    // the status bar (its first pane's label); every other kind is its own inner widget.
    GtkWidget* w = W(c);
    if (!w)
        return nullptr;
    if (GtkWidget* inner = (GtkWidget*)g_object_get_data(G_OBJECT(w), "rfl-inner"))
        return inner;
    return w;
}

PanelControl* Record(gpointer data)
{
    return (PanelControl*)data;
}

// Turns the kit's '&' mnemonic marker into GTK's '_' and doubles a literal underscore so GTK shows
// it instead of taking it as a marker: "&File" becomes "_File", "a_b" becomes "a__b".
std::string Mnemonic(const std::string& caption)
{
    std::string out;
    for (char ch : caption) {
        if (ch == '&')
            out += '_';
        else if (ch == '_')
            out += "__";
        else
            out += ch;
    }
    return out;
}

// The container that a control's parent offers its children.
GtkWidget* ChildArea(const PanelControl* parent)
{
    // A form offers the GtkFixed inside its scroll area (its "rfl-area" mark); a page is itself a
    // GtkFixed, so it offers itself. Other parents return their own widget, which Place only uses
    // if it is a GtkFixed.
    GtkWidget* w = W(parent);
    if (!w)
        return nullptr;
    if (GtkWidget* area = (GtkWidget*)g_object_get_data(G_OBJECT(w), "rfl-area"))
        return area;
    return w;
}

// Needs a form whose window exists; the box holds the menu bar at the top, the scrolling control
// area and the status bar at the end.
GtkWidget* FormBox(const PanelControl* form)
{
    return (GtkWidget*)g_object_get_data(G_OBJECT(W(form)), "rfl-box");
}

// Idle callback scheduled by OnEntryChanged. The pending mark is cleared before the text is read,
// so a change made while the kit handles this one schedules a fresh dispatch instead of being
// dropped.
gboolean DispatchText(gpointer data)
{
    PanelControl* c = Record(data);
    g_object_set_data(G_OBJECT(Inner(c)), "rfl-pending", nullptr);
    // The whole current text is passed, not the piece inserted or deleted, so the two GTK changes
    // of a replaced selection arrive as one replacement with the final text.
    PanelUserReplaceText(c, gtk_entry_get_text(GTK_ENTRY(Inner(c))));
    return G_SOURCE_REMOVE;
}

// GTK reports a replaced selection as two changes, the emptied text first;
// one edit is one change, so the text is passed on once the edit is done,
// before the next event.
void OnEntryChanged(GtkEditable* editable, gpointer data)
{
    // A pending dispatch already reads the final text, so further changes before it runs need no
    // second one.
    if (sSilent || g_object_get_data(G_OBJECT(editable), "rfl-pending"))
        return;
    // High priority runs the dispatch ahead of the next input event. The source id is kept on the
    // entry so Destroy can remove a dispatch that has not run yet; ids are never zero, so the
    // stored pointer is never null.
    const guint source = g_idle_add_full(G_PRIORITY_HIGH, DispatchText, data, nullptr);
    g_object_set_data(G_OBJECT(editable), "rfl-pending", GUINT_TO_POINTER(source));
}

// A spin box takes only typed digits; longer inserts are pastes.
void OnSpinInsert(GtkEditable* editable, const gchar* text, gint length, gint*, gpointer)
{
    // OnSpinKey already swallows typed non-digits at the key press; this catches single characters
    // inserted by other routes.
    if (sSilent)
        return;
    if (length == 1 && (text[0] < '0' || text[0] > '9'))
        g_signal_stop_emission_by_name(editable, "insert-text");
}

// One step of the whole value, wrapping at the ends of -1000000..1000000;
// the new text is the developer's change.
void StepSpin(GtkEntry* entry, int step)
{
    // The text goes through atof and trunc, so "12.7" steps up to 13, and empty or non-numeric
    // text counts as 0, giving 1 or -1.
    long value = (long)std::trunc(std::atof(gtk_entry_get_text(entry))) + step;
    // Wraps to the opposite end: 1000000 plus one becomes -1000000, and -1000000 minus one becomes
    // 1000000.
    if (value > 1000000)
        value = -1000000;
    else if (value < -1000000)
        value = 1000000;
    char text[32];
    snprintf(text, sizeof text, "%ld", value);
    // Called outside any Quiet scope, so the entry's changed signal fires and OnEntryChanged
    // schedules the usual dispatch.
    gtk_entry_set_text(entry, text);
}

void OnSpinArrow(GtkButton* arrow, gpointer entry)
{
    // The step, +1 or -1, was stored on each arrow button by Create.
    StepSpin(GTK_ENTRY(entry), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(arrow), "rfl-step")));
}

// A refused character must not even replace the selection.
gboolean OnSpinKey(GtkWidget* entry, GdkEventKey* event, gpointer)
{
    // Up and Down step the value and return TRUE, so the entry never sees them as cursor movement.
    if (event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_Down) {
        StepSpin(GTK_ENTRY(entry), event->keyval == GDK_KEY_Up ? 1 : -1);
        return TRUE;
    }
    // Ctrl and Alt combinations pass through, which keeps the clipboard shortcuts working; a
    // pasted text then reaches OnSpinInsert as a longer insert and is let through.
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))
        return FALSE;
    const gunichar ch = gdk_keyval_to_unicode(event->keyval);
    // TRUE swallows the key before the entry can delete its selection. Control characters below
    // 0x20, DEL and keys with no character (value 0) pass through, so Backspace, Tab, Enter and
    // the arrow keys keep working.
    return ch >= 0x20 && ch != 0x7F && (ch < '0' || ch > '9');
}

void OnButtonClicked(GtkButton*, gpointer data)
{
    if (!sSilent)
        PanelUserClick(Record(data));
}

// Connected with g_signal_connect_after, so by the time this runs GTK has already set the button's
// new active state.
void OnToggleClicked(GtkButton* button, gpointer data)
{
    if (sSilent)
        return;
    // A check box reports both states; a radio button only its becoming active.
    const bool active = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
    // The radio button that the group clears reports itself too; only the
    // one that was clicked counts.
    if (Record(data)->kind == PANEL_RADIO && !active)
        return;
    PanelUserToggled(Record(data), active);
}

void OnComboChanged(GtkComboBox* combo, gpointer data)
{
    // GTK reports -1 when the combo box has no active item.
    if (!sSilent)
        PanelUserSelect(Record(data), gtk_combo_box_get_active(combo));
}

// Runs before GTK applies a developer's move and records which kind of move it was for
// OnSliderValueChanged. Drags and clicks on the trough arrive as other scroll types and fall to
// the default thumb-track code.
gboolean OnSliderChangeValue(GtkRange* range, GtkScrollType scroll, gdouble, gpointer)
{
    int32_t code = PANEL_SCROLL_THUMB_TRACK;
    switch (scroll) {
    case GTK_SCROLL_STEP_BACKWARD: case GTK_SCROLL_STEP_LEFT: case GTK_SCROLL_STEP_UP:
        code = PANEL_SCROLL_LINE_UP;
        break;
    case GTK_SCROLL_STEP_FORWARD: case GTK_SCROLL_STEP_RIGHT: case GTK_SCROLL_STEP_DOWN:
        code = PANEL_SCROLL_LINE_DOWN;
        break;
    case GTK_SCROLL_PAGE_BACKWARD: case GTK_SCROLL_PAGE_LEFT: case GTK_SCROLL_PAGE_UP:
        code = PANEL_SCROLL_PAGE_UP;
        break;
    case GTK_SCROLL_PAGE_FORWARD: case GTK_SCROLL_PAGE_RIGHT: case GTK_SCROLL_PAGE_DOWN:
        code = PANEL_SCROLL_PAGE_DOWN;
        break;
    case GTK_SCROLL_START:
        code = PANEL_SCROLL_TOP;
        break;
    case GTK_SCROLL_END:
        code = PANEL_SCROLL_BOTTOM;
        break;
    default:
        break;
    }
    // Stored as code + 1 because the line-up code is 0, which as a pointer would read the same as
    // no stored code.
    g_object_set_data(G_OBJECT(range), "rfl-scroll", GINT_TO_POINTER(code + 1));
    // FALSE lets GTK apply the new value, which then emits value-changed.
    return FALSE;
}

void OnSliderValueChanged(GtkRange* range, gpointer data)
{
    if (sSilent)
        return;
    PanelControl* c = Record(data);
    // Reads and clears the code left by OnSliderChangeValue; without one (-1 here) the change is
    // reported as a thumb track. For example a Down arrow key stores 2, read back as line down
    // (1), which gives a line-down slide followed by an end slide.
    const int32_t code = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(range), "rfl-scroll")) - 1;
    g_object_set_data(G_OBJECT(range), "rfl-scroll", nullptr);
    // The value is rounded, since the scale works in doubles even with a step of 1 and no digits.
    const int32_t position = (int32_t)std::lround(gtk_range_get_value(range));
    PanelUserSlide(c, position, code < 0 ? PANEL_SCROLL_THUMB_TRACK : code);
    // A keyboard step ends with the end-of-scroll code, as a release does.
    if (code >= 0 && code != PANEL_SCROLL_THUMB_TRACK)
        PanelUserSlide(c, position, PANEL_SCROLL_END);
}

// Connected before GTK's own switch, so the notebook's current page is still the old tab; -1 means
// there is no old tab, and then no changing notice is sent.
void OnTabSwitching(GtkNotebook* notebook, GtkWidget*, guint, gpointer data)
{
    if (!sSilent && gtk_notebook_get_current_page(notebook) >= 0)
        PanelUserTabChanging(Record(data));
}

// Connected after GTK's switch, so the new page is current when the kit reports the change.
void OnTabSwitched(GtkNotebook*, GtkWidget*, guint page, gpointer data)
{
    if (!sSilent)
        PanelUserTabChanged(Record(data), (int32_t)page);
}

// Works with the tree view's default single selection; in a flat store the path's first index is
// the row number.
int32_t SelectedRow(GtkTreeSelection* selection)
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    if (!gtk_tree_selection_get_selected(selection, &model, &it))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &it);
    const int32_t row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

// Nothing selected arrives as -1, which the kit treats as a click on the empty area.
void OnListSelection(GtkTreeSelection* selection, gpointer data)
{
    if (!sSilent)
        PanelUserSelectRow(Record(data), SelectedRow(selection));
}

gboolean OnListButton(GtkWidget*, GdkEventButton* event, gpointer data)
{
    // Only a single press of button 3; the extra events of a double click have other types and are
    // ignored.
    if (!sSilent && event->type == GDK_BUTTON_PRESS && event->button == 3)
        PanelUserRightClick(Record(data));
    // FALSE lets the tree view go on with its own handling of the press.
    return FALSE;
}

gboolean OnFormDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    // The window is never destroyed: its procedure decides what a close does.
    PanelUserClose(Record(data));
    // TRUE stops GTK's default handler, which would destroy the window.
    return TRUE;
}

void OnMenuActivate(GtkMenuItem* item, gpointer data)
{
    if (sSilent)
        return;
    // The menu bar record is stored on each item by RebuildMenus, and the entry's command id
    // travels as the signal's user data.
    PanelControl* bar = (PanelControl*)g_object_get_data(G_OBJECT(item), "rfl-bar");
    PanelUserMenu(bar, GPOINTER_TO_INT(data));
}

// Sets native before anything else, so later helpers can find the widget through W.
void Place(PanelControl* c, GtkWidget* w)
{
    c->native = w;
    // Takes ownership of the floating reference, so the widget survives being taken out of a
    // container (a page removed from its notebook) and Destroy's unref balances it.
    g_object_ref_sink(w);
    gtk_widget_set_size_request(w, c->width, c->height);
    GtkWidget* area = ChildArea(c->parent);
    // Only a GtkFixed parent area takes the child at its x and y; otherwise the widget stays
    // unparented, held by its own reference.
    if (area && GTK_IS_FIXED(area))
        gtk_fixed_put(GTK_FIXED(area), w, c->x, c->y);
    gtk_widget_show(w);
}

// The height the form's control area may take on the screen: the work area
// less the title, the menu bar and the status bar.
int32_t FormAreaHeightLimit()
{
    // Uses the primary monitor, or the first one when none is marked primary; with no display or
    // monitor the height is not limited.
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return INT32_MAX;
    GdkRectangle work = {};
    gdk_monitor_get_workarea(monitor, &work);
    // 110 pixels are kept for the title, menu and status bars, and the result is at least 200: a
    // work area 1040 pixels high gives 930, one 250 high gives 200.
    return std::max(200, work.height - 110);
}

GtkWidget* MakeForm(PanelControl* c)
{
    // Left hidden here; forms are created hidden and show up through a visibility update.
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), c->text.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    // The class scopes kPanelStyle's rules to the kit's own windows.
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "rfl-panel");
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* area = gtk_fixed_new();
    int32_t w, h;
    // The control area is the form's size less frame and title bar, the same client size the kit
    // reports to the handlers.
    PanelClientSize(c, &w, &h);
    gtk_widget_set_size_request(area, w, h);
    // The controls scroll when the screen is lower than the form, so that the
    // menu and the status bar, where the file commands report, stay on screen.
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    // Never a horizontal scroll bar: the minimum content width below keeps the full client width.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(scroll), w);
    // For example a 900-pixel client height on a 1040-pixel work area (limit 930) shows in full,
    // while on an 800-pixel work area (limit 690) the view is 690 high and the rest scrolls.
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scroll), std::min(h, FormAreaHeightLimit()));
    gtk_container_add(GTK_CONTAINER(scroll), area);
    gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show(box);
    gtk_widget_show(scroll);
    gtk_widget_show(area);
    // MakeMenuBar and MakeStatusBar find the box through this mark, and ChildArea finds the
    // control area through the next one.
    g_object_set_data(G_OBJECT(window), "rfl-box", box);
    g_object_set_data(G_OBJECT(window), "rfl-area", area);
    // The form's radio buttons are one group with a hidden member that is
    // active while none of the others is checked.
    GtkWidget* none = gtk_radio_button_new(nullptr);
    // The hidden member has no container to own it, so the window keeps the reference and drops it
    // when the window is destroyed.
    g_object_ref_sink(none);
    g_object_set_data_full(G_OBJECT(window), "rfl-no-radio", none, g_object_unref);
    // The window itself is not ref-sunk: GTK keeps toplevels, which is why Destroy uses
    // gtk_widget_destroy for forms.
    g_signal_connect(window, "delete-event", G_CALLBACK(OnFormDelete), c);
    c->native = window;
    return window;
}

void MakeStatusBar(PanelControl* c)
{
    // Two equal panes; the kit writes only the first, through its "rfl-inner" label.
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_set_homogeneous(GTK_BOX(bar), TRUE);
    for (int i = 0; i < 2; ++i) {
        GtkWidget* frame = gtk_frame_new(nullptr);
        gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
        GtkWidget* label = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        // Ellipsizing at the start keeps the end of a long text, such as a file path, in view.
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_START);
        gtk_container_add(GTK_CONTAINER(frame), label);
        gtk_box_pack_start(GTK_BOX(bar), frame, TRUE, TRUE, 0);
        // The first pane shows the bar's text.
        if (i == 0)
            g_object_set_data(G_OBJECT(bar), "rfl-inner", label);
    }
    gtk_widget_set_size_request(bar, -1, 20);
    gtk_widget_show_all(bar);
    g_object_ref_sink(bar);
    c->native = bar;
    if (PanelControl* form = PanelOwnerForm(c))
        gtk_box_pack_end(GTK_BOX(FormBox(form)), bar, FALSE, FALSE, 0);
}

void MakeMenuBar(PanelControl* c)
{
    GtkWidget* bar = gtk_menu_bar_new();
    g_object_ref_sink(bar);
    gtk_widget_show(bar);
    c->native = bar;
    if (PanelControl* form = PanelOwnerForm(c)) {
        gtk_box_pack_start(GTK_BOX(FormBox(form)), bar, FALSE, FALSE, 0);
        // The control area was packed first, so the reorder is needed to put the bar above it.
        gtk_box_reorder_child(GTK_BOX(FormBox(form)), bar, 0);
    }
}

void MakeList(PanelControl* c)
{
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    GtkWidget* view = gtk_tree_view_new();
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), GTK_TREE_VIEW_GRID_LINES_BOTH);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_widget_show(view);
    g_object_set_data(G_OBJECT(scroll), "rfl-inner", view);
    g_signal_connect(view, "button-press-event", G_CALLBACK(OnListButton), c);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), "changed", G_CALLBACK(OnListSelection), c);
    // The scrolled window is the outer widget that Place sizes and positions; the tree view inside
    // is what Inner returns.
    Place(c, scroll);
}

// Rebuilds the whole view from the record: all columns come off and a new store takes the rows.
// Runs inside Update's Quiet scope, so any selection change the rebuild causes is not reported.
void RebuildList(PanelControl* c)
{
    GtkTreeView* view = GTK_TREE_VIEW(Inner(c));
    while (GtkTreeViewColumn* column = gtk_tree_view_get_column(view, 0))
        gtk_tree_view_remove_column(view, column);
    const int n = (int)c->columns.size();
    if (n == 0) {
        // With no columns there is no store at all, so rows are not shown until a column exists.
        gtk_tree_view_set_model(view, nullptr);
        return;
    }
    std::vector<GType> types((size_t)n, G_TYPE_STRING);
    GtkListStore* store = gtk_list_store_newv(n, types.data());
    for (const std::vector<std::string>& row : c->rows) {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        // Cells past the column count are dropped, and cells a short row lacks stay unset and show
        // empty.
        for (int i = 0; i < n && i < (int)row.size(); ++i)
            gtk_list_store_set(store, &it, i, row[(size_t)i].c_str(), -1);
    }
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
    // The view holds its own reference to the store, so this one can go.
    g_object_unref(store);
    for (int i = 0; i < n; ++i) {
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
            c->columns[(size_t)i].caption.c_str(), gtk_cell_renderer_text_new(), "text", i, nullptr);
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(column, c->columns[(size_t)i].width);
        gtk_tree_view_column_set_resizable(column, TRUE);
        gtk_tree_view_append_column(view, column);
    }
}

void SetListCell(PanelControl* c)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(Inner(c)));
    GtkTreeIter it;
    // A row outside the store leaves the view alone.
    if (!model || !gtk_tree_model_iter_nth_child(model, &it, nullptr, c->changedRow))
        return;
    const std::vector<std::string>& row = c->rows[(size_t)c->changedRow];
    gtk_list_store_set(GTK_LIST_STORE(model), &it, c->changedColumn, row[(size_t)c->changedColumn].c_str(), -1);
}

void SelectListRow(PanelControl* c)
{
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(Inner(c)));
    if (c->selected < 0) {
        // -1 is the kit's no-row value.
        gtk_tree_selection_unselect_all(selection);
        return;
    }
    GtkTreePath* path = gtk_tree_path_new_from_indices(c->selected, -1);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_path_free(path);
}

// Incremental: only menus and entries with no widget yet are built, so calling it after each
// addition appends just the new ones and never duplicates earlier items.
void RebuildMenus(PanelControl* c)
{
    GtkWidget* bar = W(c);
    for (PanelMenu& menu : c->menus) {
        if (!menu.native) {
            GtkWidget* item = gtk_menu_item_new_with_mnemonic(Mnemonic(menu.caption).c_str());
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), gtk_menu_new());
            gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
            gtk_widget_show(item);
            menu.native = item;
        }
        GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM((GtkWidget*)menu.native));
        for (PanelMenuEntry& entry : menu.entries) {
            if (entry.native)
                continue;
            // An id of 0 marks a separator, which gets no activate handler.
            GtkWidget* item = entry.id ? gtk_menu_item_new_with_mnemonic(Mnemonic(entry.caption).c_str())
                                       : gtk_separator_menu_item_new();
            if (entry.id) {
                g_object_set_data(G_OBJECT(item), "rfl-bar", c);
                g_signal_connect(item, "activate", G_CALLBACK(OnMenuActivate), GINT_TO_POINTER(entry.id));
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(sub), item);
            gtk_widget_show(item);
            entry.native = item;
        }
    }
}

// Tabs show a placeholder until their page is attached.
void SyncTabs(PanelControl* c)
{
    // Two passes: placeholders make the notebook's page count match the tab captions, then each
    // attached page replaces its placeholder at the same index.
    GtkNotebook* notebook = GTK_NOTEBOOK(W(c));
    const int count = (int)c->items.size();
    while (gtk_notebook_get_n_pages(notebook) < count) {
        const int i = gtk_notebook_get_n_pages(notebook);
        GtkWidget* holder = gtk_fixed_new();
        gtk_widget_show(holder);
        gtk_notebook_append_page(notebook, holder, gtk_label_new(c->items[(size_t)i].c_str()));
    }
    for (int i = 0; i < count; ++i) {
        PanelControl* page = c->tabPages[(size_t)i];
        // A tab whose page is already in place is skipped, so repeated calls change nothing.
        if (!page || gtk_notebook_get_nth_page(notebook, i) == W(page))
            continue;
        // Removing the placeholder drops the notebook's only reference to it; the page keeps the
        // reference taken when it was created. The current page may move meanwhile, which the
        // selection below puts back.
        gtk_notebook_remove_page(notebook, i);
        gtk_notebook_insert_page(notebook, W(page), gtk_label_new(c->items[(size_t)i].c_str()), i);
        gtk_widget_show(W(page));
    }
    // Reapplies the kit's selected tab, which also shows the page attached to it.
    if (c->selected >= 0 && gtk_notebook_get_current_page(notebook) != c->selected)
        gtk_notebook_set_current_page(notebook, c->selected);
}

void SetNoRadio(PanelControl* c)
{
    PanelControl* form = PanelOwnerForm(c);
    if (!form)
        return;
    // Activating the hidden member makes GTK clear every other radio button of the form's group.
    if (auto* none = (GtkWidget*)g_object_get_data(G_OBJECT(W(form)), "rfl-no-radio"))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none), TRUE);
}

// Builds the widget for a new record; the whole function runs muted, so setting initial text,
// values and groups raises nothing.
void Create(PanelControl* c)
{
    Quiet quiet;
    switch (c->kind) {
    case PANEL_FORM:
        MakeForm(c);
        return;
    case PANEL_PAGE: {
        // A page waits unparented until it is attached to its tab.
        GtkWidget* page = gtk_fixed_new();
        g_object_ref_sink(page);
        gtk_widget_show(page);
        c->native = page;
        return;
    }
    case PANEL_TABS: {
        GtkWidget* notebook = gtk_notebook_new();
        // Two handlers on one signal: the first runs before the switch and the second after it,
        // giving the kit its changing and changed halves.
        g_signal_connect(notebook, "switch-page", G_CALLBACK(OnTabSwitching), c);
        g_signal_connect_after(notebook, "switch-page", G_CALLBACK(OnTabSwitched), c);
        Place(c, notebook);
        return;
    }
    case PANEL_STATUS_BAR:
        MakeStatusBar(c);
        return;
    case PANEL_MENU_BAR:
        MakeMenuBar(c);
        return;
    case PANEL_LABEL: {
        GtkWidget* label = gtk_label_new(c->text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        // Wrapping and top-left alignment keep long text inside the label's given box.
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        Place(c, label);
        return;
    }
    case PANEL_EDIT:
    case PANEL_READONLY_EDIT: {
        GtkWidget* entry = gtk_entry_new();
        // A one-character width keeps GTK's default width from exceeding the size Place requests.
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        gtk_entry_set_text(GTK_ENTRY(entry), c->text.c_str());
        if (c->kind == PANEL_READONLY_EDIT)
            gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
        g_signal_connect(entry, "changed", G_CALLBACK(OnEntryChanged), c);
        Place(c, entry);
        return;
    }
    case PANEL_SPIN: {
        // A digits-only entry with a narrow pair of arrows on its right
        // edge; the arrows and the Up and Down keys step the whole value.
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        gtk_entry_set_text(GTK_ENTRY(entry), c->text.c_str());
        g_signal_connect(entry, "insert-text", G_CALLBACK(OnSpinInsert), c);
        g_signal_connect(entry, "key-press-event", G_CALLBACK(OnSpinKey), c);
        g_signal_connect(entry, "changed", G_CALLBACK(OnEntryChanged), c);
        GtkWidget* arrows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_set_homogeneous(GTK_BOX(arrows), TRUE);
        const struct {
            const char* text;
            int step;
        } kArrows[2] = {{"\xE2\x96\xB4", 1}, {"\xE2\x96\xBE", -1}};
        for (const auto& a : kArrows) {
            GtkWidget* arrow = gtk_button_new_with_label(a.text);
            gtk_style_context_add_class(gtk_widget_get_style_context(arrow), "rfl-arrow");
            gtk_widget_set_can_focus(arrow, FALSE);
            g_object_set_data(G_OBJECT(arrow), "rfl-step", GINT_TO_POINTER(a.step));
            g_signal_connect(arrow, "clicked", G_CALLBACK(OnSpinArrow), entry);
            gtk_box_pack_start(GTK_BOX(arrows), arrow, TRUE, TRUE, 0);
        }
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_box_pack_start(GTK_BOX(box), entry, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), arrows, FALSE, FALSE, 0);
        gtk_widget_show_all(box);
        // The box is the outer widget; the entry is the one that holds the text.
        g_object_set_data(G_OBJECT(box), "rfl-inner", entry);
        Place(c, box);
        return;
    }
    case PANEL_CHECK: {
        GtkWidget* check = gtk_check_button_new_with_label(c->text.c_str());
        g_signal_connect_after(check, "clicked", G_CALLBACK(OnToggleClicked), c);
        Place(c, check);
        return;
    }
    case PANEL_RADIO: {
        PanelControl* form = PanelOwnerForm(c);
        GtkWidget* none = form ? (GtkWidget*)g_object_get_data(G_OBJECT(W(form)), "rfl-no-radio") : nullptr;
        // Joining through the hidden member puts every radio button of a form in one group; a
        // radio button with no form gets a group of its own.
        GtkWidget* radio = gtk_radio_button_new_with_label_from_widget(
            none ? GTK_RADIO_BUTTON(none) : nullptr, c->text.c_str());
        g_signal_connect_after(radio, "clicked", G_CALLBACK(OnToggleClicked), c);
        Place(c, radio);
        return;
    }
    case PANEL_COMBO: {
        GtkWidget* combo = gtk_combo_box_text_new();
        g_signal_connect(combo, "changed", G_CALLBACK(OnComboChanged), c);
        // The height given is the dropped-down list's; the box is one line.
        Place(c, combo);
        // Replaces the height Place requested with the natural one, keeping the width.
        gtk_widget_set_size_request(combo, c->width, -1);
        return;
    }
    case PANEL_LIST:
        MakeList(c);
        return;
    case PANEL_BUTTON: {
        GtkWidget* button = gtk_button_new_with_label(c->text.c_str());
        g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), c);
        Place(c, button);
        return;
    }
    case PANEL_SLIDER: {
        // The record's range and position at creation time; later changes come through the range
        // and position updates.
        GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, c->rangeMin, c->rangeMax, 1);
        gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
        gtk_scale_set_digits(GTK_SCALE(scale), 0);
        gtk_range_set_value(GTK_RANGE(scale), c->position);
        g_signal_connect(scale, "change-value", G_CALLBACK(OnSliderChangeValue), c);
        g_signal_connect(scale, "value-changed", G_CALLBACK(OnSliderValueChanged), c);
        Place(c, scale);
        return;
    }
    case PANEL_SEPARATOR:
        Place(c, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
        return;
    }
}

// Marks are cleared first so a second call does not duplicate them; eleven marks sit at tenths of
// the range, so 0 to 50 gets one every 5.
void SyncTicks(PanelControl* c)
{
    GtkScale* scale = GTK_SCALE(W(c));
    gtk_scale_clear_marks(scale);
    if (!c->ticks)
        return;
    for (int32_t i = 0; i <= 10; ++i)
        gtk_scale_add_mark(scale, c->rangeMin + (c->rangeMax - c->rangeMin) * i / 10.0, GTK_POS_BOTTOM, nullptr);
}

// Mirrors one aspect of a record on its widget under a Quiet scope, so the kit reports the change
// itself rather than through the signal handlers. Records with no widget are skipped.
void Update(PanelControl* c, PanelAspect aspect)
{
    GtkWidget* w = W(c);
    if (!w)
        return;
    Quiet quiet;
    GtkWidget* inner = Inner(c);
    switch (aspect) {
    case PANEL_ASPECT_TEXT:
        // Entries cover edits and the spin box's inner entry, labels cover labels and the status
        // bar's first pane, and buttons include check boxes and radio buttons.
        if (c->kind == PANEL_FORM)
            gtk_window_set_title(GTK_WINDOW(w), c->text.c_str());
        else if (GTK_IS_ENTRY(inner))
            gtk_entry_set_text(GTK_ENTRY(inner), c->text.c_str());
        else if (GTK_IS_LABEL(inner))
            gtk_label_set_text(GTK_LABEL(inner), c->text.c_str());
        else if (GTK_IS_BUTTON(inner))
            gtk_button_set_label(GTK_BUTTON(inner), c->text.c_str());
        return;
    case PANEL_ASPECT_VISIBLE:
        // Notebook pages are shown by their notebook, never hidden (that
        // would drop their tab).
        if (c->kind == PANEL_PAGE)
            return;
        gtk_widget_set_visible(w, c->visible);
        return;
    case PANEL_ASPECT_ENABLED:
        gtk_widget_set_sensitive(w, c->enabled);
        return;
    case PANEL_ASPECT_CHECKED:
        // A radio button is cleared through the group's hidden member, and only when it is active,
        // so clearing an unchecked one leaves its checked neighbour as it is.
        if (c->kind == PANEL_RADIO && !c->checked) {
            if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)))
                SetNoRadio(c);
        } else if (GTK_IS_TOGGLE_BUTTON(w)) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c->checked);
        }
        return;
    case PANEL_ASPECT_ITEMS:
        if (c->kind == PANEL_TABS) {
            SyncTabs(c);
        } else if (c->kind == PANEL_COMBO) {
            // The combo box is refilled from scratch, then the record's selection is applied
            // again.
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
            for (const std::string& item : c->items)
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), item.c_str());
            gtk_combo_box_set_active(GTK_COMBO_BOX(w), c->selected);
        }
        return;
    case PANEL_ASPECT_SELECTED:
        if (c->kind == PANEL_TABS) {
            if (gtk_notebook_get_current_page(GTK_NOTEBOOK(w)) != c->selected)
                gtk_notebook_set_current_page(GTK_NOTEBOOK(w), c->selected);
        } else if (c->kind == PANEL_COMBO) {
            gtk_combo_box_set_active(GTK_COMBO_BOX(w), c->selected);
        } else if (c->kind == PANEL_LIST) {
            SelectListRow(c);
        }
        return;
    case PANEL_ASPECT_RANGE:
        // The value is set after the range so it lands inside the new bounds, and the ticks are
        // redone because their spacing depends on the range.
        gtk_range_set_range(GTK_RANGE(w), c->rangeMin, c->rangeMax);
        gtk_range_set_value(GTK_RANGE(w), c->position);
        SyncTicks(c);
        return;
    case PANEL_ASPECT_POSITION:
        gtk_range_set_value(GTK_RANGE(w), c->position);
        return;
    case PANEL_ASPECT_TICKS:
        SyncTicks(c);
        return;
    case PANEL_ASPECT_COLUMNS:
    case PANEL_ASPECT_ROWS:
        RebuildList(c);
        return;
    case PANEL_ASPECT_CELL:
        SetListCell(c);
        return;
    case PANEL_ASPECT_ICON: {
        // A missing picture leaves the default icon.
        GError* error = nullptr;
        // The error must be cleared to free it.
        if (!gtk_window_set_icon_from_file(GTK_WINDOW(w), c->iconPath.c_str(), &error))
            g_clear_error(&error);
        return;
    }
    case PANEL_ASPECT_MENUS:
        RebuildMenus(c);
        return;
    case PANEL_ASPECT_PAGES:
        SyncTabs(c);
        return;
    case PANEL_ASPECT_FOCUS:
        // Raises the window and gives it the focus.
        gtk_window_present(GTK_WINDOW(w));
        return;
    }
}

// Drops the widget and nulls native so later updates on the record do nothing.
void Destroy(PanelControl* c)
{
    GtkWidget* w = W(c);
    if (!w)
        return;
    Quiet quiet;
    // Removes a text dispatch still waiting, so it cannot run for a record whose widget is gone.
    if (GtkWidget* inner = Inner(c))
        if (const guint source = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(inner), "rfl-pending")))
            g_source_remove(source);
    // A window belongs to GTK's list of toplevels; every other widget holds
    // the reference taken when it was made.
    if (c->kind == PANEL_FORM)
        gtk_widget_destroy(w);
    else
        g_object_unref(w);
    c->native = nullptr;
}

void Pump()
{
    // Bounded, so a stream of redraws cannot hold the frame.
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i)
        gtk_main_iteration_do(FALSE);
}

// Null when the owner has no window widget; the dialog then has no parent window.
GtkWindow* OwnerWindow(PanelControl* owner)
{
    GtkWidget* w = W(owner);
    return w && GTK_IS_WINDOW(w) ? GTK_WINDOW(w) : nullptr;
}

// Open: an existing file; save: an existing folder, with a confirmation
// before an existing file is replaced. The proposed path preselects the file
// (open) or fills in the name inside its folder (save).
bool FileDialog(PanelControl* owner, bool save, std::string* path)
{
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        save ? "Save" : "Open", OwnerWindow(owner), save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
        "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Local files only, so the chosen entry always has a file name for
    // gtk_file_chooser_get_filename.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // The proposed path is split: "maps/one.map" gives the folder "maps" and the name "one.map".
    gchar* folder = g_path_get_dirname(path->c_str());
    gchar* name = g_path_get_basename(path->c_str());
    gtk_file_chooser_set_current_folder(chooser, folder);
    if (save)
        gtk_file_chooser_set_current_name(chooser, name);
    else if (g_file_test(path->c_str(), G_FILE_TEST_IS_REGULAR))
        gtk_file_chooser_set_filename(chooser, path->c_str());
    g_free(folder);
    g_free(name);
    bool chosen = false;
    // gtk_dialog_run blocks in a nested main loop until the dialog is answered.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
            *path = file;
            g_free(file);
            chosen = true;
        }
    }
    gtk_widget_destroy(dialog);
    // Lets the closed dialog leave the screen and the owner redraw before the caller continues.
    Pump();
    return chosen;
}

void MessageBox(PanelControl* owner, const char* caption, const char* text)
{
    // Passing the text through "%s" keeps any percent signs in it from being read as format
    // directives.
    GtkWidget* box = gtk_message_dialog_new(OwnerWindow(owner), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                            "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), caption);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    Pump();
}

// Compact sizing for controls placed at fixed pixel sizes: no minimum heights or vertical padding
// on entries and buttons, tiny spin arrows, and an 8-point font throughout. It applies only inside
// windows with the rfl-panel class.
const char kPanelStyle[] =
    ".rfl-panel entry, .rfl-panel button, .rfl-panel combobox button {"
    " min-height: 0; padding-top: 0; padding-bottom: 0; }"
    ".rfl-panel button.rfl-arrow { min-width: 0; min-height: 0; padding: 0 2px; margin: 0;"
    " border-radius: 0; font-size: 4pt; }"
    ".rfl-panel button.rfl-arrow label { min-height: 0; }"
    ".rfl-panel entry { padding-left: 2px; padding-right: 2px; min-width: 0; }"
    ".rfl-panel check, .rfl-panel radio { min-width: 12px; min-height: 12px; }"
    ".rfl-panel * { font-size: 8pt; }";

}  // namespace

bool StartGtkPanelBackend(PanelBackend* out)
{
    // The game reads and writes numbers with the C locale.
    gtk_disable_setlocale();
    // False when GTK cannot open a display, in which case the kit stays with the records alone.
    if (!gtk_init_check(nullptr, nullptr))
        return false;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kPanelStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference to the provider.
    g_object_unref(css);
    // The table's entries are the static functions above; the kit calls them for every record it
    // creates, changes and destroys.
    out->create = Create;
    out->update = Update;
    out->destroy = Destroy;
    out->pump = Pump;
    out->fileDialog = FileDialog;
    out->messageBox = MessageBox;
    return true;
}
