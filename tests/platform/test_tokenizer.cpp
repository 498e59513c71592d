/*
 * Tests the line tokenizer, the global string table, path helpers, string reversal, float
 * formatting and string sorting. Tokenizer results are arrays of separately allocated strings: the
 * caller frees each entry and then the array. The offset variant fills a VEK_TokenList that
 * VEK_FreeTokenList releases. Path helpers write into buffers prefilled with 'X', so an
 * unterminated write shows in the result.
 */
#include "vek_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Returns copies of the tokens after freeing each one and then the array; countOut, when given,
// receives the returned count.
std::vector<std::string> Tokens(const char* line, int32_t* countOut = nullptr) {
    // A sentinel no allocation returns, so the check below shows the tokenizer always writes its
    // output.
    char** tokens = reinterpret_cast<char**>(0x1);  // must be overwritten
    const int32_t n = VEK_TokenizeLine(line, &tokens);
    if (countOut)
        *countOut = n;
    std::vector<std::string> out;
    EXPECT_NE(tokens, reinterpret_cast<char**>(0x1));
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NE(tokens[i], nullptr);
        out.emplace_back(tokens[i]);
        free(tokens[i]);
    }
    free(tokens);
    return out;
}

struct TokenCase {
    const char* line;
    std::vector<std::string> tokens;
};

TEST(Tokenizer, SplitsDefinitionLines) {
    // Spaces and commas separate tokens, and a run of them gives no empty token; a tab is not a
    // separator. A quote opens a token that keeps spaces and commas until its closing quote or the
    // end of the line, a quote inside a word splits the word in three, and an empty quoted pair
    // gives nothing. Trace of "#key 1\n": the 1 is the byte before the line feed, so it is
    // dropped, leaving an empty token that is still counted.
    const TokenCase cases[] = {
        {"#linear_speed 0.5", {"#linear_speed", "0.5"}},
        {"#a,b ,, c", {"#a", "b", "c"}},
        {"#key \"two words\", 5", {"#key", "two words", "5"}},
        {"#key \"unclosed, runs to the end", {"#key", "unclosed, runs to the end"}},
        {"ab\"cd ef\"gh", {"ab", "cd ef", "gh"}},
        {"#key\t12", {"#key\t12"}},
        {"\"\"", {}},
        {" , ,, ", {}},
        {"", {}},
        // The byte before a line feed is dropped: with CR LF that is the CR.
        {"#key 12\n", {"#key", "1"}},
        {"#key 12\r\n", {"#key", "12"}},
        {"#key 1\n", {"#key", ""}},
        {"#key 12 \n", {"#key", "12"}},
        {"#key 12\rx", {"#key", "12\rx"}},
        // A line feed ends a quoted token but leaves the quote open.
        {"#a \"b c\nd\" e", {"#a", "b ", "d", "e"}},
        {"#key \"x\"\r\n", {"#key", "x", ""}},
    };
    // The trace prints the line with escapes, so CR and LF show in failures.
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
        EXPECT_EQ(Tokens(c.line), c.tokens);
    }
}

// Both outputs are preset to values a write would change, showing that a null line returns 0 and
// touches neither.
TEST(Tokenizer, NullLineLeavesOutputAlone) {
    char** tokens = reinterpret_cast<char**>(0x1);
    EXPECT_EQ(VEK_TokenizeLine(nullptr, &tokens), 0);
    EXPECT_EQ(tokens, reinterpret_cast<char**>(0x1));

    VEK_TokenList list{7, nullptr, nullptr};
    EXPECT_EQ(VEK_TokenizeLineWithOffsets(nullptr, &list), 0);
    EXPECT_EQ(list.count, 7);
}

// Even with no tokens the output is a real allocation the caller must free.
TEST(Tokenizer, EmptyResultIsAFreeableArray) {
    char** tokens = nullptr;
    EXPECT_EQ(VEK_TokenizeLine(" ,, ", &tokens), 0);
    EXPECT_NE(tokens, nullptr);
    free(tokens);
}

TEST(Tokenizer, OffsetsPointAtTokenStarts) {
    VEK_TokenList list{};
    // "6" is a one-byte run before the line feed: an empty token, still counted.
    ASSERT_EQ(VEK_TokenizeLineWithOffsets("#key \"two words\", 5 6\n", &list), 4);
    ASSERT_EQ(list.count, 4);
    const char* want[] = {"#key", "two words", "5", ""};
    // Offsets are byte positions in the line: "two words" starts at 6, just past the quote at 5,
    // and the empty token's 20 is where the 6 stood before the line feed.
    const int32_t offsets[] = {0, 6, 18, 20};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(list.tokens[i], want[i]);
        EXPECT_EQ(list.offsets[i], offsets[i]);
    }
    // Freeing nulls both arrays but keeps count, so the second call finds nothing left to free.
    VEK_FreeTokenList(&list);
    EXPECT_EQ(list.tokens, nullptr);
    EXPECT_EQ(list.offsets, nullptr);
    EXPECT_EQ(list.count, 4);
    VEK_FreeTokenList(&list);  // a second call is harmless
}

TEST(StringTable, SplitsWithLineFeedsAsText) {
    // The table is global; freeing first means no table, and any lookup then reads as an empty
    // string.
    VEK_FreeStringTable();
    EXPECT_STREQ(VEK_GetStringTableEntry(1), "");
    // Entries are numbered from 1, and line feeds are ordinary text here, so "d\ne" is one entry.
    // The call returns 3 and sets VEK_STRING_TABLE_LAST to 3, yet index 4 still reads "f\n";
    // indexes 0, negatives and 5 on read as empty.
    EXPECT_EQ(VEK_SplitIntoStringTable("alpha \"b c\" d\ne,f\n"), 3);
    EXPECT_EQ(VEK_STRING_TABLE_LAST, 3);
    EXPECT_STREQ(VEK_GetStringTableEntry(1), "alpha");
    EXPECT_STREQ(VEK_GetStringTableEntry(2), "b c");
    EXPECT_STREQ(VEK_GetStringTableEntry(3), "d\ne");
    EXPECT_STREQ(VEK_GetStringTableEntry(4), "f\n");
    for (int32_t bad : {0, -1, 5, 1000})
        EXPECT_STREQ(VEK_GetStringTableEntry(bad), "") << bad;

    // A null text keeps the table.
    EXPECT_EQ(VEK_SplitIntoStringTable(nullptr), -1);
    EXPECT_STREQ(VEK_GetStringTableEntry(1), "alpha");

    VEK_FreeStringTable();
    EXPECT_EQ(VEK_STRING_TABLE, nullptr);
    EXPECT_STREQ(VEK_GetStringTableEntry(1), "");

    // Text of nothing but separators returns -1 and leaves every index empty.
    EXPECT_EQ(VEK_SplitIntoStringTable(" , "), -1);
    EXPECT_STREQ(VEK_GetStringTableEntry(0), "");
    EXPECT_STREQ(VEK_GetStringTableEntry(1), "");
    VEK_FreeStringTable();
}

// Output buffers sized exactly for the longest legal result, so that the
// sanitizer sees any write past it.
struct PathResult {
    bool ok;
    std::string a, b;
};

PathResult BaseName(const char* path) {
    // Sized to the path plus its NUL; a null path gets a one-byte buffer.
    std::vector<char> out(path ? strlen(path) + 1 : 1, 'X');
    const bool ok = VEK_GetFileBaseName(path, out.data());
    return {ok, out.data(), ""};
}

PathResult Directory(const char* path) {
    std::vector<char> out(path ? strlen(path) + 1 : 1, 'X');
    const bool ok = VEK_GetFileDirectory(path, out.data());
    return {ok, out.data(), ""};
}

PathResult Split(const char* path) {
    std::vector<char> name(path ? strlen(path) + 1 : 1, 'X');
    std::vector<char> ext(path ? strlen(path) + 1 : 1, 'X');
    const bool ok = VEK_SplitFileExtension(path, name.data(), ext.data());
    return {ok, name.data(), ext.data()};
}

struct PathCase {
    const char* path;
    bool ok;
    const char* a;
    const char* b;
};

void ExpectPath(const PathCase& c, const PathResult& r) {
    SCOPED_TRACE(c.path ? c.path : "(null)");
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.a, c.a);
    EXPECT_EQ(r.b, c.b);
}

TEST(PathHelpers, BaseName) {
    // The base name runs from after the last slash, backslash or drive colon to the last dot in
    // that part, so "y.tar.gz" gives "y.tar". A one-character path fails, while an empty path
    // succeeds with an empty name.
    const PathCase cases[] = {
        {"models/heli/body.ms3d", true, "body", ""},
        {"body.ms3d", true, "body", ""},
        {"dir\\sub\\file.txt", true, "file", ""},
        {"c:file.x", true, "file", ""},
        {"x/y.tar.gz", true, "y.tar", ""},
        {"noext", true, "noext", ""},
        {"dir/", true, "", ""},
        {"a.b/c", true, "c", ""},  // a dot in a folder name does not end the name
        {"", true, "", ""},
        {"a", false, "", ""},
        {nullptr, false, "", ""},
    };
    for (const PathCase& c : cases)
        ExpectPath(c, BaseName(c.path));
}

TEST(PathHelpers, Directory) {
    // The directory keeps everything through the last slash, backslash or colon. A path with no
    // separator fails, and so do "/abc" and "/", whose only separator is the first byte.
    const PathCase cases[] = {
        {"models/heli/body.ms3d", true, "models/heli/", ""},
        {"a/", true, "a/", ""},
        {"c:\\x", true, "c:\\", ""},
        {"c:x", true, "c:", ""},
        {"/abc", false, "", ""},
        {"ab", false, "", ""},
        {"/", false, "", ""},
        {"", false, "", ""},
        {nullptr, false, "", ""},
    };
    for (const PathCase& c : cases)
        ExpectPath(c, Directory(c.path));
}

TEST(PathHelpers, SplitExtension) {
    // The dot is sought across the whole path, folders included, so "a.b/c" splits into "a" and
    // ".b/c"; the extension keeps its dot.
    const PathCase cases[] = {
        {"models/heli/body.ms3d", true, "models/heli/body", ".ms3d"},
        {"a.b/c", true, "a", ".b/c"},
        {"abc.", true, "abc", "."},
        {"abc", true, "abc", ""},
        {".x", true, "", ".x"},
        {"a", false, "", ""},
        {"", true, "", ""},
        {nullptr, false, "", ""},
    };
    for (const PathCase& c : cases)
        ExpectPath(c, Split(c.path));
}

TEST(PathHelpers, FileNamePointer) {
    struct {
        const char* path;
        size_t offset;
    } cases[] = {
        {"a/b/c.txt", 4}, {"dir\\f", 0}, {"/abc", 0}, {"c:x", 2}, {"abc/", 4}, {"", 0},
    };
    // Only forward slashes and colons count, and not one at index 0: "dir\\f" and "/abc" give
    // their start, while a trailing slash gives the end of the string.
    for (const auto& c : cases)
        EXPECT_EQ(VEK_GetFileNamePointer(c.path), c.path + c.offset) << c.path;
    EXPECT_EQ(VEK_GetFileNamePointer(nullptr), nullptr);
}

TEST(StringHelpers, Reverse) {
    for (auto c : {std::make_pair("abc", "cba"), std::make_pair("ab", "ba"), std::make_pair("a", "a"),
                   std::make_pair("", "")}) {
        std::string s = c.first;
        // For the empty string, &s[0] points at its NUL, so nothing moves.
        VEK_ReverseString(&s[0]);
        EXPECT_EQ(s, c.second);
    }
    VEK_ReverseString(nullptr);
}

std::string Format(float v, int32_t n, const char* start = "keep") {
    char out[2048];
    // The buffer starts out as start, so cases where the formatter writes nothing can be told
    // apart from the rest.
    strcpy(out, start);
    VEK_FormatFloat(out, v, n);
    return out;
}

TEST(StringHelpers, FormatFloat) {
    // Trailing zeros after the point are dropped, and so is the point itself once nothing follows
    // it, as "2" and "300" show.
    EXPECT_EQ(Format(0.5f, 10), "0.5");
    EXPECT_EQ(Format(123.25f, 10), "123.25");
    EXPECT_EQ(Format(2.0f, 10), "2");
    EXPECT_EQ(Format(-2.5f, 10), "-2.5");
    EXPECT_EQ(Format(0.000475f, 10), "0.000475");
    EXPECT_EQ(Format(300.0f, 10), "300");
    EXPECT_EQ(Format(3.14159265f, 10), "3.141592741");  // cut to 11 characters
    EXPECT_EQ(Format(1.125f, 2), "1.1");  // never more than n + 1 characters
    // An n of zero or below keeps the six-decimal form with its zeros.
    EXPECT_EQ(Format(1.5f, 0), "1.500000");
    EXPECT_EQ(Format(1.5f, -3), "1.500000");
    // No point within the first n characters: out is left alone.
    EXPECT_EQ(Format(1e20f, 10), "keep");
    EXPECT_EQ(Format(12345.0f, 3), "keep");
    EXPECT_EQ(Format(std::numeric_limits<float>::infinity(), 10), "keep");
    // Huge precisions give the exact expansion without a giant scratch text.
    EXPECT_EQ(Format(0.1f, 100000), "0.100000001490116119384765625");
    // Any precision beyond the exact length gives the same text, so 1 << 30 matches 300.
    EXPECT_EQ(Format(0.1f, 1 << 30), Format(0.1f, 300));
}

TEST(StringHelpers, SortStrings) {
    char a[] = "pear", b[] = "apple", c[] = "fig", d[] = "apple", e[] = "zoo";
    // The list holds pointers, and the sort moves them, so pointer equality shows which original
    // landed where.
    char* list[] = {a, b, c, d, e};
    // The range includes begin and excludes end: indexes 1 to 3 are sorted, and 0 and 4 keep their
    // pointers.
    VEK_SortStringRange(list, 1, 4);  // only "apple", "fig", "apple"
    EXPECT_EQ(list[0], a);
    EXPECT_STREQ(list[1], "apple");
    EXPECT_STREQ(list[2], "apple");
    EXPECT_STREQ(list[3], "fig");
    EXPECT_EQ(list[4], e);
    // Equal entries keep their order when they are not swapped over each other.
    EXPECT_EQ(list[1], b);

    VEK_SortStrings(list, 5);
    const char* want[] = {"apple", "apple", "fig", "pear", "zoo"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(list[i], want[i]);
    // A single entry, a null list and an empty range must each return without touching memory.
    VEK_SortStrings(list, 1);
    VEK_SortStrings(nullptr, 3);
    VEK_SortStringRange(list, 3, 3);
}

}  // namespace
