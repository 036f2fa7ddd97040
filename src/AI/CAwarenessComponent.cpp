/*
 * Decides which enemies an AI actor knows about and which one becomes its target. A scan gives
 * candidates a place in a small fixed table of entries, Update ages those entries and perceives
 * each on its own timer, and SelectTarget weighs the resulting flags, distances and interest to
 * set the current target. Hits, pointing out by the AI director and script locks feed the same
 * table from outside the update. The cone and ranges used by perception come from SetAlertState or
 * a script command, so Init has to run after the component data is there and before the updates.
 * Objects are held by handle and looked up again at each use.
 */
#include "AI/CAwarenessComponent.h"

#include "AI/CAIController.h"
#include "AI/CAIGroup.h"
#include "Events/GameEvents.h"
#include "Level/CLevel.h"
#include "Math/CRandStream.h"
#include "Math/CapsuleTests.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/SScriptCommand.h"
#include "Player/IPlayerHost.h"
#include "Player/TDamageInfo.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using vantor::core::vector3df;

namespace {

// The events the component hears: shots, and grenades in flight and exploding.
constexpr int32_t kAwarenessEvents[] = {EVENT_BULLET_TRAVEL, EVENT_GRENADE_TRAVEL, EVENT_GRENADE_EXPLODE};
// Interest given by a hit and by the AI director; the interest a target needs to be taken at once.
constexpr float kHitInterestGain = 1.0f;
constexpr float kPointedOutInterestGain = 0.1f;
constexpr float kTakeAtOnceInterest = 0.75f;
// Applies while SelectTarget has a requested object: entries below this interest must also lie
// within the given range to be chosen, while those above it compete by distance alone.
constexpr float kRequestedInterestLimit = 0.5f;
// The aim point's height on a target, in parts of its collision height.
constexpr float kAwarenessAimHeight = 0.75f;

// One stream shared by all awareness components, so seeding it changes the bark choice of every
// actor.
CRandStream g_spottedBarkDraws;

bool IsLiveActiveObject(const CGameObject* object) {
    return object != nullptr && object->IsActive() && !object->IsDead();
}

// Takes the full opening angle and returns the cosine of half of it, ready to compare with a dot
// product of unit vectors. An angle of 120 gives cos 60 = 0.5; a wider cone gives a smaller value,
// down to -1 at 360.
float AwarenessConeCosine(float angleDegrees) {
    return std::cos(angleDegrees * 0.5f * std::numbers::pi_v<float> / 180.0f);
}

CGameObject* AwarenessLocalPlayer() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayer() : nullptr;
}

} // namespace

// --- Entries -----------------------------------------------------------------------------------------------

CGameObject* CAwarenessComponent::TAwarenessEntry::Get() const {
    // The handle may resolve to nothing or to something other than the object the entry was made
    // for; both count as gone. The key is compared but not dereferenced, as it may point to a
    // destroyed object.
    CGameObject* found = object.Get();
    return found == key ? found : nullptr;
}

// Dropping the flags also drops validity and any lock. The cap and forget rate stay, so a reused
// entry keeps what SetTimeParameters gave it, and the zero perception timer makes Update perceive
// a new entry as soon as any time passes.
void CAwarenessComponent::TAwarenessEntry::Clear() {
    flags = 0;
    interest = 0.0f;
    perceptionTimer = 0;
    noticingAge = 0;
    timeSeen = 0.0f;
    hitScore = 0.0f;
}

// --- Life cycle --------------------------------------------------------------------------------------------

CAwarenessComponent::CAwarenessComponent(CGameObject* owner) : IComponent(owner) {
    if (owner != nullptr) {
        owner->AddMessageListener(this);
    }
}

CAwarenessComponent::~CAwarenessComponent() {
    if (m_owner == nullptr) {
        return;
    }
    // The owner was handed a raw pointer to this component as listener and receiver, so both
    // registrations must end before the component does.
    m_owner->RemoveMessageListener(this);
    for (const int32_t eventId : kAwarenessEvents) {
        m_owner->RemoveReceiver(eventId, this);
    }
}

const CComponentAwareness* CAwarenessComponent::GetAwarenessData() const {
    return ComponentDataCast<CComponentAwareness>(m_data);
}

void CAwarenessComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentAwareness* data = GetAwarenessData();
    if (data == nullptr) {
        return;
    }
    // Bit 7 of the owner's team byte is kept and the low seven bits come from the record: an owner
    // at 0x81 with record team 2 becomes 0x82. IsEnemyTeam masks that bit off again.
    const auto team = static_cast<uint8_t>((m_owner->GetTeam() & 0x80) | (data->team & 0x7F));
    m_owner->SetTeam(team);
    m_owner->SetTargetKindMask(static_cast<uint32_t>(data->enemyMask));
}

void CAwarenessComponent::Init() {
    for (TAwarenessEntry& entry : m_entries) {
        entry.Clear();
    }
    m_target = ObjectHandle{};
    m_ignored.clear();
    for (const int32_t eventId : kAwarenessEvents) {
        m_owner->AddReceiver(eventId, this);
    }
    m_spottedSounds.clear();
    const CComponentAwareness* data = GetAwarenessData();
    const CSoundManager* sound = CSoundManager::Get();
    if (data != nullptr && sound != nullptr) {
        // Names without a sound give a negative id and are left out, so the list can end up
        // shorter than the record's, or empty.
        for (const CContainerSound_& bark : data->spottedSounds) {
            const int32_t id = sound->GetSoundId(bark.name.c_str());
            if (id >= 0) {
                m_spottedSounds.push_back(id);
            }
        }
    }
    // Sets the calm cone and ranges from the data; until this runs the ranges are 0.
    OnNodesChanged();
}

void CAwarenessComponent::OnNodesChanged() {
    SetAlertState(false, false, nullptr);
}

void CAwarenessComponent::Reset() {
    m_target = ObjectHandle{};
    // A cosine of 0 corresponds to a 180 degree cone, the half-space in front of the owner. It
    // holds until SetAlertState or the script command sets another. The entries, ignore list and
    // ranges are left as they are.
    m_viewConeCosine = 0.0f;
}

void CAwarenessComponent::SeedRandomStream(uint32_t seed) {
    g_spottedBarkDraws.Seed(seed);
}

// --- Update ------------------------------------------------------------------------------------------------

void CAwarenessComponent::Update(int elapsedMs) {
    // A dead owner perceives nothing: a body kept on the ground must neither pick targets nor keep sending
    // its owner the close-enemy message.
    if (m_owner->IsDead()) {
        return;
    }
    // The target is dropped before the scan and the perceptions, because the intervals set below
    // depend on whether there is one.
    if (!IsLiveActiveObject(GetTarget())) {
        m_target = ObjectHandle{};
    }
    ScanForTargets(elapsedMs, false);

    for (TAwarenessEntry& entry : m_entries) {
        if (!entry.IsValid()) {
            continue;
        }
        // Interest falls by 1.0 a second, so a single hit (1.0) stays at or above the take-at-once
        // level of 0.75 for about 250 ms.
        entry.interest = std::max(0.0f, entry.interest - static_cast<float>(elapsedMs) * 0.001f);
        // The age grows on every update whatever the entry's state; PerceiveEntry puts it back to
        // 0 when range, cone or eye ray fails, which is what makes it measure unbroken sight.
        entry.noticingAge += elapsedMs;
        if ((entry.flags & ENTRY_VISIBLE) != 0) {
            // With the default cap of 0 the time seen stays 0 until SetTimeParameters raises the
            // cap.
            entry.timeSeen = std::min(entry.timeSeen + static_cast<float>(elapsedMs), entry.cap);
        } else if ((entry.flags & ENTRY_KEEP_TIME_SEEN) == 0) {
            // At a forget rate of 0.5, an update of 16 ms out of sight takes 8 ms off the time
            // seen. A negative rate, the default, forgets it all in one update.
            entry.timeSeen = entry.forgetRate >= 0.0f
                                 ? std::max(0.0f, entry.timeSeen - static_cast<float>(elapsedMs) * entry.forgetRate)
                                 : 0.0f;
        }
    }

    // While a locked entry has an existing object, the other entries are not perceived: their
    // timers still run, but their perception flags stay as last set.
    const bool lockedOnly = HasLockedEntry();
    for (TAwarenessEntry& entry : m_entries) {
        if (entry.perceptionTimer >= 0) {
            entry.perceptionTimer -= elapsedMs;
        }
        if (entry.perceptionTimer >= 0) {
            continue;
        }
        if (!lockedOnly || (entry.flags & ENTRY_LOCKED) != 0) {
            PerceiveEntry(entry);
        }
        // The target is read again for each entry, since perceiving can send messages to the owner
        // and so may change it.
        const CGameObject* target = GetTarget();
        if (target == nullptr) {
            entry.perceptionTimer = kPerceiveWithoutTargetMs;
        } else {
            // The target is perceived ten times as often as the rest. Free entries get an interval
            // too, which does no harm because GetOrCreateEntry resets the timer when it fills one.
            entry.perceptionTimer = entry.IsValid() && entry.Get() == target ? kPerceiveTargetMs : kPerceiveOtherMs;
        }
    }

    // Objects that died or left drop off the ignore list; the last one takes the freed place.
    for (size_t i = 0; i < m_ignored.size();) {
        // The index does not advance after a removal, so the handle moved into this place is
        // checked as well.
        if (!IsLiveActiveObject(m_ignored[i].Get())) {
            m_ignored[i] = m_ignored.back();
            m_ignored.pop_back();
        } else {
            ++i;
        }
    }
}

// Tests the team's bit in the owner's enemy mask: a mask of 0x6 makes teams 1 and 2 enemies. Teams
// of 32 and above are never enemies, and the test keeps the shift within the width of the mask.
// The object must not be null.
bool CAwarenessComponent::IsEnemyTeam(const CGameObject* object) const {
    const int team = object->GetTeam() & 0x7F;
    return team < 32 && (m_owner->GetTargetKindMask() & (1u << team)) != 0;
}

// Without a session nobody is out of it, and an object that belongs to no participant, such as an
// AI enemy, counts as in play.
bool CAwarenessComponent::IsOutOfSession(const CGameObject* object) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return false;
    }
    const MpPlayer* participant = session->GetMpPlayerForObject(object);
    return participant != nullptr && participant->spectator;
}

template <class Visit> void CAwarenessComponent::ForEachCandidate(Visit&& visit) const {
    if ((m_owner->GetTargetKindMask() & (1u << kPlayerTeam)) != 0) {
        if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
            for (const MpPlayer& participant : session->GetPlayers()) {
                CGameObject* object = participant.gameObject;
                if (object != nullptr && object->IsActive() && !participant.dead && !participant.spectator) {
                    visit(object);
                }
            }
        } else if (CGameObject* player = AwarenessLocalPlayer()) {
            // The local player is passed on without a check for death or activity;
            // GetOrCreateEntry turns a dead one away.
            visit(player);
        }
    }
    if (const CAIController* ai = GetAIController()) {
        ai->ForEachActiveEnemy([&](CGameObject* enemy) {
            // The owner may be among the director's active enemies and must not perceive itself.
            if (enemy != m_owner && IsEnemyTeam(enemy)) {
                visit(enemy);
            }
        });
    }
}

void CAwarenessComponent::ScanForTargets(int elapsedMs, bool force) {
    m_scanTimer -= elapsedMs;
    // Between full scans this pass refreshes distances and frees entries whose object is gone. If
    // nothing valid remains it falls through and looks for candidates at once instead of waiting
    // out the second.
    if (m_scanTimer >= 0 || force) {
        bool anyValid = false;
        for (TAwarenessEntry& entry : m_entries) {
            if (!entry.IsValid()) {
                continue;
            }
            const CGameObject* object = entry.Get();
            if (IsLiveActiveObject(object)) {
                entry.distance = m_owner->GetPosition().getDistanceFromSQ(object->GetPosition());
                anyValid = true;
            } else {
                entry.Clear();
            }
        }
        if (m_scanTimer >= 0 && anyValid && !force) {
            return;
        }
    }
    if (m_scanTimer < 0) {
        for (TAwarenessEntry& entry : m_entries) {
            if (const CGameObject* object = entry.IsValid() ? entry.Get() : nullptr) {
                entry.distance = m_owner->GetPosition().getDistanceFromSQ(object->GetPosition());
            }
        }
    }
    // The call is made for its side effect: a known candidate keeps its entry untouched, a new one
    // takes a free or given-up entry. Candidates are not forced in, so they never displace locked
    // entries.
    ForEachCandidate([this](CGameObject* candidate) { GetOrCreateEntry(candidate, false); });
    m_scanTimer = kScanIntervalMs;
}

// Returns null for a null or dead object, one without a handle, or, without force, when every
// entry is locked and none is the object's. The pointer refers into the fixed table, and a later
// call may reuse that entry for another object.
CAwarenessComponent::TAwarenessEntry* CAwarenessComponent::GetOrCreateEntry(CGameObject* object, bool force) {
    if (object == nullptr || object->IsDead() || object->GetHandle().IsNone()) {
        return nullptr;
    }
    const float distance = m_owner->GetPosition().getDistanceFromSQ(object->GetPosition());
    TAwarenessEntry* chosen = nullptr;
    bool freeTaken = false;
    float lowestInterest = std::numeric_limits<float>::max();
    for (TAwarenessEntry& entry : m_entries) {
        const bool valid = entry.IsValid() && entry.Get() != nullptr;
        if (valid && entry.key == object) {
            return &entry;
        }
        if (freeTaken) {
            // A free entry is taken; the walk goes on only to find the object's own entry.
            continue;
        }
        if (!valid) {
            chosen = &entry;
            freeTaken = true;
            continue;
        }
        if ((entry.flags & ENTRY_LOCKED) != 0) {
            continue;
        }
        // The first unlocked entry is always a choice; a later one replaces it if it has less
        // interest, or none while lying farther away than the new object. With interests 0.4, 0
        // and 0, the second beats the first, and the third beats the second only if it is farther
        // than the new object. Distances are squared on both sides.
        if (entry.interest < lowestInterest || (entry.interest <= 0.0f && distance < entry.distance)) {
            chosen = &entry;
            lowestInterest = std::min(lowestInterest, entry.interest);
        }
    }
    if (chosen == nullptr) {
        if (!force) {
            return nullptr;
        }
        // Forced with all entries locked, entry 0 is given up together with its lock.
        chosen = &m_entries[0];
    }
    chosen->Clear();
    chosen->key = object;
    chosen->object = object->GetHandle();
    // Assigned rather than added, so nothing of the previous object's flags survives.
    chosen->flags = ENTRY_VALID;
    chosen->distance = distance;
    return chosen;
}

// One position is kept for the whole component, not one per entry, so with several enemies
// perceived the latest one counts.
void CAwarenessComponent::RememberPosition(const CGameObject* object) {
    m_lastKnownPosition = object->GetPosition();
    m_lastKnownZone = object->GetZone();
    if (CAIController* ai = GetAIController()) {
        ai->SetLastSighting(m_lastKnownPosition, m_owner, m_lastKnownZone);
    }
}

void CAwarenessComponent::PerceiveEntry(TAwarenessEntry& entry) {
    if (!entry.IsValid()) {
        return;
    }
    // A timer below 0 means due. Update sets the next interval afterwards; after a direct call
    // from elsewhere the entry is perceived again at the next update.
    entry.perceptionTimer = -1;
    // The old flags are needed after the clearing below: they tell whether the object was already
    // known and whether it was already visible, which waives the noticing time.
    const uint32_t before = entry.flags;
    entry.flags &= ~kPerceptionFlags;
    CGameObject* object = entry.Get();
    if (!IsLiveActiveObject(object)) {
        entry.Clear();
        return;
    }
    // The noticed flag marks the step from unknown to known, so it is set only when the previous
    // perception left the object neither visible nor aware.
    const bool known = (before & (ENTRY_VISIBLE | ENTRY_AWARE)) != 0;
    const vector3df& own = m_owner->GetPosition();
    const vector3df& other = object->GetPosition();
    const float dx = other.X - own.X;
    const float dy = other.Y - own.Y;
    // Hearing, view range and close distance are measured on the ground plane; height counts in
    // the cone test and in the noticing time.
    const float planarSq = dx * dx + dy * dy;
    const CAIController* ai = GetAIController();
    const float scale = ai != nullptr ? ai->GetGlobalAwarenessFactor() : 1.0f;

    // Hearing.
    const float hearing = m_hearingRange * scale;
    // Hearing asks for no line of sight and comes before the sight tests, so an object that is
    // invisible, behind the owner or behind a wall can still be heard.
    if (planarSq <= hearing * hearing) {
        entry.flags |= ENTRY_AWARE | ENTRY_RECENT | (known ? 0u : ENTRY_NOTICED);
        RememberPosition(object);
    }
    if (object->IsInvisible()) {
        return;
    }
    // Range and cone.
    const float range = m_viewRange * scale;
    if (planarSq > range * range) {
        // Losing range, cone or line of sight starts the noticing time over.
        entry.noticingAge = 0;
        return;
    }
    vector3df toObject = other - own;
    // An object exactly at the owner's position has no direction; the zero vector is left alone
    // and its dot product with the forward axis is 0.
    if (toObject.getLengthSQ() > 0.0f) {
        toObject.normalize();
    }
    if (toObject.dotProduct(m_owner->GetForwardAxis()) < m_viewConeCosine) {
        entry.noticingAge = 0;
        return;
    }
    // Set before the eye ray and the noticing time, so in view without visible means blocked or
    // not yet noticed. IsAwareOfWithin relies on that difference.
    entry.flags |= ENTRY_IN_VIEW;

    // The eye ray.
    const CComponentAwareness* data = GetAwarenessData();
    vector3df eye = own;
    if (m_eyeNode) {
        eye = m_eyeNode->getAbsolutePosition();
    } else {
        // Without an eye node the eye sits at a percentage of the collision height above the
        // position: 90 percent of a height of 2 raises it by 1.8.
        eye.Z += m_owner->GetCollisionHeight() * (data != nullptr ? data->eyeHeightPercent : 0.0f) / 100.0f;
    }
    vector3df aim = other;
    aim.Z += kAwarenessAimHeight * object->GetCollisionHeight();
    const CLevel* level = GetLevel();
    // The owner and the object are both excluded, so that a hit means something else stands
    // between them.
    CGameObject* const ignore[] = {m_owner, object, nullptr};
    vector3df hitPoint;
    vector3df hitNormal;
    // Without a level no ray is cast and the line of sight counts as clear.
    if (level != nullptr && level->RayCast(eye, aim - eye, hitPoint, hitNormal, kEyeRayGroup, kEyeRayMask, ignore)) {
        entry.noticingAge = 0;
        return;
    }

    // The noticing time: none for what was seen already or is near; the data's at the view range.
    int32_t noticingTime = 0;
    if ((before & ENTRY_VISIBLE) == 0 && data != nullptr) {
        const float distance = own.getDistanceFrom(other);
        const float instant = data->instantNoticeDistance * scale;
        // The range test above ignores height, so an object well above or below can pass it and
        // still be farther than the range in space. It then needs the full noticing time.
        if (distance > range) {
            noticingTime = data->noticingTimeMs;
        } else if (distance > instant && range > instant) {
            // The time grows linearly from 0 at the instant distance to the full value at the view
            // range. With 1000 ms, an instant distance of 5 and a range of 25, an object at 15
            // needs 1000 * 10 / 20 = 500 ms.
            noticingTime = static_cast<int32_t>(static_cast<float>(data->noticingTimeMs) * (distance - instant) /
                                                (range - instant));
        }
    }
    if (entry.noticingAge < noticingTime) {
        return;
    }
    entry.flags |= ENTRY_VISIBLE | ENTRY_SEEN | ENTRY_RECENT | (known ? 0u : ENTRY_NOTICED);
    if (data != nullptr && planarSq < data->closeDistance * data->closeDistance) {
        entry.flags |= ENTRY_CLOSE;
        if (data->sendCloseMessage) {
            // Sent at each perception that finds the object close, not once on entering, so for
            // the target it repeats about every 100 ms.
            m_owner->SendMessage(kCloseMessage, nullptr);
        }
    }
    // Kept per entry and updated by sight alone; hearing changes just the component's last known
    // position.
    entry.lastSeenPosition = other;
    entry.lastSeenZone = object->GetZone();
    RememberPosition(object);
}

// --- Queries -----------------------------------------------------------------------------------------------

CAwarenessComponent::TAwarenessEntry* CAwarenessComponent::FindTargetEntry(const CGameObject* object) {
    // Shares the const search; the cast is valid because the entries belong to this non-const
    // component.
    return const_cast<TAwarenessEntry*>(std::as_const(*this).FindTargetEntry(object));
}

const CAwarenessComponent::TAwarenessEntry* CAwarenessComponent::FindTargetEntry(const CGameObject* object) const {
    if (object == nullptr) {
        return nullptr;
    }
    for (const TAwarenessEntry& entry : m_entries) {
        if (entry.key == object && entry.IsValid() && entry.Get() != nullptr) {
            return &entry;
        }
    }
    return nullptr;
}

bool CAwarenessComponent::HasAwareTarget() const {
    return std::any_of(m_entries.begin(), m_entries.end(), [](const TAwarenessEntry& entry) {
        return entry.IsValid() && entry.Get() != nullptr && (entry.flags & (ENTRY_VISIBLE | ENTRY_AWARE)) != 0;
    });
}

bool CAwarenessComponent::IsTargetVisible() const {
    // Without a target the search is given null and finds no entry, so the answer is false.
    const TAwarenessEntry* entry = FindTargetEntry(GetTarget());
    return entry != nullptr && (entry->flags & ENTRY_VISIBLE) != 0;
}

bool CAwarenessComponent::IsTargetClose() const {
    const TAwarenessEntry* entry = FindTargetEntry(GetTarget());
    return entry != nullptr && (entry->flags & ENTRY_CLOSE) != 0;
}

bool CAwarenessComponent::HasLockedEntry() const {
    return std::any_of(m_entries.begin(), m_entries.end(), [](const TAwarenessEntry& entry) {
        return entry.IsValid() && (entry.flags & ENTRY_LOCKED) != 0 && entry.Get() != nullptr;
    });
}

float CAwarenessComponent::GetTotalInterest() const {
    float sum = 0.0f;
    for (const TAwarenessEntry& entry : m_entries) {
        if (entry.IsValid() && entry.Get() != nullptr) {
            sum += entry.interest;
        }
    }
    return sum;
}

bool CAwarenessComponent::IsIgnored(const CGameObject* object) const {
    return object != nullptr && std::any_of(m_ignored.begin(), m_ignored.end(),
                                            [object](const ObjectHandle& handle) { return handle.Get() == object; });
}

// --- Alerts and targets ------------------------------------------------------------------------------------

void CAwarenessComponent::SetAlertState(bool alerted, bool notify, CGameObject* source) {
    // The new cone and ranges replace whatever the script command set. Without data they stay
    // unchanged, but the alerted state still switches.
    m_alerted = alerted;
    const CComponentAwareness* data = GetAwarenessData();
    if (data != nullptr) {
        m_viewConeCosine = AwarenessConeCosine(alerted ? data->alertedViewAngle : data->viewAngle);
        m_viewRange = alerted ? data->alertedViewRange : data->viewRange;
        m_hearingRange = data->hearingRange;
    }
    // Going calm ends here: notify and source matter only when alerting.
    if (!alerted) {
        return;
    }
    if (notify) {
        if (CAIController* ai = GetAIController()) {
            ai->AlertAllies(m_owner, source);
        }
    }
    if (source != nullptr && IsEnemyTeam(source)) {
        // The entry can be null when all are locked; the alert listeners are told of the position
        // regardless.
        if (TAwarenessEntry* entry = GetOrCreateEntry(source, false)) {
            entry->flags |= ENTRY_RECENT;
        }
        // The array lives on the stack for the length of the calls, so listeners must copy the
        // position if they need it later.
        float position[3] = {source->GetPosition().X, source->GetPosition().Y, source->GetPosition().Z};
        Notify(m_alertListeners, kAlertMessage, position);
    }
}

// Makes one pass and leaves the winner's distance and the score in the two reference parameters,
// which the caller must start at -1 and the largest float. Entries qualify if visible, aware or
// recent; recent lasts until the entry is cleared, so an enemy that slipped out of sight can still
// be chosen.
CGameObject* CAwarenessComponent::ChooseAmong(bool ignored, CGameObject* requested, float range, float& bestScore,
                                              float& bestDistance) const {
    CGameObject* best = nullptr;
    for (const TAwarenessEntry& entry : m_entries) {
        CGameObject* object = entry.IsValid() ? entry.Get() : nullptr;
        if (object == nullptr || (entry.flags & (ENTRY_VISIBLE | ENTRY_AWARE | ENTRY_RECENT)) == 0 ||
            IsIgnored(object) != ignored || IsOutOfSession(object) || object->IsDead()) {
            continue;
        }
        const float interest = entry.interest;
        // High interest beats any distance. With no request, interests 0, 0 and 0.8 at squared
        // distances 400, 100 and 900 choose the first, then the nearer second, then the third.
        if (interest >= kTakeAtOnceInterest && interest > bestScore) {
            best = object;
            bestScore = interest;
            bestDistance = entry.distance;
        } else if (bestScore > 0.0f) {
            continue;
        } else if (requested != nullptr && interest <= kRequestedInterestLimit) {
            if (interest < kRequestedInterestLimit && entry.distance < bestDistance && entry.distance < range * range) {
                best = object;
                bestDistance = entry.distance;
            }
            bestScore = std::max(interest, bestScore);
        } else {
            if (interest < kTakeAtOnceInterest && entry.distance < bestDistance) {
                best = object;
                bestDistance = entry.distance;
            }
            bestScore = std::max(interest, bestScore);
        }
    }
    return best;
}

bool CAwarenessComponent::SelectTarget(CGameObject* requested, CAIGroup* group, float range) {
    // A lock overrides requests, interest and distance; with several locked, the first in the
    // table wins.
    for (const TAwarenessEntry& entry : m_entries) {
        if (entry.IsValid() && (entry.flags & ENTRY_LOCKED) != 0 && entry.Get() != nullptr) {
            BecomeAware(entry.Get());
            return true;
        }
    }
    if (requested == nullptr && group != nullptr) {
        requested = group->GetNearestKillTarget(m_owner);
    }
    float bestScore = -1.0f;
    float bestDistance = std::numeric_limits<float>::max();
    CGameObject* best = ChooseAmong(false, requested, range, bestScore, bestDistance);
    const float half = range * 0.5f;
    // The requested object is preferred when the best candidate has little interest and is farther
    // than half the range. For a range of 20 that means a squared distance above 100. With no
    // candidate at all the distance is still the largest float, so the request wins.
    if (requested != nullptr && requested != best && bestScore < kTakeAtOnceInterest && half * half < bestDistance) {
        BecomeAware(requested);
        return true;
    }
    if (best == nullptr) {
        bestScore = -1.0f;
        bestDistance = std::numeric_limits<float>::max();
        // Second pass over the ignored objects alone, so that the owner turns to one of them
        // rather than have no target.
        best = ChooseAmong(true, requested, range, bestScore, bestDistance);
    }
    BecomeAware(best);
    return false;
}

void CAwarenessComponent::BecomeAware(CGameObject* object) {
    if (object == nullptr || object->IsDead()) {
        m_target = ObjectHandle{};
        return;
    }
    // The comparison needs the old target, so it comes before the assignment; choosing the same
    // player again stays silent.
    if (object == AwarenessLocalPlayer() && object != GetTarget()) {
        PlaySpottedBark();
    }
    m_target = object->GetHandle();
    // Forced, so that the target has an entry even when all are locked; IsTargetVisible and
    // IsTargetClose read their answer from it.
    GetOrCreateEntry(object, true);
}

void CAwarenessComponent::PlaySpottedBark() {
    ::PlaySpottedBark(m_spottedSounds, m_owner->GetPosition(), [] { return g_spottedBarkDraws.Next(); });
}

bool CAwarenessComponent::ReportHit(const TDamageInfo* damage) {
    CGameObject* attacker = damage != nullptr ? damage->source : nullptr;
    if (attacker == nullptr || !IsEnemyTeam(attacker)) {
        return false;
    }
    TAwarenessEntry* entry = GetOrCreateEntry(attacker, false);
    if (entry == nullptr) {
        return false;
    }
    // Interest is kept at 0 or more, so one hit brings it to at least 1.0, past the threshold
    // below. The result then depends on whether the attacker is already the target.
    entry->interest += kHitInterestGain;
    entry->flags |= ENTRY_RECENT;
    return entry->interest > kTakeAtOnceInterest && attacker != GetTarget();
}

void CAwarenessComponent::AddInterest(CGameObject* object) {
    TAwarenessEntry* entry = FindTargetEntry(object);
    if (entry == nullptr) {
        return;
    }
    // Decay takes 1.0 a second, so pointing out must come more than ten times a second for the
    // interest to build up.
    entry->interest += kPointedOutInterestGain;
    entry->flags |= ENTRY_RECENT;
    NotifyTargetChange(nullptr, object);
}

void CAwarenessComponent::LockTarget(CGameObject* object, bool lock) {
    if (object == nullptr) {
        return;
    }
    if (!lock) {
        // Unlocking neither creates an entry nor tells the listeners.
        if (TAwarenessEntry* entry = FindTargetEntry(object)) {
            entry->flags &= ~ENTRY_LOCKED;
        }
        return;
    }
    // A lock keeps the entry from being given up, limits perception to locked entries and decides
    // SelectTarget. It ends when the entry is cleared, for instance on the object's death.
    TAwarenessEntry* entry = GetOrCreateEntry(object, true);
    if (entry == nullptr) {
        return;
    }
    entry->flags |= ENTRY_LOCKED;
    NotifyTargetChange(nullptr, object);
}

void CAwarenessComponent::IgnoreTarget(CGameObject* object, bool ignore) {
    if (object == nullptr) {
        return;
    }
    if (!ignore) {
        auto found = std::find_if(m_ignored.begin(), m_ignored.end(),
                                  [object](const ObjectHandle& handle) { return handle.Get() == object; });
        if (found != m_ignored.end()) {
            *found = m_ignored.back();
            m_ignored.pop_back();
        }
        // With the timer at 0, the next update that passes any time runs a full scan, so the
        // object can return to the table without waiting.
        m_scanTimer = 0;
        return;
    }
    // The settings that have the enemies leave the player alone keep the player off the list too.
    const bool ignoredPlayer = object == AwarenessLocalPlayer() && PlayerIgnoredByEnemies();
    // When the list is full a further object is dropped without notice to the caller.
    if (ignoredPlayer || IsIgnored(object) || m_ignored.size() >= kMaxIgnored) {
        return;
    }
    if (m_ignored.capacity() == 0) {
        m_ignored.reserve(kMaxIgnored + 1);
    }
    m_ignored.push_back(object->GetHandle());
    if (FindTargetEntry(object) != nullptr) {
        // Brings in other candidates and refreshes the distances; the ignored object may keep its
        // entry, since ignoring is applied when choosing.
        ScanForTargets(0, true);
        if (GetTarget() == object) {
            // Cleared before the listeners are told, so they find no target when they ask or
            // choose a new one.
            m_target = ObjectHandle{};
            NotifyTargetChange(object, nullptr);
        }
    }
}

// The radius is squared and the object must not be null. Asking has a side effect: an unknown
// object within the radius gets an entry, perhaps in place of another, and such a new entry
// answers false.
bool CAwarenessComponent::IsAwareOfWithin(float radiusSq, CGameObject* object) {
    if (m_owner->GetPosition().getDistanceFromSQ(object->GetPosition()) > radiusSq) {
        return false;
    }
    const TAwarenessEntry* entry = GetOrCreateEntry(object, false);
    if (entry == nullptr) {
        return false;
    }
    if ((entry->flags & ENTRY_VISIBLE) != 0) {
        return true;
    }
    // An object in view but not visible is blocked or not yet noticed and does not count; one out
    // of view counts if heard or if it still holds interest.
    return ((entry->flags & ENTRY_AWARE) != 0 || entry->interest > 0.0f) && (entry->flags & ENTRY_IN_VIEW) == 0;
}

bool CAwarenessComponent::CollectEnemiesWithin(float radius, std::vector<CGameObject*>& out) {
    bool added = false;
    // Appends to the list without clearing it, so the caller's earlier contents stay.
    ForEachCandidate([&](CGameObject* candidate) {
        if (!IsIgnored(candidate) && IsAwareOfWithin(radius * radius, candidate)) {
            out.push_back(candidate);
            added = true;
        }
    });
    return added;
}

void CAwarenessComponent::SetKeepTimeSeen(bool on) {
    for (TAwarenessEntry& entry : m_entries) {
        if (on) {
            entry.flags |= ENTRY_KEEP_TIME_SEEN;
        } else {
            entry.flags &= ~ENTRY_KEEP_TIME_SEEN;
        }
    }
}

void CAwarenessComponent::SetTimeParameters(float cap, float forgetRate) {
    for (TAwarenessEntry& entry : m_entries) {
        entry.cap = cap;
        entry.forgetRate = forgetRate;
    }
}

// --- Messages and events -----------------------------------------------------------------------------------

void CAwarenessComponent::OnMessage(int message, void* parameter) {
    if (message != kScriptMessage || parameter == nullptr) {
        return;
    }
    const auto* command = static_cast<const SScriptCommand*>(parameter);
    // The command needs at least three whole-number parameters: the full view angle in degrees,
    // the view range and the hearing range. Extra ones are ignored.
    if (command->name != kSetAwareCommand || command->params.size() < 3) {
        return;
    }
    // These values last until the next SetAlertState that has data, which includes an alert or a
    // node change.
    m_viewConeCosine = AwarenessConeCosine(static_cast<float>(command->params[0].intValue));
    m_viewRange = static_cast<float>(command->params[1].intValue);
    m_hearingRange = static_cast<float>(command->params[2].intValue);
}

void CAwarenessComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    // Goes through the virtual HandleEvent, so a derived class can change the reaction there.
    HandleEvent(event);
}

void CAwarenessComponent::HandleEvent(const EventRecord* event) {
    if (event == nullptr || event->id != EVENT_BULLET_TRAVEL || !IsEnabled() || m_owner->IsDead()) {
        return;
    }
    const CGameObject* target = GetTarget();
    // An owner with a living target does not react to passing shots.
    if (target != nullptr && !target->IsDead()) {
        return;
    }
    const auto* shot = static_cast<const EvBulletTravel*>(event);
    const vector3df start(shot->start[0], shot->start[1], shot->start[2]);
    const vector3df end(shot->end[0], shot->end[1], shot->end[2]);
    // Measures from the owner to the nearest point of the shot's path, so a bullet flying past
    // counts even if it was fired and landed far away. The hearing range is used without the
    // controller's awareness factor.
    if (PointSegmentDistanceSq(start, end, m_owner->GetPosition()) < m_hearingRange * m_hearingRange) {
        // The shooter may no longer exist; with a null source the owner is still alerted and still
        // passes the alert on, but no entry is marked.
        SetAlertState(true, true, ObjectHandle::FromNumber(shot->shooter).Get());
    }
}

void CAwarenessComponent::NotifyTargetChange(CGameObject* removed, CGameObject* added) {
    // Lives only for the length of the calls, so a listener must copy what it wants to keep.
    // Either pointer may be null: nothing removed or nothing added.
    STargetChange change{removed, added};
    Notify(m_targetListeners, kTargetMessage, &change);
}

void CAwarenessComponent::Notify(const CListenerSet& listeners, int message, void* parameter) {
    // A listener may leave the set while it is told; the count is read again at each step.
    for (int i = 0; i < listeners.GetCount(); ++i) {
        IComponent* listener = listeners.Get(i);
        if (listener != nullptr && listener->IsEnabled()) {
            listener->OnMessage(message, parameter);
        }
    }
}
