/*
 * Moves a character's capsule by sweeps. Update blends the desired velocity into the walk
 * velocity, adds the external, jump and gravity velocities and slides the capsule by the sum; a
 * blocked slide may go on as a step up or along the crease, and unless a jump is rising the ground
 * below is then looked for. The airborne state this leaves picks the blend and the gravity of the
 * next Update. Sweeps work on the capsule's centre, while the stored position is the feet,
 * CentreOffset lower. The owner's position is read but not written, so the caller must carry the
 * feet over to it before the next Update.
 */
#include "Navigation/CCharacterController.h"

#include "AI/CActorsCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Progress/CPlayerStats.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kMoveEpsilon = 0.0001f;
constexpr float kStillEpsilon = 0.000001f;
constexpr float kBrakeEpsilon = 0.001f;
constexpr float kIdleCheckSeconds = 0.5f;
// Units per second at which StepDown may lower the capsule: a frame of 0.05 s or more can take the
// whole step height of 0.3 at once.
constexpr float kSnapSpeed = 6.0f;

bool Differs(const vector3df& a, const vector3df& b, float epsilon) {
    return std::fabs(a.X - b.X) > epsilon || std::fabs(a.Y - b.Y) > epsilon || std::fabs(a.Z - b.Z) > epsilon;
}

bool Within(const vector3df& v, float epsilon) {
    return std::fabs(v.X) <= epsilon && std::fabs(v.Y) <= epsilon && std::fabs(v.Z) <= epsilon;
}

// Turns the owner's own capsule off for the mover's sweeps, which would otherwise meet it where they start, and
// on again afterwards (unless something else had it off already).
class OwnCapsuleOff {
public:
    explicit OwnCapsuleOff(const CGameObject* owner)
        : m_capsule(owner != nullptr
                        ? dynamic_cast<CActorsCollisionComponent*>(owner->GetComponent(COMPONENT_ACTORS_COLLISION))
                        : nullptr) {
        // Group and mask both 0 count as already off; forgetting the pointer keeps the destructor
        // from switching the capsule on.
        if (m_capsule != nullptr && m_capsule->GetCollisionGroup() == 0 && m_capsule->GetCollisionMask() == 0) {
            m_capsule = nullptr;
        }
        if (m_capsule != nullptr) {
            m_capsule->SetCollisionEnabled(false);
        }
    }
    ~OwnCapsuleOff() {
        if (m_capsule != nullptr) {
            m_capsule->SetCollisionEnabled(true);
        }
    }
    // A copy would switch the capsule on again when it died, while the first guard's sweeps still
    // need it off.
    OwnCapsuleOff(const OwnCapsuleOff&) = delete;
    OwnCapsuleOff& operator=(const OwnCapsuleOff&) = delete;

private:
    CActorsCollisionComponent* m_capsule;
};

} // namespace

void CCharacterController::Init(CGameObject* owner, float radius, float height) {
    m_owner = owner != nullptr ? owner->GetHandle() : ObjectHandle();
    m_radius = radius;
    // The total height includes both half spheres: height 1.8 and radius 0.4 leave a cylinder of
    // 1.0 and a centre 0.9 above the feet. A height below two radii gives a plain sphere.
    m_cylinderHeight = std::max(0.0f, height - 2.0f * radius);
    m_walk = m_external = m_brake = m_gravityVelocity = m_move = m_lastStepDownNormal = vector3df();
    m_airborne = true;
    m_moved = m_jumping = m_jumpStarted = m_landed = false;
    m_jumpSpeed = 0.0f;
    m_frameTime = 0.0f;
    m_dampExternal = false;
    m_touched.clear();
    // Room for what an update's slides usually touch, so that the first walk into the level's walls and steps
    // does not take it from the heap mid-frame.
    m_touched.reserve(kReservedTouched);
    if (owner != nullptr) {
        m_feet = owner->GetPosition();
        m_previousCentre = m_feet + vector3df(0.0f, 0.0f, CentreOffset());
    }
}

// Update sets this timer after an idle ground check and waits for it to run out, so without these
// calls a standing character would not check its ground again.
void CCharacterController::TickTimer(int elapsedMs) {
    if (m_idleTimer > 0.0f) {
        m_idleTimer -= static_cast<float>(elapsedMs) * 0.001f;
    }
}

void CCharacterController::SetMode(uint8_t mode) {
    // Only a change counts: repeating the current mode does not lift the capsule again, and going
    // back to 0 leaves the landing to Update.
    if (mode != m_mode) {
        m_mode = mode;
        if (mode != 0) {
            m_airborne = true;
        }
    }
}

// Only arms the jump; the rise itself comes from the following Updates, and m_airborne turns true
// at the end of the first one that moves.
bool CCharacterController::StartJump(float speed, float duration) {
    // A jump without duration would divide its rise by 0.
    if (m_jumping || m_airborne || !(duration > 0.0f)) {
        return false;
    }
    m_jumpStarted = true;
    m_jumpTimeLeft = duration;
    m_jumpSpeed = speed;
    m_jumpDuration = duration;
    m_jumping = true;
    return true;
}

// Answers whether the sweep says the motion was completed; false sends Update on to StepUp or
// CreaseSlide. Without a physics world the motion is taken in full with a zero normal.
bool CCharacterController::Slide(vector3df& p, const vector3df& d, vector3df& normal, float& distance) {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr) {
        p += d;
        normal = vector3df();
        distance = d.getLength();
        return true;
    }
    vector3df end;
    vector3df point;
    const bool complete = physics->ConvexSweepCollect(m_radius, m_cylinderHeight, p, d, end, distance, point, normal,
                                                      m_touched, kGroup, kMask, m_slideIterations, kSkin);
    // Ends within 0.0001 of the start on every axis are dropped, so a blocked capsule does not
    // creep.
    if (Differs(end, p, kMoveEpsilon)) {
        p = end;
    }
    return complete;
}

// Sweeps down by kStepHeight and lowers p by the smaller of two shares of it: f, where the ground
// was met, and e, what this frame may cover. At dt 1/60, e is 1/3, so p sinks by at most 0.1. A
// miss leaves p where it is and makes the capsule airborne.
bool CCharacterController::StepDown(vector3df& p) {
    const float e = std::clamp(kSnapSpeed * m_frameTime / kStepHeight, 0.0f, 1.0f);
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    vector3df point;
    vector3df n;
    int32_t material = -1;
    float f = 1.0f;
    if (physics == nullptr ||
        !physics->ConvexSweepWithMaterial(m_radius, m_cylinderHeight, p, p - vector3df(0.0f, 0.0f, kStepHeight), point,
                                          n, material, f, kGroup, kMask)) {
        m_airborne = true;
        m_lastStepDownNormal = vector3df();
        return false;
    }
    // A hit below the lower sphere's centre lies on its hemisphere: the normal points from there to the centre.
    const float c = p.Z - m_cylinderHeight * 0.5f - kStepHeight * f;
    // With p.Z 1.0, a cylinder of 1.0 and f 0.5, c is 1.0 - 0.5 - 0.15 = 0.35, so a contact at
    // height 0.1 gets its normal recomputed.
    if (point.Z < c) {
        vector3df fromHit = vector3df(p.X, p.Y, c) - point;
        if (fromHit.getLengthSQ() > 0.0f) {
            n = fromHit.normalize();
        }
    }
    // The limit is the cosine of 45 degrees: steeper contacts count as airborne and leave the
    // stored ground normal and material alone.
    if (n.Z >= kMinGroundNormalZ) {
        m_groundNormal = n;
        m_groundMaterial = material;
        // Ground further down than this frame's reach changes no state: a walker stays grounded
        // while it eases down a step, and a falling capsule goes on falling.
        if (e >= f) {
            m_airborne = false;
            m_jumping = false;
        }
    } else {
        m_airborne = true;
    }
    p.Z -= kStepHeight * std::min(e, f);
    m_lastStepDownNormal = n;
    return !m_airborne;
}

// Climbs only if the capsule fits kStepHeight higher and also half a radius further on from there;
// p changes only on success. Update's StepDown then lowers the raised capsule onto the ledge.
bool CCharacterController::StepUp(vector3df& p, const vector3df& d) {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr) {
        return false;
    }
    const vector3df up = p + vector3df(0.0f, 0.0f, kStepHeight);
    // Only the direction across the ground matters for the look ahead, so a slope or gravity in d
    // does not tilt it.
    vector3df horizontal(d.X, d.Y, 0.0f);
    if (horizontal.getLengthSQ() > 0.0f) {
        horizontal.normalize();
    }
    const vector3df ahead = up + horizontal * (m_radius * 0.5f);
    vector3df point;
    vector3df normal;
    int32_t material = -1;
    float fraction = 1.0f;
    if (physics->ConvexSweepWithMaterial(m_radius, m_cylinderHeight, p, up, point, normal, material, fraction, kGroup,
                                         kMask) ||
        physics->ConvexSweepWithMaterial(m_radius, m_cylinderHeight, up, ahead, point, normal, material, fraction,
                                         kGroup, kMask)) {
        return false;
    }
    p += d + vector3df(0.0f, 0.0f, kStepHeight);
    return true;
}

void CCharacterController::CreaseSlide(vector3df& p, const vector3df& d) {
    // The cross product runs along the line where the obstacle meets the ground. Wall normal (1,
    // 0, 0) and ground normal (0, 0, 1) give (0, -1, 0); for d (-0.1, 0.1, 0) the sign turns it,
    // and the slide goes about 0.14 towards +Y. Parallel normals give a zero crease and so no
    // motion.
    const vector3df crease = m_lastSlideNormal.crossProduct(m_groundNormal);
    vector3df direction = d;
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    const float sign = direction.dotProduct(crease) >= 0.0f ? 1.0f : -1.0f;
    const vector3df w = crease * (sign * d.getLength());
    // Kept apart so that m_lastSlideNormal still holds the main slide's contact.
    vector3df ignored;
    Slide(p, w, ignored, m_slideDistances[1]);
}

void CCharacterController::Update(float dt, const vector3df& desired) {
    // A frame without time (or a time running backwards) moves nothing and leaves every velocity alone.
    if (!(dt > 0.0f)) {
        return;
    }
    m_touched.clear();
    m_slideDistances = {};
    m_frameTime = dt;
    CGameObject* owner = m_owner.Get();
    // Lives until Update returns, so it covers the slides, the step up and the step down alike.
    const OwnCapsuleOff ownCapsuleOff(owner);
    // The capsule starts where the owner stands (the owner may have been moved since the last frame).
    vector3df p = (owner != nullptr ? owner->GetPosition() : m_feet) + vector3df(0.0f, 0.0f, CentreOffset());
    const vector3df p0 = p;
    const float g = m_tuning[kGroundBlend];
    const float a = m_tuning[kAirDecay];
    const float j = m_tuning[kJumpAirBlend];
    // The factors apply once per Update, whatever dt is. On the ground g is the weight of the
    // desired velocity: with g 0.2, a walk of 0 towards 5 becomes 1, then 1.8. In a jump j is the
    // weight of the old velocity instead, and in a plain fall the desired velocity is ignored.
    if (!m_airborne) {
        m_walk = m_walk * (1.0f - g) + desired * g;
        if (m_dampExternal) {
            m_external *= g;
        }
    } else if (m_jumping) {
        m_walk = m_walk * j + desired * (1.0f - j);
        if (m_dampExternal) {
            m_external *= j;
        }
    } else {
        m_walk *= a;
        if (m_dampExternal) {
            m_external *= a;
        }
    }
    // The cap works on a copy, so m_walk keeps its own length for the next blend. A max speed of
    // 0, the slot's initial value, leaves no walking motion.
    vector3df w = m_walk;
    const float maxSpeed = m_tuning[kMaxSpeed];
    if (w.getLength() > maxSpeed && w.getLengthSQ() > 0.0f) {
        w = w.normalize() * maxSpeed;
    }
    // Brakes only on the ground and below a speed of about 0.03, where the blend alone would near
    // 0 without reaching it; the cut-off below then makes the rest exactly 0.
    m_brake = (!m_airborne && m_walk.getLengthSQ() < 0.001f) ? w * (m_tuning[kBrakeFactor] * g) : vector3df();
    m_move = w - m_brake;
    if (Within(m_move, kBrakeEpsilon)) {
        m_move = vector3df();
    }
    if (m_jumpTimeLeft > 0.0f) {
        // The rise fades with the square of the time left: speed 6 over 0.5 s starts at 6 and is 6
        // * 0.5 * 0.5 = 1.5 with 0.25 s to go.
        const float t = std::clamp(m_jumpTimeLeft / m_jumpDuration, 0.0f, 1.0f);
        m_jump = vector3df(0.0f, 0.0f, m_jumpSpeed * t * t);
        m_jumpTimeLeft -= dt;
    } else {
        m_jump = vector3df();
    }
    // Gravity adds up over the airborne frames and is dropped on the ground, so each new fall
    // starts from 0.
    if (m_airborne && !m_noGravity) {
        m_gravityVelocity += m_gravity * dt;
    } else {
        m_gravityVelocity = vector3df();
    }
    // The jump ends once gravity outweighs the rise, say 1.5 up against 2 down; from then on
    // StepDown may land the capsule.
    if (m_jump.Z < -m_gravityVelocity.Z) {
        m_jumping = false;
    }
    // Not refreshed on the ground, so after a landing the speed of the fall can still be read. The
    // cap touches this value only.
    if (m_airborne) {
        m_fallSpeed = std::min(m_gravityVelocity.getLength(), m_tuning[kMaxFallSpeed]);
    }
    // On a jump's first frame an upward walk velocity is removed, so that it does not add to the
    // jump's rise.
    if (m_jumpStarted) {
        if (m_move.Z > 0.0f) {
            m_move.Z = 0.0f;
        }
        m_jumpStarted = false;
    }
    m_total = m_move + m_external + m_jump + m_gravityVelocity;
    const vector3df d = m_total * dt;
    // The distance asked for, before obstacles shorten it.
    m_frameDistance = d.getLength();
    m_moved = m_landed = false;
    // Must be read before the slide and the step down change the state; m_landed depends on it.
    const bool wasAirborne = m_airborne || m_jumping;
    // A standing capsule looks for its ground only when the timer has run out, which still notices
    // a floor that went away.
    if (Within(d, kStillEpsilon)) {
        if (!wasAirborne && m_idleTimer <= 0.0f) {
            StepDown(p);
            m_idleTimer = kIdleCheckSeconds;
        }
    } else {
        // Stays -1 unless StepDown finds walkable ground, so a rising jump reports no surface to
        // the owner.
        m_groundMaterial = -1;
        const bool complete = Slide(p, d, m_lastSlideNormal, m_slideDistances[0]);
        bool done = complete;
        // In the air a flat enough contact is a landing, unless a jump is still rising. Any other
        // contact, such as a wall, stops the walk velocity and ends this frame's sliding.
        if (m_airborne && m_lastSlideNormal.getLengthSQ() > 0.0f) {
            if (m_lastSlideNormal.Z > kMinGroundNormalZ) {
                if (!m_jumping) {
                    m_airborne = false;
                }
            } else {
                m_walk = vector3df();
                done = true;
            }
        }
        if (!done) {
            // Stepping up comes first, as a crease slide would lead along a ledge that can be
            // climbed. In the air only the crease slide is left.
            if (m_airborne || !StepUp(p, d)) {
                CreaseSlide(p, d);
            }
        }
        // A step down here could find the floor just left within its reach and end the jump at
        // once.
        if (m_jumping) {
            m_airborne = true;
        } else {
            StepDown(p);
            if (!m_airborne && !m_jumping) {
                m_moved = Differs(p, p0, kMoveEpsilon);
                // True only for the update that goes from airborne to grounded.
                m_landed = wasAirborne;
            }
        }
    }
    if (CPlayerStats* stats = CPlayerStats::Get()) {
        // Measured from where the last Update or MoveBy ended, so a shift of the owner in between
        // counts too.
        stats->AddDistance((p - m_previousCentre).getLength());
    }
    m_previousCentre = p;
    m_feet = p - vector3df(0.0f, 0.0f, CentreOffset());
    if (owner != nullptr) {
        owner->SetGroundSurface(m_groundMaterial);
    }
}

// One slide without a step up or step down; the velocities and the airborne state stay as they
// were. The list of touched objects starts anew.
void CCharacterController::MoveBy(const vector3df& delta) {
    CGameObject* owner = m_owner.Get();
    const OwnCapsuleOff ownCapsuleOff(owner);
    vector3df p = (owner != nullptr ? owner->GetPosition() : m_feet) + vector3df(0.0f, 0.0f, CentreOffset());
    m_touched.clear();
    vector3df normal;
    float distance = 0.0f;
    Slide(p, delta, normal, distance);
    // The next Update measures its distance from here, which keeps this move out of the
    // statistics.
    m_previousCentre = p;
    m_feet = p - vector3df(0.0f, 0.0f, CentreOffset());
}

// Starts from the stored feet, not from the owner's position, and does not slide. A zero delta or
// no physics world answers false without writing the normal.
bool CCharacterController::ProbeMove(const vector3df& delta, vector3df& normal) const {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr || delta.getLengthSQ() <= 0.0f) {
        return false;
    }
    const vector3df p = m_feet + vector3df(0.0f, 0.0f, CentreOffset());
    vector3df point;
    int32_t material = -1;
    float fraction = 1.0f;
    const OwnCapsuleOff ownCapsuleOff(m_owner.Get());
    return physics->ConvexSweepWithMaterial(m_radius, m_cylinderHeight, p, p + delta, point, normal, material, fraction,
                                            kGroup, kMask);
}

// Unlike StepDown it applies no slope limit: a steep contact answers true as well, and judging the
// normal is up to the caller.
bool CCharacterController::ProbeGround(float depth, vector3df& normal) const {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr || depth <= 0.0f) {
        return false;
    }
    const vector3df p = m_feet + vector3df(0.0f, 0.0f, CentreOffset());
    vector3df point;
    int32_t material = -1;
    float fraction = 1.0f;
    const OwnCapsuleOff ownCapsuleOff(m_owner.Get());
    if (!physics->ConvexSweepWithMaterial(m_radius, m_cylinderHeight, p, p - vector3df(0.0f, 0.0f, depth), point,
                                          normal, material, fraction, kGroup, kMask)) {
        return false;
    }
    // As in the step down: a hit below the lower sphere's centre takes the normal from there to the centre.
    const float c = p.Z - m_cylinderHeight * 0.5f - depth * fraction;
    if (point.Z < c) {
        const vector3df fromHit = vector3df(p.X, p.Y, c) - point;
        if (fromHit.getLengthSQ() > 0.0f) {
            normal = fromHit;
            normal.normalize();
        }
    }
    return true;
}
