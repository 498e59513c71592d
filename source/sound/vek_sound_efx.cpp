// EFX detection and the EAX reverb; the EAX-RAM detector.
#include "vek_sound_internal.h"

#include <AL/efx.h>

// Set by VEK_InitAudio only when all 33 EFX entry points resolve, and cleared by
// VEK_ShutdownAudio. Together with VEK_REVERB_ENABLED it forms the gate that every effect call
// below checks before it calls through a loaded pointer.
bool VEK_EFX_AVAILABLE = false;
bool VEK_REVERB_ENABLED = false;
// The global auxiliary slot. While it is non-zero, VEK_ApplyReverbSend uses it instead of a
// record's own effectSlot.
uint32_t VEK_REVERB_SLOT = 0;
// Written by VEK_LoadEaxRamFunctions twice: once after the two entry points are looked up, and
// again with the enum values.
VEK_EaxRamFunctions VEK_EAXRAM_FUNCTIONS;

namespace {

// Optional replacements for the four OpenAL lookup calls. Any member left null falls back to the
// library call in the wrappers below.
VEK_SoundExtensionHooks gHooks;

// Order matters here. The index of each name is the index of its pointer in gEfx and of the
// constant in the enum below; for example, index 22 is alGenAuxiliaryEffectSlots.
const char* const kEfxNames[33] = {
    "alGenEffects", "alDeleteEffects", "alIsEffect", "alEffecti", "alEffectiv", "alEffectf", "alEffectfv",
    "alGetEffecti", "alGetEffectiv", "alGetEffectf", "alGetEffectfv", "alGenFilters", "alDeleteFilters",
    "alIsFilter", "alFilteri", "alFilteriv", "alFilterf", "alFilterfv", "alGetFilteri", "alGetFilteriv",
    "alGetFilterf", "alGetFilterfv", "alGenAuxiliaryEffectSlots", "alDeleteAuxiliaryEffectSlots",
    "alIsAuxiliaryEffectSlot", "alAuxiliaryEffectSloti", "alAuxiliaryEffectSlotiv", "alAuxiliaryEffectSlotf",
    "alAuxiliaryEffectSlotfv", "alGetAuxiliaryEffectSloti", "alGetAuxiliaryEffectSlotiv",
    "alGetAuxiliaryEffectSlotf", "alGetAuxiliaryEffectSlotfv",
};

// Filled by VEK_LoadEfxFunctions. An entry stays null when its name does not resolve.
void* gEfx[33] = {};

enum {
    kGenEffects = 0, kDeleteEffects = 1, kEffecti = 3, kEffectf = 5, kEffectfv = 6,
    kGenSlots = 22, kDeleteSlots = 23, kSloti = 25,
};

// Casts a gEfx entry to its OpenAL typedef for a call. Callers must pass Gate first, because
// entries may be null.
#define EFX(index, type) ((type)gEfx[index])

bool Gate()
{
    // Both must hold: EFX must have loaded, and reverb must have been switched on with
    // VEK_SetReverbEnabled.
    return VEK_EFX_AVAILABLE && VEK_REVERB_ENABLED;
}

void Send(ALuint source, ALuint slot)
{
    // Routes the source's first auxiliary send (send 0) to slot with no filter. A slot of 0
    // disconnects the send.
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, (ALint)slot, 0, AL_FILTER_NULL);
}

}  // namespace

ALCboolean VEK_SoundAlcExtensionPresent(ALCdevice* device, const char* name)
{
    return gHooks.alcIsExtensionPresent ? gHooks.alcIsExtensionPresent(device, name)
                                        : alcIsExtensionPresent(device, name);
}

ALboolean VEK_SoundAlExtensionPresent(const char* name)
{
    return gHooks.alIsExtensionPresent ? gHooks.alIsExtensionPresent(name) : alIsExtensionPresent(name);
}

void* VEK_SoundGetProcAddress(const char* name)
{
    return gHooks.alGetProcAddress ? gHooks.alGetProcAddress(name) : alGetProcAddress(name);
}

ALenum VEK_SoundGetEnumValue(const char* name)
{
    return gHooks.alGetEnumValue ? gHooks.alGetEnumValue(name) : alGetEnumValue(name);
}

void VEK_SetSoundExtensionHooks(const VEK_SoundExtensionHooks* hooks)
{
    // Null resets the hooks to a value-initialised set, so the wrappers fall back to the plain
    // OpenAL calls.
    gHooks = hooks ? *hooks : VEK_SoundExtensionHooks();
}

bool VEK_LoadEfxFunctions()
{
    // The extension check needs a device, so the device is taken from the current context, and the
    // function fails when none is current. VEK_InitAudio calls it after making its context
    // current.
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || !VEK_SoundAlcExtensionPresent(device, "ALC_EXT_EFX"))
        return false;
    // Every name is still looked up after a miss, but the result is true only if all 33 resolved.
    bool all = true;
    for (int i = 0; i < 33; ++i) {
        gEfx[i] = VEK_SoundGetProcAddress(kEfxNames[i]);
        if (!gEfx[i])
            all = false;
    }
    return all;
}

bool VEK_LoadEaxRamFunctions()
{
    if (VEK_SoundAlExtensionPresent("EAX-RAM") != AL_TRUE)
        return false;
    VEK_EaxRamFunctions f;
    f.setBufferMode = (VEK_EAXSetBufferModeFn)VEK_SoundGetProcAddress("EAXSetBufferMode");
    f.getBufferMode = (VEK_EAXGetBufferModeFn)VEK_SoundGetProcAddress("EAXGetBufferMode");
    // Stored before the check, so the two entry points are visible in VEK_EAXRAM_FUNCTIONS even
    // when the function then returns false.
    VEK_EAXRAM_FUNCTIONS = f;
    if (!f.setBufferMode || !f.getBufferMode)
        return false;
    // alGetEnumValue yields 0 for an unknown name, so the final test fails if any of the five
    // names is missing.
    f.ramSize = VEK_SoundGetEnumValue("AL_EAX_RAM_SIZE");
    f.ramFree = VEK_SoundGetEnumValue("AL_EAX_RAM_FREE");
    f.storageAutomatic = VEK_SoundGetEnumValue("AL_STORAGE_AUTOMATIC");
    f.storageHardware = VEK_SoundGetEnumValue("AL_STORAGE_HARDWARE");
    f.storageAccessible = VEK_SoundGetEnumValue("AL_STORAGE_ACCESSIBLE");
    VEK_EAXRAM_FUNCTIONS = f;
    return f.ramSize && f.ramFree && f.storageAutomatic && f.storageHardware && f.storageAccessible;
}

void VEK_SetReverbEnabled(bool on)
{
    VEK_REVERB_ENABLED = on;
}

bool VEK_IsReverbEnabled()
{
    // Reports false whenever EFX did not load, even if the flag was set.
    return VEK_EFX_AVAILABLE ? VEK_REVERB_ENABLED : false;
}

bool VEK_CreateEffect(uint32_t* effect, int32_t type)
{
    if (!Gate() || !effect)
        return false;
    // Clears earlier errors so that the next check reflects only the generation call.
    alGetError();
    ALuint id = 0;
    EFX(kGenEffects, LPALGENEFFECTS)(1, &id);
    if (alGetError() != AL_NO_ERROR)
        return false;
    // If the type is rejected, the fresh id is deleted so no effect is left behind. *effect is
    // written only on success.
    EFX(kEffecti, LPALEFFECTI)(id, AL_EFFECT_TYPE, type);
    if (alGetError() != AL_NO_ERROR) {
        EFX(kDeleteEffects, LPALDELETEEFFECTS)(1, &id);
        return false;
    }
    *effect = id;
    return true;
}

void VEK_DeleteEffect(uint32_t* effect)
{
    if (!Gate() || !effect)
        return;
    // The id held in *effect is not reset here.
    EFX(kDeleteEffects, LPALDELETEEFFECTS)(1, effect);
}

bool VEK_CreateEffectSlot(uint32_t* slot)
{
    if (!Gate() || !slot)
        return false;
    alGetError();
    // The result reflects only the error state after this call, because the error state was
    // cleared just before.
    EFX(kGenSlots, LPALGENAUXILIARYEFFECTSLOTS)(1, slot);
    return alGetError() == AL_NO_ERROR;
}

void VEK_DeleteEffectSlot(uint32_t* slot)
{
    if (!Gate() || !slot)
        return;
    EFX(kDeleteSlots, LPALDELETEAUXILIARYEFFECTSLOTS)(1, slot);
}

void VEK_AttachEffectToSlot(uint32_t slot, uint32_t effect)
{
    if (!Gate())
        return;
    // An effect id of 0 detaches the slot's effect; VEK_DetachEffectFromSlot relies on this.
    EFX(kSloti, LPALAUXILIARYEFFECTSLOTI)(slot, AL_EFFECTSLOT_EFFECT, (ALint)effect);
}

void VEK_DetachEffectFromSlot(uint32_t slot)
{
    VEK_AttachEffectToSlot(slot, 0);
}

void VEK_ConvertReverbPreset(const EAXREVERBPROPERTIES* eax, EFXEAXREVERBPROPERTIES* efx)
{
    if (!eax || !efx)
        return;
    // Density, diffusion and every gain field are fixed at 1 rather than copied. Timings, ratios,
    // echo, modulation, air absorption and reference values are copied, the late-reverb pan is
    // zeroed, and the HF decay limit is off.
    efx->flDensity = 1.0f;
    efx->flDiffusion = 1.0f;
    efx->flGain = 1.0f;
    efx->flGainHF = 1.0f;
    efx->flGainLF = 1.0f;
    efx->flDecayTime = eax->flDecayTime;
    efx->flDecayHFRatio = eax->flDecayHFRatio;
    efx->flDecayLFRatio = eax->flDecayLFRatio;
    efx->flReflectionsGain = 1.0f;
    efx->flReflectionsDelay = eax->flReflectionsDelay;
    for (int i = 0; i < 3; ++i)
        efx->flReflectionsPan[i] = eax->vReflectionsPan[i];
    efx->flLateReverbGain = 1.0f;
    efx->flLateReverbDelay = eax->flReverbDelay;
    for (int i = 0; i < 3; ++i)
        efx->flLateReverbPan[i] = 0.0f;
    efx->flEchoTime = eax->flEchoTime;
    efx->flEchoDepth = eax->flEchoDepth;
    efx->flModulationTime = eax->flModulationTime;
    efx->flModulationDepth = eax->flModulationDepth;
    efx->flAirAbsorptionGainHF = eax->flAirAbsorptionHF;
    efx->flHFReference = eax->flHFReference;
    efx->flLFReference = eax->flLFReference;
    efx->flRoomRolloffFactor = eax->flRoomRolloffFactor;
    efx->iDecayHFLimit = 0;
}

bool VEK_SetReverbEffect(const EFXEAXREVERBPROPERTIES* p, uint32_t effect)
{
    if (!Gate() || !p)
        return false;
    // The pointers are fetched once, after the gate. Then every EAX reverb property of p is
    // written to effect: twenty floats, two three-element pans and one integer.
    LPALEFFECTF f = EFX(kEffectf, LPALEFFECTF);
    LPALEFFECTFV fv = EFX(kEffectfv, LPALEFFECTFV);
    LPALEFFECTI i = EFX(kEffecti, LPALEFFECTI);
    f(effect, AL_EAXREVERB_DENSITY, p->flDensity);
    f(effect, AL_EAXREVERB_DIFFUSION, p->flDiffusion);
    f(effect, AL_EAXREVERB_GAIN, p->flGain);
    f(effect, AL_EAXREVERB_GAINHF, p->flGainHF);
    f(effect, AL_EAXREVERB_GAINLF, p->flGainLF);
    f(effect, AL_EAXREVERB_DECAY_TIME, p->flDecayTime);
    f(effect, AL_EAXREVERB_DECAY_HFRATIO, p->flDecayHFRatio);
    f(effect, AL_EAXREVERB_DECAY_LFRATIO, p->flDecayLFRatio);
    f(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p->flReflectionsGain);
    f(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p->flReflectionsDelay);
    fv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p->flReflectionsPan);
    f(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p->flLateReverbGain);
    f(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p->flLateReverbDelay);
    fv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p->flLateReverbPan);
    f(effect, AL_EAXREVERB_ECHO_TIME, p->flEchoTime);
    f(effect, AL_EAXREVERB_ECHO_DEPTH, p->flEchoDepth);
    f(effect, AL_EAXREVERB_MODULATION_TIME, p->flModulationTime);
    f(effect, AL_EAXREVERB_MODULATION_DEPTH, p->flModulationDepth);
    f(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p->flAirAbsorptionGainHF);
    f(effect, AL_EAXREVERB_HFREFERENCE, p->flHFReference);
    f(effect, AL_EAXREVERB_LFREFERENCE, p->flLFReference);
    f(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p->flRoomRolloffFactor);
    i(effect, AL_EAXREVERB_DECAY_HFLIMIT, p->iDecayHFLimit);
    // True only means the gate and the null check passed. OpenAL errors from the calls above are
    // not examined.
    return true;
}

void VEK_ApplyReverbSend(uint32_t source, const VEK_Sound* record)
{
    if (!Gate() || source == 0)
        return;
    // The global slot takes precedence over a record's own slot. With neither set, the source's
    // send is left as it is.
    if (VEK_REVERB_SLOT != 0)
        Send(source, VEK_REVERB_SLOT);
    else if (record && record->effectSlot != 0)
        Send(source, record->effectSlot);
}

void VEK_SetGlobalReverbSlot(uint32_t slot)
{
    if (!Gate() || !VEK_SOUND_INITIALISED)
        return;
    // Stored first so that later VEK_ApplyReverbSend calls use it. Of the pool, only sources that
    // are playing or paused right now are rerouted. Slot 0 clears the global choice and
    // disconnects those sources.
    VEK_REVERB_SLOT = slot;
    for (int32_t i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i) {
        const ALuint src = VEK_SOUND_SOURCES[i].source;
        if (!src)
            continue;
        ALint state = 0;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_PAUSED)
            Send(src, slot);
    }
}

void VEK_SetSlotReverbSlot(int32_t poolSlot, uint32_t slot)
{
    if (!Gate() || !VEK_SOUND_INITIALISED || poolSlot < 0 || poolSlot >= VEK_SOUND_SOURCE_COUNT)
        return;
    // poolSlot is an index into VEK_SOUND_SOURCES and was checked against the pool size above.
    if (VEK_SOUND_SOURCES[poolSlot].source)
        Send(VEK_SOUND_SOURCES[poolSlot].source, slot);
}

void VEK_SetSoundReverbSlot(VEK_Sound* r, uint32_t slot)
{
    if (!Gate() || !VEK_SOUND_INITIALISED || !r)
        return;
    // Stored even when the record has no buffer yet, so a later VEK_ApplyReverbSend can use it.
    r->effectSlot = slot;
    if (r->buffers[0] == 0)
        return;
    // A record bound to a pool slot updates only that source. The upper-bound check guards against
    // an index outside the current pool.
    if (r->sourceSlot >= 0) {
        if (r->sourceSlot < VEK_SOUND_SOURCE_COUNT && VEK_SOUND_SOURCES[r->sourceSlot].source)
            Send(VEK_SOUND_SOURCES[r->sourceSlot].source, slot);
        return;
    }
    // Matched by buffer: records that share a buffer share the send.
    for (int32_t i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i) {
        const VEK_SoundSource& s = VEK_SOUND_SOURCES[i];
        if (s.source && s.owner && s.owner->buffers[0] == r->buffers[0])
            Send(s.source, slot);
    }
}
