// Program table and loading.
#include "shader_bank.h"

#include "deferred_lighting.h"
#include "log.h"
#include "start_textures.h"
#include "vek_texture_cache.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Each row of shader_table.def defines one program handle, 0 until LoadAllShaders builds it.
#define BANK_PROGRAM(Stem, frag, geom, vert) uint32_t g##Stem##Program = 0;
#include "shader_table.def"

// Set by LoadAllShaders when it reaches the view row and the volumline handle is non-zero.
int32_t gVolumlineAttribRadius = 0;
int32_t gVolumlineAttribShadingTex = 0;
uint32_t gTessDisplacementProgram = 0;

void LogShaderCompile(VEK_GLName shader, const char* path)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return;
    char* text = (char*)malloc((size_t)length + 1);
    if (!text)
        return;
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, text);
    // Ends the string after the written characters, never past index length - 1, inside the one
    // spare byte.
    text[written < length ? written : length - 1] = 0;
    // The whole log goes into the line; LogText takes any length.
    const std::string line = std::string("shader log  [") + (path ? path : "") + "]: " + text;
    LogText(line.c_str());
    free(text);
}

static void LogShaderMessage(const char* line)
{
    LogText(line);
}

void InstallShaderMessageLog()
{
    VEK_SetShaderMessageCallback(LogShaderMessage);
}

// A row with a geometry stage builds a geometry program with the volumline geometry parameters. A
// vertex stage without one builds a vertex-and-fragment program, and any other row builds a
// fragment-only program.
static uint32_t BuildRow(const char* frag, const char* geom, const char* vert)
{
    if (geom)
        return VEK_CreateGeometryShaderProgram(frag, geom, vert, SetVolumlineGeometryParams, LogShaderCompile);
    if (vert)
        return VEK_CreateShaderProgram(frag, vert, LogShaderCompile);
    return VEK_CreateFragmentProgram(frag, LogShaderCompile);
}

void LoadAllShaders()
{
    // The attribute lookup of the volumline program sits between the
    // softflare and the view rows.
#define BANK_PROGRAM(Stem, frag, geom, vert)                                                  \
    if (&g##Stem##Program == &gViewProgram && gVolumlineProgram != 0) {                       \
        gVolumlineAttribRadius = glGetAttribLocationARB(gVolumlineProgram, "radius");         \
        gVolumlineAttribShadingTex = glGetAttribLocationARB(gVolumlineProgram, "shadingTex"); \
    }                                                                                         \
    g##Stem##Program = BuildRow(frag, geom, vert);
#include "shader_table.def"

    // The uniform values and the deferred lighting set-up come after every program exists.
    InitShaderUniforms();
    InitDeferredLighting();
}

void FreeAllShaders()
{
#define BANK_PROGRAM(Stem, frag, geom, vert) glDeleteProgram(g##Stem##Program);
#include "shader_table.def"
    // The tessellation program is not in the table, so it is deleted separately.
    glDeleteProgram(gTessDisplacementProgram);
    ReleaseDeferredLighting();
}

void ReloadShaders()
{
    // Every handle is rebuilt, so handles held from before the reload may change.
    FreeAllShaders();
    LoadAllShaders();
    // The displacement texture is loaded from disk again along with the programs.
    VEK_DeleteTexture(gTextureIds[TEXTURE_ID_DISP]);
    gTextureIds[TEXTURE_ID_DISP] = VEK_LoadTexture("gfx/disp.png");
}
