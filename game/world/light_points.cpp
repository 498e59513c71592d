/*
 * Turns the flare joints of models into glow sprites and, when a lamp is near, into point lights.
 * ProjectPlacedObjectLights walks gLitBuildings and hands each building's body to
 * ProjectObjectLights, which reads the body's transform; ProjectActorLights passes its matrix
 * directly. Both end in ProjectLightPoints. That function culls the model by its bound sphere,
 * then takes each lit flare group's joint through AddLightGlows, and up to 100 units away also
 * through a point light record. Brightness follows the shared gDarkness, gFlareGroups and the
 * optional gDaylightLevelHook.
 */
#include "light_points.h"

#include <algorithm>
#include <cmath>

#include "building_models.h"
#include "buildings.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "placed_buildings.h"
#include "point_lights.h"
#include "screen_size.h"
#include "vek_model.h"
#include "vek_physics_body.h"

DaylightLevelHook gDaylightLevelHook = nullptr;

void AddLightGlows(const float world[3], float glowSize, float streak, float r, float g, float b, float a)
{
    const float d = CameraDistance3D(world);
    int32_t x = 0, y = 0;
    float depth = 0.0f;
    DrawOpProject(world, &x, &y, &depth);
    // Worked number: at d = 30, f = 15, so a streak factor of 1 gives L = 30 - 15 = 15, which the
    // clamp holds at 12.
    const float f = d > 25.0f ? (d - 25.0f) * 3.0f : 0.0f;
    const float L = std::clamp(streak * d - f, 0.0f, 12.0f);
    const float cx = (float)x - 0.5f * (float)gScreenWidth, cy = (float)y - 0.5f * (float)gScreenHeight;
    // q drops by 0.0025 per pixel of distance from the screen centre. At 200 px off centre, q =
    // -0.5: the streak keeps half its alpha and the white core is at zero.
    const float q = -0.0025f * std::sqrt(cx * cx + cy * cy);
    DrawOpFlareQuad(x, y, d, world, glowSize, gCamera.heading, 1.0f, r, g, b, a, 0.0f, 0.125f, depth);
    DrawOpFlareQuad(x, y, d, world, L, 0.0f, 0.05f, r, g, b, (1.0f + q) * a, 0.125f, 1.0f, depth);
    DrawOpFlareQuad(x, y, d, world, 1.3f * L, 0.0f, 0.07f, 1.0f, 1.0f, 1.0f, (0.5f + q) * a, 0.125f, 1.0f, depth);
}

void ProjectLightPoints(const int32_t (*pairs)[2], int32_t count, const VEK_Ms3d_model* model, const VEK_Matrix& m,
                        float k, bool vehicle, int32_t driveState)
{
    if (!model || !pairs)
        return;
    const float* c = model->boundCentre;
    // The bound centre in world space, read as a column-major matrix with the translation in
    // elements 12..14.
    const float centre[3] = {m.m[0] * c[0] + m.m[4] * c[1] + m.m[8] * c[2] + m.m[12],
                             m.m[1] * c[0] + m.m[5] * c[1] + m.m[9] * c[2] + m.m[13],
                             m.m[2] * c[0] + m.m[6] * c[1] + m.m[10] * c[2] + m.m[14]};
    if (!DrawOpSphereVisible(centre, model->boundRadius))
        return;
    const float D = gDarkness;
    const float daylight = gDaylightLevelHook ? gDaylightLevelHook() : 0.0f;
    // No more joints are read than the flare joint list can hold; a negative count reads none.
    count = std::clamp(count, 0, (int32_t)FLARE_JOINT_CAPACITY);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t joint = pairs[i][0], group = pairs[i][1];
        if (joint < 0 || group < 0 || group >= FLARE_GROUP_COUNT || !gFlareGroups.groups[group].on)
            continue;
        const FlareGroup& fg = gFlareGroups.groups[group];
        VEK_Vec4 p;
        if (!VEK_GetJointRestPositionWorld(model, joint, m, &p))
            continue;
        const float P[3] = {p.x, p.y, p.z};
        const float d = CameraDistance3D(P);
        // Cull radius of one lamp. For example, D = 1 and group size 0.5 give 1.1. Twice this
        // value later becomes the point light's range.
        const float range = 0.4f * D + 0.2f + fg.size;
        if (!DrawOpSphereVisible(P, range))
            continue;
        // Alpha rises with darkness from a floor of 0.3.
        const float A = fg.colour[3] * D + 0.3f;
        // Oversized groups glow as small lamps; their reach stays.
        const float s = fg.size > 5.0f ? 0.2f : fg.size;
        // Example: k = 7, d = 10, s = 0.5, D = 1 gives G = 7 × (0.1 + 0.04 + 0.2) = 2.38, a streak
        // factor of 2.38 and a round glow of 0.476.
        const float G = k * (0.02f * d * s + 0.04f * D + 0.2f);
        AddLightGlows(P, 0.2f * G, G, fg.colour[0], fg.colour[1], fg.colour[2], A);
        // The negated comparisons also skip a NaN alpha or distance.
        if (!(A > 0.01f) || !(d < 100.0f))
            continue;
        PointLight* light = AddPointLight();
        if (!light)
            continue;  // every record of the frame is taken
        const float h = vehicle && group == 4 && driveState != 1 ? 0.5f : 1.0f;
        SetLightRange(light, 2.0f * range);
        SetLightColor(light, fg.colour[0], fg.colour[1], fg.colour[2], 1.0f);
        // Power is full up to 80 units and falls linearly to zero at 100. For example, d = 90
        // gives 0.5, which is then scaled by the daylight term and by h.
        SetLightPower(light, (1.0f - (std::max(d, 80.0f) - 80.0f) / 20.0f) * (0.8f - 0.5f * daylight) * h);
        // An identity rotation with the lamp's world position as translation.
        float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, P[0], P[1], P[2], 1};
        SetLightMatrix(light, at);
    }
}

void ProjectActorLights(const int32_t (*pairs)[2], int32_t count, const VEK_Ms3d_model* model, VEK_Matrix m,
                        int32_t driveState)
{
    ProjectLightPoints(pairs, count, model, m, 7.0f, true, driveState);
}

void ProjectObjectLights(const FlareJointList* list, const VEK_Ms3d_model* model, btRigidBody* body)
{
    if (!list || !body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    ProjectLightPoints(list->pairs, list->count, model, m, 4.0f, false, 0);
}

void ProjectPlacedObjectLights()
{
    for (int32_t index : gLitBuildings) {
        if (index < 0 || index >= BUILDING_CAPACITY)
            continue;
        const int32_t model = gBuildings[index].modelIndex;
        // The model index must be below both model limits, and the building must have a body.
        if (model < 0 || model >= BUILDING_MODEL_LIMIT || model >= BUILDING_MODEL_COUNT || !gBuildingBodies[index].body)
            continue;
        ProjectObjectLights(&gBuildingModelInfos[model].lights, &gBuildingModels[model], gBuildingBodies[index].body);
    }
}
