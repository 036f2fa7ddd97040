#pragma once

#include "Objects/CHandleTable.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

class CZone;

// One step of a soldier's multi-step moves (run, turn, full-body transition, jump, teleport...). The NPC
// keeps at most eight in fixed slots and carries out the front one; every object and waypoint a step names
// is a handle.
struct NPCAction {
    enum EType : int32_t {
        TYPE_NONE = 0,
        TYPE_TURN = 1,
        TYPE_RUN_TO_WAYPOINT = 2,
        TYPE_JUMP_TO_WAYPOINT = 3,
        TYPE_FULL_BODY_TRANSITION = 4,
        TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION = 5,
        TYPE_AUTO_DISABLE = 6,
        TYPE_SUPER_SPEED = 7,
        TYPE_TELEPORT = 8,
    };
    enum EStatus : int32_t {
        STATUS_NEW = 0,
        STATUS_RUNNING = 1,
        STATUS_RESTART = 2,
        STATUS_HELD = 3,
        STATUS_DONE = 4,
        STATUS_FAILED = 5,
    };
    enum EFlag : uint32_t {
        // Turn: play the row; run: the destination is a point, not a waypoint; jump, teleport and super speed:
        // a destination is given.
        FLAG_ROW_OR_DESTINATION = 0x400,
        // Turn: face the object without a row; run: follow the waypoint chain.
        FLAG_FACE_OR_FOLLOW_CHAIN = 0x800,
        // Jump: the landing row was played.
        FLAG_LANDING_PLAYED = 0x800,
        // Turn: it started off the navigation mesh, where it must not move.
        FLAG_OFF_MESH = 0x1000,
        FLAG_STRAFE = 0x2000,
        FLAG_INTERMEDIATE_POINT = 0x4000,
        FLAG_PLAIN_MOVE = 0x8000,
        FLAG_PINNED = 0x200000,
    };
    // The flags of a full-body transition that say how its root motion moves the body.
    enum ETransitionFlag : uint32_t {
        // The row's root motion moves the body (on the mesh unless one of the two below says otherwise).
        FLAG_ROOT_MOTION = 0x400,
        // The body keeps facing its target while the row plays (a melee blow).
        FLAG_FACES_TARGET = 0x1000,
        // Free root motion, off the mesh (a jump or a roll over cover).
        FLAG_FREE_ROOT_MOTION = 0x4000,
        // Each axis of the root motion is scaled by motionScale.
        FLAG_SCALED_ROOT_MOTION = 0x8000,
        // A body standing still starts with its forward vector as its motion.
        FLAG_STARTS_FORWARD = 0x10000,
        // The root motion is turned by rotation instead of the body's own rotation.
        FLAG_ROTATED_ROOT_MOTION = 0x40000,
    };

    int32_t type = TYPE_NONE;
    uint32_t flags = 0;
    int32_t status = STATUS_NEW;
    int32_t param = 0;
    // Animation row of the state set, -1 for none.
    int32_t row = -1;
    vantor::core::vector3df destination;
    vantor::core::vector3df direction;
    vantor::core::vector3df intermediate;
    CZone* zone = nullptr;
    WaypointHandle waypoint;
    // A patrol's present point: its id among the patrol points of the action's zone, -1 for none.
    int32_t patrolPoint = -1;
    ObjectHandle object;
    // Units per second of the moves that glide.
    float speed = 0.0f;
    // The super-speed dash's own parameter.
    int32_t parameter = 0;
    // Length of the path a run planned at its start.
    float pathLength = 0.0f;
    // The blend speed a strafe eases towards.
    float targetSpeed = 0.0f;
    // A jump's clock (two units a second), its flight time, the height of its last frame and how long before
    // touching down the landing row starts.
    float jumpTime = 0.0f;
    float flightTime = 0.0f;
    float previousHeight = 0.0f;
    float landingLead = 0.0f;
    // Milliseconds left of a transition to a place.
    int32_t remainingMs = 0;
    // A full-body transition's factor on each axis of its root motion, and the rotation that turns its root
    // motion into the world (so that a clip's sideways roll heads for a point).
    vantor::core::vector3df motionScale{1.0f, 1.0f, 1.0f};
    vantor::core::quaternion rotation;

    // A melee request may cut short a turn, a run or the walk out of the area, nothing else.
    bool IsInterruptible() const {
        return type == TYPE_TURN || type == TYPE_AUTO_DISABLE || type == TYPE_RUN_TO_WAYPOINT;
    }
};
