// The alien commander's cloak: every mesh of the commander swaps its materials for a distortion material that
// reads the screen copy, through a blend material whose "BlendFactor" mixes the two looks while it fades. The
// cloak makes it untargetable and hides its attached nodes; damage past a threshold or a time limit while it is
// invisible brings it back and starts a cool-down.
#include "AI/CAlienCommanderAIComponent.h"

#include "AI/CloakBlend.h"
#include "GameThread/GameThreadState.h"
#include "Objects/CGameObject.h"
#include "Objects/MaterialParameters.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Player/CHealthComponent.h"
#include "Render/ScreenCopyTexture.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/scene/CMeshBuffer.h"

#include <algorithm>

using vantor::Ptr;
using vantor::scene::ISceneNode;
using vantor::video::CMaterial;
using vantor::video::CMaterialVertexAttributeMap;

namespace {

// Which look the meshes get.
enum class ECommanderLook { Visible, Blend, Invisible };

// Puts one look into every record's mesh; the two effect looks are drawn among the nodes that read the screen
// copy. Slots without a material (an effect that could not be made) keep what they have.
void ApplyCommanderLook(const std::vector<CAlienCommanderAIComponent::TInvisibleNode>& records, ECommanderLook look) {
    for (const CAlienCommanderAIComponent::TInvisibleNode& record : records) {
        const auto& materials = look == ECommanderLook::Visible ? record.meshMaterials
                                : look == ECommanderLook::Blend ? record.blendMaterials
                                                                : record.distortionMaterials;
        const auto& maps = look == ECommanderLook::Visible ? record.meshMaps
                           : look == ECommanderLook::Blend ? record.blendMaps
                                                           : record.distortionMaps;
        // Materials and maps are used in pairs, so the shorter list sets the limit.
        const size_t slots = std::min(materials.size(), maps.size());
        for (size_t i = 0; i < slots; ++i) {
            if (materials[i]) {
                if (look != ECommanderLook::Visible) {
                    // The copy may have been made (or remade at a new size) since the material was built.
                    BindScreenTexture(*materials[i]);
                }
                record.mesh->setMaterial(static_cast<uint32_t>(i), materials[i], maps[i]);
            }
        }
        // The flag goes with the look: both effect looks set it, and the return to the visible
        // look clears it again.
        SetNodeGameDataFlags(record.node.get(), TGameData::SCREEN_COPY, look != ECommanderLook::Visible);
    }
}

} // namespace

// Collects the records that the looks are switched with, once for each scene node the commander
// gets. A call with the same root returns at once, so it can be repeated cheaply.
void CAlienCommanderAIComponent::BuildInvisibility() {
    const Ptr<ISceneNode> root = m_owner->GetSceneNode();
    if (!root || root == m_effectRoot) {
        return;
    }
    // The old meshes get their own materials back before the records that remember them are
    // dropped. Otherwise they could stay in an effect look, and a mesh met again below would have
    // that look recorded as its own.
    ApplyVisibleMaterials();
    m_invisibleNodes.clear();
    // Remembered before the materials are made, so a failure is reported once for this root and
    // not tried again on each call.
    m_effectRoot = root;
    vantor::CDevice* device = GetEngineDevice();
    const vantor::collada::CColladaDatabase database(kEffectFile);
    Ptr<CMaterial> distortion;
    Ptr<CMaterial> blend;
    if (database.getFile() != nullptr) {
        vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
        distortion = database.constructMaterial(driver, kDistortionMaterial);
        blend = database.constructMaterial(driver, kBlendMaterial);
    }
    // With no records the look functions have nothing to loop over, while the cloak's states,
    // timers and targetability go on working.
    if (!distortion || !blend) {
        bkf::Printf("alien commander %d: \"%s\" lacks \"%s\" or \"%s\"; it cloaks without changing its look",
                    m_owner->GetId(), kEffectFile, kDistortionMaterial, kBlendMaterial);
        return;
    }
    BindScreenTexture(*distortion);
    BindScreenTexture(*blend);
    BuildInvisibleNodes(root.get(), distortion, blend);
}

// Walks the commander's nodes and records for each mesh its own materials beside the two effect
// materials. The same distortion and blend material go into every slot; only the attribute maps
// are made per slot.
void CAlienCommanderAIComponent::BuildInvisibleNodes(ISceneNode* node, const Ptr<CMaterial>& distortion,
                                                     const Ptr<CMaterial>& blend) {
    if (node == nullptr) {
        return;
    }
    const std::vector<Ptr<ISceneNode>>& attached = m_owner->GetAttachedNodes();
    node->walkSubtree([&](ISceneNode& visited) {
        const bool isAttached = std::any_of(attached.begin(), attached.end(),
                                            [&visited](const Ptr<ISceneNode>& entry) { return entry.get() == &visited; });
        if (isAttached) {
            // Attached nodes are left out with all that hangs below them, because the cloak hides
            // them instead of changing their materials.
            return vantor::scene::EWalk::SkipChildren;
        }
        const Ptr<vantor::scene::IMesh> mesh = GetNodeMesh(visited);
        if (!mesh) {
            // A node without a mesh can still have children with one, so the walk goes on below
            // it.
            return vantor::scene::EWalk::Continue;
        }
        TInvisibleNode record;
        record.node = Ptr<ISceneNode>(&visited);
        record.mesh = mesh;
        // Each mesh buffer adds one entry to all six lists, which keeps index i the same slot in
        // each of them.
        for (uint32_t i = 0; i < mesh->getMeshBufferCount(); ++i) {
            const Ptr<vantor::scene::CMeshBuffer> buffer = mesh->getMeshBuffer(i);
            const vantor::video::CVertexStreams* streams = buffer ? buffer->getVertexStreams().get() : nullptr;
            record.meshMaterials.push_back(mesh->getMaterial(i));
            record.meshMaps.push_back(mesh->getMaterialVertexAttributeMap(i));
            record.distortionMaterials.push_back(distortion);
            // The map ties the material's vertex attributes to this buffer's streams, so it cannot
            // be shared between buffers as the material is.
            record.distortionMaps.push_back(
                CMaterialVertexAttributeMap::allocate(distortion->getMaterialRenderer(), streams));
            record.blendMaterials.push_back(blend);
            record.blendMaps.push_back(CMaterialVertexAttributeMap::allocate(blend->getMaterialRenderer(), streams));
        }
        m_invisibleNodes.push_back(std::move(record));
        return vantor::scene::EWalk::Continue;
    });
}

void CAlienCommanderAIComponent::ApplyVisibleMaterials() {
    ApplyCommanderLook(m_invisibleNodes, ECommanderLook::Visible);
}

void CAlienCommanderAIComponent::ApplyBlendMaterials() {
    ApplyCommanderLook(m_invisibleNodes, ECommanderLook::Blend);
}

void CAlienCommanderAIComponent::ApplyInvisibleMaterials() {
    ApplyCommanderLook(m_invisibleNodes, ECommanderLook::Invisible);
}

// Turns the time left in the fade into the blend value. The timer runs down in both directions, so
// a fade in takes the complement: a share of 0.25 becomes 0.75.
void CAlienCommanderAIComponent::UpdateFade() {
    const int32_t fadeTime = m_commanderData != nullptr ? m_commanderData->fadeTimeMs : 0;
    float share = CloakVisibleShare(m_fadeTimer, fadeTime);
    if (m_cloakState == CLOAK_FADING_IN) {
        share = 1.0f - share;
    }
    const float blend = CloakBlendFactor(share);
    for (const TInvisibleNode& record : m_invisibleNodes) {
        for (const Ptr<CMaterial>& material : record.blendMaterials) {
            if (material) {
                SetCloakBlendFactor(*material, blend);
            }
        }
    }
}

// Does nothing during the cool-down, in a melee state, or when the commander is already invisible
// or on its way there. A fade in, however, may be turned round halfway.
void CAlienCommanderAIComponent::StartCloak() {
    if (m_cloakCooldown > 0 || IsMeleeState() || m_cloakState == CLOAK_INVISIBLE ||
        m_cloakState == CLOAK_FADING_OUT || m_commanderData == nullptr) {
        return;
    }
    // Damage is counted from here, so hits taken before the cloak do not add to the threshold that
    // UpdateCloak checks.
    m_health->ClearTotalDamage();
    m_owner->SetTargetableActive(false);
    // Has to be read before the state is overwritten on the next line.
    const bool reverse = m_cloakState == CLOAK_FADING_IN;
    m_cloakState = CLOAK_FADING_OUT;
    m_owner->SetAttachedNodesVisible(false);
    if (reverse) {
        // The time already spent fading in is what it takes to fade back out. With a fade time of
        // 1000 and 300 left, 700 have passed, so the new fade runs for 700.
        m_fadeTimer = m_commanderData->fadeTimeMs - m_fadeTimer;
    } else {
        // Needed only when starting from the visible look: in a reversed fade the hurt point is
        // still off and the blend materials are still on, as UpdateCloak changes both only when
        // the fade in ends.
        m_health->SetHurtPointEnabled(false);
        m_fadeTimer = m_commanderData->fadeTimeMs;
        ApplyBlendMaterials();
    }
    // The blend takes its value at once: a fade starts from the look it leaves, not from a stale value.
    UpdateFade();
}

// The counterpart of StartCloak. The commander can be targeted again as soon as the fade begins,
// but its hurt point and attached nodes come back only when UpdateCloak finishes it.
void CAlienCommanderAIComponent::StartDecloak() {
    if ((m_cloakState != CLOAK_INVISIBLE && m_cloakState != CLOAK_FADING_OUT) || m_commanderData == nullptr) {
        return;
    }
    m_health->ClearTotalDamage();
    m_owner->SetTargetableActive(true);
    const bool reverse = m_cloakState == CLOAK_FADING_OUT;
    m_cloakState = CLOAK_FADING_IN;
    if (reverse) {
        // Mirrors StartCloak: a fade out of 1000 with 600 left has run for 400, so the way back
        // takes 400.
        m_fadeTimer = m_commanderData->fadeTimeMs - m_fadeTimer;
    } else {
        m_fadeTimer = m_commanderData->fadeTimeMs;
        ApplyBlendMaterials();
    }
    UpdateFade();
}

// Advances the fade first, then the cool-down, then the time spent invisible. StartCloak and
// StartDecloak only begin a fade; the final states and their materials are set here.
void CAlienCommanderAIComponent::UpdateCloak(int elapsedMs) {
    if (m_cloakState == CLOAK_FADING_OUT || m_cloakState == CLOAK_FADING_IN) {
        m_fadeTimer -= elapsedMs;
        // The timer may overshoot below zero on a long frame, so anything under 1 ends the fade.
        if (m_fadeTimer < 1 && m_cloakState == CLOAK_FADING_IN) {
            m_cloakState = CLOAK_VISIBLE;
            m_owner->SetAttachedNodesVisible(true);
            m_health->SetHurtPointEnabled(true);
            ApplyVisibleMaterials();
        } else if (m_fadeTimer < 1) {
            m_cloakState = CLOAK_INVISIBLE;
            m_owner->SetAttachedNodesVisible(false);
            ApplyInvisibleMaterials();
        } else {
            UpdateFade();
        }
    }
    // Runs down in every cloak state and may end slightly below zero, which StartCloak treats as
    // over.
    if (m_cloakCooldown > 0) {
        m_cloakCooldown -= elapsedMs;
    }
    // Only full invisibility counts towards the limit; the fades on either side do not.
    if (m_cloakState != CLOAK_INVISIBLE) {
        m_invisibleTime = 0;
        return;
    }
    m_invisibleTime += elapsedMs;
    // Both limits must be exceeded, not just reached: with a maximum of 5000, a total of exactly
    // 5000 still keeps the cloak.
    if (m_invisibleTime > m_commanderData->maxInvisibleMs || m_health->GetTotalDamage() > m_cloakBreakThreshold) {
        StartDecloak();
        m_invisibleTime = 0;
        // The cool-down is as long as the longest invisibility allowed. It is set here and not in
        // StartDecloak, so it follows only a cloak ended by time or damage.
        m_cloakCooldown = m_commanderData->maxInvisibleMs;
    }
}
