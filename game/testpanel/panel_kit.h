#pragma once
// The editor window's control kit: plain records for forms, pages and
// controls, with the message semantics of the window procedures the panel's
// handlers are written against. Every record lives for the whole run. A
// backend mirrors the records on screen (GTK 3 when a display can be opened);
// without one the records alone behave the same, which the tests use.
#include <cstdint>
#include <string>
#include <vector>

enum PanelKind {
    PANEL_FORM,
    PANEL_PAGE,
    PANEL_TABS,
    PANEL_STATUS_BAR,
    PANEL_MENU_BAR,
    PANEL_LABEL,
    PANEL_EDIT,
    PANEL_READONLY_EDIT,
    PANEL_SPIN,
    PANEL_CHECK,
    PANEL_RADIO,
    PANEL_COMBO,
    PANEL_LIST,
    PANEL_BUTTON,
    PANEL_SLIDER,
    PANEL_SEPARATOR,
};

// Message numbers and codes, as the handlers compare them.
enum : uint32_t {
    PANEL_MSG_CLOSE = 16,
    PANEL_MSG_NOTIFY = 78,
    PANEL_MSG_COMMAND = 273,
    PANEL_MSG_HSCROLL = 276,
    PANEL_MSG_VSCROLL = 277,
};
enum : int32_t {
    PANEL_CODE_CLICKED = 0,
    PANEL_CODE_SELECTED = 1,  // a combo box took a new item
    PANEL_CODE_CHANGED = 768,  // an edit or spin box's text changed
    PANEL_TAB_CHANGING = -552,
    PANEL_TAB_CHANGED = -551,
    PANEL_CODE_RIGHT_CLICK = -5,
    PANEL_CODE_ITEM_CHANGED = -101,  // a list row's state changed
    PANEL_SCROLL_LINE_UP = 0,
    PANEL_SCROLL_LINE_DOWN = 1,
    PANEL_SCROLL_PAGE_UP = 2,
    PANEL_SCROLL_PAGE_DOWN = 3,
    PANEL_SCROLL_THUMB_POSITION = 4,
    PANEL_SCROLL_THUMB_TRACK = 5,
    PANEL_SCROLL_TOP = 6,
    PANEL_SCROLL_BOTTOM = 7,
    PANEL_SCROLL_END = 8,
};

struct PanelControl;

// A window procedure: (form or page, message, first, second), result 0.
// Command: first = id | code << 16, second = the control. Notify: first = id,
// second = a PanelNotify*. Scroll: first = scroll code, second = the slider.
typedef int32_t (*PanelProc)(PanelControl* form, uint32_t message, uintptr_t first, intptr_t second);

struct PanelNotify {
    PanelControl* from;
    int32_t id;
    int32_t code;
    // An item change: the row and its selected state after and before.
    int32_t row;
    uint32_t newState, oldState;
};
enum : uint32_t { PANEL_ROW_SELECTED = 2 };

inline int32_t PanelCommandId(uintptr_t first) { return (int32_t)(first & 0xFFFF); }
inline int32_t PanelCommandCode(uintptr_t first) { return (int32_t)((first >> 16) & 0xFFFF); }

struct PanelColumn {
    std::string caption;
    int32_t width;
};

struct PanelMenuEntry {
    std::string caption;  // empty for a separator
    int32_t id;           // 0 for a separator
    void* native;
};

struct PanelMenu {
    std::string caption;
    std::vector<PanelMenuEntry> entries;
    void* native;
};

struct PanelControl {
    PanelKind kind;
    std::string text;  // caption or text, UTF-8
    int32_t x, y, width, height;
    PanelControl* parent;
    bool enabled;
    bool visible;
    bool checked;
    int32_t id;  // 0 for kinds without a command id
    std::vector<std::string> items;  // combo items; tab captions
    int32_t selected;                // combo item, tab or list row, -1 for none
    std::vector<PanelColumn> columns;
    std::vector<std::vector<std::string>> rows;
    int32_t changedRow, changedColumn;  // the cell a PANEL_ASPECT_CELL names
    int32_t rangeMin, rangeMax, position;
    bool ticks;
    std::vector<PanelControl*> tabPages;  // tab control: the page of each tab
    std::vector<PanelMenu> menus;         // menu bar
    PanelProc proc;                       // forms and pages
    std::string iconPath;                 // forms: the icon picture
    void* native;                         // the backend's widget
};

// The running command-id counter: the last id handed out, 150 before the
// first control.
extern int32_t gPanelCommandId;

// What the backend must bring on screen after a record changed.
enum PanelAspect {
    PANEL_ASPECT_TEXT,
    PANEL_ASPECT_VISIBLE,
    PANEL_ASPECT_ENABLED,
    PANEL_ASPECT_CHECKED,
    PANEL_ASPECT_ITEMS,
    PANEL_ASPECT_SELECTED,
    PANEL_ASPECT_RANGE,
    PANEL_ASPECT_POSITION,
    PANEL_ASPECT_TICKS,
    PANEL_ASPECT_COLUMNS,
    PANEL_ASPECT_ROWS,
    PANEL_ASPECT_CELL,
    PANEL_ASPECT_ICON,
    PANEL_ASPECT_MENUS,
    PANEL_ASPECT_PAGES,
    PANEL_ASPECT_FOCUS,
};

struct PanelBackend {
    void (*create)(PanelControl* control);
    void (*update)(PanelControl* control, PanelAspect aspect);
    void (*destroy)(PanelControl* control);
    void (*pump)();
    bool (*fileDialog)(PanelControl* owner, bool save, std::string* path);
    void (*messageBox)(PanelControl* owner, const char* caption, const char* text);
};

// The modal dialogs a form opens. File: open (the file must exist) or save
// (the folder must exist, an existing file is confirmed first); *path holds
// the proposed full path and, on true, the chosen one. Message: an
// information box with an OK button. They default to the screen's; without
// a screen the file dialog cancels and the box is skipped. Tests put their
// own in.
struct PanelDialogs {
    bool (*fileDialog)(PanelControl* owner, bool save, std::string* path);
    void (*messageBox)(PanelControl* owner, const char* caption, const char* text);
};
extern PanelDialogs gPanelDialogs;

// Starts the kit once: with allowScreen the GTK backend when a display opens,
// else (or on failure) the records alone. True when the GTK backend runs.
bool StartPanelKit(bool allowScreen);
bool IsPanelKitOnScreen();
// Runs the screen's pending events on the calling thread, only the thread
// that started the kit; nothing without a backend.
void PumpPanelKit();

// Creation: a command id is handed out (++gPanelCommandId) to every kind but
// forms, pages, separators and the menu bar. Created enabled and visible;
// forms hidden.
PanelControl* CreatePanelControl(PanelKind kind, const char* text, int32_t x, int32_t y, int32_t width,
                                 int32_t height, PanelControl* parent);
// Every record, in creation order.
const std::vector<PanelControl*>& PanelControls();
// Destroys every record in reverse order and sets the counter back to 150.
void DestroyPanelControls();

// Changes from the program. A text set on an edit, read-only edit or spin box
// raises a change command (768) even when the text is the same; checks and
// combo selections raise nothing; a slider position raises a thumb-track
// scroll to its parent after clamping to the range.
void SetPanelText(PanelControl* c, const std::string& text);
void SetPanelVisible(PanelControl* c, bool visible);
void SetPanelEnabled(PanelControl* c, bool enabled);
void SetPanelChecked(PanelControl* c, bool checked);
void AddPanelItem(PanelControl* combo, const std::string& item);
void SetPanelSelection(PanelControl* combo, int32_t index);
void SetPanelRange(PanelControl* slider, int32_t minimum, int32_t maximum);
void SetPanelPosition(PanelControl* slider, int32_t position);
void ClearPanelTicks(PanelControl* slider);
void AddPanelColumn(PanelControl* list, const std::string& caption, int32_t width);
// Rows replaced as a whole leave no row selected; a cell outside the rows
// and columns is left alone.
void SetPanelRows(PanelControl* list, const std::vector<std::vector<std::string>>& rows);
void SetPanelCell(PanelControl* list, int32_t row, int32_t column, const std::string& text);
void SetPanelProc(PanelControl* formOrPage, PanelProc proc);
void SetPanelIcon(PanelControl* form, const std::string& path);
// Menu bar: returns the menu's index; entries take the next command id.
int32_t AddPanelMenu(PanelControl* bar, const std::string& caption);
int32_t AddPanelMenuEntry(PanelControl* bar, int32_t menu, const std::string& caption);
void AddPanelMenuSeparator(PanelControl* bar, int32_t menu);
// Adds a tab; attaching a page makes it the tab's page, shown when its tab is
// the selected one.
void AddPanelTab(PanelControl* tabs, const std::string& caption);
void AttachPanelPage(PanelControl* tabs, int32_t tab, PanelControl* page);
void FocusPanelForm(PanelControl* form);
// A form's client area: its outer size less a frame of 8 pixels a side and
// a 23-pixel title bar.
void PanelClientSize(const PanelControl* form, int32_t* width, int32_t* height);
// How often a form has been given the focus.
int32_t PanelFocusCount(const PanelControl* form);

// The form or page whose procedure gets a control's messages.
PanelControl* PanelOwnerForm(const PanelControl* c);
// Sees every message before its procedure does (tests), null by default.
extern PanelProc gPanelMessageObserver;
int32_t SendPanelMessage(PanelControl* form, uint32_t message, uintptr_t first, intptr_t second);

// What the developer does, as the screen reports it (the GTK backend's
// signals) or a test acts it out. Each does nothing on a disabled control.
// A click on a check box toggles it, on a radio button checks it and clears
// the other radio buttons of its form; then the click command.
void PanelUserClick(PanelControl* c);
// A check box or radio button that the screen has already set to checked.
void PanelUserToggled(PanelControl* c, bool checked);
// Typed characters one at a time, each a change; a spin box takes only the
// digits 0 to 9.
void PanelUserType(PanelControl* c, const std::string& chars);
// The whole text replaced at once (a paste over a selection, a reformat).
void PanelUserReplaceText(PanelControl* c, const std::string& text);
void PanelUserSelect(PanelControl* combo, int32_t index);
void PanelUserSlide(PanelControl* slider, int32_t position, int32_t scrollCode);
// A tab change: the changing notice (-552) while the old tab is selected,
// then the new selection and the changed notice (-551); the halves are for a
// screen that reports them apart.
void PanelUserSelectTab(PanelControl* tabs, int32_t tab);
void PanelUserTabChanging(PanelControl* tabs);
void PanelUserTabChanged(PanelControl* tabs, int32_t tab);
// A right click on a list.
void PanelUserRightClick(PanelControl* list);
// A row clicked (-1: the empty area): the old row reports its deselection,
// then the new row its selection, each as an item change (-101).
void PanelUserSelectRow(PanelControl* list, int32_t row);
void PanelUserClose(PanelControl* form);
void PanelUserMenu(PanelControl* bar, int32_t id);

// The GTK backend: false when no display can be opened.
bool StartGtkPanelBackend(PanelBackend* out);
