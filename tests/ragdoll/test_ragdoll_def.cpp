// Ragdoll definition files: the line grammar, the file and memory readers and
// the bounds that keep a hostile file from writing outside the bone array.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_util.h"
#include "vek_ragdoll_def.h"

namespace {

// Three bones that exercise the grammar: a comment and a blank line, keywords in mixed case
// (#BONE, #v_joint, #Spring_Bone), a weight of 300 that does not fit a byte, a negative weight of
// -5, a noCollide of 2, and one spring on a single axis and one on all three.
const char* kPerson =
    "; a comment line and an empty one\n"
    "\n"
    "#init_bone 3\n"
    "#bone 0 pelvis #V_JOINT pelvis 0 #M_RUBBER #C_CAPSULE 12.5 -10 -20 -30 10 20 30 300 0\n"
    "#bone 1 chest #V_GROUP torso 0 #M_GLASS #C_CONVEXHULL 8 -45 0 -270 45 0 270 -5 2\n"
    "#BONE 2 head #v_joint head 1 #M_WOOD #C_SPHERE 3 0 0 0 0 0 0 0 0\n"
    "#spring_bone 1 #Y 40 0.5\n"
    "#Spring_Bone 2 #XYZ 7 0.25\n";

// Holds a definition that is initialised on construction and freed on destruction. Each Load reads
// into the same struct, so a test can load several times into one definition.
struct Def {
    VEK_RagdollDef d;
    Def() { VEK_InitRagdollDef(&d); }
    ~Def() { VEK_FreeRagdollDef(&d); }
    bool Load(const std::string& text) { return VEK_LoadRagdollDefFromMemory(&d, text.data(), (int32_t)text.size()); }
};

TEST(RagdollDef, ReadsEveryFieldFromAFileWithWindowsLineEnds) {
    vektest::TempDir dir;
    std::string crlf;
    // Turns every line feed into CR LF, so the file reader must drop the carriage return before it
    // reads the last number on each line.
    for (const char* p = kPerson; *p; p++) crlf += (*p == '\n') ? std::string("\r\n") : std::string(1, *p);
    ASSERT_TRUE(vektest::WriteBytes(dir.file("ragdoll.ini"), crlf));

    Def def;
    ASSERT_TRUE(VEK_LoadRagdollDefFile(&def.d, dir.file("ragdoll.ini").c_str()));
    ASSERT_EQ(def.d.count, 3);
    // The global count follows the last "#init_bone" read by any definition, here 3.
    EXPECT_EQ(VEK_RAGDOLL_BONE_COUNT, 3);

    const VEK_RagdollBoneDef& b0 = def.d.bones[0];
    EXPECT_STREQ(b0.jointName, "pelvis");
    EXPECT_STREQ(b0.shapeSource, "pelvis");
    EXPECT_EQ(b0.kind, 1);
    EXPECT_EQ(b0.material, 2);  // rubber
    EXPECT_EQ(b0.shape, 2);     // capsule
    EXPECT_FLOAT_EQ(b0.mass, 12.5f);
    EXPECT_FLOAT_EQ(b0.lowerLimit[2], -30.0f);
    EXPECT_FLOAT_EQ(b0.upperLimit[1], 20.0f);
    EXPECT_EQ(b0.weightThreshold, 44);  // low byte of 300
    EXPECT_EQ(b0.noCollide, 0);

    const VEK_RagdollBoneDef& b1 = def.d.bones[1];
    EXPECT_EQ(b1.kind, 2);
    EXPECT_STREQ(b1.shapeSource, "torso");
    EXPECT_EQ(b1.material, 4);
    EXPECT_EQ(b1.shape, 8);
    // The value is kept in a wider unsigned field; casting it back to int8_t gives -5 again.
    EXPECT_EQ((int8_t)b1.weightThreshold, -5);
    EXPECT_EQ(b1.noCollide, 1);  // 2 stores 1
    // "#Y" sets only y.
    EXPECT_FLOAT_EQ(b1.springStiffness[1], 40.0f);
    EXPECT_FLOAT_EQ(b1.springDamping[1], 0.5f);
    EXPECT_EQ(b1.springStiffness[0], 0.0f);
    EXPECT_EQ(b1.springDamping[2], 0.0f);

    // Keywords in any case; "#XYZ" sets all three axes.
    const VEK_RagdollBoneDef& b2 = def.d.bones[2];
    EXPECT_STREQ(b2.jointName, "head");
    EXPECT_EQ(b2.kind, 1);
    EXPECT_EQ(b2.parent, 1);
    for (int a = 0; a < 3; a++) {
        EXPECT_FLOAT_EQ(b2.springStiffness[a], 7.0f);
        EXPECT_FLOAT_EQ(b2.springDamping[a], 0.25f);
    }
}

TEST(RagdollDef, LinesThatTheGrammarIgnores) {
    struct Case {
        const char* name;
        const char* extra;  // appended after a two-bone definition
        int bone;
        const char* jointName;
        uint16_t kind;
        float ySpring;
    };
    // The two-bone base gives bone 0 the name "a" with kind 2 (#V_GROUP) and bone 1 the name "b"
    // with kind 1 (#V_JOINT). Each extra line must leave that data alone, apart from the name in
    // the unknown-kind case and the y spring of 9 from the lower-case axis word.
    const Case cases[] = {
        {"index at the count", "#bone 2 x #V_JOINT x 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0\n", 1, "b", 1, 0},
        {"negative index", "#bone -1 x #V_JOINT x 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0\n", 0, "a", 2, 0},
        {"unknown kind keeps the kind", "#bone 1 c #V_MESH x 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0\n", 1, "c", 1, 0},
        {"too few tokens", "#bone 1 short #V_GROUP x 0\n", 1, "b", 1, 0},
        {"unknown axis", "#spring_bone 1 #W 5 5\n", 1, "b", 1, 0},
        {"spring index at the count", "#spring_bone 2 #Y 5 5\n", 1, "b", 1, 0},
        {"other first token", "bone 1 z #V_GROUP x 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0\n", 1, "b", 1, 0},
        {"one character line", "#\n", 1, "b", 1, 0},
        {"lower-case axis word", "#spring_bone 1 #y 9 1\n", 1, "b", 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Def def;
        std::string text = std::string("#init_bone 2\n") + "#bone 0 a #V_GROUP g 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0\n" +
                           "#bone 1 b #V_JOINT j 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0\n" + c.extra;
        // Loading succeeds even when a line is ignored, and the count stays at 2.
        ASSERT_TRUE(def.Load(text));
        ASSERT_EQ(def.d.count, 2);
        EXPECT_STREQ(def.d.bones[c.bone].jointName, c.jointName);
        EXPECT_EQ(def.d.bones[c.bone].kind, c.kind);
        EXPECT_FLOAT_EQ(def.d.bones[1].springStiffness[1], c.ySpring);
    }
}

TEST(RagdollDef, MemoryReaderSplitsAtLineFeedsAndByte255AndKeepsTrailingCr) {
    Def def;
    // The lines end in CR LF, then a bare CR followed by byte 0xFF, and the last line has no
    // terminator at all.
    std::string text = "#init_bone 1\r\n#bone 0 root #V_JOINT root 0 #M_METAL #C_BOX 2.5 0 0 0 0 0 0 0 1\r";
    text += '\xFF';
    text += "#spring_bone 0 #X 3 1\r";  // the last line ends at the buffer's end
    ASSERT_TRUE(def.Load(text));
    EXPECT_EQ(def.d.bones[0].noCollide, 1);  // "1\r" reads as 1
    EXPECT_FLOAT_EQ(def.d.bones[0].mass, 2.5f);
    // A damping of 1 can only come from the spring line, so byte 0xFF must have split it from the
    // bone line.
    EXPECT_FLOAT_EQ(def.d.bones[0].springDamping[0], 1.0f);

    // The given length bounds the read: the spring line is cut off.
    Def cut;
    // end is the offset of 0xFF, so the given length stops just before the spring line.
    const size_t end = text.find('\xFF');
    ASSERT_TRUE(VEK_LoadRagdollDefFromMemory(&cut.d, text.data(), (int32_t)end));
    EXPECT_EQ(cut.d.bones[0].springDamping[0], 0.0f);
}

TEST(RagdollDef, FailuresLeaveTheDefinitionAsItWas) {
    Def def;
    // Only bone 1 is set; bone 0 keeps its zeroed fields.
    ASSERT_TRUE(def.Load("#init_bone 2\n#bone 1 keep #V_JOINT x 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0\n"));
    VEK_RagdollBoneDef* before = def.d.bones;

    // A missing file and a null buffer both return false and keep the earlier array and count.
    EXPECT_FALSE(VEK_LoadRagdollDefFile(&def.d, "/nonexistent/ragdoll.ini"));
    EXPECT_FALSE(VEK_LoadRagdollDefFromMemory(&def.d, nullptr, 10));
    EXPECT_EQ(def.d.bones, before);
    EXPECT_EQ(def.d.count, 2);

    Def empty;
    // With no "#init_bone" there is no array, so the bone line is dropped and the load fails.
    EXPECT_FALSE(empty.Load("#bone 0 a #V_JOINT a 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0\n"));
    EXPECT_EQ(empty.d.count, 0);
    EXPECT_EQ(empty.d.bones, nullptr);
    // Counts of zero and below are refused as well.
    EXPECT_FALSE(empty.Load("#init_bone 0\n"));
    EXPECT_FALSE(empty.Load("#init_bone -4\n"));
    EXPECT_EQ(empty.d.bones, nullptr);
}

TEST(RagdollDef, BoneIndicesStayInsideTheirOwnArray) {
    // The global count follows the last "#init_bone" of any definition; a
    // definition with fewer bones must not take lines for bones it lacks.
    Def small, big;
    // After both loads the global count is 40 while small owns only 2 bones. Index 30 and spring
    // index 39 pass the global bound, so small's own count is what must reject them.
    ASSERT_TRUE(small.Load("#init_bone 2\n"));
    ASSERT_TRUE(big.Load("#init_bone 40\n"));
    EXPECT_EQ(VEK_RAGDOLL_BONE_COUNT, 40);
    const std::string far = "#bone 30 x #V_JOINT x 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0";
    VEK_ParseRagdollLine(&small.d, far.data(), (int32_t)far.size());
    const std::string spring = "#spring_bone 39 #XYZ 1 1";
    VEK_ParseRagdollLine(&small.d, spring.data(), (int32_t)spring.size());
    VEK_ParseRagdollLine(&big.d, far.data(), (int32_t)far.size());
    EXPECT_STREQ(big.d.bones[30].jointName, "x");

    // A count past the limit is refused; the old array stays and the global
    // count still follows the line, so the index check above is what holds.
    EXPECT_TRUE(small.Load("#init_bone 999999999\n"));
    EXPECT_EQ(small.d.count, 2);
    const std::string past = "#bone 5 y #V_JOINT y 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0";
    // Index 5 is below the global count of 999999999 but past small's 2 bones.
    VEK_ParseRagdollLine(&small.d, past.data(), (int32_t)past.size());

    // A second "#init_bone" replaces the array with fresh, zeroed bones.
    ASSERT_TRUE(big.Load("#init_bone 3\n"));
    EXPECT_EQ(big.d.count, 3);
    // A fresh bone has an empty joint name and zero springs.
    EXPECT_STREQ(big.d.bones[0].jointName, "");
    EXPECT_EQ(big.d.bones[2].springStiffness[2], 0.0f);
}

TEST(RagdollDef, LongNamesAreCutTo31Characters) {
    Def def;
    // The quoted source holds a space. A result of exactly 31 n's shows the quotes are stripped
    // and the text past 31 characters is dropped.
    const std::string longName(50, 'n');
    ASSERT_TRUE(def.Load("#init_bone 1\n#bone 0 " + longName + " #V_GROUP \"" + longName +
                         " x\" 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 0\n"));
    EXPECT_EQ(std::string(def.d.bones[0].jointName), longName.substr(0, 31));
    EXPECT_EQ(std::string(def.d.bones[0].shapeSource), longName.substr(0, 31));
}

}  // namespace
