/*
 * Holds the eighteen float tuning values of a flight model, reads them from "#key value" text
 * lines in a file or a memory buffer, and writes them all back to a file. kKeys maps each slot
 * index to its key, and both parsing and saving index it by slot. ParseLine handles one line at a
 * time: it tokenizes the line, matches token 0 against the keys, and passes token 1 to
 * VEK_ReadFiniteValue. Loading never clears slots first, so a key missing from the input keeps
 * whatever the record held before.
 */
#include "vek_flight_params.h"

#include "vek_file_faults.h"
#include "vek_textfile.h"
#include "vek_tokenizer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Indexed by VEK_FlightSlot, so this order must follow the enum; otherwise a key would load into,
// and save from, another slot.
const char* const kKeys[VEK_FLIGHT_SLOT_COUNT] = {
    "#linear_speed",
    "#linear_fdrag",
    "#linear_fforce",
    "#linear_speed_up",
    "#linear_speed_front",
    "#linear_speed_right",
    "#angular_speed_up",
    "#angular_speed_front",
    "#angular_speed_right",
    "#linear_stabilise_speed_up",
    "#linear_stabilise_speed_front",
    "#linear_stabilise_speed_right",
    "#angular_stabilise_speed_up",
    "#angular_stabilise_speed_front",
    "#angular_stabilise_speed_right",
    "#angular_speed",
    "#angular_fdrag",
    "#angular_fforce",
};

// The editor's line order and key column widths.
struct WrittenKey {
    // Index into kKeys and into params->slot.
    int slot;
    // Minimum field width for the key under "%-*s", padded with spaces on the right:
    // "#linear_speed" (13 characters) becomes 20 characters, then one space before the value.
    int width;
};
// Each of the 18 slots appears exactly once. The save order differs from the enum: the three
// angular_speed/fdrag/fforce keys follow the linear gains here.
const WrittenKey kWriteOrder[VEK_FLIGHT_SLOT_COUNT] = {
    {VEK_FLIGHT_LINEAR_SPEED, 20},
    {VEK_FLIGHT_LINEAR_FDRAG, 20},
    {VEK_FLIGHT_LINEAR_FFORCE, 20},
    {VEK_FLIGHT_LINEAR_SPEED_UP, 20},
    {VEK_FLIGHT_LINEAR_SPEED_FRONT, 20},
    {VEK_FLIGHT_LINEAR_SPEED_RIGHT, 20},
    {VEK_FLIGHT_ANGULAR_SPEED, 20},
    {VEK_FLIGHT_ANGULAR_FDRAG, 20},
    {VEK_FLIGHT_ANGULAR_FFORCE, 20},
    {VEK_FLIGHT_ANGULAR_SPEED_UP, 20},
    {VEK_FLIGHT_ANGULAR_SPEED_FRONT, 20},
    {VEK_FLIGHT_ANGULAR_SPEED_RIGHT, 20},
    // An editor that left these three out made files whose holds read as
    // garbage; every key is written.
    {VEK_FLIGHT_LINEAR_STABILISE_UP, 30},
    {VEK_FLIGHT_LINEAR_STABILISE_FRONT, 30},
    {VEK_FLIGHT_LINEAR_STABILISE_RIGHT, 30},
    {VEK_FLIGHT_ANGULAR_STABILISE_UP, 30},
    {VEK_FLIGHT_ANGULAR_STABILISE_FRONT, 30},
    {VEK_FLIGHT_ANGULAR_STABILISE_RIGHT, 30},
};

// count must be the number of tokens VEK_TokenizeLine returned, or strings leak or unowned
// pointers are freed.
void FreeTokens(char** tokens, int32_t count)
{
    for (int32_t i = 0; i < count; i++) std::free(tokens[i]);
    std::free(tokens);
}

}  // namespace

VEK_FlightParams::VEK_FlightParams() { VEK_InitFlightParams(this); }

void VEK_InitFlightParams(VEK_FlightParams* params)
{
    // All-zero bytes read as 0.0f for every float; a null record is ignored.
    if (params) std::memset(params->slot, 0, sizeof params->slot);
}

// The record is only a float array, so there is nothing to release.
void VEK_DestroyFlightParams(VEK_FlightParams*) {}

const char* VEK_GetFlightParamKey(int32_t slot)
{
    // Out of range, including any negative slot or VEK_FLIGHT_SLOT_COUNT itself, yields null
    // rather than reading past the table.
    return slot >= 0 && slot < VEK_FLIGHT_SLOT_COUNT ? kKeys[slot] : nullptr;
}

namespace {

// `source` names the file in the line that refuses a value.
void ParseLine(VEK_FlightParams* params, const char* line, int32_t length, const char* source)
{
    if (!params || !line) return;
    char** tokens = nullptr;
    int32_t count = VEK_TokenizeLine(line, &tokens);
    // A key with no value, such as a line "#linear_speed", gives count 1 and leaves every slot
    // unchanged.
    if (length >= 2 && tokens && count >= 2) {
        for (int slot = 0; slot < VEK_FLIGHT_SLOT_COUNT; slot++) {
            // The keys are distinct, so at most one slot matches, and break ends the search there.
            if (strcasecmp(tokens[0], kKeys[slot]) == 0) {
                // A value that is not finite would put a NaN into the body
                // the model drives: the slot keeps its value.
                VEK_ReadFiniteValue(source, kKeys[slot], tokens[1], &params->slot[slot]);
                break;
            }
        }
    }
    // Freed on every path once tokens were allocated, including lines that matched nothing.
    if (tokens) FreeTokens(tokens, count);
}

}  // namespace

void VEK_ParseFlightParamsLine(VEK_FlightParams* params, const char* line, int32_t length)
{
    // Lines that arrive without a file name are reported under this fixed source name.
    ParseLine(params, line, length, "flight parameters");
}

bool VEK_LoadFlightParamsFile(VEK_FlightParams* params, const char* path)
{
    if (!params || !path) return false;
    FILE* f = VEK_OpenTextFile(path, "rt");
    if (!f) return false;
    // The file's path is the source named when a value is refused.
    VEK_ForEachDefinitionLine(f, [&](const std::string& line) {
        ParseLine(params, line.c_str(), static_cast<int32_t>(line.size()), path);
    });
    std::fclose(f);
    // True even when no line matched a key.
    return true;
}

bool VEK_LoadFlightParamsMemory(VEK_FlightParams* params, const unsigned char* buffer, int32_t length)
{
    if (!params || !buffer) return false;
    VEK_ForEachDefinitionLine(buffer, length, [&](const std::string& line) {
        VEK_ParseFlightParamsLine(params, line.c_str(), static_cast<int32_t>(line.size()));
    });
    return true;
}

bool VEK_SaveFlightParamsFile(const VEK_FlightParams* params, const char* path)
{
    if (!params || !path) return false;
    FILE* f = VEK_OpenTextFile(path, "w");
    if (!f) return false;
    bool ok = true;
    for (const WrittenKey& k : kWriteOrder) {
        // "%f" writes six decimals, so 1.5 is saved as "1.500000". A failed write marks the result
        // false but does not stop the remaining lines.
        if (std::fprintf(f, "%-*s %f\n", k.width, kKeys[k.slot], static_cast<double>(params->slot[k.slot])) < 0)
            ok = false;
    }
    // fclose can fail while flushing buffered lines, which also reports false.
    if (std::fclose(f) != 0) ok = false;
    return ok;
}
