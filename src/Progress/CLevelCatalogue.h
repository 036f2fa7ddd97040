#pragma once

#include "Progress/LevelInfo.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CComponentGameLevels;
class CComponentMPLevels;
class IComponentData;

// The game's playable levels: the campaign in its order and the multiplayer maps, built at start-up
// from the object library's records of template 1040, the current campaign level and multiplayer map,
// and the player's progress (one flags word per level) in "../Documents/a3.dat". One catalogue exists
// for the process: the constructor publishes it through Get() and the destructor clears that pointer.
//
// Lookups outside a list answer -1, the shared empty text or the shared empty record, and "locked" for
// the lock query. Game thread only.
//
// Progress file: the save container of format 2 around a narrow dictionary stream: the campaign count,
// per level its file name (with ".lvc") and flags word, then the same for the multiplayer list.
class CLevelCatalogue {
public:
    static constexpr const char* kProgressFile = "../Documents/a3.dat";
    static constexpr int32_t kProgressFormat = 2;
    // The object library's templates and type ids of the records the catalogue is built from.
    static constexpr int32_t kLevelsTemplate = 1040;
    static constexpr int32_t kGameLevelsType = 92;
    static constexpr int32_t kMultiplayerLevelsType = 93;

    CLevelCatalogue();
    CLevelCatalogue(const CLevelCatalogue&) = delete;
    CLevelCatalogue& operator=(const CLevelCatalogue&) = delete;
    ~CLevelCatalogue();

    static CLevelCatalogue* Get() { return s_instance; }

    // --- Building and progress ----------------------------------------------------------------------

    // Appends the campaign list, then the multiplayer list (either record may be missing, or be of
    // another type), then loads the progress.
    void Build(const IComponentData* gameLevels, const IComponentData* multiplayerLevels);
    // Keeps copies of the player's mesh, animated and skin-configuration records (template 1002).
    void SetPlayerData(const IComponentData* mesh, const IComponentData* animated, const IComponentData* skin);
    const IComponentData* GetPlayerData(int index) const;
    // Builds the campaign list again from the object library's record, so every flag returns to its
    // designed value. The multiplayer list stays.
    void RebuildCampaign();
    // Writes the progress file and tells the application that the saves changed; false when it could
    // not be written (the old file is then kept whole).
    bool SaveProgress() const;
    // Reads the progress file: every level whose file name equals a stored name takes its word, and
    // the first campaign level is unlocked. A missing, refused or damaged file changes nothing (false);
    // a damaged one is logged and left as it is.
    bool LoadProgress();

    // --- Campaign list --------------------------------------------------------------------------------

    int32_t GetCampaignLevelCount() const { return static_cast<int32_t>(m_campaign.size()); }
    const LevelInfo& GetLevel(int32_t index) const;
    int32_t GetLevelNameIdA(int32_t index) const;
    int32_t GetClimateId(int32_t index) const;
    int32_t GetAllianceId(int32_t index) const;
    int32_t GetLocationId(int32_t index) const;
    int32_t GetKeyId(int32_t index) const;
    void GetImageFrames(int32_t index, int32_t* first, int32_t* second, int32_t* third) const;
    const vantor::core::stringc& GetSprite(int32_t index) const;
    const vantor::core::stringc& GetLoadingNameA(int32_t index) const;
    bool IsLevelLocked(int32_t index) const;
    int32_t GetUnlockedLevelCount() const;
    // The first campaign level with exactly that file name, else 0.
    int32_t FindLevel(std::string_view fileName) const;

    // The current campaign level: -1 for none; its users show and track index + 1.
    int32_t GetCurrentCampaignLevel() const { return m_currentCampaign; }
    // Stores the index when it is within the list, else -1.
    void SetCurrentCampaignLevel(int32_t index);
    // The first exact match becomes current, else level 0.
    void SetCurrentCampaignLevelByName(std::string_view fileName);
    // A copy of the current campaign level's key; empty when the index is outside the list.
    vantor::core::stringc GetCurrentLevelKey() const;

    // Moves the current campaign level forward, past levels with both bit 0 and bit 1 set; false when
    // it ran past the last level (the index is then outside the list).
    bool AdvanceToNextLevel();
    void UnlockCurrentLevel();
    void UnlockAllLevels();
    // Unlocks every campaign level without the out-of-order flag.
    void UnlockRegularLevels();

    // --- Multiplayer list -----------------------------------------------------------------------------

    int32_t GetLevelCount() const { return static_cast<int32_t>(m_multiplayer.size()); }
    const LevelInfo& GetLevelB(int32_t index) const;
    int32_t GetLevelNameId(int32_t index) const;
    // The map's menu picture.
    const vantor::core::stringc& GetLoadingPicture(int32_t index) const;
    const vantor::core::stringc& GetLoadingName(int32_t index) const;
    uint32_t GetMultiplayerMask(int32_t index) const;
    int32_t FindLevelB(std::string_view fileName) const;

    // The current multiplayer map, stored as given.
    int32_t GetCurrentLevel() const { return m_currentMultiplayer; }
    void SetCurrentLevel(int32_t index) { m_currentMultiplayer = index; }
    // The current map's name id, -1 when the stored index is outside the list.
    int32_t GetCurrentLevelNameId() const;

private:
    static CLevelCatalogue* s_instance;

    void BuildCampaign(const CComponentGameLevels& record);
    void BuildMultiplayer(const CComponentMPLevels& record);
    const LevelInfo* FindCampaign(int32_t index) const;
    const LevelInfo* FindMultiplayer(int32_t index) const;

    std::unique_ptr<IComponentData> m_playerData[3];
    std::vector<LevelInfo> m_campaign;
    int32_t m_currentCampaign = -1;
    std::vector<LevelInfo> m_multiplayer;
    int32_t m_currentMultiplayer = 0;
};
