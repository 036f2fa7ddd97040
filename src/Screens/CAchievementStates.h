#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>
#include <vector>

// The three achievement screens the menu scripts push by name. Each checks the connection first in every
// update, fills the widgets of the current menu screen once, at its first update, and pops itself on
// "PopState" (other commands are dropped).
class CAchievementScreenState : public CMenuGameState {
public:
    int Enter() override { return 1; }
    void Update() override;

protected:
    // Fills the screen's widgets (the first update only).
    virtual void Fill() = 0;

private:
    bool m_filled = false;
};

// The achievements of one category (0 career, 1 actions, 2 game modes, 3 weapons, 4 kill chains, 5 perks,
// 6 items): the achievements it shows, in list order, and "complete / shown" in the count text.
class CAchievementCategoryState : public CAchievementScreenState {
public:
    static constexpr int32_t kCountWidget = 245049;
    // The list: per achievement a separator row, then an item row (column 0 the title, 1 "tier/5").
    static constexpr int32_t kListWidget = 245042;
    static constexpr int32_t kSeparatorRowTemplate = 245045;
    static constexpr int32_t kItemRowTemplate = 245043;

    explicit CAchievementCategoryState(int32_t category) : m_category(category) {}
    int32_t GetCategory() const { return m_category; }
    // The achievements the list shows, in list order (read by 1-based position by the menu scripts).
    const std::vector<int32_t>& GetShownAchievementIds() const { return m_shownAchievementIds; }

protected:
    void Fill() override;

private:
    int32_t m_category = 0;
    std::vector<int32_t> m_shownAchievementIds;
};

// The special achievements (category 7): per achievement a separator row, then an item row with the title,
// the description fitted into its column and the first tier's reward, and a check widget shown once it is
// unlocked.
class CAchievementSpecialState : public CAchievementScreenState {
public:
    static constexpr int32_t kListWidget = 245093;
    static constexpr int32_t kSeparatorRowTemplate = 245096;
    static constexpr int32_t kItemRowTemplate = 245094;
    static constexpr int32_t kCheckWidget = 245113;

    explicit CAchievementSpecialState(int32_t category) : m_category(category) {}
    int32_t GetCategory() const { return m_category; }

protected:
    void Fill() override;

private:
    int32_t m_category = 0;
};

// One achievement with its five tiers: title and tier reached, then per tier its description, reward, a
// progress bar and the counter against the tier's threshold.
class CAchievementDetailsState : public CAchievementScreenState {
public:
    static constexpr int32_t kTitleWidget = 245068;
    static constexpr int32_t kSubtitleWidget = 245069;
    static constexpr int32_t kSubtitleText = 14;
    // The first of five widgets, one per tier.
    static constexpr int32_t kTierDescriptionWidget = 245071;
    static constexpr int32_t kTierRewardWidget = 245076;
    static constexpr int32_t kTierBarWidget = 245081;
    static constexpr int32_t kTierCountWidget = 245182;

    explicit CAchievementDetailsState(int32_t achievementId) : m_achievementId(achievementId) {}
    int32_t GetAchievementId() const { return m_achievementId; }

    // A tier's bar: full once the tier is reached, else the counter's share of the threshold (none for a
    // threshold of 0 or less, which no counter can be measured against).
    static float TierProgress(int32_t tierReached, int32_t tier, uint32_t counter, int32_t threshold);

protected:
    void Fill() override;

private:
    int32_t m_achievementId = 0;
};
