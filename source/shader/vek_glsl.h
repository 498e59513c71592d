#pragma once
// GLSL program builder: one source file per stage, compiled, attached and
// linked into a program. Compile and link results are not checked here; the
// log callback sees every shader right after the build has compiled them all.
// Sources are read in text mode (CR LF becomes LF).
//
// A stage whose file is missing, empty or unreadable fails the whole build:
// nothing is created, one line goes to the message callback and the result
// is 0. Every builder needs a current context with GLEW loaded.

typedef unsigned int VEK_GLName;

// Called once per shader with its GL name and the source path it came from.
typedef void (*VEK_ShaderLogCallback)(VEK_GLName shader, const char* path);
// Called with the program after its shaders are attached, before linking.
typedef void (*VEK_ProgramParamCallback)(VEK_GLName program);
// Receives the builder's own failure lines (without a line end). With none
// installed they go to stderr.
typedef void (*VEK_ShaderMessageCallback)(const char* line);

void VEK_SetShaderMessageCallback(VEK_ShaderMessageCallback callback);
// Sends one line through the message callback (or to stderr).
void VEK_ShaderMessage(const char* line);

// The whole file as text with a terminating zero, malloc'd; null for a null
// path, a file that does not open or an empty file.
char* VEK_ReadShaderSource(const char* path);

// The source with `defines` (names or NAME=VALUE, separated by blanks) as
// #define lines right after its #version line (first, when it has none), and
// a #line directive so that the compiler's line numbers stay the file's.
// Null (and one message) for a define whose name is not a GLSL name or is a
// reserved one; malloc'd otherwise. Null or blank defines: a plain copy.
char* VEK_InsertShaderDefines(const char* source, const char* defines);

VEK_GLName VEK_CreateFragmentProgram(const char* fragPath, VEK_ShaderLogCallback log);
VEK_GLName VEK_CreateGeometryOnlyProgram(const char* geomPath, VEK_ShaderLogCallback log);
VEK_GLName VEK_CreateShaderProgram(const char* fragPath, const char* vertPath, VEK_ShaderLogCallback log);
VEK_GLName VEK_CreateGeometryShaderProgram(const char* fragPath, const char* geomPath, const char* vertPath,
                                           VEK_ProgramParamCallback params, VEK_ShaderLogCallback log);
VEK_GLName VEK_CreateTessellationProgram(const char* fragPath, const char* tessControlPath,
                                         const char* tessEvalPath, const char* geomPath, const char* vertPath,
                                         VEK_ProgramParamCallback params, VEK_ShaderLogCallback log);

// A program from the same sources as the builders above, with `defines`
// inserted into every stage (VEK_InsertShaderDefines). geomPath and vertPath
// may be null; a bad define fails the build as a missing source does.
VEK_GLName VEK_CreateProgramWithDefines(const char* fragPath, const char* geomPath, const char* vertPath,
                                        const char* defines, VEK_ProgramParamCallback params,
                                        VEK_ShaderLogCallback log);

// The pre-link geometry parameters (input and output primitive types, vertex
// count) through glProgramParameteriEXT or glProgramParameteriARB. Only where
// one of those extensions exists; false (and no call) otherwise, in which case
// the geometry source's own layout qualifiers decide.
bool VEK_HasGeometryProgramParameters();
bool VEK_SetGeometryProgramParameters(VEK_GLName program, unsigned inputType, unsigned outputType,
                                      int verticesOut);
// One of those parameters (GL_GEOMETRY_INPUT_TYPE_EXT, GL_GEOMETRY_OUTPUT_TYPE_EXT or
// GL_GEOMETRY_VERTICES_OUT_EXT), on the same terms.
bool VEK_SetGeometryProgramParameter(VEK_GLName program, unsigned pname, int value);
// GL_MAX_GEOMETRY_OUTPUT_VERTICES of the driver, 0 when it cannot be told.
int VEK_GetMaxGeometryOutputVertices();
// Whether tessellation stages can be built (GL 4.0 or GL_ARB_tessellation_shader).
bool VEK_HasTessellation();
