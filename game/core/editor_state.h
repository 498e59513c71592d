#pragma once
// State that the developer and editor keys change.
#include <cstdint>

extern float gDisplacementScale;      // never below 0
extern uint8_t gDisplacementEnabled;  // the displacement-hook key's flag, 1 at start

// The test panel's window is shown: F12 toggles it, closing the window clears
// it, and the editor's picking aims at the stored cursor while it is set.
extern bool gTestPanelShown;

// The test panel's selections, -1 for none. Program, point and entry start
// at 0 (the physics start-up sets them); the event starts at -1. The editor's
// point keys, the marker drawing and the file menu read them too.
extern int32_t gSelectedProgram;   // into gProgramActors
extern int32_t gSelectedPoint;     // into the selected program's points
extern int32_t gSelectedAnimEntry; // into the selected point's entries
extern int32_t gSelectedEvent;     // into gEvents

// The Body page's "Undo" request, gEditorUndoRequest, is in map_editor.h.

// What the next program point gets (the Program page's point fields write
// them): radius, idle and reverse chances, and the height used when the
// program does not cast rays.
extern float gNewPointRadius;     // 1
extern int32_t gNewPointIdle;     // 20
extern int32_t gNewPointReverse;  // 20
extern float gNewPointDefaultY;   // 0

// The Program page's and the Event page's "Debug" boxes: draw the program
// markers, and the selected event's marker.
extern bool gShowProgramMarkers;
extern uint8_t gShowEventMarker;
