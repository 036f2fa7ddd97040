/*
 * Keeps a chosen level index and the level button's label in step while the host changes the mode
 * or steps through the maps. The constructor reads the choice back from the button's label, and
 * from then on the menu's commands change index and label together. The mode is not stored: it is
 * read from its button whenever a command needs it.
 */
#include "Screens/CLevelSelectState.h"

#include "Game/CGame.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CStateStack.h"

namespace {

// "Any mode" reads as the first mode's text.
constexpr int32_t kLevelSelectAnyModeText = 644;
constexpr int32_t kLevelSelectFirstModeText = 636;
// Must stay ascending, as the search stops at the first entry not below the chosen level: level 2
// gives 6.
constexpr int32_t kLevelSelectTableEntries[] = {1, 6, 7, 8, 9};

CMenuAnimatedButton* FindButton(int32_t id) {
    CMenuManager* menus = CMenuManager::Get();
    return menus != nullptr ? dynamic_cast<CMenuAnimatedButton*>(menus->FindWidget(id)) : nullptr;
}

} // namespace

// The label is the only source of the earlier choice. FindLevelByNameId is virtual, but during
// construction this class's own version runs, not a derived one.
CLevelSelectState::CLevelSelectState()
    : m_modeButton(FindButton(kModeButton)), m_levelButton(FindButton(kLevelButton)) {
    if (m_levelButton != nullptr && m_levelButton->GetStringId() >= 0) {
        m_level = FindLevelByNameId(m_levelButton->GetStringId());
    }
}

int CLevelSelectState::Enter() {
    CMenuGameState::Enter();
    return 1;
}

int32_t CLevelSelectState::GetTableEntryForLevel(int32_t value) const {
    if (value < 0) {
        return -1;
    }
    for (const int32_t entry : kLevelSelectTableEntries) {
        if (entry >= m_level) {
            return entry;
        }
    }
    return -1;
}

int32_t CLevelSelectState::FindLevelByNameId(int32_t nameId) const {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    if (nameId < 0 || catalogue == nullptr) {
        return -1;
    }
    // If two levels share a name id, the lower index is returned.
    for (int32_t level = 0; level < catalogue->GetLevelCount(); ++level) {
        if (catalogue->GetLevelNameId(level) == nameId) {
            return level;
        }
    }
    return -1;
}

int32_t CLevelSelectState::GetMode() const {
    if (m_modeButton == nullptr) {
        return -1;
    }
    int32_t stringId = m_modeButton->GetStringId();
    // A negative id means the button has no label of its own, so its current option counts
    // instead. The index is checked against the list first, and one outside it ends as mode -1.
    if (stringId < 0) {
        const std::vector<int32_t>& options = m_modeButton->GetOptionIds();
        const int32_t option = m_modeButton->GetOptionIndex();
        stringId =
            option >= 0 && static_cast<size_t>(option) < options.size() ? options[static_cast<size_t>(option)] : -1;
    }
    if (stringId == kLevelSelectAnyModeText) {
        stringId = kLevelSelectFirstModeText;
    }
    return stringId >= 0 ? CMenuManager::GetGameModeFromStringId(stringId) : -1;
}

void CLevelSelectState::SetLevelLabel(int32_t stringId) {
    if (m_levelButton != nullptr) {
        m_levelButton->SetStringId(stringId);
    }
}

void CLevelSelectState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    // One known command is handled per update; those behind it in the same batch are dropped.
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            // Deletes this state: nothing of it is touched after.
            GetGame()->GetStateStack().PopState();
            return;
        }
        if (command == "UpdateLevelString") {
            // Meant for a changed mode: a level that the new mode also offers stays chosen,
            // otherwise the choice falls back to none.
            if (!CMenuManager::IsMPLevelAvailableForMode(m_level, GetMode())) {
                m_level = -1;
                SetLevelLabel(kNoLevelText);
            }
            return;
        }
        if (command == "ChangeLevel") {
            const int32_t next = CMenuManager::GetNextMPLevelForMode(m_level, GetMode());
            const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
            // Past the last level (or no level for the mode at all) the choice goes back to none.
            if (m_level > next || next < 0 || catalogue == nullptr) {
                m_level = -1;
                SetLevelLabel(kNoLevelText);
            } else {
                m_level = next;
                SetLevelLabel(catalogue->GetLevelNameId(next));
            }
            return;
        }
    }
}
