#pragma once

#include <cstdint>

// The catalogue of levels and the player's progress through them. So far the current level's
// catalogue id (single-player levels 303 to 315, multiplayer maps 902 to 913). Its constructor
// publishes it through Get(); destroying it clears that pointer.
class CLevelCatalogue {
public:
    CLevelCatalogue();
    CLevelCatalogue(const CLevelCatalogue&) = delete;
    CLevelCatalogue& operator=(const CLevelCatalogue&) = delete;
    ~CLevelCatalogue();

    static CLevelCatalogue* Get() { return s_instance; }

    void SetCurrentLevel(int32_t catalogueId) { m_currentLevel = catalogueId; }
    // The current single-player level's catalogue id.
    int32_t GetLevelNameIdA() const { return m_currentLevel; }
    // The current multiplayer map's catalogue id.
    int32_t GetLevelNameId() const { return m_currentLevel; }

private:
    static CLevelCatalogue* s_instance;

    int32_t m_currentLevel = -1;
};
