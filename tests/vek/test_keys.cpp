// Key translation, the key and button tables, one-frame flags and the
// "active" rule, driven by SDL events pushed onto a real window's queue.
#include "event_push.h"
#include "vek_keys.h"
#include "vek_window.h"
#include "window_suite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vektest;

TEST(KeyTable, ScancodesTranslateToVirtualKeys)
{
    struct Case {
        SDL_Scancode scancode;
        int vk;
    };
    // Each scancode is paired with the key code the table must give. The main Enter and the numpad
    // Enter both give 13, and an unknown scancode gives 0.
    const Case cases[] = {
        {SDL_SCANCODE_LSHIFT, 160}, {SDL_SCANCODE_RSHIFT, 161}, {SDL_SCANCODE_LCTRL, 162},
        {SDL_SCANCODE_RCTRL, 163},  {SDL_SCANCODE_LALT, 164},   {SDL_SCANCODE_RALT, 165},
        {SDL_SCANCODE_A, 65},       {SDL_SCANCODE_Z, 90},       {SDL_SCANCODE_0, 48},
        {SDL_SCANCODE_1, 49},       {SDL_SCANCODE_9, 57},       {SDL_SCANCODE_F1, 112},
        {SDL_SCANCODE_F12, 123},    {SDL_SCANCODE_ESCAPE, 27},  {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_SPACE, 32},   {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9},
        {SDL_SCANCODE_PAGEUP, 33},  {SDL_SCANCODE_PAGEDOWN, 34}, {SDL_SCANCODE_END, 35},
        {SDL_SCANCODE_HOME, 36},    {SDL_SCANCODE_LEFT, 37},    {SDL_SCANCODE_UP, 38},
        {SDL_SCANCODE_RIGHT, 39},   {SDL_SCANCODE_DOWN, 40},    {SDL_SCANCODE_INSERT, 45},
        {SDL_SCANCODE_DELETE, 46},  {SDL_SCANCODE_PAUSE, 19},   {SDL_SCANCODE_CAPSLOCK, 20},
        {SDL_SCANCODE_PRINTSCREEN, 44},
        // numpad, the same whatever NumLock says
        {SDL_SCANCODE_KP_0, 96},    {SDL_SCANCODE_KP_5, 101},   {SDL_SCANCODE_KP_9, 105},
        {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_PLUS, 107}, {SDL_SCANCODE_KP_MINUS, 109},
        {SDL_SCANCODE_KP_PERIOD, 110}, {SDL_SCANCODE_KP_DIVIDE, 111}, {SDL_SCANCODE_KP_ENTER, 13},
        {SDL_SCANCODE_NUMLOCKCLEAR, 144},
        // punctuation
        {SDL_SCANCODE_SEMICOLON, 186}, {SDL_SCANCODE_EQUALS, 187}, {SDL_SCANCODE_COMMA, 188},
        {SDL_SCANCODE_MINUS, 189},  {SDL_SCANCODE_PERIOD, 190}, {SDL_SCANCODE_SLASH, 191},
        {SDL_SCANCODE_GRAVE, 192},  {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_BACKSLASH, 220},
        {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222},
        {SDL_SCANCODE_NONUSBACKSLASH, 226},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    // The scancode's SDL name goes into the failure message, so a wrong row can be found without
    // counting entries.
    for (const Case& c : cases)
        EXPECT_EQ(VEK_ScancodeToVirtualKey(c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);

    // Every code the table gives is a real key code, and no two scancodes of
    // the main block share one by accident.
    int owner[256] = {0};
    // Every scancode SDL defines is walked, not only the listed ones, so any table entry outside
    // 0..255 fails at once.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        int vk = VEK_ScancodeToVirtualKey((SDL_Scancode)sc);
        ASSERT_GE(vk, 0);
        ASSERT_LT(vk, 256);
        if (vk == 0 || vk == 13 || vk == 110 || vk == 220)  // Enter, the numpad point, backslash: two keys each
            continue;
        // Scancode 0 gives the skipped code 0, so a stored owner is never 0, and any second
        // scancode for a code trips this check.
        EXPECT_EQ(owner[vk], 0) << "code " << vk << " from two scancodes";
        owner[vk] = sc;
    }
}

TEST(KeyTable, MouseButtonsAndNames)
{
    EXPECT_EQ(VEK_MouseButtonToVirtualKey(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(VEK_MouseButtonToVirtualKey(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(VEK_MouseButtonToVirtualKey(SDL_BUTTON_MIDDLE), 4);
    EXPECT_EQ(VEK_MouseButtonToVirtualKey(SDL_BUTTON_X1), 5);
    EXPECT_EQ(VEK_MouseButtonToVirtualKey(SDL_BUTTON_X2), 6);
    // Buttons past X2 have no code and give 0.
    EXPECT_EQ(VEK_MouseButtonToVirtualKey(7), 0);

    // Codes with no name give "?". Codes 256 and 257, past the key range, name the two wheel
    // directions.
    const std::pair<int, const char*> names[] = {
        {0, "?"},        {1, "Mouse1"},   {4, "Mouse3"},  {13, "Enter"},  {27, "Escape"},
        {48, "0"},       {65, "A"},       {90, "Z"},      {96, "Num 0"},  {111, "Num /"},
        {112, "F1"},     {123, "F12"},    {144, "Num Lock"}, {160, "LShift"}, {165, "RAlt"},
        {192, "`"},      {220, "\\"},     {221, "]"},     {255, "?"},
        {256, "Mouse Wheel Up"}, {257, "Mouse Wheel Down"},
    };
    for (const auto& n : names)
        EXPECT_STREQ(VEK_GetKeyName(n.first), n.second) << n.first;
    // Past 257 and below 0 the name is null, not "?", so a caller must check it before printing.
    EXPECT_EQ(VEK_GetKeyName(258), nullptr);
    EXPECT_EQ(VEK_GetKeyName(-1), nullptr);
}

TEST(KeyTable, QueriesRejectCodesOutsideTheirTables)
{
    // Codes below zero or past a table's end read as 0 instead of indexing outside the table.
    EXPECT_EQ(VEK_IsKeyDown(-1), 0);
    EXPECT_EQ(VEK_IsKeyDown(256), 0);
    EXPECT_EQ(VEK_WasKeyPressed(258), 0);
    EXPECT_EQ(VEK_WasKeyPressed(-5), 0);
    EXPECT_EQ(VEK_WasCharTyped(300), 0);
    EXPECT_EQ(VEK_IsMouseButtonDown(-1), 0);
    EXPECT_EQ(VEK_IsMouseButtonDown(6), 0);
}

class KeyEvents : public WindowSuite<96, 64> {
protected:
    void SetUp() override
    {
        WindowSuite::SetUp();
        if (HasFatalFailure())
            return;
        // Every KeyEvents test starts only once the window counts as active, because input is
        // dropped while inactive.
        ASSERT_EQ(VEK_WIN_ACTIVE, 1);
    }
};

TEST_F(KeyEvents, SidedModifiersAlsoHoldTheGenericCode)
{
    struct Pair {
        SDL_Scancode left, right;
        int generic, leftVk, rightVk;
    };
    // The third column is the generic code. It must stay down while either side is held.
    const Pair pairs[] = {
        {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, 16, 160, 161},
        {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, 17, 162, 163},
        {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, 18, 164, 165},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.generic);
        PushKey(p.left, true);
        // Each Pump handles the events pushed before it and counts as one frame for the pressed
        // flags.
        Pump();
        EXPECT_EQ(VEK_IsKeyDown(p.leftVk), 1);
        EXPECT_EQ(VEK_IsKeyDown(p.rightVk), 0);
        EXPECT_EQ(VEK_IsKeyDown(p.generic), 1);
        EXPECT_EQ(VEK_WasKeyPressed(p.leftVk), 1);
        EXPECT_EQ(VEK_WasKeyPressed(p.generic), 1);

        PushKey(p.right, true);
        Pump();
        EXPECT_EQ(VEK_WasKeyPressed(p.leftVk), 0);  // pressed counts for one frame
        EXPECT_EQ(VEK_WasKeyPressed(p.rightVk), 1);
        EXPECT_EQ(VEK_IsKeyDown(p.rightVk), 1);

        PushKey(p.left, false);
        Pump();
        EXPECT_EQ(VEK_IsKeyDown(p.leftVk), 0);
        EXPECT_EQ(VEK_IsKeyDown(p.generic), 1);  // the right one still holds it

        PushKey(p.right, false);
        Pump();
        EXPECT_EQ(VEK_IsKeyDown(p.rightVk), 0);
        // The generic code drops only after both sides are up.
        EXPECT_EQ(VEK_IsKeyDown(p.generic), 0);
    }
}

TEST_F(KeyEvents, PressedThisFrameAgainstHeld)
{
    PushKey(SDL_SCANCODE_W, true);
    Pump();
    EXPECT_EQ(VEK_WasKeyPressed('W'), 1);
    EXPECT_EQ(VEK_IsKeyDown('W'), 1);
    // A pump with no new events is still a new frame: the pressed edge clears while the held state
    // stays.
    Pump();
    EXPECT_EQ(VEK_WasKeyPressed('W'), 0);
    EXPECT_EQ(VEK_IsKeyDown('W'), 1);
    PushKey(SDL_SCANCODE_W, false);
    Pump();
    EXPECT_EQ(VEK_IsKeyDown('W'), 0);

}

// A slow frame: down and up arrive in one pump. That frame sees the press,
// as an edge and as held, once; the next frame sees it let go.
TEST_F(KeyEvents, APressAndReleaseInsideOneFrameIsSeenOnce)
{
    struct Case {
        bool key;
        SDL_Scancode scancode;
        Uint8 button;
        int vk, buttonIndex;
    };
    // Key rows press a scancode and button rows press a mouse button. buttonIndex is the slot read
    // by VEK_IsMouseButtonDown, or -1 when there is none.
    const Case cases[] = {
        {true, SDL_SCANCODE_KP_7, 0, 103, -1},
        {true, SDL_SCANCODE_RETURN, 0, 13, -1},
        {true, SDL_SCANCODE_LSHIFT, 0, 160, -1},
        {false, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT, 1, 0},
        {false, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        // Both down and up are queued before the single Pump, which is the slow-frame case.
        for (bool down : {true, false}) {
            if (c.key)
                PushKey(c.scancode, down);
            else
                PushButton(c.button, down);
        }
        Pump();
        // The press reads as held for that frame even though its release has already arrived, so a
        // quick tap is not lost.
        EXPECT_EQ(VEK_IsKeyDown(c.vk), 1);
        // Only key rows are checked for the pressed edge, because buttons never set it.
        if (c.key)
            EXPECT_EQ(VEK_WasKeyPressed(c.vk), 1);
        // Left shift also holds the generic shift code 16 during that frame.
        if (c.vk == 160)
            EXPECT_EQ(VEK_IsKeyDown(16), 1);
        if (c.buttonIndex >= 0)
            EXPECT_EQ(VEK_IsMouseButtonDown(c.buttonIndex), 1);
        // The release takes effect on the next frame and clears the held, pressed and button
        // state.
        Pump();
        EXPECT_EQ(VEK_IsKeyDown(c.vk), 0);
        EXPECT_EQ(VEK_WasKeyPressed(c.vk), 0);
        if (c.buttonIndex >= 0)
            EXPECT_EQ(VEK_IsMouseButtonDown(c.buttonIndex), 0);
    }

    // Two quick clicks in one pump still read as one press of that frame,
    // and a click held across frames stays down until its release.
    PushButton(SDL_BUTTON_LEFT, true);
    // Down, up, down: the last event leaves the button held, so unlike a single click it is still
    // down on the following frame.
    PushButton(SDL_BUTTON_LEFT, false);
    PushButton(SDL_BUTTON_LEFT, true);
    Pump();
    EXPECT_EQ(VEK_IsMouseButtonDown(0), 1);
    Pump();
    EXPECT_EQ(VEK_IsMouseButtonDown(0), 1);
    PushButton(SDL_BUTTON_LEFT, false);
    Pump();
    EXPECT_EQ(VEK_IsMouseButtonDown(0), 0);
    // The left button's key code 1 drops together with the button.
    EXPECT_EQ(VEK_IsKeyDown(1), 0);
}

TEST_F(KeyEvents, AnyKeyDownPrefersSidedModifiersAndReportsTheWheelForOneFrame)
{
    PushKey(SDL_SCANCODE_A, true);
    Pump();
    // With only A held, the result is its code 65.
    EXPECT_EQ(VEK_GetAnyKeyDown(), 65);
    PushKey(SDL_SCANCODE_LSHIFT, true);
    Pump();
    EXPECT_EQ(VEK_GetAnyKeyDown(), 160);  // not 16, not 65
    PushKey(SDL_SCANCODE_LSHIFT, false);
    PushKey(SDL_SCANCODE_A, false);
    Pump();
    EXPECT_EQ(VEK_GetAnyKeyDown(), 0);

    // Two up steps in one frame give one wheel-up report: code 256, button slot 3 and a pressed
    // edge, all gone by the next frame.
    PushWheel(1);
    PushWheel(2);
    Pump();
    EXPECT_EQ(VEK_GetAnyKeyDown(), 256);
    EXPECT_EQ(VEK_IsMouseButtonDown(3), 1);
    EXPECT_EQ(VEK_WasKeyPressed(256), 1);
    Pump();
    EXPECT_EQ(VEK_GetAnyKeyDown(), 0);
    EXPECT_EQ(VEK_IsMouseButtonDown(3), 0);
    EXPECT_EQ(VEK_WasKeyPressed(256), 0);

    PushWheel(-1);
    Pump();
    // A downward step reads as code 257 and button slot 4.
    EXPECT_EQ(VEK_GetAnyKeyDown(), 257);
    EXPECT_EQ(VEK_IsMouseButtonDown(4), 1);
    PushWheel(1, true);  // a flipped wheel turned "up" is the user's down
    Pump();
    EXPECT_EQ(VEK_GetAnyKeyDown(), 257);
    Pump();
    // With no wheel event in a frame, nothing is reported.
    EXPECT_EQ(VEK_GetAnyKeyDown(), 0);
}

TEST_F(KeyEvents, MouseButtonsSetButtonBytesEventsAndKeyCodes)
{
    struct Case {
        Uint8 button;
        int index;  // VEK_MOUSE_BUTTONS, -1 for none
        int vk;
        int downEvent, upEvent;
    };
    // Left, middle and right fill slots 0, 1 and 2 and send their own down and up events. The X
    // buttons only hold key codes 5 and 6 and send no event. Middle takes slot 1 even though its
    // key code is 4.
    const Case cases[] = {
        {SDL_BUTTON_LEFT, 0, 1, 513, 514},
        {SDL_BUTTON_MIDDLE, 1, 4, 519, 520},
        {SDL_BUTTON_RIGHT, 2, 2, 516, 517},
        {SDL_BUTTON_X1, -1, 5, 0, 0},
        {SDL_BUTTON_X2, -1, 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        PushButton(c.button, true);
        Pump();
        EXPECT_EQ(VEK_GetWindowEvent(), c.downEvent);
        EXPECT_EQ(VEK_IsKeyDown(c.vk), 1);
        EXPECT_EQ(VEK_WasKeyPressed(c.vk), 0);  // buttons are held keys, never key presses
        // Slots 0..5 are all checked, so a button landing in the wrong slot shows up.
        for (int i = 0; i <= 5; ++i)
            EXPECT_EQ(VEK_IsMouseButtonDown(i), i == c.index ? 1 : 0) << i;
        PushButton(c.button, false);
        Pump();
        EXPECT_EQ(VEK_GetWindowEvent(), c.upEvent);
        EXPECT_EQ(VEK_IsKeyDown(c.vk), 0);
        for (int i = 0; i <= 5; ++i)
            EXPECT_EQ(VEK_IsMouseButtonDown(i), 0) << i;
    }
}

TEST_F(KeyEvents, TypedCharactersCountForOneFrame)
{
    PushText("a\xC3\xA9\xE2\x82\xAC");  // 'a', e acute (233), the euro sign (beyond 255)
    // Backspace and Return also count as typed characters 8 and 13.
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_RETURN, true);
    Pump();
    EXPECT_EQ(VEK_WasCharTyped('a'), 1);
    EXPECT_EQ(VEK_WasCharTyped(233), 1);
    EXPECT_EQ(VEK_WasCharTyped(8), 1);
    EXPECT_EQ(VEK_WasCharTyped(13), 1);
    int typed = 0;
    // This sums every code the typed check accepts. 'a', 233, 8 and 13 give 4, so the euro sign
    // leaves no entry.
    for (int c = 0; c < 258; ++c)
        typed += VEK_WasCharTyped(c);
    EXPECT_EQ(typed, 4);
    // Typed flags last one frame, like pressed flags.
    Pump();
    EXPECT_EQ(VEK_WasCharTyped('a'), 0);
    EXPECT_EQ(VEK_WasCharTyped(8), 0);

    // A cut-off sequence is skipped without reading past the text.
    PushText("\xC3");
    // The first text is a lone lead byte, and this one is 'b' followed by an incomplete three-byte
    // sequence. Only 'b' should be taken.
    PushText("b\xE2\x82");
    Pump();
    EXPECT_EQ(VEK_WasCharTyped('b'), 1);
    // The lone lead byte is not taken as character 0xC3 either.
    EXPECT_EQ(VEK_WasCharTyped(0xC3), 0);
    // The keys still held from the first part are released, so they are not left down for later
    // tests.
    PushKey(SDL_SCANCODE_BACKSPACE, false);
    PushKey(SDL_SCANCODE_RETURN, false);
    Pump();
}

TEST_F(KeyEvents, InputIsTakenOnlyWhileActive)
{
    PushKey(SDL_SCANCODE_D, true);
    PushMotion(11, 12);
    Pump();
    // This is the baseline while active: the key is held and the motion sets the mouse position.
    ASSERT_EQ(VEK_IsKeyDown('D'), 1);
    EXPECT_EQ(VEK_MOUSE_X, 11);
    EXPECT_EQ(VEK_MOUSE_Y, 12);

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_EQ(VEK_WIN_ACTIVE, 0);

    // While inactive: the held key stays in the snapshot even after its release,
    // and new keys, characters, motion, buttons and the wheel leave no trace.
    PushKey(SDL_SCANCODE_D, false);
    PushKey(SDL_SCANCODE_F, true);
    PushText("x");
    PushMotion(50, 60);
    PushButton(SDL_BUTTON_LEFT, true);
    PushWheel(1);
    Pump();
    EXPECT_EQ(VEK_IsKeyDown('D'), 1);
    EXPECT_EQ(VEK_IsKeyDown('F'), 0);
    EXPECT_EQ(VEK_WasKeyPressed('F'), 0);
    EXPECT_EQ(VEK_WasCharTyped('x'), 0);
    // The mouse position keeps the 11 set before focus was lost.
    EXPECT_EQ(VEK_MOUSE_X, 11);
    EXPECT_EQ(VEK_IsMouseButtonDown(0), 0);
    // The ignored button leaves no window event code either.
    EXPECT_EQ(VEK_GetWindowEvent(), 0);
    EXPECT_EQ(VEK_IsMouseButtonDown(3), 0);
    // The deltas start at 5, so the test can see they are written as 0 rather than left alone.
    int32_t dx = 5, dy = 5;
    VEK_GetMouseDelta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    // Active again: the next snapshot tells the truth.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    EXPECT_EQ(VEK_WIN_ACTIVE, 1);
    // After focus returns, D reads as up, and F, pressed while inactive and never released, reads
    // as held.
    EXPECT_EQ(VEK_IsKeyDown('D'), 0);
    EXPECT_EQ(VEK_IsKeyDown('F'), 1);

    // Hiding and showing the window turn active off and on, just as focus does.
    PushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    Pump();
    EXPECT_EQ(VEK_WIN_ACTIVE, 0);
    PushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    Pump();
    EXPECT_EQ(VEK_WIN_ACTIVE, 1);
    // What is still held is released, so later tests start with no keys or buttons down.
    PushKey(SDL_SCANCODE_F, false);
    PushButton(SDL_BUTTON_LEFT, false);
    Pump();
}
