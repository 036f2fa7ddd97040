// The statistics, the tiered achievements, the awards and the text form. The single-award triggers
// and the shot accuracy are in CPlayerStatsTriggers.cpp.

#include "Progress/CPlayerStats.h"

#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentAchievementData.h"
#include "Progress/IProgressHost.h"

#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"

#include <cmath>
#include <limits>

CPlayerStats* CPlayerStats::s_instance = nullptr;
// Hooks to the place where the text form is kept: Reset reads through them and RaiseToNextTiers
// writes through them, each only when its hook is set.
CPlayerStats::SStoredText CPlayerStats::s_storedText;
int32_t CPlayerStats::s_volleyNumber = 0;

namespace {

// The numbers of the text form: the counters, the distance, the counter of achievement 84, the streak.
constexpr int kTextNumberCount = CPlayerStats::kStatCount + 3;
// A definition's ints after its index: the tracking value, the category, then threshold and reward of
// tiers 1 to 5.
constexpr std::size_t kTrackingValue = 0;
constexpr std::size_t kCategory = 1;
// Thresholds and rewards alternate from here, so tier t has its threshold at 2 + (t - 1) * 2 and
// its reward one further: tier 3 uses ints 6 and 7.
constexpr std::size_t kFirstTierValue = 2;

// A statistics counter moves on by one; the text form may hold any 32-bit value, so it wraps.
int32_t Incremented(int32_t value) {
    // The sum is done unsigned because signed overflow is undefined; 2147483647 becomes
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

// The distance as the whole number the text form holds.
int32_t WholeDistance(float distance) {
    // NaN fails both range comparisons below and would reach the cast, whose result is then
    // undefined.
    if (std::isnan(distance)) {
        return 0;
    }
    if (distance <= static_cast<float>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    // As a float the int maximum rounds up to 2147483648, so >= is needed: that very value no
    // longer fits the cast.
    if (distance >= static_cast<float>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(distance);
}

// One number of the text form at position: an optional minus sign and 1 to 10 digits within 32 bits,
// ended by "|". False for anything else.
bool ReadTextNumber(std::string_view text, std::size_t& position, int32_t& value) {
    const bool negative = position < text.size() && text[position] == '-';
    std::size_t cursor = position + (negative ? 1 : 0);
    int64_t magnitude = 0;
    int digits = 0;
    while (cursor < text.size() && text[cursor] >= '0' && text[cursor] <= '9') {
        // Ten digits are enough for any 32-bit value, and stopping there keeps the 64-bit
        // magnitude from overflowing on a long run of digits.
        if (++digits > 10) {
            return false;
        }
        magnitude = magnitude * 10 + (text[cursor] - '0');
        ++cursor;
    }
    // The sign is applied before the range check, so -2147483648 is accepted although 2147483648
    // is not.
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (digits == 0 || cursor >= text.size() || text[cursor] != '|' ||
        signedValue < std::numeric_limits<int32_t>::min() || signedValue > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    // Both outputs change only on success, so after a failure position still marks the start of
    // the bad number, which ParseText logs.
    value = static_cast<int32_t>(signedValue);
    position = cursor + 1;
    return true;
}

} // namespace

CPlayerStats::CPlayerStats() {
    // -1 marks an achievement without a definition; a zero would point at the first record.
    m_definitionIndex.fill(-1);
    s_instance = this;
}

CPlayerStats::~CPlayerStats() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CPlayerStats::SetDefinitions(const IComponentData* record) {
    const auto* definitions = ComponentDataCast<CComponentAchievementData>(record);
    // Keeps its own copy, so the definitions don't depend on the caller's record afterwards. When
    // the cast gives null, the old definitions are dropped and FindDefinition answers null for
    // everything.
    m_definitions.reset(definitions != nullptr ? new CComponentAchievementData(*definitions) : nullptr);
    m_definitionIndex.fill(-1);
    if (m_definitions == nullptr) {
        return;
    }
    for (std::size_t index = 0; index < m_definitions->achievements.size(); ++index) {
        const int32_t achievement = m_definitions->achievements[index].id;
        if (achievement >= 0 && achievement < kAchievementCount) {
            // Should two records share an id, the later one wins; ids outside the range are passed
            // over.
            m_definitionIndex[static_cast<std::size_t>(achievement)] = static_cast<int32_t>(index);
        }
    }
}

void CPlayerStats::Reset() {
    m_recording = false;
    m_shotIds.clear();
    m_pendingVolleys.clear();
    m_achievement73Values.clear();
    m_achievement72Values.clear();
    m_counters.fill(0);
    m_flags.fill(0);
    m_distance = 0.0f;
    m_achievement84Count = 0;
    m_winStreak = 0;
    // ParseText changes nothing when it refuses a text, so a missing or damaged one leaves the
    // zeros set above.
    if (s_storedText.read != nullptr) {
        if (const std::string* stored = s_storedText.read(s_storedText.owner)) {
            ParseText(*stored);
        }
    }
    ClearMatchState();
    // The experience total is no part of the text form: it starts at 0 here and Award adds to it.
    m_experienceTotal = 0;
    m_changed = false;
}

void CPlayerStats::ClearMatchState() {
    // Starts true and is cleared by a death (statistic 2); OnMatchWon reads it for achievement 67.
    // The win streak is not reset in this method, since it runs across matches.
    m_noDeathInMatch = true;
    m_killInMatch = false;
    m_achievement69Count = 0;
    m_achievement70Count = 0;
    m_achievement81Count = 0;
    m_achievement87Count = 0;
    m_achievement68Armed = false;
    m_achievement68Count = 0;
    m_achievement75Count = 0;
    m_achievement74Count = 0;
    m_killHistory.clear();
    m_lastTwoStanding = false;
    m_markedTime = -1;
    m_markedObject.Reset();
}

// --- Text form -------------------------------------------------------------------------------------------

std::string CPlayerStats::ToText() const {
    std::string text;
    // Each number is followed by "|", while the achievement flags at the end are single characters
    // without separators. Counters 12 and 0 begin the text as "12|0|". ParseText depends on this
    // exact order.
    text.reserve(kTextNumberCount * 4 + kAchievementCount);
    const auto append = [&text](int32_t value) {
        text += std::to_string(value);
        text += '|';
    };
    for (const int32_t counter : m_counters) {
        append(counter);
    }
    // The fraction is dropped here, so a distance of 1234.7 comes back as 1234.
    append(WholeDistance(m_distance));
    append(m_achievement84Count);
    append(m_winStreak);
    for (int32_t achievement = 0; achievement < kAchievementCount; ++achievement) {
        text += IsAchieved(achievement) ? '1' : '0';
    }
    return text;
}

bool CPlayerStats::ParseText(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // Checked whole before anything changes: the text comes from the back end.
    int32_t numbers[kTextNumberCount];
    std::size_t position = 0;
    for (int32_t& number : numbers) {
        if (!ReadTextNumber(text, position, number)) {
            bkf::Printf("The statistics text is damaged at character %zu: it was not read", position);
            return false;
        }
    }
    for (int k = 0; k < kStatCount; ++k) {
        m_counters[static_cast<std::size_t>(k)] = numbers[k];
    }
    m_distance = static_cast<float>(numbers[kStatCount]);
    m_achievement84Count = numbers[kStatCount + 1];
    m_winStreak = numbers[kStatCount + 2];
    m_flags.fill(0);
    // A text with fewer flags than there are achievements is accepted and leaves the rest unset;
    // surplus characters are ignored, and anything but "1" counts as not achieved.
    for (int32_t achievement = 0; achievement < kAchievementCount && position < text.size();
         ++achievement, ++position) {
        if (text[position] == '1') {
            // Eight flags share a byte, lowest bit first: achievement 10 is bit 2 of byte 1.
            // IsAchieved and Award use the same layout.
            m_flags[static_cast<std::size_t>(achievement / 8)] |= static_cast<uint8_t>(1u << (achievement % 8));
        }
    }
    return true;
}

// --- Statistics and achievements -------------------------------------------------------------------------

const CContainerAchievements* CPlayerStats::FindDefinition(int32_t achievement) const {
    if (m_definitions == nullptr || achievement < 0 || achievement >= kAchievementCount) {
        return nullptr;
    }
    const int32_t index = m_definitionIndex[static_cast<std::size_t>(achievement)];
    return index >= 0 ? &m_definitions->achievements[static_cast<std::size_t>(index)] : nullptr;
}

uint32_t CPlayerStats::GetStat(int32_t k) const {
    if (k < 0 || k >= kStatCount) {
        return 0;
    }
    // The distance is answered from m_distance in whole thousands, 2500 giving 2, because its
    // counter slot holds the last tier awarded instead. NaN, negative and too large values give 0,
    // as casting them would be undefined.
    if (k == kDistanceStat) {
        const float thousands = m_distance / 1000.0f;
        return thousands > 0.0f && thousands < 4294967296.0f ? static_cast<uint32_t>(thousands) : 0;
    }
    return static_cast<uint32_t>(m_counters[static_cast<std::size_t>(k)]);
}

bool CPlayerStats::IsAchieved(int32_t achievement) const {
    return achievement >= 0 && achievement < kAchievementCount &&
           (m_flags[static_cast<std::size_t>(achievement / 8)] & (1u << (achievement % 8))) != 0;
}

int32_t CPlayerStats::GetTierThreshold(int32_t k, int32_t tier) const {
    const CContainerAchievements* definition = FindDefinition(k);
    if (definition == nullptr || tier < 1 || tier > kTierCount) {
        return -1;
    }
    return definition->values[kFirstTierValue + static_cast<std::size_t>(tier - 1) * 2];
}

int32_t CPlayerStats::GetTierReward(int32_t k, int32_t tier) const {
    const CContainerAchievements* definition = FindDefinition(k);
    if (definition == nullptr || tier < 1 || tier > kTierCount) {
        return -1;
    }
    return definition->values[kFirstTierValue + static_cast<std::size_t>(tier - 1) * 2 + 1];
}

int32_t CPlayerStats::GetAchievementTier(int32_t k) const {
    // Achievements above the statistics have a single tier, so they answer 1 whether or not they
    // have been achieved.
    if (k >= kStatCount) {
        return k < kAchievementCount ? 1 : 0;
    }
    if (k < 0 || FindDefinition(k) == nullptr) {
        return 0;
    }
    // Counting down makes the first threshold met the highest tier reached. Counters compare as
    // unsigned, so one that has passed 2147483647 still counts as large rather than negative.
    for (int32_t tier = kTierCount; tier >= 1; --tier) {
        const int32_t threshold = GetTierThreshold(k, tier);
        const bool reached = k == kDistanceStat ? m_distance >= static_cast<float>(threshold) * 1000.0f
                                                : static_cast<uint32_t>(m_counters[static_cast<std::size_t>(k)]) >=
                                                      static_cast<uint32_t>(threshold);
        if (reached) {
            return tier;
        }
    }
    return 0;
}

int32_t CPlayerStats::GetAchievementCategory(int32_t achievement) const {
    const CContainerAchievements* definition = FindDefinition(achievement);
    return definition != nullptr ? definition->values[kCategory] : -1;
}

vantor::core::stringc CPlayerStats::GetAchievementText(int32_t achievement, int32_t kind) const {
    const CContainerAchievements* definition = FindDefinition(achievement);
    if (definition == nullptr || kind < 1 || kind > 3) {
        return {};
    }
    // Kinds 1 to 3 map to texts 0 to 2; Award takes its notice text from the last of them.
    return definition->texts[static_cast<std::size_t>(kind - 1)];
}

// Statistics count only during a running multiplayer match over a connection that isn't local.
// IncrementStat and AddDistance ask this themselves, but Award does not, so other callers must
// check first.
bool CPlayerStats::IsGateOpen() {
    const GameMpManager* session = GameMpManager::Get();
    return session != nullptr && session->IsMultiplayer() && !session->IsLocalConnection() && session->IsMatchRunning();
}

bool CPlayerStats::CanTrigger(int32_t achievement) const {
    return IsGateOpen() && !IsAchieved(achievement);
}

void CPlayerStats::AwardIfNotSet(int32_t achievement) {
    // Award pays its reward on every call, so achievements meant to be given once have to come
    // through this test.
    if (!IsAchieved(achievement)) {
        Award(achievement);
    }
}

void CPlayerStats::IncrementStat(int32_t k) {
    if (!IsGateOpen() || k < 0 || k >= kStatCount) {
        return;
    }
    int32_t& counter = m_counters[static_cast<std::size_t>(k)];
    counter = Incremented(counter);
    // Each tier is awarded as the statistic passes through its threshold, never again above it.
    for (int32_t tier = 1; tier <= kTierCount && FindDefinition(k) != nullptr; ++tier) {
        // Equality makes each tier fire once: with a threshold of 10, the step from 9 to 10 awards
        // and the step to 11 does not. Award is called directly because all five tiers share one
        // flag, which would block the later ones. The definition test in the loop keeps the -1 of
        // a missing threshold out of the comparison.
        if (GetStat(k) == static_cast<uint32_t>(GetTierThreshold(k, tier))) {
            Award(k);
        }
    }
    // Some statistics also feed single achievements, which keep their own tallies for the match or
    // for one life.
    switch (k) {
    // Dying restarts the tallies of achievements 72 and 74 and disarms 68; the count for
    // achievement 70 runs on.
    case 2: // the player died
        m_noDeathInMatch = false;
        m_lastTwoStanding = false;
        m_achievement72Values.clear();
        m_achievement74Count = 0;
        m_achievement68Armed = false;
        break;
    case 4: // match won
        OnMatchWon();
        break;
    case 5: // match lost
        m_winStreak = 0;
        break;
    case 12:
        AwardIfNotSet(83);
        break;
    case 15:
        m_achievement70Count = Incremented(m_achievement70Count);
        if (m_achievement70Count >= 3) {
            AwardIfNotSet(70);
        }
        break;
    case 16:
        m_achievement74Count = Incremented(m_achievement74Count);
        if (m_achievement74Count == 3) {
            AwardIfNotSet(74);
        }
        break;
    case 18:
        TestLastTwoStanding();
        break;
    case 47:
        AwardIfNotSet(78);
        break;
    default:
        break;
    }
}

void CPlayerStats::OnMatchWon() {
    if (m_noDeathInMatch) {
        AwardIfNotSet(67);
    }
    m_winStreak = Incremented(m_winStreak);
    // The streak is part of the text form, so it can build up over several sessions. It rises by
    // one per win, so equality meets 3 and 5 in passing, and a loss sets it back to 0.
    if (m_winStreak == 5) {
        AwardIfNotSet(90);
    }
    if (m_winStreak == 3) {
        AwardIfNotSet(89);
    }
    // Used without a null check: IncrementStat gets here only with the gate open, which requires a
    // session.
    GameMpManager* session = GameMpManager::Get();
    // The last test keeps two equal negative ids from passing as a match.
    if (!IsAchieved(91) && session->BuildPlayerStats() == session->GetMyPlayerId() && session->GetMyPlayerId() >= 0) {
        Award(91);
    }
    const MpPlayer* me = session->GetMyMpPlayer();
    if (!IsAchieved(88) && session->IsTeamGameMode() && me != nullptr) {
        int32_t ownTeam = 0;
        int32_t otherTeam = 0;
        for (const MpPlayer& player : session->GetPlayers()) {
            if (player.active) {
                // Active players outside the own team are counted together. A win with 2 against 3
                // earns achievement 88, one with 3 against 3 does not.
                ++(player.team == me->team ? ownTeam : otherTeam);
            }
        }
        if (ownTeam < otherTeam) {
            Award(88);
        }
    }
}

void CPlayerStats::AddDistance(float amount) {
    if (!IsGateOpen()) {
        return;
    }
    m_distance += amount;
    // For the distance, the counter slot remembers the highest tier awarded. A float sum can jump
    // over a threshold, so equality as in IncrementStat wouldn't work; >= together with this
    // memory awards each tier once, and the text form carries it on.
    int32_t& awardedTier = m_counters[kDistanceStat];
    for (int32_t tier = 1; tier <= kTierCount; ++tier) {
        // The definition must be tested first: without one the threshold is -1, and any distance
        // from -1000 up would count as reached.
        if (FindDefinition(kDistanceStat) != nullptr &&
            m_distance >= static_cast<float>(GetTierThreshold(kDistanceStat, tier)) * 1000.0f && awardedTier < tier) {
            awardedTier = tier;
            Award(kDistanceStat);
        }
    }
}

void CPlayerStats::Award(int32_t achievement) {
    if (achievement < 0 || achievement >= kAchievementCount) {
        return;
    }
    // The flag is set before the host and the callback hear of the award, so IsAchieved already
    // answers true for them. Later tiers of a statistic merely set it again.
    m_flags[static_cast<std::size_t>(achievement / 8)] |= static_cast<uint8_t>(1u << (achievement % 8));
    m_changed = true;
    IProgressHost* host = GetProgressHost();
    if (host != nullptr) {
        host->NotifyTrophy(achievement);
    }
    // An achievement without a definition has no reward, tracking value or notice text.
    const CContainerAchievements* definition = FindDefinition(achievement);
    // The tier is worked out from the present statistic, so callers must raise the counter or
    // distance before they award.
    const int32_t tier = GetAchievementTier(achievement);
    if (definition != nullptr) {
        const int32_t reward = GetTierReward(achievement, tier);
        m_experienceTotal += reward;
        if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
            tracker->AddEvent(kTrackAward, 0, {definition->values[kTrackingValue] + kTrackingValueBase, reward});
        }
    }
    // Runs with or without a definition, after the reward has been added to the total.
    if (m_awardCallback != nullptr) {
        m_awardCallback(achievement);
    }
    if (definition != nullptr && host != nullptr && GetLevel() != nullptr) {
        // Statistics show the threshold just reached; single achievements have no number to show
        // and pass -1.
        const int32_t number = achievement < kStatCount ? GetTierThreshold(achievement, tier) : -1;
        host->ShowAchievementNotice(ProgressStringByKey(definition->texts[2].c_str()), number);
    }
}

void CPlayerStats::AwardOnce(int32_t achievement) {
    AwardIfNotSet(achievement);
}

void CPlayerStats::RaiseToNextTiers() {
    for (int32_t k = 0; k < kStatCount; ++k) {
        const int32_t tier = GetAchievementTier(k);
        const int32_t next = tier < kTierCount ? GetTierThreshold(k, tier + 1) : -1;
        if (k == kDistanceStat) {
            // Thresholds are in thousands, so a next tier of 5 sets the distance to 4990, ten
            // short of the award.
            m_distance = static_cast<float>(next) * 1000.0f - 10.0f;
        } else {
            // One below the next threshold: with 50 the counter becomes 49, and the next
            // IncrementStat awards the tier.
            m_counters[static_cast<std::size_t>(k)] = static_cast<int32_t>(static_cast<uint32_t>(next) - 1u);
        }
    }
    // Stored at once, so that a later Reset reads these raised values back instead of the earlier
    // text.
    if (s_storedText.write != nullptr) {
        s_storedText.write(s_storedText.owner, ToText());
    }
}
