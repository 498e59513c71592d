/*
 * Links the menu and start-up to the game's screens through their seams. PrepareMenu takes the
 * loaded fonts and installs the quit query, the flight start, the profile, language and credits
 * screens, shutdown, shadow quality and the helicopter draw. InstallStartupScreens fills
 * start-up's credits, helicopter and profile seams.
 */
#include "menu_start.h"

#include <cstring>

#include "credits.h"
#include "credits_screen.h"
#include "flight_start.h"
#include "language_screen.h"
#include "heli_draw.h"
#include "menu_backdrop.h"
#include "menu.h"
#include "music_cues.h"
#include "profile.h"
#include "profile_screen.h"
#include "shadow_cascade_config.h"
#include "startup.h"
#include "vehicle_def.h"

namespace {

bool (*sQuitRequested)();

// A null query counts as no quit.
bool QuitRequested() { return sQuitRequested && sQuitRequested(); }

}  // namespace

bool StartMenuFlight() { return RunFlightStart(); }

void PrepareMenu(bool (*quitRequested)())
{
    TakeLoadedMenuFonts();
    sQuitRequested = quitRequested;
    gMenuQuitRequestSeam = QuitRequested;
    gMenuFlightStartSeam = StartMenuFlight;
    gRunProfileScreenSeam = RunProfileScreen;
    gRunLanguageScreenSeam = RunLanguageScreen;
    gRunCreditsScreenSeam = RunCreditsScreen;
    gMenuShutdownSeam = ShutdownGame;
    gApplyShadowQualitySeam = ApplyShadowQuality;
    // Copies the 16 floats of the model-view into a VEK_Matrix before drawing the helicopter.
    gDrawMenuHelicopterSeam = [](const float modelview[16]) {
        VEK_Matrix m;
        memcpy(&m, modelview, sizeof(m));
        DrawMenuHelicopter(m);
    };
}

void InstallStartupScreens()
{
    gStartupSeams.setupCredits = SetupCredits;
    gStartupSeams.rememberMenuHelicopters = [] { gSelectedHelicopterShown = gSelectedHelicopter; };
    // Takes the loaded fonts again before the profile screen runs.
    gStartupSeams.runProfileScreen = [] {
        TakeLoadedMenuFonts();
        return RunProfileScreen();
    };
}
