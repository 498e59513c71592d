// Every program of the bank's table, and the four deferred-lighting programs,
// builds and links on the software renderer and declares each uniform that
// the bank or a drawer sets, with the type it is set with; and every uniform
// a program uses is one the table sets, with no texture unit read as two
// sampler types.
#include "bank_fixture.h"
#include "deferred_lighting.h"
#include "shader_bank.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

using namespace banktest;

namespace {

// The type a table row sets a uniform with, checked against the linked program by TypeFits; V2X24
// matches only a vec2 array of exactly 24 elements.
enum class Kind { I, F, V2, V3, V4, M4, V2X24 };

// Stage source paths of one table program; geom is null for deferred-lighting rows, and the build
// test picks its builder from which of these are non-null.
struct ProgramRow {
    std::string stem;
    const char* frag;
    const char* geom;
    const char* vert;
};

// required is true for BANK_CONST and BANK_EXTRA rows and follows SET for BANK_LOC rows, so only a
// location nothing writes may be absent from the linked program.
struct UniformRow {
    std::string stem;
    std::string name;
    Kind kind;
    bool required;
};

struct LoadedProgram {
    std::string stem;
    GLuint program;
};

// The handles of the loaded bank and of the deferred-lighting programs.
std::vector<LoadedProgram> LoadedPrograms()
{
    std::vector<LoadedProgram> v;
// Each table row expands to one push_back: #Stem gives the row's name and g##Stem##Program pastes
// the global handle that LoadAllShaders fills, so the handles keep table order.
#define BANK_PROGRAM(Stem, frag, geom, vert) v.push_back({#Stem, g##Stem##Program});
#define DEFERRED_PROGRAM(Stem, frag, vert) v.push_back({#Stem, g##Stem##Program});
#include "shader_table.def"
    return v;
}

std::vector<ProgramRow> Programs()
{
    std::vector<ProgramRow> rows;
#define BANK_PROGRAM(Stem, frag, geom, vert) rows.push_back({#Stem, frag, geom, vert});
// Deferred rows get a null geometry path, so they build through the vertex-and-fragment branch.
#define DEFERRED_PROGRAM(Stem, frag, vert) rows.push_back({#Stem, frag, nullptr, vert});
#include "shader_table.def"
    return rows;
}

std::vector<UniformRow> Uniforms()
{
    std::vector<UniformRow> rows;
#define BANK_CONST(Stem, name, TYPE, ...) rows.push_back({#Stem, name, Kind::TYPE, true});
#define BANK_LOC(Stem, Suffix, name, TYPE, SET) rows.push_back({#Stem, name, Kind::TYPE, SET != 0});
#define BANK_EXTRA(Stem, name, TYPE) rows.push_back({#Stem, name, Kind::TYPE, true});
#include "shader_table.def"
    return rows;
}

// Names of the uniforms a GLSL file declares, comments left out.
std::set<std::string> DeclaredUniforms(const char* path)
{
    std::set<std::string> names;
    // A null path, such as a program with no geometry stage, yields an empty set, so callers can
    // pass every stage without checking.
    if (!path)
        return names;
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::string code;
    const std::string raw = text.str();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw.compare(i, 2, "//") == 0)
            i = raw.find('\n', i) == std::string::npos ? raw.size() : raw.find('\n', i);
        else if (raw.compare(i, 2, "/*") == 0)
            i = raw.find("*/", i) == std::string::npos ? raw.size() : raw.find("*/", i) + 1;
        else
            code += raw[i];
    }
    std::istringstream words(code);
    std::string word, type, list;
    // After the word "uniform", the next word is the type and the text up to ';' is the name list:
    // "uniform vec2 a, b[24];" gives items " a" and " b[24]", and each scan stops at the first
    // character that is not alphanumeric or '_', giving a and b.
    while (words >> word) {
        if (word != "uniform" || !(words >> type) || !std::getline(words, list, ';'))
            continue;
        std::istringstream items(list);
        for (std::string item; std::getline(items, item, ',');) {
            size_t b = 0;
            while (b < item.size() && isspace((unsigned char)item[b]))
                ++b;
            size_t e = b;
            while (e < item.size() && (isalnum((unsigned char)item[e]) || item[e] == '_'))
                ++e;
            if (e > b)
                names.insert(item.substr(b, e - b));
        }
    }
    return names;
}

bool IsSampler(GLenum type)
{
    return type == GL_SAMPLER_1D || type == GL_SAMPLER_2D || type == GL_SAMPLER_3D || type == GL_SAMPLER_CUBE ||
           type == GL_SAMPLER_1D_SHADOW || type == GL_SAMPLER_2D_SHADOW;
}

// A stage that does not compile fails the test with its compiler log.
void ReportFailedCompile(VEK_GLName shader, const char* path)
{
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return;
    // The compiler log is cut at 4096 bytes; the buffer starts zeroed, so it is terminated even if
    // nothing is written.
    char log[4096] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    ADD_FAILURE() << path << ":\n" << log;
}

bool TypeFits(Kind kind, const ActiveUniform& u)
{
    switch (kind) {
    case Kind::I:
        return u.type == GL_INT || u.type == GL_SAMPLER_2D || u.type == GL_SAMPLER_2D_SHADOW ||
               u.type == GL_SAMPLER_CUBE || u.type == GL_SAMPLER_3D;
    // The size == 1 checks reject arrays, so a scalar row never matches an array uniform of the
    // same name.
    case Kind::F: return u.type == GL_FLOAT && u.size == 1;
    case Kind::V2: return u.type == GL_FLOAT_VEC2 && u.size == 1;
    case Kind::V3: return u.type == GL_FLOAT_VEC3 && u.size == 1;
    case Kind::V4: return u.type == GL_FLOAT_VEC4 && u.size == 1;
    case Kind::M4: return u.type == GL_FLOAT_MAT4 && u.size == 1;
    case Kind::V2X24: return u.type == GL_FLOAT_VEC2 && u.size == 24;
    }
    // Reached only for a Kind value outside the listed enumerators.
    return false;
}

}  // namespace

class BankTable : public BankTest {};

TEST_F(BankTable, HoldsTheWholeBank)
{
    // 83 programs of the bank and the four deferred-lighting ones; 376 load-time
    // values; 363 per-draw locations.
    EXPECT_EQ(Programs().size(), 87u);
    size_t consts = 0, locs = 0;
#define BANK_CONST(Stem, name, TYPE, ...) ++consts;
#define BANK_LOC(Stem, Suffix, name, TYPE, SET) ++locs;
#include "shader_table.def"
    EXPECT_EQ(consts, 376u);
    EXPECT_EQ(locs, 363u);
}

TEST_F(BankTable, EveryProgramLinksAndDeclaresItsUniforms)
{
    const std::vector<UniformRow> uniforms = Uniforms();
    for (const ProgramRow& row : Programs()) {
        SCOPED_TRACE(row.stem);
        GLuint program = 0;
        // A geometry stage takes the geometry builder with SetVolumlineGeometryParams; without
        // one, a vertex stage gives a two-stage program, and a row with neither builds from its
        // fragment stage alone.
        if (row.geom)
            program = VEK_CreateGeometryShaderProgram(row.frag, row.geom, row.vert, SetVolumlineGeometryParams,
                                                      ReportFailedCompile);
        else if (row.vert)
            program = VEK_CreateShaderProgram(row.frag, row.vert, ReportFailedCompile);
        else
            program = VEK_CreateFragmentProgram(row.frag, ReportFailedCompile);
        EXPECT_NE(program, 0u);
        // A failed build yields handle 0, and the uniform checks are skipped rather than run
        // against it.
        if (program == 0)
            continue;
        EXPECT_TRUE(Linked(program)) << ProgramLog(program);
        const auto active = ActiveUniforms(program);
        // Names declared in any stage count, since a uniform may live in the vertex or geometry
        // source rather than the fragment one.
        std::set<std::string> declared = DeclaredUniforms(row.frag);
        for (const char* stage : {row.geom, row.vert})
            for (const std::string& name : DeclaredUniforms(stage))
                declared.insert(name);
        for (const UniformRow& u : uniforms) {
            if (u.stem != row.stem)
                continue;
            const auto it = active.find(u.name);
            if (it == active.end()) {
                // A lookup nothing writes may find nothing, unless the source
                // declares the uniform and then leaves it unused.
                EXPECT_FALSE(u.required) << "missing uniform " << u.name;
                EXPECT_FALSE(declared.count(u.name)) << "declared but not active: " << u.name;
                continue;
            }
            // The type is printed in hex so it can be matched against the GL enum values.
            EXPECT_TRUE(TypeFits(u.kind, it->second)) << u.name << " has type 0x" << std::hex << it->second.type;
        }
        // Each program is deleted inside the loop, so the single error check after it covers every
        // build.
        glDeleteProgram(program);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(BankTable, EveryUniformAProgramUsesIsSetByTheTable)
{
    // A uniform nobody sets reads 0: a sampler then reads unit 0, a factor
    // wipes out what it scales.
    std::set<std::pair<std::string, std::string>> set, unit0;
// set holds each stem and name pair some table row writes; a BANK_LOC row counts only when its SET
// is nonzero.
#define BANK_CONST(Stem, name, TYPE, ...) set.insert({#Stem, name});
#define BANK_LOC(Stem, Suffix, name, TYPE, SET) \
    if (SET)                                    \
        set.insert({#Stem, name});
#define BANK_EXTRA(Stem, name, TYPE) set.insert({#Stem, name});
// BANK_UNIT0 lists uniforms the table leaves reading 0; they are accepted only when the linked
// type is a sampler, so a scalar left at 0 still fails.
#define BANK_UNIT0(Stem, name) unit0.insert({#Stem, name});
#include "shader_table.def"
    LoadAllShaders();
    for (const LoadedProgram& p : LoadedPrograms()) {
        ASSERT_TRUE(Linked(p.program)) << p.stem;
        for (const auto& [name, u] : ActiveUniforms(p.program)) {
            // Built-in gl_ uniforms are set by the driver and never appear in the table.
            if (name.rfind("gl_", 0) == 0)
                continue;
            // For example, a sampler listed only by BANK_UNIT0 passes, while a float with the same
            // pair of names fails, because only the first set covers non-samplers.
            const bool fromTable = set.count({p.stem, name}) || (IsSampler(u.type) && unit0.count({p.stem, name}));
            EXPECT_TRUE(fromTable) << p.stem << ": " << name << " (type 0x" << std::hex << u.type
                                   << ") is used but never set";
        }
    }
    FreeAllShaders();
}

TEST_F(BankTable, NoTextureUnitIsReadAsTwoSamplerTypes)
{
    // Two sampler types on one unit make every draw of the program invalid
    // on a driver that checks it.
    LoadAllShaders();
    for (const LoadedProgram& p : LoadedPrograms()) {
        // Maps each texture unit to the first sampler type and name found on it.
        std::map<GLint, std::pair<GLenum, std::string>> units;
        for (const auto& [name, u] : ActiveUniforms(p.program)) {
            if (!IsSampler(u.type))
                continue;
            for (GLint e = 0; e < u.size; ++e) {
                // Each element of a sampler array is queried by its own "name[e]" location, since
                // elements may be set to different units.
                const std::string element = u.size > 1 ? name + "[" + std::to_string(e) + "]" : name;
                GLint unit = -1;
                glGetUniformiv(p.program, glGetUniformLocation(p.program, element.c_str()), &unit);
                // insert keeps the first entry for a unit: a sampler2D and a sampler2DShadow both
                // left on unit 0 fail here, while two sampler2D uniforms on one unit pass.
                const auto [it, added] = units.insert({unit, {u.type, element}});
                EXPECT_TRUE(added || it->second.first == u.type)
                    << p.stem << ": unit " << unit << " is read as " << it->second.second << " and " << element;
            }
        }
    }
    FreeAllShaders();
}

TEST_F(BankTable, TessellationDisplacementProgramBuildsWhereTheDriverCan)
{
    // Without tessellation stages on the driver, the test is skipped instead of failing.
    if (!VEK_HasTessellation())
        GTEST_SKIP() << "no tessellation stages on this driver";
    const GLuint program = VEK_CreateTessellationProgram(
        "shader/tessellation_displacement.frag", "shader/tessellation_displacement.ctrl",
        "shader/tessellation_displacement.eval", "shader/tessellation_displacement.geom",
        "shader/tessellation_displacement.vert", SetTessellationGeometryParams, ReportFailedCompile);
    ASSERT_NE(program, 0u);
    EXPECT_TRUE(Linked(program)) << ProgramLog(program);
    const auto active = ActiveUniforms(program);
    for (const char* name : {"modelview", "diffuseImg", "normalImg", "dispMap", "innerTess", "outerTess",
                             "dispScale", "dispBezier", "lpos", "ShadowPower", "far_d", "shadowtexsize",
                             "shadowbias", "tex0", "tex3", "alpha", "water_y", "FogMode"})
        EXPECT_TRUE(active.count(name)) << name;
    // A negative location means the attribute is not active in the linked program.
    for (const char* attrib : {"in_position", "in_normal", "in_tangent", "in_uv"})
        EXPECT_GE(glGetAttribLocation(program, attrib), 0) << attrib;
    glDeleteProgram(program);
}
