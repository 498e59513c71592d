#include "log.h"

#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen_size.h"
#include "vek_utils.h"

std::string GetLogPath() { return gUserFolder + "/RFL/debug.txt"; }

// One open, write, close per call, so every line is on disk when the writer
// returns. A log that cannot be opened drops the text.
static void AppendText(const std::string& text)
{
    FILE* f = fopen(GetLogPath().c_str(), "a");
    if (!f)
        return;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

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

void LogFileFault(const std::string& path, const std::string& fault) { AppendLine(path + ": " + fault); }

std::string OpenFaultText(int error)
{
    if (error == ENOENT)
        return "missing";
    if (error == EISDIR)
        return "is a directory";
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
