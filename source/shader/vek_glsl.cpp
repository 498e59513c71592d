/*
 * Builds GL shader programs from source files. Each public creator marks the stages it uses.
 * BuildProgram then reads every source, optionally splices #define lines in after the #version
 * line, and creates, sources, compiles, reports, attaches, links and deletes the shaders in that
 * order. Sources are checked before any GL object exists, so an early failure returns 0 with
 * nothing to clean up, and its message goes to the callback set by VEK_SetShaderMessageCallback or
 * to stderr. The rest asks the driver's own extension list about the geometry-shader parameter
 * call, the geometry output limit and tessellation support.
 */
#include "vek_glsl.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vek_textfile.h"

// Process-wide; while it is null, messages go to stderr.
static VEK_ShaderMessageCallback sMessageCallback = nullptr;

void VEK_SetShaderMessageCallback(VEK_ShaderMessageCallback callback)
{
    // Passing null restores stderr output.
    sMessageCallback = callback;
}

void VEK_ShaderMessage(const char* line)
{
    if (sMessageCallback)
        sMessageCallback(line);
    else
        fprintf(stderr, "%s\n", line);
}

char* VEK_ReadShaderSource(const char* path)
{
    // Read in text mode; the buffer is released with free(), as BuildProgram does.
    return VEK_ReadFileAlloc(path, "rt");
}

static bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

static bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// "#define NAME VALUE" lines of the blank-separated list; false on a name
// the preprocessor would refuse (GL_ and double underscores are reserved).
static bool DefineLines(const char* defines, std::string* out, std::string* bad)
{
    // A null list counts as empty and yields no lines.
    const char* p = defines ? defines : "";
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (!*p)
            break;
        const char* start = p;
        // A token runs to the next blank, so a value cannot contain spaces.
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        const std::string token(start, p);
        // Only the first '=' splits, so later ones stay in the value; for example, "USE_FOG
        // LIGHTS=4" yields "#define USE_FOG" and "#define LIGHTS 4".
        const size_t eq = token.find('=');
        const std::string name = token.substr(0, eq);
        // Rejects an empty name as in "=4", a leading digit, a GL_ prefix, any double underscore,
        // and a trailing '=' with no value.
        bool ok = !name.empty() && IsNameStart(name[0]) && name.compare(0, 3, "GL_") != 0 &&
                  name.find("__") == std::string::npos && !(eq != std::string::npos && eq + 1 == token.size());
        for (char c : name)
            ok = ok && IsNameChar(c);
        // out may already hold lines from earlier tokens; the caller drops it on false.
        if (!ok) {
            *bad = token;
            return false;
        }
        *out += "#define " + name + (eq == std::string::npos ? std::string() : " " + token.substr(eq + 1)) + "\n";
    }
    return true;
}

char* VEK_InsertShaderDefines(const char* source, const char* defines)
{
    if (!source)
        return nullptr;
    std::string lines, bad;
    if (!DefineLines(defines, &lines, &bad)) {
        // The message is the only report; BuildProgram adds none when this returns null.
        VEK_ShaderMessage(("shader define not valid [" + bad + "]: program not built").c_str());
        return nullptr;
    }
    const std::string text(source);
    // Past blank and comment lines to the #version line, if there is one.
    size_t at = 0, lineNo = 0, versionEnd = std::string::npos;
    // Assumed when no #version line leads the source, which keeps the #line arithmetic below on
    // the pre-3.30 rule.
    int version = 110;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        const size_t first = text.find_first_not_of(" \t\r", at);
        ++lineNo;
        // A line holding only spaces, tabs or a carriage return (first lands on or past its
        // newline, or is npos) is skipped, as is a // comment; lineNo still counts both.
        if (first >= next - (end == std::string::npos ? 0 : 1) || text.compare(first, 2, "//") == 0) {
            at = next;
            continue;
        }
        if (text.compare(first, 1, "#") == 0) {
            const size_t word = text.find_first_not_of(" \t", first + 1);
            if (word != std::string::npos && text.compare(word, 7, "version") == 0) {
                versionEnd = next;
                // atoi skips blanks and stops at the first non-digit, so "#version 330 core" gives
                // 330.
                version = atoi(text.c_str() + word + 7);
            }
        }
        break;
    }
    // Without defines the text comes back unchanged, but copied, so the caller always frees the
    // result.
    if (lines.empty())
        return strdup(source);
    std::string head, tail = text;
    size_t linesBefore = 0;
    if (versionEnd != std::string::npos) {
        head = text.substr(0, versionEnd);
        // A #version line that ends the file has no newline of its own; without one the first
        // #define would run on into it.
        if (head.back() != '\n')
            head += "\n";
        tail = text.substr(versionEnd);
        // Counts the lines up to and including #version, skipped blank and comment lines among
        // them.
        linesBefore = lineNo;
    }
    // Before 3.30 "#line n" numbers the line after it n + 1, from 3.30 on n.
    const size_t lineArg = version >= 330 ? linesBefore + 1 : linesBefore;
    const std::string result = head + lines + "#line " + std::to_string(lineArg) + "\n" + tail;
    return strdup(result.c_str());
}

namespace {

// Stages in the order they are created, sourced, compiled, attached and
// detached. The log callback goes by the argument order instead (fragment
// first, vertex last), which is reportOrder.
enum { kVertex, kTessControl, kTessEval, kGeometry, kFragment, kStageCount };

const GLenum kStageTypes[kStageCount] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                         GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
// Position k holds the stage reported k-th.
const int kReportOrder[kStageCount] = {kFragment, kTessControl, kTessEval, kGeometry, kVertex};

// source is malloc'd and owned from reading until FreeSources; shader stays 0 for an unused stage
// or one not yet created.
struct Stage {
    bool used = false;
    const char* defines = nullptr;
    const char* path = nullptr;
    char* source = nullptr;
    GLuint shader = 0;
};

void FreeSources(Stage* stages)
{
    for (int i = 0; i < kStageCount; ++i) {
        free(stages[i].source);
        // Reset so that a second call on the same stages frees nothing twice.
        stages[i].source = nullptr;
    }
}

GLuint BuildProgram(Stage* stages, VEK_ProgramParamCallback params, VEK_ShaderLogCallback log)
{
    // Every source first: a missing one must not reach the compiler, and a
    // failed build leaves no GL objects behind.
    for (int i = 0; i < kStageCount; ++i) {
        if (!stages[i].used)
            continue;
        stages[i].source = VEK_ReadShaderSource(stages[i].path);
        if (stages[i].source && stages[i].defines) {
            char* withDefines = VEK_InsertShaderDefines(stages[i].source, stages[i].defines);
            free(stages[i].source);
            stages[i].source = withDefines;
            // InsertShaderDefines has already reported the bad define; FreeSources also frees the
            // sources read for earlier stages.
            if (!withDefines) {
                FreeSources(stages);
                return 0;
            }
        }
        if (!stages[i].source) {
            VEK_ShaderMessage(("shader source missing [" + std::string(stages[i].path ? stages[i].path : "(null)") +
                               "]: program not built")
                                  .c_str());
            FreeSources(stages);
            return 0;
        }
    }

    for (int i = 0; i < kStageCount; ++i) {
        if (!stages[i].used)
            continue;
        stages[i].shader = glCreateShader(kStageTypes[i]);
        if (stages[i].shader == 0) {
            // The driver lacks this stage (e.g. no tessellation).
            VEK_ShaderMessage(("shader stage not supported [" + std::string(stages[i].path) + "]: program not built")
                                  .c_str());
            // Only earlier stages can hold shaders; unused ones stay 0 and are skipped.
            for (int j = 0; j < i; ++j)
                if (stages[j].shader)
                    glDeleteShader(stages[j].shader);
            FreeSources(stages);
            return 0;
        }
    }
    for (int i = 0; i < kStageCount; ++i) {
        if (!stages[i].used)
            continue;
        const GLchar* text = stages[i].source;
        glShaderSource(stages[i].shader, 1, &text, nullptr);
    }
    // glShaderSource copies the text into the shader object, so the buffers can be freed before
    // compiling.
    FreeSources(stages);
    for (int i = 0; i < kStageCount; ++i)
        if (stages[i].used)
            glCompileShader(stages[i].shader);

    // Runs after every compile and before linking, so the callback can read each shader's compile
    // status and info log.
    if (log) {
        for (int k = 0; k < kStageCount; ++k) {
            const Stage& s = stages[kReportOrder[k]];
            if (s.used)
                log(s.shader, s.path);
        }
    }

    const GLuint program = glCreateProgram();
    for (int i = 0; i < kStageCount; ++i)
        if (stages[i].used)
            glAttachShader(program, stages[i].shader);
    // Runs between attach and link, so program parameters it sets, such as the geometry ones
    // below, are in place when the link reads them.
    if (params)
        params(program);
    glLinkProgram(program);
    // After linking the shaders are no longer needed; detaching and deleting them leaves the
    // program as the only object.
    for (int i = 0; i < kStageCount; ++i)
        if (stages[i].used)
            glDetachShader(program, stages[i].shader);
    for (int i = 0; i < kStageCount; ++i)
        if (stages[i].used)
            glDeleteShader(stages[i].shader);
    // Returned whether or not the link succeeded; callers check its link status.
    return program;
}

void Use(Stage* stages, int stage, const char* path)
{
    stages[stage].used = true;
    stages[stage].path = path;
}

}  // namespace

VEK_GLName VEK_CreateFragmentProgram(const char* fragPath, VEK_ShaderLogCallback log)
{
    Stage stages[kStageCount];
    Use(stages, kFragment, fragPath);
    return BuildProgram(stages, nullptr, log);
}

VEK_GLName VEK_CreateGeometryOnlyProgram(const char* geomPath, VEK_ShaderLogCallback log)
{
    Stage stages[kStageCount];
    Use(stages, kGeometry, geomPath);
    return BuildProgram(stages, nullptr, log);
}

VEK_GLName VEK_CreateShaderProgram(const char* fragPath, const char* vertPath, VEK_ShaderLogCallback log)
{
    Stage stages[kStageCount];
    Use(stages, kFragment, fragPath);
    Use(stages, kVertex, vertPath);
    return BuildProgram(stages, nullptr, log);
}

VEK_GLName VEK_CreateGeometryShaderProgram(const char* fragPath, const char* geomPath, const char* vertPath,
                                           VEK_ProgramParamCallback params, VEK_ShaderLogCallback log)
{
    Stage stages[kStageCount];
    Use(stages, kFragment, fragPath);
    Use(stages, kGeometry, geomPath);
    Use(stages, kVertex, vertPath);
    return BuildProgram(stages, params, log);
}

VEK_GLName VEK_CreateTessellationProgram(const char* fragPath, const char* tessControlPath,
                                         const char* tessEvalPath, const char* geomPath, const char* vertPath,
                                         VEK_ProgramParamCallback params, VEK_ShaderLogCallback log)
{
    Stage stages[kStageCount];
    Use(stages, kFragment, fragPath);
    Use(stages, kTessControl, tessControlPath);
    Use(stages, kTessEval, tessEvalPath);
    Use(stages, kGeometry, geomPath);
    Use(stages, kVertex, vertPath);
    return BuildProgram(stages, params, log);
}

VEK_GLName VEK_CreateProgramWithDefines(const char* fragPath, const char* geomPath, const char* vertPath,
                                        const char* defines, VEK_ProgramParamCallback params,
                                        VEK_ShaderLogCallback log)
{
    Stage stages[kStageCount];
    Use(stages, kFragment, fragPath);
    // Geometry and vertex stages are optional here: a null path leaves the stage out instead of
    // failing the build.
    if (geomPath)
        Use(stages, kGeometry, geomPath);
    if (vertPath)
        Use(stages, kVertex, vertPath);
    // Every stage, used or not, gets the same list; BuildProgram reads it only for used ones.
    for (Stage& s : stages)
        s.defines = defines;
    return BuildProgram(stages, params, log);
}

// GLEW's extension flags cannot be trusted here: with glewExperimental it
// marks an extension present whenever its entry points resolve, and Mesa
// resolves every name. The driver's own list decides.
static bool HasExtension(const char* name)
{
    GLint count = 0;
    // glGetStringi is a null pointer when the context predates 3.0, and then only the single
    // string is searched.
    if (glGetStringi) {
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const char* e = (const char*)glGetStringi(GL_EXTENSIONS, (GLuint)i);
            if (e && strcmp(e, name) == 0)
                return true;
        }
        // A non-empty indexed list decides; only an empty one falls through to the single string.
        if (count > 0)
            return false;
    }
    // Core profiles give no string here, and null counts as no extension.
    const char* all = (const char*)glGetString(GL_EXTENSIONS);
    if (!all)
        return false;
    const size_t n = strlen(name);
    // Whole-name match: searching for GL_ARB_foo in "GL_ARB_foobar GL_ARB_foo" rejects the first
    // hit at the 'b', and the next strstr finds the second.
    for (const char* p = strstr(all, name); p; p = strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

static PFNGLPROGRAMPARAMETERIEXTPROC GeometryParameterFunction()
{
    // The entry point must resolve and the extension must be listed; EXT is tried before ARB, and
    // both share one function type.
    if (glProgramParameteriEXT && HasExtension("GL_EXT_geometry_shader4"))
        return glProgramParameteriEXT;
    if (glProgramParameteriARB && HasExtension("GL_ARB_geometry_shader4"))
        return glProgramParameteriARB;
    return nullptr;
}

bool VEK_HasGeometryProgramParameters()
{
    return GeometryParameterFunction() != nullptr;
}

bool VEK_SetGeometryProgramParameter(VEK_GLName program, unsigned pname, int value)
{
    PFNGLPROGRAMPARAMETERIEXTPROC set = GeometryParameterFunction();
    if (!set)
        return false;
    set(program, (GLenum)pname, value);
    return true;
}

bool VEK_SetGeometryProgramParameters(VEK_GLName program, unsigned inputType, unsigned outputType, int verticesOut)
{
    // Only the first call is checked: once the function has been found, the later two find it too.
    if (!VEK_SetGeometryProgramParameter(program, GL_GEOMETRY_INPUT_TYPE_EXT, (int)inputType))
        return false;
    VEK_SetGeometryProgramParameter(program, GL_GEOMETRY_OUTPUT_TYPE_EXT, (int)outputType);
    VEK_SetGeometryProgramParameter(program, GL_GEOMETRY_VERTICES_OUT_EXT, verticesOut);
    return true;
}

int VEK_GetMaxGeometryOutputVertices()
{
    // GL 3.2 has geometry shaders without either extension.
    if (!GLEW_VERSION_3_2 && !HasExtension("GL_EXT_geometry_shader4") && !HasExtension("GL_ARB_geometry_shader4"))
        return 0;
    GLint value = 0;
    glGetIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES_EXT, &value);
    // A failed query leaves value at 0, and any non-positive result is reported as 0.
    return value > 0 ? value : 0;
}

bool VEK_HasTessellation()
{
    // Needs both the version or the extension and a resolved glPatchParameteri entry point.
    return (GLEW_VERSION_4_0 || HasExtension("GL_ARB_tessellation_shader")) && glPatchParameteri;
}
