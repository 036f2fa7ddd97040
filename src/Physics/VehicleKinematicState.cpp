// The vehicle's body state as a leaving driver hands it over, and the seats a session gave.
#include "Physics/CVehicleComponent.h"

#include "Objects/CGameObject.h"

#include "vantor/os/Printer.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Writes the lowest byte first whatever the machine's own byte order: 1.0f, with bits 0x3F800000,
// becomes 00 00 80 3F. GetKinematicFloat must mirror this order.
void PutKinematicFloat(uint8_t* at, float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

float GetKinematicFloat(const uint8_t* at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return std::bit_cast<float>(bits);
}

// Four floats a field: position, rotation, linear and angular velocity; then the two control values.
constexpr size_t kKinematicFieldBytes = 16;
// Four fields of 16 bytes put the engine force at byte 64 and the brake at 68, so 72 bytes, or 18
// floats, are checked.
constexpr size_t kControlsAt = 4 * kKinematicFieldBytes;
constexpr size_t kFloatsChecked = (kControlsAt + 8) / 4;

} // namespace

// A seat other than 0 or 1 reads as empty, which keeps the index inside the array.
CGameObject* CVehicleComponent::GetSeatOccupant(int32_t seat) const {
    return seat == 0 || seat == 1 ? m_seatOccupants[seat].Get() : nullptr;
}

// A null occupant frees the seat by storing an empty handle; a seat other than 0 or 1 is ignored.
void CVehicleComponent::SetSeatOccupant(int32_t seat, const CGameObject* occupant) {
    if (seat == 0 || seat == 1) {
        m_seatOccupants[seat] = occupant != nullptr ? occupant->GetHandle() : ObjectHandle();
    }
}

void CVehicleComponent::GetKinematicState(uint8_t* out) const {
    // Position and the two velocities fill three of their four floats. Clearing the record first
    // leaves the fourth at 0, which matters because SetKinematicState also checks those spare
    // floats.
    std::memset(out, 0, kKinematicStateSize);
    SVehicleBodyState body;
    GetBodyState(body);
    for (int i = 0; i < 3; ++i) {
        PutKinematicFloat(out + 4 * i, body.position[i]);
        PutKinematicFloat(out + 2 * kKinematicFieldBytes + 4 * i, body.linearVelocity[i]);
        PutKinematicFloat(out + 3 * kKinematicFieldBytes + 4 * i, body.angularVelocity[i]);
    }
    for (int i = 0; i < 4; ++i) {
        PutKinematicFloat(out + kKinematicFieldBytes + 4 * i, body.rotation[i]);
    }
    PutKinematicFloat(out + kControlsAt, body.engineForce);
    PutKinematicFloat(out + kControlsAt + 4, body.brake);
}

// The values are gathered in a local body state and applied only after both checks, so a refused
// record leaves the vehicle as it was. The caller must supply at least 72 readable bytes.
bool CVehicleComponent::SetKinematicState(const uint8_t* state) {
    // Values from another device reach the physics only when every one of them is a number.
    for (size_t i = 0; i < kFloatsChecked; ++i) {
        if (!std::isfinite(GetKinematicFloat(state + 4 * i))) {
            vantor::os::Printer::log("Vehicle kinematic state refused: a value is not finite\n", vantor::ELL_WARNING);
            return false;
        }
    }
    SVehicleBodyState body;
    for (int i = 0; i < 3; ++i) {
        body.position[i] = GetKinematicFloat(state + 4 * i);
        body.linearVelocity[i] = GetKinematicFloat(state + 2 * kKinematicFieldBytes + 4 * i);
        body.angularVelocity[i] = GetKinematicFloat(state + 3 * kKinematicFieldBytes + 4 * i);
    }
    float lengthSq = 0.0f;
    for (int i = 0; i < 4; ++i) {
        body.rotation[i] = GetKinematicFloat(state + kKinematicFieldBytes + 4 * i);
        lengthSq += body.rotation[i] * body.rotation[i];
    }
    // Finite parts can still overflow when squared: 1e30 squared is beyond a float, so the sum is
    // tested for being finite as well as for being too small.
    if (!(lengthSq > 1e-6f) || !std::isfinite(lengthSq)) {
        vantor::os::Printer::log("Vehicle kinematic state refused: a rotation of no length\n", vantor::ELL_WARNING);
        return false;
    }
    body.engineForce = GetKinematicFloat(state + kControlsAt);
    body.brake = GetKinematicFloat(state + kControlsAt + 4);
    SetBodyState(body);
    // The game object is moved to the same position as the body state it has just been given.
    GetOwner()->SetPosition({body.position[0], body.position[1], body.position[2]});
    return true;
}
