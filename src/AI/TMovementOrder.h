#pragma once

#include "Objects/CHandleTable.h"

#include <cstdint>
#include <vector>

class CGameObject;
class CWayPointObject;

// One movement order of a scripted actor: the kind of movement, towards or around what, how fast, how often
// the route is re-evaluated and the ranges and direction lists that shape it. Level scripts build it from a
// table ("Actor_PushMovementOrder"); the actor keeps one current order and executes it. A plain value:
// copying it copies the lists. The target and the object are handles.
struct TMovementOrder {
    enum EType : uint8_t {
        MOVE_IN_TARGET_RANGE = 1,
        CHOOSE_LINE_OF_FIRE = 2,
        MOVE_IN_WAY_POINT = 3,
        MOVE_TO_OBJECT = 4,
        EVADE = 5,
        MOVE_AROUND_TARGET = 6,
        MOVE_IN_DIVE_ATTACK_POS = 7,
        DIVE_ATTACK = 8,
        PATROL = 9,
    };
    enum EStateFlag : uint32_t { STATE_STARTED = 0x1, STATE_FINISHED = 0x2 };
    enum EOptionFlag : uint32_t { OPTION_WINDING = 0x4, OPTION_SCRAMBLE_DIRECTIONS = 0x8 };

    ObjectHandle target;
    uint8_t type = 0;
    uint32_t stateFlags = 0;
    uint32_t optionFlags = 0;
    float currentSpeed = 0.0f;
    float speed = 0.0f;
    // Speed change per second.
    float acceleration = 0.0f;
    // Milliseconds. Kept in 32 bits: an interval beyond 32,767 ms still comes due.
    int32_t reevaluationInterval = 0;
    int32_t reevaluationCountdown = 0;
    int32_t idleReevaluation = 0;
    int32_t idleCountdown = 0;
    float range = 0.0f;
    float range2 = 0.0f;
    std::vector<float> directionYaw;
    std::vector<float> directionPitch;
    std::vector<float> directionForward;
    // Index of a state of the actor's state set.
    int32_t animState = 0;
    CWayPointObject* waypoint = nullptr;
    ObjectHandle object;

    TMovementOrder() = default;
    explicit TMovementOrder(uint8_t orderType) : type(orderType) {}

    uint8_t GetType() const { return type; }
    void SetType(uint8_t orderType) { type = orderType; }
    CGameObject* GetTarget() const { return target.Get(); }
    void SetTarget(CGameObject* object);
    CGameObject* GetObject() const { return object.Get(); }
    void SetObject(CGameObject* value);

    void SetWinding(bool on) { SetOption(OPTION_WINDING, on); }
    bool IsWinding() const { return (optionFlags & OPTION_WINDING) != 0; }
    void SetScrambleDirections(bool on) { SetOption(OPTION_SCRAMBLE_DIRECTIONS, on); }
    bool IsScrambleDirections() const { return (optionFlags & OPTION_SCRAMBLE_DIRECTIONS) != 0; }

    // Sets the started bit and the current speed.
    void Start(float startSpeed);
    bool IsStarted() const { return (stateFlags & STATE_STARTED) != 0; }
    void MarkFinished() { stateFlags |= STATE_FINISHED; }
    bool IsFinished() const { return (stateFlags & STATE_FINISHED) != 0; }

    void SetSpeed(float value) { speed = value; }
    float GetSpeed() const { return speed; }
    float GetCurrentSpeed() const { return currentSpeed; }
    void SetAcceleration(float value) { acceleration = value; }
    float GetAcceleration() const { return acceleration; }

    // Each sets the time and its countdown.
    void SetReevaluationInterval(int32_t ms);
    void SetReevaluationIdle(int32_t ms);
    // The interval is above 0 and its countdown has run out (0 or below).
    bool IsReevaluationDue() const { return reevaluationInterval > 0 && reevaluationCountdown <= 0; }
    bool IsIdleReevaluationDue() const { return idleReevaluation > 0 && idleCountdown <= 0; }
    // Nothing without an interval; otherwise reloads its countdown and, with an idle time, the idle one.
    void RestartCountdowns();
    void RestartIdleCountdown();

    void SetRange(float value) { range = value; }
    float GetRange() const { return range; }
    void SetRange2(float value) { range2 = value; }
    float GetRange2() const { return range2; }
    void SetAnimState(int32_t state) { animState = state; }
    int32_t GetAnimState() const { return animState; }

    // Started, the countdowns run (each stops at its first value of 0 or below); always, the current speed
    // moves towards the speed by at most acceleration × elapsed seconds, never past it.
    void Tick(int elapsedMs);

private:
    void SetOption(uint32_t bit, bool on) { optionFlags = on ? (optionFlags | bit) : (optionFlags & ~bit); }
};
