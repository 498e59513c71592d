// Whole game frames of the real demo level: the program's own start-up on
// freshly generated content, a 1280 x 720 window, and the player's helicopter
// flown by a recorded input sequence with the chase camera following, so
// every run sees the same pictures.
//
// The path: 600 frames are six stretches of 100 frames, each starting at a
// sixth of the demo flight's loop: out at sea towards the harbour, the farm
// and the forest, the ridge, the eastern sea, the lighthouse point and the
// southern coast. At the start of each stretch the helicopter is put there in
// level flight along the loop at full rotor speed; then the same 100 frames
// of keys fly it (forward cyclic, a banked turn with pedal, a climb, hands
// off). Longer runs repeat the 600 frames. Before the measured frames, 30
// frames over the first stretch let the driver compile its programs.
//
// The flight starts as a player starts it: start-up ends in the menu, a
// pushed click on its first row opens the pre-flight room, the mouse turns
// the room's view onto the flight helmet and a click starts a free flight,
// which loads the level under the loading screen.
//
// The game starts once per process, so each benchmark runs in its own process:
//   vek_benchmarks --benchmark_filter=BM_DemoFlight/default/
//   vek_benchmarks --benchmark_filter=BM_DemoFlight/lowest/
//   vek_benchmarks --benchmark_filter=BM_DemoFlightMemory/
// (scripts/bench.sh does so). Reported: the median frame rate, the frame rate
// of the slowest 1% of frames, each profiler section's share of the frame
// time, and for the memory run the resident memory at frames 600 and 6000.
//
// For a look at the pictures, VEK_DEMO_SHOTS turns the default run into a
// screenshot run: each entry (separated by spaces) is a time in seconds along
// the demo flight, or "x,y,z,heading,pitch" for a camera of its own; each frame
// goes to VEK_DEMO_SHOT_DIR (else the current folder) as shot_<entry>.png.
//
// VEK_DEMO_FULLSIZE=1 runs the blur and glow passes at full size, as they
// were before they ran at half size.
//
// VEK_DEMO_GRAB="n m ..." writes the measured frames n, m, ... as they were
// drawn (grab_<n>.png, same folder), pictures of what the benchmark times.
//
// For the helicopter's pictures, VEK_DEMO_HELI="lift,rotor,searchlight" raises
// the player's helicopter (instance 0, standing on the helipad) by lift
// metres, holds its rotor speed (20 is full speed: the blur disc) and switches
// its searchlight on (1) as the active helicopter, and VEK_DEMO_DAYTIME holds
// the time-of-day angle (183.5 is night); VEK_DEMO_COCKPIT="x,y,z" takes each
// shot in the cockpit view from that eye in the helicopter's hull (the
// shot's own pitch kept). VEK_DEMO_CARS=1 runs every ground
// vehicle's engine with its head and back lamps on; VEK_DEMO_WAKE=1 lays a
// trail of foam rings behind the first ship. VEK_DEMO_BUOYS="x,z x,z ..." puts a
// buoy on the water at each place.
//
// VEK_DEMO_FRAMES=n measures n frames instead of 600 (VEK_DEMO_FROM=m from the
// path's frame m on, e.g. 100 for the forest stretch); VEK_DEMO_SHADERS names a
// shader folder to use instead of the source tree's; VEK_DEMO_TABLE names a
// file for a table of every frame's section times. VEK_DEMO_LAPS=1 waits for
// the GL at every profiler section point, so that each section holds the
// drawing it queued rather than the wait of a later one (the frame rate then
// drops a little: the driver no longer overlaps one section with the next),
// and gives each section the processor time of all threads it took, which
// another process's load disturbs far less than the clock. With laps the
// frame's big sections are split into their draws as well: a line with a
// one-letter prefix ("S terrain map: ", "T sky: ", "C clouds: ", "F sprites: ",
// "P bloom: ") is a part of the next "shadows: ", "terrain render: ",
// "clouds: ", "flares: " or "postprocess: " line ("S frame start: " holds
// what ran between frames: the buffer swap and the game's step), and
// "present: " is the copy into the window.
#include <benchmark/benchmark.h>
#include <chrono>

#include <GL/glew.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "menu_click.h"
#include "hud.h"
#include "screen_texts.h"
#include "contentgen.h"
#include "image_writers.h"
#include "frame_readback.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "active_vehicle.h"
#include "demo_flight.h"
#include "event_push.h"
#include "flight_start.h"
#include "game_frame.h"
#include "mission_actors.h"
#include "game_hooks.h"
#include "loading_screen.h"
#include "preflight_room.h"
#include "room_input.h"
#include "walk_to.h"
#include "screen_fade.h"
#include "menu.h"
#include "menu_start.h"
#include "program_start.h"
#include "startup.h"
#include "post_processing.h"
#include "heli_controls.h"
#include "buoys.h"
#include "car_def.h"
#include "car_instance.h"
#include "frame_renderer.h"
#include "game_hooks.h"
#include "mission_block.h"
#include "actor_record.h"
#include "ship_instance.h"
#include "water_decals.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "frame_timer.h"
#include "game_loop.h"
#include "fire_effects.h"
#include "object_fires.h"
#include "terrain_grid.h"
#include "vek_physics.h"
#include "menu.h"
#include "menu_start.h"
#include "profiler.h"
#include "shadow_cascade_config.h"
#include "screen_size.h"
#include "settings.h"
#include "startup.h"
#include "vek_hooks.h"
#include "test_util.h"
#include "vek_utils.h"
#include "active_vehicle.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_window.h"

namespace {

const int kStretchFrames = 100;
const int kStretches = 6;
const int kWarmUpFrames = 30;
const float kStretchSpeed = 30.0f;  // m/s along the loop at each stretch's start

// The game's clocks step by a sixtieth of a second a frame, whatever the
// frame took: clouds, mist and trees move by the frame number, so every run
// (and every build) sees the same pictures at the same frame.
uint64_t sClockTicks = 0;
uint32_t sClockBaseMs = 0;
uint64_t ClockTicks()
{
    return sClockTicks;
}
uint32_t ClockMs()
{
    return sClockBaseMs + (uint32_t)(sClockTicks * 1000 / 60);
}
void StepClocksByFrames()
{
    sClockBaseMs = VEK_GetTimeMs();
    sClockTicks = 1;
    VEK_SetFrameTimerClock(ClockTicks, 60);
    VEK_InitFrameTimer();
    gGameLoopSeams.clockMs = ClockMs;
}
void RunSteppedFrame()
{
    ++sClockTicks;
    RunGameFrame();
}

bool sGameStarted = false;
long sFrame = 0;
long sFirstFrame = 0;  // VEK_DEMO_FROM: where on the path the frames begin

// Where a stretch begins on the loop.
double StretchDistance(long frame)
{
    const long n = frame % (kStretchFrames * kStretches);
    return (double)(n / kStretchFrames) * DemoFlightLength() / kStretches;
}

// The player's helicopter at the stretch's start: level, along the loop, at
// full rotor speed and flying; the rotors rebuilt on the moved hull.
void PlaceHelicopterAtStretch(long frame)
{
    VehicleInstance* heli = gActiveHeli;
    if (!heli || !heli->hullBody || !heli->hullBody->body)
        return;
    const DemoFlightPose pose = DemoFlightPoseAt(StretchDistance(frame));
    // The pose's heading counts from -z; the hull's from +z.
    const float yaw = (180.0f - pose.heading) * 0.017453292f;
    VEK_Matrix m = VEK_MakeRotationY(yaw);
    m[12] = pose.x;
    m[13] = pose.y;
    m[14] = pose.z;
    btRigidBody* hull = heli->hullBody->body;
    VEK_SetBodyTransform(hull, m);
    // The hull's contacts of its old place (the helipad, or the last
    // stretch's ground) would be read as a hard touchdown at the new one
    // before the next physics step refreshes them: the helicopter would
    // blow up and the run would time the explosion and the wreck.
    if (VEK_PHYSICS_WORLD && hull->getBroadphaseHandle())
        VEK_PHYSICS_WORLD->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            hull->getBroadphaseHandle(), VEK_PHYSICS_WORLD->getDispatcher());
    VEK_SetBodyLinearVelocity(hull, std::sin(yaw) * kStretchSpeed, 0.0f, std::cos(yaw) * kStretchSpeed);
    VEK_SetBodyAngularVelocity(hull, 0.0f, 0.0f, 0.0f);
    CreateVehicleBodies(heli);
    heli->engineOn = 1;
    heli->engineStartup = 4.0f;
    heli->rotorSpeed = 20.0f;
    heli->enginePower = 1.0f;
    heli->hoverMode = 0;
    for (float& c : heli->controlState)
        c = 0.0f;
    heli->camHeading = std::fmod(180.0f - pose.heading + 180.0f + 360.0f, 360.0f);
    heli->camPitch = 180.0f;
}

// The recorded keys of a stretch's frame: forward cyclic, a banked right
// turn with pedal, a climb, then hands off.
void PressStretchKeys(long frameInStretch)
{
    const bool forward = frameInStretch < 30;
    const bool turn = frameInStretch >= 30 && frameInStretch < 60;
    const bool climb = frameInStretch >= 60 && frameInStretch < 80;
    VEK_KeysHandleKey(38, forward, true);  // cyclic forward
    VEK_KeysHandleKey(39, turn, true);     // cyclic right
    VEK_KeysHandleKey('D', turn, true);    // pedal right
    VEK_KeysHandleKey('W', climb, true);   // collective up
    VEK_KeysCopyHeldToSnapshot();
}

// The game step's own time and the physics steps' share of it, summed over
// the measured frames.
double sGameStepSeconds = 0.0;
double sPhysicsSeconds = 0.0;

// The loop's game step: at a stretch's start the helicopter is put on the
// loop; every frame its keys, then the game's frame step.
void FlyByFrame()
{
    const long inStretch = sFrame % kStretchFrames;
    if (inStretch == 0 || sFrame == sFirstFrame)
        PlaceHelicopterAtStretch(sFrame);
    PressStretchKeys(inStretch);
    const auto begin = std::chrono::steady_clock::now();
    UpdateGameFrame();
    sGameStepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    sPhysicsSeconds += gPhysicsStepSeconds;
}

// The settings a player picks in the options menu. Default: the settings of a
// first start. Lowest: every graphics option at its lowest step.
void ChooseSettings(bool lowest)
{
    SetDefaultSettings();
    gScreenWidth = 1280;
    gScreenHeight = 720;
    gWindowMode = 0;
    if (!lowest)
        return;
    gGraphicsLevel = 0;
    gShadowLevel = 0;
    gPostEffectLevel = -1;
    gDepthOfField = 0;
    gMotionBlur = 0;
    gBloom = 0;
    gAnisotropicFiltering = 0;
    gDrawRange = 100;
    gTreeRange = 100;
}

// Processor seconds of every thread of the process so far (the rasterizer's
// threads do most of the work): steadier than the frame rate on a shared machine.
double ProcessCpuSeconds()
{
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

// Processor seconds of the game's own thread: the driver's vertex work, its
// binning and the game's own steps, which no rasterizer thread shares.
double ThreadCpuSeconds()
{
    timespec t = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

long ResidentKiB()
{
    FILE* f = fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (f) {
        if (fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Start-up sends stdout and stderr into the game's log; the benchmark's report
// goes back to where they pointed before.
// With VEK_DEMO_LAPS: the process's processor time at each section point of
// the frame, by section index (the lap's wait fills it).
double sCpuAtSection[PROFILER_ENTRY_COUNT + 1];
double sCpuAtFrameEnd = 0.0;
bool sLapping = false;

struct SectionTotals {
    std::vector<std::string> order;
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpuSeconds;
    std::map<std::string, std::vector<float>> frames;  // each frame's time, for the median
    std::map<std::string, std::vector<float>> cpuFrames;
    void Add()
    {
        for (int i = 0; i < gProfilerSectionCount && i < PROFILER_ENTRY_COUNT; ++i) {
            const std::string name = gProfilerEntries[i].name;
            if (!seconds.count(name))
                order.push_back(name);
            seconds[name] += gProfilerEntries[i].last;
            frames[name].push_back(gProfilerEntries[i].last);
            if (sLapping) {
                const double cpu = sCpuAtSection[i] - (i > 0 ? sCpuAtSection[i - 1] : sCpuAtFrameEnd);
                cpuSeconds[name] += cpu;
                cpuFrames[name].push_back((float)cpu);
            }
        }
    }
    // After every frame, counted or not: where the next frame's first section begins.
    static void MarkFrameEnd()
    {
        if (sLapping && gProfilerSectionCount > 0)
            sCpuAtFrameEnd = sCpuAtSection[std::min<int>(gProfilerSectionCount, PROFILER_ENTRY_COUNT) - 1];
    }
    // The median holds on a shared machine, where another process's burst
    // lands on a few frames of one section.
    double Median(const std::string& name) const
    {
        std::vector<float> v = frames.at(name);
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
};

// Starts the game on generated content with the chosen settings and puts the
// demo flight's camera under the benchmark's control. False with the reason.
// The menu asks each frame whether to quit: the answer is no, and meanwhile
// the first row (its label at rest, 300 x 202 of 1280 x 720) is clicked every
// 30 frames until the room opens; after 3000 frames the menu gives up. In
// the room a player turns to the free flight and clicks it.
bool sRoomOpened = false;
double sFirstLoadSeconds = 0.0;
std::chrono::steady_clock::time_point sLoadStart;
bool ClickFirstMenuRow()
{
    static int32_t frames;
    ++frames;
    if (sRoomOpened)
        return frames > 3000;
    if (frames % 30 == 0) {
        int x = 0, y = 0;
        vektest::MenuRowPoint(gScreenWidth, gScreenHeight, 3, &x, &y);
        vektest::PushMotion(x, y);
        vektest::PushButton(SDL_BUTTON_LEFT, true);
    } else if (frames % 30 == 4) {
        vektest::PushButton(SDL_BUTTON_LEFT, false);
    }
    return frames > 3000;
}
void ClickFreeFlightInRoom()
{
    static vektest::RoomClicker clicker(SPOT_FREE_FLIGHT);
    if (sRoomOpened)
        clicker.Step();
}

// The flight starts with the pilot on foot beside the helipad: he walks to
// the helicopter's door and gets in with Enter, as a player does, the clock
// stepping a tenth of a second a frame meanwhile.
bool BoardHelicopter(std::string* why)
{
    VehicleInstance* heli = gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr;
    float x = 0.0f, z = 0.0f;
    if (!gPlayerOnFoot || !vektest::HeliDoorPoint(heli, &x, &z)) {
        *why = "no walking pilot or no helicopter door at the start";
        return false;
    }
    const auto frame = [] {
        sClockTicks += 6;
        RunGameFrame();
    };
    const auto forward = [](bool down) { vektest::PushKey(SDL_SCANCODE_W, down); };
    if (!vektest::WalkTo(x, z, 0.5f, 2.5f, 300, forward, frame)) {
        *why = "the pilot did not reach the helicopter's door";
        return false;
    }
    vektest::PushKey(SDL_SCANCODE_RETURN, true);
    frame();
    vektest::PushKey(SDL_SCANCODE_RETURN, false);
    for (int i = 0; i < 200 && (gPlayerOnFoot || gScreenFade.state != 0); ++i)
        frame();
    if (gPlayerOnFoot || gActiveHeli != heli) {
        *why = "the pilot did not get into the helicopter";
        return false;
    }
    return true;
}

bool StartDemoGame(bool lowest, const vektest::TempDir& run, std::string* why)
{
    if (sGameStarted) {
        *why = "the game starts once per process: run this benchmark alone (--benchmark_filter)";
        return false;
    }
    sGameStarted = true;
    if (!contentgen::RunSteps(run.path(), {})) {
        *why = "content generation failed";
        return false;
    }
    std::error_code ec;
    const char* shaders = getenv("VEK_DEMO_SHADERS");  // another shader folder, for a side-by-side run
    std::filesystem::copy(shaders ? std::string(shaders) : std::string(VEK_SOURCE_DIR) + "/shader", run.path() + "/shader",
                          std::filesystem::copy_options::recursive, ec);
    if (ec) {
        *why = "no shaders";
        return false;
    }
    ChooseSettings(lowest);
    // The full-size path of the passes that run at half size, for a side-by-side look.
    if (const char* full = getenv("VEK_DEMO_FULLSIZE"))
        gPostFullSize = atoi(full) != 0;
    // Shutdown ends the process; each benchmark still reports after it.
    VEK_SetExitHook([](int) {});
    gStartupSeams.runMenu = [](int32_t) -> uint8_t {
        PrepareMenu(ClickFirstMenuRow);
        vektest::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        gPumpTestPanelHook = ClickFreeFlightInRoom;
        gFlightStartCalls.runPreflight = [] {
            sRoomOpened = true;
            // Start-up seeds by the time of day; the free flight's wind and
            // the level's clouds and trees would then differ.
            srand(1);
            return RunPreflightScreen();
        };
        gFlightStartCalls.startLoadingScreen = [] {
            sLoadStart = std::chrono::steady_clock::now();
            StartLoadingScreen();
        };
        gFlightStartCalls.stopLoadingScreen = [] {
            StopLoadingScreen();
            sFirstLoadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sLoadStart).count();
        };
        return RunMenu(false) ? 1 : 0;
    };
    if (!vektest::StartProgramInProcess(run.path() + "/home", run.path(), why))
        return false;
    if (gQuit || !gMapDataLoaded) {
        *why = "the menu's first row and the room's free flight did not start the flight";
        return false;
    }
    gPumpTestPanelHook = nullptr;
    gFlightStartCalls.startLoadingScreen = StartLoadingScreen;
    gFlightStartCalls.stopLoadingScreen = StopLoadingScreen;
    if (gScreenWidth != 1280 || gScreenHeight != 720) {
        *why = "the window is not 1280 x 720";
        return false;
    }
    StepClocksByFrames();
    if (!BoardHelicopter(why))
        return false;
    gGameLoopSeams.updateGameFrame = FlyByFrame;
    return true;
}

// One line a frame: the frame's time, then each section's time (and its
// processor time, with laps), in milliseconds.
void WriteFrameTable(const char* path, const std::vector<double>& frameSeconds, const SectionTotals& sections)
{
    FILE* f = fopen(path, "w");
    if (!f)
        return;
    fprintf(f, "frame,total");
    for (const std::string& name : sections.order) {
        fprintf(f, ",%s", name.c_str());
        if (sections.cpuFrames.count(name))
            fprintf(f, ",%s cpu", name.c_str());
    }
    fprintf(f, "\n");
    // The first frame has no sections (its "start: " reaches back to the warm-up).
    for (size_t i = 1; i < frameSeconds.size(); ++i) {
        fprintf(f, "%zu,%.3f", i, 1000.0 * frameSeconds[i]);
        for (const std::string& name : sections.order) {
            const std::vector<float>& v = sections.frames.at(name);
            fprintf(f, ",%.3f", i - 1 < v.size() ? 1000.0 * v[i - 1] : 0.0);
            if (sections.cpuFrames.count(name)) {
                const std::vector<float>& c = sections.cpuFrames.at(name);
                fprintf(f, ",%.3f", i - 1 < c.size() ? 1000.0 * c[i - 1] : 0.0);
            }
        }
        fprintf(f, "\n");
    }
    fclose(f);
}

void ReportFrames(benchmark::State& state, const char* label, std::vector<double> frameSeconds,
                  const SectionTotals& sections)
{
    if (frameSeconds.empty())
        return;
    // Where the slowest frames fall on the path (frame number: milliseconds).
    std::vector<size_t> order(frameSeconds.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const size_t listed = std::min<size_t>(6, order.size());
    std::partial_sort(order.begin(), order.begin() + listed, order.end(),
                      [&](size_t a, size_t b) { return frameSeconds[a] > frameSeconds[b]; });
    std::string slowest;
    for (size_t i = 0; i < listed; ++i)
        slowest += " " + std::to_string(order[i]) + ": " + std::to_string((int)(1000.0 * frameSeconds[order[i]])) + " ms";
    double total = 0.0;
    for (double s : frameSeconds)
        total += s;
    std::sort(frameSeconds.begin(), frameSeconds.end());
    const double median = frameSeconds[frameSeconds.size() / 2];
    // The slowest 1%: the mean time of the slowest hundredth of the frames.
    const size_t slowCount = std::max<size_t>(1, frameSeconds.size() / 100);
    double slow = 0.0;
    for (size_t i = frameSeconds.size() - slowCount; i < frameSeconds.size(); ++i)
        slow += frameSeconds[i];
    slow /= (double)slowCount;
    state.counters["fps_median"] = 1.0 / median;
    state.counters["fps_low1pct"] = 1.0 / slow;
    state.counters["fps_mean"] = (double)frameSeconds.size() / total;
    double sectionTotal = 0.0;
    for (const auto& s : sections.seconds)
        sectionTotal += s.second;
    std::string shares;
    char line[160];
    for (const std::string& name : sections.order) {
        const double seconds = sections.seconds.at(name);
        int n = snprintf(line, sizeof line, "  %-24s %5.1f%%  %7.2f ms a frame, median %7.2f", name.c_str(),
                         sectionTotal > 0.0 ? 100.0 * seconds / sectionTotal : 0.0,
                         1000.0 * seconds / frameSeconds.size(), 1000.0 * sections.Median(name));
        if (sections.cpuSeconds.count(name))
            n += snprintf(line + n, sizeof line - n, ", processor %7.2f",
                          1000.0 * sections.cpuSeconds.at(name) / frameSeconds.size());
        snprintf(line + n, sizeof line - n, "\n");
        shares += line;
    }
    printf("%s: %zu frames, median %.2f fps, slowest 1%% %.2f fps, mean %.2f fps\nslowest frames:%s\nprofiler "
           "sections (\"start: \" holds the previous frame's swap):\n%s",
           label, frameSeconds.size(), 1.0 / median, 1.0 / slow, (double)frameSeconds.size() / total,
           slowest.c_str(), shares.c_str());
    fflush(stdout);
}

// The frame just drawn, read back from the window, as a PNG.
bool WriteBackBuffer(const std::string& path)
{
    const std::vector<uint8_t> rows = vektest::ReadBackBuffer(gScreenWidth, gScreenHeight);
    return contentgen::WritePng(path, rows.data(), gScreenWidth, gScreenHeight, false);
}

// VEK_DEMO_GRAB="n m ...": the measured frames n, m, ... of the path as they
// were drawn, into VEK_DEMO_SHOT_DIR (else the current folder) as grab_<n>.png.
void GrabFrame(long frame)
{
    static const char* list = getenv("VEK_DEMO_GRAB");
    if (!list)
        return;
    std::istringstream in(list);
    long n = 0;
    while (in >> n)
        if (n == frame) {
            const char* dir = getenv("VEK_DEMO_SHOT_DIR");
            WriteBackBuffer(std::string(dir ? dir : ".") + "/grab_" + std::to_string(n) + ".png");
        }
}

void RunFrames(long count, std::vector<double>* frameSeconds, SectionTotals* sections,
               const std::vector<long>& rssAt, std::vector<long>* rss)
{
    for (long i = 0; i < count; ++i) {
        sFrame = sFirstFrame + i;
        const auto begin = std::chrono::steady_clock::now();
        RunSteppedFrame();
        const auto end = std::chrono::steady_clock::now();
        if (frameSeconds)
            frameSeconds->push_back(std::chrono::duration<double>(end - begin).count());
        if (sections && i > 0)  // the first frame's "start: " reaches back to the warm-up
            sections->Add();
        SectionTotals::MarkFrameEnd();
        if (rss && std::find(rssAt.begin(), rssAt.end(), i + 1) != rssAt.end())
            rss->push_back(ResidentKiB());
        if (frameSeconds)
            GrabFrame(sFrame);
    }
}

void WarmUp()
{
    std::vector<long> none;
    std::vector<double> first;
    RunFrames(1, &first, nullptr, none, nullptr);
    printf("the flight's first frame: %.2f s\n", first.empty() ? 0.0 : first[0]);
    RunFrames(kWarmUpFrames - 1, nullptr, nullptr, none, nullptr);
}

struct Shot {
    std::string name;
    double seconds;       // along the flight, when `own` is clear
    bool own;
    DemoFlightPose pose;  // the camera of its own
};

// The shots VEK_DEMO_SHOTS asks for; false on an entry it cannot read.
bool ParseShots(const char* list, std::vector<Shot>* shots)
{
    std::string entry;
    std::string text = list;
    text += ' ';
    for (char c : text) {
        if (c != ' ') {
            entry += c;
            continue;
        }
        if (entry.empty())
            continue;
        Shot shot = {entry, 0.0, false, {}};
        DemoFlightPose& p = shot.pose;
        shot.own = sscanf(entry.c_str(), "%f,%f,%f,%f,%f", &p.x, &p.y, &p.z, &p.heading, &p.pitch) == 5;
        if (!shot.own && sscanf(entry.c_str(), "%lf", &shot.seconds) != 1)
            return false;
        shots->push_back(shot);
        entry.clear();
    }
    return true;
}

DemoFlightPose sShotPose;

// The helicopter held for the shots: bodies at their spawn places plus lift.
struct ShotHeli {
    bool on = false;
    float lift = 0, rotor = 0;
    int searchlight = 0;
    double daytime = -1;
    VEK_Matrix spawn[3];
};
ShotHeli sShotHeli;

VEK_PhysicObject* ShotHeliBody(VehicleInstance* h, int i)
{
    return i == 0 ? h->hullBody : i == 1 ? h->mainRotorBody : h->tailRotorBody;
}

void TakeShotHeli()
{
    if (const char* list = getenv("VEK_DEMO_BUOYS")) {
        std::istringstream in(list);
        std::string entry;
        float x, z;
        while (in >> entry)
            if (sscanf(entry.c_str(), "%f,%f", &x, &z) == 2) {
                VEK_Matrix m = VEK_MakeRotationY(0.0f);
                m[12] = x;
                m[14] = z;
                CreateBuoyBody(m, 0.0f);
            }
    }
    if (const char* t = getenv("VEK_DEMO_DAYTIME"))
        sShotHeli.daytime = atof(t);
    const char* heliShot = getenv("VEK_DEMO_HELI");
    if (!heliShot || !gVehicleInstances || gVehicleInstanceCount < 1)
        return;
    sShotHeli.on = sscanf(heliShot, "%f,%f,%d", &sShotHeli.lift, &sShotHeli.rotor, &sShotHeli.searchlight) == 3;
    VehicleInstance* h = &gVehicleInstances[0];
    for (int i = 0; i < 3; ++i)
        if (VEK_PhysicObject* o = ShotHeliBody(h, i); o && o->body)
            VEK_GetBodyTransform(&sShotHeli.spawn[i], o->body);
    printf("helicopter 0 at %.2f %.2f %.2f\n", sShotHeli.spawn[0][12], sShotHeli.spawn[0][13], sShotHeli.spawn[0][14]);
}

// Foam rings astern of the first ship, from new at the stern to grown far
// behind, when VEK_DEMO_WAKE asks; laid once per shot.
void LayShotWake()
{
    const char* on = getenv("VEK_DEMO_WAKE");
    if (!on || atoi(on) != 1 || !gShipInstances || gShipInstanceCount < 1 || !gShipInstances[0].body ||
        !gShipInstances[0].body->body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gShipInstances[0].body->body);
    ClearWaterDecals();
    for (int i = 0; i < 24; ++i) {
        const float back = 4.5f + 0.9f * (float)i;
        const float side = (i % 3 - 1) * 0.6f;
        WaterDecal d;
        d.x = m[12] - m[8] * back + m[0] * side;
        d.z = m[14] - m[10] * back + m[2] * side;
        d.size = 1.0f + 0.12f * (float)i;
        d.growth = 0.0f;
        d.angle = 37.0f * (float)i;
        d.spin = 0.0f;
        gWaterDecals.push_back(d);
    }
}

// The ground vehicles with their lamps lit, when VEK_DEMO_CARS asks.
void HoldShotCars()
{
    const char* on = getenv("VEK_DEMO_CARS");
    if (!on || atoi(on) != 1)
        return;
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i) {
        CarInstance& car = gCarInstances[i];
        car.engineOn = 1;
        car.lightLevel = 1.0f;
        car.lights[CAR_LIGHT_FRONT].on = car.lights[CAR_LIGHT_BACK].on = 1;
    }
}

void HoldShotHeli()
{
    HoldShotCars();
    if (sShotHeli.daytime >= 0)
        gStartPoint[0] = sShotHeli.daytime;
    if (!sShotHeli.on || !gVehicleInstances || gVehicleInstanceCount < 1)
        return;
    VehicleInstance* h = &gVehicleInstances[0];
    for (int i = 0; i < 3; ++i)
        if (VEK_PhysicObject* o = ShotHeliBody(h, i); o && o->body) {
            VEK_Matrix m = sShotHeli.spawn[i];
            m[13] += sShotHeli.lift;
            VEK_SetBodyTransform(o->body, m);
        }
    h->rotorSpeed = sShotHeli.rotor;
    h->searchlightOn = (uint8_t)sShotHeli.searchlight;
    if (sShotHeli.searchlight)
        gActiveHeli = h;
}

// VEK_DEMO_COCKPIT="x,y,z": the cockpit view from that eye in helicopter 0's
// hull, looking along its nose; the shot's pitch is kept.
void HoldShotCockpit()
{
    static const char* eye = getenv("VEK_DEMO_COCKPIT");
    float local[3];
    if (!eye || sscanf(eye, "%f,%f,%f", &local[0], &local[1], &local[2]) != 3 || !gVehicleInstances ||
        gVehicleInstanceCount < 1 || !gVehicleInstances[0].hullBody || !gVehicleInstances[0].hullBody->body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gVehicleInstances[0].hullBody->body);
    gPlayerMode = 2;
    gCamera.x = m[0] * local[0] + m[4] * local[1] + m[8] * local[2] + m[12];
    gCamera.y = m[1] * local[0] + m[5] * local[1] + m[9] * local[2] + m[13];
    gCamera.z = m[2] * local[0] + m[6] * local[1] + m[10] * local[2] + m[14];
    gCamera.heading = 180.0f - std::atan2(m[8], m[10]) * 57.29578f;
}

void HoldShotCamera()
{
    HoldShotHeli();
    ApplyDemoFlightPose(sShotPose);
    HoldShotCockpit();
}

// Each shot: the camera held still for a few frames, so that the culls, the
// tree sheets and the water grid catch up, then the frame read back.
bool TakeShots(const std::vector<Shot>& shots, const std::string& dir)
{
    gGameLoopSeams.updateGameFrame = HoldShotCamera;
    TakeShotHeli();
    for (const Shot& shot : shots) {
        // A place on the flight takes its height from the level's ground, so
        // only now that the level is loaded.
        sShotPose = shot.own ? shot.pose : DemoFlightPoseAt(shot.seconds * kDemoFlightSpeed);
        LayShotWake();
        for (int i = 0; i < 12; ++i)
            RunSteppedFrame();
        const std::string path = dir + "/shot_" + shot.name + ".png";
        if (!WriteBackBuffer(path))
            return false;
        printf("%s (camera %.0f %.0f %.0f, heading %.0f)\n", path.c_str(), sShotPose.x, sShotPose.y, sShotPose.z,
               sShotPose.heading);
    }
    return true;
}

void FinishGl()
{
    glFinish();
    if (gProfilerSectionCount >= 0 && gProfilerSectionCount < PROFILER_ENTRY_COUNT)
        sCpuAtSection[gProfilerSectionCount] = ProcessCpuSeconds();
}

void BM_DemoFlight(benchmark::State& state, bool lowest)
{
    const char* shotList = getenv("VEK_DEMO_SHOTS");
    std::vector<Shot> shots;
    if (shotList && !ParseShots(shotList, &shots)) {
        state.SkipWithError("VEK_DEMO_SHOTS: an entry is neither seconds nor x,y,z,heading,pitch");
        return;
    }
    const char* shotDir = getenv("VEK_DEMO_SHOT_DIR");
    const std::string dir = shotDir ? shotDir : std::filesystem::current_path().string();
    vektest::TempDir run;
    std::string why;
    if (!StartDemoGame(lowest, run, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const char* from = getenv("VEK_DEMO_FROM");
    sFirstFrame = from ? std::max(0L, atol(from)) : 0;
    if (!shots.empty()) {
        for (auto _ : state)
            if (!TakeShots(shots, dir))
                state.SkipWithError("a shot could not be written");
        ShutdownGame();
        return;
    }
    WarmUp();
    std::vector<double> frames;
    SectionTotals sections;
    std::vector<long> none;
    const char* quick = getenv("VEK_DEMO_FRAMES");  // a shorter run for a quick look
    const char* laps = getenv("VEK_DEMO_LAPS");
    sLapping = laps && atoi(laps) > 0;
    if (sLapping)
        SetProfilerSectionWait(FinishGl);
    // VEK_DEMO_SHADOW_ROWS=1 (with laps): each cascade's caster kinds in rows of their own.
    const char* shadowRows = getenv("VEK_DEMO_SHADOW_ROWS");
    gShadowCasterRows = shadowRows && atoi(shadowRows) > 0;
    const long count = quick && atol(quick) > 0 ? atol(quick) : kStretchFrames * kStretches;
    const double cpuBefore = ProcessCpuSeconds();
    const double mainBefore = ThreadCpuSeconds();
    sGameStepSeconds = sPhysicsSeconds = 0.0;
    for (auto _ : state)
        RunFrames(count, &frames, &sections, none, nullptr);
    if (!frames.empty()) {
        double total = 0.0;
        for (double f : frames)
            total += f;
        state.counters["game_step_share"] = sGameStepSeconds / total;
        state.counters["physics_share"] = sPhysicsSeconds / total;
        printf("game step %.2f ms a frame (%.1f %% of the frame), of it the physics steps %.2f ms (%.1f %%)\n",
               1000.0 * sGameStepSeconds / (double)frames.size(), 100.0 * sGameStepSeconds / total,
               1000.0 * sPhysicsSeconds / (double)frames.size(), 100.0 * sPhysicsSeconds / total);
        state.counters["cpu_ms_per_frame"] = 1000.0 * (ProcessCpuSeconds() - cpuBefore) / (double)frames.size();
        printf("processor time of all threads: %.1f ms a frame, of the game's own thread %.1f ms\n",
               1000.0 * (ProcessCpuSeconds() - cpuBefore) / (double)frames.size(),
               1000.0 * (ThreadCpuSeconds() - mainBefore) / (double)frames.size());
        state.counters["main_thread_ms_per_frame"] = 1000.0 * (ThreadCpuSeconds() - mainBefore) / (double)frames.size();
    }
    ReportFrames(state, lowest ? "lowest settings" : "default settings", frames, sections);
    if (const char* table = getenv("VEK_DEMO_TABLE"))
        WriteFrameTable(table, frames, sections);
    SetProfilerSectionWait(nullptr);
    gShadowCasterRows = false;
    ShutdownGame();
}
BENCHMARK_CAPTURE(BM_DemoFlight, lowest, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DemoFlight, default, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cockpit HUD's cost: the demo flight at the default settings with the
// overlay, the compass tape, the round map and the instrument panel texture
// rendered every frame (as the orbit and cockpit views ask for it), against
// the same flight with none of them drawn.
//   vek_benchmarks --benchmark_filter=BM_DemoFlightHud/panel/
//   vek_benchmarks --benchmark_filter=BM_DemoFlightHud/bare/
void BM_DemoFlightHud(benchmark::State& state, bool withHud)
{
    vektest::TempDir run;
    std::string why;
    if (!StartDemoGame(false, run, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    if (withHud) {
        gScreenTextSeams.drawHud = [](uint8_t, int32_t h, int32_t m, int32_t s) { DrawHud(true, h, m, s); };
    } else {
        gScreenTextSeams.drawHud = nullptr;
        gScreenTextSeams.drawMissionClock = nullptr;
        gScreenTextSeams.drawMapView = nullptr;
    }
    sFirstFrame = 0;
    WarmUp();
    std::vector<double> frames;
    SectionTotals sections;
    std::vector<long> none;
    const char* quick = getenv("VEK_DEMO_FRAMES");
    const long count = quick && atol(quick) > 0 ? atol(quick) : kStretchFrames * kStretches;
    for (auto _ : state)
        RunFrames(count, &frames, &sections, none, nullptr);
    ReportFrames(state, withHud ? "default settings, HUD and panel texture" : "default settings, no HUD", frames,
                 sections);
    ShutdownGame();
}
BENCHMARK_CAPTURE(BM_DemoFlightHud, panel, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DemoFlightHud, bare, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first stretch with a wreck burning ahead: an object fire ignited
// on the ground 120 m along the path; the flight's frame step burns it.

void BM_DemoFlightWreck(benchmark::State& state, bool lowest)
{
    vektest::TempDir run;
    std::string why;
    if (!StartDemoGame(lowest, run, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    sFirstFrame = 0;
    WarmUp();
    const DemoFlightPose at = DemoFlightPoseAt(StretchDistance(0) + 120.0);
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[12] = at.x;
    m.m[13] = std::max(GetTerrainHeight(at.x, at.z), 0.0f) + 1.0f;
    m.m[14] = at.z;
    IgniteObject(m);
    std::vector<double> frames;
    SectionTotals sections;
    std::vector<long> none;
    for (auto _ : state)
        RunFrames(kStretchFrames, &frames, &sections, none, nullptr);
    ReportFrames(state, lowest ? "lowest settings, burning wreck" : "default settings, burning wreck", frames,
                 sections);
    RemoveAllObjectFires();
    ShutdownGame();
}
BENCHMARK_CAPTURE(BM_DemoFlightWreck, lowest, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DemoFlightWreck, default, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The crowd: the camera held over the town's main street with 20 ground
// vehicles, the boat, 50 mission people and the program actors in view, at
// the default settings. Reported: the frame rate and the share of the frame
// the ship, car, people and actor passes take (each pass waited for with
// glFinish before and after, so the frame rate is a little lower than it
// would be without the measuring).
//   vek_benchmarks --benchmark_filter=BM_DemoFlightCrowd
namespace crowd {

double sPassSeconds = 0.0;
FrameRendererSeams sReal;

template <typename F>
void Timed(F f)
{
    glFinish();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    glFinish();
    sPassSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void WrapPasses()
{
    sReal = gFrameRendererSeams;
    FrameRendererSeams& s = gFrameRendererSeams;
    s.drawShips = [](uint8_t a, float b, uint8_t c) { Timed([&] { sReal.drawShips(a, b, c); }); };
    s.drawCars = [](uint8_t a, float b, uint8_t c, uint8_t d) { Timed([&] { sReal.drawCars(a, b, c, d); }); };
    s.drawActors = [](uint8_t a, uint8_t b) { Timed([&] { sReal.drawActors(a, b); }); };
    s.drawNearestVehicle = [](uint8_t a, float b, uint8_t c, uint8_t d) {
        Timed([&] { sReal.drawNearestVehicle(a, b, c, d); });
    };
    s.drawCarsRaysPass = [] { Timed(sReal.drawCarsRaysPass); };
    s.drawShipsRaysPass = [] { Timed(sReal.drawShipsRaysPass); };
    s.drawActorsGeometry = [] { Timed(sReal.drawActorsGeometry); };
    s.projectCarsToScreen = [] { Timed(sReal.projectCarsToScreen); };
    s.projectProgramLights = [] { Timed(sReal.projectProgramLights); };
}

// 18 more cars, the boat and 50 people on the ground in front of the camera.
void Populate(const DemoFlightPose& at)
{
    auto ground = [](float x, float z) { return std::max(GetTerrainHeight(x, z), 0.0f); };
    for (int i = 0; gCarDefCount > 0 && gCarInstanceCount < CAR_INSTANCE_CAPACITY; ++i) {
        const float x = at.x - 15.0f + 6.0f * (float)(i % 6), z = at.z - 25.0f - 9.0f * (float)(i / 6);
        VEK_Matrix m = VEK_MakeRotationY(0.3f * (float)i);
        m[12] = x;
        m[13] = ground(x, z) + 1.2f;
        m[14] = z;
        CreateCar(&gCarDefs[i % gCarDefCount], m);
    }
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i) {
        CarInstance& car = gCarInstances[i];
        car.engineOn = 1;
        car.lights[CAR_LIGHT_FRONT].on = car.lights[CAR_LIGHT_BACK].on = 1;
    }
    if (gShipInstances && gShipInstanceCount > 0 && gShipInstances[0].body && gShipInstances[0].body->body) {
        VEK_Matrix m = VEK_MakeRotationY(1.2f);
        m[12] = at.x + 14.0f;
        m[13] = ground(at.x + 14.0f, at.z - 18.0f) + 0.5f;
        m[14] = at.z - 18.0f;
        VEK_SetBodyTransform(gShipInstances[0].body->body, m);
    }
    for (int i = 0; i < 50; ++i) {
        MissionPerson& p = gMissionPeople[i];
        VEK_CloneModel(&p.model, &gActorModels[i % 3]);
        p.x = at.x - 12.0f + 2.5f * (float)(i % 10);
        p.z = at.z - 10.0f - 3.0f * (float)(i / 10);
        p.y = ground(p.x, p.z);
        p.heading = 20.0f * (float)i;
        p.active = p.visible = 1;
        p.lodIndex = -1;
    }
}

}  // namespace crowd

void BM_DemoFlightCrowd(benchmark::State& state)
{
    vektest::TempDir run;
    std::string why;
    if (!StartDemoGame(false, run, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const float x = 7896.0f, z = 10640.0f;
    sShotPose = {x, std::max(GetTerrainHeight(x, z), 0.0f) + 9.0f, z, 0.0f, 12.0f};
    gGameLoopSeams.updateGameFrame = HoldShotCamera;
    crowd::Populate(sShotPose);
    for (int i = 0; i < kWarmUpFrames; ++i)
        RunSteppedFrame();
    crowd::WrapPasses();
    const char* quick = getenv("VEK_DEMO_FRAMES");
    const long count = quick && atol(quick) > 0 ? atol(quick) : 300;
    std::vector<double> frames;
    for (auto _ : state) {
        crowd::sPassSeconds = 0.0;
        for (long f = 0; f < count; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            RunSteppedFrame();
            glFinish();
            frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    double total = 0.0;
    for (double s : frames)
        total += s;
    if (total > 0.0) {
        state.counters["vehicle_people_share"] = crowd::sPassSeconds / total;
        printf("crowd: %d cars, %d ships, 50 people, %d program actors; ship, car, people and actor passes %.0f%% of "
               "the frame\n",
               gCarInstanceCount, gShipInstanceCount, gProgramActorCount, 100.0 * crowd::sPassSeconds / total);
    }
    ReportFrames(state, "crowd, default settings", frames, SectionTotals{});
    gFrameRendererSeams = crowd::sReal;
    for (MissionPerson& p : gMissionPeople) {
        p.active = p.visible = 0;
        VEK_ReleaseModel(&p.model, 0);
    }
    ShutdownGame();
}
BENCHMARK(BM_DemoFlightCrowd)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 6000 frames at the lowest settings: the resident memory at frames 600 and
// 6000 (the same path ten times over) must not grow.
void BM_DemoFlightMemory(benchmark::State& state)
{
    vektest::TempDir run;
    std::string why;
    if (!StartDemoGame(true, run, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    WarmUp();
    std::vector<double> frames;
    std::vector<long> rss;
    for (auto _ : state)
        RunFrames(6000, &frames, nullptr, {600, 6000}, &rss);
    if (rss.size() == 2) {
        state.counters["rss600_MiB"] = rss[0] / 1024.0;
        state.counters["rss6000_MiB"] = rss[1] / 1024.0;
        state.counters["rss_growth_MiB"] = (rss[1] - rss[0]) / 1024.0;
        printf("memory run, lowest settings: resident memory %.1f MiB at frame 600, %.1f MiB at frame 6000\n",
               rss[0] / 1024.0, rss[1] / 1024.0);
    }
    ReportFrames(state, "memory run, lowest settings", frames, SectionTotals{});
    ShutdownGame();
}
BENCHMARK(BM_DemoFlightMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The front-end menu at 1280 x 720 over the generated content: backdrop with
// the helicopter, stripes, turned panel with a hovered row, cursor, swap.
void BM_DemoFlightMenu(benchmark::State& state)
{
    vektest::TempDir run;
    std::string why;
    if (!StartDemoGame(false, run, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    PrepareMenu(nullptr);
    MenuState menu;
    SetMenuPerspective(gScreenWidth, gScreenHeight, 1000.0f);
    OpenMenuState(&menu, false, gScreenWidth, gScreenHeight);
    MenuInput hover;
    hover.mouseX = 300 * gScreenWidth / 1280;
    hover.mouseY = 240 * gScreenHeight / 720;  // the options row
    const char* quick = getenv("VEK_DEMO_FRAMES");
    const long count = quick && atol(quick) > 0 ? atol(quick) : 300;
    auto frame = [&] {
        StepMenuFrameRate(VEK_StepFrameTimer());
        StepMenuFrame(&menu, hover, gFrameFactor);
        DrawMenuFrame(menu, gFrameFactor);
        VEK_SwapGLBuffers();
    };
    for (int i = 0; i < 30; ++i)
        frame();
    double seconds = 0.0;
    for (auto _ : state) {
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; ++i)
            frame();
        glFinish();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (seconds > 0.0) {
        state.counters["menu_fps"] = (double)count / seconds;
        printf("menu at %d x %d: %.1f frames per second\n", gScreenWidth, gScreenHeight, (double)count / seconds);
    }
    ShutdownGame();
}
BENCHMARK(BM_DemoFlightMenu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pre-flight room at 1280 x 720 (every pass of its frame, the view turning
// slowly past the spots), and the level's load times: the first flight loads
// the whole map, a later one only rebuilds the level; and the time from the
// later load's end to its first frame shown.
int32_t sRoomFrames = 0, sRoomFrameCount = 300;
std::chrono::steady_clock::time_point sRoomStart;
double sRoomSeconds = 0.0;
void TurnAndTimeRoom()
{
    if (sRoomFrames == 30) {
        glFinish();
        sRoomStart = std::chrono::steady_clock::now();
    }
    if (sRoomFrames == 30 + sRoomFrameCount) {
        glFinish();
        sRoomSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sRoomStart).count();
        vektest::PushKey(SDL_SCANCODE_ESCAPE, true);
    }
    gPreflightCamera.yaw = std::fmod(gPreflightCamera.yaw + 0.5f, 360.0f);
    ++sRoomFrames;
}

void BM_DemoFlightRoom(benchmark::State& state)
{
    vektest::TempDir run;
    std::string why;
    if (!StartDemoGame(false, run, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const char* quick = getenv("VEK_DEMO_FRAMES");
    sRoomFrameCount = quick && atol(quick) > 0 ? atol(quick) : 300;
    double laterLoad = 0.0, firstFrame = 0.0;
    for (auto _ : state) {
        gPumpTestPanelHook = TurnAndTimeRoom;
        gPreflightEscLatch = 0;
        RunPreflightScreen();
        gPumpTestPanelHook = nullptr;
        // The Esc that left the room is let go, as a player's would be: held,
        // the flight's first frame would open the in-game menu.
        vektest::PushKey(SDL_SCANCODE_ESCAPE, false);
        SDL_Event scratch;
        VEK_ProcessMessages(&scratch);
        const auto start = std::chrono::steady_clock::now();
        StartLevel(PREFLIGHT_FREE_FLIGHT);
        const auto loaded = std::chrono::steady_clock::now();
        laterLoad = std::chrono::duration<double>(loaded - start).count();
        // The warm level's first frame, shown: it builds what the load left
        // to the first use (programs' variants, buffers, the frame's images).
        RunSteppedFrame();
        glFinish();
        firstFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - loaded).count();
    }
    if (sRoomSeconds > 0.0) {
        state.counters["room_fps"] = (double)sRoomFrameCount / sRoomSeconds;
        printf("pre-flight room at %d x %d: %.1f frames per second\n", gScreenWidth, gScreenHeight,
               (double)sRoomFrameCount / sRoomSeconds);
    }
    state.counters["first_load_s"] = sFirstLoadSeconds;
    state.counters["later_load_s"] = laterLoad;
    state.counters["first_frame_s"] = firstFrame;
    printf("level load: first %.2f s (the whole map), later %.2f s (a rebuild); the later level's first frame %.2f s "
           "after its load\n",
           sFirstLoadSeconds, laterLoad, firstFrame);
    ShutdownGame();
}
BENCHMARK(BM_DemoFlightRoom)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
