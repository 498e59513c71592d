// Per-user folders: the application-data folder that every per-user path
// ("RFL", the profiles, the log) is built from.
#include "log.h"

#include <string>

std::string gUserFolder;
