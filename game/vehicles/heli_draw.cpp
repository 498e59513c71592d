/*
 * Draws helicopters through a shared draw list. GatherHeliDrawSubject snapshots an instance's
 * bodies and models. CurrentHeliDrawScene snapshots camera, player and terrain state.
 * BuildHeliDrawList turns both into HeliDrawItems in sList, and WalkHeliDrawList draws them,
 * setting textures, program, depth and blend per item. The full, rays, shadow, normals and
 * placement passes each rebuild sList before walking it, so a list is valid only until the next
 * build. Menu and placement helicopters use definition models without bodies.
 */
#include "heli_draw.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "active_vehicle.h"
#include "asset_lists.h"
#include "camera_state.h"
#include "game_hooks.h"
#include "model_visibility.h"
#include "nearest_vehicle.h"
#include "player_state.h"
#include "render_state.h"
#include "screen_textures.h"
#include "terrain_grid.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_shadow_cascades.h"
#include "world_programs.h"

namespace {

// The list reused by every pass and instance. Each build writes it, and it is walked before the
// next build.
std::vector<HeliDrawItem> sList;

// "#TextureUnit4" fills the fifth texture slot of a material.
const int kUnit4Slot = 5;

// Reads only the first material. Returns 0 when the model or its materials are missing.
uint32_t MaterialTexture(const VEK_Ms3d_model* m, int slot)
{
    if (!m || m->materialCount == 0 || !m->materials)
        return 0;
    return m->materials[0].textures[slot];
}

// Unknown sources give texture 0, which unbinds the unit.
uint32_t Resolve(const HeliTextureBind& b)
{
    switch (b.source) {
    case HELI_TEXTURE_MAIN:
        return MaterialTexture(b.model, 0);
    case HELI_TEXTURE_UNIT4:
        return MaterialTexture(b.model, kUnit4Slot);
    case HELI_TEXTURE_FLAT_NORMAL:
        return StartTextureByPath("gfx/zeronmap.png");
    case HELI_TEXTURE_INSTRUMENTS:
        return gScreenTexture1;
    default:
        return 0;
    }
}

// Leaves the given unit active; callers switch back to unit 0 themselves.
void BindUnit(int unit, uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void Bind(int unit, const HeliTextureBind& b)
{
    // A KEEP source leaves whatever the previous item or the caller bound.
    if (b.source != HELI_TEXTURE_KEEP)
        BindUnit(unit, Resolve(b));
}

// The view a list is walked from: the model-view before an item's own
// matrix, and the projection; read once, at the first hull draw.
struct ListView {
    bool read = false;
    float modelview[16];
    float projection[16];
};

// How many of the nearest shadow cascades the item's model reaches from the
// view: its bounding sphere's farthest eye distance.
int32_t ItemCascades(const HeliDrawItem& it, ListView* view)
{
    const VEK_Ms3d_model* m = it.model;
    if (!m || !(m->boundRadius >= 0.0f))
        return 4;
    // The matrices are read once per walk, at the first item that needs them.
    if (!view->read) {
        glGetFloatv(GL_MODELVIEW_MATRIX, view->modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, view->projection);
        view->read = true;
    }
    const float* a = it.matrix.m;
    const float* c = m->boundCentre;
    float w[3];
    float scale = 0.0f;
    for (int r = 0; r < 3; ++r) {
        w[r] = a[r] * c[0] + a[4 + r] * c[1] + a[8 + r] * c[2] + a[12 + r];
        scale = std::max(scale, std::sqrt(a[4 * r] * a[4 * r] + a[4 * r + 1] * a[4 * r + 1] + a[4 * r + 2] * a[4 * r + 2]));
    }
    const float* v = view->modelview;
    float viewScale = 0.0f;
    for (int r = 0; r < 3; ++r)
        viewScale = std::max(viewScale, std::sqrt(v[4 * r] * v[4 * r] + v[4 * r + 1] * v[4 * r + 1] + v[4 * r + 2] * v[4 * r + 2]));
    const float eyeZ = v[2] * w[0] + v[6] * w[1] + v[10] * w[2] + v[14];
    const float depth = -eyeZ + m->boundRadius * scale * viewScale;
    return VEK_CascadesReached(view->projection, VEK_SHADOW_CASCADE_FAR_DEPTHS, VEK_SHADOW_CASCADE_COUNT, depth);
}

void Select(const HeliDrawItem& it, const HeliDrawScene& s, ListView* view)
{
    // The program matrix's y translation becomes the height argument for the cockpit, meters and
    // man shaders.
    const float y = it.programMatrix.m[13];
    switch (it.program) {
    // KEEP leaves the previous item's program bound.
    case HELI_PROGRAM_KEEP:
        break;
    case HELI_PROGRAM_NONE:
        glUseProgram(0);
        break;
    case HELI_PROGRAM_HELI:
        UseHeliShader(it.programMatrix.m, s.mirror, s.shadow, s.b4r, s.refr, ItemCascades(it, view));
        break;
    case HELI_PROGRAM_ROTOR:
        UseRotorShader(it.programMatrix.m);
        break;
    case HELI_PROGRAM_COCKPIT:
        UseCockpitShader(s.mirror, y, s.shadow, s.refr);
        break;
    case HELI_PROGRAM_COCKPITMETERS:
        UseCockpitmetersShader(s.mirror, y, s.refr);
        break;
    case HELI_PROGRAM_MAN:
        UseManShader(s.mirror, y, 0.0f, s.refr);
        break;
    case HELI_PROGRAM_NORMAL:
        UseNormalShader();
        break;
    }
}

void Draw(const HeliDrawItem& it)
{
    switch (it.draw) {
    case HELI_DRAW_FULL:
        VEK_DrawModel(it.model);
        break;
    case HELI_DRAW_GEOMETRY:
        VEK_DrawModelGeometry(it.model);
        break;
    case HELI_DRAW_GROUP:
        VEK_DrawModelVao(it.model, it.group);
        break;
    }
}

// Returns false and leaves out untouched when there is no body.
bool BodyMatrix(const VEK_PhysicObject* object, VEK_Matrix* out)
{
    if (!object || !object->body)
        return false;
    VEK_GetBodyTransform(out, object->body);
    return true;
}

// object->body must be non-null; callers reach this only after BodyMatrix succeeded.
VEK_Ms3d_model* BodyModel(const VEK_PhysicObject* object)
{
    const auto* record = static_cast<const VEK_BodyUserRecord*>(object->body->getUserPointer());
    return record ? record->model : nullptr;
}

// Fills a subject from a definition's own models at a matrix, without bodies.
void DefinitionSubject(VehicleDef* def, const VEK_Matrix& matrix, HeliDrawSubject* out)
{
    *out = HeliDrawSubject();
    // A definition subject has no rotor bodies, loose pieces or passengers. Each door is fixed at
    // the given matrix.
    out->values = def;
    out->hull = &def->hullModel;
    out->glass = &def->glassModel;
    for (int i = 0; i < VEHICLE_ADD_MODEL_COUNT; ++i)
        out->add[i] = &def->addModels[i];
    out->hullMatrix = matrix;
    // Negative counts become 0, and counts above capacity are cut to it.
    out->doorCount = std::clamp(def->doorCount, 0, (int32_t)VEHICLE_DOOR_CAPACITY);
    for (int32_t d = 0; d < out->doorCount; ++d)
        out->doors[d] = {&def->doors[d].doorModel, 0, matrix};
}

// The instance's list for the pass in sList; the scene it was built with.
HeliDrawScene BuildInstanceList(VehicleInstance* heli, HeliPass pass, float mirror, float shadow, float b4r,
                                float refr)
{
    HeliDrawSubject subject;
    GatherHeliDrawSubject(heli, &subject);
    const HeliDrawScene scene = CurrentHeliDrawScene(mirror, shadow, b4r, refr);
    BuildHeliDrawList(pass, subject, scene, sList);
    return scene;
}

template <typename PerInstance>
void ForEachInstance(PerInstance draw)
{
    // A null instance array draws nothing.
    for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i)
        draw(&gVehicleInstances[i]);
}

}  // namespace

void GatherHeliDrawSubject(VehicleInstance* heli, HeliDrawSubject* out)
{
    *out = HeliDrawSubject();
    VEK_Matrix hull;
    // An instance without a hull body is not in the world: nothing to draw.
    if (!heli || !BodyMatrix(heli->hullBody, &hull))
        return;
    out->values = heli->defValues;
    out->hull = &heli->hullModel;
    out->glass = &heli->glassModel;
    for (int i = 0; i < VEHICLE_ADD_MODEL_COUNT; ++i)
        out->add[i] = &heli->addModels[i];
    out->hullMatrix = hull;
    // The main rotor heading is the Euler x angle of its body.
    if (BodyMatrix(heli->mainRotorBody, &out->mainRotorMatrix)) {
        out->hasMainRotorBody = 1;
        out->mainRotorBodyModel = BodyModel(heli->mainRotorBody);
        btVector3 euler;
        VEK_GetBodyEuler(&euler, heli->mainRotorBody->body);
        out->mainRotorHeading = euler.x();
    }
    out->hasSecondRotorBody = BodyMatrix(heli->tailRotorBody, &out->secondRotorMatrix) ? 1 : 0;
    out->rotorSpeed = heli->rotorSpeed;
    out->elementCount = std::clamp(heli->pieceCount, 0, (int32_t)LOOSE_PIECE_CAPACITY);
    // A loose piece gets a model only while it has a body; that model is the child group of the
    // first added model.
    for (int32_t i = 0; i < out->elementCount; ++i) {
        HeliElementView& e = out->elements[i];
        e.model = nullptr;
        if (BodyMatrix(heli->pieces[i].body, &e.bodyMatrix))
            e.model = VEK_GetChildModel(&heli->addModels[0], heli->pieces[i].group);
    }
    out->doorCount = std::clamp(heli->doorCount, 0, (int32_t)VEHICLE_DOOR_CAPACITY);
    for (int32_t d = 0; d < out->doorCount; ++d) {
        HeliDoorView& v = out->doors[d];
        v.model = &heli->doors[d].doorModel;
        v.loose = BodyMatrix(heli->doors[d].looseBody, &v.bodyMatrix) ? 1 : 0;
    }
    out->controlled = heli->index == gControlledHeli ? 1 : 0;
    int32_t seats[PASSENGER_SEAT_CAPACITY];
    // The seats to show come from ShownPassengerSeats. Without the actor hook, each passenger
    // model is null.
    out->passengerCount = ShownPassengerSeats(heli->seatCount, heli->seats, seats);
    for (int32_t i = 0; i < out->passengerCount; ++i) {
        out->passengerSeats[i] = seats[i];
        out->passengers[i] = gActorModelHook ? gActorModelHook(heli->seats[seats[i]].actor) : nullptr;
    }
}

HeliDrawScene CurrentHeliDrawScene(float mirror, float shadow, float b4r, float refr)
{
    HeliDrawScene s;
    s.camera[0] = gCamera.x;
    s.camera[1] = gCamera.y;
    s.camera[2] = gCamera.z;
    s.mirror = mirror;
    s.shadow = shadow;
    s.b4r = b4r;
    s.refr = refr;
    s.playerOnFoot = gPlayerOnFoot;
    s.playerMode = gPlayerMode;
    s.playerModel = &gPlayerModel;
    // A ragdoll is reported only when the hook exists and returns true.
    s.hasRagdoll = gPlayerRagdollBoneHook && gPlayerRagdollBoneHook(&s.ragdollMatrix) ? 1 : 0;
    s.gridColumns = gTerrain.columns;
    s.gridRows = gTerrain.rows;
    s.cellWidth = gTerrain.cellSizeX;
    s.cellDepth = gTerrain.cellSizeZ;
    s.visible = IsModelVisible;
    return s;
}

void WalkHeliDrawList(const std::vector<HeliDrawItem>& list, const HeliDrawScene& scene)
{
    ListView view;
    for (const HeliDrawItem& it : list) {
        // Unit 1 is bound before unit 0, and unit 0 is left active so the program and the draw see
        // it.
        Bind(1, it.unit1);
        Bind(0, it.unit0);
        glActiveTexture(GL_TEXTURE0);
        Select(it, scene, &view);
        // Depth writes and blend plus alpha test are switched per item and restored right after
        // it, so no item inherits them.
        if (!it.depthWrite)
            glDepthMask(GL_FALSE);
        if (it.blendAlpha) {
            glEnable(GL_BLEND);
            glEnable(GL_ALPHA_TEST);
        }
        glPushMatrix();
        glMultMatrixf(it.matrix.m);
        Draw(it);
        glPopMatrix();
        if (it.blendAlpha) {
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
        }
        if (!it.depthWrite)
            glDepthMask(GL_TRUE);
        // A disc's program is not left for the draws after it.
        if (it.program == HELI_PROGRAM_ROTOR)
            glUseProgram(0);
    }
}

void SearchlightPosition(const VehicleInstance* heli, float out[4])
{
    // Without a hull body the matrix stays identity. An out-of-range joint leaves the hull origin
    // as the position.
    VEK_Matrix hull = VEK_SetMatrixIdentity();
    BodyMatrix(heli->hullBody, &hull);
    VEK_Vec4 p(hull.m[12], hull.m[13], hull.m[14], 1.0f);
    if (heli->searchlightJoint >= 0 && heli->searchlightJoint < heli->hullModel.jointCount)
        VEK_GetJointRestPositionWorld(&heli->hullModel, heli->searchlightJoint, hull, &p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = 1.0f;
}

// ---- The full shaded draw ------------------------------------------------------------------

void DrawVehicles(float mirror, float shadow, float b4r, float refr)
{
    // The player model is drawn first, through its hook.
    if (gDrawPlayerModelHook)
        gDrawPlayerModelHook(mirror, shadow, b4r, refr);
    for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i) {
        // The frame draws the vehicle nearest the camera on its own.
        if (gNearestVehicle.kind == NEAREST_HELI && gNearestVehicle.index == gVehicleInstances[i].index)
            continue;
        DrawVehicle(&gVehicleInstances[i], mirror, shadow, b4r, refr);
    }
    // Colour and material are reset for the draws that follow.
    glColor4f(1, 1, 1, 1);
    SetMaterial();
}

void DrawVehicle(VehicleInstance* heli, float mirror, float shadow, float b4r, float refr)
{
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    if (gAircraftMode || !heli) {
        glDisable(GL_ALPHA_TEST);
        return;
    }
    const HeliDrawScene scene = BuildInstanceList(heli, HELI_PASS_FULL, mirror, shadow, b4r, refr);
    if (!sList.empty()) {
        // Unit 2 holds the environment map and unit 1 the hull's unit-4 texture, for items that
        // keep those units.
        BindUnit(2, StartTextureByPath("gfx/env2.dds"));
        BindUnit(1, MaterialTexture(&heli->hullModel, kUnit4Slot));
        glActiveTexture(GL_TEXTURE0);
        WalkHeliDrawList(sList, scene);
    }
    // The program goes back to 0, unit 0 becomes active and face culling is back on for the next
    // draw.
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
}

// ---- The geometry passes ---------------------------------------------------------------------

void DrawVehiclesRaysPass()
{
    ForEachInstance(DrawVehicleRaysGeometry);
}

void DrawVehicleRaysGeometry(VehicleInstance* heli)
{
    if (gAircraftMode)
        return;
    // The rays pass binds no textures beforehand; only the items' own binds apply.
    const HeliDrawScene scene = BuildInstanceList(heli, HELI_PASS_RAYS, 0, 0, 0, 0);
    WalkHeliDrawList(sList, scene);
    glEnable(GL_CULL_FACE);
}

void DrawVehiclesGeometry()
{
    CallFrameSeam(gDrawPlayerModelGeometryHook);
    ForEachInstance(DrawVehicleShadowGeometry);
}

void DrawVehicleShadowGeometry(VehicleInstance* heli)
{
    if (gAircraftMode)
        return;
    // The shadow pass likewise binds nothing before walking its list.
    const HeliDrawScene scene = BuildInstanceList(heli, HELI_PASS_SHADOW, 0, 0, 0, 0);
    WalkHeliDrawList(sList, scene);
}

void DrawVehiclesNormals()
{
    CallFrameSeam(gDrawPlayerModelShadedHook);
    ForEachInstance(DrawVehicleNormalPass);
}

void DrawVehicleNormalPass(VehicleInstance* heli)
{
    if (gAircraftMode)
        return;
    const HeliDrawScene scene = BuildInstanceList(heli, HELI_PASS_NORMALS, 0, 0, 0, 0);
    if (!sList.empty()) {
        // The normals pass puts the flat normal map on unit 1.
        BindUnit(1, StartTextureByPath("gfx/zeronmap.png"));
        glActiveTexture(GL_TEXTURE0);
        WalkHeliDrawList(sList, scene);
    }
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_CULL_FACE);
}

void DrawVehicleGlassMasks()
{
    if (gAircraftMode)
        return;
    // Only the glass model is drawn, at the hull matrix, with whatever program is current.
    // Instances without a hull body are skipped.
    ForEachInstance([](VehicleInstance* heli) {
        VEK_Matrix m;
        if (!BodyMatrix(heli->hullBody, &m))
            return;
        glPushMatrix();
        glMultMatrixf(m.m);
        VEK_DrawModel(&heli->glassModel);
        glPopMatrix();
    });
}

// ---- Outside the pool ---------------------------------------------------------------------------

void DrawMenuHelicopter(VEK_Matrix matrix)
{
    HeliDrawSubject subject;
    DefinitionSubject(&gMenuHeliDef, matrix, &subject);
    const float camera[3] = {gCamera.x, gCamera.y, gCamera.z};
    // CollectDoorDrawList chooses the doors. Only those whose model has geometryState 2 are drawn,
    // each at the menu matrix.
    CollectDoorDrawList(subject.doors, subject.doorCount, matrix, camera, nullptr, &gDoorDrawList);
    for (int32_t i = 0; i < gDoorDrawList.count; ++i) {
        VEK_Ms3d_model* door = subject.doors[gDoorDrawList.entries[i].door].model;
        if (door->geometryState != 2)
            continue;
        glPushMatrix();
        glMultMatrixf(matrix.m);
        VEK_DrawModel(door);
        glPopMatrix();
    }
}

void DrawPlacementHelicopter(VehicleDef* def, VEK_Matrix matrix, float mirror, float shadow, float b4r, float refr)
{
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    if (gAircraftMode || !def) {
        glDisable(GL_ALPHA_TEST);
        return;
    }
    HeliDrawSubject subject;
    DefinitionSubject(def, matrix, &subject);
    const HeliDrawScene scene = CurrentHeliDrawScene(mirror, shadow, b4r, refr);
    BuildHeliDrawList(HELI_PASS_PLACEMENT, subject, scene, sList);
    // Placement uses env.dds on unit 2 and the flat normal map on unit 1, then restores the same
    // state as DrawVehicle.
    BindUnit(2, StartTextureByPath("gfx/env.dds"));
    BindUnit(1, StartTextureByPath("gfx/zeronmap.png"));
    glActiveTexture(GL_TEXTURE0);
    WalkHeliDrawList(sList, scene);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
}
