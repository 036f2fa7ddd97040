/*
 * Keeps an object's membership of an AI group in step with the id it should have. JoinGroup undoes
 * the membership recorded in m_groupId, settles the wanted id and records it only once the object
 * has been added. An id given through SetGroupId therefore has no effect until JoinGroup runs
 * next, and the destructor still leaves the group really joined.
 */
#include "AI/CEnemyGroupComponent.h"

#include "AI/CAIController.h"
#include "AI/CAIGroup.h"
#include "Data/CDataStream.h"
#include "Objects/ComponentFactory.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentEnemyGroup.h"

#include "vantor/os/Printer.h"

CEnemyGroupComponent::~CEnemyGroupComponent() {
    if (CAIGroup* group = GetGroup()) {
        group->RemoveMember(m_owner);
    }
}

void CEnemyGroupComponent::CreateData(CDataStream* stream) {
    if (stream == nullptr) {
        return;
    }
    IComponentData* own = CreateComponentData(kTypeId, *stream);
    if (own == nullptr) {
        return;
    }
    if (stream->HasOverrun()) {
        vantor::os::Printer::log(
            "CEnemyGroupComponent: enemy group record cut short, refused; the object joins no group\n",
            vantor::ELL_ERROR);
        // The record has not reached SetData yet, so it is freed here. The assigned -1 wins over
        // any record in WantedGroupId until SetGroupId replaces it.
        delete own;
        m_assignedId = -1;
        return;
    }
    SetData(own);
    m_ownsData = true;
}

CAIGroup* CEnemyGroupComponent::GetGroup() const {
    const CAIController* ai = GetAIController();
    return ai != nullptr && m_groupId >= 0 ? ai->FindGroup(m_groupId) : nullptr;
}

int32_t CEnemyGroupComponent::WantedGroupId() const {
    if (m_assignedId.has_value()) {
        return *m_assignedId;
    }
    const auto* data = ComponentDataCast<CComponentEnemyGroup>(m_data);
    return data != nullptr ? data->groupId : -1;
}

void CEnemyGroupComponent::JoinGroup() {
    if (CAIGroup* previous = GetGroup()) {
        previous->RemoveMember(m_owner);
    }
    // Cleared before the early return, so that a negative id or a missing director leaves GetGroup
    // answering null instead of the group just left.
    m_groupId = -1;
    const int32_t id = WantedGroupId();
    CAIController* ai = GetAIController();
    if (id < 0 || ai == nullptr) {
        return;
    }
    CAIGroup* group = ai->FindGroup(id);
    if (group == nullptr) {
        // Only the object that creates the group hands it flags; a group found keeps its own.
        const auto* data = ComponentDataCast<CComponentEnemyGroup>(m_data);
        group = ai->CreateGroup(id, data != nullptr && data->groupFlagA, data != nullptr && data->groupFlagB);
    }
    group->AddMember(m_owner);
    m_groupId = id;
}
