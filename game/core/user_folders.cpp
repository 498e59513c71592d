// Per-user folders: the application-data folder that every per-user path
// ("RFL", the profiles, the log) is built from, and the tree under it.
#include "log.h"
#include "profile.h"
#include "settings.h"
#include "vek_utils.h"

#include <cstdio>
#include <string>
#include <unistd.h>

std::string gUserFolder;

// Opens the file for appending and closes it: it exists afterwards, and what
// it held stays.
static void TouchFile(const std::string& path)
{
    if (FILE* f = fopen(path.c_str(), "ab"))
        fclose(f);
}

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
