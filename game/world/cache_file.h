#pragma once
// Reading the level's gzip caches ("data/trees.data", "data/grass.data",
// "data/veg.data"). They carry no header, so a file is taken only when its
// reader consumes the whole stream exactly and the stream checks out: one
// written for another grid, cut short or damaged is told apart from a good one.
#include <zlib.h>

#include <cstddef>
#include <string>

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

// Writing one: the stream goes to a new file beside the cache and is renamed
// into place only when it is whole, so a reader (another copy of the game, a
// crash half-way) never meets a cache cut short.
class CacheFileWriter {
public:
    explicit CacheFileWriter(const char* path);
    ~CacheFileWriter();  // an uncommitted file is removed
    CacheFileWriter(const CacheFileWriter&) = delete;
    CacheFileWriter& operator=(const CacheFileWriter&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Write(const void* data, unsigned n);
    // Closes the stream and puts it in place; false (and no file) on any failure.
    bool Commit();

private:
    gzFile file_ = nullptr;
    std::string path_, temp_;
    bool failed_ = false;
};
