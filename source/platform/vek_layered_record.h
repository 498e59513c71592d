#pragma once
// A record built in 14 levels. Each level has its own constructor, which sets
// only that level's fields, and its own pair of serialisers, which move only
// the level's stored fields through a gzip stream (little-endian, no header,
// no padding). Constructor parameters live in the record but are never stored.
// A caller writes the levels it wants in its own order and reads them back in
// the same order.
#include <cstdint>
#include <zlib.h>

// The common shape of most levels: a value, three flag bytes, three words.
struct VEK_RecordLevelVFP {
    int32_t value;
    uint8_t flags[3];
    uint32_t params[3];
};

struct VEK_LayeredRecord {
    VEK_RecordLevelVFP level1;  // stored: flags, value
    struct {
        uint8_t flags[3];
        uint32_t params[3];
    } level2;  // stored: flags
    struct {
        uint32_t word;
        uint8_t byte;
        uint8_t flag;
        uint32_t param;
    } level3;  // stored: flag
    struct {
        uint8_t byte;
        uint8_t bytes[9];
    } level4;  // stored: byte, bytes
    struct {
        uint32_t word;
        int32_t value;
        uint8_t flags[3];
        uint32_t params[3];
    } level5;  // stored: flags, value
    struct {
        int32_t value;
        uint8_t flag;
        uint32_t param;
    } level6;  // stored: flag, value
    VEK_RecordLevelVFP level7;  // stored: flags, value
    struct {
        uint8_t bytes[12];
        uint8_t flags[3];
        uint32_t words[6];
        uint32_t params[9];
    } level8;  // stored: flags
    VEK_RecordLevelVFP level9;   // stored: flags, value
    VEK_RecordLevelVFP level10;  // stored: flags, value
    VEK_RecordLevelVFP level11;  // stored: flags, value
    struct {
        int32_t value;
        uint8_t byte;
        uint8_t flags[3];
        uint32_t params[3];
    } level12;  // stored: flags, value
    VEK_RecordLevelVFP level13;  // stored: flags, value
    VEK_RecordLevelVFP level14;  // stored: flags, value
};

VEK_LayeredRecord* VEK_InitRecordLevel1(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);
VEK_LayeredRecord* VEK_InitRecordLevel2(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);
VEK_LayeredRecord* VEK_InitRecordLevel3(VEK_LayeredRecord* r, uint32_t p1);
VEK_LayeredRecord* VEK_InitRecordLevel4(VEK_LayeredRecord* r);
VEK_LayeredRecord* VEK_InitRecordLevel5(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);
VEK_LayeredRecord* VEK_InitRecordLevel6(VEK_LayeredRecord* r, uint32_t p1);
VEK_LayeredRecord* VEK_InitRecordLevel7(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);
VEK_LayeredRecord* VEK_InitRecordLevel8(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3,
                                        uint32_t p4, uint32_t p5, uint32_t p6, uint32_t p7,
                                        uint32_t p8, uint32_t p9);
VEK_LayeredRecord* VEK_InitRecordLevel9(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);
VEK_LayeredRecord* VEK_InitRecordLevel10(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);
VEK_LayeredRecord* VEK_InitRecordLevel11(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);
VEK_LayeredRecord* VEK_InitRecordLevel12(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);
VEK_LayeredRecord* VEK_InitRecordLevel13(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);
VEK_LayeredRecord* VEK_InitRecordLevel14(VEK_LayeredRecord* r, uint32_t p1, uint32_t p2, uint32_t p3);

// Each returns the number of bytes moved (callers may ignore it). A short
// read fills the level's stored bytes in stream order as far as the data goes
// and leaves the rest as they were.
int32_t VEK_ReadRecordLevel1(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel2(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel3(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel4(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel5(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel6(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel7(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel8(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel9(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel10(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel11(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel12(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel13(VEK_LayeredRecord* r, gzFile f);
int32_t VEK_ReadRecordLevel14(VEK_LayeredRecord* r, gzFile f);

int32_t VEK_WriteRecordLevel1(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel2(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel3(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel4(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel5(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel6(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel7(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel8(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel9(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel10(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel11(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel12(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel13(const VEK_LayeredRecord* r, gzFile f);
int32_t VEK_WriteRecordLevel14(const VEK_LayeredRecord* r, gzFile f);
