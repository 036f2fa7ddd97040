#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Player/CPlayerControlHandler.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CComponentPlayerCinematicComponent;
class CGameCamera;
class PlayerBaseComponent;

// The behaviour of component type 55 on the local player's object. While a cinematic plays it hands the view
// to the cinematic's camera and lets the player look around with the look control, inside an ellipse of the
// data's yaw and pitch limits; two seconds after the player stops touching, the view drifts back to centre at
// 10 degrees per second. It keeps the player's health timers running and passes hit and death notices
// (messages 11, 13 and 14) to the player component, which is switched off meanwhile.
//
// In level camera mode the player's own game camera stays in charge: the look angles go into its look offset
// and are folded into the player's rotation when the component is switched off. Otherwise the game camera
// follows the cinematic's camera node, and the angles swing its "Camera001_Target" node around it or, without
// one, turn the camera node itself.
class CPlayerCinematicComponent : public IComponent, public CPlayerControlHandler {
public:
    static constexpr int32_t kTypeId = 55;
    static constexpr int32_t kPlayerComponentTypeId = 42;
    static constexpr int kMessageHit = 11;
    static constexpr int kMessageDamage = 13;
    static constexpr int kMessageDied = 14;
    // How long after the last touch the view starts back to centre, and how fast it goes.
    static constexpr int32_t kIdleRecentreMs = 2000;
    static constexpr float kRecentreDegreesPerSecond = 10.0f;

    explicit CPlayerCinematicComponent(CGameObject* owner);
    // The event receiver's base leaves the managers it is subscribed to.
    ~CPlayerCinematicComponent() override = default;

    // Finds the player component and switches the behaviour off.
    void Init() override;
    // Forgets the player component, leaves level camera mode and switches the behaviour off.
    void Reset() override;
    // The health timers, the input step and the look.
    void Update(int elapsedMs) override;
    // Passes messages 11, 13 and 14 to the player component; drops every other one, and those that find no
    // player component.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Switching on hands the view over and takes the input; switching off gives them back. Each runs only as
    // a change of state.
    void SetEnabled(bool enabled) override;

    // The player's game camera, which the level hands in when it creates it (kept as a handle).
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;
    // Keeps the cinematic's camera node, lets its up vector follow its transform and finds its
    // "Camera001_Target" from the node's parent.
    void SetCameraNode(const vantor::Ptr<vantor::scene::ISceneNode>& node);
    void StartControl();
    void StopControl();
    void SetLevelCameraMode(bool on) { m_levelCameraMode = on; }
    bool IsLevelCameraMode() const { return m_levelCameraMode; }

    const CComponentPlayerCinematicComponent* GetCinematicData() const;
    float GetYaw() const { return m_yaw; }
    float GetPitch() const { return m_pitch; }
    float GetPublishedYaw() const { return m_publishedYaw; }
    float GetPublishedPitch() const { return m_publishedPitch; }
    bool HasLookControl() const { return m_lookControl; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCameraNode() const { return m_cameraNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCameraTarget() const { return m_cameraTarget; }

private:
    void UpdateLook(int elapsedMs);
    // The data's limits in degrees (0 without data).
    void GetLimits(float& yawLimit, float& pitchLimit) const;
    // The angle clamped to its limit, published, then the pair fitted into the ellipse of the limits.
    void SetYaw(float value);
    void SetPitch(float value);
    // Scales the angle just set and the other applied angle so that the pair lies on or in the ellipse.
    static void FitEllipse(float& set, float setLimit, float otherLimit, float& otherApplied);
    void ApplyAngles();

    IComponent* m_playerComponent = nullptr;
    PlayerBaseComponent* m_playerBaseComponent = nullptr;
    ObjectHandle m_camera;
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_savedCameraNode;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_publishedYaw = 0.0f;
    float m_publishedPitch = 0.0f;
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraTarget;
    // Where the cinematic's animation put the target node, and where the look last put it: a position that
    // is still the one written is not taken as the animation's.
    vantor::core::vector3df m_targetBase;
    vantor::core::vector3df m_targetWritten;
    bool m_targetWrittenValid = false;
    bool m_lookControl = false;
    int32_t m_idleTimer = 0;
    bool m_levelCameraMode = false;
    // Set while the level interface holds a controls state this behaviour pushed.
    bool m_controlsPushed = false;
};
