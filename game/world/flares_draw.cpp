// Upload and drawing of the frame's flare-sprite batch.
#include <GL/glew.h>

#include "camera_state.h"
#include "effect_textures.h"
#include "flares.h"
#include "screen_textures.h"
#include "shader_bank.h"

namespace {

// The size is in floats of 4 bytes each. The first call gives the buffer fresh storage before the
// data goes in, so the upload need not wait for a draw still reading the old contents.
void Upload(uint32_t buffer, const float* data, int32_t floats)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizeiptr bytes = (GLsizeiptr)floats * 4;
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_DYNAMIC_DRAW);
}

}  // namespace

void CreateFlareSpriteBuffers()
{
    glGenBuffers(1, &gFlareSprites.positionBuffer);
    glGenBuffers(1, &gFlareSprites.texCoordBuffer);
    glGenBuffers(1, &gFlareSprites.colourBuffer);
    glGenBuffers(1, &gFlareSprites.normalBuffer);
}

// Each id is zeroed after deletion, so DrawFlareSprites skips drawing once the buffers are gone
// and a second call deletes nothing.
void DeleteFlareSpriteBuffers()
{
    uint32_t* ids[4] = {&gFlareSprites.positionBuffer, &gFlareSprites.texCoordBuffer, &gFlareSprites.colourBuffer,
                        &gFlareSprites.normalBuffer};
    for (uint32_t* id : ids) {
        if (*id) glDeleteBuffers(1, id);
        *id = 0;
    }
}

void DrawFlareSprites()
{
    FlareSpriteBatch& s = gFlareSprites;
    // Nothing is drawn for an empty batch or before CreateFlareSpriteBuffers.
    if (s.positionCount <= 0 || !s.positionBuffer) return;
    Upload(s.positionBuffer, s.positions, s.positionCount);
    Upload(s.texCoordBuffer, s.texCoords, s.texCoordCount);
    Upload(s.colourBuffer, s.colours, s.colourCount);
    Upload(s.normalBuffer, s.normals, s.normalCount);
    // There are four position floats per vertex: 160 floats make 40 vertices, which is ten quads.
    s.vertexCount = s.positionCount / 4;
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Lights add to the picture, whatever blending and alpha test the draws
    // before this one left behind (a vehicle's glass, the grass, a fade):
    // with those the glows came out as hard squares, cut-off discs or not
    // at all, one lamp differently from the next.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_FALSE);
    // Depth is not tested here. The screen's depth texture is bound on unit 1 for the flare
    // program instead.
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE5);
    // The texture matrix of unit 5 carries the camera's pitch and heading, and it stays that way
    // after the draw.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glRotatef(gCamera.pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(gCamera.heading, 0.0f, 1.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gScreenDepthStencilTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gLightFlareTexture);
    UseSingleflareShader();

    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, s.positionBuffer);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, s.texCoordBuffer);
    glTexCoordPointer(4, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, s.colourBuffer);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, s.normalBuffer);
    // Normals take three floats per vertex, which matches the three AddFlareSprite appends.
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_QUADS, 0, s.vertexCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    // The pop restores blending and alpha testing. Depth writes and depth testing are outside that
    // attribute group, so they are switched back on by hand.
    glPopAttrib();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}
