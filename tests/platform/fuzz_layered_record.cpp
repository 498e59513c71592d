// All 14 record levels read in sequence from arbitrary (gzip or plain) bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "vek_layered_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input goes into an anonymous in-memory file. If memfd_create fails, a tmpfile's
    // descriptor is duplicated so it stays open after fclose.
    int fd = memfd_create("record", 0);
    if (fd < 0) {
        FILE* f = tmpfile();
        if (!f)
            return 0;
        fd = dup(fileno(f));
        fclose(f);
        if (fd < 0)
            return 0;
    }
    if (size && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    // Rewound because gzdopen reads from the descriptor's current offset; in "rb" mode data
    // without a gzip header is read as it is.
    lseek(fd, 0, SEEK_SET);
    gzFile in = gzdopen(fd, "rb");  // owns fd from here
    if (!in) {
        close(fd);
        return 0;
    }
    VEK_LayeredRecord r;
    // Zeroed so that levels finding no bytes leave defined fields.
    memset(&r, 0, sizeof r);
    VEK_ReadRecordLevel1(&r, in);
    VEK_ReadRecordLevel2(&r, in);
    VEK_ReadRecordLevel3(&r, in);
    VEK_ReadRecordLevel4(&r, in);
    VEK_ReadRecordLevel5(&r, in);
    VEK_ReadRecordLevel6(&r, in);
    VEK_ReadRecordLevel7(&r, in);
    VEK_ReadRecordLevel8(&r, in);
    VEK_ReadRecordLevel9(&r, in);
    VEK_ReadRecordLevel10(&r, in);
    VEK_ReadRecordLevel11(&r, in);
    VEK_ReadRecordLevel12(&r, in);
    VEK_ReadRecordLevel13(&r, in);
    VEK_ReadRecordLevel14(&r, in);
    // Also closes fd, which gzdopen took over.
    gzclose(in);
    return 0;
}
