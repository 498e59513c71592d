/*
 * Tests contentgen's text conversion, where ToCrLf turns each lone LF into CR LF and leaves
 * existing CR LF pairs alone. Output::WriteText applies that conversion, while WriteBinary keeps
 * bytes unchanged. Both create missing folders under the output root and count the files written,
 * and a write fails where a plain file occupies a needed folder path.
 */
#include "contentgen.h"
#include "test_util.h"

#include <gtest/gtest.h>

using contentgen::ToCrLf;

TEST(ContentGen, TextFilesGetCrLf)
{
    struct Case { const char* in; const char* out; } cases[] = {
        {"", ""},
        {"a", "a"},
        {"a\n", "a\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"a\r\nb\n", "a\r\nb\r\n"},  // an existing CR LF is kept, not doubled
        {"#key 12\n#x 1\n", "#key 12\r\n#x 1\r\n"},
    };
    // Streaming the input names the failing case in the message.
    for (const Case& c : cases)
        EXPECT_EQ(ToCrLf(c.in), c.out) << c.in;
}

TEST(ContentGen, WritersCreateFoldersAndKeepBinaryBytes)
{
    vektest::TempDir dir;
    contentgen::Output out(dir.path());
    ASSERT_TRUE(out.WriteText("data/sub/list.txt", "one\ntwo\n"));
    const uint8_t raw[] = {0x0A, 0x0D, 0x1A, 0x00, 0xFF};
    // LF, CR, 0x1A and NUL among the bytes show that binary output gets no line-ending conversion.
    ASSERT_TRUE(out.WriteBinary("data/raw.bin", raw, sizeof raw));
    EXPECT_EQ(vektest::ReadText(dir.file("data/sub/list.txt")), "one\r\ntwo\r\n");
    EXPECT_EQ(vektest::ReadBytes(dir.file("data/raw.bin")), std::vector<uint8_t>(raw, raw + sizeof raw));
    // Two files: one text, one binary.
    EXPECT_EQ(out.filesWritten(), 2);
}

TEST(ContentGen, UnwritableFolderFails)
{
    vektest::TempDir dir;
    vektest::WriteBytes(dir.file("blocker"), std::string("x"));
    contentgen::Output out(dir.path());
    // A file where a folder must go.
    EXPECT_FALSE(out.WriteText("blocker/inner.txt", "x\n"));
}
