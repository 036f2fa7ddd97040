#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Player/CPlayerControlHandler.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CGameCamera;
class CWeaponManager;
class PlayerBaseComponent;
class PlayerComponent;

// The player seized by an enemy. While it is on, the player component is off, the view follows a camera node
// that the enemy supplies, the player's object follows that camera, the controls are saved and hidden but
// for the shoot control, and shooting drives the melee block weapon's "block" clip. Hits still play the
// player's hit reactions; the player's death hands control back to the player component. Game thread only.
class CPlayerCaughtComponent : public IComponent, public CPlayerControlHandler {
public:
    static constexpr int32_t kTypeId = 49;
    static constexpr int32_t kPlayerComponentTypeId = 42;
    // The melee block weapon's template id.
    static constexpr int32_t kBlockWeaponId = 1008;
    // The near clipping distance of the caught view.
    static constexpr float kCaughtNearValue = 5.0f;

    explicit CPlayerCaughtComponent(CGameObject* owner);
    ~CPlayerCaughtComponent() override;

    // Finds the player component; the mode starts off.
    void Init() override;
    void Reset() override;
    // Death hands control back; otherwise the block on a fire press, then the owner follows the camera.
    void Update(int elapsedMs) override;
    // Hits and deaths (11, 13, 14) play the player's hit reaction while the owner lives.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Runs only as a change of state: on, the controls are saved, the trigger released and the view handed
    // to the caught camera node; off, the block ends and both come back.
    void SetEnabled(bool enabled) override;

    // The seizing enemy's call: the block weapon becomes current and gets "block" with the time.
    void Block(int32_t timeMs);
    // Raised when the held player resists (a fire press while held); the seizing enemy takes it, which clears it.
    bool TakeResist() {
        const bool resisted = m_resisted;
        m_resisted = false;
        return resisted;
    }

    // The player's game camera, which the level hands in when it creates it (kept as a handle).
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;
    // Set by the seizing enemy before it switches the mode on.
    void SetCaughtCameraNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_caughtCameraNode = node; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCaughtCameraNode() const { return m_caughtCameraNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetSavedCameraNode() const { return m_savedCameraNode; }

private:
    PlayerBaseComponent* FindPlayerBase() const;
    CWeaponManager* FindWeaponManager() const;
    // Sends the block weapon one of its named clip events, when it is the current weapon.
    void SendBlockEvent(const char* event) const;
    // The owner faces along the active camera's view and stands below it.
    void FollowCamera();

    // The owner's yaw and pitch as the handler reads them.
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    vantor::Ptr<vantor::scene::ISceneNode> m_caughtCameraNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_savedCameraNode;
    ObjectHandle m_camera;
    PlayerComponent* m_playerComponent = nullptr;
    bool m_controlsPushed = false;
    bool m_resisted = false;
};
