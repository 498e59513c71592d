/*
 * Reads the model list files line by line and loads each "#"-key entry: building and extra models
 * directly, and helicopter, ship, car, actor and program entries through loader hooks that other
 * subsystems install, while keeping each entry's folder or path. LoadModelList sets the texture
 * options and calls LoadModelListFile, which releases the earlier entries first (all of them for a
 * global list, only the non-global ones for a map list) and then parses every line. Lines of a
 * global list mark their models, so a later map list leaves them loaded. LoadModelListTextures
 * re-reads a list and loads only its models' textures, stopping between lines when its thread is
 * told to stop.
 */
#include "model_lists.h"

#include "asset_lists.h"
#include "line_tokens.h"
#include "log.h"
#include "shader_bank.h"
#include "vek_file_faults.h"
#include "vek_model_options.h"
#include "vek_physics_tags.h"
#include "vek_texture.h"
#include "vek_textfile.h"
#include "vek_thread.h"
#include "vek_tokenizer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

VEK_Ms3d_model gExtraModels[EXTRA_MODEL_COUNT];
uint8_t gExtraModelGlobal[EXTRA_MODEL_COUNT];
uint8_t gBuildingModelGlobal[BUILDING_MODEL_COUNT];
int32_t gBuildingModelCount = 0;
float gMaxBuildingRadius = 0;
uint8_t gModelListLod = 0;
float gWorkstation[4];
float gHelipadLights[HELIPAD_LIGHT_COUNT][4];
int32_t gHelipadLightCount = 0;
float gListColors[LIST_COLOR_COUNT][3];
int32_t gListColorIndex = 0;

std::string gListedHeliFolders[LISTED_DEF_CAPACITY];
int32_t gListedHeliCount = 0;
ListedShipEntry gListedShips[LISTED_DEF_CAPACITY];
int32_t gListedShipCount = 0;
std::string gListedCarFolders[LISTED_DEF_CAPACITY];
int32_t gListedCarCount = 0;
std::string gListedActorModelPaths[ACTOR_MODEL_COUNT];
std::string gListedActorAnimationPaths[ACTOR_ANIMATION_COUNT];
std::string gListedProgramPaths[LISTED_PROGRAM_COUNT];

// Every hook starts null; ParseModelListLine skips a null hook but still records the entry.
ModelListLoaders gModelListLoaders = {};

// ---- Seams: filled by the issues that build these services ------------------

namespace {

// The list being read, for the fault lines; lines handed in alone name the kind.
std::string sModelListFile = "model list";

// Uses the list's current "#SetLOD" choice and refreshes the loading screen after each model.
void LoadListedModel(VEK_Ms3d_model* model, const char* path, bool withTextures)
{
    VEK_SetLodLoading(gModelListLod);
    VEK_LoadModel(model, path, 0);
    if (withTextures)
        VEK_LoadModelTextures(model);
    RefreshLoadingScreen();
}

void LoadBuildingModel(int32_t n, const char* path, uint8_t global)
{
    // The count only grows: index 5 read while the count is 3 makes it 6, and a later index 2
    // leaves it at 6.
    gBuildingModelCount = std::max(gBuildingModelCount, n + 1);
    BuildingModelInfo& info = gBuildingModelInfos[n];
    // The record is reset before the load, so a reused index does not keep the settings of the
    // model it held before.
    info.mass = 0;
    info.strength = 0;
    info.collisionShape = -1;
    info.animationSpeed = 0.01f;
    info.manualAnimation = 0;
    info.shaderTags = 0;

    VEK_Ms3d_model* model = &gBuildingModels[n];
    VEK_SetLodLoading(gModelListLod);
    VEK_LoadModel(model, path, 0);
    VEK_LoadModelTextures(model);
    // One zeroed setting per group of the model itself; a level of detail may have more groups,
    // which is why the draw code checks the size.
    info.groupSettings.assign(VEK_GetGroupCount(model), BuildingGroupSetting{0, 0.0f});
    if (ApplyModelShaderTags(model))
        info.shaderTags = 1;
    RefreshLoadingScreen();

    if (model->comment) {
        // The cheap substring check comes first; the value is the token after the first
        // case-insensitive "#anim_speed" token, and a key that is the last token leaves 0.01.
        if (strcasestr(model->comment, "#anim_speed")) {
            LineTokens tokens(model->comment);
            for (int32_t i = 0; i + 1 < tokens.count; ++i)
                if (strcasecmp(tokens[i], "#anim_speed") == 0) {
                    info.animationSpeed = (float)atof(tokens[i + 1]);
                    break;
                }
        }
        // Unlike "#anim_speed", "#anim_manual" is matched case-sensitively.
        if (strstr(model->comment, "#anim_manual"))
            info.manualAnimation = 1;
    }
    // Animated models loop from frame 1 at once unless the comment asks for manual animation.
    if (VEK_HasAnimation(model) && !info.manualAnimation) {
        VEK_PlayAnimationFrom(model, 1.0f);
        VEK_SetAnimationLoop(model, 1);
    }
    for (int32_t g = 0; g < (int32_t)info.groupSettings.size(); ++g) {
        const VEK_ModelGroup* group = VEK_GetGroup(model, g);
        if (!group || !group->comment)
            continue;
        if (strstr(group->comment, "#alpha_zero"))
            info.groupSettings[g].alphaZero = 1;
        if (strstr(group->comment, "#nodetail"))
            info.groupSettings[g].noDetail = 1.0f;
    }
    // The defaults 0, 0 and -1 go in, and the model's physics key may override any of them.
    ObjectPhysics physics = {info.mass, info.strength, info.collisionShape};
    ParseObjectPhysicsKey(&physics, model);
    info.mass = physics.mass;
    info.strength = physics.strength;
    info.collisionShape = physics.collisionShape;
    // The largest radius only grows across loads.
    gMaxBuildingRadius = std::max(gMaxBuildingRadius, model->originRadius);
    info.smokeJoint = VEK_FindJoint(model, "#smoke");
    // smokeValue is only written when the "#smoke" joint has a comment; otherwise it keeps the
    // value it already held.
    if (info.smokeJoint >= 0) {
        const char* comment = VEK_GetJointComment(model, info.smokeJoint);
        if (comment)
            info.smokeValue = atoi(comment);
    }
    // The global mark is only set here, never cleared.
    if (global)
        gBuildingModelGlobal[n] = 1;
    CollectFlareGroups(&info.lights, model);
}

// The tokens each key needs after it.
struct KeyArity {
    const char* key;
    int32_t values;
};
// A line needs its key plus this many tokens: "#s_model" needs 7 tokens in all, "#SetLOD" needs 2.
// Unknown keys are ignored without a log.
const KeyArity kKeys[] = {
    {"#workstation", 4}, {"#helipad_light", 5}, {"#SetLOD", 1},     {"#h_model", 1},
    {"#s_model", 6},     {"#c_model", 1},       {"#m_model", 2},    {"#s_actor", 2},
    {"#s_animation", 2}, {"#s_program", 2},     {"#b_model", 2},    {"#rgb", 4},
};

}  // namespace

void ParseModelListLine(char* line, int32_t length, uint8_t global)
{
    // Lines shorter than two characters are skipped before they are tokenised.
    if (!line || length < 2)
        return;
    LineTokens t(line);
    if (t.count == 0)
        return;
    const char* key = t[0];
    const KeyArity* known = nullptr;
    for (const KeyArity& k : kKeys)
        if (strcasecmp(key, k.key) == 0)
            known = &k;
    if (!known)
        return;
    // For example "#b_model 4" has 2 tokens where 3 are needed, so it is logged and skipped.
    if (t.count < known->values + 1) {
        LogText((std::string("model list line lacks values: ") + line).c_str());
        return;
    }
    auto is = [&](const char* name) { return strcasecmp(key, name) == 0; };

    if (is("#workstation")) {
        for (int i = 0; i < 4; ++i)
            gWorkstation[i] = (float)atof(t[1 + i]);
    } else if (is("#helipad_light")) {
        const int32_t index = atoi(t[1]);
        // An index outside 0..9 is dropped silently; the count becomes the highest index + 1, so
        // index 3 after a count of 1 gives 4.
        if (index >= 0 && index < HELIPAD_LIGHT_COUNT) {
            for (int i = 0; i < 4; ++i)
                gHelipadLights[index][i] = (float)atof(t[2 + i]);
            gHelipadLightCount = std::max(gHelipadLightCount, index + 1);
        }
    } else if (is("#SetLOD")) {
        // Any non-zero value turns level-of-detail loading on.
        gModelListLod = atoi(t[1]) != 0 ? 1 : 0;
    } else if (is("#h_model")) {
        // The last record stays free for the helicopter the player flies.
        if (gListedHeliCount < LISTED_HELI_LIMIT) {
            // The slot is the count before the increment, so the entries fill 0, 1, 2 and so on in
            // list order.
            const int32_t slot = gListedHeliCount++;
            gListedHeliFolders[slot] = t[1];
            if (gModelListLoaders.loadVehicleDef)
                gModelListLoaders.loadVehicleDef(slot, t[1]);
        } else {
            LogText((std::string("model list: no helicopter record left for ") + t[1]).c_str());
        }
    } else if (is("#s_model")) {
        // A ship line beyond the ten records is dropped without a log, unlike a helicopter line.
        if (gListedShipCount < LISTED_DEF_CAPACITY) {
            const int32_t slot = gListedShipCount++;
            ListedShipEntry& e = gListedShips[slot];
            e.folder = t[1];
            // The mass starts at 0 before the read; the read falls back to SHIP_DEFAULT_MASS when
            // the token gives no usable mass.
            e.value = 0.0f;
            VEK_ReadMassValue(sModelListFile.c_str(), "#s_model mass", t[2], SHIP_DEFAULT_MASS, &e.value, true);
            e.shape = ParseShapeType(t[3]);
            e.vector[0] = (float)atof(t[4]);
            e.vector[1] = (float)atof(t[5]);
            e.vector[2] = (float)atof(t[6]);
            // The three read values are the x, y and z; the fourth component is fixed at 1.
            e.vector[3] = 1.0f;
            if (gModelListLoaders.loadShipDef)
                gModelListLoaders.loadShipDef(slot, e.folder.c_str(), e.value, e.shape, e.vector);
        }
    } else if (is("#c_model")) {
        if (gListedCarCount < LISTED_DEF_CAPACITY) {
            const int32_t slot = gListedCarCount++;
            gListedCarFolders[slot] = t[1];
            if (gModelListLoaders.loadCarDef)
                gModelListLoaders.loadCarDef(slot, t[1]);
        }
    } else if (is("#m_model")) {
        const int32_t index = atoi(t[1]);
        // Extra model 0 is never loaded from a list: indexes start at 1.
        if (index >= 1 && index < EXTRA_MODEL_COUNT) {
            LoadListedModel(&gExtraModels[index], t[2], true);
            if (global)
                gExtraModelGlobal[index] = 1;
        }
    } else if (is("#s_actor")) {
        const int32_t index = atoi(t[1]);
        if (index >= 0 && index < ACTOR_MODEL_COUNT) {
            gListedActorModelPaths[index] = t[2];
            // Actor models always load with level of detail on, and the list's own setting is put
            // back afterwards.
            VEK_SetLodLoading(1);
            if (gModelListLoaders.loadActorModel)
                gModelListLoaders.loadActorModel(index, t[2]);
            VEK_SetLodLoading(gModelListLod);
            RefreshLoadingScreen();
        }
    } else if (is("#s_animation")) {
        const int32_t index = atoi(t[1]);
        if (index >= 0 && index < ACTOR_ANIMATION_COUNT) {
            gListedActorAnimationPaths[index] = t[2];
            if (gModelListLoaders.loadActorAnimation)
                gModelListLoaders.loadActorAnimation(index, t[2]);
            RefreshLoadingScreen();
        }
    } else if (is("#s_program")) {
        const int32_t index = atoi(t[1]);
        if (index >= 0 && index < LISTED_PROGRAM_COUNT) {
            gListedProgramPaths[index] = t[2];
            if (gModelListLoaders.loadActorProgram)
                gModelListLoaders.loadActorProgram(index, t[2]);
            RefreshLoadingScreen();
        }
    } else if (is("#b_model")) {
        const int32_t index = atoi(t[1]);
        if (index >= 0 && index < BUILDING_MODEL_COUNT)
            LoadBuildingModel(index, t[2], global);
    } else if (is("#rgb")) {
        const int32_t index = atoi(t[1]);
        // The index is reset on every "#rgb" line and kept only for a valid non-zero index: "#rgb
        // 3 1 0 0" stores (1, 0, 0) in colour 3 and sets the index to 3, while "#rgb 0 ..." or
        // "#rgb 60 ..." leaves it at 0.
        gListColorIndex = 0;
        if (index >= 0 && index < LIST_COLOR_COUNT) {
            for (int i = 0; i < 3; ++i)
                gListColors[index][i] = (float)atof(t[2 + i]);
            if (index != 0)
                gListColorIndex = index;
        }
    }
}

bool ReadModelListLine(FILE* file, std::string& out, bool* cut)
{
    out.clear();
    if (cut)
        *cut = false;
    // Calling at the end of the file gives false with out empty; an empty line before more text
    // still gives true.
    int c = fgetc(file);
    if (c == EOF)
        return false;
    // A carriage return before the line feed is not removed and stays in out.
    while (c != EOF && c != '\n' && c != 255) {
        // Bytes past the limit are still read but dropped, so the next call starts at the next
        // line.
        if ((int32_t)out.size() < MODEL_LIST_LINE_MAX)
            out.push_back((char)c);
        else if (cut)
            *cut = true;
        c = fgetc(file);
    }
    // Byte 255 stands for the end of the file: this line is the last.
    if (c == 255)
        while (fgetc(file) != EOF) {
        }
    return true;
}

bool LoadModelListFile(const char* path, uint8_t global)
{
    FILE* file = VEK_OpenTextFile(path, "r");
    if (!file) {
        // The open fails before any release, so the models loaded earlier stay.
        LogFileFault(path, OpenFaultText(errno, path) + (global ? ", no global models" : ", no map models"));
        return false;
    }
    // Releasing comes before reading so that the new lines fill emptied records and counts.
    ReleaseListedModels(global);
    sModelListFile = path;
    std::string line;
    while (ReadModelListLine(file, line)) {
        // Each line is logged with "done" after it, so a line with no "done" after it in the log
        // is the one still being handled.
        LogText(line.c_str());
        // ParseModelListLine takes a writable line, so the text is copied with a terminating zero.
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        ParseModelListLine(buffer.data(), (int32_t)line.size(), global);
        LogText("done");
    }
    sModelListFile = "model list";
    fclose(file);
    return true;
}

bool LoadModelList(const char* path, uint8_t global)
{
    // Only the count of helipad lights is reset; the light values from the earlier list stay in
    // the array.
    gHelipadLightCount = 0;
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    VEK_SetTextureWrap(GL_REPEAT);
    return LoadModelListFile(path, global);
}

void ReleaseListedModels(uint8_t releaseAll)
{
    // The hook frees the definitions before the counts are zeroed; the stored folder strings are
    // kept.
    if (gModelListLoaders.freeDefinitions)
        gModelListLoaders.freeDefinitions();
    gListedCarCount = 0;
    gListedShipCount = 0;
    gListedHeliCount = 0;
    for (int32_t i = 0; i < EXTRA_MODEL_COUNT; ++i)
        if (releaseAll || !gExtraModelGlobal[i])
            VEK_ReleaseModel(&gExtraModels[i], 0);
    // Only the building entries released here lose their group settings: a
    // global building model keeps them for the placements that use it.
    for (int32_t i = 0; i < BUILDING_MODEL_COUNT; ++i)
        if (releaseAll || !gBuildingModelGlobal[i]) {
            VEK_ReleaseModel(&gBuildingModels[i], 0);
            gBuildingModelInfos[i].groupSettings.clear();
        }
}

void LoadModelListLineTextures(const char* line, int32_t length)
{
    // Only "#m_model", "#s_actor" and "#b_model" lines with at least a key, an index and a path
    // load textures here; every other line is ignored.
    if (!line || length < 2)
        return;
    LineTokens t(line);
    if (t.count < 3)
        return;
    const int32_t index = atoi(t[1]);
    if (strcasecmp(t[0], "#m_model") == 0 && index >= 1 && index < EXTRA_MODEL_COUNT)
        VEK_LoadModelTextures(&gExtraModels[index]);
    else if (strcasecmp(t[0], "#s_actor") == 0 && index >= 0 && index < ACTOR_MODEL_COUNT) {
        if (gModelListLoaders.loadActorModelTextures)
            gModelListLoaders.loadActorModelTextures(index);
    } else if (strcasecmp(t[0], "#b_model") == 0 && index >= 0 && index < BUILDING_MODEL_COUNT)
        VEK_LoadModelTextures(&gBuildingModels[index]);
}

// The second parameter is unused. A list that cannot be opened returns without a log, and a null
// thread never stops early.
void LoadModelListTextures(const char* path, uint8_t, VEK_Thread* thread)
{
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    VEK_SetTextureWrap(GL_REPEAT);
    FILE* file = VEK_OpenTextFile(path, "r");
    if (!file)
        return;
    std::string line;
    // The stop flag is checked before each line, so a stop takes effect once the current line's
    // textures are loaded.
    while (!(thread && thread->stop.load()) && ReadModelListLine(file, line))
        LoadModelListLineTextures(line.c_str(), (int32_t)line.size());
    fclose(file);
}

// Takes the token after the first case-insensitive match of key; a key that is the last token
// counts as not found.
static bool FindLineKeyToken(const char* line, const char* key, std::string& value)
{
    LineTokens t(line);
    for (int32_t i = 0; i + 1 < t.count; ++i)
        if (strcasecmp(t[i], key) == 0) {
            value = t[i + 1];
            return true;
        }
    return false;
}

// out is left untouched when the key is missing; for the line "#a 5 #b 2.5", key "#b" gives 2
// because atoi stops at the point.
bool FindLineKeyInt(const char* line, const char* key, int32_t* out)
{
    std::string value;
    if (!line || !key || !FindLineKeyToken(line, key, value))
        return false;
    *out = atoi(value.c_str());
    return true;
}

bool FindLineKeyFloat(const char* line, const char* key, float* out)
{
    std::string value;
    if (!line || !key || !FindLineKeyToken(line, key, value))
        return false;
    *out = (float)atof(value.c_str());
    return true;
}
