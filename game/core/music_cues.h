#pragma once
// The music cues: which of the nine gMusic records (0 the menu tune, 1 to 6
// the flight tracks, 7 the success jingle, 8 the failure jingle) starts and
// stops when, and the flag that ties the flight track to the menu. Every
// floor that cues music calls these.
#include <cstdint>

enum {
    MUSIC_MENU = 0,
    MUSIC_FIRST_TRACK = 1,
    MUSIC_LAST_TRACK = 6,
    MUSIC_SUCCESS = 7,
    MUSIC_FAILED = 8,
    MUSIC_RECORD_COUNT = 9,
};

extern int32_t gMusicTrack;        // 1 to 6: the current flight track
extern uint8_t gFlightMusicOn;     // the running flight's track should be heard
extern uint8_t gMenuMusicPlaying;  // "music/menu.ogg" has been started

void PickRandomMusicTrack();
void PlayMusicTrack();
void StopMusicTrack();
void PlaySuccessMusic();
void PlayFailedMusic();
// The text-entry filter: false for Tab (9) and Esc (27), true for any other code.
bool RejectTabAndEsc(int32_t code);

// The menu tune: starts it unless it plays already; stops it.
void StartMenuMusic();
void StopMenuMusic();

// The flight's cues around the menu: opening it stops the flight track and
// starts the menu tune; resuming stops the tune and plays the track again
// from its beginning while the flight still has one.
void CueMenuOpenMusic();
void CueFlightResumeMusic();
// A restart from inside the flight: the same track from its beginning.
void CueFlightRestartMusic();
// The mission failed or succeeded: the track stops and the jingle plays. A
// failure clears gFlightMusicOn at once; a success leaves that to the caller,
// which clears it once the statistics are saved.
void CueMissionFailedMusic();
void CueMissionSuccessMusic();
// A car or helicopter exploded: the failure jingle, once per flight and not
// after the mission has ended.
void CueVehicleExplodedMusic();
