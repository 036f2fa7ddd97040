/*
 * Watches the distance between the local player and the owner, and moves the player to a linked
 * object when they come within the record's range. The destination is looked up by id when nodes
 * change and kept as a handle, which Update resolves again every frame. The inside flag turns a
 * continuous overlap into one trigger. SendPlayer does the move and clears the same flag on a
 * teleport at the other end.
 */
#include "Objects/CTeleportComponent.h"

#include "Level/CLevel.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentTeleport.h"
#include "Player/PlayerComponent.h"

using vantor::core::vector3df;

const CComponentTeleport* CTeleportComponent::GetTeleportData() const {
    return ComponentDataCast<CComponentTeleport>(m_data);
}

void CTeleportComponent::Init() {
    OnNodesChanged();
}

void CTeleportComponent::OnNodesChanged() {
    const CComponentTeleport* data = GetTeleportData();
    CLevel* level = GetLevel();
    CGameObject* destination = nullptr;
    if (data != nullptr && level != nullptr && level->GetZoneManager() != nullptr) {
        destination = level->GetZoneManager()->FindObject(data->destinationId);
    }
    // An id that finds nothing stores an empty handle, and Update then returns early.
    m_destination = destination != nullptr ? destination->GetHandle() : ObjectHandle();
}

void CTeleportComponent::Update(int /*elapsedMs*/) {
    CGameObject* destination = m_destination.Get();
    const CComponentTeleport* data = GetTeleportData();
    CLevel* level = GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (destination == nullptr || data == nullptr || player == nullptr) {
        return;
    }
    // Strictly inside: a player exactly at the radius is outside.
    const float distance = player->GetPosition().getDistanceFrom(m_owner->GetPosition());
    if (distance >= data->range) {
        m_playerInside = false;
        return;
    }
    if (m_playerInside) {
        return;
    }
    // Set before the move, so a player who stays in range is not sent again until a later frame
    // finds them outside.
    m_playerInside = true;
    SendPlayer(*player, *destination, data->range);
}

void CTeleportComponent::SendPlayer(CGameObject& player, CGameObject& destination, float radius) {
    // With a range of 200, k is 350.
    const float k = radius + kArrivalMargin;
    const vector3df facing = destination.GetForwardAxis();
    // The turn is relative: a destination at 90 and a player at 30 give 240, which ends at 270,
    // opposite the destination.
    player.RotateZ(destination.GetRotation().Z + 180.0f - player.GetRotation().Z);
    const vector3df& to = destination.GetPosition();
    // Only x and z step back along the destination's facing; y is the destination's own.
    player.SetPosition(vector3df(to.X - facing.X * k, to.Y, to.Z - facing.Z * k));
    player.SetZone(destination.GetZone());
    // The level needs no null check here, because Update got the player from it.
    if (PlayerComponent* playerComponent = GetLevel()->GetPlayerComponent()) {
        playerComponent->CancelTurn();
    }
    if (auto* arrival = static_cast<CTeleportComponent*>(destination.GetComponent(kTypeId))) {
        arrival->Rearm();
    }
}
