#pragma once
// The fuzz input as a stdio stream, for readers that take an open file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

template <typename Read>
void ReadFuzzStream(const uint8_t* data, size_t size, Read read)
{
    if (size == 0)
        return;
    if (FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
        read(file);
        fclose(file);
    }
}
