// Compiled variants: a row's sources built again with defines, selected in
// place of the row's own build where the left-out code could not show.
#include "bank_variants.h"
#include "log.h"

#include <GL/glew.h>

#include <string>

// Each row holds the stem and variant names as text, the defines, and the address of the row's
// handle, which SelectBankVariant rewrites.
#define BANK_VARIANT(Stem, Variant, defines) {#Stem, #Variant, defines, &g##Stem##Program},
const BankVariantRow kBankVariantRows[BANK_VARIANT_COUNT] = {
#include "shader_table.def"
};

uint32_t gBankVariantPrograms[BANK_VARIANT_COUNT] = {};

namespace {

struct VariantState {
    bool ready = false;  // built and set up since the last free
    uint32_t base = 0;   // the row's own build
    std::vector<BankLocValue> baseLocs, locs;
};

VariantState sStates[BANK_VARIANT_COUNT];

// Program 0 counts as unlinked without querying GL.
bool LinkedProgram(uint32_t program)
{
    GLint ok = GL_FALSE;
    if (program)
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
}

}  // namespace

// For each variant, resets its state and records the row's current handle as the base build. A
// variant that failed to link is deleted and logged, and the row's own build keeps serving. A
// linked variant gets its load-time values and the location lists of both builds.
void InitBankVariants()
{
    for (int v = 0; v < BANK_VARIANT_COUNT; ++v) {
        const BankVariantRow& row = kBankVariantRows[v];
        VariantState& st = sStates[v];
        st = VariantState{};
        st.base = *row.handle;
        uint32_t& program = gBankVariantPrograms[v];
        if (program && !LinkedProgram(program)) {
            glDeleteProgram(program);
            program = 0;
        }
        if (!program) {
            // The row's own build keeps drawing: slower, the same picture.
            LogText((std::string("shader variant not built [") + row.stem + " " + row.name + ": " + row.defines +
                     "]: the program's own build serves")
                        .c_str());
            continue;
        }
        st.ready = true;
        SetVariantLoadTimeValues(row.stem, program);
        CollectBankLocations(row.stem, st.base, &st.baseLocs);
        CollectBankLocations(row.stem, program, &st.locs);
    }
    glUseProgram(0);
}

// Nothing happens for an out-of-range or unready variant. When the handle already names the wanted
// build, the locations are not rewritten. Otherwise the handle and every location of the row are
// switched together.
void SelectBankVariant(BankVariant variant, bool on)
{
    if ((int)variant < 0 || variant >= BANK_VARIANT_COUNT)
        return;
    const VariantState& st = sStates[variant];
    if (!st.ready)
        return;
    const uint32_t program = gBankVariantPrograms[variant];
    const bool useVariant = on && program != 0;
    uint32_t* handle = kBankVariantRows[variant].handle;
    const uint32_t want = useVariant ? program : st.base;
    if (*handle == want)
        return;
    *handle = want;
    for (const BankLocValue& l : useVariant ? st.locs : st.baseLocs)
        *l.global = l.value;
}

uint32_t BankVariantProgram(BankVariant variant)
{
    return (int)variant >= 0 && variant < BANK_VARIANT_COUNT ? gBankVariantPrograms[variant] : 0;
}

uint32_t BankVariantRowProgram(BankVariant variant)
{
    if ((int)variant < 0 || variant >= BANK_VARIANT_COUNT)
        return 0;
    // For a variant that is not ready, falls back to whatever the handle currently names.
    return sStates[variant].ready ? sStates[variant].base : *kBankVariantRows[variant].handle;
}

// Deselects every variant first, so handles and locations are back on the own builds before the
// variant programs are deleted. The state is then reset, so SelectBankVariant does nothing until
// the next InitBankVariants.
void FreeBankVariants()
{
    for (int v = 0; v < BANK_VARIANT_COUNT; ++v)
        SelectBankVariant((BankVariant)v, false);
    for (uint32_t& program : gBankVariantPrograms) {
        glDeleteProgram(program);
        program = 0;
    }
    for (VariantState& st : sStates)
        st = VariantState{};
}
