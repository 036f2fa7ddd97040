#pragma once

#include "Events/IEventRecv.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CComponentNPCBarksManager;
class CGameObject;

// The level's one voice director for soldiers' short shouts (barks). Game code sends EvBark with a bark id
// and the speaker (or none: the manager picks the enemy nearest the player that may say it); level scripts
// ask for barks too. Each speaker kind belongs to a group that lists, per bark id, the sounds it may say and
// how long the same bark must rest. Two channels, events and scripts, each stay silent for the sound's
// length plus a pause after a bark, so barks neither overlap nor repeat too often; a bark asked for while
// its channel or the bark itself rests is dropped, not queued.
//
// Its tables come from the bark data (type 165) of template 2603. It is reached through Get() while it exists.
class NPCBarksManager : public IEventRecv {
public:
    static constexpr int32_t kDataTemplate = 2603;
    static constexpr int32_t kDataType = 165;
    enum EChannel : int32_t { CHANNEL_EVENT = 0, CHANNEL_SCRIPT = 1 };

    // One bark of a group: its sounds are m_soundIds[firstSound, endSound).
    struct BarksInterval {
        int32_t barkId = 0;
        int32_t firstSound = 0;
        int32_t endSound = 0;
        int32_t intervalMs = 0;
        // Relative to firstSound; -1 before the first play.
        int32_t lastPlayed = -1;
        // Earliest GetTimeMs of its next play.
        int32_t nextPlayTime = 0;
    };

    // Becomes the process-wide instance and listens for EvBark on the global event manager.
    NPCBarksManager();
    NPCBarksManager(const NPCBarksManager&) = delete;
    NPCBarksManager& operator=(const NPCBarksManager&) = delete;
    ~NPCBarksManager() override;

    static NPCBarksManager* Get() { return s_instance; }
    // The level's start-up: makes the manager when none exists and loads the tables of the level's objects.
    static NPCBarksManager* CreateForLevel();
    // The level's teardown: the manager made by CreateForLevel goes.
    static void DestroyForLevel();

    // Builds the tables from the level object manager's bark data; without it the manager knows no bark.
    void Load();
    // Builds the tables from the data (null: none). Sound names the sound manager does not know are dropped.
    void Load(const CComponentNPCBarksManager* data);

    // EvBark: plays on the event channel unless AI barks are off.
    void OnEvent(const EventRecord* event, EventManager* sender) override;
    // Plays the bark (speaker null: the nearest enemy that may say it) on the channel; true when a sound played.
    bool PlayBark(int32_t barkId, CGameObject* speaker, int32_t channel);
    // "PlayNPCBark": the script channel.
    bool PlayScriptBark(int32_t barkId, CGameObject* speaker) { return PlayBark(barkId, speaker, CHANNEL_SCRIPT); }
    // Among the active, living enemies that target the local player and whose kind has the bark, the nearest
    // to the player; null for none.
    CGameObject* FindSpeaker(int32_t barkId) const;

    // "DisableAiNPCBarks" / "EnableAiNPCBarks": event barks are ignored while off.
    void SetAiBarksOff(bool off) { m_aiBarksOff = off; }
    bool AreAiBarksOff() const { return m_aiBarksOff; }

    int32_t GetNextBarkTime(int32_t channel) const { return m_nextBarkTime[static_cast<size_t>(channel)]; }
    // The bark of the speaker kind's group; null when either is unknown.
    const BarksInterval* FindBark(int32_t speakerTemplate, int32_t barkId) const;

private:
    BarksInterval* FindBarkEntry(int32_t speakerTemplate, int32_t barkId);

    static NPCBarksManager* s_instance;

    const CComponentNPCBarksManager* m_data = nullptr;
    bool m_aiBarksOff = false;
    // Speaker template id -> group index, sorted by template id (with a repeated id any one may be found).
    std::vector<std::pair<int32_t, int32_t>> m_speakerMap;
    // Per group, its barks sorted by bark id.
    std::vector<std::vector<BarksInterval>> m_groups;
    std::vector<int32_t> m_soundIds;
    // Milliseconds of rest after a bark, per channel.
    std::array<int32_t, 2> m_pauseMs{};
    // Earliest GetTimeMs of the next bark, per channel.
    std::array<int32_t, 2> m_nextBarkTime{};
};
