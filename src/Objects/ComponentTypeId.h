#pragma once

#include <cstdint>

// Component type ids (0 to 181) that the game object itself looks at: the ones it caches, the ones
// that set its flags and the ones its operations look up.
enum E_COMPONENT_TYPE : int32_t {
    COMPONENT_BASE = 0,
    COMPONENT_ANIMATED = 12,
    COMPONENT_ACTORS_COLLISION = 13,
    COMPONENT_STATE_SET = 14,
    COMPONENT_HEALTH = 17,
    COMPONENT_BREAKABLE = 19,
    COMPONENT_MOTION = 20,
    COMPONENT_COLLISION = 25,
    COMPONENT_AIR_NAVIGATION = 27,
    COMPONENT_GROUND_NAVIGATION = 29,
    COMPONENT_AWARENESS = 31,
    COMPONENT_PLAYER = 42,
    COMPONENT_REMOTE_PLAYER = 44,
    COMPONENT_INTERACTIVE = 68,
    COMPONENT_NPC = 75,
    COMPONENT_ACTOR = 80,
    COMPONENT_HFSM = 83,
    COMPONENT_TARGETABLE = 141,
    COMPONENT_PHYSICS_OBJECT = 143,
    COMPONENT_VEHICLE_CAR = 150,
    COMPONENT_REMOTE_MECH = 160,
};

// Ids run from 0 to 181; sets of ids are 256 bits wide.
constexpr int32_t kComponentTypeCount = 182;
constexpr int32_t kComponentTypeSetBits = 256;
