#include "contentgen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace contentgen {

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
    std::stable_sort(s.begin(), s.end(), [](const StepInfo& a, const StepInfo& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return s;
}

std::string ToCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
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
    fs::rename(tmp, full, ec);
    if (ec) {
        fprintf(stderr, "contentgen: cannot rename %s\n", full.c_str());
        return false;
    }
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
        if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end())
            continue;
        const int before = out.filesWritten();
        const bool stepOk = s.run(out);
        printf("contentgen: %-24s %s (%d files)\n", s.name.c_str(), stepOk ? "ok" : "FAILED",
               out.filesWritten() - before);
        ok = ok && stepOk;
        ++ran;
    }
    printf("contentgen: %d steps, %d files into %s\n", ran, out.filesWritten(), root.c_str());
    return ok;
}

}  // namespace contentgen
