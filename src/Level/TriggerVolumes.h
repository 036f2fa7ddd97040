#pragma once

#include "Level/ITriggerVolume.h"

#include "vantor/core/CMatrix4.h"

#include <memory>

class CGameObject;

// What triggers and damage zones share: the volume made from the owner's builtin shape and the owner's
// world matrix that rotated volumes carry activators through.

// Builtin shapes a volume is made from.
constexpr int32_t kTriggerBoxShapeTypeId = 166;
constexpr int32_t kTriggerCylinderShapeTypeId = 168;

// A box volume from the owner's builtin box, else a cylinder volume from its builtin cylinder, placed
// at the owner's position and scale; null when it has neither.
std::unique_ptr<ITriggerVolume> MakeTriggerVolume(const CGameObject& owner);

// The owner's world matrix: its rotation (degrees) with each axis scaled by the owner's scale on that
// axis, translated to its position.
vantor::core::matrix4 ObjectWorldMatrix(const CGameObject& owner);
