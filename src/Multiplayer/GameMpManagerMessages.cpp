#include "Multiplayer/GameMpManager.h"

#include "Math/GameRandom.h"

void GameMpManager::SetInfoMessages(std::vector<std::string> messages) {
    m_infoMessages = std::move(messages);
    m_currentMessage = -1;
}

void GameMpManager::PickNextMessage() {
    const auto count = static_cast<int32_t>(m_infoMessages.size());
    if (count == 0) {
        m_currentMessage = -1;
        return;
    }
    if (m_currentMessage < 0 || m_currentMessage >= count) {
        m_currentMessage = RandomInt(count);
    } else if (count > 1) {
        // A draw among the others: the entries after the current one, wrapping round.
        m_currentMessage = (m_currentMessage + 1 + RandomInt(count - 1)) % count;
    }
}

const char* GameMpManager::GetCurrentMessage() const {
    if (m_currentMessage < 0 || m_currentMessage >= static_cast<int32_t>(m_infoMessages.size())) {
        return nullptr;
    }
    return m_infoMessages[static_cast<size_t>(m_currentMessage)].c_str();
}
