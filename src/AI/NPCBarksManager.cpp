/*
 * Decides which soldier shouts, which sound is used and when the next shout may follow. Load
 * flattens the designer data into three tables: speaker template to group, group to its sorted
 * barks, and one shared list of sound ids that each bark refers to by range. Event barks arrive
 * through OnEvent and script barks through PlayScriptBark, and both end in PlayBark, which checks
 * the rest times, finds the entry by binary search, picks a sound and sets the new rest times. The
 * searches rely on the sorting done at the end of Load.
 */
#include "AI/NPCBarksManager.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentNPCBarksManager.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

NPCBarksManager* NPCBarksManager::s_instance = nullptr;

namespace {

// The manager the level made; the level's teardown deletes it.
std::unique_ptr<NPCBarksManager> g_levelBarks;

// Designer seconds as whole milliseconds (truncated), kept within the clock's range.
int32_t BarkSecondsToMs(float seconds) {
    // Truncation gives 2.5 seconds as 2500 ms and 0.0004 seconds as 0.
    const double ms = std::trunc(static_cast<double>(seconds) * 1000.0);
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends up as 0 along with negative values.
    if (!(ms > 0.0)) {
        return 0;
    }
    // The limit is tested before the cast because converting a floating value outside the int32_t
    // range is undefined behaviour.
    return ms >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(ms);
}

// now + the parts, saturated: a huge length or pause keeps the channel silent instead of wrapping around.
int32_t BarkTimeAfter(int32_t now, int32_t lengthMs, int32_t restMs) {
    // The sum is made in 64 bits, so it cannot overflow before it is capped. With now 1000, length
    // 1500 and rest 2500 the result is 5000; a negative length counts as 0.
    const int64_t time = static_cast<int64_t>(now) + std::max(lengthMs, 0) + restMs;
    return static_cast<int32_t>(std::min<int64_t>(time, std::numeric_limits<int32_t>::max()));
}

// Compares an entry with a bare id, the form std::lower_bound needs to search by key.
bool ByBarkId(const NPCBarksManager::BarksInterval& entry, int32_t barkId) { return entry.barkId < barkId; }

} // namespace

NPCBarksManager::NPCBarksManager() {
    s_instance = this;
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->AddReceiver(EVENT_BARK, this);
    }
}

NPCBarksManager::~NPCBarksManager() {
    // The event manager is asked for again instead of being kept from the constructor, since it
    // may no longer exist at this point.
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->RemoveReceiver(EVENT_BARK, this);
    }
    // A newer manager may have taken over the instance pointer, and that one must stay reachable.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

NPCBarksManager* NPCBarksManager::CreateForLevel() {
    // The constructor sets s_instance, so the pointer is valid below in either case. A manager
    // that already exists is reused and only has its tables rebuilt; DestroyForLevel deletes just
    // the one held in g_levelBarks.
    if (s_instance == nullptr) {
        g_levelBarks = std::make_unique<NPCBarksManager>();
    }
    s_instance->Load();
    return s_instance;
}

void NPCBarksManager::DestroyForLevel() { g_levelBarks.reset(); }

void NPCBarksManager::Load() {
    const CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    Load(library != nullptr
             ? ComponentDataCast<CComponentNPCBarksManager>(library->GetComponentData(kDataTemplate, kDataType))
             : nullptr);
}

// Every table and rest time starts afresh, so barks may play at once after a reload, and pointers
// obtained from FindBark before it are no longer valid. The switch for AI barks is left as it was.
void NPCBarksManager::Load(const CComponentNPCBarksManager* data) {
    m_data = data;
    m_speakerMap.clear();
    m_groups.clear();
    m_soundIds.clear();
    m_pauseMs = {};
    m_nextBarkTime = {};
    if (data == nullptr) {
        return;
    }
    m_pauseMs = {BarkSecondsToMs(data->interval1), BarkSecondsToMs(data->interval2)};
    const CSoundManager* sound = CSoundManager::Get();
    m_groups.resize(data->groups.size());
    // Last group first, as the designer tools lay the sounds out.
    for (size_t g = data->groups.size(); g-- > 0;) {
        const CContainerGroup& group = data->groups[g];
        for (const CContainerNPCType& speaker : group.npcTypes) {
            m_speakerMap.emplace_back(speaker.kind, static_cast<int32_t>(g));
        }
        std::vector<BarksInterval>& barks = m_groups[g];
        for (const CContainerEvent& event : group.events) {
            BarksInterval bark;
            bark.barkId = event.value1;
            bark.intervalMs = BarkSecondsToMs(event.value2);
            // The range is half open. If the list already holds 10 ids and one of three names is
            // unknown, the bark gets 10 to 12, two sounds. If no name is known, both ends are
            // equal and PlayBark refuses the bark.
            bark.firstSound = static_cast<int32_t>(m_soundIds.size());
            for (const CContainerSound__________& name : event.sounds) {
                const int32_t id = sound != nullptr ? sound->GetSoundId(name.sound.c_str()) : -1;
                if (id >= 0) {
                    m_soundIds.push_back(id);
                }
            }
            bark.endSound = static_cast<int32_t>(m_soundIds.size());
            barks.push_back(bark);
        }
        // The stable sort keeps data order among equal bark ids, so the lookup finds the one
        // listed first.
        std::stable_sort(barks.begin(), barks.end(),
                         [](const BarksInterval& a, const BarksInterval& b) { return a.barkId < b.barkId; });
    }
    // Groups were added from last to first and equal ids keep that order, so a template listed in
    // groups 0 and 2 is looked up in group 2.
    std::stable_sort(m_speakerMap.begin(), m_speakerMap.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The id check is what makes the cast to EvBark valid. The result of PlayBark is ignored, so a
// refused bark is simply lost. Script barks do not pass here and ignore the off switch.
void NPCBarksManager::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event == nullptr || event->id != EVENT_BARK || m_aiBarksOff) {
        return;
    }
    const auto* bark = static_cast<const EvBark*>(event);
    PlayBark(bark->kind, bark->source, CHANNEL_EVENT);
}

NPCBarksManager::BarksInterval* NPCBarksManager::FindBarkEntry(int32_t speakerTemplate, int32_t barkId) {
    const auto speaker = std::lower_bound(m_speakerMap.begin(), m_speakerMap.end(), speakerTemplate,
                                          [](const auto& entry, int32_t key) { return entry.first < key; });
    if (speaker == m_speakerMap.end() || speaker->first != speakerTemplate) {
        return nullptr;
    }
    std::vector<BarksInterval>& barks = m_groups[static_cast<size_t>(speaker->second)];
    const auto bark = std::lower_bound(barks.begin(), barks.end(), barkId, ByBarkId);
    return bark != barks.end() && bark->barkId == barkId ? &*bark : nullptr;
}

const NPCBarksManager::BarksInterval* NPCBarksManager::FindBark(int32_t speakerTemplate, int32_t barkId) const {
    return const_cast<NPCBarksManager*>(this)->FindBarkEntry(speakerTemplate, barkId);
}

bool NPCBarksManager::PlayBark(int32_t barkId, CGameObject* speaker, int32_t channel) {
    // The channel indexes two-element arrays below, so other values are turned away first.
    if (channel != CHANNEL_EVENT && channel != CHANNEL_SCRIPT) {
        return false;
    }
    const size_t c = static_cast<size_t>(channel);
    const int32_t now = GetTimeMs();
    // Tested before any search, so a resting channel costs no scan of the enemies.
    if (now < m_nextBarkTime[c]) {
        return false;
    }
    if (speaker == nullptr) {
        speaker = FindSpeaker(barkId);
        if (speaker == nullptr) {
            return false;
        }
    }
    BarksInterval* bark = FindBarkEntry(speaker->GetTemplateId(), barkId);
    // The entry belongs to the group, not to one soldier: once any member has said this bark, the
    // whole group rests it, on both channels.
    if (bark == nullptr || now < bark->nextPlayTime || bark->endSound <= bark->firstSound) {
        return false;
    }
    // Never the sound played last while there is another.
    const int32_t n = bark->endSound - bark->firstSound - (bark->lastPlayed >= 0 ? 1 : 0);
    int32_t pick = 0;
    if (n >= 1) {
        pick = RandomInt(n);
        if (bark->lastPlayed >= 0 && pick >= bark->lastPlayed) {
            ++pick;
        }
    }
    bark->lastPlayed = pick;
    const int32_t soundId = m_soundIds[static_cast<size_t>(bark->firstSound + pick)];
    int32_t lengthMs = 0;
    if (CSoundManager* sound = CSoundManager::Get()) {
        const vantor::core::vector3df mouth =
            speaker->GetPosition() + vantor::core::vector3df(0.0f, 0.0f, speaker->GetCollisionHeight());
        sound->PlaySound3D(soundId, mouth, -1, 0);
        lengthMs = sound->GetSoundDuration(soundId);
    }
    // With now 10000, a sound of 1200 ms, a pause of 500 and an interval of 8000, the channel
    // opens again at 11700 and this bark at 19200.
    m_nextBarkTime[c] = BarkTimeAfter(now, lengthMs, m_pauseMs[c]);
    bark->nextPlayTime = BarkTimeAfter(now, lengthMs, bark->intervalMs);
    return true;
}

CGameObject* NPCBarksManager::FindSpeaker(int32_t barkId) const {
    std::vector<int32_t> kinds;
    // Collects the templates whose group has the bark, so the enemy loop only needs to compare
    // template ids.
    for (const auto& [speakerTemplate, group] : m_speakerMap) {
        const std::vector<BarksInterval>& barks = m_groups[static_cast<size_t>(group)];
        const auto bark = std::lower_bound(barks.begin(), barks.end(), barkId, ByBarkId);
        if (bark != barks.end() && bark->barkId == barkId) {
            kinds.push_back(speakerTemplate);
        }
    }
    const CLevel* level = GetLevel();
    const CAIController* ai = GetAIController();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (kinds.empty() || ai == nullptr || player == nullptr) {
        return nullptr;
    }
    CGameObject* nearest = nullptr;
    float nearestSquared = 0.0f;
    for (CGameObject* enemy : ai->GetActiveEnemies()) {
        if (enemy == nullptr || !enemy->IsActive() || enemy->IsDead() ||
            std::find(kinds.begin(), kinds.end(), enemy->GetTemplateId()) == kinds.end()) {
            continue;
        }
        const auto* awareness = static_cast<const CAwarenessComponent*>(enemy->GetComponent(COMPONENT_AWARENESS));
        if (awareness == nullptr || awareness->GetTarget() != player) {
            continue;
        }
        const float squared = enemy->GetPosition().getDistanceFromSQ(player->GetPosition());
        // The null test lets the first candidate in whatever its distance. Squared distances order
        // the same as real ones and need no root; on a tie the earlier enemy stays.
        if (nearest == nullptr || squared < nearestSquared) {
            nearest = enemy;
            nearestSquared = squared;
        }
    }
    return nearest;
}
