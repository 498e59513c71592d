// The real program in the test process on the generated content, held at 5,
// 10, 20 or 60 frames a second by the paced clock, flown with keys pressed and
// let go at clock times as a person presses them. Each run begins as a
// player's does: the free flight from the program's flight start, the pilot
// on foot beside the helicopter, walking to its door (W and the look keys)
// and boarding with E.
//
// The missions are won by a pilot that reads the part and its targets and
// presses keys; at 10 frames a second mission 1 is won, the player goes back
// through the menu and the room to the monitor's "Start", and mission 2 is won
// in the same run of the program.
//
// Each ctest entry runs one case at one rate (the gtest filter picks it), so
// that they run side by side. The climb runs write their paths to
// VEK_PACED_PATHS, and a last entry compares the rates.
//
// VEK_PACED_SHOTS names a folder for pictures; VEK_AUTOPILOT_TRACE prints the
// helicopter's state once a second.
#include "autopilot.h"
#include "image_writers.h"
#include "paced_flight.h"

#include "bitmap_font.h"
#include "flight_start.h"
#include "frame_readback.h"
#include "game_hooks.h"
#include "game_keys.h"
#include "menu_click.h"
#include "menu_frame.h"
#include "menu_start.h"
#include "preflight_room.h"
#include "room_input.h"
#include "game_camera.h"
#include "game_loop.h"
#include "mission_block.h"
#include "mission_run.h"
#include "profile.h"
#include "player_state.h"
#include "screen_fade.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "bucket_rope.h"
#include "vek_physics_body.h"
#include "aircraft_def.h"
#include "loading_screen.h"
#include "vek_physics_utils.h"
#include "walk_to.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using autopilot::Pilot;
using pacedflight::Frame;
using pacedflight::HoldKey;
using pacedflight::Now;

void Shot(const std::string& name)
{
    const char* dir = std::getenv("VEK_PACED_SHOTS");
    if (!dir)
        return;
    const std::vector<uint8_t> frame = vektest::ReadBackBuffer(gScreenWidth, gScreenHeight);
    contentgen::WritePng(std::string(dir) + "/" + name + ".png", frame.data(), gScreenWidth, gScreenHeight, false);
}

// The program at `fps` in a free flight, the pilot walked to the door and
// seated; the pilot's log in *log. False with the reason in *why.
bool StartSeated(vektest::TempDir& home, int fps, Pilot* pilot, std::string* why)
{
    pacedflight::UseSmallSettings();
    if (!pacedflight::StartPacedFlight(home.path(), vektest::RunDir(), fps, 0, why))
        return false;
    pilot->Observe();
    if (!gPlayerOnFoot || !pilot->Vehicle()) {
        *why = "the free flight does not start on foot beside a helicopter";
        return false;
    }
    // The hand-over fade, then a walk of at most a minute.
    pacedflight::RunUntil([] { return gScreenFade.state == 0; }, 10.0);
    pilot->TakePadHeight();
    const bool seated = pacedflight::RunUntil(
        [&] {
            pilot->Observe();
            if (pilot->Seated() && gScreenFade.state == 0)
                return true;
            pilot->WalkToDoorAndBoard();
            return false;
        },
        60.0);
    pilot->StopWalking();
    if (!seated) {
        float x = 0, z = 0;
        pilot->DoorPoint(&x, &z);
        *why = "not seated after a minute's walk: " + std::to_string(vektest::WalkerDistance(x, z)) + " m from the door";
        return false;
    }
    pacedflight::RunFor(1.0);
    return true;
}

// A run seated in the helicopter on its pad, and the helicopter as it stood there.
struct SeatedRun {
    vektest::TempDir home;
    Pilot pilot;
    autopilot::Craft pad;
    std::string why;
    bool ok;
    explicit SeatedRun(int fps) : ok(StartSeated(home, fps, &pilot, &why))
    {
        pilot.Observe();
        pad = pilot.State();
    }
};

std::string Describe(const autopilot::Craft& c)
{
    char s[200];
    std::snprintf(s, sizeof s, "at %.1f %.1f %.1f, %.1f above the floor, tilted %.0f degrees, speed %.1f", c.pos.x(),
                  c.pos.y(), c.pos.z(), c.height, c.tilt, c.vel.length());
    return s;
}

// ---- Engine on, no other key: after a minute it stands upright on its pad.

void EngineOnStaysOnPad(int fps)
{
    SeatedRun run(fps);
    ASSERT_TRUE(run.ok) << run.why;
    Pilot& pilot = run.pilot;
    const autopilot::Craft pad = run.pad;
    const double start = Now();
    HoldKey(start + 0.2, 0.3, SDL_SCANCODE_R);
    float worstTilt = 0.0f, highest = 0.0f, farthest = 0.0f;
    pacedflight::RunFor(60.0, [&] {
        pilot.Observe();
        pilot.Trace();
        const autopilot::Craft& c = pilot.State();
        worstTilt = std::max(worstTilt, c.tilt);
        highest = std::max(highest, c.pos.y() - pad.pos.y());
        farthest = std::max(farthest, std::hypot(c.pos.x() - pad.pos.x(), c.pos.z() - pad.pos.z()));
    });
    Shot("pad_after_a_minute_" + std::to_string(fps));
    VehicleInstance* h = pilot.Vehicle();
    ASSERT_NE(h, nullptr);
    const autopilot::Craft& c = pilot.State();
    EXPECT_EQ(h->engineOn, 1);
    EXPECT_EQ(h->rotorSpeed, 20.0f) << "the rotor at full speed";
    EXPECT_NE(h->mainRotorHinge, nullptr) << "the rotor is still on";
    EXPECT_LT(c.tilt, 10.0f) << "upright: " << Describe(c);
    EXPECT_LT(std::fabs(c.pos.y() - pad.pos.y()), 0.5f) << "on the pad: " << Describe(c);
    EXPECT_LT(std::hypot(c.pos.x() - pad.pos.x(), c.pos.z() - pad.pos.z()), 1.0f) << "where it stood: " << Describe(c);
    EXPECT_LT(c.vel.length(), 0.3f) << "at rest";
    EXPECT_LT(worstTilt, 15.0f) << "it never tipped";
    EXPECT_LT(highest, 1.0f) << "it never left the pad";
    EXPECT_LT(farthest, 2.0f) << "it never slid off";
    pacedflight::EndProgram();
}

TEST(PacedFlight, EngineOnStaysOnPadAt5) { EngineOnStaysOnPad(5); }
TEST(PacedFlight, EngineOnStaysOnPadAt10) { EngineOnStaysOnPad(10); }
TEST(PacedFlight, EngineOnStaysOnPadAt20) { EngineOnStaysOnPad(20); }
TEST(PacedFlight, EngineOnStaysOnPadAt60) { EngineOnStaysOnPad(60); }

// ---- R, W held a second, H, pedals: the climb, the hover, the turn.

struct PathPoint {
    double t;  // seconds since R
    float x, y, z;
};

std::string PathFile(int fps)
{
    const char* dir = std::getenv("VEK_PACED_PATHS");
    return std::string(dir ? dir : ".") + "/climb_path_" + std::to_string(fps) + ".txt";
}

void ClimbHoverTurn(int fps)
{
    SeatedRun run(fps);
    ASSERT_TRUE(run.ok) << run.why;
    Pilot& pilot = run.pilot;
    const autopilot::Craft pad = run.pad;
    // The script in seconds from R: the rotor is at speed after about 14 s.
    const double r = Now() + 0.2;
    const double lift = r + 16.0, hover = lift + 10.0, turn = hover + 35.0, end = turn + 8.0;
    HoldKey(r, 0.3, SDL_SCANCODE_R);
    HoldKey(lift, 1.0, SDL_SCANCODE_W);
    HoldKey(hover, 0.3, SDL_SCANCODE_H);
    HoldKey(turn, 5.0, SDL_SCANCODE_A);

    std::vector<PathPoint> path;
    float worstTilt = 0.0f, climbLow = 1e9f, climbHigh = -1e9f, holdLow = 1e9f, holdHigh = -1e9f;
    float turned = 0.0f, lastHeading = 0.0f;
    bool hoverOn = false;
    pacedflight::RunFor(end - Now(), [&] {
        pilot.Observe();
        pilot.Trace();
        const autopilot::Craft& c = pilot.State();
        const double t = Now();
        worstTilt = std::max(worstTilt, c.tilt);
        path.push_back({t - r, c.pos.x() - pad.pos.x(), c.pos.y() - pad.pos.y(), c.pos.z() - pad.pos.z()});
        // From 4 s after W let go until H: climbing.
        if (t > lift + 5.0 && t < hover) {
            climbLow = std::min(climbLow, c.vel.y());
            climbHigh = std::max(climbHigh, c.vel.y());
        }
        // From 5 s after H for 30 s: the height holds.
        if (t > hover + 5.0 && t <= turn) {
            holdLow = std::min(holdLow, c.pos.y());
            holdHigh = std::max(holdHigh, c.pos.y());
            hoverOn = pilot.Vehicle() && pilot.Vehicle()->hoverMode;
            lastHeading = c.heading;
        }
        if (t > turn) {
            turned += autopilot::Wrap180(c.heading - lastHeading);
            lastHeading = c.heading;
        }
        if (std::fabs(t - (hover + 20.0)) < 0.5 / fps)
            Shot("hover_" + std::to_string(fps));
    });
    ASSERT_FALSE(path.empty());

    EXPECT_GT(path[path.size() - 1].y, 5.0f) << "it lifted off";
    EXPECT_GT(climbLow, 0.3f) << "a steady climb after W: " << climbLow << " to " << climbHigh << " m/s";
    EXPECT_LT(climbHigh, 15.0f) << "a climb a pilot can follow";
    EXPECT_TRUE(hoverOn) << "H switched the hover on";
    EXPECT_LT(holdHigh - holdLow, 2.0f) << "the height over 30 s of hover: " << holdLow - pad.pos.y() << " to "
                                        << holdHigh - pad.pos.y();
    EXPECT_GT(std::fabs(turned), 60.0f) << "5 s of pedal";
    EXPECT_LT(worstTilt, 30.0f) << "no tumble";
    EXPECT_NE(pilot.Vehicle()->mainRotorHinge, nullptr);

    std::ofstream out(PathFile(fps));
    for (const PathPoint& p : path)
        out << p.t << " " << p.x << " " << p.y << " " << p.z << "\n";
    pacedflight::EndProgram();
}

TEST(PacedFlight, ClimbHoverTurnAt10) { ClimbHoverTurn(10); }
TEST(PacedFlight, ClimbHoverTurnAt60) { ClimbHoverTurn(60); }

std::vector<PathPoint> ReadPath(int fps)
{
    std::vector<PathPoint> path;
    std::ifstream in(PathFile(fps));
    PathPoint p;
    while (in >> p.t >> p.x >> p.y >> p.z)
        path.push_back(p);
    return path;
}

// The point of a path at time t, between its samples.
PathPoint At(const std::vector<PathPoint>& path, double t)
{
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i].t >= t) {
            const PathPoint& a = path[i - 1];
            const PathPoint& b = path[i];
            const float f = (float)((t - a.t) / std::max(1e-9, b.t - a.t));
            return {t, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
        }
    return path.empty() ? PathPoint{t, 0, 0, 0} : path.back();
}

// The same keys at the same times give the same flight at 10 and at 60 frames a second.
TEST(PacedFlight, ClimbPathsAgreeAt10And60)
{
    const std::vector<PathPoint> slow = ReadPath(10), fast = ReadPath(60);
    ASSERT_GT(slow.size(), 100u) << "run the climb at 10 first: " << PathFile(10);
    ASSERT_GT(fast.size(), 100u) << "run the climb at 60 first: " << PathFile(60);
    const double end = std::min(slow.back().t, fast.back().t);
    float worst = 0.0f;
    double worstAt = 0.0;
    for (double t = 0.0; t <= end; t += 1.0) {
        const PathPoint a = At(slow, t), b = At(fast, t);
        const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        if (d > worst) {
            worst = d;
            worstAt = t;
        }
    }
    const PathPoint a = At(slow, end), b = At(fast, end);
    const float last = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    EXPECT_LT(last, 5.0f) << "the ends: " << a.x << " " << a.y << " " << a.z << " at 10, " << b.x << " " << b.y << " "
                          << b.z << " at 60";
    EXPECT_LT(worst, 10.0f) << "the paths apart by " << worst << " m at " << worstAt << " s";
}

}  // namespace

// ---- Missions won by flying: the pilot reads the mission's part and its
// targets and does what the part asks, with keys alone.

// A place on the ground: the mission files give such a target a height
// below zero (a ring whose sphere reaches down to the ground is still a
// place to hover in).
bool OnTheGround(const MissionTarget& t) { return t.point.y < 0.0f; }
// A place to land: on the ground, as the file gave it or as the mission's
// set-up put it there.
bool LandingPlace(const MissionTarget& t)
{
    return OnTheGround(t) || t.point.y - autopilot::Floor(t.point.x, t.point.z) < 2.0f;
}

class MissionPilot {
public:
    // As a person flies: a ring that only asks to be reached is flown
    // through at speed, off its middle, and a landing place is set down on
    // away from its middle, the engine stopped once on the ground.
    MissionPilot(Pilot* pilot, bool asAPerson) : p_(*pilot), person_(asAPerson) {}

    // One frame's decisions.
    void Step()
    {
        const MissionPart* part = CurrentMissionPart();
        if (!part || !gMission.active)
            return;
        if (gMission.currentPart != lastPart_) {
            lastPart_ = gMission.currentPart;
            landed_ = landing_ = passing_ = false;
            std::string targets;
            for (int32_t t = 0; t < part->targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
                char s[96];
                const VEK_Vec4& q = part->targets[t].point;
                std::snprintf(s, sizeof s, " [target %.0f %.0f %.0f r %.0f]", q.x, q.y, q.z, q.w);
                targets += s;
            }
            p_.Note("part " + std::to_string(lastPart_) + " type " + std::to_string(part->type) + ": " +
                    (part->text ? part->text : "") + targets);
        }
        VehicleInstance* h = p_.Vehicle();
        switch (part->type) {
        case 11:  // walk to the helicopter
            if (p_.Seated())
                GetOut();
            else
                WalkToHull();
            return;
        case 14:  // in the helicopter
            Board();
            return;
        case 17:  // out of it
            if (p_.Seated())
                GetOut();
            return;
        case 20:  // engine on
            if (!p_.Seated())
                return Board();
            Steady();
            if (h && !h->engineOn)
                p_.EngineKey();
            return;
        case 21:  // engine off, on the ground
            if (!p_.Seated())
                return Board();
            if (!Land())
                return;
            if (h && h->engineOn)
                p_.EngineKey();
            return;
        case 22:  // climb
            if (!p_.Seated())
                return Board();
            if (!Airborne())
                return;
            Hold(p_.State().pos.x(), p_.State().pos.z(), 65.0f);
            return;
        case 23:  // hover mode
            if (!p_.Seated())
                return Board();
            if (!Airborne())
                return;
            Hold(holdX_, holdZ_, 65.0f);
            if (h && !h->hoverMode)
                p_.HoverKey();
            return;
        case 1:
        case 2:
        case 25:
            if (!p_.Seated())
                return Board();
            // Set down in the place a landing part asks for: the engine
            // stays off while the part waits (the people board or leave).
            if (part->type != 1 && part->rescueType == 0 && RestsIn(*part)) {
                // Where a landing part was set down, from its target's middle.
                if (part->type == 25 && landedOff_ < 0.0f)
                    landedOff_ = std::hypot(part->targets[0].point.x - p_.State().pos.x(),
                                            part->targets[0].point.z - p_.State().pos.z());
                p_.ReleaseAll();
                if (h && h->engineOn)
                    p_.EngineKey();
                return;
            }
            if (!Airborne())
                return;
            if (part->rescueType != 0)
                return Hoist(*part);
            return Reach(*part);
        case 30:  // a buoy into each ring
            if (!p_.Seated())
                return Board();
            if (!Airborne())
                return;
            return DropBuoys(*part);
        default:
            p_.Note("a part of type " + std::to_string(part->type) + ": the pilot does not know it");
            return;
        }
    }

private:
    void Board()
    {
        p_.LeaveCollective();
        if (!p_.Seated())
            p_.WalkToDoorAndBoard();
    }

    void GetOut()
    {
        p_.ReleaseAll();
        VehicleInstance* h = p_.Vehicle();
        if (h && h->engineOn)
            p_.EngineKey();
        else
            p_.UseKey();
    }

    void WalkToHull()
    {
        VehicleInstance* h = p_.Vehicle();
        if (!h)
            return;
        p_.WalkTowards(p_.State().pos.x(), p_.State().pos.z(), 1.0f);
    }

    // On the ground with the rotor still coming up: nothing but the engine.
    void Steady()
    {
        p_.LeaveCollective();
        p_.LeavePedals();
        p_.LeaveCyclic();
        holdX_ = p_.State().pos.x();
        holdZ_ = p_.State().pos.z();
    }

    // False while the rotor spins up on the ground.
    bool Airborne()
    {
        VehicleInstance* h = p_.Vehicle();
        if (!h)
            return false;
        if (!h->engineOn) {
            Steady();
            p_.EngineKey();
            return false;
        }
        if (h->rotorSpeed < 20.0f && p_.State().height - p_.PadHeight() < 2.0f) {
            Steady();
            return false;
        }
        return true;
    }

    void Hold(float x, float z, float height)
    {
        holdX_ = x;
        holdZ_ = z;
        p_.FlyTo(x, z, height, 0.0f, height);
    }

    void Reach(const MissionPart& part)
    {
        const MissionTarget* target = nullptr;
        for (int32_t t = 0; t < part.targetCount && t < MISSION_TARGET_CAPACITY; ++t)
            if (!part.targets[t].done) {
                target = &part.targets[t];
                break;
            }
        if (!target)
            return Hold(holdX_, holdZ_, 65.0f);
        float x = target->point.x, z = target->point.z;
        if (person_ && part.type == 1 && part.pointTimeMs == 0)
            return PassThrough(*target);
        if (person_ && part.type != 1 && LandingPlace(*target))
            OffMiddle(*target, &x, &z);
        holdX_ = x;
        holdZ_ = z;
        // The hover mode holds the attitude level against the cyclic: off
        // for a long leg, on again for the last metres.
        const float away = std::hypot(x - p_.State().pos.x(), z - p_.State().pos.z());
        if (away > 300.0f)
            p_.SetHover(false);
        else if (away < 60.0f && p_.ForwardSpeed() < 5.0f && !landing_)
            p_.SetHover(true);
        // A part that waits on the ground (a landing, people boarding or
        // leaving) is set down in its place; a ring is flown into.
        if (!(part.type == 1 ? OnTheGround(*target) : LandingPlace(*target))) {
            // A ring on the sea or the meadow is held 10 m over it at the least.
            const float over = std::max(10.0f, target->point.y - autopilot::Floor(x, z));
            p_.FlyTo(x, z, over, kCruise, std::max(over, 60.0f));
            return;
        }
        // A place on the ground: over it, then down, then the engine off.
        const float dx = x - p_.State().pos.x(), dz = z - p_.State().pos.z();
        if (!landing_ && !(std::hypot(dx, dz) < 8.0f && p_.FlyTo(x, z, 12.0f, kCruise, 60.0f))) {
            if (std::hypot(dx, dz) >= 8.0f)
                p_.FlyTo(x, z, 12.0f, kCruise, 60.0f);
            return;
        }
        // Set down outside the target: up and over it again.
        if (landed_ && std::hypot(dx, dz) > target->point.w) {
            p_.Note("landed outside the target: again");
            landed_ = landing_ = false;
            return;
        }
        landing_ = true;
        if (Land() && part.type != 1) {
            VehicleInstance* h = p_.Vehicle();
            if (h && h->engineOn)
                p_.EngineKey();
        }
    }

public:
    // The first landing part's touch-down from its target's middle (-1 none),
    // and how near the pass-through part's middle the helicopter came (-1 none).
    float landedOff_ = -1.0f, passClosest_ = -1.0f;

private:
    // Through the ring at 30 m/s, 30 m over the ground, on a line that
    // passes half its radius from its middle; far off, the cruise towards it.
    void PassThrough(const MissionTarget& target)
    {
        const float x = target.point.x, z = target.point.z;
        const float dx = x - p_.State().pos.x(), dz = z - p_.State().pos.z();
        const float d = std::hypot(dx, dz);
        p_.SetHover(false);
        if (!passing_ && d > 600.0f) {
            p_.FlyTo(x, z, 60.0f, kCruise, 60.0f);
            return;
        }
        if (!passing_) {
            // The line is fixed once: aimed beside the middle and on past it.
            passing_ = true;
            const float ux = dx / d, uz = dz / d;
            passX_ = x - uz * 0.5f * target.point.w + ux * 1000.0f;
            passZ_ = z + ux * 0.5f * target.point.w + uz * 1000.0f;
            p_.Note("through the ring, half its radius off its middle");
        }
        p_.FlyTo(passX_, passZ_, 30.0f, 30.0f, 30.0f);
        if (passClosest_ < 0.0f || d < passClosest_)
            passClosest_ = d;
    }

    // A point inside a landing place, 15 m from its middle (or two thirds of
    // a smaller radius), on the side away from the helicopter's way in.
    static void OffMiddle(const MissionTarget& target, float* x, float* z)
    {
        const float off = std::min(15.0f, target.point.w * 2.0f / 3.0f);
        *x = target.point.x + off * 0.6f;
        *z = target.point.z + off * 0.8f;
    }

    // At rest on the ground inside the part's first open target, a place on the ground.
    bool RestsIn(const MissionPart& part) const
    {
        for (int32_t t = 0; t < part.targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
            const MissionTarget& target = part.targets[t];
            if (target.done)
                continue;
            const autopilot::Craft& c = p_.State();
            const float off = std::hypot(target.point.x - c.pos.x(), target.point.z - c.pos.z());
            return LandingPlace(target) && off < target.point.w - 2.0f && c.height - p_.PadHeight() < 1.0f &&
                   c.vel.length() < 0.5f;
        }
        return false;
    }

    // The person on the rope: the winch held still over the target, low
    // enough for the rope's end to reach the person's hands, until the part
    // moves on (the hoist pays out and reels in by itself).
    void Hoist(const MissionPart& part)
    {
        if (part.targetCount < 1)
            return;
        const MissionTarget& target = part.targets[0];
        const float x = target.point.x, z = target.point.z;
        holdX_ = x;
        holdZ_ = z;
        const float feet = gMission.ropePerson ? gMission.ropePerson->y : target.point.y;
        const float away = std::hypot(x - p_.State().pos.x(), z - p_.State().pos.z());
        if (away > 300.0f)
            p_.SetHover(false);
        else if (away < 60.0f && p_.ForwardSpeed() < 5.0f)
            p_.SetHover(true);
        const float over = feet + kWinchOverFeet - autopilot::Floor(x, z);
        p_.FlyTo(x, z, over, kCruise, 60.0f);
        if (gCargoHookBody && gCargoHookBody->body && gMission.ropePerson && std::getenv("VEK_AUTOPILOT_TRACE") &&
            pacedflight::ThePace().frames % pacedflight::Fps() == 0) {
            VEK_Matrix hook;
            VEK_GetBodyTransform(&hook, gCargoHookBody->body);
            const VEK_Vec4 r = VEK_MulMatrixVector(
                hook, VEK_Vec4(gRopeAttachBottom[0], gRopeAttachBottom[1], gRopeAttachBottom[2]));
            const MissionPerson* q = gMission.ropePerson;
            char s[200];
            std::snprintf(s, sizeof s, "rope end %.1f %.1f %.1f, person %.1f %.1f %.1f, apart %.1f", r.x, r.y, r.z,
                          q->x, q->y, q->z, std::sqrt((r.x - q->x) * (r.x - q->x) + (r.y - q->y) * (r.y - q->y) +
                                                      (r.z - q->z) * (r.z - q->z)));
            p_.Note(s);
        }
    }

    // Over each ring of the part in turn, slow and low, E drops a buoy.
    void DropBuoys(const MissionPart& part)
    {
        const int32_t n = std::min(part.targetCount, (int32_t)MISSION_TARGET_CAPACITY);
        while (ring_ < n && buoyDropped_[ring_])
            ++ring_;
        if (ring_ >= n)
            return Hold(holdX_, holdZ_, 20.0f);
        const MissionTarget& target = part.targets[ring_];
        const float x = target.point.x, z = target.point.z;
        holdX_ = x;
        holdZ_ = z;
        const float away = std::hypot(x - p_.State().pos.x(), z - p_.State().pos.z());
        if (away > 300.0f)
            p_.SetHover(false);
        else if (away < 60.0f && p_.ForwardSpeed() < 5.0f)
            p_.SetHover(true);
        const bool over = p_.FlyTo(x, z, 15.0f, kCruise, 60.0f);
        if (over && away < 4.0f) {
            p_.UseKey();
            buoyDropped_[ring_] = true;
            p_.Note("buoy over ring " + std::to_string(ring_));
        }
    }

    // True once it rests on the ground.
    bool Land()
    {
        if (landed_)
            return true;
        landed_ = p_.LandAt(holdX_, holdZ_);
        if (landed_)
            p_.Note("landed");
        return landed_;
    }

    static constexpr float kCruise = 45.0f;
    // The hull over the person's feet: the rope's end hangs some 8 m below the
    // hull and the hands reach 4 m, while the winch must stay 9 m clear of
    // the rock below it for the rope to go down.
    static constexpr float kWinchOverFeet = 11.0f;
    int32_t ring_ = 0;
    bool buoyDropped_[MISSION_TARGET_CAPACITY] = {};
    Pilot& p_;
    bool person_ = false;
    bool passing_ = false;
    float passX_ = 0.0f, passZ_ = 0.0f;
    int32_t lastPart_ = -1;
    bool landed_ = false, landing_ = false;
    float holdX_ = 0.0f, holdZ_ = 0.0f;
};

int32_t StatsValue(int offset)
{
    const std::string bytes = vektest::ReadText(ProfileFolder(gProfile) + "/stats.txt");
    int32_t v = -1;
    if ((int)bytes.size() >= offset + 4)
        std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Flies the running mission to its end: won, and the next mission the current one.
void FlyMissionToItsEnd(int fps, int mission, double minutes, bool asAPerson = false)
{
    ASSERT_TRUE(gMission.active) << "the mission runs";
    ASSERT_EQ(gMission.missionNumber, mission);
    const int32_t progress = gProgressMissions;
    Pilot pilot;
    pilot.Observe();
    pilot.TakePadHeight();
    MissionPilot missionPilot(&pilot, asAPerson);
    const bool ended = pacedflight::RunUntil(
        [&] {
            pilot.Observe();
            pilot.Trace();
            if (!gMission.active || gMission.failed)
                return true;
            // The rotor broke off: nothing flies on.
            if (const VehicleInstance* h = pilot.Vehicle(); h && h->hullBody && !h->mainRotorHinge)
                return true;
            if (gIntroCamera == 0)
                missionPilot.Step();
            return false;
        },
        minutes * 60.0);
    Shot("mission_" + std::to_string(mission) + "_end_" + std::to_string(fps));
    const MissionPart* part = CurrentMissionPart();
    const VehicleInstance* heli = pilot.Vehicle();
    ASSERT_FALSE(heli && heli->hullBody && !heli->mainRotorHinge)
        << "the helicopter broke its rotor at part " << gMission.currentPart << "\n"
        << pilot.Log() << Describe(pilot.State());
    ASSERT_TRUE(ended) << "the mission still runs at part " << gMission.currentPart << " of " << gMission.partCount
                       << " (type " << (part ? part->type : -1) << ")\n"
                       << pilot.Log() << Describe(pilot.State());
    ASSERT_FALSE(gMission.failed) << "the mission failed at part " << gMission.currentPart << "\n"
                                  << pilot.Log() << Describe(pilot.State());
    EXPECT_EQ(gMission.missionNumber, mission + 1) << "the next mission is the current one";
    EXPECT_EQ(StatsValue(40), progress + 1) << "stats.txt holds one mission more";
    if (asAPerson) {
        EXPECT_GT(missionPilot.passClosest_, 15.0f) << "the first ring is flown through off its middle\n"
                                                     << pilot.Log();
        EXPECT_GE(missionPilot.landedOff_, 10.0f) << "the landing place is set down on off its middle\n"
                                                  << pilot.Log();
    }
    // The success screen's seconds.
    pacedflight::RunFor(3.0);
    Shot("mission_" + std::to_string(mission) + "_success_" + std::to_string(fps));
    pilot.ReleaseAll();
    pacedflight::RunFor(0.5);
}

void WinMission(int fps, int mission, double minutes)
{
    vektest::TempDir home;
    pacedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(pacedflight::StartPacedFlight(home.path(), vektest::RunDir(), fps, mission, &why)) << why;
    FlyMissionToItsEnd(fps, mission, minutes);
    if (testing::Test::HasFatalFailure())
        return;
    pacedflight::EndProgram();
}

// ---- From a won mission back to the room as a player goes: Esc opens the
// menu over the flight, its first entry opens the room, the mouse turns the
// view onto the monitor and clicks it, and the sheet's "Start" is clicked
// until the flight begins. The menu, the room and the sheet run their own
// loops: each of their frames moves the paced clock one frame on.

namespace {

struct RoomVisit {
    bool inMenu = false, inRoom = false, inSheet = false;
    int frames = 0, sheetFrames = 0, sheets = 0, startClicks = 0;
    int result = -1;
    vektest::RoomClicker monitor{SPOT_MONITOR};
    int monitorClicks = 0;
    FrameSeam kitPump = nullptr;
    PreflightPageSeams pages = {};
    void (*runMenu)(int32_t) = nullptr;
};
RoomVisit sVisit;

// Gives up after this many frames of the menu's screens: Esc until the menu
// is left, so that the test ends and says where.
const int kVisitFrames = 3000;

void Click(int frame, int at)
{
    if (frame == at)
        vektest::PushButton(SDL_BUTTON_LEFT, true);
    else if (frame == at + 3)
        vektest::PushButton(SDL_BUTTON_LEFT, false);
}

void VisitFrame()
{
    if (sVisit.kitPump)
        sVisit.kitPump();
    if (!sVisit.inMenu)
        return;
    pacedflight::Pace& pace = pacedflight::ThePace();
    pace.ticks += pace.ticksPerFrame;
    ++pace.frames;
    const int f = ++sVisit.frames;
    if (f == 1)
        vektest::PushKey(SDL_SCANCODE_ESCAPE, false);  // the key that opened the menu let go
    if (f > kVisitFrames) {
        vektest::PushKey(SDL_SCANCODE_ESCAPE, (f & 1) != 0);
        return;
    }
    if (sVisit.inSheet) {
        // The pointer on "Start", clicked until the flight begins.
        const int s = ++sVisit.sheetFrames;
        const double width = MeasureTextWidth(MenuText(63).c_str(), 1);
        vektest::PushMotion((int)(0.31 * gScreenWidth - 0.3 * width), (int)(0.835 * gScreenHeight));
        if (s % 15 == 5)
            ++sVisit.startClicks;
        Click(s % 15, 5);
        return;
    }
    if (sVisit.inRoom) {
        // Turned to the monitor and clicked; again if the sheet did not open.
        if (sVisit.monitor.Step()) {
            ++sVisit.monitorClicks;
            sVisit.monitor = vektest::RoomClicker(SPOT_MONITOR);
        }
        return;
    }
    // The menu: its first entry.
    int x = 0, y = 0;
    vektest::MenuRowPoint(gScreenWidth, gScreenHeight, 3, &x, &y);
    vektest::PushMotion(x, y);
    Click(f % 30, 10);
}

bool VisitStalled() { return sVisit.frames > kVisitFrames + 100; }

int32_t RoomInVisit()
{
    sVisit.inRoom = true;
    sVisit.result = RunPreflightScreen();
    sVisit.inRoom = false;
    return sVisit.result;
}

bool SheetInVisit(bool interactive)
{
    if (!interactive)
        return sVisit.pages.drawHeliDataSheet(false);
    sVisit.inSheet = true;
    sVisit.sheetFrames = 0;
    ++sVisit.sheets;
    const bool fly = sVisit.pages.drawHeliDataSheet(true);
    sVisit.inSheet = false;
    return fly;
}

// Esc in flight, then the menu, the room and the sheet as above; true once
// a mission flight has started. The visit's story in *why otherwise.
bool VisitRoomAndStart(std::string* why)
{
    sVisit = RoomVisit();
    PrepareMenu(VisitStalled);
    gFlightStartCalls.runPreflight = RoomInVisit;
    sVisit.pages = gPreflightPageSeams;
    gPreflightPageSeams.drawHeliDataSheet = SheetInVisit;
    sVisit.kitPump = gPumpTestPanelHook;
    gPumpTestPanelHook = VisitFrame;
    sVisit.runMenu = gGameKeySeams.runMenu;
    gGameKeySeams.runMenu = [](int32_t inGame) {
        sVisit.inMenu = true;
        sVisit.runMenu(inGame);
        sVisit.inMenu = false;
    };
    pacedflight::TapKey(SDL_SCANCODE_ESCAPE, 0.3);
    pacedflight::RunUntil([] { return sVisit.frames > 0; }, 5.0);
    gPumpTestPanelHook = sVisit.kitPump;
    gPreflightPageSeams = sVisit.pages;
    vektest::PushButton(SDL_BUTTON_LEFT, false);  // the click on "Start" let go
    char story[200];
    std::snprintf(story, sizeof story,
                  "%d frames in the menu's screens, %d clicks on the monitor, %d sheets, %d clicks on Start, "
                  "the room's result %d",
                  sVisit.frames, sVisit.monitorClicks, sVisit.sheets, sVisit.startClicks, sVisit.result);
    *why = story;
    return sVisit.result == PREFLIGHT_MISSION && gMission.active && gQuit == 0;
}

}  // namespace

TEST(PacedFlight, MissionOneWonByFlyingAt60) { WinMission(60, 1, 25.0); }
// The man overboard: the sailor hoisted off the skerry, flown to the base,
// the wreck marked with buoys.
TEST(PacedFlight, HoistRescueWonByFlyingAt10) { WinMission(10, 5, 25.0); }

// Mission 1 won, then back through the menu and the room to "Start" and
// mission 2 won in the same run of the program as a person flies it: through
// the farm's ring at speed off its middle, set down by the barn away from the
// landing place's middle with the engine stopped on the ground; the farmer and
// his wife flown to the church square, then back to the base.
TEST(PacedFlight, MissionsOneAndTwoWonByFlyingAt10)
{
    vektest::TempDir home;
    pacedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(pacedflight::StartPacedFlight(home.path(), vektest::RunDir(), 10, 1, &why)) << why;
    FlyMissionToItsEnd(10, 1, 25.0);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(VisitRoomAndStart(&why)) << why;
    ASSERT_EQ(gMission.missionNumber, 2) << why;
    Shot("mission_2_start_10");
    FlyMissionToItsEnd(10, 2, 25.0, true);
    if (HasFatalFailure())
        return;
    pacedflight::EndProgram();
}

// ---- The use key: one press, one get-in or get-out, at any frame rate.
//
// A frame longer than a 60th runs the vehicles and the walker in several
// steps, each reading the use key; the fade runs the get-in or get-out at
// full black, frames after the press. A press must act once: a tap at the
// door gets the pilot in and nothing more, a key held through the get-out
// does not get him back in, and a new press does act.

namespace {

// Counts the pilot's changes between on foot and aboard, once a frame.
struct Boardings {
    int in = 0, out = 0;
    int last = gPlayerOnFoot;
    void Watch()
    {
        if (gPlayerOnFoot != last)
            ++(gPlayerOnFoot ? out : in);
        last = gPlayerOnFoot;
    }
};

// Frames for `seconds`, counting the boardings.
void Watch(Boardings* b, double seconds)
{
    pacedflight::RunFor(seconds, [b] { b->Watch(); });
}

// Seated with the engine off: E held for `hold` seconds through the get-out
// gets the pilot out once and, still held at the door, not back in; a new
// tap gets him in again.
void HeldOutThenTappedIn(double hold, double watch)
{
    Boardings b;
    HoldKey(Now() + 0.001, hold, SDL_SCANCODE_E);
    Watch(&b, watch);
    EXPECT_EQ(b.out, 1) << "E held gets the pilot out";
    EXPECT_EQ(b.in, 0) << "and, still held at the door, not back in";
    EXPECT_EQ(gPlayerOnFoot, 1);
    b = Boardings();
    pacedflight::TapKey(SDL_SCANCODE_E, 0.25);
    Watch(&b, 5.0);
    EXPECT_EQ(b.in, 1) << "a new tap at the door gets him in";
    EXPECT_EQ(b.out, 0);
}

// The helicopter on its pad, the pilot walked to its door: one tap of E gets
// him in once, and he stays in, the engine off, with no key down; E held
// through the get-out gets him out once; a new tap gets him in again.
void HelicopterUseKey(int fps)
{
    vektest::TempDir home;
    std::string why;
    pacedflight::UseSmallSettings();
    ASSERT_TRUE(pacedflight::StartPacedFlight(home.path(), vektest::RunDir(), fps, 2, &why)) << why;
    pacedflight::RunUntil([] { return gScreenFade.state == 0; }, 10.0);
    Pilot pilot;
    pilot.Observe();
    float x = 0, z = 0;
    ASSERT_TRUE(pilot.DoorPoint(&x, &z));
    ASSERT_TRUE(pacedflight::RunUntil([&] { return pilot.WalkTowards(x, z, 1.2f); }, 60.0))
        << vektest::WalkerDistance(x, z) << " m from the door";
    pilot.StopWalking();
    pacedflight::RunFor(1.0);

    Boardings b;
    pacedflight::TapKey(SDL_SCANCODE_E, 0.25);
    Watch(&b, 25.0);
    EXPECT_EQ(b.in, 1) << "one tap at the door gets the pilot in";
    EXPECT_EQ(b.out, 0) << "and nothing takes him out again";
    ASSERT_EQ(gPlayerOnFoot, 0);
    ASSERT_EQ(pilot.Vehicle()->engineOn, 0);

    HeldOutThenTappedIn(6.0, 8.0);
    pacedflight::EndProgram();
}

TEST(PacedFlight, UseKeyActsOncePerPressInTheHelicopterAt17) { HelicopterUseKey(17); }

// The add-on plane of level 6 in a free flight, as the pre-flight room starts
// it: a tap of E at its door gets the pilot in; E held through the get-out
// gets him out once, standing at the door, not back in; a new tap gets him in.
void AircraftUseKey(int fps)
{
    vektest::TempDir home;
    std::string why;
    pacedflight::UseSmallSettings();
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), vektest::RunDir(), &why)) << why;
    ASSERT_EQ(gAddonPresent, 1) << "data/dlc1.txt lists the bush plane";
    srand(1);
    gCurrentLevel = 6;
    gFreeFlightMode = 1;
    gAircraftMode = 1;
    StartFlight();
    pacedflight::StartPacedClock(fps);
    pacedflight::RunFor(2.0);  // it settles on its wheels
    ASSERT_NE(gAircraft.body, nullptr);
    ASSERT_EQ(gPlayerOnFoot, 1);

    VEK_Vec4 door;
    ASSERT_TRUE(gAircraft.doorJoints[0] >= 0 &&
                VEK_GetBodyJointPosition(gAircraft.body->body, gAircraft.doorJoints[0], &door));
    VEK_Matrix plane;
    VEK_GetBodyTransform(&plane, gAircraft.body->body);
    const auto forward = [](bool down) { pacedflight::WantKey(SDL_SCANCODE_W, down); };
    const auto frame = [] { pacedflight::Frame(); };
    // Round the tail to a point beside the door, then to the door.
    const float outX = door.x - plane[12], outZ = door.z - plane[14], out = std::hypot(outX, outZ);
    vektest::WalkTo(door.x + 3.0f * outX / out, door.z + 3.0f * outZ / out, 0.5f, 1.0f, 2000, forward, frame);
    ASSERT_TRUE(vektest::WalkTo(door.x, door.z, 0.3f, gAircraft.doorRadius + 0.6f, 2000, forward, frame))
        << "the walker stands " << vektest::WalkerDistance(door.x, door.z) << " from the door";
    pacedflight::RunFor(0.5);

    Boardings b;
    pacedflight::TapKey(SDL_SCANCODE_E, 0.25);
    Watch(&b, 5.0);
    ASSERT_EQ(b.in, 1) << "one tap at the door gets the pilot in";
    EXPECT_EQ(b.out, 0);
    ASSERT_EQ(gAircraft.engineOn, 0);

    HeldOutThenTappedIn(3.0, 5.0);
    pacedflight::EndProgram();
}

TEST(PacedFlight, UseKeyActsOncePerPressInThePlaneAt17) { AircraftUseKey(17); }

}  // namespace
