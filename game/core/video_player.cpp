/*
 * Plays a film through a small state machine on VideoPlayer: 0 stopped, 1 playing, 2 paused. The
 * film's texture advances by the milliseconds measured since the last step. LoadVideo sets the
 * texture options the film needs, opens it and then restores the options. The play, pause and stop
 * calls change the state and control the soundtrack, while UpdateVideo or the blocking loop does
 * the stepping. The blocking loop reaches the clock, the input, the drawing and the film opening
 * only through gVideoPlatform, so a replacement table can drive it. Every player shares
 * gVideoLastTick, which is reset whenever playback starts.
 */
#include "video_player.h"

#include "loading_screen.h"
#include "sound_layer.h"
#include "vek_keys.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "vek_utils.h"
#include "vek_window.h"

#include <GL/glew.h>

// Shared by every player: when two players step in turn, each one advances by the time since the
// other's step.
uint32_t gVideoLastTick;

namespace {

// The event that the pump fills is thrown away.
void PumpWindowMessages()
{
    SDL_Event scratch;
    VEK_ProcessMessages(&scratch);
}

bool EscKeyHeld() { return VEK_IsKeyDown(27) != 0; }

// One playback step: the film moves on by the clock's advance and the frame
// is decoded. The end report of the stream.
bool StepPlayback(VideoPlayer* player)
{
    // The unsigned subtraction stays right when the clock wraps. With a last tick of 100 and now
    // at 140, the film moves on 40 ms.
    const uint32_t now = gVideoPlatform.clockMs();
    const bool ended = VEK_AdvanceVideoFrame(&player->video, (int)(now - gVideoLastTick));
    VEK_UpdateVideoTexture(&player->video);
    // The tick is taken before the frame is decoded and saved after, so the next step counts the
    // decoding time too.
    gVideoLastTick = now;
    return ended;
}

void StartPlayback(VideoPlayer* player)
{
    // The tick is set to now so that the first step does not count the time spent loading.
    player->state = 1;
    player->video.currentFrame = 0;
    gSoundLayer.play2D(&player->soundtrack);
    gVideoLastTick = gVideoPlatform.clockMs();
}

}  // namespace

// The entries follow the field order of VideoPlatform: clock, pump, Esc, draw, open.
const VideoPlatform kEngineVideoPlatform = {VEK_GetTimeMs, PumpWindowMessages, EscKeyHeld, DrawVideoFrame,
                                            OpenVideoPlayer};
VideoPlatform gVideoPlatform = kEngineVideoPlatform;

bool IsVideoLoaded(const VideoPlayer* player) { return player && player->video.frameCount != 0; }

bool LoadVideo(VideoPlayer* player, const char* film, const char* soundtrack, int32_t width, int32_t height)
{
    // The film's texture is made without mipmaps and clamped at its edges. The loaders' defaults
    // (repeat, mipmaps, mipmap filter) are restored after the film is opened.
    VEK_DisableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilter(GL_LINEAR);
    VEK_SetTextureWrap(GL_CLAMP_TO_EDGE);
    player->state = 0;
    player->video.elapsed = 0;
    player->video.currentFrame = 0;
    // With frameCount 0, the player reads as not loaded unless the open sets a frame count.
    player->video.frameCount = 0;
    VEK_OpenVideoTexture(&player->video, film, width, height);
    // A null soundtrack name is passed on as an empty string.
    player->soundtrack = VEK_LoadSound(soundtrack ? soundtrack : "");
    VEK_SetTextureWrap(GL_REPEAT);
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    return IsVideoLoaded(player);
}

bool OpenVideoPlayer(VideoPlayer* player, const char* film, const char* soundtrack)
{
    return LoadVideo(player, film, soundtrack, 0, 0);
}

void PlayVideo(VideoPlayer* player)
{
    if (IsVideoLoaded(player))
        StartPlayback(player);
}

void ResumeVideo(VideoPlayer* player)
{
    // Only the state changes: neither the soundtrack nor gVideoLastTick is touched.
    if (IsVideoLoaded(player))
        player->state = 1;
}

void PauseVideo(VideoPlayer* player)
{
    if (!IsVideoLoaded(player))
        return;
    player->state = 2;
    gSoundLayer.pause(&player->soundtrack);
}

void StopVideo(VideoPlayer* player)
{
    if (!IsVideoLoaded(player))
        return;
    player->state = 0;
    // The film is rewound to frame 0, so the next play starts from the beginning.
    player->video.currentFrame = 0;
    gSoundLayer.stop(&player->soundtrack);
}

bool UpdateVideo(VideoPlayer* player)
{
    // Returns false when stopped or paused, so nothing is decoded then.
    if (!IsVideoLoaded(player) || player->state != 1)
        return false;
    return StepPlayback(player);
}

// A null player gives texture 0.
uint32_t GetVideoTexture(const VideoPlayer* player) { return player ? player->video.texture : 0; }

void DrawVideoFrame(VideoPlayer* player, int32_t width, int32_t height)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Top left, top right, bottom left, bottom right: with y up the strip
    // turns clockwise, the side start-up's front-face culling keeps. The
    // loading quad's counter-clockwise corners were culled, and only the
    // clear colour showed for the whole film.
    const float w = (float)width, h = (float)height;
    // The strip runs top-left, top-right, bottom-left, bottom-right over the whole window area.
    const float corners[8] = {0.0f, h, w, h, 0.0f, 0.0f, w, 0.0f};
    // The top corners take texture v = 1 and the bottom corners v = 0.
    const float coords[8] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    glBindTexture(GL_TEXTURE_2D, player->video.texture);
    DrawCornersFromArrays(GL_TRIANGLE_STRIP, corners, coords);
    VEK_SleepMs(1);
    VEK_SwapGLBuffers();
}

void ReleaseVideo(VideoPlayer* player)
{
    // The state field is left as it is; only the film and the sound are closed.
    VEK_CloseVideoTexture(&player->video);
    gSoundLayer.stop(&player->soundtrack);
    VEK_FreeSound(&player->soundtrack);
}

void PlayVideoBlocking(VideoPlayer* player, int32_t width, int32_t height)
{
    if (!IsVideoLoaded(player))
        return;
    StartPlayback(player);
    for (;;) {
        // Messages are pumped every turn so the window keeps answering while the loop blocks.
        gVideoPlatform.pumpMessages();
        // Esc is checked before the step, so holding it ends the film without one more frame.
        if (gVideoPlatform.escHeld()) {
            ReleaseVideo(player);
            return;
        }
        // The loaded check is repeated because a replaced open or draw entry could change the
        // player.
        if (IsVideoLoaded(player) && player->state == 1 && StepPlayback(player)) {
            // The stream has gone back to its first frame: shown once more.
            gVideoPlatform.drawFrame(player, width, height);
            ReleaseVideo(player);
            return;
        }
        // A frame is drawn on every turn, including turns with no new frame to decode.
        gVideoPlatform.drawFrame(player, width, height);
    }
}

void PlayStartupFilms(int32_t width, int32_t height)
{
    // One player is reused for both films. ReleaseVideo runs even when opening failed, so that
    // film's soundtrack is freed as well.
    VideoPlayer player;
    if (gVideoPlatform.open(&player, "video/corvane-logo.avi", "video/corvane-logo.ogg"))
        PlayVideoBlocking(&player, width, height);
    ReleaseVideo(&player);
    if (gVideoPlatform.open(&player, "video/intro.avi", "video/intro.ogg")) {
        // The intro starts on a black screen.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The push and the zero translation leave the matrix unchanged; the pop restores whatever
        // the film's drawing changed.
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, 0.0f);
        PlayVideoBlocking(&player, width, height);
        glPopMatrix();
    }
    ReleaseVideo(&player);
}
