/*
 * Tests the layered record, fourteen levels that each have an init function setting its
 * parameters, plus write and read functions that move that level's stored fields through a zlib
 * gzFile. The stream carries no tags, so the helpers always run the levels in order 1 to 14 and
 * each reader takes the next bytes. Sample gives every stored field a distinct value and
 * SampleBytes builds the expected uncompressed stream, so the round trip checks both the byte
 * layout and what a read restores. Parameters and some fields are never stored and must come
 * through a read unchanged.
 */
#include "vek_layered_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "test_util.h"

namespace {

// Every level written in order 1..14, then read back the same way.
void WriteAll(const VEK_LayeredRecord& r, gzFile f) {
    VEK_WriteRecordLevel1(&r, f);
    VEK_WriteRecordLevel2(&r, f);
    VEK_WriteRecordLevel3(&r, f);
    VEK_WriteRecordLevel4(&r, f);
    VEK_WriteRecordLevel5(&r, f);
    VEK_WriteRecordLevel6(&r, f);
    VEK_WriteRecordLevel7(&r, f);
    VEK_WriteRecordLevel8(&r, f);
    VEK_WriteRecordLevel9(&r, f);
    VEK_WriteRecordLevel10(&r, f);
    VEK_WriteRecordLevel11(&r, f);
    VEK_WriteRecordLevel12(&r, f);
    VEK_WriteRecordLevel13(&r, f);
    VEK_WriteRecordLevel14(&r, f);
}

// Total bytes consumed by the fourteen readers: 85 for a complete Sample stream, less when the
// stream ends early.
int ReadAll(VEK_LayeredRecord& r, gzFile f) {
    return VEK_ReadRecordLevel1(&r, f) + VEK_ReadRecordLevel2(&r, f) + VEK_ReadRecordLevel3(&r, f) +
           VEK_ReadRecordLevel4(&r, f) + VEK_ReadRecordLevel5(&r, f) + VEK_ReadRecordLevel6(&r, f) +
           VEK_ReadRecordLevel7(&r, f) + VEK_ReadRecordLevel8(&r, f) + VEK_ReadRecordLevel9(&r, f) +
           VEK_ReadRecordLevel10(&r, f) + VEK_ReadRecordLevel11(&r, f) + VEK_ReadRecordLevel12(&r, f) +
           VEK_ReadRecordLevel13(&r, f) + VEK_ReadRecordLevel14(&r, f);
}

// Parameters are offsets of p, so p = 100 gives levels 100, 101, 102 and level 8 gets 100 to 108;
// level 4 takes none.
void InitAll(VEK_LayeredRecord& r, uint32_t p) {
    VEK_InitRecordLevel1(&r, p, p + 1, p + 2);
    VEK_InitRecordLevel2(&r, p, p + 1, p + 2);
    VEK_InitRecordLevel3(&r, p);
    VEK_InitRecordLevel4(&r);
    VEK_InitRecordLevel5(&r, p, p + 1, p + 2);
    VEK_InitRecordLevel6(&r, p);
    VEK_InitRecordLevel7(&r, p, p + 1, p + 2);
    VEK_InitRecordLevel8(&r, p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7, p + 8);
    VEK_InitRecordLevel9(&r, p, p + 1, p + 2);
    VEK_InitRecordLevel10(&r, p, p + 1, p + 2);
    VEK_InitRecordLevel11(&r, p, p + 1, p + 2);
    VEK_InitRecordLevel12(&r, p, p + 1, p + 2);
    VEK_InitRecordLevel13(&r, p, p + 1, p + 2);
    VEK_InitRecordLevel14(&r, p, p + 1, p + 2);
}

// Three consecutive bytes from base, e.g. 0x11 gives 0x11, 0x12, 0x13; the high nibble marks the
// level.
void Flags(uint8_t* f, uint8_t base) {
    f[0] = base;
    f[1] = static_cast<uint8_t>(base + 1);
    f[2] = static_cast<uint8_t>(base + 2);
}

// A record whose stored fields all hold distinct, recognisable values.
VEK_LayeredRecord Sample() {
    VEK_LayeredRecord r;
    // The 0xEE fill makes any byte that no init or assignment touched easy to spot.
    memset(&r, 0xEE, sizeof r);
    InitAll(r, 100);
    r.level1.value = 0x01020304;
    Flags(r.level1.flags, 0x11);
    Flags(r.level2.flags, 0x21);
    r.level3.flag = 0x31;
    // Not written to the stream, so a record read back keeps its own init value here instead of
    // 77.
    r.level3.word = 77;  // not stored
    r.level4.byte = 0x41;
    for (int i = 0; i < 9; ++i)
        r.level4.bytes[i] = static_cast<uint8_t>(0x42 + i);
    Flags(r.level5.flags, 0x51);
    r.level5.value = -5;
    r.level6.flag = 0x61;
    r.level6.value = 0x66666666;
    Flags(r.level7.flags, 0x71);
    r.level7.value = 7;
    Flags(r.level8.flags, 0x81);
    r.level8.words[0] = 88;  // not stored
    Flags(r.level9.flags, 0x91);
    r.level9.value = 9;
    Flags(r.level10.flags, 0xA1);
    r.level10.value = 10;
    Flags(r.level11.flags, 0xB1);
    r.level11.value = 11;
    Flags(r.level12.flags, 0xC1);
    r.level12.value = 12;
    r.level12.byte = 0xCC;  // not stored
    Flags(r.level13.flags, 0xD1);
    r.level13.value = 13;
    Flags(r.level14.flags, 0xE1);
    // INT32_MIN checks that the sign bit survives the trip.
    r.level14.value = INT32_MIN;
    return r;
}

// The stream the file-format table gives for Sample().
std::vector<uint8_t> SampleBytes() {
    // Bytes per level: levels 1, 5, 7 and 9 to 14 each give 3 flags plus a 4-byte value (63),
    // levels 2 and 8 give 3 each, level 3 gives 1, level 4 gives 10, level 6 gives 5, for a total
    // of 85.
    std::vector<uint8_t> b;
    auto flags = [&](uint8_t base) {
        for (int i = 0; i < 3; ++i)
            b.push_back(static_cast<uint8_t>(base + i));
    };
    flags(0x11);
    vektest::PutI32(b, 0x01020304);
    flags(0x21);
    b.push_back(0x31);
    b.push_back(0x41);
    for (int i = 0; i < 9; ++i)
        b.push_back(static_cast<uint8_t>(0x42 + i));
    flags(0x51);
    vektest::PutI32(b, -5);
    b.push_back(0x61);
    vektest::PutI32(b, 0x66666666);
    flags(0x71);
    vektest::PutI32(b, 7);
    flags(0x81);
    const int32_t values[] = {9, 10, 11, 12, 13, INT32_MIN};
    const uint8_t bases[] = {0x91, 0xA1, 0xB1, 0xC1, 0xD1, 0xE1};
    for (int i = 0; i < 6; ++i) {
        flags(bases[i]);
        vektest::PutI32(b, values[i]);
    }
    return b;
}

// Only stored fields are compared, so records built with different parameters can still match.
// Levels 7, 9, 10, 11, 13 and 14 share the VEK_RecordLevelVFP layout and are checked in one loop.
void StoredFieldsEqual(const VEK_LayeredRecord& a, const VEK_LayeredRecord& b) {
    EXPECT_EQ(a.level1.value, b.level1.value);
    EXPECT_EQ(0, memcmp(a.level1.flags, b.level1.flags, 3));
    EXPECT_EQ(0, memcmp(a.level2.flags, b.level2.flags, 3));
    EXPECT_EQ(a.level3.flag, b.level3.flag);
    EXPECT_EQ(a.level4.byte, b.level4.byte);
    EXPECT_EQ(0, memcmp(a.level4.bytes, b.level4.bytes, 9));
    EXPECT_EQ(a.level5.value, b.level5.value);
    EXPECT_EQ(0, memcmp(a.level5.flags, b.level5.flags, 3));
    EXPECT_EQ(a.level6.value, b.level6.value);
    EXPECT_EQ(a.level6.flag, b.level6.flag);
    EXPECT_EQ(0, memcmp(a.level8.flags, b.level8.flags, 3));
    const VEK_RecordLevelVFP* la[] = {&a.level7, &a.level9, &a.level10, &a.level11, &a.level13, &a.level14};
    const VEK_RecordLevelVFP* lb[] = {&b.level7, &b.level9, &b.level10, &b.level11, &b.level13, &b.level14};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(la[i]->value, lb[i]->value) << i;
        EXPECT_EQ(0, memcmp(la[i]->flags, lb[i]->flags, 3)) << i;
    }
    EXPECT_EQ(a.level12.value, b.level12.value);
    EXPECT_EQ(0, memcmp(a.level12.flags, b.level12.flags, 3));
}

TEST(LayeredRecord, ConstructorsSetOnlyTheirLevel) {
    VEK_LayeredRecord r;
    memset(&r, 0xEE, sizeof r);
    // params get 1 to 9, and the level's other fields are expected to be zeroed rather than left
    // at 0xEE.
    VEK_InitRecordLevel8(&r, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r.level8.params[i], static_cast<uint32_t>(i + 1));
    for (uint32_t w : r.level8.words)
        EXPECT_EQ(w, 0u);
    EXPECT_EQ(r.level8.flags[2], 0);
    EXPECT_EQ(r.level8.bytes[11], 0);
    // Init of level 8 leaves the neighbouring levels at the fill value.
    EXPECT_EQ(r.level7.value, static_cast<int32_t>(0xEEEEEEEE));  // untouched
    EXPECT_EQ(r.level9.flags[0], 0xEE);

    // Init returns the record it was given.
    EXPECT_EQ(VEK_InitRecordLevel12(&r, 7, 8, 9), &r);
    EXPECT_EQ(r.level12.value, 0);
    EXPECT_EQ(r.level12.byte, 0);
    EXPECT_EQ(r.level12.params[2], 9u);
    EXPECT_EQ(r.level13.value, static_cast<int32_t>(0xEEEEEEEE));
}

TEST(LayeredRecord, AllLevelsRoundTripWithTheFileLayout) {
    vektest::TempDir dir;
    const std::string path = dir.file("record.gz");
    const VEK_LayeredRecord sample = Sample();

    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    WriteAll(sample, out);
    ASSERT_EQ(gzclose(out), Z_OK);

    // The uncompressed stream is exactly the fields of the format table.
    gzFile raw = gzopen(path.c_str(), "rb");
    ASSERT_NE(raw, nullptr);
    // 256 bytes is more than the 85 expected, so one gzread returns the whole stream and any extra
    // bytes show up as a size mismatch.
    std::vector<uint8_t> bytes(256);
    const int n = gzread(raw, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(raw);
    ASSERT_GE(n, 0);
    bytes.resize(static_cast<size_t>(n));
    EXPECT_EQ(bytes, SampleBytes());
    EXPECT_EQ(bytes.size(), 85u);

    // Read into a record built with other parameters: stored fields come
    // back, parameters and unstored fields stay as the constructors set them.
    VEK_LayeredRecord back;
    memset(&back, 0, sizeof back);
    // p = 500 differs from Sample's 100, so any parameter the readers overwrote would show.
    InitAll(back, 500);
    gzFile in = gzopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(ReadAll(back, in), 85);
    gzclose(in);
    StoredFieldsEqual(back, sample);
    EXPECT_EQ(back.level1.params[0], 500u);
    EXPECT_EQ(back.level8.params[8], 508u);
    // Unstored fields keep the init zeros, not Sample's 77, 88 and 0xCC.
    EXPECT_EQ(back.level3.word, 0u);
    EXPECT_EQ(back.level8.words[0], 0u);
    EXPECT_EQ(back.level12.byte, 0);

    // Seed for the record reader's fuzzer.
    vektest::MakeDirs(VEK_RECORD_SEED_DIR);
    vektest::WriteBytes(std::string(VEK_RECORD_SEED_DIR) + "/all_levels.gz", vektest::ReadBytes(path));
}

TEST(LayeredRecord, ShortReadLeavesTheRestAsItWas) {
    vektest::TempDir dir;
    const std::string path = dir.file("short.gz");
    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const uint8_t five[] = {1, 2, 3, 0xAA, 0xBB};  // level 1's flags and half its value
    gzwrite(out, five, sizeof five);
    gzclose(out);

    VEK_LayeredRecord r = Sample();
    const VEK_LayeredRecord before = r;
    gzFile in = gzopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // Level 1 takes all five bytes and is short one, so every later level reads 0.
    EXPECT_EQ(VEK_ReadRecordLevel1(&r, in), 5);
    EXPECT_EQ(VEK_ReadRecordLevel2(&r, in), 0);
    EXPECT_EQ(VEK_ReadRecordLevel14(&r, in), 0);
    gzclose(in);

    EXPECT_EQ(r.level1.flags[0], 1);
    EXPECT_EQ(r.level1.flags[2], 3);
    // Sample's 0x01020304 keeps its two high bytes 0x01 and 0x02, while 0xAA and 0xBB land in the
    // two low bytes, low byte first.
    EXPECT_EQ(r.level1.value, 0x0102BBAA);  // low bytes replaced, high kept
    // Level 1 is put back so the comparison shows that no other level changed.
    r.level1 = before.level1;
    StoredFieldsEqual(r, before);

    // Null streams and records are ignored.
    EXPECT_EQ(VEK_ReadRecordLevel4(&r, nullptr), 0);
    EXPECT_EQ(VEK_WriteRecordLevel4(nullptr, nullptr), 0);
}

}  // namespace
