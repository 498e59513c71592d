#pragma once
// A film with its soundtrack: the video stream decoded into a texture and
// the Ogg sound played beside it. The front end plays it; start-up opens the
// two start-up films into one.
#include "vek_sound.h"
#include "vek_video.h"

#include <cstdint>

struct VideoPlayer {
    uint8_t state = 0;  // 0 stopped, 1 playing, 2 paused
    VEK_VideoTexture video = {};
    VEK_Sound soundtrack;
};

// Opens the film at its own size (a clamped, unfiltered-mipmap texture) and
// loads its soundtrack; the texture options are left as the loaders expect
// them. True when the film opened.
bool OpenVideoPlayer(VideoPlayer* player, const char* film, const char* soundtrack);
