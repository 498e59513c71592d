#pragma once
// The demo level's ground for the car tests and the car benchmark: the
// generated terrain and ground vehicles in a scratch run folder, the terrain
// as the level's terrain body (the road and the helipad as a second body, as
// the level builds them) and the stretch of road nearest the rescue base.
// Needs the physics world.
#include <cmath>
#include <filesystem>
#include <string>

#include "car_def.h"
#include "car_instance.h"
#include "contentgen.h"
#include "gen_cars.h"
#include "island_layout.h"
#include "level_loader.h"
#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics.h"

namespace demotest {

class DemoBase {
public:
    explicit DemoBase(const std::string& folder) : folder_(folder)
    {
        ok = contentgen::RunSteps(folder, {"terrain", "cars"});
        oldDir_ = std::filesystem::current_path().string();
        std::filesystem::current_path(folder);
        ok = ok && VEK_LoadModelBinary(&terrain_, "models/map/orvik2_teren.g3d", 0) && VEK_GetGroupCount(&terrain_) > 1;
        if (!ok)
            return;
        LoadListedCarDef(0, "models/cars/car00");
        LoadListedCarDef(1, contentgen::kFireTruckFolder);
        const VEK_Matrix id = VEK_SetMatrixIdentity();
        gTerrainBody = VEK_CreatePhysicObjectFromModelGroup(VEK_PHYSICS_WORLD, &terrain_, 0, 0, 6, id);
        const int32_t rest[2] = {1, 2};
        road_ = VEK_CreatePhysicObjectFromModelGroups(VEK_PHYSICS_WORLD, &terrain_, rest, 2, 0, 6, id);
        for (VEK_PhysicObject* o : {gTerrainBody, road_}) {
            o->body->setCollisionFlags(o->body->getCollisionFlags() | (o == gTerrainBody ? 0x1800 : 0x800));
            o->body->setFriction(8.0f);
        }
        FindRoadAtBase();
    }
    // The cars go first: they point into their definitions.
    ~DemoBase()
    {
        ReleaseAllCars();
        FreeCarDefs();
        for (VEK_PhysicObject** o : {&gTerrainBody, &road_})
            if (*o) {
                VEK_DestroyPhysicObject(*o);
                delete *o;
                *o = nullptr;
            }
        std::filesystem::current_path(oldDir_);
    }
    // A place on the road d metres along it from the point nearest the base,
    // raised by lift, facing along the road.
    VEK_Matrix OnRoad(float d, float lift) const
    {
        const btVector3 p = at + along * d;
        const float heading = std::atan2(along.x(), along.z());
        VEK_Matrix m = VEK_MakeRotationY(heading);
        m.m[12] = p.x();
        m.m[13] = p.y() + lift;
        m.m[14] = p.z();
        return m;
    }

    bool ok = false;
    btVector3 base, at, along;  // the helipad, the road point nearest it, the road's direction there

private:
    // The road near the vertex nearest the helipad, and the road's direction
    // as the line through the road vertices within 40 m.
    void FindRoadAtBase()
    {
        const contentgen::IslandLayout layout = contentgen::BuildIslandLayout();
        base = btVector3(layout.helipad[0], layout.helipad[1], layout.helipad[2]);
        float best = 1e30f;
        const uint32_t n = VEK_GetGroupTriangleCount(&terrain_, 1);
        auto vertex = [&](uint32_t k, int c) {
            const float* p = terrain_.vertices[VEK_GetTriangleVertexIndex(&terrain_, VEK_GetGroupTriangleIndex(&terrain_, 1, k), c)].position;
            return btVector3(p[0], p[1], p[2]);
        };
        for (uint32_t k = 0; k < n; k++)
            for (int c = 0; c < 3; c++) {
                const btVector3 v = vertex(k, c);
                const float d = (v - base).length2();
                if (d < best) {
                    best = d;
                    at = v;
                }
            }
        // The nearest vertex lies on the road's edge; the mean of those
        // around it lies near the middle.
        btVector3 sum(0, 0, 0);
        int count = 0;
        for (uint32_t k = 0; k < n; k++)
            for (int c = 0; c < 3; c++) {
                const btVector3 v = vertex(k, c);
                if ((v - at).length() < 12.0f) {
                    sum += v;
                    ++count;
                }
            }
        if (count > 0)
            at = sum / (float)count;
        btVector3 far = at;
        for (uint32_t k = 0; k < n; k++)
            for (int c = 0; c < 3; c++) {
                const btVector3 v = vertex(k, c);
                if ((v - at).length() < 40.0f && (v - at).length() > (far - at).length())
                    far = v;
            }
        along = far - at;
        along.setY(0);
        along = along.length2() > 0 ? along.normalized() : btVector3(0, 0, 1);
    }

    std::string folder_, oldDir_;
    VEK_Ms3d_model terrain_;
    VEK_PhysicObject* road_ = nullptr;
};

}  // namespace demotest
