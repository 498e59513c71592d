// The television: a small weather report (a scrolling sky, the island's
// overlay, the day time in large digits and the weather icon) drawn every
// room frame, and the page where the player sets the time of day by holding
// a button over the clock and picks a free flight's weather from the icon.
#include "preflight_pages.h"

#include "asset_lists.h"
#include "bitmap_font.h"
#include "day_lighting.h"
#include "frame_rate.h"
#include "frame_timer.h"
#include "input_manager.h"
#include "key_latches.h"
#include "menu_frame.h"
#include "preflight_room.h"
#include "profile.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "vek_keys.h"
#include "vek_window.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

namespace {

// The day starts at 03:30: x stays within one turn from 177.3.
const double kDayStart = 177.3, kDayEnd = 183.5831, kDayTurn = 6.2831;

// Only DrawWeatherPicture advances it.
float sSkyOffset;  // shared by the television and the page, never wrapped

// Draws one 0.09W × 0.2H glyph at the current origin, which the caller moves with glTranslatef. u0
// and u1 pick the glyph's column in the strip.
void DrawGlyph(uint32_t numbers, float u0, float u1)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    DrawTexturedQuad2D(numbers, u0, u1, 1.0f, 0.0f, 0.0f, 0.09f * W, 0.4f * H, 0.6f * H);
}

// The ten digits take 0.091 of the strip each, so digit 7 reads u 0.637–0.728. The colon glyph
// starts at 0.91, where the ten digit slots end.
void DrawDigit(uint32_t numbers, int32_t digit) { DrawGlyph(numbers, digit * 0.091f, (digit + 1) * 0.091f); }

// The tens and units of a value, by repeated subtraction of 10.
void SplitTens(int32_t value, int32_t* tens, int32_t* units)
{
    *tens = 0;
    // For example, 17 gives tens 1 and units 7.
    while (value >= 10) {
        value -= 10;
        ++*tens;
    }
    *units = value;
}

// The sky, an overlay, the clock and the icon, in the current 2D view.
void DrawWeatherPicture(bool firstOverlay, bool dimClock)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    glEnable(GL_TEXTURE_2D);
    const float o = sSkyOffset;
    // The sky shows a window half the texture wide, starting at the offset. The offset grows by
    // 0.0002 per unit of gFrameFactor, so the scroll speed follows frame time. It grows after the
    // quad is drawn, so the change shows on the next frame.
    DrawTexturedQuad2D(StartTextureByPath("gfx/weatherback.png"), o, o + 0.5f, 1.0f, 0.0f, 0.0f, W, 0.0f, H);
    sSkyOffset += 0.0002f * gFrameFactor;
    DrawTexturedQuad2D(StartTextureByPath(firstOverlay ? "gfx/weathermap.dds" : "gfx/weathermap2.dds"), 0.0f, 1.0f,
                       1.0f, 0.0f, 0.0f, W, 0.0f, H);

    int32_t hh = 0, mm = 0;
    // The clock reads only gStartPoint[0]. For example, 177.3 turns into 3.50 hours, which
    // ClockTime splits into 03:30.
    ClockTime(ClockHours(gStartPoint[0]), &hh, &mm);
    int32_t digits[4];
    SplitTens(hh, &digits[0], &digits[1]);
    SplitTens(mm, &digits[2], &digits[3]);
    if (dimClock)
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    const uint32_t numbers = StartTextureByPath("gfx/numbers.png");
    glPushMatrix();
    // The translations add up: the hour digits sit at 0.56W and 0.636W, the colon at 0.712W, and
    // the minute digits at 0.75W and 0.826W. The colon's shorter step of 0.038W pulls the minutes
    // closer.
    glTranslatef(0.56f * W, -0.01f * H, 0.0f);
    DrawDigit(numbers, digits[0]);
    glTranslatef(0.076f * W, 0.0f, 0.0f);
    DrawDigit(numbers, digits[1]);
    glTranslatef(0.076f * W, 0.0f, 0.0f);
    DrawGlyph(numbers, 0.91f, 0.99281f);
    glTranslatef(0.038f * W, 0.0f, 0.0f);
    DrawDigit(numbers, digits[2]);
    glTranslatef(0.076f * W, 0.0f, 0.0f);
    DrawDigit(numbers, digits[3]);
    glPopMatrix();

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The icon swells and shrinks by ±0.02W on every side as gWeatherIconPhase turns. The strip
    // holds icons 0.125 wide, so icon 5 reads u 0.625–0.75. The quad runs from 0.7H down to 0.35H
    // while v runs from 0 to 1.
    const float s = std::sin(gWeatherIconPhase) * W * 0.02f;
    const float icon = (float)gFreeFlightWeather;
    DrawTexturedQuad2D(StartTextureByPath("gfx/weather.png"), icon * 0.125f, (icon + 1.0f) * 0.125f, 0.0f, 1.0f,
                       0.16f * W - s, 0.42f * W + s, 0.7f * H + s, 0.35f * H - s);
}

// The day time moved by dx, wrapped into one day; both angles alike.
void TurnDayTime(double dx)
{
    for (int i = 0; i < 2; ++i) {
        gStartPoint[i] += dx;
        // Each angle is wrapped only in the direction it moved. For example, moving 183.58 up by
        // 0.01 gives 183.59, which is past kDayEnd, so it becomes 177.3069. The two angles are
        // tested separately.
        if (dx > 0.0 && gStartPoint[i] > kDayEnd)
            gStartPoint[i] -= kDayTurn;
        else if (dx < 0.0 && gStartPoint[i] < kDayStart)
            gStartPoint[i] += kDayTurn;
        // The float copy follows every change of the angle.
        gChosenTimeOfDay[i] = (float)gStartPoint[i];
    }
}

// Prints the mouse position as a fraction of the screen, the average frame rate and the dev tuning
// values.
void DrawWeatherDebugLines(int32_t mouseX, int32_t mouseY)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    char line[128];
    snprintf(line, sizeof line, "POS: X %.3f  Y %.3f", mouseX / W, mouseY / H);
    PrintText((int32_t)(0.7f * W), (int32_t)(0.65f * H), line, 0, 0.35f);
    snprintf(line, sizeof line, "FPS: %.1f", gFpsAverage);
    PrintText((int32_t)(0.7f * W), (int32_t)(0.55f * H), line, 0, 0.3f);
    snprintf(line, sizeof line, "BLE: %d  %d  %d  %d", gDevTuneValues[0], gDevTuneValues[1], gDevTuneValues[2],
             gDevTuneExtra);
    PrintText((int32_t)(0.7f * W), (int32_t)(0.51f * H), line, 0, 0.3f);
}

}  // namespace

// One turn of 6.2831 maps to 24 hours, in reverse, so a larger value means an earlier hour. For
// example, 180 gives 4.5·24/6.2831 ≈ 17.19. Only one 24 is taken off, which is enough for values
// within a turn of kDayStart.
double ClockHours(double timeOfDay)
{
    double h = (184.5 - timeOfDay) * 24.0 / kDayTurn;
    if (h > 24.0)
        h -= 24.0;
    return h;
}

// Both parts are truncated: 3.502 hours gives hh 3 and mm 30 (0.502·60 = 30.1).
void ClockTime(double hours, int32_t* hh, int32_t* mm)
{
    *hh = (int32_t)hours;
    *mm = (int32_t)((hours - *hh) * 60.0);
}

// A preset outside 0–4 falls back to 0. On level 4 presets 3 and 4 show icons 5 and 6. On every
// other level the preset number is the icon number.
int32_t PresetIcon(int32_t level, int32_t preset)
{
    static const int32_t kIcons[5] = {0, 1, 2, 3, 4};
    static const int32_t kLevel4Icons[5] = {0, 1, 2, 5, 6};
    if (preset < 0 || preset > 4)
        preset = 0;
    return level == 4 ? kLevel4Icons[preset] : kIcons[preset];
}

// Returns a set of bit flags. The clock and icon rectangles do not meet in x (0.44 < 0.53), so at
// most one of them is set. Strict bounds leave the edges out.
int32_t WeatherAreasAt(int32_t w, int32_t h, int32_t x, int32_t y)
{
    int32_t areas = 0;
    if (x > 0.53f * w && x < 0.93f * w && y > 0.36f * h && y < 0.65f * h)
        areas |= WEATHER_AREA_CLOCK;
    if (x > 0.14f * w && x < 0.44f * w && y > 0.39f * h && y < 0.59f * h)
        areas |= WEATHER_AREA_ICON;
    if (x > 0.464f * w && x < 0.514f * w && y > 0.898f * h && y < 0.968f * h)
        areas |= WEATHER_AREA_BACK;
    return areas;
}

// A left press steps the preset back, with (p + 4) % 5 wrapping 0 to 4. A right press steps it
// forward, and right wins if both buttons are pressed in one frame. The clock reads the latches as
// TakeKeyPress left them this frame, not the one-frame presses, so the time keeps turning while a
// latch stays set. The left button takes priority there too. At 0.01 per frame-factor unit, a full
// day takes about 628 units. The icon's pulse phase moves only while the icon is hovered, and it
// wraps at one turn.
bool StepWeatherPage(WeatherPageState* s, const PageInput& in, float frameFactor)
{
    const int32_t areas = WeatherAreasAt(gScreenWidth, gScreenHeight, in.mouseX, in.mouseY);
    const bool left = TakeKeyPress(in.leftDown, &s->leftLatch);
    const bool right = TakeKeyPress(in.rightDown, &s->rightLatch);
    bool leave = false;
    if (left || right) {
        if (areas & WEATHER_AREA_ICON) {
            gWeatherPreset = right ? (gWeatherPreset + 1) % 5 : (gWeatherPreset + 4) % 5;
            gFreeFlightWeather = PresetIcon(gCurrentLevel, gWeatherPreset);
        }
        if (areas & WEATHER_AREA_BACK)
            leave = true;
    }
    if (areas & WEATHER_AREA_CLOCK) {
        if (s->leftLatch)
            TurnDayTime(0.01 * frameFactor);
        else if (s->rightLatch)
            TurnDayTime(-0.01 * frameFactor);
    }
    if (TakeKeyPress(in.escDown, &gPreflightEscLatch))
        leave = true;
    if (areas & WEATHER_AREA_ICON) {
        gWeatherIconPhase += 0.05f * frameFactor;
        if (gWeatherIconPhase > 6.2831f)
            gWeatherIconPhase -= 6.2831f;
    }
    return leave;
}

// Draws the weather picture and copies the whole framebuffer into gScreenCopyTexture.
// BeginPagePicture clears the buffers first, so anything drawn earlier in the frame is lost.
void DrawTvPicture(bool bright, bool firstOverlay)
{
    BeginPagePicture();
    DrawWeatherPicture(firstOverlay, !bright);
    glBindTexture(GL_TEXTURE_2D, gScreenCopyTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, gScreenWidth, gScreenHeight);
    EndPagePicture();
}

// The icon is set from the stored preset on entry, so it matches before any click. The clock is
// drawn at full brightness only while the pointer is over it. The back button picture lights up
// while hovered. Input is stepped after the swap, so a change shows on the next frame.
void RunTimeWeatherPage()
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    gFreeFlightWeather = PresetIcon(gCurrentLevel, gWeatherPreset);
    WeatherPageState s;
    for (;;) {
        const PageInput in = StartPageFrame();
        const int32_t areas = WeatherAreasAt(w, h, in.mouseX, in.mouseY);
        BeginPagePicture();
        DrawWeatherPicture(true, (areas & WEATHER_AREA_CLOCK) == 0);
        End2D();

        PushMenuOrtho(w, h, -1.0, 1.0);
        glEnable(GL_BLEND);
        const float u0 = (areas & WEATHER_AREA_BACK) ? 0.5f : 0.0f;
        DrawTexturedQuad2D(StartTextureByPath("gfx/weatheronoff.png"), u0, u0 + 0.5f, 1.0f, 0.0f, 0.465f * w,
                           0.515f * w, 0.03f * h, 0.10f * h);
        DrawMenuCursor(in.mouseX, in.mouseY, w, h);
        if (gShowDebugInfo)
            DrawWeatherDebugLines(in.mouseX, in.mouseY);
        EndPagePicture();
        VEK_SwapGLBuffers();
        if (StepWeatherPage(&s, in, gFrameFactor))
            return;
    }
}
