/*
 * Resolves each channel of an animation set to the address its values are written to, and sorts
 * the channels into the index lists that evaluations walk. Binding runs in the constructor when a
 * root is given and again on bindTargets; it branches on the numeric channel type, and a failed
 * lookup leaves the target null. The lists are built separately: setFilter and setOverride just
 * raise the dirty flag, and rebuildLists has to run before the lists show the change.
 */
#include "vantor/collada/CAnimationTreeCookie.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CMorphingMesh.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/EmitterParameterChannels.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/collada/animation_track/CMaterialApplicatorInfo.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cstring>
#include <numeric>

namespace vantor::collada {

namespace {

// A cookie without a set points at these two, so its size and offset pointers are never null and
// its channel count comes out as 0.
const std::vector<uint8_t> kCookieWithoutSetSizes;
const std::vector<uint16_t> kCookieWithoutSetOffsets;

// Channel types by what they animate.
bool isNodeChannel(uint32_t type) {
    // Type 24 lies outside the run but is looked up by node UID like the rest.
    return (type >= 1 && type <= 13) || type == 24;
}
bool isCameraChannel(uint32_t type) {
    return type >= 14 && type <= 17;
}
bool isLightChannel(uint32_t type) {
    return type == 19 || type == 20;
}
bool isMaterialParameterChannel(uint32_t type) {
    // Type 30, the material as a whole, is tested apart from these because they also need a
    // parameter ID.
    return type >= 114 && type <= 119;
}

} // namespace

CAnimationTreeCookie::CAnimationTreeCookie(scene::ISceneNode* root, const ISceneNodeAnimator& animator)
    : CAnimationTreeCookie(root, animator.getAnimationSet()) {}

// The set's size and offset vectors are pointed to, not copied; the counted reference in
// m_animationSet keeps them alive as long as the cookie.
CAnimationTreeCookie::CAnimationTreeCookie(scene::ISceneNode* root, const Ptr<CAnimationSet>& animationSet)
    : m_weakReference(new IWeakReference(this)), m_animationSet(animationSet),
      m_valueSizes(animationSet != nullptr ? &animationSet->getValueSizes() : &kCookieWithoutSetSizes),
      m_valueOffsets(animationSet != nullptr ? &animationSet->getValueOffsets() : &kCookieWithoutSetOffsets) {
    const auto channelCount = static_cast<uint32_t>(m_valueSizes->size());
    m_allList = new CAnimationTargets(channelCount);
    m_overrideList = new CAnimationTargets(channelCount);
    m_restList = new CAnimationTargets(channelCount);
    m_targets.assign(channelCount, nullptr);
    m_applicatorInfos.resize(channelCount);
    // The 0u makes the sum run in unsigned int: sizes 200 and 100 give 300, where a byte would
    // wrap to 44.
    m_totalValueSize = std::accumulate(m_valueSizes->begin(), m_valueSizes->end(), 0u);
    if (root != nullptr) {
        // During construction this virtual call reaches this class's bindTargets, even when the
        // object being built is of a derived class.
        bindTargets(root);
    }
}

CAnimationTreeCookie::~CAnimationTreeCookie() {
    // Filters and weights that outlive the cookie see it gone.
    m_weakReference->clearTarget();
}

CAnimationTreeCookie* CAnimationTreeCookie::fromWeakReference(const IWeakReference* reference) {
    // The cast is unchecked, so the reference must be one that a cookie made for itself.
    return reference != nullptr ? static_cast<CAnimationTreeCookie*>(reference->getTarget()) : nullptr;
}

void CAnimationTreeCookie::setFilter(const Ptr<detail::CAnimationFilter>& filter) {
    m_filter = filter;
    m_dirty = true;
}

void CAnimationTreeCookie::setOverride(const Ptr<CAnimationChannelOverride>& channelOverride) {
    m_override = channelOverride;
    m_dirty = true;
}

const CAnimationTargets& CAnimationTreeCookie::getActiveList() const {
    switch (m_mode) {
    case EM_OVERRIDE:
        return *m_overrideList;
    case EM_REST:
        // rebuildLists fills the rest list only while an override is set; without one the full
        // list takes its place.
        return m_override != nullptr ? *m_restList : *m_allList;
    default:
        return *m_allList;
    }
}

void CAnimationTreeCookie::rebuildLists() {
    if (!m_dirty) {
        return;
    }
    const detail::CAnimationFilter* filter = m_filter.get();
    const detail::CAnimationFilter* covered = m_override != nullptr ? m_override->getFilter().get() : nullptr;
    std::vector<uint16_t>& all = m_allList->getIndices();
    all.clear();
    if (m_override != nullptr) {
        m_overrideList->getIndices().clear();
        m_restList->getIndices().clear();
    }
    // With an override, each enabled channel lands in exactly one of the two partial lists. If the
    // filter lets 0, 1 and 3 through and the override covers 1 and 2, the full list is 0, 1, 3,
    // the override list 1 and the rest list 0, 3; channel 2 is in none.
    for (uint32_t channel = 0; channel < getChannelCount(); ++channel) {
        const bool enabled = filter == nullptr || filter->isTargetEnabled(channel);
        if (enabled) {
            all.push_back(static_cast<uint16_t>(channel));
        }
        if (m_override != nullptr) {
            // An override without a filter covers nothing, so the enabled channels all go to the
            // rest list.
            const bool isCovered = covered != nullptr && covered->isTargetEnabled(channel);
            if (enabled && isCovered) {
                m_overrideList->getIndices().push_back(static_cast<uint16_t>(channel));
            } else if (enabled && !isCovered) {
                m_restList->getIndices().push_back(static_cast<uint16_t>(channel));
            }
        }
    }
    m_dirty = false;
}

void CAnimationTreeCookie::bindTargets(scene::ISceneNode* root) {
    for (uint32_t channel = 0; channel < getChannelCount(); ++channel) {
        // Cleared first because bindChannel writes only on success; otherwise a channel not found
        // in the new tree would keep its old pointer. A null root therefore just clears.
        m_targets[channel] = nullptr;
        m_applicatorInfos[channel].reset();
        if (root != nullptr) {
            bindChannel(channel, *root);
        }
    }
}

void CAnimationTreeCookie::unbindTargets() {
    // The applicator infos stay until the next bindTargets resets them.
    std::fill(m_targets.begin(), m_targets.end(), nullptr);
}

void CAnimationTreeCookie::bindChannel(uint32_t channel, scene::ISceneNode& root) {
    const CAnimationSet::SChannelDescriptor& descriptor = m_animationSet->getChannel(channel);
    const uint32_t type = descriptor.type;
    const char* name = descriptor.targetName;
    // Every rotation type, the angle types among them, binds its node.
    if (isNodeChannel(type)) {
        if (const Ptr<scene::ISceneNode> node = root.getSceneNodeFromUID(name)) {
            // The counted pointer ends with this scope, so the stored address is good only while
            // the tree keeps the node.
            m_targets[channel] = node.get();
        }
        return;
    }
    // The other targets are registered with a scene database's root.
    auto* sceneRoot = dynamic_cast<CRootSceneNode*>(&root);
    if (sceneRoot == nullptr) {
        return;
    }
    if (isCameraChannel(type)) {
        if (const Ptr<CColladaCameraSceneNode> camera = sceneRoot->findCamera(name)) {
            // Converted to the base class before it becomes a void*: whoever casts the target back
            // must use this same type, since a derived object's address may differ from its
            // base's.
            m_targets[channel] = static_cast<scene::CCameraSceneNode*>(camera.get());
        }
    } else if (type == 18) {
        // The database's weights count the targets from 0; the mesh keeps its base mesh first.
        if (CMorphingMesh* mesh = sceneRoot->findMorphingMesh(name)) {
            // Component 0 takes slot 1, component 2 takes slot 3.
            m_targets[channel] = mesh->getTargetWeightSlot(uint32_t{descriptor.component} + 1);
        }
    } else if (isLightChannel(type)) {
        if (const Ptr<scene::CLightSceneNode> light = sceneRoot->findLight(name)) {
            // The target is the light's data, so looking this channel up by its scene node does
            // not match.
            m_targets[channel] = light->getLight().get();
        }
    } else if (type == 30 || isMaterialParameterChannel(type)) {
        const Ptr<video::CMaterial> material = sceneRoot->getMaterialInstanceByName(name, nullptr);
        if (material == nullptr) {
            return;
        }
        if (type == 30) {
            m_targets[channel] = material.get();
            return;
        }
        const char* parameter = descriptor.parameterName;
        const video::CMaterialRenderer* renderer = material->getMaterialRenderer().get();
        // 0xFFFF stands for no ID, whether the name or the renderer is missing or the renderer
        // does not know the parameter; the channel then stays unbound.
        const uint16_t id =
            parameter != nullptr && renderer != nullptr ? renderer->getParameterID(parameter, 0) : uint16_t{0xFFFF};
        if (id != 0xFFFF) {
            m_targets[channel] = material.get();
            m_applicatorInfos[channel] = std::make_unique<animation_track::CMaterialApplicatorInfo>(parameter, id);
        }
    } else if (const SEmitterParameterChannel* emitter = findEmitterParameterChannel(type)) {
        // The storage of the particle system's parameter; a gated parameter only while its gate is on.
        const Ptr<IParticleSystemSceneNode> system = sceneRoot->findParticleSystem(name);
        if (system == nullptr) {
            return;
        }
        // The gate is read only while binding, so a later change of it shows at the next
        // bindTargets.
        if (emitter->gate != nullptr) {
            const void* gate = system->getParameter(emitter->gate);
            uint32_t gateWord = 0;
            if (gate != nullptr) {
                // The gate is untyped storage, hence the copy of its raw bytes: any nonzero bit
                // pattern counts as on, and a missing gate leaves 0, which is off.
                std::memcpy(&gateWord, gate, sizeof gateWord);
            }
            if (gateWord == 0) {
                return;
            }
        }
        m_targets[channel] = system->getParameter(emitter->parameter);
    }
}

} // namespace vantor::collada
