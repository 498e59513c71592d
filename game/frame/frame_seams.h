#pragma once
// Fills the hooks of game_hooks.h whose owners have landed.
void InstallFrameSeams();
// The helicopters' passes, the nearest vehicle, the searchlight, the water
// decals and the 2D overlays into the frame renderer's seams (part of
// InstallFrameSeams).
void InstallHelicopterDrawSeams();
// The flying helicopter's and the game camera's calls into the crash, the
// walking player, the texts and the test panel (part of InstallFrameSeams).
void InstallFlightSeams();
void InstallActorSeams();
// The ship, car, people and light drawers into the renderer's seams and the
// hooks of game_hooks.h (part of InstallFrameSeams).
void InstallVehicleAndActorDrawSeams();
// The mission run into the frame, the program driver and the vehicles.
void InstallMissionRunSeams();
// The stretcher carriers' load into the program driver.
void InstallMissionActorSeams();
// The add-on aircraft: the level loaders' and add-on list's hooks, the
// renderer, HUD, screen texts, actors and explosions that read it.
void InstallAircraftSeams();
