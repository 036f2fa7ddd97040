#include "Screens/CMatchResultsState.h"

#include "HUD/CUnlockPanel.h"
#include "Screens/ChatboardDialog.h"

#include <utility>

CMatchResultsState::CMatchResultsState(std::vector<UnlockableItem> unlocks) : m_unlocks(std::move(unlocks)) {}

CMatchResultsState::~CMatchResultsState() = default;

int CMatchResultsState::Enter() {
    if (!m_unlocks.empty()) {
        m_unlockPanel = CUnlockPanel::Create(m_unlocks);
    }
    return 0;
}

void CMatchResultsState::Update() {
    if (m_unlockPanel != nullptr && !m_unlockPanel->Advance()) {
        m_unlockPanel.reset();
    }
}

void CMatchResultsState::Paint() {
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
    if (m_unlockPanel != nullptr) {
        const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
        m_unlockPanel->Paint();
        ChatboardDialog::EndPaint(*this, paint);
    }
}
