/*
 * Drives a car without a player at the wheel. Each update leaves waiting for driving when it can,
 * moves the path's target past points already reached, and turns the target's speed limit and
 * direction into drive flags, steering, throttle and brake for the car physics. Without a first
 * waypoint it chases the player at intervals. Two stop flags are shared by the path, chase, script
 * and damage code, and either one makes the car brake. Init builds the path from the
 * configuration, so a start waypoint set later waits for the next build. The crew belongs to the
 * loaded scene node.
 */
#include "Physics/CCarAIComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentCarAI.h"
#include "Objects/Records/CComponentCarAI_Config.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "Render/CColladaRootLODSceneNode.h"
#include "Scene/NodeSearch.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// Drive sets at most one of these two bits a frame; with neither, both pedals are released.
constexpr uint32_t kAiAccelerateFlag = 1u << 0;
constexpr uint32_t kAiBrakeFlag = 1u << 1;
// The team sits in the low seven bits; the top bit is not part of it and is kept when the car
// changes sides.
constexpr uint8_t kAiTeamBits = 0x7F;
// The saved record: first waypoint, target index, stop flag, speed cap and the two pedal factors.
constexpr int kAiSavedBytes = 4 + 4 + 1 + 4 + 4 + 4;

} // namespace

// The destructor has to undo this registration, as the owner would otherwise go on calling a
// destroyed component.
CCarAIComponent::CCarAIComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CCarAIComponent::~CCarAIComponent() {
    m_owner->RemoveMessageListener(this);
    // The flag is true once Init has registered with the health component; that component is
    // looked up again here and skipped if the owner has none.
    if (m_listensToHealth) {
        if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
            health->RemoveDeathListener(this);
        }
    }
}

const CComponentCarAI* CCarAIComponent::CarData() const {
    return ComponentDataCast<CComponentCarAI>(m_data);
}

// Looked up on each call instead of being stored; null for an owner without car physics, which the
// callers check.
CCarPhysicsComponent* CCarAIComponent::Car() const {
    return dynamic_cast<CCarPhysicsComponent*>(m_owner->GetComponent(CCarPhysicsComponent::kTypeId));
}

bool CCarAIComponent::IsArmed() const {
    return m_config != nullptr && m_config->armed;
}

void CCarAIComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentCarAI* data = CarData();
    CLevel* level = GetLevel();
    // The template ids come from m_data, so the base call runs first. Without a stream no pool
    // references are added.
    if (stream != nullptr && data != nullptr && level != nullptr) {
        level->AddObjectPoolRef(data->gunTemplateId);
        level->AddObjectPoolRef(data->gunnerTemplateId);
    }
}

void CCarAIComponent::SetConfiguration(IComponentData* config, bool owned, CZone* zone) {
    if (auto* carConfig = ComponentDataCast<CComponentCarAI_Config>(config)) {
        // An owned record is taken over and freed with this component. Otherwise a copy is made,
        // so SetStartWaypoint can change it without touching the caller's record.
        m_config.reset(owned ? carConfig : new CComponentCarAI_Config(*carConfig));
        // This notes the id alone; the points are not built until OnNodesChanged runs.
        m_firstWaypoint = m_config->startWaypointId;
        return;
    }
    IComponent::SetConfiguration(config, owned, zone);
}

void CCarAIComponent::SetStartWaypoint(int32_t waypointId) {
    if (m_config == nullptr) {
        // A car without a configuration gets a default one to hold the id. The current path is
        // left as it is.
        m_config = std::make_unique<CComponentCarAI_Config>();
    }
    m_config->startWaypointId = waypointId;
}

vantor::Ptr<vantor::scene::ISceneNode> CCarAIComponent::FindMountNode() const {
    const CComponentCarAI* data = CarData();
    const vantor::Ptr<vantor::scene::ISceneNode> carNode = m_owner->GetSceneNode();
    if (data == nullptr || carNode == nullptr || data->mountNodeName.empty()) {
        return nullptr;
    }
    return FindNodeByName(data->mountNodeName.c_str(), carNode.get());
}

void CCarAIComponent::Init() {
    // A car can be initialised more than once, and the flag keeps it to a single registration with
    // the health component.
    if (!m_listensToHealth) {
        if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
            health->AddDeathListener(this);
            m_listensToHealth = true;
        }
    }
    if (auto* lod = dynamic_cast<CColladaRootLODSceneNode*>(m_owner->GetSceneNode().get())) {
        lod->SetLodEnabled(true);
    }
    if (CCarPhysicsComponent* car = Car()) {
        // Undoes the hiding done by OnDestroyed, so a wrecked car that is initialised again can be
        // seen.
        car->SetBodyVisible(true);
        car->SetWheelsVisible(true);
        car->aiDriven = true;
    }
    if (IsArmed()) {
        // Clears the low seven bits and puts the crew's team in: a value of 0x85 becomes 0x82,
        // with the top bit unchanged.
        m_owner->SetTeam(static_cast<uint8_t>((m_owner->GetTeam() & ~kAiTeamBits) | kCrewTeam));
    }
    OnNodesChanged();
    const CLevel* level = GetLevel();
    auto* awareness = dynamic_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    if (awareness != nullptr && level != nullptr && level->GetPlayer() != nullptr) {
        // While it waits without a path, Update asks this same awareness component whether it can
        // see its target.
        awareness->BecomeAware(level->GetPlayer());
    }
}

void CCarAIComponent::OnNodesChanged() {
    BuildPath(m_config != nullptr ? m_config->startWaypointId : -1);
    m_state = STATE_WAITING;
}

void CCarAIComponent::BuildPath(int32_t waypointId) {
    CLevel* level = GetLevel();
    // A negative id or a missing level skips the lookup and is handled like an unknown waypoint.
    const CWayPointObject* first =
        level != nullptr && waypointId >= 0 ? level->GetZoneManager()->FindWaypoint(waypointId) : nullptr;
    if (first == nullptr) {
        // The old points still give Drive something to steer for, but with -1 here Update goes
        // over to the timed chase.
        m_firstWaypoint = -1;
        return;
    }
    m_firstWaypoint = waypointId;
    m_path.BuildFrom(*first);
}

// The path, first waypoint, configuration and crew are not touched; an Init that follows rebuilds
// the path. The chase timer starts full, so the first timed chase comes after 5000 ms of driving.
void CCarAIComponent::Reset() {
    m_steering = 0.0f;
    m_steeringTarget = 0.0f;
    m_maxSpeed = -1.0f;
    m_throttleFactor = 1.0f;
    m_brakeFactor = 1.0f;
    m_stoppedByEvent = false;
    m_stoppedByNavigation = false;
    m_chaseTimer = kChaseIntervalMs;
    m_state = STATE_WAITING;
}

// Both flags are set, so clearing one of them, as SetStop(false) does, is not enough to get the
// car moving again.
void CCarAIComponent::StopAll() {
    m_stoppedByEvent = true;
    m_stoppedByNavigation = true;
    m_owner->SetKeepsZoneActive(false);
}

void CCarAIComponent::StartDriving() {
    m_state = STATE_DRIVING;
    m_owner->SetKeepsZoneActive(true);
}

void CCarAIComponent::Update(int elapsedMs) {
    // An unarmed car has no gunner and is not stopped here. A dead gunner sets the stop again in
    // each update, before anything else is decided.
    const CGameObject* gunner = m_gunner.Get();
    if (gunner != nullptr && gunner->IsDead()) {
        StopAll();
    }
    // A car with a first waypoint starts at once, any other has to see its target first. Either
    // way the pedals are not worked until the next update.
    if (m_state == STATE_WAITING) {
        if (HasFirstWaypoint()) {
            StartDriving();
            return;
        }
        auto* awareness = dynamic_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
        if (awareness != nullptr && awareness->CanSeeTarget()) {
            awareness->SetAlertState(true, true, awareness->GetTarget());
            StartDriving();
        }
        return;
    }
    // The timer also runs down while the car follows waypoints, so a car that loses its first
    // waypoint after five seconds or more chases in the next update.
    m_chaseTimer -= elapsedMs;
    if (!HasFirstWaypoint() && m_chaseTimer <= 0) {
        ChasePlayer();
        m_chaseTimer = kChaseIntervalMs;
    }
    // Steering needs a segment, hence two points. The count is read again after the chase in case
    // the path has been filled by then.
    if (m_path.GetPointCount() < 2) {
        if (!HasFirstWaypoint()) {
            ChasePlayer();
        }
        if (m_path.GetPointCount() < 2) {
            return;
        }
    }
    Drive(elapsedMs);
}

void CCarAIComponent::Drive(int elapsedMs) {
    CCarPhysicsComponent* car = Car();
    if (car == nullptr) {
        return;
    }
    const vector3df position = car->GetBodyPosition();
    const bool reversing = car->GetGear() == 0;
    // In reverse (gear 0) the target stays where it is, so backing away from an obstacle cannot
    // skip points.
    if (!reversing) {
        const SCarPathAdvance advance = m_path.Advance(position, HasFirstWaypoint());
        // The event goes out when the last point becomes the target, not when the car arrives
        // there.
        if (advance.reachedLast) {
            if (GlobalEventManager* events = GlobalEventManager::Get()) {
                events->PostEvent(EvGeneric(kLastPointEvent));
            }
        }
        if (advance.stop) {
            StopAll();
        }
        if (advance.chase) {
            ChasePlayer();
        }
    }
    const bool stopped = m_stoppedByEvent || m_stoppedByNavigation;
    const float speed = car->GetSpeed();
    const auto limit = static_cast<float>(m_path.GetTargetLimit());
    uint32_t flags = 0;
    // With a limit of 80 and a cap of 60, a speed of 65 brakes although it is under the limit. A
    // speed exactly at the limit sets no flag, and a cap of -1 is ignored.
    if (speed > limit || (m_maxSpeed != -1.0f && speed > m_maxSpeed) || stopped) {
        flags = kAiBrakeFlag;
    } else if (speed < limit) {
        flags = kAiAccelerateFlag;
    }
    car->SetDriveFlags(flags);

    if (stopped) {
        // A stopped car gets straight wheels at once, without the gradual step used below.
        m_steering = 0.0f;
    } else {
        const float angle = m_path.SteeringAngle(position, car->TurnByBody({0.0f, 0.0f, -1.0f}));
        // A fifth of the angle is the target, with its sign swapped in reverse. Going forward, an
        // angle of 0.5 rad gives -0.1, reached from 0 in six frames, as min and max cut the last
        // step short. The step does not depend on the elapsed time.
        const float target = (reversing ? angle : -angle) / 5.0f;
        if (m_steering < target) {
            m_steering = std::min(m_steering + kSteeringStep, target);
        } else if (m_steering > target) {
            m_steering = std::max(m_steering - kSteeringStep, target);
        }
        m_steeringTarget = target;
        const float maxAngle = car->GetMaxSteeringAngle();
        // The stored value is clamped, not just the one passed on; otherwise it would build up
        // past the wheels' range and take extra frames to unwind.
        m_steering = std::clamp(m_steering, -maxAngle, maxAngle);
    }
    car->SetSteering(m_steering);

    const auto ms = static_cast<float>(elapsedMs);
    const bool accelerating = (flags & kAiAccelerateFlag) != 0;
    const bool braking = (flags & kAiBrakeFlag) != 0;
    // With factors of 1 a 20 ms frame adds 3 to the throttle or takes 6 off, and moves the brake
    // by 9 either way. The factors scale the release too, so a factor of 0 freezes its pedal.
    car->SetThrottle(car->GetThrottle() +
                     ms * (accelerating ? kThrottlePerMs : -kThrottleReleasePerMs) * m_throttleFactor);
    car->SetBrake(car->GetBrake() + ms * (braking ? kBrakePerMs : -kBrakePerMs) * m_brakeFactor);
}

void CCarAIComponent::ChasePlayer() {
    const CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player != nullptr) {
        ChasePoint(player->GetPosition(), player->GetZone());
    }
}

void CCarAIComponent::ChasePoint(const vector3df& point, CZone* zone) {
    // The navigation stop is decided afresh on each call. With a navigation mesh a stop set by an
    // event or script stays in force.
    m_stoppedByNavigation = false;
    if (GroundNavigationComponent::ZoneHasNavMesh(m_owner->GetZone())) {
        const vector3df car = m_owner->GetPosition();
        // Arrival is tested on each axis, not by distance: an offset of (0.9, 0.9, 0) counts as
        // reached although it is about 1.27 away.
        if (std::fabs(point.X - car.X) <= 1.0f && std::fabs(point.Y - car.Y) <= 1.0f &&
            std::fabs(point.Z - car.Z) <= 1.0f) {
            m_stoppedByNavigation = true;
            return;
        }
        auto* navigation =
            dynamic_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
        // A missing navigation component or a refused move halts the car until a later chase or a
        // new path clears the flag.
        if (navigation == nullptr || !navigation->MoveTo(point, zone)) {
            m_stoppedByNavigation = true;
        }
        return;
    }
    // Without a mesh no route is asked for and the path's points stay as they are; just the stop
    // flags change, and a stop set by a script is lifted as well.
    m_stoppedByEvent = false;
    if (point == m_owner->GetPosition()) {
        m_stoppedByEvent = true;
        m_stoppedByNavigation = true;
    }
}

void CCarAIComponent::OnMessage(int message, void* parameter) {
    switch (message) {
    // The two health messages do separate jobs: the first brings out the wreck and deals with the
    // crew, the second switches the whole object off.
    case CHealthComponent::kMessageDied:
        OnDestroyed();
        break;
    case CHealthComponent::kMessageDead:
        m_owner->SetActive(false);
        break;
    case SScriptCommand::kMessage:
        if (parameter != nullptr) {
            OnScriptCommand(*static_cast<const SScriptCommand*>(parameter));
        }
        break;
    case CGameObject::MSG_VISIBILITY:
        if (parameter != nullptr) {
            SetShown(*static_cast<const bool*>(parameter));
        }
        break;
    default:
        break;
    }
}

void CCarAIComponent::OnScriptCommand(const SScriptCommand& command) {
    // Clearing both flags lets a car that halted at the end of its path drive off again. The
    // command is ignored without a parameter.
    if (command.name == "SetPath" && !command.params.empty()) {
        BuildPath(command.params[0].intValue);
        m_stoppedByEvent = false;
        m_stoppedByNavigation = false;
    }
}

void CCarAIComponent::OnDestroyed() {
    StopAll();
    if (CCarPhysicsComponent* car = Car()) {
        car->SetBodyVisible(false);
        car->SetWheelsVisible(false);
    }
    if (m_destroyedNode) {
        m_destroyedNode->setVisible(true);
    }
    if (CGameObject* gunner = m_gunner.Get()) {
        TDamageInfo damage;
        // The damage equals the health the gunner has left, so one with 35 left takes 35, credited
        // to the car.
        damage.amount = gunner->GetHealth();
        damage.source = m_owner;
        gunner->ApplyDamage(&damage, false, false);
    }
    if (CGameObject* gun = m_gun.Get()) {
        gun->SendMessage(kGunDestroyedMessage, nullptr);
    }
}

void CCarAIComponent::SetShown(bool shown) {
    if (CCarPhysicsComponent* car = Car()) {
        car->SetEngineSoundOn(shown);
    }
    // The loop works on copies of the handles, which is enough for reading; ReturnCrew takes
    // pointers because it empties them.
    for (const ObjectHandle& crew : {m_gunner, m_gun}) {
        if (CGameObject* object = crew.Get()) {
            object->SetActive(shown);
        }
    }
    m_owner->SetKeepsZoneActive(shown);
}

void CCarAIComponent::OnSceneNodeLoaded() {
    const CComponentCarAI* data = CarData();
    CLevel* level = GetLevel();
    // Both handles must be empty, so a scene node loaded again does not draw a second crew from
    // the pools.
    if (IsArmed() && data != nullptr && level != nullptr && m_gun.Get() == nullptr && m_gunner.Get() == nullptr) {
        CGameObject* gun = level->AcquireObject(data->gunTemplateId);
        CGameObject* gunner = level->AcquireObject(data->gunnerTemplateId);
        // Handles are kept instead of pointers, so each later use goes through Get and checks for
        // null.
        m_gun = gun != nullptr ? gun->GetHandle() : ObjectHandle();
        m_gunner = gunner != nullptr ? gunner->GetHandle() : ObjectHandle();
        for (CGameObject* crew : {gun, gunner}) {
            if (crew != nullptr) {
                crew->SetZone(m_owner->GetZone());
                // Crew members come from shared pools, so each gets a new id of its own.
                crew->SetId(CGameObject::NewUniqueId());
                crew->SetPosition(m_owner->GetPosition());
            }
        }
        if (gunner != nullptr) {
            if (IComponent* targetable = gunner->GetComponent(COMPONENT_TARGETABLE)) {
                targetable->SetEnabled(false);
            }
            if (gun != nullptr) {
                // The gunner is told which gun to use through the command's one parameter; if no
                // gun could be had, no command is sent.
                SScriptCommand use;
                use.name = kUseGunCommand;
                use.params.resize(1);
                use.params[0].object = gun;
                gunner->SendMessage(SScriptCommand::kMessage, &use);
            }
        }
        if (gun != nullptr) {
            const vantor::Ptr<vantor::scene::ISceneNode> mount = FindMountNode();
            const vantor::Ptr<vantor::scene::ISceneNode> gunNode = gun->GetSceneNode();
            // The gun's own offset and rotation are cleared only when it was linked to an existing
            // mount node, so that it sits exactly on it.
            if (gun->LinkToParent(*m_owner, mount) && mount != nullptr && gunNode != nullptr) {
                gunNode->setPosition({0.0f, 0.0f, 0.0f});
                gunNode->setRotation(vantor::core::quaternion());
            }
        }
        for (CGameObject* crew : {gun, gunner}) {
            if (crew != nullptr) {
                // Done last, when zone, position and link are in place; the crew takes over the
                // car's active state, so a hidden car gets a hidden crew.
                crew->SetActive(m_owner->IsActive());
            }
        }
    }
    const vantor::Ptr<vantor::scene::ISceneNode> carNode = m_owner->GetSceneNode();
    // Looked up at each load, for unarmed cars too, because the node belongs to the scene node
    // just loaded.
    m_destroyedNode = data != nullptr && carNode != nullptr && !data->destroyedNodeName.empty()
                          ? FindNodeByName(data->destroyedNodeName.c_str(), carNode.get())
                          : nullptr;
    if (m_destroyedNode) {
        m_destroyedNode->setVisible(false);
    }
}

void CCarAIComponent::ReturnCrew() {
    for (ObjectHandle* crew : {&m_gun, &m_gunner}) {
        if (CGameObject* object = crew->Get()) {
            // The link is cut before the object goes back, so the pool does not receive one still
            // attached to this car.
            object->ClearParentLink();
            object->ReturnToPool();
        }
        *crew = ObjectHandle();
    }
}

void CCarAIComponent::OnSceneNodeUnloaded() {
    ReturnCrew();
    m_destroyedNode.reset();
}

// The order and sizes must match LoadState and add up to kAiSavedBytes, 21 bytes. Steering, state
// and the navigation stop are not saved.
void CCarAIComponent::SaveState(CDataStream& stream) {
    stream.WriteInt(m_firstWaypoint);
    stream.WriteInt(m_path.GetTarget());
    stream.WriteByte(m_stoppedByEvent ? 1 : 0);
    stream.WriteFloat(m_maxSpeed);
    stream.WriteFloat(m_throttleFactor);
    stream.WriteFloat(m_brakeFactor);
}

void CCarAIComponent::LoadState(CDataStream& stream) {
    // A record that is too short is skipped to its end, and the car keeps its current values.
    if (stream.GetSize() - stream.GetPosition() < kAiSavedBytes) {
        stream.SetPosition(stream.GetSize());
        return;
    }
    // The path has to be rebuilt before the target is restored, since building it sets the target
    // back to 1.
    BuildPath(stream.ReadInt());
    const int32_t target = stream.ReadInt();
    // A target beyond the path's points starts the lap again.
    const bool known = target >= 0 && static_cast<size_t>(target) < m_path.GetPointCount();
    // A saved target of 6 on a path of four points becomes 1; with fewer than two points it
    // becomes 0.
    m_path.SetTarget(known ? target : (m_path.GetPointCount() >= 2 ? 1 : 0));
    m_stoppedByEvent = stream.ReadByte() != 0;
    m_stoppedByNavigation = false;
    m_maxSpeed = stream.ReadFloat();
    m_throttleFactor = stream.ReadFloat();
    m_brakeFactor = stream.ReadFloat();
}
