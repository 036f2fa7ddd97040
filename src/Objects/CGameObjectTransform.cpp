// The game object's transform, rotation conventions and zones.
#include "Objects/CGameObject.h"

#include "Events/GlobalEventManager.h"
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentBase.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/PlayerComponent.h"

#include "vantor/core/QuaternionFromMatrix.h"

#include <cmath>

using vantor::core::matrix4;
using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// Templates whose objects only the server moves between zones in a multiplayer session.
bool IsSpecialTemplate(int32_t templateId) {
    // These ids matter only in UpdatePositionZone, which reads the answer once per move in a
    // multiplayer session. An id outside the list returns false and leaves the decision to the
    // other conditions there.
    return templateId == 4561 || templateId == 4562 || templateId == 7011 || templateId == 7012 || templateId == 23060;
}

} // namespace

// --- Rotation conventions --------------------------------------------------------------------------

matrix4 CGameObject::RotationMatrix(const vector3df& degrees) {
    return RotationMatrixFromDegrees(degrees);
}

// The rows of the matrix are the object's axes: the first row is right, the second forward, the
// third up. Elements 3, 7 and 11 close those rows and carry no direction, so they are skipped. An
// identity matrix gives right (1,0,0), forward (0,1,0) and up (0,0,1).
void CGameObject::SetAxesFromMatrix(const matrix4& m) {
    m_right.set(m.M[0], m.M[1], m.M[2]);
    m_forward.set(m.M[4], m.M[5], m.M[6]);
    m_up.set(m.M[8], m.M[9], m.M[10]);
}

// --- Position and scale ----------------------------------------------------------------------------

void CGameObject::SetPosition(const vector3df& position) {
    // The zone step comes first because it stores m_position and may hang the node under another
    // zone's node; only then is the node moved. A listener told of the zone change therefore sees
    // the new m_position while the node still has its old place. m_previousPosition is left alone
    // here.
    UpdatePositionZone(position);
    if (m_sceneNode) {
        m_sceneNode->setPosition(position);
    }
}

// Unlike SetPosition this runs no portal test and sends no zone change, and it saves the old
// position in m_previousPosition.
void CGameObject::SetPositionKeepZone(const vector3df& position) {
    m_previousPosition = m_position;
    m_position = position;
    if (m_sceneNode) {
        m_sceneNode->setPosition(position);
    }
}

void CGameObject::SetScale(const vector3df& scale) {
    m_scale = scale;
    if (m_sceneNode) {
        m_sceneNode->setScale(scale);
    }
}

vector3df CGameObject::GetAbsolutePosition() const {
    if (m_sceneNode) {
        return m_sceneNode->getAbsolutePosition();
    }
    // Without a node of its own the object reports its parent's place as it is; m_position is not
    // added as an offset. It is returned only when neither has a node.
    if (const CGameObject* parent = GetParentObject(); parent != nullptr && parent->m_sceneNode) {
        return parent->m_sceneNode->getAbsolutePosition();
    }
    return m_position;
}

bool CGameObject::LinkToParent(CGameObject& parent, const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (&parent == this) {
        return false;
    }
    // With either node missing, the link is made by handle alone and still succeeds. When the
    // graph refuses the node, m_parent keeps its earlier value, so handle and scene graph do not
    // disagree.
    if (m_sceneNode && node) {
        node->addChild(m_sceneNode);
        // The graph refuses a node under itself or under one of its own children.
        if (m_sceneNode->getParent() != node.get()) {
            return false;
        }
    }
    m_parent = parent.GetHandle();
    return true;
}

void CGameObject::GetVelocity(vector3df& out) const {
    // The first source that applies wins: a player component, then enabled ground navigation, then
    // enabled air navigation, then the stored m_velocity. A disabled navigation component is
    // passed over, so its stale motion is not reported.
    if (const auto* player = static_cast<const PlayerComponent*>(GetComponent(COMPONENT_PLAYER))) {
        out = player->GetVelocity();
        return;
    }
    const auto* ground = static_cast<const GroundNavigationComponent*>(GetComponent(COMPONENT_GROUND_NAVIGATION));
    if (ground != nullptr && ground->IsEnabled()) {
        out = ground->GetRootMotionDir();
        return;
    }
    const auto* air = static_cast<const AirNavigationComponent*>(GetComponent(COMPONENT_AIR_NAVIGATION));
    if (air != nullptr && air->IsEnabled()) {
        out = air->GetVelocity();
        return;
    }
    out = m_velocity;
}

// --- Rotation --------------------------------------------------------------------------------------

void CGameObject::SetRotation(float x, float y, float z) {
    // The angles are stored just as given, without wrapping, and one matrix feeds both the axes
    // and the node so that the two agree.
    m_rotation.set(x, y, z);
    const matrix4 rotation = RotationMatrix(m_rotation);
    SetAxesFromMatrix(rotation);
    if (m_sceneNode) {
        quaternion q;
        m_sceneNode->setRotation(QuaternionFromMatrix(q, rotation));
    }
}

// Rebuilds axes and node from m_rotation after a caller has changed an angle. The axes are read
// back from the quaternion given to the node, not from the matrix before it, so both carry the
// same rounding.
void CGameObject::UpdateRotation() {
    quaternion q;
    QuaternionFromMatrix(q, RotationMatrix(m_rotation));
    // The unit axes turned by the quaternion are the rows of its matrix.
    matrix4 turned;
    turned.setRotationFromQuaternion(q);
    SetAxesFromMatrix(turned);
    if (m_sceneNode) {
        m_sceneNode->setRotation(q);
    }
}

void CGameObject::RotateX(float degrees) {
    // The sum is not wrapped: 350 plus 20 is stored as 370, which turns the object just as 10
    // would.
    m_rotation.X += degrees;
    UpdateRotation();
}

void CGameObject::RotateY(float degrees) {
    m_rotation.Y += degrees;
    UpdateRotation();
}

void CGameObject::RotateZ(float degrees) {
    m_rotation.Z += degrees;
    UpdateRotation();
}

void CGameObject::SetRotationQuat(const quaternion& rotation) {
    matrix4 m;
    m.setRotationFromQuaternion(rotation);
    vector3df angles = m.getRotationDegrees();
    // Brings each angle above 180 into the negative half, so 270 becomes -90 while exactly 180
    // stays.
    for (float* angle : {&angles.X, &angles.Y, &angles.Z}) {
        if (*angle > 180.0f) {
            *angle -= 360.0f;
        }
    }
    // For a player only the stored Y angle is cleared; axes and node below still take the full
    // rotation. A later RotateX or RotateZ rebuilds everything from m_rotation and so drops that Y
    // part.
    if (m_isPlayer) {
        angles.Y = 0.0f;
    }
    m_rotation = angles;
    SetAxesFromMatrix(m);
    if (m_sceneNode) {
        m_sceneNode->setRotation(rotation);
    }
}

// Changes the axes alone. m_rotation and the node keep their old rotation, so GetRotationQuat does
// not show what was set here.
void CGameObject::SetAxesFromQuat(const quaternion& rotation) {
    matrix4 m;
    m.setRotationFromQuaternion(rotation);
    SetAxesFromMatrix(m);
}

void CGameObject::GetRotationQuat(quaternion& out) const {
    if (m_sceneNode) {
        out = m_sceneNode->getRotation();
        return;
    }
    QuaternionFromMatrix(out, RotationMatrix(m_rotation));
}

// Expects the three axes to be unit length and perpendicular, as SetDirection and SetUpDirection
// leave them. The angles are stored as the matrix returns them, without the wrap above 180 that
// SetRotationQuat applies.
void CGameObject::SetAnglesAndNodeFromAxes() {
    const matrix4 m = MatrixFromAxes(m_right, m_forward, m_up);
    m_rotation = m.getRotationDegrees();
    if (m_sceneNode) {
        quaternion q;
        m_sceneNode->setRotation(QuaternionFromMatrix(q, m));
    }
}

// Forward is kept exactly and up is only a hint, recomputed at the end to be perpendicular.
// Forward (0,1,0) with up (0,0,1) gives right (1,0,0) and up (0,0,1). The two inputs must not be
// parallel, since their cross product would be zero and give no right axis.
void CGameObject::SetDirection(const vector3df& forward, const vector3df& up) {
    m_forward = forward;
    m_forward.normalize();
    m_right = m_forward.crossProduct(up);
    m_right.normalize();
    m_up = m_right.crossProduct(m_forward);
    SetAnglesAndNodeFromAxes();
}

// The counterpart of SetDirection: here up is kept and forward gives way. Up (0,0,1) with forward
// (0,1,1) gives right (1,0,0) and a levelled forward of (0,1,0).
void CGameObject::SetUpDirection(const vector3df& up, const vector3df& forward) {
    m_up = up;
    m_up.normalize();
    m_right = forward.crossProduct(m_up);
    m_right.normalize();
    m_forward = m_up.crossProduct(m_right);
    SetAnglesAndNodeFromAxes();
}

// --- Base record -----------------------------------------------------------------------------------

void CGameObject::ApplyBaseRecord(CComponentBase* record, bool owned) {
    if (record == nullptr) {
        return;
    }
    // A record owned from an earlier application is freed rather than lost.
    if (m_ownsBaseRecord && m_baseRecord != record) {
        delete m_baseRecord;
    }
    // Applying the record already held skips the delete above and only replaces the ownership
    // flag, so the pointer stays valid for the reads that follow.
    m_baseRecord = record;
    m_ownsBaseRecord = owned;
    SetId(record->id);
    m_scale = record->scale;
    m_visible = record->visible;
    m_savesTransform = record->savesTransform;
    m_previousPosition = m_position;
    // Written directly rather than through SetPosition, so placing an object from its record
    // neither tests portals nor announces a zone change.
    m_position = record->position;
    if (m_sceneNode) {
        m_sceneNode->setPosition(m_position);
    }
    SetRotation(record->rotation.X, record->rotation.Y, record->rotation.Z);
    SetScale(record->scale);
    SetNodeVisibility(m_visible);
}

// --- Zones -----------------------------------------------------------------------------------------

void CGameObject::SetZone(CZone* zone) {
    if (zone == m_zone) {
        return;
    }
    // The active reference travels with the object: the old zone loses one and the new zone gains
    // one, which keeps the counts balanced with SetKeepsZoneActive.
    if (m_keepsZoneActive) {
        if (m_zone != nullptr) {
            m_zone->ReleaseActiveRef();
        }
        if (zone != nullptr) {
            zone->AddActiveRef();
        }
    }
    // Player objects stay subscribed with GlobalEventManager and are in no zone's object list.
    if (m_isPlayer) {
        m_zone = zone;
        return;
    }
    // An object without a zone has its receivers with the global manager, so that is where they
    // are removed when it enters its first zone. Removal comes before m_zone changes, so no event
    // id stays subscribed in two managers.
    EventManager* oldManager = m_zone;
    if (m_zone != nullptr) {
        m_zone->RemoveObject(this);
    } else {
        oldManager = GlobalEventManager::Get();
    }
    if (oldManager != nullptr) {
        ForEachEventId([&](int32_t eventId) { oldManager->RemoveReceiver(eventId, this); });
    }
    m_zone = zone;
    if (zone == nullptr) {
        return;
    }
    zone->AddObject(this);
    // The node moves under the zone's node only if no parent link holds it and bit 0 of the
    // placement flags is clear; otherwise it stays where it hangs.
    if (m_sceneNode && !HasParentLink() && (m_placementFlags & 1u) == 0 && zone->GetSceneNode()) {
        zone->GetSceneNode()->addChild(m_sceneNode);
    }
    // Ids whose receivers have all gone stay in the table and are subscribed again too.
    ForEachEventId([&](int32_t eventId) { zone->AddReceiver(eventId, this); });
}

void CGameObject::SetUpdatePass(int32_t pass) {
    m_updatePass = pass;
    if (m_zone != nullptr) {
        m_zone->NoteUpdatePass(pass);
    }
}

void CGameObject::NoteListedIn(CZone* zone) {
    // With two lists at once the single zone is not known, and stays unknown until none holds the object.
    m_listingZone = m_listingCount == 0 ? zone : nullptr;
    ++m_listingCount;
    ShowListingToIndex();
}

void CGameObject::NoteUnlistedFrom(const CZone* zone) {
    if (m_listingCount == 0) {
        return;
    }
    // Listed in A and then B, the count is 2 and the zone unknown. Leaving B brings the count to 1
    // with the zone still unknown, and leaving A brings it to 0.
    if (--m_listingCount == 0 || m_listingZone == zone) {
        m_listingZone = nullptr;
    }
    ShowListingToIndex();
}

void CGameObject::ShowListingToIndex() const {
    // The index gets one of three answers: null for no list, the zone itself when it is the single
    // known one, or kSeveralPlaces when lists hold the object but no single zone can be named.
    const void* place = nullptr;
    if (GetListingZone() != nullptr) {
        place = GetListingZone();
    } else if (m_listingCount > 0) {
        place = CObjectIdIndex::kSeveralPlaces;
    }
    CHandleTable::Get().SetObjectPlace(m_handleSlot, place);
}

void CGameObject::ForgetZones() {
    // Drops the pointers only. No list, receiver or active reference is given back, so this does
    // not replace SetZone(nullptr) while the zone is still in use.
    m_zone = nullptr;
    m_homeZone = nullptr;
    m_keepsZoneActive = false;
}

void CGameObject::ChangeZone(CZone* zone) {
    if (zone == m_zone) {
        return;
    }
    // The message goes out before SetZone, so listeners still find the old zone in m_zone and read
    // the new one from the record.
    SZoneChange change{m_zone, zone};
    SendMessage(MSG_ZONE_CHANGED, &change);
    SetZone(zone);
}

void CGameObject::PlainZoneStep(const vector3df& oldPosition) {
    if (m_zone == nullptr) {
        return;
    }
    // Needs m_position to hold the new place already, because the portal test runs from
    // oldPosition to it.
    if (CZone* next = m_zone->FindZoneThroughPortal(oldPosition, m_position)) {
        ChangeZone(next);
    }
}

void CGameObject::UpdatePositionZone(const vector3df& position) {
    const vector3df oldPosition = m_position;
    m_position = position;
    GameMpManager* mp = GameMpManager::Get();
    if (mp == nullptr || !mp->IsMultiplayer()) {
        PlainZoneStep(oldPosition);
        return;
    }

    const auto* car = static_cast<const CVehicleCarComponent*>(m_car);
    const bool playerDriven = car != nullptr && car->GetDriver() != nullptr && car->GetDriver()->IsPlayer();
    const bool localMech = mp->IsLocalMechPilot(this);
    const bool remoteMech = mp->IsRemoteMech(this);
    const bool special = IsSpecialTemplate(m_templateId);
    const bool server = mp->IsServer();

    // The device that owns the movement decides the zone and tells the peers.
    if (localMech || playerDriven || m_isPlayer || (server && m_hasNpc)) {
        CZone* next = m_zone != nullptr ? m_zone->FindZoneThroughPortal(oldPosition, m_position) : nullptr;
        if (next == nullptr) {
            return;
        }
        ChangeZone(next);
        int32_t networkId = 0;
        int32_t type = 0;
        mp->GetIdAndTypeForObject(this, networkId, type);
        mp->SendZoneChange(mp->GetMyPlayerId(), networkId, next->GetId());
        // Attached objects follow the car directly, whether or not they crossed the portal
        // themselves, and no network message of their own is sent.
        if (car != nullptr) {
            for (int i = 0; i < CVehicleCarComponent::kAttachedObjectCount; ++i) {
                if (CGameObject* attached = car->GetAttachedObject(i)) {
                    attached->ChangeZone(next);
                }
            }
        }
        return;
    }

    // These objects stay in their zone even when they pass a portal. The last two terms together
    // cover a special template on server and client alike; an NPC is held only on a client, since
    // the server took the branch above.
    const bool keepsZone = m_isRemotePlayer || (car != nullptr && !playerDriven) || (remoteMech && !localMech) ||
                           (!server && (m_hasNpc || special)) || (server && special);
    if (!keepsZone) {
        PlainZoneStep(oldPosition);
    }
}

void CGameObject::SetKeepsZoneActive(bool on) {
    if (on == m_keepsZoneActive) {
        return;
    }
    // Without a zone only the flag is kept; SetZone adds the reference once the object enters one.
    if (m_zone != nullptr) {
        if (on) {
            m_zone->AddActiveRef();
        } else {
            m_zone->ReleaseActiveRef();
        }
    }
    m_keepsZoneActive = on;
}
