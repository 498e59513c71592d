/*
 * Serves fread- and fseek-style access over a byte buffer that the caller owns, through the
 * position kept in VEK_MemStream. Reads copy from the current position and move it forward. Seeks
 * move the position and clamp it to the range 0 to size. Closing only forgets the buffer and
 * resets the fields; nothing is freed here.
 */
#include "vek_memstream.h"

#include <cstring>

uint32_t VEK_MemStreamRead(void* destination, uint32_t elementSize, uint32_t elementCount, VEK_MemStream* stream)
{
    if (!stream || elementSize == 0 || elementCount == 0 || !stream->data || stream->size == 0)
        return 0;
    if (stream->position >= stream->size)
        return 0;
    // The product is taken in 64 bits so that a large elementSize times elementCount cannot wrap.
    uint64_t bytes = (uint64_t)elementSize * elementCount;
    const uint32_t left = stream->size - stream->position;
    uint32_t count = elementCount;
    if (bytes > left) {
        // Only what is left: whole elements are counted, the partial one is still copied.
        bytes = left;
        // For example, with elementSize 4, elementCount 3 and 10 bytes left, the 10 bytes are
        // copied and 2 is returned.
        count = (uint32_t)(bytes / elementSize);
    }
    memcpy(destination, stream->data + stream->position, (size_t)bytes);
    stream->position += (uint32_t)bytes;
    return count;
}

int32_t VEK_MemStreamSeek(VEK_MemStream* stream, uint32_t offset, int origin)
{
    if (!stream || !stream->data || stream->size == 0)
        return -1;
    int64_t pos = stream->position;
    switch (origin) {
    // The offset is reinterpreted as signed, so a caller moves backwards from the current position
    // by passing a negative value cast to uint32_t.
    case 0: pos = (int32_t)offset; break;
    case 1: pos = (int64_t)stream->position + (int32_t)offset; break;
    case 2: pos = (int64_t)stream->size - (int32_t)offset; break;
    // An unknown origin leaves the position unchanged and returns 0.
    default: break;
    }
    if (pos < 0) {
        stream->position = 0;
        return (int32_t)pos;
    }
    if (pos > (int64_t)stream->size) {
        stream->position = stream->size;
        // For example, seeking to 120 in a 100-byte stream leaves the position at 100 and returns
        // -20.
        return (int32_t)((int64_t)stream->size - pos);
    }
    stream->position = (uint32_t)pos;
    return 0;
}

void VEK_RewindMemStream(VEK_MemStream* stream)
{
    if (stream) stream->position = 0;
}

void VEK_CloseMemStream(VEK_MemStream* stream)
{
    if (stream && stream->data) {
        stream->data = nullptr;
        stream->size = 0;
        stream->position = 0;
    }
}
