/*
 * Draws a flickering, sun-textured billboard over each active, shown person with flareHelp among
 * the current part's targets, but only when the part's targetActorAction is 1.
 */
#include "help_flares.h"

#include <GL/glew.h>

#include <cmath>

#include "camera_state.h"
#include "day_lighting.h"
#include "effect_textures.h"
#include "fast_math.h"
#include "mission_block.h"
#include "start_textures.h"
#include "vek_utils.h"
#include "water_particles.h"

void DrawHelpFlares()
{
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEXTURE_ID_SUN]);
    const MissionPart* part = CurrentMissionPart();
    if (part && part->targetActorAction == 1) {
        for (int32_t t = 0; t < part->targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
            const MissionTarget& target = part->targets[t];
            for (int32_t e = 0; target.options && e < target.actorCount; ++e) {
                int32_t who = target.options[e].person;
                if (who < 0 || who >= MISSION_PEOPLE_CAPACITY) continue;
                const MissionPerson& person = gMissionPeople[who];
                if (!person.active || !person.flareHelp || !person.helpShown) continue;
                float fade = 1.0f - std::fabs(person.fade);
                fade = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
                // Alpha is the clamped 1 - |fade| times a random factor of about 0.75 to 1.0,
                // drawn anew each frame; fade 0.5 gives about 0.375 to 0.5. The colour is also
                // picked anew each frame, mostly warm yellow.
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
    // Blending and alpha testing are left on whether or not any flare was drawn.
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
}
