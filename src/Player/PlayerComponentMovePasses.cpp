// MoveTo's passes over the objects of the player's zone: actors push the move's end out of their capsules
// (or, rammed, die), breakable objects in the way break.

#include "Player/PlayerComponent.h"

#include "Level/CZone.h"
#include "Math/CapsuleTests.h"
#include "Objects/CBreakableComponent.h"
#include "Objects/CGameObject.h"
#include "Player/CPlayerControlledFlyComponent.h"
#include "Player/TDamageInfo.h"
#include "Player/THitRecord.h"

#include <algorithm>
#include <vector>

using vantor::core::vector3df;

namespace {

constexpr int kMovePasses = 6;
// The damage kind of an object run into (rammed or broken through).
constexpr int32_t kRammedKind = 8;
// An actor is left this far beyond the touch of the two capsules.
constexpr float kPushClearance = 0.01f;

// The standing capsule of an object at a point: from its radius above the feet to its radius below the top.
SCapsule StandingCapsule(const vector3df& feet, float radius, float height) {
    const float top = std::max(height - radius, radius);
    return SCapsule{feet + vector3df(0.0f, 0.0f, radius), feet + vector3df(0.0f, 0.0f, top), radius};
}

// A hit of the object's whole health, from the player.
void DealWholeHealth(CGameObject& object, CGameObject* source) {
    TDamageInfo damage;
    damage.amount = std::max(object.GetHealth(), 1.0f);
    damage.kind = kRammedKind;
    damage.source = source;
    object.ApplyDamage(&damage, false, false);
}

} // namespace

bool PlayerComponent::PushThroughZoneObjects(vector3df& target, bool ramActors, bool flingDebris) {
    CZone* zone = m_owner->GetZone();
    if (zone == nullptr) {
        return false;
    }
    const float radius = m_owner->GetCollisionRadius();
    const float height = m_owner->GetCollisionHeight();
    bool pushed = false;
    for (int pass = 0; pass < kMovePasses; ++pass) {
        const SCapsule self = StandingCapsule(target, radius, height);
        bool again = false;
        // A copy: a broken or killed object may leave the zone's list.
        const std::vector<CGameObject*> objects = zone->GetObjects();
        for (CGameObject* object : objects) {
            if (object == nullptr || object == m_owner || object->IsDead() || !object->IsActive()) {
                continue;
            }
            if (!object->HasActorsCollision()) {
                auto* breakable = dynamic_cast<CBreakableComponent*>(object->GetComponent(COMPONENT_BREAKABLE));
                THitRecord hit;
                if (breakable == nullptr || !breakable->RayTest(self, hit)) {
                    continue;
                }
                DealWholeHealth(*object, m_owner);
                if (flingDebris) {
                    if (const auto* fly = dynamic_cast<const CPlayerControlledFlyComponent*>(
                            m_owner->GetComponent(CPlayerControlledFlyComponent::kTypeId))) {
                        breakable->SetVelocity((fly->GetMoveVelocity() + fly->GetFallVelocity()) * 2.0f);
                    }
                }
                return pushed;
            }
            const float actorRadius = object->GetCollisionRadius();
            const SCapsule actor = StandingCapsule(object->GetPosition(), actorRadius, object->GetCollisionHeight());
            if (ramActors) {
                if (TestCapsuleCapsule(self, actor)) {
                    DealWholeHealth(*object, m_owner);
                    // An actor that hurts on contact hurts the player who ran into it.
                    if (object->GetContactDamage() > 0.0f) {
                        TDamageInfo contact;
                        contact.amount = object->GetContactDamage();
                        contact.source = object;
                        m_owner->ApplyDamage(&contact, false, false);
                    }
                    return pushed;
                }
                continue;
            }
            float s = 0.0f;
            float t = 0.0f;
            vector3df onSelf;
            vector3df onActor;
            const float reach = radius + actorRadius;
            if (SegmentSegmentClosest(self.start, self.end, actor.start, actor.end, s, t, onSelf, onActor) >=
                reach * reach) {
                continue;
            }
            // Out along the horizontal line from the actor to the contact; straight on top, out along +x.
            vector3df away(onSelf.X - object->GetPosition().X, onSelf.Y - object->GetPosition().Y, 0.0f);
            if (away.getLengthSQ() <= 0.0f) {
                away.set(1.0f, 0.0f, 0.0f);
            }
            away.normalize();
            const vector3df out = object->GetPosition() + away * (reach + kPushClearance);
            target.X = out.X;
            target.Y = out.Y;
            pushed = true;
            again = true;
        }
        if (!again) {
            break;
        }
    }
    return pushed;
}
