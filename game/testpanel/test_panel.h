#pragma once
// The developer's editor window "GUI Heli Panel": a main form with a status
// bar, a menu bar and five tab pages, and the small language form "RFL".
// CreateTestPanel makes every form and control in a fixed order (the command
// ids follow from it) and then assembles them; F12 in developer mode shows
// and hides the main form, which is never destroyed while the game runs.
#include <cstdint>

#include "panel_kit.h"

enum { TEST_PANEL_PAGES = 5, LANGUAGE_RADIOS = 5, HELI_FLIGHT_FIELDS = 15, HELI_POSITION_FIELDS = 4 };

struct LanguageForm {
    PanelControl* form;
    PanelControl* radios[LANGUAGE_RADIOS];  // "Deutsch" .. "Italiano": language 0 .. 4
    PanelControl* ok;
};

struct TestPanelWindow {
    PanelControl* form;
    PanelControl* statusBar;
    PanelControl* tabs;
    PanelControl* menuBar;
    PanelControl* pages[TEST_PANEL_PAGES];  // Program, Event, Config, Heli, Body
    int32_t fileMenu, helpMenu;
    int32_t loadEventData, saveEventData, loadProgramData, saveProgramData, saveHelicopterData, loadVehicles,
        saveVehicles, exitEntry, aboutEntry;  // menu command ids
};

struct ProgramPage {
    PanelControl* page;
    // Program section.
    PanelControl *debug, *camera, *gotoTarget, *add, *remove, *status, *list;
    PanelControl *actorIndexLabel, *actorIndex, *actorRunLabel, *actorRun, *actorWalkLabel, *actorWalk;
    PanelControl *defaultYLabel, *defaultY, *loop, *repeat, *lookAt, *action, *raycast, *freeSelected, *collision;
    // Point section.
    PanelControl *pointStatus, *pointList, *pointRule, *pointAdd, *pointDelete, *radLabel, *rad;
    PanelControl *idleLabel, *idle, *reverseLabel, *reverse, *pointRepeat, *pointFreeSelected;
    // Animation-entry section.
    PanelControl *animStatus, *animList, *animRule, *animAdd, *animDelete, *animLoop, *animation;
    PanelControl *delayMinLabel, *delayMin, *delayMaxLabel, *delayMax, *animFreeSelected;
};

struct EventPage {
    PanelControl* page;
    PanelControl *debug, *add, *remove, *status, *list, *requiredLabel, *required;
    PanelControl *replaceIdLabel, *replaceId, *replaceModelLabel, *replaceModel, *animModelLabel, *animModel;
    PanelControl *animSpeedLabel, *animSpeed, *frameBegLabel, *frameBeg, *frameEndLabel, *frameEnd;
    PanelControl *walkerLabel, *walker, *sourceRadLabel, *sourceRad, *setSource, *setTarget;
    PanelControl* flags[6];  // "#fire" .. "#animation"
    PanelControl* animLoop;
};

struct ConfigPage {
    PanelControl* page;
    PanelControl *debugSector, *viewDistLabel, *viewDist, *maxXLabel, *maxX, *maxZLabel, *maxZ;
    PanelControl *debugTerrainData, *update, *dataMaxXLabel, *dataMaxX, *dataMaxZLabel, *dataMaxZ;
    PanelControl *dataTreeLabel, *dataTree, *cascadeLabel, *cascadeSize, *splitLabel, *split;
    PanelControl *biasLabel, *bias, *farLabel, *farSlider, *farValue, *fMaxZLabel, *fMaxZ;
    PanelControl *stepLabel, *stepSlider, *stepValue;
};

struct HeliPage {
    PanelControl* page;
    PanelControl* flightUpdate;
    PanelControl* flightLabels[HELI_FLIGHT_FIELDS];
    PanelControl* flightFields[HELI_FLIGHT_FIELDS];
    PanelControl* rule;
    PanelControl* positionUpdate;
    PanelControl* positionLabels[HELI_POSITION_FIELDS];
    PanelControl* positionFields[HELI_POSITION_FIELDS];
};

struct BodyPage {
    PanelControl* page;
    PanelControl *normal, *raytest, *speedLabel, *speedPos, *speedRot;
    PanelControl* cloneMaxLabel;
    PanelControl* cloneMax[3];
    PanelControl* cloneRotLabel;
    PanelControl* cloneRot[3];
    PanelControl* cloneStepLabel;
    PanelControl* cloneStep[3];
    PanelControl *undo, *save;
};

extern LanguageForm gLanguageForm;
extern TestPanelWindow gTestPanel;
extern ProgramPage gProgramPage;
extern EventPage gEventPage;
extern ConfigPage gConfigPage;
extern HeliPage gHeliPage;
extern BodyPage gBodyPage;

// The program's icon given to both forms ("gfx/panelicon.png").
extern const char kTestPanelIconPath[];

// Creates the forms and controls (ids 151 to 323) and assembles them (menu
// ids 324 to 332, columns, combo items, the shadow settings, the language
// radio button, "Undo" disabled). Opens the GTK backend when a display
// allows it, unless the kit was started before. Call once, on the game
// thread, before the game window exists.
void CreateTestPanel();
// Every record gone and the counter back at 150 (exit, tests).
void DestroyTestPanel();

// Shows or hides the main form; showing gives it the focus (again).
void ShowTestPanel(bool show);
void SetUndoButtonState(bool enabled);
bool IsCameraBoxChecked();
void ShowLanguageForm(bool visible);
