#include "Player/CTargetableComponent.h"

#include "Objects/CGameObject.h"
#include "Player/CCollisionBody.h"

CTargetableComponent::CTargetableComponent(CGameObject* owner) : IComponent(owner) {}

CTargetableComponent::~CTargetableComponent() = default;

void CTargetableComponent::AddHitShape(std::unique_ptr<CCollisionBody> shape) {
    if (shape) {
        m_hitShapes.push_back(std::move(shape));
    }
}

bool CTargetableComponent::HitTest(const SHitSegment& segment, THitRecord& hit, int /*mode*/) const {
    if (!m_active || m_owner->IsDead()) {
        return false;
    }
    bool taken = false;
    for (size_t i = 0; i < m_hitShapes.size(); ++i) {
        CCollisionBody& shape = *m_hitShapes[i];
        shape.UpdateWorldPlacement(*m_owner);
        vantor::core::vector3df nearest;
        vantor::core::vector3df contact;
        if (!shape.TestSegment(segment, nearest, contact)) {
            continue;
        }
        const float fromStartSq = segment.start.getDistanceFromSQ(nearest);
        if (fromStartSq < hit.distanceSq) {
            shape.FillHitRecord(hit, *m_owner, static_cast<int32_t>(i), fromStartSq, nearest, contact);
            taken = true;
        }
    }
    return taken;
}

void CTargetableComponent::SetCollisionFilters(uint16_t group, uint16_t mask, bool save) {
    if (save && group != m_group) {
        m_savedGroup = m_group;
    }
    if (save && mask != m_mask) {
        m_savedMask = m_mask;
    }
    m_group = group;
    m_mask = mask;
}

void CTargetableComponent::RestoreCollisionFilters() {
    m_group = m_savedGroup;
    m_mask = m_savedMask;
}

bool CTargetableComponent::HasRagdoll() const {
    return m_owner->GetComponent(kRagdollTypeId) != nullptr;
}

vantor::Ptr<vantor::scene::ISceneNode> CTargetableComponent::GetRagdollBodyNode(int32_t /*bodyIndex*/) const {
    return nullptr;
}
