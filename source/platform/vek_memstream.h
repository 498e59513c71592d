#pragma once
#include <cstdint>

// A read-only memory stream with fread- and fseek-like operations, so that
// file-based decoders can read from a buffer.
struct VEK_MemStream {
    const uint8_t* data = nullptr;  // null = no stream
    uint32_t size = 0;
    uint32_t position = 0;
};

// Copies whole elements (and the partial last one's bytes) from the stream;
// returns the number of whole elements copied.
uint32_t VEK_MemStreamRead(void* destination, uint32_t elementSize, uint32_t elementCount, VEK_MemStream* stream);
// origin 0 start, 1 current, 2 end (the offset counts back from the end).
// 0 on success; a negative overshoot when the position had to be clamped; -1 with no data.
int32_t VEK_MemStreamSeek(VEK_MemStream* stream, uint32_t offset, int origin);
void VEK_RewindMemStream(VEK_MemStream* stream);
void VEK_CloseMemStream(VEK_MemStream* stream);
