/*
 * Fills the achievement menu screens from the player's statistics. The shared Update calls a
 * screen's Fill once and then works through the pending menu commands. The category screen lists
 * titles and tiers, the special screen shows descriptions, a reward and a check mark, and the
 * details screen lays out each tier of one achievement. Texts go from an achievement's key to a
 * string id and on to the current language's string, ending empty when a step finds nothing.
 */
#include "Screens/CAchievementStates.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "Menu/CMenuList.h"
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuText.h"
#include "Progress/CPlayerStats.h"
#include "Screens/MenuScriptArgs.h"

#include "bkf/DataTextFormat.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kAchievementTitleKind = 1;
constexpr int32_t kAchievementDescriptionKind = 2;
// Small screens in Korean put the title into the subtitle line.
constexpr int32_t kAchievementSmallScreenHeight = 320;

// The string id an achievement's text key names; -1 when it names none.
int32_t AchievementStringId(const CPlayerStats& stats, int32_t achievement, int32_t kind) {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetStringByKey(stats.GetAchievementText(achievement, kind).c_str()) : -1;
}

// The text an achievement's text key names in the current language; empty when it names none.
std::string AchievementText(const CPlayerStats& stats, int32_t achievement, int32_t kind) {
    const int32_t stringId = AchievementStringId(stats, achievement, kind);
    // An id of 0 or more comes only from an existing game, so GetGame() is not reached before the
    // game has been created.
    const char* text = stringId >= 0 ? GetGame()->GetString(stringId) : nullptr;
    return text != nullptr ? text : "";
}

// The list emptied of its rows; null when the screen has no such list.
CMenuList* ClearedAchievementList(int32_t listId) {
    CMenuList* list = FindMenuWidget<CMenuList>(listId);
    if (list != nullptr) {
        list->ClearRows();
    }
    return list;
}

// A separator row, then an item row, which is returned; null without a list or an item template.
CMenuSlide* AddAchievementRows(CMenuList* list, int32_t separatorTemplate, int32_t itemTemplate) {
    if (list == nullptr) {
        return nullptr;
    }
    list->AddRowFromTemplate(separatorTemplate);
    return list->AddRowFromTemplate(itemTemplate);
}

void SetAchievementWidgetText(int32_t widgetId, const std::string& text) {
    if (CMenuText* widget = FindMenuWidget<CMenuText>(widgetId)) {
        widget->SetText(text);
    }
}

} // namespace

void CAchievementScreenState::Update() {
    CMenuGameState::Update();
    // A non-zero result ends this pass before the fill. m_filled then stays as it is, so a screen
    // not yet filled gets its Fill in a later Update.
    if (CheckConnectionLost() != 0) {
        return;
    }
    if (!m_filled) {
        m_filled = true;
        Fill();
    }
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            GetGame()->GetStateStack().PopState();
            // Leaves at once because this state has just been popped; commands after it in the
            // same batch are not acted on.
            return;
        }
    }
}

// Builds the list and the id table in one pass over the achievements, keeping those of this
// screen's category. Clearing both first keeps a repeated fill from doubling the entries.
void CAchievementCategoryState::Fill() {
    m_shownAchievementIds.clear();
    CMenuList* list = ClearedAchievementList(kListWidget);
    const CPlayerStats* stats = CPlayerStats::Get();
    int32_t complete = 0;
    for (int32_t k = 0; stats != nullptr && k < CPlayerStats::kAchievementCount; ++k) {
        if (stats->GetAchievementCategory(k) != m_category) {
            continue;
        }
        const int32_t tier = stats->GetAchievementTier(k);
        if (CMenuSlide* row = AddAchievementRows(list, kSeparatorRowTemplate, kItemRowTemplate)) {
            row->SetTextCustom(0, AchievementText(*stats, k, kAchievementTitleKind));
            row->SetTextCustom(1, bkf::FormatDataText("%d/%d", {tier, CPlayerStats::kTierCount}));
        }
        // Recorded even when no row could be made, so the count below holds without a list widget.
        // When rows are made, entry i belongs to the i-th item row, separators not counted.
        m_shownAchievementIds.push_back(k);
        // Only achievements at the highest tier count as complete: 12 shown with 5 of them there
        // gives "5 / 12".
        if (tier == CPlayerStats::kTierCount) {
            ++complete;
        }
    }
    const int64_t shown = static_cast<int64_t>(m_shownAchievementIds.size());
    SetAchievementWidgetText(kCountWidget, bkf::FormatDataText("%d / %d", {complete, shown}));
}

void CAchievementSpecialState::Fill() {
    CMenuList* list = ClearedAchievementList(kListWidget);
    const CPlayerStats* stats = CPlayerStats::Get();
    // Rows alternate separator and item: item i is row 1 + 2 i.
    int32_t itemRow = 1;
    for (int32_t k = 0; stats != nullptr && list != nullptr && k < CPlayerStats::kAchievementCount; ++k) {
        if (stats->GetAchievementCategory(k) != m_category) {
            continue;
        }
        CMenuSlide* row = AddAchievementRows(list, kSeparatorRowTemplate, kItemRowTemplate);
        if (row != nullptr) {
            row->SetTextCustom(0, AchievementText(*stats, k, kAchievementTitleKind));
            // When the description cannot be fitted to the box, the row is given the string id
            // instead of the text.
            if (!row->FitTextToBox(1, AchievementText(*stats, k, kAchievementDescriptionKind))) {
                row->SetTextStringId(1, AchievementStringId(*stats, k, kAchievementDescriptionKind));
            }
            row->SetTextCustom(2, bkf::FormatDataText("%d", {stats->GetTierReward(k, 1)}));
        }
        // The check mark is looked up by row number, so itemRow must keep step with the two rows
        // added for each achievement: 1, 3, 5 and so on.
        if (IMenuObject* check = list->FindRowWidget(itemRow, kCheckWidget)) {
            check->SetVisible(stats->IsAchieved(k));
        }
        itemRow += 2;
    }
}

// A tier already reached gives a full bar whatever the counter says. Otherwise the bar is the
// counter's share of the threshold: 20 of 50 gives 0.4. A threshold of 0 or less gives an empty
// bar, which also avoids dividing by zero.
float CAchievementDetailsState::TierProgress(int32_t tierReached, int32_t tier, uint32_t counter, int32_t threshold) {
    if (tierReached >= tier) {
        return 1.0f;
    }
    return threshold > 0 ? static_cast<float>(counter) / static_cast<float>(threshold) : 0.0f;
}

void CAchievementDetailsState::Fill() {
    const CPlayerStats* stats = CPlayerStats::Get();
    const CGame* game = GetGameIfCreated();
    // Without statistics or a game the widgets are left as they are.
    if (stats == nullptr || game == nullptr) {
        return;
    }
    const int32_t k = m_achievementId;
    const int32_t tierReached = stats->GetAchievementTier(k);
    const std::string title = AchievementText(*stats, k, kAchievementTitleKind);
    const char* subtitleFormat = game->GetString(kSubtitleText);
    const std::string subtitle =
        bkf::FormatDataText(subtitleFormat != nullptr ? subtitleFormat : "", {tierReached, CPlayerStats::kTierCount});
    if (ScreenHeight <= kAchievementSmallScreenHeight && game->GetLanguage() == kLanguageKorean) {
        // The title widget gets a blank, since the title is joined to the subtitle in the line
        // below.
        SetAchievementWidgetText(kTitleWidget, " ");
        SetAchievementWidgetText(kSubtitleWidget, title + "## " + subtitle);
    } else {
        SetAchievementWidgetText(kTitleWidget, title);
        SetAchievementWidgetText(kSubtitleWidget, subtitle);
    }

    const std::string description = AchievementText(*stats, k, kAchievementDescriptionKind);
    const uint32_t counter = stats->GetStat(k);
    // Tiers count from 1 but widget slots from 0, so tier 1 uses each base id itself and tier 2
    // the id after it. The widgets of one kind must therefore have consecutive ids in tier order.
    for (int32_t tier = 1; tier <= CPlayerStats::kTierCount; ++tier) {
        const int32_t threshold = stats->GetTierThreshold(k, tier);
        const int32_t slot = tier - 1;
        // The description serves as a format string, filled with this tier's threshold, so one
        // text covers all tiers.
        SetAchievementWidgetText(kTierDescriptionWidget + slot, bkf::FormatDataText(description, {threshold}));
        SetAchievementWidgetText(kTierRewardWidget + slot, bkf::FormatDataText("%d", {stats->GetTierReward(k, tier)}));
        if (auto* bar = FindMenuWidget<CMenuProgressBar>(kTierBarWidget + slot)) {
            bar->SetProgress(TierProgress(tierReached, tier, counter, threshold));
        }
        // Caps the shown count at the threshold: a counter of 130 against 100 reads "100 / 100".
        // Comparing as 64-bit values keeps the unsigned counter and the signed threshold from
        // being mixed in 32 bits.
        const int64_t shownCounter = std::min<int64_t>(counter, threshold);
        SetAchievementWidgetText(kTierCountWidget + slot, bkf::FormatDataText("%d / %d", {shownCounter, threshold}));
    }
}
