#pragma once
// A film with its soundtrack: the video stream decoded into a texture and
// the Ogg sound played beside it. Start-up plays its two films through it,
// blocking; a caller that draws the film itself uses the non-blocking
// operations. Film time follows a millisecond clock, not the drawing rate.
#include "vek_sound.h"
#include "vek_video.h"

#include <cstdint>

struct VideoPlayer {
    uint8_t state = 0;  // 0 stopped, 1 playing, 2 paused
    VEK_VideoTexture video = {};
    VEK_Sound soundtrack;
};

// The tick of the last playback step, shared by every player.
extern uint32_t gVideoLastTick;

// What the player takes from the outside world, so that a test can run the
// blocking loop without a window: the millisecond clock, the message pump,
// the Esc key, the drawing of one frame and the opening of a film. Every
// entry is the program's own until someone replaces it.
struct VideoPlatform {
    uint32_t (*clockMs)();
    void (*pumpMessages)();
    bool (*escHeld)();
    void (*drawFrame)(VideoPlayer* player, int32_t width, int32_t height);
    bool (*open)(VideoPlayer* player, const char* film, const char* soundtrack);
};
extern VideoPlatform gVideoPlatform;
extern const VideoPlatform kEngineVideoPlatform;

// Loaded: the film has frames. Every operation but LoadVideo, DrawVideoFrame,
// GetVideoTexture and ReleaseVideo does nothing on a player not loaded.
bool IsVideoLoaded(const VideoPlayer* player);
// Opens the film (0 x 0: its own size) into a clamped, linear texture and
// loads its soundtrack, then restores the loaders' texture options. A missing
// soundtrack leaves the film silent. True when the film opened.
bool LoadVideo(VideoPlayer* player, const char* film, const char* soundtrack, int32_t width, int32_t height);
// LoadVideo at the film's own size: how start-up opens its films.
bool OpenVideoPlayer(VideoPlayer* player, const char* film, const char* soundtrack);
void PlayVideo(VideoPlayer* player);
void ResumeVideo(VideoPlayer* player);
void PauseVideo(VideoPlayer* player);
void StopVideo(VideoPlayer* player);
// One playback step while playing: the clock's advance since the last step
// moves the film on and the frame is decoded. True when the film has just run
// past its end (it starts over at frame 0 and keeps playing).
bool UpdateVideo(VideoPlayer* player);
uint32_t GetVideoTexture(const VideoPlayer* player);
// Clears, draws the texture over (0, 0)..(width, height) in the current
// matrices, sleeps 1 ms and swaps.
void DrawVideoFrame(VideoPlayer* player, int32_t width, int32_t height);
// Closes the film and stops and frees the soundtrack; the state stays.
void ReleaseVideo(VideoPlayer* player);
// Plays the film until its end or until Esc is held, then releases it. A
// player not loaded returns at once and is not released.
void PlayVideoBlocking(VideoPlayer* player, int32_t width, int32_t height);

// The logo film and then the intro, each with its soundtrack, full screen;
// a film that does not open is skipped.
void PlayStartupFilms(int32_t width, int32_t height);
