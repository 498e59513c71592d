/*
 * Platform helpers built on SDL, POSIX and std::filesystem: 15-bit random numbers, steady-clock
 * timing and a frame limiter, flag words, a process-wide display-mode list, OS and CPU
 * descriptions, the XDG data folder, and file I/O. The display-mode list is one malloc'd global:
 * VEK_EnumDisplayModes fills it through VEK_FilterDisplayModes and VEK_BuildDisplayModeList, the
 * index getters read it, and VEK_FreeDisplayModes empties it. Writes go through a temp file beside
 * the target: it is created exclusively and written fully, then fsynced, closed and renamed, or
 * unlinked on any failure. Reads open regular files only, checked before and after the open.
 */
#include "vek_utils.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

// ---- Random numbers --------------------------------------------------------

// glibc's rand() spans 0..2^31-1; the formulas expect 0..32767.
static int32_t Rand15() { return (rand() >> 16) & 0x7FFF; }

int32_t VEK_RandomInt(int32_t lo, int32_t hi)
{
    if (hi < lo)
        return lo;
    // The range is computed in 64 bits so hi - lo + 1 cannot overflow, and Rand15 adds at most
    // 32767. Example: lo 1, hi 6 gives range 6, so the result is 1 + r % 6.
    const int64_t range = (int64_t)hi - lo + 1;
    return (int32_t)(lo + Rand15() % range);
}

uint32_t VEK_RandomUInt(uint32_t lo, uint32_t hi)
{
    if (hi < lo)
        return lo;
    // Widening to 64 bits keeps lo 0, hi UINT32_MAX from wrapping the range to 0, which would be a
    // division by zero.
    const uint64_t range = (uint64_t)hi - lo + 1;
    return (uint32_t)(lo + (uint64_t)Rand15() % range);
}

float VEK_RandomFloat(float lo, float hi)
{
    const int32_t r1 = Rand15();
    const int32_t r2 = Rand15();
    // r1 - r2 spans -32767..32767, so the fraction lies in -1..1.
    return -(lo + (float)(r1 - r2) / 32767.0f * (hi + 1.0f - lo));
}

// ---- Time ------------------------------------------------------------------

uint32_t VEK_GetTimeMs()
{
    using namespace std::chrono;
    // These are milliseconds of the steady clock cut to 32 bits, so the value wraps about every
    // 49.7 days. Unsigned differences, as in VEK_LimitFrameRate, stay right across a wrap.
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void VEK_SleepMs(uint32_t ms)
{
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void VEK_SplitMsToHms(uint32_t ms, uint32_t* hours, uint32_t* minutes, uint32_t* seconds)
{
    const uint32_t h = ms / 3600000u;
    const uint32_t m = ms / 60000u - 60u * h;
    // Example: ms 3725000 gives h 1, then m 62 - 60 = 2, then s 3725 - (120 + 3600) = 5.
    const uint32_t s = ms / 1000u - (60u * m + 3600u * h);
    if (hours) *hours = h;
    if (minutes) *minutes = m;
    if (seconds) *seconds = s;
}

void VEK_SplitMsToMinSecHundredths(uint32_t ms, uint32_t* minutes, uint32_t* seconds, uint32_t* hundredths)
{
    const uint32_t m = ms / 60000u;
    const uint32_t s = ms / 1000u - 60u * m;
    // Example: ms 83456 gives m 1, then s 83 - 60 = 23, then c 8345 - (2300 + 6000) = 45.
    const uint32_t c = ms / 10u - (100u * s + 6000u * m);
    if (minutes) *minutes = m;
    if (seconds) *seconds = s;
    if (hundredths) *hundredths = c;
}

void VEK_LimitFrameRate(int32_t fps)
{
    // These statics are shared by the whole process: there is one frame timer for every caller and
    // thread.
    static bool started = false;
    static uint32_t last = 0;
    if (fps <= 0)
        return;
    uint32_t now = VEK_GetTimeMs();
    // The first call measures from now, so the first frame waits a full budget.
    if (!started) {
        started = true;
        last = now;
    }
    // The budget is an integer division. fps 60 gives 16 ms, so frames run slightly faster than 60
    // per second. Any fps above 1000 gives 0 and never waits.
    const int32_t budget = 1000 / fps;
    for (;;) {
        now = VEK_GetTimeMs();
        const int32_t remaining = budget - (int32_t)(now - last);
        if (remaining <= 0)
            break;
        // It sleeps a sixth of what is left (12 ms left gives a 2 ms sleep). Below 6 ms it only
        // yields, so it wakes close to the deadline.
        VEK_SleepMs(remaining >= 6 ? (uint32_t)(remaining / 6) : 0);
    }
    // last takes the moment the wait ended, so the caller's work between calls counts against the
    // next frame's budget.
    last = now;
}

static uint64_t sHiResStart = 0;

static uint64_t SteadyNanoseconds()
{
    using namespace std::chrono;
    return (uint64_t)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool VEK_StartHiResTimer()
{
    // The start point is shared by all callers, so a later start rebases every reading. The result
    // is always true.
    sHiResStart = SteadyNanoseconds();
    return true;
}

// Gives whole milliseconds since the last VEK_StartHiResTimer. Before any start, it counts from
// the steady clock's epoch.
uint64_t VEK_GetHiResTimeMs() { return (SteadyNanoseconds() - sHiResStart) / 1000000u; }

// ---- Flag words ------------------------------------------------------------

bool VEK_TestFlag(uint32_t value, uint32_t flag) { return (value & flag) != 0; }

void VEK_SetFlag(uint32_t* word, uint32_t flag)
{
    if (word && !VEK_TestFlag(*word, flag))
        *word |= flag;
}

void VEK_ClearFlag(uint32_t* word, uint32_t flag)
{
    if (word && VEK_TestFlag(*word, flag))
        *word &= ~flag;
}

// ---- Display modes ---------------------------------------------------------

VEK_DisplayModeList VEK_DISPLAY_MODES;

static bool Reaches(int32_t value, int32_t minimum) { return (uint32_t)value >= (uint32_t)minimum; }

std::vector<VEK_DisplayMode> VEK_FilterDisplayModes(const std::vector<VEK_DisplayMode>& modes, int32_t minWidth,
                                                    int32_t minHeight, int32_t minBits, int32_t minFrequency)
{
    std::vector<VEK_DisplayMode> kept;
    for (const VEK_DisplayMode& m : modes) {
        // A display that does not know its refresh rate still offers the mode.
        const bool frequencyOk = m.frequency == 0 || Reaches(m.frequency, minFrequency);
        if (!Reaches(m.width, minWidth) || !Reaches(m.height, minHeight) || !Reaches(m.bits, minBits) ||
            !frequencyOk)
            continue;
        // Modes that differ only in refresh rate count as duplicates: the first one listed is
        // kept, with its frequency.
        bool duplicate = false;
        for (const VEK_DisplayMode& k : kept) {
            if (k.width == m.width && k.height == m.height && k.bits == m.bits) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate)
            kept.push_back(m);
    }
    return kept;
}

bool VEK_BuildDisplayModeList(const std::vector<VEK_DisplayMode>& modes, int32_t minWidth, int32_t minHeight,
                              int32_t minBits, int32_t minFrequency)
{
    std::vector<VEK_DisplayMode> kept = VEK_FilterDisplayModes(modes, minWidth, minHeight, minBits, minFrequency);
    // An empty result leaves any previous list in place and returns false.
    if (kept.empty())
        return false;
    // The global owns a malloc'd copy, which VEK_FreeDisplayModes and the next build give back
    // with free.
    VEK_DisplayMode* list = (VEK_DisplayMode*)malloc(kept.size() * sizeof(VEK_DisplayMode));
    if (!list)
        return false;
    memcpy(list, kept.data(), kept.size() * sizeof(VEK_DisplayMode));
    // A list built over an old one replaces it rather than leaking it.
    free(VEK_DISPLAY_MODES.modes);
    VEK_DISPLAY_MODES.modes = list;
    VEK_DISPLAY_MODES.count = (int32_t)kept.size();
    return true;
}

bool VEK_EnumDisplayModes(int32_t minWidth, int32_t minHeight, int32_t minBits, int32_t minFrequency)
{
    // SDL video is started only when it is not running yet. If starting it fails, the function
    // returns false and the old list stays.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    std::vector<VEK_DisplayMode> modes;
    // Only display 0 is asked. A negative count from SDL skips the loop, which gives an empty list
    // and a false result.
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode sm;
        if (SDL_GetDisplayMode(0, i, &sm) != 0)
            continue;
        VEK_DisplayMode m;
        m.width = sm.w;
        m.height = sm.h;
        m.bits = (int32_t)SDL_BITSPERPIXEL(sm.format);
        // 24 colour bits stored in 4 bytes per pixel are reported as 32 bits, so a minBits of 32
        // admits such a mode.
        if (m.bits == 24 && SDL_BYTESPERPIXEL(sm.format) == 4)
            m.bits = 32;
        // SDL gives 0 when it does not know the rate, and the filter accepts 0.
        m.frequency = sm.refresh_rate;
        modes.push_back(m);
    }
    return VEK_BuildDisplayModeList(modes, minWidth, minHeight, minBits, minFrequency);
}

int32_t VEK_GetDisplayModeCount() { return VEK_DISPLAY_MODES.count; }

static const VEK_DisplayMode* ModeAt(int32_t index)
{
    // This is the shared range check. Each getter returns -1 for an index outside 0..count-1 or
    // when no list exists.
    if (!VEK_DISPLAY_MODES.modes || index < 0 || index >= VEK_DISPLAY_MODES.count)
        return nullptr;
    return &VEK_DISPLAY_MODES.modes[index];
}

int32_t VEK_GetDisplayModeWidth(int32_t index)
{
    const VEK_DisplayMode* m = ModeAt(index);
    return m ? m->width : -1;
}

int32_t VEK_GetDisplayModeHeight(int32_t index)
{
    const VEK_DisplayMode* m = ModeAt(index);
    return m ? m->height : -1;
}

int32_t VEK_GetDisplayModeBits(int32_t index)
{
    const VEK_DisplayMode* m = ModeAt(index);
    return m ? m->bits : -1;
}

int32_t VEK_GetDisplayModeFrequency(int32_t index)
{
    const VEK_DisplayMode* m = ModeAt(index);
    return m ? m->frequency : -1;
}

int32_t VEK_FindDisplayMode(int32_t width, int32_t height)
{
    for (int32_t i = 0; i < VEK_DISPLAY_MODES.count; ++i) {
        if (VEK_DISPLAY_MODES.modes[i].width == width && VEK_DISPLAY_MODES.modes[i].height == height)
            return i;
    }
    // No match returns count, one past the last index, which every getter answers with -1.
    return VEK_DISPLAY_MODES.count;
}

void VEK_FreeDisplayModes()
{
    free(VEK_DISPLAY_MODES.modes);
    VEK_DISPLAY_MODES.modes = nullptr;
    VEK_DISPLAY_MODES.count = 0;
}

// ---- System descriptions ---------------------------------------------------

static bool ReadSmallFile(const char* path, std::string& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

static void CopyTruncated(const std::string& text, char* out, size_t capacity)
{
    // capacity must be at least 1. Longer text is cut to capacity - 1 bytes, followed by the NUL.
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    memcpy(out, text.data(), n);
    out[n] = '\0';
}

static std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

// One os-release value: shell-style, optionally quoted, with backslash escapes.
static bool OsReleaseValue(const std::string& text, const std::string& key, std::string& value)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        // Only lines that begin with key followed by '=' match. The compare starts at column 0, so
        // looking up NAME does not match a PRETTY_NAME= line.
        if (line.compare(0, key.size() + 1, key + "=") != 0)
            continue;
        std::string raw = line.substr(key.size() + 1);
        // Quotes are stripped only when the value starts and ends with the same quote character.
        // Inside double quotes a backslash makes the next character literal; single-quoted text is
        // kept as written.
        if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'') && raw.back() == raw[0]) {
            const char quote = raw[0];
            raw = raw.substr(1, raw.size() - 2);
            if (quote == '"') {
                std::string unescaped;
                for (size_t i = 0; i < raw.size(); ++i) {
                    if (raw[i] == '\\' && i + 1 < raw.size())
                        ++i;
                    unescaped += raw[i];
                }
                raw = unescaped;
            }
        }
        // The first matching line wins, and later repeats of the key are ignored.
        value = raw;
        return true;
    }
    return false;
}

bool VEK_DescribeOs(const std::string& osRelease, const std::string& kernelRelease, std::string& out)
{
    std::string name, version;
    // PRETTY_NAME is preferred and NAME is the fallback; an empty value counts as missing. The
    // result reads: name, word size, "bit, version", VERSION_ID, then the kernel release in
    // brackets.
    if (!OsReleaseValue(osRelease, "PRETTY_NAME", name) || name.empty()) {
        if (!OsReleaseValue(osRelease, "NAME", name) || name.empty()) {
            out = "Unknown";
            return false;
        }
    }
    if (!OsReleaseValue(osRelease, "VERSION_ID", version) || version.empty())
        version = "unknown";
    // This is the pointer width of this build, not of the kernel or CPU.
    const int wordSize = (int)(sizeof(void*) * 8);
    out = name + " " + std::to_string(wordSize) + " bit, version " + version + " [Build " +
          (kernelRelease.empty() ? std::string("unknown") : kernelRelease) + "]";
    return true;
}

bool VEK_GetOsDescription(std::string& out)
{
    std::string text;
    // /usr/lib/os-release is read only when /etc/os-release cannot be read.
    if (!ReadSmallFile("/etc/os-release", text) && !ReadSmallFile("/usr/lib/os-release", text)) {
        out = "Unknown";
        return false;
    }
    std::string kernel;
    struct utsname u;
    // If uname fails, kernel stays empty and is printed as "unknown".
    if (uname(&u) == 0)
        kernel = u.release;
    return VEK_DescribeOs(text, kernel, out);
}

bool VEK_GetOsDescription(char* out)
{
    std::string text;
    const bool ok = VEK_GetOsDescription(text);
    if (out)
        CopyTruncated(text, out, VEK_OS_DESCRIPTION_SIZE);
    return ok;
}

bool VEK_ParseCpuName(const std::string& cpuInfo, std::string& out)
{
    std::istringstream in(cpuInfo);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The key is trimmed, so the tab-padded "model name\t: ..." lines of /proc/cpuinfo still
        // match. The first such line decides.
        if (Trim(line.substr(0, colon)) != "model name")
            continue;
        const std::string name = Trim(line.substr(colon + 1));
        // An empty value stops the search, and the result is "Unknown".
        if (name.empty())
            break;
        out = name;
        return true;
    }
    out = "Unknown";
    return false;
}

bool VEK_GetCpuName(std::string& out)
{
    std::string text;
    // An unreadable file leaves out untouched; only a failed parse writes "Unknown".
    if (!ReadSmallFile("/proc/cpuinfo", text))
        return false;
    return VEK_ParseCpuName(text, out);
}

bool VEK_GetCpuName(char* out)
{
    std::string text;
    const bool ok = VEK_GetCpuName(text);
    if (out && !text.empty())  // empty: nothing could be read, out stays as it was
        CopyTruncated(text, out, VEK_CPU_NAME_SIZE);
    return ok;
}

// ---- Application-data folder -----------------------------------------------

bool VEK_GetAppDataFolder(std::string& out)
{
    std::string folder;
    const char* xdg = getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, as the XDG rules say.
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || !home[0])
            return false;
        folder = std::string(home) + "/.local/share";
    }
    // Trailing slashes are dropped, except that a lone '/' stays: "/data//" becomes "/data".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // The folder is created if missing. The result is false when it cannot be made or is not a
    // directory.
    if (!VEK_CreateDirectory(folder.c_str()))
        return false;
    out = folder;
    return true;
}

bool VEK_GetAppDataPath(std::string& out, const std::string& first, const std::string& second)
{
    std::string folder;
    if (!VEK_GetAppDataFolder(folder))
        return false;
    // first and second are joined as given, and no subfolder is created for them.
    out = folder + "/" + first + "/" + second;
    return true;
}

// ---- Files -----------------------------------------------------------------

static std::string KindOfMode(mode_t mode)
{
    // An empty kind means a regular file. VEK_NonRegularFileKind also returns empty when stat
    // fails, so empty does not prove the path exists.
    if (S_ISREG(mode))
        return "";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string VEK_NonRegularFileKind(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return "";
    return KindOfMode(st.st_mode);
}

FILE* VEK_OpenRegularFile(const char* path, std::string* what)
{
    if (what)
        what->clear();
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    auto refuse = [&](mode_t mode) -> FILE* {
        if (what)
            *what = KindOfMode(mode);
        // errno separates a directory (EISDIR) from every other refused kind (EINVAL).
        errno = S_ISDIR(mode) ? EISDIR : EINVAL;
        return nullptr;
    };
    // A device is not even opened; the open itself does not wait on a pipe
    // with O_NONBLOCK, and the second look holds when the path changed between.
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
        return refuse(st.st_mode);
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // errno is saved around close so the caller sees the fstat error, not one raised by close.
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return refuse(st.st_mode);
    }
    // Blocking mode is restored so later freads wait for data instead of failing with EAGAIN.
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the FILE owns fd, and fclose closes both.
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

bool VEK_AppendToFile(const char* path, const void* data, size_t size)
{
    if (!path)
        return false;
    // O_NONBLOCK: opening a pipe for writing would wait for a reader.
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    // A target that is not a regular file, such as a pipe or device, is opened and closed, but
    // nothing is written and the result is false.
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size_t done = 0;
    if (regular) {
        const char* bytes = static_cast<const char*>(data);
        while (done < size) {
            const ssize_t n = write(fd, bytes + done, size - done);
            // write may take fewer bytes than asked, so the loop resumes from done. EINTR retries,
            // while any other error or a zero-byte write stops it.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += (size_t)n;
        }
    }
    close(fd);
    // A size of 0 on a regular file returns true, after only creating the file if it was missing.
    return regular && done == size;
}

bool VEK_FileExists(const char* path)
{
    // Linux opens folders for reading too, and a pipe's open would wait.
    FILE* f = VEK_OpenRegularFile(path);
    if (!f)
        return false;
    fclose(f);
    return true;
}

uint64_t VEK_GetFileSize(const char* path)
{
    FILE* f = VEK_OpenRegularFile(path);
    // 0 is returned both for an empty file and for any path that cannot be opened as a regular
    // file.
    if (!f)
        return 0;
    uint64_t size = 0;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode))
        size = (uint64_t)st.st_size;
    fclose(f);
    return size;
}

bool VEK_PathExists(const char* path)
{
    if (!path || !path[0])
        return false;
    std::error_code ec;
    // Errors are swallowed: a path whose status cannot be read counts as absent.
    return fs::exists(path, ec);
}

bool VEK_CreateDirectory(const char* path)
{
    if (!path || !path[0])
        return false;
    std::error_code ec;
    // The create's own result is ignored. Success means a directory stands at path afterwards, so
    // an existing folder also returns true.
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool VEK_DeleteFile(const char* path)
{
    if (!path)
        return false;
    // unlink removes files and links, never directories.
    return unlink(path) == 0;
}

bool VEK_RenameFile(const char* oldPath, const char* newPath)
{
    if (!oldPath || !newPath)
        return false;
    // On the same filesystem, rename replaces an existing newPath in one step.
    return rename(oldPath, newPath) == 0;
}

int VEK_CreateTempFileBeside(const std::string& target, std::string& tempPath)
{
    static std::atomic<uint32_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is target, ".tmp", the pid, '_' and the counter, as in "save.dat.tmp4242_0".
        // The pid separates processes, and the atomic counter separates threads and retries.
        const std::string candidate = target + ".tmp" + std::to_string((long)getpid()) + "_" +
                                      std::to_string(counter.fetch_add(1));
        // O_EXCL fails with EEXIST instead of reusing an existing file. Only that error moves on
        // to the next number, up to 100 tries; any other error returns -1.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool VEK_WriteAllFd(int fd, const void* data, size_t length)
{
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = write(fd, p, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Short writes advance p and send the rest, EINTR retries, and any other error fails.
        p += n;
        length -= (size_t)n;
    }
    return true;
}

bool VEK_CommitTempFile(int fd, const std::string& tempPath, const std::string& target)
{
    // fsync runs before the rename so the target name never points at unwritten data. A failed
    // fsync or close unlinks the temp and leaves the target as it was.
    bool ok = fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    // The rename swaps the target in one step, so readers see the old file or the whole new one.
    if (ok && rename(tempPath.c_str(), target.c_str()) == 0)
        return true;
    unlink(tempPath.c_str());
    return false;
}

void VEK_DiscardTempFile(int fd, const std::string& tempPath)
{
    // This is used when writing failed, and it never touches the target.
    if (fd >= 0)
        close(fd);
    unlink(tempPath.c_str());
}

bool VEK_ReadFile(const char* path, std::vector<uint8_t>& out)
{
    out.clear();
    // A pipe or a device would wait or never end: regular files only.
    FILE* f = VEK_OpenRegularFile(path);
    if (!f)
        return false;
    // This takes 64 KiB of stack per call.
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    // A read error clears out, so a partial file is never returned as data.
    const bool ok = !ferror(f);
    fclose(f);
    if (!ok)
        out.clear();
    return ok;
}

bool VEK_WriteFile(const char* path, const void* buffer, size_t length)
{
    // A null buffer is accepted only with length 0, which writes an empty file.
    if (!path || (!buffer && length > 0))
        return false;
    std::string temp;
    const int fd = VEK_CreateTempFileBeside(path, temp);
    if (fd < 0)
        return false;
    if (!VEK_WriteAllFd(fd, buffer, length)) {
        VEK_DiscardTempFile(fd, temp);
        return false;
    }
    return VEK_CommitTempFile(fd, temp, path);
}

bool VEK_CopyFile(const char* source, const char* target, uint32_t chunkSize)
{
    if (!source || !target)
        return false;
    FILE* in = fopen(source, "rb");
    if (!in)
        return false;
    std::string temp;
    const int fd = VEK_CreateTempFileBeside(target, temp);
    if (fd < 0) {
        fclose(in);
        return false;
    }
    // A chunkSize of 0 means 64 KiB.
    std::vector<char> chunk(chunkSize ? chunkSize : 65536);
    bool ok = true;
    for (;;) {
        const size_t n = fread(chunk.data(), 1, chunk.size(), in);
        if (n > 0 && !VEK_WriteAllFd(fd, chunk.data(), n)) {
            ok = false;
            break;
        }
        // A short read means end of file or an error, and ferror tells the two apart.
        if (n < chunk.size()) {
            if (ferror(in))
                ok = false;
            break;
        }
    }
    fclose(in);
    // On failure the temp is removed and the target keeps its old contents.
    if (!ok) {
        VEK_DiscardTempFile(fd, temp);
        return false;
    }
    return VEK_CommitTempFile(fd, temp, target);
}
