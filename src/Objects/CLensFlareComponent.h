#pragma once

#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CComponentLensFlareParams;
namespace vantor::scene {
class ICameraSceneNode;
}

// The behaviour of component type 138: the level's sun. Its object's scene file holds the sun's glow sprite
// ("sunGlow", placed far away) and a set of flare billboards ("lensFlare"). Every frame the object is moved
// to the camera, so the sun keeps its direction like a body at infinity; one frame in four five rays around
// the sun's direction test how much of it the level hides; the strength eases toward the visible fraction,
// and scales the glow, and with the sun's distance to the screen edge tints and scales the flare, which is
// placed in front of the camera.
class CLensFlareComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 138;
    static constexpr int kRayCount = 5;
    static constexpr float kRayLength = 2000.0f;
    // The level's ray test for the sun: collision group 1 against everything but the actors' own groups.
    static constexpr uint16_t kRayGroup = 1;
    static constexpr uint16_t kRayMask = 0x7EF7;

    explicit CLensFlareComponent(CGameObject* owner) : IComponent(owner) {}

    // Finds "sunGlow" and "lensFlare" below the owner's node; either may be missing.
    void Init() override;
    // Nothing without "sunGlow" or an active camera.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    const CComponentLensFlareParams* GetLensFlareData() const;

    // The occlusion test, on frames whose counter has its three low bits clear: the target strength becomes the
    // fraction of the five rays from the camera around the direction that hit nothing; the glow is hidden when
    // three or more hit. Other frames keep the target.
    void TestOcclusion(int32_t frameCounter, const vantor::core::vector3df& camera,
                       const vantor::core::vector3df& direction);
    // Moves the strength toward the target at the data's rate per second, without passing it.
    void StepStrength(int elapsedMs);
    // The factors of the sun's distance to the nearest edge of a width x height screen: f1 reaches 1 at 100
    // pixels, f2 at 320; both 0 when the sun lies behind the camera.
    static void EdgeFactors(bool inFront, const vantor::core::vector2df& screen, float width, float height, float& f1,
                            float& f2);

    float GetStrength() const { return m_strength; }
    float GetTargetStrength() const { return m_targetStrength; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetSunGlow() const { return m_sunGlow; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetLensFlare() const { return m_lensFlare; }

protected:
    // One ray of the test from start along offset; true when it hits the level.
    virtual bool CastRay(const vantor::core::vector3df& start, const vantor::core::vector3df& offset) const;

private:
    // Places, tints and scales the flare for the glow strength g and the edge factor f2.
    void UpdateFlare(const vantor::scene::ICameraSceneNode& camera, float g, float f2);

    vantor::Ptr<vantor::scene::ISceneNode> m_sunGlow;
    vantor::Ptr<vantor::scene::ISceneNode> m_lensFlare;
    // Starts at 0 with the target at 1: the sun fades in from the start of the level.
    float m_strength = 0.0f;
    float m_targetStrength = 1.0f;
};
