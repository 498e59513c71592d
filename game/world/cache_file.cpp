/*
 * Reads and writes gzip-compressed cache files through zlib. The reader decompresses into a 64 KiB
 * buffer and hands out exact-size pieces. Any short read latches failed_, and AtCleanEnd then
 * confirms the stream is spent and error-free. The writer compresses into a temporary file beside
 * the target and renames it over the target only in Commit; destroying an uncommitted writer
 * deletes that file.
 */
#include "cache_file.h"

#include <cstring>
#include <unistd.h>

#include "vek_utils.h"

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
    // gzread returns 0 at end of stream and -1 on error; Fill reports both as false and Read
    // latches failed_.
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
    // A byte left in the buffer, or a further Fill that yields data, means the file holds more
    // than the reader consumed.
    if (failed_ || !file_ || at_ < size_ || Fill())
        return false;
    int error = Z_OK;
    gzerror(file_, &error);
    // zlib reads a file without the gzip header as plain bytes; the caches
    // are always written compressed.
    return error == Z_OK && !gzdirect(file_);
}

CacheFileWriter::CacheFileWriter(const char* path) : path_(path ? path : "")
{
    if (!path)
        return;
    const int fd = VEK_CreateTempFileBeside(path_, temp_);
    if (fd < 0)
        return;
    file_ = gzdopen(fd, "wb");
    if (!file_) {
        close(fd);
        unlink(temp_.c_str());
    }
}

CacheFileWriter::~CacheFileWriter()
{
    if (file_) {
        gzclose(file_);
        unlink(temp_.c_str());
    }
}

void CacheFileWriter::Write(const void* data, unsigned n)
{
    if (file_ && !failed_ && n > 0 && gzwrite(file_, data, n) != (int)n)
        failed_ = true;
}

bool CacheFileWriter::Commit()
{
    if (!file_)
        return false;
    // gzclose flushes what is still buffered, so a write error can first appear here; failed_
    // covers an earlier short gzwrite.
    bool ok = gzclose(file_) == Z_OK && !failed_;
    file_ = nullptr;
    if (ok && VEK_RenameFile(temp_.c_str(), path_.c_str()))
        return true;
    unlink(temp_.c_str());
    return false;
}
