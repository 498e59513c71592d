// Model shader tags: a material whose comment holds "#program
// #LD_TESSELLATION_DISPLACEMENT" gets two draw hooks that, while enabled,
// draw its groups as patches through the five-stage displacement program.
#include "day_lighting.h"
#include "editor_state.h"
#include "frame_view.h"
#include "log.h"
#include "shader_bank.h"
#include "vek_model.h"
#include "vek_model_options.h"
#include "vek_shadow_params.h"
#include "vek_tokenizer.h"
#include "world_render_state.h"

#include <GL/glew.h>

#include <cstdlib>
#include <initializer_list>
#include <strings.h>

// Set by EnableTessellationDisplacement; while null, the material hooks do nothing and a tagged
// group draws with whatever program and primitive mode are already current.
TessHook gTessBeginHook = nullptr;
TessHook gTessEndHook = nullptr;
// BeginTessellationDisplacement overwrites the levels and the scale from gTessellationLevel and
// gDisplacementScale on every draw. Values from SetTessellationLevels or SetDisplacementScale
// therefore last only until the next begin hook, while the Bezier flag keeps what was last set.
int32_t gTessInnerLevel = 0, gTessOuterLevel = 0;
float gTessDispScale = 0.0f;
int32_t gTessDispBezier = 0;
// Read from the displacement program by LoadTessellationShader; a uniform the program lacks gets
// -1, and GL ignores glUniform calls on -1.
int32_t gTessLocModelview = 0, gTessLocDiffuseImg = 0, gTessLocNormalImg = 0, gTessLocDispMap = 0,
        gTessLocInnerTess = 0, gTessLocOuterTess = 0, gTessLocDispScale = 0, gTessLocDispBezier = 0;
// An attribute the program lacks gets -1, which BindStream and the end hook skip.
int32_t gTessAttribPosition = 0, gTessAttribNormal = 0, gTessAttribTangent = 0, gTessAttribUv = 0;

// Material texture slots of "#TextureUnit4" and "#TextureUnit5".
enum { kTextureSlotUnit4 = 5, kTextureSlotUnit5 = 6 };

// Whether the last begin hook switched the drawer to patches; the end hook
// undoes only what the begin hook did.
static bool sPatchesActive = false;

// Splits the comment into tokens and looks for a "#program" token followed by a non-empty one.
// Only "#LD_TESSELLATION_DISPLACEMENT" sets the hooks, and the match ignores case, so "#PROGRAM
// #ld_tessellation_displacement" also sets both hooks. Any other program name leaves the hooks as
// they were. Returns true when at least one pair matched.
bool ApplyGroupShaderTag(VEK_ModelMaterial* material, const char* comment)
{
    if (!comment)
        return false;
    char** tokens = nullptr;
    const int32_t count = VEK_TokenizeLine(comment, &tokens);
    bool found = false;
    for (int32_t i = 0; i < count; ++i) {
        // The i + 1 < count test comes before tokens[i + 1] is read, so a trailing "#program" is
        // skipped.
        if (strcasecmp(tokens[i], "#program") != 0 || i + 1 >= count || tokens[i + 1][0] == 0)
            continue;
        if (strcasecmp(tokens[i + 1], "#LD_TESSELLATION_DISPLACEMENT") == 0) {
            material->preDrawHook = RunPreDrawHook;
            material->postDrawHook = RunPostDrawHook;
            found = true;
        }
    }
    // Each token and then the array are released with free, whether or not a tag matched.
    for (int32_t i = 0; i < count; ++i)
        free(tokens[i]);
    free(tokens);
    return found;
}

// Clears both hooks of each material that has a comment before parsing it, so re-applying tags
// drops an old tessellation tag. Materials without a comment keep their hooks. The result reflects
// only this model's own materials: the recursive calls on the LODs tag them, but their results are
// discarded.
bool ApplyModelShaderTags(VEK_Ms3d_model* model)
{
    if (!model)
        return false;
    bool result = false;
    for (uint16_t m = 0; model->materials && m < model->materialCount; ++m) {
        VEK_ModelMaterial* material = &model->materials[m];
        if (!material->comment)
            continue;
        material->preDrawHook = nullptr;
        material->postDrawHook = nullptr;
        if (ApplyGroupShaderTag(material, material->comment))
            result = true;
    }
    for (int32_t i = 0; model->lods && i < model->lodCount; ++i)
        ApplyModelShaderTags(&model->lods[i]);
    return result;
}

// The material calls through the global hook, so EnableTessellationDisplacement switches every
// tagged material at once without touching the materials themselves.
void RunPreDrawHook(VEK_ModelGroup* group)
{
    if (gTessBeginHook)
        gTessBeginHook(group);
}

void RunPostDrawHook(VEK_ModelGroup* group)
{
    if (gTessEndHook)
        gTessEndHook(group);
}

void EnableTessellationDisplacement(bool on)
{
    gTessBeginHook = on ? BeginTessellationDisplacement : nullptr;
    gTessEndHook = on ? EndTessellationDisplacement : nullptr;
}

// Points the attribute at tightly packed floats starting at offset 0 of the buffer; a negative
// location binds nothing.
static void BindStream(GLint attrib, uint32_t buffer, GLint components)
{
    if (attrib < 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray((GLuint)attrib);
    glVertexAttribPointer((GLuint)attrib, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// Binds the displacement program, copies the current level and scale into its uniforms, and binds
// the material's slot-5 texture to unit 5 (dispMap), slot 4 to unit 12 (normalImg) and slot 0 to
// unit 0 (diffuseImg). These units match those that LoadTessellationShader assigns. The hook then
// feeds the group's buffers to the attributes and switches the drawer to patches.
void BeginTessellationDisplacement(VEK_ModelGroup* group)
{
    // Patches only reach a program that can take them: without the
    // displacement program the group draws as plain triangles.
    sPatchesActive = false;
    // Leaving sPatchesActive false here makes the end hook a no-op for this group.
    if (gTessDisplacementProgram == 0 || !group)
        return;
    const GLuint program = gTessDisplacementProgram;
    glUseProgram(program);
    gTessInnerLevel = gTessOuterLevel = gTessellationLevel;
    gTessDispScale = gDisplacementScale;
    glUniform1i(gTessLocInnerTess, gTessInnerLevel);
    glUniform1i(gTessLocOuterTess, gTessOuterLevel);
    glUniform1f(gTessLocDispScale, gTessDispScale);
    glUniform1i(gTessLocDispBezier, gTessDispBezier);
    // These uniforms are looked up by name on every draw; a name the program lacks yields -1, and
    // the set is ignored.
    glUniform1i(glGetUniformLocation(program, "tnormals"), 1);
    glUniform1i(glGetUniformLocation(program, "tterrain"), 2);
    glUniform1i(glGetUniformLocation(program, "normal"), 12);

    const VEK_ModelMaterial* material = group->material;
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, material ? material->textures[kTextureSlotUnit5] : 0);
    glActiveTexture(GL_TEXTURE12);
    glBindTexture(GL_TEXTURE_2D, material ? material->textures[kTextureSlotUnit4] : 0);
    // Unit 0 is made active last, so texture binds made by the caller after the hook go to unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, material ? material->textures[0] : 0);

    glUniformMatrix4fv(gTessLocModelview, 1, GL_FALSE, gModelMatrixTransposed);
    glUniform1i(glGetUniformLocation(program, "FogMode"), 0);
    glUniform3f(glGetUniformLocation(program, "lpos"), gLightPosition[0], gLightPosition[1], gLightPosition[2]);
    glUniform1f(glGetUniformLocation(program, "water_y"), 0.0f);
    glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f);
    glUniform1f(glGetUniformLocation(program, "ShadowPower"), gShadowPower);
    glUniform1i(glGetUniformLocation(program, "tex0"), 16);
    glUniform1i(glGetUniformLocation(program, "tex1"), 17);
    glUniform1i(glGetUniformLocation(program, "tex2"), 18);
    glUniform1i(glGetUniformLocation(program, "tex3"), 19);
    // The reciprocal of the shadow texture size, e.g. 1/2048 for a 2048 texture.
    glUniform1f(glGetUniformLocation(program, "shadowtexsize"), 1.0f / (float)VEK_SHADOW_TEXTURE_SIZE);
    glUniform1f(glGetUniformLocation(program, "shadowbias"), VEK_SHADOW_BIAS);
    glUniform4fv(glGetUniformLocation(program, "far_d"), 1, VEK_SHADOW_CASCADE_FAR_DEPTHS);

    BindStream(gTessAttribPosition, group->positionBuffer, 3);
    BindStream(gTessAttribNormal, group->normalBuffer, 3);
    BindStream(gTessAttribUv, group->texCoordBuffer, 2);
    BindStream(gTessAttribTangent, group->tangentBuffer, 3);
    // Each attribute pointer keeps the buffer that was bound when it was set, so unbinding here
    // does not detach the streams.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    VEK_SetPrimitiveMode(GL_PATCHES);
    sPatchesActive = true;
}

// Acts only after a begin hook that reached patches. It unbinds the program, disables each
// attribute with a location of 0 or more, and returns the drawer to triangles.
void EndTessellationDisplacement(VEK_ModelGroup*)
{
    if (!sPatchesActive)
        return;
    sPatchesActive = false;
    glUseProgram(0);
    for (GLint attrib : {gTessAttribPosition, gTessAttribNormal, gTessAttribUv, gTessAttribTangent})
        if (attrib >= 0)
            glDisableVertexAttribArray((GLuint)attrib);
    VEK_SetPrimitiveMode(GL_TRIANGLES);
}

// Builds the five-stage program, with SetTessellationGeometryParams applied to its geometry stage.
// Resets the levels to 1, the Bezier flag to 0 and the scale to 0, then reads all locations. When
// the build failed, the locations are read from program 0. Texture units 0, 12 and 5 are assigned
// here to match the binds made by the begin hook.
void LoadTessellationShader()
{
    gTessDisplacementProgram = VEK_CreateTessellationProgram(
        "shader/tessellation_displacement.frag", "shader/tessellation_displacement.ctrl",
        "shader/tessellation_displacement.eval", "shader/tessellation_displacement.geom",
        "shader/tessellation_displacement.vert", SetTessellationGeometryParams, LogShaderCompile);
    gTessInnerLevel = gTessOuterLevel = 1;
    gTessDispBezier = 0;
    gTessDispScale = 0.0f;
    const GLuint program = gTessDisplacementProgram;
    gTessLocModelview = glGetUniformLocation(program, "modelview");
    gTessAttribPosition = glGetAttribLocation(program, "in_position");
    gTessAttribNormal = glGetAttribLocation(program, "in_normal");
    gTessAttribTangent = glGetAttribLocation(program, "in_tangent");
    gTessAttribUv = glGetAttribLocation(program, "in_uv");
    gTessLocDispScale = glGetUniformLocation(program, "dispScale");
    gTessLocDispBezier = glGetUniformLocation(program, "dispBezier");
    gTessLocDiffuseImg = glGetUniformLocation(program, "diffuseImg");
    gTessLocNormalImg = glGetUniformLocation(program, "normalImg");
    gTessLocDispMap = glGetUniformLocation(program, "dispMap");
    gTessLocInnerTess = glGetUniformLocation(program, "innerTess");
    gTessLocOuterTess = glGetUniformLocation(program, "outerTess");
    if (program != 0) {
        glUseProgram(program);
        glUniform1i(gTessLocDiffuseImg, 0);
        glUniform1i(gTessLocNormalImg, 12);
        glUniform1i(gTessLocDispMap, 5);
        glUniform1i(gTessLocInnerTess, gTessInnerLevel);
        glUniform1i(gTessLocOuterTess, gTessOuterLevel);
        glUniform1f(gTessLocDispScale, gTessDispScale);
        // Three vertices per patch: each model triangle becomes one patch.
        if (VEK_HasTessellation())
            glPatchParameteri(GL_PATCH_VERTICES, 3);
        glUseProgram(0);
    }
    // The hooks are enabled even when the build failed; the begin hook then finds program 0 and
    // lets the group draw as triangles.
    EnableTessellationDisplacement(true);
}

void DeleteTessellationShader() { glDeleteProgram(gTessDisplacementProgram); }
void SetTessellationLevels(int32_t level) { gTessInnerLevel = gTessOuterLevel = level; }
void SetDisplacementBezier(bool on) { gTessDispBezier = on ? 1 : 0; }
void SetDisplacementScale(float value) { gTessDispScale = value; }

// Caps the request at 16: a driver maximum of 1024 gives 16, and a maximum of 12 gives 12.
int GeometryVerticesOut(int driverMost) { return driverMost > 15 ? 16 : driverMost; }

// The volumline geometry stage takes lines and emits triangle strips.
void SetVolumlineGeometryParams(VEK_GLName program)
{
    VEK_SetGeometryProgramParameters(program, GL_LINES, GL_TRIANGLE_STRIP,
                                     GeometryVerticesOut(VEK_GetMaxGeometryOutputVertices()));
}

void SetTessellationGeometryParams(VEK_GLName program)
{
    // Input type and vertex count only; the output type stays the source's.
    // The builder decides from the driver's own extension list (GLEW's flags
    // claim the extension wherever the entry point resolves).
    if (!VEK_SetGeometryProgramParameter(program, GL_GEOMETRY_INPUT_TYPE_EXT, GL_TRIANGLES))
        return;
    // Reached only when setting the input type succeeded.
    VEK_SetGeometryProgramParameter(program, GL_GEOMETRY_VERTICES_OUT_EXT,
                                    GeometryVerticesOut(VEK_GetMaxGeometryOutputVertices()));
}
