// The per-frame life of an emitter's particles: its animation step, timers, births and particle updates.
#include "lumet/CEmitterInstance.h"

#include "Device/DeviceOptions.h"
#include "Math/GeometryHelpers.h"
#include "Render/CParticlePool.h"
#include "lumet/EmitterFrameHooks.h"
#include "lumet/EmitterRand.h"
#include "lumet/FloatToInt.h"
#include "lumet/RandomBetween.h"

#include "vantor/os/Randomizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace lumet {

using vantor::core::vector3df;

namespace {

// A timer advanced by a step, held at the top of its range.
int32_t Advance(int32_t timer, int32_t step) {
    // The sum is taken in 64 bits because a 32-bit one could overflow: a timer of 2147483000 with
    // a step of 1000 stays at 2147483647 and doesn't turn negative.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{timer} + step, INT32_MIN, INT32_MAX));
}

// A whole number in [-|v|, |v|) for a variation v of the data: (random mod 2v) - v for a positive one, and the
// same range for a negative one (in 64 bits, so INT_MIN has its range too).
int64_t DrawAround(int32_t variation) {
    const int64_t v = variation < 0 ? -static_cast<int64_t>(variation) : variation;
    return RandomBetween(-v, v);
}

// An angle in [-|spread|, |spread|) degrees, in radians.
double DrawSpread(int32_t spread) {
    // The angle is drawn in whole degrees before conversion, so a spread of 30 gives one of the 60
    // values from -30 to 29.
    return static_cast<double>(DrawAround(spread)) * 0.017453292519943295;
}

// Refracting emitters are dropped on devices that cannot copy the screen for them.
bool RefractionRefused() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr && (!options->postEffectsRefractedObjects || options->removeEffectsWithRTT);
}

} // namespace

// The emitter's place in the space its particles live in. Update stores it and GiveBirth subtracts
// the stored one from the current one, so both must come from here.
vector3df CEmitterInstance::CurrentPlace() const {
    return m_worldSpace ? getAbsolutePosition() : getPosition();
}

void CEmitterInstance::onAnimate(float elapsedMs) {
    // This comes first because the occlusion test and the births below read the absolute position
    // and transformation.
    updateAbsolutePosition();
    m_lastElapsedMs = elapsedMs;
    // Fast forward moves only the timers: no births, no particle updates, no sound. A step goes
    // wholly to one timer: with a delay of 100 and 90 elapsed, a step of 30 ends the delay at 120,
    // and the extra 20 isn't counted as emitted time.
    if (IsFastForward()) {
        const int32_t step = ClampToInt(elapsedMs);
        if (m_delayElapsed < m_startDelay) {
            m_delayElapsed = Advance(m_delayElapsed, step);
        } else {
            m_emittedTime += static_cast<uint32_t>(step);
        }
        return;
    }
    // A hidden emitter stands still: its timers and particles wait until it is visible again,
    // while its sound is still followed below.
    if ((getFlags() & kVisibleBits) == kVisibleBits) {
        m_occluded = false;
        const OcclusionTest* test = ::lumet::GetOcclusionTest();
        if (m_occlusionTest && test != nullptr) {
            m_occluded = (*test)(getAbsolutePosition());
        }
        ISceneNode::onAnimate(elapsedMs);
        Update(elapsedMs * 0.001f);
    }
    FollowSound();
}

// One step, in seconds. The timers decide whether births are allowed, then come births, particle
// updates and the removal of the dead. A paused or near-zero step changes nothing, not even the
// stored previous position.
void CEmitterInstance::Update(float elapsed) {
    if (std::fabs(elapsed) <= 0.000001f || m_paused) {
        return;
    }
    const int32_t step = ClampToInt(elapsed * 1000.0f);
    const bool visible = (getFlags() & kVisibleBits) == kVisibleBits;
    bool delaying = false;
    bool birthsAllowed = false;
    if (m_delayElapsed < m_startDelay) {
        m_delayElapsed = Advance(m_delayElapsed, step);
        // The step that completes the delay still counts as delay, so births start with the next
        // step at the earliest.
        delaying = true;
    } else if (IsEndless() || m_chosenDuration >= m_emittedTime) {
        birthsAllowed = m_emitting;
    } else if (Repeats() && m_emitting) {
        m_repeatWait += static_cast<uint32_t>(step);
        // Restart comes too late for births in this step, since birthsAllowed stays false.
        // Particles from the finished cycle go on being updated during the wait.
        if (m_chosenRepeatDelay < m_repeatWait) {
            Restart(false);
        }
    }
    if (m_shape && visible && birthsAllowed && !delaying) {
        if (getRenderingLayer() == kRefractionLayer && RefractionRefused()) {
            // Hiding the emitter stops later updates through onAnimate, and the return leaves this
            // step's particles, box and emitted time untouched.
            setVisible(false);
            return;
        }
        Emit(elapsed);
    }
    // Particles born just above are in this loop too, so they age and move by the full step at
    // once. UpdateParticle only marks the dead, which keeps the indices steady until UpdateBox
    // removes them.
    for (int32_t i = 0; i < m_particles.GetCount(); ++i) {
        UpdateParticle(m_particles[i], elapsed);
    }
    UpdateBox();
    if (birthsAllowed && !delaying) {
        // Counted after the births, so the step that crosses the duration still emits in full.
        m_emittedTime += static_cast<uint32_t>(step);
    }
    // Must follow Emit, whose births are spread between the old value and the current place.
    m_previousPosition = CurrentPlace();
}

// Removes dead particles and builds the box around the living in one pass, so it has to run after
// all particles are updated.
void CEmitterInstance::UpdateBox() {
    const vector3df start = m_worldSpace ? getAbsolutePosition() : vector3df();
    vantor::core::aabbox3df box(start, start);
    CParticlePool* pool = nullptr;
    for (int32_t i = 0; i < m_particles.GetCount();) {
        SParticle& particle = m_particles[i];
        if (particle.alive == 0) {
            // Remove puts the last record into this place, so i must not advance or that record
            // would be skipped. With records 0, 1 and 2 and 0 dead, the former 2 is looked at
            // next.
            m_particles.Remove(i);
            continue;
        }
        vantor::scene::ISceneNode* mesh = nullptr;
        if (particle.kind == 6) {
            pool = pool != nullptr ? pool : m_particles.GetPool();
            mesh = pool != nullptr ? pool->MeshNodeOf(&particle).get() : nullptr;
        }
        if (mesh != nullptr) {
            const vantor::core::aabbox3df& meshBox = mesh->getBoundingBox();
            box.addInternalPoint(meshBox.MinEdge);
            box.addInternalPoint(meshBox.MaxEdge);
        } else {
            const float h = std::trunc(std::max(particle.size[0], particle.size[1]) * 0.5f);
            const vector3df extent(h, h, h);
            box.addInternalPoint(particle.position - extent);
            box.addInternalPoint(particle.position + extent);
        }
        ++i;
    }
    if (m_particles.GetCount() == 0 && m_attachedScene) {
        m_attachedScene->setVisible(false);
        SwitchAttachedAnimators(true);
    }
    setFlags(getFlags() | vantor::scene::ESNF_BOX_STALE);
    if (m_worldSpace) {
        vantor::core::matrix4 inverse;
        // World-space particles gave a world box, which is brought back into the emitter's own
        // space. If the transformation has no inverse, the box keeps its world coordinates.
        if (getAbsoluteTransformation().getInverse(inverse)) {
            box = inverse.getTransformedBoxEx(box);
        }
    }
    m_box = box;
}

// The rate is drawn anew each step and the unspent time stays in the clock. At 20 per second the
// interval is 0.05 s, so a clock of 0.12 gives 2 births and keeps 0.02.
int32_t CEmitterInstance::Emit(float elapsed) {
    m_emissionClock += elapsed;
    const auto rate = static_cast<float>(RandomBetween(m_rateMin, m_rateMax));
    // A rate of 0, or a negative one from negative or reversed bounds, gives no births.
    if (!(rate > 0.000001f)) {
        // Time spent at a rate of 0 is discarded, so it can't build up into a burst when the rate
        // rises.
        m_emissionClock = 0.0f;
        return 0;
    }
    const float interval = 1.0f / rate;
    // A particle for each whole interval the clock holds; only the rest of the clock carries over. Counting
    // the rest as a particle too (rounding up) and carrying it would count that time twice, and a clock of
    // exactly one interval is one particle, not none. The first step of a cycle gives one particle.
    const float remainder = std::fmod(m_emissionClock, interval);
    // The quotient is whole apart from float error. Rounding to the nearest keeps 1.9999999 from
    // becoming 1.
    const int32_t whole = ClampToInt(std::round((m_emissionClock - remainder) / interval));
    uint32_t births = m_firstEmissionPending ? 1 : static_cast<uint32_t>(std::max(whole, 0));
    m_firstEmissionPending = false;
    m_emissionClock = remainder;
    // One step gives at most m_rateMax births: with 20, a long step that asks for 60 gives 20. The
    // rest is dropped, as the clock has already been reduced.
    births = std::min(births, static_cast<uint32_t>(m_rateMax));
    // The block is taken at the first birth, and again after the array has emptied and returned
    // it. If none is granted, the free count is 0 and so are the births.
    if (births > 0 && !m_particles.HasBlock()) {
        m_particles.Reserve();
    }
    // Trimmed before the loop because GiveBirth divides by this count to space the particles along
    // the emitter's path.
    births = std::min(births, m_particles.GetFree());
    int32_t born = 0;
    for (uint32_t i = 0; i < births; ++i) {
        SParticle* particle = m_particles.Add();
        if (particle == nullptr) {
            break;
        }
        GiveBirth(*particle, static_cast<int32_t>(i), static_cast<int32_t>(births));
        ++born;
    }
    return born;
}

void CEmitterInstance::GiveBirth(SParticle& p, int32_t index, int32_t count) {
    using vantor::os::Randomizer;
    const vantor::core::matrix4& world = getAbsoluteTransformation();
    // Init: a fresh record (the mesh instance, kept beside it in the pool, is hidden until it is drawn).
    const int32_t kind = p.kind;
    // The blank record would wipe the kind that Add has set, so the kind is saved and put back.
    p = SParticle{};
    p.kind = kind;
    p.emitter = this;
    p.alive = 1;
    if (CParticlePool* pool = m_particles.GetPool(); pool != nullptr && kind == 6) {
        if (const vantor::Ptr<vantor::scene::ISceneNode>& mesh = pool->MeshNodeOf(&p)) {
            mesh->setVisible(false);
        }
    }
    if (m_hasClipPlane) {
        p.hasClipPlane = 1;
        std::copy(m_clipPlane, m_clipPlane + 4, p.clipPlane);
    }
    for (const vantor::Ptr<IForceField>& force : m_forceFields) {
        // The forces see a record that has no velocity or life yet. Whatever they write to those
        // two fields is replaced below.
        force->InitParticle(p);
    }
    if (m_shape) {
        m_shape->GetPoint(p.position);
    }
    vector3df direction = m_velocity;
    p.birthPosition = p.position;
    if (direction.X != 0.0f || direction.Y != 0.0f || direction.Z != 0.0f) {
        direction.normalize();
    }
    p.birthDirection = direction;
    if (!m_worldSpace) {
        p.birthPosition = world.transformVect(p.birthPosition);
        p.birthDirection = world.rotateVect(direction);
    }
    vantor::core::quaternion turn;
    QuaternionFromTo(turn, direction, p.birthDirection);
    vantor::core::matrix4 orientation;
    orientation.setRotationFromQuaternion(turn);
    std::copy(orientation.M, orientation.M + 16, p.birthOrientation);
    p.size[0] = p.startSize[0] = m_sizeX;
    p.size[1] = p.startSize[1] = m_sizeY;
    p.startAngle = static_cast<float>(RandomBetween(m_rotationMin, m_rotationMax));
    if (m_sizeVariation != 0) {
        // One draw serves both sides, which keeps the proportions: 10 by 20 with a draw of -30
        // becomes 7 by 14.
        const int64_t r = DrawAround(m_sizeVariation);
        p.size[0] = p.startSize[0] = m_sizeX + m_sizeX * static_cast<float>(r) / 100.0f;
        p.size[1] = p.startSize[1] = m_sizeY + m_sizeY * static_cast<float>(r) / 100.0f;
    }
    // The velocity is turned about Z, then X, then Y, each by its own random angle. The order
    // matters because rotations about different axes don't commute.
    double d[3] = {m_velocity.X, m_velocity.Y, m_velocity.Z};
    if (m_spreadZ != 0) {
        const double a = DrawSpread(m_spreadZ);
        // Held in a temporary because the next line still needs the old d[0]; the other two turns
        // do the same.
        const double x = d[0] * std::cos(a) - d[1] * std::sin(a);
        d[1] = d[0] * std::sin(a) + d[1] * std::cos(a);
        d[0] = x;
    }
    if (m_spreadX != 0) {
        const double b = DrawSpread(m_spreadX);
        const double y = d[1] * std::cos(b) - d[2] * std::sin(b);
        d[2] = d[1] * std::sin(b) + d[2] * std::cos(b);
        d[1] = y;
    }
    if (m_spreadY != 0) {
        const double c = DrawSpread(m_spreadY);
        const double x = d[0] * std::cos(c) - d[2] * std::sin(c);
        d[2] = d[0] * std::sin(c) + d[2] * std::cos(c);
        d[0] = x;
    }
    p.velocity.set(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]));
    // The bounds are in milliseconds, while age and life are kept in seconds.
    p.life = static_cast<float>(RandomBetween(m_lifeMin, m_lifeMax)) * 0.001f;
    // All four channels share one random mix of the start and end colours. A draw of 25 gives k
    // 0.25 and m 0.75, so a channel running from 100 to 200 gets 175.
    const float k = std::clamp(static_cast<float>(Randomizer::rand() % 100) / 100.0f, 0.0f, 1.0f);
    const float m = 1.0f - k;
    for (int c = 0; c < 4; ++c) {
        const float value = m_colorStart[c] + (static_cast<float>(m_colorEnd[c]) - m_colorStart[c]) * m;
        p.colour[c] = p.startColour[c] = value > 255.0f ? 255 : value < 0.0f ? 0 : static_cast<uint8_t>(value);
    }
    if (m_speedVariation != 0) {
        // The draw is a percentage added to the speed, and the direction is kept: 20 makes the
        // velocity 1.2 times as large.
        const int64_t r = RandomBetween(0, m_speedVariation);
        p.velocity += p.velocity * (static_cast<float>(r) / 100.0f);
    }
    p.startVelocity = p.velocity;
    if (m_worldSpace) {
        p.velocity = world.rotateVect(p.velocity);
        p.position = world.transformVect(p.position);
    }
    if (m_interpolateEmission && count > 0) {
        // Spreads a step's births back along the emitter's path, so a fast emitter leaves no
        // clumps. With 4 births and a move of 8, they are set back by 0, 2, 4 and 6.
        const float f = static_cast<float>(index) / static_cast<float>(count);
        p.position -= (CurrentPlace() - m_previousPosition) * f;
    }
    p.previousPosition = p.position;
    // The modulo needs a frame count other than 0.
    p.frameIndex = EmitterRand() % m_frameCount;
}

// Curves come first, forces second and the move last, so a force can alter what the curves set
// before it takes effect.
void CEmitterInstance::UpdateParticle(SParticle& p, float elapsed) {
    p.age += elapsed;
    if (p.age < 0.0f) {
        p.alive = 0;
        return;
    }
    // A life of 0 would make every fraction infinite: such a particle is at its end at once.
    const float t = p.life > 0.0f ? p.age / p.life : 1.0f;
    p.previousPosition = p.position;
    if (m_colorCurve) {
        const float start[4] = {static_cast<float>(p.startColour[0]), static_cast<float>(p.startColour[1]),
                                static_cast<float>(p.startColour[2]), static_cast<float>(p.startColour[3])};
        float out[4];
        // Evaluated from the start colour and not the current one, so the result depends on age
        // alone and no error builds up over the steps.
        m_colorCurve->Evaluate(t, out, start);
        for (int c = 0; c < 4; ++c) {
            p.colour[c] = static_cast<uint8_t>(ClampToInt(out[c]) & 0xFF);
        }
    }
    if (m_sizeCurve) {
        m_sizeCurve->Evaluate(t, p.size, p.startSize);
    }
    if (m_velocityCurve) {
        const float start[3] = {p.startVelocity.X, p.startVelocity.Y, p.startVelocity.Z};
        float out[3];
        m_velocityCurve->Evaluate(t, out, start);
        // With a velocity curve the velocity is set afresh each step, so a force's change to it
        // lasts for that step only.
        p.velocity.set(out[0], out[1], out[2]);
    }
    if (!m_released) {
        m_followCurve.Evaluate(t, &p.followFactor);
    } else {
        p.followFactor = 0.0f;
    }
    for (const vantor::Ptr<IForceField>& force : m_forceFields) {
        force->Apply(elapsed, t, p);
    }
    // A particle whose age equals its life still moves; one past it stays where it is until
    // UpdateBox removes it.
    if (p.age > p.life || p.life <= 0.0f) {
        p.alive = 0;
    } else {
        // Velocity is in units per millisecond and elapsed in seconds: 0.01 over a step of 0.02 s
        // moves the particle by 0.2.
        p.position += p.velocity * (elapsed * 1000.0f);
    }
    if (p.kind == 6) {
        if (CParticlePool* pool = m_particles.GetPool()) {
            if (const vantor::Ptr<vantor::scene::ISceneNode>& mesh = pool->MeshNodeOf(&p)) {
                mesh->setPosition(p.position);
            }
        }
    }
}

} // namespace lumet
