/*
 * Keeps the player's stock of nine item kinds and carries out their use. Use is the main path: it
 * checks the cool-down and the stock, spends and saves, then shows a message, starts the effect
 * and tracks the use. SendUseEffect decides whether the effect is applied on this device, sent
 * over the session or both, and ApplyEffect writes it into the participant's timers, values and
 * health. Durations and texts come from the record given to SetDefinitions; without one, durations
 * are zero and no message appears.
 */
#include "Progress/CConsumableInventory.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentConsumablesData.h"
#include "Player/CGameCamera.h"
#include "Player/PlayerComponent.h"
#include "Progress/IProgressHost.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"

#include "bkf/DataTextFormat.h"
#include "bkot/TrackingManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

CConsumableInventory* CConsumableInventory::s_instance = nullptr;

namespace {

constexpr int kInventorySaveCapacity = 1024;
// The sealed stream ends with an 8-byte check; the nine counts come before it.
constexpr int kCheckBytes = 8;
// Nine counts of 4 bytes make 36, so with the check a stream must hold at least 44 bytes to pass
// Load.
constexpr int kStoredCountBytes = CConsumableInventory::kKindCount * 4;
// The health that the kind-8 effect takes, and the least it leaves.
constexpr float kKind8HealthCost = 50.0f;

// The item ids of kinds 0 to 8 in the tracking events.
constexpr int32_t kTrackedItemIds[CConsumableInventory::kKindCount] = {28241, 32208, 28242, 32209, 32210,
                                                                       32211, 32212, 32213, 32214};

// Guards the indexing of the nine-element arrays, so it has to come before any access by a
// caller's kind.
bool IsKind(int32_t kind) {
    return kind >= 0 && kind < CConsumableInventory::kKindCount;
}

// Designer seconds as milliseconds, held within 32 bits.
int32_t SecondsToMs(int64_t seconds) {
    // The product is formed in 64 bits before the clamp: 3,000,000 seconds gives 3,000,000,000,
    // which is held at 2,147,483,647 instead of wrapping to a negative time.
    return static_cast<int32_t>(
        std::clamp<int64_t>(seconds * 1000, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A designer float as a whole number (truncated), held within 32 bits; NaN gives 0.
int32_t WholeNumber(float value) {
    // NaN has to go first: clamp would let it through, and converting it to an integer is
    // undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // The clamp works in double because a float cannot hold 2,147,483,647 exactly; it would round
    // up to a value outside the integer's range.
    const double clamped =
        std::clamp<double>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(clamped);
}

const CContainerConsumable* FindDefinition(const CComponentConsumablesData* definitions, int32_t key) {
    if (definitions == nullptr) {
        return nullptr;
    }
    // The first match wins. The pointer leads into the inventory's own record and is good only
    // until SetDefinitions replaces that record.
    for (const CContainerConsumable& definition : definitions->consumables) {
        if (definition.key == key) {
            return &definition;
        }
    }
    return nullptr;
}

const char* LocalisedText(const vantor::core::stringc& key) {
    return ProgressString(ProgressStringByKey(key.c_str()));
}

} // namespace

CConsumableInventory::CConsumableInventory() {
    // m_counts has no initialiser of its own, so it must be filled before the instance is
    // published.
    ResetToDefaults();
    s_instance = this;
}

CConsumableInventory::~CConsumableInventory() {
    // An older instance that dies after a newer one was made must not clear the newer one's
    // pointer.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CConsumableInventory::ResetToDefaults() {
    std::fill(std::begin(m_counts), std::end(m_counts), 1);
    ClearCooldowns();
}

// --- The file --------------------------------------------------------------------------------------------

bool CConsumableInventory::Load() {
    CDataStream stream(kInventorySaveCapacity);
    // Every kind's count must be there, and a count of items is never negative.
    const auto holdsEveryCount = [](CDataStream& read) -> const char* {
        // The size test comes before the loop so that the nine reads below stay within the counts.
        if (read.GetSize() - kCheckBytes < kStoredCountBytes) {
            return "it holds too few counts";
        }
        for (int kind = 0; kind < kKindCount; ++kind) {
            if (read.ReadInt() < 0) {
                return "a count is out of range";
            }
        }
        return nullptr;
    };
    // m_counts is written only once the whole file has been accepted, so a refused file cannot
    // leave a mixture of old and new counts.
    if (LoadSaveFile(kFileName, kFileFormat, stream, holdsEveryCount)) {
        for (int32_t& count : m_counts) {
            count = stream.ReadInt();
        }
        return true;
    }
    ResetToDefaults();
    // The defaults replace the file at once. The result stays false even when this write succeeds,
    // because it tells whether stored counts were read.
    Save();
    return false;
}

bool CConsumableInventory::Save() const {
    CDataStream stream(kInventorySaveCapacity);
    // The order is the one Load reads. A larger kKindCount also raises the size Load demands, so
    // files with nine counts would then be refused and the player reset to one item of each kind.
    for (const int32_t count : m_counts) {
        stream.WriteInt(count);
    }
    return WriteSaveFile(kFileName, kFileFormat, stream);
}

void CConsumableInventory::SetDefinitions(const IComponentData* record) {
    const auto* definitions = ComponentDataCast<CComponentConsumablesData>(record);
    // Working on a copy keeps the price changes of SetDefinitionValue out of the caller's record.
    // A null result of the cast drops the definitions held before.
    m_definitions.reset(definitions != nullptr ? new CComponentConsumablesData(*definitions) : nullptr);
}

// --- Counts and cool-downs -------------------------------------------------------------------------------

int32_t CConsumableInventory::GetCount(int32_t kind) const {
    return IsKind(kind) ? m_counts[kind] : 0;
}

void CConsumableInventory::SetCount(int32_t kind, int32_t count) {
    if (IsKind(kind)) {
        // The value is neither checked nor saved here: the caller keeps it at 0 or above, since
        // Load refuses a file with a negative count, and calls Save when it should last.
        m_counts[kind] = count;
    }
}

int32_t CConsumableInventory::CountAvailableKinds() const {
    return static_cast<int32_t>(
        std::count_if(std::begin(m_counts), std::end(m_counts), [](int32_t count) { return count > 0; }));
}

int32_t CConsumableInventory::GetCooldown(int32_t kind) const {
    return IsKind(kind) ? m_cooldowns[kind] : 0;
}

void CConsumableInventory::ClearCooldowns() {
    std::fill(std::begin(m_cooldowns), std::end(m_cooldowns), 0);
}

void CConsumableInventory::Tick(int32_t elapsedMs) {
    for (int32_t& cooldown : m_cooldowns) {
        // Kinds that are ready are left alone, so a value goes below zero at most once: 120 ms
        // left and 200 ms elapsed gives -80, which Use takes as ready and the next Tick skips.
        if (cooldown > 0) {
            cooldown = static_cast<int32_t>(
                std::max<int64_t>(int64_t{cooldown} - elapsedMs, std::numeric_limits<int32_t>::min()));
        }
    }
}

// --- Definitions -----------------------------------------------------------------------------------------

void CConsumableInventory::LookupDefinition(int32_t key, const char** name, int32_t* value, bool firstPair) const {
    // The name handed out is the record's own text, not a localised one, and it points into the
    // record, so it must not be kept across SetDefinitions. Callers preset both outputs for the
    // case of an unknown key.
    const CContainerConsumable* definition = FindDefinition(m_definitions.get(), key);
    if (definition == nullptr) {
        return;
    }
    *name = firstPair ? definition->firstName.c_str() : definition->secondName.c_str();
    *value = firstPair ? definition->firstValue : definition->secondValue;
}

int32_t CConsumableInventory::GetDefinitionValue(int32_t key) const {
    const CContainerConsumable* definition = FindDefinition(m_definitions.get(), key);
    return definition != nullptr ? definition->value2 : 0;
}

void CConsumableInventory::SetDefinitionValue(int32_t key, int32_t value) {
    if (m_definitions == nullptr) {
        return;
    }
    // The loop goes on after a match so that definitions sharing a key stay equal. The change
    // lives in memory only and is lost when SetDefinitions brings a new record.
    for (CContainerConsumable& definition : m_definitions->consumables) {
        if (definition.key == key) {
            definition.value2 = value;
        }
    }
}

const char* CConsumableInventory::GetDefinitionText6(int32_t key) const {
    const CContainerConsumable* definition = FindDefinition(m_definitions.get(), key);
    return definition != nullptr ? LocalisedText(definition->text1) : nullptr;
}

const char* CConsumableInventory::GetDefinitionText7(int32_t key) const {
    const CContainerConsumable* definition = FindDefinition(m_definitions.get(), key);
    return definition != nullptr ? LocalisedText(definition->text2) : nullptr;
}

float CConsumableInventory::GetRecordValue3() const {
    return m_definitions != nullptr ? m_definitions->value3 : 0.0f;
}

float CConsumableInventory::GetRecordValue5() const {
    return m_definitions != nullptr ? m_definitions->value5 : 0.0f;
}

float CConsumableInventory::GetRecordValue6() const {
    return m_definitions != nullptr ? m_definitions->value6 : 0.0f;
}

float CConsumableInventory::GetHitChance() const {
    return GetRecordValue5();
}

float CConsumableInventory::GetHitFactor() const {
    return GetRecordValue6();
}

// --- Using an item ---------------------------------------------------------------------------------------

void CConsumableInventory::Use(int32_t kind) {
    // The range test must stay first, as the other two index arrays with the kind.
    if (!IsKind(kind) || m_cooldowns[kind] > 0 || m_counts[kind] < 1) {
        return;
    }
    // One duration from the record serves every kind, but each kind counts down its own. Without
    // definitions it is 0, and the kind is ready again immediately.
    m_cooldowns[kind] = SecondsToMs(m_definitions != nullptr ? m_definitions->value1 : 0);
    --m_counts[kind];
    // The reduced count is written before the effect goes out, so the spending is already stored
    // by the time others can see the use.
    Save();
    ShowUseMessage(kind);
    SendUseEffect(kind);
    TrackUse(kind);
}

void CConsumableInventory::ShowUseMessage(int32_t kind) const {
    // For this lookup the kind doubles as the definition's key.
    const CContainerConsumable* definition = FindDefinition(m_definitions.get(), kind);
    IProgressHost* host = GetProgressHost();
    if (definition == nullptr || host == nullptr || GetLevel() == nullptr) {
        return;
    }
    const int32_t stringId = ProgressStringByKey(definition->text3.c_str());
    if (stringId < 0) {
        return;
    }
    const char* text = ProgressString(stringId);
    // Kind 3 shows the record's value3 times 100 with the fraction cut off: 0.25 gives 25.
    // m_definitions cannot be null here, because the definition was found in it.
    if (kind == 3) {
        // The text comes from the string table: only its one number field is filled.
        const std::string message = bkf::FormatDataText(text, {WholeNumber(m_definitions->value3 * 100.0f)});
        host->ShowLevelMessage(message.c_str());
    } else {
        host->ShowLevelMessage(text);
    }
}

void CConsumableInventory::SendUseEffect(int32_t kind) {
    // Kind 2 acts on the local player alone, so it is handled before the session test and works in
    // single player too.
    if (kind == 2) {
        const CLevel* level = GetLevel();
        if (PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr) {
            player->RefillWeapons();
        }
        return;
    }
    // Every other kind acts on the match's participants: outside a session there are none.
    GameMpManager* session = GameMpManager::Get();
    if (session == nullptr || !session->IsMultiplayer()) {
        return;
    }
    const int32_t me = session->GetMyPlayerId();
    const bool host = session->IsServer();
    switch (kind) {
    // Kinds 4 and 5 are applied on the user's own device, with nothing sent from here.
    case 4:
    case 5:
        ApplyEffect(me, kind);
        break;
    // The server announces these kinds and applies them itself; a client only sends the use and
    // changes nothing locally at this point.
    case 6:
    case 7:
    case 8:
        if (host) {
            session->MP_ServerSendConsumableUse(me, kind);
            ApplyEffect(me, kind);
        } else {
            session->MP_ClientSendConsumableUse(me, kind);
        }
        break;
    // The server applies these without announcing them here, while a client asks for them with a
    // request.
    default: // 0, 1 and 3
        if (host) {
            ApplyEffect(me, kind);
        } else {
            session->MP_ClientSendConsumableRequest(me, kind);
        }
        break;
    }
}

void CConsumableInventory::TrackUse(int32_t kind) const {
    bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance();
    if (tracker == nullptr) {
        return;
    }
    int32_t mode = kTrackModeSingle;
    if (const GameMpManager* session = GameMpManager::Get(); session != nullptr && session->IsMultiplayer()) {
        const COnlineHub* lobby = COnlineHub::Get();
        // A local connection is never counted as a tournament, even while the hub holds a
        // tournament id above 0.
        const bool tournament = !session->IsLocalConnection() && lobby != nullptr && lobby->GetTournamentId() > 0;
        mode = tournament ? kTrackModeTournament : kTrackModeMultiplayer;
    }
    // The table is indexed without a test of its own: Use has already checked the kind.
    tracker->AddEvent(kTrackUse, 0, {kTrackedItemIds[kind], mode});
}

void CConsumableInventory::ApplyEffect(int32_t playerId, int32_t kind) {
    GameMpManager* session = GameMpManager::Get();
    MpPlayer* participant = session != nullptr ? session->FindPlayer(playerId) : nullptr;
    // This also covers a missing session, so the code below may use session freely.
    if (participant == nullptr || !IsKind(kind)) {
        return;
    }
    // A participant may have no object. Its timers and values are still set then, and only the
    // health and look changes are left out.
    CGameObject* object = participant->gameObject;
    const CComponentConsumablesData* fields = m_definitions.get();
    // The lambda returns a reference, so assigning to its result writes the participant's timer.
    // Kinds below kFirstTimedConsumable have no timer and must not be passed.
    const auto timerOf = [participant](int32_t timedKind) -> int32_t& {
        return participant->consumableTimers[timedKind - MpPlayer::kFirstTimedConsumable];
    };
    // Fields 7 to 11 of the record: the effect durations of kinds 4 to 8.
    const auto durationOf = [fields](int32_t timedKind) {
        // Kind 4 reads values[0] and kind 8 reads values[4]; other kinds have no place in this
        // range.
        return SecondsToMs(fields != nullptr ? fields->values[static_cast<std::size_t>(timedKind - 4)] : 0);
    };
    switch (kind) {
    case 0:
        if (object != nullptr) {
            object->SetHealth(object->GetMaxHealth());
        }
        // The camera belongs to this device, so healing another participant must not set its flag.
        if (playerId == session->GetMyPlayerId()) {
            const CLevel* level = GetLevel();
            if (CGameCamera* camera = level != nullptr ? level->GetCamera() : nullptr) {
                camera->SetHealFlag(true);
            }
        }
        break;
    case 1:
        participant->kind1Value = fields != nullptr ? fields->value2 : 0.0f;
        break;
    case 3:
        timerOf(3) = SecondsToMs(fields != nullptr ? fields->value4 : 0);
        break;
    case 4:
    case 5:
    case 6:
        // The timer is assigned, not added to: a second use restarts the duration instead of
        // extending it.
        timerOf(kind) = durationOf(kind);
        break;
    case 7:
        timerOf(7) = durationOf(7);
        // Slot 1 is set from slot 0 on each use, whatever it held before.
        participant->kind7Values[1] = participant->kind7Values[0];
        if (object != nullptr) {
            // The remote behaviour is tried first, and the player behaviour only when there is
            // none.
            if (auto* remote = static_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))) {
                remote->ShowArmourLook();
            } else if (auto* player = static_cast<PlayerComponent*>(object->GetComponent(COMPONENT_PLAYER))) {
                player->ShowArmourLook();
            }
        }
        break;
    case 8:
        timerOf(8) = durationOf(8);
        if (object != nullptr) {
            const float health = object->GetHealth();
            // The cost leaves health above zero: 80 becomes 30, while 50 or less becomes 1.
            object->SetHealth(health > kKind8HealthCost ? health - kKind8HealthCost : 1.0f);
            if (playerId != session->GetMyPlayerId()) {
                if (auto* remote = static_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))) {
                    remote->ShowKind8Effect();
                }
            }
        }
        break;
    default: // 2: nothing
        break;
    }
}
