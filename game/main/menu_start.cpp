#include "menu_start.h"

#include <cstring>

#include "flight_start.h"
#include "heli_draw.h"
#include "menu_backdrop.h"
#include "menu.h"
#include "music_cues.h"
#include "profile.h"
#include "shadow_cascade_config.h"
#include "startup.h"
#include "vehicle_def.h"

namespace {

bool sDemoFlightLoaded;
bool (*sQuitRequested)();

bool QuitRequested() { return sQuitRequested && sQuitRequested(); }

}  // namespace

bool StartMenuFlight()
{
    gLastFlightWasMission = 0;
    if (sDemoFlightLoaded) {
        // The flight goes on: its sounds and music as on a resume.
        ResumeFlightSounds();
        return true;
    }
    StopMenuMusic();
    StartFlight();
    sDemoFlightLoaded = true;
    return true;
}

void PrepareMenu(bool (*quitRequested)())
{
    gMenuFontTextures[0] = gFontMenu;
    gMenuFontTextures[1] = gFontScript;
    gMenuFontTextures[2] = gFontMini;
    sQuitRequested = quitRequested;
    gMenuQuitRequestSeam = QuitRequested;
    gMenuFlightStartSeam = StartMenuFlight;
    gMenuShutdownSeam = ShutdownGame;
    gApplyShadowQualitySeam = ApplyShadowQuality;
    gDrawMenuHelicopterSeam = [](const float modelview[16]) {
        VEK_Matrix m;
        memcpy(&m, modelview, sizeof(m));
        DrawMenuHelicopter(m);
    };
}
