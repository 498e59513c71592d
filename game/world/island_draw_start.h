#pragma once
// Start-up and shutdown of the island's draws: the sky dome, the water,
// terrain and building textures, the water and terrain buffers.
void StartIslandDrawing();
void StopIslandDrawing();
