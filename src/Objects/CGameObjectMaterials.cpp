// The game object's material packs: alternative material sets for every mesh buffer of the object,
// selected by index, and the parameter setters that act on one pack of every buffer.
#include "Objects/CGameObject.h"

#include "Objects/MaterialParameters.h"
#include "Objects/NodeGameDataFlags.h"
#include "Render/ColladaScene.h"

#include "GameThread/GameThreadState.h"
#include "vantor/CDevice.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/scene/CMeshBuffer.h"

#include <strings.h>

using vantor::Ptr;
using vantor::scene::ISceneNode;
using vantor::video::CMaterial;
using vantor::video::CMaterialVertexAttributeMap;

namespace {

// Compares whole names without regard to case, so an excluded entry "Glass" matches a node "glass"
// but not "glass_01". An empty list excludes nothing.
bool IsExcluded(const char* name, const std::vector<std::string>& excludedNodes) {
    for (const std::string& excluded : excludedNodes) {
        if (strcasecmp(name, excluded.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Runs visit(material, node) on the material of pack index of every buffer of every node.
template <class Visit>
void ForEachPackMaterial(std::vector<CGameObject::TMaterialNode>& nodes, int index, Visit&& visit) {
    // A pack that failed to load has the index -1, so callers may pass their stored index on
    // unchecked and nothing is visited.
    if (index < 0) {
        return;
    }
    for (CGameObject::TMaterialNode& node : nodes) {
        for (std::vector<CGameObject::TMaterialPack>& packs : node.packs) {
            // Buffers without this pack, or with a null material in it, are skipped. A material
            // shared by several buffers is visited once for each of them, so a visit must be
            // harmless when repeated.
            if (static_cast<size_t>(index) < packs.size() && packs[index].material) {
                visit(*packs[index].material, node);
            }
        }
    }
}

// Runs set(material, id) on the pack of every buffer of every node whose material has the parameter.
template <class Set>
void ForEachPackParameter(std::vector<CGameObject::TMaterialNode>& nodes, int index, const char* name, Set&& set) {
    if (name == nullptr) {
        return;
    }
    // The id is looked up anew for each material, because nodes in one pack can use different
    // materials. A material without the parameter is left untouched.
    ForEachPackMaterial(nodes, index, [name, &set](CMaterial& material, CGameObject::TMaterialNode&) {
        const uint16_t id = FindMaterialParameter(material, name);
        if (id != vantor::video::CMaterialRenderer::kNoParameter) {
            set(material, id);
        }
    });
}

} // namespace

// Records the materials the meshes have now as pack 0 of every buffer, which is what
// ClearMaterialPacks later goes back to. It works once per collection: the exclusion list of a
// later call has no effect until ClearMaterialPacks has dropped the collection.
void CGameObject::InitMaterials(const std::vector<std::string>& excludedNodes) {
    if (m_materialsCollected) {
        return;
    }
    if (m_sceneNode) {
        m_sceneNode->walkSubtree([&](ISceneNode& node) {
            if (IsExcluded(node.getName(), excludedNodes)) {
                // An excluded node takes its whole subtree out of the collection, so no pack will
                // ever be applied to its children either.
                return vantor::scene::EWalk::SkipChildren;
            }
            if (Ptr<vantor::scene::IMesh> mesh = GetNodeMesh(node)) {
                TMaterialNode entry{Ptr<ISceneNode>(&node), mesh, {}};
                for (uint32_t i = 0; i < mesh->getMeshBufferCount(); ++i) {
                    // Each buffer gets its own list holding one pack, so packs[i] belongs to mesh
                    // buffer i and packs[i][0] is its original material.
                    entry.packs.push_back({{mesh->getMaterial(i), mesh->getMaterialVertexAttributeMap(i)}});
                }
                m_materialNodes.push_back(std::move(entry));
            }
            return vantor::scene::EWalk::Continue;
        });
    }
    m_materialsCollected = true;
    // Pack 0 is taken by the originals, so the first pack added gets index 1.
    m_materialPackCount = 1;
}

// Technique selection changes the material it is given, so it works on a clone and the nodes that
// are not skinned keep the caller's material as it was.
Ptr<CMaterial> CGameObject::SkinningClone(const Ptr<CMaterial>& material) const {
    Ptr<CMaterial> clone = CMaterial::clone(*material);
    SelectSupportedTechnique(*clone);
    return clone;
}

// Appends the material as one more pack to every collected buffer and returns its index, or -1 for
// a null material. Since every buffer gains exactly one entry per call, the index is the same
// position in all lists: after the originals at 0, two calls return 1 and 2.
int CGameObject::AddMaterialPack(const Ptr<CMaterial>& material, const std::vector<std::string>& excludedNodes) {
    if (!material) {
        return -1;
    }
    const Ptr<CMaterial> skinningClone = m_skinningTechniques ? SkinningClone(material) : nullptr;
    // Must come before the index is taken, since a first collection sets the pack count back to 1.
    InitMaterials(excludedNodes);
    const int index = m_materialPackCount++;
    for (TMaterialNode& node : m_materialNodes) {
        const Ptr<CMaterial>& used =
            skinningClone && IsSkinnedMeshNodeType(node.node->getType()) ? skinningClone : material;
        for (uint32_t i = 0; i < node.packs.size(); ++i) {
            const Ptr<vantor::scene::CMeshBuffer> buffer = node.mesh->getMeshBuffer(i);
            const vantor::video::CVertexStreams* streams = buffer ? buffer->getVertexStreams().get() : nullptr;
            // The material is shared between buffers, but the attribute map is allocated for each
            // one, because it ties the renderer's inputs to that buffer's own vertex streams.
            node.packs[i].push_back(
                {used, CMaterialVertexAttributeMap::allocate(used->getMaterialRenderer(), streams)});
        }
    }
    return index;
}

// Builds the named material from a Collada file and adds it as a pack. A missing name, a file that
// does not open and a material that cannot be constructed all give -1, and in these cases no pack
// index is used up.
int CGameObject::LoadMaterialPack(const char* fileName, const char* materialName,
                                  const std::vector<std::string>& excludedNodes) {
    if (fileName == nullptr || fileName[0] == '\0' || materialName == nullptr || materialName[0] == '\0') {
        return -1;
    }
    vantor::CDevice* device = GetEngineDevice();
    const vantor::collada::CColladaDatabase database(fileName);
    if (database.getFile() == nullptr) {
        return -1;
    }
    const Ptr<CMaterial> material =
        database.constructMaterial(device != nullptr ? device->getVideoDriver() : nullptr, materialName);
    return material ? AddMaterialPack(material, excludedNodes) : -1;
}

// Puts the pack's material and attribute map on every collected buffer and sets or clears the
// screen-copy flag of every collected node. Asking for the current index returns at once, so a
// different screenCopy value alone changes nothing.
void CGameObject::SelectMaterialPack(int index, bool screenCopy) {
    if (index == m_currentMaterialPack) {
        return;
    }
    for (TMaterialNode& node : m_materialNodes) {
        for (uint32_t j = 0; j < node.packs.size(); ++j) {
            // An index the lists do not have (a pack of a dropped collection) leaves the buffer as it is.
            if (index >= 0 && static_cast<size_t>(index) < node.packs[j].size()) {
                const TMaterialPack& pack = node.packs[j][index];
                node.mesh->setMaterial(j, pack.material, pack.attributeMap);
            }
        }
        SetNodeGameDataFlags(node.node.get(), TGameData::SCREEN_COPY, screenCopy);
    }
    m_currentMaterialPack = index;
}

// Goes back to the pack that SwitchToMaterialPack found selected, and takes the nodes' screen-copy
// flag away.
void CGameObject::RestoreMaterialPack() {
    SelectMaterialPack(m_savedMaterialPack, false);
}

void CGameObject::ClearMaterialPacks() {
    // The originals have to go back on the meshes while the lists still exist; once they are
    // cleared, there is nothing left to restore from.
    SelectMaterialPack(0, false);
    m_materialNodes.clear();
    // Lets the next InitMaterials collect again, with its own exclusion list and with indexes
    // starting over at 1.
    m_materialsCollected = false;
}

// Switches the object to a pack that is loaded on the first successful call and reused afterwards,
// when the names passed in are no longer read. After a failed load the stored index stays -1, the
// selected pack is unchanged and the next call tries to load again.
void CGameObject::SwitchToMaterialPack(const char* fileName, const char* materialName) {
    m_blendFactor = -0.3f;
    // With no time left, UpdateBlendFactor holds the factor at -0.3 until SetBlendFactorTarget
    // starts a change.
    m_blendTimeMs = 0.0f;
    if (m_switchedMaterialPack == -1) {
        m_switchedMaterialPack = LoadMaterialPack(fileName, materialName, {});
        MarkMaterialPackNodes(m_switchedMaterialPack);
        if (m_switchedMaterialPack < 0) {
            return;
        }
    }
    m_savedMaterialPack = m_currentMaterialPack;
    SelectMaterialPack(m_switchedMaterialPack, true);
}

void CGameObject::MarkMaterialPackNodes(int index) {
    if (index < 0) {
        return;
    }
    for (TMaterialNode& node : m_materialNodes) {
        for (std::vector<TMaterialPack>& packs : node.packs) {
            if (static_cast<size_t>(index) < packs.size() && BindScreenTexture(packs[index]) &&
                index == m_currentMaterialPack) {
                SetNodeGameDataFlags(node.node.get(), TGameData::SCREEN_COPY, true);
            }
        }
    }
}

bool CGameObject::BindScreenTexture(const TMaterialPack& pack) {
    // The screen copy belongs to the level's post-effect manager, which the game's renderer does not have
    // yet: nothing is bound and no node joins the screen-copy list.
    (void)pack;
    return false;
}

void CGameObject::MarkScreenTextureNodes(ISceneNode* root) {
    ForEachMeshNode(root, [this](ISceneNode& node, vantor::scene::IMesh& mesh) {
        bool bound = false;
        for (uint32_t i = 0; i < mesh.getMeshBufferCount(); ++i) {
            // The call stands before the "or" so that it runs for every buffer; the other way
            // round, the first success would skip the remaining ones.
            bound = BindScreenTexture({mesh.getMaterial(i), mesh.getMaterialVertexAttributeMap(i)}) || bound;
        }
        if (bound) {
            SetNodeGameDataFlags(&node, TGameData::SCREEN_COPY, true);
        }
    });
}

// Starts a move of the blend factor towards the target. A duration of zero or less sets the target
// value at once, and UpdateBlendFactor then only writes it to the materials.
void CGameObject::SetBlendFactorTarget(int /*slot*/, float target, float durationMs) {
    m_blendTarget = target;
    m_blendTimeMs = durationMs;
    if (durationMs <= 0.0f) {
        m_blendFactor = target;
    }
}

void CGameObject::UpdateBlendFactor(int elapsedMs) {
    if (m_switchedMaterialPack < 0) {
        return;
    }
    if (m_blendTimeMs > 0.0f) {
        const auto elapsed = static_cast<float>(elapsedMs);
        // Each step covers a share of the remaining gap, so the movement slows down near the
        // target. From -0.3 towards 1 with 100 ms elapsed, the gap is 1.3 and the step 0.13,
        // giving -0.17. The duration decides how long steps are taken, not their size.
        m_blendFactor += elapsed * (m_blendTarget - m_blendFactor) * 0.001f;
        m_blendTimeMs -= elapsed;
    }
    // Written on every update, also when the time has run out, so a factor set directly by
    // SetBlendFactorTarget reaches the materials too.
    SetMaterialFloat(m_switchedMaterialPack, "BlendFactor", m_blendFactor);
}

void CGameObject::SetMaterialFloat(int index, const char* name, float value) {
    ForEachPackParameter(m_materialNodes, index, name,
                         [value](CMaterial& material, uint16_t id) { material.setParameterCvtFloat(id, 0, value); });
}

void CGameObject::SetMaterialVector2(int index, const char* name, float x, float y) {
    ForEachPackParameter(m_materialNodes, index, name, [x, y](CMaterial& material, uint16_t id) {
        material.setParameterCvtVector2(id, 0, vantor::core::vector2d<float>(x, y));
    });
}

void CGameObject::SetMaterialVector(int index, const char* name, float x, float y, float z) {
    ForEachPackParameter(m_materialNodes, index, name, [x, y, z](CMaterial& material, uint16_t id) {
        material.setParameterCvtVector3(id, 0, vantor::core::vector3df(x, y, z));
    });
}

void CGameObject::SetMaterialColor(int index, const char* name, const vantor::video::SColorf& color) {
    ForEachPackParameter(m_materialNodes, index, name,
                         [&color](CMaterial& material, uint16_t id) { material.setParameterCvtColorf(id, 0, color); });
}

// Finds the parameter by its semantic instead of its name, so it works across materials that name
// the same colour differently.
void CGameObject::SetMaterialColorBySemantic(int index, uint8_t semantic, const vantor::video::SColorf& color) {
    ForEachPackMaterial(m_materialNodes, index, [semantic, &color](CMaterial& material, TMaterialNode&) {
        const uint16_t id = material.getMaterialRenderer()->getParameterIDBySemantic(semantic);
        if (id != vantor::video::CMaterialRenderer::kNoParameter) {
            material.setParameterCvtColorf(id, 0, color);
        }
    });
}

void CGameObject::SetMaterialTechnique(int index, const char* techniqueName) {
    if (techniqueName == nullptr) {
        return;
    }
    ForEachPackMaterial(m_materialNodes, index, [this, techniqueName](CMaterial& material, TMaterialNode& node) {
        const uint8_t technique = material.getMaterialRenderer()->getTechniqueID(techniqueName);
        // A renderer that lacks the technique keeps its current one, while other materials of the
        // pack can still change.
        if (technique == vantor::video::CMaterialRenderer::kNoTechnique) {
            return;
        }
        material.setTechnique(technique);
        if (m_skinningTechniques && node.node->getType() == kNodeTypeSkinnedMesh) {
            // The technique just set by name may not suit a skinned mesh, so the supported one is
            // selected again from there.
            SelectSupportedTechnique(material);
        }
    });
}
