#include "HUD/CTimedMessageQueue.h"

#include "Device/ScreenSize.h"
#include "HUD/CSpriteManager.h"
#include "HUD/WrappedText.h"
#include "Level/ILevelHost.h"

namespace {

int32_t NextIndex(int32_t index) {
    return index + 1 >= CTimedMessageQueue::kCapacity ? 0 : index + 1;
}

} // namespace

bool CTimedMessageQueue::IsFull() const {
    const int32_t next = NextIndex(m_writeIndex);
    // Before the first message is shown the reading starts at entry 0, so all ten entries can wait; after, the
    // entry being read stays out of reach. Writing onto it would make the two indices meet, which reads as an
    // empty ring and would lose every waiting message.
    if (m_readIndex < 0) {
        return m_writeIndex >= 0 && next == 0;
    }
    return next == m_readIndex;
}

void CTimedMessageQueue::Add(int32_t textId, int32_t durationMs, int32_t wrapWidth, int32_t fontKind) {
    if (IsFull()) {
        return;
    }
    const CSpriteManager* sprites = CSpriteManager::Get();
    CFont* font = sprites != nullptr ? sprites->GetFont(fontKind) : nullptr;
    m_writeIndex = NextIndex(m_writeIndex);
    m_messages[static_cast<size_t>(m_writeIndex)] = {textId, durationMs, wrapWidth, font};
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
    const SMessage& message = m_messages[static_cast<size_t>(m_readIndex)];
    if (ILevelHost* host = GetLevelHost()) {
        host->SelectTextTable(ILevelHost::kLevelTextTable);
        m_text = host->GetText(message.textId);
        host->SelectTextTable(ILevelHost::kMainTextTable);
    }
    if (message.font != nullptr) {
        m_text = WrapTextToWidth(*message.font, m_text, message.wrapWidth);
    }
}

void CTimedMessageQueue::Update(int32_t elapsedMs) {
    if (GetShownMessage() != nullptr) {
        m_shownMs += elapsedMs;
    } else {
        Next();
    }
}

void CTimedMessageQueue::Draw() {
    const SMessage* message = GetShownMessage();
    if (message == nullptr || message->font == nullptr) {
        return;
    }
    message->font->DrawString(m_text.c_str(), ScreenWidth / 2, kCentreY, CFont::kAnchorCenterX | CFont::kAnchorCenterY,
                              255, 0, CFont::kWholeText, nullptr, false);
}

const CTimedMessageQueue::SMessage* CTimedMessageQueue::GetShownMessage() const {
    if (m_readIndex < 0) {
        return nullptr;
    }
    const SMessage& message = m_messages[static_cast<size_t>(m_readIndex)];
    return m_shownMs < message.durationMs ? &message : nullptr;
}
