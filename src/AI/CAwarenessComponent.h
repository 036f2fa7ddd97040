#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <vector>

class CAIGroup;
class CComponentAwareness;
class CZone;
struct TDamageInfo;

// The behaviour of component type id 31: what an AI actor perceives. It keeps up to four target entries,
// one per enemy it knows of (held by handle), looks for new candidates once a second (the local player or
// the session's participants when the player's team is an enemy, then the AI director's active enemies of
// an enemy team), and perceives each entry on its own timer: hearing within the hearing range, sight in
// the view cone and range with a clear eye ray through the level and, away from the instant-notice
// distance, only after a noticing time of continuous sight. Shots passing within the hearing range alert
// it, and the alert spreads through the AI director. A seen target within the close distance sends
// message 22 to the owner (the run-script's awareness hook). Taking the local player as target plays a
// spotted bark, never the one the last actor played.
class CAwarenessComponent : public IComponent, public IEventRecv {
public:
    // Bits of an entry's flags word.
    enum EEntryFlag : uint32_t {
        ENTRY_VALID = 0x1,
        // Seen now
        ENTRY_VISIBLE = 0x2,
        // In the view cone and range
        ENTRY_IN_VIEW = 0x4,
        // Heard, or seen before and still known
        ENTRY_AWARE = 0x8,
        // Seen within the close distance
        ENTRY_CLOSE = 0x10,
        ENTRY_SEEN = 0x20,
        // Seen or heard while it was neither visible nor aware
        ENTRY_NOTICED = 0x40,
        // Heard, seen, hit or pointed out
        ENTRY_RECENT = 0x80,
        // The time seen does not decay
        ENTRY_KEEP_TIME_SEEN = 0x100,
        // Chosen by the level script
        ENTRY_LOCKED = 0x200,
    };
    // The flags each perception starts by clearing.
    static constexpr uint32_t kPerceptionFlags =
        ENTRY_VISIBLE | ENTRY_IN_VIEW | ENTRY_AWARE | ENTRY_CLOSE | ENTRY_NOTICED;
    static constexpr size_t kEntryCount = 4;
    static constexpr size_t kMaxIgnored = 3;
    // Message to the first listener set when alerted by a source; its parameter is the source's position
    // (three floats).
    static constexpr int kAlertMessage = 20;
    // Message to the second listener set when the candidates change; its parameter is STargetChange.
    static constexpr int kTargetMessage = 21;
    // Message to the owner while a seen target is within the close distance.
    static constexpr int kCloseMessage = 22;
    // The script switch's message and name.
    static constexpr int kScriptMessage = 18;
    static constexpr const char* kSetAwareCommand = "set_aware";
    // Milliseconds between candidate scans, and between perceptions: with no target, of the target, of others.
    static constexpr int32_t kScanIntervalMs = 1000;
    static constexpr int32_t kPerceiveWithoutTargetMs = 200;
    static constexpr int32_t kPerceiveTargetMs = 100;
    static constexpr int32_t kPerceiveOtherMs = 1000;
    // The eye ray's collision group and mask (every bit but 3, 4, 6, 7, 8, 11 and 15).
    static constexpr uint16_t kEyeRayGroup = 1;
    static constexpr uint16_t kEyeRayMask = 0x7627;
    // The team of the players.
    static constexpr int kPlayerTeam = 1;

    struct STargetChange {
        CGameObject* removed = nullptr;
        CGameObject* added = nullptr;
    };

    struct TAwarenessEntry {
        // The object the entry was made for; compared only
        CGameObject* key = nullptr;
        ObjectHandle object;
        uint32_t flags = 0;
        // Raised by hits (+1.0) and the AI director (+0.1); falls by 1.0 a second, never below 0
        float interest = 0.0f;
        // Squared distance to the owner, refreshed by the scan
        float distance = 0.0f;
        vantor::core::vector3df lastSeenPosition;
        CZone* lastSeenZone = nullptr;
        // Milliseconds continuously in view and in line of sight
        int32_t noticingAge = 0;
        // Milliseconds in sight, at most the cap
        float timeSeen = 0.0f;
        // Time seen lost per millisecond out of sight; negative drops it to 0 at once
        float forgetRate = -1.0f;
        float cap = 0.0f;
        int32_t perceptionTimer = 0;
        // The damage the object dealt the owner, counted by the actor behaviour
        float hitScore = 0.0f;

        // The entry's object while it exists, else null.
        CGameObject* Get() const;
        bool IsValid() const { return (flags & ENTRY_VALID) != 0; }
        // Flags, interest, timers and time seen back to 0; the object stays named.
        void Clear();
    };

    // Clears every field (each entry's forget rate -1) and listens to the owner's messages.
    explicit CAwarenessComponent(CGameObject* owner);
    ~CAwarenessComponent() override;
    CAwarenessComponent(const CAwarenessComponent&) = delete;
    CAwarenessComponent& operator=(const CAwarenessComponent&) = delete;

    // Reads an own record from the stream (else the template's stays); the owner takes the record's team
    // (keeping the team byte's high bit) and enemy mask.
    void CreateData(CDataStream* stream) override;
    // Clears the entries, the target and the ignore list; hears shots and grenades; resolves the spotted
    // barks; calm.
    void Init() override;
    // Back to the calm view values.
    void OnNodesChanged() override;
    // No target, no view cone.
    void Reset() override;
    void Update(int elapsedMs) override;
    // The script switch "set_aware" (message 18); everything else is ignored.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_AWARENESS; }
    // A shot (event 36) passing within the hearing range alerts the owner while it has no living target.
    virtual void HandleEvent(const EventRecord* event);
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    const CComponentAwareness* GetAwarenessData() const;

    // --- Queries ------------------------------------------------------------------------------------

    // The current target while it exists, else null.
    CGameObject* GetTarget() const { return m_target.Get(); }
    // The valid entry of an existing object, or null.
    TAwarenessEntry* FindTargetEntry(const CGameObject* object);
    const TAwarenessEntry* FindTargetEntry(const CGameObject* object) const;
    // Some valid entry is visible or aware.
    bool HasAwareTarget() const;
    // The current target's entry is visible.
    bool IsTargetVisible() const;
    bool CanSeeTarget() const { return IsTargetVisible(); }
    bool SeesTarget() const { return IsTargetVisible(); }
    // The current target's entry is close.
    bool IsTargetClose() const;
    bool HasLockedEntry() const;
    float GetTotalInterest() const;
    bool IsIgnored(const CGameObject* object) const;

    // --- Commands -----------------------------------------------------------------------------------

    // Calm or alerted view values; with notify the AI director alerts the other enemies; a source of an
    // enemy team is marked recent and its position goes to the first listener set (message 20).
    void SetAlertState(bool alerted, bool notify, CGameObject* source);
    bool IsAlerted() const { return m_alerted; }
    // The owner told whether it shelters behind cover (low or high) now.
    void SetSheltered(bool sheltered) { m_sheltered = sheltered; }
    bool IsSheltered() const { return m_sheltered; }
    // Chooses the current target among the entries (a locked one wins; interest first, then distance;
    // ignored objects only when nothing else qualifies); true when the choice was forced (a locked
    // entry, or the requested object far from everything else).
    bool SelectTarget(CGameObject* requested, CAIGroup* group, float range);
    // Makes the object the current target (null for none), with an entry; the local player newly taken
    // plays a spotted bark.
    void BecomeAware(CGameObject* object);
    // A hit by an enemy adds 1.0 interest to its entry; true when the owner should choose again.
    bool ReportHit(const TDamageInfo* damage);
    // The AI director points the object out: +0.1 interest on its entry, and the second listener set hears
    // of it. Nothing without a valid entry.
    void AddInterest(CGameObject* object);
    void LockTarget(CGameObject* object, bool lock);
    // At most kMaxIgnored objects; the local player is never ignored while the settings have enemies leave
    // it alone.
    void IgnoreTarget(CGameObject* object, bool ignore);
    // Appends the enemies within the radius that the owner sees, or knows of while they are out of view;
    // true when any was added.
    bool CollectEnemiesWithin(float radius, std::vector<CGameObject*>& out);
    // While on, entries keep their time seen out of sight.
    void SetKeepTimeSeen(bool on);
    // The largest time seen and the rate at which it is forgotten, for every entry.
    void SetTimeParameters(float cap, float forgetRate);
    void SetEyeNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_eyeNode = node; }

    // --- Steps of the update (public for the AI and for tests) ---------------------------------------

    // Refreshes the entries' distances and drops the dead ones; once the scan timer runs out (or forced, or
    // while there is no entry) every candidate gets an entry.
    void ScanForTargets(int elapsedMs, bool force);
    // The object's entry; otherwise a free entry, else the one to give up (least interest; among those
    // without interest one farther than the object), never a locked one; with force entry 0 at worst.
    TAwarenessEntry* GetOrCreateEntry(CGameObject* object, bool force);
    // Hearing, then sight (cone, range, eye ray, noticing time) of one entry.
    void PerceiveEntry(TAwarenessEntry& entry);

    float GetViewConeCosine() const { return m_viewConeCosine; }
    float GetViewRange() const { return m_viewRange; }
    float GetHearingRange() const { return m_hearingRange; }
    const vantor::core::vector3df& GetLastKnownPosition() const { return m_lastKnownPosition; }
    CZone* GetLastKnownZone() const { return m_lastKnownZone; }
    int32_t GetScanTimer() const { return m_scanTimer; }
    const std::array<TAwarenessEntry, kEntryCount>& GetEntries() const { return m_entries; }
    std::array<TAwarenessEntry, kEntryCount>& GetEntries() { return m_entries; }
    const std::vector<int32_t>& GetSpottedSounds() const { return m_spottedSounds; }
    CListenerSet& GetAlertListeners() { return m_alertListeners; }
    CListenerSet& GetTargetListeners() { return m_targetListeners; }

    // The spotted bark's draws (in the order of the C library's rand): tests set the seed.
    static void SeedRandomStream(uint32_t seed);

private:
    static void Notify(const CListenerSet& listeners, int message, void* parameter);
    void NotifyTargetChange(CGameObject* removed, CGameObject* added);
    // The object's team is one of the owner's enemies.
    bool IsEnemyTeam(const CGameObject* object) const;
    // Calls visit with each of the scan's candidates: the player or the session's participants, then the
    // director's enemies of an enemy team (no list is made: the scan runs every frame while nothing is known).
    template <class Visit> void ForEachCandidate(Visit&& visit) const;
    bool IsAwareOfWithin(float radiusSq, CGameObject* object);
    void PlaySpottedBark();
    // The object's position and zone become the last known ones, also for the AI director.
    void RememberPosition(const CGameObject* object);
    // One pass of the target choice over the entries (ignored ones or the others).
    CGameObject* ChooseAmong(bool ignored, CGameObject* requested, float range, float& bestScore,
                             float& bestDistance) const;
    static bool IsOutOfSession(const CGameObject* object);

    const CComponentAwareness* m_awarenessData = nullptr;
    float m_viewConeCosine = 0.0f;
    float m_viewRange = 0.0f;
    float m_hearingRange = 0.0f;
    vantor::Ptr<vantor::scene::ISceneNode> m_eyeNode;
    vantor::core::vector3df m_lastKnownPosition;
    CZone* m_lastKnownZone = nullptr;
    ObjectHandle m_target;
    std::array<TAwarenessEntry, kEntryCount> m_entries;
    int32_t m_scanTimer = 0;
    std::vector<ObjectHandle> m_ignored;
    CListenerSet m_alertListeners;
    CListenerSet m_targetListeners;
    std::vector<int32_t> m_spottedSounds;
    bool m_alerted = false;
    bool m_sheltered = false;
};
