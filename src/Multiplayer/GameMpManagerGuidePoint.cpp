// The guide path of a session: the host moves the local player's guide waypoint on when any player reaches it
// and tells the clients the new waypoint (message 82, its id; 0 for none).
#include "Multiplayer/GameMpManager.h"

#include "Level/CWayPointObject.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerBaseComponent.h"

#include "vantor/os/Printer.h"

namespace {

constexpr size_t kGuidePointMessageSize = 5;
// The id the message carries for no guide point.
constexpr int32_t kNoGuidePoint = 0;

// The player-base component of the device's own player, which holds the guide waypoint.
PlayerBaseComponent* LocalGuideHolder(GameMpManager& session) {
    MpPlayer* local = session.FindPlayer(session.GetMyPlayerId());
    return local != nullptr && local->gameObject != nullptr
               ? dynamic_cast<PlayerBaseComponent*>(local->gameObject->GetComponent(PlayerBaseComponent::kTypeId))
               : nullptr;
}

} // namespace

void GameMpManager::MP_ServerUpdateGuidePoint() {
    PlayerBaseComponent* base = IsServer() ? LocalGuideHolder(*this) : nullptr;
    const CWayPointObject* point = base != nullptr ? base->GetGuideWaypoint() : nullptr;
    if (point == nullptr) {
        return;
    }
    const float radiusSq = point->GetRadius() * point->GetRadius();
    for (const MpPlayer& player : m_players) {
        const CGameObject* object = player.gameObject;
        if (!player.active || object == nullptr || !object->IsActive() ||
            object->GetPosition().getDistanceFromSQ(point->GetPosition()) >= radiusSq) {
            continue;
        }
        const CWayPointObject* next = point->GetNextWaypoint();
        if (next == point) {
            return;
        }
        const int32_t nextId = next != nullptr ? next->GetId() : kNoGuidePoint;
        // The guide's text and flag go with the old waypoint.
        base->EnablePath(next != nullptr ? nextId : -1, -1, false);
        uint8_t message[kGuidePointMessageSize] = {kMessageGuidePoint};
        message_words::PutWord(message + 1, static_cast<uint32_t>(nextId));
        AppendToPacket(message, sizeof message);
        return;
    }
}

bool GameMpManager::HandleGuidePointMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kGuidePointMessageSize) {
        vantor::os::Printer::log("MP_ReceiveGuidePoint: message cut short, refused\n", vantor::ELL_WARNING);
        return false;
    }
    const auto pointId = static_cast<int32_t>(message_words::GetWord(message + 1));
    if (PlayerBaseComponent* base = LocalGuideHolder(*this)) {
        // A waypoint this device does not know leaves no guide.
        base->EnablePath(pointId == kNoGuidePoint ? -1 : pointId, -1, false);
    }
    return true;
}
