// The end of a shot's flight: its impact, its visual pieces and its pool; and the hit-sound table.
#include "Player/CProjectileComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Math/GeometryHelpers.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Player/CGameCamera.h"
#include "Objects/CDecalManager.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"
#include "Render/CTracerSceneNode.h"
#include "Render/CVeskSceneManager.h"
#include "Sound/CSoundManager.h"

#include <algorithm>

using vantor::core::vector3df;

// Ends a flight at most once. The arguments act separately: hitSomething allows the decal,
// notFriendly the impact effect, and damageable only decides whether the shot counts as a miss.
// m_impact must also be set for decal, effect, sound and explosion, so an expired shot can end
// silently yet still be cleaned up and counted.
void CProjectileComponent::Finish(bool damageable, bool notFriendly, bool hitSomething) {
    if (!m_active) {
        return;
    }
    // Cleared first: a receiver of what follows that ends the flight again finds it ended.
    m_active = false;
    const CComponentProjectile* data = GetProjectileData();
    CLevel* level = GetLevel();
    // The trail goes also without impact: kept on the pooled object it would never go back to its pool.
    ReleaseTrail();
    // The straight distance flown decides whether the visual piece is pooled, shortened or left as
    // it is.
    ReleaseVisualObject(m_position.getDistanceFrom(m_startPoint));

    const int32_t surface = m_stepSurface;
    if (hitSomething && m_impact) {
        if (CDecalManager* decals = CDecalManager::Get()) {
            int32_t kind = -1;
            float size = 0.0f;
            if (data != nullptr && !data->HitDecals.empty()) {
                // The first row stands in for surfaces that have none of their own; among matching
                // rows the first wins.
                const CContainerHitCollisionDecal_* row = &data->HitDecals.front();
                for (const CContainerHitCollisionDecal_& candidate : data->HitDecals) {
                    if (candidate.Surface == surface) {
                        row = &candidate;
                        break;
                    }
                }
                // The record counts kinds from 1, so 0 turns into -1, the same value used when
                // there is no decal table.
                kind = row->DecalKind - 1;
                size = row->Size;
            }
            decals->AddDecal(m_position, m_hitNormal, kind, size);
        }
    }

    const vector3df position = m_position;
    vector3df explosionPoint = m_position;
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        // The parents' transforms are brought up to date first, so the explosion starts at the
        // node's current world position and not at an older one. Without a node it starts at
        // m_position.
        node->updateAbsolutePositionTree(false);
        explosionPoint = node->getAbsolutePosition();
    }
    if (notFriendly && m_impact) {
        PlayImpactEffect(position, m_hitNormal, surface);
    }
    if (m_impact) {
        PlayHitSound(position, surface);
    }
    if (data != nullptr && data->ExplosionDamage > 0.0f && m_impact) {
        SendExplosion(*data, explosionPoint);
    }
    const CGameObject* shooter = m_shooter.Get();
    // Counts only shots of the level's own player, and treats a wall, an undamageable object and
    // running out of range alike.
    if (!damageable && level != nullptr && shooter != nullptr && shooter == level->GetPlayer()) {
        ++level->GetMissionStatistics().shotsWithoutHit;
    }
    // Everything is said before the object goes back to its pool: a receiver that takes a shot from the
    // same pool must not be handed this one while its flight is still being ended.
    m_ignoreList.clear();
    // While a tracer fades the object must stay active and out of its pool, because Update drives
    // the fade; FadeTracer returns it later.
    if (data != nullptr && StartTracerFade(*data)) {
        return;
    }
    m_owner->SetActive(false);
    m_owner->ReturnToPool();
}

// Moves the owner back to the start and stretches the tracer over the whole flight, so the
// complete line is seen fading. Returns false without a tracer or for a flight of no length, which
// has no direction to turn along; Finish then pools the object itself.
bool CProjectileComponent::StartTracerFade(const CComponentProjectile& data) {
    CTracerSceneNode* tracer = GetTracerNode();
    const vector3df flight = m_position - m_startPoint;
    if (tracer == nullptr || flight.getLengthSQ() <= 0.0f) {
        return false;
    }
    m_owner->SetPosition(m_startPoint);
    TurnAlong(flight);
    tracer->SetDirection({0.0f, flight.getLength(), 0.0f});
    m_tracerFading = true;
    // BeamDuration is used here as the time the full line stands before it begins to fade.
    m_tracerDelay = data.BeamDuration;
    return true;
}

// Waits out the delay, then fades, then pools the object. The update that uses up the delay does
// not fade yet: a delay of 100 at 40 ms goes 60, 20, -20, and fading begins on the fourth update.
// If the tracer node is gone, the object is pooled at once.
void CProjectileComponent::FadeTracer(const CComponentProjectile& data, int32_t elapsedMs) {
    CTracerSceneNode* tracer = GetTracerNode();
    if (tracer != nullptr && m_tracerDelay > 0) {
        m_tracerDelay -= elapsedMs;
        return;
    }
    // At least one step an update, so that a fade rate of 0 still ends.
    const int32_t step = std::max(1, static_cast<int32_t>(static_cast<float>(elapsedMs) * data.BeamFadeRate));
    // A true result means the line is not gone yet, so the object is kept for another update.
    if (tracer != nullptr && tracer->FadeOut(step)) {
        return;
    }
    // Cleared before pooling, or Update would go on fading instead of flying when the object is
    // fired again.
    m_tracerFading = false;
    m_owner->SetActive(false);
    m_owner->ReturnToPool();
}

void CProjectileComponent::SendExplosion(const CComponentProjectile& data, const vector3df& point) {
    GlobalEventManager* global = GlobalEventManager::Get();
    if (global == nullptr) {
        return;
    }
    EvGrenadeExplode explosion;
    explosion.centre[0] = point.X;
    explosion.centre[1] = point.Y;
    explosion.centre[2] = point.Z;
    explosion.damage = data.ExplosionDamage;
    explosion.radius = data.ExplosionRadius;
    explosion.flag = 0;
    // The blast carries no network id; the shooter is identified by its object number in source.
    explosion.playerIndex = GameMpManager::kNoNetworkId;
    explosion.shortValue = 0;
    explosion.exploding = m_owner->GetHandle().ToNumber();
    explosion.source = m_shooter.ToNumber();
    explosion.reportId = m_weaponId;
    explosion.value = kExplosionDamageKind;
    // The flight direction is filled in for single player only; in multiplayer the field keeps
    // whatever the event was constructed with.
    if (!GameMpManager::IsMultiplayerGame()) {
        explosion.direction[0] = m_direction.X;
        explosion.direction[1] = m_direction.Y;
        explosion.direction[2] = m_direction.Z;
    }
    explosion.floatValue = 0.0f;
    global->SendEvent(explosion);
}

// The handle is emptied right after it is read, so a second call finds nothing and cannot release
// the same trail twice.
void CProjectileComponent::ReleaseTrail() {
    CPSEffect* trail = m_trailEffect.Get();
    m_trailEffect.Reset();
    // A trail its pool took back meanwhile is no longer this flight's.
    if (trail == nullptr) {
        return;
    }
    if (CEffectsManager* effects = CEffectsManager::Get()) {
        // It stays where it is, stops emitting and goes back to its pool once its particles died out.
        effects->ReleaseEffect(trail);
    } else {
        trail->Remove();
    }
}

// Detaches the visible piece from the shot so that it can outlast the pooled object. Like the
// trail, its handle is emptied first, so this happens once per piece.
void CProjectileComponent::ReleaseVisualObject(float flightLength) {
    CGameObject* visual = m_visualObject.Get();
    m_visualObject.Reset();
    if (visual == nullptr) {
        return;
    }
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = visual->GetSceneNode()) {
        node->updateAbsolutePositionTree(false);
        // The world transform is saved before the node changes parent and written back afterwards;
        // otherwise its old local transform would be read against the scene root and the piece
        // would jump.
        const vantor::core::matrix4 world = node->getAbsoluteTransformation();
        AddToSceneRoot(node);
        node->setTransformFromMatrix(world);
    }
    visual->ClearParentLink();
    if (auto* states = static_cast<CStatesSetComponent*>(visual->GetComponent(COMPONENT_STATE_SET))) {
        // Pieces without the end state keep the state they have.
        const int row = states->FindState(kVisualEndState);
        if (row >= 0) {
            states->SetState(0, row, 0, 0);
        }
    }
    // Three cases by distance: very short flights give the piece straight back to its pool, middle
    // ones shorten it along Y in proportion to the distance, and longer ones leave its scale
    // alone. In the last two it stays in the scene.
    if (flightLength < kVisualPoolDistance) {
        visual->SetActive(false);
        visual->ReturnToPool();
    } else if (flightLength < kVisualScaleEnd) {
        visual->SetScale({1.0f, flightLength / kVisualScaleDivisor, 1.0f});
    }
}

void CProjectileComponent::PlayImpactEffect(const vector3df& position, const vector3df& normal, int32_t surface) {
    const CComponentProjectile* data = GetProjectileData();
    CLevel* level = GetLevel();
    if (data == nullptr || level == nullptr || data->Beam || data->HitEffects.empty()) {
        return;
    }
    const CContainerHitCollisionEffect* row = nullptr;
    for (const CContainerHitCollisionEffect& candidate : data->HitEffects) {
        if (candidate.Surface == surface) {
            row = &candidate;
            break;
        }
    }
    // An unlisted surface borrows the first row, except the one surface meant to show nothing. The
    // camera shake below does not depend on a row, so it still happens there.
    if (row == nullptr && surface != kSurfaceWithoutEffect) {
        row = &data->HitEffects.front();
    }
    if (row != nullptr) {
        vantor::core::quaternion rotation;
        // Turns the effect's +Z axis onto the surface normal, so it points away from what was hit.
        QuaternionFromTo(rotation, {0.0f, 0.0f, 1.0f}, normal);
        // An object template takes precedence over the particle effect. If no object can be
        // acquired, the effect is not tried in its place.
        if (row->ObjectTemplate >= 0) {
            if (CGameObject* impact = level->AcquireObject(row->ObjectTemplate)) {
                impact->SetPosition(position);
                impact->SetRotationQuat(rotation);
            }
        } else if (CPSEffect* effect = level->AcquireEffect(row->Effect.c_str())) {
            effect->SetPosition(position);
            effect->SetRotation(rotation);
        }
    }
    if (data->ImpactShake > 0.0f) {
        if (CGameCamera* camera = level->GetCamera()) {
            camera->ShakeFromExplosion(position, data->ImpactShake);
        }
    }
}

// A negative surface, as left by a flight that hit nothing, uses the default row or none at all. A
// real surface without a row takes the first row, not the default one. The pointer refers into
// m_hitSounds and is valid only until the table is rebuilt.
const CProjectileComponent::THitSound* CProjectileComponent::FindHitSoundRow(int32_t surface) const {
    const THitSound* row = nullptr;
    if (surface < 0) {
        if (m_defaultHitSoundRow >= 0 && static_cast<size_t>(m_defaultHitSoundRow) < m_hitSounds.size()) {
            row = &m_hitSounds[static_cast<size_t>(m_defaultHitSoundRow)];
        }
    } else {
        for (const THitSound& candidate : m_hitSounds) {
            if (candidate.surface == surface) {
                row = &candidate;
                break;
            }
        }
        if (row == nullptr && !m_hitSounds.empty()) {
            row = &m_hitSounds.front();
        }
    }
    return row;
}

// Walks the running sum of weights until it passes r. With weights 30 and 50, r = 29 picks the
// first sound, r = 30 the second, and r = 85 passes neither and returns -1, which PlayHitSound
// treats as silence.
int32_t CProjectileComponent::ChooseHitSound(int32_t surface, int32_t r) const {
    const THitSound* row = FindHitSoundRow(surface);
    if (row == nullptr) {
        return -1;
    }
    float sum = 0.0f;
    for (size_t i = 0; i < row->soundIds.size(); ++i) {
        sum += row->weights[i];
        if (sum > static_cast<float>(r)) {
            return row->soundIds[i];
        }
    }
    return -1;
}

void CProjectileComponent::PlayHitSound(const vector3df& position, int32_t surface) {
    const CComponentProjectile* data = GetProjectileData();
    CSoundManager* sound = CSoundManager::Get();
    if (data == nullptr || sound == nullptr || FindHitSoundRow(surface) == nullptr) {
        return;
    }
    // The draw covers the row's whole total: over 100 the weights above 100 would never play.
    const int32_t total = data->HitSoundWeightTotal > 0 ? data->HitSoundWeightTotal : 100;
    const int32_t id = ChooseHitSound(surface, RandomInt(total));
    if (id >= 0) {
        sound->PlaySound3D(id, position, 0, 0);
    }
}

// Resolves the record's sound names to ids once, so that a hit needs no lookup by name. It starts
// by emptying the table, so it can be called again, and without record or sound manager the table
// stays empty and hits are silent.
void CProjectileComponent::BuildHitSoundTable() {
    m_hitSounds.clear();
    m_defaultHitSoundRow = -1;
    const CComponentProjectile* data = GetProjectileData();
    const CSoundManager* sound = CSoundManager::Get();
    if (data == nullptr || sound == nullptr) {
        return;
    }
    for (const CContainerHitCollisionSound& row : data->HitSounds) {
        THitSound entry;
        entry.surface = row.Surface;
        for (const CContainerHitSound& candidate : row.Sounds) {
            const int32_t id = sound->GetSoundId(candidate.Sound.c_str());
            // An unknown sound is dropped together with its weight, which keeps ids and weights
            // the same length, as ChooseHitSound requires. The other weights are not raised to
            // make up for it.
            if (id >= 0) {
                entry.soundIds.push_back(id);
                entry.weights.push_back(candidate.Weight);
            }
        }
        // A row left without sounds is not stored, so its surface falls back as if it had never
        // been listed.
        if (!entry.soundIds.empty()) {
            if (entry.surface == kDefaultSoundSurface) {
                // Taken before the push, so the size is the index this entry is about to get. If
                // several rows carry the default surface, the last one counts.
                m_defaultHitSoundRow = static_cast<int32_t>(m_hitSounds.size());
            }
            m_hitSounds.push_back(std::move(entry));
        }
    }
}
