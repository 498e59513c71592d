/*
 * Builds mono or interleaved float sample buffers and encodes them as 8- or 16-bit WAV, or as Ogg
 * Vorbis through libvorbis. Speech comes from espeak-ng and is resampled linearly to a wanted
 * rate. Alongside are in-place effects (filters, gain, normalising, fades, mixing and loop
 * crossfades), a sine generator and an xorshift noise source. Samples are floats nominally in
 * -1..1, and the WAV encoders clip to that range. Speech runs through a process-wide callback and
 * output pointer, with one mutex serialising calls, since espeak-ng keeps global state.
 */
#include "sound_synth.h"

#include <espeak-ng/speak_lib.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace sound_synth {

namespace {

const float kPi = 3.14159265358979f;

void Put16(std::vector<uint8_t>& o, uint16_t v)
{
    o.push_back((uint8_t)(v & 0xFF));
    o.push_back((uint8_t)(v >> 8));
}

void Put32(std::vector<uint8_t>& o, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        o.push_back((uint8_t)(v >> (8 * i)));
}

// This is a 44-byte PCM header, in which the RIFF size is 36 plus the data bytes and format tag 1
// means PCM. For 16-bit stereo, block is 4 and the byte rate is 4 x rate.
std::vector<uint8_t> WavHeader(uint32_t dataBytes, int channels, int rate, int bits)
{
    std::vector<uint8_t> o;
    const uint32_t block = (uint32_t)(channels * bits / 8);
    o.insert(o.end(), {'R', 'I', 'F', 'F'});
    Put32(o, 36 + dataBytes);
    o.insert(o.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(o, 16);
    Put16(o, 1);
    Put16(o, (uint16_t)channels);
    Put32(o, (uint32_t)rate);
    Put32(o, (uint32_t)rate * block);
    Put16(o, (uint16_t)block);
    Put16(o, (uint16_t)bits);
    o.insert(o.end(), {'d', 'a', 't', 'a'});
    Put32(o, dataBytes);
    return o;
}

float Clip(float v)
{
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}

std::mutex gSpeechLock;  // espeak-ng keeps global state
Samples* gSpeechOut = nullptr;

// espeak-ng hands each synthesized chunk of 16-bit samples here. They are scaled to floats by
// 1/32768 and appended to whatever buffer Speak set, and returning 0 lets synthesis go on.
int SpeechCallback(short* wav, int count, espeak_EVENT* events)
{
    if (wav && gSpeechOut)
        for (int i = 0; i < count; ++i)
            gSpeechOut->push_back(wav[i] / 32768.0f);
    return 0;
}

}  // namespace

std::vector<uint8_t> EncodeWav16(const Samples& s, int channels, int rate)
{
    // dataBytes counts 2 bytes per sample across all channels.
    std::vector<uint8_t> o = WavHeader((uint32_t)(s.size() * 2), channels, rate, 16);
    o.reserve(o.size() + s.size() * 2);
    for (float v : s)
        Put16(o, (uint16_t)(int16_t)std::lrint(Clip(v) * 32767.0f));
    return o;
}

std::vector<uint8_t> EncodeWav8(const Samples& s, int channels, int rate)
{
    std::vector<uint8_t> o = WavHeader((uint32_t)s.size(), channels, rate, 8);
    for (float v : s)
        o.push_back((uint8_t)std::lrint(128.0f + Clip(v) * 127.0f));
    return o;
}

std::vector<uint8_t> EncodeOggVorbis(const Samples& s, int channels, int rate, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // If VBR setup fails, the result is an empty vector.
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "contentgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x5eed);

    auto writePage = [&out](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comments, codebooks;
    // The three Vorbis header packets come first and are flushed onto pages of their own before
    // any audio.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0)
        writePage(og);

    // Samples are interleaved, so a frame is one sample per channel; a trailing partial frame is
    // dropped.
    const size_t frames = s.size() / (size_t)channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // At most 4096 frames go in per pass. n reaches 0 only after every frame is in, and
        // writing 0 then marks the end of the stream.
        const size_t n = std::min<size_t>(4096, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, (int)n);
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = s[(done + i) * (size_t)channels + (size_t)c];
            vorbis_analysis_wrote(&vd, (int)n);
            done += n;
        }
        // Drains every ready block, so pages are written as they fill; pageout only emits full
        // pages.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage(og);
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
        // After end of stream is marked, if no page came out flagged eos, the rest is flushed and
        // the loop ends anyway.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og) != 0)
                writePage(og);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

Samples Speak(const std::string& text, int rate, int wordsPerMinute, int pitch)
{
    std::lock_guard<std::mutex> lock(gSpeechLock);
    Samples raw;
    // Once per process: espeak-ng does not come back up cleanly after a terminate.
    static const int speechRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
    // espeak_Initialize returns the engine's sample rate. A value of 0 or less means it failed,
    // and then no samples are produced.
    if (speechRate <= 0)
        return raw;
    espeak_SetSynthCallback(SpeechCallback);
    espeak_SetVoiceByName("en");
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    espeak_SetParameter(espeakPITCH, pitch, 0);
    // gSpeechOut points at raw only during the synchronous call and under the lock, so the
    // callback fills this call's buffer alone.
    gSpeechOut = &raw;
    // Synchronous output: the call returns once the whole text is spoken.
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    gSpeechOut = nullptr;
    if (raw.empty() || rate == speechRate)
        return raw;
    // Linear resampling to the wanted rate.
    Samples out;
    // step is source samples per output sample: going from 22050 to 44100 gives 0.5, and 3 raw
    // samples yield (3 - 1) / 0.5 = 4 outputs.
    const double step = (double)speechRate / rate;
    const size_t n = (size_t)((raw.size() - 1) / step);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double p = i * step;
        const size_t a = (size_t)p;
        const float f = (float)(p - a);
        // Interpolates between neighbours a and a + 1, with the index clamped at the last sample.
        out.push_back(raw[a] * (1.0f - f) + raw[std::min(a + 1, raw.size() - 1)] * f);
    }
    return out;
}

float Noise::Next()
{
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Divides the 32-bit state by 2^31 and subtracts 1, mapping it to about -1..1.
    return (float)((double)state_ / 2147483648.0 - 1.0);
}

Samples Sine(float hz, float seconds, int rate, float amplitude)
{
    Samples s((size_t)(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0f * kPi * hz * (float)i / (float)rate);
    return s;
}

void LowPass(Samples& s, float cutoffHz, int rate)
{
    // This is a one-pole smoothing factor from the cutoff. y starts at 0, so the output rises from
    // silence.
    const float a = 1.0f - std::exp(-2.0f * kPi * cutoffHz / (float)rate);
    float y = 0.0f;
    for (float& v : s) {
        y += a * (v - y);
        v = y;
    }
}

void HighPass(Samples& s, float cutoffHz, int rate)
{
    // Subtracting the low-passed copy leaves what lies above the cutoff.
    Samples low = s;
    LowPass(low, cutoffHz, rate);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] -= low[i];
}

void Scale(Samples& s, float gain)
{
    for (float& v : s)
        v *= gain;
}

void Normalize(Samples& s, float peak)
{
    float m = 0.0f;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    // Silent input is left unchanged, which avoids dividing by zero.
    if (m > 0.0f)
        Scale(s, peak / m);
}

void Fade(Samples& s, float inSeconds, float outSeconds, int rate)
{
    // Fade lengths are capped at the buffer length. Gains ramp linearly from 0, so the first and
    // last samples become 0.
    const size_t in = std::min(s.size(), (size_t)(inSeconds * rate));
    const size_t out = std::min(s.size(), (size_t)(outSeconds * rate));
    for (size_t i = 0; i < in; ++i)
        s[i] *= (float)i / (float)in;
    for (size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= (float)i / (float)out;
}

void MixInto(Samples& a, const Samples& b, size_t offset, float gain)
{
    // a grows with zeros to fit b at offset, and b is added rather than copied, so existing
    // content stays.
    if (a.size() < offset + b.size())
        a.resize(offset + b.size(), 0.0f);
    for (size_t i = 0; i < b.size(); ++i)
        a[offset + i] += b[i] * gain;
}

void MakeLoop(Samples& s, float fadeSeconds, int rate)
{
    // The crossfade is at most half the buffer. With 10 samples and f = 3, n is 7: samples 0..2
    // blend with 7..9 and the buffer shrinks to 7. s[0] becomes the old s[n], which directly
    // followed the new last sample s[n - 1].
    const size_t f = std::min(s.size() / 2, (size_t)(fadeSeconds * rate));
    if (f == 0)
        return;
    const size_t n = s.size() - f;
    // The tail fades out over the head, which fades in: the last sample then
    // runs into the first without a step.
    for (size_t i = 0; i < f; ++i) {
        const float t = (float)i / (float)f;
        s[i] = s[i] * t + s[n + i] * (1.0f - t);
    }
    s.resize(n);
}

}  // namespace sound_synth
