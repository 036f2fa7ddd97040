#pragma once

#include "Events/IEventRecv.h"
#include "Math/CapsuleTests.h"
#include "Objects/IComponent.h"
#include "Script/ScriptRef.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

class CComponentInteractive;
class CComponentInteractive_Global;
class CStatesSetComponent;

// The behaviour of component type id 68: an object the player uses (a console, a door switch, a panel, a
// device opened by the hacking minigame). Its configuration (type 69) gives its use volume as capsules,
// its 3-D use and button nodes, its sounds and flags. The player's behaviour tests ContainsCapsule and calls
// SetInRange on entering and leaving; a use (message 28, a won or lost minigame) plays sounds, switches the
// object's state set through "EnterRange", "ExitRange" and "Interact" and starts the level-script hooks
// "Obj<id>_OnEnter", "Obj<id>_OnExit", "Obj<id>_OnMinigameWin" and "Obj<id>_OnMinigameLose". A one-shot
// object disarms its OnEnter hook on its first use.
//
// An object without a configuration record is never in range and never used. Hooks run as script threads,
// so a hook that deletes or disables the object does it after the component's own work for the call.
class CInteractiveComponent : public IComponent, public IEventRecv {
public:
    static constexpr int32_t kTypeId = 68;
    static constexpr int kMessageUse = 28;
    static constexpr int kMessageRelease = 29;

    explicit CInteractiveComponent(CGameObject* owner);
    ~CInteractiveComponent() override;

    // The type-69 record: owned, or a template's used in place.
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    void Init() override;
    // Rebuilds the capsules, runs the script and finds the hooks and nodes again; re-arms both hooks.
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // The state row of layer 0 (-1 without a state set) and the two armed flags.
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;
    // Hides every node; switching off also leaves range.
    void SetEnabled(bool enabled) override;
    // EvMinigame of this object.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // True when one of the world capsules overlaps the capsule; false without capsules.
    bool ContainsCapsule(const SCapsule& capsule) const;
    // A player entered (or left) range; showUi for the local player.
    void SetInRange(bool inRange, bool showUi);
    void Interact();
    // A peer used the object.
    void OnRemoteUse();
    void PlayUseSound() const;
    bool UsesTool() const;
    bool GetStationFlag() const;

    const CComponentInteractive* GetInteractiveData() const;
    const CComponentInteractive_Global* GetConfig() const { return m_config; }
    const std::vector<SCapsule>& GetWorldCapsules() const { return m_worldCapsules; }
    bool IsEnterArmed() const { return m_enterArmed; }
    bool IsWinArmed() const { return m_winArmed; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetUseNode() const { return m_useNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetUsedNode() const { return m_usedNode; }

private:
    using NodePtr = vantor::Ptr<vantor::scene::ISceneNode>;

    void PlaySoundAtOwner(const char* name) const;
    void StartHook(const ScriptRef& hook, int argCount, int32_t argument) const;
    void SwitchState(int row, uint32_t flags) const;
    NodePtr FindNode(const char* name) const;
    static void Show(const NodePtr& node, bool visible);
    static bool IsShown(const NodePtr& node);
    static SCapsule Transform(const SCapsule& local, const vantor::core::matrix4& matrix);

    const CComponentInteractive_Global* m_config = nullptr;
    bool m_configShared = false;
    CStatesSetComponent* m_states = nullptr;
    std::vector<SCapsule> m_localCapsules;
    std::vector<SCapsule> m_worldCapsules;
    std::vector<NodePtr> m_capsuleNodes;
    std::vector<vantor::core::matrix4> m_capsuleMatrices;
    ScriptRef m_onEnter;
    ScriptRef m_onExit;
    ScriptRef m_onMinigameWin;
    ScriptRef m_onMinigameLose;
    bool m_enterArmed = true;
    bool m_winArmed = true;
    NodePtr m_useNode;
    NodePtr m_usePressedNode;
    NodePtr m_usedNode;
    int32_t m_useTouch = -1;
    std::vector<NodePtr> m_buttonNodes;
    std::vector<NodePtr> m_buttonPressedNodes;
    std::vector<int32_t> m_buttonTouches;
    int m_idleState = -1;
    int m_enterRangeState = -1;
    int m_inRangeState = -1;
    int m_exitRangeState = -1;
    int m_interactState = -1;
    int32_t m_playersInRange = 0;
};
