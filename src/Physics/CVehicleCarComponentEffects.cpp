// What the car raises and shows under its wheels: one dust emitter per wheel, and the eight wheel effects of the
// owner's effects component (dust at wheels 0 to 3, skid at wheels 4 to 7) switched by the frame's effect bits.
#include "Physics/CVehicleCarComponent.h"

#include "Math/GameMath.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CVehicleChassis.h"

#include "lumet/CEmitterInstance.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kWheelDustKmH = 10.0f;
// A car shown from another device's messages raises dust while its received wheel spin is above this.
constexpr float kRemoteWheelDustSpin = 1.79f;
constexpr uint32_t kWheelDustBits = 0x0F;
constexpr uint32_t kRearSkidBits = 0xC0;
constexpr uint32_t kAllSkidBits = 0xF0;
// More than about 8 degrees between the heading and the motion.
constexpr float kSkidSlipCos = 0.99026805f;
// Motion steeper than about 20 degrees is a fall or a jump, not a skid.
constexpr float kSkidSteepSin = 0.34202015f;
constexpr float kBrakeSkidKmH = 20.0f;
constexpr int kEffectWheels = 4;

} // namespace

void CVehicleCarComponent::NoteWheelContacts() {
    for (int i = 0; i < kEffectWheels; ++i) {
        m_wheelOnGround[static_cast<size_t>(i)] =
            m_chassis && i < m_chassis->GetWheelCount() && m_chassis->IsWheelOnGround(i);
    }
}

void CVehicleCarComponent::CreateWheelEmitters() {
    for (int i = 0; i < kEffectWheels && i < m_wheels.GetCount(); ++i) {
        const vantor::Ptr<vantor::scene::ISceneNode>& node = m_wheels.GetEffectNode(i);
        if (!node || m_wheelEmitters[static_cast<size_t>(i)]) {
            continue;
        }
        vantor::Ptr<lumet::CEmitterInstance> emitter(new lumet::CEmitterInstance());
        node->addChild(emitter);
        emitter->setVisible(true);
        emitter->SetEmitting(false);
        m_wheelEmitters[static_cast<size_t>(i)] = emitter;
    }
}

void CVehicleCarComponent::UpdateWheelEmitters(int elapsedMs) {
    const bool wrecked = GetState() == STATE_WRECKED;
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_wheelEmitters) {
        if (emitter) {
            if (wrecked) {
                emitter->SetEmitting(false);
            }
            emitter->setVisible(true);
        }
    }
    if (wrecked || !m_chassis) {
        return;
    }
    const bool starting = m_dustStartMs > 0;
    if (starting) {
        m_dustStartMs -= elapsedMs;
    }
    for (int i = 0; i < kEffectWheels && i < m_wheels.GetCount(); ++i) {
        const vantor::Ptr<lumet::CEmitterInstance>& emitter = m_wheelEmitters[static_cast<size_t>(i)];
        if (!emitter) {
            continue;
        }
        // The dust rises at the wheel's bottom edge, on its outer side.
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        vector3df edge(side * m_wheels.GetWidth(i) * 0.5f, 0.0f, -m_wheels.GetRadius(i));
        if (const CGameObject* wheel = m_wheels.GetObject(i)) {
            vantor::core::quaternion rotation;
            wheel->GetRotationQuat(rotation);
            RotateVectorByQuaternion(edge, rotation);
        }
        m_wheels.GetEffectNode(i)->setPosition(edge);
        if (starting) {
            emitter->Restart(true);
        }
        emitter->SetEmitting(!starting && m_dustStartMs <= 0 && m_wheelOnGround[static_cast<size_t>(i)]);
    }
}

void CVehicleCarComponent::DetectSkid() {
    const CComponentVehicleCar* data = GetCarData();
    if (!m_chassis || data == nullptr) {
        return;
    }
    const vector3df velocity = m_chassis->GetLinearVelocity();
    vector3df direction = velocity;
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    vantor::core::quaternion rotation = m_chassis->GetRotation();
    vector3df forward(0.0f, 1.0f, 0.0f);
    RotateVectorByQuaternion(forward, rotation);
    const float speed = std::fabs(m_speedKmH);
    const bool level = std::fabs(direction.Z) < kSkidSteepSin;
    if (velocity.getLengthSQ() > 1.0f && std::fabs(forward.dotProduct(direction)) < kSkidSlipCos && level &&
        speed > kWheelDustKmH) {
        m_effectBits |= kRearSkidBits;
    }
    if (m_brake > data->brakeForce * 0.5f && speed > kBrakeSkidKmH && level) {
        m_effectBits |= kAllSkidBits;
    }
}

void CVehicleCarComponent::UpdateWheelEffects() {
    // A car driven elsewhere has no speed of its own here: the received wheel spin tells.
    const bool dusty =
        IsDrivenRemotely() ? m_net.wheelSpin > kRemoteWheelDustSpin : std::fabs(m_speedKmH) > kWheelDustKmH;
    if (dusty) {
        m_effectBits |= kWheelDustBits;
    }
    DetectSkid();
    auto* effects = dynamic_cast<CEffectsComponent*>(GetOwner()->GetComponent(COMPONENT_EFFECTS));
    // A vehicle without its effects component shows none (the wreck says so once).
    if (effects == nullptr || !m_chassis) {
        return;
    }
    for (int i = 0; i < kEffectWheels && i < m_chassis->GetWheelCount(); ++i) {
        const bool grounded = m_wheelOnGround[static_cast<size_t>(i)];
        for (const int effect : {i, i + kEffectWheels}) {
            if ((m_effectBits & (1u << effect)) != 0 && grounded) {
                effects->StartEffect(effect, false);
            } else {
                effects->StopEffect(effect);
            }
        }
    }
}
