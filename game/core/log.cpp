#include "log.h"

#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "screen_size.h"
#include "vek_file_faults.h"
#include "vek_utils.h"

std::string GetLogPath() { return gUserFolder + "/RFL/debug.txt"; }

namespace {

// A file's fault lines are said once per load however often the load reads
// the file (the front end reads "map.ini" four times before a flight), and a
// file read with thousands of bad lines shows the first few and then one line
// with the count of the rest.
enum { SHOWN_FAULTS_PER_FILE = 10 };

struct FileFaults {
    std::set<std::string> said;  // lines written for the file in this load
    int32_t shown = 0;
    // The current run of the file's faults (up to another log line or the
    // file's close, so one read): the said lines met again, and the faults
    // not shown. A said line met once in a run is an earlier read's; met
    // twice, it is a line the file repeats.
    std::set<std::string> metInRun;
    int64_t hidden = 0;
};

struct FaultMemory {
    std::mutex mutex;  // also keeps lines from two threads whole
    std::string log;   // the log the memory is about
    std::map<std::string, FileFaults> files;
    std::string runFile;  // the file whose faults came last; "" when none
};

FaultMemory& Memory()
{
    // Never destroyed: a line written while the program ends still finds it.
    static FaultMemory* memory = new FaultMemory;
    return *memory;
}

// One open, write, close per call, so every line is on disk when the writer
// returns. A log that cannot be opened drops the text.
// Never waits: a log that is a pipe or a device is not written.
void WriteToLog(const std::string& text) { VEK_AppendToFile(GetLogPath().c_str(), text.data(), text.size()); }

// A new log (another user folder) has heard nothing yet.
void FollowLog(FaultMemory& m)
{
    const std::string log = GetLogPath();
    if (log == m.log)
        return;
    m.log = log;
    m.files.clear();
    m.runFile.clear();
}

void EndFaultRun(FaultMemory& m)
{
    if (m.runFile.empty())
        return;
    FileFaults& f = m.files[m.runFile];
    if (f.hidden > 0) {
        const std::string line = std::to_string(f.hidden) + (f.hidden == 1 ? " more fault" : " more faults") +
                                 " not shown";
        if (f.said.insert(line).second)
            WriteToLog(m.runFile + ": " + line + "\n");
    }
    f.hidden = 0;
    f.metInRun.clear();
    m.runFile.clear();
}

void AppendText(const std::string& text)
{
    FaultMemory& m = Memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    FollowLog(m);
    EndFaultRun(m);
    WriteToLog(text);
}

void ReportEngineFault(const char* file, const char* fault) { LogFileFault(file, fault); }

void EndRunAtClose(const char* file)
{
    FaultMemory& m = Memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.runFile == file)
        EndFaultRun(m);
}

// The engine's readers report through the same gate; a text file's close
// ends its run, so the count follows its read at once.
[[maybe_unused]] const bool kEngineFaultsRouted = (VEK_SetFileFaultHooks(ReportEngineFault, EndRunAtClose), true);

}  // namespace

static void AppendLine(const std::string& line) { AppendText(line + "\n"); }

void LogText(const char* text) { AppendLine(text ? text : ""); }

void LogTextInt(const char* text, int value)
{
    AppendLine(std::string(text ? text : "") + " " + std::to_string(value));
}

void LogTextFloat(const char* text, float value)
{
    char number[64];
    snprintf(number, sizeof number, "%.3f", value);
    AppendLine(std::string(text ? text : "") + " " + number);
}

void LogFileFault(const std::string& path, const std::string& fault)
{
    FaultMemory& m = Memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    FollowLog(m);
    if (m.runFile != path) {
        EndFaultRun(m);
        m.runFile = path;
    }
    FileFaults& f = m.files[path];
    if (f.said.count(fault)) {
        if (!f.metInRun.insert(fault).second)
            ++f.hidden;
        return;
    }
    if (f.shown >= SHOWN_FAULTS_PER_FILE) {
        ++f.hidden;
        return;
    }
    ++f.shown;
    f.said.insert(fault);
    f.metInRun.insert(fault);
    WriteToLog(path + ": " + fault + "\n");
}

void LogNewLoad()
{
    FaultMemory& m = Memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    EndFaultRun(m);
    m.files.clear();
}

std::string OpenFaultText(int error, const std::string& path)
{
    if (error == ENOENT)
        return "missing";
    if (error == EISDIR)
        return "is a directory";
    // The regular-file opens refuse a pipe or a device with EINVAL, whose
    // words would not say what stands there.
    const std::string kind = VEK_NonRegularFileKind(path.c_str());
    if (!kind.empty())
        return "is " + kind + ", not a regular file";
    return strerror(error);
}

std::string PrintableExcerpt(const std::string& text, size_t limit)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        if (c >= 0x20 && c < 0x7f) {
            out.push_back((char)c);
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

static std::string GlString(GLenum name)
{
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

void WriteLogHeader()
{
    std::string os;
    VEK_GetOsDescription(os);
    std::string cpu = "Unknown";  // stays when the processor cannot be queried at all
    VEK_GetCpuName(cpu);

    std::string header;
    header += "LOG\n";
    header += "*****************\n\n";
    header += GlString(GL_RENDERER) + "\n";
    header += GlString(GL_VENDOR) + "\n";
    header += GlString(GL_VERSION) + "\n";
    header += os + "\n";
    header += cpu + "\n\n";
    header += "scw " + std::to_string(gScreenWidth) + "\n";
    AppendText(header);
}
