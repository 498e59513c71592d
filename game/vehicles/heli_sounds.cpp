/*
 * Drives the shared engine sound records for whichever helicopter is heard. The start and stop
 * keys set gEngineSoundState and launch their sound pairs muted. CrossFadeEngineStartStop, run
 * every frame, then raises one sound of the active pair, picked by gCockpitSounds.
 * UpdateEngineSound places all six engine records at one helicopter and sets the loop's pitch and
 * volume; EngineSoundHelicopter chooses that helicopter so that only one drives the loop.
 */
#include "heli_sounds.h"

#include <cmath>

#include "camera_state.h"
#include "heli_controls.h"
#include "render_state.h"
#include "settings.h"
#include "sound_list.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_sound.h"

// Set to 1 by the start key and 2 by the stop key. A repeated key in the same state plays only the
// voice and leaves the running sounds alone.
int32_t gEngineSoundState = 0;
uint8_t gCockpitSounds = 0;

namespace {

VEK_Sound* Effect(int32_t slot) { return &gSoundEffects[slot]; }

// Plays the record from the point f (0..1) of its buffer. A buffer of unknown
// size (-1: nothing plays) gets no offset rather than a negative one.
void PlayFrom(int32_t slot, float f)
{
    const int32_t source = VEK_PlaySound2D(Effect(slot));
    // Muted on start; CrossFadeEngineStartStop raises whichever record of the pair is audible.
    VEK_SetSoundVolume(Effect(slot), 0.0f);
    if (source < 0)
        return;
    const int32_t size = VEK_GetSourceBufferSize(source);
    // Example: f 0.5 with a 88200-byte buffer seeks to byte 44100.
    if (size >= 0)
        VEK_SetSourceByteOffset(source, (int32_t)(f * (float)size));
}

}  // namespace

void PlayEngineStartSounds(VehicleInstance* heli)
{
    VEK_PlaySound2D(Effect(SOUND_VOICE_ENGINE_START));
    if (gEngineSoundState == 1)
        return;
    // Both records are stopped before being played again from the new offset.
    VEK_StopSound(Effect(SOUND_ENGINE_START));
    VEK_StopSound(Effect(SOUND_ENGINE_START_LOW));
    // Same scale as the rotor model's frame: rotorSpeed 10 starts halfway through, rotorSpeed 20
    // at the buffer's end.
    const float f = heli->rotorSpeed / 20.0f;
    PlayFrom(SOUND_ENGINE_START, f);
    PlayFrom(SOUND_ENGINE_START_LOW, f);
    gEngineSoundState = 1;
}

void PlayEngineStopSounds(VehicleInstance* heli)
{
    VEK_PlaySound2D(Effect(SOUND_VOICE_ENGINE_STOP));
    heli->engineOn = 0;
    if (gEngineSoundState == 2)
        return;
    VEK_StopSound(Effect(SOUND_ENGINE_STOP));
    VEK_StopSound(Effect(SOUND_ENGINE_STOP_LOW));
    // The stop pair always plays from its start, muted until the cross-fade raises one of them.
    for (int32_t slot : {SOUND_ENGINE_STOP, SOUND_ENGINE_STOP_LOW}) {
        VEK_PlaySound2D(Effect(slot));
        VEK_SetSoundVolume(Effect(slot), 0.0f);
    }
    gEngineSoundState = 2;
}

void PlayHoverVoice(bool on)
{
    VEK_PlaySound2D(Effect(on ? SOUND_VOICE_HOVER_ON : SOUND_VOICE_HOVER_OFF));
}

float EngineLoopPitch(float rotorSpeed, float collective, float rotorSpin)
{
    // Example: rotorSpeed 20 with no collective gives x = 50 - 50 = 0 and pitch 1.0. Negative x is
    // bounded at -50 and positive x at 50 by the clamped ranges below.
    const float x = rotorSpeed * 50.0f / 20.0f + (collective * rotorSpin - 50.0f);
    if (x < 0.0f)
        return 0.75f + 0.25f * InverseLerpClamped(-50.0f, 0.0f, x);
    if (x > 0.0f)
        return 1.0f + 0.185f * InverseLerpClamped(0.0f, 50.0f, x);
    return 1.0f;
}

VehicleInstance* EngineSoundHelicopter()
{
    VehicleInstance* nearest = nullptr;
    float nearestDistance = 0.0f;
    const btVector3 listener(gCamera.x, gCamera.y, gCamera.z);
    for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i) {
        VehicleInstance* heli = &gVehicleInstances[i];
        if (!heli->mainRotorHinge || !heli->hullBody || !heli->hullBody->body)
            continue;
        // A helicopter with pilot 0 wins at once, ahead of any nearer one.
        if (heli->pilot == 0)
            return heli;
        // Squared distance keeps the same ordering without a square root.
        const float d = heli->hullBody->body->getWorldTransform().getOrigin().distance2(listener);
        if (!nearest || d < nearestDistance) {
            nearest = heli;
            nearestDistance = d;
        }
    }
    return nearest;
}

void UpdateEngineSound(VehicleInstance* heli)
{
    const float at[3] = {heli->position.x, heli->position.y, heli->position.z};
    // The start and stop records follow the helicopter too, not only the loop.
    for (int32_t slot : {SOUND_ENGINE, SOUND_ENGINE_LOW, SOUND_ENGINE_START, SOUND_ENGINE_START_LOW, SOUND_ENGINE_STOP,
                         SOUND_ENGINE_STOP_LOW})
        VEK_SetSoundPosition(Effect(slot), at);
    const float pitch =
        EngineLoopPitch(heli->rotorSpeed, heli->controlState[CONTROL_COLLECTIVE], heli->rotorSpin);
    VEK_SetSoundPitch(Effect(SOUND_ENGINE), pitch);
    VEK_SetSoundPitch(Effect(SOUND_ENGINE_LOW), pitch);
    // Falls back to engine power when the main rotor body is gone.
    float loudness = 0.55f * heli->enginePower;
    if (heli->mainRotorBody && heli->mainRotorBody->body)
        loudness = VEK_GetBodyAngularVelocity(heli->mainRotorBody->body).length() * 2.0f * 0.017453292f;
    VEK_SetSoundVolume(Effect(SOUND_ENGINE), gSoundVolume * loudness);
    VEK_SetSoundVolume(Effect(SOUND_ENGINE_LOW), gSoundVolume * loudness);
}

void CrossFadeEngineStartStop()
{
    int32_t loud, quiet, silent1, silent2;
    if (gEngineSoundState == 1) {
        loud = gCockpitSounds ? SOUND_ENGINE_START_LOW : SOUND_ENGINE_START;
        quiet = gCockpitSounds ? SOUND_ENGINE_START : SOUND_ENGINE_START_LOW;
        silent1 = SOUND_ENGINE_STOP;
        silent2 = SOUND_ENGINE_STOP_LOW;
    } else if (gEngineSoundState == 2) {
        loud = gCockpitSounds ? SOUND_ENGINE_STOP_LOW : SOUND_ENGINE_STOP;
        quiet = gCockpitSounds ? SOUND_ENGINE_STOP : SOUND_ENGINE_STOP_LOW;
        silent1 = SOUND_ENGINE_START;
        silent2 = SOUND_ENGINE_START_LOW;
    } else {
        // In state 0 no volumes are touched, so whatever was last set stays.
        return;
    }
    VEK_SetSoundVolume(Effect(loud), gSoundVolume);
    VEK_SetSoundVolume(Effect(quiet), 0.0f);
    VEK_SetSoundVolume(Effect(silent1), 0.0f);
    VEK_SetSoundVolume(Effect(silent2), 0.0f);
}
