/*
 * Exercises the platform helpers: random numbers, time splitting, bit flags, the display-mode
 * list, an in-memory stream, OS and CPU text, the per-user data folder and file operations. The
 * display-mode accessors read the list last built by VEK_BuildDisplayModeList or
 * VEK_EnumDisplayModes, and the fixture frees it after each test. The file tests check that only
 * regular files open, so a FIFO never blocks a call. They also check that a write or copy failing
 * under a lowered file-size limit leaves the previous file in place, with no extra files beside
 * it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "fifo_guard.h"
#include "vek_textfile.h"
#include "test_util.h"
#include "vek_memstream.h"
#include "vek_utils.h"

namespace fs = std::filesystem;
using vektest::TempDir;

// Lowers the file-size limit for its lifetime: writes past it fail with EFBIG,
// as on a full disk, even for root.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first: exceeding RLIMIT_FSIZE otherwise raises that signal, whose default
    // action ends the process, instead of letting the write fail with EFBIG.
    explicit FileSizeLimit(rlim_t bytes)
    {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        // Only the soft limit is lowered, so the destructor can raise it back to the saved value
        // without privileges.
        struct rlimit lower = old_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    struct rlimit old_;
};

TEST(Random, IntCoversItsInclusiveRange)
{
    // A fixed seed makes the 2000 draws repeatable, so a value that never appears fails the same
    // way on every run.
    srand(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(VEK_RandomInt(3, 3), 3);
        const int v = VEK_RandomInt(0, 9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        seen.insert(v);
    }
    // All ten values 0..9 appear, so both ends of the range are reachable.
    EXPECT_EQ(seen.size(), 10u);
    // An empty range answers its low end instead of dividing by zero.
    EXPECT_EQ(VEK_RandomInt(5, 4), 5);
    EXPECT_EQ(VEK_RandomUInt(5, 4), 5u);
    const uint32_t u = VEK_RandomUInt(0, 0xFFFFFFFFu);
    EXPECT_LE(u, 32767u);  // rand() is reduced to 0..32767
}

TEST(Random, FloatIsSpreadAroundMinusLo)
{
    // -(lo + (r1 - r2) / 32767 * (hi + 1 - lo)) stays within -lo +/- (hi + 1 - lo).
    srand(11);
    double sum = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const float v = VEK_RandomFloat(10.0f, 20.0f);
        // With lo 10 and hi 20 the span hi + 1 - lo is 11, so every value lies in -21..1.
        ASSERT_GE(v, -10.0f - 11.0f);
        ASSERT_LE(v, -10.0f + 11.0f);
        sum += v;
    }
    // Over 20000 draws spread evenly on both sides of -10, the mean lands within 0.3 of it.
    EXPECT_NEAR(sum / n, -10.0, 0.3);
}

TEST(Time, SplitMilliseconds)
{
    // The outputs start at 9, so the zero case below proves that each one is written.
    uint32_t h = 9, m = 9, s = 9;
    // One hour, two minutes and five seconds plus 999 ms: the leftover milliseconds are dropped,
    // giving 1, 2 and 5.
    VEK_SplitMsToHms(((1 * 60 + 2) * 60 + 5) * 1000 + 999, &h, &m, &s);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(s, 5u);
    VEK_SplitMsToHms(0, &h, &m, &s);
    EXPECT_EQ(h + m + s, 0u);

    uint32_t c = 0;
    // 3 min 7 s 456 ms: the hundredths truncate 456 to 45 rather than rounding to 46.
    VEK_SplitMsToMinSecHundredths(3 * 60000 + 7 * 1000 + 456, &m, &s, &c);
    EXPECT_EQ(m, 3u);
    EXPECT_EQ(s, 7u);
    EXPECT_EQ(c, 45u);
}

TEST(Flags, SetTestClear)
{
    uint32_t w = 0x10;
    VEK_SetFlag(&w, 0x3);
    EXPECT_EQ(w, 0x13u);
    EXPECT_TRUE(VEK_TestFlag(w, 0x2));
    EXPECT_TRUE(VEK_TestFlag(w, 0x6));  // any bit of the flag counts
    // Clearing 0x12 removes 0x10 and 0x2 from 0x13, leaving 0x1.
    VEK_ClearFlag(&w, 0x12);
    EXPECT_EQ(w, 0x1u);
    EXPECT_FALSE(VEK_TestFlag(w, 0x10));
}

class DisplayModes : public ::testing::Test {
protected:
    void TearDown() override { VEK_FreeDisplayModes(); }
};

TEST_F(DisplayModes, FilterKeepsFirstOfEachSizeAndDepth)
{
    const std::vector<VEK_DisplayMode> driver = {
        {1920, 1080, 32, 60}, {1920, 1080, 32, 144}, {1280, 720, 16, 60}, {1280, 720, 32, 0},
        {800, 600, 32, 50},   {1280, 720, 32, 75},   {1920, 1080, 24, 60},
    };
    // Traced against 32 bits and 60 Hz: the 16- and 24-bit modes fail the depth and 800x600 fails
    // at 50 Hz. The 0 Hz mode passes as unknown. The 144 Hz 1920x1080 and 75 Hz 1280x720 entries
    // repeat a size and depth already kept.
    const std::vector<VEK_DisplayMode> kept = VEK_FilterDisplayModes(driver, 0, 0, 32, 60);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].width, 1920);
    EXPECT_EQ(kept[0].frequency, 60);  // the 144 Hz twin is dropped
    EXPECT_EQ(kept[1].width, 1280);
    EXPECT_EQ(kept[1].frequency, 0);  // unknown refresh passes and comes first

    // Minimums compare unsigned: -1 asks for more than any mode has.
    EXPECT_TRUE(VEK_FilterDisplayModes(driver, -1, 0, 0, 0).empty());
    // Size minimums.
    EXPECT_EQ(VEK_FilterDisplayModes(driver, 1281, 0, 0, 0).size(), 2u);  // 1920x1080 at 32 and at 24 bits
}

TEST_F(DisplayModes, ListAccessorsAndBounds)
{
    // Both modes meet the 32-bit, 60 Hz minimums and keep their given order, which index 1 reading
    // 1600x900 confirms.
    ASSERT_TRUE(VEK_BuildDisplayModeList({{1024, 768, 32, 60}, {1600, 900, 32, 60}}, 0, 0, 32, 60));
    EXPECT_EQ(VEK_GetDisplayModeCount(), 2);
    EXPECT_EQ(VEK_GetDisplayModeWidth(1), 1600);
    EXPECT_EQ(VEK_GetDisplayModeHeight(1), 900);
    EXPECT_EQ(VEK_GetDisplayModeBits(0), 32);
    EXPECT_EQ(VEK_GetDisplayModeFrequency(0), 60);
    // Indexes below zero, or at or past the count, answer -1 from every accessor.
    for (int bad : {-1, 2, 1000}) {
        EXPECT_EQ(VEK_GetDisplayModeWidth(bad), -1);
        EXPECT_EQ(VEK_GetDisplayModeHeight(bad), -1);
        EXPECT_EQ(VEK_GetDisplayModeBits(bad), -1);
        EXPECT_EQ(VEK_GetDisplayModeFrequency(bad), -1);
    }
    // A listed size returns its index. A size not in the list returns the count: 2 here, and 0
    // once the list is freed.
    EXPECT_EQ(VEK_FindDisplayMode(1600, 900), 1);
    EXPECT_EQ(VEK_FindDisplayMode(1600, 1200), 2);

    // Nothing qualifies: false, and the old list stays.
    EXPECT_FALSE(VEK_BuildDisplayModeList({{640, 480, 16, 60}}, 0, 0, 32, 60));
    EXPECT_EQ(VEK_GetDisplayModeCount(), 2);

    VEK_FreeDisplayModes();
    EXPECT_EQ(VEK_GetDisplayModeCount(), 0);
    EXPECT_EQ(VEK_GetDisplayModeWidth(0), -1);
    EXPECT_EQ(VEK_FindDisplayMode(1024, 768), 0);
}

TEST_F(DisplayModes, DisplayEnumerationUnderTheXServer)
{
    // Xvfb's screen offers at least its own mode at 24-bit colour in 32-bit pixels.
    ASSERT_TRUE(VEK_EnumDisplayModes(0, 0, 32, 60));
    // This runs against the real X display. Its modes pass the same minimums, so each kept mode
    // has at least 32 bits.
    ASSERT_GT(VEK_GetDisplayModeCount(), 0);
    for (int i = 0; i < VEK_GetDisplayModeCount(); ++i) {
        EXPECT_GT(VEK_GetDisplayModeWidth(i), 0);
        EXPECT_GE(VEK_GetDisplayModeBits(i), 32);
    }
}

TEST(MemStream, ReadAndSeek)
{
    uint8_t data[100];
    for (int i = 0; i < 100; ++i) data[i] = (uint8_t)i;
    // Only data and size are set; the first seek is from the end, so it fixes the position from
    // size alone.
    VEK_MemStream s;
    s.data = data;
    s.size = 100;

    // Origins 0, 1 and 2 act as start, current and end: 10 back from the end of 100 is 90.
    EXPECT_EQ(VEK_MemStreamSeek(&s, 10, 2), 0);
    EXPECT_EQ(s.position, 90u);
    EXPECT_EQ(VEK_MemStreamSeek(&s, 0, 2), 0);
    EXPECT_EQ(s.position, 100u);
    // A clamped seek returns minus the distance it could not move: 20 past 100 moves none of it,
    // and 150 back from 100 overshoots 0 by 50.
    EXPECT_EQ(VEK_MemStreamSeek(&s, 20, 1), -20);  // clamped at the end
    EXPECT_EQ(s.position, 100u);
    EXPECT_EQ(VEK_MemStreamSeek(&s, 150, 2), -50);  // clamped at the start
    EXPECT_EQ(s.position, 0u);
    EXPECT_EQ(VEK_MemStreamSeek(&s, 5, 7), 0);  // unknown origin keeps the position
    EXPECT_EQ(s.position, 0u);

    // 3 elements of 4 bytes with 10 bytes left: 10 bytes copied, 2 whole elements.
    uint8_t out[12];
    memset(out, 0xEE, sizeof out);
    VEK_MemStreamSeek(&s, 90, 0);
    // From 90 only 10 bytes remain. All 10 are copied, position reaches 100 and the count is whole
    // elements, 10 / 4 = 2, while out[10] keeps its 0xEE fill.
    EXPECT_EQ(VEK_MemStreamRead(out, 4, 3, &s), 2u);
    EXPECT_EQ(s.position, 100u);
    EXPECT_EQ(out[9], 99);
    EXPECT_EQ(out[10], 0xEE);
    EXPECT_EQ(VEK_MemStreamRead(out, 4, 1, &s), 0u);

    VEK_RewindMemStream(&s);
    // An element size of 0 reads nothing and returns 0.
    EXPECT_EQ(VEK_MemStreamRead(out, 0, 3, &s), 0u);
    EXPECT_EQ(VEK_MemStreamRead(out, 4, 2, &s), 2u);
    EXPECT_EQ(out[7], 7);

    // Once closed, data is null, a seek answers -1 and a read returns 0.
    VEK_CloseMemStream(&s);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(VEK_MemStreamSeek(&s, 0, 0), -1);
    EXPECT_EQ(VEK_MemStreamRead(out, 1, 1, &s), 0u);
}

TEST(SystemText, OsDescription)
{
    std::string out;
    const char* osRelease = "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                            "VERSION_ID=\"12\"\nID=debian\n";
    // The text joins PRETTY_NAME, the pointer width in bits, VERSION_ID and the kernel release
    // string in brackets.
    ASSERT_TRUE(VEK_DescribeOs(osRelease, "6.1.0-18-amd64", out));
    const std::string bits = std::to_string(sizeof(void*) * 8);
    EXPECT_EQ(out, "Debian GNU/Linux 12 (bookworm) " + bits + " bit, version 12 [Build 6.1.0-18-amd64]");

    // Without PRETTY_NAME the NAME field is used, and a missing VERSION_ID reads as unknown.
    ASSERT_TRUE(VEK_DescribeOs("NAME=Arch\n", "6.9", out));  // no pretty name, no version
    EXPECT_EQ(out, "Arch " + bits + " bit, version unknown [Build 6.9]");

    // With no NAME at all the call fails and out is set to "Unknown".
    EXPECT_FALSE(VEK_DescribeOs("ID=x\n", "6.9", out));
    EXPECT_EQ(out, "Unknown");

    // The real machine, through the bounded char* form.
    char buffer[VEK_OS_DESCRIPTION_SIZE];
    // Because the buffer is pre-filled with x, strlen stays below its size only if a terminator
    // was written inside it.
    memset(buffer, 'x', sizeof buffer);
    VEK_GetOsDescription(buffer);
    EXPECT_LT(strlen(buffer), sizeof buffer);
    EXPECT_GT(strlen(buffer), 0u);
}

TEST(SystemText, CpuName)
{
    std::string out;
    // The value is the text after the colon of the model name line, without the separating space
    // or the trailing spaces.
    ASSERT_TRUE(VEK_ParseCpuName("processor\t: 0\nvendor_id\t: X\nmodel name\t: Test CPU @ 3.00GHz  \n", out));
    EXPECT_EQ(out, "Test CPU @ 3.00GHz");
    // Text with no model name line fails and leaves "Unknown".
    EXPECT_FALSE(VEK_ParseCpuName("processor\t: 0\nHardware\t: board\n", out));
    EXPECT_EQ(out, "Unknown");

    // A 300-character name is cut to 255 characters in the 256-byte buffer.
    ASSERT_TRUE(VEK_ParseCpuName("model name : " + std::string(300, 'c') + "\n", out));
    // The std::string form keeps all 300 characters; only the char* form below is bounded.
    EXPECT_EQ(out.size(), 300u);
    // The 8 spare bytes, filled with z, let the test see that the byte just past VEK_CPU_NAME_SIZE
    // is never written.
    char buffer[VEK_CPU_NAME_SIZE + 8];
    memset(buffer, 'z', sizeof buffer);
    VEK_GetCpuName(buffer);
    EXPECT_LT(strlen(buffer), (size_t)VEK_CPU_NAME_SIZE);
    EXPECT_EQ(buffer[VEK_CPU_NAME_SIZE], 'z');
}

TEST(AppData, XdgThenHome)
{
    TempDir dir;
    {
        // A non-empty XDG_DATA_HOME is taken as the folder itself and is created if missing.
        vektest::ScopedEnv xdg("XDG_DATA_HOME", dir.file("xdg/data"));
        std::string folder;
        ASSERT_TRUE(VEK_GetAppDataFolder(folder));
        EXPECT_EQ(folder, dir.file("xdg/data"));
        EXPECT_TRUE(fs::is_directory(folder));  // created with its parents
        std::string path;
        // The path joins the folder, the subfolder and the file name with slashes.
        ASSERT_TRUE(VEK_GetAppDataPath(path, "RFL", "ini.gam"));
        EXPECT_EQ(path, dir.file("xdg/data/RFL/ini.gam"));
    }
    {
        // An empty XDG_DATA_HOME counts as unset, so the folder falls back to HOME/.local/share.
        vektest::ScopedEnv xdg("XDG_DATA_HOME", "");
        vektest::ScopedEnv home("HOME", dir.file("home"));
        std::string folder;
        ASSERT_TRUE(VEK_GetAppDataFolder(folder));
        EXPECT_EQ(folder, dir.file("home/.local/share"));
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

TEST(Files, ExistenceSizeAndServices)
{
    TempDir dir;
    const std::string a = dir.file("a.bin");
    ASSERT_TRUE(VEK_WriteFile(a.c_str(), "hello", 5));
    EXPECT_TRUE(VEK_FileExists(a.c_str()));
    EXPECT_FALSE(VEK_FileExists(dir.file("missing").c_str()));
    EXPECT_FALSE(VEK_FileExists(dir.path().c_str()));  // a folder is not a file
    EXPECT_FALSE(VEK_FileExists(nullptr));
    EXPECT_TRUE(VEK_PathExists(dir.path().c_str()));
    EXPECT_EQ(VEK_GetFileSize(a.c_str()), 5u);
    // A missing file reports size 0, the same as an empty one would.
    EXPECT_EQ(VEK_GetFileSize(dir.file("missing").c_str()), 0u);

    // A copy in small chunks, over an existing target.
    const std::string b = dir.file("b.bin");
    ASSERT_TRUE(vektest::WriteBytes(b, std::string("old old old")));
    // With a chunk size of 2, "hello" goes over in pieces of 2, 2 and 1, and none of the longer
    // old content remains.
    ASSERT_TRUE(VEK_CopyFile(a.c_str(), b.c_str(), 2));
    EXPECT_EQ(vektest::ReadText(b), "hello");
    // A copy from a missing source fails and leaves the existing target unchanged.
    EXPECT_FALSE(VEK_CopyFile(dir.file("missing").c_str(), b.c_str(), 0));
    EXPECT_EQ(vektest::ReadText(b), "hello");

    const std::string nested = dir.file("x/y/z");
    EXPECT_TRUE(VEK_CreateDirectory(nested.c_str()));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(VEK_CreateDirectory(nested.c_str()));  // already there

    EXPECT_TRUE(VEK_RenameFile(b.c_str(), dir.file("x/c.bin").c_str()));
    EXPECT_FALSE(VEK_PathExists(b.c_str()));
    EXPECT_TRUE(VEK_DeleteFile(dir.file("x/c.bin").c_str()));
    // Deleting a file that is already gone returns false.
    EXPECT_FALSE(VEK_DeleteFile(dir.file("x/c.bin").c_str()));

    // Only the written files remain: no temporary files beside them.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.bin", "x"}));
}

// Only a regular file opens: a named pipe (whose open would wait for a
// writer), a folder or a device is refused at once and named.
TEST(Files, OnlyRegularFilesOpenAndAPipeIsNeverWaitedOn)
{
    TempDir dir;
    const std::string file = dir.file("a.bin"), pipe = dir.file("pipe"), device = dir.file("zero");
    ASSERT_TRUE(vektest::WriteBytes(file, std::string("abc")));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The link leads to a character device, so the type check follows links to their target.
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    const struct {
        std::string path;
        const char* kind;  // empty: opens
    } cases[] = {
        {file, ""}, {pipe, "a named pipe"}, {dir.path(), "a directory"}, {device, "a character device"},
    };
    for (const auto& c : cases) {
        // Each result starts at a value the calls must overwrite, so a skipped assignment shows as
        // a mismatch.
        bool exists = true;
        uint64_t size = 1;
        std::string what = "?";
        FILE* f = nullptr;
        // The calls run inside the guard so that blocking on the FIFO would be caught, and the
        // message names the path.
        EXPECT_TRUE(vektest::ReturnsWithoutWaitingOn({pipe}, [&] {
            f = VEK_OpenRegularFile(c.path.c_str(), &what);
            exists = VEK_FileExists(c.path.c_str());
            size = VEK_GetFileSize(c.path.c_str());
        })) << c.path << ": waited";
        // The whole-file readers of game data: binary and text.
        bool read = false;
        FILE* text = nullptr;
        EXPECT_TRUE(vektest::ReturnsWithoutWaitingOn({pipe}, [&] {
            std::vector<uint8_t> bytes;
            read = VEK_ReadFile(c.path.c_str(), bytes);
            text = VEK_OpenTextFile(c.path.c_str(), "rt");
        })) << c.path << ": a whole-file read waited";
        // The readers agree: the regular file opens, reads and exists with size 3, while every
        // other kind fails, reports not existing and has size 0.
        EXPECT_EQ(read, !*c.kind) << c.path;
        EXPECT_EQ(text != nullptr, !*c.kind) << c.path;
        if (text)
            fclose(text);
        EXPECT_EQ(f != nullptr, !*c.kind) << c.path;
        EXPECT_EQ(what, c.kind) << c.path;
        EXPECT_EQ(VEK_NonRegularFileKind(c.path.c_str()), c.kind) << c.path;
        EXPECT_EQ(exists, !*c.kind) << c.path;
        EXPECT_EQ(size, *c.kind ? 0u : 3u) << c.path;
        if (f) {
            char text[4] = {0};
            EXPECT_EQ(fread(text, 1, 3, f), 3u);
            EXPECT_STREQ(text, "abc");
            fclose(f);
        }
    }
    std::string what = "?";
    errno = 0;
    // A missing path sets errno to ENOENT and leaves the kind empty, which tells absence apart
    // from a wrong file type.
    EXPECT_EQ(VEK_OpenRegularFile(dir.file("missing").c_str(), &what), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(what, "");
}

TEST(Files, FailedWriteKeepsTheOldFile)
{
    TempDir dir;
    const std::string target = dir.file("save.bin");
    ASSERT_TRUE(VEK_WriteFile(target.c_str(), "keep", 4));
    const std::string big(4096, 'n');
    {
        FileSizeLimit limit(1024);  // a full disk, as far as the writer can tell
        // The 4096-byte write runs past the 1024-byte limit, so it fails partway through.
        EXPECT_FALSE(VEK_WriteFile(target.c_str(), big.data(), big.size()));
    }
    {
        ASSERT_TRUE(vektest::WriteBytes(dir.file("big.bin"), big));
        FileSizeLimit limit(1024);
        // The copy fails the same way without replacing the target.
        EXPECT_FALSE(VEK_CopyFile(dir.file("big.bin").c_str(), target.c_str(), 0));
    }
    EXPECT_EQ(vektest::ReadText(target), "keep");
    // A missing parent folder makes the write fail outright.
    EXPECT_FALSE(VEK_WriteFile(dir.file("no/such/folder/f.bin").c_str(), "x", 1));
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 2);  // save.bin and big.bin, no temporary files
}
