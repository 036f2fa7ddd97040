#include "HUD/CDialogueBox.h"

bool CDialogueBox::Start(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers,
                         int32_t speed, int32_t holdMs) {
    if (textIds.empty()) {
        return false;
    }
    m_textIds = textIds;
    m_speakers = speakers;
    m_speakers.resize(m_textIds.size());
    m_speed = speed;
    m_holdMs = holdMs;
    m_line = 0;
    m_lineTimeMs = 0;
    SetEnabled(true);
    return true;
}

void CDialogueBox::Advance(int32_t elapsedMs) {
    if (!IsEnabled()) {
        return;
    }
    m_lineTimeMs += elapsedMs;
    if (m_lineTimeMs < m_holdMs) {
        return;
    }
    m_lineTimeMs = 0;
    if (++m_line >= static_cast<int32_t>(m_textIds.size())) {
        SetEnabled(false);
    }
}

void CDialogueController::Update(int32_t elapsedMs) {
    m_shown = m_box.IsEnabled();
    m_box.Advance(elapsedMs);
}

bool CDialogueController::Show(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers,
                               int32_t holdMs) {
    if (textIds.empty()) {
        return false;
    }
    m_shown = true;
    return m_box.Start(textIds, speakers, kTypingSpeed, holdMs);
}
