/*
 * Tests the sound file readers. Kind detection works on magic bytes, and the WAV parser is run on
 * hand-built files covering formats, failures, chunk layouts and its printed messages. The Ogg
 * memory callbacks and decoder are tested directly. Whole sounds are loaded from disk, from
 * memory, through installed pack hooks and from a zip pack. Every WAV case is read both from a
 * file and from the same bytes in memory, and only the file path prints diagnostics; the tests
 * that create OpenAL buffers run on the SoundTest fixture.
 */
#include "vek_pack.h"
#include <minizip/zip.h>
// WAV and Ogg Vorbis readers, from files and from memory.
#include "sound_fixture.h"

#include <cstdlib>
#include <cstring>

namespace {

using vektest::PutU16;
using vektest::PutU32;

// Describes one synthetic WAV: the fmt fields, the fmt chunk size, chunks placed before data, the
// real sample bytes, and a data size for the header. A declared size of 0xFFFFFFFF means the real
// size.
struct WavParams {
    uint16_t tag = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    uint32_t fmtSize = 16;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> chunksBefore;  // id, data
    uint32_t dataBytes = 64;
    uint32_t declaredData = 0xFFFFFFFF;  // default: the real size
    bool padOddChunks = false;
};

// Builds the RIFF bytes with the RIFF size left at 0, so the readers are shown not to reject that
// field. A layout with no extra chunks is 12 + 24 bytes of header, then the 8-byte data header and
// the samples.
std::vector<uint8_t> BuildWav(const WavParams& w)
{
    std::vector<uint8_t> o;
    vektest::PutBytes(o, "RIFF", 4);
    PutU32(o, 0);
    vektest::PutBytes(o, "WAVEfmt ", 8);
    PutU32(o, w.fmtSize);
    PutU16(o, w.tag);
    PutU16(o, w.channels);
    PutU32(o, w.rate);
    // Byte rate and block align come from the fields: 22050 Hz mono 16-bit gives 44100 and 2.
    PutU32(o, w.rate * w.channels * w.bits / 8);
    PutU16(o, (uint16_t)(w.channels * w.bits / 8));
    PutU16(o, w.bits);
    // An fmt chunk longer than 16 bytes gets 0xEE filler the parser must skip; fmtSize 18 adds two
    // bytes.
    for (uint32_t i = 16; i < w.fmtSize; ++i)
        o.push_back(0xEE);
    for (const auto& c : w.chunksBefore) {
        vektest::PutBytes(o, c.first.data(), 4);
        PutU32(o, (uint32_t)c.second.size());
        vektest::PutBytes(o, c.second.data(), c.second.size());
        // The pad byte for an odd-sized chunk is written only when asked, so both padded and
        // unpadded layouts can be tested.
        if (w.padOddChunks && (c.second.size() & 1))
            o.push_back(0);
    }
    vektest::PutBytes(o, "data", 4);
    // The declared size may claim more data than follows, for the truncation cases.
    PutU32(o, w.declaredData == 0xFFFFFFFF ? w.dataBytes : w.declaredData);
    // The sample bytes are i * 7 kept to 8 bits, so the data is not constant.
    for (uint32_t i = 0; i < w.dataBytes; ++i)
        o.push_back((uint8_t)(i * 7));
    return o;
}

// Holds the reader's outputs together with everything it printed.
struct WavResult {
    bool ok = false;
    uint32_t size = 0, frequency = 0;
    int32_t format = 0;
    std::string printed;
};

WavResult ReadFromFile(const std::string& path)
{
    WavResult r;
    uint8_t* data = nullptr;
    // stdout is flushed before the capture ends, so buffered printf output is included.
    testing::internal::CaptureStdout();
    r.ok = VEK_ReadWavFile(path, &data, &r.size, &r.frequency, &r.format);
    fflush(stdout);
    r.printed = testing::internal::GetCapturedStdout();
    // Freed on success and failure alike; free(nullptr) does nothing.
    free(data);
    return r;
}

WavResult ReadFromMemory(const std::vector<uint8_t>& bytes)
{
    WavResult r;
    uint8_t* data = nullptr;
    VEK_MemStream s;
    s.data = bytes.data();
    s.size = (uint32_t)bytes.size();
    testing::internal::CaptureStdout();
    r.ok = VEK_ReadWavMemory(&s, &data, &r.size, &r.frequency, &r.format);
    fflush(stdout);
    r.printed = testing::internal::GetCapturedStdout();
    free(data);
    return r;
}

// WAV needs "RIFF" at 0, "WAVE" at 8 and more than 12 bytes. The three Ogg spellings shown are
// accepted, while a 3-byte input or a NUL second byte is not.
TEST(SoundFiles, KindDetection)
{
    vektest::TempDir dir;
    struct Case { std::string bytes; int kind; } cases[] = {
        {std::string("RIFF\0\0\0\0WAVEx", 13), VEK_SOUND_KIND_WAV},
        {std::string("RIFF\0\0\0\0WAVE", 12), VEK_SOUND_KIND_NONE},  // must exceed 12 bytes
        {std::string("OggS"), VEK_SOUND_KIND_OGG},
        {std::string("OGG!"), VEK_SOUND_KIND_OGG},
        {std::string("ogg!"), VEK_SOUND_KIND_OGG},
        {std::string("Ogg"), VEK_SOUND_KIND_NONE},  // too short
        {std::string("riff\0\0\0\0WAVEx", 13), VEK_SOUND_KIND_NONE},
        {std::string("O\0g!", 4), VEK_SOUND_KIND_NONE},
        {std::string(""), VEK_SOUND_KIND_NONE},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets its own file name, k0, k1 and so on.
        const std::string path = dir.file("k" + std::to_string(i++));
        vektest::WriteBytes(path, c.bytes);
        EXPECT_EQ(VEK_DetectSoundFileType(path), c.kind) << i;
        EXPECT_EQ(VEK_DetectSoundMemoryType((const uint8_t*)c.bytes.data(), (int32_t)c.bytes.size()), c.kind) << i;
    }
    EXPECT_EQ(VEK_DetectSoundFileType(dir.file("none")), VEK_SOUND_KIND_NONE);
    // A null pointer reports no kind, even with a nonzero size.
    EXPECT_EQ(VEK_DetectSoundMemoryType(nullptr, 20), VEK_SOUND_KIND_NONE);
}

TEST(SoundFiles, WavFormatsAndFailures)
{
    vektest::TempDir dir;
    auto with = [](auto edit) { WavParams w; edit(w); return w; };
    // Among the cases, 24-bit samples, the 0xFFFE tag, and 0 or 6 channels are rejected. An 8-byte
    // fmt chunk, and data sizes of 1000 or nearly 4 GiB against 64 real bytes, also fail. Unknown
    // chunks are skipped, and an odd chunk loads whether or not it is padded.
    struct Case {
        const char* name;
        WavParams params;
        bool ok;
        int32_t format;
        const char* message;
    } cases[] = {
        {"mono16", WavParams(), true, AL_FORMAT_MONO16, ""},
        {"mono8", with([](WavParams& w) { w.bits = 8; }), true, AL_FORMAT_MONO8, ""},
        {"stereo16", with([](WavParams& w) { w.channels = 2; }), true, AL_FORMAT_STEREO16, ""},
        {"stereo8", with([](WavParams& w) { w.channels = 2; w.bits = 8; w.rate = 11025; }), true, AL_FORMAT_STEREO8, ""},
        {"fmt18", with([](WavParams& w) { w.fmtSize = 18; }), true, AL_FORMAT_MONO16, ""},
        {"24bit", with([](WavParams& w) { w.bits = 24; }), false, 0, "\nBad wav bits per sample"},
        {"extensible", with([](WavParams& w) { w.tag = 0xFFFE; }), false, 0, "\n Bad wav wFormatTag"},
        {"sixch", with([](WavParams& w) { w.channels = 6; }), false, 0, "\nBad wav channels"},
        {"nochannels", with([](WavParams& w) { w.channels = 0; }), false, 0, "\nBad wav channels"},
        {"shortfmt", with([](WavParams& w) { w.fmtSize = 8; }), false, 0, "\nBad fmt format"},
        {"truncated", with([](WavParams& w) { w.declaredData = 1000; }), false, 0, "\nCan't read buffer."},
        {"huge", with([](WavParams& w) { w.declaredData = 0xFFFFFFF0u; }), false, 0, "\nCan't read buffer."},
        {"unknown chunks", with([](WavParams& w) { w.chunksBefore = {{"LIST", {1, 2, 3, 4}}, {"fact", {9, 9, 9, 9}}}; }),
         true, AL_FORMAT_MONO16, ""},
        {"odd padded chunk", with([](WavParams& w) { w.chunksBefore = {{"LIST", {1, 2, 3}}}; w.padOddChunks = true; }),
         true, AL_FORMAT_MONO16, ""},
        {"odd unpadded chunk", with([](WavParams& w) { w.chunksBefore = {{"LIST", {1, 2, 3}}}; }), true,
         AL_FORMAT_MONO16, ""},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = BuildWav(c.params);
        const std::string path = dir.file("w.wav");
        vektest::WriteBytes(path, bytes);
        // On success both the file read and the memory read must report the built format, the rate
        // and the real data size.
        for (const WavResult& r : {ReadFromFile(path), ReadFromMemory(bytes)}) {
            EXPECT_EQ(r.ok, c.ok) << c.name;
            if (c.ok) {
                EXPECT_EQ(r.format, c.format) << c.name;
                EXPECT_EQ(r.frequency, c.params.rate) << c.name;
                EXPECT_EQ(r.size, c.params.dataBytes) << c.name;
            }
        }
        // The file read is repeated to compare its exact printed message; most messages start with
        // a newline.
        EXPECT_EQ(ReadFromFile(path).printed, c.message) << c.name;
        EXPECT_EQ(ReadFromMemory(bytes).printed, "") << c.name;  // memory reads print nothing
    }
}

TEST(SoundFiles, WavHeaderMessages)
{
    vektest::TempDir dir;
    std::vector<uint8_t> good = BuildWav(WavParams());
    struct Case { size_t at; const char* bytes; const char* message; } cases[] = {
        {0, "RIFX", "\nBad RIFF format. I am not cool enough to support everything\nyou provide us with! Give me a good file."},
        {8, "WAVX", "\nBad WAVE format"},
        {12, "fmtX", "\nBad fmt format"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        // Overwrites one 4-byte tag of a good file: RIFF at 0, WAVE at 8, fmt at 12.
        memcpy(b.data() + c.at, c.bytes, 4);
        vektest::WriteBytes(dir.file("h.wav"), b);
        EXPECT_EQ(ReadFromFile(dir.file("h.wav")).printed, c.message);
    }
    // Only 30 bytes remain, short of the 36-byte RIFF and fmt header.
    vektest::WriteBytes(dir.file("short.wav"), std::vector<uint8_t>(good.begin(), good.begin() + 30));
    EXPECT_EQ(ReadFromFile(dir.file("short.wav")).printed, "Header missing. May be format is not OK!\n");
    // A file that cannot be opened prints a message with no newline.
    EXPECT_EQ(ReadFromFile(dir.file("absent.wav")).printed, "Can't open wav file.");
}

TEST(SoundFiles, DataChunkMustBeAmongTheFirstTen)
{
    vektest::TempDir dir;
    // Each junk chunk holds 2 bytes, so padding never comes into play.
    for (int before : {9, 10}) {
        WavParams w;
        for (int i = 0; i < before; ++i)
            w.chunksBefore.push_back({"junk", {1, 2}});
        vektest::WriteBytes(dir.file("c.wav"), BuildWav(w));
        const WavResult r = ReadFromFile(dir.file("c.wav"));
        // data as the tenth chunk loads; as the eleventh it does not
        EXPECT_EQ(r.ok, before == 9) << before;
        EXPECT_EQ(r.printed, before == 9 ? "" : "\nToo manu chunks");
    }
}

TEST(SoundFiles, OddDataSizeKeepsWholeFrames)
{
    WavParams w;
    w.channels = 2;
    // 43 bytes of stereo 16-bit data hold 10 whole 4-byte frames plus 3 extra bytes, which are
    // dropped.
    w.dataBytes = 4 * 10 + 3;
    const WavResult r = ReadFromMemory(BuildWav(w));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.size, 40u);
}

TEST(SoundFiles, OggMemoryCallbacks)
{
    std::vector<uint8_t> block(4000, 1);
    VEK_MemStream s;
    s.data = block.data();
    s.size = 4000;
    // Seeks are clamped to [0, size]: 5000 from the start and 3950 + 100 both give 4000, -10000
    // gives 0, and the end gives 4000.
    VEK_OggMemSeek(&s, 5000, SEEK_SET);
    EXPECT_EQ(s.position, 4000u);
    s.position = 3950;
    VEK_OggMemSeek(&s, 100, SEEK_CUR);
    EXPECT_EQ(s.position, 4000u);
    VEK_OggMemSeek(&s, -10000, SEEK_CUR);
    EXPECT_EQ(s.position, 0u);
    VEK_OggMemSeek(&s, 0, SEEK_END);
    EXPECT_EQ(VEK_OggMemTell(&s), 4000);
    s.position = 3990;
    uint8_t buf[64];
    // From 3990 only 10 of the 64 requested bytes remain. At the end a read returns 0.
    EXPECT_EQ(VEK_OggMemRead(buf, 1, 64, &s), 10u);
    EXPECT_EQ(VEK_OggMemRead(buf, 1, 64, &s), 0u);
    testing::internal::CaptureStdout();
    // An unknown seek mode prints an error and leaves the position where it was.
    VEK_OggMemSeek(&s, 0, 99);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** ERROR *** Unknown seek command in VorbisSeek\n");
    EXPECT_EQ(s.position, 4000u);
    EXPECT_EQ(VEK_OggMemClose(&s), 1);
}

class SoundFileLoad : public SoundTest {};

// Each case is loaded from disk and from memory, and the uploaded buffer's bits, channels and rate
// are checked. Ogg always decodes to 16 bits. A fresh record has slot -1, no looping and volume 1.
TEST_F(SoundFileLoad, WavAndOggFromFilesAndMemory)
{
    vektest::TempDir dir;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ALint bits, channels, frequency;
    } cases[] = {
        {"m16.wav", ToneWav(1, 16, 22050, 0.25f), 16, 1, 22050},
        {"m8.wav", ToneWav(1, 8, 11025, 0.25f), 8, 1, 11025},
        {"s16.wav", ToneWav(2, 16, 44100, 0.25f), 16, 2, 44100},
        {"s8.wav", ToneWav(2, 8, 8000, 0.25f), 8, 2, 8000},
        {"m.ogg", ToneOgg(1, 44100, 0.5f), 16, 1, 44100},
        {"s.ogg", ToneOgg(2, 22050, 0.5f), 16, 2, 22050},
        {"six.ogg", ToneOgg(6, 22050, 0.2f), 16, 2, 22050},  // more than two channels go up as stereo
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        vektest::WriteBytes(dir.file(c.name), c.bytes);
        VEK_MemStream m;
        m.data = c.bytes.data();
        m.size = (uint32_t)c.bytes.size();
        VEK_Sound fromFile = VEK_LoadSound(dir.file(c.name));
        VEK_Sound fromMemory = VEK_LoadSoundFromMemory(m);
        for (VEK_Sound* r : {&fromFile, &fromMemory}) {
            ASSERT_NE(r->buffers[0], 0u) << c.name;
            ALint bits = 0, channels = 0, freq = 0, size = 0;
            alGetBufferi(r->buffers[0], AL_BITS, &bits);
            alGetBufferi(r->buffers[0], AL_CHANNELS, &channels);
            alGetBufferi(r->buffers[0], AL_FREQUENCY, &freq);
            alGetBufferi(r->buffers[0], AL_SIZE, &size);
            EXPECT_EQ(bits, c.bits) << c.name;
            EXPECT_EQ(channels, c.channels) << c.name;
            EXPECT_EQ(freq, c.frequency) << c.name;
            EXPECT_GT(size, 0) << c.name;
            EXPECT_EQ(r->sourceSlot, -1);
            EXPECT_EQ(r->looping, 0);
            EXPECT_EQ(r->volume, 1.0f);
            VEK_FreeSound(r);
        }
    }
}

TEST_F(SoundFileLoad, OggDecodesToTwoBytesPerSample)
{
    const std::vector<uint8_t> ogg = ToneOgg(1, 44100, 0.5f);
    VEK_MemStream m;
    m.data = ogg.data();
    m.size = (uint32_t)ogg.size();
    m.position = 123;  // not used
    std::vector<uint8_t> pcm;
    int32_t format = 0;
    uint32_t freq = 0;
    ASSERT_TRUE(VEK_DecodeOggMemory(m, pcm, &format, &freq));
    EXPECT_EQ(format, AL_FORMAT_MONO16);
    EXPECT_EQ(freq, 44100u);
    // 0.5 s at 44100 Hz mono is 22050 samples of 2 bytes each.
    EXPECT_EQ(pcm.size(), 2u * 22050u);
}

TEST_F(SoundFileLoad, OggWithOneDamagedPageKeepsTheRest)
{
    // 2 s of 22050 Hz mono noise (many pages); one audio page in the middle
    // gets a wrong checksum, so the decoder reports a hole there and goes on
    // after it.
    sound_synth::Noise noise(7);
    sound_synth::Samples samples(44100);
    for (float& v : samples)
        v = 0.5f * noise.Next();
    const std::vector<uint8_t> ogg = sound_synth::EncodeOggVorbis(samples, 1, 22050, 0.5f);
    std::vector<size_t> pages;
    for (size_t i = 0; i + 4 <= ogg.size(); ++i)
        if (memcmp(&ogg[i], "OggS", 4) == 0)
            pages.push_back(i);
    // There must be enough pages that the middle one lies away from the first and the last.
    ASSERT_GE(pages.size(), 6u);
    std::vector<uint8_t> damaged = ogg;
    const size_t page = pages[pages.size() / 2];
    damaged[page + 40] ^= 0xFF;

    // 2 s at 22050 Hz with 2 bytes per sample is 88200 bytes.
    const size_t whole = 2u * 44100u;
    VEK_MemStream m;
    m.data = damaged.data();
    m.size = (uint32_t)damaged.size();
    std::vector<uint8_t> pcm;
    int32_t format = 0;
    uint32_t freq = 0;
    ASSERT_TRUE(VEK_DecodeOggMemory(m, pcm, &format, &freq));
    EXPECT_LT(pcm.size(), whole);      // the page's samples are gone
    EXPECT_GT(pcm.size(), whole / 2);  // and both sides of it are there

    vektest::TempDir dir;
    vektest::WriteBytes(dir.file("damaged.ogg"), damaged);
    VEK_Sound r = VEK_LoadSound(dir.file("damaged.ogg"));
    ASSERT_NE(r.buffers[0], 0u);
    ALint size = 0;
    alGetBufferi(r.buffers[0], AL_SIZE, &size);
    // Loading from a file yields the same byte count as decoding from memory.
    EXPECT_EQ((size_t)size, pcm.size());
    VEK_FreeSound(&r);
}

TEST_F(SoundFileLoad, BrokenFilesLeaveTheRecordNotLoaded)
{
    vektest::TempDir dir;
    std::vector<uint8_t> ogg = ToneOgg(1, 22050, 0.5f);
    // The four broken inputs are an Ogg cut at 60 bytes, an Ogg with every third byte past 200
    // flipped, 100 bytes of no known kind, and a WAV claiming 5000 data bytes but holding 64.
    std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + 60);  // inside the headers
    std::vector<uint8_t> garbage = ogg;
    for (size_t i = 200; i < garbage.size(); i += 3)
        garbage[i] ^= 0x5A;
    WavParams w;
    w.declaredData = 5000;
    struct Case { const char* name; std::vector<uint8_t> bytes; } cases[] = {
        {"cut.ogg", cut},
        {"garbage.ogg", garbage},
        {"neither.bin", std::vector<uint8_t>(100, 0x41)},
        {"short.wav", BuildWav(w)},
    };
    for (const Case& c : cases) {
        vektest::WriteBytes(dir.file(c.name), c.bytes);
        testing::internal::CaptureStdout();
        VEK_Sound r = VEK_LoadSound(dir.file(c.name));
        // The file load's printed messages are captured and thrown away.
        testing::internal::GetCapturedStdout();
        VEK_MemStream m;
        m.data = c.bytes.data();
        m.size = (uint32_t)c.bytes.size();
        VEK_Sound rm = VEK_LoadSoundFromMemory(m);
        if (std::string(c.name) == "garbage.ogg") {
            // Corruption past the headers may still decode in part; it must
            // never crash, and whatever loaded frees cleanly.
            VEK_FreeSound(&r);
            VEK_FreeSound(&rm);
            continue;
        }
        EXPECT_EQ(r.buffers[0], 0u) << c.name;
        EXPECT_EQ(rm.buffers[0], 0u) << c.name;
        // A record with no buffer cannot take a slot.
        EXPECT_EQ(VEK_PlaySound2D(&r), -1);
    }
}

TEST_F(SoundFileLoad, FileSourceSwitch)
{
    vektest::TempDir dir;
    vektest::WriteBytes(dir.file("a.wav"), ToneWav(1, 16, 22050, 0.1f));
    EXPECT_TRUE(VEK_SoundFileExists(dir.file("a.wav")));
    EXPECT_FALSE(VEK_SoundFileExists(dir.file("b.wav")));

    // The pack source reads through the installed reader.
    static std::vector<uint8_t> packed;
    packed = ToneWav(1, 16, 22050, 0.1f);
    VEK_SetSoundPackHooks(
        [](const char* path, uint32_t* size) -> uint8_t* {
            if (std::string(path) != "sfx/in_pack.wav")
                return nullptr;
            uint8_t* b = (uint8_t*)malloc(packed.size());
            memcpy(b, packed.data(), packed.size());
            *size = (uint32_t)packed.size();
            return b;
        },
        [](const char* path) { return std::string(path) == "sfx/in_pack.wav"; });
    // Source 1 sends loads and existence checks through the installed hooks. With source 7,
    // neither check nor load finds the disk file; source 0 is plain disk.
    VEK_SetSoundFileSource(1);
    EXPECT_EQ(VEK_GetSoundFileSource(), 1);
    VEK_Sound r = VEK_LoadSound("sfx/in_pack.wav");
    EXPECT_NE(r.buffers[0], 0u);
    EXPECT_TRUE(VEK_SoundFileExists("sfx/in_pack.wav"));
    VEK_Sound missing = VEK_LoadSound("sfx/other.wav");
    EXPECT_EQ(missing.buffers[0], 0u);
    VEK_FreeSound(&r);
    VEK_SetSoundFileSource(7);
    EXPECT_FALSE(VEK_SoundFileExists(dir.file("a.wav")));
    VEK_Sound none = VEK_LoadSound(dir.file("a.wav"));
    EXPECT_EQ(none.buffers[0], 0u);
    VEK_SetSoundFileSource(0);
    // The hooks are cleared so later tests read as before.
    VEK_SetSoundPackHooks(nullptr, nullptr);
}

TEST_F(SoundFileLoad, PackSourceReadsTheZipPack)
{
    vektest::TempDir dir;
    const std::vector<uint8_t> wav = ToneWav(1, 16, 22050, 0.1f);
    const std::string zipPath = dir.file("pack.zip");
    // Writes a zip with one deflated WAV entry named sfx/packed.wav.
    zipFile zf = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    zip_fileinfo info = {};
    ASSERT_EQ(zipOpenNewFileInZip(zf, "sfx/packed.wav", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, wav.data(), (unsigned)wav.size()), ZIP_OK);
    zipCloseFileInZip(zf);
    zipClose(zf, nullptr);

    // Once the pack is open, source 1 finds and loads its entry, and a name that is not in it is
    // not found.
    ASSERT_TRUE(VEK_OpenPack(zipPath.c_str()));
    VEK_SetSoundFileSource(1);
    EXPECT_TRUE(VEK_SoundFileExists("sfx/packed.wav"));
    EXPECT_FALSE(VEK_SoundFileExists("sfx/absent.wav"));
    VEK_Sound r = VEK_LoadSound("sfx/packed.wav");
    EXPECT_NE(r.buffers[0], 0u);
    VEK_FreeSound(&r);
    // The file source is set back to disk before the pack is closed.
    VEK_SetSoundFileSource(0);
    VEK_ClosePack();
}

}  // namespace
