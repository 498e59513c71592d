// Fuzz driver of one image reader, chosen at build time. Readers that take a
// path read the input through a memory-backed file; PNG and DDS also through
// their memory readers.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "vek_image.h"

namespace {

std::string InputPath(const uint8_t* data, size_t size)
{
    static int fd = -1;
    if (fd < 0) fd = memfd_create("vek_fuzz_image", 0);
    if (fd < 0) return std::string();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size) return std::string();
    return "/proc/self/fd/" + std::to_string(fd);
}

void Check(VEK_Image* img)
{
    if (!img) return;
    // Touch every byte the record claims, so a short buffer shows up.
    size_t bytes = img->dataSize > 0 ? (size_t)img->dataSize
                                     : (size_t)img->width * img->height * img->bytesPerPixel;
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum = sum + img->pixels[i];
    VEK_FreeImage(img);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = [] {
        VEK_SetImageInvertAlpha(true);
        VEK_SetImagePixelLimit(1 << 16);  // keep each input fast
        return true;
    }();
    (void)init;
#if defined(VEK_FUZZ_FORMAT_PNG)
    Check(VEK_LoadPngFromMemory(data, (int32_t)size));
#elif defined(VEK_FUZZ_FORMAT_DDS)
    VEK_MemStream m;
    m.data = data;
    m.size = (uint32_t)size;
    Check(VEK_LoadDdsFromMemory(m));
#endif
    std::string path = InputPath(data, size);
    if (path.empty()) return 0;
#if defined(VEK_FUZZ_FORMAT_PNG)
    Check(VEK_LoadPng(path.c_str()));
#elif defined(VEK_FUZZ_FORMAT_JPEG)
    Check(VEK_LoadJpeg(path.c_str()));
#elif defined(VEK_FUZZ_FORMAT_DDS)
    Check(VEK_LoadDds(path.c_str()));
#elif defined(VEK_FUZZ_FORMAT_TGA)
    Check(VEK_LoadTga(path.c_str()));
#elif defined(VEK_FUZZ_FORMAT_BMP)
    Check(VEK_LoadBmp(path.c_str()));
#elif defined(VEK_FUZZ_FORMAT_PCX)
    Check(VEK_LoadPcx(path.c_str()));
#elif defined(VEK_FUZZ_FORMAT_IGZ)
    Check(VEK_LoadIgz(path.c_str()));
#elif defined(VEK_FUZZ_FORMAT_IFF)
    Check(VEK_LoadIff(path.c_str()));
#elif defined(VEK_FUZZ_FORMAT_SGI)
    Check(VEK_LoadSgi(path.c_str()));
#endif
    VEK_DetectImageFileType(path.c_str());
    return 0;
}
