/*
 * Draws mission messages as a framed box centred on screen, and game texts as a panel. Text is
 * word-wrapped against a width limit using each character's script-font advance at half scale. '['
 * and ']' switch the glyph colour and take no width. The box's strength follows the message timer,
 * and the frame thickness is fixed at the first draw after each ResetMissionTextFrame.
 */
#include "mission_text_box.h"

#include <GL/glew.h>

#include <cmath>

#include "asset_lists.h"
#include "bitmap_font.h"
#include "draw_ops.h"
#include "game_texts.h"
#include "quad_draw.h"
#include "screen_size.h"

namespace {

// Set to 2% of the screen width at the first draw after a reset. A later resize keeps the old
// thickness until the next reset.
float sFrameThickness = 0.0f;
bool sFrameMeasured = false;

// Indices into gHudIconTextures for the pieces of the box frame.
enum {
    FRAME_LEFT = 5,
    FRAME_RIGHT = 6,
    FRAME_TOP = 7,
    FRAME_BOTTOM = 8,
    FRAME_CENTRE = 9,
    FRAME_BOTTOM_LEFT = 10,
    FRAME_TOP_LEFT = 11,
    FRAME_BOTTOM_RIGHT = 12,
    FRAME_TOP_RIGHT = 13,
};

// Half the width of text[from, to).
double HalfWidth(const std::vector<double>& sum, size_t from, size_t to) { return 0.5 * (sum[to] - sum[from]); }

// Draws the whole texture, unflipped, over the given rectangle.
void Quad(int32_t piece, float x0, float x1, float y0, float y1)
{
    DrawOpQuad2D(gHudIconTextures[piece], 0.0f, 1.0f, 0.0f, 1.0f, x0, x1, y0, y1);
}

}  // namespace

// The width of a one-character string.
float ScriptFontAdvance(char c)
{
    const char one[2] = {c, 0};
    return (float)MeasureTextWidth(one, 1);
}

// Widths are halved because glyphs draw at 0.5 scale. A line ends at the last blank whose prefix
// is narrower than limit, and that blank is dropped. For example, with advance 10 and limit 50, a
// blank at most 9 characters in can cut, so a line holds at most 9 characters. Null text gives one
// empty line.
std::vector<std::string> WrapMissionText(const char* text, float limit, GlyphAdvance advance)
{
    const std::string s = text ? text : "";
    // Widths of every prefix: each cut is measured once.
    std::vector<double> sum(s.size() + 1, 0.0);
    for (size_t i = 0; i < s.size(); ++i)
        sum[i + 1] = sum[i] + advance(s[i]);
    if (HalfWidth(sum, 0, s.size()) <= limit)
        return {s};
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        // The last blank whose prefix fits; widths only grow along the text,
        // so the scan can stop at the first prefix that does not.
        size_t cut = std::string::npos;
        // The scan starts at from + 1, so a blank at the line's first position never cuts it.
        for (size_t j = from + 1; j < s.size() && HalfWidth(sum, from, j) < limit; ++j)
            if (s[j] == ' ')
                cut = j;
        if (cut == std::string::npos) {
            // A word wider than the limit: alone on its line, or the last line.
            cut = s.find(' ', from + 1);
            if (cut == std::string::npos) {
                lines.push_back(s.substr(from));
                return lines;
            }
        }
        lines.push_back(s.substr(from, cut - from));
        from = cut + 1;
        // When the rest fits, it becomes the last line.
        if (HalfWidth(sum, from, s.size()) < limit) {
            lines.push_back(s.substr(from));
            return lines;
        }
    }
}

// Skips the bracket markers, just as the drawing loop does, so centring matches what is drawn.
float MissionLineWidth(const std::string& line, GlyphAdvance advance)
{
    float w = 0.0f;
    for (char c : line)
        if (c != '[' && c != ']')
            w += 0.5f * advance(c);
    return w;
}

// Full strength at timer 20 and above; timer 10 gives 0.5.
float MissionTextAlpha(float timer) { return std::fmin(1.0f, 0.05f * timer); }

void ResetMissionTextFrame()
{
    sFrameThickness = 0.0f;
    sFrameMeasured = false;
}

void DrawMissionText(const char* text, float timer)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    if (!sFrameMeasured) {
        sFrameThickness = 0.02f * W;
        sFrameMeasured = true;
    }
    const float alpha = MissionTextAlpha(timer);
    // The negated test also rejects a NaN alpha.
    if (!(alpha > 0.0f))
        return;
    const std::vector<std::string> lines = WrapMissionText(text, 0.4f * W, ScriptFontAdvance);
    std::vector<float> widths;
    float w = 0.0f;
    for (const std::string& line : lines) {
        widths.push_back(MissionLineWidth(line, ScriptFontAdvance));
        w = std::fmax(w, widths.back());
    }
    const float n = (float)lines.size(), p = 0.01f * W, h = 0.025f * H, b = sFrameThickness;
    const float x0 = 0.5f * W - 0.5f * w - p, x1 = 0.5f * W + 0.5f * w + p;
    // y grows upward here: yt is the top edge, and each line sits h lower than the one before. The
    // padding p is 1% of the screen width on every side.
    const float yt = 0.5f * H + 0.5f * n * h + p, yb = 0.5f * H - 0.5f * n * h - p;

    // The background shows at 0.75 of the text's strength. The frame pieces below sit outside the
    // box, b wide.
    DrawOpColour(1.0f, 1.0f, 1.0f, 0.75f * alpha);
    DrawOpQuad2D(gHudIconTextures[FRAME_CENTRE], 0.0f, 1.0f, 1.0f, 0.0f, x0, x1, yt, yb);
    if (b != 0.0f) {
        Quad(FRAME_LEFT, x0 - b, x0, yt, yb);
        Quad(FRAME_RIGHT, x1, x1 + b, yt, yb);
        Quad(FRAME_TOP, x0, x1, yt + b, yt);
        Quad(FRAME_BOTTOM, x0, x1, yb, yb - b);
        Quad(FRAME_TOP_LEFT, x0 - b, x0, yt + b, yt);
        Quad(FRAME_TOP_RIGHT, x1, x1 + b, yt + b, yt);
        Quad(FRAME_BOTTOM_LEFT, x0 - b, x0, yb, yb - b);
        Quad(FRAME_BOTTOM_RIGHT, x1, x1 + b, yb, yb - b);
    }
    for (size_t j = 0; j < lines.size(); ++j) {
        // The colour resets at every line, so an unclosed '[' tints only to the end of its line.
        DrawOpColour(1.0f, 1.0f, 1.0f, alpha);
        const float y = yt - (float)(j + 1) * h - p;
        float x = 0.5f * W - 0.5f * widths[j];
        for (char c : lines[j]) {
            if (c == '[') {
                DrawOpColour(0.4f, 0.72f, 0.9f, alpha);
            } else if (c == ']') {
                DrawOpColour(1.0f, 1.0f, 1.0f, alpha);
            } else {
                DrawOpGlyph(c, (int32_t)x, (int32_t)y, 0.5f);
                x += 0.5f * ScriptFontAdvance(c);
            }
        }
    }
}

// Only mode 1 draws the black-backed panel, placed in the right half below 80% of the screen
// height. Other modes set blending, reset the colour to white and return. While gDrawRecording is
// set, no GL state is touched directly.
void DrawGameTextPanel(int32_t index, float timer, int32_t mode)
{
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    const std::vector<std::string> lines = WrapMissionText(GameText(index), 0.3f * W, ScriptFontAdvance);
    if (mode == 1 && !gDrawRecording) {
        glDisable(GL_DEPTH_TEST);
        Begin2D(W, H);
    }
    if (timer < 100.0f)
        DrawOpColour(1.0f, 1.0f, 1.0f, 0.05f * timer);
    DrawOpBlendAlpha(true);
    if (mode != 1) {
        DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    const float n = (float)lines.size();
    DrawOpQuad2D(StartTextureByPath("gfx/black_bg.png"), 0.0f, 1.0f, 1.0f, 0.0f, 0.5f * W - 10.0f, W,
                 0.8f * H + 10.0f, 0.8f * H - n * 0.02f * H - 10.0f);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawOpText(lines[i].c_str(), (int32_t)(0.5f * W), (int32_t)(0.8f * H - 0.02f * H * (float)(i + 1)), 0.5f,
                   true);
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
    // Undoes the 2D setup from the start and restores the depth and blend state for 3D drawing.
    if (!gDrawRecording) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDisable(GL_ALPHA_TEST);
        glDepthFunc(GL_LESS);
        End2D();
        glEnable(GL_DEPTH_TEST);
    }
}
