#include "frame_seams.h"

#include "active_vehicle.h"
#include "bucket_rope.h"
#include "developer_views.h"
#include "editor_mode.h"
#include "frame_renderer.h"
#include "game_hooks.h"
#include "mission_block.h"
#include "post_processing.h"
#include "screen_texts.h"
#include "sun_flare.h"
#include "terrain_draw.h"
#include "terrain_shadow_map.h"
#include "vehicle_level.h"
#include "vehicle_physics.h"
#include "vehicle_instance.h"
#include "water_particles.h"

void InstallFrameSeams()
{
    gDrawTerrainNormalsSeam = DrawTerrainNormals;
    gDrawTerrainDepthSeam = DrawTerrainDepth;
    gDrawBillboardSeam = DrawBillboard;
    gFreeCameraOnSeam = [] { return gEditorMode != 0; };
    gSearchlightOnHook = [] { return IsSearchlightOn(gActiveHeli); };
    gPickRopeJointHook = [] {
        if (!gMission.active)
            return;
        if (const MissionPart* part = CurrentMissionPart())
            FindRopeGroup(part->ropeKind);
    };
    gResetHelicoptersHook = AddVehiclesPhysics;
    gReleaseHelicoptersHook = ReleaseLevelHelicopters;
    gLoadLevelHelicopterHook = LoadLevelHelicopter;
    gHeliFocusHook = ActiveHelicopterFocus;

    // The program's shell: HUD messages need a flying helicopter.
    gHeliSpinUpHook = [](float* level) {
        if (!gActiveHeli)
            return false;
        *level = gActiveHeli->rotorSpeed;
        return true;
    };
    // ... and the frame's screen texts and game steps, developer views and editor picking.
    gFrameRendererSeams.screenTextsAndGameSteps = RunScreenTextsAndGameSteps;
    gFrameRendererSeams.developerViews = RunDeveloperViews;
    gFrameRendererSeams.developerOverlay = DrawDeveloperOverlay;
    gFrameRendererSeams.updateEditorPicking = UpdateEditorPicking;
}
