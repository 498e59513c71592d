// Program table and loading.
#include "shader_bank.h"

#include "bank_variants.h"
#include "deferred_lighting.h"
#include "log.h"
#include "start_textures.h"
#include "vek_texture_cache.h"

#include <GL/glew.h>

#include "vek_shared_context.h"
#include "vek_window.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#define BANK_PROGRAM(Stem, frag, geom, vert) uint32_t g##Stem##Program = 0;
#include "shader_table.def"

int32_t gVolumlineAttribRadius = 0;
int32_t gVolumlineAttribShadingTex = 0;
uint32_t gTessDisplacementProgram = 0;

// While the bank is built on two threads, each row's log lines are kept here
// and written in table order once both are done.
static thread_local std::vector<std::string>* tRowLines = nullptr;

static void BankLogLine(const std::string& line)
{
    if (tRowLines)
        tRowLines->push_back(line);
    else
        LogText(line.c_str());
}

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
    text[written < length ? written : length - 1] = 0;
    // The whole log goes into the line; LogText takes any length.
    BankLogLine(std::string("shader log  [") + (path ? path : "") + "]: " + text);
    free(text);
}

static void LogShaderMessage(const char* line)
{
    BankLogLine(line ? line : "");
}

void InstallShaderMessageLog()
{
    VEK_SetShaderMessageCallback(LogShaderMessage);
}

static uint32_t BuildRow(const char* frag, const char* geom, const char* vert, const char* defines)
{
    if (defines)
        return VEK_CreateProgramWithDefines(frag, geom, vert, defines, geom ? SetVolumlineGeometryParams : nullptr,
                                            LogShaderCompile);
    if (geom)
        return VEK_CreateGeometryShaderProgram(frag, geom, vert, SetVolumlineGeometryParams, LogShaderCompile);
    if (vert)
        return VEK_CreateShaderProgram(frag, vert, LogShaderCompile);
    return VEK_CreateFragmentProgram(frag, LogShaderCompile);
}

namespace {

struct BankRow {
    uint32_t* handle;
    const char* frag;
    const char* geom;
    const char* vert;
    const char* defines;  // null for a row's own build
};

// The rows, then each variant with its row's sources.
#define BANK_PROGRAM(Stem, frag, geom, vert) const BankRow kRow##Stem = {&g##Stem##Program, frag, geom, vert, nullptr};
#include "shader_table.def"

const BankRow kRows[] = {
#define BANK_PROGRAM(Stem, frag, geom, vert) kRow##Stem,
#include "shader_table.def"
#define BANK_VARIANT(Stem, Variant, defines)                                                  \
    {&gBankVariantPrograms[BANK_VARIANT_##Stem##Variant], kRow##Stem.frag, kRow##Stem.geom, \
     kRow##Stem.vert, defines},
#include "shader_table.def"
};
const int kRowCount = (int)(sizeof kRows / sizeof kRows[0]);

struct RowResult {
    uint32_t program = 0;
    std::vector<std::string> lines;
};

// Takes rows from the shared counter until none is left.
void BuildRows(std::atomic<int>& next, std::vector<RowResult>& results)
{
    for (int i = next++; i < kRowCount; i = next++) {
        tRowLines = &results[(size_t)i].lines;
        results[(size_t)i].program = BuildRow(kRows[i].frag, kRows[i].geom, kRows[i].vert, kRows[i].defines);
    }
    tRowLines = nullptr;
}

}  // namespace

void LoadAllShaders()
{
    // The driver compiles one program at a time per context, so the rows are
    // shared with a helper thread on the window's second context when there
    // is one. Handles, locations and the log come out as from a build in
    // table order: the log lines are written row by row after both are done.
    std::vector<RowResult> results((size_t)kRowCount);
    std::atomic<int> next{0};
    std::thread helper;
    const bool helperContext = VEK_WIN_HWND && VEK_WIN_HRC2 && VEK_TryTakeSharedContext();
    if (helperContext) {
        helper = std::thread([&] {
            if (SDL_GL_MakeCurrent(VEK_WIN_HWND, VEK_WIN_HRC2) != 0)
                return;
            BuildRows(next, results);
            glFinish();
            SDL_GL_MakeCurrent(VEK_WIN_HWND, nullptr);
        });
    }
    BuildRows(next, results);
    if (helper.joinable())
        helper.join();
    if (helperContext)
        VEK_ReleaseSharedContext();

    for (int i = 0; i < kRowCount; ++i) {
        for (const std::string& line : results[(size_t)i].lines)
            LogText(line.c_str());
        *kRows[i].handle = results[(size_t)i].program;
    }
    if (gVolumlineProgram != 0) {
        gVolumlineAttribRadius = glGetAttribLocationARB(gVolumlineProgram, "radius");
        gVolumlineAttribShadingTex = glGetAttribLocationARB(gVolumlineProgram, "shadingTex");
    }

    InitShaderUniforms();
    InitDeferredLighting();
}

void FreeAllShaders()
{
    FreeBankVariants();
#define BANK_PROGRAM(Stem, frag, geom, vert) glDeleteProgram(g##Stem##Program);
#include "shader_table.def"
    glDeleteProgram(gTessDisplacementProgram);
    ReleaseDeferredLighting();
}

void ReloadShaders()
{
    FreeAllShaders();
    LoadAllShaders();
    VEK_DeleteTexture(gTextureIds[TEXTURE_ID_DISP]);
    gTextureIds[TEXTURE_ID_DISP] = VEK_LoadTexture("gfx/disp.png");
}
