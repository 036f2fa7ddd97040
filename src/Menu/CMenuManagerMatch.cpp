#include "Game/CGame.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuText.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <string>

namespace {

// The eight multiplayer game modes: the string id of each mode's name and its bit in a multiplayer
// level's mode flags.
struct SMultiplayerGameMode {
    int32_t stringId;
    uint32_t levelBit;
};
constexpr SMultiplayerGameMode kMultiplayerGameModes[] = {
    {636, 0x02}, {637, 0x04}, {639, 0x08}, {638, 0x20}, {642, 0x40}, {640, 0x10}, {643, 0x80}, {641, 0x01},
};
constexpr int32_t kMultiplayerGameModeCount = static_cast<int32_t>(std::size(kMultiplayerGameModes));
// The quick-play list names a label that names no mode so.
constexpr int32_t kUnknownQuickPlayMode = 255;

// The option string ids of the limit buttons and what they stand for.
struct SLimitOption {
    int32_t stringId;
    int32_t value;
};
// 666 ("no time limit") is shown on the replay screen; the setup screen takes only the four with minutes.
constexpr SLimitOption kTimeLimitOptions[] = {{666, 0}, {667, 5}, {668, 10}, {669, 15}, {670, 30}};
constexpr SLimitOption kScoreLimitOptions[] = {{656, 0},  {657, 3},  {658, 5},  {659, 10},
                                               {660, 15}, {661, 30}, {662, 50}, {663, 100}};
// Players = string id - 643 for the options "3 players" (646) to "12 players" (655); anything else 2.
constexpr int32_t kFirstPlayersOption = 646;
constexpr int32_t kLastPlayersOption = 655;
constexpr int32_t kPlayersOptionBase = 643;
constexpr int32_t kDefaultMaxPlayers = 2;

// The replay screen's buttons.
constexpr int32_t kReplayTimeLimitButton = 150343;
constexpr int32_t kReplayPlayersFreeForAllButton = 150344;
constexpr int32_t kReplayPlayersTeamButton = 150351;
constexpr int32_t kReplayScoreFreeForAllButton = 150348;
constexpr int32_t kReplayScoreMode1Button = 150349;
constexpr int32_t kReplayScoreTeamButton = 150350;

const SLimitOption* FindLimitOption(const SLimitOption* begin, const SLimitOption* end, int32_t stringId) {
    const SLimitOption* found =
        std::find_if(begin, end, [stringId](const SLimitOption& option) { return option.stringId == stringId; });
    return found != end ? found : nullptr;
}

// The string id showing the value; 0 when no option stands for it.
template <size_t N> int32_t LimitOptionOfValue(const SLimitOption (&options)[N], int32_t value) {
    for (const SLimitOption& option : options) {
        if (option.value == value) {
            return option.stringId;
        }
    }
    return 0;
}

bool IsMultiplayerGameMode(int32_t mode) {
    return mode >= 0 && mode < kMultiplayerGameModeCount;
}

bool IsFreeForAllMode(int32_t mode) {
    return mode == 0 || mode == 5 || mode == 6 || mode == 7;
}

CMenuAnimatedButton* FindLimitButton(const CMenuManager& menus, int32_t id) {
    return dynamic_cast<CMenuAnimatedButton*>(menus.FindWidget(id));
}

// The string id a mode label or priority button shows: a text's own, a button's label; -1 for anything else.
int32_t QuickPlayShownStringId(const IMenuObject* widget) {
    if (const auto* text = dynamic_cast<const CMenuText*>(widget)) {
        return text->GetStringId();
    }
    if (const auto* button = dynamic_cast<const CMenuAnimatedButton*>(widget)) {
        return button->GetLabelStringId();
    }
    return -1;
}

// The widget of a quick-play slot (base id + slot); null when that id lies beyond the ids there are.
const IMenuObject* QuickPlaySlotWidget(const CMenuManager& menus, int32_t baseId, int32_t slot) {
    const int64_t id = int64_t{baseId} + slot;
    return id <= INT32_MAX ? menus.FindWidget(static_cast<int32_t>(id)) : nullptr;
}

int32_t QuickPlayModeOf(const IMenuObject* label) {
    const int32_t mode = CMenuManager::GetGameModeFromStringId(QuickPlayShownStringId(label));
    return mode >= 0 ? mode : kUnknownQuickPlayMode;
}

// Shows the button with the option of that string id selected; a missing button is skipped.
void ShowReplayButton(const CMenuManager& menus, int32_t id, int32_t stringId) {
    if (CMenuAnimatedButton* button = FindLimitButton(menus, id)) {
        button->SetVisible(true);
        button->SelectOption(stringId);
    }
}

void HideReplayButton(const CMenuManager& menus, int32_t id) {
    if (CMenuAnimatedButton* button = FindLimitButton(menus, id)) {
        button->SetVisible(false);
    }
}

} // namespace

bool CMenuManager::CanContinueLevel(int32_t levelIndex) const {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    if (m_savedLevelName.empty() || catalogue == nullptr) {
        return false;
    }
    return m_savedLevelName == catalogue->GetLevel(levelIndex).file.c_str();
}

int32_t CMenuManager::GetGameModeStringId(int32_t mode) {
    return IsMultiplayerGameMode(mode) ? kMultiplayerGameModes[mode].stringId : -1;
}

int32_t CMenuManager::GetGameModeFromStringId(int32_t stringId) {
    for (int32_t mode = 0; mode < kMultiplayerGameModeCount; ++mode) {
        if (kMultiplayerGameModes[mode].stringId == stringId) {
            return mode;
        }
    }
    return -1;
}

bool CMenuManager::IsMPLevelAvailableForMode(int32_t levelIndex, int32_t mode) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    if (levelIndex < 0 || !IsMultiplayerGameMode(mode) || catalogue == nullptr) {
        return false;
    }
    return (catalogue->GetMultiplayerMask(levelIndex) & kMultiplayerGameModes[mode].levelBit) != 0;
}

bool CMenuManager::IsMPLevelAvailableForModeStringId(int32_t levelIndex, int32_t stringId) {
    return IsMPLevelAvailableForMode(levelIndex, GetGameModeFromStringId(stringId));
}

int32_t CMenuManager::GetFirstMPLevelForMode(int32_t mode) {
    return GetNextMPLevelForMode(-1, mode);
}

int32_t CMenuManager::GetNextMPLevelForMode(int32_t levelIndex, int32_t mode) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    const int32_t count = catalogue != nullptr ? catalogue->GetLevelCount() : 0;
    for (int32_t level = std::clamp(levelIndex, -1, count) + 1; level < count; ++level) {
        if (IsMPLevelAvailableForMode(level, mode)) {
            return level;
        }
    }
    return -1;
}

int32_t CMenuManager::GetPrevMPLevelForMode(int32_t levelIndex, int32_t mode) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    const int32_t count = catalogue != nullptr ? catalogue->GetLevelCount() : 0;
    for (int32_t level = std::clamp(levelIndex, 0, count) - 1; level >= 0; --level) {
        if (IsMPLevelAvailableForMode(level, mode)) {
            return level;
        }
    }
    return -1;
}

void CMenuManager::SetQuickPlayLayout(int32_t labelBaseId, int32_t priorityBaseId, int32_t priorityOffset,
                                      int32_t modeSlotCount) {
    m_matchSelection.labelBaseId = labelBaseId;
    m_matchSelection.priorityBaseId = priorityBaseId;
    m_matchSelection.priorityOffset = priorityOffset;
    m_matchSelection.modeSlotCount = modeSlotCount;
}

void CMenuManager::BuildQuickPlayModes() {
    const SMatchSelection& selection = m_matchSelection;
    // The first slot of each rank from 1 up, in rank order; ranks are walked as they occur, so that a far
    // rank costs nothing.
    std::map<int32_t, int32_t> slotOfRank;
    for (int32_t slot = 0; slot < selection.modeSlotCount; ++slot) {
        const IMenuObject* priority = QuickPlaySlotWidget(*this, selection.priorityBaseId, slot);
        if (priority == nullptr || QuickPlaySlotWidget(*this, selection.labelBaseId, slot) == nullptr) {
            continue;
        }
        const int64_t rank = int64_t{QuickPlayShownStringId(priority)} - selection.priorityOffset;
        if (rank >= 1 && rank <= INT32_MAX) {
            slotOfRank.emplace(static_cast<int32_t>(rank), slot);
        }
    }
    std::vector<int32_t> modes;
    for (const auto& [rank, slot] : slotOfRank) {
        modes.push_back(QuickPlayModeOf(QuickPlaySlotWidget(*this, selection.labelBaseId, slot)));
    }
    m_matchSelection.quickPlayModes = std::move(modes);
}

void CMenuManager::SelectQuickPlaySlot(int32_t slot) {
    if (slot < 0 || slot >= m_matchSelection.modeSlotCount) {
        return;
    }
    m_matchSelection.quickPlayModes = {QuickPlayModeOf(QuickPlaySlotWidget(*this, m_matchSelection.labelBaseId, slot))};
}

void CMenuManager::UpdateMaxPlayersFromObject(int32_t id) {
    const CMenuAnimatedButton* button = FindLimitButton(*this, id);
    if (button == nullptr) {
        return;
    }
    const int32_t option = button->GetSelectedOptionId();
    const bool players = option >= kFirstPlayersOption && option <= kLastPlayersOption;
    m_matchSelection.maxPlayers = players ? option - kPlayersOptionBase : kDefaultMaxPlayers;
}

void CMenuManager::UpdateTimeLimitFromObject(int32_t id) {
    CMenuAnimatedButton* button = FindLimitButton(*this, id);
    if (button == nullptr) {
        return;
    }
    // A match needs a time or a score limit: while there is no score limit, the button moves on to an option
    // with minutes. One full turn of its options at most, so a button offering none cannot hang the menus.
    const auto turns = std::max<size_t>(button->GetOptionIds().size(), 1);
    for (size_t turn = 0; turn < turns; ++turn) {
        const SLimitOption* option = FindLimitOption(std::begin(kTimeLimitOptions) + 1, std::end(kTimeLimitOptions),
                                                     button->GetSelectedOptionId());
        if (option != nullptr) {
            m_matchSelection.timeLimit = option->value;
            return;
        }
        if (m_matchSelection.scoreLimit != 0) {
            m_matchSelection.timeLimit = 0;
            return;
        }
        button->SelectNextOption();
    }
    m_matchSelection.timeLimit = 0;
    vantor::os::Printer::logf(vantor::ELL_WARNING, "menus: time-limit button %d offers no time limit\n", id);
}

void CMenuManager::UpdateScoreLimitFromObject(int32_t id) {
    CMenuAnimatedButton* button = FindLimitButton(*this, id);
    if (button == nullptr) {
        return;
    }
    const CGame* game = GetGameIfCreated();
    const char* goal =
        game != nullptr ? game->GetString(GameMpManager::GetGoalLabelTextId(m_matchSelection.gameMode)) : "";
    int32_t score = 0;
    const auto turns = std::max<size_t>(button->GetOptionIds().size(), 1);
    for (size_t turn = 0; turn < turns; ++turn) {
        // An option naming no score keeps the score of the round before.
        const SLimitOption* option = FindLimitOption(std::begin(kScoreLimitOptions), std::end(kScoreLimitOptions),
                                                     button->GetSelectedOptionId());
        if (option != nullptr) {
            score = option->value;
        }
        button->SetCustomText(std::string(goal != nullptr ? goal : "") + " " + std::to_string(score));
        if (score != 0 || m_matchSelection.timeLimit != 0) {
            m_matchSelection.scoreLimit = score;
            return;
        }
        button->SelectNextOption();
    }
    m_matchSelection.scoreLimit = 0;
    vantor::os::Printer::logf(vantor::ELL_WARNING, "menus: score-limit button %d offers no score limit\n", id);
}

void CMenuManager::ShowReplayMaxPlayers(int32_t mode, int32_t players) {
    if (!IsMultiplayerGameMode(mode)) {
        return;
    }
    const int32_t stringId = players >= 2 && players <= 11 ? 645 + (players - 2) : kLastPlayersOption;
    const int32_t shown = IsFreeForAllMode(mode) ? kReplayPlayersFreeForAllButton : kReplayPlayersTeamButton;
    const int32_t hidden = IsFreeForAllMode(mode) ? kReplayPlayersTeamButton : kReplayPlayersFreeForAllButton;
    ShowReplayButton(*this, shown, stringId);
    if (CMenuAnimatedButton* button = FindLimitButton(*this, shown)) {
        button->SetEnabled(false);
    }
    HideReplayButton(*this, hidden);
}

void CMenuManager::ShowReplayScoreLimit(int32_t mode, int32_t score) {
    if (!IsMultiplayerGameMode(mode)) {
        return;
    }
    int32_t shown = kReplayScoreTeamButton;
    if (IsFreeForAllMode(mode)) {
        shown = kReplayScoreFreeForAllButton;
    } else if (mode == 1) {
        shown = kReplayScoreMode1Button;
    }
    for (const int32_t button : {kReplayScoreFreeForAllButton, kReplayScoreMode1Button, kReplayScoreTeamButton}) {
        if (button == shown) {
            ShowReplayButton(*this, button, LimitOptionOfValue(kScoreLimitOptions, score));
        } else {
            HideReplayButton(*this, button);
        }
    }
}

void CMenuManager::ShowReplayTimeLimit(int32_t minutes) {
    // The time-limit button stays as shown: the same button serves every mode.
    if (CMenuAnimatedButton* button = FindLimitButton(*this, kReplayTimeLimitButton)) {
        button->SelectOption(LimitOptionOfValue(kTimeLimitOptions, minutes));
    }
}
