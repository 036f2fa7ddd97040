#include "HUD/CTimedMessageQueue.h"

#include "HUD/CSpriteManager.h"
#include "Level/ILevelHost.h"

namespace {

int32_t NextIndex(int32_t index) {
    return index + 1 >= CTimedMessageQueue::kCapacity ? 0 : index + 1;
}

} // namespace

void CTimedMessageQueue::Add(int32_t textId, int32_t durationMs, int32_t wrapWidth, int32_t fontKind) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    CFont* font = sprites != nullptr ? sprites->GetFont(fontKind) : nullptr;
    m_writeIndex = NextIndex(m_writeIndex);
    if (m_writeIndex != m_readIndex) {
        m_messages[static_cast<size_t>(m_writeIndex)] = {textId, durationMs, wrapWidth, font};
    }
}

void CTimedMessageQueue::Clear() {
    m_writeIndex = -1;
    m_readIndex = -1;
    m_shownMs = 0;
    m_text.clear();
}

void CTimedMessageQueue::Next() {
    if (m_readIndex == m_writeIndex) {
        return;
    }
    m_readIndex = NextIndex(m_readIndex);
    m_shownMs = 0;
    m_text.clear();
    if (ILevelHost* host = GetLevelHost()) {
        host->SelectTextTable(ILevelHost::kLevelTextTable);
        m_text = host->GetText(m_messages[static_cast<size_t>(m_readIndex)].textId);
        host->SelectTextTable(ILevelHost::kMainTextTable);
    }
}

void CTimedMessageQueue::Update(int32_t elapsedMs) {
    if (GetShownMessage() != nullptr) {
        m_shownMs += elapsedMs;
    } else {
        Next();
    }
}

const CTimedMessageQueue::SMessage* CTimedMessageQueue::GetShownMessage() const {
    if (m_readIndex < 0) {
        return nullptr;
    }
    const SMessage& message = m_messages[static_cast<size_t>(m_readIndex)];
    return m_shownMs < message.durationMs ? &message : nullptr;
}
