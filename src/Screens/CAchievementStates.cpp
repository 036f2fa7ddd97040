#include "Screens/CAchievementStates.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "Menu/CMenuProgressBar.h"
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

// The text an achievement's text key names in the current language; empty when it names none.
std::string AchievementText(const CPlayerStats& stats, int32_t achievement, int32_t kind) {
    const CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return {};
    }
    const int32_t stringId = game->GetStringByKey(stats.GetAchievementText(achievement, kind).c_str());
    const char* text = stringId >= 0 ? game->GetString(stringId) : nullptr;
    return text != nullptr ? text : "";
}

void SetAchievementWidgetText(int32_t widgetId, const std::string& text) {
    if (CMenuText* widget = FindMenuWidget<CMenuText>(widgetId)) {
        widget->SetText(text);
    }
}

} // namespace

void CAchievementScreenState::Update() {
    CMenuGameState::Update();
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
            return;
        }
    }
}

void CAchievementCategoryState::Fill() {
    m_shownAchievementIds.clear();
    const CPlayerStats* stats = CPlayerStats::Get();
    int32_t complete = 0;
    for (int32_t k = 0; stats != nullptr && k < CPlayerStats::kAchievementCount; ++k) {
        if (stats->GetAchievementCategory(k) != m_category) {
            continue;
        }
        m_shownAchievementIds.push_back(k);
        if (stats->GetAchievementTier(k) == CPlayerStats::kTierCount) {
            ++complete;
        }
    }
    const int64_t shown = static_cast<int64_t>(m_shownAchievementIds.size());
    SetAchievementWidgetText(kCountWidget, bkf::FormatDataText("%d / %d", {complete, shown}));
}

float CAchievementDetailsState::TierProgress(int32_t tierReached, int32_t tier, uint32_t counter, int32_t threshold) {
    if (tierReached >= tier) {
        return 1.0f;
    }
    return threshold > 0 ? static_cast<float>(counter) / static_cast<float>(threshold) : 0.0f;
}

void CAchievementDetailsState::Fill() {
    const CPlayerStats* stats = CPlayerStats::Get();
    const CGame* game = GetGameIfCreated();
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
        SetAchievementWidgetText(kTitleWidget, " ");
        SetAchievementWidgetText(kSubtitleWidget, title + "## " + subtitle);
    } else {
        SetAchievementWidgetText(kTitleWidget, title);
        SetAchievementWidgetText(kSubtitleWidget, subtitle);
    }

    const std::string description = AchievementText(*stats, k, kAchievementDescriptionKind);
    const uint32_t counter = stats->GetStat(k);
    for (int32_t tier = 1; tier <= CPlayerStats::kTierCount; ++tier) {
        const int32_t threshold = stats->GetTierThreshold(k, tier);
        const int32_t slot = tier - 1;
        SetAchievementWidgetText(kTierDescriptionWidget + slot, bkf::FormatDataText(description, {threshold}));
        SetAchievementWidgetText(kTierRewardWidget + slot, bkf::FormatDataText("%d", {stats->GetTierReward(k, tier)}));
        if (auto* bar = FindMenuWidget<CMenuProgressBar>(kTierBarWidget + slot)) {
            bar->SetProgress(TierProgress(tierReached, tier, counter, threshold));
        }
        const int64_t shownCounter = std::min<int64_t>(counter, threshold);
        SetAchievementWidgetText(kTierCountWidget + slot, bkf::FormatDataText("%d / %d", {shownCounter, threshold}));
    }
}
