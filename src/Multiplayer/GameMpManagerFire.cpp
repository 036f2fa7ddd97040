// The shots of a session: messages 24 (fire) and 25 (short fire). The shooting device sends the shot, never its
// hits; every device launches its own copy of the projectile, and the host passes each client's shot on.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Objects/CGameObject.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// The charge travels in 1/3276.75 steps; 0 to 20 fit.
constexpr float kChargeScale = 3276.75f;

} // namespace

// --- Weapon and grenade types -------------------------------------------------------------------------------

void GameMpManager::AddWeaponType(int32_t typeId) {
    // The position in this list is what travels as the weapon byte of a message, so the devices
    // must add the same types in the same order. A duplicate is ignored, because a second entry
    // would take up an index.
    if (std::find(m_weaponTypes.begin(), m_weaponTypes.end(), typeId) == m_weaponTypes.end()) {
        m_weaponTypes.push_back(typeId);
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Weapon type %d added!\n", typeId);
    }
}

// Grenade types are numbered like weapon types, by the order of their first adding; IndexIn and
// the grenade handlers turn the position into the type byte and back.
void GameMpManager::AddGrenadeType(int32_t typeId) {
    if (std::find(m_grenadeTypes.begin(), m_grenadeTypes.end(), typeId) == m_grenadeTypes.end()) {
        m_grenadeTypes.push_back(typeId);
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Grenade type %d added!\n", typeId);
    }
}

// The result has to fit one byte and stay below kNoNetworkId, which is kept for "not in the list";
// a type at that position or behind it is sent as unknown.
uint8_t GameMpManager::GetWeaponTypeIndex(int32_t typeId) const {
    const auto found = std::find(m_weaponTypes.begin(), m_weaponTypes.end(), typeId);
    const auto index = found - m_weaponTypes.begin();
    return found != m_weaponTypes.end() && index < kNoNetworkId ? static_cast<uint8_t>(index) : kNoNetworkId;
}

// Inverse of GetWeaponTypeIndex. An index past the end gives -1, and TemplateData answers a
// negative id with null, so a full fire message with an unknown weapon launches nothing.
int32_t GameMpManager::GetWeaponTypeAt(uint8_t index) const {
    return index < m_weaponTypes.size() ? m_weaponTypes[index] : -1;
}

// Searches the list from the front and stops at the first entry holding the object. A null object
// matches no entry, and a stored id that is negative or not below kNoNetworkId counts as none.
uint8_t GameMpManager::GetNpcNetId(const CGameObject* object) const {
    for (const SNetObject& entry : m_netNpcs) {
        if (object != nullptr && entry.object.Get() == object) {
            return entry.networkId >= 0 && entry.networkId < kNoNetworkId ? static_cast<uint8_t>(entry.networkId)
                                                                          : kNoNetworkId;
        }
    }
    return kNoNetworkId;
}

// --- Writing ----------------------------------------------------------------------------------------------

void GameMpManager::MP_WriteFireMessage(std::vector<uint8_t>& message, const vector3df& origin,
                                        const vector3df& aimedPoint, int32_t weaponId, const CGameObject* shooter,
                                        int32_t fireMode, bool chargePresent, int32_t displayOption, float charge,
                                        int32_t launchOption, int32_t targetKind, int32_t targetId,
                                        int32_t time) const {
    int32_t shooterId = kNoNetworkId;
    int32_t shooterType = NET_NOT_FOUND;
    GetIdAndTypeForObject(shooter, shooterId, shooterType);
    // An unregistered shooter is sent as kNoNetworkId, whatever the lookup may have left in
    // shooterId.
    if (shooterType == NET_NOT_FOUND) {
        shooterId = kNoNetworkId;
    }
    uint16_t steps[3];
    QuantizePosition(origin, steps);
    // Origin and aimed point alike send the zero vector (every field 32767).
    vector3df direction = aimedPoint - origin;
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    // The kind decides whether a target is sent; targetId is not looked at. The flag tells the
    // reader that two more bytes follow.
    const bool hasTarget = targetKind != NET_NOT_FOUND;
    // Two of these bits, charge and target, also fix the length of the message: ReadFireMessage
    // works out the expected size from them, so a bit must be set exactly when its bytes are
    // appended below.
    uint8_t flags = 0;
    flags |= fireMode != 0 ? kFireFlagSecondMode : 0;
    flags |= chargePresent ? kFireFlagCharge : 0;
    flags |= launchOption != 0 ? kFireFlagLaunchOption : 0;
    flags |= hasTarget ? kFireFlagTarget : 0;
    flags |= displayOption != 0 ? kFireFlagDisplayOption : 0;

    // Replaces whatever the vector held, so it carries one message afterwards, unlike
    // MP_WriteGrenadeThrow, which appends to its packet. Bytes 1 and 2 stay zero until the length
    // is known.
    message.assign(kFireHeaderSize + kFireBodySize, 0);
    uint8_t* at = message.data();
    at[0] = kMessageFire;
    // A time of -1 stands for a shot fired now; another value is sent unchanged. Receivers compare
    // it with their match clock in CatchUp.
    message_words::PutWord(at + 3, static_cast<uint32_t>(time == -1 ? GetMatchTime() : time));
    at[7] = static_cast<uint8_t>(shooterId);
    for (int axis = 0; axis < 3; ++axis) {
        message_words::PutHalf(at + 8 + 2 * axis, steps[axis]);
    }
    // The distance to the aimed point is lost here, since just the unit direction travels.
    // HandleFireMessage sets a new point at the weapon's full range along it.
    message_words::PutHalf(at + 14, QuantizeUnitComponent(direction.X));
    message_words::PutHalf(at + 16, QuantizeUnitComponent(direction.Y));
    message_words::PutHalf(at + 18, QuantizeUnitComponent(direction.Z));
    at[20] = GetWeaponTypeIndex(weaponId);
    at[21] = flags;
    // The charge comes before the target, the order in which ReadFireMessage walks the tail.
    // RelayFire also relies on it when it cuts the target off the end.
    if (chargePresent) {
        // A charge of 1 becomes 3276.75 and is cut to 3276, sent as the bytes 12 and 204; a charge
        // of 20 gives exactly 65535. Values outside 0 to 20 stick to the nearer end.
        const float steps16 = std::clamp(charge * kChargeScale, 0.0f, 65535.0f);
        // Infinity has already been clamped, but NaN passes through clamp unchanged. Casting it to
        // an integer is undefined, so it becomes 0 first.
        const auto q = static_cast<uint16_t>(std::isfinite(steps16) ? steps16 : 0.0f);
        message.push_back(static_cast<uint8_t>(q >> 8));
        message.push_back(static_cast<uint8_t>(q & 0xFF));
    }
    if (hasTarget) {
        message.push_back(static_cast<uint8_t>(targetKind));
        message.push_back(static_cast<uint8_t>(targetId));
    }
    // Written last because the optional bytes decide the size. The buffer is fetched again, as
    // push_back may have moved it and left the earlier pointer dangling.
    message_words::PutHalf(message.data() + 1, static_cast<uint16_t>(message.size()));
}

// Fills the fields from the bytes alone and looks up no object. On false the fields may be partly
// filled and must not be used.
bool GameMpManager::ReadFireMessage(const uint8_t* message, size_t size, SFireFields& fields) {
    if (message == nullptr || size < kFireHeaderSize + kFireBodySize || message[0] != kMessageFire) {
        vantor::os::Printer::log("MP_ReceiveFire: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    fields.time = static_cast<int32_t>(message_words::GetWord(message + 3));
    fields.shooterId = message[7];
    for (int axis = 0; axis < 3; ++axis) {
        fields.origin[axis] = message_words::GetHalf(message + 8 + 2 * axis);
        fields.direction[axis] = message_words::GetHalf(message + 14 + 2 * axis);
    }
    fields.weaponIndex = message[20];
    fields.flags = message[21];
    // The length is computed from the flags and then compared with the one in the message. With
    // both charge and target set, four bytes are expected behind the body.
    size_t expected = kFireHeaderSize + kFireBodySize;
    expected += (fields.flags & kFireFlagCharge) != 0 ? 2 : 0;
    expected += (fields.flags & kFireFlagTarget) != 0 ? 2 : 0;
    const size_t length = message_words::GetHalf(message + 1);
    // The buffer may be longer than the message, but not shorter. This test must stand before the
    // tail is read, because the first check covers just the header and body.
    if (length != expected || length > size) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "MP_ReceiveFire: message refused, length %u does not fit its flags\n",
                                  static_cast<unsigned>(length));
        return false;
    }
    // Moves through the optional tail: the target starts two bytes later when a charge precedes
    // it.
    size_t at = kFireHeaderSize + kFireBodySize;
    fields.charge = 0;
    if ((fields.flags & kFireFlagCharge) != 0) {
        fields.charge = message_words::GetHalf(message + at);
        at += 2;
    }
    // Without a target the id stays kNoNetworkId, which is what HandleFireMessage tests before it
    // looks up an object.
    fields.targetKind = NET_NOT_FOUND;
    fields.targetId = kNoNetworkId;
    if ((fields.flags & kFireFlagTarget) != 0) {
        fields.targetKind = message[at];
        fields.targetId = message[at + 1];
    }
    return true;
}

void GameMpManager::MP_SendFireMessage(const vector3df& origin, const vector3df& aimedPoint, int32_t weaponId,
                                       CGameObject* shooter, int32_t fireMode, bool chargePresent,
                                       int32_t displayOption, float charge, int32_t launchOption, int32_t targetKind,
                                       int32_t targetId, int32_t excludedDevice, int32_t time) {
    // A shot from outside the level's box would land on its edge on every other device.
    if (!GetWorldBox().isPointInside(origin)) {
        vantor::os::Printer::logf(
            vantor::ELL_WARNING, "MP_SendFireMessage: shot from outside the level box not sent (%.2f %.2f %.2f)\n",
            static_cast<double>(origin.X), static_cast<double>(origin.Y), static_cast<double>(origin.Z));
        return;
    }
    std::vector<uint8_t> message;
    MP_WriteFireMessage(message, origin, aimedPoint, weaponId, shooter, fireMode, chargePresent, displayOption, charge,
                        launchOption, targetKind, targetId, time);
    int32_t shooterId = kNoNetworkId;
    int32_t shooterType = NET_NOT_FOUND;
    GetIdAndTypeForObject(shooter, shooterId, shooterType);
    // The event log gets the shots of players; an NPC's shot or an unknown shooter leaves no line
    // here. HandleFireMessage writes the same wording, so the logs of two devices can be compared.
    if (shooterType != NET_NOT_FOUND && shooterId >= 0 && shooterId < kParticipantSlots) {
        MpEventLine("fire %d weapon %d", shooterId, weaponId);
    }
    // A client has one packet to fill and leaves the spreading to the host, so excludedDevice has
    // no effect on this path.
    if (!IsServer()) {
        AppendToPacket(message.data(), message.size());
        return;
    }
    // The host's own slot included: the flush decides whether a packet for the local player leaves.
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        // The excluded device is the one a relayed shot came from; it has launched its own copy
        // already.
        if (MpManager::IsPlayerActive(player) && GetDeviceIndexForPlayer(player) != excludedDevice) {
            AppendToPlayerPacket(player, message.data(), message.size());
        }
    }
}

// Sends no more than the message type and the shooter's id. The receiver rebuilds origin,
// direction, weapon and time from its own copy of the shooter, so the shot may differ slightly
// from the full form. The local player's slot is skipped here.
void GameMpManager::MP_SendShortFireMessage(CGameObject* shooter, int32_t excludedDevice) {
    int32_t shooterId = kNoNetworkId;
    int32_t shooterType = NET_NOT_FOUND;
    GetIdAndTypeForObject(shooter, shooterId, shooterType);
    const uint8_t message[kShortFireMessageSize] = {
        kMessageShortFire, static_cast<uint8_t>(shooterType == NET_NOT_FOUND ? kNoNetworkId : shooterId)};
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        if (player != GetMyPlayerId() && MpManager::IsPlayerActive(player) &&
            GetDeviceIndexForPlayer(player) != excludedDevice) {
            AppendToPlayerPacket(player, message, sizeof message);
        }
    }
}
