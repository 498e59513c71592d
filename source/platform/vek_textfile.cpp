/*
 * Converts line endings between CR LF on disk and LF in memory, and wraps both directions as stdio
 * FILE streams through fopencookie. Reading loads the whole regular file with ReadRaw, converts
 * it, and serves it from a ReadCookie. Writing sends each chunk that stdio flushes through
 * VEK_LfToCrLf to a WriteCookie's descriptor. That descriptor is either a temporary file committed
 * at close, or the target opened for appending. Each close hook deletes its own cookie.
 */
#include "vek_textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vek_file_faults.h"
#include "vek_utils.h"

std::string VEK_CrLfToLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped, so "a\r\r\nb" becomes "a\r\nb" and a
        // trailing lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

std::string VEK_LfToCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Every LF gains a CR, even one that already follows a CR, so "\r\n" becomes "\r\r\n".
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

static bool ReadRaw(const char* path, std::string& out)
{
    // Only a regular file: a folder, a pipe or a device (which would wait or
    // never end) is refused with errno saying so.
    FILE* f = VEK_OpenRegularFile(path);
    if (!f)
        return false;
    const int fd = fileno(f);
    std::string data;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fclose(f);
            return false;
        }
        if (n == 0)
            break;
        data.append(chunk, (size_t)n);
    }
    fclose(f);
    // out is changed only on success, and a failed read leaves it as it was.
    out.swap(data);
    return true;
}

// ---- Reading: the converted text served from memory -------------------------

namespace {

struct ReadCookie {
    std::string path;  // the reading ends at the close: its fault lines are all in
    std::string text;
    size_t position = 0;
};

ssize_t ReadHook(void* cookie, char* buf, size_t size)
{
    ReadCookie* c = static_cast<ReadCookie*>(cookie);
    // Returning 0 tells stdio the stream has reached its end.
    if (c->position >= c->text.size())
        return 0;
    size_t n = c->text.size() - c->position;
    if (n > size)
        n = size;
    memcpy(buf, c->text.data() + c->position, n);
    c->position += n;
    return (ssize_t)n;
}

int ReadSeekHook(void* cookie, off64_t* offset, int whence)
{
    ReadCookie* c = static_cast<ReadCookie*>(cookie);
    int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = (int64_t)c->position; break;
    case SEEK_END: base = (int64_t)c->text.size(); break;
    default: errno = EINVAL; return -1;
    }
    const int64_t target = base + (int64_t)*offset;
    // A negative target is refused, while one past the end is allowed.
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    c->position = (size_t)target;  // past the end reads simply give end of file
    *offset = target;
    return 0;
}

int ReadCloseHook(void* cookie)
{
    ReadCookie* c = static_cast<ReadCookie*>(cookie);
    // The path is passed on before the cookie that owns it is freed.
    VEK_FileReadClosed(c->path.c_str());
    delete c;
    return 0;
}

// ---- Writing: LF becomes CR LF on the way to the file -----------------------

struct WriteCookie {
    int fd = -1;
    bool replace = false;  // "w": a temporary file that replaces the target at close
    bool failed = false;
    std::string target;
    std::string tempPath;
    int64_t written = 0;  // bytes on disk, as a text-mode ftell reports them
};

ssize_t WriteHook(void* cookie, const char* buf, size_t size)
{
    WriteCookie* c = static_cast<WriteCookie*>(cookie);
    // After one failed write, every later one returns 0, which stdio treats as an error.
    if (c->failed)
        return 0;
    const std::string out = VEK_LfToCrLf(std::string(buf, size));
    if (!VEK_WriteAllFd(c->fd, out.data(), out.size())) {
        c->failed = true;
        return 0;
    }
    c->written += (int64_t)out.size();
    // The return value is the caller's byte count, because stdio tracks its own bytes. The added
    // CRs are counted only in written, so "a\nb" adds 4 to it.
    return (ssize_t)size;
}

// Only the position query (ftell) is served: text written cannot be revisited.
int WriteSeekHook(void* cookie, off64_t* offset, int whence)
{
    WriteCookie* c = static_cast<WriteCookie*>(cookie);
    // ftell asks with SEEK_CUR and offset 0, and is told the number of bytes on disk.
    if (whence == SEEK_CUR && *offset == 0) {
        *offset = c->written;
        return 0;
    }
    errno = ESPIPE;
    return -1;
}

int WriteCloseHook(void* cookie)
{
    WriteCookie* c = static_cast<WriteCookie*>(cookie);
    int result = 0;
    if (c->replace) {
        // After a failed write, the temporary file is dropped and the target is never touched.
        if (c->failed) {
            VEK_DiscardTempFile(c->fd, c->tempPath);
            result = EOF;
        } else if (!VEK_CommitTempFile(c->fd, c->tempPath, c->target)) {
            result = EOF;
        }
    } else {
        // In append mode, an earlier write failure still makes fclose return EOF, though the bytes
        // already written stay in the file.
        if (close(c->fd) != 0 || c->failed)
            result = EOF;
    }
    delete c;
    return result;
}

}  // namespace

static FILE* OpenForReading(const char* path)
{
    std::string raw;
    if (!ReadRaw(path, raw))
        return nullptr;
    ReadCookie* c = new ReadCookie;
    c->path = path;
    c->text = VEK_CrLfToLf(raw);
    cookie_io_functions_t io = {ReadHook, nullptr, ReadSeekHook, ReadCloseHook};
    FILE* f = fopencookie(c, "r", io);
    // If fopencookie fails, the cookie is deleted here. Otherwise ReadCloseHook owns it.
    if (!f)
        delete c;
    return f;
}

static FILE* OpenForWriting(const char* path, bool append)
{
    WriteCookie* c = new WriteCookie;
    c->target = path;
    if (append) {
        // Append mode writes to the target itself, so a failure partway through leaves the text
        // written so far.
        c->fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    } else {
        c->replace = true;
        c->fd = VEK_CreateTempFileBeside(path, c->tempPath);
    }
    if (c->fd < 0) {
        delete c;
        return nullptr;
    }
    cookie_io_functions_t io = {nullptr, WriteHook, WriteSeekHook, WriteCloseHook};
    FILE* f = fopencookie(c, append ? "a" : "w", io);
    if (!f) {
        // If fopencookie fails, the descriptor is released the same way the close hook would
        // release it.
        if (c->replace)
            VEK_DiscardTempFile(c->fd, c->tempPath);
        else
            close(c->fd);
        delete c;
    }
    return f;
}

FILE* VEK_OpenTextFile(const char* path, const char* mode)
{
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    // Any mode containing 'b' goes straight to fopen, including "r+b" and "wb+".
    if (strchr(mode, 'b'))
        return fopen(path, mode);
    const std::string m = mode;
    // Only these exact modes are served, so "r+" or "w+" end in EINVAL.
    if (m == "r" || m == "rt")
        return OpenForReading(path);
    if (m == "w" || m == "wt")
        return OpenForWriting(path, false);
    if (m == "a" || m == "at")
        return OpenForWriting(path, true);
    errno = EINVAL;
    return nullptr;
}

bool VEK_ReadTextFile(const std::string& path, std::string& out)
{
    std::string raw;
    if (!ReadRaw(path.c_str(), raw))
        return false;
    out = VEK_CrLfToLf(raw);
    return true;
}

bool VEK_WriteTextFile(const std::string& path, const std::string& text)
{
    const std::string bytes = VEK_LfToCrLf(text);
    return VEK_WriteFile(path.c_str(), bytes.data(), bytes.size());
}

char* VEK_ReadFileAlloc(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    FILE* f = VEK_OpenTextFile(path, mode);  // 'b' modes open the file unchanged
    if (!f)
        return nullptr;
    char* buffer = nullptr;
    // The size comes from the stream itself. In text mode that is the converted length, which can
    // be shorter than the file on disk.
    if (fseek(f, 0, SEEK_END) == 0) {
        const long size = ftell(f);
        rewind(f);
        // An empty file, or one whose size cannot be told, gives null.
        if (size >= 1) {
            buffer = (char*)malloc((size_t)size + 1);
            if (buffer) {
                // A short read still ends at the bytes that arrived.
                const size_t n = fread(buffer, 1, (size_t)size, f);
                // The terminator goes after the bytes actually read, which can be fewer than size.
                buffer[n] = '\0';
            }
        }
    }
    fclose(f);
    return buffer;
}
