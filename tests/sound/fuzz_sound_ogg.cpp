// The Ogg Vorbis decoder from memory, through the memory callbacks.
#include "vek_sound.h"

#include <cstdlib>

extern size_t VEK_SOUND_DECODE_LIMIT;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    VEK_InitAudio();
    VEK_CreateSoundSources(4);
    // A few bytes of Vorbis can claim minutes of many channels.
    VEK_SOUND_DECODE_LIMIT = 8u << 20;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VEK_MemStream s;
    s.data = data;
    s.size = (uint32_t)size;
    std::vector<uint8_t> pcm;
    int32_t format = 0;
    uint32_t rate = 0;
    VEK_DecodeOggMemory(s, pcm, &format, &rate);
    VEK_Sound r = VEK_LoadSoundFromMemory(s);
    VEK_FreeSound(&r);
    return 0;
}
