#pragma once

#include "Render/ISceneFrameHost.h"

class CLevel;
class CZoneManager;

// What the game's frame asks of the running level: the camera's zone, lines of sight through the physics
// world and the level's occluders. The level installs it while it runs; each rendered frame the camera's
// frustum goes to the zone manager's visibility pass, which updates the occluders first. The post effects'
// HUD models are the level's objects, made on the post-effect manager's request.
class CLevelFrameHost : public ISceneFrameHost {
public:
    CLevelFrameHost(CLevel& level, CZoneManager& zones) : m_level(level), m_zones(zones) {}

    // The step the game-play update scheduled on the physics worker, begun as the frame starts drawing.
    bool IsPhysicsStepDue() override;
    void StartPhysicsStep() override;
    void UpdateCameraZone(const vantor::scene::SViewFrustum& cameraFrustum) override;
    // A closest ray through the physics world in the sight group (0x401, mask 0x04E7); without a world the line
    // counts as blocked.
    bool IsLineOfSightBlocked(const vantor::core::vector3df& from, const vantor::core::vector3df& to) override;
    bool IsBoxOccluded(const vantor::core::aabbox3df& box) override;
    void ResetOccluderSelection() override;
    // The game's post-effect manager while the level runs; null without one.
    CPostEffectManager* GetPostEffectManager() override;
    SHudObject CreateHudObject(int32_t templateId) override;

private:
    CLevel& m_level;
    CZoneManager& m_zones;
};
