#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

class CMenuAnimatedButton;

// The screen on which a multiplayer host picks the map for a game mode. It keeps the chosen level (an index of
// the catalogue's multiplayer list, -1 for none) and the level-name button in step with the game mode, which
// it reads from the mode button each time. The menu scripts drive it with "ChangeLevel", "UpdateLevelString"
// and "PopState".
class CLevelSelectState : public CMenuGameState {
public:
    static constexpr int32_t kModeButton = 150392;
    static constexpr int32_t kLevelButton = 150393;
    // The level button's label when no level is chosen ("any").
    static constexpr int32_t kNoLevelText = 644;

    CLevelSelectState();
    int Enter() override;
    void Update() override;

    // -1 for a negative value, else the first of 1, 6, 7, 8, 9 not below the chosen level (-1 above 9).
    virtual int32_t GetTableEntryForLevel(int32_t value) const;
    // The catalogue index of the level with that name id; -1 for a negative id or none.
    virtual int32_t FindLevelByNameId(int32_t nameId) const;

    int32_t GetLevel() const { return m_level; }
    // The game mode the mode button names: its label, else its current option (644 read as 636); -1 when it
    // names none.
    int32_t GetMode() const;

private:
    void SetLevelLabel(int32_t stringId);

    int32_t m_level = -1;
    CMenuAnimatedButton* m_modeButton = nullptr;
    CMenuAnimatedButton* m_levelButton = nullptr;
};
