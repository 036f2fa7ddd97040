// The game object's baked lighting: lightmap materials and the blend to a second lightmap, links from
// meshes to the level's lights, the lights handed to the level, and detail levels.
#include "Objects/CGameObject.h"

#include "Data/GameTexture.h"
#include "Level/CLevel.h"
#include "Objects/MaterialParameters.h"
#include "Objects/NodeGameDataFlags.h"
#include "Render/CCoronaSceneNode.h"
#include "Scene/NodePriority.h"

#include "vantor/scene/CMeshBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using vantor::Ptr;
using vantor::scene::ISceneNode;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;

namespace {

// The comparison in IsPivotName is exact, so "Lamp_pivot" is not a pivot name.
constexpr const char* kPivotSuffix = "_PIVOT";
// Has to equal the length of kPivotSuffix without its terminator, since IsPivotName steps back
// this far from the end of the name.
constexpr size_t kPivotSuffixLength = 6;
// Leaves room for a terminator, so AttachLightLinks looks at no more than the first 1023
// characters of a node's text.
constexpr size_t kUserTextBuffer = 1024;
// Counts the "_LMB" suffix too: a technique name of 507 characters still fits whole, a longer one
// loses the end of its suffix.
constexpr size_t kTechniqueNameLimit = 511;

} // namespace

// The length test has to come first, because it keeps the pointer from starting before the name.
// "Door_PIVOT" has 10 characters and is compared from index 4. A null name counts as length 0 and
// gives false.
bool IsPivotName(const char* name) {
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    return length >= kPivotSuffixLength && std::strcmp(name + length - kPivotSuffixLength, kPivotSuffix) == 0;
}

// The node's own text wins whenever it is not null, even if it is empty. The fallback goes up one
// level only and needs a parent with a pivot name, so the answer can be null and callers have to
// test it.
const char* GetNodeOrPivotText(const ISceneNode& node) {
    if (const char* text = node.getUserProperties()) {
        return text;
    }
    const ISceneNode* parent = node.getParent();
    return parent != nullptr && IsPivotName(parent->getName()) ? parent->getUserProperties() : nullptr;
}

// Searches the whole text, not just line starts, and takes the first hit. Keys are passed with
// their "=", which keeps "coronasMin=" from matching inside "coronasMinScale=". A null text counts
// as a missing key.
bool ReadKeyFloat(const char* text, const char* key, float& value) {
    const char* found = text != nullptr ? std::strstr(text, key) : nullptr;
    if (found == nullptr) {
        return false;
    }
    std::sscanf(found + std::strlen(key), "%f", &value);
    return true;
}

// --- Lightmaps -------------------------------------------------------------------------------------

void CGameObject::CollectLightmapMaterials(ISceneNode* root) {
    // Adds to the list without clearing it, so materials of several roots can be gathered by
    // repeated calls.
    ForEachMeshNode(root, [this](ISceneNode&, vantor::scene::IMesh& mesh) {
        for (uint32_t i = 0; i < mesh.getMeshBufferCount(); ++i) {
            AddLightmapMaterial(mesh.getMaterial(i));
        }
    });
}

// Lists a material once, and only if it has a lightmap parameter. A second entry made during a
// blend would record the blend technique as the one to go back to.
void CGameObject::AddLightmapMaterial(const Ptr<CMaterial>& material) {
    if (!material) {
        return;
    }
    const uint16_t id = FindMaterialParameter(*material, "LightmapTexture");
    if (id == CMaterialRenderer::kNoParameter) {
        return;
    }
    const bool listed = std::any_of(m_lightmapMaterials.begin(), m_lightmapMaterials.end(),
                                    [&material](const TLightmapMaterial& entry) { return entry.material == material; });
    if (listed) {
        return;
    }
    // The technique is noted before any blend changes it; StepLightmapBlend puts it back when the
    // blend ends. The lightmap starts null and is filled by the next call.
    TLightmapMaterial entry{material, nullptr, material->getTechnique()};
    material->getParameterCvtTexture(id, 0, entry.lightmap);
    m_lightmapMaterials.push_back(std::move(entry));
}

// With a null name or a texture that does not load, the materials and the blend times stay as they
// were. The duration is used as a divisor, so it must not be zero.
void CGameObject::StartLightmapBlend(const char* fileName, float durationMs) {
    m_secondLightmap = fileName != nullptr ? LoadGameTexture(fileName, false) : nullptr;
    if (!m_secondLightmap) {
        return;
    }
    for (const TLightmapMaterial& entry : m_lightmapMaterials) {
        CMaterial& material = *entry.material;
        const CMaterialRenderer& renderer = *material.getMaterialRenderer();
        // Built from the recorded technique, not the current one, so starting a blend while
        // another runs does not append the suffix twice: "Lit" gives "Lit_LMB" both times.
        std::string blendTechnique = renderer.getTechnique(entry.technique).name.c_str();
        blendTechnique += "_LMB";
        blendTechnique.resize(std::min(blendTechnique.size(), kTechniqueNameLimit));
        const uint8_t technique = renderer.getTechniqueID(blendTechnique.c_str());
        // A material without a blend variant keeps its technique, but its second lightmap and
        // factor are still set where those parameters exist.
        if (technique != CMaterialRenderer::kNoTechnique) {
            material.setTechnique(technique);
        }
        const uint16_t second = FindMaterialParameter(material, "Lightmap2Texture");
        if (second != CMaterialRenderer::kNoParameter) {
            material.setParameterCvtTexture(second, 0, m_secondLightmap.get());
        }
        const uint16_t blend = FindMaterialParameter(material, "LM_BlendFactor");
        if (blend != CMaterialRenderer::kNoParameter) {
            material.setParameterCvtFloat(blend, 0, 0.0f);
        }
    }
    m_lightmapBlendTimeMs = static_cast<int>(durationMs);
    // For 2000 ms this is 0.0005, so 500 ms multiplied by it gives the fraction 0.25.
    m_lightmapBlendInverseDuration = 1.0f / durationMs;
}

// The fraction is the part of the blend still to come: 1 gives factor 0, 0.25 gives 0.75 and 0
// gives 1. Zero is still an ordinary step; only a negative value finishes the blend.
void CGameObject::StepLightmapBlend(float fraction) {
    if (m_lightmapMaterials.empty()) {
        return;
    }
    for (const TLightmapMaterial& entry : m_lightmapMaterials) {
        CMaterial& material = *entry.material;
        if (fraction >= 0.0f) {
            const uint16_t blend = FindMaterialParameter(material, "LM_BlendFactor");
            if (blend != CMaterialRenderer::kNoParameter) {
                material.setParameterCvtFloat(blend, 0, 1.0f - fraction);
            }
            continue;
        }
        // The blend ends: the second lightmap becomes the only one.
        material.setTechnique(entry.technique);
        // Needs no test for a missing parameter, because AddLightmapMaterial lists only materials
        // that have this one.
        const uint16_t lightmap = FindMaterialParameter(material, "LightmapTexture");
        material.setParameterCvtTexture(lightmap, 0, m_secondLightmap.get());
    }
    // Released after the loop, since every listed material takes the texture from this member
    // first.
    if (fraction < 0.0f) {
        m_secondLightmap = nullptr;
    }
}

// --- Coronas --------------------------------------------------------------------------------------

void CGameObject::ReadCoronaSettings(ISceneNode* root) {
    if (root == nullptr) {
        return;
    }
    // The settings stand in the text of a pivot node directly below the corona, and are applied to
    // that parent. Other nodes are passed over, but the walk goes on beneath them.
    root->walkSubtree([](ISceneNode& node) {
        ISceneNode* parent = node.getParent();
        const char* text = node.getUserProperties();
        if (node.getType() == kNodeTypeCorona || parent == nullptr || parent->getType() != kNodeTypeCorona ||
            !IsPivotName(node.getName()) || text == nullptr) {
            return vantor::scene::EWalk::Continue;
        }
        auto* corona = dynamic_cast<CCoronaSceneNode*>(parent);
        if (corona == nullptr) {
            return vantor::scene::EWalk::Continue;
        }
        float value = 0.0f;
        // The keys are independent: one that is absent leaves the corona's current setting alone.
        if (ReadKeyFloat(text, "coronasMin=", value)) {
            corona->setMinDistance(value);
        }
        if (ReadKeyFloat(text, "coronasMax=", value)) {
            corona->setMaxDistance(value);
        }
        if (ReadKeyFloat(text, "coronasMinScale=", value)) {
            corona->setMinScale(value);
        }
        return vantor::scene::EWalk::Continue;
    });
}

// --- Light links -----------------------------------------------------------------------------------

void CGameObject::AttachLightLinks(ISceneNode* root) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    // Each mesh node gets a key made of its linked lights and link flags, and its materials carry
    // the level's record for that key. A material shared by nodes with different keys is cloned,
    // so that neither node changes the other's lighting.
    ForEachMeshNode(root, [level](ISceneNode& node, vantor::scene::IMesh& mesh) {
        TGameDataLightMat key;
        if (const char* text = GetNodeOrPivotText(node)) {
            // Lines end at "\n" or "\r"; the text is read as far as the line buffer of the data goes.
            const std::string lines(text, std::min(std::strlen(text), kUserTextBuffer - 1));
            size_t start = 0;
            // For "light=A\r\nlight=B" the lines start at 0, 8 and 9; the empty one at 8 matches
            // nothing. The start then becomes 17, past the length of 16, which ends the loop.
            while (start <= lines.size()) {
                size_t end = lines.find_first_of("\r\n", start);
                if (end == std::string::npos) {
                    end = lines.size();
                }
                const std::string line = lines.substr(start, end - start);
                // Searching backwards from position 0 can match only at the start of the line; the
                // 6 below is the length of "light=".
                if (line.rfind("light=", 0) == 0) {
                    const Ptr<ISceneNode> light = level->FindLight(line.c_str() + 6);
                    // Names the level does not know are ignored, and a light named twice is kept
                    // once.
                    if (light && std::find(key.lights.begin(), key.lights.end(), light.get()) == key.lights.end()) {
                        key.lights.push_back(light.get());
                    }
                }
                start = end + 1;
            }
        }
        const TGameData* nodeData = GetNodeGameData(node);
        // Other flag bits are masked out so that they cannot make a node count as linked or split
        // equal keys.
        key.flags = nodeData != nullptr ? nodeData->flags & TGameData::LIGHT_LINK_KEY : 0;
        const bool linked = !key.lights.empty() || key.flags != 0;
        TGameDataLightMat* record = nullptr;
        for (uint32_t i = mesh.getMeshBufferCount(); i-- > 0;) {
            const Ptr<CMaterial> material = mesh.getMaterial(i);
            if (!material) {
                continue;
            }
            auto* carried = static_cast<TGameDataLightMat*>(material->getGameData());
            if (!linked) {
                if (carried != nullptr) {
                    // The record is taken off a clone, not the material itself, because another
                    // mesh may share the material and need it.
                    const Ptr<CMaterial> clone = CMaterial::clone(*material);
                    clone->setGameData(nullptr);
                    mesh.setMaterial(i, clone, mesh.getMaterialVertexAttributeMap(i));
                }
                continue;
            }
            // Fetched at the first buffer that has a material and reused for the rest, so a mesh
            // without materials adds no record to the level.
            if (record == nullptr) {
                record = level->FindOrAddLightMat(key);
            }
            // The first linked node to reach a material marks it directly. A later node with an
            // equal key shares it as it is, and one with a different key gets a clone.
            if (carried == nullptr) {
                material->setGameData(record);
            } else if (!(*carried == key)) {
                const Ptr<CMaterial> clone = CMaterial::clone(*material);
                clone->setGameData(record);
                mesh.setMaterial(i, clone, mesh.getMaterialVertexAttributeMap(i));
            }
        }
    });
}

// --- Level lights and detail levels --------------------------------------------------------------------

void CGameObject::RegisterLightNodes(ISceneNode* root, bool flag) {
    CLevel* level = GetLevel();
    if (root == nullptr || level == nullptr) {
        return;
    }
    root->walkSubtree([level, flag](ISceneNode& node) {
        // The walk continues below a light, so lights nested under other lights are registered
        // too.
        if (node.getType() == kNodeTypeLight) {
            level->RegisterLight(Ptr<ISceneNode>(&node), flag);
        }
        return vantor::scene::EWalk::Continue;
    });
}

void CGameObject::MarkLightNodes(ISceneNode* root) {
    if (root == nullptr) {
        return;
    }
    root->walkSubtree([](ISceneNode& node) {
        if (node.getType() == kNodeTypeLight) {
            SetNodeGameDataFlags(&node, TGameData::MARKED_LIGHT, true);
        }
        return vantor::scene::EWalk::Continue;
    });
}

void CGameObject::ApplyDetailLevelVisibility(ISceneNode* root) {
    if (root == nullptr) {
        return;
    }
    root->walkSubtree([](ISceneNode& node) {
        if (IsMeshNodeType(node.getType())) {
            const char* text = GetNodeOrPivotText(node);
            // Sets visibility both ways, so a repeated call can show a mesh node that an earlier
            // one hid. A mesh node without text is shown, and nodes of other types are left alone.
            node.setVisible(!(text != nullptr && IsRemovedAtDetailLevel(text)));
        }
        return vantor::scene::EWalk::Continue;
    });
}
