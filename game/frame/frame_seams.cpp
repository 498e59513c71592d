#include "frame_seams.h"

#include "active_vehicle.h"
#include "bucket_rope.h"
#include "camera_state.h"
#include "frame_renderer.h"
#include "player_state.h"
#include "editor_mode.h"
#include "game_hooks.h"
#include "mission_block.h"
#include "post_processing.h"
#include "sun_flare.h"
#include "terrain_draw.h"
#include "terrain_shadow_map.h"
#include "vehicle_level.h"
#include "vehicle_physics.h"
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
    gFrameRendererSeams.cockpitView = [] { return gPlayerMode >= 2 && !gPlayerOnFoot; };
}
