/*
 * Holds the moving parts of a movement order: handles for its target and object, two countdowns
 * and a speed ramp. The setters load a countdown, Start sets the bit that lets Tick run it down,
 * and the restart methods load it again.
 */
#include "AI/TMovementOrder.h"

#include "Objects/CGameObject.h"

void TMovementOrder::SetTarget(CGameObject* value) {
    target = value != nullptr ? value->GetHandle() : ObjectHandle{};
}

void TMovementOrder::SetObject(CGameObject* value) {
    object = value != nullptr ? value->GetHandle() : ObjectHandle{};
}

void TMovementOrder::Start(float startSpeed) {
    stateFlags |= STATE_STARTED;
    currentSpeed = startSpeed;
}

void TMovementOrder::SetReevaluationInterval(int32_t ms) {
    reevaluationInterval = ms;
    reevaluationCountdown = ms;
}

void TMovementOrder::SetReevaluationIdle(int32_t ms) {
    idleReevaluation = ms;
    idleCountdown = ms;
}

void TMovementOrder::RestartCountdowns() {
    if (reevaluationInterval <= 0) {
        return;
    }
    reevaluationCountdown = reevaluationInterval;
    RestartIdleCountdown();
}

void TMovementOrder::RestartIdleCountdown() {
    if (idleReevaluation > 0) {
        idleCountdown = idleReevaluation;
    }
}

void TMovementOrder::Tick(int elapsedMs) {
    if (IsStarted()) {
        if (reevaluationInterval > 0 && reevaluationCountdown >= 1) {
            reevaluationCountdown -= elapsedMs;
        }
        if (idleReevaluation > 0 && idleCountdown >= 1) {
            idleCountdown -= elapsedMs;
        }
    }
    // The ramp runs even before Start. With acceleration 200, 50 ms give a step of 10: from 80
    // towards 100 the speed becomes 90, while from 95 neither test holds and it lands on 100
    // exactly.
    const float step = acceleration * static_cast<float>(elapsedMs) * 0.001f;
    if (currentSpeed + step < speed) {
        currentSpeed += step;
    } else if (currentSpeed - step > speed) {
        currentSpeed -= step;
    } else {
        currentSpeed = speed;
    }
}
