#include "active_vehicle.h"
#include "screen_fade.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"

#include <cstdint>

VehicleInstance* gVehicleInstances = nullptr;
int32_t gVehicleInstanceCount = 0;
int32_t gVehicleInstanceCapacity = 0;

namespace {

// What the record's destructor releases: the seats, the doors with their
// boarding animations, the glass, further and hull models. Released models
// are empty, so this is safe after ReleaseVehiclePhysics.
void ReleaseVehicleInstanceModels(VehicleInstance* heli)
{
    for (PassengerSeat& seat : heli->seats) {
        seat.actor = -1;
        VEK_ReleaseModel(&seat.seatAnimation, 0);
    }
    for (VehicleDoor& door : heli->doors) {
        VEK_ReleaseModel(&door.boardingAnimation, 0);
        VEK_ReleaseModel(&door.doorModel, 0);
    }
    VEK_ReleaseModel(&heli->glassModel, 0);
    for (VEK_Ms3d_model& m : heli->addModels)
        VEK_ReleaseModel(&m, 0);
    VEK_ReleaseModel(&heli->hullModel, 0);
    VEK_ReleaseModel(&heli->ropeRider.model, 0);
    VEK_ReleaseModel(&heli->hookedPerson.model, 0);
}

// Empties a record that handed its contents to another: models forgotten
// without release, every body, constraint and flight-model link cleared,
// door, piece and passenger counts 0.
void ForgetVehicleInstanceContents(VehicleInstance* heli)
{
    VEK_InitModel(&heli->hullModel);
    for (VEK_Ms3d_model& m : heli->addModels)
        VEK_InitModel(&m);
    VEK_InitModel(&heli->glassModel);
    VEK_InitModel(&heli->ropeRider.model);
    VEK_InitModel(&heli->hookedPerson.model);
    for (VehicleDoor& door : heli->doors) {
        VEK_InitModel(&door.doorModel);
        VEK_InitModel(&door.boardingAnimation);
        door.looseBody = nullptr;
        door.childLink = nullptr;
        door.request = 0;
    }
    for (PassengerSeat& seat : heli->seats) {
        VEK_InitModel(&seat.seatAnimation);
        seat.actor = -1;
    }
    for (LoosePiece& piece : heli->pieces)
        piece.body = nullptr;
    heli->defValues = nullptr;
    heli->hoistDef = nullptr;
    heli->hullBody = heli->mainRotorBody = heli->tailRotorBody = nullptr;
    heli->flightModel = nullptr;
    heli->flightParams = nullptr;
    heli->mainRotorHinge = heli->tailRotorHinge = heli->ropeConstraint = nullptr;
    heli->doorCount = 0;
    heli->pieceCount = 0;
    heli->passengerCount = 0;
}

// A body's user record names the model its shape and joints come from. A
// model inside the moved record is named again at its new place; models
// elsewhere (a loose rotor's blade element) stay as they are.
void FollowMovedModel(VEK_PhysicObject* object, const VehicleInstance* from, VehicleInstance* to)
{
    if (!object || !object->body)
        return;
    auto* record = static_cast<VEK_BodyUserRecord*>(object->body->getUserPointer());
    if (!record || !record->model)
        return;
    const uintptr_t at = reinterpret_cast<uintptr_t>(record->model);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(from);
    if (at < begin || at >= begin + sizeof(VehicleInstance))
        return;
    record->model = reinterpret_cast<VEK_Ms3d_model*>(reinterpret_cast<char*>(to) + (at - begin));
}

void ClearHeliDoorUse()
{
    gDoorUseAction = 0;
    gDoorUseHeli = -1;
    gDoorUseDoor = -1;
}

bool FadeIsForHelicopter() { return gScreenFade.action == 1 || gScreenFade.action == 2; }

}  // namespace

void AllocVehicleInstances(int32_t n)
{
    if (n <= 0)
        return;
    delete[] gVehicleInstances;
    gVehicleInstances = new VehicleInstance[n];
    gVehicleInstanceCapacity = n;
}

void FreeVehicleInstances()
{
    if (!gVehicleInstances)
        return;
    for (int32_t i = 0; i < gVehicleInstanceCount; ++i)
        ReleaseVehiclePhysics(&gVehicleInstances[i]);
    delete[] gVehicleInstances;
    gVehicleInstances = nullptr;
    gVehicleInstanceCount = 0;
}

VehicleInstance* AppendVehicleInstance(VehicleDef* def)
{
    if (!gVehicleInstances || gVehicleInstanceCount >= gVehicleInstanceCapacity)
        return nullptr;
    VehicleInstance* heli = &gVehicleInstances[gVehicleInstanceCount];
    heli->index = gVehicleInstanceCount;
    heli->defIndex = def ? def->index : 0;
    heli->defValues = def;
    ++gVehicleInstanceCount;
    return heli;
}

void MoveVehicleInstance(VehicleInstance* dst, VehicleInstance* src)
{
    if (dst == src)
        return;
    *dst = *src;  // models as plain values: dst takes over what they point to
    // Child links point at the record's own doors.
    for (VehicleDoor& door : dst->doors)
        if (door.childLink)
            door.childLink = &dst->doors[door.childLink - src->doors];
    // ... and so do the models the bodies name: the hull's joints place the
    // doors for boarding, the rotor body's model is the one drawn.
    for (VEK_PhysicObject* body : {dst->hullBody, dst->mainRotorBody, dst->tailRotorBody})
        FollowMovedModel(body, src, dst);
    for (VehicleDoor& door : dst->doors)
        FollowMovedModel(door.looseBody, src, dst);
    for (LoosePiece& piece : dst->pieces)
        FollowMovedModel(piece.body, src, dst);
    ForgetVehicleInstanceContents(src);
}

uint8_t RemoveVehicleInstance(int32_t index)
{
    if (!gVehicleInstances || gVehicleInstanceCount < 1 || index < 0 || index >= gVehicleInstanceCount)
        return 0;
    VehicleInstance* heli = &gVehicleInstances[index];
    ReleaseVehiclePhysics(heli);
    ReleaseVehicleInstanceModels(heli);

    // The controlled helicopter, its door use and a pending get-in or
    // get-out must not name a record that is gone.
    if (gControlledHeli == index)
        gControlledHeli = -1;
    if (gActiveHeli == heli)
        gActiveHeli = nullptr;
    if (gDoorUseHeli == index)
        ClearHeliDoorUse();
    if (FadeIsForHelicopter() && gFadeTargetIndex == index)
        gFadeTargetIndex = -1;

    const int32_t last = gVehicleInstanceCount - 1;
    if (index != last) {
        VehicleInstance* moved = &gVehicleInstances[last];
        MoveVehicleInstance(heli, moved);
        heli->index = index;
        // ... and whatever named the moved record follows it.
        if (gControlledHeli == last)
            gControlledHeli = index;
        if (gActiveHeli == moved)
            gActiveHeli = heli;
        if (gDoorUseHeli == last)
            gDoorUseHeli = index;
        if (FadeIsForHelicopter() && gFadeTargetIndex == last)
            gFadeTargetIndex = index;
    }
    --gVehicleInstanceCount;
    return 1;
}

void ReleaseHelicopters()
{
    FreeVehicleDef(&gMenuHeliDef);
    FreeVehicleInstances();
    FreeVehicleDefs();
}
