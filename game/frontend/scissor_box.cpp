/*
 * Scissors GL drawing to the window-pixel box of a square in model-view space and returns the
 * state it replaced, for RestoreScissor; the stencil clear wraps glClear in that pair.
 */
#include "scissor_box.h"

#include <GL/glu.h>

#include <cmath>

ScissorState ScissorToSquare(float x, float y, float half)
{
    ScissorState saved;
    saved.enabled = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, saved.box);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // All four corners are projected and their extremes kept, so a rotated square still gets a box
    // that covers it; bit 0 of k picks the x side, bit 1 the y side.
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (int k = 0; k < 4; ++k) {
        GLdouble wx, wy, wz;
        gluProject(x + (k & 1 ? half : -half), y + (k & 2 ? half : -half), 0.0, model, projection, viewport, &wx,
                   &wy, &wz);
        x0 = std::fmin(x0, wx), y0 = std::fmin(y0, wy), x1 = std::fmax(x1, wx), y1 = std::fmax(y1, wy);
    }
    const double big = 1e6;  // a degenerate matrix gives an empty or huge box, never an overflow
    // Floor and ceil round outward to whole pixels: corners from x 10.3 to 20.6 give x 10 and
    // width 11.
    x0 = std::fmax(-big, std::fmin(big, std::floor(x0))), y0 = std::fmax(-big, std::fmin(big, std::floor(y0)));
    x1 = std::fmax(-big, std::fmin(big, std::ceil(x1))), y1 = std::fmax(-big, std::fmin(big, std::ceil(y1)));
    glEnable(GL_SCISSOR_TEST);
    glScissor((GLint)x0, (GLint)y0, (GLsizei)std::fmax(0.0, x1 - x0), (GLsizei)std::fmax(0.0, y1 - y0));
    return saved;
}

void RestoreScissor(const ScissorState& s)
{
    glScissor(s.box[0], s.box[1], s.box[2], s.box[3]);
    // The box is always put back, but the test is switched off only if it was off before, since
    // ScissorToSquare always enables it.
    if (!s.enabled)
        glDisable(GL_SCISSOR_TEST);
}

void ClearStencilInSquare(float x, float y, float half)
{
    const ScissorState saved = ScissorToSquare(x, y, half);
    glClear(GL_STENCIL_BUFFER_BIT);
    RestoreScissor(saved);
}
