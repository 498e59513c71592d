/*
 * Builds the credits table once and places its lines for a point of the scroll. SetupCredits
 * resets every one of the 200 lines to white text of scale 0.4, then fills chosen indices with
 * headings, names and two logo pictures; the indices in between stay empty text and act as spacing
 * of that scale's height. PlaceCredits stacks the lines downward from 0.8 h, each top lowered by
 * the heights of all earlier lines and lifted by the scroll, and fades any line above 0.8 h or
 * below 0.35 h.
 */
#include "credits.h"

#include "screen_size.h"

#include <cstdio>

CreditsLine gCredits[CREDITS_LINE_COUNT];

namespace {

// Start-up texture table entries of the two logos.
enum { TEX_GAME_LOGO = 3, TEX_MAKER_LOGO = 37 };

void SetText(int32_t line, const char* text, float scale)
{
    // snprintf cuts longer text to 255 characters plus the terminator, and the "%s" keeps the text
    // from being read as a format.
    snprintf(gCredits[line].text, sizeof gCredits[line].text, "%s", text);
    gCredits[line].scale = scale;
}

void SetPicture(int32_t line, int32_t image, float width, float height)
{
    gCredits[line].image = image;
    gCredits[line].width = width;
    gCredits[line].height = height;
}

}  // namespace

void SetupCredits()
{
    for (CreditsLine& line : gCredits) {
        // Value-initialising zeroes the text, image and end mark, so a line nobody fills is an
        // empty text line.
        line = CreditsLine();
        line.scale = 0.4f;
        line.red = line.green = line.blue = line.alpha = 1.0f;
    }
    // Height over width against 4:3: 1 on a 4:3 screen, 0.5625 / 0.75 = 0.75 at 1920x1080; a zero
    // width falls back to 1.
    const float aspect = gScreenWidth > 0 ? ((float)gScreenHeight / (float)gScreenWidth) / 0.75f : 1.0f;
    SetPicture(24, TEX_GAME_LOGO, 0.4f, 0.15f * aspect);
    // An empty line of scale 1.0 leaves a gap bigger than the 0.4 default.
    SetText(25, "", 1.0f);
    SetText(27, "Tidewater Games", 0.4f);
    SetText(29, "Project Manager:", 0.6f);
    SetText(30, "Ingrid Halvorsen", 0.4f);
    SetText(33, "Programming:", 0.6f);
    SetText(34, "Tomas Brekke", 0.4f);
    SetText(35, "Aino Lindqvist", 0.4f);
    SetText(38, "Artists:", 0.6f);
    SetText(39, "Fjordlight Studio", 0.5f);
    SetText(40, "Maren Solberg", 0.4f);
    SetText(41, "Jonas Aalto", 0.4f);
    SetText(42, "Sigrid Nyland", 0.4f);
    SetText(43, "Petter Vik", 0.4f);
    SetText(44, "Liv Haugen", 0.4f);
    SetText(45, "Eero Salminen", 0.4f);
    SetText(48, "Music & SFX:", 0.6f);
    SetText(49, "Kari Dahl", 0.4f);
    SetText(50, "Oskar Rein", 0.4f);
    SetText(53, "Intro:", 0.6f);
    SetText(54, "Hanne Moe", 0.4f);
    SetText(57, "Testing:", 0.6f);
    SetText(58, "Vilja Strand", 0.4f);
    SetText(59, "Arne Fossum", 0.4f);
    SetText(60, "Tuva Lunde", 0.4f);
    SetText(61, "Mikkel Berg", 0.4f);
    SetText(77, "Thank you for playing.", 0.6f);
    SetPicture(79, TEX_MAKER_LOGO, 0.2f, 0.1f * aspect);
    // The end mark sits on an empty line below the second logo, so the scroll stops with that logo
    // already past the lower fade edge.
    gCredits[86].last = 1;
}

float CreditsLineHeight(const CreditsLine& line, int32_t w, int32_t h)
{
    // A picture's height is its fraction of h alone; w does not change it.
    if (line.image != 0)
        return line.height * h;
    if (w <= 0)
        return 0.0f;
    // Text height: the aspect factor times the scale times the truncated 48 * w * 0.00085; at
    // 1024x768 that is 1 * 0.4 * 41 = 16.4 px.
    return ((float)h / (float)w / 0.75f) * line.scale * (float)(int32_t)(48 * w * 0.00085);
}

bool PlaceCredits(const CreditsLine lines[CREDITS_LINE_COUNT], float scroll, int32_t w, int32_t h,
                  CreditsPlacement out[CREDITS_LINE_COUNT])
{
    bool stop = false;
    float offset = 0.0f;
    const float top = 0.8f * h, bottom = 0.35f * h;
    for (int32_t i = 0; i < CREDITS_LINE_COUNT; ++i) {
        // The scroll lifts every line by 0.0005 h per unit; at h = 768 a scroll of 1000 raises it
        // 384 px.
        const float y = top + 0.0005f * scroll * h - offset;
        float fade = 1.0f;
        if (y > top)
            fade = 1.0f - 0.01f * (y - top);
        if (y < bottom)
            fade -= 0.01f * (bottom - y);
        out[i].top = y;
        out[i].height = CreditsLineHeight(lines[i], w, h);
        out[i].fade = fade;
        // A fade of exactly 1 holds only while y lies within bottom .. top, edges included.
        if (lines[i].last && fade == 1.0f)
            stop = true;
        offset += out[i].height;
    }
    return stop;
}
