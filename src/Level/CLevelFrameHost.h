#pragma once

#include "Render/ISceneFrameHost.h"

class CZoneManager;

// What the game's frame asks of the running level: so far the camera's zone. The level installs it while it
// runs; each rendered frame the camera's frustum goes to the zone manager's visibility pass.
class CLevelFrameHost : public ISceneFrameHost {
public:
    explicit CLevelFrameHost(CZoneManager& zones) : m_zones(zones) {}

    void UpdateCameraZone(const vantor::scene::SViewFrustum& cameraFrustum) override;

private:
    CZoneManager& m_zones;
};
