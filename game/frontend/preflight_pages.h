#pragma once
// The pages behind the pre-flight room's objects: the monitor's mission and
// helicopter sheet, the statistics board and the television's time and
// weather. Each page is a step over one frame's input snapshot plus a draw;
// the blocking loops feed the steps from the window. W and H are the screen
// size; drawing is y up, the cursor y down.
#include <cstdint>
#include <string>
#include <vector>

struct VehicleValues;

extern int32_t gWeatherPreset;   // the free flight's weather preset 0..4, kept from visit to visit
extern int32_t gDataSheetHeli;   // the helicopter the data sheet loaded last
extern int32_t gDevTuneExtra;    // the fourth tuning value (numpad 3 / 2 on the sheet)

// ---- the mission and helicopter sheet ---------------------------------------------

enum {
    SHEET_ITEM_MISSION = 0,
    SHEET_ITEM_HELICOPTER = 1,
    SHEET_ITEM_BACK = 2,
    SHEET_ITEM_START = 3,
    SHEET_ITEM_COUNT = 4,
    SHEET_STAY = 0,  // a pass's result: the page goes on
    SHEET_BACK = 1,  // the back item: false to the room at once
    SHEET_FLY = 2,   // start: true to the room
    SHEET_ESC = 3,   // Esc: false to the room after this pass's swap
    SHEET_HELI_FIRST = 0,
    SHEET_HELI_LAST = 4,  // the arrows reach helicopters 0 to 4
    MENU_TEXT_START_HINT = 86,  // why "Start" is grey
};

// The page's state; every call of DrawHeliDataSheet starts from these values,
// but for the helicopter tab counted as shown when the selected helicopter is
// the one the tab last showed in this run.
struct SheetState {
    int32_t activeItem = SHEET_ITEM_MISSION;
    int32_t hoveredItem = -1;
    bool heliTabShown = false;
    bool heliLoaded = false;
    float modelAngle = 40.0f;
    uint8_t clickLatch = 1;  // a button held on entry does not click
    bool leftArrowHovered = false, rightArrowHovered = false;
};

// One pass's input: the cursor (y down) and the held buttons and keys.
struct SheetInput {
    int32_t mouseX = 0, mouseY = 0;
    bool mouseDown = false, escDown = false;
};

// What the page does to the world, replaceable by a test without files or a
// window: the mission load with its map, and the menu helicopter's load.
struct SheetServices {
    bool (*loadMissionAndMap)(int32_t mission);
    void (*loadMenuHelicopter)(int32_t number, uint8_t reload);
};
extern SheetServices gSheetServices;
extern const SheetServices kProgramSheetServices;

// Whether the mission's "#heli_support" mask holds helicopter n (bit n + 1).
bool HeliSupported(uint32_t mask, int32_t heli);
// The menu text that says why "Start" is grey (the chosen helicopter is not
// one the mission takes) under the sheet's items; -1 while it is not grey.
int32_t SheetStartHintText(bool heliTabShown);
// The arrows of each tab, shown (and only then hovered or acting): the
// previous mission from mission 2 on, the next one when its file exists and
// the pilot has reached it (always in developer mode), the previous
// helicopter above 0 and the next one up to 3.
bool PrevMissionArrowShown();
bool NextMissionArrowShown();
bool PrevHeliArrowShown();
bool NextHeliArrowShown();
// Whether the cursor is over the left or right arrow's square.
bool OverLeftArrow(int32_t w, int32_t h, int32_t x, int32_t y);
bool OverRightArrow(int32_t w, int32_t h, int32_t x, int32_t y);
// The item under the cursor, -1 for none; widths are the items' text widths
// in font 1 (unscaled).
int32_t SheetItemAt(int32_t w, int32_t h, int32_t x, int32_t y, const double widths[SHEET_ITEM_COUNT]);
// The arrows of the shown tab hovered under the cursor (none off the tabs).
void HoverSheetArrows(SheetState* s, int32_t w, int32_t h, int32_t x, int32_t y);
// The alternative skin: in levels 1, 3 and 5 odd helicopters only, else always.
bool AlternativeSkinFor(int32_t level, int32_t heli);
// One pass after the drawing: the helicopter's load when it is due, the
// skin, the click with its item and arrows, and Esc. One of SHEET_STAY,
// SHEET_BACK, SHEET_FLY and SHEET_ESC.
int32_t StepHeliSheet(SheetState* s, const SheetInput& in);

// The page's tuning keys, outside developer mode too: numpad 7/4, 8/5 and
// 9/6 the three tuning values, 3/2 the fourth; K held makes a press worth
// 100. keyDown answers whether a virtual key is held.
void StepSheetTuneKeys(uint8_t (*keyDown)(int32_t code));

// The seven data lines of a helicopter: labels are fourth-block lines 5 to
// 0; the last line uses fourth-block line 6 as its format.
std::vector<std::string> HeliDataLines(const VehicleValues& v);
// Fourth-block line 6 with the capacity in place of its first "%d"; any other
// '%' sequence is shown as it is written.
std::string CapacityLine(const std::string& format, int32_t capacity);

// The television's weather icon for the selected mission: cloud and rain
// steps (0..2 each, rain + 2 in weather mode 1), or 7 at night.
int32_t WeatherIconFor(int32_t clouds, int32_t rain, int32_t weatherMode, double timeOfDay);
void UpdateWeatherIcon();

// A briefing cut into lines the way DrawWrappedText cuts captions, at 0.45
// within 0.5 W (font 1), drawn at 0.41 W from 0.27 H down.
void DrawBriefingText(const char* text);

// One pass of the page drawn in the current projection (the model's) and
// stepped; the picture goes to the monitor's texture when the page leaves
// or when the pass is not interactive. The tuning keys act when it is.
int32_t RunHeliSheetPass(SheetState* s, const SheetInput& in, bool interactive);
// Interactive: the page's own loop until the player leaves, true to start
// the mission flight (at the first click on start once the tab has shown
// the selected helicopter, in this visit or an earlier one). Otherwise one
// picture of the mission tab into the monitor's texture, false.
bool DrawHeliDataSheet(bool interactive);

// ---- the pilot statistics page ----------------------------------------------------

// Zero to three stars: clamp(missions / (crashes / 5 + 1) - 1, 0, 3) with
// integer divisions; a negative crash count counts as none.
int32_t PilotRating(int32_t missionsCompleted, int32_t crashCount);
// The five lines of the board, labels from the third block.
std::vector<std::string> PilotStatsLines();
// Whether the cursor is over the close button.
bool OverStatsClose(int32_t w, int32_t h, int32_t x, int32_t y);

struct StatsPageState {
    uint8_t clickLatch = 1;
};
struct PageInput {
    int32_t mouseX = 0, mouseY = 0;
    bool leftDown = false, rightDown = false, escDown = false;
};
// The statistics and weather pages' frame start: timing (60 / the ring's
// mean, unclamped), the input poll and the cursor, buttons and Esc.
PageInput StartPageFrame();
// A full-window 2D picture: blending on, depth test off, an orthographic
// W x H view pushed, the window cleared, colour white; EndPagePicture pops
// the view and leaves depth on, blending and the alpha test off.
void BeginPagePicture();
void EndPagePicture();

// One frame's input: true when the page closes.
bool StepStatsPage(StatsPageState* s, const PageInput& in);

void DrawStatsPage();
void DrawStatsScreen();

// ---- the time-and-weather page and the television -----------------------------------

// The clock's hours of a time of day (184.5 is midnight); above 24 less 24.
double ClockHours(double timeOfDay);
// Hours and minutes of a clock value.
void ClockTime(double hours, int32_t* hh, int32_t* mm);
// The icon of a preset in a level (level 4 has its own table).
int32_t PresetIcon(int32_t level, int32_t preset);

struct WeatherPageState {
    uint8_t leftLatch = 0, rightLatch = 0;  // clear: a held button counts in the first frame
};
enum { WEATHER_AREA_CLOCK = 1, WEATHER_AREA_ICON = 2, WEATHER_AREA_BACK = 4 };
// The areas under the cursor, as WEATHER_AREA_ bits.
int32_t WeatherAreasAt(int32_t w, int32_t h, int32_t x, int32_t y);
// One frame after the drawing: presets, the back button, the clock held,
// Esc and the icon's pulse. True when the page is left.
bool StepWeatherPage(WeatherPageState* s, const PageInput& in, float frameFactor);

// The television picture into gScreenCopyTexture.
void DrawTvPicture(bool bright, bool firstOverlay);
void RunTimeWeatherPage();

// The room's page seams filled with these pages.
void InstallPreflightPageSeams();
