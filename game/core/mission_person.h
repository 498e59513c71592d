#pragma once
// One person of a mission, as far as its readers below the mission code need
// it: the mission's people table holds them, every program actor embeds one
// and every helicopter carries two (the rope's rider and the hooked person).
// The mission code adds the rest of its fields.
#include <cstdint>

struct MissionPerson {
    uint8_t active;
    uint8_t flareHelp;  // "#target_actor_flare_help"
    uint8_t helpShown;
    float fade;
    float x, y, z;
};
