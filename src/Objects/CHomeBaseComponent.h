#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

class CComponentHomeBase;

// The behaviour of component type id 103: a team's scoring area in capture the flag (game mode 3). On the
// session's server it scores a capture when a player of its team who carries the enemy flag stands inside
// it while the team's own flag is at home: the enemy flag goes back, the capture is sent and announced.
class CHomeBaseComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 103;
    // The own flag counts as at home within this of its home position.
    static constexpr float kOwnFlagAtHomeDistance = 1.0f;

    explicit CHomeBaseComponent(CGameObject* owner) : IComponent(owner) {}

    // The base exists only in capture the flag: outside it its object stays inactive.
    void Init() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

private:
    const CComponentHomeBase* GetBaseData() const;
};
