#pragma once
// Developer mode: "tarpkin" on the command line.
#include <cstdint>

extern uint8_t gDevMode;
