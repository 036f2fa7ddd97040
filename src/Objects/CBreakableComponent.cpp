/*
 * Makes an object take damage from grenades and bullets and change its state as it breaks. Two
 * separate reserves are kept: health, lowered through ApplyDamage by explosions and by bullet hits
 * on an object without hit shapes, and bullet hit points, lowered when a bullet's path meets a hit
 * shape in RayTest. Init builds the shapes from the data, subscribes to the events and fills both
 * reserves through StartOver. Update moves the owner, then the shapes, then the bounding sphere
 * that lets RayTest turn down distant shots early. State changes go through SetObjectState to the
 * owner's state set.
 */
#include "Objects/CBreakableComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CHitShape.h"
#include "Math/CapsuleTests.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentBreakable.h"
#include "Player/THitRecord.h"

#include <algorithm>
#include <limits>

using vantor::core::vector3df;

namespace {

// The events the component hears on its object, in the order it subscribes to them.
constexpr int32_t kEvents[] = {EVENT_BULLET_TRAVEL, EVENT_GRENADE_TRAVEL, EVENT_GRENADE_EXPLODE,
                               EVENT_BULLET_HIT_OBJECT};

// The bounding sphere is this much wider (absolutely and relative to its radius) than its shapes reach.
constexpr float kBoundMargin = 1e-3f;

vantor::core::vector3df ToVector(const float (&v)[3]) {
    return {v[0], v[1], v[2]};
}

} // namespace

CBreakableComponent::CBreakableComponent(CGameObject* owner) : IComponent(owner) {}

CBreakableComponent::~CBreakableComponent() {
    m_hitShapes.clear();
    for (const int32_t eventId : kEvents) {
        m_owner->RemoveReceiver(eventId, this);
    }
}

const CComponentBreakable* CBreakableComponent::GetBreakableData() const {
    return ComponentDataCast<CComponentBreakable>(m_data);
}

// Looks the node up by name below the owner's scene node. Without an owner node or a name the
// shape keeps the binding it has. When the name is not found, unbindWhenMissing decides: Init
// leaves the shape as it was built, while OnNodesChanged clears the node, so that the shape does
// not hold on to one of the former tree.
void CBreakableComponent::BindShape(CHitShape& shape, const char* nodeName, bool unbindWhenMissing) const {
    const vantor::Ptr<vantor::scene::ISceneNode> ownerNode = m_owner->GetSceneNode();
    if (!ownerNode || nodeName == nullptr || nodeName[0] == '\0') {
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = ownerNode->getSceneNodeFromName(nodeName);
    if (node || unbindWhenMissing) {
        shape.SetNode(node);
    }
}

void CBreakableComponent::Init() {
    const CComponentBreakable* data = GetBreakableData();
    if (data != nullptr && data->capsules.empty()) {
        if (CCollisionComponent* collision = m_owner->GetCollisionComponent()) {
            collision->SetCollisionFilter(0x8000, 0x8000);
        }
    }
    // The shapes are built once only, so a repeated Init does not append a second set. Each record
    // adds exactly one shape, in the data's order: OnNodesChanged and the bullet event rely on
    // shape i belonging to capsule record i.
    if (!m_initialised && data != nullptr) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
            node->updateAbsolutePositionTree(true);
        }
        for (const CContainerCapsule& record : data->capsules) {
            std::unique_ptr<CHitShape> shape;
            // A length of 0 means a sphere. Otherwise the length is that of the segment between
            // the end centres, laid along z about the origin: a length of 2 gives ends at z -1 and
            // 1, and the radius reaches beyond them.
            if (record.length != 0.0f) {
                auto capsule = std::make_unique<CHitShapeCapsule>(record.radius);
                BindShape(*capsule, record.nodeName.c_str(), false);
                capsule->SetLocalEnds({0.0f, 0.0f, -record.length * 0.5f}, {0.0f, 0.0f, record.length * 0.5f});
                capsule->SetLocalTransform(record.offset, record.rotation);
                shape = std::move(capsule);
            } else {
                auto sphere = std::make_unique<CHitShapeSphere>(record.radius);
                BindShape(*sphere, record.nodeName.c_str(), false);
                sphere->SetLocalCenter(record.offset);
                shape = std::move(sphere);
            }
            shape->Update(*m_owner);
            m_hitShapes.push_back(std::move(shape));
        }
        UpdateBound();
    }
    m_initialised = true;
    SetEnabled(true);
    for (const int32_t eventId : kEvents) {
        m_owner->AddReceiver(eventId, this);
    }
    StartOver();
}

// Refills both reserves and raises the threshold again, so that the damage states can be reached
// anew. The bullet hit points come from the first capsule record alone and are shared by the
// shapes; without records they keep their value.
void CBreakableComponent::StartOver() {
    const CComponentBreakable* data = GetBreakableData();
    if (data == nullptr) {
        return;
    }
    if (!data->capsules.empty()) {
        m_bulletHitPoints = data->capsules.front().hitPoints;
    }
    m_health = static_cast<float>(data->health);
    m_currentThreshold = kStartThreshold;
}

void CBreakableComponent::OnNodesChanged() {
    const CComponentBreakable* data = GetBreakableData();
    if (data == nullptr) {
        return;
    }
    const size_t count = std::min(data->capsules.size(), m_hitShapes.size());
    for (size_t i = 0; i < count; ++i) {
        const CContainerCapsule& record = data->capsules[i];
        CHitShape& shape = *m_hitShapes[i];
        BindShape(shape, record.nodeName.c_str(), true);
        // The kind was settled when Init built the shape, so it is asked of the shape and not
        // worked out from the record's length; the casts below depend on that.
        if (shape.GetKind() == CHitShape::KIND_CAPSULE) {
            auto& capsule = static_cast<CHitShapeCapsule&>(shape);
            capsule.SetRadius(record.radius);
            // The segment starts over without the offset and rotation that Init placed it with.
            capsule.SetLocalEnds({0.0f, 0.0f, -record.length * 0.5f}, {0.0f, 0.0f, record.length * 0.5f});
        } else {
            static_cast<CHitShapeSphere&>(shape).SetRadius(record.radius);
        }
    }
    UpdateBound();
    SetEnabled(true);
    StartOver();
}

// The velocity is in units per millisecond: 0.01 over 16 ms moves the owner by 0.16. The owner
// moves first because the shapes are updated from it, and the bound comes last because it is
// measured from the shapes.
void CBreakableComponent::Update(int elapsedMs) {
    m_owner->SetPosition(m_owner->GetPosition() + m_velocity * static_cast<float>(elapsedMs));
    for (const std::unique_ptr<CHitShape>& shape : m_hitShapes) {
        shape->Update(*m_owner);
    }
    UpdateBound();
}

// The centre is the mean of the shape centres, and the radius is the farthest reach from it, for a
// capsule taken at its farther end. Two spheres of radius 1 at x 0 and x 4 give centre 2 and reach
// 2 + 1 = 3, stored as 3.004 with the margin. Without shapes the radius stays -1, which tells
// RayTest that there is no bound.
void CBreakableComponent::UpdateBound() {
    m_boundRadius = -1.0f;
    if (m_hitShapes.empty()) {
        return;
    }
    vector3df centre;
    for (const std::unique_ptr<CHitShape>& shape : m_hitShapes) {
        centre += shape->GetCenter();
    }
    centre *= 1.0f / static_cast<float>(m_hitShapes.size());
    float radius = 0.0f;
    for (const std::unique_ptr<CHitShape>& shape : m_hitShapes) {
        float reach = shape->GetCenter().getDistanceFrom(centre);
        if (shape->GetKind() == CHitShape::KIND_CAPSULE) {
            const SCapsule& capsule = static_cast<const CHitShapeCapsule&>(*shape).GetWorldCapsule();
            reach = std::max(capsule.start.getDistanceFrom(centre), capsule.end.getDistanceFrom(centre));
        }
        radius = std::max(radius, reach + shape->GetRadius());
    }
    m_boundCentre = centre;
    // Widened a little, so that the rounding of this test never passes by a shot the shapes' own tests take.
    m_boundRadius = radius + kBoundMargin + radius * kBoundMargin;
}

void CBreakableComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    HandleEvent(event);
}

void CBreakableComponent::HandleEvent(const EventRecord* event) {
    if (event == nullptr || !m_enabled || m_owner->IsDead()) {
        return;
    }
    switch (event->GetId()) {
    case EVENT_GRENADE_EXPLODE: {
        const auto* explosion = static_cast<const EvGrenadeExplode*>(event);
        if (explosion->flag == 1) {
            return;
        }
        // The damage falls off in a straight line with the distance to the owner's position, not
        // to its shapes. With radius 10 and damage 50, a distance of 4 gives the factor 0.6 and 30
        // damage; at 12 the factor would be -0.2 and is raised to 0, so that distance never heals.
        const float distance = m_owner->GetPosition().getDistanceFrom(ToVector(explosion->centre));
        // A radius of 0 reaches nothing, also at its own centre (where 0 / 0 would make the health NaN).
        float factor = explosion->radius > 0.0f ? 1.0f - distance / explosion->radius : 0.0f;
        if (factor < 0.0f) {
            factor = 0.0f;
        }
        ApplyDamage(explosion->damage * factor);
        return;
    }
    case EVENT_BULLET_HIT_OBJECT:
        // An object with shapes takes its bullet damage from the travel event below instead, so a
        // hit reported here is left out for it.
        if (m_hitShapes.empty()) {
            ApplyDamage(static_cast<const EvBulletHitObject*>(event)->damage);
        }
        return;
    case EVENT_BULLET_TRAVEL: {
        const auto* bullet = static_cast<const EvBulletTravel*>(event);
        const SCapsule segment{ToVector(bullet->start), ToVector(bullet->end), bullet->radius};
        THitRecord hit;
        if (!RayTest(segment, hit) || m_bulletHitPoints <= 0.0f) {
            return;
        }
        m_bulletHitPoints -= bullet->damage;
        const CComponentBreakable* data = GetBreakableData();
        // Only the shot that uses up the points changes the state, and the shape it hit chooses
        // which one. With 30 points and bullets of 20, the first leaves 10 and the second -10,
        // which sets the state; later shots are stopped by the check above.
        if (m_bulletHitPoints <= 0.0f && data != nullptr && hit.bodyIndex >= 0 &&
            static_cast<size_t>(hit.bodyIndex) < data->capsules.size()) {
            SetObjectState(data->capsules[static_cast<size_t>(hit.bodyIndex)].state, false);
        }
        return;
    }
    default:
        return;
    }
}

void CBreakableComponent::SetObjectState(int32_t row, bool onlyWhenDifferent) const {
    auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    if (states == nullptr || (onlyWhenDifferent && states->GetCurrentState(0) == row)) {
        return;
    }
    states->SetState(0, row, 0, -1);
}

// Health at or below 0 takes no further damage. That check also keeps a data health of 0 out of
// the division, since StartOver copies it into the current health.
void CBreakableComponent::ApplyDamage(float amount) {
    const CComponentBreakable* data = GetBreakableData();
    if (m_health <= 0.0f || data == nullptr) {
        return;
    }
    m_health -= amount;
    const float percent = m_health / static_cast<float>(data->health) * 100.0f;
    int32_t chosen = -1;
    bool hasChosen = false;
    for (const CContainerDamageState& state : data->damageStates) {
        // Each state taken lowers the current threshold, so it is not taken again before
        // StartOver. With 75, 50 and 25 still ahead and 40 percent left, the list order 75, 50, 25
        // passes 75 and ends on 50; the reverse order takes 50 and skips 75. Collision is switched
        // off by a passed state too, even if a later one is chosen. Of equal thresholds the first
        // wins.
        if (state.threshold < m_currentThreshold && percent <= state.threshold) {
            m_currentThreshold = state.threshold;
            chosen = state.state;
            hasChosen = true;
            if (state.disableCollision) {
                if (CCollisionComponent* collision = m_owner->GetCollisionComponent()) {
                    collision->SetEnabled(false);
                }
            }
        }
    }
    if (hasChosen) {
        SetObjectState(chosen, true);
    }
}

bool CBreakableComponent::RayTest(const SCapsule& segment, THitRecord& hit) const {
    if (m_owner->IsDead()) {
        return false;
    }
    // The bullet's own radius is added to the bound's, and squared distances are compared to spare
    // a root. A negative radius skips this test.
    if (m_boundRadius >= 0.0f) {
        const float reach = m_boundRadius + segment.radius;
        if (PointSegmentDistanceSq(segment.start, segment.end, m_boundCentre) > reach * reach) {
            return false;
        }
    }
    float nearestContact = std::numeric_limits<float>::max();
    bool taken = false;
    for (size_t i = 0; i < m_hitShapes.size(); ++i) {
        const CHitShape& shape = *m_hitShapes[i];
        vantor::core::vector3df nearest;
        vantor::core::vector3df contact;
        if (!shape.TestCapsule(segment, nearest, contact)) {
            continue;
        }
        const float contactSq = nearest.getDistanceFromSQ(contact);
        const float fromStartSq = segment.start.getDistanceFromSQ(nearest);
        // A shape must have a smaller gap between its two points than the one taken before it, and
        // also lie nearer to the segment's start than the distance already in the record. After a
        // squared gap of 0.04 at squared distance 25, a gap of 0.01 at 30 is not taken. A nearer
        // hit that the caller passes in therefore stays untouched, and the result is false if no
        // shape beats it.
        if (contactSq < nearestContact && fromStartSq < hit.distanceSq) {
            nearestContact = contactSq;
            hit.object = m_owner;
            hit.distanceSq = fromStartSq;
            hit.point = nearest;
            hit.offset = nearest - m_owner->GetPosition();
            hit.effectOrigin = shape.GetCenter();
            hit.bodyPoint = contact;
            hit.zoneFactor = 1.0f;
            hit.bodyIndex = static_cast<int32_t>(i);
            hit.body = nullptr;
            taken = true;
        }
    }
    return taken;
}
