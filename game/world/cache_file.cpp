#include "cache_file.h"

#include <cstring>

CacheFileReader::CacheFileReader(const char* path) : file_(path ? gzopen(path, "rb") : nullptr) {}

CacheFileReader::~CacheFileReader()
{
    if (file_)
        gzclose(file_);
}

bool CacheFileReader::Fill()
{
    if (failed_ || !file_)
        return false;
    const int n = gzread(file_, buffer_, sizeof buffer_);
    if (n <= 0)
        return false;
    at_ = 0;
    size_ = (size_t)n;
    return true;
}

bool CacheFileReader::Read(void* out, size_t n)
{
    unsigned char* to = static_cast<unsigned char*>(out);
    while (n > 0 && !failed_) {
        if (at_ == size_ && !Fill()) {
            failed_ = true;
            break;
        }
        const size_t take = n < size_ - at_ ? n : size_ - at_;
        memcpy(to, buffer_ + at_, take);
        at_ += take;
        to += take;
        n -= take;
    }
    return !failed_;
}

bool CacheFileReader::AtCleanEnd()
{
    if (failed_ || !file_ || at_ < size_ || Fill())
        return false;
    int error = Z_OK;
    gzerror(file_, &error);
    // zlib reads a file without the gzip header as plain bytes; the caches
    // are always written compressed.
    return error == Z_OK && !gzdirect(file_);
}
