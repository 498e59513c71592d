#pragma once
// A player in the pre-flight room, for programs started inside a test or a
// benchmark: the mouse turns the view onto a hot spot (the pointer moved from
// the window's centre, where the room puts it back every frame) and a click
// activates it. Step runs once a room frame, before the room reads the mouse
// (the test panel's pump inside PollInput is such a place).
#include "event_push.h"
#include "preflight_room.h"
#include "vek_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace vektest {

// The look angles that put a point in the middle of the room's view.
inline void RoomAnglesTowards(const float p[3], float* yaw, float* pitch)
{
    const float* c = gPreflightCamera.position;
    const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
    *yaw = std::atan2(dx, -dz) * 57.29578f;
    if (*yaw < 0.0f)
        *yaw += 360.0f;
    *pitch = std::atan2(-dy, std::sqrt(dx * dx + dz * dz)) * 57.29578f;
}

class RoomClicker {
public:
    explicit RoomClicker(int spot) : spot_(spot) {}
    // One frame; true once the click has been let go.
    bool Step()
    {
        ++frame_;
        if (settledAt_ < 0) {
            float yaw = 0, pitch = 0;
            RoomAnglesTowards(kPreflightSpots[spot_].anchor, &yaw, &pitch);
            float dYaw = yaw - gPreflightCamera.yaw;
            dYaw += dYaw > 180.0f ? -360.0f : dYaw < -180.0f ? 360.0f : 0.0f;
            const int dx = (int)std::lround(std::max(-40.0f, std::min(40.0f, dYaw / 0.06f)));
            const int dy = (int)std::lround(std::max(-40.0f, std::min(40.0f, (pitch - gPreflightCamera.pitch) / 0.06f)));
            if ((dx == 0 && dy == 0) || frame_ > 300) {
                settledAt_ = frame_;
                // The button that opened the room may still be down.
                PushButton(SDL_BUTTON_LEFT, false);
            } else {
                int wx = 0, wy = 0;
                SDL_GetWindowPosition(VEK_WIN_HWND, &wx, &wy);
                SDL_WarpMouseGlobal(wx + VEK_WIN_WIDTH / 2 + dx, wy + VEK_WIN_HEIGHT / 2 + dy);
            }
            return false;
        }
        const int after = frame_ - settledAt_;
        if (after == 3)
            PushButton(SDL_BUTTON_LEFT, true);
        else if (after == 7)
            PushButton(SDL_BUTTON_LEFT, false);
        return after >= 7;
    }

private:
    int spot_;
    int frame_ = 0;
    int settledAt_ = -1;
};

}  // namespace vektest
