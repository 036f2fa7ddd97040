#pragma once

#include "lumet/IForceField.h"

#include "vantor/core/vector3d.h"

#include <algorithm>

namespace lumet {

class IParticleEmitter;

// A new force holding the source's parameters and switch (forces are counted, so not copied in place).
template <class Force> Force* CopyForce(const Force& source) {
    auto* copy = new Force;
    copy->CopyParameters(source);
    copy->SetEnabled(source.IsEnabled());
    return copy;
}

// A life window [start, end] as the forces keep it: raising the start past the end raises the end with it,
// lowering the end below the start lowers the start.
struct SLifeWindow {
    float start = 0.0f;
    float end = 1.0f;
    void SetStart(float value) {
        start = value;
        if (end < start) {
            end = start;
        }
    }
    void SetEnd(float value) {
        end = value;
        if (start > end) {
            start = end;
        }
    }
};

// Pulls particles towards a point of the emitter's space (or pushes them away) along the chosen axes, by
// moving their position; the velocity is left alone.
class CAttractorForce : public IForceField {
public:
    IForceField* Clone(const IParticleEmitter* /*owner*/) const override { return CopyForce(*this); }
    int GetType() const override { return EFFK_ATTRACTOR; }
    void Apply(float elapsed, float lifeFraction, SParticle& particle) override;
    float GetLifeStart() const override { return m_window.start; }
    float GetLifeEnd() const override { return m_window.end; }
    // Point x, y, z, strength, attract, x, y, z axis flags (bytes true only at 1), life start, life end.
    void Read(CDataStream& stream) override;

    void SetPoint(const vantor::core::vector3df& point) { m_point = point; }
    void SetStrength(float strength) { m_strength = strength; }
    void SetAttract(bool attract) { m_attract = attract; }
    void SetAxes(bool x, bool y, bool z) {
        m_axis[0] = x;
        m_axis[1] = y;
        m_axis[2] = z;
    }
    void SetLifeStart(float value) { m_window.SetStart(value); }
    void SetLifeEnd(float value) { m_window.SetEnd(value); }
    const vantor::core::vector3df& GetPoint() const { return m_point; }
    float GetStrength() const { return m_strength; }
    bool GetAttract() const { return m_attract; }
    bool GetAxis(int axis) const { return m_axis[axis]; }

    // Every parameter of the other force of this kind.
    void CopyParameters(const CAttractorForce& other) {
        m_point = other.m_point;
        m_strength = other.m_strength;
        std::copy(other.m_axis, other.m_axis + 3, m_axis);
        m_attract = other.m_attract;
        m_window = other.m_window;
    }

private:
    vantor::core::vector3df m_point;
    float m_strength = 1.0f;
    bool m_axis[3] = {true, true, true};
    bool m_attract = true;
    SLifeWindow m_window;
};

// A constant acceleration of the velocity, such as gravity (units per millisecond per second).
class CAccelerationForce : public IForceField {
public:
    IForceField* Clone(const IParticleEmitter* /*owner*/) const override { return CopyForce(*this); }
    int GetType() const override { return EFFK_ACCELERATION; }
    void InitParticleAlt(SParticle& particle) override;
    void Apply(float elapsed, float lifeFraction, SParticle& particle) override;
    float GetLifeStart() const override { return m_window.start; }
    float GetLifeEnd() const override { return m_window.end; }
    // Acceleration x, y, z (floats), life start and end (integer percentages).
    void Read(CDataStream& stream) override;

    void SetLifeStart(float value) { m_window.SetStart(value); }
    void SetLifeEnd(float value) { m_window.SetEnd(value); }
    void SetAcceleration(const vantor::core::vector3df& acceleration) { m_acceleration = acceleration; }
    const vantor::core::vector3df& GetAcceleration() const { return m_acceleration; }

    // Every parameter of the other force of this kind.
    void CopyParameters(const CAccelerationForce& other) {
        m_acceleration = other.m_acceleration;
        m_window = other.m_window;
    }

private:
    vantor::core::vector3df m_acceleration{0.0f, -0.03f, 0.0f};
    SLifeWindow m_window;
};

// Turns particles about a centre (the force's centre plus the emitter shape's), at speeds in degrees drawn
// per particle and per axis at birth.
class COrbitForce : public IForceField {
public:
    IForceField* Clone(const IParticleEmitter* owner) const override {
        COrbitForce* copy = CopyForce(*this);
        copy->m_owner = owner;
        return copy;
    }
    explicit COrbitForce(const IParticleEmitter* owner = nullptr) : m_owner(owner) {}
    int GetType() const override { return EFFK_ORBIT; }
    void InitParticle(SParticle& particle) override;
    void InitParticleAlt(SParticle& particle) override { InitParticle(particle); }
    void Apply(float elapsed, float lifeFraction, SParticle& particle) override;
    float GetLifeStart() const override { return m_window.start; }
    float GetLifeEnd() const override { return m_window.end; }
    // Centre x, y, z, minimum speeds x, y, z, maximum speeds x, y, z (floats), life start and end (percent).
    void Read(CDataStream& stream) override;

    void SetCentre(const vantor::core::vector3df& centre) { m_centre = centre; }
    void SetMinSpeeds(const vantor::core::vector3df& speeds) { m_minSpeed = speeds; }
    void SetMaxSpeeds(const vantor::core::vector3df& speeds) { m_maxSpeed = speeds; }
    void SetLifeStart(float value) { m_window.SetStart(value); }
    void SetLifeEnd(float value) { m_window.SetEnd(value); }
    const vantor::core::vector3df& GetCentre() const { return m_centre; }
    const vantor::core::vector3df& GetMinSpeeds() const { return m_minSpeed; }
    const vantor::core::vector3df& GetMaxSpeeds() const { return m_maxSpeed; }
    void SetOwner(const IParticleEmitter* owner) { m_owner = owner; }

    // Every parameter of the other force of this kind.
    void CopyParameters(const COrbitForce& other) {
        m_owner = other.m_owner;
        m_centre = other.m_centre;
        m_minSpeed = other.m_minSpeed;
        m_maxSpeed = other.m_maxSpeed;
        m_window = other.m_window;
    }

private:
    const IParticleEmitter* m_owner;
    vantor::core::vector3df m_centre;
    vantor::core::vector3df m_minSpeed{5.0f, 5.0f, 5.0f};
    vantor::core::vector3df m_maxSpeed{5.0f, 5.0f, 5.0f};
    SLifeWindow m_window;
};

// Turns each particle about its own axis on screen, at a speed in whole degrees per second drawn at birth.
class CSpinForce : public IForceField {
public:
    IForceField* Clone(const IParticleEmitter* /*owner*/) const override { return CopyForce(*this); }
    int GetType() const override { return EFFK_SPIN; }
    void InitParticle(SParticle& particle) override;
    void InitParticleAlt(SParticle& particle) override;
    void Apply(float elapsed, float lifeFraction, SParticle& particle) override;
    float GetLifeStart() const override { return m_window.start; }
    float GetLifeEnd() const override { return m_window.end; }
    // Minimum and maximum speed, life start and end (percent), all 32-bit integers.
    void Read(CDataStream& stream) override;

    void SetMinSpeed(int32_t degrees) { m_minSpeed = degrees; }
    void SetMaxSpeed(int32_t degrees) { m_maxSpeed = degrees; }
    void SetLifeStart(float value) { m_window.SetStart(value); }
    void SetLifeEnd(float value) { m_window.SetEnd(value); }
    int32_t GetMinSpeed() const { return m_minSpeed; }
    int32_t GetMaxSpeed() const { return m_maxSpeed; }

    // Every parameter of the other force of this kind.
    void CopyParameters(const CSpinForce& other) {
        m_minSpeed = other.m_minSpeed;
        m_maxSpeed = other.m_maxSpeed;
        m_window = other.m_window;
    }

private:
    // The speed of one particle in radians per second.
    float DrawSpeed() const;

    int32_t m_minSpeed = 0;
    int32_t m_maxSpeed = 360;
    SLifeWindow m_window;
};

// A new force of the kind with its construction values; null for a kind outside 1 to 4. The orbit force
// keeps the owner.
IForceField* CreateForceField(int kind, const IParticleEmitter* owner);

} // namespace lumet
