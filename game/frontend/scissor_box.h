#pragma once

#include <GL/glew.h>

// A scissor box round a square of the current model-view space, in window
// pixels through the current matrices and viewport, for the HUD's clipped
// layers and stencil clears: the rasterizer then touches the square's own
// pixels instead of the whole target.
struct ScissorState {
    GLboolean enabled;
    GLint box[4];
};

// Scissors to the square of half size `half` about (x, y); returns the
// scissor state it replaced.
ScissorState ScissorToSquare(float x, float y, float half);
void RestoreScissor(const ScissorState& s);

// Clears the stencil inside the square only.
void ClearStencilInSquare(float x, float y, float half);
