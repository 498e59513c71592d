/*
 * Tests for packed shader files: a gzip-compressed stream holding a 16-bit source count, then for
 * each source a 32-bit length that counts its terminating zero and that many 32-bit altered
 * characters, with the geometry source's two 16-bit primitive types placed between its length and
 * its characters. Writers pack the fragment, vertex and geometry files in that order.
 * VEK_ReadPackedShaderFile and VEK_InflatePackedShaders undo the compression,
 * VEK_ParsePackedShaders checks and decodes the stream, and VEK_LoadPackedShaders does all three
 * and builds the GL program. Good and damaged inputs are also saved under VEK_SHADER_CORPUS as
 * they are produced.
 */
#include "shader_fixture.h"
#include "vek_shader_pack.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

using namespace shadertest;

namespace {

std::string Decompressed(const std::string& path)
{
    std::string out;
    // A failed read is recorded as a test failure but still returns whatever was read, so the
    // caller's own checks then fail too.
    EXPECT_TRUE(VEK_ReadPackedShaderFile(path.c_str(), &out)) << path;
    return out;
}

uint32_t U32At(const std::string& s, size_t at)
{
    uint32_t v = 0;
    // Copied in host byte order, unlike U16At, which assembles the two bytes explicitly as
    // little-endian.
    memcpy(&v, s.data() + at, 4);
    return v;
}

uint16_t U16At(const std::string& s, size_t at)
{
    return (uint16_t)((uint8_t)s[at] | ((uint8_t)s[at + 1] << 8));
}

VEK_PackedShaderResult Parse(const std::string& bytes, VEK_PackedShaderSources* out = nullptr)
{
    // Lets callers that only want the result code skip providing an output; the reason text is
    // never requested.
    VEK_PackedShaderSources dummy;
    return VEK_ParsePackedShaders((const uint8_t*)bytes.data(), bytes.size(), out ? out : &dummy, nullptr);
}

void SaveSeed(const std::string& name, const std::string& bytes)
{
    // The corpus folder is created on first use, so a test may save seeds in any order.
    vektest::MakeDirs(VEK_SHADER_CORPUS);
    vektest::WriteBytes(std::string(VEK_SHADER_CORPUS) + "/" + name, bytes);
}

}  // namespace

class PackedShaderFile : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(vektest::WriteBytes(path, text));
        return path;
    }
    // Each fixture gets its own temporary folder, so the fixed file names used by the tests cannot
    // collide between tests.
    vektest::TempDir dir_;
};

TEST_F(PackedShaderFile, FragmentAloneHasTheDocumentedLayout)
{
    const std::string frag = Write("a.frag", std::string(100, 'x'));
    const std::string out = dir_.file("a.pck");
    ASSERT_TRUE(VEK_WritePackedFragmentShader(frag.c_str(), out.c_str()));
    const std::string raw = vektest::ReadText(out);
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ((uint8_t)raw[0], 0x1f);  // gzip
    EXPECT_EQ((uint8_t)raw[1], 0x8b);

    const std::string s = Decompressed(out);
    // 2 bytes of count, 4 of length, then 4 for each of the 101 stored characters (100 x's and the
    // terminator): 2 + 4 + 404 = 410.
    ASSERT_EQ(s.size(), 410u);
    EXPECT_EQ(U16At(s, 0), 1);
    // The stored length is the text's 100 characters plus one for the terminating zero.
    EXPECT_EQ(U32At(s, 2), 101u);
    // Characters are altered, not stored plainly; the same character gives the same value.
    EXPECT_NE(U32At(s, 6), (uint32_t)'x');
    // Characters 0 and 1 are both 'x', so the alteration depends only on the character and not on
    // its position.
    EXPECT_EQ(U32At(s, 6), U32At(s, 10));
    VEK_PackedShaderSources src;
    ASSERT_EQ(Parse(s, &src), VEK_PACKED_OK);
    EXPECT_EQ(src.count, 1);
    EXPECT_EQ(src.sources[0], std::string(100, 'x'));
}

TEST_F(PackedShaderFile, MissingSourcesLowerTheCount)
{
    const std::string frag = Write("b.frag", "void main() {}\n");
    const std::string geom = Write("b.geom", "void main() {}\n");
    const std::string vert = Write("b.vert", "void main() {}\n");
    const std::string missing = dir_.file("nope.vert");
    struct Case {
        const char* frag;
        const char* vert;
        const char* geom;
        bool written;
        int count;
    } cases[] = {
        {frag.c_str(), missing.c_str(), geom.c_str(), true, 1},  // geometry ignored without a vertex source
        {frag.c_str(), vert.c_str(), missing.c_str(), true, 2},
        {frag.c_str(), vert.c_str(), geom.c_str(), true, 3},
        {missing.c_str(), vert.c_str(), geom.c_str(), false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case writes to its own file, so an output left over from an earlier case cannot
        // make an unwritten one look written.
        const std::string out = dir_.file("b" + std::to_string(n++) + ".pck");
        EXPECT_EQ(VEK_WritePackedShaders(c.frag, c.vert, c.geom, out.c_str(), GL_LINES, GL_LINE_STRIP), c.written);
        if (!c.written) {
            // A fragment source that cannot be read means no output is produced at all, not even
            // an empty file.
            EXPECT_FALSE(vektest::ReadBytes(out).size());
            continue;
        }
        VEK_PackedShaderSources src;
        ASSERT_EQ(Parse(Decompressed(out), &src), VEK_PACKED_OK);
        EXPECT_EQ(src.count, c.count);
    }
    // The pair writers never store a geometry source.
    const std::string pair = dir_.file("pair.pck");
    ASSERT_TRUE(VEK_WritePackedShaderProgram(frag.c_str(), vert.c_str(), pair.c_str()));
    // The count sits in the first two bytes of the decompressed stream, so 2 means fragment and
    // vertex only.
    EXPECT_EQ(U16At(Decompressed(pair), 0), 2);
    // An output that cannot be created is reported.
    EXPECT_FALSE(VEK_WritePackedShaderPair(frag.c_str(), vert.c_str(), dir_.file("no/such/dir.pck").c_str()));
}

TEST_F(PackedShaderFile, ThreeSourcesRoundTripByteForByte)
{
    const std::string fragText = "// frag\r\nvoid main()\r\n{\r\n}\r\n";
    const std::string vertText = "// vert \xE9\n\tvoid main() {}\n";
    const std::string geomText = "// geom\r\nvoid main() {}";
    const std::string frag = Write("c.frag", fragText);
    const std::string vert = Write("c.vert", vertText);
    const std::string geom = Write("c.geom", geomText);
    const std::string out = dir_.file("c.pck");
    ASSERT_TRUE(VEK_WritePackedShaders(frag.c_str(), vert.c_str(), geom.c_str(), out.c_str(), GL_TRIANGLES,
                                       GL_TRIANGLE_STRIP));
    const std::string s = Decompressed(out);
    VEK_PackedShaderSources src;
    ASSERT_EQ(Parse(s, &src), VEK_PACKED_OK);
    EXPECT_EQ(src.count, 3);
    // The CRLF pairs come back as bare LFs, so the sources are read in text mode; the vertex text
    // has no CR and therefore survives unchanged, including the high byte and the tab.
    EXPECT_EQ(src.sources[0], "// frag\nvoid main()\n{\n}\n");  // text-mode line ends
    EXPECT_EQ(src.sources[1], vertText);
    EXPECT_EQ(src.sources[2], "// geom\nvoid main() {}");
    EXPECT_EQ(src.geometryInputType, GL_TRIANGLES);
    EXPECT_EQ(src.geometryOutputType, GL_TRIANGLE_STRIP);
    // The types sit between the geometry length and its characters.
    const size_t geomAt = 2 + 4 + 4 * (src.sources[0].size() + 1) + 4 + 4 * (vertText.size() + 1);
    EXPECT_EQ(U32At(s, geomAt), (uint32_t)src.sources[2].size() + 1);
    EXPECT_EQ(U16At(s, geomAt + 4), GL_TRIANGLES);
    EXPECT_EQ(U16At(s, geomAt + 6), GL_TRIANGLE_STRIP);
    // Length (4) plus the two 16-bit types (4) plus the characters with terminator reach exactly
    // the end, so nothing follows the geometry source.
    EXPECT_EQ(s.size(), geomAt + 8 + 4 * (src.sources[2].size() + 1));

    SaveSeed("three.pck", vektest::ReadText(out));
    SaveSeed("three.raw", s);
}

TEST_F(PackedShaderFile, DamagedStreamsAreRejected)
{
    const std::string frag = Write("d.frag", "void main() {}\n");
    const std::string out = dir_.file("d.pck");
    // One file serves as all three stages; the primitive types are given as raw numbers.
    ASSERT_TRUE(VEK_WritePackedShaders(frag.c_str(), frag.c_str(), frag.c_str(), out.c_str(), 4, 5));
    const std::string good = Decompressed(out);
    ASSERT_EQ(Parse(good), VEK_PACKED_OK);

    // Every cut-short stream fails cleanly.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(Parse(good.substr(0, n)), VEK_PACKED_DAMAGED) << n;

    auto patched = [&](size_t at, uint32_t value, int width) {
        std::string s = good;
        // Overwrites only the first width bytes at the offset, in host byte order, leaving the
        // rest of the stream intact.
        memcpy(&s[at], &value, (size_t)width);
        return s;
    };
    // "void main() {}\n" is 15 characters, so character index 15 is the terminator, at 6 + 4 * 15
    // = 66.
    const uint32_t lastChar = U32At(good, 6 + 4 * 15);  // the fragment's terminating zero
    struct Case {
        const char* what;
        std::string bytes;
        VEK_PackedShaderResult result;
    } cases[] = {
        {"count 0", patched(0, 0, 2), VEK_PACKED_NO_SOURCE},
        {"count 4", patched(0, 4, 2), VEK_PACKED_DAMAGED},
        {"count 0xFFFF", patched(0, 0xFFFF, 2), VEK_PACKED_DAMAGED},
        {"length 0", patched(2, 0, 4), VEK_PACKED_DAMAGED},
        {"negative length", patched(2, 0xFFFFFFFFu, 4), VEK_PACKED_DAMAGED},
        {"huge length", patched(2, 0x7FFFFFFFu, 4), VEK_PACKED_DAMAGED},
        {"unterminated", patched(6 + 4 * 15, lastChar ^ 'a', 4), VEK_PACKED_DAMAGED},
        {"character out of range", patched(6, U32At(good, 6) ^ 0x100000u, 4), VEK_PACKED_DAMAGED},
        {"trailing bytes ignored", good + "xyz", VEK_PACKED_OK},
    };
    for (const Case& c : cases) {
        std::string why;
        VEK_PackedShaderSources src;
        EXPECT_EQ(VEK_ParsePackedShaders((const uint8_t*)c.bytes.data(), c.bytes.size(), &src, &why), c.result)
            << c.what;
        if (c.result == VEK_PACKED_DAMAGED) {
            // Only damage is required to come with a reason; the other results may leave it empty.
            EXPECT_FALSE(why.empty()) << c.what;
        }
        SaveSeed(std::string("case-") + c.what, c.bytes);
    }
    // Null data of zero size and null outputs must not be dereferenced; the call simply reports
    // damage.
    EXPECT_EQ(VEK_ParsePackedShaders(nullptr, 0, nullptr, nullptr), VEK_PACKED_DAMAGED);
}

TEST_F(PackedShaderFile, DamagedFilesFailWithALineAndMissingOnesQuietly)
{
    const std::string frag = Write("e.frag", "void main() {}\n");
    const std::string good = dir_.file("e.pck");
    ASSERT_TRUE(VEK_WritePackedFragmentShader(frag.c_str(), good.c_str()));
    const std::string bytes = vektest::ReadText(good);
    std::string flipped = bytes;
    // A gzip stream ends with its CRC-32 followed by a 4-byte length, so the byte six from the end
    // lies inside the CRC.
    flipped[bytes.size() - 6] ^= 0x55;  // the stored checksum

    std::string emptyStream;
    {
        const std::string p = dir_.file("empty.pck");
        gzFile f = gzopen(p.c_str(), "wb");
        // Two zero bytes form a valid stream whose count is 0, so loading it reports a missing
        // source rather than damage.
        gzwrite(f, "\0\0", 2);  // count 0
        gzclose(f);
        emptyStream = vektest::ReadText(p);
    }
    struct Case {
        const char* what;
        std::string bytes;
        bool message;
    } cases[] = {
        {"cut short", bytes.substr(0, bytes.size() / 2), true},
        {"bad checksum", flipped, true},
        {"plain garbage", "\x05\x00garbage", true},  // not gzip: read as it is, then rejected
        {"no source", emptyStream, false},
    };
    VEK_SetShaderMessageCallback(RecordMessage);
    for (const Case& c : cases) {
        Messages().clear();
        const std::string p = Write("bad.pck", c.bytes);
        EXPECT_EQ(VEK_LoadPackedShaders(p.c_str(), nullptr), 0u) << c.what;
        // Damage writes one message each time; a stream with no source fails without a message.
        EXPECT_EQ(Messages().size(), c.message ? 1u : 0u) << c.what;
    }
    Messages().clear();
    EXPECT_EQ(VEK_LoadPackedShaders(dir_.file("missing.pck").c_str(), nullptr), 0u);
    EXPECT_EQ(VEK_LoadPackedShaders(nullptr, nullptr), 0u);
    // A file that does not exist, or no path at all, returns 0 and writes nothing.
    EXPECT_TRUE(Messages().empty());
    VEK_SetShaderMessageCallback(nullptr);

    // Inflating in memory rejects the same damage and honours its limit.
    std::string s;
    EXPECT_TRUE(VEK_InflatePackedShaders((const uint8_t*)bytes.data(), bytes.size(), 1 << 20, &s));
    EXPECT_FALSE(VEK_InflatePackedShaders((const uint8_t*)flipped.data(), flipped.size(), 1 << 20, &s));
    EXPECT_FALSE(VEK_InflatePackedShaders((const uint8_t*)bytes.data(), bytes.size() / 2, 1 << 20, &s));
    // The fourth argument caps the inflated size; 8 bytes is smaller than this stream's contents,
    // so inflation fails.
    EXPECT_FALSE(VEK_InflatePackedShaders((const uint8_t*)bytes.data(), bytes.size(), 8, &s));
    SaveSeed("frag.pck", bytes);
}

TEST_F(GlShaderTest, PackedPairBuildsAProgramAndLogsEachCompile)
{
    const std::string frag = Write("p.frag", kFrag120);
    const std::string vert = Write("p.vert", kVert120);
    const std::string packed = dir_.file("p.pck");
    ASSERT_TRUE(VEK_WritePackedShaderPair(frag.c_str(), vert.c_str(), packed.c_str()));
    const GLuint program = VEK_LoadPackedShaders(packed.c_str(), RecordShader);
    ASSERT_NE(program, 0u);
    EXPECT_EQ(ProgramValue(program, GL_LINK_STATUS), GL_TRUE);
    // No shaders are still attached after a successful load, even though the program linked.
    EXPECT_EQ(ProgramValue(program, GL_ATTACHED_SHADERS), 0);
    ASSERT_EQ(Logged().size(), 2u);
    EXPECT_EQ(Logged()[0].type, GL_FRAGMENT_SHADER);
    // One callback per compiled stage, fragment first and then vertex, in the order the sources
    // are stored.
    EXPECT_EQ(Logged()[1].type, GL_VERTEX_SHADER);
    for (const LoggedShader& s : Logged())
        EXPECT_EQ(s.path, packed);
    ExpectColour(DrawWith(program), 51, 153, 204);
    glDeleteProgram(program);

    // A source that does not compile still reaches the callback with its log.
    Logged().clear();
    const std::string broken = Write("q.frag", "#version 120\nvoid main() { gl_FragColor = oops; }\n");
    ASSERT_TRUE(VEK_WritePackedFragmentShader(broken.c_str(), packed.c_str()));
    const GLuint bad = VEK_LoadPackedShaders(packed.c_str(), RecordShader);
    // A fragment that does not compile still yields a program name; its failure appears only
    // through the callback.
    EXPECT_NE(bad, 0u);
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0].compiled, GL_FALSE);
    EXPECT_NE(Logged()[0].infoLog.find("oops"), std::string::npos) << Logged()[0].infoLog;
    glDeleteProgram(bad);
    SaveSeed("pair.pck", vektest::ReadText(packed));
}

TEST_F(GlShaderTest, PackedGeometryProgramHasThreeStagesAndItsTypes)
{
    const std::string frag = Write("g.frag", kFrag150);
    const std::string vert = Write("g.vert", kVert150);
    const std::string geom = Write("g.geom", kGeom150);
    const std::string packed = dir_.file("g.pck");
    ASSERT_TRUE(VEK_WritePackedShaders(frag.c_str(), vert.c_str(), geom.c_str(), packed.c_str(), GL_TRIANGLES,
                                       GL_TRIANGLE_STRIP));
    const GLuint program = VEK_LoadPackedShaders(packed.c_str(), RecordShader);
    ASSERT_NE(program, 0u);
    ASSERT_EQ(Logged().size(), 3u);
    // The geometry stage is compiled after the fragment and vertex stages, matching its position
    // in the stream.
    EXPECT_EQ(Logged()[2].type, GL_GEOMETRY_SHADER);
    EXPECT_EQ(ProgramValue(program, GL_LINK_STATUS), GL_TRUE);
    EXPECT_EQ(ProgramValue(program, GL_GEOMETRY_INPUT_TYPE), GL_TRIANGLES);
    EXPECT_EQ(ProgramValue(program, GL_GEOMETRY_OUTPUT_TYPE), GL_TRIANGLE_STRIP);
    // With the pre-link parameters the driver's maximum is asked for; without
    // them the source's own layout holds.
    EXPECT_EQ(ProgramValue(program, GL_GEOMETRY_VERTICES_OUT),
              VEK_HasGeometryProgramParameters() ? VEK_GetMaxGeometryOutputVertices() : 3);
    EXPECT_GT(VEK_GetMaxGeometryOutputVertices(), 0);
    ExpectColour(DrawWith(program), 51, 153, 204);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
