// The drone's states (patrol, wander, spawn flight, dead), the orders that switch them and its three probes of
// the level: the wander draw, the push off walls ahead and the height band above the ground.
#include "AI/CDroneAIComponent.h"

#include "AI/CAIController.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Navigation/WayPtNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentDroneAI.h"
#include "Objects/SScriptCommand.h"
#include "Player/CHealthComponent.h"

#include "bkf/DebugOutput.h"


using vantor::core::vector3df;

namespace {

// A patrol without a current point starts from the nearest point of the zone, however far.
constexpr float kDroneAnyDistance = 1.0e19f;

} // namespace

// Only the owner's messages are joined here. The health and the navigation are looked up and
// joined in Init, and until then IsInert holds, which makes Update do nothing and OnMessage handle
// the unloading of the scene node alone.
CDroneAIComponent::CDroneAIComponent(CGameObject* owner) : IComponent(owner) {
    if (m_owner != nullptr) {
        m_owner->AddMessageListener(this);
    }
}

// The stored pointers could not serve for leaving the lists, since Reset clears them without
// unregistering the drone.
CDroneAIComponent::~CDroneAIComponent() {
    if (m_owner == nullptr) {
        return;
    }
    m_owner->RemoveMessageListener(this);
    // Looked up afresh: the object may be deleting its components.
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveDeathListener(this);
    }
    if (auto* navigation =
            dynamic_cast<WayPtNavigationComponent*>(m_owner->GetComponent(WayPtNavigationComponent::kTypeId))) {
        navigation->RemoveListener(this);
    }
}

// Null when the component has no data of this type. The callers then fall back to zero speeds and
// heights or skip their work.
const CComponentDroneAI* CDroneAIComponent::DroneData() const {
    return ComponentDataCast<CComponentDroneAI>(m_data);
}

// --- Life cycle ------------------------------------------------------------------------------------------

void CDroneAIComponent::CreateData(CDataStream* stream) {
    // The base class goes first because DroneData reads the m_data it sets up.
    IComponent::CreateData(stream);
    const CComponentDroneAI* data = DroneData();
    if (CLevel* level = GetLevel(); level != nullptr && data != nullptr) {
        level->AddObjectPoolRef(data->poolTemplateId);
    }
}

void CDroneAIComponent::Init() {
    m_health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    if (m_health != nullptr) {
        m_health->AddDeathListener(this);
    }
    m_waypointNav = dynamic_cast<WayPtNavigationComponent*>(m_owner->GetComponent(WayPtNavigationComponent::kTypeId));
    if (m_waypointNav != nullptr) {
        const CComponentDroneAI* data = DroneData();
        m_waypointNav->SetSpeed(data != nullptr ? data->patrolSpeed : 0.0f);
        m_waypointNav->AddListener(this);
    }
    if (IsInert() && !m_inertReported) {
        m_inertReported = true;
        bkf::Printf("[ai] drone %d has no %s: it stays where it is", m_owner->GetId(),
                    m_health == nullptr ? "health" : "waypoint navigation");
    }
    // The first obstacle probe measures its displacement from here. Left at the origin, a drone
    // starting at X 500 would seem to have moved 500 units in one frame and would look far too far
    // ahead.
    m_lastProbe = m_owner->GetPosition();
    OnNodesChanged();
}

void CDroneAIComponent::OnNodesChanged() {
    const CComponentDroneAI* data = DroneData();
    m_minHeight = data != nullptr ? data->minHeight : 0.0f;
    m_maxHeight = data != nullptr ? data->maxHeight : 0.0f;
}

void CDroneAIComponent::Reset() {
    m_state = kStatePatrol;
    // With no time left, the first wander step after a reset draws a new direction at once.
    m_wanderTimer = 0;
    m_health = nullptr;
    m_waypointNav = nullptr;
}

// --- Orders ----------------------------------------------------------------------------------------------

void CDroneAIComponent::GiveUp() {
    // This is public and can be called without passing OnMessage's own test for a dead drone, so
    // it tests again.
    if (m_state != kStateDead) {
        m_state = kStateWander;
    }
}

void CDroneAIComponent::OnMessage(int message, void* parameter) {
    // Leaving the active enemies needs nothing bound; everything else needs both components.
    if (message == CGameObject::MSG_UNLOAD_SCENE_NODE) {
        if (CAIController* ai = GetAIController()) {
            ai->RemoveActiveEnemy(m_owner);
        }
        return;
    }
    if (IsInert()) {
        return;
    }
    switch (message) {
    case CGameObject::MSG_LOAD_SCENE_NODE:
        // The health is read without a null test, which is why this case stands after the inert
        // check. Hidden or dead drones are not entered among the active enemies.
        if (CAIController* ai = GetAIController(); ai != nullptr && m_owner->IsVisible() && !m_health->IsDead()) {
            ai->AddActiveEnemy(m_owner);
        }
        return;
    case CHealthComponent::kMessageDied:
        // Update has no case for this state, so the drone no longer moves itself from here on.
        m_state = kStateDead;
        return;
    default:
        break;
    }
    // A dead drone takes no further orders and does not patrol again.
    if (m_state == kStateDead) {
        return;
    }
    if (message == kMessageNavigationStopped) {
        // A wander that begins after this keeps the last drawn velocity until these 10000 ms have
        // run off, and only then draws a new one.
        m_wanderTimer = kWanderTimerAfterStop;
        m_state = kStatePatrol;
    } else if (message == SScriptCommand::kMessage && parameter != nullptr) {
        OnScriptCommand(*static_cast<const SScriptCommand*>(parameter));
    }
}

void CDroneAIComponent::OnScriptCommand(const SScriptCommand& command) {
    if (command.name == "giveUp") {
        GiveUp();
    } else if (command.name == "fly_spawn") {
        StartSpawnFlight(command);
    }
}

void CDroneAIComponent::StartSpawnFlight(const SScriptCommand& command) {
    // A speed of 0 or less is refused because the flight ends only when the distance travelled
    // exceeds the distance to go, which it then never would.
    if (command.params.size() < 2 || command.params[1].intValue <= 0) {
        bkf::Printf("[ai] drone %d: \"fly_spawn\" wants a waypoint id and a speed above 0; it stays", m_owner->GetId());
        return;
    }
    m_spawnSpeed = command.params[1].intValue;
    const int32_t waypointId = command.params[0].intValue;
    const CZoneManager* zones = CZoneManager::Get();
    const CWayPointObject* waypoint = zones != nullptr ? zones->FindWaypoint(waypointId) : nullptr;
    if (waypoint == nullptr) {
        bkf::Printf("[ai] drone %d: \"fly_spawn\" names no waypoint (%d)", m_owner->GetId(), waypointId);
        return;
    }
    const vector3df way = waypoint->GetPosition() - m_owner->GetPosition();
    m_spawnTravelled = 0.0f;
    // A drone already at the waypoint gets a zero direction and a distance of 0, so its flight
    // ends on the first update. Otherwise the length is cut to whole units: 12.7 becomes 12.
    m_spawnDirection = NormalisedOrZero(way);
    m_spawnDistance = static_cast<int32_t>(way.getLength());
    m_state = kStateSpawnFlight;
}

// --- Flight ----------------------------------------------------------------------------------------------

void CDroneAIComponent::Update(int elapsedMs) {
    if (elapsedMs <= 0 || IsInert()) {
        return;
    }
    switch (m_state) {
    case kStateSpawnFlight:
        UpdateSpawnFlight(elapsedMs);
        return;
    case kStateWander:
        UpdateWander(elapsedMs);
        return;
    case kStatePatrol:
        UpdatePatrol();
        return;
    default:
        return;
    }
}

void CDroneAIComponent::UpdateSpawnFlight(int elapsedMs) {
    // The product is formed in 64 bits so that a high speed and a long frame cannot overflow. A
    // speed of 300 over 16 ms gives 4800, and so 4.8 units.
    const float step = static_cast<float>(static_cast<int64_t>(m_spawnSpeed) * elapsedMs) * 0.001f;
    m_spawnTravelled += step;
    m_owner->SetPosition(m_owner->GetPosition() + m_spawnDirection * step);
    // The drone is not placed on the waypoint at the end. With a distance of 12 and steps of 4.8
    // it has travelled 4.8, 9.6 and then 14.4, where the flight ends.
    if (m_spawnTravelled > static_cast<float>(m_spawnDistance)) {
        m_state = kStatePatrol;
    }
}

void CDroneAIComponent::UpdateWander(int elapsedMs) {
    vector3df position = m_owner->GetPosition();
    // The order matters: the walls are probed from where the wander step leads, and the ground
    // from where the push leaves the drone. The owner's position is written once, with the sum of
    // all three.
    position += GetWanderStep(elapsedMs);
    position += GetObstaclePush(position, elapsedMs);
    position += GetHeightCorrection(position, elapsedMs);
    m_owner->SetPosition(position);
}

void CDroneAIComponent::UpdatePatrol() {
    // This runs on each patrol frame and acts only when the navigation has stopped.
    if (m_waypointNav->IsActive()) {
        return;
    }
    // A drone that was never given a point patrols from the nearest one.
    if (m_waypointNav->GetCurrentPoint().id < 0 && !m_waypointNav->SetNearestWaypoint(kDroneAnyDistance)) {
        // The search is repeated on later frames, but the message appears once.
        if (!m_noPatrolReported) {
            m_noPatrolReported = true;
            bkf::Printf("[ai] drone %d: its zone has no navigation points to patrol", m_owner->GetId());
        }
        return;
    }
    m_waypointNav->StartMotion();
}

vector3df CDroneAIComponent::GetWanderStep(int elapsedMs) {
    m_wanderTimer -= elapsedMs;
    if (m_wanderTimer < 1) {
        const CComponentDroneAI* data = DroneData();
        // Drawn x, then y, then z, then the time.
        const float x = static_cast<float>(RandomRange(-100, 100)) * 0.01f;
        const float y = static_cast<float>(RandomRange(-100, 100)) * 0.01f;
        const float z = static_cast<float>(RandomRange(-100, 100)) * 0.01f;
        // Normalising makes the speed the same in every direction. If all three draws are 0, the
        // velocity is zero and the drone only hovers until the next draw.
        m_wanderVelocity = NormalisedOrZero(vector3df(x, y, z)) * (data != nullptr ? data->wanderSpeed : 0.0f);
        m_wanderTimer = data != nullptr ? RandomRange(data->wanderTimeMin, data->wanderTimeMax) : 0;
    }
    // The wander speed counts in units per millisecond, unlike the spawn speed: 0.02 over 16 ms
    // moves the drone 0.32 units.
    return m_wanderVelocity * static_cast<float>(elapsedMs);
}

vector3df CDroneAIComponent::GetObstaclePush(const vector3df& point, int elapsedMs) {
    if (point == m_lastProbe) {
        return {};
    }
    const CComponentDroneAI* data = DroneData();
    const float lookAhead = data != nullptr ? data->lookAhead : 0.0f;
    // The look-ahead is a multiple of the last displacement, so a faster drone looks further: 2
    // units moved with a factor of 10 give a ray of 20. Height is left out, so floors and ceilings
    // do not push here.
    const vector3df ray((point.X - m_lastProbe.X) * lookAhead, (point.Y - m_lastProbe.Y) * lookAhead, 0.0f);
    // Stored before the early returns, so that the next call measures from this point whether or
    // not something was hit.
    m_lastProbe = point;
    // A drone that only rose or sank probes nothing.
    const float raySq = ray.getLengthSQ();
    const CLevel* level = GetLevel();
    vector3df hit;
    vector3df normal;
    // The length test also covers missing data: the look-ahead is then 0 and the ray empty. That
    // keeps the division below from dividing by 0 and lets pushGain be read without a null test.
    if (raySq <= 0.0f || level == nullptr || !level->RayCast(point, ray, hit, normal, kProbeGroup, kProbeMask)) {
        return {};
    }
    // The share of the ray covered before the hit. A hit 5 units along a ray of 20 gives 0.25 and
    // so a push of 0.75 strength; the nearer the wall, the harder the push along its normal.
    const float along = (hit - point).dotProduct(ray) / raySq;
    return normal * ((1.0f - along) * static_cast<float>(elapsedMs) * data->pushGain);
}

vector3df CDroneAIComponent::GetHeightCorrection(const vector3df& point, int elapsedMs) const {
    const CComponentDroneAI* data = DroneData();
    const CLevel* level = GetLevel();
    if (data == nullptr || level == nullptr) {
        return {};
    }
    // The ray starts above the drone so that ground slightly higher than the drone is still found.
    // With a probe height of 50 and a maximum height of 200 it runs 300 units, from 50 above the
    // drone to 250 below it.
    const vector3df start(point.X, point.Y, point.Z + data->probeHeight);
    const vector3df down(0.0f, 0.0f, -(2.0f * data->probeHeight + m_maxHeight));
    vector3df hit;
    vector3df normal;
    if (down.Z >= 0.0f || !level->RayCast(start, down, hit, normal, kProbeGroup, kProbeMask)) {
        return {};
    }
    const float height = point.Z - hit.Z;
    const float gain = static_cast<float>(elapsedMs) * data->heightGain;
    float dz = 0.0f;
    // The clearance is tested first and corrected in full: 5 above the ground with a clearance of
    // 20 lifts the drone by 15 in one frame. The band's limits only pull by the gain: 220 with a
    // maximum of 200 and a gain of 0.1 sinks it by 2.
    if (data->minClearance > height) {
        dz = data->minClearance - height;
    } else if (m_maxHeight < height) {
        dz = (m_maxHeight - height) * gain;
    } else if (m_minHeight > height) {
        dz = (m_minHeight - height) * gain;
    }
    return {0.0f, 0.0f, dz};
}
