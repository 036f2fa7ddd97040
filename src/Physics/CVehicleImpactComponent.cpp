/*
 * Lets a car knock an object away by pairing the object with an upright capsule body in the
 * physics world. CreateData builds the body, Enable puts it in play and ResetBody takes it out
 * again. At rest the body is held above the object; after a collision or a knock-back the roles
 * swap and the object is moved to where the body went. OnCollisionBegin marks the hit and deals
 * with run-over damage, ApplyKnockBack supplies the velocity, and Update chooses between the two
 * roles from m_hit and m_countdown.
 */
#include "Physics/CVehicleImpactComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentVehicleImpact.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CRigidBody.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/TDamageInfo.h"

#include "vantor/os/Printer.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// Bullet's activation states.
constexpr int32_t kActive = 1;
constexpr int32_t kSleeping = 2;
constexpr int32_t kSimulationOff = 5;
// Where the body waits above the object while disabled or just enabled, and at rest.
constexpr float kWaitingHeight = 4.0f;
constexpr float kRestingHeight = 2.0f;
// Bullet scales velocity by (1 - damping) to the power of the step's seconds, so this costs about
// 1% of the speed per second.
constexpr float kImpactBodyLinearDamping = 0.01f;
// Bullet keeps it within 0..1.
constexpr float kImpactBodyAngularDamping = 100.0f;

// The type starts at NET_NOT_FOUND so that a lookup that writes nothing still leaves a defined
// value to test.
bool IsPlayer(GameMpManager& session, const CGameObject* object, int32_t& id) {
    int32_t type = GameMpManager::NET_NOT_FOUND;
    session.GetIdAndTypeForObject(object, id, type);
    return GameMpManager::IsObjectTypePlayer(type);
}

} // namespace

CVehicleImpactComponent::CVehicleImpactComponent(CGameObject* owner) : IComponent(owner) {}

CVehicleImpactComponent::~CVehicleImpactComponent() {
    // The body leaves the world before m_body frees it.
    if (m_body) {
        m_body->RemoveFromWorld();
    }
}

const CComponentVehicleImpact* CVehicleImpactComponent::GetImpactData() const {
    return dynamic_cast<const CComponentVehicleImpact*>(GetData());
}

float CVehicleImpactComponent::CapsuleLength() const {
    const CComponentVehicleImpact* data = GetImpactData();
    return data != nullptr && !data->capsules.empty() ? data->capsules.front().capsuleLength : 0.0f;
}

void CVehicleImpactComponent::CreateData(CDataStream* stream) {
    // Comes first because BuildBody reads the component's data record.
    IComponent::CreateData(stream);
    BuildBody();
}

// Uses the first capsule of the record and ignores others. m_body is assigned at the very end, so
// a failure on the way leaves it null, which the other methods test for.
void CVehicleImpactComponent::BuildBody() {
    const CComponentVehicleImpact* data = GetImpactData();
    if (data == nullptr || data->capsules.empty()) {
        vantor::os::Printer::log("[vehicle] impact body without a capsule: none built\n", vantor::ELL_WARNING);
        return;
    }
    CRigidBody::SShapeParameters shape;
    shape.radius = data->capsules.front().capsuleRadius;
    // Half the capsule's length: 1.8 in the record gives 0.9 here, the same half that FollowBody
    // takes off again.
    shape.height = data->capsules.front().capsuleLength * 0.5f;
    auto body = std::make_unique<CRigidBody>();
    if (!body->CreateWithShape(CRigidBody::SHAPE_CAPSULE_Z, kBodyMass, kBodyFriction, GetOwner()->GetPosition(), {},
                               shape, GetOwner(), kBodyGroup, kBodyMask)) {
        return;
    }
    body->SetDamping(kImpactBodyLinearDamping, kImpactBodyAngularDamping);
    // Upright always: the capsule never turns.
    body->GetBulletBody()->setAngularFactor(btVector3(0.0f, 0.0f, 0.0f));
    body->GetBulletBody()->setFriction(kBodyFriction);
    if (const CPhysicsWorld* world = CPhysicsWorld::Get()) {
        body->SetGravity(world->GetGravity());
    }
    body->MakeDynamic();
    body->AddToWorld();
    m_body = std::move(body);
}

void CVehicleImpactComponent::Init() {
    GetOwner()->SetCollisionTracking(true);
    if (m_body) {
        m_body->SetPosition(GetOwner()->GetPosition() + vector3df(0.0f, 0.0f, kWaitingHeight));
    }
    m_bodyEnabled = true;
}

// Clears what is left of an earlier hit, so the first Update after it holds the body at rest
// instead of following it.
void CVehicleImpactComponent::Enable() {
    if (m_body) {
        m_body->AddToWorld();
    }
    m_hit = false;
    m_countdown = 0;
    Init();
}

void CVehicleImpactComponent::OnNodesChanged() {
    Enable();
}

// With m_bodyEnabled false, ApplyKnockBack turns requests down until Init sets it again.
void CVehicleImpactComponent::ResetBody() {
    if (m_body) {
        m_body->RemoveFromWorld();
        m_body->SetPosition(GetOwner()->GetPosition() + vector3df(0.0f, 0.0f, kWaitingHeight));
    }
    m_hit = false;
    m_countdown = 0;
    GetOwner()->SetCollisionTracking(false);
    m_bodyEnabled = false;
}

// Needs a body, which Update checks first. The object's origin goes half a capsule below the
// body's: a body at height 5.0 with a length of 1.8 puts the object at 4.1. An object outside any
// zone is not moved.
void CVehicleImpactComponent::FollowBody() {
    if (GetOwner()->GetZone() != nullptr) {
        GetOwner()->SetPosition(m_body->GetPosition() - vector3df(0.0f, 0.0f, CapsuleLength() * 0.5f));
    }
}

void CVehicleImpactComponent::Update(int /*elapsedMs*/) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || !m_body) {
        return;
    }
    const vector3df velocity = m_body->GetLinearVelocity();
    if (m_hit) {
        const int32_t state = m_body->GetActivationState();
        // The body has come to rest, so the following ends. The next Update goes on with the
        // countdown if one is left, else with the resting position.
        if (state == kSleeping || state == kSimulationOff) {
            m_hit = false;
            return;
        }
        FollowBody();
        int32_t id = 0;
        // Sent on each update while the body moves, and just for players; other objects are moved
        // here without a message.
        if (velocity.getLength() > 0.0f && IsPlayer(*session, GetOwner(), id)) {
            session->SendVehicleImpactPush(id, velocity);
        }
        return;
    }
    if (m_countdown != 0) {
        if (velocity.getLength() != 0.0f) {
            FollowBody();
        }
        int32_t id = 0;
        int32_t type = GameMpManager::NET_NOT_FOUND;
        session->GetIdAndTypeForObject(GetOwner(), id, type);
        if (type != GameMpManager::NET_NOT_FOUND) {
            // Counts updates, not milliseconds, and just those in which the session knows the
            // object.
            --m_countdown;
        }
        return;
    }
    // The object leads again: the body is put back above it on every update and set to sleep, so
    // that gravity does not pull it away in between.
    m_body->SetPosition(GetOwner()->GetPosition() + vector3df(0.0f, 0.0f, kRestingHeight));
    m_body->SetActivationState(kSleeping, false);
}

bool CVehicleImpactComponent::ApplyKnockBack(const vector3df& velocity) {
    // The finite tests are needed beside the speed limit, because a comparison with a NaN length
    // is false and would let it through.
    if (!std::isfinite(velocity.X) || !std::isfinite(velocity.Y) || !std::isfinite(velocity.Z) ||
        velocity.getLength() > kMaxKnockBackSpeed) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "[vehicle] knock-back (%g, %g, %g) refused\n", velocity.X,
                                  velocity.Y, velocity.Z);
        return false;
    }
    if (!m_bodyEnabled || !m_body) {
        return false;
    }
    // Update leaves a resting body asleep, and Bullet does not move a sleeping body, so it is made
    // active before it gets the velocity.
    m_body->SetActivationState(kActive, false);
    m_body->SetLinearVelocity(velocity);
    // A further knock-back starts the count afresh.
    m_countdown = kKnockBackFrames;
    return true;
}

// The result runs from 20% to 60% of the maximum health. With 100 health, a limit of 60 and a
// speed of 30 the share is 0.5, the bounds are 10 and 30, and the damage is 2 × (10 + 0.5 × 20) =
// 40. Reversing counts like driving forward.
float CVehicleImpactComponent::RunOverDamageFor(float maxHealth, float speedKmH, float speedLimitKmH) {
    // A limit of 0 or less, or one that is not a number, counts as reached.
    const float share = speedLimitKmH > 0.0f ? std::clamp(std::fabs(speedKmH) / speedLimitKmH, 0.0f, 1.0f) : 1.0f;
    const float least = maxHealth * 10.0f / 100.0f;
    const float most = maxHealth * 30.0f / 100.0f;
    return 2.0f * (least + (std::isfinite(share) ? share : 1.0f) * (most - least));
}

float CVehicleImpactComponent::RunOverDamage(const CGameObject* vehicleObject) const {
    GameMpManager* session = GameMpManager::Get();
    const auto* car =
        vehicleObject != nullptr
            ? dynamic_cast<const CVehicleCarComponent*>(vehicleObject->GetComponent(COMPONENT_VEHICLE_CAR))
            : nullptr;
    const CGameObject* owner = GetOwner();
    const CGameObject* driver = car != nullptr ? car->GetDriver() : nullptr;
    int32_t driverId = 0;
    int32_t ownerId = 0;
    // The null tests stand first because the later ones dereference session and driver. Damage
    // needs two players who are not on the same team.
    if (session == nullptr || driver == nullptr || owner->GetTemplateId() == kImmuneTemplate ||
        !IsPlayer(*session, driver, driverId) || !IsPlayer(*session, owner, ownerId) || driver->IsSameTeam(*owner)) {
        return 0.0f;
    }
    // The reading takes a ramp in progress into account. The parameter's default of -1 counts as a
    // limit reached, which gives the full 60%.
    const float limit = car->GetParameterRecord(CVehicleComponent::PARAM_MAX_SPEED).Reading();
    return RunOverDamageFor(owner->GetMaxHealth(), car->GetSpeedKmH(), limit);
}

void CVehicleImpactComponent::OnCollisionBegin(CGameObject* other) {
    CGameObject* owner = GetOwner();
    const auto* car = other != nullptr
                          ? dynamic_cast<const CVehicleCarComponent*>(other->GetComponent(COMPONENT_VEHICLE_CAR))
                          : nullptr;
    if (car == nullptr || owner->IsDead() || !owner->IsActive() || owner->GetTemplateId() == kImmuneTemplate) {
        return;
    }
    GameMpManager* session = GameMpManager::Get();
    CGameObject* driver = car->GetDriver();
    int32_t driverId = 0;
    if (session == nullptr || driver == nullptr || !IsPlayer(*session, driver, driverId)) {
        return;
    }
    // May be 0, for a teammate for example; the hit is still marked below and the body followed.
    const float damage = RunOverDamage(other);
    // A player at the gun of the vehicle that hits its own body takes nothing.
    const CGameObject* gunner = car->GetGunner();
    int32_t gunnerId = 0;
    int32_t ownerId = 0;
    const bool ownerIsPlayer = IsPlayer(*session, owner, ownerId);
    if (gunner != nullptr && ownerIsPlayer && IsPlayer(*session, gunner, gunnerId) && gunnerId == ownerId) {
        // Leaves before m_hit is set, so the gunner's own object is not dragged along either.
        return;
    }
    m_hit = true;
    // Several machines may see the same collision. Just the one whose player drives goes on, so
    // the damage is not counted once per machine.
    if (!session->IsMultiplayer() || driverId != session->GetMyPlayerId()) {
        return;
    }
    // A driving host applies the damage itself; a driving client reports it with both ids, and
    // just when the one hit is a player.
    if (session->IsServer()) {
        TDamageInfo info;
        info.amount = damage;
        info.kind = kRunOverDamageKind;
        info.source = driver;
        owner->ApplyDamage(&info, false, false);
    } else if (ownerIsPlayer) {
        session->SendVehicleImpactDamage(driverId, ownerId, damage);
    }
}
