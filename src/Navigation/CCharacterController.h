#pragma once

#include "Objects/CHandleTable.h"

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>
#include <vector>

class CGameObject;

// What one shape move (CCharacterController::MoveShape) found.
struct SShapeMove {
    vantor::core::vector3df position;     // feet, world space
    vantor::core::vector3df groundNormal; // written only when a gravity pass ran
    vantor::core::vector3df hitNormal;    // the last contact of the sliding passes
    bool hit = false;                     // the sliding passes touched something
    bool falling = false;                 // the gravity pass (else the sliding) met nothing
    bool groundWritten = false;
};

// The one character mover: moves an upright capsule through the level without a rigid body. Each frame it
// blends a desired velocity into its own, adds jump, gravity and external pushes, and moves the capsule
// with sliding sweeps against the physics world, stepping up small ledges and snapping down onto the ground.
// The player binds it at spawn, copies its tuning from its data, updates it every frame and takes the feet
// position. Game thread only.
class CCharacterController {
public:
    // The tuning slots, in order.
    enum ETuning : int {
        kGroundBlend = 0,
        kAirDecay = 1,
        kJumpAirBlend = 2,
        kBrakeFactor = 3,
        kPlayerValue1 = 4,
        kMaxSpeed = 5,
        kMaxFallSpeed = 6,
        kPlayerValue2 = 7,
        kTuningCount = 8
    };
    static constexpr uint16_t kGroup = 0xE001;
    static constexpr uint16_t kMask = 0xF926;
    static constexpr float kSkin = 0.004f;
    static constexpr float kStepHeight = 0.3f;
    static constexpr float kMinGroundNormalZ = 0.70710677f;

    CCharacterController() = default;

    // Binds the mover to the owner with a capsule of the radius and total height; clears the motion and
    // starts airborne.
    void Init(CGameObject* owner, float radius, float height);
    // One frame of dt seconds towards the desired velocity (units per second); a dt of 0 or less does nothing.
    // The distance the capsule moved is added to the player statistics.
    void Update(float dt, const vantor::core::vector3df& desired);
    // Counts the idle ground check's timer down.
    void TickTimer(int elapsedMs);
    // A non-zero mode lifts the capsule off the ground.
    void SetMode(uint8_t mode);
    uint8_t GetMode() const { return m_mode; }
    // Starts a jump of the speed over the duration (seconds); refused while jumping or airborne, and for a
    // duration of 0 or less.
    bool StartJump(float speed, float duration);
    void AddVelocity(const vantor::core::vector3df& velocity) { m_external += velocity; }
    void ClearVelocity() { m_external = vantor::core::vector3df(); }
    // Moves the feet by the delta with the same sliding sweeps, without blending, gravity or jump.
    void MoveBy(const vantor::core::vector3df& delta);
    // The level's move of an upright shape fitted to the radii (x, y across, z up: a capsule of the larger
    // horizontal radius, at most the vertical one, standing rz high above the feet): the feet move by the
    // delta, sliding along what they meet in at most kShapePasses sweeps, then, when drop is above 0, fall
    // by drop with the same sliding. A blocked move left embedded in a floor is lifted onto it (at most
    // kShapeUnstick). Static triangles only (query group 1, every mask bit but 8); the mover's own state is
    // left alone. Radii of 0 or less leave the feet in place (logged once).
    static void MoveShape(const vantor::core::vector3df& feet, const vantor::core::vector3df& delta,
                          const vantor::core::vector3df& radii, float drop, SShapeMove& result);
    static constexpr int kShapePasses = 5;
    static constexpr float kShapeUnstick = 0.2f;
    static constexpr uint16_t kShapeGroup = 0x0001;
    static constexpr uint16_t kShapeMask = 0xFFF7;
    // Sweeps the capsule down by the depth from where its feet stand: true when it meets something, with
    // that contact's normal (the mover's ground state is left alone).
    bool ProbeGround(float depth, vantor::core::vector3df& normal) const;
    // The same sweep along any delta (a vehicle riding on the mover looks for the wall that stopped it).
    bool ProbeMove(const vantor::core::vector3df& delta, vantor::core::vector3df& normal) const;
    // Forgets the owner (the owner goes away).
    void Unbind() { m_owner = ObjectHandle(); }

    void SetTuning(int slot, float value) { m_tuning[static_cast<size_t>(slot)] = value; }
    float GetTuning(int slot) const { return m_tuning[static_cast<size_t>(slot)]; }
    void SetGravity(const vantor::core::vector3df& gravity) { m_gravity = gravity; }
    const vantor::core::vector3df& GetGravity() const { return m_gravity; }
    void SetSlideIterations(int iterations) { m_slideIterations = iterations; }
    void SetDampExternal(bool damp) { m_dampExternal = damp; }
    // Gravity stays off while set (scripted moves).
    void SetNoGravity(bool on) { m_noGravity = on; }

    const vantor::core::vector3df& GetPosition() const { return m_feet; }
    const vantor::core::vector3df& GetGroundNormal() const { return m_groundNormal; }
    int32_t GetGroundMaterial() const { return m_groundMaterial; }
    const vantor::core::vector3df& GetWalkVelocity() const { return m_walk; }
    const vantor::core::vector3df& GetTotalVelocity() const { return m_total; }
    const vantor::core::vector3df& GetLastSlideNormal() const { return m_lastSlideNormal; }
    const std::vector<CGameObject*>& GetTouchedObjects() const { return m_touched; }
    float GetFallSpeed() const { return m_fallSpeed; }
    float GetJumpSpeed() const { return m_jumpSpeed; }
    float GetFrameDistance() const { return m_frameDistance; }
    // The distances moved by the last update's main slide and crease slide.
    const std::array<float, 2>& GetSlideDistances() const { return m_slideDistances; }
    bool IsAirborne() const { return m_airborne; }
    bool IsJumping() const { return m_jumping; }
    bool HasMoved() const { return m_moved; }
    bool HasLanded() const { return m_landed; }
    float GetRadius() const { return m_radius; }
    float GetCylinderHeight() const { return m_cylinderHeight; }

private:
    float CentreOffset() const { return m_cylinderHeight * 0.5f + m_radius; }
    bool StepDown(vantor::core::vector3df& p);
    bool StepUp(vantor::core::vector3df& p, const vantor::core::vector3df& d);
    void CreaseSlide(vantor::core::vector3df& p, const vantor::core::vector3df& d);
    // One sliding sweep; moves p when the end differs noticeably.
    bool Slide(vantor::core::vector3df& p, const vantor::core::vector3df& d, vantor::core::vector3df& normal,
               float& distance);

    ObjectHandle m_owner;
    float m_frameTime = 0.0f;
    vantor::core::vector3df m_walk;
    vantor::core::vector3df m_external;
    vantor::core::vector3df m_brake;
    vantor::core::vector3df m_jump;
    vantor::core::vector3df m_gravityVelocity;
    vantor::core::vector3df m_move;
    vantor::core::vector3df m_previousCentre;
    vantor::core::vector3df m_feet;
    vantor::core::vector3df m_lastStepDownNormal;
    vantor::core::vector3df m_groundNormal{0.0f, 0.0f, 1.0f};
    vantor::core::vector3df m_lastSlideNormal;
    int32_t m_groundMaterial = -1;
    // The objects the update's slides touched; room for this many is kept from the start.
    static constexpr size_t kReservedTouched = 16;
    std::vector<CGameObject*> m_touched;
    float m_frameDistance = 0.0f;
    std::array<float, 2> m_slideDistances{};
    bool m_airborne = true;
    bool m_moved = false;
    bool m_landed = false;
    bool m_jumping = false;
    float m_radius = 0.0f;
    float m_cylinderHeight = 0.0f;
    bool m_jumpStarted = false;
    float m_jumpTimeLeft = 0.0f;
    float m_jumpSpeed = 0.0f;
    float m_jumpDuration = 0.0f;
    float m_idleTimer = 0.0f;
    int m_slideIterations = 8;
    std::array<float, kTuningCount> m_tuning{};
    vantor::core::vector3df m_gravity;
    bool m_dampExternal = false;
    bool m_noGravity = false;
    float m_fallSpeed = 0.0f;
    vantor::core::vector3df m_total;
    uint8_t m_mode = 0;
};

// The name other parts of the game give the same mover.
using CKinematicCharacter = CCharacterController;
