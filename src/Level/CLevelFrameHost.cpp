/*
 * Passes the frame's requests on: physics ones to the world looked up at each call, visibility to
 * the zone manager, occlusion to the shared occluder list, and post effects and HUD objects to the
 * level. It holds just two references, so the level and the zone manager must outlive it.
 */
#include "Level/CLevelFrameHost.h"

#include "Level/CLevel.h"

#include "Level/CZoneManager.h"
#include "Level/OccluderList.h"
#include "Physics/CPhysicsWorld.h"

bool CLevelFrameHost::IsPhysicsStepDue() {
    const CPhysicsWorld* physics = CPhysicsWorld::Get();
    return physics != nullptr && physics->IsThreaded() && physics->IsStepDue();
}

void CLevelFrameHost::StartPhysicsStep() {
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        physics->BeginStep();
    }
}

void CLevelFrameHost::UpdateCameraZone(const vantor::scene::SViewFrustum& cameraFrustum) {
    m_zones.UpdateVisibility(cameraFrustum);
}

bool CLevelFrameHost::IsLineOfSightBlocked(const vantor::core::vector3df& from, const vantor::core::vector3df& to) {
    constexpr uint16_t kSightGroup = 0x401;
    constexpr uint16_t kSightMask = 0x04E7;
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    vantor::core::vector3df point;
    vantor::core::vector3df normal;
    // A missing world gives true before RayTest is reached. The hit point and normal only fill its
    // parameters and are dropped.
    return physics == nullptr || physics->RayTest(from, to, point, normal, kSightGroup, kSightMask);
}

bool CLevelFrameHost::IsBoxOccluded(const vantor::core::aabbox3df& box) {
    return occ::OccluderList::Get().IsBoxOccluded(box);
}

void CLevelFrameHost::ResetOccluderSelection() {
    occ::OccluderList::Get().Clear();
}

CPostEffectManager* CLevelFrameHost::GetPostEffectManager() {
    return m_level.GetPostEffectManager();
}

SHudObject CLevelFrameHost::CreateHudObject(int32_t templateId) {
    return m_level.CreateHudObject(templateId);
}
