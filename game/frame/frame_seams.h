#pragma once
// Fills the hooks of game_hooks.h whose owners have landed.
void InstallFrameSeams();
