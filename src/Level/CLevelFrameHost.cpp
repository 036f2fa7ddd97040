#include "Level/CLevelFrameHost.h"

#include "Level/CZoneManager.h"
#include "Level/OccluderList.h"

void CLevelFrameHost::UpdateCameraZone(const vantor::scene::SViewFrustum& cameraFrustum) {
    m_zones.UpdateVisibility(cameraFrustum);
}

bool CLevelFrameHost::IsBoxOccluded(const vantor::core::aabbox3df& box) {
    return occ::OccluderList::Get().IsBoxOccluded(box);
}

void CLevelFrameHost::ResetOccluderSelection() {
    occ::OccluderList::Get().Clear();
}
