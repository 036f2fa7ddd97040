#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

class CAwarenessComponent;
class CComponentVehicleCarAI;
class CVehicleCarComponent;

// The behaviour of component type id 151: the mounted gun of a jeep that is not the player's. Once the jeep's
// awareness knows of a target it picks the nearest within 100 units, fires one burst of the gun at it, pauses for
// the record's time and watches again. A jeep of team 1 is friendly and never fires; one of team 0 stays as it is.
// While in the world and alive the jeep counts among the AI director's active enemies.
class CVehicleCarAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 151;
    // The farthest target the gun picks.
    static constexpr float kTargetRange = 100.0f;

    enum EState : int32_t {
        STATE_INACTIVE = 0,
        STATE_FRIENDLY = 1,
        STATE_WATCHING = 2,
        STATE_CHOOSING = 3,
        STATE_FIRING = 4,
        STATE_PAUSING = 5,
    };

    explicit CVehicleCarAIComponent(CGameObject* owner);
    ~CVehicleCarAIComponent() override;

    // Listens for the owner's death and takes its awareness, then its team.
    void Init() override;
    // Finds the jeep once; a team other than 0 decides the state: friendly for team 1, watching otherwise.
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    // Death (14) stops the gun, the dead notice (15) watches again; the scene node's loading and unloading (24, 25)
    // put the jeep among the active enemies and take it out.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    int32_t GetState() const { return m_state; }
    int32_t GetPauseMs() const { return m_pauseMs; }
    const vantor::core::vector3df& GetAimPoint() const { return m_aimPoint; }

private:
    const CComponentVehicleCarAI* GetRecord() const;
    bool IsOwnerAlive() const;
    // One burst of the jeep's gun at the target, aimed at the aim point.
    void Fire(CGameObject* target);

    CVehicleCarComponent* m_vehicle = nullptr;
    CAwarenessComponent* m_awareness = nullptr;
    int32_t m_state = STATE_INACTIVE;
    int32_t m_pauseMs = 0;
    vantor::core::vector3df m_aimPoint;
};
