#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

// How shots, blasts and the repel power push a free physics object. Each answers false when there is no push.

// The hit kind of a shot that pushes physics objects.
constexpr int16_t kPushingHitKind = 2;
// Blasts reach physics objects this far, pushing the harder the nearer.
constexpr float kExplosionPushReach = 8.0f;
// A repel from further below or above than this does nothing.
constexpr float kRepelHeightReach = 6.0f;

// A shot of the pushing kind: the body's mass along the shooter's facing, scaled.
bool BulletPush(int16_t hitKind, float mass, const vantor::core::vector3df& shooterFacing, float scale,
                vantor::core::vector3df& impulse);

// A blast of positive radius nearer than the reach: (body - blast) x (reach - distance), not normalised, so a
// blast at the body's centre gives a zero push.
bool ExplosionPush(const vantor::core::vector3df& body, const vantor::core::vector3df& blast, float radius,
                   vantor::core::vector3df& push);

struct SRepelSettings {
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float coneDegrees = 0.0f;
    float impulseScale = 0.0f;
    // The weapon upgrade's widening of the cone (1 without it).
    float coneFactor = 1.0f;
};

// The repel power used by a player at a position facing a way: bodies within the cone and between the two
// distances are pushed away and a little upward, the harder the nearer the cone's axis and the player. A
// window whose maximum is not beyond its minimum repels nothing, and the distance factor never turns into a pull.
bool RepelPush(const vantor::core::vector3df& body, const vantor::core::vector3df& player,
               const vantor::core::vector3df& facing, float mass, const SRepelSettings& settings,
               vantor::core::vector3df& impulse);
