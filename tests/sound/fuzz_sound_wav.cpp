// The WAV reader from memory, and the whole memory load behind it.
#include "vek_sound.h"

#include <cstdlib>

// Each fuzz input goes through the WAV reader, kind detection, then a full memory load, 2D play
// and free; setup opens audio on OpenAL's null driver with four sources.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    VEK_InitAudio();
    VEK_CreateSoundSources(4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VEK_MemStream s;
    s.data = data;
    s.size = (uint32_t)size;
    uint8_t* pcm = nullptr;
    uint32_t bytes = 0, rate = 0;
    int32_t format = 0;
    // Freed only after a successful read.
    if (VEK_ReadWavMemory(&s, &pcm, &bytes, &rate, &format))
        free(pcm);
    VEK_DetectSoundMemoryType(data, (int32_t)size);
    VEK_Sound r = VEK_LoadSoundFromMemory(s);
    VEK_PlaySound2D(&r);
    VEK_FreeSound(&r);
    return 0;
}
