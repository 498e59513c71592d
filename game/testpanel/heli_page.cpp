// The Heli page: the flight parameters and rotor points of a helicopter
// definition, shown when the walking player boards, applied with the two
// "Update" buttons and written with "Save Helicopter Data".
#include <cstdlib>

#include "active_vehicle.h"
#include "panel_pages.h"
#include "test_panel.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vek_flight_params.h"

namespace {

// The flight-parameter slot each of the fifteen fields shows, top to bottom.
const int32_t kSlots[HELI_FLIGHT_FIELDS] = {0, 1, 2, 3, 4, 5, 15, 16, 17, 6, 7, 8, 12, 13, 14};

float VehicleValues::*const kPositions[HELI_POSITION_FIELDS] = {
    &VehicleValues::mainRotorY, &VehicleValues::mainRotorZ, &VehicleValues::secondRotorY,
    &VehicleValues::secondRotorZ};

// The definition the page was last filled from; until a boarding fills it
// the boxes hold no helicopter's values and nothing is applied or saved.
const VehicleDef* sFilledFrom = nullptr;

float Value(const PanelControl* field)
{
    return (float)atof(field->text.c_str());
}

VehicleDef* ActiveDefinition()
{
    if (!gActiveHeli || !sFilledFrom || gActiveHeli->defIndex < 0 || gActiveHeli->defIndex >= VEHICLE_DEF_CAPACITY)
        return nullptr;
    return &gVehicleDefs[gActiveHeli->defIndex];
}

void RehangRotors(VehicleInstance* heli)
{
    if (gPanelWorld.detachVehicleRotors)
        gPanelWorld.detachVehicleRotors(heli);
    if (gPanelWorld.createVehicleBodies)
        gPanelWorld.createVehicleBodies(heli);
    if (gPanelWorld.setVehicleBodiesActivation)
        gPanelWorld.setVehicleBodiesActivation(heli, 1);
}

}  // namespace

void ShowHeliPhysicsFields(const VehicleDef* def)
{
    if (!def || !gHeliPage.page)
        return;
    sFilledFrom = def;
    for (int32_t k = 0; k < HELI_FLIGHT_FIELDS; ++k)
        SetPanelText(gHeliPage.flightFields[k],
                     FormatPanelNumber(def->flightParams ? def->flightParams->slot[kSlots[k]] : 0.0f));
}

void ShowHeliVirtualPositions(const VehicleDef* def)
{
    if (!def || !gHeliPage.page)
        return;
    sFilledFrom = def;
    for (int32_t k = 0; k < HELI_POSITION_FIELDS; ++k)
        SetPanelText(gHeliPage.positionFields[k], FormatPanelNumber(def->*kPositions[k]));
}

void ApplyHeliPhysicsFields(VehicleDef* def)
{
    if (!def || !def->flightParams)
        return;
    for (int32_t k = 0; k < HELI_FLIGHT_FIELDS; ++k)
        def->flightParams->slot[kSlots[k]] = Value(gHeliPage.flightFields[k]);
}

void ApplyHeliVirtualPositions(VehicleDef* def)
{
    if (!def)
        return;
    for (int32_t k = 0; k < HELI_POSITION_FIELDS; ++k)
        def->*kPositions[k] = Value(gHeliPage.positionFields[k]);
}

bool IsHeliPageFilled()
{
    return sFilledFrom != nullptr;
}

void ForgetHeliPageFill()
{
    sFilledFrom = nullptr;
}

bool WriteHeliPhysicsIni(const char* path)
{
    if (!sFilledFrom)
        return false;
    VEK_FlightParams params;
    if (sFilledFrom->flightParams)
        params = *sFilledFrom->flightParams;
    for (int32_t k = 0; k < HELI_FLIGHT_FIELDS; ++k)
        params.slot[kSlots[k]] = Value(gHeliPage.flightFields[k]);
    return VEK_SaveFlightParamsFile(&params, path);
}

int32_t OnHeliPageCommand(PanelControl*, uint32_t message, uintptr_t first, intptr_t)
{
    if (message != PANEL_MSG_COMMAND)
        return 0;
    const int32_t id = PanelCommandId(first);
    VehicleDef* def = ActiveDefinition();
    if (!def)
        return 0;
    if (id == gHeliPage.flightUpdate->id)
        ApplyHeliPhysicsFields(def);
    if (id == gHeliPage.positionUpdate->id) {
        ApplyHeliVirtualPositions(def);
        RehangRotors(gActiveHeli);
    }
    return 0;
}
