#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include <cstdint>

class CComponentTeleport;

// The behaviour of component type id 100: when the local player comes within the record's radius of the
// object, it is sent to the destination object: placed behind the destination along its facing, turned to
// face away from it, in the destination's zone. It fires once per stay inside the radius; a destination
// teleport is re-armed on arrival, so two facing teleports pass the player on.
class CTeleportComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 100;
    // The player arrives this much farther than the radius from the destination.
    static constexpr float kArrivalMargin = 150.0f;

    explicit CTeleportComponent(CGameObject* owner) : IComponent(owner) {}

    // Resolves the destination.
    void Init() override;
    // Looks the destination up again in every zone (null when no object has its id).
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    bool IsPlayerInside() const { return m_playerInside; }
    // Arms the teleport again (the player arrived here from another one).
    void Rearm() { m_playerInside = false; }
    CGameObject* GetDestination() const { return m_destination.Get(); }

private:
    const CComponentTeleport* GetTeleportData() const;
    void SendPlayer(CGameObject& player, CGameObject& destination, float radius);

    bool m_playerInside = false;
    ObjectHandle m_destination;
};
