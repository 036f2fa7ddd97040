#pragma once

#include "Multiplayer/PlayerPositionHistory.h"
#include "Objects/IComponent.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>

class CNPCComponent;
class CStatesSetComponent;
class GroundNavigationComponent;
struct NPCCParams;
struct TDamageInfo;

// The behaviour of component type id 139 on a client's copy of a host's NPC: it turns the host's NPC commands
// into the copy's movement, facing, animation and special moves through the NPC's own behaviours (NPC, ground
// navigation, state set, animation), and keeps the positions the host sent and those the copy was shown at.
// The operations read their parameters from the session's staging command, which the replay fills first.
class CRemoteObjectComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 139;
    // A face command with this duration turns at once.
    static constexpr int32_t kFaceAtOnce = 65534;
    // Jump time runs in 500 ms units.
    static constexpr float kJumpTimePerMs = 0.002f;
    // The 2-D blend speed rises by this much a millisecond towards its maximum, and falls by kSpeedFallPerMs.
    static constexpr float kSpeedRisePerMs = 0.0003f;
    static constexpr float kSpeedFallPerMs = 0.001f;
    // Below this squared distance a distort move has arrived.
    static constexpr float kDistortArrivalSquared = 0.001f;

    // What waits for the next set-NPC-state command to finish it.
    enum EPending : int32_t {
        PENDING_NONE = -1,
        PENDING_JUMP = 6,
        PENDING_CONFIGURED_MOVE = 7,
        PENDING_TIMED_MOVE = 8,
    };
    // The move flags of commands 24 (bits 0 to 5) and 26.
    enum EMoveFlag : int32_t {
        MOVE_CONFIGURED = 0,
        MOVE_COPY_VELOCITY = 1,
        MOVE_COPY_ORIENTATION = 2,
        MOVE_COPY_SECOND = 3,
        MOVE_COMMAND_BYTE = 4,
        MOVE_PLAY_TO_LOOP = 5,
    };

    explicit CRemoteObjectComponent(CGameObject* owner) : IComponent(owner) {}
    ~CRemoteObjectComponent() override;

    int32_t GetTypeId() const override { return kTypeId; }
    // Finds the NPC's behaviours; the navigation only when there is an NPC behaviour.
    void Init() override;
    // The NPC's per-frame moves: the jump, the timed move, the 2-D blend of a strafe and a distort move.
    void Update(int elapsedMs) override;
    void OnMessage(int /*message*/, void* /*parameter*/) override {}
    // Damage a client's copy takes goes to the owner as damage that neither kills nor knocks down: the host
    // decides.
    void ForwardDamage(const TDamageInfo* damage);

    // --- Commands of the NPC command stream (kinds in brackets) -----------------------------------------
    void SetState(int32_t layer, int32_t row, uint32_t flags); // [0, 1]
    void ApplyLayerFilter();                                   // [5]
    void SeekLayer(int32_t layer, int32_t timeMs);             // [6]
    // The target by its network id; none makes the NPC go back to its own target.
    void SetTarget(CGameObject* target); // [7]
    void StartTransition(int32_t transition, int32_t direction, int32_t durationMs); // [8]
    void SetTransitionWeight(int32_t transition, float weight);                     // [9]
    void ResetBlend2D();                                                            // [10]
    void SetBlend2D(const vantor::core::vector2df& position);
    void SetBlend2DSecond(const vantor::core::vector2df& position);
    void SetMixerWeight(int32_t mixer, float weight, int32_t fadeMs); // [27]
    // Kinds 11 to 17 and 19 to 23, only on an NPC of the session's list.
    void ExecuteMotion(int32_t kind);
    void EndDistortMove();    // [18]
    void ConfigureMove();     // [24]
    void PlaceAt();           // [25]
    // The command arrived `lateness` ms after its due time.
    void StartTimedMove(int32_t lateness); // [26]
    // Kinds 28 and 29: the cloak on or off, and a cloak broken.
    void SetInvisible(bool on);
    void BreakCloak();
    // The jump from start to end, already `elapsedMs` under way (negative: not yet started).
    void StartJump(const vantor::core::vector3df& start, const vantor::core::vector3df& end, int32_t elapsedMs);

    // The NPC shooter's weapon for the fire handling: an NPC names none (-1).
    int32_t GetWeaponId() const;
    // A replayed shot: the NPC's current weapon object shows its fire, unless the NPC is dead.
    void ShowWeaponFire();
    // The host said the NPC died: its health takes a deadly hit and its body falls as a ragdoll.
    void Kill();

    // The positions the host sent (message 118) and those the copy was shown at.
    PlayerPositionHistory& GetReceivedPositions() { return m_receivedPositions; }
    PlayerPositionHistory& GetRenderedPositions() { return m_renderedPositions; }

    int32_t GetPending() const { return m_pending; }
    bool IsJumping() const { return m_jumping; }
    bool IsDistortMoving() const { return m_distortMove; }
    float GetSpeed() const { return m_speed; }
    float GetMaximumSpeed() const { return m_maximumSpeed; }
    int32_t GetRemainingTime() const { return m_remainingMs; }
    float GetJumpDuration() const { return m_jumpDuration; }
    int32_t GetLoopingLayer() const { return m_loopingLayer; }

private:
    const NPCCParams& Command() const;
    void StepJump(int elapsedMs);
    void EndJump();
    void StepTimedMove(int elapsedMs);
    void StepDistortMove(int elapsedMs);
    void StepBlendSpeed(int elapsedMs);
    // Set-NPC-state [21]: the looping layer's clip played out, a pending move finished, the state taken.
    void SetNpcState(int32_t state);
    void FinishLoopingLayer();
    void FaceNpcTarget(bool immediate);
    // Kind 19: the NPC's current weapon shows or is put away.
    void ShowNpcWeapon(bool shown);
    bool FacesTargetWhenJumping() const;

    CNPCComponent* m_npc = nullptr;
    GroundNavigationComponent* m_navigation = nullptr;
    CStatesSetComponent* m_states = nullptr;

    bool m_distortMove = false;
    vantor::core::vector3df m_distortTarget;

    int32_t m_pending = PENDING_NONE;
    std::array<bool, 6> m_moveFlags{};
    // Command 26's run, deferred facing and play-to-loop flags.
    bool m_timedRun = false;
    bool m_deferredFacing = false;
    bool m_timedPlayToLoop = false;
    int32_t m_moveParameter = 0;
    vantor::core::vector3df m_moveTarget;
    vantor::core::vector3df m_moveFacing;
    vantor::core::quaternion m_moveOrientation;
    int32_t m_remainingMs = 0;

    PlayerPositionHistory m_receivedPositions;
    PlayerPositionHistory m_renderedPositions;

    float m_speed = 0.0f;
    float m_maximumSpeed = 0.0f;

    vantor::core::vector3df m_jumpStart;
    vantor::core::vector3df m_jumpEnd;
    float m_jumpTime = 0.0f;
    float m_jumpDuration = 0.0f;
    vantor::core::vector3df m_jumpVelocity;
    float m_jumpPreviousHeight = 0.0f;
    bool m_jumping = false;

    int32_t m_loopingLayer = -1;
};
