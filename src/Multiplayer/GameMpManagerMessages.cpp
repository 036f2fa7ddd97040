/*
 * Keeps a list of texts and the index of the one showing, where -1 means none. Replacing the list
 * clears the index, so a pick must follow before the reader returns anything but null; the rebuild
 * does both. A separate lookup maps a mode to a text id.
 */
#include "Multiplayer/GameMpManager.h"

#include "Math/GameRandom.h"
#include "Progress/IProgressHost.h"

void GameMpManager::SetInfoMessages(std::vector<std::string> messages) {
    m_infoMessages = std::move(messages);
    m_currentMessage = -1;
}

void GameMpManager::AddRotatingText(const std::string& text) {
    m_infoMessages.push_back(text);
}

void GameMpManager::PickNextRotatingText() {
    const auto count = static_cast<int32_t>(m_infoMessages.size());
    if (count == 0) {
        m_currentMessage = -1;
        return;
    }
    // With no valid current text there is nothing to avoid repeating, so the draw covers the whole
    // list.
    if (m_currentMessage < 0 || m_currentMessage >= count) {
        m_currentMessage = RandomInt(count);
    } else if (count == 1) {
        m_currentMessage = 0;
    } else {
        // A draw among the others: below the current one as drawn, from it on one further.
        const int32_t drawn = RandomInt(count - 1);
        // With three texts and 1 showing, a draw of 0 stays 0 and a draw of 1 becomes 2.
        m_currentMessage = drawn >= m_currentMessage ? drawn + 1 : drawn;
    }
}

const char* GameMpManager::GetCurrentRotatingText() const {
    if (m_currentMessage < 0 || m_currentMessage >= static_cast<int32_t>(m_infoMessages.size())) {
        return nullptr;
    }
    return m_infoMessages[static_cast<size_t>(m_currentMessage)].c_str();
}

void GameMpManager::RebuildRotatingTexts() {
    static constexpr int32_t kStandingTexts[] = {1657, 1663, 1666};
    std::vector<std::string> messages;
    for (const int32_t stringId : kStandingTexts) {
        messages.emplace_back(ProgressString(stringId));
    }
    SetInfoMessages(std::move(messages));
    PickNextRotatingText();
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
