/*
 * Registers a box-shaped zone with the multiplayer session and answers whether a point lies in it.
 * CreateData gathers the zone ids and joins the session, Init prepares the inverse placement and
 * the half extents, and the destructor leaves the session again. IsPointInside relies on what Init
 * computed, so an owner that moves, turns or is rescaled afterwards is not followed.
 */
#include "Multiplayer/CMPVisibilityComponent.h"

#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentMPVisibility.h"

CMPVisibilityComponent::~CMPVisibilityComponent() {
    // The session keeps a pointer to this zone, so it must be withdrawn before the object dies; no
    // session means nothing to leave.
    if (GameMpManager* session = GameMpManager::Get()) {
        session->RemoveMPVisibilityZone(this);
    }
}

void CMPVisibilityComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    // The lists are the zone's own: completing them must not touch a template shared by other zones.
    m_invisibleZones.clear();
    m_visibleZones.clear();
    if (const auto* data = ComponentDataCast<CComponentMPVisibility>(m_data)) {
        for (const CContainerZones& zone : data->zones) {
            m_invisibleZones.push_back(zone.zoneId);
        }
        for (const CContainerZones_& zone : data->zones2) {
            m_visibleZones.push_back(zone.zoneId);
        }
    }
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        session->AddMPVisibilityZone(this);
    }
}

void CMPVisibilityComponent::Init() {
    m_negatedPosition = -m_owner->GetPosition();
    vantor::core::quaternion rotation;
    m_owner->GetRotationQuat(rotation);
    // For a unit quaternion the conjugate is the inverse rotation, so no division is needed.
    m_inverseRotation = {-rotation.X, -rotation.Y, -rotation.Z, rotation.W};
    const IComponent* box = m_owner->GetComponent(kBoxTypeId);
    const auto* size = box != nullptr ? ComponentDataCast<CComponentBuiltinBox>(box->GetData()) : nullptr;
    if (size != nullptr) {
        const vantor::core::vector3df& scale = m_owner->GetScale();
        // A box of width 10 at scale 2 gets a half extent of 10.
        m_halfExtents = {size->sizeX * scale.X * 0.5f, size->sizeY * scale.Y * 0.5f, size->height * scale.Z * 0.5f};
    }
}

bool CMPVisibilityComponent::IsPointInside(const vantor::core::vector3df& point) const {
    // Moving to the origin has to precede the turn, because the owner was placed by rotating first
    // and translating after.
    vantor::core::vector3df local = point + m_negatedPosition;
    RotateVectorByQuaternion(local, m_inverseRotation);
    // The box stands on its origin, so z runs from 0 to twice the half height, while x and y are
    // centred.
    return local.X >= -m_halfExtents.X && local.X <= m_halfExtents.X && local.Y >= -m_halfExtents.Y &&
           local.Y <= m_halfExtents.Y && local.Z >= 0.0f && local.Z <= 2.0f * m_halfExtents.Z;
}

int32_t CMPVisibilityComponent::GetZoneId() const {
    return m_owner != nullptr ? m_owner->GetId() : -1;
}
