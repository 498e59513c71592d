/*
 * Wraps one FFmpeg demuxer and decoder for a single video stream behind an opaque handle.
 * VEK_OpenAviStream probes the file, picks the best video stream, opens a single-threaded decoder
 * and works out the time base, frame rate, start timestamp and frame count; any failed step closes
 * the partly built handle and returns null. VEK_DecodeAviFrame calls DecodeTo, which keeps the
 * last decoded frame and its index so that a request for a later frame near it decodes forward
 * without seeking. The frame is then converted by a cached swscale context to BGR24, and its rows
 * are flipped into the caller's bottom-up buffer.
 */
#include "vek_avi_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

// State shared by the decoding helpers. haveCurrent, currentIndex, nextSequential and inputDone
// together describe where the decoder stands, and SeekTo resets all four.
struct VEK_AviStream {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;  // scratch for avcodec_receive_frame
    AVFrame* current = nullptr;  // the last frame delivered, index currentIndex
    SwsContext* scaler = nullptr;
    int streamIndex = -1;
    AVRational timeBase = {1, 1};
    AVRational frameRate = {1, 1};  // frames per second
    int64_t startTs = 0;
    int frameCount = 0;
    int width = 0;
    int height = 0;

    bool haveCurrent = false;
    int currentIndex = -1;
    int nextSequential = 0;  // index given to a frame without a timestamp
    bool inputDone = false;  // the demuxer is exhausted and the decoder is being drained
    // Holds the top-down BGR rows that sws_scale writes before they are flipped; it is reused
    // across calls, so it only grows.
    std::vector<uint8_t> scratch;
};

// Films wider or taller than this are taken as damaged.
static const int kMaxFrameSide = 8192;

// Both parts must be positive, so inverting the rate or rescaling by it never divides by zero or
// flips a sign.
static bool ValidRate(AVRational r)
{
    return r.num > 0 && r.den > 0;
}

// Every failure path of VEK_OpenAviStream also ends here, so any field may still be null.
void VEK_CloseAviStream(VEK_AviStream* s)
{
    if (!s)
        return;
    sws_freeContext(s->scaler);
    av_frame_free(&s->current);
    av_frame_free(&s->decoded);
    av_packet_free(&s->packet);
    avcodec_free_context(&s->codec);
    avformat_close_input(&s->format);
    delete s;
}

VEK_AviStream* VEK_OpenAviStream(const std::string& path)
{
    VEK_AviStream* s = new VEK_AviStream;
    AVDictionary* options = nullptr;
    // Local files only: a content path must never reach a network protocol.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix, together with the whitelist, makes a path containing a colon open as a
    // plain file rather than through another protocol.
    const std::string url = "file:" + path;
    const int rc = avformat_open_input(&s->format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    // The context is nulled so that closing does not touch an input that never opened.
    if (rc < 0) {
        s->format = nullptr;
        VEK_CloseAviStream(s);
        return nullptr;
    }
    if (avformat_find_stream_info(s->format, nullptr) < 0) {
        VEK_CloseAviStream(s);
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    s->streamIndex = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s->streamIndex < 0 || !decoder) {
        VEK_CloseAviStream(s);
        return nullptr;
    }
    AVStream* st = s->format->streams[s->streamIndex];
    s->codec = avcodec_alloc_context3(decoder);
    if (!s->codec || avcodec_parameters_to_context(s->codec, st->codecpar) < 0) {
        VEK_CloseAviStream(s);
        return nullptr;
    }
    s->codec->thread_count = 1;  // no threads behind the caller's back
    if (avcodec_open2(s->codec, decoder, nullptr) < 0) {
        VEK_CloseAviStream(s);
        return nullptr;
    }
    s->width = st->codecpar->width;
    s->height = st->codecpar->height;
    // Sizes outside 1..kMaxFrameSide are rejected before any buffer is sized from them.
    if (s->width <= 0 || s->height <= 0 || s->width > kMaxFrameSide || s->height > kMaxFrameSide) {
        VEK_CloseAviStream(s);
        return nullptr;
    }
    // Without a usable time base, timestamps are read as milliseconds.
    s->timeBase = ValidRate(st->time_base) ? st->time_base : AVRational{1, 1000};
    // Prefers the average rate, then r_frame_rate, then one frame per time-base tick; with the
    // 1/1000 fallback that is 1000 frames per second.
    if (ValidRate(st->avg_frame_rate))
        s->frameRate = st->avg_frame_rate;
    else if (ValidRate(st->r_frame_rate))
        s->frameRate = st->r_frame_rate;
    else
        s->frameRate = AVRational{s->timeBase.den, s->timeBase.num};
    // Timestamps are measured from the stream's start, so frame 0 is the first frame.
    s->startTs = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;

    const AVRational frameDuration = {s->frameRate.den, s->frameRate.num};
    // The count comes from nb_frames, else the stream duration, else the container duration in
    // AV_TIME_BASE units. For example, a duration of 10000 at time base 1/1000 and 25 fps rescales
    // to 250 frames.
    int64_t frames = st->nb_frames;
    if (frames <= 0 && st->duration != AV_NOPTS_VALUE && st->duration > 0)
        frames = av_rescale_q(st->duration, s->timeBase, frameDuration);
    if (frames <= 0 && s->format->duration != AV_NOPTS_VALUE && s->format->duration > 0)
        frames = av_rescale_q(s->format->duration, AV_TIME_BASE_Q, frameDuration);
    // A count that is not positive or does not fit an int is reported as 0.
    s->frameCount = frames > 0 && frames < 0x7FFFFFFF ? (int)frames : 0;

    s->packet = av_packet_alloc();
    s->decoded = av_frame_alloc();
    s->current = av_frame_alloc();
    if (!s->packet || !s->decoded || !s->current) {
        VEK_CloseAviStream(s);
        return nullptr;
    }
    return s;
}

int VEK_GetAviFrameCount(const VEK_AviStream* s)
{
    return s ? s->frameCount : 0;
}

void VEK_GetAviFrameSize(const VEK_AviStream* s, int* width, int* height)
{
    if (width)
        *width = s ? s->width : 0;
    if (height)
        *height = s ? s->height : 0;
}

int64_t VEK_GetAviFrameTimeMs(const VEK_AviStream* s, int frame)
{
    if (!s)
        return 0;
    // The result is frame × 1000 × den / num. Frame 50 at 25/1 gives 2000 ms; frame 30 at
    // 30000/1001 gives 1001 ms.
    return av_rescale((int64_t)frame, 1000 * (int64_t)s->frameRate.den, s->frameRate.num);
}

int VEK_GetDibRowBytes(int width)
{
    // Three bytes per pixel, rounded up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to
    // 16.
    return (width * 3 + 3) & ~3;
}

// Converts the frame's timestamp, relative to startTs, into frame units rounded to nearest. At
// time base 1/1000 and 25 fps, ts 3040 gives index 76. A frame without a timestamp takes
// nextSequential. The index is clamped to 0..0x7FFFFFFF.
static int FrameIndexOf(VEK_AviStream* s, const AVFrame* frame)
{
    const int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        return s->nextSequential;
    const AVRational frameDuration = {s->frameRate.den, s->frameRate.num};
    const int64_t index =
        av_rescale_q_rnd(ts - s->startTs, s->timeBase, frameDuration, (AVRounding)(AV_ROUND_NEAR_INF));
    return index < 0 ? 0 : index > 0x7FFFFFFF ? 0x7FFFFFFF : (int)index;
}

// Seeks to the key frame at or before the target's timestamp, falling back to the stream start
// when that fails. The decoder is flushed so no frame from before the seek comes out afterwards,
// and nextSequential is set to the target as the guess for frames without timestamps.
static void SeekTo(VEK_AviStream* s, int frame)
{
    const AVRational frameDuration = {s->frameRate.den, s->frameRate.num};
    const int64_t ts = s->startTs + av_rescale_q(frame, frameDuration, s->timeBase);
    if (av_seek_frame(s->format, s->streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(s->format, s->streamIndex, s->startTs, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(s->codec);
    s->haveCurrent = false;
    s->currentIndex = -1;
    s->nextSequential = frame;
    s->inputDone = false;
}

// Decodes forward until the frame at or after `target` is current.
static bool DecodeTo(VEK_AviStream* s, int target)
{
    if (s->haveCurrent && s->currentIndex == target)
        return true;
    // Backwards, or far ahead: start again from the key frame before the target.
    if (!s->haveCurrent || target < s->currentIndex || target > s->currentIndex + 32)
        SeekTo(s, target);
    // Takes frames until the decoder wants input (EAGAIN), then feeds it exactly one packet of the
    // video stream and tries again.
    for (;;) {
        const int got = avcodec_receive_frame(s->codec, s->decoded);
        if (got == 0) {
            const int index = FrameIndexOf(s, s->decoded);
            s->nextSequential = index + 1;
            av_frame_unref(s->current);
            av_frame_move_ref(s->current, s->decoded);
            s->haveCurrent = true;
            s->currentIndex = index;
            // The first frame at or after the target is delivered, so a gap in the stream yields
            // the next existing frame.
            if (index >= target)
                return true;
            continue;
        }
        if (got == AVERROR_EOF)
            return false;  // the stream ended before the target
        if (got != AVERROR(EAGAIN))
            return false;
        // The input is exhausted and the drain packet has already been sent, so there is nothing
        // left to feed.
        if (s->inputDone)
            return false;
        // Feed the decoder the next packet of the video stream.
        for (;;) {
            const int read = av_read_frame(s->format, s->packet);
            if (read < 0) {
                s->inputDone = true;
                // A null packet puts the decoder into draining, so its buffered frames come out
                // before AVERROR_EOF.
                avcodec_send_packet(s->codec, nullptr);  // drain
                break;
            }
            const bool ours = s->packet->stream_index == s->streamIndex;
            // A damaged packet is skipped; the decoder goes on with the next.
            if (ours)
                avcodec_send_packet(s->codec, s->packet);
            // Packets of other streams are released unread.
            av_packet_unref(s->packet);
            if (ours)
                break;
        }
    }
}

// Maps the JPEG-range YUVJ formats to their plain YUV counterparts and sets fullRange, because
// swscale takes the range as a separate setting.
static AVPixelFormat FullRangeEquivalent(AVPixelFormat f, bool* fullRange)
{
    switch (f) {
    case AV_PIX_FMT_YUVJ420P: *fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: *fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return f;
    }
}

bool VEK_DecodeAviFrame(VEK_AviStream* s, int frame, int width, int height, uint8_t* bits)
{
    // The requested size is bounded the same way as the film's own size at open.
    if (!s || !bits || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide || frame < 0)
        return false;
    if (!DecodeTo(s, frame))
        return false;
    const AVFrame* f = s->current;
    if (f->width <= 0 || f->height <= 0 || f->format < 0)
        return false;
    // Full range comes from the frame's colour range, or is forced by a YUVJ format below.
    bool fullRange = f->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = FullRangeEquivalent((AVPixelFormat)f->format, &fullRange);
    // The cached context is reused while the source and target parameters stay the same.
    s->scaler = sws_getCachedContext(s->scaler, f->width, f->height, source, width, height, AV_PIX_FMT_BGR24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s->scaler)
        return false;
    int* inTable = nullptr;
    int* outTable = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // The scaler's current colourspace tables and settings are kept; only the source range is
    // replaced.
    if (sws_getColorspaceDetails(s->scaler, &inTable, &srcRange, &outTable, &dstRange, &brightness, &contrast,
                                 &saturation) >= 0)
        sws_setColorspaceDetails(s->scaler, inTable, fullRange ? 1 : 0, outTable, dstRange, brightness, contrast,
                                 saturation);

    // Scaled top-down, then stored bottom-up as a DIB holds its rows.
    const int rowBytes = VEK_GetDibRowBytes(width);
    // Leaves 32 spare bytes past the last row.
    s->scratch.resize((size_t)rowBytes * (size_t)height + 32);
    uint8_t* dst[4] = {s->scratch.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {rowBytes, 0, 0, 0};
    // sws_scale returns the height of the output slice; anything short of the full height fails
    // before bits is touched.
    if (sws_scale(s->scaler, f->data, f->linesize, 0, f->height, dst, dstStride) != height)
        return false;
    // Row y of the top-down image lands in row height-1-y. Only width×3 bytes are copied per row,
    // so the padding bytes in bits are left as they were.
    for (int y = 0; y < height; ++y)
        memcpy(bits + (size_t)(height - 1 - y) * rowBytes, s->scratch.data() + (size_t)y * rowBytes,
               (size_t)width * 3);
    return true;
}
