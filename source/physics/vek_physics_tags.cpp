// Shape and material keywords, and the object physics lines of model comments.
#include "vek_physics_tags.h"
#include "vek_file_faults.h"
#include "vek_model.h"
#include "vek_tokenizer.h"

#include <cstdlib>
#include <strings.h>

namespace {

// One keyword and the number it parses to; the tables below are scanned in order, so if two
// entries shared a text the first would win.
struct Word {
    const char* text;
    int32_t value;
};

// Compares whole strings ignoring case, so "sphere" against kShapeWords gives 1 while "SPH" or
// "#C_SPHERE" gives the fallback; a null text also gives the fallback.
int32_t Lookup(const char* text, const Word* words, int count, int32_t fallback) {
    if (!text) return fallback;
    for (int i = 0; i < count; i++)
        if (strcasecmp(text, words[i].text) == 0) return words[i].value;
    return fallback;
}

// The values follow VEK_ShapeType, so a tag parses straight to the type the shape builders take.
const Word kShapeTags[] = {
    {"#C_BOX", 0},  {"#C_SPHERE", 1},   {"#C_CAPSULE", 2},  {"#C_ELIPSE", 3},   {"#C_CONE", 4},
    {"#C_CYLINDER", 5}, {"#C_TRIANGLE", 6}, {"#C_CONVEXHULL", 8}, {"#C_COMPOUND", 9},
};
const Word kMaterialTags[] = {
    {"#M_WOOD", 0}, {"#M_METAL", 1}, {"#M_RUBBER", 2}, {"#M_PLASTIC", 3}, {"#M_GLASS", 4}, {"#M_GROUND", 5},
};
const Word kShapeWords[] = {
    {"BOX", 0},      {"SPHERE", 1},     {"CYLINDER", 5}, {"TRIANGLE", 6},
    {"CONVEX", 7},   {"CONVEXHULL", 8}, {"COMPOUND", 9},
};

}  // namespace

int32_t VEK_ParseShapeTag(const char* text) {
    return Lookup(text, kShapeTags, sizeof(kShapeTags) / sizeof(kShapeTags[0]), 0);
}

int32_t VEK_ParseMaterialTag(const char* text) {
    return Lookup(text, kMaterialTags, sizeof(kMaterialTags) / sizeof(kMaterialTags[0]), 0);
}

// Unlike the two tag parsers, an unknown word gives -1, VEK_SHAPE_NONE, rather than a box.
int32_t ParseShapeType(const char* text) {
    return Lookup(text, kShapeWords, sizeof(kShapeWords) / sizeof(kShapeWords[0]), -1);
}

bool ParseObjectPhysicsKey(ObjectPhysics* physics, const VEK_Ms3d_model* model) {
    if (!model || !model->comment) return false;
    char** tokens = nullptr;
    const int32_t count = VEK_TokenizeLine(model->comment, &tokens);
    // Stopping one short of count means the last token is never read as a key, since it has no
    // value after it; keys may repeat and each one is applied in turn, so for "#strength" and
    // "#collision" the last one stands.
    for (int32_t i = 0; i + 1 < count; i++) {
        const char* key = tokens[i];
        const char* value = tokens[i + 1];
        // atof turns a strength that is no number into 0; the file path names the model in mass
        // messages, with "model" when it has none.
        if (strcasecmp(key, "#mass") == 0)
            VEK_ReadMassValue(model->filePath ? model->filePath : "model", "#mass", value, VEK_OBJECT_DEFAULT_MASS,
                              &physics->mass, true);
        else if (strcasecmp(key, "#strength") == 0)
            physics->strength = (float)atof(value);
        else if (strcasecmp(key, "#collision") == 0)
            physics->collisionShape = ParseShapeType(value);
    }
    // Each token and then the array itself are released with free, so VEK_TokenizeLine must hand
    // out malloc'ed memory.
    for (int32_t i = 0; i < count; i++) free(tokens[i]);
    free(tokens);
    return true;
}
