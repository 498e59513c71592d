/*
 * Runs the credits screen: opening resets the scroll clock and the row state, the step handles
 * pointer, hover and leaving, and the draw prints the title and each visible credits line. The
 * scroll clock and its stop flag are globals shared by the draw and the scroll step.
 * RunCreditsScreen draws before it advances the scroll, so each frame shows the position the
 * previous frame's step left. Both the draw and the step place the whole table again from the
 * scroll each frame.
 */
#include "credits_screen.h"

#include "bitmap_font.h"
#include "music_cues.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "start_textures.h"

#include <GL/glew.h>

float gCreditsScroll;
bool gCreditsStopped;


void OpenCreditsScreen(CreditsScreenState* s, int32_t w, int32_t h)
{
    // The stop flag must be cleared here, or a second visit would start frozen at scroll 0.
    gCreditsStopped = false;
    StartMenuMusic();
    gCreditsScroll = 0.0f;
    *s = CreditsScreenState();
    OpenScreenRows(&s->rows, w, h, false);
    s->rows.active[CREDITS_BACK_ROW] = true;
    PlayMenuSound(MenuRotateSound());
}

int32_t StepCreditsScreen(CreditsScreenState* s, const ScreenInput& in, float frameFactor)
{
    ScreenRows& rows = s->rows;
    StepScreenPointer(&rows, in, frameFactor);
    StepScreenHoveredItem(&rows, in.mouseX);
    StepScreenSwingSecondPass(frameFactor, rows.w);

    int32_t result = 0;
    // Leaving needs an activation taken this frame, on item 0 or with Esc held; result 1 tells the
    // loop to end.
    if (TakeScreenActivation(rows, in) && (rows.item == 0 || in.escDown)) {
        PlayMenuSound(MenuHitSound());
        result = 1;
    }
    // Key latches are released only after the activation has been read, then the frame is closed.
    ReleaseScreenKeyLatches(in);
    EndScreenFrame(&rows);
    return result;
}

void StepCreditsScroll(const CreditsLine lines[CREDITS_LINE_COUNT], float frameFactor, int32_t w, int32_t h)
{
    // Static so the 200 placements are not rebuilt on the stack each frame; only the stop answer
    // is used here.
    static CreditsPlacement places[CREDITS_LINE_COUNT];
    if (PlaceCredits(lines, gCreditsScroll, w, h, places))
        gCreditsStopped = true;
    if (!gCreditsStopped)
        gCreditsScroll += frameFactor;
}

void DrawCreditsScreen(const CreditsScreenState& s, float frameFactor)
{
    const int32_t w = s.rows.w, h = s.rows.h;
    BeginMenuPage(w, h);
    DrawScreenRowBars(s.rows);
    SelectMenuFont(0);
    PrintText((int32_t)(0.1f * w), (int32_t)(0.1f * h), MenuText(13).c_str(), 0, gMenuTextScale);
    SelectMenuFont(1);
    static CreditsPlacement places[CREDITS_LINE_COUNT];
    PlaceCredits(gCredits, gCreditsScroll, w, h, places);
    for (int32_t i = 0; i < CREDITS_LINE_COUNT; ++i) {
        const CreditsLine& line = gCredits[i];
        const CreditsPlacement& p = places[i];
        // Skips lines faded out, lines whose bottom edge lies above the window's top, and lines
        // whose top lies below y 0.
        if (p.fade <= 0.0f || p.top - p.height > h || p.top < 0.0f)
            continue;
        glColor4f(line.red, line.green, line.blue, line.alpha * p.fade);
        if (line.image == 0) {
            if (line.text[0])
                PrintText((int32_t)(0.1f * w), (int32_t)(p.top - p.height), line.text, 0, line.scale);
        } else if (line.image > 0 && line.image < TEXTURE_ID_COUNT) {
            // The v range 1 to 0 flips the picture to suit the y-up placement.
            DrawTexturedQuad2D(gTextureIds[line.image], 0.0f, 1.0f, 1.0f, 0.0f, 0.1f * w,
                               0.1f * w + line.width * w, p.top - p.height, p.top);
        }
    }
    // Resets the colour so the last line's fade does not tint the page drawn next.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    EndMenuPageMatrices();

    ShowScreenPage(w, h, frameFactor);
    FinishScreenOverlay(s.rows, true);
}

int32_t RunCreditsScreen()
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    CreditsScreenState state;
    OpenCreditsScreen(&state, w, h);
    return RunScreenLoop([&](const ScreenInput& in, float ff) { return StepCreditsScreen(&state, in, ff); },
                         [&](float ff) {
                             DrawCreditsScreen(state, ff);
                             // The scroll steps after the draw, with the same size the placement
                             // in the draw used.
                             StepCreditsScroll(gCredits, ff, w, h);
                         });
}
