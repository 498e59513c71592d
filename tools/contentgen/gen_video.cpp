// The start-up films "video/corvane-logo.avi" and "video/intro.avi", drawn
// frame by frame and encoded with FFmpeg into AVI, each with an Ogg Vorbis
// soundtrack of the same name.
#include "contentgen.h"
#include "sound_synth.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace contentgen {

bool WriteFilm(const std::string& path, const char* encoderName, int width, int height, int fps, int frames,
               int keyInterval, const FilmFrameFunction& fill)
{
    // When no encoder has this name the function returns before anything is allocated, so there is
    // nothing to free.
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (!encoder)
        return false;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0 || !format)
        return false;
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* convert = nullptr;
    // Allocation failures are gathered into ok rather than returned at once, so the shared cleanup
    // at the end runs in every case after the output context exists.
    bool ok = codec && stream && frame && packet;
    // MJPEG gets the full-range YUVJ420P format and a finer fixed quantiser of 3; every other
    // encoder gets YUV420P and 4.
    const bool jpeg = encoder->id == AV_CODEC_ID_MJPEG;
    if (ok) {
        codec->width = width;
        codec->height = height;
        // A time base of one frame lets frame index i serve directly as the pts; at 25 fps, frame
        // 50 lands at 2 seconds.
        codec->time_base = AVRational{1, fps};
        codec->framerate = AVRational{fps, 1};
        codec->pix_fmt = jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
        // Callers here pass kFps, giving one key frame a second; with no B-frames, packets come
        // out in the same order as frames go in.
        codec->gop_size = keyInterval;
        codec->max_b_frames = 0;
        codec->thread_count = 1;
        // QSCALE with global_quality asks for a constant quantiser instead of a target bitrate.
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA * (jpeg ? 3 : 4);
        // The global-header flag must be set before avcodec_open2, so the opened encoder produces
        // the header data copied into the stream parameters next.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // Parameters are copied only after opening, because the opened context holds the final
        // settings.
        ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
        // The muxer may replace this time base when the header is written, which is why drain
        // rescales every packet's timestamps.
        stream->time_base = codec->time_base;
    }
    if (ok) {
        frame->format = codec->pix_fmt;
        frame->width = width;
        frame->height = height;
        // The converter takes packed RGB24, three bytes a pixel, to the encoder's pixel format at
        // the same size.
        ok = av_frame_get_buffer(frame, 0) >= 0;
        convert = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, codec->pix_fmt, SWS_BILINEAR,
                                 nullptr, nullptr, nullptr);
        ok = ok && convert;
    }
    // Formats flagged NOFILE do their own output, so a file is opened only for the rest.
    if (ok && !(format->oformat->flags & AVFMT_NOFILE))
        ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    if (ok)
        ok = avformat_write_header(format, nullptr) >= 0;

    // Pulls every packet the encoder has ready. EAGAIN (wants more input) and EOF (fully flushed)
    // end the loop without error. Each packet is moved from the codec's to the stream's time base
    // and written interleaved. The loop also stops once ok turns false.
    auto drain = [&]() {
        while (ok) {
            const int rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                break;
            if (rc < 0) {
                ok = false;
                break;
            }
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ok = av_interleaved_write_frame(format, packet) >= 0;
        }
    };
    // One RGB buffer is reused for every frame; 320 x 180 gives 172800 bytes, and the size_t cast
    // keeps the product from overflowing int.
    std::vector<uint8_t> rgb((size_t)width * height * 3);
    for (int i = 0; ok && i < frames; ++i) {
        // Clearing first means fill always starts from black, never from the previous frame.
        std::fill(rgb.begin(), rgb.end(), 0);
        fill(i, width, height, rgb.data());
        // The encoder may still hold a reference to the previous frame's buffer, so the frame is
        // made writable before it is overwritten.
        ok = av_frame_make_writable(frame) >= 0;
        const uint8_t* src[1] = {rgb.data()};
        const int srcStride[1] = {width * 3};
        // Rows of the RGB buffer are packed, width x 3 bytes apart.
        sws_scale(convert, src, srcStride, 0, height, frame->data, frame->linesize);
        frame->pts = i;
        ok = ok && avcodec_send_frame(codec, frame) >= 0;
        drain();
    }
    if (ok) {
        // A null frame switches the encoder into flushing; the drain that follows collects the
        // remaining packets until EOF.
        avcodec_send_frame(codec, nullptr);
        drain();
        ok = ok && av_write_trailer(format) >= 0;
    }
    // The file is closed before the context is freed; NOFILE formats have no pb of their own to
    // close.
    if (format->pb && !(format->oformat->flags & AVFMT_NOFILE))
        avio_closep(&format->pb);
    sws_freeContext(convert);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_free_context(format);
    // On any failure the partly written file is deleted, so no broken film is left behind.
    if (!ok)
        remove(path.c_str());
    return ok;
}

}  // namespace contentgen

namespace {

using sound_synth::Samples;

const float kPi = 3.14159265358979f;
// Frames a second for both films, also used to turn frame indices into seconds.
const int kFps = 25;
const int kAudioRate = 22050;

// A drawing view over a caller's w x h RGB buffer, three bytes a pixel; it does not own the
// buffer.
struct Canvas {
    int w, h;
    uint8_t* rgb;

    // Blends the colour over the pixel as old x (1 - a) + new x a, clamped to 0..1 and rounded to
    // a byte: old 0, new 1.0, a 0.5 gives 127.5, stored as 128. Pixels off the canvas, and alpha
    // of zero or less, are ignored, so shapes may run past the edges.
    void Put(int x, int y, float r, float g, float b, float a = 1.0f)
    {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f)
            return;
        uint8_t* p = rgb + ((size_t)y * w + x) * 3;
        const float c[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) {
            const float v = p[i] / 255.0f * (1.0f - a) + c[i] * a;
            p[i] = (uint8_t)std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f);
        }
    }
    // Half-open: fills columns x0 to x1 - 1 and rows y0 to y1 - 1.
    void Rect(int x0, int y0, int x1, int y1, float r, float g, float b, float a = 1.0f)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Put(x, y, r, g, b, a);
    }
    // A filled ellipse with a soft one-pixel edge.
    void Ellipse(float cx, float cy, float rx, float ry, float r, float g, float b, float a = 1.0f)
    {
        // The box reaches one pixel past each radius so the soft edge is covered.
        for (int y = (int)(cy - ry - 1); y <= (int)(cy + ry + 1); ++y)
            for (int x = (int)(cx - rx - 1); x <= (int)(cx + rx + 1); ++x) {
                const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                const float d = std::sqrt(dx * dx + dy * dy);
                // edge is roughly how many pixels a pixel centre lies inside the boundary, so
                // coverage ramps up over the last pixel: with radius 10 and d = 0.95, edge is 0.5
                // and the pixel gets half alpha.
                const float edge = (1.0f - d) * std::fmin(rx, ry);
                if (edge > 0.0f)
                    Put(x, y, r, g, b, a * std::fmin(1.0f, edge));
            }
    }
    // A thick line from (x0, y0) to (x1, y1).
    void Line(float x0, float y0, float x1, float y1, float width, float r, float g, float b, float a = 1.0f)
    {
        const float len = std::hypot(x1 - x0, y1 - y0);
        // Two samples per pixel of length, plus one: a 10-pixel line gives 21 steps. Each sample
        // stamps a disc of diameter width.
        const int steps = (int)(len * 2) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float t = (float)i / steps;
            const float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
            for (int yy = (int)(y - width); yy <= (int)(y + width); ++yy)
                for (int xx = (int)(x - width); xx <= (int)(x + width); ++xx)
                    if (std::hypot(xx + 0.5f - x, yy + 0.5f - y) <= width * 0.5f)
                        Put(xx, yy, r, g, b, a);
        }
    }
};

// A 5 x 7 pixel font for the logo's letters; each row is five bits, the
// highest bit the leftmost pixel.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
};

// Each character advances 6 x scale (five columns plus a gap); characters missing from kGlyphs
// leave a blank gap. Each set bit becomes a scale x scale square, and 0x10 >> col maps column 0 to
// bit 4.
void DrawText(Canvas& c, const char* text, int x, int y, int scale, float r, float g, float b, float a)
{
    for (const char* p = text; *p; ++p, x += 6 * scale) {
        for (const Glyph& gl : kGlyphs) {
            if (gl.c != *p)
                continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (gl.rows[row] & (0x10 >> col))
                        c.Rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, r, g,
                               b, a);
        }
    }
}

// Smoothstep: clamps (x - e0) / (e1 - e0) to 0..1 and returns 3t² - 2t³, so a quarter of the way
// gives 0.15625 and halfway gives 0.5.
float Smooth(float e0, float e1, float x)
{
    const float t = std::fmin(1.0f, std::fmax(0.0f, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

// The logo: a rotor ring grows out of the dark, its three blades spin up,
// the name fades in beneath it, and everything fades out at the end.
void DrawLogoFrame(int frame, int frames, int w, int h, uint8_t* rgb)
{
    Canvas c{w, h, rgb};
    const float t = (float)frame / kFps;
    const float total = (float)frames / kFps;
    for (int y = 0; y < h; ++y)
        c.Rect(0, y, w, y + 1, 0.02f, 0.04f + 0.06f * y / h, 0.10f + 0.12f * y / h);
    // The ring grows to full size over the first 1.4 seconds.
    const float grow = Smooth(0.0f, 1.4f, t);
    const float cx = w * 0.5f, cy = h * 0.40f;
    const float radius = h * 0.26f * grow;
    // Nothing is drawn until the radius passes 2 pixels.
    if (radius > 2.0f) {
        c.Ellipse(cx, cy, radius, radius, 0.95f, 0.62f, 0.12f);
        c.Ellipse(cx, cy, radius * 0.82f, radius * 0.82f, 0.03f, 0.07f, 0.16f);
        // The angle t² x 2.2 makes the spin rate rise steadily, 4.4t radians a second.
        const float spin = t * t * 2.2f;
        for (int blade = 0; blade < 3; ++blade) {
            const float a = spin + blade * 2.0f * kPi / 3.0f;
            c.Line(cx, cy, cx + std::cos(a) * radius * 0.74f, cy + std::sin(a) * radius * 0.74f, 3.0f, 0.92f, 0.92f,
                   0.95f);
        }
        c.Ellipse(cx, cy, 4.0f, 4.0f, 0.95f, 0.62f, 0.12f);
    }
    const int scale = std::max(2, w / 80);
    // Seven letters at 6 x scale each, minus the last gap: at w = 320, scale is 4, textWidth is
    // 164 and the text starts at x = 78.
    const int textWidth = 7 * 6 * scale - scale;
    DrawText(c, "CORVANE", (w - textWidth) / 2, (int)(h * 0.74f), scale, 0.92f, 0.92f, 0.95f, Smooth(1.2f, 2.2f, t));
    // A black overlay darkens everything over the last 0.6 seconds.
    const float fadeOut = Smooth(total - 0.6f, total, t);
    if (fadeOut > 0.0f)
        c.Rect(0, 0, w, h, 0, 0, 0, fadeOut);
}

// The intro: a helicopter silhouette crosses a dusk sky over rolling hills
// and a moving sea.
void DrawIntroFrame(int frame, int frames, int w, int h, uint8_t* rgb)
{
    Canvas c{w, h, rgb};
    const float t = (float)frame / kFps;
    const float total = (float)frames / kFps;
    const int horizon = (int)(h * 0.62f);
    for (int y = 0; y < horizon; ++y) {
        const float k = (float)y / horizon;
        c.Rect(0, y, w, y + 1, 0.20f + 0.70f * k, 0.25f + 0.35f * k, 0.45f + 0.05f * k);
    }
    c.Ellipse(w * 0.72f, horizon - h * 0.05f, h * 0.09f, h * 0.09f, 1.0f, 0.85f, 0.55f);
    for (int y = horizon; y < h; ++y) {
        const float k = (float)(y - horizon) / (h - horizon);
        for (int x = 0; x < w; ++x) {
            // The wave pattern drifts with t, and its shine fades toward the bottom of the screen
            // as k grows.
            const float wave = 0.5f + 0.5f * std::sin(x * 0.09f + y * 0.7f - t * 3.0f + std::sin(y * 0.31f) * 2.0f);
            const float shine = 0.06f * wave * (1.0f - k);
            c.Put(x, y, 0.05f + shine, 0.18f + 0.10f * (1 - k) + shine, 0.30f + 0.12f * (1 - k) + shine);
        }
    }
    // Two ranges of hills scrolling at different speeds.
    for (int layer = 0; layer < 2; ++layer) {
        // Layer 0 scrolls at 12 px/s; layer 1 scrolls at 28 px/s, is darker and is drawn over it.
        // The 300 offset keeps the two outlines apart.
        const float speed = layer ? 28.0f : 12.0f;
        const float shade = layer ? 0.10f : 0.18f;
        for (int x = 0; x < w; ++x) {
            const float u = x + t * speed + layer * 300.0f;
            const float top = horizon - h * (0.06f + 0.05f * layer) *
                                            (1.2f + std::sin(u * 0.021f) + 0.5f * std::sin(u * 0.057f + 1.0f));
            // Each column runs from the hill top to the horizon; the nearer layer reaches 2 pixels
            // lower.
            c.Rect(x, (int)top, x + 1, horizon + 2 * layer, shade, shade * 1.1f, shade * 1.4f);
        }
    }
    // The helicopter.
    const float progress = t / total;
    // The helicopter starts 0.15 of the width off the left edge and ends as far past the right
    // edge.
    const float hx = -w * 0.15f + progress * w * 1.3f;
    const float hy = h * 0.33f + std::sin(t * 1.7f) * h * 0.03f;
    // Shape sizes are given for a height of 270, so the 480 x 270 intro uses s = 1.
    const float s = h / 270.0f;
    const float dark[3] = {0.04f, 0.04f, 0.06f};
    c.Ellipse(hx, hy, 26 * s, 12 * s, dark[0], dark[1], dark[2]);
    c.Line(hx - 20 * s, hy - 2 * s, hx - 62 * s, hy - 6 * s, 5 * s, dark[0], dark[1], dark[2]);
    c.Line(hx - 62 * s, hy - 6 * s, hx - 66 * s, hy - 16 * s, 3 * s, dark[0], dark[1], dark[2]);
    c.Line(hx - 12 * s, hy + 14 * s, hx + 16 * s, hy + 14 * s, 2 * s, dark[0], dark[1], dark[2]);
    c.Line(hx, hy - 12 * s, hx, hy - 16 * s, 3 * s, dark[0], dark[1], dark[2]);
    // The rotor's span pulses between 0.55 and 1.0 of 52 x s, giving the look of turning blades.
    const float blade = 52 * s * (0.55f + 0.45f * std::fabs(std::cos(t * 31.0f)));
    c.Line(hx - blade, hy - 16 * s, hx + blade, hy - 16 * s, 2 * s, dark[0], dark[1], dark[2], 0.85f);
    // Fades in over the first 0.8 seconds and out over the last 0.8; the larger of the two sets
    // the overlay.
    const float fade = std::fmax(1.0f - Smooth(0.0f, 0.8f, t), Smooth(total - 0.8f, total, t));
    if (fade > 0.0f)
        c.Rect(0, 0, w, h, 0, 0, 0, fade);
}

// A soft major chord that swells and fades.
Samples ChordSwell(float seconds)
{
    // seconds x kAudioRate samples: 4 seconds gives 88200.
    Samples s((size_t)(seconds * kAudioRate), 0.0f);
    const float notes[] = {220.0f, 277.18f, 329.63f, 440.0f};
    for (float hz : notes) {
        Samples n = sound_synth::Sine(hz, seconds, kAudioRate, 0.2f);
        // A quieter, slightly detuned octave above each note.
        Samples o = sound_synth::Sine(hz * 2.003f, seconds, kAudioRate, 0.05f);
        sound_synth::MixInto(s, n, 0);
        sound_synth::MixInto(s, o, 0);
    }
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = (float)i / kAudioRate;
        // The envelope rises over the first 45 percent and falls over the last 30 percent.
        s[i] *= Smooth(0.0f, seconds * 0.45f, t) * (1.0f - Smooth(seconds * 0.7f, seconds, t));
    }
    sound_synth::Normalize(s, 0.6f);
    return s;
}

// Rotor whoosh: noise pulsed at the blade rate, passing by loud in the middle.
Samples RotorWhoosh(float seconds)
{
    sound_synth::Noise noise(77);
    Samples s((size_t)(seconds * kAudioRate));
    float phase = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = (float)i / kAudioRate;
        // The phase advances 11 cycles a second and wraps to 0..1. exp(-7 x phase) then gives a
        // decaying pulse at each wrap, and pass is a bell centred mid-clip.
        phase += 11.0f / kAudioRate;
        phase -= std::floor(phase);
        const float pass = std::exp(-std::pow((t - seconds * 0.5f) / (seconds * 0.3f), 2.0f));
        s[i] = noise.Next() * (0.3f + 0.7f * std::exp(-phase * 7.0f)) * (0.2f + 0.8f * pass);
    }
    sound_synth::LowPass(s, 700.0f, kAudioRate);
    sound_synth::LowPass(s, 900.0f, kAudioRate);
    sound_synth::Fade(s, 0.5f, 0.8f, kAudioRate);
    sound_synth::Normalize(s, 0.7f);
    return s;
}

bool WriteFilmWithSound(contentgen::Output& out, const std::string& name, int w, int h, float seconds,
                        void (*draw)(int, int, int, int, uint8_t*), const Samples& sound)
{
    // 6 seconds at 25 fps gives 150 frames. The lambda adds the frame count that draw needs but
    // WriteFilm's callback lacks.
    const int frames = (int)(seconds * kFps);
    if (!out.MakeDir("video"))
        return false;
    const std::string path = out.Path("video/" + name + ".avi");
    if (!contentgen::WriteFilm(path, "mpeg4", w, h, kFps, frames, kFps,
                               [&](int f, int fw, int fh, uint8_t* rgb) { draw(f, frames, fw, fh, rgb); })) {
        fprintf(stderr, "video: could not write %s\n", path.c_str());
        return false;
    }
    // The soundtrack is written only after the film succeeds; an empty encoding counts as failure.
    const std::vector<uint8_t> ogg = sound_synth::EncodeOggVorbis(sound, 1, kAudioRate, 0.2f);
    return !ogg.empty() && out.WriteBinary("video/" + name + ".ogg", ogg);
}

bool GenerateVideos(contentgen::Output& out)
{
    bool ok = WriteFilmWithSound(out, "corvane-logo", 320, 180, 4.0f, DrawLogoFrame, ChordSwell(4.0f));
    // The intro call comes before && ok, so it is written even when the logo fails.
    ok = WriteFilmWithSound(out, "intro", 480, 270, 6.0f, DrawIntroFrame, RotorWhoosh(6.0f)) && ok;
    return ok;
}

}  // namespace

static contentgen::Step sVideoStep("video", 60, GenerateVideos);
