// Zones in a match: the device that moves an object tells the others when it crosses into another zone
// (message 107, with a wrapping sequence so that a late change never undoes a newer one), and the level's
// visibility zones, which say which players cannot see each other.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/CMPVisibilityComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CVehicleCarComponent.h"

#include "vantor/os/Printer.h"

#include <algorithm>

namespace {

// The sequence runs from 0 to 253 and then starts again at 0, so the senders here never use 254
// and 255.
constexpr uint8_t kLastZoneSequence = 253;
// A sequence below the last one by less than this is older; by more, the counter wrapped.
constexpr int32_t kHalfZoneSequenceRange = 128;
// The layout is the message type, the player index and the object id in one byte each, the zone id
// as a word from byte 3, and the sequence in byte 7.
constexpr size_t kZoneChangeSize = 8;

// Accepts a null object, so a seat without a model needs no check at the call.
void MoveIntoZone(CGameObject* object, CZone* zone) {
    if (object != nullptr) {
        object->ChangeZone(zone);
    }
}

} // namespace

// The player index and the object id are each cut to one byte, so only values from 0 to 255 reach
// the other devices intact. The zone id keeps its full word and may be negative.
void GameMpManager::SendZoneChange(int32_t playerIndex, int32_t objectNetworkId, int32_t zoneId) {
    // The counter moves before it is written: after 41 the message carries 42, after 253 it
    // carries 0.
    m_zoneChangeSequence = m_zoneChangeSequence >= kLastZoneSequence ? 0 : static_cast<uint8_t>(m_zoneChangeSequence + 1);
    uint8_t message[kZoneChangeSize] = {kMessageZoneChange, static_cast<uint8_t>(playerIndex),
                                        static_cast<uint8_t>(objectNetworkId)};
    message_words::PutWord(message + 3, static_cast<uint32_t>(zoneId));
    message[7] = m_zoneChangeSequence;
    AppendToPacket(message, sizeof message);
}

// Returns true only when the object has really changed zone. A refused message leaves the object
// where it is.
bool GameMpManager::HandleZoneChangeMessage(const uint8_t* message, size_t size) {
    // The size is tested before byte 1 is read, and the player bound keeps the index into
    // m_zoneSequences within its slots.
    if (message == nullptr || size < kZoneChangeSize || message[1] >= kParticipantSlots) {
        vantor::os::Printer::log("Change zone message refused: cut short or of no player\n", vantor::ELL_WARNING);
        return false;
    }
    const int32_t player = message[1];
    const int32_t sequence = message[7];
    uint8_t& last = m_zoneSequences[static_cast<size_t>(player)];
    // With 250 as the last sequence, 248 is 2 behind and is refused, while 3 is 247 behind and
    // passes as the first numbers after a wrap. An equal sequence passes too, which merely moves
    // the object into the same zone again.
    if (sequence < last && last - sequence < kHalfZoneSequenceRange) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Change zone message out of order for player %d!\n", player);
        return false;
    }
    // The host has passed the message on unchanged to every other player already: each applies the same test.
    last = static_cast<uint8_t>(sequence);
    // The sequence is recorded by now, so a change that fails on a missing object or zone still
    // counts as the player's latest.
    CGameObject* object = GetObjectForNetworkId(message[2]);
    CLevel* level = GetLevel();
    // Without a level there is no zone manager and so no zone, which ends in the refusal below
    // instead of a null access.
    CZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
    const auto zoneId = static_cast<int32_t>(message_words::GetWord(message + 3));
    CZone* zone = zones != nullptr ? zones->FindZone(zoneId) : nullptr;
    if (object == nullptr || zone == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Change zone message: no object %d or no zone %d here\n",
                                  message[2], zoneId);
        return false;
    }
    object->ChangeZone(zone);
    // A participant's object: the vehicle its record names rides along.
    const MpPlayer* rider = GetMpPlayerForObject(object);
    // An object that belongs to no participant has no rider and moves alone.
    CGameObject* vehicle = rider != nullptr ? rider->vehicleObject.Get() : nullptr;
    if (vehicle != nullptr) {
        // The player's vehicle, its seat models and its parts go with it.
        vehicle->ChangeZone(zone);
        // Only a car has these two seat models. The parts below are looked up separately, so they
        // also move when the vehicle has no car component.
        if (auto* car = dynamic_cast<CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR))) {
            MoveIntoZone(car->GetDriverModel(), zone);
            MoveIntoZone(car->GetGunnerModel(), zone);
        }
        if (CVehicleComponent* parts = CVehicleComponent::FindOn(vehicle)) {
            parts->MovePartsToZone(zone);
        }
    }
    return true;
}

// The list keeps a bare pointer that the visibility queries follow later, so a component must be
// removed before it is destroyed. Nothing filters a component that is added twice.
void GameMpManager::AddMPVisibilityZone(CMPVisibilityComponent* zone) {
    if (zone == nullptr) {
        return;
    }
    m_visibilityZones.push_back(zone);
    vantor::os::Printer::log("Added mp visibility zone!\n", vantor::ELL_INFORMATION);
}

// Takes out every occurrence of the component and does nothing when it is not listed.
void GameMpManager::RemoveMPVisibilityZone(const CMPVisibilityComponent* zone) {
    std::erase(m_visibilityZones, zone);
}

// Fills one list with the complement of the other. With ids 10, 20 and 30, own index 0 and 20
// given, the result is 30. The own zone is skipped by its position, not its id, and `fill` must be
// another vector than `given` because it is cleared first.
void GameMpManager::AddZonesIdsThatAreNotInList(int32_t ownIndex, const int32_t* ids, size_t count,
                                                std::vector<int32_t>& fill, const std::vector<int32_t>& given) {
    fill.clear();
    for (size_t k = 0; k < count; ++k) {
        if (static_cast<int32_t>(k) == ownIndex || std::find(given.begin(), given.end(), ids[k]) != given.end()) {
            continue;
        }
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "CreateCompleteVisibilityList: adding zone %d\n", ids[k]);
        fill.push_back(ids[k]);
    }
}

// Call it once all zones are registered. A later run treats an invisible list filled by the first
// one as given, so a zone added in between would end up among the visible ones.
void GameMpManager::CreateCompleteVisibilityList() {
    // Gathered in the order of m_visibilityZones, so that index i below names the same zone in
    // both lists.
    std::vector<int32_t> ids;
    ids.reserve(m_visibilityZones.size());
    for (const CMPVisibilityComponent* zone : m_visibilityZones) {
        ids.push_back(zone->GetZoneId());
    }
    for (size_t i = 0; i < m_visibilityZones.size(); ++i) {
        CMPVisibilityComponent& zone = *m_visibilityZones[i];
        const auto own = static_cast<int32_t>(i);
        if (zone.GetInvisibleZones().empty() && zone.GetVisibleZones().empty()) {
            vantor::os::Printer::logf(vantor::ELL_WARNING,
                                      "No visibility zones set for zone %d! - it means they are all invisible!!!\n", own);
        }
        // The invisible list wins when both are set, and the visible one is then overwritten. With
        // neither set, the other branch works from an empty visible list and makes every other
        // zone invisible.
        if (!zone.GetInvisibleZones().empty()) {
            vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Computing visible zones for zone %d:\n",
                                      zone.GetZoneId());
            AddZonesIdsThatAreNotInList(own, ids.data(), ids.size(), zone.GetVisibleZones(), zone.GetInvisibleZones());
        } else {
            vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Computing invisible zones for zone %d:\n",
                                      zone.GetZoneId());
            AddZonesIdsThatAreNotInList(own, ids.data(), ids.size(), zone.GetInvisibleZones(), zone.GetVisibleZones());
        }
    }
}

// Where zones overlap, the one registered first wins.
const CMPVisibilityComponent* GameMpManager::FindVisibilityZone(const vantor::core::vector3df& point) const {
    for (const CMPVisibilityComponent* zone : m_visibilityZones) {
        if (zone->IsPointInside(point)) {
            return zone;
        }
    }
    return nullptr;
}

// Points outside every zone, or within the same one, count as visible. Only the list of the zone
// around `from` is asked, so swapping the points can change the answer when the two zones' lists
// disagree. CreateCompleteVisibilityList must have run, or a zone that names only its visible
// zones hides nothing.
bool GameMpManager::ArePointsVisible(const vantor::core::vector3df& from, const vantor::core::vector3df& to) const {
    const CMPVisibilityComponent* a = FindVisibilityZone(from);
    const CMPVisibilityComponent* b = FindVisibilityZone(to);
    if (a == nullptr || b == nullptr || a == b) {
        return true;
    }
    const std::vector<int32_t>& hidden = a->GetInvisibleZones();
    return std::find(hidden.begin(), hidden.end(), b->GetZoneId()) == hidden.end();
}
