#pragma once
// The flickering help flares over the mission's people who wait for the
// player to find them (a part whose targets ask for them).
void DrawHelpFlares();
