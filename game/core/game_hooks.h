#pragma once
// Every call that runs from a lower floor of the game up to a higher one, in
// one list. The floors only include and link downwards, so where a lower
// floor must reach code above it, it calls a hook declared here, and the
// floor that owns the code fills the hook at start-up. Until then a hook is
// null and its caller takes the documented "nothing there" answer.
//
//   hook                           called by (floor)          filled by
//   gApplyCameraViewSeam           world: point_lights        the camera, when it lands
//   gDrawTerrainNormalsSeam        world: point_lights        frame: InstallFrameSeams (world's DrawTerrainNormals)
//   gDrawShipNormalsSeam,
//   gDrawActorsNormalPassSeam,
//   gDrawBuildingsDeferredNormalsSeam,
//   gDrawCarsNormalsSeam,
//   gDrawShipsNormalsSeam,
//   gDrawVehiclesNormalsSeam       world: point_lights        the vehicle and actor drawers, when they land
//   gFreeCameraOnSeam              world: post_processing     frame: InstallFrameSeams (the editor mode)
//   gIntroCameraOnSeam             world: post_processing,    the mission's opening camera, when it lands
//                                  sun_flare, shadow_map;
//                                  frame: frame_renderer
//   gDrawVehicleGlassMasksSeam     world: post_processing     the vehicle drawers, when they land
//   gSearchlightOnHook             world: world_programs      frame: InstallFrameSeams (vehicles' active helicopter)
//   gPickRopeJointHook             vehicles: active_vehicle   frame: InstallFrameSeams (missions' rope group
//                                  (getting in)               of the running part)
//   gResetHelicoptersHook,
//   gReleaseHelicoptersHook,
//   gLoadLevelHelicopterHook       world: level_loader        frame: InstallFrameSeams (vehicles' level share)
//   gHeliFocusHook                 world: trees_draw          frame: InstallFrameSeams (vehicles' active helicopter)
//   gLoadLevelEventsHook,
//   gMissionHasOilSlickHook        world: level_loader        frame: InstallFrameSeams (missions' world events
//                                                             and mission block)
//   gInitRopeRecordHook,
//   gCreateRopeAndPlayerHook       world: level_loader        frame: InstallFrameSeams (missions' rope chain
//                                                             and player on foot)
#include <cstdint>

typedef void (*FrameSeam)();

// The view of the camera the frame is drawn from.
extern FrameSeam gApplyCameraViewSeam;

// The deferred normal pass draws every domain's normals through these.
extern FrameSeam gDrawTerrainNormalsSeam;
extern FrameSeam gDrawShipNormalsSeam;
extern FrameSeam gDrawActorsNormalPassSeam;
extern FrameSeam gDrawBuildingsDeferredNormalsSeam;
extern FrameSeam gDrawCarsNormalsSeam;
extern FrameSeam gDrawShipsNormalsSeam;
extern FrameSeam gDrawVehiclesNormalsSeam;

inline void CallFrameSeam(FrameSeam seam)
{
    if (seam)
        seam();
}

// The developer's free camera and the mission's opening camera; false until
// the parts that own them install their queries.
typedef bool (*FrameQuerySeam)();
extern FrameQuerySeam gFreeCameraOnSeam;
extern FrameQuerySeam gIntroCameraOnSeam;

// Draws every helicopter's and ground vehicle's glass into the bound target
// with the current program (the vehicles' glass-mask draws).
typedef void (*GlassMaskSeam)();
extern GlassMaskSeam gDrawVehicleGlassMasksSeam;

// Whether the helicopter the player controls has its searchlight on; no
// controlled helicopter, or no hook, answers false.
typedef bool (*SearchlightOnHook)();
extern SearchlightOnHook gSearchlightOnHook;

// While a mission runs, picks the active helicopter's rope joint for the
// current part's rope kind; does nothing otherwise.
typedef void (*PickRopeJointHook)();
extern PickRopeJointHook gPickRopeJointHook;

// The level loaders' helicopter steps: every helicopter parked at its spawn,
// every instance released, and the chosen helicopter (number) loaded and
// placed at the map's start (x, z, heading in degrees).
extern FrameSeam gResetHelicoptersHook;
extern FrameSeam gReleaseHelicoptersHook;
typedef void (*LoadLevelHelicopterHook)(int32_t number, const float start[3]);
extern LoadLevelHelicopterHook gLoadLevelHelicopterHook;

// The hull position (x, z) of the active helicopter; false without one.
typedef bool (*BodyFocusHook)(float* x, float* z);
extern BodyFocusHook gHeliFocusHook;

// The level loaders' mission steps: the mission's world events loaded (for a
// mission, not in free flight), and whether a part of the mission is an oil
// slick (type 30).
extern FrameSeam gLoadLevelEventsHook;
extern FrameQuerySeam gMissionHasOilSlickHook;

// The level loaders' rope and player steps: the rope records emptied once
// before the first load; per load the rope model reloaded and the walking
// player made anew at the start point (x, z, heading in degrees), 1.005 above
// the ground there.
extern FrameSeam gInitRopeRecordHook;
typedef void (*CreateRopeAndPlayerHook)(float x, float z, float heading);
extern CreateRopeAndPlayerHook gCreateRopeAndPlayerHook;
