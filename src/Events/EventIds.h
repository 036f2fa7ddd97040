#pragma once

#include <cstdint>

// Event ids shared by the whole program. The id, not the event class, tells a receiver what happened.
// Ids 1, 24 to 28, 44, 45 and those above 70 have no fixed raiser; controls and state-set triggers
// whose ids come from data may carry any id.
enum E_EVENT_ID : int32_t {
    // 0, 2, 3, 4 and 29 to 32: wanted by the player's control handler, raised by no fixed event.
    EVENT_TOUCH_SCREEN_PRESS = 5,
    EVENT_TOUCH_SCREEN_MOVE = 6,
    EVENT_ACCELERATION = 7,
    EVENT_ACCELERATION_2 = 8,
    EVENT_STICK_MOVE = 9,
    EVENT_STICK_RELEASED = 10,
    EVENT_STICK_MOVE_2 = 11,
    EVENT_STICK_MOVE_3 = 12,
    EVENT_STICK_MOVE_4 = 13,
    EVENT_STICK_RELEASED_2 = 14,
    EVENT_DOUBLE_TAP = 15,
    EVENT_STICK_TOUCH_1 = 16,
    EVENT_STICK_TOUCH_2 = 17,
    // 18 to 23: three on-screen buttons, two ids each.
    EVENT_BUTTON_FIRST = 18,
    EVENT_BUTTON_LAST = 23,
    EVENT_TAP_SHOOT = 33,
    EVENT_TAP_SHOOT_2 = 34,
    EVENT_DETONATE = 35,
    EVENT_BULLET_TRAVEL = 36,
    EVENT_BULLET_HIT_OBJECT = 37,
    EVENT_BULLET_HIT = 38,
    EVENT_GRENADE_TRAVEL = 39,
    EVENT_GRENADE_HIT = 40,
    EVENT_GRENADE_EXPLODE = 41,
    EVENT_EXPLOSION_HIT_TARGET = 42,
    EVENT_AREA_HIT = 43,
    // 56: wanted by the targetable component, raised by no fixed event.
    EVENT_ALL_ENEMIES_DEAD = 46,
    EVENT_TARGET_DEAD = 47,
    EVENT_SPAWN_END = 48,
    EVENT_PARALYZE = 49,
    EVENT_UNPARALYZE = 50,
    EVENT_TARGET_HIT = 51,
    EVENT_ACTION_LIST_EMPTY = 52,
    EVENT_CAR_PATH_ENDED = 53,
    EVENT_MINIGAME = 54,
    EVENT_TUTORIAL_STEP_ENDED = 55,
    EVENT_ACCELERATION_3 = 57,
    EVENT_ACCELERATION_ZERO = 58,
    EVENT_REMOVE_MINES_MP = 59,
    EVENT_THROWABLE_DIED = 60,
    EVENT_REPEL = 61,
    EVENT_DAMAGE_ZONE = 62,
    EVENT_SERVER_RESUME = 63,
    EVENT_DYNAMIC_OBJECT_MOVED = 64,
    EVENT_NPC_CMD_FINISHED = 65,
    EVENT_ENEMY_AWARE = 66,
    EVENT_POWER_LIFT = 67,
    EVENT_CINEMATIC_END = 68,
    EVENT_MESSAGE_END = 69,
    EVENT_BARK = 70,
};
