#include "sound_list.h"

#include <SDL.h>

#include "log.h"
#include "vek_utils.h"
#include "vek_window.h"

#include <string>

VEK_Sound gSoundEffects[34];
VEK_Sound gMusic[25];

namespace {

// The loading screen runs on its own thread; the game thread keeps the
// window answering between loads.
SDL_Event sLoaderMessage;

enum Setting { kPlain = 0, kLoop = 1, kPitch2 = 2, kDistance10 = 4 };

struct Effect {
    int slot;
    const char* file;
    int settings;
};

// In the order the slots are loaded.
const Effect kEffects[] = {
    {29, "sfx/voices/radio/radiobackground.ogg", kLoop},
    {12, "sfx/fire.wav", kLoop},
    {0, "sfx/ambient.ogg", kLoop},
    {1, "sfx/waves.ogg", kLoop},
    {2, "sfx/helistart.wav", kPitch2},
    {13, "sfx/helistop.wav", kPitch2},
    {18, "sfx/helistartlow.wav", kPitch2},
    {19, "sfx/helistoplow.wav", kPitch2},
    {3, "sfx/helilight.wav", kLoop},
    {17, "sfx/helilightlow.wav", kLoop},
    {4, "sfx/rain.wav", kLoop},
    {5, "sfx/explosion_1.wav", kPlain},
    {6, "sfx/explosion_2.wav", kPlain},
    {7, "sfx/explosion_3.wav", kPlain},
    {8, "sfx/treehit.wav", kPlain},
    {9, "sfx/menuoption.wav", kPlain},
    {10, "sfx/menurotate.wav", kPlain},
    {11, "sfx/menuhit.wav", kPlain},
    {27, "sfx/info.wav", kPlain},
    {14, "sfx/crash_1.wav", kPlain},
    {15, "sfx/crash_2.wav", kPlain},
    {16, "sfx/crash_3.wav", kPlain},
    {21, "sfx/warnpullup.wav", kPlain},
    {20, "sfx/warnangle.wav", kPlain},
    {22, "sfx/voice_enginestart.wav", kPlain},
    {23, "sfx/voice_enginestop.wav", kPlain},
    {24, "sfx/voice_hover on.wav", kPlain},
    {25, "sfx/voice_hover off.wav", kPlain},
    {26, "sfx/voice_rope.wav", kPlain},
};

const char* const kMusic[9] = {
    "music/menu.ogg", "music/1.ogg", "music/2.ogg", "music/3.ogg", "music/4.ogg",
    "music/5.ogg", "music/6.ogg", "music/success.ogg", "music/failed.ogg",
};

// Every sound is an optional asset: one that did not load is named in the
// log and its slot stays silent. With no sound engine nothing could load,
// and start-up has said so already.
void ReportIfNotLoaded(const VEK_Sound& s, const char* file)
{
    if (s.buffers[0] != 0 || !VEK_SOUND_INITIALISED)
        return;
    // A folder or pipe under a sound's name is said as what it is, not as missing.
    const std::string kind = VEK_GetSoundFileSource() == 0 ? VEK_NonRegularFileKind(file) : "";
    const std::string why = !kind.empty()                ? kind + ", not a sound file"
                            : VEK_SoundFileExists(file) ? "unreadable"
                                                        : "missing";
    LogText(("sound not loaded (" + why + "): " + file).c_str());
}

VEK_Sound Load(const char* file)
{
    VEK_Sound s = VEK_LoadSound(file);
    ReportIfNotLoaded(s, file);
    return s;
}

void Apply(VEK_Sound* s, int settings)
{
    if (settings & kLoop)
        VEK_ToggleSoundLoop(s);  // a fresh record does not loop
    if (settings & kPitch2)
        VEK_SetSoundPitch(s, 2.0f);
    if (settings & kDistance10)
        VEK_SetSoundReferenceDistance(s, 10.0f);
}

// A vehicle engine: its start sound and its loop.
void LoadEngine(int startSlot, int loopSlot, const char* startFile, const char* loopFile)
{
    gSoundEffects[startSlot] = Load(startFile);
    VEK_ProcessMessages(&sLoaderMessage);
    gSoundEffects[loopSlot] = Load(loopFile);
    Apply(&gSoundEffects[loopSlot], kLoop | kDistance10);
    Apply(&gSoundEffects[startSlot], kDistance10);
    VEK_ProcessMessages(&sLoaderMessage);
}

}  // namespace

void LoadSounds()
{
    for (const Effect& e : kEffects) {
        gSoundEffects[e.slot] = Load(e.file);
        Apply(&gSoundEffects[e.slot], e.settings);
        VEK_ProcessMessages(&sLoaderMessage);
    }
    // The explosion and crash sounds carry as far as the wreck's fire.
    for (int slot : {5, 6, 7, 14, 15, 16})
        VEK_SetSoundReferenceDistance(&gSoundEffects[slot], 12.5f);
    LoadEngine(30, 31, "sfx/car_engine_start.wav", "sfx/car_engine.wav");
    LoadEngine(32, 33, "sfx/ship_engine_start.wav", "sfx/ship_engine.wav");
    LogText("loading sfx - done");

    for (int i = 0; i < 9; ++i) {
        gMusic[i] = Load(kMusic[i]);
        if (i <= 6)
            VEK_ToggleSoundLoop(&gMusic[i]);
        VEK_ProcessMessages(&sLoaderMessage);
    }
    LogText("loading music - done");
}

void PrepareFlightSounds(bool flying)
{
    if (flying) {
        for (int slot : {3, 17, 4})
            VEK_SetSoundVolume(&gSoundEffects[slot], 0.0f);
        for (int slot : {3, 17, 5, 6, 7, 14, 15, 16, 8})
            VEK_SetSoundReferenceDistance(&gSoundEffects[slot], 12.5f);
        VEK_SetSoundReferenceDistance(&gSoundEffects[0], 5.0f);
        VEK_SetSoundReferenceDistance(&gSoundEffects[1], 2.0f);
    }
    for (int slot : {2, 18, 13, 19}) {
        VEK_PlaySound2D(&gSoundEffects[slot]);
        VEK_SetSoundVolume(&gSoundEffects[slot], 0.0f);
    }
}
