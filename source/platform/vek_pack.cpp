/*
 * Opens one zip archive through minizip, using POSIX file callbacks backed by a 64 KiB pread
 * cache. It indexes the archive's central directory into VEK_PACK_ARCHIVE and serves name lookups,
 * whole-member reads checked by CRC, and extraction to disk. Each public call that touches the
 * archive takes gPackMutex, and the *Locked helpers assume the caller already holds it. A lookup
 * or read finds nothing until VEK_OpenPack succeeds. CloseLocked resets the open flag, the handle
 * and the entry list together.
 */
#include "vek_pack.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// This is set only after the whole directory has been indexed, and cleared first in CloseLocked,
// so FindLocked can test it alone.
uint8_t VEK_PACK_OPEN = 0;
VEK_PackArchive VEK_PACK_ARCHIVE;

namespace {

// The archive's current-member state is shared, so every use of the handle
// is serialised (a loader may run on the worker thread).
std::mutex gPackMutex;
// The limit is atomic so it can be changed without taking the pack mutex. Each ReadLocked loads it
// once.
std::atomic<size_t> gReadLimit{VEK_PACK_DEFAULT_READ_LIMIT};

// File access for minizip: pread through one block cache. minizip reads its
// headers a few bytes at a time with a seek before each read, which through
// stdio costs a system call or two per field.
struct PackFile {
    int fd = -1;
    uint64_t size = 0;
    uint64_t pos = 0;
    // cacheStart and cacheLength give the window of file bytes held in cache. A length of 0 means
    // empty, so the first read always fills the cache.
    uint64_t cacheStart = 0;
    size_t cacheLength = 0;
    uint8_t cache[64 * 1024];
    // This is set only when pread fails, not when the end of the file is reached. PackError
    // reports it.
    bool failed = false;
};

voidpf ZCALLBACK PackOpen(voidpf, const void* filename, int mode) {
    // Only read-only opens of regular files are accepted, so the size taken from fstat is the real
    // length of the file.
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_WRITE))
        return nullptr;
    const int fd = open(static_cast<const char*>(filename), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    PackFile* f = new PackFile;
    f->fd = fd;
    f->size = static_cast<uint64_t>(st.st_size);
    return f;
}

uLong ZCALLBACK PackRead(voidpf, voidpf stream, void* buf, uLong size) {
    PackFile* f = static_cast<PackFile*>(stream);
    uint8_t* out = static_cast<uint8_t*>(buf);
    uLong done = 0;
    // For example, with bytes 0 to 65535 cached, a 30-byte read at 65530 copies 6 bytes, then
    // refills the cache from 65536 and copies the other 24.
    while (done < size && f->pos < f->size) {
        if (f->pos < f->cacheStart || f->pos >= f->cacheStart + f->cacheLength) {
            ssize_t n;
            do {
                n = pread(f->fd, f->cache, sizeof f->cache, static_cast<off_t>(f->pos));
            } while (n < 0 && errno == EINTR);
            // A zero-byte pread before the size from fstat is reached ends the loop with a short
            // count, which minizip sees as a short read.
            if (n <= 0) {
                f->failed = n < 0;
                break;
            }
            f->cacheStart = f->pos;
            f->cacheLength = static_cast<size_t>(n);
        }
        const uint64_t at = f->pos - f->cacheStart;
        uint64_t n = f->cacheLength - at;
        if (n > size - done)
            n = size - done;
        memcpy(out + done, f->cache + at, static_cast<size_t>(n));
        done += static_cast<uLong>(n);
        f->pos += n;
    }
    return done;
}

// Writes always report 0 bytes, because files are only opened for reading.
uLong ZCALLBACK PackWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK PackTell(voidpf, voidpf stream) { return static_cast<PackFile*>(stream)->pos; }

long ZCALLBACK PackSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    PackFile* f = static_cast<PackFile*>(stream);
    uint64_t base;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = f->pos; break;
        case ZLIB_FILEFUNC_SEEK_END: base = f->size; break;
        default: return -1;
    }
    // This refuses a seek whose target would wrap past UINT64_MAX.
    if (offset > UINT64_MAX - base)
        return -1;
    f->pos = base + offset;  // past the end is allowed; reads there give 0 bytes
    return 0;
}

int ZCALLBACK PackClose(voidpf, voidpf stream) {
    PackFile* f = static_cast<PackFile*>(stream);
    const int rc = close(f->fd);
    // The PackFile is deleted even when close fails, and the close result is passed back to
    // minizip.
    delete f;
    return rc;
}

int ZCALLBACK PackError(voidpf, voidpf stream) { return static_cast<PackFile*>(stream)->failed ? 1 : 0; }

zlib_filefunc64_def PackFileFunctions() {
    zlib_filefunc64_def d;
    d.zopen64_file = PackOpen;
    d.zread_file = PackRead;
    d.zwrite_file = PackWrite;
    d.ztell64_file = PackTell;
    d.zseek64_file = PackSeek;
    d.zclose_file = PackClose;
    d.zerror_file = PackError;
    d.opaque = nullptr;
    return d;
}

// The handle is valid only while gPackMutex is held and a pack is open.
unzFile Handle() { return static_cast<unzFile>(VEK_PACK_ARCHIVE.handle); }

void CloseLocked() {
    VEK_PACK_OPEN = 0;
    if (VEK_PACK_ARCHIVE.handle)
        unzClose(Handle());
    VEK_PACK_ARCHIVE.handle = nullptr;
    VEK_PACK_ARCHIVE.entries.clear();
    // shrink_to_fit gives the list's memory back, not just its elements.
    VEK_PACK_ARCHIVE.entries.shrink_to_fit();
}

// Only ASCII A to Z are folded, so other bytes must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& entry, const char* name) {
    const size_t n = strlen(name);
    if (entry.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (Lower(entry[i]) != Lower(name[i]))
            return false;
    }
    return true;
}

// This is a linear scan. When two entries differ only in case, the first one in directory order
// wins. The pointer stays valid until the next CloseLocked.
const VEK_PackEntry* FindLocked(const char* name) {
    if (!VEK_PACK_OPEN || !name)
        return nullptr;
    for (const VEK_PackEntry& e : VEK_PACK_ARCHIVE.entries) {
        if (SameName(e.name, name))
            return &e;
    }
    return nullptr;
}

// Walks the whole central directory once; any entry that cannot be read
// makes the archive count as damaged.
bool IndexLocked(unzFile zf, std::vector<VEK_PackEntry>& out) {
    int err = unzGoToFirstFile(zf);
    if (err == UNZ_END_OF_LIST_OF_FILE)
        return true;  // an empty archive
    while (err == UNZ_OK) {
        unz_file_info64 info;
        // The first call only learns the length of the name. The second call fills a buffer of
        // exactly that size, which needs no terminator because std::string holds the length.
        if (unzGetCurrentFileInfo64(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        std::string name(info.size_filename, '\0');
        if (info.size_filename > 0 &&
            unzGetCurrentFileInfo64(zf, &info, &name[0], static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            return false;
        unz64_file_pos pos;
        // Keeping the directory position lets ReadLocked jump straight back to the member without
        // walking the directory again.
        if (unzGetFilePos64(zf, &pos) != UNZ_OK)
            return false;
        VEK_PackEntry e;
        e.name = name;
        e.directoryPos = pos.pos_in_zip_directory;
        e.fileIndex = pos.num_of_file;
        e.compressedSize = info.compressed_size;
        e.uncompressedSize = info.uncompressed_size;
        e.crc = static_cast<uint32_t>(info.crc);
        // Bit 0 of the zip general-purpose flag marks an encrypted member.
        e.encrypted = (info.flag & 1) != 0;
        out.push_back(std::move(e));
        err = unzGoToNextFile(zf);
    }
    // Any error other than the end of the list means the directory walk failed.
    return err == UNZ_END_OF_LIST_OF_FILE;
}

// Reads a whole member, checking its size and CRC against the directory.
void* ReadLocked(const char* name, size_t* outSize) {
    const VEK_PackEntry* e = FindLocked(name);
    if (!e)
        return nullptr;
    const size_t limit = gReadLimit.load();
    // The SIZE_MAX test keeps size + 1 from overflowing in the malloc below.
    if (e->encrypted || e->uncompressedSize > limit || e->uncompressedSize >= SIZE_MAX)
        return nullptr;
    unzFile zf = Handle();
    unz64_file_pos pos;
    pos.pos_in_zip_directory = e->directoryPos;
    pos.num_of_file = e->fileIndex;
    if (unzGoToFilePos64(zf, &pos) != UNZ_OK || unzOpenCurrentFile(zf) != UNZ_OK)
        return nullptr;
    const size_t size = static_cast<size_t>(e->uncompressedSize);
    uint8_t* buf = static_cast<uint8_t*>(malloc(size + 1));
    if (!buf) {
        unzCloseCurrentFile(zf);
        return nullptr;
    }
    size_t total = 0;
    bool ok = true;
    while (total < size) {
        // Each chunk is capped at 1 GiB because unzReadCurrentFile takes an unsigned count and
        // returns an int.
        const size_t want = size - total < (size_t(1) << 30) ? size - total : (size_t(1) << 30);
        const int n = unzReadCurrentFile(zf, buf + total, static_cast<unsigned>(want));
        if (n < 0) {
            ok = false;
            break;
        }
        // If the member ends early, total stays below size and the check below rejects the read.
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
    }
    // Closing reports a CRC mismatch once the whole member was read.
    if (unzCloseCurrentFile(zf) != UNZ_OK)
        ok = false;
    if (ok && total != size)
        ok = false;
    if (ok) {
        // The CRC is computed again over the buffer, in chunks because crc32 takes a uInt length.
        uLong crc = crc32(0L, Z_NULL, 0);
        size_t at = 0;
        while (at < size) {
            const size_t n = size - at < (size_t(1) << 30) ? size - at : (size_t(1) << 30);
            crc = crc32(crc, buf + at, static_cast<uInt>(n));
            at += n;
        }
        ok = static_cast<uint32_t>(crc) == e->crc;
    }
    if (!ok) {
        free(buf);
        return nullptr;
    }
    // The spare byte lets callers treat the text as a C string. It is not counted in outSize.
    buf[size] = 0;
    *outSize = size;
    return buf;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        // A partial write continues from where it stopped, and an interrupted call is retried.
        const ssize_t n = write(fd, data + at, size - at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool VEK_OpenPack(const char* path) {
    std::lock_guard<std::mutex> lock(gPackMutex);
    // Any previous pack is closed even when opening the new one then fails.
    CloseLocked();
    if (!path)
        return false;
    zlib_filefunc64_def io = PackFileFunctions();
    // minizip hands path to PackOpen, so all access to the archive goes through the cache above.
    unzFile zf = unzOpen2_64(path, &io);
    if (!zf)
        return false;
    std::vector<VEK_PackEntry> entries;
    // A partly built entry list is dropped together with the handle.
    if (!IndexLocked(zf, entries)) {
        unzClose(zf);
        return false;
    }
    VEK_PACK_ARCHIVE.handle = zf;
    VEK_PACK_ARCHIVE.entries = std::move(entries);
    VEK_PACK_OPEN = 1;
    return true;
}

void VEK_ClosePack() {
    std::lock_guard<std::mutex> lock(gPackMutex);
    CloseLocked();
}

bool VEK_FileExistsInPack(const char* name) {
    std::lock_guard<std::mutex> lock(gPackMutex);
    return FindLocked(name) != nullptr;
}

void* VEK_ReadFileFromPack(const char* name, size_t* outSize) {
    std::lock_guard<std::mutex> lock(gPackMutex);
    size_t size = 0;
    void* data = ReadLocked(name, &size);
    // outSize may be null. When a read fails, it gets 0 rather than a stale size.
    if (outSize)
        *outSize = data ? size : 0;
    return data;
}

void VEK_FreePackBuffer(void* buffer) { free(buffer); }

bool VEK_ExtractPackFile(const char* name, const char* destination) {
    if (!destination || !destination[0])
        return false;
    size_t size = 0;
    // The member is read fully before the file is created, so the read limit applies and the pack
    // lock is not held while writing.
    void* data = VEK_ReadFileFromPack(name, &size);
    if (!data)
        return false;
    // A fresh temporary name beside the destination; O_EXCL never reuses or
    // follows an existing file.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The pid and a process-wide counter keep temporary names from colliding between processes
        // and threads.
        temp = std::string(destination) + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name collision is retried, up to 100 times. Any other open error gives up at
        // once.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        free(data);
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size);
    free(data);
    // fsync runs before the rename, so the destination name is only ever moved onto content that
    // has been flushed.
    if (ok && fsync(fd) != 0)
        ok = false;
    if (close(fd) != 0)
        ok = false;
    if (ok && rename(temp.c_str(), destination) != 0)
        ok = false;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

void VEK_SetPackReadLimit(size_t bytes) { gReadLimit.store(bytes); }

size_t VEK_GetPackReadLimit() { return gReadLimit.load(); }

int32_t VEK_GetPackEntryCount() {
    std::lock_guard<std::mutex> lock(gPackMutex);
    if (!VEK_PACK_OPEN)
        return 0;
    // The count is clamped to INT32_MAX to fit the return type.
    return static_cast<int32_t>(VEK_PACK_ARCHIVE.entries.size() > INT32_MAX ? INT32_MAX
                                                                              : VEK_PACK_ARCHIVE.entries.size());
}

const char* VEK_GetPackEntryName(int32_t index) {
    std::lock_guard<std::mutex> lock(gPackMutex);
    if (!VEK_PACK_OPEN || index < 0 || static_cast<size_t>(index) >= VEK_PACK_ARCHIVE.entries.size())
        return nullptr;
    // The pointer refers to the entry's own string, which lives until the pack is closed or
    // reopened.
    return VEK_PACK_ARCHIVE.entries[static_cast<size_t>(index)].name.c_str();
}
