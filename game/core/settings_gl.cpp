// The GL objects of the settings module, kept apart so that the settings
// file code needs no GL.
#include "settings.h"

#include "screen_textures.h"

#include <GL/glew.h>

void CreateMenuFramebuffer()
{
    glGenFramebuffers(1, &gMenuFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gMenuFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gScreenTexture3, 0);
    glGenRenderbuffers(1, &gMenuDepthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, gMenuDepthRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, gScreenWidth, gScreenHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void DeleteMenuFramebuffer()
{
    if (gMenuFramebuffer)
        glDeleteFramebuffers(1, &gMenuFramebuffer);
    if (gMenuDepthRenderbuffer)
        glDeleteRenderbuffers(1, &gMenuDepthRenderbuffer);
    gMenuFramebuffer = 0;
    gMenuDepthRenderbuffer = 0;
}

void CreateTreeSectorBuffers()
{
    glGenBuffersARB(1, &gTreeSectorBuffers[0]);
    glGenBuffersARB(1, &gTreeSectorBuffers[1]);
}

void DeleteTreeSectorBuffers()
{
    glDeleteBuffersARB(2, gTreeSectorBuffers);
    gTreeSectorBuffers[0] = gTreeSectorBuffers[1] = 0;
}

void CreateTreeQuadBuffers()
{
    glGenBuffersARB(1, &gTreeQuadBuffers[0]);
    glGenBuffersARB(1, &gTreeQuadBuffers[1]);
}

void DeleteTreeQuadBuffers()
{
    glDeleteBuffersARB(2, gTreeQuadBuffers);
    gTreeQuadBuffers[0] = gTreeQuadBuffers[1] = 0;
}
