// The flight of a shot: one step per update, its world tests and the events it raises.
#include "Player/CProjectileComponent.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Player/CServerShotRewind.h"

#include <algorithm>

using vantor::core::vector3df;

namespace {

// Queries between two points closer than this find nothing and are not made.
constexpr float kShotShortestQuerySq = 1e-12f;

// The event structs hold their points as plain float arrays. Taking the array by reference keeps
// its length in the type, so a field that is not exactly three floats does not compile.
void StoreShotVector(float (&out)[3], const vector3df& v) {
    out[0] = v.X;
    out[1] = v.Y;
    out[2] = v.Z;
}

} // namespace

// True only while a session exists and its mode is 5 or 6. Without a session the answer is false,
// so Update then takes its ordinary damage path.
bool CProjectileComponent::InMultiplayerOneShotMode() const {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    return session != nullptr && (session->GetGameMode() == 5 || session->GetGameMode() == 6);
}

// Reported radius, scaled by the owner's Z scale: a record radius of 0.2 at scale 1.5 gives 0.3.
// The sweep in ClosestTest uses the unscaled record value, so growth widens what events report but
// not what the flight collides with.
float CProjectileComponent::EventRadius() const {
    const CComponentProjectile* data = GetProjectileData();
    return data != nullptr ? data->Radius * m_owner->GetScale().Z : 0.0f;
}

// The early exits depend on their order: the tracer fade comes before the m_active test because
// Finish clears m_active before it starts a fade. After that, FlightStep decides the branch: true
// means the shot flies on and its hits are posted, false means it ended and Finish must run.
void CProjectileComponent::Update(int elapsedMs) {
    const CComponentProjectile* data = GetProjectileData();
    if (data == nullptr) {
        return;
    }
    int32_t dt = elapsedMs;
    // Only dt becomes zero on the first update of a travelling shot; elapsedMs keeps its real
    // value for the beam timer, the damage and the tracer.
    if (m_firstUpdate && !data->InstantTravel) {
        dt = 0;
        m_firstUpdate = false;
    }
    if (m_tracerFading) {
        FadeTracer(*data, elapsedMs);
        return;
    }
    if (!m_active) {
        return;
    }
    // The catch-up time is added once, in a single longer step, after the wait has counted down.
    // With 80 ms to catch up and a wait of 2, two updates only count down and the third, at 16 ms,
    // flies for 96 ms.
    if (m_catchUpTime >= 1) {
        if (m_catchUpWait == 0) {
            dt += m_catchUpTime;
            m_catchUpTime = 0;
        } else if (m_catchUpWait >= 1) {
            --m_catchUpWait;
        }
    }
    if (data->Placed) {
        return;
    }
    // A beam has no node of its own here to fade out: it ends by lifetime or range like any flight.
    if (data->Beam) {
        // Counted in real elapsed time, so neither the zero first step nor the catch-up time
        // changes how fast the timer runs.
        m_beamTimer -= elapsedMs;
    }

    // On a server the participants stand, for this step's tests, where the shooter saw them when it fired;
    // they go back when the update ends, whichever way it ends.
    const CServerShotRewind rewind(m_shooter.Get(), m_latency);

    const bool oneShotMode = InMultiplayerOneShotMode();
    if (FlightStep(dt, data->InstantTravel)) {
        // ScaleGrowth is per second and dt is in milliseconds: a growth of 2 over 50 ms adds 0.1
        // to each axis.
        m_scale += vector3df(1.0f, 1.0f, 1.0f) * (static_cast<float>(dt) * data->ScaleGrowth * 0.001f);
        vector3df end = m_position;
        if (data->Beam) {
            // The beam reaches Length ahead of the flying point and is cut at the first thing the
            // ray finds, so the events below cover only its visible part.
            end = m_position + m_direction * data->Length;
            vector3df point;
            vector3df normal;
            CPhysicsWorld* physics = CPhysicsWorld::Get();
            if (physics != nullptr && physics->HasWorld() && m_position.getDistanceFromSQ(end) > kShotShortestQuerySq &&
                physics->RayTest(m_position, end, point, normal, kBeamGroup, kBeamMask)) {
                end = point;
            }
            // Cleared before posting, so the beam's contact hits go out on one continuing step
            // only, over the stretch up to its cut end.
            if (m_firstStepPending > 0.0f) {
                m_firstStepPending = 0.0f;
                PostContactHits(m_previousPosition, end);
            }
        }
        float damage = kOneShotDamage;
        if (!oneShotMode) {
            damage = GetDamage(elapsedMs);
            PostTravel(m_previousPosition, end, damage, false);
        }
        // In the one-shot modes a beam serves its targets only until one update's time has run off
        // its timer. If the timer starts at a BeamDuration of 500 and updates take 16 ms, the
        // first step sees 16 > 16 and posts, the second sees 32 > 16 and does not.
        if (!(oneShotMode && data->BeamDuration - m_beamTimer > elapsedMs)) {
            PostSegmentHits(m_previousPosition, end, damage);
        }
        m_owner->SetPosition(m_position);
        m_owner->SetScale(m_scale);
        // Gravity or steering can bend the path, so the owner is turned along the distance just
        // covered. Homing has already turned it inside FlightStep.
        if (m_gravity > 0.0f || m_steerReference != nullptr) {
            m_owner->SetDirection(m_position - m_previousPosition, {0.0f, 0.0f, 1.0f});
        }
        return;
    }

    const float damage = oneShotMode ? kOneShotDamage : GetDamage(elapsedMs);
    PostTravel(m_previousPosition, m_position, GetDamage(elapsedMs), false);
    // Moved before Finish, which reads the explosion point from the owner's scene node.
    m_owner->SetPosition(m_position);
    CGameObject* hitObject = m_stepHitObject.Get();
    // Range or lifetime running out also leads here. m_stepHit is false then, so Finish places no
    // decal.
    if (hitObject == nullptr) {
        // A surface without a game object still takes the decal.
        Finish(false, true, m_stepHit);
        return;
    }
    // Judged before the hit is sent: a target the hit kills may go back to its pool at once.
    const bool damageable = hitObject->GetComponent(COMPONENT_TARGETABLE) != nullptr &&
                            hitObject->GetComponent(COMPONENT_HEALTH) != nullptr;
    const CGameObject* shooter = m_shooter.Get();
    // A team mate still receives the hit; the flag only keeps Finish from playing the impact
    // effect on it. Without a shooter nobody counts as friendly.
    const bool friendly = shooter != nullptr && shooter->IsSameTeam(*hitObject);
    EvBulletHitObject hit;
    FillHit(hit, m_previousPosition, m_position, damage, EventRadius());
    hitObject->SendEvent(hit);
    Finish(damageable, !friendly, true);
}

// Returns true while the flight goes on. On false, m_position is the end point and the m_step
// fields describe what stopped the shot, empty if nothing did; Update relies on both.
bool CProjectileComponent::FlightStep(int32_t dt, bool instantTravel) {
    const CComponentProjectile* data = GetProjectileData();
    if (instantTravel) {
        m_previousPosition = m_startPoint;
        m_position = m_aimPoint;
        // Tested from where the launch test began, behind the muzzle: a wall there that the launch test
        // found stops the shot, as it stops a flying one, where a test from the muzzle would pass it.
        // The shooter stays out of its own hitscan, as out of every other flight test.
        const vector3df behind = m_startPoint - m_direction * kLaunchBackOffset;
        // A hit pulls m_position back from the aim point to the surface, so the contact test after
        // it does not reach behind the obstacle.
        ClosestTest(behind, m_position, true);
        PostContactHits(behind, m_position);
        return false;
    }
    if (m_lifetimeLeft < 1) {
        // Without m_impact, Finish leaves out decal, effect, sound and explosion, so the shot just
        // disappears.
        if (!data->KeepImpactAtEnd) {
            m_impact = false;
        }
        // No test runs on this path, so the results of the previous one are cleared by hand;
        // otherwise Update could take an old object for the target.
        m_stepHit = false;
        m_stepHitObject.Reset();
        m_stepSurface = -1;
        return false;
    }
    const vector3df old = m_position;
    // Velocity is in units per millisecond and gravity in units per second squared, hence the two
    // factors. Gravity 9.8 over 20 ms takes 0.000196 off Z, which is 0.196 units per second.
    m_velocity.Z -= static_cast<float>(dt) * m_gravity * 0.001f * 0.001f;
    vector3df step = m_velocity * static_cast<float>(dt);
    // A long update may not carry the shot further than its whole range: 0.5 units per millisecond
    // over 300 ms would be 150, and becomes 100 if the range is 100.
    if (step.getLength() > m_range) {
        step = step.normalize() * m_range;
    }
    // Seconds, capped at the remaining lifetime. The carrier velocity is therefore per second,
    // unlike m_velocity.
    const float t = static_cast<float>(std::min(dt, m_lifetimeLeft)) * 0.001f;
    const vector3df carrierMove = m_carrierVelocity * t;
    m_position += step + carrierMove;
    // The start of the test moves with the carrier too, so the carrier's own motion does not slant
    // the tested line. It still holds the start of the step before: with positions 0, 10 and 20
    // along a line, the test for the last one runs from 0 to 20.
    m_previousPosition += carrierMove;

    const CGameObject* target = m_homingTarget.Get();
    if (target != nullptr && data->HomingRate > 0.0f && (m_lockedOn || !data->HomingNeedsLock)) {
        const vector3df toTarget = vector3df(target->GetPosition() + m_aimOffset - m_position).normalize();
        // Homing works only while the target lies ahead; once passed, it no longer turns the shot.
        // A rate of 2 over 0.05 s gives a factor of 0.1, a tenth of the way toward the target.
        if (toTarget.dotProduct(m_direction) > 0.0f) {
            // Clamped to a full turn toward the target and renormalised: a larger factor would overshoot
            // and shorten the direction, slowing the shot.
            const float f = std::clamp(data->HomingRate * t, 0.0f, 1.0f);
            m_direction = (m_direction + (toTarget - m_direction) * f).normalize();
            // The velocity is rebuilt from heading and speed, which drops any fall gravity had
            // built up. This step has already moved, so the new heading counts from the next one.
            m_velocity = m_direction * m_speed;
            m_aimPoint = target->GetPosition() + m_aimOffset;
            TurnAlong(m_direction);
        }
    }

    // The zero-time first update tests the launch segment again, up to where Fire placed the shot.
    vector3df end = dt == 0 ? m_spawnPoint : m_position;
    const bool hit = ClosestTest(m_previousPosition, end, true);
    PostContactHits(m_previousPosition, hit ? end : m_position);
    if (hit) {
        m_position = end;
        m_previousPosition = old;
        return false;
    }
    // Range is the straight distance from the start point, not the path length. A shot that ends
    // 104 units away with a range of 100 is pulled back to 100 along the same line.
    if (m_position.getDistanceFrom(m_startPoint) > m_range) {
        if (!data->KeepImpactAtEnd) {
            m_impact = false;
        }
        m_position = m_startPoint + vector3df(m_position - m_startPoint).normalize() * m_range;
        m_previousPosition = old;
        return false;
    }
    // Never goes below zero: 30 ms left and a step of 50 ms give 0, and the next call ends the
    // flight.
    m_lifetimeLeft -= std::min(dt, m_lifetimeLeft);
    m_previousPosition = old;
    return true;
}

// On a hit, shortens the caller's end point to the contact and fills the m_step fields. They are
// cleared before any early return, so a miss or a missing physics world leaves no old result;
// m_hitNormal alone keeps its last value.
bool CProjectileComponent::ClosestTest(const vector3df& from, vector3df& to, bool useIgnoreList) {
    m_stepHit = false;
    m_stepHitObject.Reset();
    m_stepSurface = -1;
    m_stepHitUserData = nullptr;
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    const CComponentProjectile* data = GetProjectileData();
    if (physics == nullptr || !physics->HasWorld() || data == nullptr || from.getDistanceFromSQ(to) < kShotShortestQuerySq) {
        return false;
    }
    // The query gets a pointer without a count, so a null closes the list. Handles that no longer
    // resolve are left out, since a null among them would end it early.
    CGameObject* const* ignore = nullptr;
    if (useIgnoreList && !m_ignoreList.empty()) {
        m_ignoreScratch.clear();
        for (const ObjectHandle& handle : m_ignoreList) {
            if (CGameObject* object = handle.Get()) {
                m_ignoreScratch.push_back(object);
            }
        }
        m_ignoreScratch.push_back(nullptr);
        ignore = m_ignoreScratch.data();
    }
    vector3df point;
    vector3df normal;
    bool hit = false;
    // Thick shots sweep a sphere; at a radius of 0.1 or less a plain ray is used.
    if (data->Radius > 0.1f) {
        float fraction = 0.0f;
        CGameObject* object = nullptr;
        hit = physics->SphereSweepTest(data->Radius, from, to, point, normal, fraction, object, kFlightGroup,
                                       kFlightMask, ignore);
    } else {
        hit = physics->RayTest(from, to, point, normal, kFlightGroup, kFlightMask, ignore);
    }
    if (!hit) {
        return false;
    }
    to = point;
    m_hitNormal = normal;
    m_stepHit = true;
    // What was hit is read from the physics world's last query, so no other query may come between
    // the test and these reads.
    const CGameObject* object = physics->GetLastHitObject();
    m_stepHitObject = object != nullptr ? object->GetHandle() : ObjectHandle();
    m_stepSurface = physics->GetLastHitMaterial();
    m_stepHitUserData = physics->GetLastHitUserData();
    return true;
}

// The two points mean different things by caller: the ends of the flown segment for flight hits,
// but contact point and surface normal for contact hits.
void CProjectileComponent::FillHit(EvBulletHitObject& hit, const vector3df& a, const vector3df& b, float damage,
                                   float radius) const {
    const CComponentProjectile* data = GetProjectileData();
    StoreShotVector(hit.pointA, a);
    StoreShotVector(hit.pointB, b);
    hit.shooter = m_shooter.ToNumber();
    hit.projectile = m_owner->GetHandle().ToNumber();
    hit.damage = damage;
    hit.radius = radius;
    hit.weaponId = m_weaponId;
    hit.targetHitEffect = data != nullptr ? data->TargetHitEffect : -1;
    hit.fireTime = m_fireTime;
    hit.damageKind = static_cast<int16_t>(m_damageKind);
    hit.projectileFlag = m_projectileFlag;
    hit.noRoundsLeft = m_noRoundsLeft;
}

// Reaches everything on the line in the contact group, with the contact damage instead of the
// flight's. No ignore list is passed, and the flight is not stopped.
void CProjectileComponent::PostContactHits(const vector3df& from, const vector3df& to) {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    const CComponentProjectile* data = GetProjectileData();
    if (physics == nullptr || !physics->HasWorld() || data == nullptr || from.getDistanceFromSQ(to) < kShotShortestQuerySq) {
        return;
    }
    m_hitScratch.clear();
    physics->RayTestAll(from, to, m_hitScratch, kContactGroup, kContactMask);
    for (const TRayHitPoint& found : m_hitScratch) {
        if (found.object != nullptr) {
            EvBulletHitObject hit;
            FillHit(hit, found.point, found.normal, data->ContactDamage * m_damageScale, kContactRadius);
            found.object->PostEvent(hit);
        }
    }
}

// Hits everything along a step that the shot survived. It shares m_hitScratch with
// PostContactHits, so neither may run inside the other's loop.
void CProjectileComponent::PostSegmentHits(const vector3df& from, const vector3df& to, float damage) {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr || !physics->HasWorld() || from.getDistanceFromSQ(to) < kShotShortestQuerySq) {
        return;
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // In a session a hit without damage is not worth an event; in single player it is still
    // posted.
    if (session != nullptr && damage <= 0.0f) {
        return;
    }
    m_hitScratch.clear();
    physics->RayTestAll(from, to, m_hitScratch, kSegmentGroup, kSegmentMask);
    uint32_t playersServed = 0;
    const float radius = EventRadius();
    for (const TRayHitPoint& found : m_hitScratch) {
        if (found.object == nullptr) {
            continue;
        }
        if (session != nullptr && (found.object->IsPlayer() || found.object->IsRemotePlayer())) {
            const MpPlayer* player = session->GetMpPlayerForObject(found.object);
            const int32_t id = player != nullptr ? player->playerIndex : -1;
            // One bit per participant, so a player found at several points is hit once per call:
            // index 3 sets bit value 8, and a second find is skipped. Indices outside 0 to 31 have
            // no bit and are not filtered, nor are other objects.
            if (id >= 0 && id < 32) {
                if ((playersServed & (1u << id)) != 0) {
                    continue;
                }
                playersServed |= 1u << id;
            }
        }
        EvBulletHitObject hit;
        FillHit(hit, from, to, damage, radius);
        found.object->PostEvent(hit);
    }
}

// The flag chooses between SendEvent and PostEvent for the same data; Update passes false in both
// of its calls.
void CProjectileComponent::PostTravel(const vector3df& from, const vector3df& to, float damage, bool send) {
    GlobalEventManager* global = GlobalEventManager::Get();
    if (global == nullptr) {
        return;
    }
    EvBulletTravel travel;
    StoreShotVector(travel.start, from);
    StoreShotVector(travel.end, to);
    travel.damage = damage;
    travel.damageKind = m_damageKind;
    travel.radius = EventRadius();
    travel.shooter = m_shooter.ToNumber();
    travel.weaponId = m_weaponId;
    travel.projectile = m_owner->GetHandle().ToNumber();
    travel.fireTime = m_fireTime;
    if (send) {
        global->SendEvent(travel);
    } else {
        global->PostEvent(travel);
    }
}
