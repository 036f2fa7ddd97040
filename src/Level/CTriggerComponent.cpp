/*
 * Turns the movement of activators through a volume into level-script hooks. CreateData looks the
 * hook functions up, then Init makes the volume and the inverse matrix the tests rely on. While
 * m_pendingFireTime is 0, Update scans: candidates go through CheckObject and ClassifyMovement to
 * FireHook. Otherwise RunPendingHook waits for the session time to reach it. FireHook starts the
 * script at once or, on the host of a synchronised trigger, parks it in the pending fields, which
 * the public setters can fill as well.
 */
#include "Level/CTriggerComponent.h"

#include "AI/CAIController.h"
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/TriggerVolumes.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentTrigger.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptArg.h"

#include "vantor/memory/SProcessBufferAllocator.h"

#include <string>
#include <vector>

namespace {

// The hook names by kind, each formatted with the trigger's id.
constexpr const char* kHookSuffixes[CTriggerComponent::kHookCount] = {"_WhileIn", "_WhileOut", "_OnExit", "_OnEnter"};

// What ClassifyMovement answers for an activator that crossed the volume within one frame.
constexpr int32_t kPassedThrough = -2;

// The kind-1 actor types are mask bits: 32 and above have none.
constexpr uint32_t kActorTypeCount = 32;

// Null is taken throughout as single player.
GameMpManager* Session() {
    return GameMpManager::GetMultiplayerGame();
}

// The activator's vertical segment from a point (its feet), with its collision height and radius.
SCapsule ActivatorSegment(const CGameObject& object, const vantor::core::vector3df& feet) {
    return SCapsule{feet, feet + vantor::core::vector3df(0.0f, 0.0f, object.GetCollisionHeight()),
                    object.GetCollisionRadius()};
}

} // namespace

CTriggerComponent::CTriggerComponent(CGameObject* owner) : IComponent(owner) {}

CTriggerComponent::~CTriggerComponent() = default;

const CComponentTrigger* CTriggerComponent::GetTriggerData() const {
    return ComponentDataCast<CComponentTrigger>(GetData());
}

// Kinds outside 0 to 3, such as HOOK_NONE and kPassedThrough, give -1, so any classification can
// be passed in. Callers take a negative key as "no hook".
int CTriggerComponent::GetHookKey(int32_t kind) const {
    return kind >= 0 && kind < kHookCount ? m_hookRefs[static_cast<size_t>(kind)].Get() : -1;
}

void CTriggerComponent::CreateData(CDataStream* stream) {
    // A record of its own from the stream, else the template's.
    IComponent::CreateData(stream);
    const CComponentTrigger* data = GetTriggerData();
    if (data == nullptr) {
        return;
    }
    auto base = std::make_unique<CComponentBase>();
    base->id = data->id;
    base->position = data->position;
    base->rotation = data->rotation;
    base->scale = data->scale;
    base->visible = data->initiallyActive;
    m_owner->ApplyBaseRecord(base.release(), true);

    CScriptManager* scripts = CScriptManager::GetInstance();
    if (scripts == nullptr) {
        return;
    }
    // The chunk has to run before the lookup below, because running it can define the hook
    // functions.
    if (!data->script.empty()) {
        scripts->LoadChunk(data->script.c_str(), data->script.size(), "trigger", true);
    }
    // Id 12 gives "Obj12_WhileIn", "Obj12_WhileOut", "Obj12_OnExit" and "Obj12_OnEnter", in the
    // order of EHook, so the loop index is also the hook kind.
    const std::string prefix = "Obj" + std::to_string(data->id);
    for (int kind = 0; kind < kHookCount; ++kind) {
        ScriptRef ref = scripts->GetFunctionRef((prefix + kHookSuffixes[kind]).c_str());
        // A script value of that name which is not a function leaves the slot empty and counts as
        // no hook.
        m_hookRefs[static_cast<size_t>(kind)] = ref.IsFunction() ? std::move(ref) : ScriptRef();
    }
}

void CTriggerComponent::Init() {
    const CComponentTrigger* data = GetTriggerData();
    if (data == nullptr) {
        return;
    }
    m_remainingRuns = data->runCount;
    ResolveTarget();
    // A repeated Init re-arms the runs and finds the target again but keeps the first volume.
    if (!m_initialised) {
        BuildVolume();
        m_initialised = true;
    }
    m_owner->SetActive(data->initiallyActive);

    const vantor::core::matrix4 world = ObjectWorldMatrix(*m_owner);
    // A matrix that cannot be inverted (a scale of 0) leaves the inverse as it was.
    vantor::core::matrix4 inverse;
    if (world.getInverse(inverse)) {
        m_inverseWorld = inverse;
    }
    m_owner->SetUpdatePass(kUpdatePass);
}

// With target id -1, a synchronised trigger in a session takes a participant by selector: 1 gives
// index 0, 2 gives index 1, and other values leave the target empty, which sends ScanActivators on
// to the participants. An id that is not found falls back to the level's player.
void CTriggerComponent::ResolveTarget() {
    const CComponentTrigger* data = GetTriggerData();
    CLevel* level = GetLevel();
    CGameObject* target = nullptr;
    if (data->targetId == -1) {
        GameMpManager* session = Session();
        if (session != nullptr && data->synchronised) {
            const int32_t index = data->playerSelector == 1 ? 0 : data->playerSelector == 2 ? 1 : -1;
            const MpPlayer* participant = index >= 0 ? session->FindPlayer(index) : nullptr;
            target = participant != nullptr ? participant->gameObject : nullptr;
        } else if (level != nullptr) {
            target = level->GetPlayer();
        }
    } else if (level != nullptr) {
        target = level->FindObject(data->targetId);
        if (target == nullptr) {
            target = level->GetPlayer();
        }
    }
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle();
}

void CTriggerComponent::BuildVolume() {
    m_volume = MakeTriggerVolume(*m_owner);
}

void CTriggerComponent::SaveState(CDataStream& stream) {
    stream.WriteInt(m_remainingRuns);
}

// Has to come after Init, which would overwrite the restored count with the record's.
void CTriggerComponent::LoadState(CDataStream& stream) {
    m_remainingRuns = stream.ReadInt();
}

void CTriggerComponent::ResetRunCount() {
    const CComponentTrigger* data = GetTriggerData();
    m_remainingRuns = data != nullptr ? data->runCount : 0;
}

// An unknown kind stores HOOK_NONE with key -1: RunPendingHook then starts no script but still
// clears the pending time.
void CTriggerComponent::SelectPendingHook(int32_t kind) {
    m_pendingKind = kind >= 0 && kind < kHookCount ? kind : HOOK_NONE;
    m_pendingKey = GetHookKey(kind);
}

// --- Deciding ---------------------------------------------------------------------------------------

bool CTriggerComponent::IsRotated() const {
    // One non-zero angle is enough to choose the local test, since the world test of a volume
    // ignores rotation.
    const vantor::core::vector3df& rotation = GetTriggerData()->rotation;
    return rotation.X != 0.0f || rotation.Y != 0.0f || rotation.Z != 0.0f;
}

bool CTriggerComponent::TestSegment(const SCapsule& segment, bool local) const {
    if (!local) {
        return m_volume->TestWorld(segment);
    }
    // Only the two end points are transformed. The radius stays in world units, and a volume that
    // uses it has to scale it itself.
    SCapsule moved = segment;
    moved.start = m_inverseWorld.transformVect(segment.start);
    moved.end = m_inverseWorld.transformVect(segment.end);
    return m_volume->TestLocal(moved);
}

// Nothing is remembered per activator: the answer comes from the object's previous and current
// positions alone. An object that was already standing inside when the trigger was switched on
// therefore gives HOOK_WHILE_IN, not HOOK_ON_ENTER.
int32_t CTriggerComponent::ClassifyMovement(CGameObject* object) {
    m_activator = object->GetHandle();
    const SCapsule previous = ActivatorSegment(*object, object->GetPreviousPosition());
    const SCapsule current = ActivatorSegment(*object, object->GetPosition());
    const bool local = IsRotated();
    const bool wasIn = TestSegment(previous, local);
    const bool isIn = TestSegment(current, local);
    if (isIn) {
        return wasIn ? HOOK_WHILE_IN : HOOK_ON_ENTER;
    }
    if (wasIn) {
        return HOOK_ON_EXIT;
    }
    // Both ends are outside, so the path of the feet is tested, with radius 0. Feet going from x
    // -5 to 5 through a box spanning -1 to 1 are never inside at a frame's end, yet the path meets
    // the box.
    const SCapsule swept{object->GetPreviousPosition(), object->GetPosition(), 0.0f};
    return TestSegment(swept, local) ? kPassedThrough : HOOK_WHILE_OUT;
}

int32_t CTriggerComponent::Classify(CGameObject* object) {
    const int32_t movement = ClassifyMovement(object);
    if (movement == kPassedThrough) {
        return GetHookKey(HOOK_ON_EXIT) >= 0 ? HOOK_ON_EXIT : GetHookKey(HOOK_ON_ENTER) >= 0 ? HOOK_ON_ENTER : -1;
    }
    return GetHookKey(movement) >= 0 ? movement : -1;
}

bool CTriggerComponent::CheckObject(CGameObject* object) {
    // A null object is normal here: the scans pass handles whose object may have gone since they
    // were collected.
    if (object == nullptr || m_volume == nullptr || GetTriggerData() == nullptr) {
        return false;
    }
    const int32_t movement = ClassifyMovement(object);
    const int32_t id = object->GetId();
    bool ran = false;
    if (movement == kPassedThrough) {
        // On a synchronised host, the first hook sets m_pendingFireTime; once that is non-zero
        // IsLive fails, and the second hook is not fired.
        for (const int32_t kind : {HOOK_ON_ENTER, HOOK_ON_EXIT}) {
            if (GetHookKey(kind) >= 0) {
                FireHook(kind, id);
                ran = true;
                // The entry's hook may have used up or switched off the trigger.
                if (!IsLive()) {
                    break;
                }
            }
        }
    } else if (GetHookKey(movement) >= 0) {
        FireHook(movement, id);
        ran = true;
    }
    // A deferred hook has not started yet, so the host keeps the activator until RunPendingHook
    // releases it.
    if (!IsSynchronisedHost()) {
        m_activator.Reset();
    }
    return ran;
}

void CTriggerComponent::FireHook(int32_t kind, int32_t objectId) {
    const int key = GetHookKey(kind);
    if (key < 0) {
        return;
    }
    const bool deferred = IsSynchronisedHost();
    // A count of 2 switches the trigger off at the second firing. A record count of 0 or below is
    // not counted down and sets no limit. A deferred firing must leave the owner active for now,
    // because Update skips inactive owners and the pending hook would never start.
    if (m_remainingRuns > 0 && --m_remainingRuns == 0) {
        m_pendingSwitchOff = true;
        if (!deferred) {
            m_owner->SetActive(false);
        }
    }
    if (!deferred) {
        StartHook(key, objectId);
        return;
    }
    GameMpManager* session = Session();
    const CComponentTrigger* data = GetTriggerData();
    // At session time 12000 a delayed trigger fires at 12500. Without the delay the time is 12000,
    // already reached when the host next updates. The session cannot be null here, as
    // IsSynchronisedHost has checked it.
    m_pendingFireTime = session->GetSessionTime() + (data->delayed ? kSyncDelayMs : 0);
    m_pendingKind = kind;
    m_pendingKey = key;
    m_pendingArgument = objectId;
    session->MP_ServerSendUnreliableTriggerAction(m_owner, kind, m_pendingFireTime);
}

void CTriggerComponent::StartHook(int key, int32_t argument) {
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (scripts == nullptr) {
        return;
    }
    // A hook that cannot start (no free slot, or already running) is not retried.
    const ScriptArg arg = ScriptArg::Integer(argument);
    scripts->StartThread(key, 1, &arg, m_owner->GetId());
}

bool CTriggerComponent::IsSynchronisedHost() const {
    const GameMpManager* session = Session();
    const CComponentTrigger* data = GetTriggerData();
    return session != nullptr && session->IsServer() && data != nullptr && data->synchronised;
}

// The host decides for players on every trigger, a client only on those that are not synchronised.
// The trigger data must exist, which Update has checked.
bool CTriggerComponent::DecidesForPlayers() const {
    const GameMpManager* session = Session();
    if (session == nullptr) {
        return false;
    }
    return session->IsServer() || !GetTriggerData()->synchronised;
}

// A pending hook makes the trigger not live, so a second decision cannot overwrite the first
// before it fires.
bool CTriggerComponent::IsLive() const {
    return m_owner->IsActive() && m_pendingFireTime == 0;
}

// --- The frame --------------------------------------------------------------------------------------

void CTriggerComponent::Update(int /*elapsedMs*/) {
    if (!m_owner->IsActive() || m_volume == nullptr || GetTriggerData() == nullptr) {
        return;
    }
    // Movement during the wait is not classified: someone entering within a delayed trigger's 500
    // ms starts nothing.
    if (m_pendingFireTime == 0) {
        ScanActivators();
    } else {
        RunPendingHook();
    }
}

void CTriggerComponent::ScanActivators() {
    const CComponentTrigger* data = GetTriggerData();
    CLevel* level = GetLevel();
    GameMpManager* session = Session();
    if (data->activatorKind == 1) {
        // Handles first: a hook may delete or pool any of them while the scan goes on. The list lives in the
        // thread's scratch heap for the scan: a trigger scans every frame.
        std::vector<ObjectHandle, vantor::core::SProcessBufferAllocator<ObjectHandle>> activators;
        const auto mask = static_cast<uint32_t>(data->mask);
        if ((mask & kPlayersMaskBit) != 0) {
            if (session == nullptr) {
                if (CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr) {
                    activators.push_back(player->GetHandle());
                }
            } else if (DecidesForPlayers()) {
                for (const MpPlayer& participant : session->GetPlayers()) {
                    if (participant.gameObject != nullptr && participant.gameObject->IsActive()) {
                        activators.push_back(participant.gameObject->GetHandle());
                    }
                }
            }
        }
        if (const CAIController* ai = GetAIController()) {
            for (CGameObject* actor : ai->GetActiveEnemies()) {
                // A target class of 0x85 gives type 5, which needs mask bit 0x20. The range check
                // must precede the shift, since shifting a 32-bit value by 32 or more is
                // undefined.
                const uint32_t type = actor->GetTargetClass() & 0x7Fu;
                if (type < kActorTypeCount && (mask & (1u << type)) != 0) {
                    activators.push_back(actor->GetHandle());
                }
            }
        }
        for (const ObjectHandle& handle : activators) {
            if (!IsLive()) {
                break;
            }
            CheckObject(handle.Get());
        }
        return;
    }
    // The handle is empty when ResolveTarget found nothing or the target has gone since.
    // Participants are then tried, and without a session nothing is tested.
    if (CGameObject* target = m_target.Get()) {
        CheckObject(target);
        return;
    }
    if (session != nullptr && DecidesForPlayers()) {
        ScanParticipants(data->playerSelector != 3);
    }
}

void CTriggerComponent::ScanParticipants(bool runHooks) {
    GameMpManager* session = Session();
    if (!runHooks) {
        // Selector 3 ("both"): the first participant is classified while alive and the second while dead;
        // neither runs a hook. What the setting should do is not settled.
        const std::vector<MpPlayer>& players = session->GetPlayers();
        if (!players.empty() && players[0].gameObject != nullptr && !players[0].gameObject->IsDead()) {
            Classify(players[0].gameObject);
        }
        if (players.size() > 1 && players[1].gameObject != nullptr && players[1].gameObject->IsDead()) {
            Classify(players[1].gameObject);
        }
        return;
    }
    std::vector<ObjectHandle, vantor::core::SProcessBufferAllocator<ObjectHandle>> candidates;
    for (const MpPlayer& participant : session->GetPlayers()) {
        CGameObject* object = participant.gameObject;
        if (object != nullptr && object->IsActive() && !object->IsDead() && participant.triggerCountdownMs <= 0) {
            candidates.push_back(object->GetHandle());
        }
    }
    for (const ObjectHandle& handle : candidates) {
        if (!IsLive()) {
            break;
        }
        // The first participant with a hook to run ends the scan, so at most one, the earliest in
        // the list, is served per frame.
        if (CheckObject(handle.Get())) {
            break;
        }
    }
}

void CTriggerComponent::RunPendingHook() {
    GameMpManager* session = Session();
    if (session == nullptr) {
        // The session ended with a hook pending: it is dropped.
        m_pendingFireTime = 0;
        m_resendCount = 0;
        return;
    }
    if (session->GetSessionTime() < m_pendingFireTime) {
        // The message is unreliable, so the host repeats it once per update while it waits, up to
        // seven sends with the first. A client only waits.
        if (session->IsServer() && m_resendCount < kMaxResends) {
            ++m_resendCount;
            session->MP_ServerSendUnreliableTriggerAction(m_owner, m_pendingKind, m_pendingFireTime);
        }
        return;
    }
    // Cleared before the hook starts, so that a fire time set during the start is not wiped.
    m_resendCount = 0;
    m_pendingFireTime = 0;
    if (m_pendingKey >= 0) {
        StartHook(m_pendingKey, m_pendingArgument);
    }
    // The switch-off that FireHook put off for a used-up run count happens here, once the hook has
    // been started.
    if (m_pendingSwitchOff) {
        m_owner->SetActive(false);
        m_pendingSwitchOff = false;
    }
    m_activator.Reset();
}
