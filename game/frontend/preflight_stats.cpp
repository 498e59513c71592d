// The statistics board's page: the pilot's record and a rating of up to
// three stars, closed with its button or Esc.
#include "preflight_pages.h"

#include "asset_lists.h"
#include "bitmap_font.h"
#include "frame_timer.h"
#include "input_manager.h"
#include "key_latches.h"
#include "menu_frame.h"
#include "preflight_room.h"
#include "profile.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "vek_keys.h"
#include "vek_window.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

namespace {

// The picture holds two button states side by side: highlighted takes the right half (u 0.5–1),
// otherwise the left half. The quad spans 0.91–0.955 of the width and 0.06–0.12 of the height.
// OverStatsClose tests 0.88–0.94, which is the same band counted from the other edge (1 − 0.12 =
// 0.88, 1 − 0.06 = 0.94).
void DrawCloseButton(bool highlighted)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    const float u0 = highlighted ? 0.5f : 0.0f;
    DrawTexturedQuad2D(StartTextureByPath("gfx/mononoff.png"), u0, u0 + 0.5f, 1.0f, 0.0f, 0.91f * W,
                       0.91f * W + 0.045f * W, 0.06f * H, 0.06f * H + 0.06f * H);
}

}  // namespace

// Each 5 crashes raise the divisor by one. For example, 12 missions and 7 crashes give 12 / (7/5 +
// 1) − 1 = 12 / 2 − 1 = 5, which is clamped to 3. Four missions and no crashes give 3, and one
// mission gives 0. A negative mission count makes the rating negative, and it is clamped to 0.
int32_t PilotRating(int32_t missionsCompleted, int32_t crashCount)
{
    // A negative count from a damaged file would make the divisor 0 (or turn
    // the rating negative): it counts as no crashes.
    const int64_t divisor = std::max<int64_t>(1, crashCount / 5 + 1);
    const int64_t rating = missionsCompleted / divisor - 1;
    return (int32_t)std::min<int64_t>(3, std::max<int64_t>(0, rating));
}

// Builds five lines in a fixed order: missions out of 30, flight time, distance, crashes and
// points. For example, 5430 flight seconds show as "1h 30m", and a stored distance of 12340 shows
// as "123.4 km". Each line is cut to fit the 200-byte buffer.
std::vector<std::string> PilotStatsLines()
{
    std::vector<std::string> lines;
    char text[200];
    snprintf(text, sizeof text, "%s %d/30", StatsText(2).c_str(), gMissionsCompleted);
    lines.push_back(text);
    snprintf(text, sizeof text, "%s %dh %dm", StatsText(0).c_str(), gFlightTimeSeconds / 3600,
             gFlightTimeSeconds % 3600 / 60);
    lines.push_back(text);
    snprintf(text, sizeof text, "%s %.1f km", StatsText(1).c_str(), gDistanceFlown * 0.01);
    lines.push_back(text);
    snprintf(text, sizeof text, "%s %d", StatsText(3).c_str(), gCrashCount);
    lines.push_back(text);
    snprintf(text, sizeof text, "%s %d", StatsText(4).c_str(), gCareerPoints);
    lines.push_back(text);
    return lines;
}

// Call this once at the top of each page frame. It advances the menu frame rate from the frame
// timer, polls input, and then takes a snapshot of the mouse position and of key codes 1, 2 and 27
// into the left, right and Esc fields. The steps for that frame then work on this snapshot.
PageInput StartPageFrame()
{
    StepMenuFrameRate(VEK_StepFrameTimer());
    PollInput();
    PageInput in;
    VEK_GetMousePos(&in.mouseX, &in.mouseY);
    in.leftDown = VEK_IsKeyDown(1) != 0;
    in.rightDown = VEK_IsKeyDown(2) != 0;
    in.escDown = VEK_IsKeyDown(27) != 0;
    return in;
}

// Sets up a full-screen 2D page: alpha blending on, depth test off, an ortho view pushed, the
// buffers cleared, and texturing on with opaque white. EndPagePicture closes it.
void BeginPagePicture()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    PushMenuOrtho(gScreenWidth, gScreenHeight, -1.0, 1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Pops the view with End2D, turns depth test back on and blending off, and leaves alpha test off
// whether or not it was on.
void EndPagePicture()
{
    End2D();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

// The bounds are strict, so a pointer exactly on an edge of the button does not count as over it.
bool OverStatsClose(int32_t w, int32_t h, int32_t x, int32_t y)
{
    return x > 0.91f * w && x < 0.955f * w && y > 0.88f * h && y < 0.94f * h;
}

// The click is taken from the page's own latch. Esc goes through the shared gPreflightEscLatch, so
// its latch state carries over between the pages that use it. Esc is checked in a separate
// statement, so its latch is updated every frame, even in a frame where a click already closes the
// page.
bool StepStatsPage(StatsPageState* s, const PageInput& in)
{
    const bool click = TakeKeyPress(in.leftDown, &s->clickLatch);
    bool close = click && OverStatsClose(gScreenWidth, gScreenHeight, in.mouseX, in.mouseY);
    if (TakeKeyPress(in.escDown, &gPreflightEscLatch))
        close = true;
    return close;
}

// Draws the back picture, the close button unlit, and the title. The stat lines start at 0.75H and
// step 0.04H apart (0.75H, 0.71H, …). The rating label sits at 0.40H, and three stars follow. Font
// 0 is used for the text and font 1 is selected again at the end.
void DrawStatsPage()
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    BeginPagePicture();
    DrawTexturedQuad2D(StartTextureByPath("gfx/statsback.dds"), 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, W, 0.0f, H);
    DrawCloseButton(false);
    PrintText((int32_t)(0.22f * W), (int32_t)(0.81f * H), MenuText(64).c_str(), 0, 1.04f);
    SelectMenuFont(0);
    const std::vector<std::string> lines = PilotStatsLines();
    for (size_t i = 0; i < lines.size(); ++i)
        PrintText((int32_t)(0.24f * W), (int32_t)(0.75f * H - 0.04f * H * i), lines[i].c_str(), 0, 0.66f);
    PrintText((int32_t)(0.24f * W), (int32_t)(0.40f * H), MenuText(65).c_str(), 0, 0.66f);
    const int32_t rating = PilotRating(gMissionsCompleted, gCrashCount);
    const uint32_t star = StartTextureByPath("gfx/ratingstar.png");
    const float side = 0.1125f * W;
    // Each star is 0.1125W wide. Star k starts at 0.15W + k·1.1·side, so star 1 starts at about
    // 0.274W and star 3 at about 0.521W. Stars up to the rating are opaque and the rest use alpha
    // 0.4. For example, a rating of 2 lights stars 1 and 2 and leaves star 3 faint.
    for (int32_t k = 1; k <= 3; ++k) {
        glColor4f(1.0f, 1.0f, 1.0f, k <= rating ? 1.0f : 0.4f);
        const float x = 0.15f * W + k * 1.1f * side;
        DrawTexturedQuad2D(star, 0.0f, 1.0f, 1.0f, 0.0f, x, x + side, 0.22f * H, 0.22f * H + 0.15f * H);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    SelectMenuFont(1);
    EndPagePicture();
}

// Each frame draws the page, then draws the close button again on top, lit while hovered, along
// with the cursor, and swaps the buffers. The input is stepped only after the swap, so the frame
// in which the page closes is still shown.
void DrawStatsScreen()
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    StatsPageState s;
    for (;;) {
        const PageInput in = StartPageFrame();
        DrawStatsPage();
        glDisable(GL_DEPTH_TEST);
        PushMenuOrtho(w, h, -1.0, 1.0);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        DrawCloseButton(OverStatsClose(w, h, in.mouseX, in.mouseY));
        DrawMenuCursor(in.mouseX, in.mouseY, w, h);
        EndPagePicture();
        VEK_SwapGLBuffers();
        if (StepStatsPage(&s, in))
            return;
    }
}
