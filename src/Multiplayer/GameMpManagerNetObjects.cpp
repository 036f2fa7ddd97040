// The one-byte network ids of the players, the networked objects and the NPCs.
#include "Multiplayer/GameMpManager.h"

#include "AI/CAIComponent.h"
#include "Multiplayer/CRemoteObjectComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "vantor/os/Printer.h"

#include <algorithm>

void GameMpManager::ResetNetObjects() {
    m_netObjects.clear();
    m_netNpcs.clear();
    m_deathScores.clear();
    m_nextNetObjectId = kFirstNetObjectId;
    m_nextNpcId = kFirstNpcId;
}

void GameMpManager::ResetSession() {
    MpManager::ResetSession();
    ResetNetObjects();
    // The next match starts without an end found, its clock at 0 and no progress reported.
    m_matchResult = SMatchResultState{};
    m_matchRunning = false;
    m_firstBlood = false;
    m_matchKillCounters = {};
    m_matchClock = SMatchClock();
    m_connectivity = SConnectivityWatch();
    m_zoneChangeSequence = 0;
    m_zoneSequences.fill(0);
}

void GameMpManager::RegisterNetObject(CGameObject* object) {
    // Only what can be shot or damaged needs a name on the wire: a targetable object, or an NPC (whose
    // commands the peers replay, targetable or not).
    if (object == nullptr || (object->GetComponent(COMPONENT_TARGETABLE) == nullptr && !object->HasNpc())) {
        return;
    }
    const auto holds = [object](const SNetObject& entry) { return entry.object.Get() == object; };
    if (std::any_of(m_netObjects.begin(), m_netObjects.end(), holds) ||
        std::any_of(m_netNpcs.begin(), m_netNpcs.end(), holds)) {
        return;
    }
    if (IsMultiplayer() && !IsServer()) {
        // A client never decides for an NPC: its AI is off, and its copy moves and animates as the host's
        // commands say.
        if (IComponent* ai = object->GetComponent(CAIComponent::kTypeId)) {
            ai->SetEnabled(false);
        }
        if (object->GetComponent(CRemoteObjectComponent::kTypeId) == nullptr) {
            auto* motion = new CRemoteObjectComponent(object);
            object->AddComponent(motion);
            motion->Init();
        }
    }
    if (object->HasNpc()) {
        AddNPCToList(object);
        return;
    }
    int32_t id = m_nextNetObjectId;
    if (id > kLastNetObjectId) {
        // The next ids belong to the NPCs: the object travels as "no object" rather than as one of them.
        vantor::os::Printer::logf(vantor::ELL_WARNING, "RegisterNetObject: no network id left for object %d\n",
                                  static_cast<int>(object->GetId()));
        id = kNoNetworkId;
    } else {
        ++m_nextNetObjectId;
    }
    m_netObjects.push_back({object->GetHandle(), id, 0});
}

bool GameMpManager::IsNpcIdFree(int32_t id) const {
    if (id > kLastNpcId) {
        return false;
    }
    if (id < kFirstNetObjectId) {
        for (const MpPlayer& participant : m_players) {
            if (participant.playerIndex == id && participant.gameObject != nullptr) {
                return false;
            }
        }
        return true;
    }
    // An entry whose object is gone does not hold its id.
    return std::none_of(m_netNpcs.begin(), m_netNpcs.end(), [id](const SNetObject& entry) {
        return entry.networkId == id && entry.object.Get() != nullptr;
    });
}

int32_t GameMpManager::FindFreeNpcId() const {
    for (int32_t id = kFirstNpcId; id <= kLastNpcId; ++id) {
        if (IsNpcIdFree(id)) {
            return id;
        }
    }
    return -1;
}

void GameMpManager::AddNPCToList(CGameObject* object) {
    if (object == nullptr) {
        return;
    }
    // Once every id was taken, a later NPC gets one only when an NPC left since; it never falls back to the
    // players' ids.
    if (m_nextNpcId < 0) {
        m_nextNpcId = FindFreeNpcId();
    }
    if (m_nextNpcId < 0) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "AddNPCToList: no network id left for NPC %d\n",
                                  static_cast<int>(object->GetId()));
        m_netNpcs.push_back({object->GetHandle(), kNoNetworkId, 0});
        return;
    }
    m_netNpcs.push_back({object->GetHandle(), m_nextNpcId, 0});
    // The counter runs on; a freed id is taken again only once it ran past the last one.
    ++m_nextNpcId;
    if (!IsNpcIdFree(m_nextNpcId)) {
        m_nextNpcId = FindFreeNpcId();
    }
}

void GameMpManager::GetIdAndTypeForObject(const CGameObject* object, int32_t& id, int32_t& type) const {
    id = 0;
    type = NET_NOT_FOUND;
    if (object != nullptr) {
        if (const int32_t player = GetPlayerIndexForObject(object); player >= 0) {
            id = player;
            type = NET_PLAYER;
            return;
        }
        const auto holds = [object](const SNetObject& entry) { return entry.object.Get() == object; };
        if (auto npc = std::find_if(m_netNpcs.begin(), m_netNpcs.end(), holds); npc != m_netNpcs.end()) {
            id = npc->networkId;
            type = NET_NPC;
            return;
        }
        if (auto entry = std::find_if(m_netObjects.begin(), m_netObjects.end(), holds); entry != m_netObjects.end()) {
            id = entry->networkId;
            type = NET_OBJECT;
            return;
        }
    }
    vantor::os::Printer::log("GetIdAndTypeForObject - Object not found!!\n", 2);
}

int32_t GameMpManager::GetPlayerIndexForObject(const CGameObject* object) const {
    if (object == nullptr) {
        return -1;
    }
    for (const MpPlayer& participant : m_players) {
        if (participant.gameObject == object) {
            return participant.playerIndex;
        }
    }
    return -1;
}

CGameObject* GameMpManager::GetObjectForNetworkId(int32_t networkId) {
    if (networkId >= 0 && networkId < kFirstNetObjectId) {
        const MpPlayer* player = FindPlayer(networkId);
        return player != nullptr ? player->gameObject : nullptr;
    }
    const std::vector<SNetObject>* list = nullptr;
    if (networkId <= kLastNetObjectId) {
        list = &m_netObjects;
    } else if (networkId <= kLastNpcId) {
        list = &m_netNpcs;
    } else {
        return nullptr;
    }
    for (const SNetObject& entry : *list) {
        if (entry.networkId == networkId) {
            return entry.object.Get();
        }
    }
    return nullptr;
}

bool GameMpManager::IsNetworkedNpc(const CGameObject* object) const {
    if (object == nullptr) {
        return false;
    }
    const auto holds = [object](const SNetObject& entry) {
        return entry.object.Get() == object && entry.state != kNetObjectRemoved;
    };
    return std::any_of(m_netNpcs.begin(), m_netNpcs.end(), holds) ||
           std::any_of(m_netObjects.begin(), m_netObjects.end(), holds);
}

std::vector<CGameObject*> GameMpManager::GetNetworkedNpcs() const {
    std::vector<CGameObject*> live;
    for (const std::vector<SNetObject>* list : {&m_netNpcs, &m_netObjects}) {
        for (const SNetObject& entry : *list) {
            if (CGameObject* object = entry.object.Get(); object != nullptr && entry.state != kNetObjectRemoved) {
                live.push_back(object);
            }
        }
    }
    return live;
}

uint8_t GameMpManager::GetNpcNetworkId(const CGameObject* object) const {
    if (object == nullptr) {
        return kNoNetworkId;
    }
    for (const std::vector<SNetObject>* list : {&m_netNpcs, &m_netObjects}) {
        for (const SNetObject& entry : *list) {
            if (entry.object.Get() == object) {
                return entry.networkId >= 0 && entry.networkId < kNoNetworkId ? static_cast<uint8_t>(entry.networkId)
                                                                              : kNoNetworkId;
            }
        }
    }
    return kNoNetworkId;
}

void GameMpManager::SetNPCNetworkId(const CGameObject* object, int32_t networkId) {
    // A spawned character without an NPC behaviour sits in the networked-object list; it takes the host's id
    // all the same.
    for (std::vector<SNetObject>* list : {&m_netNpcs, &m_netObjects}) {
        for (SNetObject& entry : *list) {
            if (object != nullptr && entry.object.Get() == object) {
                entry.networkId = networkId;
                return;
            }
        }
    }
}

void GameMpManager::removeNPCFromList(const CGameObject* object) {
    const auto entry = std::find_if(m_netNpcs.begin(), m_netNpcs.end(), [object](const SNetObject& candidate) {
        return object != nullptr && candidate.object.Get() == object;
    });
    if (entry == m_netNpcs.end() || entry->networkId == kNoNetworkId) {
        vantor::os::Printer::log("removeNPCFromList invalid obj!\n", 2);
        return;
    }
    const ObjectHandle handle = entry->object;
    m_netNpcs.erase(entry);
    m_npcCommands.Remove(handle);
}

void GameMpManager::RemoveNetObjectFromList(const CGameObject* object) {
    for (SNetObject& entry : m_netObjects) {
        if (object != nullptr && entry.object.Get() == object) {
            entry.state = kNetObjectRemoved;
        }
    }
}
