/*
 * Defines the camera and normal-pass hooks, all null until set. InstallFrameSeams points the
 * terrain normal and depth draws, the billboard draw and the free-camera switch at their
 * providers; the switch reports editor mode.
 */
#include "frame_seams.h"

FrameSeam gApplyCameraViewSeam = nullptr;
FrameSeam gDrawTerrainNormalsSeam = nullptr;
FrameSeam gDrawShipNormalsSeam = nullptr;
FrameSeam gDrawActorsNormalPassSeam = nullptr;
FrameSeam gDrawBuildingsDeferredNormalsSeam = nullptr;
FrameSeam gDrawCarsNormalsSeam = nullptr;
FrameSeam gDrawShipsNormalsSeam = nullptr;
FrameSeam gDrawVehiclesNormalsSeam = nullptr;

#include "editor_mode.h"
#include "post_processing.h"
#include "sun_flare.h"
#include "terrain_draw.h"
#include "terrain_shadow_map.h"
#include "water_particles.h"

void InstallFrameSeams()
{
    gDrawTerrainNormalsSeam = DrawTerrainNormals;
    gDrawTerrainDepthSeam = DrawTerrainDepth;
    gDrawBillboardSeam = DrawBillboard;
    gFreeCameraOnSeam = [] { return gEditorMode != 0; };
}
