#pragma once
// The live weather amounts, set by the mission weather, the menus, the test
// panel and the developer keys.
extern float gCloudiness;  // 0 .. 1
extern float gRainAmount;  // 0 .. 1
