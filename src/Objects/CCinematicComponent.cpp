/*
 * Plays a cinematic from the tracks of its data record. CreateData turns the script texts into
 * functions, Init resolves the object ids, and OnNodesChanged sets the starting state through
 * SetPlaying. While playing, Update moves the clock, fires script events, checks for a skip or the
 * end and then applies the tracks at the new time. Finish undoes the start and is reached from
 * SetPlaying, Skip and EndOrLoop alike. m_time below 0 means the clock stands, m_noCutscene keeps
 * camera and cut-scene mode untouched, and m_objects matches the record's objects by index.
 */
#include "Objects/CCinematicComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentCinematic.h"
#include "Player/CGameCamera.h"
#include "Player/CPlayerCinematicComponent.h"
#include "Player/PlayerComponent.h"
#include "Scene/NodeSearch.h"
#include "Script/CScriptManager.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <cstdio>
#include <string>

namespace {

CAnimationComponent* CinematicAnimationOf(const CGameObject& object) {
    return static_cast<CAnimationComponent*>(object.GetComponent(COMPONENT_ANIMATED));
}

// The level hands out a plain component, so the type id is checked before the cast; a component of
// another type gives null just as a missing one does.
CPlayerCinematicComponent* CinematicPlayerCamera(const CLevel& level) {
    IComponent* component = level.GetPlayerCinematicComponent();
    return component != nullptr && component->GetTypeId() == CPlayerCinematicComponent::kTypeId
               ? static_cast<CPlayerCinematicComponent*>(component)
               : nullptr;
}

// Runs an event's Lua text, which defines the function of that name, and takes the function's key.
ScriptRef CinematicEventFunction(CScriptManager& scripts, const vantor::core::stringc& text, const char* name) {
    scripts.LoadChunk(text.c_str(), text.size(), "trigger", true);
    return scripts.GetFunctionRef(name);
}

} // namespace

CCinematicComponent::CCinematicComponent(CGameObject* owner) : IComponent(owner) {
    // Registered for the component's whole life, so messages can arrive before Init. The
    // destructor must take the listener out again, or the object would keep a pointer to a
    // destroyed one.
    owner->AddMessageListener(this);
}

CCinematicComponent::~CCinematicComponent() {
    m_owner->RemoveMessageListener(this);
}

const CComponentCinematic* CCinematicComponent::GetCinematicData() const {
    return ComponentDataCast<CComponentCinematic>(GetData());
}

// Gives 0 without data, and EndOrLoop treats a duration of 0 or less as one that does not end by
// itself.
int32_t CCinematicComponent::GetDuration() const {
    const CComponentCinematic* data = GetCinematicData();
    return data != nullptr ? data->duration : 0;
}

bool CCinematicComponent::IsSkippable() const {
    const CComponentCinematic* data = GetCinematicData();
    return data != nullptr && data->skippable;
}

// --- Creation ------------------------------------------------------------------------------------------------

void CCinematicComponent::CreateData(CDataStream* stream) {
    if (stream != nullptr) {
        if (IComponentData* own = CreateComponentData(kTypeId, *stream)) {
            // A record is deleted only when this component owns it. If the stream yields no new
            // record, the old one stays in use.
            if (m_ownsData) {
                delete m_data;
            }
            SetData(own);
            m_ownsData = true;
        }
    }
    // Comes after the change of record, because the functions and their times are taken from
    // whichever record is now set.
    BuildScriptEvents();
}

// Gathers the events of the cinematic's own tracks first, then those of the objects' tracks, in
// one list; Skip walks it backwards. Each name must be exactly the one its text defines, since the
// function is looked up by it.
void CCinematicComponent::BuildScriptEvents() {
    m_scriptEvents.clear();
    const CComponentCinematic* data = GetCinematicData();
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (data == nullptr || scripts == nullptr) {
        return;
    }
    const int32_t id = m_owner->GetId();
    char name[96];
    for (size_t t = 0; t < data->scriptTracks.size(); ++t) {
        const std::vector<CContainerTrackCinematicScriptEvent>& events = data->scriptTracks[t].events;
        for (size_t e = 0; e < events.size(); ++e) {
            // Object id, track and event: event 2 of track 0 on object 7 is
            // "Obj7_0_2_OnScriptEvent". The -1 stored as actor says that the event belongs to no
            // animated object.
            std::snprintf(name, sizeof(name), "Obj%d_%zu_%zu_OnScriptEvent", id, t, e);
            m_scriptEvents.push_back({CinematicEventFunction(*scripts, events[e].text, name), events[e].time, -1});
        }
    }
    for (size_t o = 0; o < data->objects.size(); ++o) {
        const CContainerTracksAnimatedObject& object = data->objects[o];
        for (size_t t = 0; t < object.scriptTracks.size(); ++t) {
            const std::vector<CContainerTrackAnimatedScriptEvent>& events = object.scriptTracks[t].events;
            for (size_t e = 0; e < events.size(); ++e) {
                // The object's index comes before track and event, so the same event under object
                // 1 is "Obj7_1_0_2_OnScriptEvent" and cannot clash with the shorter names above.
                std::snprintf(name, sizeof(name), "Obj%d_%zu_%zu_%zu_OnScriptEvent", id, o, t, e);
                m_scriptEvents.push_back(
                    {CinematicEventFunction(*scripts, events[e].text, name), events[e].time, object.objectId});
            }
        }
    }
    if (!data->skipScript.empty()) {
        // Loaded ahead of playing; Skip later only looks up a function by name and starts it.
        scripts->LoadChunk(data->skipScript.c_str(), data->skipScript.size(), "SkipCinematic", true);
    }
}

void CCinematicComponent::Init() {
    // Must come before OnNodesChanged: an automatic start switches the listed objects on, and an
    // empty list would leave them out.
    BuildObjectList();
    if (CAnimationComponent* animation = CinematicAnimationOf(*m_owner)) {
        animation->AddTrackEventListener(this);
        animation->RemoveEndListener(this);
    }
    OnNodesChanged();
}

void CCinematicComponent::BuildObjectList() {
    const CComponentCinematic* data = GetCinematicData();
    CLevel* level = GetLevel();
    // The list is built once. A later call leaves it alone, so the start positions, rotations and
    // scales remain those of the first build.
    if (!m_objects.empty() || data == nullptr || level == nullptr) {
        return;
    }
    for (const CContainerTracksAnimatedObject& animated : data->objects) {
        CGameObject* object = level->GetZoneManager()->FindObject(animated.objectId);
        // An id that names no object of the level keeps its place in the list (the tracks are matched by
        // index) and is skipped like an object destroyed later.
        auto entry = std::make_unique<TCinematicObject>();
        if (object != nullptr) {
            entry->object = object->GetHandle();
            entry->startPosition = object->GetPosition();
            entry->startScale = object->GetScale();
            object->GetRotationQuat(entry->startRotation);
        }
        m_objects.push_back(std::move(entry));
    }
    CGameObject* first = m_objects.empty() ? nullptr : m_objects.front()->object.Get();
    // Only the first object's tree is searched; an empty list or an unresolved first id leaves no
    // camera node.
    m_ownCameraNode = first != nullptr ? FindCameraNode(first->GetSceneNode().get(), nullptr) : nullptr;
}

void CCinematicComponent::OnNodesChanged() {
    const CComponentCinematic* data = GetCinematicData();
    if (data == nullptr) {
        return;
    }
    // Set before SetPlaying, which reads it to decide whether to take the camera and begin the
    // cut-scene.
    m_noCutscene = data->noCutscene;
    SetPlaying(data->autoStart, data->autoStart);
    if (data->autoStart) {
        ClearFired();
        m_noCutscene = true;
    }
    // Three cases: a record that is not skippable gives no skipping, a skippable one without a
    // script the plain kind, and one with a script the kind for which Update itself watches the
    // skip request.
    m_skipMode = !data->skippable ? SKIP_NONE : (data->skipScript.empty() ? SKIP_PLAIN : SKIP_WITH_SCRIPT);
}

void CCinematicComponent::Reset() {
    ClearFired();
}

// Arms every script event again, for a new run or for the next pass of a loop.
void CCinematicComponent::ClearFired() {
    for (TScriptEvent& event : m_scriptEvents) {
        event.fired = false;
    }
}

void CCinematicComponent::OnMessage(int message, void* parameter) {
    if (!m_owner->IsActive()) {
        return;
    }
    if (message == kMessageDeactivated) {
        // Stops with apply set, so Finish runs and camera, player and zone are given back.
        SetPlaying(false, true);
        return;
    }
    if (message != kMessageTrackEvent || parameter == nullptr) {
        return;
    }
    const CLevel* level = GetLevel();
    CPlayerCinematicComponent* camera = level != nullptr ? CinematicPlayerCamera(*level) : nullptr;
    const char* name = static_cast<const STrackEventInfo*>(parameter)->name;
    // The name is tested here because building a string_view from a null pointer is undefined.
    if (camera == nullptr || name == nullptr) {
        return;
    }
    const std::string_view event(name);
    if (event == "stop_control") {
        camera->StopControl();
    } else if (event == "start_control") {
        camera->StartControl();
    }
}

// --- Start and end -------------------------------------------------------------------------------------------

void CCinematicComponent::SetObjectsActive(bool active, bool includeOwner) {
    auto apply = [active](CGameObject& object) {
        object.SetActive(active);
        if (CAnimationComponent* animation = CinematicAnimationOf(object)) {
            animation->SetEnabled(active);
        }
    };
    if (includeOwner) {
        apply(*m_owner);
    }
    for (const std::unique_ptr<TCinematicObject>& entry : m_objects) {
        CGameObject* object = entry->object.Get();
        if (object != nullptr && (includeOwner ? object != m_owner : true)) {
            apply(*object);
        }
    }
}

// Switches the component and its objects on or off. With apply it also does the full start or
// calls Finish; without it the clock is not started and nothing is given back.
void CCinematicComponent::SetPlaying(bool playing, bool apply) {
    // A start while already enabled does nothing, so it does not set the clock back.
    if (playing == IsEnabled()) {
        return;
    }
    CLevel* level = GetLevel();
    if (playing && level != nullptr) {
        level->SetSkipMode(m_skipMode);
    }
    // Changed before the objects are switched: a deactivation message that arrives meanwhile calls
    // SetPlaying again and returns at the first test.
    SetEnabled(playing);
    // Takes apply, not playing. After a full stop it is therefore true, and it is the -1 that
    // Finish puts in m_time that holds Update back.
    m_running = apply;
    SetObjectsActive(playing, true);
    if (!apply) {
        return;
    }
    if (!playing) {
        Finish();
        return;
    }
    m_keepCutscene = false;
    const CComponentCinematic* data = GetCinematicData();
    if (!m_noCutscene) {
        TakeCamera();
    }
    // A negative speed plays backwards, so a record of 5000 ms starts at 5000 and runs down
    // towards 0.
    m_time = data != nullptr && data->speed < 0.0f ? data->duration : 0;
    m_timeFraction = 0.0f;
    if (!m_noCutscene && level != nullptr) {
        level->BeginCutscene({}, m_skipMode, false);
        if (data != nullptr && data->usePlayerCamera) {
            HandOverToPlayerCamera();
        }
    }
    // Held from here until Finish clears it.
    m_owner->SetKeepsZoneActive(true);
}

// Camera tracks in the record need the game camera, which is then held for them. Otherwise a
// camera node in the owner's tree becomes the active camera. With neither, the view stays as it
// is.
void CCinematicComponent::TakeCamera() {
    const CComponentCinematic* data = GetCinematicData();
    CLevel* level = GetLevel();
    CGameCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    if (data != nullptr && !data->cameraTracks.empty()) {
        if (camera != nullptr) {
            camera->Hold();
        }
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = FindCameraNode(m_owner->GetSceneNode().get(), nullptr);
    auto* cameraNode = dynamic_cast<vantor::scene::ICameraSceneNode*>(node.get());
    if (cameraNode == nullptr) {
        return;
    }
    if (camera != nullptr) {
        // The projection is copied before the node becomes active, so it does not show a frame
        // with its own.
        camera->CopyProjectionTo(cameraNode);
    }
    if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
        scene->setActiveCamera(vantor::Ptr<vantor::scene::ICameraSceneNode>(cameraNode));
    }
}

// Needs a level; SetPlaying tests for one before the call. The player component is switched off
// even if there is no cinematic component to take over, and Finish switches it on again.
void CCinematicComponent::HandOverToPlayerCamera() {
    CLevel* level = GetLevel();
    CPlayerCinematicComponent* playerCamera = CinematicPlayerCamera(*level);
    vantor::Ptr<vantor::scene::ISceneNode> node = FindCameraNode(m_owner->GetSceneNode().get(), nullptr);
    if (IComponent* player = level->GetPlayerComponent()) {
        player->SetEnabled(false);
    }
    if (playerCamera == nullptr) {
        return;
    }
    // With no camera node in the owner's tree, the level camera's node is driven instead, and the
    // mode flag tells the player component so.
    if (!node && level->GetCamera() != nullptr) {
        node = level->GetCamera()->GetCameraNode();
        playerCamera->SetLevelCameraMode(true);
    }
    playerCamera->SetCameraNode(node);
    playerCamera->SetEnabled(true);
}

void CCinematicComponent::ReleaseCamera() {
    CLevel* level = GetLevel();
    CGameCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    if (camera == nullptr) {
        return;
    }
    camera->SwitchToPlayer();
    // Asked after SwitchToPlayer, so this is the target followed from now on. The current zone
    // moves to that target's zone before the camera becomes active; a target without a zone leaves
    // it unchanged.
    if (CGameObject* followed = camera->GetTarget(); followed != nullptr && followed->GetZone() != nullptr) {
        level->GetZoneManager()->SetCurrentZone(followed->GetZone());
    }
    camera->MakeActive();
}

// Ends the run, whether by clock, skip or SetPlaying. The listed objects are always switched off
// here, but the owner only if it is one of them; SetPlaying switches the owner before calling
// this.
void CCinematicComponent::Finish() {
    const CComponentCinematic* data = GetCinematicData();
    CLevel* level = GetLevel();
    if (data != nullptr && data->restoreFov && level != nullptr) {
        level->ZoomCamera(kDefaultFov, kRestoreFovMs, true);
    }
    // Update returns at once on a negative time, so nothing moves after this.
    m_time = -1;
    m_timeFraction = 0.0f;
    SetEnabled(false);
    if (data != nullptr && data->usePlayerCamera && level != nullptr) {
        if (CPlayerCinematicComponent* playerCamera = CinematicPlayerCamera(*level)) {
            playerCamera->SetEnabled(false);
        }
        if (IComponent* player = level->GetPlayerComponent()) {
            player->SetEnabled(true);
        }
    }
    const bool skipped = level != nullptr && level->GetSkipRequest() != 0;
    // m_keepCutscene leaves the camera and the cut-scene mode as they are for whatever follows,
    // but a skip request overrides it. With m_noCutscene set neither was taken, so neither is
    // given back.
    if ((!m_keepCutscene || skipped) && !m_noCutscene) {
        ReleaseCamera();
    }
    for (const std::unique_ptr<TCinematicObject>& entry : m_objects) {
        if (CGameObject* object = entry->object.Get()) {
            object->SetActive(false);
            if (CAnimationComponent* animation = CinematicAnimationOf(*object)) {
                animation->SetEnabled(false);
            }
        }
    }
    ClearFired();
    if (!m_noCutscene) {
        if ((!m_keepCutscene || skipped) && level != nullptr) {
            level->SkipCutscene();
        }
        // A later start of this component stays out of the camera and the cut-scene mode until
        // OnNodesChanged takes the data's setting again.
        m_noCutscene = true;
    }
    m_owner->SetKeepsZoneActive(false);
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        // Sent last, so a listener finds the clock stopped and camera and objects already
        // released.
        events->SendEvent(EvCinematicEnd(m_owner->GetId()));
    }
}

// --- The clock -----------------------------------------------------------------------------------------------

void CCinematicComponent::Update(int elapsedMs) {
    const CComponentCinematic* data = GetCinematicData();
    if (!m_running || m_time < 0 || data == nullptr) {
        return;
    }
    // Whole milliseconds of elapsed x speed; the rest is carried so that a speed of 0.02 on 16 ms frames
    // still moves the clock (0.32 ms a frame on average).
    const float advance = static_cast<float>(elapsedMs) * data->speed + m_timeFraction;
    // The cast cuts toward zero, so the carried part keeps its sign. At 0.02 on 16 ms frames the
    // sums are 0.32, 0.64, 0.96 and 1.28; the fourth moves the clock by 1 and carries 0.28.
    // Playing backwards, -1.28 gives -1 and carries -0.28.
    const auto whole = static_cast<int32_t>(advance);
    m_timeFraction = advance - static_cast<float>(whole);
    m_time += whole;

    // Comes before the end test, so events in the last step still run: with a duration of 5000 and
    // a step from 4984 to 5000, an event at 4990 fires before Finish.
    FireScriptEvents();
    if (m_skipMode == SKIP_WITH_SCRIPT) {
        const CLevel* level = GetLevel();
        if (level != nullptr && level->GetSkipRequest() != 0) {
            Skip();
            // Skip has run Finish, so the tracks must not move the objects once more.
            return;
        }
    }
    // The tracks below are applied after a loop has wrapped the clock, so they use the time within
    // the new pass.
    if (EndOrLoop()) {
        return;
    }
    ApplyAnimationEvents();
    ApplyCameraTrack();
    // The index picks the object's record in the data, which is why a lost object is passed over
    // and not removed.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CGameObject* object = m_objects[i]->object.Get();
        if (object == nullptr) {
            continue;
        }
        ApplyPositionTracks(*object, *m_objects[i], i);
        ApplyRotationTracks(*object, *m_objects[i], i);
        ApplyScaleTracks(*object, *m_objects[i], i);
    }
}

void CCinematicComponent::FireScriptEvents() {
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (scripts == nullptr) {
        return;
    }
    for (TScriptEvent& event : m_scriptEvents) {
        // Strictly before the clock: an event at 0 waits for the first whole millisecond. The flag
        // keeps it from starting again on every later update.
        if (event.time < m_time && !event.fired) {
            // Set just before the thread starts, so the function can read which object it runs
            // for; -1 for the cinematic's own events.
            scripts->SetGlobalNumber("CurrentActor", event.actor);
            scripts->StartThread(event.function.Get(), 0, nullptr, -1);
            event.fired = true;
        }
    }
}

// Stops the event threads, starts the skip function if there is one and then ends the cinematic.
// Update calls it after testing the data for null.
void CCinematicComponent::Skip() {
    const CComponentCinematic* data = GetCinematicData();
    if (CScriptManager* scripts = CScriptManager::GetInstance()) {
        // A thread stopped from inside its own run ends when that run returns (the host defers it).
        if (!data->scriptTracks.empty()) {
            // Backwards, so the threads of the objects' events, added last, stop before the
            // cinematic's own. All this precedes the skip function, which then does not run beside
            // them.
            for (auto event = m_scriptEvents.rbegin(); event != m_scriptEvents.rend(); ++event) {
                scripts->StopThreadForKey(event->function.Get());
            }
        }
        // For object 7 this is "Obj7_Default"; if no such function exists, the skip just finishes.
        const std::string name = "Obj" + std::to_string(m_owner->GetId()) + "_Default";
        const ScriptRef skip = scripts->GetFunctionRef(name.c_str());
        if (skip.IsFunction()) {
            scripts->StartThread(skip.Get(), 0, nullptr, -1);
        }
    }
    Finish();
}

// True means that Finish has run and the caller must stop; false that the clock holds a time to
// apply, wrapped if the record loops.
bool CCinematicComponent::EndOrLoop() {
    const CComponentCinematic* data = GetCinematicData();
    const int32_t duration = data->duration;
    if (duration <= 0) {
        return false;
    }
    if (data->speed > 0.0f) {
        if (m_time < duration) {
            return false;
        }
        if (!data->loop) {
            Finish();
            return true;
        }
        ClearFired();
        // Keeps the overshoot: 5010 with a duration of 5000 goes on at 10. Events before 10 fire
        // in the next update, as this one has already fired its own.
        m_time %= duration;
        return false;
    }
    // Reached for negative speeds and for 0, where the clock stands still and so does not end.
    if (m_time >= 0) {
        return false;
    }
    if (!data->loop) {
        Finish();
        return true;
    }
    ClearFired();
    // The remainder of a negative number is negative or 0 in C++, so the duration is added: -30
    // with 5000 gives 4970.
    m_time = m_time % duration + duration;
    // An exact multiple, such as -5000, has remainder 0 and lands on 5000; it is brought to 0 to
    // stay below the duration.
    if (m_time >= duration) {
        m_time -= duration;
    }
    return false;
}
