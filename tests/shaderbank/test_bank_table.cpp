// Every program of the bank's table, and the four deferred-lighting programs,
// builds and links on the software renderer and declares each uniform that
// the bank or a drawer sets, with the type it is set with.
#include "bank_fixture.h"
#include "shader_bank.h"

#include <vector>

using namespace banktest;

namespace {

enum class Kind { I, F, V2, V3, V4, M4, V2X24 };

struct ProgramRow {
    std::string stem;
    const char* frag;
    const char* geom;
    const char* vert;
};

struct UniformRow {
    std::string stem;
    std::string name;
    Kind kind;
    bool required;
};

std::vector<ProgramRow> Programs()
{
    std::vector<ProgramRow> rows;
#define BANK_PROGRAM(Stem, frag, geom, vert) rows.push_back({#Stem, frag, geom, vert});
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

// A stage that does not compile fails the test with its compiler log.
void ReportFailedCompile(VEK_GLName shader, const char* path)
{
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return;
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
    case Kind::F: return u.type == GL_FLOAT && u.size == 1;
    case Kind::V2: return u.type == GL_FLOAT_VEC2 && u.size == 1;
    case Kind::V3: return u.type == GL_FLOAT_VEC3 && u.size == 1;
    case Kind::V4: return u.type == GL_FLOAT_VEC4 && u.size == 1;
    case Kind::M4: return u.type == GL_FLOAT_MAT4 && u.size == 1;
    case Kind::V2X24: return u.type == GL_FLOAT_VEC2 && u.size == 24;
    }
    return false;
}

}  // namespace

class BankTable : public BankTest {};

TEST_F(BankTable, HoldsTheWholeBank)
{
    // 82 programs of the bank and the four deferred-lighting ones; 371 load-time
    // values; 363 per-draw locations.
    EXPECT_EQ(Programs().size(), 86u);
    size_t consts = 0, locs = 0;
#define BANK_CONST(Stem, name, TYPE, ...) ++consts;
#define BANK_LOC(Stem, Suffix, name, TYPE, SET) ++locs;
#include "shader_table.def"
    EXPECT_EQ(consts, 371u);
    EXPECT_EQ(locs, 363u);
}

TEST_F(BankTable, EveryProgramLinksAndDeclaresItsUniforms)
{
    const std::vector<UniformRow> uniforms = Uniforms();
    for (const ProgramRow& row : Programs()) {
        SCOPED_TRACE(row.stem);
        GLuint program = 0;
        if (row.geom)
            program = VEK_CreateGeometryShaderProgram(row.frag, row.geom, row.vert, SetVolumlineGeometryParams,
                                                      ReportFailedCompile);
        else if (row.vert)
            program = VEK_CreateShaderProgram(row.frag, row.vert, ReportFailedCompile);
        else
            program = VEK_CreateFragmentProgram(row.frag, ReportFailedCompile);
        EXPECT_NE(program, 0u);
        if (program == 0)
            continue;
        EXPECT_TRUE(Linked(program)) << ProgramLog(program);
        const auto active = ActiveUniforms(program);
        for (const UniformRow& u : uniforms) {
            if (u.stem != row.stem)
                continue;
            const auto it = active.find(u.name);
            if (it == active.end()) {
                EXPECT_FALSE(u.required) << "missing uniform " << u.name;
                continue;
            }
            EXPECT_TRUE(TypeFits(u.kind, it->second)) << u.name << " has type 0x" << std::hex << it->second.type;
        }
        glDeleteProgram(program);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(BankTable, TessellationDisplacementProgramBuildsWhereTheDriverCan)
{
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
    for (const char* attrib : {"in_position", "in_normal", "in_tangent", "in_uv"})
        EXPECT_GE(glGetAttribLocation(program, attrib), 0) << attrib;
    glDeleteProgram(program);
}
