#pragma once
// Loading a mission before the flight, and the spoken part texts.
#include <cstdint>
#include <string>

#include "vek_sound.h"

extern VEK_Sound gMissionVoice;

// The mission's texts and file; false when the mission file does not exist.
bool LoadMission(int32_t n);
// LoadMission, then the map picture with the new mission's markers, leaving
// the frame on screen as it was.
bool LoadMissionAndMap(int32_t n);
// The voice of the current part, or the mission-end voice.
void PlayMissionVoice(bool missionEnd);
// The loaded voice from its start, at half the sound volume (the opening
// camera's voice).
void RestartMissionVoice();
// The voice file number PlayMissionVoice plays; -1 when there is no part.
int32_t MissionVoiceNumber(bool missionEnd);
std::string MissionVoicePath(int32_t number);
