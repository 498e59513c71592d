// The grass buffers: made at start-up, rebuilt around the camera at 5 Hz and
// drawn with the two grass programs.
#include <GL/glew.h>

#include "camera_state.h"
#include "world_programs.h"
#include "start_textures.h"
#include "trees.h"
#include "vegetation.h"
#include "vek_glutil.h"

// Index into gTextureIds of the texture bound to unit 3 for the grass programs.
enum { TEXTURE_ID_CLOUD_SHADOWS = 104 };

// Makes only the buffers not yet made, so a second call keeps the existing ones, and then sets up
// the grass tables.
void InitGrass()
{
    if (!gGrassBuffers.nearBuffer)
        glGenBuffers(1, &gGrassBuffers.nearBuffer);
    if (!gGrassBuffers.farBuffer)
        glGenBuffers(1, &gGrassBuffers.farBuffer);
    InitGrassTables();
}

void DeleteGrassBuffers()
{
    if (gGrassBuffers.nearBuffer)
        glDeleteBuffers(1, &gGrassBuffers.nearBuffer);
    if (gGrassBuffers.farBuffer)
        glDeleteBuffers(1, &gGrassBuffers.farBuffer);
    // The counts go to zero along with the ids, so DrawGrass issues no draws afterwards.
    gGrassBuffers = {0, 0, 0, 0};
}

static void Upload(uint32_t buffer, const std::vector<float>& data)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A zero-size store drops the old contents before the new data goes in.
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_DYNAMIC_DRAW);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
}

void UpdateGrass()
{
    std::vector<float> v;
    BuildGrassVertices(true, gCamera.x, gCamera.z, &gFrustum, &v);
    // There are four floats per vertex, and each count is set even when its buffer does not exist.
    gGrassBuffers.nearCount = (int32_t)(v.size() / 4);
    if (gGrassBuffers.nearBuffer)
        Upload(gGrassBuffers.nearBuffer, v);
    BuildGrassVertices(false, gCamera.x, gCamera.z, &gFrustum, &v);
    gGrassBuffers.farCount = (int32_t)(v.size() / 4);
    if (gGrassBuffers.farBuffer) {
        Upload(gGrassBuffers.farBuffer, v);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void DrawGrass(float shadowStrength)
{
    // The near blades draw with culling off so both faces show; the far set draws with culling
    // back on.
    glDisable(GL_CULL_FACE);
    // The blades turn with the camera heading through texture matrix 4.
    glActiveTexture(GL_TEXTURE4);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glRotatef(gCamera.heading, 0.0f, 1.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEXTURE_ID_CLOUD_SHADOWS]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gBushTexture);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (gGrassBuffers.nearCount > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, gGrassBuffers.nearBuffer);
        glVertexPointer(4, GL_FLOAT, 0, nullptr);
        UseGrass2Shader(gTreeSwayTime, shadowStrength);
        // The near program also gets the sway time and the two grass offsets.
        glUniform2f(gGrass2LocPos, gGrassOffsets[0], gGrassOffsets[1]);
        glDrawArrays(GL_TRIANGLES, 0, gGrassBuffers.nearCount);
        glUseProgram(0);
    }
    // The far buffer is bound whatever its count, so the vertex pointer refers to it before the
    // far draw.
    glBindBuffer(GL_ARRAY_BUFFER, gGrassBuffers.farBuffer);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glEnable(GL_CULL_FACE);
    if (gGrassBuffers.farCount > 0) {
        UseGrassShader(shadowStrength);
        glDrawArrays(GL_TRIANGLES, 0, gGrassBuffers.farCount);
        glUseProgram(0);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
