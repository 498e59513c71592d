// Drawing of the water-particle pool and the billboard.
#include <GL/glew.h>

#include <cmath>

#include "camera_state.h"
#include "day_lighting.h"
#include "effect_textures.h"
#include "fast_math.h"
#include "screen_textures.h"
#include "world_programs.h"
#include "start_textures.h"
#include "vek_utils.h"
#include "water_particles.h"

void CreateWaterParticleBuffers()
{
    // The vertex count starts at zero, so DrawWaterParticles draws nothing until a fill.
    glGenBuffers(1, &gWaterParticleBuffers.positions);
    glGenBuffers(1, &gWaterParticleBuffers.corners);
    gWaterParticleBuffers.vertexCount = 0;
}

void DeleteWaterParticleBuffers()
{
    // Zero names are skipped. Resetting all three fields makes FillWaterParticleBuffers stop
    // uploading.
    if (gWaterParticleBuffers.positions) glDeleteBuffers(1, &gWaterParticleBuffers.positions);
    if (gWaterParticleBuffers.corners) glDeleteBuffers(1, &gWaterParticleBuffers.corners);
    gWaterParticleBuffers = {0, 0, 0};
}

void DrawWaterParticles()
{
    if (gWaterParticleBuffers.vertexCount <= 0) return;
    // Particles are still depth-tested against the scene but do not hide one another.
    glDepthMask(GL_FALSE);
    UseFlaresShader();
    glActiveTexture(GL_TEXTURE5);
    // The camera's pitch and heading go into unit 5's texture matrix while the flares program is
    // in use.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glRotatef(gCamera.pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(gCamera.heading, 0.0f, 1.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glActiveTexture(GL_TEXTURE1);
    // Unit 1 holds the scene's depth, and unit 0 holds the 4 by 8 flare atlas.
    glBindTexture(GL_TEXTURE_2D, gScreenDepthStencilTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEXTURE_ID_FLARES]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterParticleBuffers.positions);
    // Stream A feeds the four-float vertex position and stream B the four-float colour, matching
    // the layout written by the fill.
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterParticleBuffers.corners);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_QUADS, 0, gWaterParticleBuffers.vertexCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
}

void DrawBillboard(float x, float y, float z, float size, float roll)
{
    static const float kCorners[12] = {1, -1, 0, -1, -1, 0, -1, 1, 0, 1, 1, 0};
    static const float kUv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // The corner and coordinate arrays come from client memory, so no array buffer may stay bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, kCorners);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, kUv);
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glTranslatef(x, y, z);
    // Undoing the camera's heading, then its pitch, turns the quad to face the eye. Roll spins it
    // about the view axis, and the size scales its half-width of 1.
    glRotatef(-gCamera.heading, 0.0f, 1.0f, 0.0f);
    glRotatef(-gCamera.pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    glScalef(size, size, size);
    glDrawArrays(GL_QUADS, 0, 4);
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
