/*
 * Initialises and serialises each level of VEK_LayeredRecord through a zlib gzFile. A level's
 * stored members are listed as Field descriptors in stream order. WriteFields packs them into a
 * stack buffer and makes one gzwrite, and ReadFields makes one gzread and scatters the bytes back
 * into the same members. The init functions set a level's members and parameters but touch no
 * stream, and no parameter appears in any field list. A null record gives 0 before any stream
 * call, and a null gzFile gives 0 without any stream call.
 */
#include "vek_layered_record.h"

#include <cstring>

namespace {

// One stored field: a run of bytes, or a 32-bit value kept little-endian in
// the stream whatever the host's byte order.
struct Field {
    // Set for a run of raw bytes, copied as they lie in memory; null when the field is a 32-bit
    // value.
    uint8_t* bytes;
    // Read only when bytes is null; the value goes through uint32_t, so -1 is stored as FF FF FF
    // FF and 0x01020304 as 04 03 02 01.
    int32_t* value;
    // Byte count in the stream: the run length for bytes, 4 for a value as Value sets it.
    int n;
};

// Each maker sets exactly one of the two pointers, and the read and write loops test bytes to pick
// the copy.
Field Bytes(uint8_t* p, int n) { return Field{p, nullptr, n}; }
Field Value(int32_t* v) { return Field{nullptr, v, 4}; }

// The one stack buffer each read or write uses has this size, so every field list passed in must
// total at most this many bytes; the largest list here, level 4, totals 10.
constexpr int kMaxLevelBytes = 16;

// Packs all fields back to back with no padding, so the stream holds the sum of their n values;
// for example flags {1, 2, 3} and value 5 give 01 02 03 05 00 00 00.
int WriteFields(gzFile f, const Field* fields, int count) {
    uint8_t buf[kMaxLevelBytes];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Field& fd = fields[i];
        if (fd.bytes) {
            memcpy(buf + n, fd.bytes, static_cast<size_t>(fd.n));
        } else {
            // Shifting out byte by byte gives little-endian order whatever the host's order; a
            // memcpy of the int would follow the host.
            const uint32_t v = static_cast<uint32_t>(*fd.value);
            for (int b = 0; b < 4; ++b)
                buf[n + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        n += fd.n;
    }
    // A null file is tested only after packing and returns 0, the same result as a failed write.
    if (!f)
        return 0;
    const int wrote = gzwrite(f, buf, static_cast<unsigned>(n));
    // gzwrite reports an error as 0, and anything not positive is returned as 0, so 0 means
    // nothing was written.
    return wrote > 0 ? wrote : 0;
}

// Reads the level's bytes; only the bytes that arrived are stored, so a short
// read leaves the rest of the level untouched and never reaches past it.
int ReadFields(gzFile f, const Field* fields, int count) {
    // The sum of the field sizes forms a single read request; the fields are not fetched one
    // gzread each.
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += fields[i].n;
    if (!f)
        return 0;
    uint8_t buf[kMaxLevelBytes];
    int got = gzread(f, buf, static_cast<unsigned>(total));
    // gzread gives -1 on error and 0 at end of stream; both leave the level untouched and return
    // 0.
    if (got <= 0)
        return 0;
    // Bounds the scatter to the bytes that were requested.
    if (got > total)
        got = total;
    int at = 0;
    // The at < got test stops at the first field the data did not reach, leaving it and every
    // later field as it was.
    for (int i = 0; i < count && at < got; ++i) {
        const Field& fd = fields[i];
        // avail is the part of this field the data covers: all fd.n bytes, or fewer for the field
        // in which the stream ended.
        const int avail = got - at < fd.n ? got - at : fd.n;
        if (fd.bytes) {
            memcpy(fd.bytes, buf + at, static_cast<size_t>(avail));
        } else {
            uint32_t v = static_cast<uint32_t>(*fd.value);
            for (int b = 0; b < avail; ++b) {
                // Each byte that arrived replaces only its own byte of the old value: value
                // 0x11223344 with two bytes AA BB left becomes 0x1122BBAA.
                v &= ~(0xFFu << (8 * b));
                v |= static_cast<uint32_t>(buf[at + b]) << (8 * b);
            }
            *fd.value = static_cast<int32_t>(v);
        }
        // Advancing by the full size even after a partial field makes at reach got, which ends the
        // loop.
        at += fd.n;
    }
    // The count of bytes stored, never more than the total asked for.
    return got;
}

// Serves any level with a value, a flags[3] array and params[3]: clears value and flags and stores
// the three parameters, touching no other member.
template <typename L>
void InitVFP(L& level, uint32_t p1, uint32_t p2, uint32_t p3) {
    level.value = 0;
    memset(level.flags, 0, sizeof level.flags);
    level.params[0] = p1;
    level.params[1] = p2;
    level.params[2] = p3;
}

// Levels stored as flags (3) then value (4).
template <typename L>
int ReadFlagsValue(L& level, gzFile f) {
    // Flags come before the value in the stream, so a read cut off after 3 bytes fills the flags
    // and keeps the old value.
    const Field fields[] = {Bytes(level.flags, 3), Value(&level.value)};
    return ReadFields(f, fields, 2);
}

template <typename L>
int WriteFlagsValue(const L& level, gzFile f) {
    // The cast is needed because Field holds non-const pointers so that one type serves reads as
    // well.
    L& l = const_cast<L&>(level);  // fields are only read when writing
    const Field fields[] = {Bytes(l.flags, 3), Value(&l.value)};
    return WriteFields(f, fields, 2);
}

}  // namespace

// Each init returns r so calls can be chained or nested; a null r is passed back and nothing is
// set.
VEK_LayeredRecord* VEK_InitRecordLevel1(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r)
        InitVFP(r->level1, p1, p2, p3);
    return r;
}

// Level 2 has no value member, so it cannot go through InitVFP and sets flags and parameters
// directly.
VEK_LayeredRecord* VEK_InitRecordLevel2(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r) {
        memset(r->level2.flags, 0, sizeof r->level2.flags);
        r->level2.params[0] = p1;
        r->level2.params[1] = p2;
        r->level2.params[2] = p3;
    }
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel3(VEK_LayeredRecord* r, uint32_t p1) {
    if (r) {
        r->level3.word = 0;
        r->level3.byte = 0;
        r->level3.flag = 0;
        r->level3.param = p1;
    }
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel4(VEK_LayeredRecord* r) {
    if (r) {
        r->level4.byte = 0;
        memset(r->level4.bytes, 0, sizeof r->level4.bytes);
    }
    return r;
}

// word lies outside the members InitVFP sets, so it is cleared here; the order does not matter
// because InitVFP leaves word alone.
VEK_LayeredRecord* VEK_InitRecordLevel5(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r) {
        r->level5.word = 0;
        InitVFP(r->level5, p1, p2, p3);
    }
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel6(VEK_LayeredRecord* r, uint32_t p1) {
    if (r) {
        r->level6.value = 0;
        r->level6.flag = 0;
        r->level6.param = p1;
    }
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel7(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r)
        InitVFP(r->level7, p1, p2, p3);
    return r;
}

// The nine parameters are gathered into a local array so one memcpy fills params; bytes, flags and
// words all start at zero.
VEK_LayeredRecord* VEK_InitRecordLevel8(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3,
                                        uint32_t p4, uint32_t p5, uint32_t p6, uint32_t p7,
                                        uint32_t p8, uint32_t p9) {
    if (r) {
        memset(r->level8.bytes, 0, sizeof r->level8.bytes);
        memset(r->level8.flags, 0, sizeof r->level8.flags);
        memset(r->level8.words, 0, sizeof r->level8.words);
        const uint32_t p[9] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
        memcpy(r->level8.params, p, sizeof p);
    }
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel9(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r)
        InitVFP(r->level9, p1, p2, p3);
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel10(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r)
        InitVFP(r->level10, p1, p2, p3);
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel11(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r)
        InitVFP(r->level11, p1, p2, p3);
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel12(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r) {
        r->level12.byte = 0;
        InitVFP(r->level12, p1, p2, p3);
    }
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel13(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r)
        InitVFP(r->level13, p1, p2, p3);
    return r;
}

VEK_LayeredRecord* VEK_InitRecordLevel14(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3) {
    if (r)
        InitVFP(r->level14, p1, p2, p3);
    return r;
}

// Levels stored as flags then value share ReadFlagsValue and its 7-byte layout; the other levels
// list their fields inline.
int32_t VEK_ReadRecordLevel1(VEK_LayeredRecord* r, gzFile f) { return r ? ReadFlagsValue(r->level1, f) : 0; }

int32_t VEK_ReadRecordLevel2(VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    // Only the three flag bytes are stored, so params keep whatever the init set.
    const Field fields[] = {Bytes(r->level2.flags, 3)};
    return ReadFields(f, fields, 1);
}

int32_t VEK_ReadRecordLevel3(VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    const Field fields[] = {Bytes(&r->level3.flag, 1)};
    return ReadFields(f, fields, 1);
}

int32_t VEK_ReadRecordLevel4(VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    // byte then the nine bytes: 10 bytes, the largest level in the stream.
    const Field fields[] = {Bytes(&r->level4.byte, 1), Bytes(r->level4.bytes, 9)};
    return ReadFields(f, fields, 2);
}

int32_t VEK_ReadRecordLevel5(VEK_LayeredRecord* r, gzFile f) { return r ? ReadFlagsValue(r->level5, f) : 0; }

int32_t VEK_ReadRecordLevel6(VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    // flag then value, 5 bytes in all.
    const Field fields[] = {Bytes(&r->level6.flag, 1), Value(&r->level6.value)};
    return ReadFields(f, fields, 2);
}

int32_t VEK_ReadRecordLevel7(VEK_LayeredRecord* r, gzFile f) { return r ? ReadFlagsValue(r->level7, f) : 0; }

int32_t VEK_ReadRecordLevel8(VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    const Field fields[] = {Bytes(r->level8.flags, 3)};
    return ReadFields(f, fields, 1);
}

int32_t VEK_ReadRecordLevel9(VEK_LayeredRecord* r, gzFile f) { return r ? ReadFlagsValue(r->level9, f) : 0; }
int32_t VEK_ReadRecordLevel10(VEK_LayeredRecord* r, gzFile f) { return r ? ReadFlagsValue(r->level10, f) : 0; }
int32_t VEK_ReadRecordLevel11(VEK_LayeredRecord* r, gzFile f) { return r ? ReadFlagsValue(r->level11, f) : 0; }
int32_t VEK_ReadRecordLevel12(VEK_LayeredRecord* r, gzFile f) { return r ? ReadFlagsValue(r->level12, f) : 0; }
int32_t VEK_ReadRecordLevel13(VEK_LayeredRecord* r, gzFile f) { return r ? ReadFlagsValue(r->level13, f) : 0; }
int32_t VEK_ReadRecordLevel14(VEK_LayeredRecord* r, gzFile f) { return r ? ReadFlagsValue(r->level14, f) : 0; }

// Nothing in the bytes marks which level they belong to, so each write must be matched by the read
// of the same level at the same place in the stream.
int32_t VEK_WriteRecordLevel1(const VEK_LayeredRecord* r, gzFile f) { return r ? WriteFlagsValue(r->level1, f) : 0; }

int32_t VEK_WriteRecordLevel2(const VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    // The const_cast only satisfies Field's non-const pointer; WriteFields copies out of it.
    const Field fields[] = {Bytes(const_cast<uint8_t*>(r->level2.flags), 3)};
    return WriteFields(f, fields, 1);
}

int32_t VEK_WriteRecordLevel3(const VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    const Field fields[] = {Bytes(const_cast<uint8_t*>(&r->level3.flag), 1)};
    return WriteFields(f, fields, 1);
}

int32_t VEK_WriteRecordLevel4(const VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    const Field fields[] = {Bytes(const_cast<uint8_t*>(&r->level4.byte), 1),
                            Bytes(const_cast<uint8_t*>(r->level4.bytes), 9)};
    return WriteFields(f, fields, 2);
}

int32_t VEK_WriteRecordLevel5(const VEK_LayeredRecord* r, gzFile f) { return r ? WriteFlagsValue(r->level5, f) : 0; }

int32_t VEK_WriteRecordLevel6(const VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    const Field fields[] = {Bytes(const_cast<uint8_t*>(&r->level6.flag), 1),
                            Value(const_cast<int32_t*>(&r->level6.value))};
    return WriteFields(f, fields, 2);
}

int32_t VEK_WriteRecordLevel7(const VEK_LayeredRecord* r, gzFile f) { return r ? WriteFlagsValue(r->level7, f) : 0; }

int32_t VEK_WriteRecordLevel8(const VEK_LayeredRecord* r, gzFile f) {
    if (!r)
        return 0;
    const Field fields[] = {Bytes(const_cast<uint8_t*>(r->level8.flags), 3)};
    return WriteFields(f, fields, 1);
}

int32_t VEK_WriteRecordLevel9(const VEK_LayeredRecord* r, gzFile f) { return r ? WriteFlagsValue(r->level9, f) : 0; }
int32_t VEK_WriteRecordLevel10(const VEK_LayeredRecord* r, gzFile f) { return r ? WriteFlagsValue(r->level10, f) : 0; }
int32_t VEK_WriteRecordLevel11(const VEK_LayeredRecord* r, gzFile f) { return r ? WriteFlagsValue(r->level11, f) : 0; }
int32_t VEK_WriteRecordLevel12(const VEK_LayeredRecord* r, gzFile f) { return r ? WriteFlagsValue(r->level12, f) : 0; }
int32_t VEK_WriteRecordLevel13(const VEK_LayeredRecord* r, gzFile f) { return r ? WriteFlagsValue(r->level13, f) : 0; }
// Like every pair here, this write lists the same fields in the same order as its read; any
// difference would shift every later level in the stream.
int32_t VEK_WriteRecordLevel14(const VEK_LayeredRecord* r, gzFile f) { return r ? WriteFlagsValue(r->level14, f) : 0; }
