#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Player/CPlayerControlHandler.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>

class CComponentPlayerLimitedControlComponent;
class CGameCamera;
class CStatesSetComponent;
class PlayerBaseComponent;
class PlayerComponent;

// The player's mode for scripted set pieces (hanging, climbing, shuffling along a ledge) seen through an
// animated first-person rig: a separate object whose state machine plays the rig's clips and whose camera
// node the game camera follows. The player can only strafe at a set speed, look around inside an ellipse of
// the data's yaw and pitch limits around the rig's view (drifting back to centre two seconds after the last
// touch) and, in the rig's "Minigame" state, touch the console to win. Reaching the rig's "End" state hands
// control back to the player component. Only levels whose properties allow it can switch it on.
// Game thread only.
class CPlayerLimitedControlComponent : public IComponent, public CPlayerControlHandler {
public:
    static constexpr int32_t kTypeId = 54;
    static constexpr int32_t kPlayerComponentTypeId = 42;
    static constexpr int32_t kRigTemplateId = 3007;
    static constexpr int32_t kRecentreDelayMs = 2000;
    static constexpr float kRecentreDegreesPerMs = 0.01f;
    // The rig hangs this far below the owner's eye point.
    static constexpr float kRigDrop = 0.3f;
    // The rig's states this mode reads or sets, by name.
    enum ERigState : int32_t {
        RIG_INIT = 0,
        RIG_IDLE,
        RIG_MOVE_LEFT,
        RIG_MOVE_RIGHT,
        RIG_HANG,
        RIG_HANG_IDLE,
        RIG_HANG_UP,
        RIG_END,
        RIG_JETPACK_RETURN_IDLE,
        RIG_MINIGAME,
        RIG_STATE_COUNT,
    };
    static const char* const kRigStateNames[RIG_STATE_COUNT];

    explicit CPlayerLimitedControlComponent(CGameObject* owner);
    ~CPlayerLimitedControlComponent() override;

    // The data record, then the rig when the level allows this mode.
    void CreateData(CDataStream* stream) override;
    // The rig into the world, its start state, and the mode off.
    void Init() override;
    // The rig to "Init" and hidden; the strafe speed back to the data's default.
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    // Hits and deaths (11, 13, 14) go to the player component.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Without the level's permission the mode stays off whatever is asked; otherwise only a change of state
    // runs: on, the rig is placed and shown and the camera and controls handed to it; off, both come back.
    void SetEnabled(bool enabled) override;

    // The player's game camera, which the level hands in when it creates it (kept as a handle).
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;
    // Takes the rig object: its state machine, the rows of its named states, its scene node under the scene
    // root (when it has a scene manager) and its first camera node.
    void AttachRig(std::unique_ptr<CGameObject> rig);
    CGameObject* GetRig() const { return m_rigObject.get(); }

    // Moves the owner along its forward axis onto the plane through the target with the target's forward
    // axis as normal (no move when the axis lies in the plane), then the rig hangs.
    void StartHang(CGameObject* target);
    // The rig's layer 0 to the named state; nothing without a rig.
    void SetRigState(const char* name);
    bool IsInMinigame() const;
    // At the console: the rig is in "Minigame", where the console takes touches.
    bool IsAtConsole() const { return IsInMinigame(); }
    // The rig's console node ("Dummy_consola"), over which the level interface places its use button; null
    // without a rig or such a node.
    vantor::Ptr<vantor::scene::ISceneNode> FindConsoleNode() const;
    // Whether the rig's layer 0 is in the given state; false without a rig or without that state.
    bool IsRigIn(ERigState state) const;
    // A touch in the minigame that hit this node: the first scene-file node from it upwards must be named
    // exactly "Dummy_consola" or hang right under such a node to win.
    static bool IsConsoleNode(vantor::scene::ISceneNode* hit);
    // In "Minigame", touching the console switches the rig to "Win".
    void TouchNode(vantor::scene::ISceneNode* hit);

    void SetYawLimit(float degrees);
    void SetPitchLimit(float degrees);
    void SetStrafeSpeed(float speed) { m_strafeSpeed = speed; }
    void SetUseGravity(bool on) { m_useGravity = on; }

    const CComponentPlayerLimitedControlComponent* GetLimitedData() const;
    float GetStrafeSpeed() const { return m_strafeSpeed; }
    bool UsesGravity() const { return m_useGravity; }
    float GetYawOffset() const { return m_yawOffset; }
    float GetPitchOffset() const { return m_pitchOffset; }
    int32_t GetRecentreDelay() const { return m_recentreDelayMs; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetRigCamera() const { return m_rigCamera; }
    // Sets both look offsets through the limits (as look input would).
    void SetLookOffsets(float yaw, float pitch);

private:
    static bool LevelAllowsMode();
    PlayerComponent* FindPlayerComponent() const;
    PlayerBaseComponent* FindPlayerBase() const;
    // The nearest node of the rig's subtree under a screen position; null without a scene or a rig.
    vantor::Ptr<vantor::scene::ISceneNode> PickRigNode(int32_t x, int32_t y) const;
    // The data's limits in degrees (0 without data).
    void GetLimits(float& yawLimit, float& pitchLimit) const;
    // Each offset clamped to its limit, then the pair scaled back onto the ellipse; a limit of 0 holds its
    // offset at 0. The handler's angles follow.
    void ClampOffsets();
    void RecentreStep(int elapsedMs);
    // The strafe velocity (units per ms) by the rig's state; a strafe from rest starts the move clip.
    vantor::core::vector3df StrafeVelocity();
    void LookStep(int elapsedMs);
    void ApplyRigCamera();
    void PlaceRig();
    void HandBackAtEnd();

    float m_yawOffset = 0.0f;
    float m_pitchOffset = 0.0f;
    // The handler's yaw and pitch: all look input is relative to the rig's view.
    float m_lookYaw = 0.0f;
    float m_lookPitch = 0.0f;
    ObjectHandle m_camera;
    vantor::Ptr<vantor::scene::ISceneNode> m_rigCamera;
    vantor::Ptr<vantor::scene::ISceneNode> m_savedCameraTarget;
    vantor::Ptr<vantor::scene::ISceneNode> m_rigNode;
    std::unique_ptr<CGameObject> m_rigObject;
    CStatesSetComponent* m_rigStates = nullptr;
    int32_t m_stateRows[RIG_STATE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool m_useGravity = true;
    bool m_controlsPushed = false;
    float m_strafeSpeed = 0.0f;
    int32_t m_recentreDelayMs = 0;
};
