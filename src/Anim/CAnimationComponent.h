#pragma once

#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CAnimationTreeCookie.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/collada/SAnimationEvent.h"
#include "vantor/collada/detail/CAnimationFilter.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/IEventsManager.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

class CComponentAnimated;
namespace vantor::collada {
class CTimelineController;
}
namespace pugi {
class xml_node;
}

// Message 0's parameter block: the clip of a layer reached its end.
struct SClipEndInfo {
    int32_t clip;
    int32_t layer;
};

// Message 2's parameter block: the root motion taken out of this frame's animation.
struct SRootMotionInfo {
    int32_t elapsedMs;
    // Scaled by the owner's scale.
    vantor::core::vector3df translation;
    vantor::core::quaternion rotation;
    // Units per second at the layers' speeds.
    vantor::core::vector3df velocity;
};

// Message 8's parameter block: a named event of layer 0's clip was passed.
struct STrackEventInfo {
    const char* name;
    int32_t unused;
};

// The behaviour of component type id 12: the animation player of an animated object. It owns one animation set
// read from the scene database its data names and one or more layers; each layer plays one clip of the set
// through its own animator and timeline. Every frame the component advances each layer's time itself, in whole
// milliseconds between clip bounds snapped to frames of 30 per second, places the timelines, lets the animators
// apply the poses at those times, and tells its listeners of ended clips (message 0) and of the named events of
// layer 0's clip (message 8). Without a tree file there is one layer, bound to the owner's scene node.
class CAnimationComponent : public IComponent {
public:
    // Messages to listeners.
    static constexpr int kMessageClipEnded = 0;
    static constexpr int kMessageRootMotion = 2;
    static constexpr int kMessageTrackEvent = 8;
    // Received: a game event of the state set's tracks, {id, value, layer}.
    static constexpr int kMessageTrigger = 9;
    // To the owner: 1 when layer 0 holds a static pose (the object may be drawn batched), 0 when it animates again.
    static constexpr int kMessageStaticPose = 36;
    // Trigger commands.
    static constexpr int32_t kCommandDamagePlayer = '0';
    static constexpr int32_t kCommandDamageOwner = '1';
    static constexpr int32_t kCommandReturnToPool = '@';

    // Layer flags; the play flags of PlayClip are kRootMotionMask and kFlagStaticPose.
    static constexpr uint32_t kRootMotionMask = 0x3F;
    static constexpr uint32_t kFlagStaticPose = 0x40;
    static constexpr uint32_t kFlagDirectionalChild = 0x80;
    static constexpr uint32_t kFlagNullAnimator = 0x100;
    static constexpr uint32_t kFlagLockedAtStart = 0x200;
    static constexpr uint32_t kFlagLockedAtMiddle = 0x400;
    static constexpr uint32_t kFlagPaused = 0x800;
    static constexpr uint32_t kFlagLoop = 0x1000;
    static constexpr uint32_t kFlagEndReached = 0x2000;
    // The layer holds the pose the physics left (ApplyLayerFilter).
    static constexpr uint32_t kFlagPhysicsPose = 0x4000;

    // Blend node types of the animator tree.
    static constexpr int32_t kNodeBlend = 1;
    static constexpr int32_t kNodeMixer = 2;
    static constexpr int32_t kNodeAdditive = 3;
    static constexpr int32_t kNodeMesh = 4;
    static constexpr int32_t kNodeBlend2d = 5;
    static constexpr int32_t kNodeDirectional = 6;
    static constexpr int32_t kNodeDirectionalMaster = 7;
    static constexpr int32_t kNodeCircular = 8;
    // A tree index with this bit names a blend node.
    static constexpr uint32_t kNodeIndexBit = 0x80000000u;
    // The layer masks are 32 bits wide; the builders recurse, so trees are kept shallow.
    static constexpr int kMaxTreeLayers = 32;
    static constexpr int kMaxTreeDepth = 64;

    // One playing clip.
    struct SLayer {
        int32_t clip = -1;
        int32_t length = 0;
        // The clip's start snapped to a frame, and its end as stored.
        int32_t start = 0;
        int32_t end = 0;
        int32_t startCorrection = 0;
        int32_t endCorrection = 0;
        float speed = 1.0f;
        // From the start of the playing direction: 0 or more and below length while playing.
        int32_t time = 0;
        int32_t previousTime = 0;
        // Held by the parent node's animator, or by the single animator without a tree.
        vantor::collada::ISceneNodeAnimator* animator = nullptr;
        // Held by the layer's animator.
        vantor::collada::CTimelineController* timeline = nullptr;
        // The events of the clip, reported by UpdateLayer; null without an event track and in a tree.
        vantor::Ptr<vantor::scene::IEventsManager> eventsManager;
        std::string name;
        uint32_t flags = 0;
    };

    // One blend node of the animator tree.
    struct SNode {
        vantor::collada::ISceneNodeAnimator* animator = nullptr;
        std::string name;
        int32_t type = 0;
        // Tree indices: a layer index, or a node index with bit 31 set.
        std::vector<int32_t> children;
    };

    // A mixer filter waiting for the scene node.
    struct PendingFilter {
        vantor::collada::ISceneNodeAnimator* mixer = nullptr;
        uint8_t include = 0;
        int32_t filterIndex = 0;
        uint8_t additive = 0;
    };

    explicit CAnimationComponent(CGameObject* owner);
    ~CAnimationComponent() override;

    // The data (a level record's own, or the template's), then the animation set and the layers.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void OnNodesChanged() override {
        m_stopped = false;
        m_ragdollAttached = false;
    }
    void Reset() override {}
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_ANIMATED; }
    // One byte, the data's save-state flag; with it layer 0's clip and loop flag.
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;

    // Builds the animation set and the layers from the data; called by CreateData.
    void LoadAnimators();
    // Binds the animators to the owner's scene node; part of Init.
    void BindSceneNode();

    // --- Playing: a layer or clip index out of range does nothing -------------------------------------------

    // Plays the clip on the layer from time 0 with the play flags. The clip the layer plays already restarts
    // keeping its speed and bounds; another clip gets its snapped bounds and speed 1.
    void PlayClip(int layer, int clip, uint32_t flags);
    void Play(int clip, uint32_t flags);
    void PlayByName(const char* name, uint32_t flags);
    // The data's default clip on layer 0 (clip 0 for an empty name), then layer 0's default speed and loop.
    // Nothing with a tree.
    void PlayDefault();
    // The default clip as PlayDefault plays it, leaving speed and loop alone.
    void PlayDefaultClip();

    // --- Time, speed, loop and pause -------------------------------------------------------------------------

    // Time and previous time become timeMs, the end-reached flag reachedEnd; the timeline is placed there.
    void SeekLayer(int layer, int32_t timeMs, bool reachedEnd);
    void SeekLayerKeepPrevious(int layer, int32_t timeMs, bool reachedEnd);
    // Time 0, end reached cleared; the timeline is not touched.
    void RewindLayer(int layer);
    void SetLayerTime(int layer, int32_t timeMs);
    void SetTime(int32_t timeMs) { SetLayerTime(0, timeMs); }
    void PauseLayer(int layer, bool paused);
    void SetLayerSpeed(int layer, float speed);
    void SetSpeed(float speed) { SetLayerSpeed(0, speed); }
    void SetLayerLoop(int layer, bool loop);
    void SetLoop(bool loop) { SetLayerLoop(0, loop); }

    // --- Queries: a layer out of range reads as an idle one -------------------------------------------------

    int GetLayerCount() const { return m_layerCount; }
    // Layer 0's clip; -1 without layers.
    int GetCurrentClip() const { return m_layerCount > 0 ? m_layers[0].clip : -1; }
    int32_t GetLength(int layer) const;
    int32_t GetLayerLength(int layer) const { return GetLength(layer); }
    int32_t GetTime(int layer) const;
    int32_t GetLayerTime(int layer) const { return GetTime(layer); }
    int32_t GetCurrentTime(int layer) const { return GetTime(layer); }
    float GetLayerSpeed(int layer) const;
    bool IsLayerLooping(int layer) const;
    bool IsLayerPaused(int layer) const;
    // True without layers, or when the layer reached its end and does not loop.
    bool IsLayerFinished(int layer) const;
    bool IsFinished() const { return IsLayerFinished(0); }
    bool HasLayerReachedEnd(int layer) const;
    // Bit i set for each layer i (below 32) that reaches the pose through non-zero blend weights; 1 without a
    // tree.
    uint32_t GetActiveLayerMask() const;
    bool IsRootMotionActive() const { return m_rootMotionActive; }
    // The first clip whose name equals name exactly; -1 when none.
    int FindClip(const char* name) const;
    // The first layer of that name; -1 when none.
    int FindLayer(const char* name) const;
    // The clip's stored end minus its snapped start; 0 without an animation set or for a bad index, and for a
    // clip that ends before it starts.
    int32_t GetClipDuration(int clip) const;
    const SLayer* GetLayer(int layer) const { return IsLayer(layer) ? &m_layers[static_cast<size_t>(layer)] : nullptr; }
    const vantor::Ptr<vantor::collada::CAnimationSet>& GetAnimationSet() const { return m_animationSet; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetSceneNode() const { return m_sceneNode; }

    // A stored clip start in milliseconds snapped to a frame of 30 per second, as single-precision frames do:
    // 1000 becomes 999 (30 frames of 33.333332 ms, truncated), so the first frame samples the first key.
    // Starts whose snapped value leaves the 32-bit range saturate at its ends.
    static int32_t SnapToFrame(int32_t startMs);
    // End minus start, within 0 to INT32_MAX.
    static int32_t ClipLength(int32_t start, int32_t end);

    // While set (by the ragdoll that owns the pose) no layer advances or ends; the poses are still applied.
    void SetStopped(bool stopped) { m_stopped = stopped; }
    bool IsStopped() const { return m_stopped; }
    // While set a ragdoll's limbs pose the skeleton: the layers stand still and no pose is applied.
    void SetRagdollAttached(bool attached) {
        m_ragdollAttached = attached;
        m_stopped = attached;
    }
    bool IsRagdollAttached() const { return m_ragdollAttached; }

    // --- Listeners: at most ten, one per component type ------------------------------------------------------

    void AddEndListener(IComponent* listener) { m_endListeners.Add(listener); }
    void RemoveEndListener(IComponent* listener) { m_endListeners.Remove(listener); }
    void AddRootMotionListener(IComponent* listener) { m_rootMotionListeners.Add(listener); }
    void RemoveRootMotionListener(IComponent* listener) { m_rootMotionListeners.Remove(listener); }
    void AddTrackEventListener(IComponent* listener) { m_trackEventListeners.Add(listener); }
    const CListenerSet& GetEndListeners() const { return m_endListeners; }
    const CListenerSet& GetRootMotionListeners() const { return m_rootMotionListeners; }

    // --- The animator tree file ---------------------------------------------------------------------------

    // Reads the data's tree file and builds the layers, nodes and tree cookie from it; false (logged, no
    // layers) for a file that is missing, malformed, without "root", with an unknown element or node type,
    // more than 32 layers or a depth past 64.
    bool LoadAnimatorTreeFile();
    // The "animator" elements, and the "node" and "root" elements, of an element's subtree (itself included).
    static int CountTreeLayers(const pugi::xml_node& element);
    static int CountTreeNodes(const pugi::xml_node& element);
    // Builds the element and its subtree into the next layer or node records; the tree index, or -1 for an
    // element the tree cannot hold.
    int32_t LoadAnimatorTree(const pugi::xml_node& element, int depth = 0);
    int GetNodeCount() const { return m_nodeCount; }
    const SNode* GetNode(int node) const { return IsNode(node) ? &m_nodes[static_cast<size_t>(node)] : nullptr; }
    int32_t GetRootIndex() const { return m_rootIndex; }

    // --- Tree queries, root motion and filters: a bad node, layer or filter index does nothing ------------

    // The first node of exactly that name; -1 when none.
    int FindNode(const char* name) const;
    // The node's type; 0 for a bad index.
    int32_t GetNodeType(int node) const;
    // The layer whose animator is the node's child at that position; -1 when none.
    int GetNodeLayer(int node, int childPosition) const;
    // The product of the blend weights from the tree index up to the root; 1 for the root.
    float GetLayerWeight(int32_t treeIndex) const;
    // The displacement of the root-motion node over the whole clip, scaled by the owner; zero without one.
    void GetClipRootMotion(vantor::core::vector3df& out, int clip);
    // Evaluates the first channel of the type on the named node at the clip's start into out; false when
    // there is none. Layer 0's timeline keeps its clip and time.
    bool SampleClipStart(int clip, const char* nodeName, uint32_t channelType, void* out);
    // The root-motion node's rotation on the layer at its time; out untouched without one.
    void SampleRootRotation(int layer, vantor::core::quaternion& out);
    // Chooses the node (by name, case ignored) whose motion is taken out, and its channels.
    void SetRootMotionNode(const char* nodeName);
    const vantor::Ptr<vantor::scene::ISceneNode>& GetRootMotionNode() const { return m_rootMotionNode; }
    int32_t GetRootPositionChannel() const { return m_rootPositionChannel; }
    int32_t GetRootRotationChannel() const { return m_rootRotationChannel; }
    const vantor::core::vector3df& GetRootVelocity() const { return m_rootVelocity; }
    // The next frame's root motion (move and turn) is the layer's own, not weighed against the layers it blends
    // with, so that a move built on one row's motion covers all of it while the row still fades in; the pose
    // keeps the tree's blend. Good for one frame: whoever needs it asks again each frame.
    void TakeNextRootMotionFromLayer(int32_t layer) { m_rootMotionLayer = layer; }
    // Limits a mixer node's second input to the nodes of the data's filter (include) or to all but them;
    // waits for the scene node when it is not bound yet.
    void SetMixerFilter(int node, bool include, int filterIndex, bool additive);
    const std::vector<PendingFilter>& GetPendingFilters() const { return m_pendingFilters; }
    // A null layer ("isnull") captures the current pose, or lets it go.
    void CaptureLayerSnapshot(int layer);
    void ReleaseLayerSnapshot(int layer);
    // The physics layer's filter: the layer (a null layer of the tree) takes the skeleton's pose as the ragdoll
    // left it, so that the blend away from that layer starts where the body lies; reset lets the pose go. A
    // layer out of range, or one that plays clips, is left alone.
    void ApplyLayerFilter(int layer);
    void ResetLayerFilter(int layer);
    bool IsLayerFiltered(int layer) const {
        return IsLayer(layer) && (m_layers[static_cast<size_t>(layer)].flags & kFlagPhysicsPose) != 0;
    }
    // The motion of the root-motion node during this step, over the tree index's layers; false when no
    // contributing layer takes motion out.
    bool ExtractRootMotion(int32_t treeIndex, vantor::core::vector3df& translation, vantor::core::quaternion& rotation,
                           vantor::core::vector3df& nodePosition, vantor::core::quaternion& nodeRotation,
                           vantor::core::vector3df& velocity, int depth = 0) const;

    // Called by the state-tree reader and the NPC component; nothing to do.
    void OnMixerLoaded() {}
    void OnRagdollAttached() {}

    // The events callback of layer 0's events manager: the user word is the component.
    static void OnAnimationEvent(const vantor::collada::SAnimationEvent* event, void* component);

private:
    const CComponentAnimated* GetAnimatedData() const;
    bool IsLayer(int layer) const { return layer >= 0 && layer < m_layerCount; }
    bool HasTree() const { return m_rootAnimator != nullptr; }
    bool IsNode(int node) const { return node >= 0 && node < m_nodeCount; }
    // The blend weight of a node's child; 0 past its weights.
    float ChildWeight(const SNode& node, size_t child) const;
    bool ExtractLayerRootMotion(const SLayer& layer, vantor::core::vector3df& translation,
                                vantor::core::quaternion& rotation, vantor::core::vector3df& nodePosition,
                                vantor::core::quaternion& nodeRotation, vantor::core::vector3df& velocity) const;
    // Applies a mixer filter on the bound scene node.
    void ApplyMixerFilter(vantor::collada::ISceneNodeAnimator* mixer, bool include, int filterIndex, bool additive);
    // Evaluates a channel of the animation set by the animator at the time.
    static void Evaluate(vantor::collada::ISceneNodeAnimator* animator, int32_t channel, float timeMs, void* out);
    void ExtractAndReport(int elapsedMs, int32_t ownLayer);
    void ClearTree();
    // Advances one layer; false when it is to be reported as ended.
    bool UpdateLayer(int layer, int elapsedMs);
    // The layer's clip position: start + time forward, end - time backwards.
    static int32_t ClipPosition(const SLayer& layer);
    // The same for another time of the layer, saturating at the 32-bit range.
    static int32_t PositionAt(const SLayer& layer, int32_t time);
    static void PlaceTimeline(const SLayer& layer);
    void SynchronizeDirectionalNodes();
    void AddActiveLayers(int32_t treeIndex, uint32_t& mask, int depth) const;
    void SendStaticPose(bool reached);
    void NotifyEnds();
    // Sends the message to every enabled listener of the set; the count is read again after each call.
    static void Tell(const CListenerSet& listeners, int message, void* parameter);
    void ApplyTriggerDamage(CGameObject* target, int32_t value);

    vantor::Ptr<vantor::scene::ISceneNode> m_sceneNode;
    int32_t m_layerCount = 0;
    int32_t m_nodeCount = 0;
    vantor::Ptr<vantor::collada::CAnimationSet> m_animationSet;
    std::vector<SLayer> m_layers;
    std::vector<SNode> m_nodes;
    vantor::Ptr<vantor::collada::ISceneNodeAnimator> m_singleAnimator;
    vantor::Ptr<vantor::collada::ISceneNodeAnimator> m_rootAnimator;
    int32_t m_rootIndex = 0;
    bool m_rootMotionActive = false;
    CListenerSet m_endListeners;
    CListenerSet m_rootMotionListeners;
    CListenerSet m_trackEventListeners;
    IComponent* m_collision = nullptr;
    uint32_t m_endMask = 0;
    bool m_stopped = false;
    bool m_ragdollAttached = false;
    bool m_staticPoseSent = false;
    vantor::Ptr<vantor::collada::CAnimationTreeCookie> m_treeCookie;
    std::vector<PendingFilter> m_pendingFilters;
    // Every animator of the tree; the layer and node records point into them.
    std::vector<vantor::Ptr<vantor::collada::ISceneNodeAnimator>> m_treeAnimators;
    vantor::Ptr<vantor::collada::detail::CAnimationFilter> m_rootMotionFilter;
    vantor::Ptr<vantor::scene::ISceneNode> m_rootMotionNode;
    int32_t m_rootPositionChannel = -1;
    int32_t m_rootRotationChannel = -1;
    vantor::core::vector3df m_rootVelocity;
    // The layer whose own root motion the next frame reports; -1 for the whole tree's.
    int32_t m_rootMotionLayer = -1;
};
