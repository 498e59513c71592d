#include "frame_seams.h"

#include "frame_renderer.h"

#include "active_vehicle.h"
#include "bucket_rope.h"
#include "editor_mode.h"
#include "game_hooks.h"
#include "mission_block.h"
#include "player_on_foot.h"
#include "post_processing.h"
#include "rope_chain.h"
#include "sun_flare.h"
#include "terrain_draw.h"
#include "terrain_shadow_map.h"
#include "vehicle_level.h"
#include "vehicle_physics.h"
#include "water_particles.h"
#include "world_events.h"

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
    gLoadLevelEventsHook = LoadLevelEvents;
    gInitRopeRecordHook = InitRopeRecord;
    gCreateRopeAndPlayerHook = CreateRopeAndPlayer;
    gFrameRendererSeams.playerOnFoot = [] { return gPlayerOnFoot != 0; };
    gMissionHasOilSlickHook = [] {
        for (int32_t p = 0; gMission.parts && p < gMission.partCount; ++p)
            if (gMission.parts[p].type == 30)
                return true;
        return false;
    };
}
