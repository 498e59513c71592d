#include "dev_mode.h"

// In the library, so that loaders the tests link can ask for it.
uint8_t gDevMode = 0;
