// The walker's flight parameters and the light helicopter's numbers (the
// helicopter step writes every type's file from them).
//
// The helicopter's numbers are tuned for a light helicopter of 1000 kg flown
// by the pilot's control law, whose forces are fed once per frame before the
// first of the world's two half steps: it hovers at collective 0 with the
// rotor at full speed, climbs at up to 20 m/s on full collective, holding a
// pedal yaws it at about 25 degrees a second, and the pitch and roll holds
// level it within a few seconds.
#include "contentgen.h"
#include "gen_vehicles.h"

#include "vek_flight_params.h"
#include "vek_model.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace contentgen {

void HelicopterFlightParams(VEK_FlightParams* p)
{
    VEK_InitFlightParams(p);
    float* s = p->slot;
    // Forces: the control law's lift at collective 0, (0 x power + 50) x 0.14
    // x 3 x a rotor spin of 0.9986, times the force scale, acts in the first
    // of the two half steps only. There it carries 0.95 of twice the weight:
    // at collective 0 the helicopter stays on its pad with a twentieth to
    // spare, and it hovers at a collective of about 2 with the engine at full
    // power (the hover hold keeps the height with the position hold below).
    // The drag, 0.35 per second, sets the climb at full collective to about
    // 30 m/s; the tilt forces' scale (per type) sets the top speed.
    s[VEK_FLIGHT_LINEAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_LINEAR_FFORCE] = 954.0f * 0.95f;
    s[VEK_FLIGHT_LINEAR_FDRAG] = 700.0f;       // 350 N per m/s over a frame
    s[VEK_FLIGHT_LINEAR_SPEED_UP] = 21.0f;     // inverted lift: up to 1 g
    s[VEK_FLIGHT_LINEAR_SPEED_FRONT] = 0.0f;
    s[VEK_FLIGHT_LINEAR_SPEED_RIGHT] = 1.0f;   // the tilt forces' scale
    s[VEK_FLIGHT_LINEAR_STABILISE_UP] = 4.2f;  // the hover hold's height hold, per metre
    s[VEK_FLIGHT_LINEAR_STABILISE_FRONT] = 2.1f;
    s[VEK_FLIGHT_LINEAR_STABILISE_RIGHT] = 2.1f;
    // Torques: the pedal's raw yaw torque is scaled by the angular force
    // alone, so the per-axis gains are that much smaller.
    s[VEK_FLIGHT_ANGULAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_ANGULAR_FFORCE] = 10000.0f;
    s[VEK_FLIGHT_ANGULAR_FDRAG] = 20000.0f;
    s[VEK_FLIGHT_ANGULAR_SPEED_UP] = 1.2f;
    s[VEK_FLIGHT_ANGULAR_SPEED_FRONT] = 1.6f;
    s[VEK_FLIGHT_ANGULAR_SPEED_RIGHT] = 0.8f;
    s[VEK_FLIGHT_ANGULAR_STABILISE_UP] = 15.0f;
    s[VEK_FLIGHT_ANGULAR_STABILISE_FRONT] = 6.0f;
    s[VEK_FLIGHT_ANGULAR_STABILISE_RIGHT] = 10.0f;
}

// The walker: a 50 kg capsule that the flight model pushes only sideways and
// forwards; it walks at 3 m/s (force 300 against drag 100 per m/s).
void PlayerFlightParams(VEK_FlightParams* p)
{
    VEK_InitFlightParams(p);
    float* s = p->slot;
    s[VEK_FLIGHT_LINEAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_LINEAR_FDRAG] = 100.0f;
    s[VEK_FLIGHT_LINEAR_FFORCE] = 1.0f;
    s[VEK_FLIGHT_LINEAR_SPEED_FRONT] = 300.0f;
    s[VEK_FLIGHT_LINEAR_SPEED_RIGHT] = 300.0f;
    s[VEK_FLIGHT_ANGULAR_SPEED] = 1.0f;
    s[VEK_FLIGHT_ANGULAR_FDRAG] = 50.0f;
    s[VEK_FLIGHT_ANGULAR_FFORCE] = 1.0f;
}

namespace {

bool WriteVehicles(Output& out)
{
    bool ok = true;
    VEK_FlightParams player;
    PlayerFlightParams(&player);
    ok &= out.MakeDir("models");
    ok &= VEK_SaveFlightParamsFile(&player, out.Path(kPlayerFlightFile).c_str());
    if (!ok) std::fprintf(stderr, "vehicles: content could not be written\n");
    return ok;
}

}  // namespace

static Step sVehicles("vehicles", 40, WriteVehicles);

}  // namespace contentgen
