// What the engine plays, heard through OpenAL Soft's wave-file backend; the
// configuration also limits the device to 10 sources.
#include "sound_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// OpenAL Soft reads its configuration once, at the first device, so the
// environment is set before any test runs.
std::string gOutput;
// The constructor runs during static initialization, so the config file and both environment
// variables exist before the first test opens a device. dir lives as long as this global, so
// out.wav and alsoft.conf stay on disk for every test.
struct WaveBackend {
    vektest::TempDir dir;
    WaveBackend()
    {
        gOutput = dir.file("out.wav");
        const std::string conf = dir.file("alsoft.conf");
        // The [general] sources = 10 line is the cap that the tests below expect. [wave] file is
        // the path that ReadRendered later reads.
        vektest::WriteBytes(conf, "[general]\nsources = 10\n[wave]\nfile = " + gOutput + "\n");
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
    }
} gWaveBackend;

// The rendered samples of the output file (first channel), as floats.
std::vector<float> ReadRendered(int* rate)
{
    // RIFF walk: the 12-byte file header is skipped, then each chunk is a 4-byte id, a 4-byte
    // little-endian size and a payload padded to an even length.
    const std::vector<uint8_t> b = vektest::ReadBytes(gOutput);
    std::vector<float> out;
    size_t p = 12;
    int channels = 0, bits = 0;
    bool isFloat = false;
    while (p + 8 <= b.size()) {
        // The top byte is widened to uint32_t before the shift, so a size with bit 31 set does not
        // overflow a signed int.
        const uint32_t size = b[p + 4] | (b[p + 5] << 8) | (b[p + 6] << 16) | ((uint32_t)b[p + 7] << 24);
        const uint8_t* d = b.data() + p + 8;
        if (memcmp(b.data() + p, "fmt ", 4) == 0) {
            uint16_t tag = d[0] | (d[1] << 8);
            channels = d[2] | (d[3] << 8);
            *rate = d[4] | (d[5] << 8) | (d[6] << 16);
            bits = d[14] | (d[15] << 8);
            // 0xFFFE marks the extensible format, whose real tag is the first two bytes of the
            // subformat GUID at payload offset 24. Tag 3 is IEEE float.
            if (tag == 0xFFFE)
                tag = d[24] | (d[25] << 8);
            isFloat = tag == 3;
        } else if (memcmp(b.data() + p, "data", 4) == 0) {
            // Clamps to the bytes actually present, so a declared size larger than the file cannot
            // read past the buffer.
            const size_t n = std::min<size_t>(size, b.size() - p - 8);
            // Stepping by whole frames and decoding only the first sample of each keeps channel
            // one. For example, stereo float gives 2 * 32 / 8 = 8 bytes per frame. A frame of 0
            // (no fmt before data) yields no samples.
            const size_t frame = (size_t)channels * bits / 8;
            for (size_t i = 0; frame && i + frame <= n; i += frame) {
                if (isFloat) {
                    float f;
                    memcpy(&f, d + i, 4);
                    out.push_back(f);
                } else if (bits == 16) {
                    // Signed 16-bit samples are scaled by 32768 into [-1, 1). Unsigned 8-bit
                    // samples are centred on 128.
                    out.push_back((int16_t)(d[i] | (d[i + 1] << 8)) / 32768.0f);
                } else if (bits == 8) {
                    out.push_back((d[i] - 128) / 128.0f);
                }
            }
            break;
        }
        // A chunk with an odd size is followed by one pad byte.
        p += 8 + size + (size & 1);
    }
    return out;
}

// Plays the record 2D until it stops, closes the device and returns what was rendered.
std::vector<float> Render(float volume, float hz, int* rate)
{
    vektest::TempDir dir;
    EXPECT_NE(VEK_InitAudio(), 0);
    // 24 are asked for, but the device configuration allows 10.
    EXPECT_EQ(VEK_CreateSoundSources(24), 10);  // what the device allows
    vektest::WriteBytes(dir.file("tone.wav"), ToneWav(1, 16, 22050, 0.3f, hz));
    VEK_Sound tone = VEK_LoadSound(dir.file("tone.wav"));
    VEK_SetSoundVolume(&tone, volume);
    const int slot = VEK_PlaySound2D(&tone);
    EXPECT_GE(slot, 0);
    EXPECT_TRUE(WaitFor([&] {
        ALint state = 0;
        alGetSourcei(VEK_SOUND_SOURCES[slot].source, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED;
    }));
    VEK_FreeSound(&tone);
    // The file is read only after shutdown closes the device, so it holds the whole render.
    VEK_ShutdownAudio();
    return ReadRendered(rate);
}

TEST(SoundWave, PoolIsLimitedByTheDevice)
{
    ASSERT_NE(VEK_InitAudio(), 0);
    EXPECT_EQ(VEK_ProbeSourceCount(24), 10);
    EXPECT_EQ(VEK_CreateSoundSources(24), 10);
    EXPECT_EQ(VEK_SOUND_SOURCE_COUNT, 10);
    VEK_ShutdownAudio();
}

TEST(SoundWave, ToneIsHeardAtItsPitchAndSilenceAtGainZero)
{
    int rate = 0;
    const std::vector<float> loud = Render(1.0f, 1000.0f, &rate);
    ASSERT_GT(rate, 0);
    // There must be more than a fifth of a second of samples; at 44100 Hz that is over 8820.
    ASSERT_GT(loud.size(), (size_t)rate / 5);
    float peak = 0;
    size_t first = loud.size(), last = 0;
    for (size_t i = 0; i < loud.size(); ++i)
        if (std::fabs(loud[i]) > 0.02f) {
            first = std::min(first, i);
            last = i;
            peak = std::max(peak, std::fabs(loud[i]));
        }
    EXPECT_GT(peak, 0.1f);
    ASSERT_LT(first, last);
    // About 0.3 s of sound with 1000 rising zero crossings a second.
    const double seconds = (double)(last - first) / rate;
    EXPECT_NEAR(seconds, 0.3, 0.05);
    int crossings = 0;
    // Counts negative-to-nonnegative steps. A 1000 Hz tone over 0.3 s gives about 300, and
    // dividing by seconds brings it back to about 1000.
    for (size_t i = first + 1; i <= last; ++i)
        if (loud[i - 1] < 0 && loud[i] >= 0)
            ++crossings;
    EXPECT_NEAR(crossings / seconds, 1000.0, 60.0);

    const std::vector<float> quiet = Render(0.0f, 1000.0f, &rate);
    // Requiring samples keeps the silence check from passing on an empty render.
    ASSERT_FALSE(quiet.empty());
    float quietPeak = 0;
    for (float v : quiet)
        quietPeak = std::max(quietPeak, std::fabs(v));
    EXPECT_LT(quietPeak, 0.001f);
}

}  // namespace
