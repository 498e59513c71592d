#pragma once
// The menu's place in the program: what it needs from start-up, and the
// flight it starts until the real flight start exists.

// Before the menu first runs (start-up has loaded the fonts and the menu
// helicopter): the menu's fonts and seams.
// quitRequested answers whether the program has been asked to end.
void PrepareMenu(bool (*quitRequested)());
// The menu's flight start: the pre-flight room, then the flight; false when
// the player backed out of the room.
bool StartMenuFlight();
// Start-up's front end: the credits table, the remembered helicopter and
// the profile screen before the first menu.
void InstallStartupScreens();
