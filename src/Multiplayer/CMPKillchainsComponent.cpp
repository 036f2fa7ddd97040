/*
 * Keeps each killchain's state for one life in two bit sets, active and used, beside a countdown
 * for each data row. Init builds the rows; SetKillchainActive then checks a change, updates the
 * bits and passes it to ApplyEffects. Update ends expired killchains through that same method, so
 * a time-out has the same effects as a deactivation by a caller. ResetKillchains starts the next
 * life by clearing the state directly.
 */
#include "Multiplayer/CMPKillchainsComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpDebugLog.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentMPKillchains.h"
#include "Progress/IProgressHost.h"
#include "Sound/CSoundManager.h"

#include <string>

const CComponentMPKillchains* CMPKillchainsComponent::GetKillchainsRecord() const {
    return ComponentDataCast<CComponentMPKillchains>(m_data);
}

void CMPKillchainsComponent::Init() {
    // Cleared first so that a repeated Init does not append the rows twice.
    m_killchains.clear();
    const CComponentMPKillchains* data = GetKillchainsRecord();
    if (data == nullptr) {
        return;
    }
    const CSoundManager* sounds = CSoundManager::Get();
    for (const CContainerPowers__& row : data->killchains) {
        KillchainsData killchain;
        killchain.killCount = row.threshold;
        // The data holds seconds and Update counts milliseconds: 30 becomes 30000.
        killchain.durationMs = row.durationSeconds * 1000;
        killchain.value = row.value4;
        killchain.messageId = ProgressStringByKey(row.messageKey.c_str());
        killchain.soundId = sounds != nullptr ? sounds->GetSoundId(std::string(row.sound.c_str())) : -1;
        m_killchains.push_back(killchain);
    }
}

bool CMPKillchainsComponent::IsKillchainActive(int index) const {
    return index >= 0 && index < kKillchainCount && (m_activeBits & (1u << index)) != 0;
}

bool CMPKillchainsComponent::IsKillchainAvailable(int index) const {
    // Tests the used bits, not the active ones: a killchain that has run out stays unavailable
    // until ResetKillchains.
    return index >= 0 && index < kKillchainCount && (m_usedBits & (1u << index)) == 0;
}

void CMPKillchainsComponent::SetKillchainActive(int index, bool active) {
    if (index < 0 || index >= kKillchainCount) {
        return;
    }
    // With a record, the index needs a row: given three rows, index 3 is refused. Without a record
    // all four indexes pass, and only the bits track them.
    if (GetKillchainsRecord() != nullptr && static_cast<size_t>(index) >= m_killchains.size()) {
        MpDebugLog(nullptr, MpLog::kWarning, "Killchain %d is not in the data's %zu killchains\n", index,
                   m_killchains.size());
        return;
    }
    const uint32_t bit = 1u << index;
    // Only activation is refused for a used killchain. Deactivation must pass, since a running one
    // is already marked used and could otherwise not end.
    if (active && (m_usedBits & bit) != 0) {
        return;
    }
    m_activeBits = active ? (m_activeBits | bit) : (m_activeBits & ~bit);
    // Set on deactivation too, so clearing a killchain that was not activated also uses it up for
    // this life.
    m_usedBits |= bit;
    ApplyEffects(index, active);
}

void CMPKillchainsComponent::ApplyEffects(int index, bool active) {
    const bool local = IsOwnerLocalPlayer();
    if (static_cast<size_t>(index) < m_killchains.size()) {
        KillchainsData& killchain = m_killchains[static_cast<size_t>(index)];
        killchain.remainingMs = active ? killchain.durationMs : 0;
        // The announcement shares this condition, so a killchain without a message id is not
        // announced either, even if it has a sound.
        if (active && local && killchain.messageId >= 1) {
            if (IProgressHost* host = GetProgressHost()) {
                host->ShowLevelMessage(ProgressString(killchain.messageId));
            }
            if (GameMpManager* session = GameMpManager::Get()) {
                session->AddVoiceQueueEntry(killchain.soundId, kAnnouncementPriority);
            }
        }
    }
    // What follows concerns other players' objects only and works without a data row.
    if (local || m_owner == nullptr) {
        return;
    }
    if (index == kShownOnPlayer) {
        GameMpManager* session = GameMpManager::Get();
        if (MpPlayer* player =
                session != nullptr ? session->FindPlayer(session->GetPlayerIndexForObject(m_owner)) : nullptr) {
            player->killchainShown = active;
        }
    } else if (index == kProtection) {
        if (auto* remote = dynamic_cast<RemotePlayerComponent*>(m_owner->GetComponent(COMPONENT_REMOTE_PLAYER))) {
            remote->SetProtectionEffect(active);
        }
    }
}

bool CMPKillchainsComponent::IsOwnerLocalPlayer() const {
    if (m_owner == nullptr) {
        return false;
    }
    const GameMpManager* session = GameMpManager::Get();
    if (session != nullptr) {
        const int32_t player = session->GetPlayerIndexForObject(m_owner);
        // The session's player index decides when it knows the object; otherwise the lack of a
        // remote player component marks the owner as local.
        if (player >= 0) {
            return player == session->GetMyPlayerId();
        }
    }
    return m_owner->GetComponent(COMPONENT_REMOTE_PLAYER) == nullptr;
}

void CMPKillchainsComponent::Update(int elapsedMs) {
    for (int index = 0; index < kKillchainCount && static_cast<size_t>(index) < m_killchains.size(); ++index) {
        KillchainsData& killchain = m_killchains[static_cast<size_t>(index)];
        // A duration of 0 or less has no countdown, so such a killchain is left active here.
        if (!IsKillchainActive(index) || killchain.durationMs <= 0) {
            continue;
        }
        killchain.remainingMs -= elapsedMs;
        if (killchain.remainingMs <= 0) {
            // With 100 ms left and steps of 33, the fourth step reaches -32 and ends it.
            SetKillchainActive(index, false);
        }
    }
}

void CMPKillchainsComponent::ResetKillchains() {
    // Cleared directly, because SetKillchainActive would mark each killchain used again.
    m_activeBits = 0;
    m_usedBits = 0;
    for (KillchainsData& killchain : m_killchains) {
        killchain.remainingMs = 0;
    }
}
