#pragma once

#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

class CComponentFlag;

// The behaviour of component type id 102: the flag of one team in capture the flag (game mode 3). It
// records its home in the level, hides outside that mode and, on the session's server, goes to an enemy
// player who touches it or back home when a player of its own team touches it away from home. Capturing,
// dropping it where its carrier dies and the clients' view of it are done elsewhere, through
// ReturnToBase, its carrier and the level's flag records.
class CFlagComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 102;
    // Within this of its home the flag is at home.
    static constexpr float kAtHomeDistance = 0.1f;

    explicit CFlagComponent(CGameObject* owner) : IComponent(owner) {}

    void Init() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Puts the flag back home, active and free of any carrier.
    void ReturnToBase();
    // Puts the flag, reset, active and free of any carrier, at the position in the zone of that id.
    void PlaceAt(const vantor::core::vector3df& position, int32_t zoneId);
    // Gives the flag to the player of that session index.
    void PickUp(int32_t playerIndex);

    // The session index of the player who carries the flag; -1: none.
    int32_t GetCarrier() const { return m_carrier; }
    void SetCarrier(int32_t playerIndex) { m_carrier = playerIndex; }
    const vantor::core::vector3df& GetHomePosition() const { return m_homePosition; }
    int32_t GetHomeZoneId() const { return m_homeZoneId; }

private:
    const CComponentFlag* GetFlagData() const;

    vantor::core::vector3df m_homePosition;
    int32_t m_homeZoneId = -1;
    int32_t m_carrier = -1;
};
