/*
 * Exercises the pack reader against zip archives built on the fly with minizip: three members, one
 * deflated text, one stored binary and one empty. The open pack and its read limit are global, so
 * the fixture closes the pack and restores the default limit before and after every test. Tests
 * cover whole-name, case-insensitive lookup, reading and extraction, a second open replacing the
 * first, and damaged or lying archives made by patching saved bytes. Every read goes through
 * ReadPackString, which checks the size and terminator contract and frees the buffer.
 */
#include "vek_pack.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

// One member to write: its name inside the archive, its bytes, and whether it is deflated or
// stored (method 0).
struct Member {
    std::string name;
    std::string data;
    bool deflate;
};

// Writes a new zip at path with the members in order and returns false if any open, write or close
// step failed; once ok is false, the && skips the remaining member calls.
bool MakeZip(const std::string& path, const std::vector<Member>& members) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const Member& m : members) {
        zip_fileinfo info;
        // Zeroing leaves no uninitialized date or attribute fields in the headers.
        memset(&info, 0, sizeof info);
        ok = ok && zipOpenNewFileInZip(zf, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       m.deflate ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, m.data.data(), static_cast<unsigned>(m.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    // zipClose is the left operand, so it runs and releases the file even after an earlier
    // failure.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Non-text bytes, zero among them, computed from the index so the expected content can be rebuilt
// for comparison.
std::string Binary(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return s;
}

// CR LF line ends check that a text member comes back byte for byte, with no line-end conversion.
const std::string kReadme = "Rotor pack\r\nline two\r\n";
// Exactly 1000 bytes: the read-limit tests depend on this size, with a limit of 999 failing and
// 1000 succeeding.
const std::string kBody = Binary(1000);

std::vector<Member> Members() {
    // The order matters: tests expect entry index 1 to be models/body.bin.
    return {{"data/Readme.txt", kReadme, true}, {"models/body.bin", kBody, false}, {"empty.txt", "", false}};
}

// size starts at 12345 so a failed read is seen to reset it to 0. On success the buffer must hold
// a NUL just past size bytes, and it is released with VEK_FreePackBuffer. A missing and an empty
// member both give an empty string, so found tells them apart.
std::string ReadPackString(const char* name, bool* found = nullptr) {
    size_t size = 12345;
    void* p = VEK_ReadFileFromPack(name, &size);
    if (found)
        *found = p != nullptr;
    if (!p) {
        EXPECT_EQ(size, 0u);
        return std::string();
    }
    EXPECT_EQ(static_cast<const char*>(p)[size], '\0');
    std::string s(static_cast<const char*>(p), size);
    VEK_FreePackBuffer(p);
    return s;
}

// Offsets of a member's local and central headers in a zip's bytes.
size_t FindHeader(const std::vector<uint8_t>& z, uint32_t signature, size_t nameAt, const std::string& name) {
    // Tries every offset for the 4-byte little-endian signature with the name nameAt bytes later;
    // the bound keeps the name compare inside z. Returns the first match, or npos.
    for (size_t i = 0; i + nameAt + name.size() <= z.size(); ++i) {
        // The top byte is cast before the shift by 24 so the int promotion cannot overflow into
        // the sign bit.
        uint32_t sig = z[i] | z[i + 1] << 8 | z[i + 2] << 16 | static_cast<uint32_t>(z[i + 3]) << 24;
        if (sig == signature && memcmp(&z[i + nameAt], name.data(), name.size()) == 0)
            return i;
    }
    return std::string::npos;
}

// Stores v little-endian, as zip header fields are laid out; the caller keeps at + 4 within z.
void Put32(std::vector<uint8_t>& z, size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b)
        z[at + b] = static_cast<uint8_t>(v >> (8 * b));
}

// Sets a member's uncompressed size in both headers, as a lying archive would.
void LieAboutSize(std::vector<uint8_t>& z, const std::string& name, uint32_t size) {
    // 30 and 46 are the fixed lengths of the local and central headers before the name, so nameAt
    // lands on the name.
    const size_t local = FindHeader(z, 0x04034b50, 30, name);
    const size_t central = FindHeader(z, 0x02014b50, 46, name);
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // The uncompressed size field sits at offset 22 in the local header and at 24 in the central
    // one.
    Put32(z, local + 22, size);
    Put32(z, central + 24, size);
}

class PackTest : public testing::Test {
protected:
    // Each test writes a fresh pack.zip into its own temporary directory, after clearing whatever
    // an earlier test left open.
    void SetUp() override {
        VEK_ClosePack();
        VEK_SetPackReadLimit(VEK_PACK_DEFAULT_READ_LIMIT);
        zipPath = dir.file("pack.zip");
        ASSERT_TRUE(MakeZip(zipPath, Members()));
    }
    void TearDown() override {
        VEK_ClosePack();
        VEK_SetPackReadLimit(VEK_PACK_DEFAULT_READ_LIMIT);
    }
    // Writes the pack's bytes, changed by edit, to a new file and opens it.
    bool OpenEdited(void (*edit)(std::vector<uint8_t>&)) {
        // Only the copy is edited; pack.zip itself stays as built for later opens.
        std::vector<uint8_t> z = vektest::ReadBytes(zipPath);
        edit(z);
        const std::string path = dir.file("edited.zip");
        vektest::WriteBytes(path, z);
        // On success the edited pack becomes the open pack.
        return VEK_OpenPack(path.c_str());
    }
    vektest::TempDir dir;
    std::string zipPath;
};

TEST_F(PackTest, NothingOpenAnswersNothing) {
    EXPECT_EQ(VEK_PACK_OPEN, 0);
    for (const char* name : {"data/Readme.txt", "", "x"}) {
        EXPECT_FALSE(VEK_FileExistsInPack(name));
        bool found = true;
        ReadPackString(name, &found);
        EXPECT_FALSE(found);
    }
    EXPECT_FALSE(VEK_FileExistsInPack(nullptr));
    // A null name with a null size pointer must return null without writing through the size
    // pointer.
    EXPECT_EQ(VEK_ReadFileFromPack(nullptr, nullptr), nullptr);
    EXPECT_FALSE(VEK_ExtractPackFile("data/Readme.txt", dir.file("out").c_str()));
    EXPECT_EQ(VEK_GetPackEntryCount(), 0);
    EXPECT_EQ(VEK_GetPackEntryName(0), nullptr);
}

TEST_F(PackTest, FindsAndReadsMembersByWholeNameIgnoringCase) {
    ASSERT_TRUE(VEK_OpenPack(zipPath.c_str()));
    EXPECT_EQ(VEK_PACK_OPEN, 1);
    // Entries keep archive order; index 3 is one past the last and gives null.
    ASSERT_EQ(VEK_GetPackEntryCount(), 3);
    EXPECT_STREQ(VEK_GetPackEntryName(1), "models/body.bin");
    EXPECT_EQ(VEK_GetPackEntryName(3), nullptr);

    struct {
        const char* name;
        bool present;
    } names[] = {
        {"data/Readme.txt", true}, {"DATA/README.TXT", true}, {"Models/Body.BIN", true},
        {"Readme.txt", false},     {"data/Readme.txt/", false}, {"data/Readme.tx", false},
        {"data\\Readme.txt", false}, {"", false},
    };
    // Only whole names match, ignoring case: no bare file name, no trailing slash, no prefix, and
    // a backslash is not read as a slash.
    for (const auto& n : names)
        EXPECT_EQ(VEK_FileExistsInPack(n.name), n.present) << n.name;

    EXPECT_EQ(ReadPackString("data/readme.txt"), kReadme);
    EXPECT_EQ(ReadPackString("models/body.bin"), kBody);
    bool found = false;
    EXPECT_EQ(ReadPackString("empty.txt", &found), "");
    EXPECT_TRUE(found);
    ReadPackString("missing.txt", &found);
    EXPECT_FALSE(found);

    // Seed for the pack reader's fuzzer.
    vektest::MakeDirs(VEK_PACK_SEED_DIR);
    // The untouched archive bytes are also saved as a seed file under VEK_PACK_SEED_DIR.
    vektest::WriteBytes(std::string(VEK_PACK_SEED_DIR) + "/three_members.zip", vektest::ReadBytes(zipPath));
}

TEST_F(PackTest, OpeningASecondPackClosesTheFirst) {
    const std::string second = dir.file("second.zip");
    ASSERT_TRUE(MakeZip(second, {{"other.txt", "other", true}}));
    ASSERT_TRUE(VEK_OpenPack(zipPath.c_str()));
    ASSERT_TRUE(VEK_OpenPack(second.c_str()));
    // The first pack's members are gone once the second is open.
    EXPECT_FALSE(VEK_FileExistsInPack("data/Readme.txt"));
    EXPECT_EQ(ReadPackString("other.txt"), "other");

    // A failed open leaves no pack open at all.
    EXPECT_FALSE(VEK_OpenPack(dir.file("absent.zip").c_str()));
    EXPECT_EQ(VEK_PACK_OPEN, 0);
    EXPECT_FALSE(VEK_FileExistsInPack("other.txt"));
    // The archive's handle and entry list are checked directly to confirm the failed open kept
    // nothing.
    EXPECT_EQ(VEK_PACK_ARCHIVE.handle, nullptr);
    EXPECT_TRUE(VEK_PACK_ARCHIVE.entries.empty());

    ASSERT_TRUE(VEK_OpenPack(second.c_str()));
    VEK_ClosePack();
    EXPECT_FALSE(VEK_FileExistsInPack("other.txt"));
}

TEST_F(PackTest, DamagedArchivesFail) {
    const std::string junk = dir.file("junk.zip");
    // Starts with a local header signature but holds no central directory.
    vektest::WriteBytes(junk, std::string("PK\x03\x04 this is no archive"));
    EXPECT_FALSE(VEK_OpenPack(junk.c_str()));
    EXPECT_FALSE(VEK_OpenPack(nullptr));

    // Cut before the end of the central directory.
    EXPECT_FALSE(OpenEdited([](std::vector<uint8_t>& z) { z.resize(z.size() - 30); }));
    EXPECT_EQ(VEK_PACK_OPEN, 0);

    // A central directory that claims more entries than it holds.
    EXPECT_FALSE(OpenEdited([](std::vector<uint8_t>& z) {
        const size_t end = z.size() - 22;  // end record, no comment
        // Offsets 8 and 10 hold the 16-bit entry counts for this disk and in total; setting their
        // low bytes to 9 exceeds the three entries present.
        z[end + 8] = z[end + 10] = 9;
    }));

    // A flipped data byte: the CRC no longer matches.
    ASSERT_TRUE(OpenEdited([](std::vector<uint8_t>& z) {
        const size_t local = FindHeader(z, 0x04034b50, 30, "models/body.bin");
        // With no extra field written, the data starts right after the 30-byte header and the
        // name; body.bin is stored, so byte 500 of its data is changed as is and only the CRC
        // check can catch it.
        z[local + 30 + strlen("models/body.bin") + 500] ^= 0x5A;
    }));
    // The entry stays listed; only reading it fails.
    EXPECT_TRUE(VEK_FileExistsInPack("models/body.bin"));
    bool found = true;
    ReadPackString("models/body.bin", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadPackString("data/Readme.txt"), kReadme);  // the rest still reads

    // Sizes that lie, in both headers: longer than the data, shorter, huge.
    for (uint32_t size : {1001u, 999u, 0x7FFFFFFFu, 0xFFFFFFF0u}) {
        // OpenEdited takes a plain function pointer, which only a captureless lambda converts to,
        // so the size reaches it through a static.
        static uint32_t lie;
        lie = size;
        ASSERT_TRUE(OpenEdited([](std::vector<uint8_t>& z) { LieAboutSize(z, "models/body.bin", lie); }));
        ReadPackString("models/body.bin", &found);
        EXPECT_FALSE(found) << size;
        // Extraction must refuse the same entry that reading refused.
        EXPECT_FALSE(VEK_ExtractPackFile("models/body.bin", dir.file("lie.bin").c_str()));
    }
}

TEST_F(PackTest, ReadLimit) {
    ASSERT_TRUE(VEK_OpenPack(zipPath.c_str()));
    // 999 is one byte below body.bin's 1000, so that read fails while the short readme still
    // reads.
    VEK_SetPackReadLimit(999);
    EXPECT_EQ(VEK_GetPackReadLimit(), 999u);
    bool found = true;
    ReadPackString("models/body.bin", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadPackString("data/Readme.txt"), kReadme);
    // The limit is inclusive: a member of exactly 1000 bytes reads at a limit of 1000.
    VEK_SetPackReadLimit(1000);
    EXPECT_EQ(ReadPackString("models/body.bin"), kBody);
}

// Sorted names in a directory, skipping any that start with a dot (which drops . and ..); used to
// check that extraction leaves nothing beside the destination.
std::vector<std::string> FilesIn(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PackTest, ExtractReplacesTheDestinationWhole) {
    vektest::TempDir out;
    const std::string dest = out.file("body.bin");
    ASSERT_TRUE(VEK_OpenPack(zipPath.c_str()));
    // Extraction uses the same case-insensitive lookup as reads.
    ASSERT_TRUE(VEK_ExtractPackFile("MODELS/body.bin", dest.c_str()));
    EXPECT_EQ(vektest::ReadText(dest), kBody);

    // A failed extraction leaves the old file as it was and nothing beside it.
    vektest::WriteBytes(dest, std::string("previous"));
    EXPECT_FALSE(VEK_ExtractPackFile("missing.bin", dest.c_str()));
    // With a limit of 10, body.bin fails after the destination already exists, checking that an
    // over-limit member leaves the old content whole.
    VEK_SetPackReadLimit(10);
    EXPECT_FALSE(VEK_ExtractPackFile("models/body.bin", dest.c_str()));
    EXPECT_EQ(vektest::ReadText(dest), "previous");
    // A missing parent folder makes the write fail, and nothing appears in out.
    EXPECT_FALSE(VEK_ExtractPackFile("data/Readme.txt", out.file("no/such/folder/x").c_str()));
    EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>{"body.bin"});

    VEK_SetPackReadLimit(VEK_PACK_DEFAULT_READ_LIMIT);
    // An empty member still replaces the destination, leaving it at zero bytes.
    ASSERT_TRUE(VEK_ExtractPackFile("empty.txt", dest.c_str()));
    EXPECT_EQ(vektest::ReadText(dest), "");
    EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>{"body.bin"});
}

}  // namespace
