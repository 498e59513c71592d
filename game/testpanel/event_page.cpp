// The Event page: the world events listed, selected, added, deleted and
// edited in the live table, and the selected event's marker switched.
#include <cstdio>
#include <cstdlib>

#include "editor_state.h"
#include "line_tokens.h"
#include "map_editor.h"
#include "panel_pages.h"
#include "test_panel.h"
#include "world_events.h"

namespace {

// Set while the boxes show the selected event: the shown, rounded numbers
// are not stored back.
bool sShowing = false;

// Indexed by an event's required value, which is the required combo's selection index; the name
// fills list column 2.
const char* const kRequired[5] = {"Any", "Car", "Heli", "Ship", "Human"};
// flags[k] on the page toggles bit k, so bit values double from 1 up to 32.
const int32_t kFlagBits[6] = {1, 2, 4, 8, 16, 32};

// Beyond the count the record is stale (a level load cut the table back, a
// delete moved the last one): nothing edits it.
bool EventSelected()
{
    // The capacity test keeps gEvents indexing inside the array even when gEventCount is larger.
    return gSelectedEvent >= 0 && gSelectedEvent < gEventCount && gSelectedEvent < EVENT_CAPACITY;
}

WorldEvent& Event()
{
    // Callers check EventSelected first; this does no range check of its own.
    return gEvents[gSelectedEvent];
}

std::string RequiredName(int32_t required)
{
    // Values outside 0-4, including -1 from an empty combo, show as an empty cell.
    return required >= 0 && required < 5 ? kRequired[required] : "";
}

int32_t Whole(const PanelControl* field)
{
    return WholeNumber(field->text.c_str());
}

float Value(const PanelControl* field)
{
    return (float)atof(field->text.c_str());
}

// The eight edit boxes, their columns and whether they hold whole numbers.
struct EventField {
    // Member pointer that picks the box out of gEventPage.
    PanelControl* EventPage::*field;
    // Table column showing this value; columns 0-2 and 9 hold the index, flags, required name and
    // loop flag.
    int32_t column;
    bool whole;
};
// Row k matches case k in FieldValue and StoreField; inserting a row means renumbering both
// switches.
const EventField kFields[8] = {
    {&EventPage::replaceId, 3, true},     {&EventPage::replaceModel, 4, true}, {&EventPage::animModel, 5, true},
    {&EventPage::animSpeed, 6, false},    {&EventPage::frameBeg, 7, false},    {&EventPage::frameEnd, 8, false},
    {&EventPage::walker, 10, true},       {&EventPage::sourceRad, 11, false}};

// Index 7 and anything beyond it read position[3], the value behind the sourceRad box.
double FieldValue(const WorldEvent& e, int32_t k)
{
    switch (k) {
        case 0: return e.replacement.objectIndex;
        case 1: return e.replacement.model;
        case 2: return e.animationModel;
        case 3: return e.animationSpeed;
        case 4: return e.frameBegin;
        case 5: return e.frameEnd;
        case 6: return e.targetIndex;
        default: return e.position[3];
    }
}

// The box's text into the event's field; the stored value back.
double StoreField(WorldEvent& e, int32_t k)
{
    // Both readings are taken and the switch keeps the one whose type the field has. The stored
    // value is then read back, so the cell shows what the event holds rather than the typed text.
    const PanelControl* box = gEventPage.*kFields[k].field;
    const int32_t whole = Whole(box);
    const float value = Value(box);
    switch (k) {
        case 0: e.replacement.objectIndex = whole; break;
        case 1: e.replacement.model = whole; break;
        case 2: e.animationModel = whole; break;
        case 3: e.animationSpeed = value; break;
        case 4: e.frameBegin = value; break;
        case 5: e.frameEnd = value; break;
        case 6: e.targetIndex = whole; break;
        default: e.position[3] = value; break;
    }
    return FieldValue(e, k);
}

void SetCell(int32_t column, const std::string& text)
{
    // The row is the current selection; SetPanelCell ignores rows and columns outside the table.
    SetPanelCell(gEventPage.list, gSelectedEvent, column, text);
}

void AddEvent()
{
    // A full table, or a negative count, adds nothing.
    if (gEventCount >= EVENT_CAPACITY || gEventCount < 0)
        return;
    WorldEvent& e = gEvents[gEventCount];
    // Without a selection, flags and loop start at zero and part keeps whatever the free slot
    // already held. With a selection, flags, part and loop copy the selected event.
    if (!EventSelected()) {
        e.flags = 0;
        e.animationLoop = 0;
    } else {
        const WorldEvent& from = Event();
        e.flags = from.flags;
        e.part = from.part;
        e.animationLoop = from.animationLoop;
    }
    // An empty combo gives -1, which RequiredName later shows as an empty cell.
    e.required = (int8_t)gEventPage.required->selected;
    for (int32_t k = 0; k < 8; ++k)
        StoreField(e, k);
    // The new event becomes the selection, but FillEventList's SetPanelRows clears the table's own
    // highlighted row.
    gSelectedEvent = gEventCount++;
    FillEventList();
    ShowSelectedEvent();
}

void DeleteEvent()
{
    if (!EventSelected())
        return;
    // Later events shift down one place. The selection then returns to 0; if the table is now
    // empty, EventSelected fails and the boxes keep their old text.
    for (int32_t k = gSelectedEvent; k + 1 < gEventCount; ++k)
        gEvents[k] = gEvents[k + 1];
    --gEventCount;
    gSelectedEvent = 0;
    FillEventList();
    ShowSelectedEvent();
}

void OnCommand(int32_t id, int32_t code)
{
    EventPage& p = gEventPage;
    if (id == p.add->id)
        AddEvent();
    if (id == p.remove->id)
        DeleteEvent();
    // Only x, y and z come from the pick point; position[3] keeps the source radius.
    if (id == p.setSource->id && EventSelected())
        for (int32_t c = 0; c < 3; ++c)
            Event().position[c] = gEditorPickPoint[c];
    if (id == p.setTarget->id && EventSelected())
        for (int32_t c = 0; c < 3; ++c)
            Event().targetPosition[c] = gEditorPickPoint[c];
    if (code == PANEL_CODE_SELECTED && id == p.required->id && EventSelected()) {
        Event().required = (int8_t)p.required->selected;
        if (Event().required >= 0 && Event().required < 5)
            SetCell(2, RequiredName(Event().required));
    }
    // ShowSelectedEvent's SetPanelText calls send change commands back here. sShowing skips them
    // so the formatted, rounded text is not stored into the event.
    if (code == PANEL_CODE_CHANGED && EventSelected() && !sShowing)
        for (int32_t k = 0; k < 8; ++k)
            if (id == (p.*kFields[k].field)->id)
                SetCell(kFields[k].column, FormatPanelNumber(StoreField(Event(), k)));
    if (id == p.animLoop->id && EventSelected()) {
        Event().animationLoop = p.animLoop->checked ? 1 : 0;
        SetCell(9, FormatPanelNumber(Event().animationLoop));
    }
    // Cell 1 shows the flag sum: checking boxes 0 and 2 gives 1 | 4 = 5.
    for (int32_t k = 0; k < 6; ++k) {
        if (id != p.flags[k]->id || !EventSelected())
            continue;
        if (p.flags[k]->checked)
            Event().flags |= kFlagBits[k];
        else
            Event().flags &= ~kFlagBits[k];
        SetCell(1, FormatPanelNumber(Event().flags));
    }
    if (id == p.debug->id)
        gShowEventMarker = p.debug->checked ? 1 : 0;
}

}  // namespace

void ShowEventStatus()
{
    char text[96];
    // snprintf cuts the text to fit the 96-byte buffer.
    snprintf(text, sizeof text, "Event: %d / %d / selected: (%d)", gEventCount, EVENT_CAPACITY, gSelectedEvent);
    SetPanelText(gEventPage.status, text);
}

void FillEventList()
{
    if (!gEventPage.list)
        return;
    std::vector<std::vector<std::string>> rows;
    // Every row gets 12 cells, with the index in column 0 and the eight fields at their kFields
    // columns.
    for (int32_t i = 0; i < gEventCount && i < EVENT_CAPACITY; ++i) {
        const WorldEvent& e = gEvents[i];
        std::vector<std::string> row(12);
        row[0] = std::to_string(i);
        row[1] = FormatPanelNumber(e.flags);
        row[2] = RequiredName(e.required);
        for (int32_t k = 0; k < 8; ++k)
            row[(size_t)kFields[k].column] = FormatPanelNumber(FieldValue(e, k));
        row[9] = FormatPanelNumber(e.animationLoop);
        rows.push_back(row);
    }
    SetPanelRows(gEventPage.list, rows);
    ShowEventStatus();
}

void ShowSelectedEvent()
{
    if (!EventSelected())
        return;
    EventPage& p = gEventPage;
    const WorldEvent& e = Event();
    // SetPanelChecked and SetPanelSelection only mirror and send no command, so showing the
    // checkboxes and combo does not write back into the event.
    for (int32_t k = 0; k < 6; ++k)
        SetPanelChecked(p.flags[k], (e.flags & kFlagBits[k]) != 0);
    SetPanelChecked(p.animLoop, e.animationLoop != 0);
    sShowing = true;
    for (int32_t k = 0; k < 8; ++k)
        SetPanelText(p.*kFields[k].field, FormatPanelNumber(FieldValue(e, k)));
    sShowing = false;
    // A required value outside the combo's items leaves the combo with no selection.
    SetPanelSelection(p.required, e.required);
}

int32_t OnEventPageCommand(PanelControl*, uint32_t message, uintptr_t first, intptr_t second)
{
    if (message == PANEL_MSG_COMMAND) {
        OnCommand(PanelCommandId(first), PanelCommandCode(first));
    } else if (message == PANEL_MSG_NOTIFY) {
        const PanelNotify* n = (const PanelNotify*)second;
        const PanelControl* list = gEventPage.list;
        // Only a change to a selected row passes. PanelUserSelectRow sets selected to -1 before
        // announcing a deselection, so the deselect notice fails the selected >= 0 test.
        if (n && n->id == list->id && list->selected >= 0 && n->code == PANEL_CODE_ITEM_CHANGED &&
            n->newState != n->oldState) {
            gSelectedEvent = list->selected;
            ShowEventStatus();
            ShowSelectedEvent();
        }
    }
    return 0;
}
