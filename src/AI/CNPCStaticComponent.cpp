/*
 * Runs an NPC that stays in place and acts through the rows of its state set. Init finds the rows
 * and takes the starting yaw; after that each frame turns it out of idle, follows the tip of its
 * limb and applies contact damage. Most of the fight is driven by messages: track events in the
 * clips turn it, damage the target or fire a projectile, while hits, death and clip ends change
 * its row or its health and collision settings. The awareness component supplies the target
 * throughout. The sweep relies on the current and previous tip, which Update must shift before it
 * searches for a hit.
 */
#include "AI/CNPCStaticComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "GameThread/GameThreadState.h"
#include "Level/CCollisionZoneSet.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentNPCStatic.h"
#include "Player/CHealthComponent.h"
#include "Player/CProjectileComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"
#include "Scene/NodeSearch.h"

#include "vantor/CDevice.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/IVideoDriver.h"

#include <cmath>
#include <numbers>

using vantor::core::aabbox3df;
using vantor::core::vector3df;

namespace {

// The state ids of its rows.
constexpr int32_t kStaticIdleIndex = 3;
constexpr int32_t kStaticAimIndex = 12;
constexpr int32_t kStaticUnusedIndex = 14;
constexpr int32_t kStaticDeathIndex = 34;
constexpr int32_t kStaticHurtIndex = 33;
constexpr int32_t kStaticCloseAttackIndex = 15;
constexpr int32_t kStaticContactIndex = 1;
constexpr int32_t kStaticOpenedIndex = 2;

// Messages, and the track events of its states.
constexpr int kStaticTrackEvent = 9;
constexpr int kStaticHit = 11;
constexpr int kStaticDied = 14;
constexpr int kStaticClipEnded = 17;
// These three are ids inside the track event's parameter, not message numbers, so they are
// compared only after the message itself has been recognised.
constexpr int32_t kStaticEventFire = 1;
constexpr int32_t kStaticEventDamage = 5;
constexpr int32_t kStaticEventTurn = 6;
// The turn of the turn event: 20 ms, 10 degrees at most.
constexpr int kStaticEventTurnMs = 20;

// The projectile: kind 2, no weapon id, its range.
constexpr int32_t kStaticShotKind = 2;
// Serves both as the distance of the aim point from the muzzle and as the range handed to the
// projectile.
constexpr float kStaticShotRange = 10000.0f;

// Only the horizontal movement of the limb counts: a target it moves towards within this cosine is not hit.
constexpr float kSweepGlancingCos = 0.9f;

// The debug colours (ARGB): the sweep box, the test box and the limb's step.
constexpr uint32_t kSweepBoxColor = 0xFFFF00FFu;
constexpr uint32_t kTestBoxColor = 0xFFFF7F7Fu;
constexpr uint32_t kLimbColor = 0xFF0000FFu;

// One switch for all components of this kind, not one per object.
bool g_staticDebugDrawing = false;

// The heading of the vector's (x, y) in degrees from the x axis, 0 to 360.
float HeadingDegrees(const vector3df& v) {
    // The arc tangent gives -180 to 180, so the negative half is moved up: a vector along -y gives
    // -90 and becomes 270.
    float degrees = std::atan2(v.Y, v.X) * 180.0f / std::numbers::pi_v<float>;
    if (degrees < 0.0f) {
        degrees += 360.0f;
    }
    return degrees;
}

// Boxes that merely touch count as overlapping. A gap on a single axis is enough to keep them
// apart.
bool BoxesOverlap(const aabbox3df& a, const aabbox3df& b) {
    return a.MinEdge.X <= b.MaxEdge.X && b.MinEdge.X <= a.MaxEdge.X && a.MinEdge.Y <= b.MaxEdge.Y &&
           b.MinEdge.Y <= a.MaxEdge.Y && a.MinEdge.Z <= b.MaxEdge.Z && b.MinEdge.Z <= a.MaxEdge.Z;
}

// The box around an object's upright cylinder standing at the point.
void AddCylinderBox(aabbox3df& box, const vector3df& at, float radius, float height) {
    // The point is the middle of the cylinder's foot, so the height goes up only: at (10, 0, 0)
    // with radius 1 and height 2 the box runs from (9, -1, 0) to (11, 1, 2). The corners are added
    // to what the box already holds, which lets a caller join two places into one box.
    box.addInternalPoint(at - vector3df(radius, radius, 0.0f));
    box.addInternalPoint(at + vector3df(radius, radius, height));
}

// Gives unit length, so the dot product of two results is the cosine between them. A vector with
// no horizontal part stays zero instead of being divided by its length, and its dot product is
// then 0.
vector3df Horizontal(const vector3df& v) {
    vector3df flat(v.X, v.Y, 0.0f);
    if (flat.getLengthSQ() > 0.0f) {
        flat.normalize();
    }
    return flat;
}

// Dead objects and those without a radius or height are left out of the sweep.
bool HasBody(const CGameObject& object) {
    return !object.IsDead() && object.GetCollisionRadius() > 0.0f && object.GetCollisionHeight() > 0.0f;
}

} // namespace

CNPCStaticComponent::CNPCStaticComponent(CGameObject* owner) : IComponent(owner) {
    // -1 marks a row that hasn't been found. The current state is also -1 without a state set,
    // which is why comparisons with a row first ask for a current state of at least 0.
    m_rows.fill(-1);
    m_states = static_cast<CStatesSetComponent*>(owner->GetComponent(COMPONENT_STATE_SET));
    ListenToHealth();
    owner->AddMessageListener(this);
}

// The owner and its components keep plain pointers to this listener, so each registration has to
// be taken back before it goes.
CNPCStaticComponent::~CNPCStaticComponent() {
    m_owner->RemoveMessageListener(this);
    // Asked again: the state set and the health may have gone before this component.
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetTrackEventListeners().Remove(this);
        states->GetStateEndListeners().Remove(this);
    }
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
}

void CNPCStaticComponent::ListenToHealth() {
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
}

// Can be null; callers check for it and either do nothing or fall back to zero values.
const CComponentNPCStatic* CNPCStaticComponent::GetStaticData() const {
    return ComponentDataCast<CComponentNPCStatic>(m_data);
}

void CNPCStaticComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentNPCStatic* data = GetStaticData();
    if (CLevel* level = GetLevel(); level != nullptr && data != nullptr) {
        // Announces the projectile's template to the level's object pool, from which
        // FireProjectile later acquires its shots.
        level->AddObjectPoolRef(data->projectileTemplateId);
    }
}

void CNPCStaticComponent::Init() {
    // The health and the state set may have been added after this component.
    ListenToHealth();
    m_states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        CLevel* level = GetLevel();
        // The level's player is made known from the start, without waiting to be noticed.
        awareness->BecomeAware(level != nullptr ? level->GetPlayer() : nullptr);
    }
    if (m_states != nullptr) {
        m_states->GetTrackEventListeners().Add(this);
        m_states->GetStateEndListeners().Add(this);
    }
    m_collision = static_cast<CCollisionComponent*>(m_owner->GetComponent(COMPONENT_COLLISION));
    // Comes after the state set has been fetched, since the rows are looked up in it.
    LookUpStates();
}

void CNPCStaticComponent::OnSceneNodeLoaded() {
    const CComponentNPCStatic* data = GetStaticData();
    vantor::scene::ISceneNode* root = m_owner->GetSceneNode().get();
    if (data == nullptr || root == nullptr) {
        return;
    }
    // An unnamed node stays null. Without the muzzle node nothing is fired; without the aim node
    // there is neither a shot nor a limb sweep.
    m_muzzleNode = data->muzzleNode.empty() ? nullptr : FindNodeByName(data->muzzleNode.c_str(), root);
    m_aimNode = data->aimNode.empty() ? nullptr : FindNodeByName(data->aimNode.c_str(), root);
}

void CNPCStaticComponent::OnSceneNodeUnloaded() {
    // The nodes belong to the scene tree being unloaded, so the pointers must not outlast it.
    m_muzzleNode = nullptr;
    m_aimNode = nullptr;
}

void CNPCStaticComponent::LookUpStates() {
    if (m_states != nullptr) {
        m_rows[ROW_IDLE] = m_states->FindStateByIndex(kStaticIdleIndex);
        m_rows[ROW_AIM] = m_states->FindStateByIndex(kStaticAimIndex);
        m_rows[ROW_INDEX_14] = m_states->FindStateByIndex(kStaticUnusedIndex);
        m_rows[ROW_DEATH] = m_states->FindStateByIndex(kStaticDeathIndex);
        m_rows[ROW_HURT] = m_states->FindStateByIndex(kStaticHurtIndex);
        m_rows[ROW_CLOSE_ATTACK] = m_states->FindStateByIndex(kStaticCloseAttackIndex);
        m_rows[ROW_CONTACT] = m_states->FindStateByIndex(kStaticContactIndex);
        m_rows[ROW_OPENED] = m_states->FindStateByIndex(kStaticOpenedIndex);
        m_rows[ROW_OPENING] = m_states->FindState("Opening");
        m_rows[ROW_CLOSING] = m_states->FindState("Closing");
    }
    vantor::core::quaternion rotation;
    m_owner->GetRotationQuat(rotation);
    m_forward = vector3df(0.0f, 1.0f, 0.0f);
    RotateVectorByQuaternion(m_forward, rotation);
    // The model faces +y at yaw 0, and that direction has heading 90, hence the subtraction. A
    // forward vector along +x has heading 0 and gives yaw -90.
    m_yaw = WrapDegrees(HeadingDegrees(m_forward) - 90.0f);
    m_baseYaw = m_yaw;
    const CComponentNPCStatic* data = GetStaticData();
    // The limits are offsets from the starting yaw and are wrapped like it: a yaw of 170 with an
    // offset of 30 gives -160.
    m_firstLimit = WrapDegrees(m_yaw + (data != nullptr ? data->firstYawLimit : 0.0f));
    m_secondLimit = WrapDegrees(m_yaw + (data != nullptr ? data->secondYawLimit : 0.0f));
    // Begins as a single point at the owner, so the box grows from there and not from the world's
    // origin.
    m_sweepBox.reset(m_owner->GetPosition());
    if (m_aimNode) {
        m_tip = m_aimNode->getAbsolutePosition();
        // Both tips start equal, so the limb's first step doesn't begin at some unrelated point.
        m_previousTip = m_tip;
    }
}

void CNPCStaticComponent::PlayRow(ERow row) {
    if (m_states != nullptr) {
        // Plays on layer 0, the same layer whose current state Update and OnMessage read. A row
        // that wasn't found is passed on as -1.
        m_states->SetState(0, m_rows[row], 0, -1);
    }
}

// --- Per frame ---------------------------------------------------------------------------------------------

void CNPCStaticComponent::Update(int elapsedMs) {
    const int32_t current = m_states != nullptr ? m_states->GetCurrentState(0) : -1;
    // Turning from here serves the idle row only. TurnTowardTarget itself starts the aim or close
    // attack row, and while those play the turning comes from their track events.
    if (current >= 0 && current == m_rows[ROW_IDLE]) {
        TurnTowardTarget(elapsedMs);
    }
    if (m_collision != nullptr && m_aimNode) {
        // Kept so that a blocked step can be undone completely.
        const vector3df older = m_previousTip;
        m_previousTip = m_tip;
        m_tip = m_aimNode->getAbsolutePosition();
        // The bodies must follow the animated node before their box is read, or the sweep would
        // use their earlier pose.
        m_collision->SyncBodiesToNode();
        const aabbox3df box = m_collision->GetWorldBox();
        m_sweepBox.addInternalPoint(box.MinEdge);
        m_sweepBox.addInternalPoint(box.MaxEdge);
        IComponent* animation = m_owner->GetComponent(COMPONENT_ANIMATED);
        // The limb strikes only while the opening row plays. The hit search comes after the cheap
        // row test because it can push objects and deal damage.
        if (current >= 0 && current == m_rows[ROW_OPENING] && FindSweepHit() != nullptr && animation != nullptr) {
            // The limb was stopped: its clip goes back by the frame, and so does its tip.
            animation->Update(-elapsedMs);
            // With tips 1, 2, 3 over three frames, older is 1, the previous tip 2 and the tip 3.
            // Undoing the step leaves 2 and 1, as if this frame hadn't moved the limb.
            m_tip = m_previousTip;
            m_previousTip = older;
        }
    }
    if (current >= 0 && current == m_rows[ROW_CONTACT]) {
        // Runs again each frame for as long as the contact row is current and the target overlaps.
        ApplyContactDamage();
    }
}

// Compares the target's upright box with the whole box of the scene node, and only when the data
// asks for contact damage.
void CNPCStaticComponent::ApplyContactDamage() {
    const CComponentNPCStatic* data = GetStaticData();
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    CGameObject* target = awareness != nullptr ? awareness->GetTarget() : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (data == nullptr || !data->contactDamage || target == nullptr || !node) {
        return;
    }
    aabbox3df cylinder = aabbox3df::empty();
    AddCylinderBox(cylinder, target->GetPosition(), target->GetCollisionRadius(), target->GetCollisionHeight());
    if (BoxesOverlap(cylinder, node->getTransformedBoundingBox())) {
        DamageObject(*target);
    }
}

void CNPCStaticComponent::DamageObject(CGameObject& object) const {
    const CComponentNPCStatic* data = GetStaticData();
    TDamageInfo damage;
    // Without data the hit is still delivered, with an amount of 0.
    damage.amount = data != nullptr ? data->damage : 0.0f;
    object.ApplyDamage(&damage, false, false);
}

// A close target takes precedence over one that is merely visible. With neither, both the row and
// the yaw stay as they are.
void CNPCStaticComponent::TurnTowardTarget(int elapsedMs) {
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    if (awareness == nullptr) {
        return;
    }
    if (awareness->IsTargetClose()) {
        PlayRow(ROW_CLOSE_ATTACK);
    } else if (awareness->IsTargetVisible()) {
        PlayRow(ROW_AIM);
    } else {
        return;
    }
    // Aims at the last known position, not at the target's present one, in the same yaw convention
    // as LookUpStates.
    const float wanted = WrapDegrees(HeadingDegrees(awareness->GetLastKnownPosition() - m_owner->GetPosition()) - 90.0f);
    // The exact comparison works because a finished turn stores the wanted value itself.
    if (m_yaw == wanted) {
        return;
    }
    // The rate is in degrees per second and the time in milliseconds, hence the 0.001.
    const float step = static_cast<float>(elapsedMs) * kTurnRate * 0.001f;
    // The short way round, across the seam at +-180 when that is shorter.
    const float difference = WrapDegrees(wanted - m_yaw);
    // A remainder within one step is taken whole, so the yaw can't swing past the goal and back.
    // From 170 to -170 the raw difference is -340, wrapped to 20, so it turns 20 degrees upwards
    // through the seam.
    if (std::fabs(difference) <= step) {
        m_yaw = wanted;
    } else {
        m_yaw = WrapDegrees(m_yaw + (difference > 0.0f ? step : -step));
    }
    m_owner->SetRotation(0.0f, 0.0f, m_yaw);
}

void CNPCStaticComponent::FireProjectile() {
    const CComponentNPCStatic* data = GetStaticData();
    CLevel* level = GetLevel();
    if (data == nullptr || data->projectileTemplateId < 0 || !m_muzzleNode || !m_aimNode || level == nullptr) {
        return;
    }
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        // Brings the tree's absolute positions up to date, since the muzzle and aim nodes are read
        // right after.
        node->updateAbsolutePositionTree(true);
    }
    const vector3df from = m_muzzleNode->getAbsolutePosition();
    vector3df direction = m_aimNode->getAbsolutePosition() - from;
    // Two nodes at the same place have no direction to normalise.
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    CGameObject* shot = level->AcquireObject(data->projectileTemplateId);
    auto* projectile = shot != nullptr ? static_cast<CProjectileComponent*>(shot->GetComponent(COMPONENT_PROJECTILE))
                                       : nullptr;
    // A failed acquire, or an object without a projectile component, ends without a shot.
    if (projectile != nullptr) {
        projectile->Fire(from, from + direction * kStaticShotRange, kStaticShotKind, m_owner, -1, kStaticShotRange, -1,
                         1.0f, 0, 0, 0);
    }
}

// --- The limb's sweep ----------------------------------------------------------------------------------

bool CNPCStaticComponent::SweepHitsObject(CGameObject& object) {
    // Tests one object against the limb's step. True means it was damaged and the limb must stop;
    // false means it was missed or pushed out of the way, so a call can move the object even when
    // it reports no hit. The test box is overwritten each time and remains for the debug drawing.
    const float radius = object.GetCollisionRadius();
    const float height = object.GetCollisionHeight();
    m_testBox = aabbox3df::empty();
    AddCylinderBox(m_testBox, object.GetPosition(), radius, height);
    // Adding the previous position covers the object's own movement, so it can't slip through the
    // limb between two frames.
    AddCylinderBox(m_testBox, object.GetPreviousPosition(), radius, height);
    if (!BoxesOverlap(m_testBox, m_sweepBox)) {
        return false;
    }
    // A limb that is still, or moves only up or down, gives 0 here and so touches nobody.
    const float along = Horizontal(m_tip - m_previousTip).dotProduct(Horizontal(object.GetPosition() - m_tip));
    if (along >= 0.0f && along <= kSweepGlancingCos) {
        return false;
    }
    const vector3df& from = object.GetPosition();
    // The object is pushed by the same step the tip has just made.
    const vector3df goal = from + (m_tip - m_previousTip);
    vector3df reached = goal;
    // The level's collision decides how far the object can really go. Without a level the goal
    // counts as reached.
    if (CLevel* level = GetLevel()) {
        vector3df normal;
        bool falling = false;
        level->GetCollisionZoneSet().MoveEllipsoid(from, goal, vector3df(radius, radius, height * 0.5f), reached,
                                                   normal, falling, false, 0);
    }
    // Ending close enough to the goal means there was room, so the object is moved along unhurt.
    // Ending short of it means something holds it against the limb, and it takes the damage below.
    if (goal.getDistanceFrom(reached) < kSweepBlockedDistance) {
        object.SetPosition(reached);
        return false;
    }
    DamageObject(object);
    return true;
}

// Tries the awareness target first, then the objects of the owner's zone, and stops at the first
// one that blocks the limb. Objects passed on the way may already have been pushed.
CGameObject* CNPCStaticComponent::FindSweepHit() {
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    if (CGameObject* target = awareness != nullptr ? awareness->GetTarget() : nullptr;
        target != nullptr && HasBody(*target) && SweepHitsObject(*target)) {
        return target;
    }
    const CZone* zone = m_owner->GetZone();
    if (zone == nullptr) {
        return nullptr;
    }
    // By index up to the count it began with: a shove may move an object into another zone's lists.
    const std::vector<CGameObject*>& objects = zone->GetObjects();
    const size_t count = objects.size();
    // The second bound is needed because the list can also shrink during the loop.
    for (size_t i = 0; i < count && i < objects.size(); ++i) {
        CGameObject* object = objects[i];
        // The owner is in its own zone too and must not be struck by its own limb.
        if (object != m_owner && object != nullptr && HasBody(*object) && SweepHitsObject(*object)) {
            return object;
        }
    }
    return nullptr;
}

// --- Messages ------------------------------------------------------------------------------------------

void CNPCStaticComponent::OnMessage(int message, void* parameter) {
    auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    const int32_t current = m_states != nullptr ? m_states->GetCurrentState(0) : -1;
    switch (message) {
    case kStaticClipEnded:
        // Without a current state there is no row to compare, and a row that wasn't found would
        // match the -1.
        if (current < 0) {
            break;
        }
        // The health is killed only when the death clip has ended, so the animation plays out
        // first.
        if (m_owner->IsDead() && current == m_rows[ROW_DEATH]) {
            if (health != nullptr) {
                health->Kill();
            }
        } else if (current == m_rows[ROW_CLOSING] || current == m_rows[ROW_OPENED]) {
            // Closing and opened share this branch, so collision, the targetable flag and
            // invulnerability switch together at the end of either clip.
            const bool closing = current == m_rows[ROW_CLOSING];
            if (m_collision != nullptr) {
                m_collision->SetEnabled(!closing);
            }
            if (auto* targetable = dynamic_cast<CTargetableComponent*>(m_owner->GetComponent(COMPONENT_TARGETABLE))) {
                targetable->SetDataFlag(closing);
            }
            if (health != nullptr) {
                health->SetInvulnerable(!closing);
            }
        }
        break;
    case kStaticDied:
        PlayRow(ROW_DEATH);
        break;
    case kStaticTrackEvent:
        // A dead owner no longer turns, strikes or fires, even if its clip still sends events.
        if (parameter == nullptr || m_owner->IsDead()) {
            break;
        }
        switch (static_cast<const CStatesSetComponent::STrackEvent*>(parameter)->id) {
        case kStaticEventTurn:
            TurnTowardTarget(kStaticEventTurnMs);
            break;
        case kStaticEventDamage: {
            const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
            // Distance isn't tested here: the event's place in the clip decides when the current
            // target is hurt.
            if (CGameObject* target = awareness != nullptr ? awareness->GetTarget() : nullptr) {
                DamageObject(*target);
            }
            break;
        }
        case kStaticEventFire:
            FireProjectile();
            break;
        default:
            break;
        }
        break;
    case kStaticHit:
        // A hit on a dead owner must not replace the death row, whose end OnMessage waits for.
        if (!m_owner->IsDead()) {
            PlayRow(ROW_HURT);
        }
        break;
    default:
        break;
    }
}

// --- Debug drawing -------------------------------------------------------------------------------------

void CNPCStaticComponent::SetDebugDrawing(bool on) {
    g_staticDebugDrawing = on;
}

bool CNPCStaticComponent::IsDebugDrawing() {
    return g_staticDebugDrawing;
}

void CNPCStaticComponent::PostUpdate() {
    if (!g_staticDebugDrawing) {
        return;
    }
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (driver == nullptr) {
        return;
    }
    // The boxes and the line are already in world coordinates, so the world transform is set to
    // identity.
    driver->setTransform(vantor::video::ETS_WORLD, vantor::core::matrix4());
    // A plain default material keeps the lines from being drawn with whatever material was set
    // last.
    if (const vantor::Ptr<vantor::video::CMaterial> plain =
            driver->getMaterialRendererManager()->createDefaultMaterial(0, nullptr)) {
        driver->setMaterial(plain.get(), nullptr);
    }
    driver->draw3DBox(m_sweepBox, vantor::video::SColor(kSweepBoxColor));
    driver->draw3DBox(m_testBox, vantor::video::SColor(kTestBoxColor));
    driver->draw3DLine(m_previousTip, m_tip, vantor::video::SColor(kLimbColor), vantor::video::SColor(kLimbColor));
}
