// The car's side of the session's vehicle messages: what it writes of itself (89, 90, 147), what it takes from
// another device's messages, and its placement from them while another device drives it. Readers read the
// whole message first and apply it only when every value is usable, so a refused message changes nothing.
#include "Physics/CVehicleCarComponent.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CVehicleChassis.h"
#include "Physics/VehicleNetEncoding.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The shown time trails the newest sample by at most this much; a longer gap (a stall) jumps ahead.
constexpr int32_t kMaxShownLagMs = 200;
// The rotation reaches the received one over about this long.
constexpr float kRotationSmoothingMs = 100.0f;

// The readers turn such angles back with QuaternionFromEulerDegrees, so both conversions have to
// keep the same axis order.
vector3df EulerDegreesOf(const quaternion& rotation) {
    vantor::core::matrix4 matrix;
    matrix.setRotationFromQuaternion(rotation);
    return matrix.getRotationDegrees();
}

vector3df OwnerAngles(const CGameObject& owner) {
    quaternion rotation;
    owner.GetRotationQuat(rotation);
    return EulerDegreesOf(rotation);
}

// The value starts at 0, so a read past the end still gives a defined byte; the callers find the
// overrun afterwards with HasOverrun.
uint8_t ReadUnsignedByte(CDataStream& in) {
    unsigned char value = 0;
    in.ReadByte(&value);
    return value;
}

// Three unsigned shorts in the order X, Y, Z. ReadAngles has to take them in the same order and
// unit.
void WriteAngles(CDataStream& out, const vector3df& degrees) {
    for (const float angle : {degrees.X, degrees.Y, degrees.Z}) {
        out.WriteUShort(vehicle_net::AngleToHundredths(angle));
    }
}

vector3df ReadAngles(CDataStream& in) {
    vector3df angles;
    for (float* angle : {&angles.X, &angles.Y, &angles.Z}) {
        *angle = vehicle_net::HundredthsToAngle(in.ReadUShort());
    }
    return angles;
}

// The session sets the scale of the steps, so the position is exact only to one step, and
// ReadPosition has to undo it with the same scale.
void WritePosition(const GameMpManager& session, CDataStream& out, const vector3df& position) {
    uint16_t steps[3];
    session.QuantizePosition(position, steps);
    for (const uint16_t step : steps) {
        out.WriteUShort(step);
    }
}

vector3df ReadPosition(const GameMpManager& session, CDataStream& in) {
    uint16_t steps[3];
    for (uint16_t& step : steps) {
        step = in.ReadUShort();
    }
    return session.DequantizePosition(steps);
}

// The chassis stands there without motion (its world transform and motion state rebuilt).
void PlaceChassisAtRest(CVehicleChassis& chassis, const vector3df& position, const quaternion& rotation) {
    // The present state is read first, so whatever else it holds beyond pose and velocities goes
    // back unchanged.
    SVehicleBodyState state;
    chassis.GetBodyState(state);
    state.position[0] = position.X;
    state.position[1] = position.Y;
    state.position[2] = position.Z;
    state.rotation[0] = rotation.X;
    state.rotation[1] = rotation.Y;
    state.rotation[2] = rotation.Z;
    state.rotation[3] = rotation.W;
    // With a velocity left over, the simulation would carry the body away from the place it was
    // just given.
    for (int i = 0; i < 3; ++i) {
        state.linearVelocity[i] = 0.0f;
        state.angularVelocity[i] = 0.0f;
    }
    chassis.SetBodyState(state);
}

bool Refuse(int32_t type, const char* why) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "[vehicle] message %d refused: %s\n", type, why);
    return false;
}

} // namespace

// Writes 18 bytes: index 1, position 6, angles 6, steering 1 and wheel spin 4. The index has to
// fit its single byte, and every refusal comes before the first write, so a false result leaves
// the stream untouched.
bool CVehicleCarComponent::WriteStateMessage(const GameMpManager& session, CDataStream& out) const {
    const int32_t index = session.GetVehicleIndex(GetOwner());
    const CComponentVehicleCar* data = GetCarData();
    if (index < 0 || index > 255 || data == nullptr) {
        return false;
    }
    out.WriteUByte(static_cast<uint8_t>(index));
    WritePosition(session, out, GetOwner()->GetPosition());
    WriteAngles(out, OwnerAngles(*GetOwner()));
    out.WriteUByte(vehicle_net::SteeringToByte(m_steering, data->maxSteering));
    // The first wheel's turn over the last step, per second of a frame time kept within 10 to 100 ms.
    float spin = 0.0f;
    if (m_wheels.GetCount() > 0 && m_wheels.GetRadius(0) > 0.0f) {
        // Distance over radius gives radians: 36 km/h is 10 m/s, so a frame of 0.02 s with a
        // radius of 0.5 turns the wheel by 0.4, which is 20 per second. A frame of 0.2 s turns it
        // by 4 but is divided by 0.1, giving 40.
        const float turned = m_speedKmH / 3.6f * m_net.frameSeconds / m_wheels.GetRadius(0);
        spin = turned / std::clamp(m_net.frameSeconds, 0.01f, 0.1f);
    }
    // ReadStateMessage refuses a spin that is not finite, so 0 is sent in its place and the rest
    // of the message still counts.
    out.WriteFloat(std::isfinite(spin) ? spin : 0.0f);
    return true;
}

// Same layout as WriteStateMessage, so one reader serves both. The position is the newest received
// sample and the spin is the received one, while angles and steering are the vehicle's present
// ones. With no sample there is nothing to pass on.
bool CVehicleCarComponent::WriteRecordedStateMessage(const GameMpManager& session, CDataStream& out) const {
    const int32_t index = session.GetVehicleIndex(GetOwner());
    const CComponentVehicleCar* data = GetCarData();
    const int count = m_net.history.GetCount();
    if (index < 0 || index > 255 || data == nullptr || count == 0) {
        return false;
    }
    const PlayerPosition& newest = m_net.history.GetRecord(count - 1);
    out.WriteUByte(static_cast<uint8_t>(index));
    WritePosition(session, out, {newest.x, newest.y, newest.z});
    WriteAngles(out, OwnerAngles(*GetOwner()));
    out.WriteUByte(vehicle_net::SteeringToByte(m_steering, data->maxSteering));
    out.WriteFloat(m_net.wheelSpin);
    return true;
}

// Does not move the vehicle: it stores the target rotation, the steering and the spin and adds a
// position sample, from which PlaceFromNetwork places the vehicle later.
bool CVehicleCarComponent::ReadStateMessage(GameMpManager& session, int32_t time, CDataStream& in) {
    const CComponentVehicleCar* data = GetCarData();
    // The index byte is read only to move the stream on; the message is applied to this vehicle
    // whatever the byte says.
    ReadUnsignedByte(in);
    const vector3df position = ReadPosition(session, in);
    const vector3df angles = ReadAngles(in);
    const uint8_t steering = ReadUnsignedByte(in);
    const float spin = in.ReadFloat();
    // One test after the last read covers them all, and it has to come before any value is used.
    if (in.HasOverrun()) {
        return Refuse(vehicle_net::kMessageState, "cut short");
    }
    if (!std::isfinite(spin)) {
        return Refuse(vehicle_net::kMessageState, "wheel spin not a number");
    }
    if (data == nullptr) {
        return Refuse(vehicle_net::kMessageState, "vehicle without its data");
    }
    m_net.rotation = angles;
    m_steering = vehicle_net::ByteToSteering(steering, data->maxSteering);
    m_net.wheelSpin = spin;
    // A sample not older than the newest goes after it, an older one into time order; the oldest makes room.
    GameMpManager::AddReceivedPositionSample({position.X, position.Y, position.Z, time}, m_net.history);
    return true;
}

// Writes 17 bytes: index 1, position 6, one byte for each angle, steering 1, two seats and the
// zone id 4. The angles are coarser than in the state message, which spends two bytes on each.
bool CVehicleCarComponent::WriteFullStateMessage(const GameMpManager& session, CDataStream& out) const {
    const int32_t index = session.GetVehicleIndex(GetOwner());
    const CComponentVehicleCar* data = GetCarData();
    if (index < 0 || index > 255 || data == nullptr) {
        return false;
    }
    const CGameObject* owner = GetOwner();
    out.WriteUByte(static_cast<uint8_t>(index));
    WritePosition(session, out, owner->GetPosition());
    const vector3df angles = OwnerAngles(*owner);
    for (const float angle : {angles.X, angles.Y, angles.Z}) {
        out.WriteUByte(GameMpManager::AngleToByte(angle));
    }
    out.WriteUByte(vehicle_net::SteeringToByte(m_steering, data->maxSteering));
    for (const CGameObject* rider : {GetDriver(), GetGunner()}) {
        const int32_t player = session.GetPlayerIndexForObject(rider);
        // An empty seat, a rider who is no player of the session and an index that does not fit
        // below 255 all go out as kNoPlayer.
        out.WriteUByte(rider != nullptr && player >= 0 && player < 255 ? static_cast<uint8_t>(player)
                                                                       : vehicle_net::kNoPlayer);
    }
    const CZone* zone = owner->GetZone();
    out.WriteInt(zone != nullptr ? zone->GetId() : -1);
    return true;
}

// Places the vehicle at once, without the smoothing of PlaceFromNetwork. Seats and zone are looked
// up before the first change, so an unknown player or zone refuses the message as a whole.
bool CVehicleCarComponent::ReadFullStateMessage(GameMpManager& session, CDataStream& in) {
    const CComponentVehicleCar* data = GetCarData();
    ReadUnsignedByte(in);
    const vector3df position = ReadPosition(session, in);
    vector3df angles;
    for (float* angle : {&angles.X, &angles.Y, &angles.Z}) {
        *angle = GameMpManager::ByteToDegrees(ReadUnsignedByte(in));
    }
    const uint8_t steering = ReadUnsignedByte(in);
    // A braced list is evaluated from left to right, so the first byte is the driver's seat and
    // the second the gunner's, as they were written. Function arguments would not promise that
    // order.
    const uint8_t seats[2] = {ReadUnsignedByte(in), ReadUnsignedByte(in)};
    const int32_t zoneId = in.ReadInt();
    if (in.HasOverrun()) {
        return Refuse(vehicle_net::kMessageFullState, "cut short");
    }
    if (data == nullptr) {
        return Refuse(vehicle_net::kMessageFullState, "vehicle without its data");
    }
    CGameObject* riders[2] = {nullptr, nullptr};
    for (int seat = 0; seat < 2; ++seat) {
        if (seats[seat] == vehicle_net::kNoPlayer) {
            continue;
        }
        const MpPlayer* player = session.FindPlayer(seats[seat]);
        if (player == nullptr || player->gameObject == nullptr) {
            return Refuse(vehicle_net::kMessageFullState, "a seat names no participant");
        }
        riders[seat] = player->gameObject;
    }
    CLevel* level = GetLevel();
    CZone* zone = level != nullptr ? level->GetZoneManager()->FindZone(zoneId) : nullptr;
    if (zone == nullptr) {
        return Refuse(vehicle_net::kMessageFullState, "unknown zone");
    }
    CGameObject* owner = GetOwner();
    owner->SetPosition(position);
    owner->SetRotation(angles.X, angles.Y, angles.Z);
    // PlaceFromNetwork turns the vehicle toward this rotation, so it has to change along with the
    // owner or the next call would begin turning the vehicle back.
    m_net.rotation = angles;
    if (m_chassis) {
        quaternion rotation;
        owner->GetRotationQuat(rotation);
        PlaceChassisAtRest(*m_chassis, position, rotation);
    }
    m_steering = vehicle_net::ByteToSteering(steering, data->maxSteering);
    // A listed vehicle seats its riders as every seat change does, without telling anyone.
    const int32_t index = session.GetVehicleIndex(owner);
    for (int seat = 0; seat < 2; ++seat) {
        if (riders[seat] == nullptr) {
            continue;
        }
        if (index >= 0) {
            session.MP_EnterVehicle(seats[seat], index, seat, false);
        } else if (seat == 0) {
            // A vehicle without an index cannot be named to the session, so the rider is put in
            // the seat directly.
            SetDriver(riders[seat]);
        } else {
            SetGunner(riders[seat]);
        }
    }
    if (owner->GetZone() != zone) {
        owner->ChangeZone(zone);
    }
    // These parts are objects of their own and need the zone set one by one. The wheels are not
    // among them; MovePartsToZone moves those when the zone message arrives.
    for (CGameObject* part : {m_driverModel.Get(), m_gunnerModel.Get(), m_gun.Get()}) {
        if (part != nullptr && part->GetZone() != zone) {
            part->SetZone(zone);
        }
    }
    return true;
}

// Sends the angles kept in m_net, which ReadGunMessage fills. WriteGunMessageFromModel sends the
// platform and gun as they are turned on this device, in the same 13 bytes, so one reader serves
// both.
bool CVehicleCarComponent::WriteGunMessage(const GameMpManager& session, CDataStream& out) const {
    const int32_t index = session.GetVehicleIndex(GetOwner());
    if (index < 0 || index > 255) {
        return false;
    }
    out.WriteUByte(static_cast<uint8_t>(index));
    WriteAngles(out, m_net.gunRotationAngles);
    WriteAngles(out, m_net.gunAngles);
    return true;
}

bool CVehicleCarComponent::WriteGunMessageFromModel(const GameMpManager& session, CDataStream& out) const {
    const int32_t index = session.GetVehicleIndex(GetOwner());
    if (index < 0 || index > 255) {
        return false;
    }
    out.WriteUByte(static_cast<uint8_t>(index));
    WriteAngles(out, EulerDegreesOf(m_platformRotation));
    WriteAngles(out, m_gunAngles);
    return true;
}

bool CVehicleCarComponent::ReadGunMessage(GameMpManager& /*session*/, int32_t /*time*/, CDataStream& in) {
    ReadUnsignedByte(in);
    const vector3df rotation = ReadAngles(in);
    const vector3df gun = ReadAngles(in);
    if (in.HasOverrun()) {
        return Refuse(vehicle_net::kMessageGun, "cut short");
    }
    m_net.gunRotationAngles = rotation;
    m_net.gunRotation = QuaternionFromEulerDegrees(rotation);
    m_net.gunAngles = gun;
    // Until the first gun message has arrived, PlaceFromNetwork leaves the gun alone and does not
    // turn it to angles nobody sent.
    m_net.gunReceived = true;
    return true;
}

int32_t CVehicleCarComponent::GetNetworkInt() const {
    const CComponentVehicleCar* data = GetCarData();
    return data != nullptr ? static_cast<int32_t>(data->sessionValue) : 0;
}

void CVehicleCarComponent::SetTeam(int32_t team) {
    // The team takes the low seven bits and each object keeps its own top bit: team 3 set on an
    // object holding 0x82 gives 0x83.
    const auto bits = static_cast<uint8_t>(team & 0x7F);
    // Every team but its own is a target: team 3 gives 0xFFFFFFF7. A team outside 0 to 31 has no
    // bit, and shifting by it would be undefined, so it gets a mask with all bits set.
    const uint32_t enemies = ~(team >= 0 && team < 32 ? 1u << team : 0u);
    for (CGameObject* object : {GetOwner(), m_driverModel.Get(), m_gunnerModel.Get()}) {
        if (object != nullptr) {
            object->SetTeam(static_cast<uint8_t>((object->GetTeam() & 0x80) | bits));
            object->SetTargetKindMask(enemies);
        }
    }
}

// Without a received sample the vehicle stays where it is. Otherwise the owner is placed first,
// and the chassis, the driver and the gun follow from it.
void CVehicleCarComponent::PlaceFromNetwork(int elapsedMs) {
    const int count = m_net.history.GetCount();
    if (count == 0) {
        return;
    }
    CGameObject* owner = GetOwner();
    // The shown time moves on with the frame, never past the newest sample nor far behind it.
    const int32_t newest = m_net.history.GetRecord(count - 1).time;
    // A negative shown time means that nothing was shown yet, and it starts at the newest sample.
    // With the newest at 1000 and a frame of 16 ms, 995 would become 1011 and is held at 1000,
    // while 700 would become 716 and jumps to 800.
    const int32_t shown = m_net.shownTime < 0 ? newest : m_net.shownTime + elapsedMs;
    m_net.shownTime = std::clamp(shown, newest - kMaxShownLagMs, newest);
    const vector3df position = m_net.history.GetPositionAt(m_net.shownTime, owner->GetPosition());
    owner->SetPosition(position);
    quaternion current;
    owner->GetRotationQuat(current);
    const quaternion target = QuaternionFromEulerDegrees(m_net.rotation);
    quaternion turned;
    // The share is taken of the turn still left: a 16 ms frame covers 0.16 of it, and a frame of
    // 100 ms or more covers it whole. The clamp keeps a long frame from turning past the target.
    turned.slerp(current, target, std::clamp(static_cast<float>(elapsedMs) / kRotationSmoothingMs, 0.0f, 1.0f));
    owner->SetRotationQuat(turned);
    if (m_chassis) {
        // The body is put at rest on every call, so the vehicle follows the received samples and
        // not the local simulation.
        PlaceChassisAtRest(*m_chassis, position, turned);
    }
    // The other device's driver goes where its vehicle is shown, so that the session's record of where each
    // player stands follows it; a vehicle the host drives by itself has none.
    if (CGameObject* driver = GetDriver(); driver != nullptr && GetState() != STATE_HOST_DRIVEN) {
        driver->SetPosition(position);
        driver->SetRotation(m_net.rotation.X, m_net.rotation.Y, m_net.rotation.Z);
    }
    // The gun another device mans turns as its messages say; the one manned here was aimed here.
    if (m_net.gunReceived && !IsGunMannedHere()) {
        // m_gunAngles takes the received angles even when there is no gun object, so the vehicle's
        // own record stays in step with the messages.
        m_gunAngles = m_net.gunAngles;
        if (CGameObject* gun = m_gun.Get()) {
            gun->SetRotation(m_gunAngles.X, m_gunAngles.Y, m_gunAngles.Z);
        }
    }
}
