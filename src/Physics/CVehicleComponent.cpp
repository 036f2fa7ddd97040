/*
 * Runs the part of a vehicle that does not depend on its model: entering and leaving the physics
 * world, the state machine, the ramped parameters, the seat rule and the save record. Calls on the
 * body go through to m_chassis and do nothing while there is none, whereas engine force and brake
 * live here and are merged into the body state on the way in and out. Update moves the state clock
 * and the ramps; GetParameter reads a ramp between updates without moving it. SaveState and
 * LoadState walk the same fields in the same order, so a change to one needs the same change in
 * the other and in kSavedBytes.
 */
#include "Physics/CVehicleComponent.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/ComponentTypeId.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <numbers>

namespace {
constexpr float kVehicleSecondsPerMs = 0.001f;
// The chassis always collides with the vehicle group, unless it collides with nothing.
constexpr uint16_t kVehicleGroupBit = 0x0100;

void WriteFloats(CDataStream& stream, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        stream.WriteFloat(values[i]);
    }
}

void ReadFloats(CDataStream& stream, float* values, int count) {
    for (int i = 0; i < count; ++i) {
        values[i] = stream.ReadFloat();
    }
}
} // namespace

// A ramp from 10 to 20 over 2 s reads 12.5 after 0.5 s. Once elapsed is clamped to 2, Reading
// gives 10 + 1 × 10 = 20, which becomes the new resting value.
void CVehicleComponent::SRampedValue::Advance(float seconds) {
    if (elapsed < duration) {
        elapsed = std::clamp(elapsed + seconds, 0.0f, duration);
    }
    if (elapsed >= duration) {
        // Must come before duration is zeroed: with a duration of 0, Reading returns value, so the
        // ramp would fall back to its start. For a ramp already at rest this assigns value to
        // itself.
        value = Reading();
        duration = 0.0f;
        elapsed = 0.0f;
    }
}

CVehicleComponent::CVehicleComponent(CGameObject* owner) : IComponent(owner) {
    constexpr float pi = std::numbers::pi_v<float>;
    // In the order of EParameter, so a new parameter needs its default at the same place. The
    // durations stay 0, which makes each value readable at once.
    const float defaults[PARAM_COUNT] = {-1.0f, 30.0f, 0.0f, -pi, pi, 0.6f, pi * 0.5f};
    for (int i = 0; i < PARAM_COUNT; ++i) {
        m_ramps[static_cast<size_t>(i)].value = defaults[i];
    }
}

CVehicleComponent::~CVehicleComponent() = default;

void CVehicleComponent::Update(int elapsedMs) {
    m_timeInStateMs += elapsedMs;
    AdvanceParameters(static_cast<float>(elapsedMs) * kVehicleSecondsPerMs);
}

// The chassis joins the world before the hook runs, so OnAddedToWorld of the concrete vehicle can
// work with a body that is already in.
void CVehicleComponent::OnSceneNodeLoaded() {
    if (m_chassis) {
        uint16_t mask = m_chassis->GetMask();
        // A mask of 0x000E becomes 0x010E, while 0 stays 0 so that a chassis set to collide with
        // nothing keeps doing so. The default 0x1B0E already holds the bit.
        if (mask != 0) {
            mask = static_cast<uint16_t>(mask | kVehicleGroupBit);
        }
        m_chassis->AddToWorld(m_chassis->GetGroup(), mask);
    }
    OnAddedToWorld();
    if (GameMpManager::IsMultiplayerGame() && GetOwner()->GetZone() != nullptr) {
        GetOwner()->SetKeepsZoneActive(true);
    }
}

void CVehicleComponent::OnSceneNodeUnloaded() {
    RemoveFromWorld(CVehicleChassis::WORLD_ALL);
    OnRemovedFromWorld();
}

void CVehicleComponent::PlaceAtObject(const CGameObject* object) {
    if (object == nullptr) {
        return;
    }
    vantor::core::quaternion rotation;
    object->GetRotationQuat(rotation);
    PlaceAt(object->GetPosition(), rotation);
}

// Asking for the current state again changes nothing, not even the parameter: in state 2,
// SetState(2, 5) keeps the old parameter and the clock runs on.
void CVehicleComponent::SetState(int32_t state, int32_t parameter) {
    if (state < 0 || state >= kStateCount || state == m_state) {
        return;
    }
    m_previousState = m_state;
    m_state = state;
    m_stateParameter = parameter;
    m_subState = 0;
    m_timeInStateMs = 0;
}

// Unlike SetState this checks no range and leaves the time in state running, since the state
// itself goes on.
void CVehicleComponent::SetSubState(int32_t subState, int32_t parameter) {
    if (subState == m_subState) {
        return;
    }
    m_previousSubState = m_subState;
    m_subState = subState;
    m_subStateParameter = parameter;
}

void CVehicleComponent::SetParameter(int32_t index, float value, int32_t blendMs) {
    if (index < 0 || index >= PARAM_COUNT) {
        return;
    }
    SRampedValue& ramp = m_ramps[static_cast<size_t>(index)];
    const float duration = static_cast<float>(blendMs) * kVehicleSecondsPerMs;
    if (duration <= 0.0f) {
        ramp = {value, value, 0.0f, 0.0f};
        return;
    }
    // The old reading is taken before the record is overwritten, so a retarget in mid-ramp does
    // not jump: halfway from 10 to 20, a call for 30 over 1000 ms starts at 15 and runs to 30 in 1
    // s.
    ramp = {ramp.Reading(), value, 0.0f, duration};
}

float CVehicleComponent::GetParameter(int32_t index) const {
    return index >= 0 && index < PARAM_COUNT ? m_ramps[static_cast<size_t>(index)].Reading() : 0.0f;
}

void CVehicleComponent::AdvanceParameters(float seconds) {
    for (SRampedValue& ramp : m_ramps) {
        ramp.Advance(seconds);
    }
}

// Passing false asks for STATE_IDLE whatever the state was. The range flag is cleared even when
// the state did not change.
void CVehicleComponent::SetOccupied(bool occupied) {
    SetState(occupied ? STATE_OCCUPIED : STATE_IDLE, -1);
    // The player is in the seat or gone: either way no longer standing at the car's use button.
    if (auto* interactive = dynamic_cast<CInteractiveComponent*>(GetOwner()->GetComponent(COMPONENT_INTERACTIVE))) {
        interactive->SetInRange(false, false);
    }
}

// Seat 0 is the driver's and any other number counts as the gunner's. Without a character the
// answer is true only when both seats are empty.
bool CVehicleComponent::CanEnterSeat(const CGameObject* character, int32_t seat) const {
    const CGameObject* holder = seat == 0 ? GetDriver() : GetGunner();
    if (holder != nullptr) {
        return false;
    }
    const CGameObject* other = seat == 0 ? GetGunner() : GetDriver();
    return other == nullptr || (character != nullptr && other->IsSameTeam(*character));
}

void CVehicleComponent::SetCollisionFilter(uint16_t group, uint16_t mask, bool keep) {
    if (m_chassis) {
        m_chassis->SetCollisionFilter(group, mask, keep);
    }
}

void CVehicleComponent::RestoreCollisionFilter() {
    if (m_chassis) {
        m_chassis->RestoreCollisionFilter();
    }
}

void CVehicleComponent::RemoveFromWorld(uint32_t bits) {
    if (m_chassis) {
        m_chassis->RemoveFromWorld(bits);
    }
}

void CVehicleComponent::GetBodyState(SVehicleBodyState& out) const {
    if (m_chassis) {
        m_chassis->GetBodyState(out);
    }
    // The chassis leaves these two fields alone, so they are filled from the drive inputs here.
    // Without a chassis the pose and velocities stay as the caller passed them.
    out.engineForce = m_engineForce;
    out.brake = m_brake;
}

void CVehicleComponent::SetBodyState(const SVehicleBodyState& state) {
    m_engineForce = state.engineForce;
    m_brake = state.brake;
    if (m_chassis) {
        m_chassis->SetBodyState(state);
    }
}

// The record adds up to kSavedBytes: 1 for active, 52 for the body's 13 floats, 12 inertia, 4
// activation, 4 for the filter pair, 28 for seven ints, 20 for five floats, 12 position, 4 zone
// and 112 for seven ramps of four floats, 249 in all.
void CVehicleComponent::SaveState(CDataStream& stream) {
    CGameObject* owner = GetOwner();
    stream.WriteBool(owner->IsActive());
    // Starts at the struct's defaults, so a vehicle without a chassis saves the origin, the
    // identity rotation and no motion, and the record keeps its length.
    SVehicleBodyState body;
    GetBodyState(body);
    WriteFloats(stream, body.position, 3);
    WriteFloats(stream, body.rotation, 4);
    WriteFloats(stream, body.linearVelocity, 3);
    WriteFloats(stream, body.angularVelocity, 3);
    const vantor::core::vector3df inertia = m_chassis ? m_chassis->GetInverseInertia() : vantor::core::vector3df();
    stream.WriteVector3(inertia.X, inertia.Y, inertia.Z);
    stream.WriteInt(m_chassis ? m_chassis->GetActivationState() : 0);
    stream.WriteShort(static_cast<int16_t>(m_chassis ? m_chassis->GetMask() : CVehicleChassis::kDefaultMask));
    stream.WriteShort(static_cast<int16_t>(m_chassis ? m_chassis->GetGroup() : CVehicleChassis::kDefaultGroup));
    for (const int32_t value : {m_state, m_previousState, m_stateParameter, m_subState, m_previousSubState,
                                m_subStateParameter, m_pathIndex}) {
        stream.WriteInt(value);
    }
    for (const float value : {m_targetParameter, m_engineForce, m_brake, m_steering, m_frameStartSteering}) {
        stream.WriteFloat(value);
    }
    const vantor::core::vector3df& position = owner->GetPosition();
    stream.WriteVector3(position.X, position.Y, position.Z);
    const CZone* zone = owner->GetZone();
    stream.WriteInt(zone != nullptr ? zone->GetId() : -1);
    for (const SRampedValue& ramp : m_ramps) {
        for (const float value : {ramp.value, ramp.target, ramp.elapsed, ramp.duration}) {
            stream.WriteFloat(value);
        }
    }
}

void CVehicleComponent::LoadState(CDataStream& stream) {
    const int32_t left = stream.GetSize() - stream.GetPosition();
    // Checked before the first read, so a refused record changes no field. The stream is moved to
    // its end, which leaves none of the short record to be read as something else.
    if (left < kSavedBytes) {
        bkf::Printf("[vehicle] a saved vehicle of %d bytes was refused: it needs %d", left, kSavedBytes);
        stream.SetPosition(stream.GetSize());
        return;
    }
    CGameObject* owner = GetOwner();
    const bool active = stream.ReadByte() != 0;
    SVehicleBodyState body;
    ReadFloats(stream, body.position, 3);
    ReadFloats(stream, body.rotation, 4);
    ReadFloats(stream, body.linearVelocity, 3);
    ReadFloats(stream, body.angularVelocity, 3);
    float inertia[3];
    ReadFloats(stream, inertia, 3); // derived from the shape and mass again
    const int32_t activation = stream.ReadInt();
    const auto mask = static_cast<uint16_t>(stream.ReadShort());
    const auto group = static_cast<uint16_t>(stream.ReadShort());
    // Assigned directly rather than through SetState, which would reset the sub-state and
    // overwrite the previous state that the record restores.
    m_state = stream.ReadInt();
    m_previousState = stream.ReadInt();
    m_stateParameter = stream.ReadInt();
    m_subState = stream.ReadInt();
    m_previousSubState = stream.ReadInt();
    m_subStateParameter = stream.ReadInt();
    m_pathIndex = stream.ReadInt();
    m_targetParameter = stream.ReadFloat();
    const float engineForce = stream.ReadFloat();
    const float brake = stream.ReadFloat();
    m_steering = stream.ReadFloat();
    m_frameStartSteering = stream.ReadFloat();
    vantor::core::vector3df position;
    stream.ReadVector3(&position.X, &position.Y, &position.Z);
    const int32_t zoneId = stream.ReadInt();
    for (SRampedValue& ramp : m_ramps) {
        ramp.value = stream.ReadFloat();
        ramp.target = stream.ReadFloat();
        ramp.elapsed = stream.ReadFloat();
        ramp.duration = stream.ReadFloat();
    }

    owner->SetActive(active);
    body.engineForce = engineForce;
    body.brake = brake;
    SetBodyState(body);
    if (m_chassis) {
        m_chassis->ClearForces();
        // Has to follow SetBodyState, which wakes a sleeping body: set earlier, a saved sleeping
        // state would be lost.
        m_chassis->SetActivationState(activation);
        m_chassis->SetCollisionFilter(group, mask, false);
    }
    owner->SetPosition(position);
    CLevel* level = GetLevel();
    // An id that matches no zone, such as the -1 saved for none, leaves the owner in the zone it
    // has.
    if (CZone* zone = level != nullptr ? level->GetZoneManager()->FindZone(zoneId) : nullptr) {
        owner->SetZone(zone);
    }
}

// Matches derived classes too, so callers need not know which concrete vehicle the object carries;
// with several, the order of the component list decides.
CVehicleComponent* CVehicleComponent::FindOn(const CGameObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    for (IComponent* component : object->GetComponents()) {
        if (auto* vehicle = dynamic_cast<CVehicleComponent*>(component)) {
            return vehicle;
        }
    }
    return nullptr;
}
