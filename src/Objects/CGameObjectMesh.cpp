// The game object's mesh: its scene-node tree set up from the mesh record, the render set-up of Init,
// the box in the world, named child nodes and cover points.
#include "Objects/CGameObject.h"

#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentMesh.h"
#include "Render/ColladaScene.h"

#include "vantor/scene/CSceneManager.h"

#include <algorithm>
#include <cstring>

namespace {

// The record's int bits and booleans that SetMesh reads.
constexpr int32_t kMeshFadeIn = 0x4;
constexpr int32_t kMeshFadeOut = 0x8;
constexpr int32_t kMeshHeightFog = 0x80;
// These are positions in the record's flags, each tested as one boolean, whereas the kMesh
// constants above are bit masks for meshValue.
enum EMeshFlag : size_t {
    MF_SCREEN_COPY = 0,
    MF_TEXTURE_SCROLL = 1,
    MF_NEVER_BATCHED = 2,
    MF_LEVEL_LIGHTS = 5,
    MF_LIGHT_LINK_KEY = 6,
    MF_MARK_LIGHTS = 7,
    MF_LEVEL_EFFECT = 8,
    MF_NO_MESH = 9,
    MF_HARDWARE_SKINNING = 10,
};

// Searched for anywhere in a node's name, not just at its start.
constexpr const char* kGroundLayerName = "GroundLayer_";

} // namespace

// Takes over the given node or builds the tree from the record's file, then turns the record's
// settings into render flags for InitRenderSetup. A record without a mesh returns early with only
// the batching mode stored.
void CGameObject::SetMesh(const CComponentMesh* record, const vantor::Ptr<vantor::scene::ISceneNode>& node,
                          int32_t batchingMode) {
    m_batchingMode = batchingMode;
    if (record == nullptr || record->fileName.empty() || record->flags[MF_NO_MESH]) {
        return;
    }
    const DeviceOptions* options = DeviceOptions::GetInstance();
    // Without device options, level effects count as removed: the object gets no tree and its
    // activation is locked.
    if (record->flags[MF_LEVEL_EFFECT] && (options == nullptr || options->removeLevelEffects)) {
        m_activationLocked = true;
        return;
    }
    m_skinningTechniques = options != nullptr && options->hardwareSkinning && record->flags[MF_HARDWARE_SKINNING];

    const bool neverBatched = record->flags[MF_NEVER_BATCHED];
    // A record marked as never batched overrides the mode, so mode 2 with that flag leaves both
    // batching members false and the tree is built as for mode 0.
    m_batchableKind2 = batchingMode == 2 && !neverBatched;
    m_batchedIntoZone = batchingMode == 1 && !neverBatched;

    vantor::Ptr<vantor::scene::ISceneNode> tree = node;
    if (!tree) {
        tree = ConstructColladaScene(record->fileName.c_str(), !m_batchableKind2 && !m_batchedIntoZone,
                                     m_skinningTechniques);
        if (tree) {
            tree->setVisible(m_visible);
        } else {
            // Without a tree there is nothing to batch, so the object must not go on claiming that
            // it is batched.
            m_batchableKind2 = false;
            m_batchedIntoZone = false;
        }
    }
    AttachSceneNode(tree);

    // This also clears RF_RENDER_SETUP_DONE, so InitRenderSetup runs again for the new tree.
    m_renderFlags = 0;
    m_animatedMaterials.clear();
    if (record->flags[MF_TEXTURE_SCROLL]) {
        m_renderFlags |= RF_TEXTURE_SCROLL;
    }
    // At most one of fade-in, fade-out, light-link key, screen copy and fog, in that order of precedence.
    if ((record->meshValue & kMeshFadeIn) != 0) {
        // The first match wins: a meshValue of 0xC has both fade bits, but only RF_FADE_IN is set.
        // Texture scroll is outside this chain and can be combined with any of them.
        m_renderFlags |= RF_FADE_IN;
    } else if ((record->meshValue & kMeshFadeOut) != 0) {
        m_renderFlags |= RF_FADE_OUT;
    } else if (record->flags[MF_LIGHT_LINK_KEY]) {
        m_renderFlags |= RF_LIGHT_LINK_KEY;
    } else if (record->flags[MF_SCREEN_COPY]) {
        m_renderFlags |= RF_SCREEN_COPY;
    } else if ((record->meshValue & kMeshHeightFog) != 0) {
        m_renderFlags |= RF_HEIGHT_FOG;
    }

    if (m_sceneNode) {
        RegisterLightNodes(m_sceneNode.get(), record->flags[MF_LEVEL_LIGHTS]);
        if (record->flags[MF_MARK_LIGHTS]) {
            MarkLightNodes(m_sceneNode.get());
        }
    }
}

void CGameObject::AddToSceneRoot(const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    if (node && scene != nullptr) {
        scene->getRootSceneNode()->addChild(node);
    }
}

// Does the set-up that depends on the render flags, once for each SetMesh. Without a scene node it
// returns without marking itself done, so a later call can still do the work.
void CGameObject::InitRenderSetup() {
    if (!m_sceneNode || (m_renderFlags & RF_RENDER_SETUP_DONE) != 0) {
        return;
    }
    vantor::scene::ISceneNode* root = m_sceneNode.get();
    ReadCoronaSettings(root);
    AttachLightLinks(root);
    // Any render flag calls for the animated materials. The done bit lives in the same field, so
    // it may be set only after this test.
    if (m_renderFlags != 0) {
        CollectAnimatedMaterials(root);
    }
    if ((m_renderFlags & (RF_FADE_IN | RF_FADE_OUT)) != 0) {
        ReadFadeDistances(root);
    }
    if ((m_renderFlags & RF_SCREEN_COPY) != 0) {
        MarkScreenTextureNodes(root);
    }
    m_renderFlags |= RF_RENDER_SETUP_DONE;
}

// Unlike InitRenderSetup it has no done bit: each call empties the lightmap list and fills it
// again from the current tree.
void CGameObject::InitRenderState() {
    m_lightmapMaterials.clear();
    if (!m_sceneNode) {
        return;
    }
    vantor::scene::ISceneNode* root = m_sceneNode.get();
    // Animated once at time 0, so that the tree's absolute matrices are in place.
    root->animateSubtree(0.0f);
    ResetFog();
    ApplyDetailLevelVisibility(root);
    CollectLightmapMaterials(root);
    root->walkSubtree([](vantor::scene::ISceneNode& node) {
        if (std::strstr(node.getName(), kGroundLayerName) == nullptr) {
            return vantor::scene::EWalk::Continue;
        }
        SetNodeTreeGameDataFlags(&node, TGameData::GROUND_LAYER, true);
        // The whole subtree has just been flagged, so walking into it would only repeat the work.
        return vantor::scene::EWalk::SkipChildren;
    });
}

// Moves the node's box by the object's position: a lower corner of (-1, 0, -1) at position (10, 0,
// 5) becomes (9, 0, 4). Without a node the box is a single point at the position.
vantor::core::aabbox3df CGameObject::GetWorldBoundingBox() const {
    if (!m_sceneNode) {
        return vantor::core::aabbox3df(m_position, m_position);
    }
    const vantor::core::aabbox3df& box = m_sceneNode->getBoundingBox();
    return vantor::core::aabbox3df(box.MinEdge + m_position, box.MaxEdge + m_position);
}

// Appends the nodes found in the order of the names. Names without a node are skipped, so a
// position in m_namedNodes need not match the one in the list passed in.
void CGameObject::CollectNamedNodes(const std::vector<std::string>& names) {
    if (!m_sceneNode) {
        return;
    }
    for (const std::string& name : names) {
        if (vantor::Ptr<vantor::scene::ISceneNode> found = m_sceneNode->getSceneNodeFromName(name.c_str())) {
            m_namedNodes.push_back(std::move(found));
        }
    }
}

void CGameObject::CreateCoverPoints(const CComponentBuiltinCover* record) {
    if (record == nullptr || record->coverPoints.empty()) {
        return;
    }
    const std::vector<CContainerCoverPoint>& entries = record->coverPoints;
    m_coverPoints.reserve(std::max(m_coverPoints.capacity(), entries.size()));
    // Starting from the first point instead of zero keeps the origin out of the box when all
    // points lie away from it.
    vantor::core::vector3df low = entries.front().position;
    vantor::core::vector3df high = low;
    for (const CContainerCoverPoint& entry : entries) {
        low.set(std::min(low.X, entry.position.X), std::min(low.Y, entry.position.Y),
                std::min(low.Z, entry.position.Z));
        high.set(std::max(high.X, entry.position.X), std::max(high.Y, entry.position.Y),
                 std::max(high.Z, entry.position.Z));
    }
    const vantor::core::vector3df size = high - low;
    // The size of the box around all points, scaled per axis but not rotated: points at X 2 and 5
    // with a scale of 2 give an extent of 6.
    const vantor::core::vector3df extent(size.X * m_scale.X, size.Y * m_scale.Y, size.Z * m_scale.Z);
    const vantor::core::matrix4 rotation = RotationMatrix(m_rotation);
    vantor::core::matrix4 placement = rotation;
    for (int column = 0; column < 3; ++column) {
        // Scales the three axes in the copy only. Setup gets both matrices: this one places points
        // with scale and position, while the plain rotation stays free of scale.
        placement[column] *= m_scale.X;
        placement[4 + column] *= m_scale.Y;
        placement[8 + column] *= m_scale.Z;
    }
    placement.setTranslation(m_position);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The point keeps its index within the record. It is given this object as its owner, and
        // the object in turn holds it in m_coverPoints.
        auto point = std::make_unique<CCoverPoint>(this, static_cast<int32_t>(i));
        point->Setup(entries[i], placement, rotation, extent);
        m_coverPoints.push_back(std::move(point));
    }
}
