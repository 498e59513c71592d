#pragma once
// The ships on screen: the full draw (hull with the model program, the
// player at the helm and the seated passengers with the character program),
// the light-rays geometry, the deferred normals and the hulls alone at the
// start of the normal pass. A ship draws its hull, or from 50 units on a
// level-of-detail model, and its people only at full detail.
#include "ship_instance.h"

// The hull's model at the ship's horizontal camera distance: the hull
// within 50 units or without levels of detail, else level min(d / 50, n) - 1.
VEK_Ms3d_model* ShipLodModel(ShipInstance* ship, const VEK_Matrix& t);

void DrawShips(float a, float b, float c);
void DrawShip(ShipInstance* ship, float a, float b, float c);
void DrawShipsRaysPass();
void DrawShipsNormals();
// Only the hulls, geometry with the normal program (before the people).
void DrawShipHullNormals();
