/*
 * Builds the developer editor window and its small language form as trees of panel controls,
 * stores each created control in the global page structs, then wires callbacks, menus, list
 * columns, combo items and the shadow settings. A file-scope parent pointer, sParent, is the
 * parent of every control made through the helpers, so each page-filling function must run while
 * sParent points at its page. CreateTestPanel starts the kit, creates all controls, then assembles
 * them, and assembly relies on every control already existing. DestroyTestPanel tears the controls
 * down and value-initialises the globals, so their pointers become null and the small accessors at
 * the end return early.
 */
#include "test_panel.h"

#include <cstdio>

#include "language.h"
#include "panel_pages.h"
#include "shadow_cascade_config.h"
#include "terrain_grid.h"
#include "trees.h"
#include "vek_tokenizer.h"

LanguageForm gLanguageForm;
TestPanelWindow gTestPanel;
ProgramPage gProgramPage;
EventPage gEventPage;
ConfigPage gConfigPage;
HeliPage gHeliPage;
BodyPage gBodyPage;

const char kTestPanelIconPath[] = "gfx/panelicon.png";

namespace {

// Every helper below reads this at call time, so whoever calls a page filler must set it first; it
// is null before creation starts and after CreateTestPanelControls ends.
PanelControl* sParent = nullptr;  // the form or page being filled

// All the shorthand helpers go through here, so each control's parent is whatever sParent holds at
// the moment of the call.
PanelControl* Make(PanelKind kind, const char* text, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return CreatePanelControl(kind, text, x, y, w, h, sParent);
}

// Each helper fixes the height for its kind (labels and fields 22, checks 21, buttons 24); only
// the position and an optional width vary, which keeps rows placed 27 apart aligned.
PanelControl* Label(const char* text, int32_t x, int32_t y, int32_t w = 100)
{
    return Make(PANEL_LABEL, text, x, y, w, 22);
}

PanelControl* Check(const char* text, int32_t x, int32_t y, int32_t w = 100)
{
    return Make(PANEL_CHECK, text, x, y, w, 21);
}

PanelControl* Button(const char* text, int32_t x, int32_t y, int32_t w = 100)
{
    return Make(PANEL_BUTTON, text, x, y, w, 24);
}

PanelControl* Field(PanelKind kind, const char* text, int32_t x, int32_t y, int32_t w = 45)
{
    return Make(kind, text, x, y, w, 22);
}

// Always 100 wide and 200 tall; the Config page's cascade-size combo is made with the same numbers
// through Make directly.
PanelControl* Combo(int32_t x, int32_t y)
{
    return Make(PANEL_COMBO, "", x, y, 100, 200);
}

// Always at x 0, 265 wide and 173 tall, so only the top varies: the Program list at 59 ends at
// 232, and the point list starts at 267.
PanelControl* List(int32_t y)
{
    return Make(PANEL_LIST, "", 0, y, 265, 173);
}

// A separator 2 pixels tall.
PanelControl* Rule(int32_t x, int32_t y, int32_t w)
{
    return Make(PANEL_SEPARATOR, "", x, y, w, 2);
}

// Decimal text of an integer, for example 20 gives "20"; used for initial field texts and the
// split count.
std::string WholeText(int32_t value)
{
    return std::to_string(value);
}

// Creates a top-level form with no parent, then points sParent at it so the radios and the Ok
// button become its children. Radio i sits at y 10 + 30·i (10, 40, … 130), and its index is the
// language number later checked from gLanguage.
void CreateLanguageForm()
{
    LanguageForm& f = gLanguageForm;
    f.form = CreatePanelControl(PANEL_FORM, "RFL", 0, 0, 170, 250, nullptr);
    sParent = f.form;
    static const char* const kNames[LANGUAGE_RADIOS] = {"Deutsch", "English", "Fran\xC3\xA7" "ais", "Espanol",
                                                        "Italiano"};
    for (int32_t i = 0; i < LANGUAGE_RADIOS; ++i)
        f.radios[i] = Make(PANEL_RADIO, kNames[i], 50, 10 + 30 * i, 100, 20);
    f.ok = Make(PANEL_BUTTON, "Ok", 5, 190, 154, 24);
}

// Three stacked sections, each with a status label and a list on the left and its edit controls in
// columns x 275 and 385 on the right: program rows from y 5, points from y 245, animation entries
// from y 453.
void CreateProgramPage()
{
    ProgramPage& p = gProgramPage;
    p.debug = Check("Debug", 5, 5, 60);
    p.camera = Check("Camera", 65, 5, 60);
    p.gotoTarget = Button(" goto Target", 165, 5);
    p.add = Button("    Add     ", 275, 5);
    p.remove = Button("   Delete   ", 385, 5);
    p.status = Label("Program: 0", 5, 37, 265);
    p.list = List(59);
    p.actorIndexLabel = Label("Actor Index:", 275, 35, 265);
    p.actorIndex = Combo(385, 32);
    p.actorRunLabel = Label("Actor Run:", 275, 62, 265);
    p.actorRun = Combo(385, 59);
    p.actorWalkLabel = Label("Actor Walk:", 275, 89, 265);
    p.actorWalk = Combo(385, 86);
    p.defaultYLabel = Label("Default Y:", 275, 116);
    p.defaultY = Field(PANEL_EDIT, "0", 385, 113, 100);
    p.loop = Check("Loop", 275, 140);
    p.repeat = Check("Repeat", 385, 140);
    p.lookAt = Check("Look At", 275, 167);
    p.action = Check("Action", 385, 167);
    p.raycast = Check("Raycast", 275, 194);
    p.freeSelected = Button("Free Selected", 385, 194);
    p.collision = Check("Collision", 275, 221);

    // The point section begins here; its rule at y 251 separates the right-hand column from the
    // program controls above.
    p.pointStatus = Label("Point: 0", 5, 245, 265);
    p.pointList = List(267);
    p.pointRule = Rule(275, 251, 210);
    p.pointAdd = Button("    Add     ", 275, 265);
    p.pointDelete = Button("   Delete   ", 385, 265);
    p.radLabel = Label("Rad:", 275, 295);
    p.rad = Field(PANEL_EDIT, "0", 385, 292, 100);
    p.idleLabel = Label("Idle (0-100%):", 275, 322);
    p.idle = Field(PANEL_SPIN, "0", 385, 319, 100);
    p.reverseLabel = Label("Reverse (0-100%):", 275, 349);
    p.reverse = Field(PANEL_SPIN, "0", 385, 346, 100);
    p.pointRepeat = Check("Repeat", 275, 373);
    p.pointFreeSelected = Button("Free Selected", 385, 400);

    // The animation-entry section begins here, laid out the same way as the point section.
    p.animStatus = Label("Anim Data: 0", 5, 453, 265);
    p.animList = List(475);
    p.animRule = Rule(275, 461, 210);
    p.animAdd = Button("    Add     ", 275, 475);
    p.animDelete = Button("   Delete   ", 385, 475);
    p.animLoop = Check("Loop", 275, 502);
    p.animation = Combo(385, 502);
    p.delayMinLabel = Label("Animation delay min:", 275, 532);
    p.delayMin = Field(PANEL_SPIN, "0", 385, 529, 100);
    p.delayMaxLabel = Label("Animation delay max:", 275, 559);
    p.delayMax = Field(PANEL_SPIN, "0", 385, 556, 100);
    p.animFreeSelected = Button("Free Selected", 385, 610);
}

// The six flag checks sit under the list (which ends at y 232) at x 5, y 248 + 27·k, so the last
// is at 383; "Animation Loop" sits beside the first flag at x 115.
void CreateEventPage()
{
    EventPage& e = gEventPage;
    e.debug = Check("Debug", 5, 5);
    e.add = Button("    Add     ", 275, 5);
    e.remove = Button("   Delete   ", 385, 5);
    e.status = Label("Event: 0", 5, 37, 265);
    e.list = List(59);
    e.requiredLabel = Label("Required:", 275, 35, 265);
    e.required = Combo(385, 32);
    e.replaceIdLabel = Label("Replace ID:", 275, 62, 265);
    e.replaceId = Field(PANEL_EDIT, "0", 385, 59, 100);
    e.replaceModelLabel = Label("Replace mdl ID:", 275, 89, 265);
    e.replaceModel = Field(PANEL_EDIT, "0", 385, 86, 100);
    e.animModelLabel = Label("Animation mdl ID:", 275, 116);
    e.animModel = Field(PANEL_EDIT, "0", 385, 113, 100);
    e.animSpeedLabel = Label("Animation speed:", 275, 143);
    e.animSpeed = Field(PANEL_EDIT, "0", 385, 140, 100);
    e.frameBegLabel = Label("Animation frame beg:", 275, 170);
    e.frameBeg = Field(PANEL_EDIT, "0", 385, 167, 100);
    e.frameEndLabel = Label("Animation frame end:", 275, 197);
    e.frameEnd = Field(PANEL_EDIT, "0", 385, 194, 100);
    e.walkerLabel = Label("Walker Index:", 275, 224);
    e.walker = Field(PANEL_EDIT, "0", 385, 221, 100);
    e.sourceRadLabel = Label("Source Rad:", 275, 251);
    e.sourceRad = Field(PANEL_EDIT, "0", 385, 248, 100);
    e.setSource = Button("SetSourceXYZ", 275, 278);
    e.setTarget = Button("SetTargetXYZ", 385, 278);
    // The array order is the index order of e.flags.
    static const char* const kFlags[6] = {"#fire", "#explosion", "#replace", "#walker", "#sound", "#animation"};
    for (int32_t k = 0; k < 6; ++k)
        e.flags[k] = Check(kFlags[k], 5, 248 + 27 * k);
    e.animLoop = Check("Animation Loop", 115, 248);
}

// The terrain fields start from the current gTerrainColumns, gTerrainRows and gTreesPerCell. Each
// temporary string from WholeText lives until its Field call returns.
void CreateConfigPage()
{
    ConfigPage& c = gConfigPage;
    c.debugSector = Check("Debug Sector", 5, 5);
    c.viewDistLabel = Label("Sector View Dist:", 5, 35);
    c.viewDist = Field(PANEL_EDIT, "2000", 110, 32);
    c.maxXLabel = Label("Sector Max X:", 5, 62);
    c.maxX = Field(PANEL_SPIN, "20", 110, 59);
    c.maxZLabel = Label("Sector Max Z:", 5, 89);
    c.maxZ = Field(PANEL_SPIN, "20", 110, 86);
    c.debugTerrainData = Check("Debug Terrain Data", 5, 113, 200);
    c.update = Button("Update", 385, 113);
    c.dataMaxXLabel = Label("TData Max X:", 5, 143);
    c.dataMaxX = Field(PANEL_SPIN, WholeText(gTerrainColumns).c_str(), 110, 140);
    c.dataMaxZLabel = Label("TData Max Z:", 5, 170);
    c.dataMaxZ = Field(PANEL_SPIN, WholeText(gTerrainRows).c_str(), 110, 167);
    c.dataTreeLabel = Label("TData Tree:", 5, 197);
    c.dataTree = Field(PANEL_SPIN, WholeText(gTreesPerCell).c_str(), 110, 194);
    // The shadow controls start near the bottom (y 562 to 621) and receive their values later in
    // PutShadowSettings.
    c.cascadeLabel = Label("Cascaded Shadow:", 5, 565);
    c.cascadeSize = Make(PANEL_COMBO, "", 147, 562, 100, 200);
    c.splitLabel = Label("Split:", 275, 565, 45);
    c.split = Field(PANEL_SPIN, "4", 330, 562);
    c.biasLabel = Label("Bias:", 385, 565, 40);
    c.bias = Field(PANEL_EDIT, "0", 430, 562, 55);
    c.farLabel = Label("Far:", 5, 593);
    c.farSlider = Make(PANEL_SLIDER, "", 55, 590, 200, 30);
    // Read-only fields beside each slider start empty.
    c.farValue = Field(PANEL_READONLY_EDIT, "", 330, 590);
    c.fMaxZLabel = Label("FMaxZ:", 385, 593, 40);
    c.fMaxZ = Field(PANEL_EDIT, "0", 430, 590, 55);
    c.stepLabel = Label("Step:", 5, 621);
    c.stepSlider = Make(PANEL_SLIDER, "", 55, 618, 200, 30);
    c.stepValue = Field(PANEL_READONLY_EDIT, "", 330, 618);
}

// Flight row k puts its label at y 8 + 27·k and its field at 5 + 27·k; with 15 rows the last field
// is at 383, the rule at 421 lies below, and the four position rows follow at 437 to 518.
void CreateHeliPage()
{
    HeliPage& h = gHeliPage;
    static const char* const kFlight[HELI_FLIGHT_FIELDS] = {
        "Linear Speed:",       "Linear FDrag:",          "Linear FForce:",       "Linear Speed Up:",
        "Linear Speed Front:", "Linear Speed Right:",    "Angular Speed:",       "Angular FDrag:",
        "Angular FForce:",     "Angular Speed Up:",      "Angular Speed Front:", "Angular Speed Right:",
        "Stabilise Speed Up:", "Stabilise Speed Front:", "Stabilise Speed Right:"};
    static const char* const kPosition[HELI_POSITION_FIELDS] = {"Position Vir1y:", "Position Vir1z:",
                                                                "Position Vir2y:", "Position Vir2z:"};
    h.flightUpdate = Button("   Update   ", 385, 5);
    // Labels and fields are made in separate loops, so all labels are created before any field,
    // and the creation order fixes the ids.
    for (int32_t k = 0; k < HELI_FLIGHT_FIELDS; ++k)
        h.flightLabels[k] = Label(kFlight[k], 5, 8 + 27 * k, 120);
    for (int32_t k = 0; k < HELI_FLIGHT_FIELDS; ++k)
        h.flightFields[k] = Field(PANEL_EDIT, "0.0", 110, 5 + 27 * k);
    h.rule = Rule(5, 421, 280);
    h.positionUpdate = Button("   Update   ", 385, 437);
    for (int32_t k = 0; k < HELI_POSITION_FIELDS; ++k)
        h.positionLabels[k] = Label(kPosition[k], 5, 440 + 27 * k, 120);
    for (int32_t k = 0; k < HELI_POSITION_FIELDS; ++k)
        h.positionFields[k] = Field(PANEL_EDIT, "0.0", 110, 437 + 27 * k);
}

// Each X/Y/Z row has three fields at x 110, 165 and 220 (110 + 55·i); the clone steps start at
// "5", the others at "0" or "1".
void CreateBodyPage()
{
    BodyPage& b = gBodyPage;
    b.normal = Check("Normal", 5, 5);
    b.raytest = Check("Raytest", 115, 5);
    b.speedLabel = Label("Speed POS/ROT:", 5, 35);
    b.speedPos = Field(PANEL_EDIT, "1", 110, 32);
    b.speedRot = Field(PANEL_EDIT, "1", 165, 32);
    b.cloneMaxLabel = Label("Clone Max X/Y/Z:", 5, 62);
    for (int32_t i = 0; i < 3; ++i)
        b.cloneMax[i] = Field(PANEL_SPIN, "0", 110 + 55 * i, 59);
    b.cloneRotLabel = Label("Clone Rot X/Y/Z:", 5, 89);
    for (int32_t i = 0; i < 3; ++i)
        b.cloneRot[i] = Field(PANEL_EDIT, "0", 110 + 55 * i, 86);
    b.cloneStepLabel = Label("Clone Step X/Y/Z:", 5, 116);
    for (int32_t i = 0; i < 3; ++i)
        b.cloneStep[i] = Field(PANEL_EDIT, "5", 110 + 55 * i, 113);
    b.undo = Button("Undo", 385, 86);
    b.save = Button("Save", 385, 113);
}

// Every form and control, in the order that hands out ids 151 to 323.
void CreateTestPanelControls()
{
    // The language form is created before the main form.
    CreateLanguageForm();
    TestPanelWindow& t = gTestPanel;
    // The main form has no parent; its status bar and tab strip are created before the menu bar.
    t.form = CreatePanelControl(PANEL_FORM, "GUI Heli Panel", 0, 0, 510, 750, nullptr);
    sParent = t.form;
    t.statusBar = Make(PANEL_STATUS_BAR, "", 0, 0, 0, 0);
    int32_t w, h;
    // The tab strip is sized to the client area the form reports at this point.
    PanelClientSize(t.form, &w, &h);
    t.tabs = Make(PANEL_TABS, "", 0, 0, w, h);
    static const char* const kTabs[TEST_PANEL_PAGES] = {"Program ", "Event ", "Config ", "Heli ", "Body "};
    // One tab per caption, in the same order as kPages and kFill.
    for (const char* tab : kTabs)
        AddPanelTab(t.tabs, tab);
    t.menuBar = Make(PANEL_MENU_BAR, "", 0, 0, 0, 0);
    static const char* const kPages[TEST_PANEL_PAGES] = {"Program", "Event", "Config", "Heli", "Body"};
    // kPages, kFill and pageSlots share one index, and AttachPanelPage later joins tab i to page
    // i, so the three lists must keep the order Program, Event, Config, Heli, Body.
    static void (*const kFill[TEST_PANEL_PAGES])() = {CreateProgramPage, CreateEventPage, CreateConfigPage,
                                                      CreateHeliPage, CreateBodyPage};
    PanelControl** pageSlots[TEST_PANEL_PAGES] = {&gProgramPage.page, &gEventPage.page, &gConfigPage.page,
                                                  &gHeliPage.page, &gBodyPage.page};
    for (int32_t i = 0; i < TEST_PANEL_PAGES; ++i) {
        // Pages take t.form as their parent explicitly rather than through sParent. Each pointer
        // is also stored in its page struct, which AssembleTestPanel uses to install the page's
        // callback.
        t.pages[i] = CreatePanelControl(PANEL_PAGE, kPages[i], 0, 0, 0, 0, t.form);
        *pageSlots[i] = t.pages[i];
        // sParent is switched before the filler runs, so every control the filler makes lands on
        // this page.
        sParent = t.pages[i];
        kFill[i]();
    }
    // Cleared so that no page stays set as the implicit parent.
    sParent = nullptr;
}

// Two top menus and nine entries are added in a fixed order; the returned ids of the menus and
// entries are kept in gTestPanel, while the separators' ids are not kept.
void BuildMenus()
{
    TestPanelWindow& t = gTestPanel;
    t.fileMenu = AddPanelMenu(t.menuBar, "&File");
    t.helpMenu = AddPanelMenu(t.menuBar, "&Help");
    t.loadEventData = AddPanelMenuEntry(t.menuBar, t.fileMenu, "Load Event Data");
    t.saveEventData = AddPanelMenuEntry(t.menuBar, t.fileMenu, "Save Event Data");
    AddPanelMenuSeparator(t.menuBar, t.fileMenu);
    t.loadProgramData = AddPanelMenuEntry(t.menuBar, t.fileMenu, "Load Program Data");
    t.saveProgramData = AddPanelMenuEntry(t.menuBar, t.fileMenu, "Save Program Data");
    AddPanelMenuSeparator(t.menuBar, t.fileMenu);
    t.saveHelicopterData = AddPanelMenuEntry(t.menuBar, t.fileMenu, "Save Helicopter Data");
    AddPanelMenuSeparator(t.menuBar, t.fileMenu);
    t.loadVehicles = AddPanelMenuEntry(t.menuBar, t.fileMenu, "Load Vehicles");
    t.saveVehicles = AddPanelMenuEntry(t.menuBar, t.fileMenu, "Save Vehicles");
    AddPanelMenuSeparator(t.menuBar, t.fileMenu);
    t.exitEntry = AddPanelMenuEntry(t.menuBar, t.fileMenu, "E&xit");
    t.aboutEntry = AddPanelMenuEntry(t.menuBar, t.helpMenu, "&About");
}

// Columns are added left to right in vector order.
void AddColumns(PanelControl* list, const std::vector<PanelColumn>& columns)
{
    for (const PanelColumn& c : columns)
        AddPanelColumn(list, c.caption, c.width);
}

// A null name becomes an empty item, so item positions keep matching table indices; then the given
// index is selected.
void FillNames(PanelControl* combo, const PanelNameTable& table, int32_t selected)
{
    for (int32_t i = 0; i < table.count; ++i)
        AddPanelItem(combo, table.names[i] ? table.names[i] : "");
    SetPanelSelection(combo, selected);
}

std::string TenDecimals(float value)
{
    char text[80];
    VEK_FormatFloat(text, value, 10);
    return text;
}

// Selection 3 is the fourth item, " 4096x4096". The split field shows cascadeCount, the bias and
// FMaxZ fields show bias and casterMargin, and the sliders show farDistance and splitWeight.
void PutShadowSettings()
{
    ConfigPage& c = gConfigPage;
    const ShadowCascadeConfig& s = gShadowCascadeConfig;
    for (const char* item : {" 512x512", " 1024x1024", " 2048x2048", " 4096x4096"})
        AddPanelItem(c.cascadeSize, item);
    SetPanelSelection(c.cascadeSize, 3);
    SetPanelText(c.split, WholeText(s.cascadeCount));
    SetPanelText(c.bias, TenDecimals(s.bias));
    SetPanelText(c.fMaxZ, TenDecimals(s.casterMargin));
    // Each position reaches the Config page as a drag would.
    SetPanelRange(c.farSlider, 0, 2500);
    // The slider holds the distance truncated toward zero, for example 1800.7 gives 1800.
    SetPanelPosition(c.farSlider, (int32_t)s.farDistance);
    SetPanelText(c.farSlider, "");
    ClearPanelTicks(c.farSlider);
    SetPanelRange(c.stepSlider, 0, 1500);
    // splitWeight is held in thousandths, for example 0.75 gives 750; the 0..1500 range spans
    // weights from 0 to 1.5.
    SetPanelPosition(c.stepSlider, (int32_t)(1000.0 * (double)s.splitWeight));
    SetPanelText(c.stepSlider, "");
    ClearPanelTicks(c.stepSlider);
}

// Runs after every control exists. It installs icons and callbacks, builds the menus, attaches
// pages to tabs, fills combos and list columns, and sets the initial states.
void AssembleTestPanel()
{
    TestPanelWindow& t = gTestPanel;
    SetPanelIcon(t.form, kTestPanelIconPath);
    SetPanelIcon(gLanguageForm.form, kTestPanelIconPath);

    // Each form and each page gets its own callback; the Program page's is OnTestPanelCommand.
    SetPanelProc(gLanguageForm.form, OnLanguageRadio);
    SetPanelProc(t.form, OnTestPanelMenu);
    SetPanelProc(gProgramPage.page, OnTestPanelCommand);
    SetPanelProc(gEventPage.page, OnEventPageCommand);
    SetPanelProc(gConfigPage.page, OnConfigPageCommand);
    SetPanelProc(gHeliPage.page, OnHeliPageCommand);
    SetPanelProc(gBodyPage.page, OnBodyPageCommand);

    BuildMenus();
    for (int32_t i = 0; i < TEST_PANEL_PAGES; ++i)
        AttachPanelPage(t.tabs, i, t.pages[i]);

    // The "Required" choices are indices 0 to 4, starting at "Any".
    for (const char* item : {"Any", "Car", "Heli", "Ship", "Human"})
        AddPanelItem(gEventPage.required, item);
    SetPanelSelection(gEventPage.required, 0);
    FillNames(gProgramPage.actorIndex, gPanelNameTables.actorModels, 0);
    const PanelNameTable& animations = gPanelNameTables.actorAnimations;
    // One pass fills all three combos from the same table, so item i in each is names[i]; the run,
    // walk and animation selections then pick items 3, 2 and 0.
    for (int32_t i = 0; i < animations.count; ++i)
        for (PanelControl* combo : {gProgramPage.actorRun, gProgramPage.actorWalk, gProgramPage.animation})
            AddPanelItem(combo, animations.names[i] ? animations.names[i] : "");
    SetPanelSelection(gProgramPage.actorRun, 3);
    SetPanelSelection(gProgramPage.actorWalk, 2);
    SetPanelSelection(gProgramPage.animation, 0);

    // The Program list gets 12 columns, the point list 9, the animation list 5 and the Event list
    // 12.
    AddColumns(gProgramPage.list, {{"Num", 40}, {"Actor", 100}, {"Points", 50}, {"Anim Run", 120},
                                   {"Anim Walk", 120}, {"Y", 60}, {"Loop", 60}, {"Repeat", 60},
                                   {"LookAt", 60}, {"Action", 60}, {"Raycast", 60}, {"Collision", 60}});
    AddColumns(gProgramPage.pointList, {{"Num", 40}, {"Rad", 50}, {"Idle", 50}, {"Reverse", 60},
                                        {"Animation", 60}, {"X", 60}, {"Y", 60}, {"Z", 60}, {"Repeat", 60}});
    AddColumns(gProgramPage.animList,
               {{"Num", 40}, {"Animation", 120}, {"Delay min", 60}, {"Delay max", 60}, {"Loop", 40}});
    AddColumns(gEventPage.list, {{"Num", 40}, {"Flag", 50}, {"Required", 60}, {"Replace ID", 70},
                                 {"Replace mdl ID", 90}, {"Animation mdl ID", 110}, {"Animation speed", 100},
                                 {"Animation frame beg", 120}, {"Animation frame end", 120},
                                 {"Animation loop", 90}, {"Walker Index", 80}, {"Source Rad", 70}});

    PutShadowSettings();

    // An out-of-range gLanguage leaves every radio unchecked instead of indexing past the array.
    if (gLanguage >= 0 && gLanguage < LANGUAGE_RADIOS)
        SetPanelChecked(gLanguageForm.radios[gLanguage], true);
    // The language form starts hidden until ShowLanguageForm shows it, and "Undo" starts disabled
    // until SetUndoButtonState enables it.
    SetPanelVisible(gLanguageForm.form, false);
    SetPanelEnabled(gBodyPage.undo, false);
}

}  // namespace

// Whole values print with no decimals and others with two, for example 3.0 gives "3", -1.0 gives
// "-1" and 2.5 gives "2.50".
std::string FormatPanelNumber(double value)
{
    char text[64];
    if (value == (double)(long)value)
        snprintf(text, sizeof text, "%ld", (long)value);
    else
        snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The order matters: the kit is started before any control is made, and assembly needs every
// control already created.
void CreateTestPanel()
{
    StartPanelKit(true);
    CreateTestPanelControls();
    AssembleTestPanel();
}

// After the controls are destroyed and the helicopter page fill is forgotten, every global is
// reset to value-initialised state, so its control pointers become null and the checks below
// return early.
void DestroyTestPanel()
{
    DestroyPanelControls();
    ForgetHeliPageFill();
    gLanguageForm = LanguageForm{};
    gTestPanel = TestPanelWindow{};
    gProgramPage = ProgramPage{};
    gEventPage = EventPage{};
    gConfigPage = ConfigPage{};
    gHeliPage = HeliPage{};
    gBodyPage = BodyPage{};
}

void ShowTestPanel(bool show)
{
    // Does nothing before CreateTestPanel or after DestroyTestPanel, while the form pointer is
    // null.
    if (!gTestPanel.form)
        return;
    SetPanelVisible(gTestPanel.form, show);
    if (show)
        FocusPanelForm(gTestPanel.form);
}

void SetUndoButtonState(bool enabled)
{
    if (gBodyPage.undo)
        SetPanelEnabled(gBodyPage.undo, enabled);
}

bool IsCameraBoxChecked()
{
    // False when the checkbox does not exist; otherwise reads the control's checked field
    // directly.
    return gProgramPage.camera && gProgramPage.camera->checked;
}

void ShowLanguageForm(bool visible)
{
    if (gLanguageForm.form)
        SetPanelVisible(gLanguageForm.form, visible);
}
