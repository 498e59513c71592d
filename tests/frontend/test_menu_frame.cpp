// The shared front-end frame without a window: the rows' hit outlines and
// zones, the swing-in, the stripes, the frame factor and the caption wrap.
#include "day_lighting.h"
#include "frame_rate.h"
#include "menu_frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct OutlineCase {
    int32_t w, h, row;
    float x[4], y[4];
};

TEST(MenuOutlines, CornersAt1280x720And1024x768WithTruncation)
{
    const OutlineCase cases[] = {
        {1280, 720, 0, {66, 894, 894, 66}, {53, 151, 177, 92}},
        {1280, 720, 3, {66, 894, 894, 66}, {53 + 3 * 38, 151 + 3 * 26.5f, 177 + 3 * 26.5f, 92 + 3 * 38}},
        // 66 x 1024 / 1280 = 52.8, 54 x 768 / 720 = 57.6, 38 x 768 / 720 = 40.53 (whole
        // steps), 26.5 x 768 / 720 = 28.27 (a float step).
        {1024, 768, 0, {52, 715, 715, 52}, {56, 161, 188, 98}},
        {1024, 768, 1, {52, 715, 715, 52}, {96, 161 + 28.266666f, 188 + 28.266666f, 138}},
        {1024, 768, 19, {52, 715, 715, 52}, {56 + 19 * 40, 161 + 19 * 28.266666f, 188 + 19 * 28.266666f, 98 + 19 * 40}},
    };
    for (const OutlineCase& c : cases) {
        MenuRowOutline out[MENU_ROW_COUNT];
        ComputeMenuRowOutlines(c.w, c.h, out);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(out[c.row].x[k], c.x[k]) << c.w << "x" << c.h << " row " << c.row << " corner " << k;
            EXPECT_NEAR(out[c.row].y[k], c.y[k], 1e-3) << c.w << "x" << c.h << " row " << c.row << " corner " << k;
        }
    }
}

TEST(MenuOutlines, PointsOnAnEdgeAreInsideAndTheBandEndsAreNot)
{
    MenuRowOutline out[MENU_ROW_COUNT];
    ComputeMenuRowOutlines(1280, 720, out);
    const MenuRowOutline& r = out[2];
    // On the right edge, on the left edge, on a corner, just outside the right edge.
    EXPECT_TRUE(MenuOutlineContains(r, 894.0f, r.y[1] + 5.0f));
    EXPECT_TRUE(MenuOutlineContains(r, 66.0f, r.y[0] + 5.0f));
    EXPECT_TRUE(MenuOutlineContains(r, r.x[2], r.y[2]));
    EXPECT_FALSE(MenuOutlineContains(r, 894.5f, r.y[1] + 5.0f));
    // The row band excludes its ends, even where an outline holds the point.
    EXPECT_EQ(FindMenuRow(out, 1280, 66, (int32_t)r.y[0] + 5), -1);
    EXPECT_EQ(FindMenuRow(out, 1280, 894, (int32_t)r.y[1] + 5), -1);
    EXPECT_EQ(FindMenuRow(out, 1280, 67, (int32_t)r.y[0] + 5), 2);
    EXPECT_EQ(FindMenuRow(out, 1280, 500, 5), -1);  // above every row
}

TEST(MenuOutlines, WhereRowsOverlapTheLastRowWins)
{
    MenuRowOutline out[MENU_ROW_COUNT];
    ComputeMenuRowOutlines(1280, 720, out);
    int overlaps = 0;
    for (int32_t y = 0; y < 720; ++y)
        for (int32_t x = 67; x < 894; x += 3) {
            int32_t last = -1, count = 0;
            for (int32_t i = 0; i < MENU_ROW_COUNT; ++i)
                if (MenuOutlineContains(out[i], (float)x, (float)y)) {
                    last = i;
                    ++count;
                }
            overlaps += count > 1;
            ASSERT_EQ(FindMenuRow(out, 1280, x, y), last) << x << "," << y;
        }
    EXPECT_GT(overlaps, 0);  // the left edges share a pixel line between rows
}

TEST(MenuZones, FromTheCursorX)
{
    const struct {
        int32_t w, x, zone;
    } cases[] = {
        {1280, 100, MENU_ZONE_LABEL},      {1280, 773, MENU_ZONE_LABEL},
        {1280, 774, MENU_ZONE_LEFT_ARROW}, {1280, 835, MENU_ZONE_LEFT_ARROW},
        {1280, 836, MENU_ZONE_RIGHT_ARROW}, {1280, 893, MENU_ZONE_RIGHT_ARROW},
        {1280, 894, MENU_ZONE_OUTSIDE},
        // 774 x 1024 / 1280 = 619.2, 836 -> 668.8, 894 -> 715.2
        {1024, 618, MENU_ZONE_LABEL},      {1024, 619, MENU_ZONE_LEFT_ARROW},
        {1024, 668, MENU_ZONE_RIGHT_ARROW}, {1024, 715, MENU_ZONE_OUTSIDE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuZoneAt(c.w, c.x), c.zone) << c.w << " x " << c.x;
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
