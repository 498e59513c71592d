#pragma once
// The credits: a fixed table of 200 lines built once at start-up, and the
// placement of its lines for a point of the scroll. A line is text or a
// picture of the start-up texture table; the scroll stops once the line with
// the end mark stands fully inside the unfaded band.
#include <cstdint>

enum { CREDITS_LINE_COUNT = 200 };

struct CreditsLine {
    char text[256];
    float scale;
    float red, green, blue, alpha;
    int32_t image;  // 0 a text line, else the gTextureIds entry
    float width;    // picture width, a fraction of the screen width
    float height;   // picture height, a fraction of the screen height
    uint8_t last;   // the end mark
};

extern CreditsLine gCredits[CREDITS_LINE_COUNT];

// Fills the table; picture heights keep the aspect of the screen size now.
void SetupCredits();

// One line at a point of the scroll, in window pixels with y up.
struct CreditsPlacement {
    float top;     // the line's top edge
    float height;  // its height: text from its scale, pictures from their height
    float fade;    // the alpha factor: 1 inside 0.35 h .. 0.8 h, less outside
};
// The height a line takes in a w x h window.
float CreditsLineHeight(const CreditsLine& line, int32_t w, int32_t h);
// Places every line for the scroll clock; true when a line with the end mark
// has a fade of exactly 1 (the scroll stops).
bool PlaceCredits(const CreditsLine lines[CREDITS_LINE_COUNT], float scroll, int32_t w, int32_t h,
                  CreditsPlacement out[CREDITS_LINE_COUNT]);
