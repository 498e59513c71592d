#pragma once
// Start-up and shutdown of the world effects: the water-particle and
// flare-sprite buffers, the flare groups, the effect textures and the flame
// and spark containers.
void StartWorldEffects();
void StopWorldEffects();
