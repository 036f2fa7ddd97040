#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Script/ScriptRef.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CComponentCinematic;

// The behaviour of component type 65: a cinematic that plays its tracks against a millisecond clock of its
// own. It moves, turns and scales other level objects (the animated objects), plays their clips at given
// times, drives the level camera along its camera track and starts Lua functions at given times. Unless told
// not to it takes the camera and puts the level into cut-scene mode, optionally handing the view to the
// player's cinematic camera; it can be skipped by the player, loop and play backwards, and announces its end
// with EvCinematicEnd (scripts wait on it as "CinematicEnd_<id>").
//
// The enabled flag doubles as the playing flag. The animated objects are kept as handles: one destroyed or
// returned to its pool while the cinematic plays is skipped.
class CCinematicComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 65;
    // The owner was deactivated in an active zone or its scene node was unloaded.
    static constexpr int kMessageDeactivated = 25;
    // An animation track event of the owner's animation (a STrackEventInfo).
    static constexpr int kMessageTrackEvent = 8;
    // Key times at or above this never count as a next key.
    static constexpr int32_t kNoKeyTime = 99999;
    // The field of view a cinematic with RestoreFov gives back, and how fast.
    static constexpr float kDefaultFov = 70.0f;
    static constexpr int32_t kRestoreFovMs = 200;
    // skipMode values.
    enum ESkipMode : int32_t { SKIP_NONE = 0, SKIP_PLAIN = 1, SKIP_WITH_SCRIPT = 2 };

    // One Lua function started at a time of the clock; actor is the animated object's id, -1 for the
    // cinematic's own script tracks.
    struct TScriptEvent {
        ScriptRef function;
        int32_t time = 0;
        int32_t actor = -1;
        bool fired = false;
    };

    // An animated object and its transform when the list was built.
    struct TCinematicObject {
        ObjectHandle object;
        vantor::core::vector3df startPosition;
        vantor::core::vector3df startScale{1.0f, 1.0f, 1.0f};
        vantor::core::quaternion startRotation;
    };

    explicit CCinematicComponent(CGameObject* owner);
    ~CCinematicComponent() override;

    // With a stream a record of its own, else the template's; then the event functions and the skip script.
    void CreateData(CDataStream* stream) override;
    // The animated objects, the animation listeners, then OnNodesChanged.
    void Init() override;
    // Takes the data's cut-scene, auto-start and skip settings again.
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Starts (playing true) or stops the cinematic; without apply only the active flags change, with apply a
    // start takes the camera and the cut-scene mode and a stop finishes.
    virtual void SetPlaying(bool playing, bool apply);
    // Ends the cinematic: camera and cut-scene back, objects deactivated, EvCinematicEnd sent.
    void Finish();

    int32_t GetDuration() const;
    bool IsSkippable() const;
    void SetKeepCutscene(bool keep) { m_keepCutscene = keep; }

    const CComponentCinematic* GetCinematicData() const;
    int32_t GetTime() const { return m_time; }
    bool IsPlaying() const { return IsEnabled(); }
    bool IsRunning() const { return m_running; }
    bool GetNoCutscene() const { return m_noCutscene; }
    bool GetKeepCutscene() const { return m_keepCutscene; }
    int32_t GetSkipMode() const { return m_skipMode; }
    const std::vector<TScriptEvent>& GetScriptEvents() const { return m_scriptEvents; }
    const std::vector<std::unique_ptr<TCinematicObject>>& GetObjects() const { return m_objects; }

private:
    void BuildScriptEvents();
    void BuildObjectList();
    void ClearFired();
    void FireScriptEvents();
    // The player's skip: stops the event threads, runs "Obj<id>_Default" and finishes.
    void Skip();
    // True when the cinematic ended (and finished) on this update.
    bool EndOrLoop();
    void TakeCamera();
    void HandOverToPlayerCamera();
    void ReleaseCamera();
    void SetObjectsActive(bool active, bool includeOwner);

    // The tracks at the clock's time.
    void ApplyAnimationEvents();
    void ApplyCameraTrack();
    void ApplyPositionTracks(CGameObject& object, const TCinematicObject& entry, size_t index);
    void ApplyRotationTracks(CGameObject& object, const TCinematicObject& entry, size_t index);
    void ApplyScaleTracks(CGameObject& object, const TCinematicObject& entry, size_t index);

    std::vector<std::unique_ptr<TCinematicObject>> m_objects;
    vantor::Ptr<vantor::scene::ISceneNode> m_ownCameraNode;
    std::vector<TScriptEvent> m_scriptEvents;
    int32_t m_time = -1;
    // The part of elapsed x speed below a whole millisecond, carried to the next update so that slow speeds
    // still advance the clock.
    float m_timeFraction = 0.0f;
    bool m_noCutscene = false;
    bool m_running = true;
    bool m_keepCutscene = false;
    int32_t m_skipMode = SKIP_NONE;
};
