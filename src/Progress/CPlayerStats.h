#pragma once

#include "Objects/CHandleTable.h"
#include "Player/TDamageInfo.h"

#include "vantor/core/stringc.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CComponentAchievementData;
struct CContainerAchievements;
class CGameObject;
class IComponentData;

// The local player's multiplayer career: 67 statistic counters (statistic 8, the distance travelled,
// kept as a float amount), 96 achievement flags and the single-award triggers, and on the host of a
// session the shot-accuracy bookkeeping. Achievements 0 to 66 belong to the statistic of the same
// number and have up to five tiers, reached at the thresholds of the designer record
// (CComponentAchievementData, template 245001); 67 to 95 are single awards.
//
// Counting and the triggers work only while the match gate is open: an online (not local) multiplayer
// session whose match is running. The statistics live in the player's online profile as a text
// (ToText, ParseText), not in a file. One instance exists: the constructor publishes it through Get()
// and the destructor clears that pointer. Game thread only.
class CPlayerStats {
public:
    static constexpr int kStatCount = 67;
    static constexpr int kAchievementCount = 96;
    static constexpr int kTierCount = 5;
    static constexpr int kDistanceStat = 8;
    // The object library's template and type id of the achievement definitions.
    static constexpr int32_t kDefinitionsTemplate = 245001;
    static constexpr int32_t kDefinitionsType = 16;
    // Tracking: an award queues this event with its tracking value + kTrackingValueBase and its reward.
    static constexpr int32_t kTrackAward = 28193;
    static constexpr int32_t kTrackingValueBase = 28458;
    // Entering the marked vehicle within this many match milliseconds awards achievement 71.
    static constexpr int32_t kMarkedObjectWindowMs = 15000;

    using AwardCallback = void (*)(int32_t achievement);

    // One entry of the kill history of achievement 76.
    struct KilledHistory {
        int32_t count = 0;
        vantor::core::stringc name;
    };

    CPlayerStats();
    CPlayerStats(const CPlayerStats&) = delete;
    CPlayerStats& operator=(const CPlayerStats&) = delete;
    ~CPlayerStats();

    static CPlayerStats* Get() { return s_instance; }

    // Where the statistics text is stored: the back end's storage links itself while it exists (the
    // statistics sit below the back end, so they reach it through this link, not by name).
    struct SStoredText {
        void* owner = nullptr;
        const std::string* (*read)(void* owner) = nullptr;
        void (*write)(void* owner, std::string text) = nullptr;
    };
    static void LinkStoredText(const SStoredText& store) { s_storedText = store; }

    // Keeps a copy of the achievement definitions and maps each achievement to its definition (a
    // definition of an index outside 0 to 95 is ignored). A record of another type is taken as none.
    void SetDefinitions(const IComponentData* record);
    // Clears the match state, the counters, the flags and the persistent values, then parses the back
    // end's last statistics text when the back-end client and its storage exist.
    void Reset();

    // --- Text form -----------------------------------------------------------------------------------
    // The 67 counters, the whole distance, the counter of achievement 84 and the win streak, each
    // followed by "|", then 96 characters "1" or "0" for the flags.
    std::string ToText() const;
    // Reads a text of that form. An empty text changes nothing; a text whose numbers are not 70
    // decimal 32-bit numbers each ended by "|" is refused whole and logged (false). Of the flag
    // characters that follow, a "1" sets its flag; missing ones read as clear.
    bool ParseText(std::string_view text);

    // --- Statistics and achievements -------------------------------------------------------------------
    // Counter k; for statistic 8 the distance in thousands, truncated. 0 outside 0 to 66.
    uint32_t GetStat(int32_t k) const;
    bool IsAchieved(int32_t achievement) const;
    int32_t GetAchievementCount() const { return kAchievementCount; }
    // 0 to 5: the highest tier whose threshold the statistic reached; 1 for the single awards.
    int32_t GetAchievementTier(int32_t k) const;
    // Threshold and reward of tier t (1 to 5); -1 for another tier or an achievement without definition.
    int32_t GetTierThreshold(int32_t k, int32_t tier) const;
    int32_t GetTierReward(int32_t k, int32_t tier) const;
    // -1 without a definition.
    int32_t GetAchievementCategory(int32_t achievement) const;
    // Text 1, 2 or 3 of the definition; empty for another kind or without a definition.
    vantor::core::stringc GetAchievementText(int32_t achievement, int32_t kind) const;

    // Counts statistic k (0 to 66) and awards its tier when the statistic passes a threshold exactly,
    // then runs the statistic's achievement rules.
    void IncrementStat(int32_t k);
    // Adds a distance moved; statistic 8's tiers are awarded as the distance reaches them.
    void AddDistance(float amount);
    // Sets the flag, adds the tier's reward to the experience total, tells the social feature and the
    // tracking client, calls the award callback and shows the running level's notice.
    void Award(int32_t achievement);
    void AwardOnce(int32_t achievement);
    // Every statistic goes to one short of its next tier (the back end's text follows).
    void RaiseToNextTiers();

    int32_t GetExperienceTotal() const { return m_experienceTotal; }
    void ClearExperienceTotal() { m_experienceTotal = 0; }
    bool IsChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }
    // Coins the statistics earned that the next match reward pays out with it.
    int32_t GetCoinBase() const { return m_coinBase; }
    void SetCoinBase(int32_t coins) { m_coinBase = coins; }
    void SetAwardCallback(AwardCallback callback) { m_awardCallback = callback; }
    float GetDistance() const { return m_distance; }
    int32_t GetWinStreak() const { return m_winStreak; }
    // Set by the multiplayer kill handling when the local player kills; read by the match results.
    bool HasKilledInMatch() const { return m_killInMatch; }
    void SetKilledInMatch(bool killed) { m_killInMatch = killed; }
    // Coins earned in the last match and not yet paid; the armory's save pays them into the balance.
    int32_t GetPendingCoinReward() const { return m_pendingCoinReward; }
    void SetPendingCoinReward(int32_t coins) { m_pendingCoinReward = coins; }

    // --- Single-award triggers (the match gate applies; each returns once its flag is set) ----------
    void MarkObject(CGameObject* object);
    void TriggerAchievement68();
    void ArmAchievement68();
    void TriggerAchievement69();
    void TriggerAchievement71(CGameObject* object);
    void TriggerAchievement72(int32_t value);
    void TriggerAchievement73(int32_t value);
    void TriggerAchievement75();
    void TriggerAchievement76(const char* playerName);
    void TriggerAchievement77();
    void TriggerAchievement79();
    void TriggerAchievement81();
    void TriggerAchievement82();
    void TriggerAchievement84();
    void TriggerAchievement85();
    void TriggerAchievement86();
    void TriggerAchievement87();
    void TriggerAchievement94();
    // No gate: player b's death or departure ends the local team's last-two-standing run.
    void ClearLastTwoStanding(int32_t playerA, int32_t playerB);

    // --- Shot accuracy (the host of a session only) ----------------------------------------------------
    // Player p pulls the trigger: a new volley.
    void BeginVolley(int32_t playerId);
    // A shot of the volley; answers the volley id, -1 while no volley is recorded.
    int32_t AddShot(int32_t shotId);
    void EndVolley();
    // A hit by a shot: the damage joins the pending volleys of the shot's volley.
    void RecordHit(const TDamageInfo& damage);
    // A shot ended: a volley whose last shot ended counts as a hit when any of its shots damaged.
    void EndShot(int32_t volleyId, int32_t shotId);
    size_t GetPendingVolleyCount() const { return m_pendingVolleys.size(); }

private:
    struct SPendingVolley {
        int32_t volleyId = -1;
        int32_t playerId = -1;
        std::list<int32_t> shotIds;
        std::list<TDamageInfo> damages;
    };

    static CPlayerStats* s_instance;
    static SStoredText s_storedText;
    // Every volley of the process takes the next number.
    static int32_t s_volleyNumber;

    // The definition of an achievement, or null.
    const CContainerAchievements* FindDefinition(int32_t achievement) const;
    // An online match is running.
    static bool IsGateOpen();
    // The gate is open and the achievement not yet awarded.
    bool CanTrigger(int32_t achievement) const;
    void AwardIfNotSet(int32_t achievement);
    void ClearMatchState();
    void OnMatchWon();
    void TestLastTwoStanding();

    // Volley recording (host).
    bool m_recording = false;
    int32_t m_volleyId = -1;
    int32_t m_volleyPlayer = -1;
    std::list<int32_t> m_shotIds;
    std::list<SPendingVolley> m_pendingVolleys;

    std::array<int32_t, kStatCount> m_counters{};
    // Achievement i is bit (i mod 8) of byte (i div 8).
    std::array<uint8_t, 13> m_flags{};
    float m_distance = 0.0f;
    // Persistent: they travel in the text form.
    int32_t m_achievement84Count = 0;
    int32_t m_winStreak = 0;

    // Per-match trigger state.
    bool m_killInMatch = false;
    int32_t m_pendingCoinReward = 0;
    bool m_noDeathInMatch = true;
    int32_t m_achievement69Count = 0;
    int32_t m_achievement70Count = 0;
    int32_t m_achievement81Count = 0;
    int32_t m_achievement87Count = 0;
    bool m_achievement68Armed = false;
    int32_t m_achievement68Count = 0;
    std::vector<int32_t> m_achievement73Values;
    std::vector<KilledHistory> m_killHistory;
    int32_t m_achievement75Count = 0;
    std::vector<int32_t> m_achievement72Values;
    int32_t m_achievement74Count = 0;
    bool m_lastTwoStanding = false;
    int32_t m_markedTime = -1;
    // Compared by handle: a pooled object marked in one life is not the same object in its next.
    ObjectHandle m_markedObject;

    std::array<int32_t, kAchievementCount> m_definitionIndex{};
    std::unique_ptr<CComponentAchievementData> m_definitions;
    int32_t m_experienceTotal = 0;
    bool m_changed = false;
    int32_t m_coinBase = 0;
    AwardCallback m_awardCallback = nullptr;
};
