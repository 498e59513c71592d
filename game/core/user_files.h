#pragma once
// Per-user files under "<user>/RFL" (settings, language, the profile files,
// save states) are read and written only through these: whatever else stands
// at a path (a folder, a named pipe, a device) is refused with the reason,
// never opened for a blocking read nor taken for an empty file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum UserFileRead { USER_FILE_READ, USER_FILE_MISSING, USER_FILE_REFUSED };

// At most limit bytes of the file into out (empty unless read). Missing:
// nothing at the path. Refused: *fault says why, as a log line's fault ("is a
// named pipe, not a regular file", "could not be read (permission denied)").
UserFileRead ReadUserFile(const std::string& path, std::vector<uint8_t>& out, size_t limit, std::string* fault);
// The whole file through a temporary file beside it. False when it could not
// be written, the old file then unchanged, with *fault as a log line's fault
// ("could not be written (it is a directory)", "could not be written
// (permission denied)").
bool WriteUserFile(const std::string& path, const void* data, size_t size, std::string* fault);
