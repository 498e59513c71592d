/*
 * Routes one-line faults about outside files to hooks set by VEK_SetFileFaultHooks, or to stdout
 * without them. It also reads numbers from such files, refusing non-finite values and masses not
 * above 0 with one fault line each. The two hooks are process-wide and replaced together.
 */
#include "vek_file_faults.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

static VEK_FileFaultHook sReport = nullptr;
static void (*sClosed)(const char*) = nullptr;

void VEK_SetFileFaultHooks(VEK_FileFaultHook report, void (*fileClosed)(const char* file))
{
    sReport = report;
    sClosed = fileClosed;
}

void VEK_ReportFileFault(const char* file, const std::string& fault)
{
    // A null file name is reported as an empty one.
    const char* name = file ? file : "";
    if (sReport) {
        sReport(name, fault.c_str());
        return;
    }
    std::printf("%s: %s\n", name, fault.c_str());
    std::fflush(stdout);
}

void VEK_FileReadClosed(const char* file)
{
    if (sClosed && file)
        sClosed(file);
}

bool VEK_FiniteNumber(const char* text, float* out)
{
    // strtof, not atof: a huge value saturates instead of overflowing the
    // double-to-float conversion.
    *out = std::strtof(text ? text : "", nullptr);
    return std::isfinite(*out);
}

bool VEK_ReadFiniteValue(const char* file, const char* key, const char* text, float* slot)
{
    float value;
    if (VEK_FiniteNumber(text, &value)) {
        *slot = value;
        return true;
    }
    char fault[160];
    std::snprintf(fault, sizeof fault, "%s value %g is not a finite number, %g kept", key ? key : "",
                  static_cast<double>(value), static_cast<double>(*slot));
    VEK_ReportFileFault(file, fault);
    return false;
}

bool VEK_ReadMassValue(const char* file, const char* key, const char* text, float fallback, float* slot,
                       bool zeroIsFixed)
{
    float value;
    const bool finite = VEK_FiniteNumber(text, &value);
    // Example: text "0" with slot 1200 is refused as not a positive mass and 1200 is kept; with
    // zeroIsFixed the 0 is taken.
    if (finite && (value > 0.0f || (zeroIsFixed && value == 0.0f))) {
        *slot = value;
        return true;
    }
    // A slot that is itself 0, negative or not finite takes fallback, so a refusal never leaves an
    // unusable mass behind.
    if (!(*slot > 0.0f && std::isfinite(*slot)))
        *slot = fallback;
    char fault[160];
    std::snprintf(fault, sizeof fault, "%s value %g is %s, %g kept", key ? key : "", static_cast<double>(value),
                  finite ? "not a positive mass" : "not a finite number", static_cast<double>(*slot));
    VEK_ReportFileFault(file, fault);
    return false;
}
