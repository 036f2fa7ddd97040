// Receiving the shots of a session: each device launches its own copy of a shot another device fired, and the host
// passes a client's shot on to the others.
#include "Multiplayer/GameMpManager.h"

#include "AI/CNPCWeaponComponent.h"
#include "Level/CLevel.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CProjectileComponent.h"

#include "vantor/os/Printer.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// This is 2 / 65535, the width of the range -1 to 1 divided by the highest 16-bit value.
constexpr float kUnitInverse = 0.000030518044f;
constexpr float kChargeInverse = 0.00030518044f;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
// A direction decoded as a point this far (squared) from the origin belongs to no shot of a level.
constexpr float kMaxShotDistanceSq = 262144.0f;

// Maps 0 to -1 and 65535 to about 1. The middle value 32767 gives about -0.000015 and not exactly
// 0, so a zero direction arrives as a tiny vector.
float DecodeUnit(uint16_t q) {
    return static_cast<float>(q) * kUnitInverse - 1.0f;
}

// Looks up a template's component record in the level's object library. Null without a level or
// library and for a negative id, so callers can pass on the -1 of an unknown weapon and test just
// the result.
template <class Data> const Data* TemplateData(int32_t templateId, int32_t typeId) {
    const CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    if (library == nullptr || templateId < 0) {
        return nullptr;
    }
    return ComponentDataCast<Data>(library->GetComponentData(templateId, typeId));
}

// Tracers, instant shots and beams have no flight that could lag behind the sender's, so CatchUp
// leaves them alone. Missing projectile data counts as not travelling.
bool IsTravelling(const CProjectileComponent& projectile) {
    const CComponentProjectile* data = projectile.GetProjectileData();
    return data != nullptr && !data->Tracer && !data->InstantTravel && !data->Beam;
}

// The decoded origin lies in the box; half a step of slack keeps the far edge's float rounding inside.
bool IsInBox(const vantor::core::aabbox3df& box, const vector3df& point) {
    // For a box 655.35 wide one step is 0.01, so the slack on that axis is 0.005 at both ends.
    const vector3df slack = (box.MaxEdge - box.MinEdge) * (0.5f / 65535.0f);
    return point.X >= box.MinEdge.X - slack.X && point.X <= box.MaxEdge.X + slack.X &&
           point.Y >= box.MinEdge.Y - slack.Y && point.Y <= box.MaxEdge.Y + slack.Y &&
           point.Z >= box.MinEdge.Z - slack.Z && point.Z <= box.MaxEdge.Z + slack.Z;
}

// Gathers the arguments of one launch, so that the full and the short message can share Launch.
// Fields a handler leaves alone keep these defaults. The origin is a borrowed pointer: it must be
// set, and its vector must live until Launch returns.
struct SLaunch {
    int32_t projectileTemplate = -1;
    const vector3df* origin = nullptr;
    vector3df aim;
    CGameObject* shooter = nullptr;
    CGameObject* target = nullptr;
    int32_t weaponId = -1;
    float range = CProjectileComponent::kDefaultRange;
    int32_t time = 0;
    // NPC shots and short shots keep this value; a player's full shot replaces it with the
    // weapon's own damage.
    float damage = 1.0f;
    uint8_t projectileFlag = 0;
    uint8_t launchOption = 0;
};

// Takes a projectile from the level's pool and fires it; null when the pool has none with a projectile.
CProjectileComponent* Launch(const SLaunch& shot) {
    // Without a level there is nothing to take from, and the null object leads to the same null
    // result as an empty pool.
    CLevel* level = GetLevel();
    CGameObject* object = level != nullptr ? level->AcquireObject(shot.projectileTemplate) : nullptr;
    auto* projectile =
        object != nullptr ? dynamic_cast<CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE)) : nullptr;
    if (projectile == nullptr) {
        return nullptr;
    }
    // Set before Fire and for a shot without a target as well, with null, so that the pooled
    // projectile starts with this shot's target.
    projectile->SetHomingTarget(shot.target);
    projectile->Fire(*shot.origin, shot.aim, 2, shot.shooter, shot.weaponId, shot.range, shot.time, shot.damage,
                     shot.projectileFlag, shot.launchOption, shot.target != nullptr ? 1 : 0);
    return projectile;
}

} // namespace

// Turns the id byte of a message into the shooting object. Ids outside the two ranges give null
// without a lookup, and both handlers then drop the shot.
CGameObject* GameMpManager::FindShooter(uint8_t shooterId) {
    // Players and networked NPCs are the only shooters.
    if (shooterId < kParticipantSlots || (shooterId >= kFirstNpcId && shooterId <= kLastNpcId)) {
        return GetObjectForNetworkId(shooterId);
    }
    return nullptr;
}

// Lets a projectile make up the time its message was under way. Fired at 12000 and handled at
// 12080, it has 80 to catch up. A difference of 0 or less, as when the sender's clock runs ahead,
// changes nothing.
void GameMpManager::CatchUp(CProjectileComponent& projectile, int32_t shotTime) const {
    const int32_t elapsed = GetMatchTime() - shotTime;
    if (elapsed >= 1 && IsTravelling(projectile)) {
        projectile.SetCatchUp(elapsed, 2);
    }
}

// Checks first, then launches, shows and relays. A false result means that nothing was launched on
// this device and nothing passed on; a valid shot that finds no free projectile still returns
// true.
bool GameMpManager::HandleFireMessage(const uint8_t* message, size_t size, int32_t device) {
    SFireFields fields;
    if (!ReadFireMessage(message, size, fields)) {
        return false;
    }
    CGameObject* shooter = FindShooter(fields.shooterId);
    // The shot may arrive after its shooter has died or been switched off here. It is dropped, and
    // on the host that also keeps it from the other clients.
    if (shooter == nullptr || !shooter->IsActive() || shooter->IsDead()) {
        return false;
    }
    const vector3df origin = DequantizePosition(fields.origin);
    const vector3df direction(DecodeUnit(fields.direction[0]), DecodeUnit(fields.direction[1]),
                              DecodeUnit(fields.direction[2]));
    // The limit is 512 squared. The direction is a vector of about length 1 taken as a point, so
    // the second test mostly measures how far the origin lies from the world's zero point: an
    // origin at X 600 is refused.
    if (!IsInBox(GetWorldBox(), origin) || direction.getDistanceFromSQ(origin) > kMaxShotDistanceSq) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "MP_ReceiveFire: shot of %d from outside the level box ignored\n", fields.shooterId);
        return false;
    }
    const int32_t weaponId = GetWeaponTypeAt(fields.weaponIndex);
    const int32_t fireMode = (fields.flags & kFireFlagSecondMode) != 0 ? 1 : 0;
    // Null also when the target's id no longer leads to an object; the shot is then launched
    // without a target.
    CGameObject* target = fields.targetId != kNoNetworkId ? GetObjectForNetworkId(fields.targetId) : nullptr;

    SLaunch shot;
    shot.origin = &origin;
    shot.shooter = shooter;
    shot.target = target;
    shot.weaponId = weaponId;
    shot.time = fields.time;
    shot.launchOption = (fields.flags & kFireFlagLaunchOption) != 0 ? 1 : 0;
    // The id decides which record describes the weapon: players use a weapon template with fire
    // modes, NPCs a record with a single projectile and no mode.
    if (fields.shooterId < kParticipantSlots) {
        MpEventLine("fire %d weapon %d", static_cast<int>(fields.shooterId), weaponId);
        const auto* weapon = TemplateData<CComponentWeapon>(weaponId, COMPONENT_WEAPON);
        // The mode is a bit from the message, so it must be held against the weapon's own list:
        // the second mode (1) of a weapon with one entry is refused instead of read past the end.
        if (weapon == nullptr || static_cast<size_t>(fireMode) >= weapon->FireModes.size()) {
            vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_ReceiveFire: weapon %d of %d has no fire mode %d\n",
                                      weaponId, fields.shooterId, fireMode);
            return false;
        }
        const CContainerMultiFire& mode = weapon->FireModes[static_cast<size_t>(fireMode)];
        shot.projectileTemplate = mode.ProjectileTemplate;
        shot.range = weapon->Range;
        shot.damage = weapon->Damage;
        shot.projectileFlag = mode.ProjectileFlag ? 1 : 0;
        // The hits the sender's device will claim for its own player's shot must come from one (a shot in another
        // player's name opens no hit for anyone).
        if (IsServer() && fields.shooterId == PlayerOfDevice(device)) {
            // Stamped with the host's own clock, not with the time in the message. The pellet
            // count goes along because one shot of such a weapon can hit several times.
            m_receivedShots[fields.shooterId].AddShot(GetTimeMs(), weaponId, weapon->PelletCount);
        }
    } else {
        // Neither damage nor projectile flag is set in this branch, so an NPC's shot keeps the
        // defaults of SLaunch.
        const auto* weapon = TemplateData<CComponentNPCWeapon>(weaponId, CNPCWeaponComponent::kTypeId);
        if (weapon == nullptr) {
            vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_ReceiveFire: NPC weapon %d of %d unknown\n", weaponId,
                                      fields.shooterId);
            return false;
        }
        shot.projectileTemplate = weapon->projectileTemplate;
        shot.range = weapon->range;
    }
    // The sender's aimed point is not known here, so the aim lies at full range: with a range of
    // 100 and a direction along X, it is the origin moved by 100 on X.
    shot.aim = origin + direction * shot.range;
    CProjectileComponent* projectile = Launch(shot);
    if (projectile != nullptr) {
        CatchUp(*projectile, fields.time);
    }
    // Runs without a launched projectile too, so the avatar still shows the shot when the pool is
    // empty.
    ShowRemoteShot(shooter, fields.shooterId, weaponId, fireMode, (fields.flags & kFireFlagDisplayOption) != 0 ? 1 : 0,
                   shot.aim);
    if (IsServer()) {
        // The short form is chosen when the launched projectile reports a kind other than zero.
        // With no projectile the full message goes out, as the kind is then unknown.
        RelayFire(message, fields, shooter, projectile != nullptr && projectile->GetKind(), device);
    }
    return true;
}

// Plays the shot on the avatar of a remote player. NPC ids and shooters without that component are
// left alone, so the callers need not tell them apart.
void GameMpManager::ShowRemoteShot(CGameObject* shooter, uint8_t shooterId, int32_t weaponId, int32_t fireMode,
                                   int32_t displayOption, const vector3df& aimedPoint) {
    auto* remote = shooterId < kParticipantSlots
                       ? dynamic_cast<RemotePlayerComponent*>(shooter->GetComponent(COMPONENT_REMOTE_PLAYER))
                       : nullptr;
    if (remote == nullptr) {
        return;
    }
    remote->FireWeapon(weaponId, fireMode, displayOption);
    if (weaponId == kBeamWeaponId) {
        // A lock-on (58) earlier in this batch holds the beam on its target.
        const bool locked = m_lockOnFlags[shooterId];
        // The slot index is within the lock-on arrays, because the avatar was looked up for ids
        // below kParticipantSlots alone. Without a lock-on the beam runs to the aimed point at
        // full range.
        remote->ShowBeam(locked ? m_lockOnPoints[shooterId] : aimedPoint, false);
    }
}

bool GameMpManager::HandleLockOnMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kLockOnMessageSize || message[1] >= kParticipantSlots) {
        return false;
    }
    // The local player's own lock-on needs no replay; the message still counts as handled.
    if (message[1] == GetMyPlayerId()) {
        return true;
    }
    const CGameObject* target = GetObjectForNetworkId(message[2]);
    m_lockOnFlags[message[1]] = true;
    // The target's position is copied once, when the message arrives, and does not follow the
    // target afterwards. If the object is gone, the flag stays set and the point is a default
    // vector.
    m_lockOnPoints[message[1]] = target != nullptr ? target->GetPosition() : vector3df();
    return true;
}

void GameMpManager::RelayFire(const uint8_t* message, const SFireFields& fields, CGameObject* shooter, bool shortForm,
                              int32_t device) {
    // Drops the sender's origin, direction, time and charge; the receivers work from their own
    // copy of the shooter.
    if (shortForm) {
        MP_SendShortFireMessage(shooter, device);
        return;
    }
    // The same shot, time, flags and charge, without its target.
    size_t length = kFireHeaderSize + kFireBodySize + ((fields.flags & kFireFlagCharge) != 0 ? 2 : 0);
    // The target bytes stand last, so taking the first part of the message removes them and keeps
    // a charge.
    std::vector<uint8_t> copy(message, message + length);
    // The flag and the length must change together with the cut, or ReadFireMessage on the other
    // devices would refuse the copy because its length does not fit its flags.
    copy[21] = static_cast<uint8_t>(fields.flags & ~kFireFlagTarget);
    message_words::PutHalf(copy.data() + 1, static_cast<uint16_t>(length));
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        if (MpManager::IsPlayerActive(player) && GetDeviceIndexForPlayer(player) != device) {
            AppendToPlayerPacket(player, copy.data(), copy.size());
        }
    }
}

// Rebuilds a whole shot from the shooter's id and this device's state of that shooter. Unlike
// HandleFireMessage it relays nothing.
bool GameMpManager::HandleShortFireMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kShortFireMessageSize || message[0] != kMessageShortFire) {
        vantor::os::Printer::log("MP_ReceiveShortFire: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    CGameObject* shooter = FindShooter(message[1]);
    if (shooter == nullptr || !shooter->IsActive() || shooter->IsDead()) {
        return false;
    }
    // An NPC's shot leaves at half its height along its forward axis; a player's from its muzzle, aimed by its
    // pitch.
    const auto* remote = message[1] < kParticipantSlots ? dynamic_cast<const RemotePlayerComponent*>(
                                                              shooter->GetComponent(COMPONENT_REMOTE_PLAYER))
                                                        : nullptr;
    const vector3df origin = remote != nullptr ? remote->GetMuzzlePoint()
                                               : shooter->GetPosition() +
                                                     shooter->GetUpAxis() * (shooter->GetCollisionHeight() * 0.5f);
    vector3df direction = shooter->GetForwardAxis();
    if (remote != nullptr) {
        // The avatar's pitch is folded while still in degrees and converted afterwards. At pitch 0
        // the shot keeps the X and Y of the forward axis and leaves with Z 0.
        const float pitch = RemotePlayerComponent::FoldPitch(remote->GetAimPitch()) * kDegreesToRadians;
        const vector3df forward = direction;
        direction = {std::cos(pitch) * forward.X,
                     std::cos(pitch) * (forward.Y * std::cos(pitch) - forward.Z * std::sin(pitch)), std::sin(pitch)};
    }
    SLaunch shot;
    shot.origin = &origin;
    shot.shooter = shooter;
    // The message carries no time, so the shot counts as fired on arrival, and CatchUp below finds
    // nothing to make up unless the match clock moves on in between.
    shot.time = GetMatchTime();
    if (message[1] < kParticipantSlots) {
        // Uses the weapon the avatar holds at this moment. Without an avatar the id is -1, no
        // template is found, and the shot ends at the test for a projectile template.
        shot.weaponId = remote != nullptr ? remote->GetCurrentWeaponId() : -1;
        const auto* weapon = TemplateData<CComponentWeapon>(shot.weaponId, COMPONENT_WEAPON);
        if (weapon != nullptr && !weapon->FireModes.empty()) {
            // The message names no fire mode, so the first one is taken; the list was checked for
            // being empty just before.
            shot.projectileTemplate = weapon->FireModes[0].ProjectileTemplate;
            shot.range = weapon->Range;
        }
    }
    // An NPC reports no weapon of its own, so its short shot has nothing to launch.
    if (shot.projectileTemplate < 0) {
        // Leaves before ShowRemoteShot, so a shot that cannot be launched is not shown on the
        // avatar either.
        return false;
    }
    shot.aim = origin + direction * shot.range;
    CProjectileComponent* projectile = Launch(shot);
    if (projectile != nullptr) {
        CatchUp(*projectile, shot.time);
    }
    ShowRemoteShot(shooter, message[1], shot.weaponId, 0, 0, shot.aim);
    // An empty pool is reported as false here, while the full message returns true in that case.
    return projectile != nullptr;
}
