#pragma once
// The flight start: until the front end exists, the program goes from its
// start-up into the demo level with the player's helicopter on the harbour
// helipad, engine off. The level loads as the menu loads it, the helicopters
// are put into the world as the mission start does, and instance 0 is the
// player's. Its frame step stands in for the mission's frame step.

// Steps of the frame that other parts own; each does nothing while null.

// Loads the level, puts the player in helicopter 0, hides and clamps the
// cursor, installs the camera, the keys, the frame step, the warnings and the
// shadow casters, and starts the world's and the engine's sound loops.
void StartFlight();
// One frame: the mouse, the helicopters and their doors, two half steps of
// the world, the ground marker's fade and the chase camera.
void StepFlightFrame();
// The bank-angle and pull-up warnings of the controlled helicopter.
void FlightWarnings();
// min(1, 0.15 x clearance) under the controlled helicopter's hull bottom; 1
// over nothing; unchanged without a helicopter that can fly.
void UpdateGroundMarkerFade();
