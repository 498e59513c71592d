/*
 * Defines the editor flag; the editor starts off.
 */
#include "editor_mode.h"

uint8_t gEditorMode = 0;
