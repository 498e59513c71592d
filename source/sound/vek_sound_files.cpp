// WAV and Ogg Vorbis files, from the disk, the zip pack or memory.
#include "vek_pack.h"
#include "vek_sound_internal.h"
#include "vek_utils.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// 0 reads from disk and 1 reads from the pack through gPackReader. Any other value loads nothing
// and reports no file.
int32_t gSoundFileSource = 0;
// The pack source reads the engine's zip pack unless a test installs its own hooks.
static uint8_t* ReadFromZipPack(const char* path, uint32_t* size)
{
    size_t n = 0;
    void* data = VEK_ReadFileFromPack(path, &n);
    // Sizes that do not fit in 32 bits are rejected, and the pack buffer is released before null
    // is returned.
    if (!data || n > 0xFFFFFFFFu) {
        VEK_FreePackBuffer(data);
        *size = 0;
        return nullptr;
    }
    *size = (uint32_t)n;
    return static_cast<uint8_t*>(data);  // malloc'd, freed with free()
}

// Replaceable through VEK_SetSoundPackHooks.
VEK_SoundPackReader gPackReader = ReadFromZipPack;
VEK_SoundPackExists gPackExists = VEK_FileExistsInPack;

// Little-endian reads, as RIFF stores its numbers: the bytes 44 AC 00 00 give 44100.
uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24); }

int32_t KindOfBytes(const uint8_t* head, uint64_t size)
{
    // The WAV test needs more than 12 bytes, so a bare 12-byte header is not taken. Ogg matches
    // its three-letter tag in any letter case, and needs more than 3 bytes.
    if (size > 12 && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0)
        return VEK_SOUND_KIND_WAV;
    if (size > 3 && strncasecmp((const char*)head, "Ogg", 3) == 0)
        return VEK_SOUND_KIND_OGG;
    return VEK_SOUND_KIND_NONE;
}

// The byte source of the WAV reader: a file (which reports its failures on
// standard output) or a memory stream (which prints nothing).
struct WavInput {
    // The callers set exactly one of file and mem.
    FILE* file = nullptr;
    VEK_MemStream* mem = nullptr;

    void Say(const char* text) const
    {
        if (file)
            printf("%s", text);
    }
    size_t Read(void* dst, size_t n)
    {
        if (file)
            return fread(dst, 1, n, file);
        return VEK_MemStreamRead(dst, 1, (uint32_t)n, mem);
    }
    // Bytes from the current position to the end.
    uint64_t Left()
    {
        if (file) {
            const long here = ftell(file);
            struct stat st;
            // Measured with fstat from the current offset. Any failure reads as nothing left.
            if (here < 0 || fstat(fileno(file), &st) != 0 || (uint64_t)st.st_size < (uint64_t)here)
                return 0;
            return (uint64_t)st.st_size - (uint64_t)here;
        }
        return mem->position <= mem->size ? mem->size - mem->position : 0;
    }
    bool Skip(uint64_t n)
    {
        if (file) {
            // Offsets beyond what fseek accepts are refused.
            if (n > (uint64_t)0x7fffffffffffffffLL)
                return false;
            return fseek(file, (long)n, SEEK_CUR) == 0;
        }
        // The memory stream counts a clamped seek as a failure.
        if (n > Left())
            return false;
        return VEK_MemStreamSeek(mem, (uint32_t)n, 1) == 0;
    }
    bool Unread1()
    {
        if (file)
            return fseek(file, -1, SEEK_CUR) == 0;
        // Steps back one byte. Used only after reading a possible pad byte.
        if (mem->position == 0)
            return false;
        mem->position -= 1;
        return true;
    }
};

bool ReadWav(WavInput& in, uint8_t** data, uint32_t* size, uint32_t* frequency, int32_t* format)
{
    // 36 bytes cover the 12-byte RIFF header, the 8-byte fmt chunk header and its 16 fixed fields.
    // Tag, channels, rate and bits therefore sit at the fixed offsets 20, 22, 24 and 34.
    uint8_t h[36];
    if (in.Read(h, 36) != 36) {
        // Only file input prints its failures.
        if (in.file)
            puts("Header missing. May be format is not OK!");
        return false;
    }
    if (memcmp(h, "RIFF", 4) != 0) {
        in.Say("\nBad RIFF format. I am not cool enough to support everything");
        in.Say("\nyou provide us with! Give me a good file.");
        return false;
    }
    if (memcmp(h + 8, "WAVE", 4) != 0) {
        in.Say("\nBad WAVE format");
        return false;
    }
    const uint32_t fmtSize = U32(h + 16);
    // A format chunk shorter than its 16 fixed bytes cannot hold them.
    if (memcmp(h + 12, "fmt ", 4) != 0 || fmtSize < 16) {
        in.Say("\nBad fmt format");
        return false;
    }
    const uint16_t tag = U16(h + 20);
    const uint16_t channels = U16(h + 22);
    const uint32_t rate = U32(h + 24);
    const uint16_t bits = U16(h + 34);
    // Only PCM, tag 1, is accepted.
    if (tag != 1) {
        in.Say("\n Bad wav wFormatTag");
        return false;
    }
    if (bits != 8 && bits != 16) {
        in.Say("\nBad wav bits per sample");
        return false;
    }
    // OpenAL has no format for other channel counts; fail before allocating.
    if (channels != 1 && channels != 2) {
        in.Say("\nBad wav channels");
        return false;
    }
    // Skips any extra bytes in the fmt chunk so the read lands on the next chunk header; for
    // example, 2 bytes are skipped when fmtSize is 18.
    if (!in.Skip(fmtSize - 16)) {
        in.Say("Can't seek.");
        return false;
    }
    uint32_t dataSize = 0;
    // Chunks before data are skipped by their declared size. At most ten chunk headers are
    // examined before the file is refused.
    for (int counter = 1;; ++counter) {
        if (counter > 10) {
            in.Say("\nToo manu chunks");
            return false;
        }
        uint8_t c[8];
        if (in.Read(c, 8) != 8) {
            in.Say("\n I just can't read data. Sorry!");
            return false;
        }
        // The data chunk ends the scan. Its size is checked against the bytes left further down.
        if (memcmp(c, "data", 4) == 0) {
            dataSize = U32(c + 4);
            break;
        }
        const uint32_t chunkSize = U32(c + 4);
        if (!in.Skip(chunkSize)) {
            in.Say("Can't seek.");
            return false;
        }
        // Writers that follow RIFF pad odd chunks with a zero byte; chunk ids
        // never start with one, so skip it when it is there.
        if (chunkSize & 1) {
            uint8_t pad = 0xFF;
            if (in.Read(&pad, 1) == 1 && pad != 0)
                in.Unread1();
        }
    }
    // Whole sample frames only: OpenAL refuses a partial one.
    const uint32_t frame = (uint32_t)channels * (bits / 8);
    // Declared beyond the end of the data: the same failure as a short read,
    // without first allocating what the header claims.
    if ((uint64_t)dataSize > in.Left()) {
        in.Say("\nCan't read buffer.");
        return false;
    }
    // At least one byte is allocated, so an empty data chunk still yields a block the caller can
    // free.
    uint8_t* block = (uint8_t*)malloc(dataSize ? dataSize : 1);
    if (!block) {
        in.Say("\nCan't allocate.");
        return false;
    }
    if (in.Read(block, dataSize) != dataSize) {
        in.Say("\nCan't read buffer.");
        free(block);
        return false;
    }
    *data = block;
    *size = dataSize - dataSize % frame;
    *frequency = rate;
    // The reported size was rounded down to whole frames, while the block still holds dataSize
    // bytes. For example, stereo 16-bit audio has 4-byte frames, so 1023 bytes give 1020.
    if (channels == 1)
        *format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    else
        *format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    return true;
}

// Holes in a row one decode skips before it takes the file as broken.
const int kMaxOggHoles = 32;

// Reads the whole stream of an open decoder; clears the decoder at the end.
bool DecodeAll(OggVorbis_File* vf, std::vector<uint8_t>& out, int32_t* format, uint32_t* frequency)
{
    // Every exit from this function clears vf, including this one, so the caller only deletes the
    // struct.
    vorbis_info* info = ov_info(vf, -1);
    if (!info || info->rate <= 0) {
        ov_clear(vf);
        return false;
    }
    *format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    *frequency = (uint32_t)info->rate;
    std::vector<char> chunk(32768);
    const size_t start = out.size();
    int holes = 0;
    for (;;) {
        int section = 0;
        // Asks for little-endian, 16-bit, signed samples, which match the MONO16 and STEREO16
        // formats chosen above.
        const long n = ov_read(vf, chunk.data(), 32768, 0, 2, 1, &section);
        if (n == 0)
            break;
        // Holes count only when they come in a row. The 32nd hole in a row falls through to the
        // negative-result branch and ends the decode.
        if (n == OV_HOLE && ++holes < kMaxOggHoles)
            continue;  // a damaged or missing page: the sound goes on after it
        if (n < 0) {
            // Keep what was decoded before the damage rather than lose it all.
            ov_clear(vf);
            return out.size() > start;
        }
        // Any good read resets the run of holes.
        holes = 0;
        // OpenAL takes its sizes as int; a longer sound cannot be one buffer.
        if (out.size() - start + (size_t)n > VEK_SOUND_DECODE_LIMIT) {
            ov_clear(vf);
            return false;
        }
        out.insert(out.end(), chunk.data(), chunk.data() + n);
    }
    ov_clear(vf);
    return true;
}

}  // namespace

size_t VEK_SOUND_DECODE_LIMIT = 0x7fff0000u;

int32_t VEK_DetectSoundFileType(const std::string& path)
{
    // The size is found by seeking to the end. Files of three bytes or fewer are never typed.
    FILE* f = VEK_OpenRegularFile(path.c_str());
    if (!f)
        return VEK_SOUND_KIND_NONE;
    int32_t kind = VEK_SOUND_KIND_NONE;
    if (fseek(f, 0, SEEK_END) == 0) {
        const long size = ftell(f);
        uint8_t head[12] = {0};
        if (size > 3 && fseek(f, 0, SEEK_SET) == 0) {
            const size_t got = fread(head, 1, size > 12 ? 12 : (size_t)size, f);
            // A short read passes size 0, so KindOfBytes reports none.
            kind = KindOfBytes(head, got == (size > 12 ? 12u : (size_t)size) ? (uint64_t)size : 0);
        }
    }
    fclose(f);
    return kind;
}

int32_t VEK_DetectSoundMemoryType(const uint8_t* data, int32_t size)
{
    if (!data || size <= 0)
        return VEK_SOUND_KIND_NONE;
    uint8_t head[12] = {0};
    // At most the first 12 bytes are copied. The rest of head stays zero for shorter data.
    memcpy(head, data, size > 12 ? 12 : (size_t)size);
    return KindOfBytes(head, (uint64_t)size);
}

bool VEK_ReadWavFile(const std::string& path, uint8_t** data, uint32_t* size, uint32_t* frequency, int32_t* format)
{
    if (!data || !size || !frequency || !format)
        return false;
    WavInput in;
    // Opens path on its own handle, and closes it before returning.
    in.file = VEK_OpenRegularFile(path.c_str());
    if (!in.file) {
        printf("Can't open wav file.");
        return false;
    }
    const bool ok = ReadWav(in, data, size, frequency, format);
    fclose(in.file);
    return ok;
}

bool VEK_ReadWavMemory(VEK_MemStream* stream, uint8_t** data, uint32_t* size, uint32_t* frequency, int32_t* format)
{
    if (!stream || !stream->data || !data || !size || !frequency || !format)
        return false;
    WavInput in;
    in.mem = stream;
    return ReadWav(in, data, size, frequency, format);
}

bool VEK_DecodeOggFile(std::vector<uint8_t>& out, int32_t* format, uint32_t* frequency, FILE* file)
{
    if (!VEK_SOUND_INITIALISED || !file)
        return false;
    OggVorbis_File* vf = new OggVorbis_File;
    // When ov_open fails, the file still belongs to this function, so it is closed here.
    if (ov_open(file, vf, nullptr, 0) != 0) {
        fclose(file);
        delete vf;
        return false;
    }
    const bool ok = DecodeAll(vf, out, format, frequency);  // ov_clear closes the file
    delete vf;
    return ok;
}

size_t VEK_OggMemRead(void* destination, size_t itemSize, size_t itemCount, void* stream)
{
    VEK_MemStream* s = (VEK_MemStream*)stream;
    if (!s || !s->data || s->position >= s->size)
        return 0;
    // For example, 3 items of 4 bytes with 10 bytes left gives 12, clamped to 10. The return is a
    // byte count, which equals the item count when itemSize is 1.
    size_t n = itemSize * itemCount;
    const size_t left = s->size - s->position;
    if (itemCount != 0 && n / itemCount != itemSize)
        n = left;  // overflowed: as much as there is
    if (n > left)
        n = left;
    memcpy(destination, s->data + s->position, n);
    s->position += (uint32_t)n;
    return n;
}

int VEK_OggMemSeek(void* stream, ogg_int64_t offset, int whence)
{
    VEK_MemStream* s = (VEK_MemStream*)stream;
    if (!s)
        return 0;
    switch (whence) {
    case SEEK_SET:
        // The position is clamped to 0..size in every case. SEEK_END moves to the end whatever the
        // offset, and 0 is returned even for an unknown whence.
        if (offset < 0)
            s->position = 0;
        else
            s->position = offset > (ogg_int64_t)s->size ? s->size : (uint32_t)offset;
        break;
    case SEEK_CUR: {
        const ogg_int64_t left = (ogg_int64_t)s->size - s->position;
        // An offset at or past what is left lands on the end. A negative offset that reaches
        // before the start lands on 0; for example, position 5 with offset -8 gives 0.
        if (offset < left) {
            const ogg_int64_t p = (ogg_int64_t)s->position + offset;
            s->position = p < 0 ? 0 : (uint32_t)p;
        } else {
            s->position = s->size;
        }
        break;
    }
    case SEEK_END:
        s->position = s->size;
        break;
    default:
        puts("*** ERROR *** Unknown seek command in VorbisSeek");
        break;
    }
    return 0;
}

int VEK_OggMemClose(void* stream)
{
    // Nothing is released here, because the decoder reads a buffer owned by VEK_DecodeOggMemory.
    return 1;
}

long VEK_OggMemTell(void* stream)
{
    VEK_MemStream* s = (VEK_MemStream*)stream;
    return s ? (long)s->position : 0;
}

bool VEK_DecodeOggMemory(VEK_MemStream stream, std::vector<uint8_t>& out, int32_t* format, uint32_t* frequency)
{
    if (!VEK_SOUND_INITIALISED || !stream.data || stream.size == 0)
        return false;
    // The decoder reads its own copy from offset 0, whatever the caller's position. The copy lives
    // until after DecodeAll has cleared the decoder.
    std::vector<uint8_t> copy(stream.data, stream.data + stream.size);
    VEK_MemStream own;
    own.data = copy.data();
    own.size = stream.size;
    own.position = 0;
    ov_callbacks callbacks;
    callbacks.read_func = VEK_OggMemRead;
    callbacks.seek_func = VEK_OggMemSeek;
    callbacks.close_func = VEK_OggMemClose;
    callbacks.tell_func = VEK_OggMemTell;
    OggVorbis_File* vf = new OggVorbis_File;
    if (ov_open_callbacks(&own, vf, nullptr, 0, callbacks) != 0) {
        delete vf;
        return false;
    }
    ov_comment(vf, -1);
    const bool ok = DecodeAll(vf, out, format, frequency);
    delete vf;
    return ok;
}

void VEK_LoadSoundFile(VEK_Sound* r, const std::string& path, float volume, float referenceDistance)
{
    if (!r)
        return;
    // Pack source: r is reset, and the bytes are decoded into a temporary record that is then
    // copied into r. The pack buffer is freed only after that, since loading reads from it.
    if (gSoundFileSource == 1) {
        VEK_ResetSoundRecord(r);
        uint32_t size = 0;
        uint8_t* block = gPackReader ? gPackReader(path.c_str(), &size) : nullptr;
        if (!block)
            return;
        VEK_MemStream stream;
        stream.data = block;
        stream.size = size;
        VEK_Sound temp;
        VEK_LoadSoundMemory(&temp, stream, volume, referenceDistance);
        *r = temp;
        free(block);
        return;
    }
    // With any source other than 0 and 1, the function returns and r is left untouched.
    if (gSoundFileSource != 0)
        return;

    VEK_ResetSoundRecord(r);
    if (!VEK_SOUND_INITIALISED)
        return;
    // Opened to check that the file can be read. The WAV branch reopens the path itself and closes
    // this handle; the Ogg branch hands the handle to the decoder, which closes it.
    FILE* f = VEK_OpenRegularFile(path.c_str());
    if (!f)
        return;
    const int32_t kind = VEK_DetectSoundFileType(path);
    if (kind == VEK_SOUND_KIND_WAV) {
        uint8_t* data = nullptr;
        uint32_t size = 0, frequency = 0;
        int32_t format = 0;
        if (VEK_ReadWavFile(path, &data, &size, &frequency, &format)) {
            VEK_UploadSoundBuffer(r, format, data, size, frequency);
            free(data);
        }
        fclose(f);
    } else if (kind == VEK_SOUND_KIND_OGG) {
        std::vector<uint8_t> pcm;
        int32_t format = 0;
        uint32_t frequency = 0;
        if (VEK_DecodeOggFile(pcm, &format, &frequency, f))  // closes f
            VEK_UploadSoundBuffer(r, format, pcm.data(), (uint32_t)pcm.size(), frequency);
    } else {
        fclose(f);
    }
    // Volume and distance are set even when nothing was loaded, because r was reset above.
    VEK_SetSoundRecordFields(r, volume, referenceDistance);
}

void VEK_LoadSoundMemory(VEK_Sound* r, VEK_MemStream stream, float volume, float referenceDistance)
{
    if (!r)
        return;
    VEK_ResetSoundRecord(r);
    if (!VEK_SOUND_INITIALISED || !stream.data || stream.size == 0)
        return;
    // The size used for typing is capped at the int32 maximum. Only the first bytes of data are
    // examined, whatever the stream position.
    const int32_t size = stream.size > 0x7fffffffu ? 0x7fffffff : (int32_t)stream.size;
    const int32_t kind = VEK_DetectSoundMemoryType(stream.data, size);
    if (kind == VEK_SOUND_KIND_WAV) {
        uint8_t* data = nullptr;
        uint32_t bytes = 0, frequency = 0;
        int32_t format = 0;
        // stream is a local copy, so reading advances only this function's position and not the
        // caller's.
        if (VEK_ReadWavMemory(&stream, &data, &bytes, &frequency, &format)) {
            VEK_UploadSoundBuffer(r, format, data, bytes, frequency);
            free(data);
        }
    } else if (kind == VEK_SOUND_KIND_OGG) {
        std::vector<uint8_t> pcm;
        int32_t format = 0;
        uint32_t frequency = 0;
        if (VEK_DecodeOggMemory(stream, pcm, &format, &frequency))
            VEK_UploadSoundBuffer(r, format, pcm.data(), (uint32_t)pcm.size(), frequency);
    }
    VEK_SetSoundRecordFields(r, volume, referenceDistance);
}

VEK_Sound VEK_LoadSoundFromMemory(VEK_MemStream stream)
{
    VEK_Sound r;
    // Loads at full volume with a reference distance of 1.
    VEK_LoadSoundMemory(&r, stream, 1.0f, 1.0f);
    return r;
}

bool VEK_SoundFileExists(const std::string& path)
{
    if (gSoundFileSource == 0) {
        struct stat st;
        // In disk mode only regular files count as present.
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    if (gSoundFileSource == 1)
        return gPackExists ? gPackExists(path.c_str()) : false;
    return false;
}

void VEK_SetSoundFileSource(int32_t source)
{
    gSoundFileSource = source;
}

int32_t VEK_GetSoundFileSource()
{
    return gSoundFileSource;
}

void VEK_SetSoundPackHooks(VEK_SoundPackReader reader, VEK_SoundPackExists exists)
{
    // Null hooks go back to the engine's zip pack.
    gPackReader = reader ? reader : ReadFromZipPack;
    gPackExists = exists ? exists : VEK_FileExistsInPack;
}
