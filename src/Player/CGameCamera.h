#pragma once

#include "Objects/CGameObject.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

namespace vantor::scene {
class ICameraSceneNode;
class ISceneNode;
} // namespace vantor::scene

// The game object that owns the player's view, made by the object library for level records of
// template 6. Once per frame the zone update calls Update, then UpdateShake and UpdateWobble. It follows a
// target object at its eye point (easing in after a switch), keeps the view out of walls while the target
// is dead, looks to points, blends into a vehicle's camera node or holds still for a cinematic, shakes and
// wobbles the rig node two levels above its camera node, and places the sound listener at the active
// camera. World +Z is up; a camera looks along its local +Y with +Z up. Game thread only.
class CGameCamera : public CGameObject {
public:
    static constexpr int32_t kTemplateId = 6;
    // Explosions farther than this from the active camera do not shake it.
    static constexpr float kShakeReach = 50.0f;
    enum EMode : int32_t { kModeFollow = 0, kModeLookTo = 1, kModeHold = 2, kModeBlend = 3 };

    CGameCamera();
    ~CGameCamera() override;

    // One step of the current mode, then the listener.
    void Update(int elapsedMs);
    // Inits the camera object (no zone) and follows the object from now on at its collision height; with a
    // camera node, makes it active and resets the view.
    void SetTarget(CGameObject* target);
    // Takes a camera node as the view (its grandparent becomes the rig unless that is a scene root); find root
    // makes the node's first "daer" ancestor the camera object's node; blend eases in from the current view.
    // Without a node, the first camera node below the camera object's node.
    void FollowNode(const vantor::Ptr<vantor::scene::ISceneNode>& node, bool findRoot, bool blend);
    // View settings back to their defaults, shake, wobble and rotation offset cleared, mode 0.
    void ResetView();
    void LookTo(const vantor::core::vector3df& point, int durationMs);
    void BlendToCameraNode(const vantor::Ptr<vantor::scene::ISceneNode>& node, int modeAfterBlend, int durationMs);
    void Hold();
    void SwitchToPlayer();
    // Makes the camera node active again and runs a 0 ms update.
    void MakeActive();
    // Gives the other camera node this camera node's far, then near value.
    void CopyClipPlanes(vantor::scene::ICameraSceneNode* other) const;
    // Gives the other camera node this camera node's projection: field of view, aspect and clip planes.
    void CopyProjectionTo(vantor::scene::ICameraSceneNode* other) const;
    void StartWobble(float amplitudeX, float amplitudeZ, float speed);
    void StopWobble();
    // A new shake replaces a running one; without a rig node the request is refused (remaining -1).
    void Shake(int durationMs, float strength);
    // 800 ms at 0.7 x scale within 4 units of the active camera, falling linearly to nothing at 50.
    void ShakeFromExplosion(const vantor::core::vector3df& point, float scale);
    void UpdateShake(int elapsedMs);
    void UpdateWobble(int elapsedMs);
    void UpdateListener();
    // Kinds 13 to 15 from the player component; no effect.
    void Notify(int /*kind*/, int /*flag*/) {}

    // Set on the local player's device when a healing consumable (kind 0) takes effect.
    bool GetHealFlag() const { return m_healFlag; }
    void SetHealFlag(bool flag) { m_healFlag = flag; }

    int32_t GetMode() const { return m_mode; }
    CGameObject* GetTarget() const;
    const vantor::Ptr<vantor::scene::ICameraSceneNode>& GetCameraNode() const { return m_cameraNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetRigNode() const { return m_rigNode; }
    const vantor::core::vector3df& GetRotationOffset() const { return m_rotationOffset; }
    void SetRotationOffset(const vantor::core::vector3df& offset) { m_rotationOffset = offset; }
    const vantor::core::vector3df& GetFollowOffset() const { return m_followOffset; }
    int32_t GetShakeRemaining() const { return m_shakeRemaining; }
    int32_t GetShakeDuration() const { return m_shakeDuration; }
    float GetShakeStrength() const { return m_shakeStrength; }
    const vantor::core::vector3df& GetShakeOffset() const { return m_shakeOffset; }
    const vantor::core::quaternion& GetShakeRotation() const { return m_shakeRotation; }
    bool IsWobbling() const { return m_wobbling; }
    bool IsHeld() const { return m_held; }
    const vantor::core::vector3df& GetLastCameraPosition() const { return m_lastCameraPosition; }

    // The wobble phase and direction every camera object shares; tests put them back.
    static float GetWobblePhase() { return s_wobblePhase; }
    static int GetWobbleDirection() { return s_wobbleDirection; }
    static void ResetWobbleForTests() {
        s_wobblePhase = 0.0f;
        s_wobbleDirection = 1;
    }
    // The far plane the cameras of the game take when their view is reset (a level script may change it).
    static float GetFarValue() { return s_farValue; }
    static void SetFarValue(float distance) { s_farValue = distance; }
    static constexpr float kDefaultFarValue = 2000.0f;
    // The field of view of first-person foreground objects: 20 degrees times screen height over width.
    static float ForegroundFieldOfView();
    // The look-at rotation toward a direction: rows x = (d.y, -d.x, 0), y = d, z = (-d.x d.z, -d.y d.z,
    // d.x^2 + d.y^2) of the unit direction d (kept when its length is 0).
    static vantor::core::matrix4 LookAtRotation(const vantor::core::vector3df& direction);
    // The rotation elements of Euler angles in degrees, as the follow step builds them.
    static void SetRotationElements(vantor::core::matrix4& m, const vantor::core::vector3df& degrees);

private:
    void FollowStep();
    void DeadTargetStep();
    void LookStep(int elapsedMs);
    void BlendStep(int elapsedMs);
    void UpdateBlendTarget();
    // The camera object's scene node gets inverse(parent absolute) x world.
    void PlaceSceneNode(const vantor::core::matrix4& world);
    void RestoreRig();
    void SetHeld(bool held);
    // The active camera's parent's parent, or null.
    vantor::scene::ISceneNode* ActiveRig() const;

    static float s_wobblePhase;
    static int s_wobbleDirection;
    static float s_farValue;

    vantor::core::vector3df m_rotationOffset;
    vantor::Ptr<vantor::scene::ICameraSceneNode> m_cameraNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_rigNode;
    vantor::core::vector3df m_rigSavedPosition;
    vantor::core::quaternion m_rigSavedRotation;
    ObjectHandle m_target;
    float m_eyeHeight = 0.0f;
    vantor::core::quaternion m_lookStart;
    vantor::core::quaternion m_lookEnd;
    int32_t m_lookRemaining = 0;
    int32_t m_lookDuration = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_shakenNode;
    int32_t m_shakeRemaining = 0;
    int32_t m_shakeDuration = 0;
    float m_shakeStrength = 0.0f;
    vantor::core::vector3df m_shakeOffset;
    vantor::core::quaternion m_shakeRotation;
    vantor::core::vector3df m_lastRigPosition;
    vantor::core::quaternion m_lastRigRotation;
    vantor::core::vector3df m_lastCameraPosition;
    int32_t m_mode = kModeFollow;
    bool m_wobbling = false;
    float m_wobbleAmplitudeX = 0.0f;
    float m_wobbleAmplitudeZ = 0.0f;
    float m_wobbleSpeed = 0.0f;
    vantor::core::vector3df m_followOffset;
    int32_t m_modeAfterBlend = kModeFollow;
    vantor::core::matrix4 m_blendStart;
    vantor::core::matrix4 m_blendEnd;
    vantor::Ptr<vantor::scene::ISceneNode> m_blendNode;
    int32_t m_blendRemaining = 0;
    int32_t m_blendDuration = 0;
    // The camera node's hold flag: set only in mode 2 (a cinematic holds the view).
    bool m_held = false;
    bool m_healFlag = false;
};
