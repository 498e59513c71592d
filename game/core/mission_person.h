#pragma once
// One person of a mission, as far as its readers below the mission code need
// it: the mission's people table holds them, every program actor embeds one
// and every helicopter carries two (the rope's rider and the hooked person).
#include <cstdint>

#include "vek_model.h"

struct MissionPerson {
    uint8_t active;
    uint8_t struck;     // left alone by the mission logic's animation resets
    uint8_t visible;    // stands in the world
    uint8_t released;   // a part advance clears the state bytes
    uint8_t marked;
    uint8_t stopMove;
    uint8_t flareHelp;  // "#target_actor_flare_help"
    uint8_t zombie;
    uint8_t helpShown;
    int32_t lodIndex;
    int32_t moveMode;   // 0 standing, 1 walking, 2 running
    float facing;
    int32_t animation;  // -1 none
    int32_t runAnimation;
    int32_t walkAnimation;
    int32_t baseAnimation;
    float fade;
    float x, y, z;
    float heading;      // degrees
    uint32_t spawnMs;
    int32_t callTimerMs;
    uint8_t callTimerDone;
    // The person's own animated copy of its actor model; a plain value like
    // every model record: whoever copies a person takes over what it holds.
    VEK_Ms3d_model model;
};
