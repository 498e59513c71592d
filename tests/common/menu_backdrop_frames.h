#pragma once
// The menu backdrop drawn as the front-end screens draw it: into the window,
// with the orthographic window view and an identity model-view pushed for it
// and popped after, frame after frame at one frame factor.
#include "day_lighting.h"
#include "menu_backdrop.h"
#include "quad_draw.h"
#include "screen_size.h"

#include <GL/glew.h>

namespace vektest {

inline void DrawMenuBackdropFrames(int frames, float frameFactor)
{
    gFrameFactor = frameFactor;
    for (int i = 0; i < frames; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Begin2D((float)gScreenWidth, (float)gScreenHeight);
        RenderMenuBackdrop();
        End2D();
    }
}

}  // namespace vektest
