/*
 * Drives a set of owned buttons as a single choice. Update records the first activated button in
 * the selected index, and IsDone, polled after it, tells when that choice may be acted on.
 */
#include "Screens/CButtonGroup.h"

#include "HUD/CButton.h"

CButtonGroup::CButtonGroup() = default;

CButtonGroup::~CButtonGroup() = default;

void CButtonGroup::DestroyAll() {
    m_buttons.clear();
}

void CButtonGroup::Add(std::unique_ptr<CButton> button) {
    if (button) {
        button->SetInContainer(true);
        m_buttons.push_back(std::move(button));
    }
}

void CButtonGroup::SetEnabled(int index, bool enabled) {
    if (index >= 0 && index < GetCount()) {
        Get(index)->SetEnabled(enabled);
    }
}

void CButtonGroup::Reset() {
    m_selected = -1;
    for (const std::unique_ptr<CButton>& button : m_buttons) {
        // An animated button stays on its played-out activation until it is re-armed: without that, a choice
        // taken back (a cancelled confirmation) would leave its button dead.
        button->Reset();
        button->Cancel();
        button->SetEnabled(true);
    }
}

void CButtonGroup::Update() {
    for (int i = 0; i < GetCount(); ++i) {
        CButton* button = Get(i);
        button->Update();
        if (button->IsActivated()) {
            m_selected = i;
            // A staying button leaves the others enabled, so a later update can still move the
            // choice; a leaving one locks them until they are enabled again.
            if (!IsStayingKind(button->GetSoundKind())) {
                for (int other = 0; other < GetCount(); ++other) {
                    if (other != i) {
                        Get(other)->SetEnabled(false);
                    }
                }
            }
            return;
        }
    }
}

bool CButtonGroup::IsDone(int index) const {
    // With nothing chosen the selection is -1, so an index of -1 would match; the range check
    // rejects it.
    if (index != m_selected || index < 0 || index >= GetCount()) {
        return false;
    }
    const CButton* button = Get(index);
    if (!button->WasActivated()) {
        return false;
    }
    // A leaving button with its right edge at -26 is gone, at -25 it is not yet.
    return IsStayingKind(button->GetSoundKind()) || button->GetTouchRect().x1 < kGoneRightEdge;
}

void CButtonGroup::Draw() const {
    for (const std::unique_ptr<CButton>& button : m_buttons) {
        button->Paint(255);
    }
}
