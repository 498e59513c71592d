/*
 * Holds the screen size, which stays 1024 x 768 until the settings are loaded.
 */
#include "screen_size.h"

int gScreenWidth = 1024;
int gScreenHeight = 768;
