#pragma once
// The moving 3D scene behind the front-end screens: a slowly drifting
// background picture and the selected helicopter turning with spinning rotors,
// rendered into the scene framebuffer and composited to the window through the
// "bokmenu" program, with a fading trail of the previous frames.
#include <cstdint>

extern float gMenuDriftX, gMenuDriftY;
extern float gMenuDriftTargetX, gMenuDriftTargetY;  // each -5 to 4.999
extern float gMenuHeliAngle;                        // degrees about the vertical axis, from 40
extern float gMenuRotorAngle;                       // degrees
extern const float gMenuHeliScales[8];              // display scale of helicopter numbers 0 to 7

// DrawMenuHelicopter: draws the menu helicopter's model parts at the given
// model-view matrix (16 floats, column-major). Null draws nothing.
typedef void (*MenuHelicopterSeam)(const float modelview[16]);
extern MenuHelicopterSeam gDrawMenuHelicopterSeam;

// One step of the drift towards its targets, the occasional new targets
// (random: rand()) and the helicopter's turn.
void StepMenuDrift(float frameFactor, int (*random)());
// The display scale of a helicopter number; numbers outside 0..7 (a damaged
// "stats.txt") take the nearest end.
float MenuHeliScale(int32_t number);
// The trail's weight over the new frame: 0.7 x frame factor within 0.5..0.95.
float MenuTrailAlpha(float frameFactor);

// Draws the backdrop into the default framebuffer. The caller has pushed an
// orthographic W x H projection and an identity model-view; on return the
// same are pushed again, the depth test is off, the alpha test on, the blend
// function source alpha / one minus source alpha, no program selected, unit
// 0 active and the clear colour opaque white.
void RenderMenuBackdrop();
// Multiplies the current matrix by the helicopter's placement.
void ApplyMenuHelicopterTransform();
// The menu helicopter under the current model-view, which place() multiplies
// by its placement: interior, hull and rotors (turned by the rotor angle)
// under the helimenu program with the environment maps, the doors through
// gDrawMenuHelicopterSeam, then the glass (with the hull's textures when
// asked). Leaves unit 0 active and no program.
void DrawMenuHelicopterModel(void (*place)(), float lightX, float lightY, float lightZ, float rotorAngle,
                             bool glassWithHullTexture);
