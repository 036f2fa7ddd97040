#include "AI/CEnemyGroupComponent.h"

#include "AI/CAIController.h"
#include "AI/CAIGroup.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentEnemyGroup.h"

CEnemyGroupComponent::~CEnemyGroupComponent() {
    if (CAIGroup* group = GetGroup()) {
        group->RemoveMember(m_owner);
    }
}

CAIGroup* CEnemyGroupComponent::GetGroup() const {
    const CAIController* ai = GetAIController();
    return ai != nullptr && m_groupId >= 0 ? ai->FindGroup(m_groupId) : nullptr;
}

void CEnemyGroupComponent::Init() {
    if (CAIGroup* previous = GetGroup()) {
        previous->RemoveMember(m_owner);
    }
    m_groupId = -1;
    const auto* data = ComponentDataCast<CComponentEnemyGroup>(m_data);
    CAIController* ai = GetAIController();
    if (data == nullptr || ai == nullptr || data->groupId < 0) {
        return;
    }
    CAIGroup* group = ai->FindGroup(data->groupId);
    if (group == nullptr) {
        group = ai->CreateGroup(data->groupId, data->flag1, data->flag2);
    }
    group->AddMember(m_owner);
    m_groupId = data->groupId;
}
