// Load-time uniform values (pass 1) and per-draw locations (pass 2).
#include "frame_view.h"
#include "map_description.h"
#include "bank_variants.h"
#include "screen_size.h"
#include "shader_bank.h"
#include "vek_window.h"

#include <GL/glew.h>

#include <cstring>

// Per-draw locations, filled by the second pass of InitShaderUniforms and swapped by
// SelectBankVariant.
#define BANK_LOC(Stem, Suffix, name, TYPE, SET) int32_t g##Stem##Loc##Suffix = 0;
#include "shader_table.def"

float gFog2Value = 12.0f;
float gDofSampleOffsets[48] = {};

// Fills only a 3 by 3 block of the 5 by 5 grid: entries 0–2, 5–7 and 10–12. With a = b = 1, entry
// 0 is (-2, -2) and entry 12 is (0, 0). The other 15 pairs keep their earlier values, which start
// as zeros.
void FillDofSampleOffsets(float a, float b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            gDofSampleOffsets[2 * (5 * i + j)] = (float)(i - 2) * a;
            gDofSampleOffsets[2 * (5 * i + j) + 1] = (float)(j - 2) * b;
        }
}

namespace {

// One setter per value shape of the table.
struct ConstSetter {
    GLint loc;
    void I(int v) const { glUniform1i(loc, v); }
    void F(float v) const { glUniform1f(loc, v); }
    void V2(float a, float b) const { glUniform2f(loc, a, b); }
    void V4(float a, float b, float c, float d) const { glUniform4f(loc, a, b, c, d); }
    // Refills the shared array, then uploads all 24 pairs in one call.
    void V2X24(float a, float b) const
    {
        FillDofSampleOffsets(a, b);
        glUniform2fv(loc, 24, gDofSampleOffsets);
    }
};

}  // namespace

namespace {

// Pass 1: every row's load-time values on its own build, or with `onlyStem`
// that stem's on `program` (a variant of it).
void SetLoadTimeValues(const char* onlyStem, GLuint program)
{
    // Names that table rows may use in their value arguments. Each is cast to void, so a name that
    // no row uses raises no warning.
    const float W = (float)gScreenWidth;
    const float H = (float)gScreenHeight;
    const float WINW = (float)VEK_WIN_WIDTH;
    const float WINH = (float)VEK_WIN_HEIGHT;
    const float FOG2 = gFog2Value;
    const float MAPSCALE = gTerrainTextureScale;
    const float VIEWNEAR = gViewProjection.nearPlane;
    const float VIEWFAR = gViewProjection.farPlane;
    (void)WINW; (void)WINH; (void)VIEWNEAR; (void)VIEWFAR; (void)MAPSCALE; (void)FOG2;

    // Each program is bound once, before its first entry.
    GLuint bound = (GLuint)-1;
// Rows are skipped unless they belong to onlyStem, when it is given. The program is bound only
// when the target changes, so consecutive rows of one program share a single bind. The (GLuint)-1
// start value forces the first bind. The location is looked up by name for each entry.
#define BANK_CONST(Stem, name, TYPE, ...)                                         \
    if (!onlyStem || strcmp(onlyStem, #Stem) == 0) {                              \
        const GLuint target = onlyStem ? program : g##Stem##Program;              \
        if (bound != target) {                                                    \
            bound = target;                                                       \
            glUseProgram(bound);                                                  \
        }                                                                         \
        ConstSetter{glGetUniformLocationARB(target, name)}.TYPE(__VA_ARGS__);     \
    }
#include "shader_table.def"
    glUseProgram(0);
}

}  // namespace

void SetVariantLoadTimeValues(const char* stem, uint32_t program)
{
    SetLoadTimeValues(stem, program);
}

// Appends, for each location row of the stem, the address of its global together with the location
// in the given program. SelectBankVariant later writes these pairs back.
void CollectBankLocations(const char* stem, uint32_t program, std::vector<BankLocValue>* out)
{
#define BANK_LOC(Stem, Suffix, name, TYPE, SET) \
    if (strcmp(stem, #Stem) == 0)               \
        out->push_back({&g##Stem##Loc##Suffix, glGetUniformLocationARB(program, name)});
#include "shader_table.def"
}

// The load-time values and locations of the own builds are set before InitBankVariants, which
// records those handles as each variant's base.
void InitShaderUniforms()
{
    SetLoadTimeValues(nullptr, 0);

    // Pass 2.
#define BANK_LOC(Stem, Suffix, name, TYPE, SET) g##Stem##Loc##Suffix = glGetUniformLocationARB(g##Stem##Program, name);
#include "shader_table.def"

    InitBankVariants();
}
