#pragma once
// The world events at run time: each frame every event checks whether its
// mover is inside its sphere and applies the effects its flag bits select.
struct WorldEvent;

// Every event below gEventCount, in order (once per drawn frame).
void UpdateEvents();
void UpdateEvent(WorldEvent* e);
