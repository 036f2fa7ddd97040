// The attack path of a weapon: trigger, attack animation, shot, pellets and their projectiles, sounds,
// muzzle flashes and the heat of a shot.
#include "Player/CWeaponComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/CGrenadeComponent.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CProjectileComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"

#include "vantor/core/quaternion.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// Includes the half that a quaternion needs: a turn of 90 degrees is built from the sine and
// cosine of 45.
constexpr float kPelletHalfDegreeToRadians = 0.017453292f * 0.5f;
constexpr float kPlacementRoofRayLength = 10000.0f;
constexpr int32_t kLoopFadeMs = 200;

// The bark a few weapons post when they attack: {weapon template id, bark kind}.
constexpr int32_t kBarks[][2] = {{1011, 24}, {2038, 28}, {15186, 29}};

// Without a level or a player the answer is no, and the standing attack animations are used.
bool PlayerMovingOnGround() {
    CLevel* level = GetLevel();
    const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    return player != nullptr && player->IsMovingOnGround();
}

void SetPlayerBreathing(const char* name) {
    CLevel* level = GetLevel();
    if (PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr) {
        player->SetBreathState(name);
    }
}

// The rotation of angle degrees about a unit axis.
vantor::core::quaternion PelletAxisRotation(const vector3df& axis, float degrees) {
    // The axis has to be of unit length, or the result is no pure rotation. The cosine goes last,
    // as the w part.
    const float half = degrees * kPelletHalfDegreeToRadians;
    const float s = std::sin(half);
    return vantor::core::quaternion(axis.X * s, axis.Y * s, axis.Z * s, std::cos(half));
}

} // namespace

// Gives -1 for a weapon without a states component. No list of states contains -1, so such a
// weapon is not refused an attack on account of its state.
int CWeaponComponent::GetStateId() const {
    return m_states != nullptr ? m_states->GetCurrentStateId(m_mainLayer) : -1;
}

// Attack states are in the list themselves, so a new attack has to wait until the running one has
// left its state.
bool CWeaponComponent::StateIdRefusesAttack(int id) const {
    switch (id) {
    case 8:
    case 9:
    case 10:
    case 11:
    case kStateAttack:
    case kStateSecondAttack:
    case 22:
    case 23:
    case kStatePutAway:
    case kStateAttackLoop:
    case kStateAttackStop:
    case 40:
        return true;
    default:
        return false;
    }
}

// Answers whether the weapon is able to fire at all; cooldown and burst pause are tested
// separately in StartAttack. It expects the weapon data to be present, which StartAttack has
// checked by then.
bool CWeaponComponent::CanFire(int mode) const {
    // The mode is tested first because it is the index into the clips.
    if (!IsMode(mode) || m_clip[static_cast<size_t>(mode)] < 1 || m_overheated) {
        return false;
    }
    if (StateIdRefusesAttack(GetStateId()) || m_rushing) {
        return false;
    }
    const CComponentWeapon* data = GetWeaponData();
    // Only a placing weapon asks the preview, and it gets the verdict of the last UpdateAim.
    return !(data->PlacementMode != 0 && PlacementRefuses());
}

// Readies the trigger without an animation or a shot. The armed flag is what BeamFire and the beam
// weapon's laser wait for.
void CWeaponComponent::ArmTrigger(int mode) {
    StartLoopSound(mode);
    m_fireArmed = true;
}

// Checks the real shot's surface between the weapon and the aim point, apart from the preview's
// verdict. m_placementPoint is stored before the roof test, so it is meaningful only when the
// result is true.
bool CWeaponComponent::PlacementTest(const vector3df& from) {
    const CComponentWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return false;
    }
    const vector3df to = GetAimPoint();
    vector3df point;
    vector3df normal;
    // The ray reaches just as far as the aim point; if nothing is hit there is no surface to place
    // on.
    if (!level->RayCast(from, to - from, point, normal, kPlacementGroup, kPlacementMask, nullptr)) {
        return false;
    }
    // The copy is normalised and Z clamped, so rounding cannot hand acos a value outside its
    // range.
    const float up = std::clamp(vector3df(normal).normalize().Z, -1.0f, 1.0f);
    const float angle = std::acos(up) * 57.29578f;
    // The physics world reports a surface a few float steps off its true normal: the limits allow that.
    constexpr float kTolerance = 0.001f;
    // Mode 1 wants ground, so the angle from straight up has an upper limit. Level ground gives 0
    // and a vertical wall 90.
    if (data->PlacementMode == 1 && angle > kGroundPlacementMaxAngle + kTolerance) {
        return false;
    }
    // Mode 2 wants walls, so it sets a lower limit and no upper one.
    if (data->PlacementMode == 2 && angle < kWallPlacementMinAngle - kTolerance) {
        return false;
    }
    m_placementPoint = point;
    if (data->PlacementMode == 1) {
        vector3df roof;
        vector3df roofNormal;
        // A ground placement needs open space overhead: anything hit on the way up refuses it. The
        // start is raised by 0.01 so that the ray does not strike the very ground it leaves.
        if (level->RayCast(point + vector3df(0.0f, 0.0f, 0.01f), {0.0f, 0.0f, kPlacementRoofRayLength}, roof,
                           roofNormal, kPlacementGroup, kPlacementMask, nullptr)) {
            return false;
        }
    }
    return true;
}

// Begins an attack: the tests, the cooldown, the animation and the sounds. The projectile is not
// launched here but in Shoot, so true means only that the attack has started.
bool CWeaponComponent::StartAttack(CGameObject* target, int mode) {
    const CComponentWeapon* data = GetWeaponData();
    // The mode is checked before it is kept: an index outside the table never becomes the current mode.
    if (data == nullptr || !IsMode(mode)) {
        return false;
    }
    // Trigger and mode are set before the tests, so they hold even when the attack is refused.
    // BeamFire and UpdateAim work from them.
    m_fireArmed = true;
    m_mode = mode;
    if (!CanFire(mode)) {
        return false;
    }
    const size_t m = static_cast<size_t>(mode);
    // Both timers belong to the mode, so one mode may fire while the other is still waiting.
    if (m_cooldown[m] > 0 || m_burstPause[m] > 0) {
        return false;
    }
    const CContainerMultiFire& fire = data->FireModes[m];
    const int32_t templateId = m_owner->GetTemplateId();
    const bool special = std::find(std::begin(kSpecialRateWeapons), std::end(kSpecialRateWeapons), templateId) !=
                         std::end(kSpecialRateWeapons);
    // The two factors work in opposite directions. With an interval of 100, a fire rate factor of
    // 2 divides it to 50, while a special weapon needs a factor of 0.5 to reach the same 50.
    m_cooldown[m] = special ? Truncate(static_cast<double>(fire.FireInterval) * m_specialRateFactor)
                            : Truncate(static_cast<double>(fire.FireInterval) / m_fireRateFactor);
    if (data->PlacementMode > 0) {
        // Placing is meant for surfaces; with a target object under the aim the attack ends here.
        if (target != nullptr) {
            return false;
        }
        const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
        // The absolute position is read just below and would be stale without this update.
        if (node) {
            node->updateAbsolutePosition();
        }
        const vector3df from = node ? node->getAbsolutePosition() : m_owner->GetPosition();
        if (!PlacementTest(from)) {
            return false;
        }
    }
    const bool moving = PlayerMovingOnGround();
    if (mode == 1) {
        const int current = m_states != nullptr ? m_states->GetCurrentState(m_mainLayer) : -1;
        // The loop sound is started on entering the attack. If either row of this attack is
        // already playing, the sound is left alone.
        if (current < 0 ||
            (current != m_stateRows[STATE_SECOND_ATTACK] && current != m_stateRows[STATE_SECOND_ATTACK_WALK])) {
            StartLoopSound(1);
        }
        // A negative row means that the weapon has no such animation, so a moving player then gets
        // the standing one.
        PlayState(moving && m_stateRows[STATE_SECOND_ATTACK_WALK] >= 0 ? STATE_SECOND_ATTACK_WALK
                                                                       : STATE_SECOND_ATTACK);
    } else if (mode == 0) {
        // The aimed variant counts only while standing. On the move the walking attack is used
        // even when aiming, provided the weapon has it.
        const EState attack = m_aiming ? STATE_AIM_ATTACK : STATE_ATTACK;
        const int current = m_states != nullptr ? m_states->GetCurrentState(m_mainLayer) : -1;
        if (current < 0 || (current != m_stateRows[attack] && current != m_stateRows[STATE_ATTACK_WALK])) {
            StartLoopSound(0);
        }
        if (m_states != nullptr) {
            // The animation is sped up by the same factor that shortens the normal cooldown, so
            // the two stay in step. It has to be set before the state is played.
            m_states->SetSpeedFactor(m_fireRateFactor);
        }
        PlayState(moving && m_stateRows[STATE_ATTACK_WALK] >= 0 ? STATE_ATTACK_WALK : attack);
    }
    PlayFireSound(mode);
    for (const auto& bark : kBarks) {
        // Only weapons in the table post the event; for others the loop has no effect.
        if (bark[0] == templateId) {
            EvBark event;
            event.kind = bark[1];
            if (GlobalEventManager* global = GlobalEventManager::Get()) {
                global->SendEvent(event);
            }
        }
    }
    return true;
}

// Cycles through the mode's sounds. The mode is used as an index unchecked, so the caller must
// have validated it.
void CWeaponComponent::PlayFireSound(int mode) {
    std::vector<int32_t>& sounds = m_fireSounds[static_cast<size_t>(mode)];
    if (sounds.empty()) {
        return;
    }
    // The cursor moves before playing: with three sounds it goes from 0 to 1, 2 and back to 0. All
    // modes share it, and the test for at least the size also brings it back when the next mode
    // has a shorter list.
    m_fireSoundCursor = m_fireSoundCursor + 1 >= static_cast<int>(sounds.size()) ? 0 : m_fireSoundCursor + 1;
    PlaySoundAtWeapon(sounds[static_cast<size_t>(m_fireSoundCursor)]);
}

// A negative id stands for no sound, so callers may pass table entries on without testing them.
void CWeaponComponent::PlaySoundAtWeapon(int32_t soundId) {
    if (soundId < 0) {
        return;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySound3D(soundId, m_owner->GetAbsolutePosition(), 0, 0);
    }
}

// At most one loop plays per weapon. While an emitter is held, further calls do nothing, which
// makes repeated trigger pulls harmless.
void CWeaponComponent::StartLoopSound(int mode) {
    if (!IsMode(mode) || m_loopSounds.size() <= static_cast<size_t>(mode)) {
        return;
    }
    const int32_t id = m_loopSounds[static_cast<size_t>(mode)];
    CSoundManager* sound = CSoundManager::Get();
    if (id < 0 || sound == nullptr || m_loopEmitter != CSoundManager::kNoEmitter) {
        return;
    }
    m_loopEmitter = sound->PlaySound3D(id, m_owner->GetAbsolutePosition(), -1, 0);
    // The id is kept with the emitter because StopSound needs both.
    m_loopSoundId = id;
}

// Ends the loop with a fade and plays the mode's closing sound. With notify set it also tells the
// session.
void CWeaponComponent::StopFireSounds(int mode, bool notify) {
    if (!IsMode(mode) || m_loopSounds.size() <= static_cast<size_t>(mode)) {
        return;
    }
    const int32_t id = m_loopSounds[static_cast<size_t>(mode)];
    // The messages go out before the test for a running loop, so the other players learn of the
    // end of fire even from a weapon that has no loop sound.
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame(); session != nullptr && notify) {
        const int32_t player = session->GetMyPlayerId();
        if (id >= 0) {
            session->MP_SendStopFire(player, -1);
        }
        session->MP_SendEndFire(player, m_owner->GetTemplateId(), -1);
    }
    if (id < 0 || m_loopEmitter == CSoundManager::kNoEmitter) {
        return;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopSound(m_loopSoundId, m_loopEmitter, kLoopFadeMs);
    }
    // Releasing the emitter lets StartLoopSound work again. Since a second call returns above, the
    // closing sound is played once for each loop.
    m_loopEmitter = CSoundManager::kNoEmitter;
    PlaySoundAtWeapon(m_stopSounds[static_cast<size_t>(mode)]);
}

// Acts only out of a primary attack state, so it cannot cut off a reload or a secondary attack.
// The fallback to idle is for callers that must leave the attack even without a stop animation.
void CWeaponComponent::PlayStopState(bool idleFallback) {
    const int id = GetStateId();
    if (id != kStateAttack && id != kStateAttackLoop && id != kStateAttackStop) {
        return;
    }
    const EState stop = m_aiming ? STATE_AIM_STOP_ATTACK : STATE_ATTACK_END;
    if (m_stateRows[stop] >= 0) {
        PlayState(stop);
    } else if (idleFallback) {
        PlayState(m_aiming ? STATE_AIM_IDLE : STATE_IDLE);
    }
}

// No idle fallback is requested, so a weapon without a stop animation stays in its present state.
void CWeaponComponent::StopAttack(int mode, bool notify) {
    m_fireArmed = false;
    StopFireSounds(mode, notify);
    PlayStopState(false);
}

void CWeaponComponent::SelectFireMode(int mode, bool withRows) {
    if (!IsMode(mode)) {
        return;
    }
    if (withRows) {
        // The old mode is stopped before the new one is stored, because its sounds are found
        // through its index.
        StopAttack(m_mode, true);
    } else {
        m_fireArmed = false;
    }
    m_mode = mode;
}

// Scales the record's limit by the spread factor: a factor of 1.5 and a limit of 4 give 6. The
// minimum used in Shoot is not scaled.
float CWeaponComponent::GetMaxSpread() const {
    const CComponentWeapon* data = GetWeaponData();
    return data != nullptr ? m_spreadFactor * (m_aiming ? data->AimSpreadMax : data->HipSpreadMax) : 0.0f;
}

// Fires one shot of the current mode: spread, heat, ammunition and burst are settled first, then
// flash and projectiles, and the lock last. It does not look at the clip, so it relies on the
// attack having passed CanFire.
void CWeaponComponent::Shoot(bool secondMuzzle) {
    const CComponentWeapon* data = GetWeaponData();
    CGameObject* shooter = m_shooter.Get();
    if (data == nullptr || shooter == nullptr || !IsMode(m_mode)) {
        return;
    }
    const size_t m = static_cast<size_t>(m_mode);
    const float minimum = m_aiming ? data->AimSpreadMin : data->HipSpreadMin;
    // The lower limit is applied last and therefore wins should a small spread factor push the
    // maximum below it.
    m_spread = std::max(minimum, std::min(m_spread, GetMaxSpread()));
    if (m_mode == 0) {
        if (m_heatGauge.Get() != nullptr) {
            const int length = GaugeLength(m_heatGauge);
            // HeatPerShot is a percentage of the gauge: with a length of 200 and a value of 5,
            // each shot adds 10.
            m_heat = Truncate(m_heat + static_cast<double>(length) * data->HeatPerShot / 100.0);
            m_heatHold = kHeatHoldMs;
            // Heat stops one short of the length: 195 plus 10 becomes 199 on a gauge of 200.
            // Whether this also blocks firing depends on the record, and CanFire then refuses
            // while m_overheated is set.
            if (m_heat > length - 1) {
                m_heat = length - 1;
                m_overheated = data->OverheatBlocks;
            }
        }
    }
    --m_clip[m];
    ++m_burstCount[m];
    const CContainerMultiFire& fire = data->FireModes[m];
    // A length of -1 means no bursts. With 3, the third shot starts the pause and sets the count
    // back to 0, and StartAttack refuses until the pause is over.
    if (fire.BurstLength != -1 && m_burstCount[m] >= fire.BurstLength) {
        m_burstPause[m] = fire.BurstPause;
        m_burstCount[m] = 0;
    }
    const CWeaponManager* manager = CWeaponManager::Get();
    CGameObject* aimTarget = manager != nullptr ? manager->GetAimTarget() : nullptr;
    if (aimTarget != nullptr) {
        SetPlayerBreathing("breath_battle");
    }
    ShowFlash(secondMuzzle);
    vantor::Ptr<vantor::scene::ISceneNode> launch = secondMuzzle ? m_secondMuzzleNodes[m] : m_muzzleNodes[m];
    // Looking through a scope, the shot starts from the weapon's own node instead of the muzzle.
    if (data->Scoped && m_aiming) {
        launch = nullptr;
    }
    if (fire.ProjectileTemplate >= 0) {
        // The whole tree is updated because the muzzle is a node inside it and its absolute
        // position is read next.
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
            node->updateAbsolutePositionTree(true);
        }
        vector3df from =
            m_owner->GetSceneNode() ? m_owner->GetSceneNode()->getAbsolutePosition() : m_owner->GetPosition();
        if (launch) {
            from = launch->getAbsolutePosition();
        }
        const vector3df to = GetAimPoint();
        // Asked after the round has been taken from the clip, so the last shot already carries the
        // flag.
        const uint8_t noRoundsLeft = manager != nullptr && !manager->AnyPrimaryClipHoldsAmmo() ? 1 : 0;
        CGameObject* locked = m_lockedTarget.Get();
        const GameMpManager* session = GameMpManager::GetMultiplayerGame();
        FireProjectiles(shooter, true, from, to, m_owner->GetTemplateId(), m_spread, m_damageFactor,
                        locked != nullptr ? locked : m_defaultTarget.Get(), m_mode,
                        session != nullptr ? session->GetMatchTime() : -1, noRoundsLeft, locked != nullptr,
                        secondMuzzle);
        // A shot uses up the lock. This has to follow FireProjectiles, which still needs the
        // target.
        if (data->LockOnTime >= 0) {
            ClearLock();
        }
    }
    // A lock-on mode locks what it shot at.
    if (fire.LockOn && aimTarget != nullptr) {
        // Set after the clearing above, so that the new lock outlasts the shot that made it.
        m_lockedTarget = aimTarget->GetHandle();
        m_lockTimer = 0;
    }
}

// Launches each pellet of a shot, whether fired on this device or replayed from the session; only
// a local one is announced. The result is the kind of the last projectile launched, or 0 if there
// was none.
uint8_t CWeaponComponent::FireProjectiles(CGameObject* shooter, bool local, const vector3df& from,
                                          const vector3df& to, int32_t weaponId, float spread, float damageFactor,
                                          CGameObject* target, int mode, int32_t matchTime, uint8_t noRoundsLeft,
                                          bool locked, bool secondMuzzle) {
    const CComponentWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    if (data == nullptr || level == nullptr || !IsMode(mode)) {
        return 0;
    }
    const CContainerMultiFire& fire = data->FireModes[static_cast<size_t>(mode)];
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    uint8_t kind = 0;
    for (int i = 0; i < data->PelletCount; ++i) {
        CGameObject* pellet = level->AcquireObject(fire.ProjectileTemplate);
        // If no object can be had, this pellet is left out and the others still fly.
        if (pellet == nullptr) {
            continue;
        }
        const vector3df aim = PelletTarget(i, spread, from, to);
        auto* projectile = dynamic_cast<CProjectileComponent*>(pellet->GetComponent(COMPONENT_PROJECTILE));
        // A grenade has no projectile component. It is thrown straight along the unspread
        // direction, and the rest of the loop, with homing and the session message, does not apply
        // to it.
        if (projectile == nullptr) {
            if (auto* grenade = dynamic_cast<CGrenadeComponent*>(pellet->GetComponent(CGrenadeComponent::kTypeId))) {
                pellet->SetPosition(from);
                grenade->Throw(vector3df(to - from).normalize(), vector3df(), shooter, fire.ProjectileTemplate,
                               weaponId);
            }
            continue;
        }
        CGameObject* homing = target;
        // Outside a session the player's aim target stands in for a missing one. In a session only
        // the target passed in counts.
        if (homing == nullptr && session == nullptr) {
            if (const CWeaponManager* manager = CWeaponManager::Get()) {
                homing = manager->GetAimTarget();
            }
        }
        projectile->SetHomingTarget(homing);
        const int32_t now = session != nullptr ? session->GetMatchTime() : -1;
        projectile->Fire(from, aim, 2, shooter, weaponId, data->Range, now, damageFactor * data->Damage,
                         fire.ProjectileFlag ? 1 : 0, noRoundsLeft, locked ? 1 : 0);
        // A replayed shot that left earlier on its device catches up with the time it lost.
        const CComponentProjectile* shot = projectile->GetProjectileData();
        if (session != nullptr && now > matchTime && shot != nullptr && !shot->Tracer && !shot->InstantTravel &&
            !shot->Beam) {
            // A shot fired at 4880 and replayed at 5000 is moved on by 120 ms. Tracers, beams and
            // instant projectiles are excluded above.
            projectile->SetCatchUp(now - matchTime, 2);
        }
        kind = projectile->GetKind() ? 1 : 0;
        // A local launch tells the session; of several pellets only the first, with the unspread aim.
        if (session != nullptr && local && (i == 0 || data->PelletCount < 2)) {
            GameMpManager* peers = GameMpManager::GetMultiplayerGame();
            // On the server, a projectile whose kind is set needs only the short message, without
            // aim or target.
            if (peers->IsServer() && kind != 0) {
                peers->MP_SendShortFireMessage(shooter, -1);
            } else if (data->PelletCount >= 2) {
                // For several pellets the common aim and the spread are sent, and the receiver
                // spreads them itself. A single pellet below is sent with its own final aim.
                peers->MP_SendFireMessage(from, to, weaponId, shooter, mode, true, secondMuzzle, spread, noRoundsLeft,
                                          GameMpManager::NET_NOT_FOUND, GameMpManager::kNoNetworkId, -1, -1);
            } else {
                // These defaults say that there is no target, and stay in place when none was
                // passed.
                int32_t targetId = GameMpManager::kNoNetworkId;
                int32_t targetType = GameMpManager::NET_NOT_FOUND;
                if (target != nullptr) {
                    peers->GetIdAndTypeForObject(target, targetId, targetType);
                }
                peers->MP_SendFireMessage(from, aim, weaponId, shooter, mode, false, secondMuzzle, spread, noRoundsLeft,
                                          targetType, targetId, -1, -1);
            }
        }
    }
    return kind;
}

// Spreads by turning the line of fire through two angles in degrees: a about the right axis, which
// moves the pellet up or down, and b about the up axis, which moves it sideways.
vector3df CWeaponComponent::PelletTarget(int pellet, float spread, const vector3df& from, const vector3df& to) const {
    const CComponentWeapon* data = GetWeaponData();
    // A placed object has to land exactly where it was aimed.
    if (data == nullptr || data->PlacementMode != 0) {
        return to;
    }
    const int n = data->PelletCount;
    const vector3df d = vector3df(to - from).normalize();
    vector3df right = vector3df(d.crossProduct({0.0f, 0.0f, 1.0f})).normalize();
    if (right.getLengthSQ() == 0.0f) {
        // A shot straight up or down has no right from the vertical: any horizontal axis serves.
        right = {1.0f, 0.0f, 0.0f};
    }
    const vector3df up = right.crossProduct(d);
    float a = 0.0f;
    float b = 0.0f;
    if (n >= 2) {
        if (data->PelletPattern == 2) {
            // Spreads the pellets along a vertical line: four pellets at a spread of 3 get 3, 0,
            // -3 and 0 degrees. The line keeps at least one degree even when the spread is
            // smaller.
            a = std::cos(static_cast<float>(pellet) * 360.0f / static_cast<float>(n) * 0.017453292f) *
                std::max(spread, 1.0f);
        } else if (data->PelletPattern == 1 && pellet > 0) {
            // Pellet 0 stays in the centre and the others share a ring, so the circle is divided
            // by n - 1: seven pellets stand 60 degrees apart. The caller's n of at least 2 keeps
            // the divisor above zero.
            const float angle = static_cast<float>(pellet - 1) * 360.0f / static_cast<float>(n - 1) * 0.017453292f;
            a = std::sin(angle) * spread;
            b = std::cos(angle) * spread;
        }
    }
    if (spread > 0.0f) {
        // Adds a random part between minus and plus the spread: with a spread of 2, a draw of 75
        // gives 4 * 0.75 - 2 = 1. The second angle draws its own number, so the two are
        // independent.
        a += spread * 2.0f * static_cast<float>(RandomInt(100)) / 100.0f - spread;
        b += spread * 2.0f * static_cast<float>(RandomInt(100)) / 100.0f - spread;
    }
    // Without any deviation the exact target is returned, free of rounding from the rotation.
    if (a == 0.0f && b == 0.0f) {
        return to;
    }
    // The full offset is turned, not just the direction, so each pellet's target keeps the
    // distance of the aim point.
    vector3df offset = to - from;
    RotateVectorByQuaternion(offset, PelletAxisRotation(right, a) * PelletAxisRotation(up, b));
    return from + offset;
}

void CWeaponComponent::ShowFlash(bool secondMuzzle) {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr || !IsMode(m_mode) || m_hipFlashes.size() <= static_cast<size_t>(m_mode)) {
        return;
    }
    const size_t m = static_cast<size_t>(m_mode);
    CGameObject* flash =
        (secondMuzzle ? m_secondFlashes[m] : (m_aiming ? m_aimFlashes[m] : m_hipFlashes[m])).get();
    // A flash that is still showing is not restarted; it runs until UpdateFlashes switches it off.
    if (flash == nullptr || flash->IsActive()) {
        return;
    }
    flash->SetActive(true);
    flash->SetNodeVisible(true);
    // The hip and the aimed flash share one timer, as a shot shows only one of them.
    int& timer = secondMuzzle ? m_secondFlashTimer[m] : m_flashTimer[m];
    // An animated flash lasts as long as its animation, rewound to the start. Otherwise the times
    // in the record apply.
    if (auto* animation = static_cast<CAnimationComponent*>(flash->GetComponent(COMPONENT_ANIMATED))) {
        timer = animation->GetLength(0);
        animation->SetLayerTime(0, 0);
    } else {
        const CContainerMultiFire& fire = data->FireModes[m];
        timer = secondMuzzle ? fire.SecondFlashTime : fire.FlashTime;
    }
}

void CWeaponComponent::UpdateFlashes(int elapsedMs) {
    for (size_t m = 0; m < m_flashTimer.size() && m < m_hipFlashes.size(); ++m) {
        // A negative timer means that no flash is running. A timer of 40 with frames of 16 ms
        // passes 24 and 8 and ends in the third frame.
        if (m_flashTimer[m] >= 0) {
            m_flashTimer[m] -= elapsedMs;
            if (m_flashTimer[m] < 1) {
                m_flashTimer[m] = -1;
                // Both are switched off because the player may have started or stopped aiming
                // since the flash was shown, and the timer does not tell which one it was.
                for (CGameObject* flash : {m_hipFlashes[m].get(), m_aimFlashes[m].get()}) {
                    if (flash != nullptr) {
                        flash->SetActive(false);
                        flash->SetNodeVisible(false);
                    }
                }
            }
        }
        if (m_secondFlashTimer[m] >= 0) {
            m_secondFlashTimer[m] -= elapsedMs;
            if (m_secondFlashTimer[m] < 1 && m_secondFlashes[m] != nullptr) {
                m_secondFlashTimer[m] = -1;
                m_secondFlashes[m]->SetActive(false);
                m_secondFlashes[m]->SetNodeVisible(false);
            }
        }
    }
}

// Hides the flashes at once but leaves the timers to run out by themselves. Since the flashes are
// inactive, the next shot can show them again straight away.
void CWeaponComponent::HideFlashes() {
    for (const auto* flashes : {&m_secondFlashes, &m_hipFlashes, &m_aimFlashes}) {
        for (const std::unique_ptr<CGameObject>& flash : *flashes) {
            if (flash != nullptr) {
                flash->SetActive(false);
                flash->SetNodeVisible(false);
            }
        }
    }
}

// Sends one beam along the line UpdateAim found, without the spread, heat and burst handling of
// Shoot.
void CWeaponComponent::BeamFire() {
    const CComponentWeapon* data = GetWeaponData();
    CGameObject* shooter = m_shooter.Get();
    // Repeats the tests of CanFire and adds the beam's own: a beam-capable weapon, an armed
    // trigger and a living handle to the shooter. IsMode comes before the clip because it guards
    // the index.
    const bool mayFire = data != nullptr && IsMode(m_mode) && m_clip[static_cast<size_t>(m_mode)] >= 1 &&
                         !m_overheated && !StateIdRefusesAttack(GetStateId()) && !m_rushing &&
                         !(data->PlacementMode != 0 && PlacementRefuses()) && m_beamCapable && m_fireArmed &&
                         shooter != nullptr;
    if (!mayFire) {
        // StopAttack clears the armed flag, so the stop and its session messages happen once and
        // not in every following call.
        if (m_fireArmed) {
            StopAttack(m_mode, true);
        }
        return;
    }
    const size_t m = static_cast<size_t>(m_mode);
    --m_clip[m];
    CLevel* level = GetLevel();
    const CContainerMultiFire& fire = data->FireModes[m];
    CGameObject* beam = level != nullptr ? level->AcquireObject(fire.ProjectileTemplate) : nullptr;
    auto* projectile =
        beam != nullptr ? dynamic_cast<CProjectileComponent*>(beam->GetComponent(COMPONENT_PROJECTILE)) : nullptr;
    if (projectile == nullptr) {
        return;
    }
    // The beam leaves from the primary mode's muzzle; a weapon without one fires from its own node.
    vector3df from = m_owner->GetAbsolutePosition();
    if (!m_muzzleNodes.empty() && m_muzzleNodes[0]) {
        m_muzzleNodes[0]->updateAbsolutePosition();
        from = m_muzzleNodes[0]->getAbsolutePosition();
    }
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // The end point is the one UpdateAim stored, the same that the laser is drawn to, so beam and
    // laser meet at the same spot.
    projectile->Fire(from, m_rayEnd, 2, shooter, m_owner->GetTemplateId(), data->Range,
                     session != nullptr ? session->GetMatchTime() : -1, m_damageFactor * data->Damage,
                     fire.ProjectileFlag ? 1 : 0, 0, 0);
    if (GameMpManager* peers = GameMpManager::GetMultiplayerGame()) {
        CLevel* here = GetLevel();
        CGameObject* player = here != nullptr ? here->GetPlayer() : nullptr;
        if (peers->IsServer() && projectile->GetKind()) {
            peers->MP_SendShortFireMessage(player, -1);
        } else {
            // The clip was reduced above, so 0 here marks this beam as the last of the clip. No
            // target is named, because a beam follows its ray.
            peers->MP_SendFireMessage(from, m_rayEnd, m_owner->GetTemplateId(), player, m_mode, false, 0, 0.0f,
                                      m_clip[m] == 0 ? 1 : 0, GameMpManager::NET_NOT_FOUND,
                                      GameMpManager::kNoNetworkId, -1, -1);
        }
    }
}

// One fire mode with an instant projectile is enough to make the whole weapon beam capable.
void CWeaponComponent::UpdateBeamCapable() {
    const CComponentWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    // Cleared first, so that missing weapon data or a missing level leaves the weapon not capable
    // rather than with an old answer.
    m_beamCapable = false;
    if (data == nullptr || library == nullptr) {
        return;
    }
    for (const CContainerMultiFire& fire : data->FireModes) {
        const auto* shot = ComponentDataCast<CComponentProjectile>(
            library->GetComponentData(fire.ProjectileTemplate, COMPONENT_PROJECTILE));
        if (shot != nullptr && shot->InstantTravel) {
            m_beamCapable = true;
        }
    }
}
