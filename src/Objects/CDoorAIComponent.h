#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <functional>
#include <memory>

class CComponentDoorAI;
class CComponentZonesLink;
class CZone;
class CZoneManager;
class CZonePortal;

// The behaviour of component type id 97: a sliding door. It opens when the player (in a session, any
// active player) or an active enemy comes within its radius and closes when nobody is near; the state
// set plays the motion through its "Opening" and "Closing" states. While enemies are active the door is
// locked, shown by two indicator nodes. A door between two zones carries the zone portal of its doorway,
// closed while the door is. Scripts hold doors open or closed and lock them; in a session the host sends
// every change to the other devices (message 81).
class CDoorAIComponent : public IComponent {
public:
    // State ids that the object's state set gives its states.
    static constexpr int32_t kStateOpen = 1;
    static constexpr int32_t kStateClosed = 2;
    static constexpr int32_t kStateMoving = 23;
    // Codes of message 81.
    enum ECode : uint8_t { CODE_CLOSE = 0, CODE_OPEN = 1, CODE_LOCK = 2, CODE_UNLOCK = 3 };

    // Finds its state set, collision and the rows of "Closing" and "Opening" among the components made
    // before it.
    explicit CDoorAIComponent(CGameObject* owner);
    ~CDoorAIComponent() override;

    void Init() override;
    // Finds the zones and the indicator nodes again and sets the trigger distance.
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_DOOR_AI; }
    // Held open, held closed and locked, a byte each.
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;
    // The zones link (type 114) of the object's level record.
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;

    // Holds the link; between two named zones the door builds its doorway's portal.
    void LoadZonesLink(std::unique_ptr<CComponentZonesLink> link);
    // Whether a counting player lies within the distance (squared), or an active enemy closer than it.
    bool IsSomeoneNear(int32_t distanceSquared) const;
    // Locked = (request or the locked flag) and neither held open nor kept unlocked; shows the matching
    // indicator, tells the portal and, when it changed, the other devices.
    void UpdateLock(bool request);
    void Close();
    void Open();
    // What message 81 asks of the door: close, open, lock or unlock.
    void ApplyNetworkCode(uint8_t code);

    // What level scripts set.
    void HoldOpen(bool on);
    void HoldClosed(bool on);
    void SetLocked(bool locked) { m_locked = locked; }
    void KeepUnlocked(bool on) { m_keptUnlocked = on; }
    bool IsLockRequested() const { return m_locked; }
    bool IsKeptUnlocked() const { return m_keptUnlocked; }
    // Calls the visitor with the door of every object outside zones and in every zone.
    static void ForEachDoor(const CZoneManager& zones, const std::function<void(CDoorAIComponent&)>& visit);

    bool IsLocked() const { return m_reportedLock; }
    bool IsHeldOpen() const { return m_heldOpen; }
    bool IsHeldClosed() const { return m_heldClosed; }
    int32_t GetTriggerDistanceSquared() const { return m_triggerDistanceSquared; }
    CZonePortal* GetPortal() const { return m_portal; }
    // The two zones of the door's link (found again whenever the nodes change); null for a missing one.
    CZone* GetZoneA() const { return m_zoneA; }
    CZone* GetZoneB() const { return m_zoneB; }
    const CComponentZonesLink* GetZonesLink() const { return m_zonesLink.get(); }

private:
    const CComponentDoorAI* GetDoorData() const;
    void SetState(int32_t row) const;
    // A candidate's zone counts when it is one of the link's zones, or the link names any zone.
    bool IsInDoorZones(const CGameObject& candidate) const;
    bool IsHost() const;
    void SyncCollision() const;

    std::unique_ptr<CComponentZonesLink> m_zonesLink;
    int32_t m_closingRow = -1;
    int32_t m_openingRow = -1;
    CZonePortal* m_portal = nullptr;
    CZone* m_zoneA = nullptr;
    CZone* m_zoneB = nullptr;
    int32_t m_triggerDistanceSquared = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_unlockedNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_lockedNode;
    bool m_enemiesActive = false;
    bool m_reportedLock = false;
    bool m_heldOpen = false;
    bool m_heldClosed = false;
    bool m_locked = false;
    bool m_firstUpdate = false;
    bool m_keptUnlocked = false;
};
