/*
 * Builds the demo content from steps that register themselves. Each static Step object adds its
 * entry during static initialisation. Steps() sorts the list, and RunSteps runs all steps, or only
 * the named ones, in that order through one shared Output. The Output writes every file to a
 * temporary name and then renames it, counts the files, and records their relative paths, so a
 * later step can ask Wrote() about a file an earlier step made. Text helpers turn LF into CR LF
 * and convert UTF-8 to Windows-1252.
 */
#include "contentgen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace contentgen {

// A function-local static is constructed on first use, so the list exists before any Step
// constructor in another source file calls push_back.
static std::vector<StepInfo>& Registry()
{
    static std::vector<StepInfo> steps;
    return steps;
}

Step::Step(const char* name, int order, StepFunction run)
{
    Registry().push_back({name, order, run});
}

const std::vector<StepInfo>& Steps()
{
    std::vector<StepInfo>& s = Registry();
    // Sorts in place on every call; steps with the same order and the same name keep their
    // registration order.
    std::stable_sort(s.begin(), s.end(), [](const StepInfo& a, const StepInfo& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return s;
}

std::string ToCrLf(const std::string& text)
{
    std::string out;
    // Reserves roughly one added CR per 16 characters, plus a little room.
    out.reserve(text.size() + text.size() / 16 + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An LF gets a CR only when none precedes it: "a\r\nb\n" becomes "a\r\nb\r\n".
        if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}

Output::Output(std::string root) : root_(std::move(root)) {}

std::string Output::Path(const std::string& relative) const { return root_ + "/" + relative; }

bool Output::PrepareFolder(const std::string& fullPath)
{
    std::error_code ec;
    fs::path parent = fs::path(fullPath).parent_path();
    // A bare file name has an empty parent, and a folder that already exists is not an error.
    if (!parent.empty())
        fs::create_directories(parent, ec);
    return !ec;
}

bool Output::MakeDir(const std::string& relative)
{
    std::error_code ec;
    fs::create_directories(Path(relative), ec);
    return !ec;
}

bool Output::WriteBinary(const std::string& relative, const void* data, size_t size)
{
    const std::string full = Path(relative);
    if (!PrepareFolder(full)) {
        fprintf(stderr, "contentgen: cannot create the folder of %s\n", full.c_str());
        return false;
    }
    // Written beside and renamed, so a half-written file never stands in the run folder.
    const std::string tmp = full + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            fprintf(stderr, "contentgen: cannot write %s\n", full.c_str());
            return false;
        }
        f.write(static_cast<const char*>(data), (std::streamsize)size);
        if (!f) {
            fprintf(stderr, "contentgen: write failed for %s\n", full.c_str());
            return false;
        }
    }
    std::error_code ec;
    // fs::rename replaces a target file of the same name, so a rerun overwrites earlier output.
    fs::rename(tmp, full, ec);
    if (ec) {
        fprintf(stderr, "contentgen: cannot rename %s\n", full.c_str());
        return false;
    }
    // A file is counted and recorded only once the rename succeeds.
    ++filesWritten_;
    written_.insert(relative);
    return true;
}

const std::vector<int>& MissionLevels()
{
    static const std::vector<int> kLevels = {1, 6};
    return kLevels;
}

bool Output::WriteBinary(const std::string& relative, const std::vector<uint8_t>& bytes)
{
    return WriteBinary(relative, bytes.data(), bytes.size());
}

bool Output::WriteText(const std::string& relative, const std::string& text)
{
    const std::string crlf = ToCrLf(text);
    return WriteBinary(relative, crlf.data(), crlf.size());
}

bool RunSteps(const std::string& root, const std::vector<std::string>& only)
{
    Output out(root);
    bool ok = true;
    int ran = 0;
    for (const StepInfo& s : Steps()) {
        // An empty filter runs every step.
        if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end())
            continue;
        const int before = out.filesWritten();
        const bool stepOk = s.run(out);
        // The per-step file count is the difference in the Output's total before and after the
        // step.
        printf("contentgen: %-24s %s (%d files)\n", s.name.c_str(), stepOk ? "ok" : "FAILED",
               out.filesWritten() - before);
        // A failed step does not stop the run; later steps still run, and only the result records
        // the failure.
        ok = ok && stepOk;
        ++ran;
    }
    printf("contentgen: %d steps, %d files into %s\n", ran, out.filesWritten(), root.c_str());
    return ok;
}

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
static const uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2014, 0x2013, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

uint32_t Cp1252CodePoint(int byte)
{
    // 0x20..0x7E and 0xA0..0xFF map to the same code point; 0x80..0x9F go through the table.
    if (byte < 0x20 || byte == 0x7F) return 0;  // control characters stay empty
    if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
    return (uint32_t)byte;
}

std::string ToCp1252(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t lead = (uint8_t)utf8[i];
        // The lead byte gives the number of continuation bytes: 0xxxxxxx is 0, 110xxxxx is 1,
        // 1110xxxx is 2, 11110xxx is 3; a continuation byte or anything from 0xF8 up gives -1.
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        // The last continuation byte, at i + extra, must lie inside the string.
        if (extra < 0 || i + (size_t)extra >= utf8.size()) {  // a stray or cut-off sequence
            out += '?';
            ++i;
            continue;
        }
        // 0x3F >> extra keeps the lead byte's payload bits. For C3 A9: 0xC3 & 0x1F = 3, then (3 <<
        // 6) | 0x29 = 0xE9, which is é.
        uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | ((uint8_t)utf8[i + k] & 0x3F);
        i += extra + 1;
        char byte = '?';
        if (cp < 0x80) {
            byte = (char)cp;
        } else {
            // A reverse search over the upper half; because cp is at least 0x80 here, an empty
            // table entry (0) never matches, and a character with no byte stays '?'.
            for (int b = 0x80; b < 0x100; ++b)
                if (Cp1252CodePoint(b) == cp) {
                    byte = (char)b;
                    break;
                }
        }
        out += byte;
    }
    return out;
}

}  // namespace contentgen
