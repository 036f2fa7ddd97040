#pragma once

#include "Events/IEventRecv.h"
#include "Math/CapsuleTests.h"
#include "Objects/IComponent.h"
#include "Objects/IInteractButton.h"
#include "Script/ScriptRef.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/line3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CComponentInteractive;
class CComponentInteractive_Global;
class CStatesSetComponent;

// The behaviour of component type id 68: an object the player uses (a console, a door switch, a panel, a
// device opened by the hacking minigame). Its configuration (type 69) gives its use volume as capsules,
// its 3-D use and button nodes, its sounds and flags. The player's behaviour tests ContainsCapsule and calls
// SetInRange on entering and leaving. The player uses it through the interface's use button (message 28),
// by tapping its 3-D use node or one of its 3-D button nodes (HandleTouch), or by one of its 2-D buttons
// drawn from "controls.bsprite". A use plays sounds, switches the object's state set through "EnterRange",
// "ExitRange" and "Interact", starts the level-script hooks "Obj<id>_OnEnter", "Obj<id>_OnExit",
// "Obj<id>_OnMinigameWin" and "Obj<id>_OnMinigameLose", may push the hacking minigame or put the player into
// its tool or station mode, and in a session is told to the peers (message 106). A one-shot object disarms
// its OnEnter hook on its first use.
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
    // A touch pressed (pressed true) or released at the screen point (x, y): first the 3-D button nodes, then
    // the use node. A node hit on a press shows its pressed node until the same touch is released; released
    // over it, it is used, released elsewhere nothing happens.
    void HandleTouch(int32_t x, int32_t y, bool pressed, uintptr_t touch);
    void Interact();
    // A peer used the object up (message 106 state 0): it switches to its used form.
    void SetUsed();
    // Shows or removes the row of 2-D buttons (nothing without configured buttons).
    void ShowButtons(bool show);
    // Enables a 2-D button; shown buttons are rebuilt so that the change shows.
    void SetButtonEnabled(int index, bool enabled);
    // Enables every 2-D button; shown buttons are not rebuilt.
    void SetAllButtonsEnabled(bool enabled);
    // Draws the shown buttons that are enabled.
    void DrawButtons(int32_t value);
    void PlayUseSound() const;
    bool UsesTool() const;
    bool GetStationFlag() const;
    // Where the player stands for the tool and station modes: the world position and the Y axis of the
    // configuration's attach node (the owner's position and (0, 1, 0) without that node).
    vantor::core::vector3df GetAttachPosition() const;
    vantor::core::vector3df GetAttachDirection() const;

    // One availability bit per seat of a vehicle's use prompt (all set at the start). Changing one while the
    // local player is in range shows the use button again exactly when some slot is left.
    void SetSlotAvailable(int slot, bool available);
    void SetAllSlotsAvailable(bool available) { m_slotBits = available ? ~0u : 0u; }
    bool IsSlotAvailable(int slot) const { return slot >= 0 && slot < 32 && (m_slotBits >> slot & 1u) != 0; }
    uint32_t GetSlotBits() const { return m_slotBits; }

    const CComponentInteractive* GetInteractiveData() const;
    const CComponentInteractive_Global* GetConfig() const { return m_config; }
    const std::vector<SCapsule>& GetWorldCapsules() const { return m_worldCapsules; }
    // The level script's action for leaving the object ("Obj<id>_OnExit"): a ride's action button runs it.
    bool HasExitAction() const { return m_onExit.IsFunction(); }
    bool IsEnterArmed() const { return m_enterArmed; }
    bool IsWinArmed() const { return m_winArmed; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetUseNode() const { return m_useNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetUsedNode() const { return m_usedNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetUsePressedNode() const { return m_usePressedNode; }
    const std::vector<std::unique_ptr<IInteractButton>>& GetButtons() const { return m_buttonSprites; }
    const std::vector<bool>& GetButtonsEnabled() const { return m_buttonEnabled; }
    static constexpr const char* kButtonSheet = "controls.bsprite";

private:
    using NodePtr = vantor::Ptr<vantor::scene::ISceneNode>;

    void PlaySoundAtOwner(const char* name) const;
    void StartHook(const ScriptRef& hook, int argCount, int32_t argument) const;
    void SwitchState(int row, uint32_t flags) const;
    NodePtr FindNode(const char* name) const;
    // The touch ray of the active camera through the screen point, its start moved 0.1 towards its end.
    static vantor::core::line3df TouchRay(int32_t x, int32_t y);
    // The ray picks the node: the nearest node of its subtree on the ray leads up to it.
    bool Picks(const vantor::core::line3df& ray, const NodePtr& node) const;
    // A 3-D button node released over itself.
    void UseButtonNode(size_t index);
    // The use went to the tool or station mode: the local player enters it (outside a session).
    void EnterPlayerMode() const;
    // In a session with NotifyNetwork: message 106.
    void NotifyPeers(bool release) const;
    void ShowUseButton(bool show) const;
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
    uint32_t m_slotBits = ~0u;
    // The local player is in range (SetInRange with showUi): a slot change refreshes its prompt.
    bool m_localInRange = false;
    NodePtr m_useNode;
    NodePtr m_usePressedNode;
    NodePtr m_usedNode;
    // The touches holding the use node and each button node down; kNoTouch for none.
    static constexpr uintptr_t kNoTouch = UINTPTR_MAX;
    uintptr_t m_useTouch = kNoTouch;
    std::vector<NodePtr> m_buttonNodes;
    std::vector<NodePtr> m_buttonPressedNodes;
    std::vector<uintptr_t> m_buttonTouches;
    int m_idleState = -1;
    int m_enterRangeState = -1;
    int m_inRangeState = -1;
    int m_exitRangeState = -1;
    int m_interactState = -1;
    int32_t m_playersInRange = 0;
    // The 2-D buttons while shown, one per configured button (null where one could not be made).
    std::vector<std::unique_ptr<IInteractButton>> m_buttonSprites;
    std::vector<bool> m_buttonEnabled;
};
