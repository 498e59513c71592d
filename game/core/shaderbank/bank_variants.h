#pragma once
// The bank's own view of its compiled variants: their rows for the build and
// the location sets that selecting one swaps in.
#include <cstdint>
#include <vector>

#include "shader_bank.h"

struct BankLocValue {
    int32_t* global;
    int32_t value;
};

struct BankVariantRow {
    const char* stem;
    const char* name;
    const char* defines;
    uint32_t* handle;  // the row's g<Stem>Program
};

extern const BankVariantRow kBankVariantRows[BANK_VARIANT_COUNT];
// Filled by the build, before the uniforms are set up.
extern uint32_t gBankVariantPrograms[BANK_VARIANT_COUNT];

// Load-time values of the stem's entries set on a variant's program.
void SetVariantLoadTimeValues(const char* stem, uint32_t program);
// The stem's per-draw locations as the program has them.
void CollectBankLocations(const char* stem, uint32_t program, std::vector<BankLocValue>* out);
// After the rows' own set-up: each variant's values and location sets.
void InitBankVariants();
// Puts the rows' own builds back and deletes the variants.
void FreeBankVariants();
