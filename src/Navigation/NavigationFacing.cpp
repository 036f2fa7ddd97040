/*
 * Turns game objects, either by a limited step on each Euler angle or by blending towards an
 * orientation over a set time. Both step functions keep their progress in the caller's variables,
 * so they are called once a frame with the same variables until they return true. A direction can
 * also be made into an orientation matrix, and NPC direction commands are handed to the
 * multiplayer manager.
 */
#include "Navigation/NavigationFacing.h"

#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

bool FacingRotation(const vector3df& direction, bool upright, vantor::core::matrix4& out) {
    vector3df forward = upright ? vector3df(direction.X, direction.Y, 0.0f) : direction;
    if (forward.getLengthSQ() == 0.0f) {
        return false;
    }
    forward.normalize();
    vector3df right(forward.Y, -forward.X, 0.0f);
    // Straight up or down, forward × (0, 0, 1) vanishes: +X serves as the right axis.
    right = right.getLengthSQ() > 0.0f ? right.normalize() : vector3df(1.0f, 0.0f, 0.0f);
    const vector3df up = upright ? vector3df(0.0f, 0.0f, 1.0f) : right.crossProduct(forward);
    out = MatrixFromAxes(right, forward, up);
    return true;
}

bool StepEulerTurn(CGameObject& owner, vector3df& targetAngles, float stepDegrees) {
    vector3df angles = owner.GetRotation();
    float* current[3] = {&angles.X, &angles.Y, &angles.Z};
    float* target[3] = {&targetAngles.X, &targetAngles.Y, &targetAngles.Z};
    int reached = 0;
    for (int axis = 0; axis < 3; ++axis) {
        float& cur = *current[axis];
        float& tgt = *target[axis];
        // The target within half a turn of the current angle, so that the turn takes the short way.
        tgt = cur + std::remainder(tgt - cur, 360.0f);
        // With a step of 5, an angle of 350 and a target of 10, now written as 370, the angle goes
        // to 355. Within one step it lands exactly on the target, so it cannot swing past it.
        if (cur > tgt + stepDegrees) {
            cur -= stepDegrees;
        } else if (cur < tgt - stepDegrees) {
            cur += stepDegrees;
        } else {
            cur = tgt;
            ++reached;
        }
    }
    owner.SetRotation(angles.X, angles.Y, angles.Z);
    return reached == 3;
}

bool StepTimedTurn(CGameObject& owner, const quaternion& target, int32_t& timeLeftMs, int elapsedMs) {
    if (timeLeftMs > elapsedMs) {
        quaternion current;
        owner.GetRotationQuat(current);
        // The share of the turn still left after this step: with 300 ms left and 100 elapsed it is
        // 2/3, so the blend goes a third of the way from the current orientation to the target.
        const float t = static_cast<float>(timeLeftMs - elapsedMs) / static_cast<float>(timeLeftMs);
        quaternion blended;
        blended.slerp(target, current, t);
        owner.SetRotationQuat(blended);
        timeLeftMs -= elapsedMs;
        return false;
    }
    owner.SetRotationQuat(target);
    timeLeftMs = 0;
    return true;
}

bool IsReplicatedNpc(const CGameObject* owner) {
    const GameMpManager* manager = GameMpManager::Get();
    return manager != nullptr && manager->IsNetworkedNpc(owner);
}

void QueueNpcDirectionCommand(CGameObject* owner, int32_t command, int32_t parameter, const vector3df& direction) {
    GameMpManager* manager = GameMpManager::Get();
    if (manager == nullptr) {
        return;
    }
    NPCCParams& parameters = manager->GetPendingNpcParameters();
    // The command call takes neither value, so both go into the pending parameters before it.
    parameters.i1 = parameter;
    parameters.A = direction;
    manager->AddNPCCommand(owner, command, 0);
}
