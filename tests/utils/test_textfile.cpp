/*
 * Tests VEK_OpenTextFile, which returns a standard FILE*. In text modes it stores lines with CR LF
 * on disk and hands back LF when reading, while binary modes pass bytes unchanged. fgets, fscanf,
 * fseek, ftell and fread all see the converted content. Writes reach the target only at fclose, so
 * the old file stays intact until then, and entirely when a write fails under a lowered file-size
 * limit. VEK_WriteTextFile and VEK_ReadTextFile follow the same conversion.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "test_util.h"
#include "vek_textfile.h"

namespace fs = std::filesystem;
using vektest::TempDir;

// Counts the entries of a folder, so tests can show that no temporary file is left beside the
// target.
static int CountEntries(const std::string& folder)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) (void)e, ++n;
    return n;
}

TEST(TextFile, ReadsCrLfAndLfFilesThroughStdio)
{
    TempDir dir;
    struct Case {
        const char* disk;
        std::vector<std::string> lines;
    } const cases[] = {
        {"one\r\ntwo\r\n\r\nlast", {"one\n", "two\n", "\n", "last"}},
        {"one\ntwo\n", {"one\n", "two\n"}},
        {"lone\rcr\r\r\nend\r", {"lone\rcr\r\n", "end\r"}},  // only CR LF pairs change
        {"", {}},
    };
    // Each case rewrites the same path, so no content from the previous case carries over.
    for (const Case& c : cases) {
        const std::string path = dir.file("t.txt");
        ASSERT_TRUE(vektest::WriteBytes(path, std::string(c.disk)));
        FILE* f = VEK_OpenTextFile(path.c_str(), "rt");
        ASSERT_NE(f, nullptr);
        std::vector<std::string> lines;
        // 64 bytes holds every test line, so each fgets call returns one whole line.
        char buf[64];
        while (fgets(buf, sizeof buf, f)) lines.push_back(buf);
        // The loop has to end at end of file, not at a read error.
        EXPECT_TRUE(feof(f));
        EXPECT_EQ(fclose(f), 0);
        EXPECT_EQ(lines, c.lines) << c.disk;
    }
}

TEST(TextFile, ScanfSeekAndFread)
{
    TempDir dir;
    const std::string path = dir.file("n.txt");
    // On disk this is 14 bytes; with both CR LF pairs read as LF, the stream holds 12.
    ASSERT_TRUE(vektest::WriteBytes(path, std::string("12 3.5\r\nname\r\n")));
    FILE* f = VEK_OpenTextFile(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    int i = 0;
    float x = 0;
    char word[16] = {};
    ASSERT_EQ(fscanf(f, "%d %f %15s", &i, &x, word), 3);
    EXPECT_EQ(i, 12);
    EXPECT_FLOAT_EQ(x, 3.5f);
    EXPECT_STREQ(word, "name");
    ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(f), 12);  // the converted size
    rewind(f);
    char all[32] = {};
    // fread returns the 12 converted bytes even though 32 were asked for.
    EXPECT_EQ(fread(all, 1, sizeof all, f), 12u);
    EXPECT_STREQ(all, "12 3.5\nname\n");
    EXPECT_EQ(fgetc(f), EOF);
    fclose(f);
}

TEST(TextFile, OpenFailures)
{
    TempDir dir;
    EXPECT_EQ(VEK_OpenTextFile(dir.file("missing.txt").c_str(), "r"), nullptr);
    EXPECT_EQ(VEK_OpenTextFile(dir.path().c_str(), "r"), nullptr);  // a folder
    // The update mode r+ is refused.
    EXPECT_EQ(VEK_OpenTextFile(dir.file("x.txt").c_str(), "r+"), nullptr);
    EXPECT_EQ(VEK_OpenTextFile(nullptr, "r"), nullptr);
    // A missing folder makes opening for writing fail at the open, not at the close.
    EXPECT_EQ(VEK_OpenTextFile(dir.file("no/folder/x.txt").c_str(), "w"), nullptr);
}

TEST(TextFile, WritesCrLfAndReplacesAtClose)
{
    TempDir dir;
    const std::string path = dir.file("profile.txt");
    ASSERT_TRUE(vektest::WriteBytes(path, std::string("old\r\n")));
    FILE* f = VEK_OpenTextFile(path.c_str(), "wt");
    ASSERT_NE(f, nullptr);
    fprintf(f, "name %d\n", 7);
    fputs("a\rb\r\n", f);  // a CR LF written becomes CR CR LF, as in any text stream
    fflush(f);
    // "name 7\n" takes 8 bytes and "a\rb\r\n" takes 6 once its LF gains a CR, 14 in all.
    EXPECT_EQ(ftell(f), 14);  // bytes on disk
    // Until the close the old file is untouched.
    EXPECT_EQ(vektest::ReadText(path), "old\r\n");
    // fclose returns 0 here after the new content has replaced the old file.
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(vektest::ReadText(path), "name 7\r\na\rb\r\r\n");
    EXPECT_EQ(CountEntries(dir.path()), 1);  // no temporary file left

    // Append mode keeps the earlier content and converts the added LF as well.
    f = VEK_OpenTextFile(path.c_str(), "a");
    ASSERT_NE(f, nullptr);
    fputs("more\n", f);
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(vektest::ReadText(path), "name 7\r\na\rb\r\r\nmore\r\n");

    // Binary modes are byte-exact.
    f = VEK_OpenTextFile(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("x\ny", f);
    fclose(f);
    EXPECT_EQ(vektest::ReadText(path), "x\ny");
}

TEST(TextFile, FailedWriteLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("keys.txt");
    ASSERT_TRUE(vektest::WriteBytes(path, std::string("old\r\n")));
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored so that going past the limit makes the writes fail instead of ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lower = old;
    lower.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &lower);
    FILE* f = VEK_OpenTextFile(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // 200 lines of 14 bytes on disk go well past 512, so the failure shows up by fclose at the
    // latest, which returns EOF.
    for (int i = 0; i < 200; ++i) fputs("line of text\n", f);
    const int closed = fclose(f);
    // The whole-file helper fails the same way under the same limit.
    const bool wrote = VEK_WriteTextFile(path, std::string(2000, 'q'));
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(closed, EOF);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(vektest::ReadText(path), "old\r\n");
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(TextFile, WholeFileHelpers)
{
    TempDir dir;
    const std::string path = dir.file("w.txt");
    // Each LF is stored as CR LF and read back as LF.
    ASSERT_TRUE(VEK_WriteTextFile(path, "a\nb\n"));
    EXPECT_EQ(vektest::ReadText(path), "a\r\nb\r\n");
    std::string back;
    ASSERT_TRUE(VEK_ReadTextFile(path, back));
    EXPECT_EQ(back, "a\nb\n");
    // A missing file makes the read return false.
    EXPECT_FALSE(VEK_ReadTextFile(dir.file("missing"), back));
    EXPECT_EQ(CountEntries(dir.path()), 1);
}
