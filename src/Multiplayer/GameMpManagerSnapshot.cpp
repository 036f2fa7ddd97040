// Message 56, everything a device joining a running match learns of its players: the flags, the team scores,
// its render delay and one block per record of the player table; and the players' zones (107) after it.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Multiplayer/GamePlayerDescription.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>

namespace {

using Description = GamePlayerDescription;

// Packs the state of a running match into one fixed-layout message and unpacks it on the joining
// device. MP_ServerSendSnapshot finds the receiver, has WriteSnapshotMessage fill the bytes
// through FieldWriter, and queues the zone messages behind them. HandleSnapshotMessage reads the
// same fields through FieldReader, updates the player table and the objects, and confirms with a
// closing message. Nothing in the bytes names a field, so writer and reader must keep the same
// order and widths; a change to one needs the same change in the other.
constexpr size_t kSnapshotNameBytes = sizeof(MpManager::PlayerRecord::name);
constexpr size_t kSnapshotHeaderSize = 24;
constexpr int32_t kCaptureTheFlagMode = 3;
// Type, the player's number twice, a four-byte zone id and the sequence number: 8 bytes.
constexpr size_t kZoneMessageSize = 1 + 1 + 1 + 4 + 1;

// Big-endian fields one after the other.
class FieldWriter {
public:
    explicit FieldWriter(std::vector<uint8_t>& out) : m_out(out) {}
    // Only the low 8 bits are kept, so -1 travels as 0xFF and, through Half, as 0xFFFF. The reader
    // has to restore the sign where it matters.
    void Byte(int32_t value) { m_out.push_back(static_cast<uint8_t>(value)); }
    void Half(int32_t value) {
        Byte(value >> 8);
        Byte(value);
    }
    void Word(int32_t value) {
        // The high half goes first: 0x12345678 is written as 12 34 56 78, the order GetWord is
        // relied on to read.
        Half(value >> 16);
        Half(value);
    }
    void Bytes(const void* bytes, size_t count) {
        const auto* at = static_cast<const uint8_t*>(bytes);
        m_out.insert(m_out.end(), at, at + count);
    }

private:
    std::vector<uint8_t>& m_out;
};

// The reading side; the caller has checked the message's whole size.
class FieldReader {
public:
    explicit FieldReader(const uint8_t* at) : m_at(at) {}
    // No read checks for the end; each one just moves the cursor on.
    uint8_t Byte() { return *m_at++; }
    uint16_t Half() {
        const uint16_t value = message_words::GetHalf(m_at);
        m_at += 2;
        return value;
    }
    int32_t Word() {
        const auto value = static_cast<int32_t>(message_words::GetWord(m_at));
        m_at += 4;
        return value;
    }
    // Returns a pointer into the message itself, not a copy, so it must not outlive the message
    // buffer.
    const uint8_t* Skip(size_t count) {
        const uint8_t* start = m_at;
        m_at += count;
        return start;
    }

private:
    const uint8_t* m_at;
};

// What the own player holds in its hands and the gun it sits at; the remote player component's for another.
void ReadWeaponAndGun(const CGameObject* object, bool own, int32_t& weaponId, int32_t& gunId) {
    // Both outputs are set before any lookup, so a missing object or component leaves 0 for weapon
    // and gun.
    weaponId = 0;
    gunId = 0;
    if (object == nullptr) {
        return;
    }
    if (own) {
        const auto* player = static_cast<const PlayerComponent*>(object->GetComponent(COMPONENT_PLAYER));
        if (player != nullptr && player->GetWeaponManager() != nullptr) {
            weaponId = player->GetWeaponManager()->GetCurrentWeaponId();
        }
        // Looked up apart from the weapon: a player without a weapon manager can still report its
        // gun.
        const auto* ride =
            static_cast<const CPlayerMachineGunComponent*>(object->GetComponent(CPlayerMachineGunComponent::kTypeId));
        if (ride != nullptr && ride->GetGun() != nullptr) {
            gunId = ride->GetGun()->GetId();
        }
        return;
    }
    if (const auto* remote = static_cast<const RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))) {
        weaponId = remote->GetCurrentWeaponId();
        gunId = remote->GetMountedGunId();
    }
}

} // namespace

void GameMpManager::WriteSnapshotMessage(int32_t receiver, std::vector<uint8_t>& message) const {
    message.clear();
    message.reserve(kSnapshotMessageSize);
    FieldWriter out(message);
    out.Byte(kMessageSnapshot);

    CLevel* level = GetLevel();
    const int32_t flagIds[2] = {level != nullptr ? level->GetFlagRecord(1).objectId : -1,
                                level != nullptr ? level->GetFlagRecord(2).objectId : -1};
    for (const int32_t flagId : flagIds) {
        vantor::core::vector3df position(0.0f, 0.0f, 0.0f);
        // Outside this mode the origin is written, which keeps the later fields at their offsets.
        if (m_gameMode == kCaptureTheFlagMode) {
            if (const CGameObject* flag = FindMessageObject(flagId)) {
                position = flag->GetPosition();
            }
        }
        uint16_t steps[3] = {};
        QuantizePosition(position, steps);
        for (const uint16_t step : steps) {
            out.Half(step);
        }
    }
    out.Half(flagIds[0]);
    out.Half(flagIds[1]);
    out.Half(m_teamScores[0]);
    out.Half(m_teamScores[1]);
    const MpPlayer* joiner = receiver >= 0 && static_cast<size_t>(receiver) < m_players.size()
                                 ? &m_players[static_cast<size_t>(receiver)]
                                 : nullptr;
    // The delay is the receiver's own, so a snapshot is built for one device and can't be shared
    // between joiners.
    out.Word(joiner != nullptr ? joiner->renderDelayMs : 0);

    // The counters of a slot without a participant read as a fresh one's.
    const MpPlayer none;
    // Every record is written, used or not; the reader passes over the unused ones by their first
    // byte.
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
        const PlayerRecord& record = GetPlayerRecord(slot);
        out.Byte(record.used);
        out.Byte(record.active ? 1 : 0);
        out.Byte(record.device);
        out.Byte(record.playerId);
        out.Bytes(record.details, Description::kSize);
        out.Bytes(record.name, kSnapshotNameBytes);
        // The counters, flags and hands of the record's own player (an empty record's: its slot's).
        const int32_t q = record.playerId >= 0 ? record.playerId : slot;
        // A number beyond the table gives null here, and the counters then come from the fresh
        // record above.
        const MpPlayer* player =
            static_cast<size_t>(q) < m_players.size() ? &m_players[static_cast<size_t>(q)] : nullptr;
        const MpPlayer& p = player != nullptr ? *player : none;
        out.Half(p.kills);
        out.Half(p.deaths);
        out.Half(p.carriedFlagId);
        out.Word(p.score);
        out.Half(p.killStreak);
        out.Half(p.knockDownStreak);
        out.Half(p.reviveStreak);
        // Bit 0 is downed and bit 1 is knocked down this round, so a player with both sends 3.
        out.Byte((p.downed ? 1 : 0) | (p.knockedDownThisRound ? 2 : 0));
        int32_t weaponId = 0;
        int32_t gunId = 0;
        // The sending device's own player has no remote component to ask, hence the comparison
        // with m_myPlayerId.
        ReadWeaponAndGun(p.gameObject, q == m_myPlayerId, weaponId, gunId);
        out.Half(weaponId);
        out.Word(gunId);
        if (record.used != 0) {
            vantor::os::Printer::logf(
                vantor::ELL_INFORMATION,
                "Snapshot add player %s, device %d, player %d, team %d, color1 %d, perk1 %d, perk2 %d, signature %d\n",
                record.name, record.device, record.playerId, static_cast<int8_t>(record.details[Description::kTeam]),
                record.details[Description::kColour], static_cast<int8_t>(record.details[Description::kLoadout]),
                static_cast<int8_t>(record.details[Description::kLoadout + 1]),
                static_cast<int8_t>(record.details[Description::kSignature]));
        }
    }
}

void GameMpManager::MP_ServerSendSnapshot(int32_t device) {
    const int32_t record = GetPlayerIndexForDevice(device);
    const int32_t receiver = record >= 0 ? GetPlayerRecord(record).playerId : -1;
    // Covers both a device without a record and a record without a player.
    if (receiver < 0) {
        return;
    }
    std::vector<uint8_t> message;
    WriteSnapshotMessage(receiver, message);
    // The snapshot is appended before the zone messages, so the joiner can have its players set up
    // by the time their zones are read.
    AppendToPlayerPacket(receiver, message.data(), message.size());
    // Every other player's zone, so that the joiner moves each avatar into it.
    for (int32_t j = 0; j < kParticipantSlots && static_cast<size_t>(j) < m_players.size(); ++j) {
        const CGameObject* object = m_players[static_cast<size_t>(j)].gameObject;
        const CZone* zone = object != nullptr ? object->GetZone() : nullptr;
        // The receiver's own zone is left out, and so are players without an object or a zone.
        if (j == receiver || zone == nullptr) {
            continue;
        }
        uint8_t zoneMessage[kZoneMessageSize] = {kMessageZoneChange, static_cast<uint8_t>(j), static_cast<uint8_t>(j)};
        message_words::PutWord(zoneMessage + 3, static_cast<uint32_t>(zone->GetId()));
        // The player's current zone sequence number goes along unchanged; sending a snapshot
        // doesn't advance it.
        zoneMessage[7] = m_zoneSequences[static_cast<size_t>(j)];
        AppendToPlayerPacket(receiver, zoneMessage, sizeof(zoneMessage));
    }
}

bool GameMpManager::HandleSnapshotMessage(const uint8_t* message, size_t size) {
    // The size is checked once, before any state changes, and this check is what lets FieldReader
    // go without its own. Extra bytes at the end are tolerated.
    if (message == nullptr || size < kSnapshotMessageSize || message[0] != kMessageSnapshot) {
        vantor::os::Printer::log("MP_Snapshot: message refused, cut short or of another type\n", vantor::ELL_WARNING);
        return false;
    }
    FieldReader in(message + 1);
    uint16_t flagSteps[2][3] = {};
    // The steps are read in every mode, even where they go unused, because the cursor has to pass
    // them.
    for (auto& steps : flagSteps) {
        for (uint16_t& step : steps) {
            step = in.Half();
        }
    }
    // Elements of a braced list are evaluated left to right, so the first id read belongs to flag
    // 1. Function arguments would give no such guarantee.
    const int32_t flagIds[2] = {in.Half(), in.Half()};
    m_teamScores[0] = in.Half();
    m_teamScores[1] = in.Half();
    if (m_gameMode == kCaptureTheFlagMode) {
        for (size_t i = 0; i < 2; ++i) {
            if (CGameObject* flag = FindMessageObject(flagIds[i])) {
                flag->SetPosition(DequantizePosition(flagSteps[i]));
            }
        }
    }
    m_npcRenderDelayMs = in.Word();
    if (MpPlayer* own = FindPlayer(m_myPlayerId)) {
        // The own record and m_npcRenderDelayMs get the same value; the loop below gives it to the
        // other players too.
        own->renderDelayMs = m_npcRenderDelayMs;
    }
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
        const uint8_t inUse = in.Byte();
        const uint8_t status = in.Byte();
        const uint8_t device = in.Byte();
        // The signed cast turns 0xFF back into -1, the number of a record without a player.
        const int32_t playerId = static_cast<int8_t>(in.Byte());
        const uint8_t* description = in.Skip(Description::kSize);
        // The extra zero byte ends the name even when it fills all the bytes sent.
        char name[kSnapshotNameBytes + 1] = {};
        std::memcpy(name, in.Skip(kSnapshotNameBytes), kSnapshotNameBytes);
        // The whole block is read before any test can skip it. A "continue" placed earlier would
        // leave the cursor inside this block and shift all the following ones.
        const int32_t kills = in.Half();
        const int32_t deaths = in.Half();
        const int32_t carriedFlag = in.Half();
        const int32_t score = in.Word();
        const int32_t killStreak = in.Half();
        const int32_t knockDownStreak = in.Half();
        const int32_t reviveStreak = in.Half();
        const uint8_t flags = in.Byte();
        // No weapon travels as 0xFFFF.
        const uint16_t weaponBits = in.Half();
        const int32_t weaponId = weaponBits == 0xFFFF ? -1 : weaponBits;
        const int32_t gunId = in.Word();
        const bool own = playerId == m_myPlayerId;
        // Other players must be marked active by the host, but the own block is taken whatever its
        // status.
        if (inUse != 1 || (!own && status != 1)) {
            continue;
        }
        // Checked before the number is used to look up or change a player.
        if (playerId < 0 || playerId >= kParticipantSlots) {
            vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_Snapshot: block %d names player %d, skipped\n", slot,
                                      playerId);
            continue;
        }
        // A player the table holds already (this device's own) takes the host's description, not a second record.
        if (PlayerRecord* known = MpManager::FindPlayer(playerId)) {
            // Only the description is replaced; the known record keeps its name and device.
            std::memcpy(known->details, description, Description::kSize);
        } else if (!AddPlayerDetails(name, device, playerId, description)) {
            continue;
        }
        SetPlayerStatusActive(playerId);
        ApplyOnlinePlayerInfo(name);
        MpPlayer& player = GetPlayer(playerId);
        player.active = true;
        const int32_t team = static_cast<int8_t>(description[Description::kTeam]);
        player.renderDelayMs = m_npcRenderDelayMs;
        player.team = team;
        if (own) {
            // The host's team overrides the one chosen locally.
            m_localTeam = team;
        }
        SetObjectTeam(playerId, team);
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Snapshot Player %d has team %d, skin %d\n", playerId,
                                  static_cast<int>(team), static_cast<int>(Description::Skin(description)));
        // The own player is never spawned as a remote one.
        if (!own) {
            SpawnRemotePlayer(playerId, -1);
        }
        player.kills = kills;
        player.deaths = deaths;
        player.carriedFlagId = carriedFlag;
        player.AddPoints(score, score);
        player.killStreak = killStreak;
        player.knockDownStreak = knockDownStreak;
        player.reviveStreak = reviveStreak;
        // The best streak can only rise: a best of 5 stays 5 when the snapshot brings 3.
        player.bestKillStreak = std::max(player.bestKillStreak, killStreak);
        player.bestKnockDownStreak = std::max(player.bestKnockDownStreak, knockDownStreak);
        player.downed = (flags & 1) != 0;
        player.knockedDownThisRound = (flags & 2) != 0;
        if (carriedFlag > 0) {
            if (CGameObject* flag = FindMessageObject(carriedFlag)) {
                flag->SetActive(false);
            }
        }
        // Read after SpawnRemotePlayer, so that an object set by that call is the one used below.
        CGameObject* object = player.gameObject;
        if (own) {
            // Only three colour bytes travel, so alpha is set to full: 0x10, 0x20, 0x30 become
            // 0xFF102030.
            m_localColor = 0xFF000000u | static_cast<uint32_t>(description[Description::kColour]) << 16 |
                           static_cast<uint32_t>(description[Description::kColour + 1]) << 8 |
                           description[Description::kColour + 2];
            auto* component =
                object != nullptr ? static_cast<PlayerComponent*>(object->GetComponent(COMPONENT_PLAYER)) : nullptr;
            // A gun id of 0 means no mounted gun. The own player needs the gun object itself,
            // while a remote component is given the id.
            CGameObject* gun = gunId != 0 ? FindMessageObject(gunId) : nullptr;
            if (component != nullptr && gun != nullptr) {
                component->MountMachineGun(gun, false);
            }
        } else if (object != nullptr) {
            if (auto* remote = static_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))) {
                if (gunId != 0) {
                    remote->UseMountedGun(gunId);
                }
                // Applied to remote players only; the own player's weapon id in the block goes
                // unused.
                remote->SetCurrentWeaponId(weaponId);
            }
        }
        if (player.downed) {
            player.flashing = true;
        }
    }
    // The host answers this with the state of every power-up.
    const uint8_t done = kMessageSnapshotDone;
    // Sent once after the loop, even when some blocks were skipped; a refused message returns
    // earlier and sends nothing.
    AppendToPacket(&done, sizeof(done));
    return true;
}
