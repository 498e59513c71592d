#pragma once
// The ground vehicles on screen: the full draw with the car program, the
// light-rays and scene-callback geometry, the deferred normals, the lamps as
// flare sprites, and a definition at the placement editor's matrix. Every
// model is culled against the view and drawn at the level of detail of its
// horizontal distance from the camera (one level per 50 units). All draws
// go through draw_ops.h.
#include <cstdint>

#include "car_def.h"
#include "car_instance.h"
#include "heli_draw_list.h"
#include "vek_math.h"

// The visible doors of the car being drawn, rebuilt per car and pass.
extern DoorDrawList gCarDoorDrawList;

// The level of detail at a position: horizontal camera distance / 50.
int32_t CarLodAt(const VEK_Matrix& matrix);

void DrawCars(float mirror, float shadowPower, float b4r, float refr);
void DrawCar(CarInstance* car, float mirror, float shadowPower, float b4r, float refr);
void DrawCarDoors(CarInstance* car, VEK_Matrix chassis, uint8_t visible, float mirror, float shadowPower, float b4r,
                  float refr);
void DrawCarsRaysPass();
void DrawCarGeometry(CarInstance* car);
void DrawCarDoorsGeometry(CarInstance* car, VEK_Matrix chassis, uint8_t visible);
void DrawCarsNormals();
void DrawCarNormals(CarInstance* car);
void DrawCarDoorsNormals(CarInstance* car, VEK_Matrix chassis, uint8_t visible);
void ProjectCarsToScreen();
void ProjectCarLights(CarInstance* car);
// The placement editor's preview: chassis, doors and glass of the
// definition at the matrix; a null definition draws nothing.
void DrawCarDefAt(CarDef* def, VEK_Matrix matrix);
// The chassis positions of the live cars for the nearest-vehicle choice.
int32_t CarBodyPositions(float* xyz, int32_t capacity);
