// The shared front-end frame without a window: the rows' hit outlines and
// zones, the swing-in, the stripes, the frame factor and the caption wrap.
#include "day_lighting.h"
#include "frame_rate.h"
#include "menu_frame.h"
#include "panel_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace paneltest;

const int32_t kSizes[][2] = {{1280, 720}, {1024, 768}, {1920, 1080}, {800, 600}, {2560, 1080}};

// Calls check(w, h, outlines, row, name) for every row of every window size.
template <typename Check>
void ForEveryRowOfEverySize(Check check)
{
    for (const auto& size : kSizes) {
        const int32_t w = size[0], h = size[1];
        MenuRowOutline out[MENU_ROW_COUNT];
        ComputeMenuRowOutlines(w, h, out);
        for (int32_t row = 0; row < MENU_ROW_COUNT; ++row)
            check(w, h, out, row, std::to_string(w) + "x" + std::to_string(h) + " row " + std::to_string(row));
    }
}

// A player reads an arrow as belonging to the row whose label it is level
// with: each row's arrow field must sit in its own label's band, and the
// hit geometry must send a click there to that row and arrow.
TEST(MenuOutlines, EachRowsArrowsSitLevelWithItsLabelAndAreHitThere)
{
    ForEveryRowOfEverySize([](int32_t w, int32_t h, const MenuRowOutline* out, int32_t row, const std::string& name) {
        float bandTop = 0.0f, bandBottom = 0.0f;
        LabelBand(out, w, h, row, &bandTop, &bandBottom);
        // The label's baseline lies in its band.
        float textX = 0.0f, textY = 0.0f;
        ProjectMenuPagePoint(w, h, 0.1f * w, (0.85f - 0.05f * row) * h, &textX, &textY);
        EXPECT_GT(textY, bandTop) << name;
        EXPECT_LT(textY, bandBottom) << name;
        const float halves[3] = {MENU_ARROWS_LEFT, MENU_ARROWS_MIDDLE, MENU_BAR_RIGHT};
        for (int half = 0; half < 2; ++half) {
            const ScreenBox box = RowFieldBox(w, h, row, halves[half], halves[half + 1]);
            EXPECT_GT(box.midY(), bandTop) << name << " arrow " << half;
            EXPECT_LT(box.midY(), bandBottom) << name << " arrow " << half;
            EXPECT_EQ(FindMenuRow(out, (int32_t)box.midX(), (int32_t)box.midY()), row) << name << " arrow " << half;
            EXPECT_EQ(MenuZoneAt(w, h, (int32_t)box.midX()),
                      half == 0 ? MENU_ZONE_LEFT_ARROW : MENU_ZONE_RIGHT_ARROW)
                << name << " arrow " << half;
        }
    });
}

TEST(MenuOutlines, RowsTileTheBandWithoutGapsAndHoldTheirDrawnBars)
{
    ForEveryRowOfEverySize([](int32_t w, int32_t h, const MenuRowOutline* out, int32_t row, const std::string& name) {
        if (row > 0)
            for (int c = 0; c < 2; ++c)
                EXPECT_FLOAT_EQ(out[row].y[c], out[row - 1].y[3 - c]) << name;
        // Both ends of the drawn bar lie in the row's outline.
        float y0 = 0.0f, y1 = 0.0f;
        MenuRowBarSpan(row, h, &y0, &y1);
        for (float pageX : {MENU_BAR_LEFT * w, MENU_BAR_RIGHT * w}) {
            float x = 0.0f, barTop = 0.0f, barBottom = 0.0f, top = 0.0f, bottom = 0.0f;
            ProjectMenuPagePoint(w, h, pageX, y1, &x, &barTop);
            ProjectMenuPagePoint(w, h, pageX, y0, &x, &barBottom);
            OutlineBandAt(out[row], x, &top, &bottom);
            EXPECT_GT(barTop, top) << name << " at " << x;
            EXPECT_LT(barBottom, bottom) << name << " at " << x;
        }
    });
}

TEST(MenuOutlines, PointsOnAnEdgeAreInsideAndTheBandEndsAreNot)
{
    MenuRowOutline out[MENU_ROW_COUNT];
    ComputeMenuRowOutlines(1280, 720, out);
    const MenuRowOutline& r = out[2];
    const float left = r.x[0], right = r.x[1];
    float top = 0.0f, bottom = 0.0f;
    OutlineBandAt(r, right, &top, &bottom);
    const float nearRightY = (top + bottom) / 2;
    OutlineBandAt(r, left, &top, &bottom);
    const float nearLeftY = (top + bottom) / 2;
    // On the right edge, on the left edge, on a corner, just outside the right edge.
    EXPECT_TRUE(MenuOutlineContains(r, right, nearRightY));
    EXPECT_TRUE(MenuOutlineContains(r, left, nearLeftY));
    EXPECT_TRUE(MenuOutlineContains(r, r.x[2], r.y[2]));
    EXPECT_FALSE(MenuOutlineContains(r, right + 0.5f, nearRightY));
    // The row band excludes its ends, even where an outline holds the point.
    EXPECT_EQ(FindMenuRow(out, (int32_t)std::floor(left), (int32_t)nearLeftY), -1);
    EXPECT_EQ(FindMenuRow(out, (int32_t)std::ceil(right), (int32_t)nearRightY), -1);
    EXPECT_EQ(FindMenuRow(out, (int32_t)std::floor(left) + 1, (int32_t)nearLeftY), 2);
    EXPECT_EQ(FindMenuRow(out, 500, 5), -1);  // above every row
}

TEST(MenuOutlines, WhereRowsOverlapTheLastRowWins)
{
    MenuRowOutline out[MENU_ROW_COUNT];
    ComputeMenuRowOutlines(1280, 720, out);
    int covered = 0;
    for (int32_t y = 0; y < 720; ++y)
        for (int32_t x = (int32_t)out[0].x[0] + 1; x < out[0].x[1]; x += 3) {
            int32_t last = -1;
            for (int32_t i = 0; i < MENU_ROW_COUNT; ++i)
                if (MenuOutlineContains(out[i], (float)x, (float)y))
                    last = i;
            ASSERT_EQ(FindMenuRow(out, x, y), last) << x << "," << y;
            // Between the first row's top and the last row's bottom every point has a row.
            float top = 0.0f, bottom = 0.0f, unused = 0.0f;
            OutlineBandAt(out[0], (float)x, &top, &unused);
            OutlineBandAt(out[MENU_ROW_COUNT - 1], (float)x, &unused, &bottom);
            if (y > top && y < bottom) {
                ASSERT_NE(last, -1) << x << "," << y;
                ++covered;
            }
        }
    EXPECT_GT(covered, 0);
    // A corner on the shared edge belongs to both rows.
    EXPECT_TRUE(MenuOutlineContains(out[3], out[4].x[0], out[4].y[0]));
    EXPECT_TRUE(MenuOutlineContains(out[4], out[4].x[0], out[4].y[0]));
}

TEST(MenuZones, FromTheCursorXWhereThePanelShowsTheField)
{
    for (const auto& size : kSizes) {
        const int32_t w = size[0], h = size[1];
        const int32_t fieldLeft = (int32_t)std::ceil(MenuPanelX(w, h, MENU_ARROWS_LEFT));
        const int32_t middle = (int32_t)std::ceil(MenuPanelX(w, h, MENU_ARROWS_MIDDLE));
        const int32_t right = (int32_t)std::ceil(MenuPanelX(w, h, MENU_BAR_RIGHT));
        ASSERT_LT(fieldLeft, middle);
        ASSERT_LT(middle, right);
        ASSERT_LT(right, w);
        const struct {
            int32_t x, zone;
        } cases[] = {
            {w / 10, MENU_ZONE_LABEL},         {fieldLeft - 1, MENU_ZONE_LABEL},
            {fieldLeft, MENU_ZONE_LEFT_ARROW}, {middle - 1, MENU_ZONE_LEFT_ARROW},
            {middle, MENU_ZONE_RIGHT_ARROW},   {right - 1, MENU_ZONE_RIGHT_ARROW},
            {right, MENU_ZONE_OUTSIDE},
        };
        for (const auto& c : cases)
            EXPECT_EQ(MenuZoneAt(w, h, c.x), c.zone) << w << "x" << h << " at " << c.x;
    }
}

TEST(MenuSwing, TurnsInFirstThenSlidesTheOthersInOrder)
{
    ResetMenuSwing();
    StepMenuSwing(1.0f, 1280);
    EXPECT_FLOAT_EQ(gMenuSwing[0], 27.0f);
    EXPECT_FLOAT_EQ(gMenuSwing[1], 20.0f);
    int frames = 1;
    while (gMenuSwing[0] != 0.0f && frames < 1000) {
        StepMenuSwing(1.0f, 1280);
        ++frames;
    }
    EXPECT_EQ(frames, 55);  // 30 x 0.9^n first at or below 0.1
    EXPECT_FLOAT_EQ(gMenuSwing[1], 20.0f);
    StepMenuSwing(1.0f, 1280);
    EXPECT_FLOAT_EQ(gMenuSwing[1], 16.0f);
    EXPECT_FLOAT_EQ(gMenuSwing[2], 20.0f);
    for (int i = 0; i < 100; ++i)
        StepMenuSwing(1.0f, 1280);
    EXPECT_EQ(gMenuSwing[1], 0.0f);
    EXPECT_GE(gMenuSwing[2], 0.0f);
    EXPECT_LT(gMenuSwing[2], 1e-6f);
}

TEST(MenuSwing, AHugeFrameFactorEndsAtRestNeverNegative)
{
    ResetMenuSwing();
    for (int i = 0; i < 3; ++i)
        StepMenuSwing(25.0f, 1280);
    EXPECT_EQ(gMenuSwing[0], 0.0f);
    EXPECT_EQ(gMenuSwing[1], 0.0f);
    EXPECT_EQ(gMenuSwing[2], 0.0f);
}

TEST(MenuStripes, ScrollWrapsPastOne)
{
    gMenuStripeScroll = 0.9999f;
    StepMenuStripes(1.0f);
    EXPECT_NEAR(gMenuStripeScroll, 0.0002f, 1e-6f);
    gMenuStripeScroll = 0.5f;
    StepMenuStripes(2.0f);
    EXPECT_NEAR(gMenuStripeScroll, 0.5006f, 1e-6f);
}

TEST(MenuFrameRate, FrameFactorIsSixtyOverTheMeanWithoutTheGameClamp)
{
    for (int i = 0; i < FPS_RING_SIZE; ++i)
        StepMenuFrameRate(0.5f);
    EXPECT_FLOAT_EQ(gFrameFactor, 120.0f);  // the game loop holds it at 60
    StepMenuFrameRate(120.5f);
    EXPECT_FLOAT_EQ(gFpsAverage, (19 * 0.5f + 120.5f) / 20.0f);
    EXPECT_FLOAT_EQ(gFps, 120.5f);
    EXPECT_FLOAT_EQ(gFrameFactor, 60.0f / gFpsAverage);
}

// Ten units a character, whatever the font.
double TenPerChar(const char* text, int32_t) { return 10.0 * strlen(text); }

TEST(WrappedText, CutsGreedilyAtBlanksAndEndsOnEveryText)
{
    const struct {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", 100.0f, {"short"}},
        {"exactly10!", 100.0f, {"exactly10!"}},  // at most the width: one line
        {"aaaa bbbb cccc dd", 100.0f, {"aaaa bbbb", "cccc dd"}},
        {"aaa bbb ccc ddd", 80.0f, {"aaa bbb", "ccc ddd"}},
        // A word wider than a line is cut where it stops fitting.
        {"abcdefghijklmnopqrstu", 100.0f, {"abcdefghi", "jklmnopqr", "stu"}},
        {"go abcdefghijklmnop", 100.0f, {"go", "abcdefghi", "jklmnop"}},
        {"", 100.0f, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapTextLines(c.text, c.width, 1.0f, TenPerChar), c.lines) << c.text;
}

TEST(WrappedText, LimitsLinesAndTheirLength)
{
    const std::string blankless(2000, 'x');
    for (float width : {0.0f, -5.0f, 50.0f, 5000.0f, 1e9f}) {
        const auto lines = WrapTextLines(blankless.c_str(), width, 0.38f, TenPerChar);
        ASSERT_LE(lines.size(), 20u) << width;
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), 79u) << width;
    }
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += "word ";
    const auto lines = WrapTextLines(words.c_str(), 1e9f, 1.0f, TenPerChar);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 79u);
}

}  // namespace
