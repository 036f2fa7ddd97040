// The physics object pushed by shots, blasts and the repel power.
#include "Physics/CPhysicsObjectComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Physics/BulletVectors.h"
#include "Physics/CRigidBody.h"
#include "Physics/PhysicsObjectPushes.h"
#include "Physics/RepellingPlayer.h"

#include <btBulletDynamicsCommon.h>

using vantor::core::vector3df;

namespace {

// The repel's push lands a little above the body's centre, so that it tips as it goes.
const vector3df kRepelPushPoint(0.0f, 0.0f, 0.1f);

vector3df ToVector(const float (&v)[3]) {
    return {v[0], v[1], v[2]};
}

} // namespace

void CPhysicsObjectComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    const auto* data = ComponentDataCast<CComponentPhysicsObject>(m_data);
    if (event == nullptr || data == nullptr || !data->enabled || !m_body || m_owner->IsDead()) {
        return;
    }
    // In a multiplayer game only the host pushes with shots and blasts, through the session; the clients'
    // objects follow the host's. The repel's push is applied by the state machine, on the host too.
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const bool pushedThroughHost = event->GetId() == EVENT_BULLET_HIT_OBJECT || event->GetId() == EVENT_GRENADE_EXPLODE;
    if (pushedThroughHost && session != nullptr && !session->IsServer()) {
        return;
    }
    switch (event->GetId()) {
    case EVENT_BULLET_HIT_OBJECT: {
        const auto* hit = static_cast<const EvBulletHitObject*>(event);
        const CGameObject* shooter = ObjectHandle::FromNumber(hit->shooter).Get();
        vector3df impulse;
        if (shooter == nullptr ||
            !BulletPush(hit->damageKind, data->mass, shooter->GetForwardAxis(), data->bulletImpulseScale, impulse)) {
            return;
        }
        // The offset of the hit from the centre, in the body's own axes.
        const btQuaternion inverse = ToBullet(m_body->GetRotation()).inverse();
        const vector3df offset =
            FromBullet(quatRotate(inverse, ToBullet(ToVector(hit->pointA) - m_body->GetPosition())));
        if (session != nullptr) {
            session->ApplyPhysicsImpulse(m_owner, impulse, offset);
        } else {
            m_body->ApplyImpulse(impulse, offset);
        }
        break;
    }
    case EVENT_GRENADE_EXPLODE: {
        const auto* blast = static_cast<const EvGrenadeExplode*>(event);
        vector3df push;
        if (!ExplosionPush(m_body->GetPosition(), ToVector(blast->centre), blast->radius, push)) {
            return;
        }
        // A slightly different point each time, so that blasts spin what they push; drawn x, then y, then z.
        vector3df point;
        point.X = static_cast<float>(RandomInt(10)) * 0.01f;
        point.Y = static_cast<float>(RandomInt(10)) * 0.01f;
        point.Z = static_cast<float>(RandomInt(10)) * 0.01f;
        // The host's push is not scaled by the mass.
        if (session != nullptr) {
            session->ApplyPhysicsImpulse(m_owner, push, point);
        } else {
            m_body->ApplyImpulse(push * m_body->GetMass(), point);
        }
        break;
    }
    case EVENT_REPEL: {
        const CGameObject* player =
            FindRepellingPlayer(static_cast<const EvRepel*>(event)->playerIndex, /*hostOnly=*/true);
        if (player != nullptr && m_state == STATE_RESTING) {
            Repel(player->GetPosition(), player->GetForwardAxis());
        }
        break;
    }
    default:
        break;
    }
}

void CPhysicsObjectComponent::Repel(const vector3df& playerPosition, const vector3df& playerFacing) {
    const auto* data = ComponentDataCast<CComponentPhysicsObject>(m_data);
    if (data == nullptr || !data->enabled || !m_body) {
        return;
    }
    SRepelSettings settings;
    settings.minDistance = data->repelMinDistance;
    settings.maxDistance = data->repelMaxDistance;
    settings.coneDegrees = data->repelCone;
    settings.impulseScale = data->repelImpulseScale;
    vector3df impulse;
    if (RepelPush(m_body->GetPosition(), playerPosition, playerFacing, data->mass, settings, impulse)) {
        m_pendingImpulse = impulse;
        m_repelDelayS = kRepelDelayS;
        m_state = STATE_REPEL_PENDING;
        m_subState = 0;
    }
}

void CPhysicsObjectComponent::UpdateRepel(int elapsedMs) {
    // The delay is tested before it is counted down: the push lands on the frame after it runs out.
    if (m_state == STATE_REPEL_PENDING) {
        const bool due = m_repelDelayS <= 0.0f;
        m_repelDelayS -= static_cast<float>(elapsedMs) * 0.001f;
        if (!due) {
            return;
        }
        m_state = STATE_APPLY_PUSH;
    }
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (m_body && (session == nullptr || session->IsServer())) {
        m_body->ApplyImpulse(m_pendingImpulse, kRepelPushPoint);
    }
    m_state = STATE_MOVING;
}
