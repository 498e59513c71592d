// A fuzz-made archive: open it, list, locate and read every member under a
// small read limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "vek_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VEK_SetPackReadLimit(size_t(1) << 20);
    int fd = memfd_create("pack", 0);
    std::string path;
    if (fd >= 0) {
        path = "/proc/self/fd/" + std::to_string(fd);
    } else {
        char name[] = "/tmp/fuzz_packXXXXXX";
        fd = mkstemp(name);
        if (fd < 0)
            return 0;
        unlink(name);  // stays readable through /proc while fd is open
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    if (size && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    if (VEK_OpenPack(path.c_str())) {
        const int32_t count = VEK_GetPackEntryCount();
        for (int32_t i = 0; i < count && i < 256; ++i) {
            const std::string name = VEK_PACK_ARCHIVE.entries[static_cast<size_t>(i)].name;
            const bool plain = name.find('\0') == std::string::npos;
            if (plain && !VEK_FileExistsInPack(name.c_str()))
                abort();  // every listed member is found by its own name
            size_t got = 0;
            void* p = VEK_ReadFileFromPack(name.c_str(), &got);
            if (p && got > VEK_GetPackReadLimit())
                abort();
            VEK_FreePackBuffer(p);
        }
        VEK_ClosePack();
    }
    close(fd);
    return 0;
}
