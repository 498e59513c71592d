/*
 * Implements the shared test helpers. TempDir makes a unique scratch folder with mkdtemp and
 * removes it recursively when destroyed. ScopedEnv sets an environment variable and restores or
 * unsets it when destroyed. The file helpers read and write whole files in binary, and ReadText
 * and the string form of WriteBytes route through the byte versions. The Put functions append
 * little-endian bytes to the end of the caller's vector, so fixture bytes come out in call order.
 */
#include "test_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace vektest {

TempDir::TempDir()
{
    std::string base = fs::temp_directory_path().string() + "/vektest-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable NUL-terminated buffer
    // rather than the string's own storage.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    // When mkdtemp fails, path_ stays empty, which the destructor checks before removing anything.
    if (mkdtemp(buf.data()))
        path_ = buf.data();
}

TempDir::~TempDir()
{
    if (!path_.empty()) {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        fs::remove_all(path_, ec);
    }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name)
{
    const char* old = getenv(name);
    // had_ separates "set, possibly to empty" from "unset", so the destructor restores the old
    // value or removes the variable.
    if (old) {
        had_ = true;
        old_ = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    // The stream state after the write tells whether every byte went out. An empty vector writes
    // nothing, leaves an empty file and returns true.
    f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return (bool)f;
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    return WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // An unopenable file gives the same empty result as an empty file.
    if (!f) return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int CountLines(const std::string& log, const std::string& line)
{
    int n = 0;
    // The leading newline lets the first line match like any other, and the needle's trailing
    // newline counts only whole lines. For log "a\nab\na\n" and line "a", the needle "\na\n" is
    // found at 0 and 5, giving 2. Resuming at at + 1 lets adjacent equal lines share their
    // newline. A last line without a newline is never counted.
    const std::string text = "\n" + log, needle = "\n" + line + "\n";
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

float HeadingChange(float from, float to)
{
    // For from 350 and to 10, d is -340, and adding 360 gives 20. Exactly 180 or -180 is kept as
    // is.
    float d = to - from;
    while (d > 180.0f)
        d -= 360.0f;
    while (d < -180.0f)
        d += 360.0f;
    return d;
}

std::string FirstUnprintableLine(const std::string& log, size_t maxLine)
{
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        // The last line may lack a newline, so it runs to the end of the log.
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        // Control bytes below 0x20 (tab and carriage return among them) and every byte from 0x7f
        // up make a line bad.
        bool bad = line.size() > maxLine;
        for (unsigned char c : line)
            bad = bad || c < 0x20 || c >= 0x7f;
        if (bad)
            return line.empty() ? std::string("(empty)") : line;
        // A log ending in a newline stops here, with no empty line after it.
        start = end + 1;
    }
    return std::string();
}

bool MakeDirs(const std::string& path)
{
    std::error_code ec;
    // Errors are dropped. Success is judged by the folder existing afterwards, so an existing
    // folder also gives true.
    fs::create_directories(path, ec);
    return fs::is_directory(path);
}

std::string SourceDir()
{
    // Both folders default to the current one when the variable is unset.
    const char* s = getenv("VEK_SOURCE_DIR");
    return s ? s : ".";
}

std::string RunDir()
{
    const char* s = getenv("VEK_RUN_DIR");
    return s ? s : ".";
}

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    // The lowest byte goes first: 0x1234 appends 0x34, then 0x12.
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Signed-to-unsigned conversion keeps the two's-complement bits, so -1 appends four 0xff bytes.
void PutI32(std::vector<uint8_t>& out, int32_t v) { PutU32(out, (uint32_t)v); }
void PutF32(std::vector<uint8_t>& out, float v)
{
    uint32_t u;
    // memcpy copies the float's bit pattern without an aliasing cast, so 1.0f appends 00 00 80 3f.
    memcpy(&u, &v, 4);
    PutU32(out, u);
}

}  // namespace vektest
