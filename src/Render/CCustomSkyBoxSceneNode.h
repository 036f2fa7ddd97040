#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/quaternion.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

// A level's sky: the scene of the sky's file, kept centred on the camera and drawn at the far end of the depth
// range, its meshes in the order of their rendering layers. Registered whenever it is shown (no culling), after the
// solid geometry where its materials test depth; the sky's own animation loops forever.
class CCustomSkyBoxSceneNode : public vantor::scene::ISceneNode {
public:
    static constexpr uint32_t kTypeCode = vantor::scene::makeTypeCode('s', 'k', 'y', '_');
    // Where the sky is drawn: both ends of the depth range.
    static constexpr float kSkyDepth = 0.999999f;

    // The scene of the file (none when it cannot be built) with its looping animation.
    CCustomSkyBoxSceneNode(const char* fileName, int32_t id);
    // A sky over a scene already built (null: none).
    CCustomSkyBoxSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& scene, int32_t id);
    ~CCustomSkyBoxSceneNode() override;

    uint32_t getType() const override { return kTypeCode; }
    const vantor::core::aabbox3df& getBoundingBox() const override;
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override;
    vantor::Ptr<vantor::scene::ISceneNode> clone() override { return nullptr; }
    void onAnimate(float elapsedMs) override;
    bool onRegisterSceneNodeInternal(const void* context) override;
    void renderInternal(void* renderData) override;

    // True when the sky has a scene and every pass of its meshes' materials tests depth, less or less-or-equal.
    // Such a sky is drawn after the solid geometry (the game's scene manager files it so): at the far end of the
    // depth range it then shows exactly where it would show drawn first, and the pixels solids cover are not shaded.
    bool TestsDepth() const;

    // Turns the sky scene; nothing without a scene.
    void SetSkyRotation(const vantor::core::quaternion& rotation);
    const vantor::Ptr<vantor::scene::ISceneNode>& GetScene() const { return m_scene; }

    // The collada mesh nodes ("daem") of the subtree, depth first.
    static void CollectMeshNodes(std::vector<vantor::Ptr<vantor::scene::ISceneNode>>& entries,
                                 vantor::scene::ISceneNode* node);

private:
    vantor::Ptr<vantor::scene::ISceneNode> m_scene;
    vantor::core::aabbox3df m_box{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    // The meshes of one draw; empty outside it.
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_entries;
};
