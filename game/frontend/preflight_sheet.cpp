// The monitor's page: the mission tab (map, briefing, previous and next
// mission) and the helicopter tab (the turning model, its data sheet,
// previous and next helicopter), a back item and a start item.
#include "preflight_pages.h"

#include "asset_lists.h"
#include "bitmap_font.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "frame_rate.h"
#include "frame_timer.h"
#include "input_manager.h"
#include "key_latches.h"
#include "map_description.h"
#include "map_view.h"
#include "menu_backdrop.h"
#include "menu_frame.h"
#include "mission_block.h"
#include "mission_load.h"
#include "mission_world.h"
#include "preflight_room.h"
#include "profile.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "vehicle_def.h"
#include "vek_keys.h"
#include "vek_window.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Draws and runs the monitor's page in the room. RunHeliSheetPass draws one frame and hit-tests
// the items and arrows. It then calls StepHeliSheet, which applies a click or Esc, and copies the
// frame into the monitor texture when the pass is not interactive or is leaving. DrawHeliDataSheet
// either runs one such pass or loops on it until fly, back or Esc. The page works on the shared
// selection gSelectedHelicopter and on gMission, loading through the replaceable gSheetServices.
// sHeliSeenOnTab remembers which helicopter was shown, which is what lets Start fly.
// InstallPreflightPageSeams connects this page and the other pages to the room's seams.
int32_t gWeatherPreset;
int32_t gDataSheetHeli;
int32_t gDevTuneExtra;

// The program's real loaders; gSheetServices starts as a copy and can be swapped for other
// functions, and a null entry is skipped when called.
const SheetServices kProgramSheetServices = {LoadMissionAndMap, LoadMenuHelicopter};
SheetServices gSheetServices = kProgramSheetServices;

namespace {

// The items: menu text, baseline and the cursor band (fractions of H).
struct SheetItem {
    int32_t text;
    float baseline, bandTop, bandBottom;
};
// Draw baselines count from the bottom and cursor bands from the top, so each band sits near one
// minus its baseline. The first item is drawn at 0.80 H and hit between 0.17 and 0.20 H.
const SheetItem kItems[SHEET_ITEM_COUNT] = {
    {59, 0.80f, 0.17f, 0.20f},
    {58, 0.76f, 0.21f, 0.24f},
    {60, 0.19f, 0.78f, 0.81f},
    {63, 0.15f, 0.82f, 0.85f},
};

// Shared by every pass of this page, so the stripes keep moving between visits.
float sStripeOffset;  // kept between calls
// Copied from SheetState just before drawing, because PlaceSheetHelicopter is a callback with no
// parameters.
float sModelAngle;    // the turning helicopter's angle while it is drawn
// The helicopter last shown on the helicopter tab in this run, -1 for none.
// Start asks the player to look at the helicopter before the first flight;
// a later visit with the same helicopter flies at the first click, as the
// start item looks.
int32_t sHeliSeenOnTab = -1;

// Checks the current helicopter against the mission's support mask.
bool SelectedHeliSupported() { return HeliSupported(gMission.heliSupport, gSelectedHelicopter); }

// x of a text of n characters centred as the page's titles are.
float CentredX(float centre, size_t n, float scale)
{
    // Estimates the width as n times 0.00065 * 31 * W * scale and moves left by half of it. Ten
    // characters on a 1000-wide screen at scale 0.6 are about 120.9 wide, so centre 655 starts at
    // about 594.6.
    return centre - (float)n * 0.00065f * 31.0f * gScreenWidth * scale * 0.5f;
}

// Copies the whole frame buffer into gScreenTexture10, starting at texture origin 0,0.
void CopyToMonitor()
{
    glBindTexture(GL_TEXTURE_2D, gScreenTexture10);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, gScreenWidth, gScreenHeight);
}

// Both arrows come from one texture: the left takes u 0..0.5, or 0.5..1 when hovered, and the
// right runs its u backwards to mirror it. They are drawn at 0.55..0.59 H from the bottom, which
// matches the 0.41..0.45 hit box counted from the top.
void DrawArrows(const SheetState& s, bool leftShown, bool rightShown)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    const uint32_t tex = StartTextureByPath("gfx/nextprevbutton.png");
    if (leftShown) {
        const float u0 = s.leftArrowHovered ? 0.5f : 0.0f;
        DrawTexturedQuad2D(tex, u0, u0 + 0.5f, 1.0f, 0.0f, 0.38f * W, 0.42f * W, 0.55f * H, 0.59f * H);
    }
    if (rightShown) {
        const float u0 = s.rightArrowHovered ? 1.0f : 0.5f;
        DrawTexturedQuad2D(tex, u0, u0 - 0.5f, 1.0f, 0.0f, 0.90f * W, 0.94f * W, 0.55f * H, 0.59f * H);
    }
}

void DrawMissionTab(const SheetState& s)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawTexturedQuad2D(gMapTexture, 0.0f, 1.0f, 1.0f, 0.0f, 0.44f * W, 0.88f * W, 0.37f * H, 0.84f * H);
    glColor4f(0.7f, 0.83f, 0.23f, 0.8f);
    char title[96];
    snprintf(title, sizeof title, "%s %01d", MenuText(61).c_str(), gMission.missionNumber);
    PrintText((int32_t)CentredX(0.655f * W, strlen(title), 0.6f), (int32_t)(0.29f * H), title, 0, 0.6f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
    // The monitor text is preferred; otherwise the first part's text is used, and with neither no
    // briefing is shown.
    if (gMission.monitorText) {
        DrawBriefingText(gMission.monitorText);
    } else if (gMission.partCount > 0 && gMission.parts && gMission.parts[0].text) {
        DrawBriefingText(gMission.parts[0].text);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawArrows(s, PrevMissionArrowShown(), NextMissionArrowShown());
}

// Screen x, as a fraction of the width, of an eye-space point.
float ProjectedX(const float p[16], float x, float y, float z)
{
    // Applies a column-major projection to (x, y, z, 1) and maps clip x/w from -1..1 to 0..1. A
    // zero w gives the middle, 0.5.
    const float cx = p[0] * x + p[4] * y + p[8] * z + p[12];
    const float cw = p[3] * x + p[7] * y + p[11] * z + p[15];
    return cw != 0.0f ? 0.5f * (cx / cw + 1.0f) : 0.5f;
}

// The display scale, made smaller where the turning model would reach past
// the sheet's picture box (0.43 to 0.88 of the width, between the arrows): the
// table's scales were made for other models, and a large first helicopter ran
// off the right edge over the next-helicopter arrow.
float FittedSheetScale(float k, float x, float y, float z)
{
    const VehicleDef& heli = gMenuHeliDef;
    // The tail rotor turns at the hull's far end, the main rotor about the mast.
    const float r = std::max(heli.hullModel.originRadius + heli.addModels[1].originRadius, heli.addModels[0].originRadius);
    if (!(r > 0.0f) || !(k > 0.0f))
        return k;
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    const float centre = ProjectedX(p, x, y, z);
    // How far the turning model reaches to each side, over its circle.
    float left = 0.0f, right = 0.0f;
    // Samples 32 points on the circle of radius r*k in the model's horizontal plane and keeps the
    // largest screen offset on each side.
    for (int i = 0; i < 32; ++i) {
        const float a = (float)i * 6.2831853f / 32.0f;
        const float at = ProjectedX(p, x + r * k * std::cos(a), y, z + r * k * std::sin(a)) - centre;
        left = std::max(left, -at);
        right = std::max(right, at);
    }
    // fit starts at 1 and is only ever lowered, so the model is shrunk but never enlarged. With
    // its centre at 0.70 and a right reach of 0.25, fit is 0.18/0.25 = 0.72. A side whose centre
    // is already past its edge is left alone.
    float fit = 1.0f;
    if (right > 0.0f && centre < 0.88f)
        fit = std::min(fit, (0.88f - centre) / right);
    if (left > 0.0f && centre > 0.43f)
        fit = std::min(fit, (centre - 0.43f) / left);
    k *= fit;
    return k;
}

void PlaceSheetHelicopter()
{
    // These translation values must match the point passed to FittedSheetScale, or the fit is
    // measured somewhere other than where the model is drawn.
    glTranslatef(2.6f, 0.5f, -11.0f);
    glRotatef(sModelAngle, 0.0f, 1.0f, 0.0f);
    const float k = FittedSheetScale(MenuHeliScale(gSelectedHelicopter), 2.6f, 0.5f, -11.0f);
    glScalef(k, k, k);
}

void DrawHelicopterTab(SheetState* s)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    // The model is drawn only once StepHeliSheet has loaded it, which happens after this pass
    // draws, so a newly chosen helicopter shows on the following frame.
    if (s->heliLoaded) {
        // The model in the projection the page was entered with.
        End2D();
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        sModelAngle = s->modelAngle;
        DrawMenuHelicopterModel(PlaceSheetHelicopter, 100.0f, 50.0f, 160.0f, 0.0f, true);
        glPopMatrix();
        glDisable(GL_DEPTH_TEST);
        Begin2D(W, H);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
    }
    // Drawing the tab, even before its model is loaded, is what lets Start fly; sHeliSeenOnTab
    // carries that over to later visits with the same helicopter.
    s->heliTabShown = true;
    sHeliSeenOnTab = gSelectedHelicopter;
    glColor4f(0.7f, 0.83f, 0.23f, 0.8f);
    // The name is a fixed-size buffer and may not end in a terminator, so its length is bounded by
    // VEHICLE_NAME_SIZE.
    const std::string name(gMenuHeliDef.name, strnlen(gMenuHeliDef.name, VEHICLE_NAME_SIZE));
    PrintText((int32_t)CentredX(0.655f * W, name.size(), 0.6f), (int32_t)(0.84f * H), name.c_str(), 0, 0.6f);
    if (!SelectedHeliSupported()) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        DrawTexturedQuad2D(StartTextureByPath("gfx/menu/undiscov.png"), 0.0f, 1.0f, 1.0f, 0.0f, 0.62f * W,
                           0.62f * W + 0.0675f * W, 0.49f * H, 0.49f * H + 0.09f * H);
        const std::string a = MenuText(73), b = MenuText(74);
        PrintText((int32_t)CentredX(0.875f * W, a.size(), 0.4f), (int32_t)(0.14f * H), a.c_str(), 0, 0.4f);
        PrintText((int32_t)CentredX(0.875f * W, b.size(), 0.4f), (int32_t)(0.11f * H), b.c_str(), 0, 0.4f);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
    const std::vector<std::string> lines = HeliDataLines(gMenuHeliDef);
    for (size_t i = 0; i < lines.size(); ++i)
        PrintText((int32_t)(0.41f * W), (int32_t)(0.27f * H - 0.025f * H * i), lines[i].c_str(), 0, 0.45f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawArrows(*s, PrevHeliArrowShown(), NextHeliArrowShown());
}

void DrawSheetItems(const SheetState& s)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    for (int32_t i = 0; i < SHEET_ITEM_COUNT; ++i) {
        const std::string text = MenuText(kItems[i].text);
        const float width = (float)MeasureTextWidth(text.c_str(), 1);
        const bool hovered = s.hoveredItem == i;
        // Start is dimmed to 0.1 once the tab has shown an unsupported helicopter. Only the other
        // items draw the underline when they are active.
        if (i == SHEET_ITEM_START) {
            if (s.heliTabShown && !SelectedHeliSupported())
                glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
            else
                glColor4f(1.0f, 1.0f, 1.0f, hovered ? 0.8f : 0.3f);
        } else if (s.activeItem == i) {
            glColor4f(0.7f, 0.83f, 0.23f, 0.8f);
            DrawTexturedQuad2D(StartTextureByPath("gfx/line.png"), 0.0f, 1.0f, 0.0f, 1.0f, 0.08f * W, 0.33f * W,
                               kItems[i].baseline * H, kItems[i].baseline * H + 0.003f * H);
        } else {
            glColor4f(1.0f, 1.0f, 1.0f, hovered ? 0.8f : 0.3f);
        }
        // Width is measured at scale 1 and the text printed at 0.6, so 0.6 * width right-aligns
        // every item at 0.31 W; SheetItemAt uses the same span.
        PrintText((int32_t)(0.31f * W - 0.6f * width), (int32_t)(kItems[i].baseline * H), text.c_str(), 0, 0.6f);
    }
    // A grey "Start" says why, on both tabs, where the player looks for it.
    const int32_t hint = SheetStartHintText(s.heliTabShown);
    if (hint >= 0) {
        const std::string text = MenuText(hint);
        glColor4f(0.95f, 0.6f, 0.2f, 0.9f);
        PrintText((int32_t)CentredX(0.5f * W, text.size(), 0.4f), (int32_t)(0.05f * H), text.c_str(), 0, 0.4f);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

// Holding the key checked first makes each press step by 100 instead of 1. The two latches make
// the extra value change once per press.
void StepSheetTuneKeys(uint8_t (*keyDown)(int32_t code))
{
    static uint8_t extraLatches[2];
    const int32_t step = keyDown(75) ? 100 : 1;
    StepTuneValueKeys(keyDown, step);
    if (TakeKeyPress(keyDown(99) != 0, &extraLatches[0]))
        gDevTuneExtra += step;
    if (TakeKeyPress(keyDown(98) != 0, &extraLatches[1]))
        gDevTuneExtra -= step;
}

bool HeliSupported(uint32_t mask, int32_t heli)
{
    // Only helicopters 0..30 are accepted, so the shift heli + 1 stays within the 32-bit mask.
    // Helicopter 2 tests bit 3 (0x8); bit 0 is never read.
    if (heli < 0 || heli > 30)
        return false;
    return (mask & (1u << (heli + 1))) != 0;
}

int32_t SheetStartHintText(bool heliTabShown)
{
    return heliTabShown && !SelectedHeliSupported() ? MENU_TEXT_START_HINT : -1;
}

bool PrevMissionArrowShown() { return gMission.missionNumber > 1; }

// Needs a following mission to exist. Then dev mode, a later unlocked level, or an earlier mission
// of the level in progress allows it.
bool NextMissionArrowShown()
{
    if (!gMission.nextMissionAvailable)
        return false;
    return gDevMode || gProgressLevel > gCurrentLevel ||
           (gProgressLevel == gCurrentLevel && gMission.missionNumber < gProgressMissions);
}

bool PrevHeliArrowShown() { return gSelectedHelicopter > SHEET_HELI_FIRST; }
bool NextHeliArrowShown() { return gSelectedHelicopter < SHEET_HELI_LAST; }

bool OverLeftArrow(int32_t w, int32_t h, int32_t x, int32_t y)
{
    return x > 0.38f * w && x < 0.42f * w && y > 0.41f * h && y < 0.45f * h;
}

bool OverRightArrow(int32_t w, int32_t h, int32_t x, int32_t y)
{
    return x > 0.90f * w && x < 0.94f * w && y > 0.41f * h && y < 0.45f * h;
}

// Bands do not overlap, so at most one item matches; if several ever did, the last would win.
int32_t SheetItemAt(int32_t w, int32_t h, int32_t x, int32_t y, const double widths[SHEET_ITEM_COUNT])
{
    int32_t hovered = -1;
    for (int32_t i = 0; i < SHEET_ITEM_COUNT; ++i)
        if (x > 0.31f * w - 0.6f * widths[i] && x < 0.31f * w && y > kItems[i].bandTop * h &&
            y < kItems[i].bandBottom * h)
            hovered = i;
    return hovered;
}

void HoverSheetArrows(SheetState* s, int32_t w, int32_t h, int32_t x, int32_t y)
{
    // Only the mission and helicopter tabs have arrows; on the back and start items both stay
    // false.
    s->leftArrowHovered = s->rightArrowHovered = false;
    bool left = false, right = false;
    if (s->activeItem == SHEET_ITEM_MISSION) {
        left = PrevMissionArrowShown();
        right = NextMissionArrowShown();
    } else if (s->activeItem == SHEET_ITEM_HELICOPTER) {
        left = PrevHeliArrowShown();
        right = NextHeliArrowShown();
    }
    // A hidden arrow is never hovered, so it cannot act.
    s->leftArrowHovered = left && OverLeftArrow(w, h, x, y);
    s->rightArrowHovered = right && OverRightArrow(w, h, x, y);
}

// Levels 1, 3 and 5 use the alternative skin only for odd helicopters; every other level uses it
// always.
bool AlternativeSkinFor(int32_t level, int32_t heli)
{
    if (level == 1 || level == 3 || level == 5)
        return (heli & 1) != 0;
    return true;
}

int32_t StepHeliSheet(SheetState* s, const SheetInput& in)
{
    const bool click = TakeKeyPress(in.mouseDown, &s->clickLatch);
    // Marks the helicopter loaded even when no loader is set, so the load is tried once per
    // selection.
    if (!s->heliLoaded) {
        if (gSheetServices.loadMenuHelicopter)
            gSheetServices.loadMenuHelicopter(gSelectedHelicopter, 1);
        gDataSheetHeli = gSelectedHelicopter;
        s->heliLoaded = true;
    }
    gUseAlternativeSkin = AlternativeSkinFor(gCurrentLevel, gSelectedHelicopter) ? 1 : 0;
    int32_t result = SHEET_STAY;
    if (click) {
        // Clicking away from every item keeps the active item, so an arrow click still acts on the
        // open tab.
        if (s->hoveredItem >= 0)
            s->activeItem = s->hoveredItem;
        switch (s->activeItem) {
        case SHEET_ITEM_MISSION: {
            int32_t next = 0;
            // The mission number changes only if the service actually loads the new mission; the
            // icon is recomputed either way.
            if (s->leftArrowHovered && gMission.missionNumber != 1)
                next = gMission.missionNumber - 1;
            else if (s->rightArrowHovered && NextMissionArrowShown())
                next = gMission.missionNumber + 1;
            if (next > 0) {
                if (gSheetServices.loadMissionAndMap)
                    gSheetServices.loadMissionAndMap(next);  // a mission that fails leaves what was there
                UpdateWeatherIcon();
            }
            break;
        }
        case SHEET_ITEM_HELICOPTER:
            if (s->leftArrowHovered || s->rightArrowHovered) {
                // Hover already requires the arrow to be shown, so the selection stays within
                // SHEET_HELI_FIRST..SHEET_HELI_LAST. The angle restarts at 40 and the new model
                // loads on the next step.
                gSelectedHelicopter += s->leftArrowHovered ? -1 : 1;
                s->modelAngle = 40.0f;
                s->heliLoaded = false;
            }
            break;
        case SHEET_ITEM_BACK:
            result = SHEET_BACK;
            break;
        case SHEET_ITEM_START:
            // Start flies only after the helicopter tab has been seen with a supported helicopter;
            // otherwise it opens that tab.
            if (s->heliTabShown && SelectedHeliSupported())
                result = SHEET_FLY;
            else
                s->activeItem = SHEET_ITEM_HELICOPTER;
            break;
        }
    }
    // Esc counts only when the click gave no result; while Esc is up its latch is opened again.
    if (result == SHEET_STAY && TakeKeyPress(in.escDown, &gPreflightEscLatch))
        result = SHEET_ESC;
    else if (!in.escDown)
        gPreflightEscLatch = 0;
    return result;
}

// Replaces only the first "%d", copying everything else as is, so text from the table is never
// used as a printf format. "Seats: %d" with 4 gives "Seats: 4"; a second "%d" stays as literal
// text.
std::string CapacityLine(const std::string& format, int32_t capacity)
{
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (!used && format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
            out += std::to_string(capacity);
            used = true;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::vector<std::string> HeliDataLines(const VehicleValues& v)
{
    struct Line {
        const char* format;
        int32_t label;
        float value;
    } const lines[6] = {
        {"%s: %.0f ft", 5, v.ceiling}, {"%s: %.0f km", 4, v.range},   {"%s: %.0f kn", 3, v.speed},
        {"%s: %.0f kg", 2, v.weight},  {"%s: %.1f ft", 1, v.length}, {"%s: %.1f ft", 0, v.height},
    };
    std::vector<std::string> out;
    for (const Line& l : lines) {
        char text[160];
        snprintf(text, sizeof text, l.format, SheetText(l.label).c_str(), l.value);
        out.push_back(text);
    }
    out.push_back(CapacityLine(SheetText(6), v.capacity));
    return out;
}

int32_t WeatherIconFor(int32_t clouds, int32_t rain, int32_t weatherMode, double timeOfDay)
{
    // In weather mode 1 any rain moves two icons further.
    if (weatherMode == 1 && rain > 0)
        rain += 2;
    // Turns the day time into a fraction of a 2π cycle starting at 177.3; outside 0.25..0.75 gives
    // the night icon 7. The default 179.6 gives about 0.37, a day icon, while 182.6 gives about
    // 0.84, which is night.
    const float d = (float)(((float)timeOfDay - 177.3) / 6.283185307179586);
    if (d < 0.25f || d > 0.75f)
        return 7;
    return clouds + rain;
}

void UpdateWeatherIcon()
{
    // Both values are blended into 0..2 and truncated before being added into the icon number.
    const int32_t c = (int32_t)BlendMissionClouds(0.0f, 2.0f);
    const int32_t r = (int32_t)BlendMissionRain(0.0f, 2.0f);
    gFreeFlightWeather = WeatherIconFor(c, r, gWeatherMode, gStartPoint[0]);
}

void DrawBriefingText(const char* text)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    // Wraps to half the screen width at scale 0.45; the first line sits one step below 0.27 H and
    // later lines go down from there.
    const std::vector<std::string> lines = WrapTextLines(text, 0.5f * W, 0.45f, [](const char* t, int32_t) {
        return MeasureTextWidth(t, 1);
    });
    for (size_t i = 0; i < lines.size(); ++i)
        PrintText((int32_t)(0.41f * W), (int32_t)(0.27f * H - 0.028f * H * (i + 1)), lines[i].c_str(), 0, 0.45f);
}

int32_t RunHeliSheetPass(SheetState* s, const SheetInput& in, bool interactive)
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    // The model turns 0.2 degrees per frame-scaled step, and only once it is loaded.
    if (s->heliLoaded) {
        s->modelAngle += 0.2f * gFrameFactor;
        if (s->modelAngle > 360.0f)
            s->modelAngle -= 360.0f;
    }
    glDisable(GL_DEPTH_TEST);
    PushMenuOrtho(w, h, -100.0, 100.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawTexturedQuad2D(StartTextureByPath("gfx/heliback.png"), 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, (float)w, 0.0f,
                       (float)h);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const uint32_t stripes = StartTextureByPath("gfx/stripes.png");
    const float o = sStripeOffset;
    // Two stripe layers scroll in opposite directions, the second at twice the speed; the offset
    // wraps at 1.
    DrawTexturedQuad2D(stripes, o, o + 1.0f, 1.0f, 0.0f, 0.0f, (float)w, 0.0f, (float)h);
    DrawTexturedQuad2D(stripes, -2.0f * o, 1.0f - 2.0f * o, 1.0f, 0.0f, 0.0f, (float)w, 0.0f, (float)h);
    sStripeOffset += 0.0003f * gFrameFactor;
    if (sStripeOffset > 1.0f)
        sStripeOffset -= 1.0f;

    double widths[SHEET_ITEM_COUNT];
    for (int32_t i = 0; i < SHEET_ITEM_COUNT; ++i)
        widths[i] = MeasureTextWidth(MenuText(kItems[i].text).c_str(), 1);
    // Hover is worked out before drawing so that highlights and the click in StepHeliSheet use the
    // same mouse position.
    s->hoveredItem = SheetItemAt(w, h, in.mouseX, in.mouseY, widths);
    HoverSheetArrows(s, w, h, in.mouseX, in.mouseY);
    DrawSheetItems(*s);
    if (s->activeItem == SHEET_ITEM_MISSION)
        DrawMissionTab(*s);
    else if (s->activeItem == SHEET_ITEM_HELICOPTER)
        DrawHelicopterTab(s);
    DrawMenuCursor(in.mouseX, in.mouseY, w, h);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);

    // Runs after drawing, so the frame shown is the one the click was made on.
    const int32_t result = StepHeliSheet(s, in);
    // The monitor gets the first non-interactive picture and the last frame before leaving, so the
    // room's screen shows the page as it was closed.
    if (!interactive || result != SHEET_STAY)
        CopyToMonitor();
    End2D();
    glEnable(GL_DEPTH_TEST);
    if (interactive)
        StepSheetTuneKeys(VEK_IsKeyDown);
    return result;
}

bool DrawHeliDataSheet(bool interactive)
{
    SheetState s;
    // Start can fly immediately only if this same helicopter was shown on the tab in an earlier
    // visit.
    s.heliTabShown = sHeliSeenOnTab >= 0 && sHeliSeenOnTab == gSelectedHelicopter;
    if (!interactive) {
        // The non-interactive pass gets default input, and its result is ignored.
        RunHeliSheetPass(&s, SheetInput(), false);
        return false;
    }
    for (;;) {
        StepMenuFrameRate(VEK_StepFrameTimer());
        // Updates the frame factor from this frame's rate whenever the rate is positive.
        if (gFps > 0.0f)
            gFrameFactor = 60.0f / gFps;  // this frame's rate, not the ring's
        PollInput();
        SheetInput in;
        VEK_GetMousePos(&in.mouseX, &in.mouseY);
        in.mouseDown = VEK_IsKeyDown(1) != 0;
        in.escDown = VEK_IsKeyDown(27) != 0;
        const int32_t result = RunHeliSheetPass(&s, in, true);
        // Fly and back return before the swap; Esc returns after it.
        if (result == SHEET_FLY)
            return true;
        if (result == SHEET_BACK)
            return false;
        VEK_SwapGLBuffers();
        if (result == SHEET_ESC)
            return false;
    }
}

void InstallPreflightPageSeams()
{
    gPreflightPageSeams.drawHeliDataSheet = DrawHeliDataSheet;
    gPreflightPageSeams.runTimeWeatherPage = RunTimeWeatherPage;
    gPreflightPageSeams.drawStatsScreen = DrawStatsScreen;
    gPreflightPageSeams.drawTvPicture = DrawTvPicture;
}
