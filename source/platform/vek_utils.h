#pragma once
// Small engine services: random numbers, the millisecond clock, time
// splitting, flag words, the display-mode list, the system descriptions of the
// log header, the application-data folder and file services.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vek_memstream.h"

// ---- Random numbers --------------------------------------------------------
// Both draw from rand() reduced to 0..32767, the range the formulas are made
// for; start-up seeds it once with srand().
int32_t VEK_RandomInt(int32_t lo, int32_t hi);      // lo..hi inclusive; lo when hi < lo
uint32_t VEK_RandomUInt(uint32_t lo, uint32_t hi);  // the same in unsigned arithmetic
// -(lo + (r1 - r2) / 32767 * (hi + 1 - lo)): triangular around -lo.
float VEK_RandomFloat(float lo, float hi);

// ---- Time ------------------------------------------------------------------
uint32_t VEK_GetTimeMs();  // milliseconds of a steady clock; wraps like any 32-bit tick count
void VEK_SleepMs(uint32_t ms);
void VEK_SplitMsToHms(uint32_t ms, uint32_t* hours, uint32_t* minutes, uint32_t* seconds);
void VEK_SplitMsToMinSecHundredths(uint32_t ms, uint32_t* minutes, uint32_t* seconds, uint32_t* hundredths);
// Sleeps so that calls come at most fps times a second. fps <= 0 does nothing.
void VEK_LimitFrameRate(int32_t fps);
bool VEK_StartHiResTimer();
uint64_t VEK_GetHiResTimeMs();  // since VEK_StartHiResTimer

// ---- Flag words ------------------------------------------------------------
bool VEK_TestFlag(uint32_t value, uint32_t flag);
void VEK_SetFlag(uint32_t* word, uint32_t flag);
void VEK_ClearFlag(uint32_t* word, uint32_t flag);

// ---- Display modes ---------------------------------------------------------
struct VEK_DisplayMode {
    int32_t width;
    int32_t height;
    int32_t bits;       // bits per pixel; 24-bit colour in 4-byte pixels counts as 32
    int32_t frequency;  // Hz; 0 when the display does not say
};

struct VEK_DisplayModeList {
    VEK_DisplayMode* modes = nullptr;  // heap array
    int32_t count = 0;
};
extern VEK_DisplayModeList VEK_DISPLAY_MODES;

// Builds the list from the display's modes (display 0) that reach every
// minimum (compared unsigned; an unknown refresh rate passes). Of modes that
// differ only in refresh rate the first listed stays. False when none
// qualifies; the previous list then stays.
bool VEK_EnumDisplayModes(int32_t minWidth, int32_t minHeight, int32_t minBits, int32_t minFrequency);
// The filter and de-duplication step over a given list, in list order.
std::vector<VEK_DisplayMode> VEK_FilterDisplayModes(const std::vector<VEK_DisplayMode>& modes, int32_t minWidth,
                                                    int32_t minHeight, int32_t minBits, int32_t minFrequency);
// VEK_EnumDisplayModes over a given list in place of the display's.
bool VEK_BuildDisplayModeList(const std::vector<VEK_DisplayMode>& modes, int32_t minWidth, int32_t minHeight,
                              int32_t minBits, int32_t minFrequency);
int32_t VEK_GetDisplayModeCount();
int32_t VEK_GetDisplayModeWidth(int32_t index);  // -1 outside 0..count-1
int32_t VEK_GetDisplayModeHeight(int32_t index);
int32_t VEK_GetDisplayModeBits(int32_t index);
int32_t VEK_GetDisplayModeFrequency(int32_t index);
int32_t VEK_FindDisplayMode(int32_t width, int32_t height);  // the count when none matches
void VEK_FreeDisplayModes();

// ---- System descriptions ---------------------------------------------------
// "<name> <word size> bit, version <version> [Build <kernel release>]" from
// os-release and uname; "Unknown" and false when os-release cannot be read.
bool VEK_GetOsDescription(std::string& out);
// The char* form writes at most VEK_OS_DESCRIPTION_SIZE bytes, the NUL included.
enum { VEK_OS_DESCRIPTION_SIZE = 256 };
bool VEK_GetOsDescription(char* out);
// The text for given os-release contents and kernel release.
bool VEK_DescribeOs(const std::string& osRelease, const std::string& kernelRelease, std::string& out);

// The processor's "model name". "Unknown" and false when the name is missing;
// out untouched and false when the processor information cannot be opened.
bool VEK_GetCpuName(std::string& out);
// The char* form writes at most VEK_CPU_NAME_SIZE bytes, the NUL included.
enum { VEK_CPU_NAME_SIZE = 256 };
bool VEK_GetCpuName(char* out);
bool VEK_ParseCpuName(const std::string& cpuInfo, std::string& out);

// ---- Application-data folder -----------------------------------------------
// $XDG_DATA_HOME, else $HOME/.local/share; created with its parents.
bool VEK_GetAppDataFolder(std::string& out);
// The folder followed by "/first/second".
bool VEK_GetAppDataPath(std::string& out, const std::string& first, const std::string& second);

// ---- Files -----------------------------------------------------------------
bool VEK_FileExists(const char* path);  // a regular file that opens for reading
// Opens a regular file for reading in binary, and nothing else: a folder, a
// named pipe, a device or a socket at the path is refused before any read
// could wait on it (a pipe is never opened for a blocking read). Null when
// refused or when the open fails; errno then says why, and *what (when
// given) names what stands at the path for a refusal, empty otherwise.
FILE* VEK_OpenRegularFile(const char* path, std::string* what = nullptr);
// What stands at the path when it is not a regular file: "a directory", "a
// named pipe", "a character device", "a block device", "a socket"; empty for
// a regular file or when nothing is there.
std::string VEK_NonRegularFileKind(const char* path);
// Appends to a regular file, made where nothing stands. Never waits: a named
// pipe, a device or a folder at the path is left as it is and gets nothing.
// True when all of data was written.
bool VEK_AppendToFile(const char* path, const void* data, size_t size);
uint64_t VEK_GetFileSize(const char* path);  // 0 when it cannot be opened
bool VEK_PathExists(const char* path);
// Copies source to target through a temporary file beside the target, so the
// target is either the old file or the whole copy. chunkSize 0 picks a default.
bool VEK_CopyFile(const char* source, const char* target, uint32_t chunkSize);
bool VEK_CreateDirectory(const char* path);  // with parents; true when it exists afterwards
bool VEK_DeleteFile(const char* path);
bool VEK_RenameFile(const char* oldPath, const char* newPath);
// Reads a whole file in binary; false (out empty) when it does not open or a
// read fails.
bool VEK_ReadFile(const char* path, std::vector<uint8_t>& out);
// Writes a whole file through a temporary file beside it; false when anything
// fails, and the old file then stays as it was.
bool VEK_WriteFile(const char* path, const void* buffer, size_t length);

// Temporary-file pair behind the atomic writes: creates a new, unique file
// beside target and returns its descriptor (-1 on failure) and path; commit
// flushes it to disk and renames it over the target.
int VEK_CreateTempFileBeside(const std::string& target, std::string& tempPath);
bool VEK_CommitTempFile(int fd, const std::string& tempPath, const std::string& target);
void VEK_DiscardTempFile(int fd, const std::string& tempPath);
bool VEK_WriteAllFd(int fd, const void* data, size_t length);
