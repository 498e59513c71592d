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
//   gReleaseShipsHook,
//   gLoadVehiclePlacementHook,
//   gMissionNumberHook             world: level_loader        frame: InstallFrameSeams (vehicles' ships and
//                                                             placement files; missions' mission block)
//   gManualStartHook               world: level_loader        frame: InstallFrameSeams (the mission block's
//                                                             manual start point)
//   gLoadLevelHelicopterHook,
//   gReleaseCarsHook               world: level_loader        frame: InstallFrameSeams (vehicles' level share)
//   gHeliFocusHook                 world: trees_draw          frame: InstallFrameSeams (vehicles' active helicopter)
//   gLoadLevelEventsHook,
//   gMissionHasOilSlickHook        world: level_loader        frame: InstallFrameSeams (missions' world events
//                                                             and mission block)
//   gPumpTestPanelHook             core: input_manager        frame: InstallFrameSeams (the test panel's kit)
//                                  (PollInput)
//   gShowTestPanelHook,
//   gRefillTestPanelListsHook      the game keys (F12)        frame: InstallFrameSeams (the test panel)
//   gCameraBoxCheckedHook          the camera update          frame: InstallFrameSeams (the test panel)
//   gSetUndoButtonHook             the map editor             frame: InstallFrameSeams (the test panel)
//   gShowHeliPageHook              vehicles: active_vehicle   frame: InstallFrameSeams (the Heli page)
//                                  (boarding on foot)
//   gHeliSpinUpHook                core: text_tables          frame: InstallFrameSeams (vehicles' active helicopter)
//                                  (PushHudMessage)
//   gLoadGameTextsHook,
//   gLoadTutorialTextsHook         core: localisation         the mission data ("texts.gam", "tutorial.gam"),
//                                  (ReloadLocalisation);      when it lands
//                                  main: start-up
//   gDrawPlayerModelHook,
//   gDrawPlayerModelGeometryHook,
//   gDrawPlayerModelShadedHook,
//   gPlayerRagdollBoneHook,
//   gActorModelHook                vehicles: heli_draw        the player and actor drawers, when they land
//   gDrawCarHook, gDrawShipHook,
//   gCarPositionsHook              vehicles: nearest_vehicle  the car and ship drawers, when they land
//   gCrashHooks                    vehicles: vehicle_crash    frame: InstallFrameSeams (the missions' contact
//                                  (crash and explosions)     scan, failure, hooked target, the player's death,
//                                                             timed events)
//   gInitRopeRecordHook,
//   gCreateRopeAndPlayerHook       world: level_loader        frame: InstallFrameSeams (missions' rope chain
//                                                             and player on foot)
//   gLoadProgramsAndWalkersHook,
//   gRecordProgramSetHook          world: level_loader        frame: InstallFrameSeams (missions' program
//                                                             actors and walkers)
//   gClearBuoyBodiesHook           world: terrain_data        frame: InstallFrameSeams (missions' buoy clear)
//   gRefreshPointRowHook,
//   gShowPointRadiusHook,
//   gFillPointListHook,
//   gShowPointStatusHook,
//   gFillProgramListHook,
//   gShowProgramStatusHook         missions: program_point_keys frame: InstallFrameSeams (the test panel's
//                                                             Program page)
//   gWorldShadowCastersHook        frontend: preflight_room   frame: InstallFrameSeams (DrawSceneCallback)
//                                  (RestoreWorldShadows)
//   gReloadLevelAircraftHook       world: level_loader        frame: InstallFrameSeams (vehicles' aircraft)
//   gRunMenuHook                   missions: mission_markers  main: the game keys' menu call
//                                  (the workstation)
//   gResetAircraftIndexHook,
//   gResetAircraftChoiceHook       core: loading_screen       frame: InstallFrameSeams (vehicles' aircraft)
//                                  (the add-on list)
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
// The level loaders' ground-vehicle step: every car released, count 0.
extern FrameSeam gReleaseCarsHook;
typedef void (*LoadLevelHelicopterHook)(int32_t number, const float start[3]);
extern LoadLevelHelicopterHook gLoadLevelHelicopterHook;

// The level loaders' ship and placement steps: every ship released, the
// placement file at the path read, and the number of the mission loaded
// (0 until the mission code answers).
extern FrameSeam gReleaseShipsHook;
typedef bool (*LoadVehiclePlacementHook)(const char* path);
extern LoadVehiclePlacementHook gLoadVehiclePlacementHook;
typedef int32_t (*MissionNumberHook)();
extern MissionNumberHook gMissionNumberHook;
// The loaded mission's own start point (x, z, heading in degrees); false
// when it has none.
typedef bool (*ManualStartHook)(float start[3]);
extern ManualStartHook gManualStartHook;

// The hull position (x, z) of the active helicopter; false without one.
typedef bool (*BodyFocusHook)(float* x, float* z);
extern BodyFocusHook gHeliFocusHook;

// The level loaders' mission steps: the mission's world events loaded (for a
// mission, not in free flight), and whether a part of the mission is an oil
// slick (type 30).
extern FrameSeam gLoadLevelEventsHook;
extern FrameQuerySeam gMissionHasOilSlickHook;
// The test panel's window on the game thread: its pending events run inside
// PollInput. The F12 key shows or hides it and, once shown, has the Program
// page refill its lists; the camera asks for its "Camera" box; the map editor
// enables and disables its "Undo" button.
extern FrameSeam gPumpTestPanelHook;
typedef void (*TestPanelSwitchHook)(bool on);
extern TestPanelSwitchHook gShowTestPanelHook;
extern FrameSeam gRefillTestPanelListsHook;
extern FrameQuerySeam gCameraBoxCheckedHook;
extern TestPanelSwitchHook gSetUndoButtonHook;
// The Heli page filled from a helicopter's definition (flight parameters,
// then rotor points) when the walking player boards it in developer mode.
struct VehicleDef;
typedef void (*ShowHeliPageHook)(const VehicleDef* def);
extern ShowHeliPageHook gShowHeliPageHook;
// The rotor spin-up level (0 to 20) of the helicopter the player controls;
// false when there is none.
typedef bool (*HeliSpinUpHook)(float* level);
extern HeliSpinUpHook gHeliSpinUpHook;

// The language's game texts and tutorial texts, (re)read for the current
// language.
extern FrameSeam gLoadGameTextsHook;
extern FrameSeam gLoadTutorialTextsHook;

// The player's character in the vehicle passes: drawn shaded with the four
// shading values, as shadow geometry, and into the normal target.
typedef void (*DrawShadedHook)(float mirror, float shadow, float b4r, float refr);
extern DrawShadedHook gDrawPlayerModelHook;
extern FrameSeam gDrawPlayerModelGeometryHook;
extern FrameSeam gDrawPlayerModelShadedHook;

struct VEK_Matrix;
struct VEK_Ms3d_model;
// The transform of the player's ragdoll bone 0; false while there is no ragdoll.
typedef bool (*RagdollBoneHook)(VEK_Matrix* out);
extern RagdollBoneHook gPlayerRagdollBoneHook;
// The model of a program actor (seated passengers); null when unknown.
typedef VEK_Ms3d_model* (*ActorModelHook)(int32_t actor);
extern ActorModelHook gActorModelHook;

// One ground vehicle or ship drawn apart as the vehicle nearest the camera.
typedef void (*DrawVehicleAtHook)(int32_t index, float a, float b, float c, float d);
extern DrawVehicleAtHook gDrawCarHook;
extern DrawVehicleAtHook gDrawShipHook;  // gets the first, second and fourth value
// The ground vehicles' body positions for the nearest-vehicle choice: writes
// up to capacity (x, y, z) triples and returns how many.
typedef int32_t (*CarPositionsHook)(float* xyz, int32_t capacity);
extern CarPositionsHook gCarPositionsHook;
// What the helicopter crash and the vehicle explosions ask of the missions.
// Each may be null: no contact, nothing failed, no target, no timed events,
// and the actions do nothing.
struct VehicleInstance;
class btRigidBody;
struct CrashHooks {
    // The contact scan of a helicopter (the mission's): fills the five bytes
    // (rotor-not-cargo, hull, target, walker, rotor; cleared by the caller)
    // and gives the largest counted impulse.
    float (*scanVehicleContacts)(VehicleInstance* heli, btRigidBody* target, uint8_t contacts[5]);
    void (*triggerMissionFail)();
    bool (*missionFailed)();
    // A helicopter was wrecked (its rotors off, blown up), whatever did it.
    void (*helicopterWrecked)(const VehicleInstance* heli);
    // The current target's building body and its "#strength", while a hooked
    // object hangs on the cargo load; false when there is none.
    bool (*crashTarget)(btRigidBody** body, float* strength);
    void (*killPlayerToRagdoll)();
    bool (*levelHasTimedEvents)();
};
extern CrashHooks gCrashHooks;

// The level loaders' rope and player steps: the rope records emptied once
// before the first load; per load the rope model reloaded and the walking
// player made anew at the start point (x, z, heading in degrees), 1.005 above
// the ground there.
extern FrameSeam gInitRopeRecordHook;
typedef void (*CreateRopeAndPlayerHook)(float x, float z, float heading);
extern CreateRopeAndPlayerHook gCreateRopeAndPlayerHook;

// The level loaders' actor step: the global programs and the walkers of the
// placed buildings loaded anew; and the buoy bodies of the last mission
// released before the trees are placed.
extern FrameSeam gLoadProgramsAndWalkersHook;
extern FrameSeam gClearBuoyBodiesHook;
// Both level loaders: the number of the mission the level is built for
// recorded, which the mission start's program load holds to.
extern FrameSeam gRecordProgramSetHook;

// The test panel's Program page after a point edit in the world: the
// selected point's row, its radius field, the point list and status line,
// the program list and status line.
extern FrameSeam gRefreshPointRowHook;
extern FrameSeam gShowPointRadiusHook;
extern FrameSeam gFillPointListHook;
extern FrameSeam gShowPointStatusHook;
extern FrameSeam gFillProgramListHook;
extern FrameSeam gShowProgramStatusHook;
// The world's cascade caster callback, put back when the pre-flight room
// gives the shadow cascades back; null leaves the cascades without casters.
typedef void (*ShadowCastersHook)(int32_t cascade);
extern ShadowCastersHook gWorldShadowCastersHook;
// The level loaders' aircraft step: the add-on aircraft released, and in
// aircraft mode loaded again at the start point. The add-on list's resets:
// the aircraft's folder index to 0, and the index and aircraft mode to 0.
extern FrameSeam gReloadLevelAircraftHook;
extern FrameSeam gResetAircraftIndexHook;
extern FrameSeam gResetAircraftChoiceHook;
// The in-game menu (RunMenu), run from inside the frame by the walker at the
// workstation; a quit chosen there ends the game loop. Null runs nothing.
typedef void (*RunMenuHook)(int32_t inGame);
extern RunMenuHook gRunMenuHook;
