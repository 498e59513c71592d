#include "log.h"

#include <cstdio>
#include <string>

std::string GetLogPath() { return gUserFolder + "/RFL/debug.txt"; }

// One open, write, close per line. A log that cannot be opened drops the line.
static void AppendLine(const std::string& line)
{
    FILE* f = fopen(GetLogPath().c_str(), "a");
    if (!f)
        return;
    fwrite(line.data(), 1, line.size(), f);
    fputc('\n', f);
    fclose(f);
}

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
