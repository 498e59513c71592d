#pragma once
// The menu's place in the program: what it needs from start-up, and the
// flight it starts until the real flight start exists.

// Before the menu first runs (start-up has loaded the fonts and the menu
// helicopter): the menu's fonts and seams.
// quitRequested answers whether the program has been asked to end.
void PrepareMenu(bool (*quitRequested)());
// The menu's flight start for now: the demo flight, loaded the first time
// and flown on from where it was afterwards. Always starts.
bool StartMenuFlight();
// Start-up's front end: the credits table, the remembered helicopter and
// the profile screen before the first menu.
void InstallStartupScreens();
