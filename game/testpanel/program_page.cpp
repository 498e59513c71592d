// The Program page: the program actors, their path points and each point's
// pause entries, listed, selected, added, deleted and edited in the live
// records.
#include <cstdio>
#include <cstdlib>

#include "actor_record.h"
#include "actor_runner.h"
#include "actor_walkers.h"
#include "editor_state.h"
#include "line_tokens.h"
#include "map_editor.h"
#include "mission_block.h"
#include "panel_pages.h"
#include "test_panel.h"

namespace {

const char* YesNo(bool flag)
{
    return flag ? "yes" : "no";
}

std::string Number(double value)
{
    return FormatPanelNumber(value);
}

// Any index outside the table, or a slot with no name, gives an empty string, so a record holding
// -1 or a stale number shows as a blank cell.
const char* Name(const PanelNameTable& table, int32_t index)
{
    if (index < 0 || index >= table.count || !table.names[index])
        return "";
    return table.names[index];
}

const char* ModelName(int32_t index)
{
    return Name(gPanelNameTables.actorModels, index);
}

const char* AnimationName(int32_t index)
{
    return Name(gPanelNameTables.actorAnimations, index);
}

bool ProgramSelected()
{
    // A program counts as selected only when the index lies inside both the record count and the
    // 100 records the page works with.
    return gSelectedProgram >= 0 && gSelectedProgram < gProgramActorCount && gSelectedProgram < 100;
}

// There is no bounds check here; every caller tests ProgramSelected first, and Point and Entry
// below rely on PointSelected and EntrySelected in the same way.
ProgramActor& Program()
{
    return gProgramActors[gSelectedProgram];
}

int32_t PointCount(const ProgramActor& a)
{
    // Clamps the stored count to the points array: -2 lists no points, and a count above
    // PROGRAM_POINT_CAPACITY lists only that many, so rows and selection stay inside the array.
    return a.pointCount < 0 ? 0 : a.pointCount > PROGRAM_POINT_CAPACITY ? PROGRAM_POINT_CAPACITY : a.pointCount;
}

int32_t EntryCount(const ProgramPoint& p)
{
    return p.animationCount < 0 ? 0
         : p.animationCount > POINT_ANIMATION_CAPACITY ? POINT_ANIMATION_CAPACITY
                                                         : p.animationCount;
}

bool PointSelected()
{
    return ProgramSelected() && gSelectedPoint >= 0 && gSelectedPoint < PointCount(Program());
}

ProgramPoint& Point()
{
    return Program().points[gSelectedPoint];
}

bool EntrySelected()
{
    return PointSelected() && gSelectedAnimEntry >= 0 && gSelectedAnimEntry < EntryCount(Point());
}

PointAnimation& Entry()
{
    return Point().animations[gSelectedAnimEntry];
}

float Value(const PanelControl* field)
{
    // atof reads text such as "2.5abc" as 2.5, and reads an empty or non-numeric field as 0.
    return (float)atof(field->text.c_str());
}

int32_t Whole(const PanelControl* field)
{
    return WholeNumber(field->text.c_str());
}

void ClearRows(PanelControl* list)
{
    SetPanelRows(list, {});
}

// The row of the selected program: rows and records coincide while every
// record is active.
void SetProgramCell(int32_t column, const std::string& text)
{
    SetPanelCell(gProgramPage.list, gSelectedProgram, column, text);
}

void SetPointCell(int32_t column, const std::string& text)
{
    SetPanelCell(gProgramPage.pointList, gSelectedPoint, column, text);
}

void SetEntryCell(int32_t column, const std::string& text)
{
    SetPanelCell(gProgramPage.animList, gSelectedAnimEntry, column, text);
}

std::vector<std::string> EntryRow(int32_t index, const PointAnimation& e)
{
    // The column order here is what SetEntryCell's column numbers refer to: 1 is the animation
    // name, 2 and 3 are the delays, 4 is the loop flag.
    return {std::to_string(index), AnimationName(e.animation), Number(e.delayMin), Number(e.delayMax),
            YesNo(e.loop != 0)};
}

void SetStatus(PanelControl* label, const char* what, int32_t count, int32_t capacity, int32_t selected)
{
    char text[96];
    // For example, 3 records with the second selected reads "Program: 3 / 100 / selected: (1)"; -1
    // means nothing is selected.
    snprintf(text, sizeof text, "%s: %d / %d / selected: (%d)", what, count, capacity, selected);
    SetPanelText(label, text);
}

// What "Add", "Delete" and a program selection leave behind.
void RefreshAfterProgramChange()
{
    ShowProgramStatus();
    // The point and entry selections are dropped before their lists are rebuilt and their statuses
    // shown, so neither status reports an index left over from the previous program.
    gSelectedPoint = -1;
    FillPointList();
    ShowPointStatus();
    ShowProgramFields();
    gSelectedAnimEntry = -1;
    ClearRows(gProgramPage.animList);
    ResetAnimDataStatus();
}

void SelectProgramRow()
{
    const PanelControl* list = gProgramPage.list;
    // The record number is read from the row's first cell rather than the row position, because
    // FillProgramList skips inactive records and rows can then come before their records' indices.
    gSelectedProgram = WholeNumber(list->rows[(size_t)list->selected][0].c_str());
    RefreshAfterProgramChange();
}

void SelectPointRow()
{
    // Point rows are built one per point from index 0, so the row position is the point index.
    gSelectedPoint = gProgramPage.pointList->selected;
    ShowPointStatus();
    gSelectedAnimEntry = -1;
    FillAnimDataList();
    ShowAnimDataStatus();
    ShowPointFields();
}

void SelectEntryRow()
{
    gSelectedAnimEntry = gProgramPage.animList->selected;
    ShowAnimDataStatus();
    ShowAnimEntryFields();
}

void ChooseActorIndex()
{
    if (!ProgramSelected())
        return;
    ProgramActor& a = Program();
    const int32_t index = gProgramPage.actorIndex->selected;
    // Choosing the model already in use, or a slot outside the model table, leaves the actor as it
    // is.
    if (index == a.modelIndex || index < 0 || index >= ACTOR_MODEL_SLOTS)
        return;
    // The current animation is kept aside and the field is set to -1 while the model is rebuilt
    // from the chosen slot; the kept animation is then set again on the new model.
    const int32_t animation = a.person.animation;
    a.person.animation = -1;
    a.modelIndex = index;
    CreateActorModel(&a.person, &gActorModels[index]);
    SetPersonAnimation(&a.person, animation);
    SetProgramCell(1, ModelName(index));
}

void ChooseEntryAnimation()
{
    if (!EntrySelected())
        return;
    Entry().animation = gProgramPage.animation->selected;
    SetEntryCell(1, AnimationName(Entry().animation));
}

void ChooseRunOrWalk(bool run)
{
    if (!ProgramSelected())
        return;
    const int32_t animation = (run ? gProgramPage.actorRun : gProgramPage.actorWalk)->selected;
    (run ? Program().person.runAnimation : Program().person.walkAnimation) = animation;
    // Columns 3 and 4 hold the run and walk names in FillProgramList's row layout.
    SetProgramCell(run ? 3 : 4, AnimationName(animation));
}

void ProgramFlag(const PanelControl* box, int32_t column)
{
    if (!ProgramSelected())
        return;
    ProgramActor& a = Program();
    const uint8_t on = box->checked ? 1 : 0;
    // Columns 6 to 11 follow FillProgramList's flag order. The default arm is column 11,
    // collision, and column 9 sets actionActive along with action.
    switch (column) {
        case 6: a.loopPath = on; break;
        case 7: a.repeatPath = on; break;
        case 8: a.lookAt = on; break;
        case 9: a.action = a.actionActive = on; break;
        case 10: a.raycast = on; break;
        default: a.collision = on; break;
    }
    SetProgramCell(column, YesNo(on));
}

// "Idle (0-100%):" and "Reverse (0-100%):": no lower bound; above 100 the
// field itself is set back to 100, which comes round again as a change.
void PointChance(PanelControl* field, bool idle)
{
    int32_t value = Whole(field);
    if (value > 100) {
        value = 100;
        SetPanelText(field, "100");
    }
    (idle ? gNewPointIdle : gNewPointReverse) = value;
    if (!PointSelected())
        return;
    (idle ? Point().idleChance : Point().reverseChance) = value;
    SetPointCell(idle ? 2 : 3, Number(value));
}

void PointRadius()
{
    // The radius becomes the default for new points first, then goes into the selected point if
    // there is one.
    gNewPointRadius = Value(gProgramPage.rad);
    if (!PointSelected())
        return;
    Point().radius = gNewPointRadius;
    SetPointCell(1, Number(gNewPointRadius));
}

void EntryDelay(bool minimum)
{
    if (!EntrySelected())
        return;
    const int32_t value = Whole(minimum ? gProgramPage.delayMin : gProgramPage.delayMax);
    (minimum ? Entry().delayMin : Entry().delayMax) = value;
    SetEntryCell(minimum ? 2 : 3, Number(value));
}

void DefaultYProgramPart()
{
    if (!ProgramSelected())
        return;
    const float y = Value(gProgramPage.defaultY);
    // Both the height and the fixed height take the typed Y.
    Program().height = Program().fixedHeight = y;
    SetProgramCell(5, Number(y));
}

// Each test below runs on its own rather than as an else chain, so one id can match several
// branches. A change to the Y field, for example, reaches both DefaultYProgramPart and the
// new-point default Y further down.
void OnCommand(int32_t id, int32_t code)
{
    ProgramPage& p = gProgramPage;
    if (id == p.gotoTarget->id && gPanelWorld.placeCameraAtMissionTarget)
        gPanelWorld.placeCameraAtMissionTarget();
    if (id == p.add->id) {
        // AddProgram selects the new record and DeleteProgram selects the one before the deleted
        // record. The program list is rebuilt, then the point list, entry list and fields are
        // reset for that selection.
        AddProgram();
        FillProgramList();
        RefreshAfterProgramChange();
    }
    if (id == p.remove->id) {
        DeleteProgram();
        FillProgramList();
        RefreshAfterProgramChange();
    }
    if (code == PANEL_CODE_SELECTED) {
        if (id == p.actorIndex->id)
            ChooseActorIndex();
        if (id == p.animation->id)
            ChooseEntryAnimation();
        if (id == p.actorRun->id)
            ChooseRunOrWalk(true);
        if (id == p.actorWalk->id)
            ChooseRunOrWalk(false);
    } else if (code == PANEL_CODE_CHANGED && id == p.defaultY->id) {
        DefaultYProgramPart();
    }
    // The boxes are in the same order as columns 6 to 11, so box k writes column 6 + k.
    const PanelControl* const flags[6] = {p.loop, p.repeat, p.lookAt, p.action, p.raycast, p.collision};
    for (int32_t k = 0; k < 6; ++k)
        if (id == flags[k]->id)
            ProgramFlag(flags[k], 6 + k);
    if (id == p.pointRepeat->id && PointSelected()) {
        Point().repeatPause = p.pointRepeat->checked ? 1 : 0;
        SetPointCell(8, YesNo(p.pointRepeat->checked));
    }
    if (id == p.animLoop->id && EntrySelected()) {
        Entry().loop = p.animLoop->checked ? 1 : 0;
        SetEntryCell(4, YesNo(p.animLoop->checked));
    }
    if (id == p.debug->id)
        gShowProgramMarkers = p.debug->checked;
    if (code == PANEL_CODE_CHANGED) {
        if (id == p.delayMin->id)
            EntryDelay(true);
        if (id == p.delayMax->id)
            EntryDelay(false);
        if (id == p.defaultY->id)
            gNewPointDefaultY = Value(p.defaultY);
        if (id == p.rad->id)
            PointRadius();
        if (id == p.idle->id)
            PointChance(p.idle, true);
        if (id == p.reverse->id)
            PointChance(p.reverse, false);
    }
    // Dropping the program selection empties both lower lists and resets their statuses, which
    // also clears the point and entry selections.
    if (id == p.freeSelected->id) {
        gSelectedProgram = -1;
        ShowProgramStatus();
        ClearRows(p.pointList);
        ResetPointStatus();
        ClearRows(p.animList);
        ResetAnimDataStatus();
    }
    if (id == p.pointFreeSelected->id) {
        gSelectedPoint = -1;
        ShowPointStatus();
        ResetAnimDataStatus();
        ClearRows(p.animList);
    }
    if (id == p.animFreeSelected->id) {
        gSelectedAnimEntry = -1;
        ShowAnimDataStatus();
    }
    // Points are added and deleted through the world hooks, and nothing is called when a hook is
    // null; the lists are not refreshed here.
    if (id == p.pointAdd->id && gPanelWorld.addProgramPoint)
        gPanelWorld.addProgramPoint();
    if (id == p.pointDelete->id && gPanelWorld.deleteProgramPoint)
        gPanelWorld.deleteProgramPoint();
    if (id == p.animDelete->id) {
        // After a delete, the entry list is rebuilt and the point list is refilled as well, since
        // each point row shows its entry count in column 4.
        DeletePointAnimation();
        FillAnimDataList();
        ShowAnimDataStatus();
        FillPointList();
    }
    if (id == p.animAdd->id) {
        // AddPointAnimation appends its own row, so only the status and the point rows' entry
        // counts need refreshing.
        AddPointAnimation();
        ShowAnimDataStatus();
        FillPointList();
    }
}

void OnNotify(const PanelNotify* n)
{
    // Only item-changed notices whose state actually changed are handled. A notice that leaves its
    // list with no selected row changes no selection.
    if (!n || n->code != PANEL_CODE_ITEM_CHANGED || n->newState == n->oldState)
        return;
    const ProgramPage& p = gProgramPage;
    if (n->id == p.list->id && p.list->selected >= 0)
        SelectProgramRow();
    else if (n->id == p.pointList->id && p.pointList->selected >= 0)
        SelectPointRow();
    else if (n->id == p.animList->id && p.animList->selected >= 0)
        SelectEntryRow();
}

}  // namespace

void FillProgramList()
{
    std::vector<std::vector<std::string>> rows;
    // Lists only active records among the first 100, each row starting with its record index;
    // column 2 shows the raw point count, not the clamped one.
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i) {
        const ProgramActor& a = gProgramActors[i];
        if (!a.active)
            continue;
        rows.push_back({std::to_string(i), ModelName(a.modelIndex), Number(a.pointCount),
                        AnimationName(a.person.runAnimation), AnimationName(a.person.walkAnimation),
                        Number(a.person.y), YesNo(a.loopPath), YesNo(a.repeatPath), YesNo(a.lookAt),
                        YesNo(a.action), YesNo(a.raycast), YesNo(a.collision)});
    }
    SetPanelRows(gProgramPage.list, rows);
    ShowProgramStatus();
}

void ShowProgramStatus()
{
    SetStatus(gProgramPage.status, "Program", gProgramActorCount, 100, gSelectedProgram);
}

void FillPointList()
{
    // Without a selected program, the point list keeps whatever rows it already had.
    if (!ProgramSelected())
        return;
    const ProgramActor& a = Program();
    std::vector<std::vector<std::string>> rows;
    for (int32_t i = 0; i < PointCount(a); ++i) {
        const ProgramPoint& pt = a.points[i];
        rows.push_back({std::to_string(i), Number(pt.radius), Number(pt.idleChance), Number(pt.reverseChance),
                        Number(pt.animationCount), Number(pt.position[0]), Number(pt.position[1]),
                        Number(pt.position[2]), YesNo(pt.repeatPause)});
    }
    SetPanelRows(gProgramPage.pointList, rows);
    ShowPointStatus();
}

void ShowPointStatus()
{
    if (ProgramSelected())
        SetStatus(gProgramPage.pointStatus, "Point", Program().pointCount, 100, gSelectedPoint);
}

void ResetPointStatus()
{
    gSelectedPoint = -1;
    SetStatus(gProgramPage.pointStatus, "Point", 0, 100, -1);
}

void FillAnimDataList()
{
    if (!PointSelected())
        return;
    const ProgramPoint& pt = Point();
    std::vector<std::vector<std::string>> rows;
    for (int32_t i = 0; i < EntryCount(pt); ++i)
        rows.push_back(EntryRow(i, pt.animations[i]));
    SetPanelRows(gProgramPage.animList, rows);
}

void ShowAnimDataStatus()
{
    if (PointSelected())
        SetStatus(gProgramPage.animStatus, "Anim Data", Point().animationCount, 10, gSelectedAnimEntry);
}

void ResetAnimDataStatus()
{
    gSelectedAnimEntry = -1;
    SetStatus(gProgramPage.animStatus, "Anim Data", 0, 10, -1);
}

void ShowProgramFields()
{
    if (!ProgramSelected())
        return;
    ProgramPage& p = gProgramPage;
    const ProgramActor& a = Program();
    SetPanelSelection(p.actorIndex, a.modelIndex);
    SetPanelSelection(p.actorRun, a.person.runAnimation);
    SetPanelSelection(p.actorWalk, a.person.walkAnimation);
    const bool flags[6] = {a.loopPath != 0, a.repeatPath != 0, a.lookAt != 0,
                           a.action != 0,   a.raycast != 0,    a.collision != 0};
    PanelControl* const boxes[6] = {p.loop, p.repeat, p.lookAt, p.action, p.raycast, p.collision};
    for (int32_t k = 0; k < 6; ++k)
        SetPanelChecked(boxes[k], flags[k]);
    // The person's y is shown here, and the echo of this text stores it as the program's height
    // and fixed height.
    SetPanelText(p.defaultY, Number(a.person.y));
}

void ShowPointFields()
{
    if (!PointSelected())
        return;
    ProgramPage& p = gProgramPage;
    // Copied first: each field's echo writes the point back.
    const ProgramPoint pt = Point();
    SetPanelChecked(p.pointRepeat, pt.repeatPause != 0);
    SetPanelText(p.rad, Number(pt.radius));
    SetPanelText(p.idle, Number(pt.idleChance));
    SetPanelText(p.reverse, Number(pt.reverseChance));
}

void ShowAnimEntryFields()
{
    if (!PointSelected() || gSelectedAnimEntry < 0 || gSelectedAnimEntry >= POINT_ANIMATION_CAPACITY)
        return;
    ProgramPage& p = gProgramPage;
    // The entry is copied first, as in ShowPointFields, because the delay fields echo back into
    // the selected entry.
    const PointAnimation e = Point().animations[gSelectedAnimEntry];
    SetPanelChecked(p.animLoop, e.loop != 0);
    SetPanelSelection(p.animation, e.animation);
    SetPanelText(p.delayMin, Number(e.delayMin));
    SetPanelText(p.delayMax, Number(e.delayMax));
}

void RefreshPointRow()
{
    if (!PointSelected())
        return;
    // Only the three position cells, columns 5 to 7, are rewritten; the rest of the row stays as
    // it was listed.
    for (int32_t c = 0; c < 3; ++c)
        SetPointCell(5 + c, Number(Point().position[c]));
}

void ShowPointRadius()
{
    if (PointSelected())
        SetPanelText(gProgramPage.rad, Number(Point().radius));
}

void AddProgram()
{
    // Appends a record at the end of the used range and selects it, taking the model, run and walk
    // animations and flags from the page's current controls. A full or negative count adds
    // nothing.
    if (gProgramActorCount >= 100 || gProgramActorCount < 0)
        return;
    const ProgramPage& p = gProgramPage;
    gSelectedProgram = gProgramActorCount++;
    ProgramActor& a = gProgramActors[gSelectedProgram];
    InitActorRecord(&a);
    // A combo box with no valid selection falls back to model 0.
    a.modelIndex = p.actorIndex->selected >= 0 && p.actorIndex->selected < ACTOR_MODEL_SLOTS
                       ? p.actorIndex->selected
                       : 0;
    a.person.runAnimation = p.actorRun->selected;
    a.person.walkAnimation = p.actorWalk->selected;
    a.pointCount = 0;
    a.moving = 0;
    // The point count stays 0, yet the first point is seeded at the editor's pick point with zero
    // radius, zero chances and zero links.
    ProgramPoint& first = a.points[0];
    first.radius = 0.0f;
    first.idleChance = first.reverseChance = 0;
    first.next = first.prev = 0;
    for (int32_t c = 0; c < 3; ++c)
        first.position[c] = gEditorPickPoint[c];
    SetProgramActorAnimation(&a, a.person.walkAnimation);
    a.loopPath = p.loop->checked;
    a.repeatPath = p.repeat->checked;
    a.lookAt = p.lookAt->checked;
    a.action = a.actionActive = p.action->checked;
    a.raycast = p.raycast->checked;
    a.collision = p.collision->checked;
    // The walker flares are placed at the pick point's height when raycast is on, and otherwise at
    // the Y typed into the page.
    PlaceWalkerFlares(&a, 0, a.raycast ? gEditorPickPoint[1] : Value(p.defaultY));
    // A carrier needs a partner other than itself.
    if (a.modelIndex != 21 || gSelectedProgram == 0)
        return;
    // Model 21 becomes a carrier only when its model has the named joint. The partner is always
    // record 0, which the check above keeps distinct from the new record.
    const int32_t joint = VEK_FindJoint(&a.person.model, "wieloryb");
    if (joint < 0)
        return;
    ProgramActor& partner = gProgramActors[0];
    a.carryJoint = joint;
    a.carriedModel = &partner.person.model;
    SetActorAnimation(&a.person, 29, 1);
    a.moving = 1;
    partner.person.struck = 1;
    SetActorAnimation(&partner.person, 8, 1);
}

void DeleteProgram()
{
    if (!ProgramSelected())
        return;
    // Later records shift down over the deleted one. For example, with 4 records and record 1
    // selected: the count becomes 3, record 1's model is released, and records 2 and 3 move to 1
    // and 2. Slot 3's model is then reset. A carrier pointing at old record 1 loses its partner,
    // one pointing at old record 3 now points at slot 2, and the selection becomes 0.
    const int32_t count = --gProgramActorCount;
    VEK_ReleaseModel(&gProgramActors[gSelectedProgram].person.model, 0);
    for (int32_t i = gSelectedProgram; i < count; ++i)
        gProgramActors[i] = gProgramActors[i + 1];
    // The vacated slot gives up the model that moved down with its record,
    // so no model has two owners; a carrier's link to a moved partner
    // follows it.
    if (count >= gSelectedProgram)
        VEK_InitModel(&gProgramActors[count].person.model);
    for (int32_t i = 0; i < count; ++i) {
        VEK_Ms3d_model*& carried = gProgramActors[i].carriedModel;
        for (int32_t j = gSelectedProgram; j <= count && carried; ++j)
            if (carried == &gProgramActors[j].person.model)
                carried = j == gSelectedProgram ? nullptr : &gProgramActors[j - 1].person.model;
    }
    // Deleting record 0 leaves the selection at -1, meaning no program.
    --gSelectedProgram;
}

void AddPointAnimation()
{
    if (!PointSelected())
        return;
    ProgramPoint& pt = Point();
    if (pt.animationCount >= POINT_ANIMATION_CAPACITY || pt.animationCount < 0)
        return;
    const ProgramPage& p = gProgramPage;
    // The new entry goes at the end of the point's entries and becomes the selected one, with its
    // fields taken from the page's controls.
    gSelectedAnimEntry = pt.animationCount++;
    PointAnimation& e = pt.animations[gSelectedAnimEntry];
    e.loop = p.animLoop->checked ? 1 : 0;
    e.animation = p.animation->selected;
    e.delayMin = Whole(p.delayMin);
    e.delayMax = Whole(p.delayMax);
    // The row is appended to the rows already listed instead of rebuilding the list, so the list
    // must already show this point's entries.
    std::vector<std::vector<std::string>> rows = gProgramPage.animList->rows;
    rows.push_back(EntryRow(gSelectedAnimEntry, e));
    SetPanelRows(gProgramPage.animList, rows);
}

void DeletePointAnimation()
{
    if (!EntrySelected())
        return;
    ProgramPoint& pt = Point();
    // Later entries shift down one place; the selection moves to the entry before, or to -1 when
    // the first entry was deleted.
    const int32_t count = --pt.animationCount;
    for (int32_t i = gSelectedAnimEntry; i < count; ++i)
        pt.animations[i] = pt.animations[i + 1];
    --gSelectedAnimEntry;
}

int32_t OnTestPanelCommand(PanelControl*, uint32_t message, uintptr_t first, intptr_t second)
{
    // Only command and notify messages are handled, and the result is 0 for every message.
    if (message == PANEL_MSG_COMMAND)
        OnCommand(PanelCommandId(first), PanelCommandCode(first));
    else if (message == PANEL_MSG_NOTIFY)
        OnNotify((const PanelNotify*)second);
    return 0;
}
