// What the animation component answers about its animator tree and animation set beyond playing clips: nodes,
// weights and active layers, single channels of a clip, the root-motion node, mixer filters and snapshots.
#include "Anim/CAnimationComponent.h"

#include "Anim/AnimationClipTable.h"
#include "Anim/CustomSceneNodeAnimatorMixer.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Render/CustomSceneNodeNullAnimatorSet.h"

#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/collada/CTimelineController.h"

#include <cstring>
#include <string>

using vantor::Ptr;
using vantor::collada::ISceneNodeAnimator;

namespace {

// Position tracks are types 1 to 4, rotation tracks 5 to 9.
bool IsPositionChannel(uint32_t type) {
    return type >= 1 && type <= 4;
}
bool IsRotationChannel(uint32_t type) {
    return type >= 5 && type <= 9;
}

// Remembers layer 0's timeline clip and time and puts them back when it goes.
class TimelineKeeper {
public:
    explicit TimelineKeeper(vantor::collada::CTimelineController* timeline)
        : m_timeline(timeline), m_clip(timeline != nullptr ? timeline->getCurrentClip() : -1),
          m_time(timeline != nullptr ? timeline->getTime() : 0.0f) {}
    // Runs when the caller's scope ends, after its last Evaluate. The time is written last, so
    // selecting the clip cannot override it; a saved clip of -1 is skipped.
    ~TimelineKeeper() {
        if (m_timeline != nullptr) {
            if (m_timeline->getClipCount() != 0 && m_clip >= 0) {
                m_timeline->setCurrentClip(m_clip);
            }
            m_timeline->setTime(m_time);
        }
    }
    TimelineKeeper(const TimelineKeeper&) = delete;
    TimelineKeeper& operator=(const TimelineKeeper&) = delete;

private:
    // Borrowed, so the timeline has to outlive the keeper.
    vantor::collada::CTimelineController* m_timeline;
    int32_t m_clip;
    float m_time;
};

} // namespace

// A node whose animator is no blender, or a position past the weights, gives 0, which
// GetLayerWeight and ExtractRootMotion take as an input that adds nothing.
float CAnimationComponent::ChildWeight(const SNode& node, size_t child) const {
    const auto* blender = dynamic_cast<const vantor::collada::CSceneNodeAnimatorBlender*>(node.animator);
    if (blender == nullptr || child >= blender->getBlender().getWeightCount()) {
        return 0.0f;
    }
    return blender->getBlender().getWeight(static_cast<uint32_t>(child));
}

// Of two nodes with the same name the lower index wins. A null name gives -1, as the loop tests it
// before comparing.
int CAnimationComponent::FindNode(const char* name) const {
    for (int i = 0; name != nullptr && i < m_nodeCount; ++i) {
        if (m_nodes[static_cast<size_t>(i)].name == name) {
            return i;
        }
    }
    return -1;
}

// 0 stands for no such node; the tree loader refuses type names that map to 0, so the answer does
// not clash with a loaded node.
int32_t CAnimationComponent::GetNodeType(int node) const {
    return IsNode(node) ? m_nodes[static_cast<size_t>(node)].type : 0;
}

// Finds the layer by comparing animator pointers, so an input that is itself a node matches none
// and gives -1.
int CAnimationComponent::GetNodeLayer(int node, int childPosition) const {
    if (!IsNode(node)) {
        return -1;
    }
    const auto* blender =
        dynamic_cast<const vantor::collada::CSceneNodeAnimatorBlender*>(m_nodes[static_cast<size_t>(node)].animator);
    if (blender == nullptr || childPosition < 0 ||
        static_cast<uint32_t>(childPosition) >= blender->getAnimatorCount()) {
        return -1;
    }
    const ISceneNodeAnimator* child = blender->getAnimator(static_cast<uint32_t>(childPosition)).get();
    for (int i = 0; i < m_layerCount; ++i) {
        if (m_layers[static_cast<size_t>(i)].animator == child) {
            return i;
        }
    }
    return -1;
}

// Multiplies the weights on the way from a layer or node up to the root: a layer weighing 0.5 in a
// node that weighs 0.4 in the root gives 0.2. An index that no node lists as a child, such as the
// root's, gives 1.
float CAnimationComponent::GetLayerWeight(int32_t treeIndex) const {
    // Walks up one parent a step; a tree has no more steps than nodes.
    float weight = 1.0f;
    for (int step = 0; step <= m_nodeCount; ++step) {
        bool found = false;
        for (int n = 0; n < m_nodeCount && !found; ++n) {
            const SNode& node = m_nodes[static_cast<size_t>(n)];
            for (size_t c = 0; c < node.children.size(); ++c) {
                if (node.children[c] != treeIndex) {
                    continue;
                }
                const float w = ChildWeight(node, c);
                if (w == 0.0f) {
                    return 0.0f;
                }
                weight *= w;
                // Children lists hold node indices with kNodeIndexBit set, so the parent must be
                // looked for in that form; a bare 2 would mean layer 2.
                treeIndex = static_cast<int32_t>(static_cast<uint32_t>(n) | kNodeIndexBit);
                found = true;
                break;
            }
        }
        if (!found) {
            return weight;
        }
    }
    return weight;
}

// Sets up what root motion needs: the node, a filter that passes this node alone, and the indices
// of its position and rotation channels. Without an animation set it stops after the node.
void CAnimationComponent::SetRootMotionNode(const char* nodeName) {
    if (m_sceneNode == nullptr) {
        return;
    }
    m_rootMotionNode = nodeName != nullptr ? m_sceneNode->getSceneNodeFromName(nodeName) : nullptr;
    if (m_rootMotionNode == nullptr || m_animationSet == nullptr) {
        return;
    }
    const ISceneNodeAnimator* bound = HasTree() ? m_rootAnimator.get() : m_singleAnimator.get();
    const vantor::collada::CAnimationTreeCookie* cookie =
        HasTree() ? m_treeCookie.get() : (bound != nullptr ? bound->getTreeCookie().get() : nullptr);
    using Filter = vantor::collada::detail::CAnimationFilter;
    m_rootMotionFilter = new Filter(cookie, Filter::EIS_ALL);
    // Disabling comes first; after the next call it would switch the node off again.
    m_rootMotionFilter->disableAll();
    m_rootMotionFilter->enableTargetNode(m_rootMotionNode.get());
    // Channels name their target by UID, not by the name passed in.
    const char* uid = m_rootMotionNode->getUID();
    for (uint32_t i = 0; uid != nullptr && i < m_animationSet->getChannelCount(); ++i) {
        const auto& channel = m_animationSet->getChannel(i);
        if (channel.targetName == nullptr || std::strcmp(channel.targetName, uid) != 0) {
            continue;
        }
        // No break, because position and rotation sit in separate channels; if several of one kind
        // match, the last index stays.
        if (IsPositionChannel(channel.type)) {
            m_rootPositionChannel = static_cast<int32_t>(i);
        } else if (IsRotationChannel(channel.type)) {
            m_rootRotationChannel = static_cast<int32_t>(i);
        }
    }
}

// Leaves out untouched without an animator or with channel -1. The type behind out has to fit the
// channel: vector3df for position, quaternion for rotation.
void CAnimationComponent::Evaluate(ISceneNodeAnimator* animator, int32_t channel, float timeMs, void* out) {
    if (animator != nullptr && channel >= 0) {
        animator->computeTargetValue(static_cast<uint32_t>(channel), timeMs, out);
    }
}

// Samples the root position at the clip's two ends on layer 0 and scales the difference per axis:
// X going from 10 to 35 at scale 2 gives 50. Anything missing or out of range gives zero.
void CAnimationComponent::GetClipRootMotion(vantor::core::vector3df& out, int clip) {
    out = {0.0f, 0.0f, 0.0f};
    const auto clips = AnimationClipTableOf(m_animationSet.get());
    if (m_animationSet == nullptr || m_rootMotionNode == nullptr || m_rootPositionChannel < 0 || m_layerCount == 0 ||
        clip < 0 || clip >= clips.size()) {
        return;
    }
    SLayer& layer = m_layers[0];
    // Layer 0 may be playing another clip, so its clip and time are put back when the function
    // returns.
    const TimelineKeeper keep(layer.timeline);
    if (layer.timeline != nullptr && layer.timeline->getClipCount() != 0) {
        layer.timeline->setCurrentClip(clip);
    }
    const auto record = clips[clip];
    vantor::core::vector3df start;
    vantor::core::vector3df end;
    Evaluate(layer.animator, m_rootPositionChannel,
             static_cast<float>(SnapToFrame(record.get(vantor::collada::SAnimationClip::start))), &start);
    Evaluate(layer.animator, m_rootPositionChannel,
             static_cast<float>(record.get(vantor::collada::SAnimationClip::end)), &end);
    const vantor::core::vector3df& scale = m_owner->GetScale();
    out = {(end.X - start.X) * scale.X, (end.Y - start.Y) * scale.Y, (end.Z - start.Z) * scale.Z};
}

bool CAnimationComponent::SampleClipStart(int clip, const char* nodeName, uint32_t channelType, void* out) {
    const auto clips = AnimationClipTableOf(m_animationSet.get());
    if (m_sceneNode == nullptr || m_animationSet == nullptr || out == nullptr || m_layerCount == 0 ||
        nodeName == nullptr || clip < 0 || clip >= clips.size()) {
        return false;
    }
    const Ptr<vantor::scene::ISceneNode> node = m_sceneNode->getSceneNodeFromName(nodeName);
    const char* uid = node != nullptr ? node->getUID() : nullptr;
    if (uid == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < m_animationSet->getChannelCount(); ++i) {
        const auto& channel = m_animationSet->getChannel(i);
        // The type has to match exactly and the first match is sampled, unlike SetRootMotionNode,
        // which takes a range of types and keeps the last.
        if (channel.type != channelType || channel.targetName == nullptr || std::strcmp(channel.targetName, uid) != 0) {
            continue;
        }
        SLayer& layer = m_layers[0];
        const TimelineKeeper keep(layer.timeline);
        if (layer.timeline != nullptr && layer.timeline->getClipCount() != 0) {
            layer.timeline->setCurrentClip(clip);
        }
        const int32_t start = SnapToFrame(clips[clip].get(vantor::collada::SAnimationClip::start));
        Evaluate(layer.animator, static_cast<int32_t>(i), static_cast<float>(start), out);
        return true;
    }
    return false;
}

void CAnimationComponent::SampleRootRotation(int layerIndex, vantor::core::quaternion& out) {
    layerIndex = static_cast<int>(static_cast<uint32_t>(layerIndex) & ~kNodeIndexBit);
    if (m_rootMotionNode == nullptr || m_rootRotationChannel < 0 || !IsLayer(layerIndex)) {
        return;
    }
    SLayer& layer = m_layers[static_cast<size_t>(layerIndex)];
    // No keeper here: the layer's timeline is put on the layer's own clip and stays there.
    if (layer.timeline != nullptr && layer.timeline->getClipCount() != 0 && layer.clip >= 0) {
        layer.timeline->setCurrentClip(layer.clip);
    }
    // Layer time counts from the clip's start: start 2000 and time 350 sample at 2350.
    Evaluate(layer.animator, m_rootRotationChannel, static_cast<float>(static_cast<int64_t>(layer.start) + layer.time),
             &out);
}

// Checks what ApplyMixerFilter takes for granted, above all that filterIndex lies inside the
// filter list.
void CAnimationComponent::SetMixerFilter(int node, bool include, int filterIndex, bool additive) {
    const CComponentAnimated* data = GetAnimatedData();
    if (!IsNode(node) || data == nullptr || filterIndex < 0 ||
        static_cast<size_t>(filterIndex) >= data->filters.size()) {
        return;
    }
    const SNode& record = m_nodes[static_cast<size_t>(node)];
    if (record.type != kNodeMixer || record.animator == nullptr) {
        return;
    }
    if (m_sceneNode == nullptr) {
        // The mask is built against the scene node, so without one the request waits. It holds a
        // bare animator pointer, which is why ClearTree drops these requests together with the
        // animators.
        m_pendingFilters.push_back({record.animator, static_cast<uint8_t>(include ? 1 : 0), filterIndex,
                                    static_cast<uint8_t>(additive ? 1 : 0)});
        return;
    }
    ApplyMixerFilter(record.animator, include, filterIndex, additive);
}

// Indexes the filter list unchecked, so callers must pass an index that SetMixerFilter has
// accepted. An animator that is no mixer is passed over.
void CAnimationComponent::ApplyMixerFilter(ISceneNodeAnimator* animator, bool include, int filterIndex, bool additive) {
    auto* mixer = dynamic_cast<CustomSceneNodeAnimatorMixer*>(animator);
    const CComponentAnimated* data = GetAnimatedData();
    if (mixer == nullptr || data == nullptr || m_sceneNode == nullptr) {
        return;
    }
    // The mixer's track weights are made for its cookie.
    mixer->BindToTreeCookie(m_treeCookie);
    std::vector<std::string> names;
    for (const CContainerFilterNode& filterNode : data->filters[static_cast<size_t>(filterIndex)].nodes) {
        names.emplace_back(filterNode.name.c_str());
    }
    mixer->SetNodeMask(m_sceneNode.get(), names, include, additive);
}

// Works on layers built as null animators; other layers are left alone without a word.
void CAnimationComponent::CaptureLayerSnapshot(int layer) {
    if (!IsLayer(layer)) {
        return;
    }
    auto* snapshot = dynamic_cast<CustomSceneNodeNullAnimatorSet*>(m_layers[static_cast<size_t>(layer)].animator);
    if (snapshot == nullptr) {
        return;
    }
    // The snapshot is taken last, once the cookie is bound and the blending buffer has been
    // ensured.
    snapshot->setBoundCookie(m_treeCookie);
    snapshot->EnsureTrackBlendingBuffer();
    snapshot->takeSnapShot();
}

void CAnimationComponent::ReleaseLayerSnapshot(int layer) {
    if (!IsLayer(layer)) {
        return;
    }
    if (auto* snapshot = dynamic_cast<CustomSceneNodeNullAnimatorSet*>(m_layers[static_cast<size_t>(layer)].animator)) {
        snapshot->releaseSnapShot();
    }
}

// Repeating the call takes a new snapshot; kFlagPhysicsPose is what later lets ResetLayerFilter
// release it.
void CAnimationComponent::ApplyLayerFilter(int layer) {
    if (!IsLayer(layer) || (m_layers[static_cast<size_t>(layer)].flags & kFlagNullAnimator) == 0) {
        return;
    }
    CaptureLayerSnapshot(layer);
    m_layers[static_cast<size_t>(layer)].flags |= kFlagPhysicsPose;
}

// The flag guards the release: a second call in a row, or one on a layer without the flag, does
// nothing.
void CAnimationComponent::ResetLayerFilter(int layer) {
    if (!IsLayer(layer) || (m_layers[static_cast<size_t>(layer)].flags & kFlagPhysicsPose) == 0) {
        return;
    }
    ReleaseLayerSnapshot(layer);
    m_layers[static_cast<size_t>(layer)].flags &= ~kFlagPhysicsPose;
}
