/*
 * Holds the storage for every upward hook the header lists, all null at start. A hook runs only
 * once its owning floor fills it at start-up. CallFrameSeam skips a null seam, and for each other
 * hook the header names the answer its callers take while it is null.
 */
#include "game_hooks.h"

// These are the seams that the world's light, normal and post-processing passes call.
FrameSeam gApplyCameraViewSeam = nullptr;
FrameSeam gDrawTerrainNormalsSeam = nullptr;
FrameSeam gDrawShipNormalsSeam = nullptr;
FrameSeam gDrawActorsNormalPassSeam = nullptr;
FrameSeam gDrawBuildingsDeferredNormalsSeam = nullptr;
FrameSeam gDrawCarsNormalsSeam = nullptr;
FrameSeam gDrawShipsNormalsSeam = nullptr;
FrameSeam gDrawVehiclesNormalsSeam = nullptr;

FrameQuerySeam gFreeCameraOnSeam = nullptr;
FrameQuerySeam gIntroCameraOnSeam = nullptr;
GlassMaskSeam gDrawVehicleGlassMasksSeam = nullptr;

// These are the level-loading, flight and mission hooks that the world and vehicle floors call.
SearchlightOnHook gSearchlightOnHook = nullptr;
PickRopeJointHook gPickRopeJointHook = nullptr;
FrameSeam gResetHelicoptersHook = nullptr;
FrameSeam gReleaseHelicoptersHook = nullptr;
FrameSeam gReleaseCarsHook = nullptr;
LoadLevelHelicopterHook gLoadLevelHelicopterHook = nullptr;
FrameSeam gReleaseShipsHook = nullptr;
LoadVehiclePlacementHook gLoadVehiclePlacementHook = nullptr;
MissionNumberHook gMissionNumberHook = nullptr;
ManualStartHook gManualStartHook = nullptr;
BodyFocusHook gHeliFocusHook = nullptr;
FrameSeam gLoadLevelEventsHook = nullptr;
FrameQuerySeam gMissionHasOilSlickHook = nullptr;

// These are the test panel and language-text hooks.
FrameSeam gPumpTestPanelHook = nullptr;
TestPanelSwitchHook gShowTestPanelHook = nullptr;
FrameSeam gRefillTestPanelListsHook = nullptr;
FrameQuerySeam gCameraBoxCheckedHook = nullptr;
TestPanelSwitchHook gSetUndoButtonHook = nullptr;
ShowHeliPageHook gShowHeliPageHook = nullptr;
HeliSpinUpHook gHeliSpinUpHook = nullptr;
FrameSeam gLoadGameTextsHook = nullptr;
FrameSeam gLoadTutorialTextsHook = nullptr;

// These are the drawing and crash hooks. gCrashHooks starts with every member null, which the
// crash code reads as no contact, nothing failed and no target.
DrawShadedHook gDrawPlayerModelHook = nullptr;
FrameSeam gDrawPlayerModelGeometryHook = nullptr;
FrameSeam gDrawPlayerModelShadedHook = nullptr;
RagdollBoneHook gPlayerRagdollBoneHook = nullptr;
ActorModelHook gActorModelHook = nullptr;
DrawVehicleAtHook gDrawCarHook = nullptr;
DrawVehicleAtHook gDrawShipHook = nullptr;
CarPositionsHook gCarPositionsHook = nullptr;
CrashHooks gCrashHooks = {};
FrameSeam gInitRopeRecordHook = nullptr;
CreateRopeAndPlayerHook gCreateRopeAndPlayerHook = nullptr;
FrameSeam gLoadProgramsAndWalkersHook = nullptr;
FrameSeam gRecordProgramSetHook = nullptr;
FrameSeam gClearBuoyBodiesHook = nullptr;

// These are the Program page refresh hooks, then the shadow caster, aircraft and menu hooks. A
// null gWorldShadowCastersHook leaves the cascades without casters, and a null gRunMenuHook runs
// no menu.
FrameSeam gRefreshPointRowHook = nullptr;
FrameSeam gShowPointRadiusHook = nullptr;
FrameSeam gFillPointListHook = nullptr;
FrameSeam gShowPointStatusHook = nullptr;
FrameSeam gFillProgramListHook = nullptr;
FrameSeam gShowProgramStatusHook = nullptr;
ShadowCastersHook gWorldShadowCastersHook = nullptr;
FrameSeam gReloadLevelAircraftHook = nullptr;
FrameSeam gResetAircraftIndexHook = nullptr;
FrameSeam gResetAircraftChoiceHook = nullptr;
RunMenuHook gRunMenuHook = nullptr;
