/*
 * Binds the panel's seams to the game. The name tables point at the actor model and animation
 * arrays, and the world hooks point at the real calls. The executable's folder is read from
 * /proc/self/exe on first use.
 */
#include <unistd.h>

#include "actor_record.h"
#include "bucket_rope.h"
#include "panel_pages.h"
#include "placed_buildings.h"
#include "program_point_keys.h"
#include "vehicle_physics.h"
#include "vehicle_placement.h"
#include "vek_keys.h"

PanelNameTables gPanelNameTables = {{gActorModelNames, ACTOR_MODEL_SLOTS},
                                    {gActorAnimationNames, ACTOR_ANIMATION_SLOTS}};

PanelWorld gPanelWorld = {[] { AddProgramPoint(); },
                          DeleteProgramPoint,
                          PlaceCameraAtMissionTarget,
                          SaveBuildings,
                          LoadVehiclePlacement,
                          SaveVehiclePlacement,
                          DetachVehicleRotors,
                          CreateVehicleBodies,
                          SetVehicleBodiesActivation,
                          VEK_ShowMouseCursor};

const std::string& PanelExecutableFolder()
{
    static const std::string folder = [] {
        std::string path(4096, '\0');
        const ssize_t n = readlink("/proc/self/exe", &path[0], path.size() - 1);
        // A failed readlink returns -1, which leaves an empty path, so the folder becomes ".".
        path.resize(n > 0 ? (size_t)n : 0);
        const size_t slash = path.find_last_of('/');
        // A path like "/prog" gives an empty folder, since its only slash is at position zero.
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }();
    return folder;
}
