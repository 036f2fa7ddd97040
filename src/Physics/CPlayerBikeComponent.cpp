#include "Physics/CPlayerBikeComponent.h"

#include "Level/CWayPointObject.h"
#include "Player/CGameCamera.h"

void CPlayerBikeComponent::MoveTo(const vantor::core::vector3df& point, const vantor::core::vector3df& direction,
                                  const char* clip) {
    m_move.point = point;
    m_move.direction = direction;
    m_move.clip = clip != nullptr ? clip : "";
    m_move.pending = true;
}

void CPlayerBikeComponent::SetRoad(const CWayPointObject* start) {
    m_roadStartId = start != nullptr ? start->GetId() : -1;
}

void CPlayerBikeComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerBikeComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}
