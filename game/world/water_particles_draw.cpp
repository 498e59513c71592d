// Drawing of the water-particle pool, the billboard and the help flares.
#include <GL/glew.h>

#include <cmath>

#include "camera_state.h"
#include "day_lighting.h"
#include "effect_textures.h"
#include "fast_math.h"
#include "mission_block.h"
#include "screen_textures.h"
#include "shader_bank.h"
#include "start_textures.h"
#include "vek_utils.h"
#include "water_particles.h"

void CreateWaterParticleBuffers()
{
    glGenBuffers(1, &gWaterParticleBuffers.positions);
    glGenBuffers(1, &gWaterParticleBuffers.corners);
    gWaterParticleBuffers.vertexCount = 0;
}

void DeleteWaterParticleBuffers()
{
    if (gWaterParticleBuffers.positions) glDeleteBuffers(1, &gWaterParticleBuffers.positions);
    if (gWaterParticleBuffers.corners) glDeleteBuffers(1, &gWaterParticleBuffers.corners);
    gWaterParticleBuffers = {0, 0, 0};
}

void DrawWaterParticles()
{
    if (gWaterParticleBuffers.vertexCount <= 0) return;
    glDepthMask(GL_FALSE);
    UseFlaresShader();
    glActiveTexture(GL_TEXTURE5);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glRotatef(gCamera.pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(gCamera.heading, 0.0f, 1.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gScreenDepthStencilTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEXTURE_ID_FLARES]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterParticleBuffers.positions);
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
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, kCorners);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, kUv);
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glTranslatef(x, y, z);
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

void DrawHelpFlares()
{
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEXTURE_ID_SUN]);
    const MissionPart* part = CurrentMissionPart();
    if (part && part->targetActorAction == 1) {
        for (int32_t t = 0; t < part->targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
            const MissionTarget& target = part->targets[t];
            for (int32_t e = 0; e < target.actorCount && e < TARGET_ACTOR_CAPACITY; ++e) {
                int32_t who = target.actors[e].person;
                if (who < 0 || who >= MISSION_PEOPLE_CAPACITY) continue;
                const MissionPerson& person = gMissionPeople[who];
                if (!person.active || !person.flareHelp || !person.helpShown) continue;
                float fade = 1.0f - std::fabs(person.fade);
                fade = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
                float a = fade * ((float)VEK_RandomInt(25, 50) * 0.01f + 0.5f);
                if (VEK_RandomInt(0, 100) <= 59) glColor4f(1.0f, 0.8f, 0.25f, a);
                else glColor4f(1.0f, 1.0f, 1.0f, a);
                float d = Distance3D(gCamera.x, gCamera.y, gCamera.z, person.x, person.y, person.z);
                float size = 0.4f * gDarkness + 0.2f + d * 0.02f * a * 0.5f + 1.25f;
                DrawBillboard(person.x, person.y, person.z, size, 0.0f);
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            }
        }
    }
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
}
