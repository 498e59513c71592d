#pragma once
// Developer save states: the movable placed objects with their motion, the
// burning terrain cells, the time of day and the current part's done targets,
// in ten files per profile ("quick.bin", "slot1.bin" .. "slot9.bin"), written
// and read on the developer hotkeys. The player, the vehicles and the people
// are not saved.
#include <cstddef>
#include <cstdint>
#include <string>

enum {
    SAVE_STATE_HEADER_SIZE = 1600,
    SAVE_STATE_SLOTS = 10,  // 0 the quick slot, 1..9 the numbered slots
    SAVE_STATE_RECORD_SIZE = 96,
};

// A block kept per slot and written unchanged at the head of its file; only
// a read changes it. Nothing in the game gives it a meaning.
struct SaveStateHeader {
    uint8_t bytes[SAVE_STATE_HEADER_SIZE];
};

extern SaveStateHeader gSaveStateHeaders[SAVE_STATE_SLOTS];

// "<user>/RFL/<profile>/quick.bin" for slot 0, ".../slot<n>.bin" for 1..9.
std::string SaveStatePath(int32_t slot);

// The file's bytes for the world as it is now, behind the block.
std::string EncodeSaveState(const SaveStateHeader& block);
// Writes one save-state file through a temporary file renamed into place;
// a file that cannot be written leaves nothing behind.
void WriteSaveFile(SaveStateHeader block, const char* path);
// Puts a save state's bytes into the world and returns its block. A count
// runs no further than the bytes there are; a section the bytes do not reach
// keeps the values it would have set. A mission byte of 1 touches the
// mission only while a mission with a current part is loaded; the target
// count is held to 0..20. Object records that are not finite or lie far
// outside the world, cells outside the grid and a time of day the clock
// cannot show are skipped, each kind with one line naming `name`.
SaveStateHeader ApplySaveState(const uint8_t* data, size_t size, const char* name = "save state");
// Reads one save-state file into the world; a file that does not open leaves
// the world alone and gives a block whose first byte is 0.
SaveStateHeader ReadSaveState(const char* path);

void QuickSave();
int32_t LoadQuickSlot();

// The developer hotkeys, once per frame: left Ctrl with 1..9 saves slots
// (several in one frame), left Alt with 1..9 loads the first pressed slot,
// F5 quick-saves, F9 quick-loads. True when a save state was read.
bool HandleSaveHotkeys();
// Blocks and key latches back to their start (tests).
void ResetSaveStates();
