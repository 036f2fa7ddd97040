#include "Multiplayer/GameMpManager.h"

#include "Math/GameRandom.h"
#include "Progress/IProgressHost.h"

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

void GameMpManager::ResetTickerMessages() {
    static constexpr int32_t kStandingTexts[] = {1657, 1663, 1666};
    std::vector<std::string> messages;
    for (const int32_t stringId : kStandingTexts) {
        messages.emplace_back(ProgressString(stringId));
    }
    SetInfoMessages(std::move(messages));
    PickNextMessage();
}

int32_t GameMpManager::GetGoalLabelTextId(int32_t mode) {
    switch (mode) {
    case 0:
    case 1:
    case 5:
        return 1777;
    case 2:
    case 3:
    case 4:
        return 1778;
    default:
        return 1714;
    }
}
