/*
 * Runs the pilot-profile screen: a list of PROFILE_COUNT name slots and a quit row, where choosing
 * a used slot loads that pilot, choosing an empty slot starts typing a new name, and the button
 * area of a used slot asks to delete it. ProfileScreenState holds the mode (list, naming or
 * deleting), the row picked for naming or deleting, the typed name and the hover spots.
 * StepProfileScreen advances that state once per frame, and DrawProfileScreen only reads it. Enter
 * and Esc go through the shared gEnterLatch and gEscLatch, which are cleared only in frames where
 * the key is up. RunProfileScreen drives both through RunScreenLoop and loads the chosen pilot
 * before returning.
 */
#include "profile_screen.h"

#include "bitmap_font.h"
#include "key_latches.h"
#include "log.h"
#include "music_cues.h"
#include "profile.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "start_textures.h"
#include "vek_window.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>

namespace {

// Start-up texture table entries of the screen's pictures.
enum { TEX_BUSY = 4, TEX_BUTTON = 6, TEX_BUTTON2 = 7, TEX_BUTTON3 = 9 };

// Hover spots the sounds follow: in list mode the button area of a row, in
// the confirmation the cancel and confirm buttons.
enum { SPOT_NONE = 0, SPOT_BUTTON_AREA, SPOT_CANCEL, SPOT_CONFIRM };

// Items 0 to PROFILE_COUNT−1 are slot numbers as they stand. The quit item, -1 and every other
// item give -1.
int32_t SlotOfItem(int32_t item) { return item >= 0 && item < PROFILE_COUNT ? item : -1; }

// The bounds are strict on both sides. OuterAreaStart ends the area, and the confirm button begins
// there.
bool InButtonArea(int32_t w, int32_t h, int32_t x) { return x > ButtonAreaStart(w, h) && x < OuterAreaStart(w, h); }

// Reads at most PROFILE_NAME_SIZE bytes, so a stored name without a terminator still stops.
// Trailing line breaks are dropped, so "Ace\r\n" gives "Ace".
std::string SlotName(int32_t slot)
{
    std::string name(gProfileNames[slot], strnlen(gProfileNames[slot], PROFILE_NAME_SIZE));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

// A new profile in slot gProfile from the typed name: its name, the bindings
// in force and fresh statistics saved.
void CommitProfile(const std::string& name)
{
    // The whole field is zeroed before the copy, so a shorter new name leaves no bytes of the old
    // one behind. The copy takes at most PROFILE_NAME_MAX bytes.
    memset(gProfileNames[gProfile], 0, PROFILE_NAME_SIZE);
    memcpy(gProfileNames[gProfile], name.data(), name.size() < PROFILE_NAME_MAX ? name.size() : PROFILE_NAME_MAX);
    WriteProfileName(gProfile);
    SaveKeybinds(gProfile);
    gFlightTimeSeconds = 0;
    gDistanceFlown = 0.0f;
    gMissionsCompleted = 0;
    gCrashCount = 0;
    gCareerPoints = 0;
    gStatsReserved2 = 0;
    gPilotRank = 0;
    gProgressLevel = 1;
    gProgressMissions = 1;
    gStatsReserved1 = 0;
    gStatsMode = 0;
    gRestartCount = 0;
    gSelectedHelicopter = 0;
    gCurrentLevel = 1;
    // A new pilot starts at the first mission, whatever mission is loaded.
    *gStatsMissionNumber = 1;
    SaveStats(gProfile);
}

// Esc cancels before anything else. Otherwise the click counts only when the pointer is on the row
// being confirmed and between ButtonAreaStart and the panel's right edge. The part left of
// OuterAreaStart is cancel and needs clickButton 1. The rest is confirm and needs clickButton 2.
void StepConfirmation(ProfileScreenState* s, const ScreenInput& in)
{
    if (TakeKeyPress(in.escDown, &gEscLatch)) {
        s->mode = PROFILE_MODE_LIST;
        return;
    }
    const int32_t w = s->rows.w, h = s->rows.h;
    if (!(in.mouseX > ButtonAreaStart(w, h) && in.mouseX < PanelRightEdge(w, h) && s->rows.row == s->targetRow))
        return;
    if (in.mouseX < OuterAreaStart(w, h)) {
        if (s->rows.clicked && s->clickButton == 1)
            s->mode = PROFILE_MODE_LIST;
    } else if (s->rows.clicked && s->clickButton == 2) {
        const int32_t slot = s->targetRow - PROFILE_FIRST_ROW;
        // The name is read again after the delete, so the list shows the slot's new state.
        DeleteProfile(slot);
        ReadProfileName(slot);
        s->mode = PROFILE_MODE_LIST;
    }
}

// The hovered item is taken from the row only while the pointer is inside the panel. The button
// area of an empty slot does not count as hovered, because no delete button is drawn there. List
// mode plays a sound on a new item or on entering the button area. Deleting mode plays one on
// entering cancel or confirm.
void StepHover(ProfileScreenState* s, const ScreenInput& in)
{
    ScreenRows& rows = s->rows;
    const int32_t w = rows.w, h = rows.h;
    rows.item = -1;
    if (in.mouseX > PanelLeftEdge(w, h) && in.mouseX < PanelRightEdge(w, h)) {
        rows.item = ScreenItemOfRow(rows, rows.row);
        const int32_t slot = SlotOfItem(rows.item);
        if (slot >= 0 && !ProfileSlotUsed(slot) && in.mouseX > ButtonAreaStart(w, h))
            rows.item = -1;
    }
    s->hoverSpot = SPOT_NONE;
    if (s->mode == PROFILE_MODE_LIST && rows.item != -1 && InButtonArea(w, h, in.mouseX))
        s->hoverSpot = SPOT_BUTTON_AREA;
    if (s->mode == PROFILE_MODE_DELETING && rows.row == s->targetRow && in.mouseX > ButtonAreaStart(w, h) &&
        in.mouseX < PanelRightEdge(w, h))
        s->hoverSpot = in.mouseX < OuterAreaStart(w, h) ? SPOT_CANCEL : SPOT_CONFIRM;

    bool sound = false;
    if (s->mode == PROFILE_MODE_LIST)
        sound = (rows.item != rows.prevItem && rows.item != -1) ||
                (s->hoverSpot == SPOT_BUTTON_AREA && s->prevHoverSpot != SPOT_BUTTON_AREA);
    else if (s->mode == PROFILE_MODE_DELETING)
        sound = s->hoverSpot != SPOT_NONE && s->hoverSpot != s->prevHoverSpot;
    if (sound)
        PlayMenuSound(MenuOptionSound());
    s->prevHoverSpot = s->hoverSpot;
}

// Sets gEnterLatch so a held Enter does not activate again. The button-area test uses the mouse
// even when Enter caused the activation. So Enter with the pointer over a used slot's button area
// opens the delete confirmation, not the profile. Items that are neither quit nor a slot do
// nothing and play no sound.
int32_t Activate(ProfileScreenState* s, const ScreenInput& in)
{
    gEnterLatch = 1;
    const int32_t item = s->rows.item;
    if (item == PROFILE_QUIT_ITEM) {
        PlayMenuSound(MenuHitSound());
        StopMenuMusic();
        return PROFILE_QUIT;
    }
    const int32_t slot = SlotOfItem(item);
    if (slot < 0)
        return PROFILE_GO_ON;
    PlayMenuSound(MenuHitSound());
    if (ProfileSlotUsed(slot) && InButtonArea(s->rows.w, s->rows.h, in.mouseX)) {
        s->targetRow = s->rows.row;
        s->mode = PROFILE_MODE_DELETING;
        return PROFILE_GO_ON;
    }
    gProfile = slot;
    if (ProfileSlotUsed(slot))
        return PROFILE_CHOSEN;
    s->name.clear();
    s->refusedControls = 0;
    s->targetRow = s->rows.row;
    s->cursorPhase = 0.0f;
    s->mode = PROFILE_MODE_NAMING;
    return PROFILE_GO_ON;
}

// Scans the 256 codes in ascending order, so keys typed in the same frame enter in code order.
// Code 8 deletes the last character and code 13 commits. Characters past PROFILE_NAME_MAX are
// dropped. Control characters are counted and logged when the name is committed.
void StepTyping(ProfileScreenState* s, const ScreenInput& in, float frameFactor)
{
    for (int32_t c = 0; c < 256; ++c) {
        if (!in.typed[c] || !RejectTabAndEsc(c))
            continue;
        if (c == 8) {
            if (!s->name.empty())
                s->name.pop_back();
        } else if (c == 13) {
            // This check also stops the Enter that opened naming from committing in the same
            // frame, because the name is still empty then.
            if (s->name.empty())
                continue;
            if (s->refusedControls > 0)
                LogFileFault(ProfileFolder(gProfile) + "/profile.txt",
                             ControlCharacterCount((size_t)s->refusedControls) + " typed in the pilot's name left out");
            CommitProfile(s->name);
            s->mode = PROFILE_MODE_LIST;
            // The press that committed does not also choose the new slot.
            gEnterLatch = 1;
            // The loop stops here, so codes later in this frame are not added to the saved name.
            break;
        } else if (IsNameControlCharacter((unsigned char)c)) {
            // A line feed typed in a name would cut it when it is read back.
            ++s->refusedControls;
        } else if ((int32_t)s->name.size() < PROFILE_NAME_MAX) {
            s->name.push_back((char)c);
        }
    }
    // Esc leaves naming without saving anything.
    if (TakeKeyPress(in.escDown, &gEscLatch))
        s->mode = PROFILE_MODE_LIST;
    // The cursor blinks with the sign of sin(cursorPhase). At 0.6 per unit, one blink cycle takes
    // about 10.5 frame-factor units.
    s->cursorPhase += 0.6f * frameFactor;
}

// Uses the row bar's own span unless hoverHeight is set. In that case a separate formula places
// it: row 2 gives 0.742h to 0.805h. x0 and x1 are fractions of the width.
void DrawRowImage(uint32_t texture, float u0, float u1, float x0, float x1, int32_t row, bool hoverHeight,
                  int32_t w, int32_t h)
{
    float y0 = 0.0f, y1 = 0.0f;
    MenuRowBarSpan(row, h, &y0, &y1);
    if (hoverHeight) {
        y0 = (0.844f - 0.051f * row) * h;
        y1 = (0.905f - 0.05f * row) * h;
    }
    DrawTexturedQuad2D(texture, u0, u1, 0.0f, 1.0f, x0 * w, x1 * w, y0, y1);
}

// Bars are drawn at 0.75 alpha, and used slots show a delete-button picture. In list mode the
// hovered row's label turns green while the pointer is left of the button area, and a used slot's
// delete button turns red while the pointer is over it. In the other modes the target row is lit
// yellow. Slot names step down 0.05h from 0.75h. The naming row is skipped and redrawn with the
// typed text.
void DrawPanel(const ProfileScreenState& s)
{
    const ScreenRows& rows = s.rows;
    const int32_t w = rows.w, h = rows.h;
    glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
    for (int32_t r = 0; r < MENU_ROW_COUNT; ++r) {
        if (!rows.active[r])
            continue;
        DrawMenuRowBar(r, MENU_ROW_BUTTON, w, h);
        const int32_t slot = r - PROFILE_FIRST_ROW;
        if (slot >= 0 && slot < PROFILE_COUNT && ProfileSlotUsed(slot))
            DrawRowImage(gTextureIds[TEX_BUTTON2], 0.5f, 0.75f, MENU_ARROWS_LEFT, MENU_ARROWS_MIDDLE, r, false, w, h);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    if (s.mode == PROFILE_MODE_LIST && rows.row >= 0 && rows.active[rows.row]) {
        const int32_t slot = rows.row - PROFILE_FIRST_ROW;
        if (s.rows.mouseX < ButtonAreaStart(w, h)) {
            glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
            DrawMenuRowHighlight(rows.row, MENU_ROW_BUTTON, MENU_ZONE_LABEL, w, h);
        } else if (InButtonArea(w, h, s.rows.mouseX) && slot >= 0 && slot < PROFILE_COUNT && ProfileSlotUsed(slot)) {
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            DrawRowImage(gTextureIds[TEX_BUTTON2], 0.5f, 0.75f, 0.7f, 0.775f, rows.row, true, w, h);
        }
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (s.mode != PROFILE_MODE_LIST && s.targetRow >= 0) {
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
        DrawMenuRowHighlight(s.targetRow, MENU_ROW_BUTTON, MENU_ZONE_LABEL, w, h);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

    SelectMenuFont(0);
    for (int32_t slot = 0; slot < PROFILE_COUNT; ++slot) {
        if (s.mode == PROFILE_MODE_NAMING && slot == s.targetRow - PROFILE_FIRST_ROW)
            continue;
        const std::string text = ProfileSlotUsed(slot) ? SlotName(slot) : MenuText(53);
        PrintText((int32_t)(0.1f * w), (int32_t)((0.75f - 0.05f * slot) * h), text.c_str(), 0, gMenuTextScale);
    }
    PrintText((int32_t)(0.1f * w), (int32_t)(0.2f * h), MenuText(4).c_str(), 0, gMenuTextScale);
    if (s.mode == PROFILE_MODE_NAMING) {
        const std::string typed = std::sin(s.cursorPhase) > 0.0f ? s.name + "_" : s.name;
        PrintText((int32_t)(0.1f * w), (int32_t)((0.75f - 0.05f * (s.targetRow - PROFILE_FIRST_ROW)) * h),
                  typed.c_str(), 0, gMenuTextScale);
    }
    SelectMenuFont(1);

    if (s.mode == PROFILE_MODE_DELETING && s.targetRow >= 0) {
        const int32_t spot = s.hoverSpot;
        const uint32_t buttons = gTextureIds[TEX_BUTTON3];
        if (spot == SPOT_CANCEL)
            glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        // Cancel uses the left half of the picture and confirm the right half. Each one is drawn
        // green, at the hover height, while the pointer is on it.
        DrawRowImage(buttons, 0.0f, 0.5f, 0.7f, 0.775f, s.targetRow, spot == SPOT_CANCEL, w, h);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        if (spot == SPOT_CONFIRM)
            glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        DrawRowImage(buttons, 0.5f, 1.0f, 0.775f, 0.85f, s.targetRow, spot == SPOT_CONFIRM, w, h);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

}  // namespace

bool ProfileSlotUsed(int32_t slot)
{
    // A slot counts as empty only when its name matches the marker string within PROFILE_NAME_SIZE
    // bytes. A slot number out of range counts as unused.
    return slot >= 0 && slot < PROFILE_COUNT && strncmp(gProfileNames[slot], "!EMPTY!_", PROFILE_NAME_SIZE) != 0;
}

void OpenProfileScreen(ProfileScreenState* s, int32_t w, int32_t h)
{
    // Resets the whole state, and then reads every slot's name before the first draw. The slot
    // rows and the quit row are made active, and item 1 is hovered at the start.
    StartMenuMusic();
    *s = ProfileScreenState();
    OpenScreenRows(&s->rows, w, h, true);
    for (int32_t slot = 0; slot < PROFILE_COUNT; ++slot) {
        ReadProfileName(slot);
        s->rows.active[slot + PROFILE_FIRST_ROW] = true;
    }
    s->rows.active[PROFILE_QUIT_ROW] = true;
    s->rows.item = 1;
    PlayMenuSound(MenuRotateSound());
}

int32_t StepProfileScreen(ProfileScreenState* s, const ScreenInput& in, float frameFactor)
{
    ScreenRows& rows = s->rows;
    const int32_t w = rows.w, h = rows.h;
    StepScreenPointer(&rows, in, frameFactor);
    s->clickButton = 0;
    if (rows.clicked)
        s->clickButton = InButtonArea(w, h, in.mouseX) ? 1 : in.mouseX >= OuterAreaStart(w, h) ? 2 : 0;

    // A frame acts in the mode it began in: the click that cancels a
    // confirmation does not also open it again.
    const int32_t mode = s->mode;
    if (mode == PROFILE_MODE_DELETING)
        StepConfirmation(s, in);
    StepHover(s, in);
    StepScreenSwingSecondPass(frameFactor, w);

    int32_t result = PROFILE_GO_ON;
    // Activation happens only in list mode, either on a new Enter press (latch clear) or on a
    // click left of ClickLimit.
    if (mode == PROFILE_MODE_LIST &&
        ((in.enterDown && !gEnterLatch) || (rows.clicked && in.mouseX < ClickLimit(w))))
        result = Activate(s, in);
    if (!in.enterDown)
        gEnterLatch = 0;
    // Typing is skipped in a frame that chose a profile or quit. It does run in the frame that
    // opened naming.
    if (result == PROFILE_GO_ON && s->mode == PROFILE_MODE_NAMING)
        StepTyping(s, in, frameFactor);
    // The Esc latch is cleared only after confirmation and typing have had their chance to take
    // the press.
    if (!in.escDown)
        gEscLatch = 0;
    EndScreenFrame(&rows);
    return result;
}

void LoadChosenProfile()
{
    WriteProfileName(gProfile);
    LoadKeybinds(gProfile);
    // The menu helicopter is loaded after LoadStats, so it follows the state left after loading.
    LoadStats(gProfile);
    gScreenServices.loadMenuHelicopter(gSelectedHelicopter, 1);
    gSelectedHelicopterShown = gSelectedHelicopter;
}

// Returns the index of a MenuText hint, or -1 for none. Naming and deleting have fixed hints. In
// list mode the hint depends on the hovered item and on the pointer's part of the row.
// ProfileSlotUsed can take the item as it is, because items and slots share their numbers.
int32_t ProfileHintText(const ProfileScreenState& s)
{
    if (s.mode == PROFILE_MODE_NAMING)
        return 44;
    if (s.mode == PROFILE_MODE_DELETING)
        return 43;
    const int32_t w = s.rows.w, h = s.rows.h, item = s.rows.item;
    if (item == -1 || !(s.rows.mouseX > PanelLeftEdge(w, h) && s.rows.mouseX < OuterAreaStart(w, h)))
        return -1;
    if (item == PROFILE_QUIT_ITEM)
        return 4;
    if (InButtonArea(w, h, s.rows.mouseX))
        return 42;
    return ProfileSlotUsed(item) ? 39 : 41;
}

// The panel is drawn inside the menu page's matrices. The hint is printed at 0.85h after
// ShowScreenPage.
void DrawProfileScreen(const ProfileScreenState& s, float frameFactor)
{
    const int32_t w = s.rows.w, h = s.rows.h;
    BeginMenuPage(w, h);
    DrawPanel(s);
    EndMenuPageMatrices();

    ShowScreenPage(w, h, frameFactor);
    const int32_t hint = ProfileHintText(s);
    if (hint >= 0) {
        SelectMenuFont(1);
        PrintText((int32_t)(0.1f * w), (int32_t)(0.85f * h), MenuText(hint).c_str(), 0, gMenuTextScale);
    }
    FinishScreenOverlay(s.rows, true);
}

int32_t RunProfileScreen()
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    ProfileScreenState state;
    OpenProfileScreen(&state, w, h);
    return RunScreenLoop(
        [&](const ScreenInput& in, float ff) {
            // Any result other than a chosen profile is passed through unchanged.
            const int32_t result = StepProfileScreen(&state, in, ff);
            if (result != PROFILE_CHOSEN)
                return result;
            // The last frame stays on screen with the busy mark while the
            // profile loads.
            DrawProfileScreen(state, ff);
            Begin2D((float)w, (float)h);
            glEnable(GL_BLEND);
            glEnable(GL_TEXTURE_2D);
            DrawOnCursorSquare(gTextureIds[TEX_BUSY], state.rows.mouseX, state.rows.mouseY, w, h);
            End2D();
            // The swap puts the busy mark on screen before the load, which can take time.
            VEK_SwapGLBuffers();
            LoadChosenProfile();
            return (int32_t)PROFILE_CHOSEN;
        },
        [&](float ff) { DrawProfileScreen(state, ff); });
}
