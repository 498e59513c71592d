// Shape and material keywords and the object physics lines of model comments.
#include <gtest/gtest.h>

#include "vek_model.h"
#include "vek_physics_tags.h"

TEST(PhysicsTags, KeywordsMapToTheirNumbersCaseInsensitiveAndWhole) {
    struct Case {
        const char* text;
        int tag, material, plain;
    };
    // Each row gives the text, then the result of VEK_ParseShapeTag, then VEK_ParseMaterialTag,
    // then ParseShapeType. Matching ignores case and needs the whole word, so "#C_CONVEX",
    // "#C_BOX2" and "#M_STEEL" give the default 0. Words without "#" only count for
    // ParseShapeType, where CAPSULE and unknown words give -1.
    const Case cases[] = {
        {"#C_BOX", 0, 0, -1},        {"#c_box", 0, 0, -1},         {"#C_Sphere", 1, 0, -1},
        {"#C_CAPSULE", 2, 0, -1},    {"#C_ELIPSE", 3, 0, -1},      {"#C_CONE", 4, 0, -1},
        {"#C_CYLINDER", 5, 0, -1},   {"#C_TRIANGLE", 6, 0, -1},    {"#C_CONVEXHULL", 8, 0, -1},
        {"#C_CONVEX", 0, 0, -1},     {"#C_COMPOUND", 9, 0, -1},    {"#C_BOX2", 0, 0, -1},
        {"#M_WOOD", 0, 0, -1},       {"#m_metal", 0, 1, -1},       {"#M_RUBBER", 0, 2, -1},
        {"#M_PLASTIC", 0, 3, -1},    {"#M_GLASS", 0, 4, -1},       {"#M_GROUND", 0, 5, -1},
        {"#M_STEEL", 0, 0, -1},      {"BOX", 0, 0, 0},             {"sphere", 0, 0, 1},
        {"CYLINDER", 0, 0, 5},       {"TRIANGLE", 0, 0, 6},        {"CONVEX", 0, 0, 7},
        {"CONVEXHULL", 0, 0, 8},     {"Compound", 0, 0, 9},        {"CAPSULE", 0, 0, -1},
        {"", 0, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VEK_ParseShapeTag(c.text), c.tag) << c.text;
        EXPECT_EQ(VEK_ParseMaterialTag(c.text), c.material) << c.text;
        EXPECT_EQ(ParseShapeType(c.text), c.plain) << c.text;
    }
    // A null text gives the same results as an unknown word.
    EXPECT_EQ(VEK_ParseShapeTag(nullptr), 0);
    EXPECT_EQ(VEK_ParseMaterialTag(nullptr), 0);
    EXPECT_EQ(ParseShapeType(nullptr), -1);
}

TEST(PhysicsTags, ObjectPhysicsLinesFromTheModelComment) {
    struct Case {
        const char* comment;
        float mass, strength;
        int shape;
    };
    // Each row gives a model comment and the mass, strength and shape left after parsing, starting
    // from 7, 9 and 3. Fields the comment does not set, or sets to a rejected value, keep their
    // starting value.
    const Case cases[] = {
        {"#mass 250 #collision CONVEXHULL #strength 40", 250, 40, 8},
        {"#collision cylinder", 7, 9, 5},                // others keep their values
        {"#collision CAPSULE", 7, 9, -1},
        {"#mass,12.5", 12.5f, 9, 3},                      // comma separates
        {"#strength abc", 7, 0, 3},
        {"#MASS 1 #mass 2\r\n#Strength 3\r\n", 2, 3, 3},  // last wins; Windows line ends
        {"tree model \"#mass\" 5", 5, 9, 3},              // quotes group a token
        {"#mass", 7, 9, 3},                               // a key with no value is left alone
        {"#mass 0", 0, 9, 3},                             // 0 or a word: a fixed object
        {"#mass nan", 7, 9, 3},                           // no mass: the one before stays
        {"#mass 1e39", 7, 9, 3},
        {"#mass -5", 7, 9, 3},
        {"", 7, 9, 3},
    };
    for (const Case& c : cases) {
        VEK_Ms3d_model m;
        VEK_SetModelComment(&m, c.comment);
        // These starting values let each row show which fields the comment changed.
        ObjectPhysics p{7, 9, 3};
        EXPECT_TRUE(ParseObjectPhysicsKey(&p, &m)) << c.comment;
        EXPECT_FLOAT_EQ(p.mass, c.mass) << c.comment;
        EXPECT_FLOAT_EQ(p.strength, c.strength) << c.comment;
        EXPECT_EQ(p.collisionShape, c.shape) << c.comment;
        VEK_FreeModel(&m);
    }
    VEK_Ms3d_model bare;
    ObjectPhysics p{7, 9, 3};
    // A model with no comment set, or a null model, returns false and leaves the values unchanged.
    EXPECT_FALSE(ParseObjectPhysicsKey(&p, &bare));
    EXPECT_FLOAT_EQ(p.mass, 7);
    EXPECT_FALSE(ParseObjectPhysicsKey(&p, nullptr));
}
