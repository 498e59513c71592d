#pragma once
// A small pilot for the real program at the paced clock: it reads what a
// player sees of the helicopter (place, attitude, speed, the mission's part
// and its targets) and presses only keys, once a frame, as a person reacts to
// the picture. The keys are the default bindings: W/S collective, A/D pedals,
// the arrows the cyclic, H hover, R engine, E use; on foot W walks and the
// numpad's 4 and 6 turn the look.
//
// Which way a pedal turns the helicopter is learnt in flight (a held pedal
// whose turn goes the other way flips the pilot's idea of it), so the pilot
// does not depend on the sign conventions of the heading.
#include "paced_flight.h"

#include "active_vehicle.h"
#include "mission_block.h"
#include "mission_run.h"
#include "player_state.h"
#include "screen_fade.h"
#include "terrain_grid.h"
#include "text_tables.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"
#include "walk_to.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace autopilot {

using pacedflight::Now;
using pacedflight::TapKey;
using pacedflight::WantKey;

const float kDeg = 57.29578f;

inline float Wrap180(float a)
{
    while (a > 180.0f)
        a -= 360.0f;
    while (a < -180.0f)
        a += 360.0f;
    return a;
}

// Compass bearing of a horizontal direction: 0 along -z, 90 along +x.
inline float Bearing(float dx, float dz) { return std::atan2(dx, -dz) * kDeg; }

inline VehicleInstance* Heli(int i = 0)
{
    return gVehicleInstances && i < gVehicleInstanceCount ? &gVehicleInstances[i] : nullptr;
}
inline btRigidBody* Hull(VehicleInstance* h) { return h && h->hullBody ? h->hullBody->body : nullptr; }

// Ground or sea below a point, whichever is higher.
inline float Floor(float x, float z) { return std::max(GetTerrainHeight(x, z), 0.0f); }

// What the pilot reads of the helicopter.
struct Craft {
    bool ok = false;
    btVector3 pos, vel;
    btVector3 nose;  // the hull's forward axis
    btVector3 side, up;
    float heading = 0.0f;  // compass bearing of the nose
    float nosePitch = 0.0f;  // degrees, nose down positive
    float bank = 0.0f;       // degrees, the side axis's rise
    float tilt = 0.0f;       // degrees between the hull's up and the vertical
    float height = 0.0f;     // above ground or sea
};

inline Craft ReadCraft(VehicleInstance* h)
{
    Craft c;
    btRigidBody* body = Hull(h);
    if (!body)
        return c;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    c.ok = true;
    c.pos = btVector3(m[12], m[13], m[14]);
    c.vel = VEK_GetBodyLinearVelocity(body);
    c.side = btVector3(m[0], m[1], m[2]);
    c.up = btVector3(m[4], m[5], m[6]);
    c.nose = btVector3(m[8], m[9], m[10]);
    c.heading = Bearing(c.nose.x(), c.nose.z());
    c.nosePitch = -std::asin(std::max(-1.0f, std::min(1.0f, c.nose.y()))) * kDeg;
    c.bank = std::asin(std::max(-1.0f, std::min(1.0f, c.side.y()))) * kDeg;
    c.tilt = std::acos(std::max(-1.0f, std::min(1.0f, c.up.y()))) * kDeg;
    c.height = c.pos.y() - Floor(c.pos.x(), c.pos.z());
    return c;
}

// A point of a mission target: x, z and the height the sphere asks for
// (below 0: on the ground), with its radius.
struct Goal {
    float x = 0, y = -1, z = 0, r = 0;
};

class Pilot {
public:
    explicit Pilot(int heli = 0) : heli_(heli) {}

    VehicleInstance* Vehicle() const { return Heli(heli_); }
    const Craft& State() const { return c_; }
    std::string Log() const { return log_; }

    // Reads the helicopter once a frame and keeps its rates.
    void Observe()
    {
        const Craft now = ReadCraft(Vehicle());
        const double t = Now();
        const float dt = (float)(t - lastT_);
        if (now.ok && c_.ok && dt > 0.0f) {
            yawRate_ = Wrap180(now.heading - c_.heading) / dt;
            pitchRate_ = (now.nosePitch - c_.nosePitch) / dt;
            bankRate_ = (now.bank - c_.bank) / dt;
            climbAccel_ = (now.vel.y() - c_.vel.y()) / dt;
        }
        c_ = now;
        lastT_ = t;
        LearnPedals();
    }

    // ---- On foot.

    // Walks towards (x, z) with W, turning the look with the numpad's 4 and 6;
    // true once within `reach`.
    bool WalkTowards(float x, float z, float reach)
    {
        float wx = 0, wz = 0;
        if (!vektest::WalkerAt(&wx, &wz))
            return false;
        const float d = std::hypot(x - wx, z - wz);
        if (d <= reach) {
            WantKey(SDL_SCANCODE_W, false);
            WantKey(SDL_SCANCODE_KP_4, false);
            WantKey(SDL_SCANCODE_KP_6, false);
            return true;
        }
        // The look turns by a fixed rate a second: a wider band at low rates.
        const float band = std::max(12.0f, 300.0f / (float)pacedflight::Fps());
        const float e = Wrap180(Bearing(x - wx, z - wz) - gLookHeading);
        WantKey(SDL_SCANCODE_KP_6, e > band);
        WantKey(SDL_SCANCODE_KP_4, e < -band);
        WantKey(SDL_SCANCODE_W, std::fabs(e) < 60.0f);
        return false;
    }

    // The helicopter's door from where the walker stands: the door joint.
    bool DoorPoint(float* x, float* z) { return vektest::HeliDoorPoint(Vehicle(), x, z); }

    // Walks to the door and presses E there, again every two seconds until seated.
    void WalkToDoorAndBoard()
    {
        float x = 0, z = 0;
        if (!DoorPoint(&x, &z))
            return;
        if (gScreenFade.state != 0)
            return;
        float wx = 0, wz = 0;
        vektest::WalkerAt(&wx, &wz);
        const float d = std::hypot(x - wx, z - wz);
        const bool stalled = d < 4.0f && Now() - lastCloser_ > 1.0;
        if (d < bestDoor_ - 0.05f) {
            bestDoor_ = d;
            lastCloser_ = Now();
        }
        if (WalkTowards(x, z, 1.2f) || stalled) {
            StopWalking();
            if (Now() - lastUse_ > 2.0) {
                TapKey(SDL_SCANCODE_E, 0.3);
                lastUse_ = Now();
                bestDoor_ = 1e9f;
            }
        }
    }

    void StopWalking()
    {
        WantKey(SDL_SCANCODE_W, false);
        WantKey(SDL_SCANCODE_KP_4, false);
        WantKey(SDL_SCANCODE_KP_6, false);
    }

    // ---- In the helicopter.

    bool Seated() const { return !gPlayerOnFoot && gControlledHeli == heli_; }

    void EngineKey()
    {
        if (Now() - lastEngineKey_ > 3.0) {
            TapKey(SDL_SCANCODE_R, 0.3);
            lastEngineKey_ = Now();
        }
    }
    void HoverKey()
    {
        if (Now() - lastHoverKey_ > 2.0) {
            TapKey(SDL_SCANCODE_H, 0.3);
            lastHoverKey_ = Now();
        }
    }
    // The hover mode on or off with H.
    void SetHover(bool on)
    {
        const VehicleInstance* h = Vehicle();
        if (h && (h->hoverMode != 0) != on)
            HoverKey();
    }
    void UseKey()
    {
        if (Now() - lastUse_ > 2.0) {
            TapKey(SDL_SCANCODE_E, 0.3);
            lastUse_ = Now();
        }
    }

    // Collective: W and S towards a climb rate.
    void HoldClimbRate(float wanted)
    {
        const float e = wanted - c_.vel.y() - 0.4f * climbAccel_;
        WantKey(SDL_SCANCODE_W, e > 0.4f);
        WantKey(SDL_SCANCODE_S, e < -0.4f);
    }
    void HoldHeight(float y, float maxClimb = 5.0f, float maxSink = 6.0f)
    {
        HoldClimbRate(std::max(-maxSink, std::min(maxClimb, 0.5f * (y - c_.pos.y()))));
    }
    void LeaveCollective()
    {
        WantKey(SDL_SCANCODE_W, false);
        WantKey(SDL_SCANCODE_S, false);
    }

    // Pedals: A and D towards a heading.
    void HoldHeading(float heading, float maxRate = 25.0f)
    {
        const float e = Wrap180(heading - c_.heading);
        const float wanted = std::max(-maxRate, std::min(maxRate, 1.2f * e));
        const float err = (wanted - yawRate_) * pedalSign_;
        WantKey(SDL_SCANCODE_D, err > 3.0f);
        WantKey(SDL_SCANCODE_A, err < -3.0f);
    }
    void LeavePedals()
    {
        WantKey(SDL_SCANCODE_A, false);
        WantKey(SDL_SCANCODE_D, false);
    }

    // Cyclic: the arrows towards a nose attitude (nose down positive) and a level bank.
    void HoldAttitude(float nosePitch, float bank = 0.0f)
    {
        const float p = (nosePitch - c_.nosePitch) - 0.35f * pitchRate_;
        WantKey(SDL_SCANCODE_UP, p * cyclicSign_ > 1.0f);
        WantKey(SDL_SCANCODE_DOWN, p * cyclicSign_ < -1.0f);
        const float b = (bank - c_.bank) - 0.35f * bankRate_;
        WantKey(SDL_SCANCODE_RIGHT, b * rollSign_ > 1.0f);
        WantKey(SDL_SCANCODE_LEFT, b * rollSign_ < -1.0f);
    }
    void LeaveCyclic()
    {
        WantKey(SDL_SCANCODE_UP, false);
        WantKey(SDL_SCANCODE_DOWN, false);
        WantKey(SDL_SCANCODE_LEFT, false);
        WantKey(SDL_SCANCODE_RIGHT, false);
    }

    // Forward speed along the nose and the speed across it, horizontally.
    float ForwardSpeed() const { return Horizontal(c_.nose).dot(Horizontal(c_.vel)); }
    float SideSpeed() const { return Horizontal(c_.side).dot(Horizontal(c_.vel)); }
    // The speed towards the right of the nose (the side axis points left).
    float RightSpeed() const { return -SideSpeed(); }

    // One frame of flight towards a point at a cruising height: turn to it,
    // fly at a speed that falls off near it, come to a stop over it at
    // `arriveHeight` (above ground or sea). True while over it and nearly still.
    bool FlyTo(float x, float z, float arriveHeight, float cruise, float cruiseHeight)
    {
        const float dx = x - c_.pos.x(), dz = z - c_.pos.z();
        const float d = std::hypot(dx, dz);
        const float bearing = Bearing(dx, dz);
        const float offNose = Wrap180(bearing - c_.heading);
        // Far off: turn towards it first, then fly on.
        float speed = std::min(cruise, 0.22f * d);
        if (std::fabs(offNose) > 30.0f)
            speed = std::min(speed, 3.0f);
        // Height: the cruise height over the ground ahead while far, the
        // arrival height near; below it, no faster than the climb clears
        // the highest ground ahead.
        float safeSpeed = cruise;
        const float ground = AheadFloor(x, z, &safeSpeed);
        // 15 m over the ground ahead at the least, or the arrival height
        // where it asks for less, near the point.
        const float clearance = d > 60.0f ? 15.0f : std::min(15.0f, arriveHeight);
        const float wanted = std::max(d > 60.0f ? ground + cruiseHeight : Floor(c_.pos.x(), c_.pos.z()) + arriveHeight,
                                      ground + clearance);
        speed = std::min(speed, safeSpeed);
        HoldHeight(wanted, kClimb);
        SteerTowards(x, z, speed);
        const float still = Horizontal(c_.vel).length();
        return d < 6.0f && still < 2.0f;
    }

    // Sets it down on (x, z): sinks slowly, held over the point, and once
    // on the ground the collective goes right down. True when it rests.
    bool LandAt(float x, float z)
    {
        const float h = c_.height - padHeight_;
        const float still = Horizontal(c_.vel).length();
        if (h > 1.0f) {
            SteerTowards(x, z, 2.0f);
            HoldClimbRate(h > 40.0f ? -6.0f : h > 10.0f ? -2.5f : -0.8f);
            restSince_ = Now();
            return false;
        }
        LeaveCyclic();
        WantKey(SDL_SCANCODE_W, false);
        WantKey(SDL_SCANCODE_S, true);
        if (c_.vel.length() > 0.3f || still > 0.3f)
            restSince_ = Now();
        return Now() - restSince_ > 2.0;
    }

    // The helicopter's height on its pad, taken at the start.
    void TakePadHeight() { padHeight_ = c_.height; }
    float PadHeight() const { return padHeight_; }

    void ReleaseAll() { pacedflight::ReleaseAllKeys(); }

    void Note(const std::string& s)
    {
        char at[32];
        std::snprintf(at, sizeof at, "%7.1f s  ", Now());
        log_ += at + s + "\n";
        if (std::getenv("VEK_AUTOPILOT_TRACE"))
            std::fprintf(stderr, "%s%s\n", at, s.c_str());
    }

    void Trace()
    {
        if (!std::getenv("VEK_AUTOPILOT_TRACE") || pacedflight::ThePace().frames % std::max(1, pacedflight::Fps()) != 0)
            return;
        const VehicleInstance* h = Vehicle();
        std::fprintf(stderr,
                     "%7.1f pos %.0f %.1f %.0f h %.1f v %.1f %.1f %.1f hd %.0f yr %.1f nose %.1f bank %.1f tilt %.0f "
                     "col %.1f ped %.1f hover %d engine %d part %d reached %d landing %d rope %.1f fade %d:%d:%.2f  %s\n",
                     Now(), c_.pos.x(), c_.pos.y(), c_.pos.z(), c_.height, c_.vel.x(), c_.vel.y(), c_.vel.z(),
                     c_.heading, yawRate_, c_.nosePitch, c_.bank, c_.tilt, h ? h->controlState[0] : 0.0f,
                     h ? h->controlState[2] : 0.0f, h ? h->hoverMode : 0, h ? h->engineOn : 0, gMission.currentPart,
                     gMission.reachedTarget, gMission.landingState,
                     h ? h->ropeLength : 0.0f, gScreenFade.state, gScreenFade.action, gScreenFade.level,
                     gHudMessages[0].text);
    }

private:
    static btVector3 Horizontal(const btVector3& v)
    {
        btVector3 h(v.x(), 0.0f, v.z());
        const float n = h.length();
        return n > 1e-6f ? h : btVector3(0, 0, 0);
    }

    // Pedals and cyclic towards (x, z) at no more than `speed`: turned to
    // it while far, the last metres closed at a metre a second.
    void SteerTowards(float x, float z, float speed)
    {
        const float dx = x - c_.pos.x(), dz = z - c_.pos.z();
        const float d = std::hypot(dx, dz);
        const float bearing = Bearing(dx, dz);
        const float offNose = Wrap180(bearing - c_.heading);
        // Close by, the bearing swings about: the heading stays as it is.
        if (d > 15.0f || (d > 5.0f && std::fabs(offNose) < 90.0f))
            HoldHeading(bearing);
        else
            HoldHeading(c_.heading);
        // The speed across the nose and along it, towards the point.
        const float along = d * std::cos(offNose / kDeg), across = d * std::sin(offNose / kDeg);
        // Near it, no slower than a metre a second while more than a metre
        // off: the hover's levelling would hold a smaller tilt back.
        const auto approach = [](float off, float most) {
            float v = 0.4f * off;
            if (std::fabs(off) > 1.0f && std::fabs(v) < 1.0f)
                v = std::copysign(1.0f, off);
            return std::max(-3.0f, std::min(most, v));
        };
        const float wantAlong = approach(along, speed), wantAcross = approach(across, 3.0f);
        // The nose held down about 0.4 degrees for every metre a second
        // flown keeps the speed against the drag; the rest closes the gap.
        const float tilt = d > 300.0f ? 2.0f * maxTilt_ : maxTilt_;
        const float hold = d > 300.0f ? 0.4f * std::max(0.0f, wantAlong) : 0.0f;
        // Near the point the hover's damping eats a small tilt: what is left
        // of the speed asked for builds up more tilt, as a pilot leans on
        // the stick when nothing moves.
        const float dt = 1.0f / (float)pacedflight::Fps();
        if (d < 20.0f) {
            leanAlong_ = std::max(-6.0f, std::min(6.0f, leanAlong_ + 1.5f * (wantAlong - ForwardSpeed()) * dt));
            leanAcross_ = std::max(-6.0f, std::min(6.0f, leanAcross_ + 1.5f * (wantAcross - RightSpeed()) * dt));
        } else {
            leanAlong_ = leanAcross_ = 0.0f;
        }
        const float nose =
            std::max(-tilt, std::min(tilt, hold + leanAlong_ + 1.6f * (wantAlong - ForwardSpeed())));
        // The hull's side axis points left of the nose, and a bank (that side
        // up) slides it to the right.
        const float bank = std::max(-8.0f, std::min(8.0f, leanAcross_ + 1.2f * (wantAcross - RightSpeed())));
        HoldAttitude(nose, bank);
    }

    // The highest floor on the way to (x, z) within the next 1500 m; the
    // speed in *safe lowered so that the climb clears every rise on the way
    // by 40 m.
    float AheadFloor(float x, float z, float* safe) const
    {
        const float dx = x - c_.pos.x(), dz = z - c_.pos.z();
        const float d = std::hypot(dx, dz);
        float top = Floor(c_.pos.x(), c_.pos.z());
        for (float s = 25.0f; s <= 1500.0f && s < d + 25.0f; s += 25.0f) {
            const float f = std::min(1.0f, s / std::max(d, 1.0f));
            const float floor = Floor(c_.pos.x() + dx * f, c_.pos.z() + dz * f);
            top = std::max(top, floor);
            const float rise = floor + 40.0f - c_.pos.y();
            if (rise > 0.0f)
                *safe = std::min(*safe, std::max(2.0f, kClimb * (s - 20.0f) / rise));
        }
        return top;
    }

    // A pedal held for half a second whose turn goes the other way: the
    // pilot had the pedals the wrong way round.
    void LearnPedals()
    {
        const Pace& p = pacedflight::ThePace();
        const int pedal = p.held[SDL_SCANCODE_D] ? 1 : p.held[SDL_SCANCODE_A] ? -1 : 0;
        if (pedal != heldPedal_) {
            heldPedal_ = pedal;
            pedalFrom_ = Now();
            pedalHeading_ = c_.heading;
            return;
        }
        if (pedal == 0 || Now() - pedalFrom_ < 0.8)
            return;
        const float turned = Wrap180(c_.heading - pedalHeading_);
        if (std::fabs(turned) > 8.0f && turned * (float)pedal * pedalSign_ < 0.0f) {
            pedalSign_ = -pedalSign_;
            Note(pedalSign_ > 0 ? "D turns the heading up" : "D turns the heading down");
            pedalFrom_ = Now();
            pedalHeading_ = c_.heading;
        }
    }

    using Pace = pacedflight::Pace;
    int heli_;
    Craft c_;
    double lastT_ = 0.0;
    float yawRate_ = 0.0f, pitchRate_ = 0.0f, bankRate_ = 0.0f, climbAccel_ = 0.0f;
    float pedalSign_ = 1.0f, cyclicSign_ = 1.0f, rollSign_ = 1.0f;
    float maxTilt_ = 12.0f;
    float leanAlong_ = 0.0f, leanAcross_ = 0.0f;
    static constexpr float kClimb = 10.0f;  // m/s the pilot climbs at most
    float padHeight_ = 0.0f;
    int heldPedal_ = 0;
    double pedalFrom_ = 0.0;
    float pedalHeading_ = 0.0f;
    double lastUse_ = -10.0, lastEngineKey_ = -10.0, lastHoverKey_ = -10.0, lastCloser_ = 0.0, restSince_ = 0.0;
    float bestDoor_ = 1e9f;
    std::string log_;
};

}  // namespace autopilot
