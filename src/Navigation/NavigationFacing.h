#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

class CGameObject;

// How the navigation components turn their agents: the orientation that faces a direction, one step of a
// turn at a rate or over a time, and the commands that tell the peers how a networked NPC faces.

// The orientation whose forward axis (the object's local y) is the direction, its z dropped first when
// upright, whose right axis is forward × (0, 0, 1) and whose third axis is right × forward ((0, 0, 1) when
// upright; +X is the right axis of a vertical direction); false when that leaves no direction to face.
bool FacingRotation(const vantor::core::vector3df& direction, bool upright, vantor::core::matrix4& out);
// One step of a turn of the owner's Euler angles towards the target angles (degrees), each by at most the
// step; each target is first brought within half a turn of its angle, and kept so. True when all three
// angles have reached their targets.
bool StepEulerTurn(CGameObject& owner, vantor::core::vector3df& targetAngles, float stepDegrees);
// One step of a timed turn towards the orientation: true when it has ended (the time left is then 0).
bool StepTimedTurn(CGameObject& owner, const vantor::core::quaternion& target, int32_t& timeLeftMs, int elapsedMs);

// The owner is kept as a networked NPC by the multiplayer manager.
bool IsReplicatedNpc(const CGameObject* owner);
// Queues the NPC command for the peers with its parameter and a direction.
void QueueNpcDirectionCommand(CGameObject* owner, int32_t command, int32_t parameter,
                              const vantor::core::vector3df& direction);
