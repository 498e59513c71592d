#pragma once
// The active helicopter's searchlight beam: a textured cone drawn into the
// post-processing scratch over the scene's depth, then added onto the scene.
void DrawSearchlightCone();
