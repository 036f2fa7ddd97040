#include "Level/CLevelFrameHost.h"

#include "Level/CZoneManager.h"

void CLevelFrameHost::UpdateCameraZone(const vantor::scene::SViewFrustum& cameraFrustum) {
    m_zones.UpdateVisibility(cameraFrustum);
}
