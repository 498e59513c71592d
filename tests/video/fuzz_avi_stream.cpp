// The film reader on arbitrary bytes: open, then decode every frame (a
// bounded number) into a small bitmap.
#include "vek_avi_stream.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static std::string sPath;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char name[] = "/tmp/fuzz_avi_XXXXXX";
    // mkstemp creates a file with a unique name; only the name is kept, the descriptor is closed
    // at once, and the file is removed at exit.
    const int fd = mkstemp(name);
    if (fd >= 0)
        close(fd);
    sPath = name;
    atexit([] { unlink(sPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader opens films by path, so each input overwrites this one file first.
    FILE* f = fopen(sPath.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    VEK_AviStream* stream = VEK_OpenAviStream(sPath);
    if (!stream)
        return 0;
    int w = 0, h = 0;
    VEK_GetAviFrameSize(stream, &w, &h);
    const int frames = VEK_GetAviFrameCount(stream);
    // Index frames is one past the last frame, the film's end; the result is unused, so the call
    // only exercises the timing path.
    VEK_GetAviFrameTimeMs(stream, frames);
    const int bw = 24, bh = 12;
    std::vector<uint8_t> bits((size_t)VEK_GetDibRowBytes(bw) * bh);
    // The cap of 64 keeps each input's run bounded, however large a frame count the header claims.
    for (int i = 0; i < frames && i < 64; ++i)
        VEK_DecodeAviFrame(stream, i, bw, bh, bits.data());
    VEK_CloseAviStream(stream);
    return 0;
}
