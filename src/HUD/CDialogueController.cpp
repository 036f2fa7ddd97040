/*
 * Drives one dialogue box and keeps m_shown, its own on-screen flag.
 */
#include "HUD/CDialogueController.h"

CDialogueController::CDialogueController() {
    m_box.SetPriority(1);
}

void CDialogueController::Update(int32_t elapsedMs) {
    // Read before the step, so the flag stays true for the update in which the box finishes.
    m_shown = m_box.IsEnabled();
    m_box.Advance(elapsedMs);
}

bool CDialogueController::Show(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers,
                               int32_t holdMs) {
    if (textIds.empty()) {
        return false;
    }
    m_box.SetLayout();
    m_box.SetSkippingAllowed(false);
    m_shown = true;
    return m_box.Start(textIds, speakers, kTypingSpeed, holdMs);
}
