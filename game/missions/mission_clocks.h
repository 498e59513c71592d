#pragma once
// The running mission's clocks: the hold bar that fills while a timed hold
// (or the release of the hooked container's water) runs, and the debug rows
// of the mission, part and hold clocks.
#include <cstdint>
#include <string>
#include <vector>

// The share of the hold (or release) time still to run, 1 at its start and 0
// at its end; false when no bar shows.
bool PointTimeFraction(float* fraction);
// The bar in the middle of the screen, its length and colour following the
// time gone; called every frame in the 2D stage.
void DrawPointTimeProgress();

// One clock row: the tag and the hours, minutes and seconds of the value.
std::string MissionClockText(char tag, uint32_t ms);
// The rows the debug overlay prints, top row first: the mission clock ("G"
// counting up without a mission limit, else "M" counting down to 0), the part
// clock "T" with a part limit, the hold clock "P" while a hold runs.
std::vector<std::string> MissionClockRows();
// The rows at 0.7 x the width from 0.95 x the height down; debug overlay only.
void DrawMissionClocks();

// The time a player has left while a timed part (or a mission with a time
// limit) runs: the smaller of the part's and the mission's; false when
// neither limit runs (no active mission, a failed one, no limit).
bool MissionTimeLeft(uint32_t* ms);
// "Time left 4:05" from the language's line, whole seconds rounded up so
// that 0:00 shows only once the time has run out.
std::string MissionTimeLeftText(uint32_t ms);
// Under the clock at the top of the screen while a time limit runs; red in
// the last 30 seconds.
void DrawMissionTimeLeft();
