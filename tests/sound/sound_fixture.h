#pragma once
// The sound tests' shared pieces: an engine that is up for each test, and
// small WAV and Ogg fixtures.
#include "sound_synth.h"
#include "test_util.h"
#include "vek_sound.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(VEK_InitAudio(), 0) << "OpenAL's null backend must open";
        ASSERT_GT(VEK_CreateSoundSources(PoolSize()), 0);
    }
    void TearDown() override
    {
        VEK_ShutdownAudio();
        VEK_SetListenerRelativeMode(false);
        VEK_SetSoundEnabled(true);
        VEK_SetReverbEnabled(false);
        VEK_SetSoundExtensionHooks(nullptr);
    }
    virtual int PoolSize() const { return 24; }
};

inline ALint SourceInt(int slot, ALenum what)
{
    ALint v = 0;
    alGetSourcei(VEK_SOUND_SOURCES[slot].source, what, &v);
    return v;
}

inline float SourceFloat(int slot, ALenum what)
{
    ALfloat v = 0;
    alGetSourcef(VEK_SOUND_SOURCES[slot].source, what, &v);
    return v;
}

// A tone as 16-bit (or 8-bit) PCM WAV bytes.
inline std::vector<uint8_t> ToneWav(int channels, int bits, int rate, float seconds, float hz = 440.0f)
{
    sound_synth::Samples mono = sound_synth::Sine(hz, seconds, rate, 0.5f);
    sound_synth::Samples s;
    for (float v : mono)
        for (int c = 0; c < channels; ++c)
            s.push_back(v);
    return bits == 8 ? sound_synth::EncodeWav8(s, channels, rate) : sound_synth::EncodeWav16(s, channels, rate);
}

inline std::vector<uint8_t> ToneOgg(int channels, int rate, float seconds, float hz = 440.0f)
{
    sound_synth::Samples mono = sound_synth::Sine(hz, seconds, rate, 0.5f);
    sound_synth::Samples s;
    for (float v : mono)
        for (int c = 0; c < channels; ++c)
            s.push_back(v);
    return sound_synth::EncodeOggVorbis(s, channels, rate, 0.1f);
}

// Waits for OpenAL's mixer (which runs in real time even on the null
// backend) until the condition holds; the deadline only ends a wait that
// would never succeed, so it is generous for loaded machines.
template <typename Pred>
bool WaitFor(Pred done, double seconds = 60.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}
