#pragma once
// The helicopter's engine sounds: one loop whose pitch follows rotor speed and
// collective and whose volume follows the main rotor's spin, a start sound
// that begins where the rotor speed stands, a stop sound and the pilot's
// voice cues, each in a normal and a muffled variant. The records are the
// shared ones of gSoundEffects: one helicopter drives the loop.
#include <cstdint>

struct VehicleInstance;
struct VEK_Sound;

extern int32_t gEngineSoundState;  // 0 silent, 1 start sound active, 2 stop sound active
extern uint8_t gCockpitSounds;     // the low variants are the audible ones

// Slots of gSoundEffects.
enum {
    SOUND_ENGINE = 3,
    SOUND_ENGINE_LOW = 17,
    SOUND_ENGINE_START = 2,
    SOUND_ENGINE_START_LOW = 18,
    SOUND_ENGINE_STOP = 13,
    SOUND_ENGINE_STOP_LOW = 19,
    SOUND_FIRE = 12,
    SOUND_VOICE_ENGINE_START = 22,
    SOUND_VOICE_ENGINE_STOP = 23,
    SOUND_VOICE_HOVER_ON = 24,
    SOUND_VOICE_HOVER_OFF = 25,
};

// The engine key: the voice, then the start sound from the point matching
// the rotor speed (engineOn already set), or the stop sound (engineOn cleared).
void PlayEngineStartSounds(VehicleInstance* heli);
void PlayEngineStopSounds(VehicleInstance* heli);
void PlayHoverVoice(bool on);
// The loop's pitch for rotor speed, collective and spin: 0.75 .. 1.185.
float EngineLoopPitch(float rotorSpeed, float collective, float rotorSpin);
// The helicopter whose engine is heard: the one the player pilots, else the
// one nearest the camera; only helicopters with their main rotor count. Null
// when there is none. Every helicopter setting the one loop in turn would
// leave it to the one updated last, so a parked helicopter would silence
// the player's engine.
VehicleInstance* EngineSoundHelicopter();
// Position, pitch and volume of the loops (a helicopter with its main rotor).
void UpdateEngineSound(VehicleInstance* heli);
// The start or stop pair faded by gCockpitSounds (every helicopter).
void CrossFadeEngineStartStop();
