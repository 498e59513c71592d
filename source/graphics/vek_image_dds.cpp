// DDS reader: checks the header and keeps the DXT1/3/5 blocks as stored; the
// texture layer uploads them level by level.
//
// The texture layer walks the levels by width, height and mipmap count, so a
// header whose levels need more data than the file holds is refused: a
// buffer shorter than its levels would be read past its end at upload.
#include <cstdlib>
#include <cstring>

#include "vek_image.h"
#include "vek_image_staging.h"

namespace {

struct DdsHeader {
    uint32_t height, width, linearSize, mipmapCount;
    char fourCC[4];
};

void ParseHeader(const uint8_t* h, DdsHeader* out)  // h: the 124 bytes after the magic
{
    out->height = VEK_Le32(h + 8);
    out->width = VEK_Le32(h + 12);
    out->linearSize = VEK_Le32(h + 16);
    out->mipmapCount = VEK_Le32(h + 24);
    memcpy(out->fourCC, h + 80, 4);
}

// Bytes of the first `levels` levels, stopping early once above `cap`.
uint64_t ChainBytes(uint32_t width, uint32_t height, uint32_t levels, uint32_t blockSize, uint64_t cap)
{
    uint64_t total = 0;
    uint64_t w = width, h = height;
    for (uint32_t i = 0; i < levels && total <= cap; ++i) {
        uint64_t bw = (w + 3) / 4, bh = (h + 3) / 4;
        total += (bw ? bw : 1) * (bh ? bh : 1) * blockSize;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return total;
}

// Validates the header against the bytes that follow it and sets up the
// record; the caller fills image->pixels with `toRead` bytes.
VEK_Image* PrepareRecord(const DdsHeader& hd, uint64_t available, size_t* toRead)
{
    int32_t blockSize, bpp;
    uint32_t format;
    if (memcmp(hd.fourCC, "DXT1", 4) == 0) {
        blockSize = 8; bpp = 3; format = VEK_GL_DXT1;
    } else if (memcmp(hd.fourCC, "DXT3", 4) == 0) {
        blockSize = 16; bpp = 4; format = VEK_GL_DXT3;
    } else if (memcmp(hd.fourCC, "DXT5", 4) == 0) {
        blockSize = 16; bpp = 4; format = VEK_GL_DXT5;
    } else {
        return nullptr;
    }
    if (hd.width == 0 || hd.height == 0 || hd.width > 0x7FFFFFFF / 4 || hd.height > 0x7FFFFFFF / 4) return nullptr;

    int64_t linear = hd.linearSize != 0 ? (int64_t)(int32_t)hd.linearSize : (int64_t)hd.width * hd.height;
    if (linear <= 0 || linear > INT32_MAX) return nullptr;

    // Levels past 1 x 1 do not exist; a larger count is cut to the full chain.
    uint32_t fullChain = 1;
    for (uint32_t s = hd.width > hd.height ? hd.width : hd.height; s > 1; s /= 2) ++fullChain;
    uint32_t levels = hd.mipmapCount < 1 ? 1 : hd.mipmapCount;
    if (levels > fullChain) levels = fullChain;

    // The record holds exactly the levels' blocks. (Scaling the linear size,
    // already in bytes, by the block size once more would only allocate up to
    // sixteen times the data, never read.)
    uint64_t dataSize = ChainBytes(hd.width, hd.height, levels, (uint32_t)blockSize, available);
    if (dataSize > available || dataSize > INT32_MAX) return nullptr;

    VEK_Image* image = (VEK_Image*)calloc(1, sizeof(VEK_Image));
    if (!image) return nullptr;
    image->pixels = (uint8_t*)malloc((size_t)dataSize);  // filled whole from the file
    if (!image->pixels) {
        free(image);
        return nullptr;
    }
    image->bytesPerPixel = bpp;
    image->width = (int32_t)hd.width;
    image->height = (int32_t)hd.height;
    image->stride = (int32_t)((int64_t)hd.width * bpp > INT32_MAX ? INT32_MAX : (int64_t)hd.width * bpp);
    image->format = format;
    image->mipmapCount = (int32_t)levels;
    image->blockSize = blockSize;
    image->dataSize = (int32_t)dataSize;
    *toRead = (size_t)dataSize;
    return image;
}

}  // namespace

VEK_Image* VEK_LoadDds(const char* path)
{
    FILE* file = VEK_OpenImageFile(path);
    if (!file) return nullptr;
    uint8_t magic[4], header[124];
    VEK_Image* image = nullptr;
    if (fread(magic, 1, 4, file) == 4 && memcmp(magic, "DDS ", 4) == 0 && fread(header, 1, 124, file) == 124) {
        DdsHeader hd;
        ParseHeader(header, &hd);
        size_t toRead = 0;
        image = PrepareRecord(hd, (uint64_t)VEK_FileBytesLeft(file), &toRead);
        if (image && fread(image->pixels, 1, toRead, file) != toRead) {
            VEK_FreeImage(image);  // the file shrank under us
            image = nullptr;
        }
    }
    VEK_CloseImageFile(file);
    return image;
}

VEK_Image* VEK_LoadDdsFromMemory(VEK_MemStream stream)
{
    if (!stream.data || stream.size == 0 || stream.position > stream.size) return nullptr;
    uint8_t magic[4], header[124];
    if (VEK_MemStreamRead(magic, 4, 1, &stream) != 1 || memcmp(magic, "DDS ", 4) != 0) return nullptr;
    if (VEK_MemStreamRead(header, 124, 1, &stream) != 1) return nullptr;
    DdsHeader hd;
    ParseHeader(header, &hd);
    size_t toRead = 0;
    VEK_Image* image = PrepareRecord(hd, stream.size - stream.position, &toRead);
    if (image && toRead > 0) VEK_MemStreamRead(image->pixels, 1, (uint32_t)toRead, &stream);
    return image;
}
