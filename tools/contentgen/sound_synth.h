#pragma once
// Sound synthesis and the file writers of the sound content: 16-bit PCM WAV
// and Ogg Vorbis (libvorbisenc), plus speech through espeak-ng.
#include <cstdint>
#include <string>
#include <vector>

namespace sound_synth {

// Samples are floats in -1..1; several channels are interleaved.
typedef std::vector<float> Samples;

// A RIFF/WAVE file with a 16-byte format chunk, then the data chunk.
std::vector<uint8_t> EncodeWav16(const Samples& samples, int channels, int rate);
std::vector<uint8_t> EncodeWav8(const Samples& samples, int channels, int rate);
// An Ogg Vorbis file at the given VBR quality (-0.1 .. 1); empty on failure.
std::vector<uint8_t> EncodeOggVorbis(const Samples& samples, int channels, int rate, float quality);

// Speech at the given rate (resampled from espeak-ng's own); empty when the
// speech engine or its data is not there.
Samples Speak(const std::string& text, int rate, int wordsPerMinute = 165, int pitch = 50);

// Building blocks, all mono.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    float Next();  // white, -1..1

private:
    uint32_t state_;
};

Samples Sine(float hz, float seconds, int rate, float amplitude = 1.0f);
// A one-pole low-pass over the samples.
void LowPass(Samples& s, float cutoffHz, int rate);
void HighPass(Samples& s, float cutoffHz, int rate);
void Scale(Samples& s, float gain);
void Normalize(Samples& s, float peak);
// Linear fade in and out over the given seconds.
void Fade(Samples& s, float inSeconds, float outSeconds, int rate);
// Mixes b into a starting at sample offset (a grows as needed).
void MixInto(Samples& a, const Samples& b, size_t offset, float gain = 1.0f);
// Cross-fades the end into the start so that the sound loops without a click;
// the result is shorter by the fade.
void MakeLoop(Samples& s, float fadeSeconds, int rate);

}  // namespace sound_synth
