// The game object's animated materials: distance fade ("FadeFactor"), texture scroll ("TexFactorX",
// "TexFactorY") and height fog ("FogZ", "FogZColor"), registered at Init and driven every frame.
#include "Objects/CGameObject.h"

#include "GameThread/GameThreadState.h"
#include "Objects/MaterialParameters.h"
#include "Objects/NodeGameDataFlags.h"

#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;
using vantor::video::CMaterialVertexAttributeMap;

namespace {

// Scroll speed in cycles per millisecond: 0.00002 makes one full cycle every 50,000 ms.
constexpr float kScrollPerMs = 0.00002f;
// One 255th, so a colour byte of 0 maps to 0.0 and 255 to about 1.0.
constexpr float kByteToUnit = 0.003921569f;

bool HasFade(uint32_t flags) {
    return (flags & (CGameObject::RF_FADE_IN | CGameObject::RF_FADE_OUT)) != 0;
}

void SetFogColor(CMaterial& material, uint16_t id, const std::array<float, 4>& color) {
    const float value[4] = {color[0], color[1], color[2], color[3]};
    material.setParameterVector4(id, 0, value);
}

// Where the game scene manager's active camera is, or the origin without one.
vector3df ActiveCameraPosition() {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    if (scene == nullptr || !scene->getActiveCamera()) {
        return {};
    }
    return scene->getActiveCamera()->getAbsolutePosition();
}

} // namespace

// Goes through the mesh buffers of each mesh node and adds at most one entry per buffer. The tests
// run in the order fade, scroll, fog, and the first match ends the work on that buffer, so a
// material taken for fade gets no fog record even if it has fog parameters. Entries are appended
// without clearing the list.
void CGameObject::CollectAnimatedMaterials(ISceneNode* root) {
    ForEachMeshNode(root, [this](ISceneNode& node, vantor::scene::IMesh& mesh) {
        // Done before the materials are looked at, so the node is flagged even when none of its
        // materials is animated.
        if ((m_renderFlags & RF_LIGHT_LINK_KEY) != 0) {
            SetNodeGameDataFlags(&node, TGameData::LIGHT_LINK_KEY, true);
        }
        const Ptr<ISceneNode> nodeRef(&node);
        for (uint32_t i = 0; i < mesh.getMeshBufferCount(); ++i) {
            const Ptr<CMaterial> material = mesh.getMaterial(i);
            if (!material) {
                continue;
            }
            if (HasFade(m_renderFlags) && HasMaterialParameter(*material, "FadeFactor")) {
                // Compares the material handles, not their contents, so two separate materials
                // with equal settings each count as new and need no clone.
                const auto shared =
                    std::find_if(m_animatedMaterials.begin(), m_animatedMaterials.end(),
                                 [&material](const TMaterial& entry) { return entry.material == material; });
                if (shared == m_animatedMaterials.end()) {
                    m_animatedMaterials.push_back({material, nodeRef, nullptr, -1, std::nullopt});
                    continue;
                }
                // The fade depends on the node's own distance: a node sharing a fading material gets a copy.
                const int source = static_cast<int>(shared - m_animatedMaterials.begin());
                const Ptr<CMaterial> clone = CMaterial::clone(*material);
                const Ptr<vantor::scene::CMeshBuffer> buffer = mesh.getMeshBuffer(i);
                // The vertex attribute map is built for the clone's renderer and this buffer's own
                // vertex streams; a missing buffer passes null streams.
                const Ptr<CMaterialVertexAttributeMap> map = CMaterialVertexAttributeMap::allocate(
                    clone->getMaterialRenderer(), buffer ? buffer->getVertexStreams().get() : nullptr);
                // The source is kept as an index into the list, which stays valid when push_back
                // moves the elements. It refers to an earlier entry, and UpdateMaterials relies on
                // that order.
                m_animatedMaterials.push_back({clone, nodeRef, map, source, std::nullopt});
                // The mesh has to draw with the clone, otherwise the fade written to it each frame
                // would not show on this node.
                mesh.setMaterial(i, clone, map);
                continue;
            }
            if ((m_renderFlags & RF_TEXTURE_SCROLL) != 0 &&
                (HasMaterialParameter(*material, "TexFactorX") || HasMaterialParameter(*material, "TexFactorY"))) {
                m_animatedMaterials.push_back({material, nodeRef, nullptr, -1, std::nullopt});
                continue;
            }
            const uint16_t fogZ = FindMaterialParameter(*material, "FogZ");
            const uint16_t fogColor = FindMaterialParameter(*material, "FogZColor");
            // One of the two fog parameters is enough; the record is then filled only for those
            // the material has.
            if ((m_renderFlags & RF_HEIGHT_FOG) != 0 &&
                (fogZ != CMaterialRenderer::kNoParameter || fogColor != CMaterialRenderer::kNoParameter)) {
                SFogRecord fog;
                if (fogZ != CMaterialRenderer::kNoParameter) {
                    // These starting values are what ResetFog later writes back, so they must be
                    // read before any fog change touches the material.
                    material->getParameterVector3(fogZ, 0, fog.initialFogZ);
                    fog.currentFogZ = fog.initialFogZ;
                }
                if (fogColor != CMaterialRenderer::kNoParameter) {
                    float color[4] = {};
                    if (material->getParameterVector4(fogColor, 0, color)) {
                        fog.initialColor = {color[0], color[1], color[2], 1.0f};
                    }
                    fog.currentColor = fog.initialColor;
                }
                m_animatedMaterials.push_back({material, nodeRef, nullptr, -1, fog});
            }
        }
    });
}

// Walks the subtree for nodes whose user properties carry a fade distance. A node with either key
// stops the descent into its children, but its siblings are still visited, so a later match can
// replace the values of an earlier one.
void CGameObject::ReadFadeDistances(ISceneNode* root) {
    if (root == nullptr) {
        return;
    }
    root->walkSubtree([this](ISceneNode& node) {
        const char* text = node.getUserProperties();
        if (text == nullptr) {
            return vantor::scene::EWalk::Continue;
        }
        // Both reads are separate statements, so finding the near key does not short-circuit the
        // reading of the far key.
        const bool nearFound = ReadKeyFloat(text, "fadeNear=", m_fadeNear);
        const bool farFound = ReadKeyFloat(text, "fadeFar=", m_fadeFar);
        return nearFound || farFound ? vantor::scene::EWalk::SkipChildren : vantor::scene::EWalk::Continue;
    });
}

// With a duration below 1 ms the new fog is written to the materials at once. Otherwise this only
// records where each material stands now, and UpdateMaterials does the blending on later frames.
void CGameObject::ChangeFog(uint32_t color, const vector3df& fogZ, bool keepFogZ, int durationMs) {
    if ((m_renderFlags & RF_HEIGHT_FOG) == 0) {
        return;
    }
    // The lowest byte becomes the first component. For example 0x00FF8000 gives 0.0, about 0.502,
    // 1.0 and 0.0.
    const std::array<float, 4> target{
        static_cast<float>(color & 0xFF) * kByteToUnit, static_cast<float>((color >> 8) & 0xFF) * kByteToUnit,
        static_cast<float>((color >> 16) & 0xFF) * kByteToUnit, static_cast<float>((color >> 24) & 0xFF) * kByteToUnit};
    for (TMaterial& entry : m_animatedMaterials) {
        CMaterial& material = *entry.material;
        const uint16_t fogZId = FindMaterialParameter(material, "FogZ");
        const uint16_t colorId = FindMaterialParameter(material, "FogZColor");
        if (durationMs < 1) {
            if (!keepFogZ && fogZId != CMaterialRenderer::kNoParameter) {
                material.setParameterVector3(fogZId, 0, fogZ);
            }
            if (colorId != CMaterialRenderer::kNoParameter) {
                SetFogColor(material, colorId, {target[0], target[1], target[2], 0.0f});
            }
            continue;
        }
        if (!entry.fog) {
            continue;
        }
        // The blend starts from the value the material has at this moment, not from its initial
        // one, so a change made halfway through an earlier blend continues without a jump.
        if (!keepFogZ && fogZId != CMaterialRenderer::kNoParameter) {
            material.getParameterVector3(fogZId, 0, entry.fog->currentFogZ);
        }
        float current[4] = {};
        if (colorId != CMaterialRenderer::kNoParameter && material.getParameterVector4(colorId, 0, current)) {
            entry.fog->currentColor = {current[0], current[1], current[2], 1.0f};
        }
    }
    // After an immediate change the time left is zero or less, so UpdateMaterials treats no blend
    // as running and leaves the written values alone.
    m_fogTimeLeftMs = durationMs;
    m_fogDurationMs = durationMs;
    m_targetFogZ = fogZ;
    m_targetFogColor = target;
    m_keepFogZ = keepFogZ;
}

// Puts back the values recorded by CollectAnimatedMaterials, for entries that have a fog record.
void CGameObject::ResetFog() {
    if ((m_renderFlags & RF_HEIGHT_FOG) != 0) {
        for (TMaterial& entry : m_animatedMaterials) {
            if (!entry.fog) {
                continue;
            }
            CMaterial& material = *entry.material;
            const uint16_t fogZId = FindMaterialParameter(material, "FogZ");
            if (fogZId != CMaterialRenderer::kNoParameter) {
                material.setParameterVector3(fogZId, 0, entry.fog->initialFogZ);
            }
            const uint16_t colorId = FindMaterialParameter(material, "FogZColor");
            if (colorId != CMaterialRenderer::kNoParameter) {
                const std::array<float, 4>& initial = entry.fog->initialColor;
                SetFogColor(material, colorId, {initial[0], initial[1], initial[2], 0.0f});
            }
        }
    }
    // Ends a running blend; otherwise the next UpdateMaterials would write blended values over the
    // restored ones.
    m_fogTimeLeftMs = -1;
}

// Per-frame driver. Scroll follows the object's total time, fade follows the camera position, and
// only the fog blend uses elapsedMs. An inactive object returns first, so its fog countdown pauses
// too.
void CGameObject::UpdateMaterials(int elapsedMs) {
    if (!m_active) {
        return;
    }
    const float scrollTime = static_cast<float>(m_totalTime) * kScrollPerMs;
    // Keeps just the fraction: at 60,000 ms the scroll time is 1.2 and the scroll is 0.2.
    const float scroll = scrollTime - std::floor(scrollTime);
    bool fogFrame = false;
    if (m_fogTimeLeftMs > 0) {
        // Clamping to zero makes the last step land exactly on the target: with 100 ms left and
        // 130 ms elapsed, the time left becomes 0. The flag is still set for that frame, so the
        // final values get written.
        m_fogTimeLeftMs = std::max(0, m_fogTimeLeftMs - elapsedMs);
        fogFrame = true;
    }
    if (m_animatedMaterials.empty()) {
        return;
    }
    const vector3df camera = ActiveCameraPosition();
    for (TMaterial& entry : m_animatedMaterials) {
        CMaterial& material = *entry.material;
        if ((m_renderFlags & RF_TEXTURE_SCROLL) != 0) {
            const uint16_t id = FindMaterialParameter(material, "TexFactorY");
            if (id != CMaterialRenderer::kNoParameter) {
                material.setParameterFloat(id, 0, scroll);
            }
        }
        const uint16_t fadeId =
            HasFade(m_renderFlags) ? FindMaterialParameter(material, "FadeFactor") : CMaterialRenderer::kNoParameter;
        if (fadeId != CMaterialRenderer::kNoParameter) {
            const vantor::core::matrix4& absolute = entry.node->getAbsoluteTransformation();
            // The distance is measured along the node's own Y axis, not straight to the camera.
            // For an unrotated node and a camera offset of (30, 5, 0) it is 5, and moving the
            // camera sideways leaves the fade unchanged.
            const vector3df axis = absolute.rotateVect(vector3df(0.0f, 1.0f, 0.0f));
            const float distance = std::fabs((camera - entry.node->getAbsolutePosition()).dotProduct(axis));
            float fade = 1.0f;
            // Fade-in wins when both flags are set. With near 10, far 30 and distance 15, fade-in
            // gives 5 / 20 = 0.25 and fade-out 15 / 20 = 0.75. When near equals far, neither ratio
            // branch can be reached, so there is no division by zero.
            if ((m_renderFlags & RF_FADE_IN) != 0) {
                if (distance <= m_fadeNear) {
                    fade = 0.0f;
                } else if (distance < m_fadeFar) {
                    fade = (distance - m_fadeNear) / (m_fadeFar - m_fadeNear);
                }
            } else if (distance > m_fadeFar) {
                fade = 0.0f;
            } else if (distance > m_fadeNear) {
                fade = (m_fadeFar - distance) / (m_fadeFar - m_fadeNear);
            }
            material.setParameterFloat(fadeId, 0, fade);
            if (entry.source >= 0) {
                // A cloned fade material keeps scrolling with the material it was cloned from.
                const CMaterial& source = *m_animatedMaterials[entry.source].material;
                for (const char* name : {"TexFactorX", "TexFactorY"}) {
                    const uint16_t from = FindMaterialParameter(source, name);
                    const uint16_t to = FindMaterialParameter(material, name);
                    float value = 0.0f;
                    if (from != CMaterialRenderer::kNoParameter && to != CMaterialRenderer::kNoParameter &&
                        source.getParameterFloat(from, 0, value)) {
                        material.setParameterFloat(to, 0, value);
                    }
                }
            }
        }
        if ((m_renderFlags & RF_HEIGHT_FOG) != 0 && fogFrame && entry.fog) {
            // Runs from near 1 at the start down to 0 at the end. The duration is at least 1 here,
            // because a blend frame needs a positive time left, which ChangeFog sets together with
            // the duration.
            const float t = static_cast<float>(m_fogTimeLeftMs) / static_cast<float>(m_fogDurationMs);
            const uint16_t fogZId = FindMaterialParameter(material, "FogZ");
            if (!m_keepFogZ && fogZId != CMaterialRenderer::kNoParameter) {
                // Interpolates from the recorded start rather than last frame's result, which
                // keeps the blend linear at any frame rate. With a start of 40, a target of 80 and
                // a quarter of the time left, the value is 80 - 40 * 0.25 = 70.
                material.setParameterVector3(fogZId, 0, m_targetFogZ + (entry.fog->currentFogZ - m_targetFogZ) * t);
            }
            const uint16_t colorId = FindMaterialParameter(material, "FogZColor");
            if (colorId != CMaterialRenderer::kNoParameter) {
                const float s = std::clamp(t, 0.0f, 1.0f);
                std::array<float, 4> color{};
                for (size_t c = 0; c < 4; ++c) {
                    color[c] = entry.fog->currentColor[c] * s + m_targetFogColor[c] * (1.0f - s);
                }
                SetFogColor(material, colorId, color);
            }
        }
    }
}
