#pragma once
// Calls the frame's passes make into parts of the game that are not built
// yet (the camera, the terrain, buildings, ships, actors and vehicles). Each
// is a hook that does nothing while it is null; the part that provides the
// work installs its function at start-up.
typedef void (*FrameSeam)();

// Applies the current camera to the model-view matrix (the camera's own update).
extern FrameSeam gApplyCameraViewSeam;

// The deferred normal pass's drawers.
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

// Installs the seams whose parts are built (the terrain's normal and depth
// draws, the particle billboard, the developer camera's switch); start-up
// calls it once.
void InstallFrameSeams();
