// The mission text box drawn into a recording with fake glyph widths: the
// wrap, the frame round the block, the fade, the highlight markup and the
// frame thickness kept from the first message.
#include "asset_lists.h"
#include "bitmap_font.h"
#include "draw_ops.h"
#include "game_texts.h"
#include "mission_text_box.h"
#include "screen_size.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every glyph 10 pixels wide: a character measures 5 at the box's half scale.
float Ten(char) { return 10.0f; }

class MissionTextBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int g = 0; g < FONT_GLYPH_COUNT; ++g)
            gBitmapFonts.advance[g * FONT_SLOT_COUNT + 1] = 10.0f;
        for (int i = 0; i < HUD_ICON_COUNT; ++i)
            gHudIconTextures[i] = 100 + i;
        gScreenWidth = 1000;
        gScreenHeight = 800;
        ResetMissionTextFrame();
        gDrawRecording = &rec_;
    }
    void TearDown() override
    {
        gDrawRecording = nullptr;
        for (float& a : gBitmapFonts.advance)
            a = 0.0f;
        ResetMissionTextFrame();
    }
    // The printed characters of each line (by baseline), in order.
    std::vector<std::string> PrintedLines() const
    {
        std::vector<std::string> lines;
        float y = -1.0f;
        for (const DrawOp& op : rec_.Of(DRAW_OP_GLYPH)) {
            if (lines.empty() || op.values[1] != y)
                lines.emplace_back();
            y = op.values[1];
            lines.back() += (char)op.value;
        }
        return lines;
    }
    DrawRecording rec_;
};

TEST(MissionTextWrap, CutsAtTheLongestFittingPrefixAndEndsOnOverlongWords)
{
    struct Case {
        const char* name;
        const char* text;
        float limit;  // the half width of n characters is 5 n
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"half width equal to the limit stays one line", "aaaa bbbb", 45.0f, {"aaaa bbbb"}},
        {"a remainder equal to the limit is wrapped again", "aaaaaa bb cccc", 35.0f, {"aaaaaa", "bb", "cccc"}},
        {"an over-long word, then a remainder at the limit", "aaaaaa bb cc", 25.0f, {"aaaaaa", "bb", "cc"}},
        {"longest prefix", "aa bb cc dd ee", 30.0f, {"aa bb", "cc dd", "ee"}},
        {"a word wider than the limit stands alone", "aa bbbbbbbbbb cc", 20.0f, {"aa", "bbbbbbbbbb", "cc"}},
        {"one word wider than the limit", "bbbbbbbbbbbbbbbbbbbb", 20.0f, {"bbbbbbbbbbbbbbbbbbbb"}},
        {"an over-long first word", "bbbbbbbbbb aa", 20.0f, {"bbbbbbbbbb", "aa"}},
        {"empty", "", 20.0f, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapMissionText(c.text, c.limit, Ten), c.lines);
    }
}

TEST(MissionTextWrap, NoLimitOnLengthOrLineCount)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "word ";
    text += "end";
    const std::vector<std::string> lines = WrapMissionText(text.c_str(), 30.0f, Ten);
    EXPECT_EQ(lines.size(), 301u);
    EXPECT_EQ(lines.back(), "end");
}

TEST_F(MissionTextBox, TheFrameSurroundsTheCentredBlockInNinePieces)
{
    // 400 wide: 30 characters wrap at 0.4 x 1000 = 400 per half width 5.
    DrawMissionText("aa bb", 20.0f);
    const std::vector<DrawOp> quads = rec_.Of(DRAW_OP_QUAD2D);
    ASSERT_EQ(quads.size(), 9u);
    // Width 25 (five characters at 5), margin 10, one line of 20, frame 20.
    const float x0 = 500 - 12.5f - 10, x1 = 500 + 12.5f + 10, yt = 400 + 10 + 10, yb = 400 - 10 - 10;
    const float centre[8] = {0, 1, 1, 0, x0, x1, yt, yb};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(quads[0].values[i], centre[i]) << i;
    EXPECT_EQ(quads[0].texture, gHudIconTextures[9]);
    // Left edge, then the top-left corner.
    EXPECT_FLOAT_EQ(quads[1].values[4], x0 - 20);
    EXPECT_EQ(quads[1].texture, gHudIconTextures[5]);
    EXPECT_FLOAT_EQ(quads[5].values[6], yt + 20);
    EXPECT_EQ(quads[5].texture, gHudIconTextures[11]);
    // The text starts half its width left of the middle, on the line's baseline.
    const std::vector<DrawOp> glyphs = rec_.Of(DRAW_OP_GLYPH);
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_EQ(glyphs[0].values[0], (float)(int)(500 - 12.5f));
    EXPECT_EQ(glyphs[0].values[1], (float)(int)(yt - 20 - 10));
    EXPECT_EQ(glyphs[0].values[2], 0.5f);
}

TEST_F(MissionTextBox, AnEmptyTextGetsAFrameRoundOneEmptyLine)
{
    DrawMissionText("", 50.0f);
    const std::vector<DrawOp> quads = rec_.Of(DRAW_OP_QUAD2D);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_FLOAT_EQ(quads[0].values[4], 490.0f);
    EXPECT_FLOAT_EQ(quads[0].values[5], 510.0f);
    EXPECT_FLOAT_EQ(quads[0].values[6] - quads[0].values[7], 20.0f + 20.0f);
    EXPECT_TRUE(rec_.Of(DRAW_OP_GLYPH).empty());
}

TEST_F(MissionTextBox, TheCountdownFadesTextAndFrame)
{
    struct Case {
        float timer;
        float text;  // the text's alpha; the frame's is 0.75 of it
    };
    for (const Case& c : {Case{20.0f, 1.0f}, Case{150.0f, 1.0f}, Case{10.0f, 0.5f}}) {
        SCOPED_TRACE(c.timer);
        rec_.ops.clear();
        DrawMissionText("go", c.timer);
        const std::vector<DrawOp> quads = rec_.Of(DRAW_OP_QUAD2D), glyphs = rec_.Of(DRAW_OP_GLYPH);
        ASSERT_FALSE(quads.empty());
        ASSERT_FALSE(glyphs.empty());
        EXPECT_FLOAT_EQ(quads[0].colour[3], 0.75f * c.text);
        EXPECT_FLOAT_EQ(glyphs[0].colour[3], c.text);
    }
    rec_.ops.clear();
    DrawMissionText("go", 0.0f);
    EXPECT_TRUE(rec_.ops.empty()) << "nothing visible at 0";
}

TEST_F(MissionTextBox, AHighlightTakesNoRoomAndStopsAtTheLineEnd)
{
    // 0.4 x 200 = 80 per line: 16 characters.
    gScreenWidth = 200;
    ResetMissionTextFrame();
    DrawMissionText("take the [red crate home] now", 20.0f);
    EXPECT_EQ(PrintedLines(), (std::vector<std::string>{"take the red", "crate home now"}));
    const std::vector<DrawOp> glyphs = rec_.Of(DRAW_OP_GLYPH);
    auto colourOf = [&](size_t i) { return glyphs[i].colour[0]; };
    EXPECT_FLOAT_EQ(colourOf(0), 1.0f);                // "t"
    EXPECT_FLOAT_EQ(colourOf(9), 0.4f);                // "r" of red
    EXPECT_FLOAT_EQ(colourOf(12), 1.0f) << "white again on the next line";
    // Line two is centred on its 14 printed characters: the bracket is not counted.
    EXPECT_EQ(glyphs[12].values[0], (float)(int)(100 - 0.5f * 14 * 5));
    EXPECT_EQ(glyphs[0].values[0], (float)(int)(100 - 0.5f * 12 * 5));
}

TEST_F(MissionTextBox, TheFrameKeepsTheThicknessOfTheFirstMessage)
{
    DrawMissionText("a", 20.0f);
    gScreenWidth = 2000;
    rec_.ops.clear();
    DrawMissionText("a", 20.0f);
    const std::vector<DrawOp> quads = rec_.Of(DRAW_OP_QUAD2D);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_FLOAT_EQ(quads[1].values[5] - quads[1].values[4], 20.0f);
}

TEST_F(MissionTextBox, TheGameTextPanelWrapsAGameTextOnADarkBackdropInModeOne)
{
    gGameTexts = {"one two three four five six seven eight nine ten eleven twelve thirteen"};
    gScreenWidth = 400;
    DrawGameTextPanel(0, 50.0f, 1);
    const std::vector<DrawOp> quads = rec_.Of(DRAW_OP_QUAD2D), texts = rec_.Of(DRAW_OP_TEXT);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].colour[3], 2.5f);  // 0.05 x 50, as the panel sets it
    EXPECT_EQ(texts[0].values[0], 200.0f);
    EXPECT_EQ(texts[0].texture, 1u) << "printed as an overlay";
    EXPECT_FLOAT_EQ(quads[0].values[7], 0.8f * 800 - texts.size() * 0.02f * 800 - 10);
    rec_.ops.clear();
    DrawGameTextPanel(0, 50.0f, 0);
    EXPECT_TRUE(rec_.Of(DRAW_OP_QUAD2D).empty());
    gGameTexts.clear();
}

}  // namespace
