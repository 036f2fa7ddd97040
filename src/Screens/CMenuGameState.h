#pragma once

#include "Screens/gxGameState.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <utility>
#include <vector>

// Base of the front-end states whose picture and touches come entirely from the menu system: its
// update runs the menu manager's frame and its paint draws the menus. Menu scripts send it command
// names (OnCommand), which the derived state works through after the menus' update, matching each
// name exactly.
class CMenuGameState : public gxGameState {
public:
    // The menu manager's frame with the frame's own elapsed time.
    void Update() override;
    void Paint() override;
    void Suspend() override {}
    void Resume() override {}
    // Queued for the derived state's next update.
    void OnCommand(const vantor::core::stringc& command) override;

    const std::vector<vantor::core::stringc>& GetPendingCommands() const { return m_pendingCommands; }

protected:
    // The queued names, taken out of the state: a command that leaves the state drops those behind it.
    std::vector<vantor::core::stringc> TakePendingCommands();

private:
    std::vector<vantor::core::stringc> m_pendingCommands;
};

// The menu-driven states that menu scripts push by name, so far answering only "PopState" (the state
// pops itself); their screens' own commands come with the screens.
class CMenuDrivenState : public CMenuGameState {
public:
    void Update() override;
};

// The coin store.
class CInAppStoreState : public CMenuDrivenState {};

// The achievements of one category (0 to 6).
class CAchievementListState : public CMenuDrivenState {
public:
    explicit CAchievementListState(int32_t category) : m_category(category) {}
    int32_t GetCategory() const { return m_category; }
    // The achievement ids the list shows, in list order (filled as the list is built).
    const std::vector<int32_t>& GetShownAchievementIds() const { return m_shownAchievementIds; }
    void SetShownAchievementIds(std::vector<int32_t> ids) { m_shownAchievementIds = std::move(ids); }

private:
    int32_t m_category = 0;
    std::vector<int32_t> m_shownAchievementIds;
};

// The special achievements (built with the value 7).
class CSpecialAchievementsState : public CMenuDrivenState {
public:
    explicit CSpecialAchievementsState(int32_t value) : m_value(value) {}
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_value = 0;
};

// One achievement's details.
class CAchievementDetailsState : public CMenuDrivenState {
public:
    explicit CAchievementDetailsState(int32_t achievementId) : m_achievementId(achievementId) {}
    int32_t GetAchievementId() const { return m_achievementId; }

private:
    int32_t m_achievementId = 0;
};

class CFriendsListState : public CMenuDrivenState {};
