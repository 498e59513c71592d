/*
 * Keeps a toolkit-independent model of each panel control and turns both program calls and
 * simulated user actions into messages for the owning form's or page's procedure.
 * CreatePanelControl allocates controls, gives most kinds an id from the shared counter and stores
 * them in sControls, which owns them until DestroyPanelControls deletes them. Setters change the
 * model field and mirror it through the optional backend hooks. The PanelUser functions add the
 * checks a user would meet (enabled state, ranges, digits only) and dispatch COMMAND, NOTIFY or
 * HSCROLL messages through SendPanelMessage. Controls created before StartPanelKit get no backend
 * create call.
 */
#include "panel_kit.h"

#include <algorithm>
#include <thread>

// Ids are pre-incremented, so the first control or menu entry gets 151. DestroyPanelControls
// resets the counter.
int32_t gPanelCommandId = 150;
PanelDialogs gPanelDialogs = {nullptr, nullptr};
// The observer sees each dispatched message before the procedure does, and its return value is
// ignored.
PanelProc gPanelMessageObserver = nullptr;

namespace {

// Owns every control in creation order.
std::vector<PanelControl*> sControls;
PanelBackend sBackend = {};
bool sStarted = false;
bool sOnScreen = false;
// The thread that first called StartPanelKit; only that thread pumps the backend.
std::thread::id sKitThread;
// Focus requests counted per form, searched linearly.
std::vector<std::pair<const PanelControl*, int32_t>> sFocusCounts;

void Mirror(PanelControl* c, PanelAspect aspect)
{
    if (sBackend.update)
        sBackend.update(c, aspect);
}

// Forms, pages, separators and menu bars get id 0 and so never match a command id.
bool TakesId(PanelKind kind)
{
    return kind != PANEL_FORM && kind != PANEL_PAGE && kind != PANEL_SEPARATOR && kind != PANEL_MENU_BAR;
}

bool IsTextBox(PanelKind kind)
{
    return kind == PANEL_EDIT || kind == PANEL_READONLY_EDIT || kind == PANEL_SPIN;
}

void SendCommand(PanelControl* c, int32_t code)
{
    // The id fills the low 16 bits and the code the high 16. For example, id 160 with code 3 packs
    // to 0x300A0.
    const uintptr_t first = (uint32_t)(c->id & 0xFFFF) | ((uint32_t)(code & 0xFFFF) << 16);
    SendPanelMessage(PanelOwnerForm(c), PANEL_MSG_COMMAND, first, (intptr_t)c);
}

void SendScroll(PanelControl* slider, int32_t code)
{
    // Every slider reports HSCROLL with the bare scroll code in first and the slider in second,
    // whatever its orientation.
    SendPanelMessage(PanelOwnerForm(slider), PANEL_MSG_HSCROLL, (uintptr_t)(uint32_t)code, (intptr_t)slider);
}

void SendNotify(PanelControl* c, int32_t code)
{
    // The notice lives on the stack, so a handler may use the pointer only during the call. Row is
    // -1 and both states are 0.
    PanelNotify n = {c, c->id, code, -1, 0, 0};
    SendPanelMessage(PanelOwnerForm(c), PANEL_MSG_NOTIFY, (uintptr_t)c->id, (intptr_t)&n);
}

// The text-box change path shared by the program and the developer.
void ChangeText(PanelControl* c, const std::string& text)
{
    // Program and user changes alike send CHANGED for text boxes, so SetPanelText re-enters the
    // owner's handler; the Config and Event pages depend on this.
    c->text = text;
    Mirror(c, PANEL_ASPECT_TEXT);
    if (IsTextBox(c->kind))
        SendCommand(c, PANEL_CODE_CHANGED);
}

void SendItemChanged(PanelControl* list, int32_t row, bool selected)
{
    const uint32_t state = selected ? PANEL_ROW_SELECTED : 0;
    // The two state values differ only in the selected bit, so a handler comparing them sees a
    // change in both directions.
    PanelNotify n = {list, list->id, PANEL_CODE_ITEM_CHANGED, row, state, state ^ PANEL_ROW_SELECTED};
    SendPanelMessage(PanelOwnerForm(list), PANEL_MSG_NOTIFY, (uintptr_t)list->id, (intptr_t)&n);
}

int32_t ClampToRange(const PanelControl* slider, int32_t position)
{
    // Forces the position into rangeMin..rangeMax; for example, 150 on a 1-100 slider becomes 100.
    return std::max(slider->rangeMin, std::min(slider->rangeMax, position));
}

}  // namespace

bool StartPanelKit(bool allowScreen)
{
    // A repeat call returns the first result and ignores allowScreen.
    if (sStarted)
        return sOnScreen;
    sStarted = true;
    sKitThread = std::this_thread::get_id();
    sOnScreen = allowScreen && StartGtkPanelBackend(&sBackend);
    // When the screen backend did not start, the hooks are emptied so none of them is called
    // later.
    if (!sOnScreen)
        sBackend = PanelBackend{};
    // Dialog hooks the program set beforehand are kept; otherwise the backend's are taken, which
    // are null without a screen.
    if (!gPanelDialogs.fileDialog)
        gPanelDialogs.fileDialog = sBackend.fileDialog;
    if (!gPanelDialogs.messageBox)
        gPanelDialogs.messageBox = sBackend.messageBox;
    return sOnScreen;
}

bool IsPanelKitOnScreen()
{
    return sOnScreen;
}

void PumpPanelKit()
{
    // The screen belongs to the thread that opened it; the loading thread
    // never touches it.
    if (sBackend.pump && std::this_thread::get_id() == sKitThread)
        sBackend.pump();
}

PanelControl* CreatePanelControl(PanelKind kind, const char* text, int32_t x, int32_t y, int32_t width,
                                 int32_t height, PanelControl* parent)
{
    PanelControl* c = new PanelControl();
    c->kind = kind;
    c->text = text ? text : "";
    c->x = x;
    c->y = y;
    c->width = width;
    c->height = height;
    c->parent = parent;
    c->enabled = true;
    // Forms start hidden; every other kind starts visible.
    c->visible = kind != PANEL_FORM;
    c->checked = false;
    c->id = TakesId(kind) ? ++gPanelCommandId : 0;
    c->selected = -1;
    c->changedRow = c->changedColumn = -1;
    // Default slider range is 1-100 with the position at 1.
    c->rangeMin = 1;
    c->rangeMax = 100;
    c->position = 1;
    c->ticks = kind == PANEL_SLIDER;
    c->proc = nullptr;
    c->native = nullptr;
    sControls.push_back(c);
    if (sBackend.create)
        sBackend.create(c);
    return c;
}

const std::vector<PanelControl*>& PanelControls()
{
    return sControls;
}

void DestroyPanelControls()
{
    // A child takes its parent's pointer at creation, so parents precede children in the list;
    // walking backwards destroys children first.
    for (auto it = sControls.rbegin(); it != sControls.rend(); ++it) {
        if (sBackend.destroy)
            sBackend.destroy(*it);
        delete *it;
    }
    sControls.clear();
    sFocusCounts.clear();
    gPanelCommandId = 150;
}

void SetPanelText(PanelControl* c, const std::string& text)
{
    ChangeText(c, text);
}

// Unlike SetPanelText, this setter and the others below only mirror and send no message to the
// form.
void SetPanelVisible(PanelControl* c, bool visible)
{
    c->visible = visible;
    Mirror(c, PANEL_ASPECT_VISIBLE);
}

void SetPanelEnabled(PanelControl* c, bool enabled)
{
    c->enabled = enabled;
    Mirror(c, PANEL_ASPECT_ENABLED);
}

void SetPanelChecked(PanelControl* c, bool checked)
{
    c->checked = checked;
    Mirror(c, PANEL_ASPECT_CHECKED);
}

void AddPanelItem(PanelControl* combo, const std::string& item)
{
    combo->items.push_back(item);
    Mirror(combo, PANEL_ASPECT_ITEMS);
}

void SetPanelSelection(PanelControl* combo, int32_t index)
{
    // An index outside the items clears the selection to -1.
    combo->selected = index >= 0 && index < (int32_t)combo->items.size() ? index : -1;
    Mirror(combo, PANEL_ASPECT_SELECTED);
}

void SetPanelRange(PanelControl* slider, int32_t minimum, int32_t maximum)
{
    slider->rangeMin = minimum;
    // A maximum below the minimum collapses the range: SetPanelRange(s, 10, 5) gives 10..10 and
    // moves the position to 10.
    slider->rangeMax = std::max(minimum, maximum);
    slider->position = ClampToRange(slider, slider->position);
    Mirror(slider, PANEL_ASPECT_RANGE);
}

void SetPanelPosition(PanelControl* slider, int32_t position)
{
    slider->position = ClampToRange(slider, position);
    Mirror(slider, PANEL_ASPECT_POSITION);
    // A program move still sends a thumb-track scroll, so handlers such as the Config page's
    // sliders update their labels.
    SendScroll(slider, PANEL_SCROLL_THUMB_TRACK);
}

void ClearPanelTicks(PanelControl* slider)
{
    slider->ticks = false;
    Mirror(slider, PANEL_ASPECT_TICKS);
}

void AddPanelColumn(PanelControl* list, const std::string& caption, int32_t width)
{
    list->columns.push_back({caption, width});
    Mirror(list, PANEL_ASPECT_COLUMNS);
}

void SetPanelRows(PanelControl* list, const std::vector<std::vector<std::string>>& rows)
{
    list->rows = rows;
    // Replacing the rows drops the selection without sending an item-changed notice.
    list->selected = -1;
    Mirror(list, PANEL_ASPECT_ROWS);
}

void SetPanelCell(PanelControl* list, int32_t row, int32_t column, const std::string& text)
{
    // Only existing rows and declared columns can be written; a row shorter than the column is
    // padded with empty cells.
    if (row < 0 || row >= (int32_t)list->rows.size() || column < 0 || column >= (int32_t)list->columns.size())
        return;
    std::vector<std::string>& cells = list->rows[(size_t)row];
    if ((int32_t)cells.size() <= column)
        cells.resize((size_t)column + 1);
    cells[(size_t)column] = text;
    // These fields tell the backend which single cell changed.
    list->changedRow = row;
    list->changedColumn = column;
    Mirror(list, PANEL_ASPECT_CELL);
}

void SetPanelProc(PanelControl* formOrPage, PanelProc proc)
{
    // Not mirrored; only SendPanelMessage reads the procedure.
    formOrPage->proc = proc;
}

void SetPanelIcon(PanelControl* form, const std::string& path)
{
    form->iconPath = path;
    Mirror(form, PANEL_ASPECT_ICON);
}

int32_t AddPanelMenu(PanelControl* bar, const std::string& caption)
{
    bar->menus.push_back({caption, {}, nullptr});
    Mirror(bar, PANEL_ASPECT_MENUS);
    // The new menu's index, for AddPanelMenuEntry.
    return (int32_t)bar->menus.size() - 1;
}

int32_t AddPanelMenuEntry(PanelControl* bar, int32_t menu, const std::string& caption)
{
    // An unknown menu returns 0, an id that PanelUserMenu never dispatches.
    if (menu < 0 || menu >= (int32_t)bar->menus.size())
        return 0;
    const int32_t id = ++gPanelCommandId;
    bar->menus[menu].entries.push_back({caption, id, nullptr});
    Mirror(bar, PANEL_ASPECT_MENUS);
    return id;
}

void AddPanelMenuSeparator(PanelControl* bar, int32_t menu)
{
    if (menu < 0 || menu >= (int32_t)bar->menus.size())
        return;
    // A separator is an entry with an empty caption and id 0.
    bar->menus[menu].entries.push_back({std::string(), 0, nullptr});
    Mirror(bar, PANEL_ASPECT_MENUS);
}

void AddPanelTab(PanelControl* tabs, const std::string& caption)
{
    tabs->items.push_back(caption);
    tabs->tabPages.push_back(nullptr);
    // The first tab added becomes the selected one.
    if (tabs->selected < 0)
        tabs->selected = 0;
    Mirror(tabs, PANEL_ASPECT_ITEMS);
}

void AttachPanelPage(PanelControl* tabs, int32_t tab, PanelControl* page)
{
    if (tab < 0 || tab >= (int32_t)tabs->tabPages.size())
        return;
    tabs->tabPages[tab] = page;
    // The page starts visible only if its tab is the current one.
    page->visible = tab == tabs->selected;
    Mirror(tabs, PANEL_ASPECT_PAGES);
}

void FocusPanelForm(PanelControl* form)
{
    auto it = std::find_if(sFocusCounts.begin(), sFocusCounts.end(),
                           [form](const std::pair<const PanelControl*, int32_t>& e) { return e.first == form; });
    // Each call adds one to the form's count; the first call starts it at 1.
    if (it == sFocusCounts.end())
        sFocusCounts.push_back({form, 1});
    else
        ++it->second;
    Mirror(form, PANEL_ASPECT_FOCUS);
}

void PanelClientSize(const PanelControl* form, int32_t* width, int32_t* height)
{
    *width = std::max(0, form->width - 16);
    *height = std::max(0, form->height - 39);
}

int32_t PanelFocusCount(const PanelControl* form)
{
    for (const auto& e : sFocusCounts)
        if (e.first == form)
            return e.second;
    return 0;
}

PanelControl* PanelOwnerForm(const PanelControl* c)
{
    // The search starts at the parent, so the nearest enclosing form or page owns the control; a
    // parentless control has none.
    PanelControl* p = c ? c->parent : nullptr;
    while (p && p->kind != PANEL_FORM && p->kind != PANEL_PAGE)
        p = p->parent;
    return p;
}

int32_t SendPanelMessage(PanelControl* form, uint32_t message, uintptr_t first, intptr_t second)
{
    // Without a form or procedure the message is dropped, the observer is not told, and 0 is
    // returned.
    if (!form || !form->proc)
        return 0;
    if (gPanelMessageObserver)
        gPanelMessageObserver(form, message, first, second);
    return form->proc(form, message, first, second);
}

void PanelUserClick(PanelControl* c)
{
    // Checkboxes and radios go through PanelUserToggled, which checks the enabled state; buttons
    // check it here, and other kinds ignore clicks.
    if (c->kind == PANEL_CHECK)
        PanelUserToggled(c, !c->checked);
    else if (c->kind == PANEL_RADIO)
        PanelUserToggled(c, true);
    else if (c->enabled && c->kind == PANEL_BUTTON)
        SendCommand(c, PANEL_CODE_CLICKED);
}

void PanelUserToggled(PanelControl* c, bool checked)
{
    if (!c->enabled)
        return;
    if (c->kind == PANEL_RADIO && checked) {
        // The form's radio buttons are one group.
        for (PanelControl* other : sControls)
            if (other != c && other->kind == PANEL_RADIO && other->parent == c->parent && other->checked)
                SetPanelChecked(other, false);
    }
    SetPanelChecked(c, checked);
    // CLICKED is sent even when the state did not change, as when an already-checked radio is
    // clicked again.
    SendCommand(c, PANEL_CODE_CLICKED);
}

void PanelUserType(PanelControl* c, const std::string& chars)
{
    if (!c->enabled || (c->kind != PANEL_EDIT && c->kind != PANEL_SPIN))
        return;
    for (char ch : chars) {
        // Spin boxes drop everything but digits. Each character sends its own CHANGED, so typing
        // "12" reports "1" and then "12".
        if (c->kind == PANEL_SPIN && (ch < '0' || ch > '9'))
            continue;
        ChangeText(c, c->text + ch);
    }
}

void PanelUserReplaceText(PanelControl* c, const std::string& text)
{
    // Read-only edits accept a replacement here though PanelUserType refuses them; identical text
    // sends nothing.
    if (!c->enabled || !IsTextBox(c->kind) || text == c->text)
        return;
    ChangeText(c, text);
}

void PanelUserSelect(PanelControl* combo, int32_t index)
{
    // Unlike SetPanelSelection, an invalid index leaves the selection untouched and sends no
    // command.
    if (!combo->enabled || index < 0 || index >= (int32_t)combo->items.size())
        return;
    SetPanelSelection(combo, index);
    SendCommand(combo, PANEL_CODE_SELECTED);
}

void PanelUserSlide(PanelControl* slider, int32_t position, int32_t scrollCode)
{
    if (!slider->enabled)
        return;
    slider->position = ClampToRange(slider, position);
    Mirror(slider, PANEL_ASPECT_POSITION);
    // The caller's scroll code is passed through unchanged, unlike SetPanelPosition's fixed
    // thumb-track code.
    SendScroll(slider, scrollCode);
}

void PanelUserSelectTab(PanelControl* tabs, int32_t tab)
{
    // Reselecting the current tab sends nothing. Otherwise the changing notice goes out while
    // selected still names the old tab, then the changed notice after it moves.
    if (!tabs->enabled || tab < 0 || tab >= (int32_t)tabs->items.size() || tab == tabs->selected)
        return;
    PanelUserTabChanging(tabs);
    PanelUserTabChanged(tabs, tab);
}

void PanelUserTabChanging(PanelControl* tabs)
{
    SendNotify(tabs, PANEL_TAB_CHANGING);
}

void PanelUserTabChanged(PanelControl* tabs, int32_t tab)
{
    // Checks only the range, not the enabled state or whether the tab is already current.
    if (tab < 0 || tab >= (int32_t)tabs->items.size())
        return;
    tabs->selected = tab;
    Mirror(tabs, PANEL_ASPECT_SELECTED);
    SendNotify(tabs, PANEL_TAB_CHANGED);
}

void PanelUserRightClick(PanelControl* list)
{
    if (list->enabled)
        SendNotify(list, PANEL_CODE_RIGHT_CLICK);
}

void PanelUserSelectRow(PanelControl* list, int32_t row)
{
    if (!list->enabled)
        return;
    // A row outside the table means deselecting only.
    if (row < 0 || row >= (int32_t)list->rows.size())
        row = -1;
    const int32_t old = list->selected;
    // The old row is deselected first, with selected already -1, and the new row is selected
    // second; each step sends its own notice.
    if (old >= 0 && old != row) {
        list->selected = -1;
        Mirror(list, PANEL_ASPECT_SELECTED);
        SendItemChanged(list, old, false);
    }
    if (row >= 0 && row != old) {
        list->selected = row;
        Mirror(list, PANEL_ASPECT_SELECTED);
        SendItemChanged(list, row, true);
    }
}

void PanelUserClose(PanelControl* form)
{
    SendPanelMessage(form, PANEL_MSG_CLOSE, 0, 0);
}

void PanelUserMenu(PanelControl* bar, int32_t id)
{
    // Id 0 (separators, failed adds) never dispatches; the first entry with a matching id sends
    // the command.
    for (const PanelMenu& m : bar->menus)
        for (const PanelMenuEntry& e : m.entries)
            if (e.id == id && id != 0) {
                // Menu commands carry code 0 and no control.
                SendPanelMessage(PanelOwnerForm(bar), PANEL_MSG_COMMAND, (uintptr_t)(uint32_t)(id & 0xFFFF), 0);
                return;
            }
}
