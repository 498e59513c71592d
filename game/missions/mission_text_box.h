#pragma once
// The mission's message box: a text wrapped into centred lines in a framed
// panel at the middle of the screen, opaque while its countdown is high and
// fading out as it runs down. "[" and "]" mark a highlighted span.
#include <cstdint>
#include <string>
#include <vector>

// One character's advance in pixels of the font image.
typedef float (*GlyphAdvance)(char c);
// The script font's advance (font slot 1), as the box measures.
float ScriptFontAdvance(char c);

// The longest-prefix greedy wrap: the text is one line when half its width
// is at most the limit; otherwise each line is the longest run cut at a blank
// whose half width is below the limit. A word wider than the limit stands
// alone on its line. Widths count every character, brackets too.
std::vector<std::string> WrapMissionText(const char* text, float limit, GlyphAdvance advance);
// The drawn width of a line: half the advance of each character but "[" and "]".
float MissionLineWidth(const std::string& line, GlyphAdvance advance);
// The text's opacity for a countdown: 0.05 x timer, at most 1.
float MissionTextAlpha(float timer);

// Draws the box once, in the 2D stage (window pixels, y up, depth test off,
// blending on). The frame thickness is 0.02 x the window width of the first
// call and kept from then on.
void DrawMissionText(const char* text, float timer);
// A game text wrapped at 0.3 x the width, drawn in mode 1 as a left-aligned
// block on a dark backdrop from the middle of the screen; other modes draw
// nothing. Nothing in the game calls it.
void DrawGameTextPanel(int32_t index, float timer, int32_t mode);
// The frame thickness back to "not yet measured" (tests).
void ResetMissionTextFrame();
