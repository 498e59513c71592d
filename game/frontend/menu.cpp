/*
 * Runs the menu one frame at a time and builds the text of its rows. StepMenuFrame first updates
 * hover, click and swing from the mouse, then hands the frame to the main, option or key-binding
 * page step, and only the main page returns an outcome other than MENU_GO_ON. The pages share the
 * Enter and Esc latches, so one held key acts once, and each key page keeps its own gBindWait
 * while it waits for a binding. OpenMenuState must come before the first frame. OpenMenuSounds and
 * ResumeFlightSounds pause and restore the same effect slots, and FinishMenuScreen or
 * FinishFlightStart take the result of what an outcome started.
 */
#include "menu.h"

#include "input_manager.h"
#include "key_latches.h"
#include "mission_block.h"
#include "music_cues.h"
#include "profile.h"
#include "settings.h"
#include "sound_layer.h"
#include "sound_list.h"
#include "sun_flare.h"

#include <cstdio>

// One wait per key-binding page, indexed by page minus MENU_PAGE_KEYS_FIRST, so a wait on one page
// never shows on another.
BindWait gBindWait[3];
// Moves toward 1 on page 0 and toward 0 on pages 1 to 3, by 0.03 x frame factor per frame. It is
// zeroed when the main page opens options or keys and after a sub-screen returns.
float gMenuHintAlpha;
// The gCurrentLevel of the moment the menu opened.
int32_t gMenuEntryLevel;
// Selects the caption of main row 3 while in game: text 27 when set, else 34.
uint8_t gLastFlightWasMission;

MenuScreenSeam gRunProfileScreenSeam;
MenuScreenSeam gRunLanguageScreenSeam;
MenuScreenSeam gRunCreditsScreenSeam;
MenuFlightStartSeam gMenuFlightStartSeam;
MenuShutdownSeam gMenuShutdownSeam;
// Called from the shadow option only when set, and on every Left or Right there, even when the
// level did not change.
MenuShadowQualitySeam gApplyShadowQualitySeam;

namespace {

// Row kinds of each page: 0 none, 1 button, 2 option.
const int8_t kRowKinds[MENU_PAGE_COUNT][MENU_ROW_COUNT] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 1, 1, 0, 0, 0},  // 0 options
    {0, 0, 1, 1, 1, 0, 2, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0},  // 1 main
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0},  // 2 bindings
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0},  // 3
    // The last page binds actions 26 to 31 only: no bars below them.
    {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 4
    {2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 5 controller
};

// The sounds the menu pauses while it shows over a flight (effect slots).
const int32_t kPausedEffects[17] = {22, 23, 3, 17, 12, 2, 18, 13, 19, 0, 1, 4, 29, 30, 31, 32, 33};

// snprintf truncates output beyond 511 characters and always ends it with a terminator, so the
// returned string is at most that long.
std::string Format(const char* format, const std::string& a)
{
    char line[512];
    snprintf(line, sizeof line, format, a.c_str());
    return line;
}

std::string Format(const char* format, const std::string& a, const std::string& b)
{
    char line[512];
    snprintf(line, sizeof line, format, a.c_str(), b.c_str());
    return line;
}

// A page change from a page button or Esc: the page swings in again.
void GoToPage(MenuState* s, int32_t page)
{
    s->page = page;
    ResetMenuSwing();
    PlayMenuSound(MenuRotateSound());
}

// Leaving an options or binding page: both sounds and the settings saved.
void LeavePage(MenuState* s, int32_t page)
{
    GoToPage(s, page);
    PlayMenuSound(MenuHitSound());
    SaveSettings();
}

// Applies the same volume to each of the first count records, changed or not.
void SetVolumes(VEK_Sound* records, int32_t count, float value)
{
    for (int32_t i = 0; i < count; ++i)
        gSoundLayer.setVolume(&records[i], value);
}

// Steps a value through a fixed ladder; false at its end or off the ladder.
bool StepLadder(int32_t* value, const int32_t* ladder, int32_t count, int32_t direction)
{
    // Example with the post-effect ladder {-1, 0, 8}: 0 and +1 gives 8 and true; 8 and +1 gives
    // index 3, past the end, so false with 8 kept; a value not on the ladder such as 4 stays as it
    // is and returns false.
    for (int32_t i = 0; i < count; ++i)
        if (ladder[i] == *value) {
            const int32_t next = i + direction;
            if (next < 0 || next >= count)
                return false;
            *value = ladder[next];
            return true;
        }
    return false;
}

// No clamping: a step outside [low, high] leaves the value unchanged. If high is below low, for
// example with no display modes, no step is possible.
bool StepRange(int32_t* value, int32_t low, int32_t high, int32_t direction)
{
    const int32_t next = *value + direction;
    if (next < low || next > high)
        return false;
    *value = next;
    return true;
}

// Right sets 1 and Left sets 0, whatever the size of the step; true only when the value actually
// flipped.
bool SetSwitch(uint8_t* value, int32_t direction)
{
    const uint8_t next = direction > 0 ? 1 : 0;
    if (*value == next)
        return false;
    *value = next;
    return true;
}

// Example: 0.95 and +1 gives 1.05, clamped to 1.0, true; at 1.0, +1 clamps back to 1.0, false.
// Repeated 0.1 steps drift in float, which the caption treats as zero when at or below 0.05.
bool StepVolume(float* value, int32_t direction)
{
    const float old = *value;
    float next = old + 0.1f * direction;
    if (next < 0.0f)
        next = 0.0f;
    if (next > 1.0f)
        next = 1.0f;
    *value = next;
    return next != old;
}

// Left (-1) or Right (+1) on an option row; true when the value changed.
bool ChangeOption(int32_t page, int32_t item, int32_t direction)
{
    if (page == MENU_PAGE_CONTROLLER) {
        switch (item) {
        case 0: return SetSwitch(&gInvertMouseY, direction);
        case 1: {
            // The byte setting goes through an int copy so StepRange can work on it, then back.
            int32_t mode = gHeliControlMode;
            const bool changed = StepRange(&mode, 0, 2, direction);
            gHeliControlMode = (uint8_t)mode;
            return changed;
        }
        case 2:
            // The dead zone moves by 0.01 only while inside the half-step margins, which absorb
            // float drift; it is not clamped, so 0.99 plus one step reaches about 1.0.
            if ((direction < 0 && gPadDeadZone > 0.005f) || (direction > 0 && gPadDeadZone < 0.995f)) {
                gPadDeadZone += 0.01f * direction;
                SetPadDeadZone(gPadDeadZone);
                return true;
            }
            return false;
        case 3: return SetSwitch(&gDoublePressEnabled, direction);
        default: return false;
        }
    }
    switch (item) {
    case 0: {
        const bool changed = StepVolume(&gSoundVolume, direction);
        // All 34 effect records take the volume even when it did not change.
        SetVolumes(gSoundEffects, 34, gSoundVolume);
        return changed;
    }
    case 1: {
        const bool changed = StepVolume(&gMusicVolume, direction);
        SetVolumes(gMusic, MUSIC_RECORD_COUNT, gMusicVolume);
        return changed;
    }
    case 2: {
        const bool changed = StepRange(&gShadowLevel, 0, 2, direction);
        if (gApplyShadowQualitySeam)
            gApplyShadowQualitySeam(gShadowLevel);
        return changed;
    }
    case 3: return SetSwitch(&gDepthOfField, direction);
    case 4: return SetSwitch(&gMotionBlur, direction);
    case 5: return StepRange(&gDisplayModeIndex, 0, gDisplayModeCount - 1, direction);
    case 6: return StepRange(&gGraphicsLevel, 0, 2, direction);
    case 7: return SetSwitch(&gAnisotropicFiltering, direction);
    case 8: return StepRange(&gWindowMode, 0, 2, direction);
    case 9: {
        static const int32_t kLevels[3] = {-1, 0, 8};
        return StepLadder(&gPostEffectLevel, kLevels, 3, direction);
    }
    case 10: return SetSwitch(&gBloom, direction);
    case 11: {
        static const int32_t kRanges[3] = {100, 200, 300};
        // The tree range follows the draw range only when the ladder step succeeded.
        const bool changed = StepLadder(&gDrawRange, kRanges, 3, direction);
        if (changed)
            gTreeRange = gDrawRange;
        return changed;
    }
    case 12: return StepRange(&gControlSensitivity, 0, 10, direction);
    case 13: return SetSwitch(&gHeliToggleEnabled, direction);
    default: return false;
    }
}

// Left and Right of this frame: a key's press edge or a click on an arrow.
int32_t ArrowDirection(const MenuState& s, const MenuInput& in)
{
    // Both latches are taken each frame, so a press of either key is used up even when the other
    // wins; Left wins when both are pressed in the same frame.
    const bool left = TakeKeyPress(in.leftDown, &gMenuLeftLatch);
    const bool right = TakeKeyPress(in.rightDown, &gMenuRightLatch);
    if (left || (s.click && s.zone == MENU_ZONE_LEFT_ARROW))
        return -1;
    if (right || (s.click && s.zone == MENU_ZONE_RIGHT_ARROW))
        return 1;
    return 0;
}

MenuOutcome StepMainPage(MenuState* s, const MenuInput& in)
{
    if (s->inGame && TakeKeyPress(in.escDown, &gEscLatch))
        return MENU_RESUME;
    MenuOutcome outcome = MENU_GO_ON;
    const bool enter = in.enterDown && !gEnterLatch;
    // Clicks count only left of 974 on a 1280-wide scale, for example x < 1461 at w = 1920; clicks
    // further right are ignored here.
    const bool click = s->click && in.mouseX < 974 * s->w / 1280;
    // A pending gMission.returnToMenu acts like Enter: it takes the latch and starts a flight
    // whatever item is hovered.
    if (enter || click || gMission.returnToMenu) {
        gEnterLatch = 1;
        // Item 0 acts only in game. Items 2 and 4 open the options and first key page, 5 to 7 the
        // three sub-screens, and 8 quits. Item 1 plays no sound here, because StepMenuFrame plays
        // it.
        if (s->item == 0 && s->inGame) {
            PlayMenuSound(MenuHitSound());
            outcome = MENU_RESUME;
        } else if (s->item == 1 || gMission.returnToMenu) {
            outcome = MENU_START_FLIGHT;
        } else if (s->item == 2 || s->item == 4) {
            PlayMenuSound(MenuHitSound());
            gMenuHintAlpha = 0.0f;
            GoToPage(s, s->item == 2 ? MENU_PAGE_OPTIONS : MENU_PAGE_KEYS_FIRST);
        } else if (s->item >= 5 && s->item <= 7) {
            PlayMenuSound(MenuHitSound());
            ResetMenuSwing();
            outcome = s->item == 5 ? MENU_OPEN_PROFILES : s->item == 6 ? MENU_OPEN_LANGUAGE : MENU_OPEN_CREDITS;
        } else if (s->item == 8) {
            PlayMenuSound(MenuHitSound());
            outcome = MENU_QUIT_GAME;
        }
    }
    // The latch clears only once Enter is up, so holding Enter acts a single time.
    if (!in.enterDown)
        gEnterLatch = 0;
    if (outcome != MENU_GO_ON)
        return outcome;

    const int32_t direction = ArrowDirection(*s, in);
    // Item 3 is not pressed but stepped: Left or Right moves gControllerMode within 0 and 1 and
    // saves the key bindings for gProfile.
    if (s->item == 3 && direction != 0) {
        const int32_t mode = gControllerMode + direction;
        if (mode >= 0 && mode <= 1) {
            gControllerMode = mode;
            PlayMenuSound(MenuHitSound());
            SaveKeybinds(gProfile);
        }
    }
    return MENU_GO_ON;
}

void StepOptionPage(MenuState* s, const MenuInput& in)
{
    // Option rows come first, 0 to 13 on the options page and 0 to 3 on the controller page; the
    // two button items follow them.
    const int32_t lastOption = s->page == MENU_PAGE_OPTIONS ? 13 : 3;
    const int32_t direction = ArrowDirection(*s, in);
    if (direction != 0 && s->item >= 0 && s->item <= lastOption && ChangeOption(s->page, s->item, direction))
        PlayMenuSound(MenuHitSound());

    const bool labelClick = s->click && s->zone == MENU_ZONE_LABEL;
    if (TakeKeyPress(in.escDown, &gEscLatch)) {
        LeavePage(s, MENU_PAGE_MAIN);
    } else if ((in.enterDown && !gEnterLatch) || labelClick) {
        // Enter also sets the Esc latch, so an Esc held at this moment has to be released first.
        // Otherwise the main page would take that same press as resume. Clicks set neither latch.
        if (in.enterDown) {
            gEnterLatch = 1;
            gEscLatch = 1;
        }
        const int32_t first = lastOption + 1;  // the page button, then back to the main page
        // The first button switches between the options and controller pages; the second returns
        // to the main page. Both save the settings.
        if (s->item == first)
            LeavePage(s, s->page == MENU_PAGE_OPTIONS ? MENU_PAGE_CONTROLLER : MENU_PAGE_OPTIONS);
        else if (s->item == first + 1)
            LeavePage(s, MENU_PAGE_MAIN);
    }
    if (!in.enterDown)
        gEnterLatch = 0;
}

void StepKeysPage(MenuState* s, const MenuInput& in)
{
    BindWait& wait = gBindWait[s->page - MENU_PAGE_KEYS_FIRST];
    if (TakeKeyPress(in.escDown, &gEscLatch)) {
        // Esc ends a wait without binding: the held Esc is no binding, and a
        // wait kept past the page would take the Enter that opens it again.
        wait.waiting = 0;
        LeavePage(s, MENU_PAGE_MAIN);
        return;
    }
    const bool labelClick = s->click && s->zone == MENU_ZONE_LABEL;
    // A new press is ignored while the release latch of the press that started a wait is still
    // set.
    if ((in.enterDown || labelClick) && !gEnterLatch && !wait.releaseLatch) {
        gEnterLatch = 1;
        if (!wait.waiting) {
            // Per key page, the pages that rows 14 and 15 lead to: first page to main and page 3,
            // second to 2 and 4, third to 3 and main.
            static const int32_t kButtons[3][2] = {{MENU_PAGE_MAIN, 3}, {2, 4}, {3, MENU_PAGE_MAIN}};
            // Thirteen actions per page: the first page binds 0 to 12, the second 13 to 25, the
            // third 26 upward, up to INPUT_ACTION_COUNT.
            const int32_t base = (s->page - MENU_PAGE_KEYS_FIRST) * 13;
            // By row: the last page's buttons follow fewer binding rows.
            const int32_t row = s->item >= 0 ? s->row : -1;
            if (row == 14 || row == 15) {
                LeavePage(s, kButtons[s->page - MENU_PAGE_KEYS_FIRST][row - 14]);
                return;
            }
            // The wait starts with the release latch set, so the Enter or click that began it is
            // not taken as the binding itself.
            if (row >= 0 && row <= 12 && base + row < INPUT_ACTION_COUNT) {
                wait.waiting = 1;
                wait.releaseLatch = 1;
                wait.action = base + row;
            }
        }
    }
    // The release latch clears only when Enter and the mouse button are both up.
    if (!in.enterDown && !in.mouseDown) {
        gEnterLatch = 0;
        wait.releaseLatch = 0;
    }
    // Binds the first nonzero input after that release, saves it for gProfile and ends the wait.
    if (wait.waiting && !wait.releaseLatch && in.bindingInput != 0) {
        BindAction(wait.action, in.bindingInput);
        SaveKeybinds(gProfile);
        wait.waiting = 0;
    }
}

// At frame factor 1, a full fade from 0 to 1 takes 34 frames. Pages 4 and 5 leave the alpha where
// it is.
void StepHintAlpha(int32_t page, float frameFactor)
{
    if (page >= 1 && page <= 3) {
        gMenuHintAlpha -= 0.03f * frameFactor;
        if (gMenuHintAlpha < 0.0f)
            gMenuHintAlpha = 0.0f;
    } else if (page == 0) {
        gMenuHintAlpha += 0.03f * frameFactor;
        if (gMenuHintAlpha > 1.0f)
            gMenuHintAlpha = 1.0f;
    }
}

void StepHover(MenuState* s, const MenuInput& in)
{
    s->row = FindMenuRow(s->outlines, in.mouseX, in.mouseY);
    const int32_t zone = MenuZoneAt(s->w, s->h, in.mouseX);
    const int32_t kind = MenuRowKind(s->page, s->row);
    s->item = -1;
    // The resume row of the main page has no item outside a flight, and a button row counts only
    // while the mouse is over its label.
    if (kind > MENU_ROW_NONE && !(s->page == MENU_PAGE_MAIN && s->row == 2 && !s->inGame) &&
        !(kind == MENU_ROW_BUTTON && zone != MENU_ZONE_LABEL))
        s->item = MenuItemOfRow(s->page, s->row);
    bool played = false;
    if (s->item != s->prevItem && s->item != -1) {
        PlayMenuSound(MenuOptionSound());
        played = true;
    }
    // A zone change on an option row plays the hover sound, unless an item change already played
    // it this frame.
    if (zone != s->prevZone && s->item != -1 && kind == MENU_ROW_OPTION && !played)
        PlayMenuSound(MenuOptionSound());
    s->prevItem = s->item;
    s->prevZone = zone;
    s->zone = zone;
    // A click is the frame the button goes down. The latch starts from OpenMenuState's mouseHeld,
    // so a button held while the menu opens is not a click.
    s->click = in.mouseDown && !s->clickLatch;
    s->clickLatch = in.mouseDown;
    // On a click outside the label, the zone is narrowed to the left or right arrow by the mouse's
    // side of the arrows' middle.
    if (s->click && zone != MENU_ZONE_LABEL)
        s->zone = in.mouseX < MenuPanelX(s->w, s->h, MENU_ARROWS_MIDDLE) ? MENU_ZONE_LEFT_ARROW : MENU_ZONE_RIGHT_ARROW;
}

}  // namespace

int32_t MenuRowKind(int32_t page, int32_t row)
{
    // Any page or row outside the table is MENU_ROW_NONE.
    if (page < 0 || page >= MENU_PAGE_COUNT || row < 0 || row >= MENU_ROW_COUNT)
        return MENU_ROW_NONE;
    return kRowKinds[page][row];
}

int32_t MenuItemOfRow(int32_t page, int32_t row)
{
    // The item number comes from which rows of the page are active, as ItemOfActiveRow counts
    // them.
    bool active[MENU_ROW_COUNT];
    for (int32_t i = 0; i < MENU_ROW_COUNT; ++i)
        active[i] = MenuRowKind(page, i) > MENU_ROW_NONE;
    return ItemOfActiveRow(active, row);
}

// Resets every field to its default. The row outlines are computed here for this w and h only.
void OpenMenuState(MenuState* s, bool inGame, int32_t w, int32_t h, bool mouseHeld)
{
    *s = MenuState();
    s->clickLatch = mouseHeld;
    s->w = w;
    s->h = h;
    s->inGame = inGame;
    ComputeMenuRowOutlines(w, h, s->outlines);
    ResetMenuSwing();
    gSunGlare = 0.0f;
    gMenuEntryLevel = gCurrentLevel;
}

// Stops flight music only when it is on, then pauses each listed effect slot before the menu music
// starts.
void OpenMenuSounds()
{
    if (gFlightMusicOn)
        StopMusicTrack();
    for (int32_t slot : kPausedEffects)
        gSoundLayer.pause(&gSoundEffects[slot]);
    StartMenuMusic();
    PlayMenuSound(MenuRotateSound());
}

// Reverses OpenMenuSounds: stops the menu music, resumes the same slots, and restarts flight music
// only if it is on.
void ResumeFlightSounds()
{
    StopMenuMusic();
    for (int32_t slot : kPausedEffects)
        gSoundLayer.resume(&gSoundEffects[slot]);
    if (gFlightMusicOn)
        PlayMusicTrack();
}

MenuOutcome StepMenuFrame(MenuState* s, const MenuInput& in, float frameFactor)
{
    // Clearing the Esc latch before the pages run lets one fresh Esc press act in this same frame.
    if (!in.escDown)
        gEscLatch = 0;
    // Hover runs first, so the page steps see this frame's item, zone and click.
    StepHover(s, in);
    StepMenuSwing(frameFactor, s->w);
    MenuOutcome outcome = MENU_GO_ON;
    if (s->page == MENU_PAGE_MAIN)
        outcome = StepMainPage(s, in);
    else if (s->page == MENU_PAGE_OPTIONS || s->page == MENU_PAGE_CONTROLLER)
        StepOptionPage(s, in);
    else
        StepKeysPage(s, in);
    if (outcome == MENU_START_FLIGHT) {
        PlayMenuSound(MenuHitSound());
        // Clearing the flag keeps a forced start from repeating on the next frame.
        gMission.returnToMenu = 0;
    }
    if (outcome == MENU_GO_ON)
        StepHintAlpha(s->page, frameFactor);
    return outcome;
}

bool FinishMenuScreen(MenuState* s, MenuOutcome screen, int32_t result)
{
    // Profile screen result 10 ends the menu (true); any other result returns to the main page.
    // Coming back from profiles also drops the in-game state, so the resume row goes blank.
    if (screen == MENU_OPEN_PROFILES && result == 10) {
        PlayMenuSound(MenuHitSound());
        StopMenuMusic();
        return true;
    }
    gMenuHintAlpha = 0.0f;
    ResetMenuSwing();
    PlayMenuSound(MenuRotateSound());
    if (screen == MENU_OPEN_PROFILES)
        s->inGame = false;
    s->page = MENU_PAGE_MAIN;
    return false;
}

bool FinishFlightStart(MenuState* s, bool started)
{
    // A failed start leaves the menu out of the flight.
    if (!started)
        s->inGame = false;
    return started;
}

// The arrows in each caption show which steps remain: "<" when Left can still change the value,
// ">" when Right can. waiting is set only for the action that is waiting to be bound.
std::string MenuRowCaption(const MenuState& s, int32_t row, bool* waiting)
{
    *waiting = false;
    char line[512];
    line[0] = 0;
    auto volume = [&](float* v, int32_t text) {
        // This writes through to the volume itself: values at or below 0.05 become exactly 0. The
        // number shown is tenths, for example 0.7 shows as 7.
        if (*v <= 0.05f)
            *v = 0.0f;
        const char* f = *v <= 0.05f ? "%s %.0f >" : *v >= 1.0f ? "%s < %.0f" : "%s < %.0f >";
        snprintf(line, sizeof line, f, MenuText(text).c_str(), *v * 10.0f);
        return std::string(line);
    };
    // 0 or less shows only the right arrow, 1 both, and 2 or more only the left. words selects
    // MenuWord over MenuText for the value.
    auto threeWay = [&](int32_t v, int32_t text, int32_t w0, int32_t w1, int32_t w2, bool words) {
        const char* f = v <= 0 ? "%s %s>" : v == 1 ? "%s < %s >" : "%s < %s";
        const int32_t n = v <= 0 ? w0 : v == 1 ? w1 : w2;
        return Format(f, MenuText(text), words ? MenuWord(n) : MenuText(n));
    };
    auto onOff = [&](uint8_t v, int32_t text) {
        // On shows the left arrow with word 0; off shows the right arrow with word 1.
        return v ? Format("%s < %s", MenuText(text), MenuWord(0)) : Format("%s %s >", MenuText(text), MenuWord(1));
    };
    switch (s.page) {
    case MENU_PAGE_MAIN:
        switch (row) {
        case 2: return s.inGame ? MenuText(0) : std::string();
        case 3: return MenuText(!s.inGame ? 1 : gLastFlightWasMission ? 27 : 34);
        case 4: return MenuText(2);
        case 6: return gControllerMode == 0 ? Format("%s >", MenuText(24)) : Format("< %s", MenuText(25));
        case 7: return MenuText(23);
        case 8: return MenuText(40);
        case 9: return MenuText(81);
        case 11: return MenuText(31);
        case 13: return MenuText(4);
        default: return std::string();
        }
    case MENU_PAGE_OPTIONS:
        switch (row) {
        case 0: return volume(&gSoundVolume, 17);
        case 1: return volume(&gMusicVolume, 20);
        case 2: return threeWay(gShadowLevel, 19, 1, 5, 6, true);
        case 3: return onOff(gDepthOfField, 21);
        case 4: return onOff(gMotionBlur, 18);
        case 5: {
            // The index is clamped into the table for display only; the setting itself is not
            // changed.
            const int32_t i = gDisplayModeIndex < 0 ? 0 : gDisplayModeIndex >= DISPLAY_MODE_TABLE_SIZE
                                                               ? DISPLAY_MODE_TABLE_SIZE - 1
                                                               : gDisplayModeIndex;
            snprintf(line, sizeof line, "%s %d/%d", MenuText(5).c_str(), gDisplayModeWidths[i],
                     gDisplayModeHeights[i]);
            return line;
        }
        case 6: return threeWay(gGraphicsLevel, 6, 4, 5, 6, true);
        case 7: return onOff(gAnisotropicFiltering, 7);
        case 8:
            return gWindowMode <= 0   ? Format("%s >", MenuText(9))
                   : gWindowMode == 1 ? Format("< %s >", MenuText(8))
                                      : Format("< %s", MenuText(85));
        case 9: {
            const char* f = gPostEffectLevel < 0 ? "%s %s >" : gPostEffectLevel == 0 ? "%s < %s >" : "%s < %s";
            return Format(f, MenuText(10), MenuWord(gPostEffectLevel < 0 ? 1 : gPostEffectLevel == 0 ? 5 : 6));
        }
        case 10: return onOff(gBloom, 11);
        case 11:
            // Any draw range other than 200 or 300 shows as the lowest step with only a right
            // arrow.
            return gDrawRange == 300   ? Format("%s < %s", MenuText(12), MenuWord(6))
                   : gDrawRange == 200 ? Format("%s < %s >", MenuText(12), MenuWord(5))
                                       : Format("%s %s >", MenuText(12), MenuWord(4));
        case 12: {
            const char* f = gControlSensitivity <= 0 ? "%s %d >" : gControlSensitivity >= 10 ? "%s < %d" : "%s < %d >";
            snprintf(line, sizeof line, f, MenuText(14).c_str(), gControlSensitivity);
            return line;
        }
        case 13:
            return gHeliToggleEnabled ? Format("%s < %s", MenuText(70), MenuText(71))
                                      : Format("%s %s >", MenuText(70), MenuText(72));
        case 15: return MenuText(51);
        case 16: return MenuText(13);
        default: return std::string();
        }
    case MENU_PAGE_CONTROLLER:
        switch (row) {
        case 0: return onOff(gInvertMouseY, 15);
        case 1: {
            const char* f = gHeliControlMode == 0 ? "%s %s >" : gHeliControlMode == 1 ? "%s < %s >" : "%s < %s";
            return Format(f, MenuText(76), MenuText(gHeliControlMode == 0 ? 78 : gHeliControlMode == 1 ? 77 : 82));
        }
        case 2: {
            // The percent sign goes in as an argument so the format needs no escape. Example: 0.25
            // shows 25%. Below 0.005 three spaces stand in place of the left arrow.
            const char* f = gPadDeadZone > 0.995f ? "%s < %.0f%s" : gPadDeadZone >= 0.005f ? "%s < %.0f%s >" : "%s   %.0f%s >";
            snprintf(line, sizeof line, f, MenuText(83).c_str(), gPadDeadZone * 100.0f, "%");
            return line;
        }
        case 3: return onOff(gDoublePressEnabled, 84);
        case 15: return MenuText(55);
        case 16: return MenuText(13);
        default: return std::string();
        }
    default: {
        const int32_t page = s.page - MENU_PAGE_KEYS_FIRST;
        if (page < 0 || page > 2)
            return std::string();
        static const int32_t kButtonTexts[3][2] = {{56, 51}, {55, 51}, {55, 13}};
        // The two button rows come before the action check, so they show on every key page, the
        // last one included.
        if (row == 14 || row == 15)
            return MenuText(kButtonTexts[page][row - 14]);
        const int32_t action = page * 13 + row;
        if (row < 0 || row > 12 || action >= INPUT_ACTION_COUNT)
            return std::string();
        const BindWait& wait = gBindWait[page];
        if (wait.waiting && wait.action == action) {
            *waiting = true;
            return KeyText(action) + MenuText(50);
        }
        const char* name = GetActionBindingName(action);
        // An action with no binding name shows an empty name after the dash.
        return Format("%s - %s", KeyText(action), name ? std::string(name) : std::string());
    }
    }
}
