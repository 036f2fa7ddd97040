#pragma once

#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

class IComponentData;

// The catalogue of levels and the player's progress through them: the campaign levels and the
// multiplayer maps, each a level file name and a flags word, the current level's catalogue id
// (single-player levels 303 to 315, multiplayer maps 902 to 913) and the progress file
// "../Documents/a3.dat". Its constructor publishes it through Get(); destroying it clears that pointer.
//
// Progress file: the save container of format 2 around a narrow dictionary stream: the campaign count,
// per level its file name and flags word, then the same for the multiplayer maps.
class CLevelCatalogue {
public:
    static constexpr const char* kProgressFile = "../Documents/a3.dat";
    static constexpr int32_t kProgressFormat = 2;

    struct SLevel {
        vantor::core::stringc fileName;
        int32_t flags = 0;
    };

    CLevelCatalogue();
    CLevelCatalogue(const CLevelCatalogue&) = delete;
    CLevelCatalogue& operator=(const CLevelCatalogue&) = delete;
    ~CLevelCatalogue();

    static CLevelCatalogue* Get() { return s_instance; }

    // The designer records of template 1040 (the campaign and the multiplayer maps); the lists are built
    // from them with the level records themselves. Ends with LoadProgress.
    void Build(IComponentData* gameLevels, IComponentData* multiplayerLevels);
    // The player's records of template 1002 (mesh, animated, skin configuration).
    void SetPlayerData(IComponentData* mesh, IComponentData* animated, IComponentData* skin);

    std::vector<SLevel>& GetCampaignLevels() { return m_campaign; }
    std::vector<SLevel>& GetMultiplayerLevels() { return m_multiplayer; }

    // Writes the progress file; false when it could not be written.
    bool SaveProgress() const;
    // Reads the progress file: each listed level takes the stored flags word of the entry that names
    // it exactly; the first campaign level is unlocked afterwards. A missing or refused file changes
    // nothing.
    bool LoadProgress();

    void SetCurrentLevel(int32_t catalogueId) { m_currentLevel = catalogueId; }
    // The current single-player level's catalogue id.
    int32_t GetLevelNameIdA() const { return m_currentLevel; }
    // The current multiplayer map's catalogue id.
    int32_t GetLevelNameId() const { return m_currentLevel; }

private:
    static CLevelCatalogue* s_instance;

    std::vector<SLevel> m_campaign;
    std::vector<SLevel> m_multiplayer;
    IComponentData* m_gameLevelsData = nullptr;
    IComponentData* m_multiplayerLevelsData = nullptr;
    IComponentData* m_playerData[3] = {};
    int32_t m_currentLevel = -1;
};
