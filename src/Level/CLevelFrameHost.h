#pragma once

#include "Render/ISceneFrameHost.h"

class CZoneManager;

// What the game's frame asks of the running level: the camera's zone and the level's occluders. The level
// installs it while it runs; each rendered frame the camera's frustum goes to the zone manager's visibility
// pass, which updates the occluders first.
class CLevelFrameHost : public ISceneFrameHost {
public:
    explicit CLevelFrameHost(CZoneManager& zones) : m_zones(zones) {}

    void UpdateCameraZone(const vantor::scene::SViewFrustum& cameraFrustum) override;
    bool IsBoxOccluded(const vantor::core::aabbox3df& box) override;
    void ResetOccluderSelection() override;

private:
    CZoneManager& m_zones;
};
