#pragma once
// Optional zip pack: one process-wide archive that the loaders can read their
// files from instead of the folders. Names inside the archive match as whole
// paths, case-insensitively.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One member of the open archive, as its central directory lists it.
struct VEK_PackEntry {
    std::string name;
    uint64_t directoryPos;  // where minizip finds the entry again
    uint64_t fileIndex;
    uint64_t compressedSize;
    uint64_t uncompressedSize;
    uint32_t crc;
    bool encrypted;
};

// The archive state: empty (null handle, no entries) when no pack is open.
struct VEK_PackArchive {
    void* handle = nullptr;  // minizip's unzFile
    std::vector<VEK_PackEntry> entries;
};

extern uint8_t VEK_PACK_OPEN;
extern VEK_PackArchive VEK_PACK_ARCHIVE;

// Closes any open pack first. A file that is not a readable zip archive (or
// whose central directory cannot be walked) fails and leaves no pack open.
bool VEK_OpenPack(const char* path);
void VEK_ClosePack();

bool VEK_FileExistsInPack(const char* name);
// The whole member in a heap buffer (one spare NUL byte after the data), or
// null when missing, unreadable, damaged (size or CRC do not match) or larger
// than the read limit. The size goes through outSize (0 on failure).
void* VEK_ReadFileFromPack(const char* name, size_t* outSize);
void VEK_FreePackBuffer(void* buffer);
// Writes the member to destination through a temporary file beside it, so a
// failure never leaves a partly written destination.
bool VEK_ExtractPackFile(const char* name, const char* destination);

// Largest member VEK_ReadFileFromPack and VEK_ExtractPackFile accept.
void VEK_SetPackReadLimit(size_t bytes);
size_t VEK_GetPackReadLimit();
constexpr size_t VEK_PACK_DEFAULT_READ_LIMIT = size_t(256) << 20;

// Listing of the open pack (0 and null when none is open).
int32_t VEK_GetPackEntryCount();
const char* VEK_GetPackEntryName(int32_t index);
