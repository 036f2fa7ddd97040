// Grenades the other devices must see: a throw (26, 27) flies on every device from the same start, and a joiner
// learns of the grenades lying armed in the level (57).
#include "Multiplayer/GameMpManager.h"

#include "Level/CGameObjectPool.h"
#include "Level/CLevel.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGrenadeComponent.h"

#include "vantor/os/Printer.h"

#include <algorithm>

namespace {

using message_words::GetHalf;
using message_words::GetWord;
using message_words::PutHalf;
using message_words::PutWord;

// Room for the one float that follows the fixed part in the longer throw message.
constexpr size_t kGrenadeExtraSize = 4;
// The weapon whose throw the thrower's avatar shows, and the avatar's action of a thrown grenade.
constexpr int32_t kHandGrenadeWeapon = 23096;
constexpr int32_t kThrowAction = 1;

// Null at each missing link: no player, no game object or no remote avatar on it. A caller can
// therefore pass the result of FindPlayer unchecked.
RemotePlayerComponent* ThrowerAvatar(MpPlayer* player) {
    return player != nullptr && player->gameObject != nullptr
               ? dynamic_cast<RemotePlayerComponent*>(player->gameObject->GetComponent(COMPONENT_REMOTE_PLAYER))
               : nullptr;
}

// Reads three 16-bit components, six bytes in all; PutUnitVector writes the same layout.
vantor::core::vector3df UnitVector(const uint8_t* at) {
    return {GameMpManager::DequantizeUnitComponent(GetHalf(at)), GameMpManager::DequantizeUnitComponent(GetHalf(at + 2)),
            GameMpManager::DequantizeUnitComponent(GetHalf(at + 4))};
}

void PutUnitVector(uint8_t* at, const vantor::core::vector3df& v) {
    PutHalf(at, GameMpManager::QuantizeUnitComponent(v.X));
    PutHalf(at + 2, GameMpManager::QuantizeUnitComponent(v.Y));
    PutHalf(at + 4, GameMpManager::QuantizeUnitComponent(v.Z));
}

// Accepts null, so the result of a pool can be passed in directly; an object without a grenade
// component gives null too.
CGrenadeComponent* GrenadeOf(CGameObject* object) {
    return object != nullptr ? dynamic_cast<CGrenadeComponent*>(object->GetComponent(CGrenadeComponent::kTypeId))
                             : nullptr;
}

// A free grenade of the template from the level's pool; null when the type is unknown or the pool has none.
CGrenadeComponent* TakeGrenade(int32_t templateId) {
    CLevel* level = GetLevel();
    // The -1 of an unknown grenade type stops here and does not reach the pool search.
    CGameObjectPool* pool = level != nullptr && templateId >= 0 ? level->FindObjectPool(templateId) : nullptr;
    CGameObject* object = pool != nullptr ? pool->Acquire() : nullptr;
    CGrenadeComponent* grenade = GrenadeOf(object);
    if (object != nullptr && grenade == nullptr) {
        // An object without a grenade component is handed back, or each such attempt would leave
        // the pool one object poorer.
        pool->Release(object);
    }
    // The grenade is not switched on here; both handlers activate its owner before they throw or
    // place it.
    return grenade;
}

// The grenade counterpart of GetWeaponTypeIndex: a type that is missing, or whose position does
// not fit below kNoNetworkId, is written as kNoNetworkId.
uint8_t IndexIn(const std::vector<int32_t>& types, int32_t type) {
    const auto found = std::find(types.begin(), types.end(), type);
    const auto index = found - types.begin();
    return found != types.end() && index < GameMpManager::kNoNetworkId ? static_cast<uint8_t>(index)
                                                                       : GameMpManager::kNoNetworkId;
}

} // namespace

// Appends one throw to the packet and keeps what is already in it. The optional value decides
// between the two message types, which differ in the four bytes at the end.
void GameMpManager::MP_WriteGrenadeThrow(std::vector<uint8_t>& packet, const vantor::core::vector3df& position,
                                         const vantor::core::vector3df& direction,
                                         const vantor::core::vector3df& motion, int32_t grenadeType,
                                         int32_t weaponType, float extraValue, int32_t throwTime,
                                         int32_t throwerId) const {
    // Zero and negative values go out as the short type, and so does NaN, as it fails the
    // comparison. The receiver then takes 0.
    const bool extra = extraValue > 0.0f;
    uint8_t message[kGrenadeThrowMessageSize + kGrenadeExtraSize] = {
        extra ? kMessageGrenadeThrowExtra : kMessageGrenadeThrow};
    // A thrower of -1 means that the local player throws now, and throwTime is ignored. For
    // another thrower both the id and the time of the original throw are kept.
    const bool now = throwerId == -1;
    message[1] = static_cast<uint8_t>(now ? GetMyPlayerId() : throwerId);
    PutWord(message + 2, static_cast<uint32_t>(now ? GetMatchTime() : throwTime));
    uint16_t steps[3] = {};
    QuantizePosition(position, steps);
    for (int axis = 0; axis < 3; ++axis) {
        PutHalf(message + 6 + 2 * axis, steps[axis]);
    }
    PutUnitVector(message + 12, direction);
    // The motion is coded like the direction, component by component with the unit coding, so both
    // take six bytes.
    PutUnitVector(message + 18, motion);
    message[24] = IndexIn(m_grenadeTypes, grenadeType);
    message[25] = GetWeaponTypeIndex(weaponType);
    size_t size = kGrenadeThrowMessageSize;
    if (extra) {
        message_words::PutFloat(message + size, extraValue);
        size += kGrenadeExtraSize;
    }
    // The array has room for the longer type, but just the bytes in use are appended.
    packet.insert(packet.end(), message, message + size);
}

void GameMpManager::MP_SendGrenadeThrow(const vantor::core::vector3df& position,
                                        const vantor::core::vector3df& direction,
                                        const vantor::core::vector3df& motion, int32_t grenadeType, int32_t weaponType,
                                        float extraValue, int32_t excludedDevice, int32_t throwTime,
                                        int32_t throwerId) {
    std::vector<uint8_t> message;
    // The writer appends, so the message has to start empty here to hold this throw alone.
    MP_WriteGrenadeThrow(message, position, direction, motion, grenadeType, weaponType, extraValue, throwTime,
                         throwerId);
    WriteRelayed(message.data(), message.size(), excludedDevice);
}

bool GameMpManager::HandleGrenadeThrowMessage(const uint8_t* message, size_t size) {
    const bool extra = message != nullptr && size > 0 && message[0] == kMessageGrenadeThrowExtra;
    // The type decides the smallest size accepted, so the optional float is read just when its
    // four bytes are present.
    if (message == nullptr || (message[0] != kMessageGrenadeThrow && !extra) ||
        size < kGrenadeThrowMessageSize + (extra ? kGrenadeExtraSize : 0)) {
        vantor::os::Printer::log("MP_ReceiveGrenadeThrow: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const float extraValue = extra ? message_words::GetFloat(message + kGrenadeThrowMessageSize) : 0.0f;
    // Infinity and NaN are refused before the avatar or a grenade has been touched.
    if (!std::isfinite(extraValue)) {
        vantor::os::Printer::log("MP_ReceiveGrenadeThrow: extra value not a number, refused\n", vantor::ELL_WARNING);
        return false;
    }
    // An index past the list gives -1, for which TakeGrenade returns null.
    const int32_t grenadeType = message[24] < m_grenadeTypes.size() ? m_grenadeTypes[message[24]] : -1;
    const int32_t weaponType = GetWeaponTypeAt(message[25]);
    // The thrower's avatar shows the throw of the hand grenade weapon.
    if (weaponType == kHandGrenadeWeapon && message[1] != GetMyPlayerId()) {
        // The local player has no remote avatar to animate and is left out. The action plays
        // before a grenade is taken, so it is seen even when the pool has none.
        if (RemotePlayerComponent* thrower = ThrowerAvatar(FindPlayer(message[1]))) {
            thrower->PlayAction(kThrowAction);
        }
    }
    CGrenadeComponent* grenade = TakeGrenade(grenadeType);
    if (grenade == nullptr) {
        // The message itself was valid, so a missing grenade is not reported as an error.
        return true;
    }
    const uint16_t steps[3] = {GetHalf(message + 6), GetHalf(message + 8), GetHalf(message + 10)};
    // The grenade's flight catches up on the session clock the time since its throw on the match clock.
    const int32_t sessionTime = static_cast<int32_t>(GetWord(message + 2)) + (GetSessionTime() - GetMatchTime());
    grenade->GetOwner()->SetActive(true);
    // The time passed on keeps the grenade's age across the two clocks: thrown at match time 5000,
    // with the match at 5200 and the session at 9200, it becomes 9000, which is 200 ago on both.
    grenade->ThrowFromNetwork(DequantizePosition(steps), UnitVector(message + 12), UnitVector(message + 18),
                              weaponType, sessionTime, message[1], extraValue);
    return true;
}

// Collects the armed mines stuck in the level into one message and gives it to the players of one
// device. An empty list is sent as well, as four bytes with a count of 0.
void GameMpManager::MP_ServerSendLyingGrenades(int32_t device) {
    CLevel* level = GetLevel();
    const CGameObjectPool* pool = level != nullptr ? level->FindObjectPool(CGrenadeComponent::kMineTemplateId) : nullptr;
    std::vector<uint8_t> message = {kMessageLyingGrenades, 0, 0, 0};
    uint8_t count = 0;
    // The count travels as one byte, so the list ends at 255 records even if the pool has more in
    // use.
    for (int32_t i = 0; pool != nullptr && i < pool->GetInUseCount() && count < 255; ++i) {
        CGameObject* object = pool->GetObject(i);
        const CGrenadeComponent* grenade = GrenadeOf(object);
        // The grenade test must come first: GrenadeOf returns null for a null object, which keeps
        // the object from being used afterwards. Grenades still in flight fail the last test and
        // are left out.
        if (grenade == nullptr || !object->IsTakenFromPool() || !grenade->GetFlag() ||
            grenade->GetState() != CGrenadeComponent::STATE_STUCK) {
            continue;
        }
        // One record holds the thrower, the position in bytes 1 to 6, three angles and the type
        // index; HandleLyingGrenadesMessage reads the same offsets.
        uint8_t record[kLyingGrenadeRecordSize] = {static_cast<uint8_t>(grenade->GetThrowerPlayerIndex())};
        uint16_t steps[3] = {};
        QuantizePosition(object->GetPosition(), steps);
        for (int axis = 0; axis < 3; ++axis) {
            PutHalf(record + 1 + 2 * axis, steps[axis]);
        }
        const vantor::core::vector3df& rotation = object->GetRotation();
        // One byte per angle leaves 256 values for it, so the mine may lie slightly turned on the
        // joiner's device.
        record[7] = AngleToByte(rotation.X);
        record[8] = AngleToByte(rotation.Y);
        record[9] = AngleToByte(rotation.Z);
        record[10] = IndexIn(m_grenadeTypes, object->GetTemplateId());
        message.insert(message.end(), record, record + sizeof record);
        ++count;
    }
    // The length and the count are known once the list is done.
    PutHalf(message.data() + 1, static_cast<uint16_t>(message.size()));
    // Cannot overflow, as the loop stops at 255.
    message[3] = count;
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        // The device is reached through its players' packets, so the slots are searched for those
        // that belong to it.
        if (player != GetMyPlayerId() && MpManager::IsPlayerActive(player) &&
            GetDeviceIndexForPlayer(player) == device) {
            AppendToPlayerPacket(player, message.data(), message.size());
        }
    }
}

bool GameMpManager::HandleLyingGrenadesMessage(const uint8_t* message, size_t size) {
    // The four header bytes are checked before the length and count in them are read. The records
    // must fit the stated length, and that length the buffer; bytes left over behind the records
    // are accepted.
    if (message == nullptr || size < 4 || message[0] != kMessageLyingGrenades ||
        GetHalf(message + 1) > size || 4 + message[3] * kLyingGrenadeRecordSize > GetHalf(message + 1)) {
        vantor::os::Printer::log("MP_ReceiveLyingGrenades: message refused, its count does not fit its length\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    for (int32_t i = 0; i < message[3]; ++i) {
        const uint8_t* record = message + 4 + static_cast<size_t>(i) * kLyingGrenadeRecordSize;
        const int32_t type = record[10] < m_grenadeTypes.size() ? m_grenadeTypes[record[10]] : -1;
        CGrenadeComponent* grenade = TakeGrenade(type);
        // An unknown type or an empty pool skips this one record; the ones behind it are still
        // placed, since their offsets depend on the index alone.
        if (grenade == nullptr) {
            continue;
        }
        const uint16_t steps[3] = {GetHalf(record + 1), GetHalf(record + 3), GetHalf(record + 5)};
        grenade->GetOwner()->SetActive(true);
        // The grenade is put down in its resting place with its thrower's index, without a flight
        // to replay, which is why the record carries no time.
        grenade->PlaceLying(DequantizePosition(steps),
                            {ByteToDegrees(record[7]), ByteToDegrees(record[8]), ByteToDegrees(record[9])}, record[0]);
    }
    return true;
}
