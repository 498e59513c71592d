#pragma once
// The scene's share of the shutdown: every owner of bodies, constraints,
// vehicles and the rope lets go of them, then the physics world goes with
// whatever is still in it.

// Once, after the shaders, sounds and shadow map are freed and before the
// audio device and the texture cache are shut down.
void ReleaseSceneObjects();
