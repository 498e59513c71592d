#pragma once
// Reading the level's gzip caches ("data/trees.data", "data/grass.data",
// "data/veg.data"). They carry no header, so a file is taken only when its
// reader consumes the whole stream exactly and the stream checks out: one
// written for another grid, cut short or damaged is told apart from a good one.
#include <zlib.h>

#include <cstddef>

class CacheFileReader {
public:
    explicit CacheFileReader(const char* path);
    ~CacheFileReader();
    CacheFileReader(const CacheFileReader&) = delete;
    CacheFileReader& operator=(const CacheFileReader&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // The next n bytes; false, now and for every later call, when the stream
    // ends or fails before them.
    bool Read(void* out, size_t n);
    // True when every read so far succeeded, nothing follows, and the file
    // was a whole gzip stream (not cut, no bad check value, not plain bytes).
    bool AtCleanEnd();

private:
    bool Fill();

    gzFile file_;
    unsigned char buffer_[1 << 16];
    size_t at_ = 0, size_ = 0;
    bool failed_ = false;
};
