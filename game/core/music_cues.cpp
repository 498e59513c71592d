/*
 * Plays and stops the gMusic records through the sound layer and keeps the current flight track,
 * the flight-music flag and whether the menu tune plays; the cue functions combine these steps for
 * the menu, a restart and the end of a mission.
 */
#include "music_cues.h"

#include "sound_layer.h"
#include "sound_list.h"

#include <cstdlib>

int32_t gMusicTrack = MUSIC_FIRST_TRACK;
uint8_t gFlightMusicOn;
uint8_t gMenuMusicPlaying;

// rand() % 6 gives 0 to 5, so the track is one of 1 to 6.
void PickRandomMusicTrack() { gMusicTrack = MUSIC_FIRST_TRACK + rand() % 6; }

void PlayMusicTrack() { gSoundLayer.play2D(&gMusic[gMusicTrack]); }

void StopMusicTrack() { gSoundLayer.stop(&gMusic[gMusicTrack]); }

void PlaySuccessMusic() { gSoundLayer.play2D(&gMusic[MUSIC_SUCCESS]); }

void PlayFailedMusic() { gSoundLayer.play2D(&gMusic[MUSIC_FAILED]); }

bool RejectTabAndEsc(int32_t code) { return code != 9 && code != 27; }

void StartMenuMusic()
{
    if (gMenuMusicPlaying)
        return;
    gSoundLayer.play2D(&gMusic[MUSIC_MENU]);
    // The flag keeps a second start from restarting the tune until StopMenuMusic clears it.
    gMenuMusicPlaying = 1;
}

void StopMenuMusic()
{
    gSoundLayer.stop(&gMusic[MUSIC_MENU]);
    gMenuMusicPlaying = 0;
}

void CueMenuOpenMusic()
{
    if (gFlightMusicOn)
        StopMusicTrack();
    StartMenuMusic();
}

void CueFlightResumeMusic()
{
    StopMenuMusic();
    if (gFlightMusicOn)
        PlayMusicTrack();
}

void CueFlightRestartMusic()
{
    StopMusicTrack();
    PlayMusicTrack();
}

void CueMissionFailedMusic()
{
    StopMusicTrack();
    PlayFailedMusic();
    gFlightMusicOn = 0;
}

void CueMissionSuccessMusic()
{
    StopMusicTrack();
    PlaySuccessMusic();
}

void CueVehicleExplodedMusic()
{
    // Once the flag is off, after a failure or an earlier explosion, no second jingle plays.
    if (!gFlightMusicOn)
        return;
    gFlightMusicOn = 0;
    StopMusicTrack();
    PlayFailedMusic();
}
