// Per-user folders: the application-data folder that every per-user path
// ("RFL", the profiles, the log) is built from, and the tree under it.
#include "log.h"
#include "profile.h"
#include "settings.h"
#include "user_files.h"
#include "vek_utils.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

std::string gUserFolder;

// The system's words for an error, as a line goes on after them.
static std::string ErrorText(int error)
{
    std::string text = strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = (char)(text[0] - 'A' + 'a');
    return text;
}

UserFileRead ReadUserFile(const std::string& path, std::vector<uint8_t>& out, size_t limit, std::string* fault)
{
    out.clear();
    std::string what, why;
    FILE* f = VEK_OpenRegularFile(path.c_str(), &what);
    if (!f) {
        const int error = errno;
        if (what.empty() && error == ENOENT)
            return USER_FILE_MISSING;
        why = !what.empty() ? "is " + what + ", not a regular file" : "could not be read (" + ErrorText(error) + ")";
    } else {
        uint8_t chunk[65536];
        while (out.size() < limit) {
            const size_t want = limit - out.size() < sizeof chunk ? limit - out.size() : sizeof chunk;
            const size_t n = fread(chunk, 1, want, f);
            out.insert(out.end(), chunk, chunk + n);
            if (n < want)
                break;
        }
        const bool failed = ferror(f) != 0;
        const int error = errno;
        fclose(f);
        if (!failed)
            return USER_FILE_READ;
        out.clear();
        why = "could not be read (" + ErrorText(error) + ")";
    }
    if (fault)
        *fault = why;
    return USER_FILE_REFUSED;
}

bool WriteUserFile(const std::string& path, const void* data, size_t size, std::string* fault)
{
    errno = 0;
    if (VEK_WriteFile(path.c_str(), data, size))
        return true;
    const int error = errno;
    const std::string what = VEK_NonRegularFileKind(path.c_str());
    if (fault)
        *fault = "could not be written (" +
                 (!what.empty() ? "it is " + what : error ? ErrorText(error) : "the write failed") + ")";
    return false;
}

// Makes the file where nothing stands, and leaves whatever is there (a
// file's bytes, or a folder or pipe the readers refuse).
static void TouchFile(const std::string& path) { VEK_AppendToFile(path.c_str(), nullptr, 0); }

void CreateUserFolders()
{
    std::string folder;
    VEK_GetAppDataFolder(folder);
    gUserFolder = folder;
    const std::string root = gUserFolder + "/RFL";
    VEK_CreateDirectory(root.c_str());
    for (int d = 0; d < PROFILE_COUNT; ++d) {
        const std::string profile = ProfileFolder(d);
        VEK_CreateDirectory(profile.c_str());
        TouchFile(profile + "/profile.txt");
        TouchFile(profile + "/stats.txt");
    }
    if (access(GetLogPath().c_str(), W_OK) != 0)
        TouchFile(GetLogPath());
    if (access((root + "/ini.gam").c_str(), W_OK) != 0)
        SaveSettings();
}

void RedirectStdStreamsToLog()
{
    const std::string log = GetLogPath();
    // A folder or pipe in the log's place: opening a pipe for writing would
    // wait for a reader, so the streams stay where they are.
    if (!VEK_NonRegularFileKind(log.c_str()).empty())
        return;
    // Emptied once per start; after that every writer appends, so the lines
    // the log writer adds between are never overwritten by the streams.
    if (FILE* f = fopen(log.c_str(), "w"))
        fclose(f);
    fflush(stdout);
    fflush(stderr);
    if (freopen(log.c_str(), "a", stdout))
        setvbuf(stdout, nullptr, _IOLBF, 0);
    if (freopen(log.c_str(), "a", stderr))
        setvbuf(stderr, nullptr, _IONBF, 0);
}

void InitUserFolders()
{
    CreateUserFolders();
    RedirectStdStreamsToLog();
}
