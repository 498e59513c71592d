#pragma once
// Shared plumbing of the classic readers (TGA, BMP, PCX, IFF, SGI): the
// staging buffer, its conversion into a record, and file helpers.
#include <cstdint>
#include <cstdio>

#include "vek_image.h"

// Bytes of one staging pixel of a kind (1 for index and grey kinds).
int VEK_StagingBytes(int kind);

// True when width x height is a picture the readers accept (both above 0,
// within the pixel limit).
bool VEK_ImageSizeAllowed(int64_t width, int64_t height);

// Zero-filled staging buffer of width x height x bytesPerPixel, or null when the
// size is not accepted or memory runs out.
uint8_t* VEK_AllocStaging(int32_t width, int32_t height, int32_t bytesPerPixel);

// The arguments every row decoder into an allocated staging buffer needs.
inline bool VEK_StagingArgsValid(FILE* file, uint8_t** staging, int32_t width, int32_t height)
{
    return file && staging && *staging && width > 0 && height > 0;
}

// The same without clearing, for readers that write or clear every byte.
uint8_t* VEK_AllocStagingUninit(int32_t width, int32_t height, int32_t bytesPerPixel);

// Zero-filled palette of 256 RGB entries, so that any index byte stays inside it.
uint8_t* VEK_AllocPalette();

// The common finish: converts a complete staging buffer of a kind into a new
// record (indices through the palette, which holds paletteEntries entries;
// indices beyond it come out black) and applies the alpha switch. The staging
// buffer is taken over (freed or adopted as the record's pixels) and null is
// written back; the palette stays the caller's. A reader that already applied
// the alpha switch while decoding passes alphaApplied. Null when memory runs out.
VEK_Image* VEK_FinishStaging(uint8_t** staging, int kind, int32_t width, int32_t height, const uint8_t* palette,
                             int32_t paletteEntries, bool alphaApplied = false);

// Opens a file for binary reading with a stream buffer of its own (released
// by VEK_CloseImageFile).
FILE* VEK_OpenImageFile(const char* path);
void VEK_CloseImageFile(FILE* file);

// Bytes left from the current position to the end of the file (0 when unknown).
int64_t VEK_FileBytesLeft(FILE* file);

static inline uint16_t VEK_Le16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static inline uint32_t VEK_Le32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
static inline uint16_t VEK_Be16(const uint8_t* p) { return (uint16_t)((p[0] << 8) | p[1]); }
static inline uint32_t VEK_Be32(const uint8_t* p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

// Buffered byte reader over a FILE for the run-length decoders. It reads
// ahead; Sync puts the FILE back at the first byte not yet consumed.
class VEK_ByteSource {
public:
    explicit VEK_ByteSource(FILE* file) : file_(file) {}
    VEK_ByteSource(const VEK_ByteSource&) = delete;
    VEK_ByteSource& operator=(const VEK_ByteSource&) = delete;

    // False at the end of the file.
    bool Get(uint8_t* out)
    {
        if (pos_ == len_ && !Fill()) return false;
        *out = buf_[pos_++];
        return true;
    }
    // Bytes copied (fewer at the end of the file).
    size_t Read(uint8_t* out, size_t n)
    {
        size_t done = 0;
        while (done < n) {
            if (pos_ == len_ && !Fill()) break;
            size_t take = len_ - pos_;
            if (take > n - done) take = n - done;
            for (size_t i = 0; i < take; ++i) out[done + i] = buf_[pos_ + i];
            pos_ += take;
            done += take;
        }
        return done;
    }
    bool Skip(size_t n)
    {
        uint8_t b;
        for (size_t i = 0; i < n; ++i)
            if (!Get(&b)) return false;
        return true;
    }
    bool AtEnd() { return pos_ == len_ && !Fill(); }
    void Sync()
    {
        if (len_ > pos_) fseeko(file_, -(off_t)(len_ - pos_), SEEK_CUR);
        pos_ = len_ = 0;
    }

private:
    bool Fill()
    {
        if (eof_) return false;
        len_ = fread(buf_, 1, sizeof(buf_), file_);
        pos_ = 0;
        if (len_ == 0) eof_ = true;
        return len_ > 0;
    }
    FILE* file_;
    uint8_t buf_[16384];
    size_t pos_ = 0, len_ = 0;
    bool eof_ = false;
};
