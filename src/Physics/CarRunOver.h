#pragma once

#include "vantor/core/vector3d.h"

class CComponentCarPhysics;
class CGameObject;

namespace vantor::scene {
class ISceneNode;
}

// The upright capsule of a car's body model in the scene: from the middle of the model box's lowest face to the
// middle of its highest face along the node's y axis, as thick as half the box's width.
struct SCarCapsule {
    vantor::core::vector3df bottom;
    vantor::core::vector3df top;
    float radius = 0.0f;
};

SCarCapsule CarCapsuleOfNode(const vantor::scene::ISceneNode& bodyNode);

// A car moving faster than 0.001 km/h that touches the player's sphere puts the player beside its capsule
// (horizontally, one unit clear; the height stays); from the data's run-over speed on it also hurts the player
// for elapsedMs through the damage path. True when it touched.
bool RunOverPlayer(const SCarCapsule& capsule, float bodySpeedKmh, const CComponentCarPhysics& data, int elapsedMs,
                   CGameObject* car, CGameObject& player);
