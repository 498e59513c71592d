// The sound effects under "sfx/" and the music under "music/": synthesized
// here, voices spoken by espeak-ng, music encoded as Ogg Vorbis.
#include "contentgen.h"
#include "sound_synth.h"

#include <cmath>
#include <cstdio>

using namespace sound_synth;

namespace {

// Every length, time and filter call in this file uses 22050 samples per second, so one second of
// sound is 22050 samples.
const int kRate = 22050;
const float kPi = 3.14159265358979f;

// Truncates toward zero: 0.5 s gives 11025 samples, and 0.00001 s gives 0.
size_t N(float seconds)
{
    return (size_t)(seconds * kRate);
}

// 0..1 from the noise's -1..1.
float Unit(Noise& noise)
{
    // Maps -1 to 0, 0 to 0.5 and 1 to 1.
    return noise.Next() * 0.5f + 0.5f;
}

// Where a piece `seconds` long may start and still end inside s.
size_t RandomStart(Noise& noise, const Samples& s, float seconds)
{
    // s must hold at least N(seconds) samples. For the rain, a 3.3 s clip (72765 samples) and a
    // 0.02 s drop (441 samples) give starts from 0 to 72324.
    return (size_t)(Unit(noise) * (float)(s.size() - N(seconds)));
}

// Noise that dies away at `decay` per second.
Samples DecayingNoise(Noise& noise, size_t length, float decay)
{
    // The factor is exp(-seconds * decay). With decay 30, a sample 0.1 s in is scaled by exp(-3),
    // about 0.05.
    Samples s(length);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = noise.Next() * std::exp(-(float)i / kRate * decay);
    return s;
}

// Steady noise kept to the band between lowHz and highHz.
Samples BandNoise(Noise& noise, float seconds, float amplitude, float lowHz, float highHz)
{
    Samples s(N(seconds));
    for (float& v : s)
        v = noise.Next() * amplitude;
    HighPass(s, lowHz, kRate);
    LowPass(s, highHz, kRate);
    return s;
}

// ---- Helicopter ----

// Rotor: blade slaps (filtered noise pulses) at a rate that may change over
// time, over a turbine whine. rateFn and levelFn take 0..1 progress.
template <typename RateFn, typename WhineFn, typename LevelFn>
Samples Rotor(float seconds, uint32_t seed, RateFn rateHz, WhineFn whineHz, LevelFn level, float cutoff)
{
    // The t passed to the three functions is progress through the clip (sample index over length),
    // not seconds, so a sweep's shape holds whatever its length.
    Noise noise(seed);
    Samples s(N(seconds));
    float phase = 0.0f, whinePhase = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = (float)i / (float)s.size();
        // The phase wraps once per blade pass. At 12.5 Hz one pass is 1764 samples, and the slap
        // envelope falls from 1 at the pass start to exp(-9), about 0.0001, at its end.
        phase += rateHz(t) / kRate;
        if (phase >= 1.0f)
            phase -= 1.0f;
        // A slap: sharp attack, quick decay within each blade pass.
        const float slap = std::exp(-phase * 9.0f);
        // The whine is a fundamental plus its octave at 0.1, and the octave is reached by doubling
        // the phase, so both stay locked together.
        whinePhase += whineHz(t) / kRate;
        whinePhase -= std::floor(whinePhase);
        const float whine = 0.25f * std::sin(2 * kPi * whinePhase) + 0.1f * std::sin(4 * kPi * whinePhase);
        // The noise keeps a floor of 0.25 between slaps, so the rotor never falls silent. The
        // whine goes in at half weight, and level scales the whole sample.
        s[i] = level(t) * (noise.Next() * (0.25f + 0.75f * slap) * 0.8f + whine * 0.5f);
    }
    LowPass(s, cutoff, kRate);
    LowPass(s, cutoff * 1.5f, kRate);
    Normalize(s, 0.8f);
    return s;
}

// Bigger rotors slap more slowly over a deeper turbine.
Samples RotorLoop(float cutoff, float slapHz = 12.5f, float whineHz = 210.0f)
{
    // The seed is always 11, so the light, medium and heavy loops share one noise pattern and
    // differ only in slap rate, whine and cutoff.
    Samples s = Rotor(2.3f, 11, [slapHz](float) { return slapHz; }, [whineHz](float) { return whineHz; },
                      [](float) { return 1.0f; }, cutoff);
    MakeLoop(s, 0.3f, kRate);
    return s;
}

// Played at pitch 2.0 by the game, so the sweeps are made at half speed and pitch.
Samples RotorSweep(bool up, float cutoff)
{
    auto prog = [up](float t) { return up ? t : 1.0f - t; };
    // Progress is squared for the slap rate: the sweep up goes from 1 to 6.5 Hz slaps and a 40 to
    // 105 Hz whine over 7 s. Played at pitch 2.0, that is 2 to 13 Hz and 80 to 210 Hz over 3.5 s,
    // close to the light loop's 12.5 Hz and 210 Hz.
    Samples s = Rotor(
        7.0f, up ? 21 : 23, [prog](float t) { return 1.0f + 5.5f * prog(t) * prog(t); },
        [prog](float t) { return 40.0f + 65.0f * prog(t); }, [prog](float t) { return 0.15f + 0.85f * prog(t); },
        cutoff);
    Fade(s, up ? 0.2f : 0.0f, up ? 0.05f : 0.5f, kRate);
    return s;
}

// ---- Effects ----

Samples Explosion(uint32_t seed, float seconds, float cutoff)
{
    Noise noise(seed);
    Samples s(N(seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = (float)i / kRate;
        // A 10 ms linear attack under an exponential decay of 2.8 per second. At t = 1 s the
        // envelope is exp(-2.8), about 0.06.
        const float env = (t < 0.01f ? t / 0.01f : 1.0f) * std::exp(-t * 2.8f);
        s[i] = noise.Next() * env;
    }
    LowPass(s, cutoff, kRate);
    // The rumble's pitch comes from the seed: 101 % 7 = 3 gives 41 Hz, 102 gives 42 Hz and 103
    // gives 43 Hz. It decays at 2 per second and is mixed in at 0.5.
    Samples rumble = Sine(38.0f + (float)(seed % 7), seconds, kRate, 0.6f);
    for (size_t i = 0; i < rumble.size(); ++i)
        rumble[i] *= std::exp(-(float)i / kRate * 2.0f);
    MixInto(s, rumble, 0, 0.5f);
    Normalize(s, 0.9f);
    Fade(s, 0.0f, 0.3f, kRate);
    return s;
}

Samples Crash(uint32_t seed, float seconds)
{
    Noise noise(seed);
    Samples s(N(seconds));
    // Metal: a few inharmonic partials, struck and ringing out, over grit.
    const float partials[5] = {173.0f, 419.0f, 731.0f, 1187.0f, 1693.0f};
    // The seed stretches every partial by 1 + 0.03 * (seed % 5), so 201, 202 and 203 scale them by
    // 1.03, 1.06 and 1.09. Partial k dies at 3 + k per second, so the higher ones fade first.
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = (float)i / kRate;
        float v = noise.Next() * std::exp(-t * 9.0f) * 0.8f;
        for (int k = 0; k < 5; ++k)
            v += 0.18f * std::sin(2 * kPi * partials[k] * (1.0f + 0.03f * (float)(seed % 5)) * t) *
                 std::exp(-t * (3.0f + k));
        s[i] = v;
    }
    // Debris: a few later clanks.
    for (int k = 1; k < 4; ++k) {
        Samples clank = DecayingNoise(noise, N(0.15f), 30.0f);
        // Clank k starts at 0.18 * k s plus a seed offset of 0.05 * (seed % 3); for seed 201 that
        // is 0.18, 0.36 and 0.54 s, at gains 0.5, 0.25 and about 0.17. The clanks draw from the
        // same noise after the main loop, so they too are fixed by the seed.
        MixInto(s, clank, N(0.18f * k + 0.05f * (float)(seed % 3)), 0.5f / k);
    }
    LowPass(s, 5000.0f, kRate);
    Normalize(s, 0.9f);
    Fade(s, 0.0f, 0.2f, kRate);
    return s;
}

Samples Tone(float hz, float seconds, float decay, float amplitude = 0.7f)
{
    // The octave sits at a quarter of the fundamental's amplitude. Both are decayed together, then
    // given a 3 ms attack and a 10 ms release.
    Samples s = Sine(hz, seconds, kRate, amplitude);
    Samples h = Sine(hz * 2.0f, seconds, kRate, amplitude * 0.25f);
    MixInto(s, h, 0);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] *= std::exp(-(float)i / kRate * decay);
    Fade(s, 0.003f, 0.01f, kRate);
    return s;
}

Samples TreeHit()
{
    Noise noise(31);
    Samples s(N(0.45f));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = (float)i / kRate;
        // A noise crack decaying at 25 per second over a 95 Hz thump decaying at 12 per second, so
        // the low body outlasts the crack.
        s[i] = noise.Next() * std::exp(-t * 25.0f) + 0.6f * std::sin(2 * kPi * 95.0f * t) * std::exp(-t * 12.0f);
    }
    LowPass(s, 2500.0f, kRate);
    Normalize(s, 0.85f);
    return s;
}

Samples Rain()
{
    Noise noise(41);
    Samples s = BandNoise(noise, 3.3f, 0.3f, 800.0f, 6000.0f);
    // Drops on a surface nearby.
    for (int k = 0; k < 90; ++k) {
        // 90 drops of 15 ms each, pitched between 2000 and 3500 Hz. They draw from the same seeded
        // noise as the bed, so the clip is the same on every run.
        const size_t at = RandomStart(noise, s, 0.02f);
        Samples drop = Sine(2000.0f + 1500.0f * Unit(noise), 0.015f, kRate, 0.25f);
        Fade(drop, 0.001f, 0.012f, kRate);
        MixInto(s, drop, at);
    }
    MakeLoop(s, 0.3f, kRate);
    Normalize(s, 0.6f);
    return s;
}

Samples Fire()
{
    Noise noise(51);
    Samples s(N(3.3f));
    for (float& v : s)
        v = noise.Next();
    LowPass(s, 400.0f, kRate);
    // The low-passed roar is normalized to 0.4 before the pops go in. The later normalize to 0.75
    // then scales roar and pops together.
    Normalize(s, 0.4f);
    // Crackles: short bright pops at random times.
    for (int k = 0; k < 70; ++k) {
        const size_t at = RandomStart(noise, s, 0.03f);
        Samples pop = DecayingNoise(noise, N(0.02f + 0.01f * Unit(noise)), 250.0f);
        MixInto(s, pop, at, 0.3f + 0.4f * Unit(noise));
    }
    MakeLoop(s, 0.3f, kRate);
    Normalize(s, 0.75f);
    return s;
}

// Piston engine: a pulse train at the firing rate through a low-pass.
template <typename RateFn>
Samples Engine(float seconds, RateFn rateHz, float cutoff, uint32_t seed)
{
    Noise noise(seed);
    Samples s(N(seconds));
    float phase = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = (float)i / (float)s.size();
        phase += rateHz(t) / kRate;
        phase -= std::floor(phase);
        const float pulse = std::exp(-phase * 6.0f);
        // The noise varies each pulse between 0.4 and 1.0 of its height. The 0.3 offset puts the
        // value between about -0.3 and 0.7.
        s[i] = pulse * (0.7f + 0.3f * noise.Next()) - 0.3f;
    }
    LowPass(s, cutoff, kRate);
    LowPass(s, cutoff, kRate);
    HighPass(s, 25.0f, kRate);
    Normalize(s, 0.8f);
    return s;
}

Samples EngineStart(float crankHz, float idleHz, float cutoff, uint32_t seed)
{
    // Starter motor whirring, then the engine catches and settles at idle.
    Samples crank = Engine(0.9f, [crankHz](float) { return crankHz; }, cutoff * 1.5f, seed);
    Scale(crank, 0.5f);
    // The run begins at 0.8 s, 0.1 s before the 0.9 s crank ends, and its rate falls from 1.6
    // times idle to idle. For the car, 28 Hz idle gives 44.8 Hz down to 28 Hz. seed + 1 keeps its
    // noise apart from the crank's.
    Samples run = Engine(1.2f, [idleHz](float t) { return idleHz * (1.6f - 0.6f * t); }, cutoff, seed + 1);
    Fade(run, 0.05f, 0.25f, kRate);
    Samples s = crank;
    MixInto(s, run, N(0.8f));
    Normalize(s, 0.85f);
    return s;
}

Samples EngineLoop(float hz, float cutoff, uint32_t seed)
{
    Samples s = Engine(1.3f, [hz](float) { return hz; }, cutoff, seed);
    MakeLoop(s, 0.3f, kRate);
    return s;
}

Samples Wind()
{
    Noise noise(61);
    Samples s(N(6.5f));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = (float)i / kRate;
        // The product of two slow sines (0.31 and 0.17 Hz) keeps the gusts from repeating in step.
        // The gain stays between 0.2 and 1.0.
        s[i] = noise.Next() * (0.6f + 0.4f * std::sin(2 * kPi * 0.31f * t) * std::sin(2 * kPi * 0.17f * t));
    }
    LowPass(s, 500.0f, kRate);
    LowPass(s, 800.0f, kRate);
    MakeLoop(s, 0.5f, kRate);
    Normalize(s, 0.6f);
    return s;
}

Samples Waves()
{
    Noise noise(71);
    const float period = 4.0f;
    Samples s(N(2 * period));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = (float)i / kRate;
        // p is the position within each 4 s swell: it rises linearly over the first 1.2 s, then
        // decays to exp(-2.8), about 0.06, by the swell's end. A floor of 0.15 keeps some wash
        // throughout.
        const float p = std::fmod(t, period) / period;
        // A swell that breaks and washes out.
        const float env = p < 0.3f ? p / 0.3f : std::exp(-(p - 0.3f) * 4.0f);
        s[i] = noise.Next() * (0.15f + 0.85f * env);
    }
    LowPass(s, 1200.0f, kRate);
    Normalize(s, 0.6f);
    return s;  // two whole swells: the loop point falls between them
}

Samples RadioBackground()
{
    Noise noise(81);
    Samples s = BandNoise(noise, 4.3f, 0.5f, 300.0f, 3000.0f);
    for (int k = 0; k < 25; ++k) {
        const size_t at = RandomStart(noise, s, 0.01f);
        Samples crackle(N(0.005f));
        for (float& v : crackle)
            v = noise.Next();
        MixInto(s, crackle, at, 0.6f);
    }
    MakeLoop(s, 0.3f, kRate);
    Normalize(s, 0.35f);
    return s;
}

// A spoken line; tones stand in when speech is not available.
Samples Voice(const std::string& text, float fallbackHz)
{
    Samples s = Speak(text, kRate, 160, 45);
    if (s.size() < N(0.1f)) {
        s = Tone(fallbackHz, 0.25f, 6.0f);
        MixInto(s, Tone(fallbackHz * 1.25f, 0.25f, 6.0f), N(0.3f));
    }
    // A radio voice: band-limited.
    HighPass(s, 250.0f, kRate);
    LowPass(s, 3500.0f, kRate);
    Normalize(s, 0.9f);
    return s;
}

Samples WarningBeeps(float hz, int count)
{
    Samples s;
    // Beeps of 0.12 s start every 0.2 s, so two beeps end at 0.32 s and three at 0.52 s. The
    // callers start their voice at 0.45 s and 0.65 s, after the last beep. 0.05 s of silence is
    // then added to the end.
    for (int k = 0; k < count; ++k)
        MixInto(s, Tone(hz, 0.12f, 3.0f, 0.6f), N(0.2f * k));
    s.resize(s.size() + N(0.05f), 0.0f);
    return s;
}

// ---- Music ----

float Midi(int note)
{
    // Equal temperament around note 69 = 440 Hz; note 60 gives about 261.6 Hz.
    return 440.0f * std::pow(2.0f, (note - 69) / 12.0f);
}

// A soft plucked voice: a few harmonics under an exponential decay.
void Pluck(Samples& l, Samples& r, float start, float hz, float length, float gain, float pan)
{
    const size_t at = N(start), n = N(length);
    if (l.size() < at + n) {
        l.resize(at + n, 0.0f);
        r.resize(at + n, 0.0f);
    }
    for (size_t i = 0; i < n; ++i) {
        const float t = (float)i / kRate;
        // A 5 ms attack and a decay of 3.5 per second, with a linear release over the last 20 ms
        // (441 samples), so every note ends at zero even when it is cut short.
        const float env = std::min(1.0f, t / 0.005f) * std::exp(-t * 3.5f) * std::min(1.0f, (float)(n - i) / N(0.02f));
        const float v = gain * env *
                        (std::sin(2 * kPi * hz * t) + 0.3f * std::sin(4 * kPi * hz * t) + 0.1f * std::sin(6 * kPi * hz * t));
        l[at + i] += v * (1.0f - pan);
        // pan 0 sends the note only to the left, 1 only to the right, and 0.5 half to each.
        r[at + i] += v * pan;
    }
}

// A slow pad chord.
void Pad(Samples& l, Samples& r, float start, const int* notes, int count, float length, float gain)
{
    const size_t at = N(start), n = N(length);
    if (l.size() < at + n) {
        l.resize(at + n, 0.0f);
        r.resize(at + n, 0.0f);
    }
    for (size_t i = 0; i < n; ++i) {
        const float t = (float)i / kRate;
        // 0.4 s fades at both ends; a chord shorter than 0.8 s never reaches full level.
        const float env = std::min(1.0f, t / 0.4f) * std::min(1.0f, (length - t) / 0.4f);
        float a = 0.0f, b = 0.0f;
        for (int k = 0; k < count; ++k) {
            const float hz = Midi(notes[k]);
            // Each note is detuned by +0.2% on the left and -0.2% on the right, which gives the
            // pad its stereo width.
            a += std::sin(2 * kPi * hz * 1.002f * t);
            b += std::sin(2 * kPi * hz * 0.998f * t);
        }
        l[at + i] += gain * env * a;
        r[at + i] += gain * env * b;
    }
}

struct Track {
    const char* file;
    int root;          // MIDI note of the key
    bool minor;
    float beat;        // seconds per arpeggio step
    int progression[4];  // scale degrees 0..6
    int bars;
    int pattern;       // arpeggio shape
};

Samples MusicTrack(const Track& tr)
{
    static const int major[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = tr.minor ? minorScale : major;
    Samples l, r;
    const int steps = 8;
    const float bar = tr.beat * steps;
    for (int b = 0; b < tr.bars; ++b) {
        const int degree = tr.progression[b % 4];
        int chord[3];
        for (int k = 0; k < 3; ++k) {
            const int d = degree + 2 * k;
            // Stacks thirds within the scale and carries wrapped degrees up an octave. For the
            // menu track (root 57, minor), degree 5 gives 65, 69 and 72.
            chord[k] = tr.root + scale[d % 7] + 12 * (d / 7);
        }
        const int padNotes[3] = {chord[0] - 12, chord[1] - 12, chord[2] - 12};
        // The pad sounds an octave below the chord and runs 0.3 s into the next bar so that bars
        // overlap. The bass pluck sits two octaves below the chord's root.
        Pad(l, r, b * bar, padNotes, 3, bar + 0.3f, 0.05f);
        Pluck(l, r, b * bar, Midi(chord[0] - 24), bar * 0.9f, 0.25f, 0.5f);
        static const int shapes[3][8] = {{0, 1, 2, 3, 2, 1, 0, 1}, {0, 2, 1, 3, 0, 2, 1, 2}, {0, 1, 2, 1, 3, 2, 1, 2}};
        for (int s = 0; s < steps; ++s) {
            const int idx = shapes[tr.pattern % 3][s];
            // Index 3 in a shape means the chord's root an octave up. Every arpeggio note is
            // raised a further octave, and successive steps alternate between the right and left
            // of centre.
            const int note = idx == 3 ? chord[0] + 12 : chord[idx];
            Pluck(l, r, b * bar + s * tr.beat, Midi(note + 12), tr.beat * 2.5f, 0.12f, s % 2 ? 0.3f : 0.7f);
        }
    }
    // Cuts the tails of the last pad and plucks, so the track is exactly bars * bar long; the menu
    // track is 8 * 1.76 = 14.08 s.
    l.resize(N(tr.bars * bar));
    r.resize(l.size());
    // Interleaved left then right, the layout the stereo Ogg call is given with channels = 2.
    Samples stereo(l.size() * 2);
    for (size_t i = 0; i < l.size(); ++i) {
        stereo[2 * i] = l[i];
        stereo[2 * i + 1] = r[i];
    }
    Normalize(stereo, 0.8f);
    return stereo;
}

Samples Jingle(bool success)
{
    Samples l, r;
    const int up[6] = {60, 64, 67, 72, 76, 79};
    const int down[6] = {69, 65, 62, 60, 57, 53};
    const int* notes = success ? up : down;
    const float step = success ? 0.15f : 0.3f;
    for (int k = 0; k < 6; ++k)
        Pluck(l, r, k * step, Midi(notes[k]), 1.5f, 0.3f, 0.5f);
    const int endMajor[3] = {60, 64, 67};
    const int endMinor[3] = {50, 53, 57};
    // The closing chord starts as the sixth note would have followed: at 0.9 s on success and at
    // 1.8 s on failure.
    Pad(l, r, 6 * step, success ? endMajor : endMinor, 3, 2.5f, 0.08f);
    Samples stereo(l.size() * 2);
    for (size_t i = 0; i < l.size(); ++i) {
        stereo[2 * i] = l[i];
        stereo[2 * i + 1] = r[i];
    }
    Normalize(stereo, 0.8f);
    // kRate * 2 is passed because the buffer is interleaved stereo and holds twice as many values
    // per second.
    Fade(stereo, 0.0f, 0.2f, kRate * 2);
    return stereo;
}

bool WriteWav(contentgen::Output& out, const std::string& name, const Samples& s)
{
    return out.WriteBinary(name, EncodeWav16(s, 1, kRate));
}

bool WriteOgg(contentgen::Output& out, const std::string& name, const Samples& s, int channels, float quality)
{
    const std::vector<uint8_t> bytes = EncodeOggVorbis(s, channels, kRate, quality);
    // An empty result is taken as an encoding failure, and nothing is written.
    if (bytes.empty()) {
        fprintf(stderr, "contentgen: cannot encode %s\n", name.c_str());
        return false;
    }
    return out.WriteBinary(name, bytes);
}

bool GenerateSounds(contentgen::Output& out)
{
    // Results are combined with &= so every file is still attempted after a failure, and the step
    // reports false if any one fails.
    bool ok = true;
    // Ambience, Ogg Vorbis loops.
    ok &= WriteOgg(out, "sfx/ambient.ogg", Wind(), 1, 0.1f);
    ok &= WriteOgg(out, "sfx/waves.ogg", Waves(), 1, 0.1f);
    ok &= WriteOgg(out, "sfx/voices/radio/radiobackground.ogg", RadioBackground(), 1, 0.1f);

    // Helicopter: outside and the muffled cockpit versions.
    ok &= WriteWav(out, "sfx/helilight.wav", RotorLoop(2200.0f));
    // Each low version keeps the same loop with about a third of the cutoff, for the muffled
    // cockpit sound. Medium and heavy rotors use slower slaps and deeper whines.
    ok &= WriteWav(out, "sfx/helilightlow.wav", RotorLoop(700.0f));
    ok &= WriteWav(out, "sfx/helimedium.wav", RotorLoop(1700.0f, 9.5f, 160.0f));
    ok &= WriteWav(out, "sfx/helimediumlow.wav", RotorLoop(550.0f, 9.5f, 160.0f));
    ok &= WriteWav(out, "sfx/heliheavy.wav", RotorLoop(1200.0f, 7.0f, 115.0f));
    ok &= WriteWav(out, "sfx/heliheavylow.wav", RotorLoop(420.0f, 7.0f, 115.0f));
    ok &= WriteWav(out, "sfx/helistart.wav", RotorSweep(true, 1800.0f));
    ok &= WriteWav(out, "sfx/helistop.wav", RotorSweep(false, 1800.0f));
    ok &= WriteWav(out, "sfx/helistartlow.wav", RotorSweep(true, 600.0f));
    ok &= WriteWav(out, "sfx/helistoplow.wav", RotorSweep(false, 600.0f));

    ok &= WriteWav(out, "sfx/rain.wav", Rain());
    ok &= WriteWav(out, "sfx/fire.wav", Fire());
    ok &= WriteWav(out, "sfx/explosion_1.wav", Explosion(101, 2.0f, 900.0f));
    ok &= WriteWav(out, "sfx/explosion_2.wav", Explosion(102, 1.6f, 1400.0f));
    ok &= WriteWav(out, "sfx/explosion_3.wav", Explosion(103, 2.2f, 600.0f));
    ok &= WriteWav(out, "sfx/crash_1.wav", Crash(201, 1.2f));
    ok &= WriteWav(out, "sfx/crash_2.wav", Crash(202, 1.0f));
    ok &= WriteWav(out, "sfx/crash_3.wav", Crash(203, 1.4f));
    ok &= WriteWav(out, "sfx/treehit.wav", TreeHit());

    // Menu.
    ok &= WriteWav(out, "sfx/menuoption.wav", Tone(1320.0f, 0.07f, 40.0f, 0.5f));
    Samples rotate = Tone(880.0f, 0.05f, 50.0f, 0.4f);
    MixInto(rotate, Tone(1175.0f, 0.06f, 50.0f, 0.4f), N(0.05f));
    ok &= WriteWav(out, "sfx/menurotate.wav", rotate);
    Samples hit = Tone(660.0f, 0.1f, 15.0f);
    MixInto(hit, Tone(990.0f, 0.18f, 10.0f), N(0.08f));
    ok &= WriteWav(out, "sfx/menuhit.wav", hit);

    // Cockpit warnings and voices.
    Samples angle = WarningBeeps(880.0f, 2);
    // The voice starts at 0.45 s, after the two beeps end at 0.32 s.
    MixInto(angle, Voice("Bank angle", 880.0f), N(0.45f));
    ok &= WriteWav(out, "sfx/warnangle.wav", angle);
    Samples pullUp = WarningBeeps(1200.0f, 3);
    MixInto(pullUp, Voice("Pull up", 1200.0f), N(0.65f));
    ok &= WriteWav(out, "sfx/warnpullup.wav", pullUp);
    ok &= WriteWav(out, "sfx/voice_enginestart.wav", Voice("Engine start", 600.0f));
    ok &= WriteWav(out, "sfx/voice_enginestop.wav", Voice("Engine stop", 500.0f));
    ok &= WriteWav(out, "sfx/voice_hover on.wav", Voice("Hover on", 700.0f));
    ok &= WriteWav(out, "sfx/voice_hover off.wav", Voice("Hover off", 550.0f));
    ok &= WriteWav(out, "sfx/voice_rope.wav", Voice("Rope", 650.0f));
    Samples info = Tone(988.0f, 0.4f, 6.0f, 0.5f);
    MixInto(info, Tone(1319.0f, 0.6f, 5.0f, 0.5f), N(0.15f));
    ok &= WriteWav(out, "sfx/info.wav", info);

    // Car and ship engines.
    ok &= WriteWav(out, "sfx/car_engine_start.wav", EngineStart(9.0f, 28.0f, 500.0f, 301));
    ok &= WriteWav(out, "sfx/car_engine.wav", EngineLoop(30.0f, 500.0f, 303));
    ok &= WriteWav(out, "sfx/ship_engine_start.wav", EngineStart(5.0f, 12.0f, 220.0f, 311));
    ok &= WriteWav(out, "sfx/ship_engine.wav", EngineLoop(13.0f, 220.0f, 313));

    // Music: arpeggios over pads, each track its own key and pace.
    static const Track tracks[7] = {
        {"music/menu.ogg", 57, true, 0.22f, {0, 5, 2, 6}, 8, 0},
        {"music/1.ogg", 60, false, 0.2f, {0, 4, 5, 3}, 8, 1},
        {"music/2.ogg", 62, false, 0.18f, {0, 3, 4, 4}, 8, 2},
        {"music/3.ogg", 55, true, 0.24f, {0, 3, 6, 4}, 6, 0},
        {"music/4.ogg", 64, false, 0.16f, {0, 5, 3, 4}, 8, 1},
        {"music/5.ogg", 53, false, 0.2f, {0, 1, 3, 4}, 8, 2},
        {"music/6.ogg", 59, true, 0.19f, {0, 6, 5, 4}, 8, 0},
    };
    // Track lengths follow from beat * 8 * bars: music/3.ogg is 0.24 * 8 * 6 = 11.52 s.
    for (const Track& t : tracks)
        ok &= WriteOgg(out, t.file, MusicTrack(t), 2, 0.2f);
    ok &= WriteOgg(out, "music/success.ogg", Jingle(true), 2, 0.2f);
    ok &= WriteOgg(out, "music/failed.ogg", Jingle(false), 2, 0.2f);
    return ok;
}

}  // namespace

// Registered under the name "sound" with the value 50, where the ship and screen steps use 45 and
// 46.
static contentgen::Step sSoundStep("sound", 50, GenerateSounds);
