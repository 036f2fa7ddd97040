/*
 * Implements the forces that act on particles: a pull or push along a line to a point, an
 * acceleration, an orbit and a spin. Read fills a force's settings, InitParticle or
 * InitParticleAlt prepares a particle, and Apply changes it while ActsAt accepts its life
 * fraction. Orbit and spin speeds are drawn at initialisation and kept in the particle, so one
 * force can serve many particles, but Apply relies on that earlier call.
 */
#include "lumet/ForceFields.h"

#include "Data/CDataStream.h"
#include "lumet/IEmitterShape.h"
#include "lumet/IParticleEmitter.h"
#include "lumet/RandomBetween.h"
#include "lumet/SParticle.h"

#include "vantor/os/Randomizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumet {

namespace {

// A record's byte flag: true only when it is exactly 1.
bool ForceFlag(signed char value) {
    return value == 1;
}

// Life windows travel as whole percentages.
void ReadPercentWindow(CDataStream& stream, SLifeWindow& window) {
    int32_t start = 0;
    int32_t end = 0;
    stream.ReadFields(start, end);
    // Stored 25 and 75 become 0.25 and 0.75, the scale of the life fraction.
    window.start = static_cast<float>(start) / 100.0f;
    window.end = static_cast<float>(end) / 100.0f;
}

// Turns (a, b) about (ca, cb) by the angle whose cosine and sine are given.
void RotateAbout(float& a, float& b, float ca, float cb, double cosine, double sine) {
    // Both offsets are taken before a is overwritten, since b's new value needs the old a. A
    // quarter turn about (0, 0) takes (1, 0) to (0, 1).
    const double da = a - ca;
    const double db = b - cb;
    a = static_cast<float>(ca + da * cosine - db * sine);
    b = static_cast<float>(cb + da * sine + db * cosine);
}

// The orbit speed of one axis: the minimum, or the minimum moved towards the maximum by a whole number of
// degrees drawn below the range's integer width. A range narrower than one degree gives the minimum.
float DrawOrbitSpeed(float minimum, float maximum) {
    // Bounds of any size (infinite, or not a number) stay in the range of the whole-number width.
    const float span = std::fabs(maximum - minimum);
    // Written as a negated comparison so that a span that is not a number also gives the minimum.
    if (!(span > 0.000001f)) {
        return minimum;
    }
    // The cap lies below the largest int64 (about 9.2e18), so even an infinite span converts to a
    // defined value.
    const auto width = static_cast<int64_t>(std::min(span, 4.0e18f));
    if (width == 0) {
        return minimum;
    }
    // From 10 to 13.5 the width is 3 and k is 0, 1 or 2, so the speed is 10, 11 or 12 and the
    // maximum is not reached.
    const int64_t k = static_cast<int64_t>(vantor::os::Randomizer::rand()) % width;
    return maximum > minimum ? minimum + static_cast<float>(k) : minimum - static_cast<float>(k);
}

} // namespace

IForceField* CreateForceField(int kind, const IParticleEmitter* owner) {
    switch (kind) {
    case EFFK_ATTRACTOR:
        return new CAttractorForce();
    case EFFK_ACCELERATION:
        return new CAccelerationForce();
    case EFFK_ORBIT:
        return new COrbitForce(owner);
    case EFFK_SPIN:
        return new CSpinForce();
    default:
        return nullptr;
    }
}

void CAttractorForce::Apply(float elapsed, float lifeFraction, SParticle& particle) {
    if (!ActsAt(lifeFraction)) {
        return;
    }
    // The point is relative to the particle's emitter and is transformed on each call, so the
    // target follows an emitter that moves. Without an emitter it is used as it stands.
    const vantor::core::vector3df target =
        particle.emitter != nullptr ? particle.emitter->GetEmitterTransformation().transformVect(m_point) : m_point;
    vantor::core::vector3df direction = target - particle.position;
    const float length = direction.getLength();
    // A particle exactly on the target has no direction; it stays where it is instead of dividing
    // by zero.
    if (length != 0.0f) {
        direction = direction / length;
    }
    // The direction has length 1 here, so distance does not matter: elapsed 20 and strength 0.5
    // give a step of 10.
    direction *= elapsed * m_strength;
    if (!m_attract) {
        direction = -direction;
    }
    // Axes are masked after normalising, so switching one off does not enlarge the movement along
    // the others.
    if (m_axis[0]) {
        particle.position.X += direction.X;
    }
    if (m_axis[1]) {
        particle.position.Y += direction.Y;
    }
    if (m_axis[2]) {
        particle.position.Z += direction.Z;
    }
}

void CAttractorForce::Read(CDataStream& stream) {
    signed char attract = 0;
    signed char axis[3] = {};
    // This window is read directly as fractions, not through ReadPercentWindow as in the other
    // forces.
    stream.ReadFields(m_point.X, m_point.Y, m_point.Z, m_strength, attract, axis[0], axis[1], axis[2], m_window.start,
                      m_window.end);
    m_attract = ForceFlag(attract);
    SetAxes(ForceFlag(axis[0]), ForceFlag(axis[1]), ForceFlag(axis[2]));
}

void CAccelerationForce::InitParticleAlt(SParticle& particle) {
    const float lifeMs = particle.life * 1000.0f;
    // Moves the particle back by a whole life of travel at its starting velocity: life 2 and
    // velocity 0.01 give 20 units. The loop then replays that life forward with the acceleration
    // included.
    particle.position -= particle.velocity * lifeMs;
    // Each step covers 0.03 of life, which is the 30 that multiplies the velocity below. A life of
    // 0 skips the loop and so the division by it.
    for (float s = 0.0f; s < particle.life;) {
        s += 0.03f;
        const float fraction = s / particle.life;
        if (fraction >= m_window.start && fraction <= m_window.end) {
            particle.velocity += m_acceleration * 0.03f;
        }
        particle.position += particle.velocity * 30.0f;
    }
}

void CAccelerationForce::Apply(float elapsed, float lifeFraction, SParticle& particle) {
    if (ActsAt(lifeFraction)) {
        // Only the velocity changes here; the position is left to whatever moves the particle by
        // it.
        particle.velocity += m_acceleration * elapsed;
    }
}

void CAccelerationForce::Read(CDataStream& stream) {
    stream.ReadFields(m_acceleration.X, m_acceleration.Y, m_acceleration.Z);
    ReadPercentWindow(stream, m_window);
}

void COrbitForce::InitParticle(SParticle& particle) {
    particle.orbitSpeed[0] = DrawOrbitSpeed(m_minSpeed.X, m_maxSpeed.X);
    particle.orbitSpeed[1] = DrawOrbitSpeed(m_minSpeed.Y, m_maxSpeed.Y);
    particle.orbitSpeed[2] = DrawOrbitSpeed(m_minSpeed.Z, m_maxSpeed.Z);
}

void COrbitForce::Apply(float elapsed, float lifeFraction, SParticle& particle) {
    if (!ActsAt(lifeFraction)) {
        return;
    }
    vantor::core::vector3df c = m_centre;
    // The owner is used on each call, so it must outlive the force; null leaves the stored centre
    // unchanged.
    if (m_owner != nullptr) {
        if (const IEmitterShape* shape = m_owner->GetShape()) {
            c += shape->GetCentre();
        }
        // The shape's centre is added before the transformation because both offsets are in the
        // emitter's own space. Particles that are not in world space need no conversion.
        if (m_owner->IsWorldSpace()) {
            c = m_owner->GetEmitterTransformation().transformVect(c);
        }
    }
    vantor::core::vector3df& p = particle.position;
    for (int axis = 0; axis < 3; ++axis) {
        // The speed is in degrees per 1000 units of elapsed: speed 90 and elapsed 16 turn the
        // particle by 1.44 degrees.
        const float degrees = elapsed * particle.orbitSpeed[axis] * 0.001f;
        if (std::fabs(degrees) <= 0.000001f) {
            continue;
        }
        const double radians = static_cast<double>(degrees) * 0.017453292519943295;
        const double cosine = std::cos(radians);
        const double sine = std::sin(radians);
        // Each turn starts from the position the previous axis left, so the order X, Y, Z affects
        // the result.
        if (axis == 0) {
            RotateAbout(p.Y, p.Z, c.Y, c.Z, cosine, sine);
        } else if (axis == 1) {
            RotateAbout(p.X, p.Z, c.X, c.Z, cosine, sine);
        } else {
            RotateAbout(p.X, p.Y, c.X, c.Y, cosine, sine);
        }
    }
}

void COrbitForce::Read(CDataStream& stream) {
    stream.ReadFields(m_centre.X, m_centre.Y, m_centre.Z, m_minSpeed.X, m_minSpeed.Y, m_minSpeed.Z, m_maxSpeed.X,
                      m_maxSpeed.Y, m_maxSpeed.Z);
    ReadPercentWindow(stream, m_window);
}

float CSpinForce::DrawSpeed() const {
    // Degrees become radians here, once: a draw of 90 is stored as about 1.57, and Apply needs no
    // conversion.
    return static_cast<float>(RandomBetween(m_minSpeed, m_maxSpeed)) * 0.017453292f;
}

void CSpinForce::InitParticle(SParticle& particle) {
    particle.spinSpeed = DrawSpeed();
    particle.spinAngle = 0.0f;
}

void CSpinForce::InitParticleAlt(SParticle& particle) {
    particle.spinSpeed = DrawSpeed();
    // Starts the angle where one Apply with an elapsed of 1 would have brought it from 0.
    particle.spinAngle = particle.spinSpeed;
}

void CSpinForce::Apply(float elapsed, float lifeFraction, SParticle& particle) {
    if (ActsAt(lifeFraction)) {
        particle.spinAngle += elapsed * particle.spinSpeed;
    }
}

void CSpinForce::Read(CDataStream& stream) {
    stream.ReadFields(m_minSpeed, m_maxSpeed);
    ReadPercentWindow(stream, m_window);
}

} // namespace lumet
