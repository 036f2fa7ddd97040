/*
 * Keeps at most one quick-time step and replaces it by name. Start refuses while the current step
 * is busy and otherwise drops it before the new name is checked, so a bad name leaves no step.
 */
#include "HUD/CQteManager.h"

#include "Level/CLevel.h"

#include <cctype>
#include <string>

// The comparison is exact, so the caller lowers the name first; on failure kind is left untouched.
bool CQteStep::KindOfName(std::string_view name, EKind& kind) {
    if (name == "move") {
        kind = KIND_MOVE;
    } else if (name == "fire") {
        kind = KIND_FIRE;
    } else if (name == "repel") {
        kind = KIND_REPEL;
    } else {
        return false;
    }
    return true;
}

void CQteManager::Start(std::string_view name, bool spritesLoaded) {
    if (!spritesLoaded || (m_current != nullptr && m_current->IsBusy())) {
        return;
    }
    m_current.reset();
    if (name.size() > kMaxNameLength) {
        return;
    }
    std::string lowered(name);
    for (char& c : lowered) {
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    CQteStep::EKind kind = CQteStep::KIND_MOVE;
    if (!CQteStep::KindOfName(lowered, kind)) {
        return;
    }
    m_current = std::make_unique<CQteStep>(kind, GetLevel());
    m_current->Start(0);
    m_current->Show();
}

void CQteManager::Stop() {
    if (m_current != nullptr) {
        m_current->Stop();
    }
    m_slowTimes.clear();
    m_slowTimeValues[0] = 0.0f;
    m_slowTimeValues[1] = 0.0f;
}
