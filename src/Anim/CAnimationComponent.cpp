/*
 * Plays the clips of a COLLADA animation set on the owner's scene node, either through one layer
 * or through an animator tree with several. CreateData loads the set, Init binds the node and,
 * without a tree, starts the default clip. Update then moves the layer times, places the
 * timelines, lets the animator apply the pose and tells the listeners which clips ended. A layer's
 * time counts up from 0 in both play directions, and PositionAt turns it into a position in the
 * clip. The flags of each layer and m_endMask carry the results from one step to the next.
 */
#include "Anim/CAnimationComponent.h"

#include "Anim/AnimationClipTable.h"
#include "Anim/CStatesSetComponent.h"
#include "Anim/CustomSceneNodeAnimatorSet.h"
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Player/TDamageInfo.h"
#include "Render/CustomTimelineController.h"

#include "vantor/collada/CAnimationEventsManager.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using vantor::Ptr;
using vantor::collada::CAnimationSet;
using vantor::collada::CColladaDatabase;
using vantor::collada::SAnimationClip;

namespace {

// The bits PlayClip clears before it sets the play flags.
constexpr uint32_t kAnimationPlayClearedFlags = CAnimationComponent::kRootMotionMask |
                                                CAnimationComponent::kFlagStaticPose |
                                                CAnimationComponent::kFlagPaused | CAnimationComponent::kFlagEndReached;

} // namespace

CAnimationComponent::CAnimationComponent(CGameObject* owner) : IComponent(owner) {}

CAnimationComponent::~CAnimationComponent() {
    m_sceneNode = nullptr;
    m_rootAnimator = nullptr;
    m_singleAnimator = nullptr;
    m_treeCookie = nullptr;
    m_animationSet = nullptr;
    m_treeAnimators.clear();
    m_rootMotionNode = nullptr;
    m_rootMotionFilter = nullptr;
    for (SLayer& layer : m_layers) {
        // A manager somebody else still holds must not call back into a destroyed component.
        if (auto* manager = dynamic_cast<vantor::collada::CAnimationEventsManager*>(layer.eventsManager.get())) {
            manager->setCallback(nullptr, nullptr);
        }
        layer.eventsManager = nullptr;
        layer.animator = nullptr;
        layer.timeline = nullptr;
    }
    m_layers.clear();
    m_nodes.clear();
    m_pendingFilters.clear();
}

const CComponentAnimated* CAnimationComponent::GetAnimatedData() const {
    return ComponentDataCast<CComponentAnimated>(m_data);
}

// --- Creation and binding ---------------------------------------------------------------------------------------

void CAnimationComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    LoadAnimators();
    // With no clip set, the first PlayClip on a layer sees a change and reads start, end and
    // length, even when it asks for clip 0.
    for (SLayer& layer : m_layers) {
        layer.clip = -1;
    }
}

void CAnimationComponent::LoadAnimators() {
    // The old animators and the old set go before anything is loaded, so an empty file name or a
    // file that is not found leaves the component without a set.
    ClearTree();
    m_singleAnimator = nullptr;
    m_animationSet = nullptr;
    const CComponentAnimated* data = GetAnimatedData();
    if (data == nullptr || data->animationFile.empty()) {
        return;
    }
    const CColladaDatabase database(data->animationFile.c_str());
    if (database.getFile() == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "Animation file not found: %s", data->animationFile.c_str());
        return;
    }
    m_animationSet = new CAnimationSet;
    m_animationSet->addAnimationDatabase(database);
    m_animationSet->compile();
    if (!data->treeFile.empty()) {
        LoadAnimatorTreeFile();
        return;
    }

    SLayer layer;
    // The layer and the animator share this timeline: PlaceTimeline sets the time on it, and the
    // animator takes its pose from there without adding time of its own.
    const Ptr<CustomTimelineController> timeline(new CustomTimelineController(0));
    const Ptr<CustomSceneNodeAnimatorSet> animator(new CustomSceneNodeAnimatorSet(m_animationSet));
    animator->setTimelineController(timeline);
    timeline->setClips(AnimationClipTableOf(m_animationSet.get()));
    layer.animator = animator.get();
    layer.timeline = timeline.get();
    // The component reports the clip's events itself, from UpdateLayer, at the times it sets.
    layer.eventsManager = animator->getEventsManager();
    if (auto* manager = dynamic_cast<vantor::collada::CAnimationEventsManager*>(layer.eventsManager.get())) {
        manager->setCallback(&CAnimationComponent::OnAnimationEvent, this);
    }
    // Must come after the layer has taken its own hold on the manager, because the animator gives
    // the manager up here.
    animator->dropEventsManager();
    m_singleAnimator = animator;
    m_layers.push_back(std::move(layer));
    m_layerCount = 1;
}

void CAnimationComponent::Init() {
    // The state set's track events arrive in OnMessage, which carries out their damage and pool
    // commands.
    if (auto* states = dynamic_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetTrackEventListeners().Add(this);
    }
    m_stopped = false;
    // A static pose left from before would make Update return early for good, so it is taken back,
    // and the owner is told, before anything plays.
    if (m_staticPoseSent) {
        SendStaticPose(false);
    }
    const CComponentAnimated* data = GetAnimatedData();
    if (data != nullptr && !data->treeFile.empty()) {
        if (m_owner->GetSceneNode() != nullptr) {
            BindSceneNode();
        }
    } else {
        // PlayDefault needs no scene node, so the clip is chosen first. Once the node is bound,
        // Update(0) applies the clip's first pose without letting time pass.
        PlayDefault();
        if (m_owner->GetSceneNode() != nullptr) {
            BindSceneNode();
            Update(0);
        }
    }
    m_collision = m_owner->GetComponent(COMPONENT_COLLISION);
}

void CAnimationComponent::BindSceneNode() {
    m_sceneNode = m_owner->GetSceneNode();
    if (m_sceneNode == nullptr) {
        return;
    }
    // Without a tree cookie there is at most the single animator, which attaches to the node
    // directly and knows no mixer filters.
    if (m_treeCookie == nullptr) {
        if (m_singleAnimator != nullptr) {
            m_singleAnimator->onAttach(m_sceneNode.get());
        }
        return;
    }
    // The order matters: the cookie gets its targets first, then the waiting filters are applied,
    // and the root animator binds last, through the same cookie.
    m_treeCookie->bindTargets(m_sceneNode.get());
    // Filters set before the node was there; one past the data's filters is dropped.
    const CComponentAnimated* data = GetAnimatedData();
    // The list is taken out and emptied before the walk, so a filter queued while these are
    // applied would start a new list and not change the one being walked.
    const std::vector<PendingFilter> pending = std::move(m_pendingFilters);
    m_pendingFilters.clear();
    for (const PendingFilter& filter : pending) {
        if (data != nullptr && filter.filterIndex >= 0 &&
            static_cast<size_t>(filter.filterIndex) < data->filters.size()) {
            ApplyMixerFilter(filter.mixer, filter.include != 0, filter.filterIndex, filter.additive != 0);
        }
    }
    if (m_rootAnimator != nullptr) {
        m_rootAnimator->bindTargets(m_sceneNode.get(), m_treeCookie);
    }
}

// --- Playing ----------------------------------------------------------------------------------------------------

namespace {

// Callers add in 64 bits and clamp here, because overflow in signed 32-bit arithmetic is
// undefined.
int32_t SaturatedInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// Rounds a start time to the nearest frame at 30 frames per second and drops the fraction of the
// result. For 60 ms, 60 / 33.33 + 0.5 is 2.3, so it takes frame 2, at 66.67 ms, and returns 66.
int32_t CAnimationComponent::SnapToFrame(int32_t startMs) {
    constexpr float kFrameMs = 33.333332f;
    const float frames = std::floor(static_cast<float>(startMs) / kFrameMs + 0.5f);
    // Near the ends of the range the snapped product leaves it (a start read from a database): it saturates.
    const float snapped = frames * kFrameMs;
    // The largest int32_t has no exact float, so the test uses the next float above it; casting a
    // value that large would be undefined. The lower limit is exact and needs only the max below.
    if (snapped >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(std::max(snapped, -2147483648.0f));
}

int32_t CAnimationComponent::ClipLength(int32_t start, int32_t end) {
    // Bounds come from a database: a clip that ends before it starts has no length, and one longer than the
    // range keeps the longest length the layer's time can count.
    return static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(end) - start, 0, std::numeric_limits<int32_t>::max()));
}

// Turns a layer's time into a position between the clip's bounds. With start 100 and end 600, time
// 50 stands at 150 when playing forward and at 550 when the speed is negative.
int32_t CAnimationComponent::PositionAt(const SLayer& layer, int32_t time) {
    // A NaN speed plays forward.
    return !(layer.speed < 0.0f) ? SaturatedInt32(static_cast<int64_t>(layer.start) + time)
                                 : SaturatedInt32(static_cast<int64_t>(layer.end) - time);
}

void CAnimationComponent::PlayClip(int layerIndex, int clip, uint32_t flags) {
    if (!IsLayer(layerIndex) || clip < 0) {
        return;
    }
    const auto clips = AnimationClipTableOf(m_animationSet.get());
    // A clip past the table would read past the database's clip records.
    if (!clips.empty() && clip >= clips.size()) {
        return;
    }
    SLayer& layer = m_layers[static_cast<size_t>(layerIndex)];
    // Only a change of clip reads the bounds again and resets the speed to 1. Playing the same
    // clip again rewinds it and keeps the speed that was set for it.
    if (clip != layer.clip) {
        if (!clips.empty()) {
            const auto record = clips[clip];
            const int32_t storedStart = record.get(SAnimationClip::start);
            layer.start = SnapToFrame(storedStart);
            // Keeps how far the snap moved the start: a stored start of 60 becomes 66, which
            // leaves a correction of 6. The end is not snapped, so its correction is 0.
            layer.startCorrection = SaturatedInt32(static_cast<int64_t>(layer.start) - storedStart);
            layer.end = record.get(SAnimationClip::end);
            layer.endCorrection = 0;
            layer.length = ClipLength(layer.start, layer.end);
        }
        layer.clip = clip;
        layer.speed = 1.0f;
        if (layer.timeline != nullptr && layer.timeline->getClipCount() != 0) {
            layer.timeline->setCurrentClip(clip);
        }
    }
    // Of the caller's flags only the root motion and static pose bits count. Layer bits outside
    // kAnimationPlayClearedFlags, such as kFlagLoop, stay as they were, so looping is changed
    // through SetLayerLoop.
    const uint32_t playFlags = flags & (kRootMotionMask | kFlagStaticPose);
    layer.time = 0;
    layer.flags = (layer.flags & ~kAnimationPlayClearedFlags) | playFlags;
    // Update does nothing while a static pose is marked as sent, so a new clip has to take it back
    // or it would never move.
    if (m_staticPoseSent) {
        SendStaticPose(false);
    }
    // The mask has 32 bits, and a shift by 32 or more would be undefined. Layers beyond that play
    // but have no end bit.
    if (layerIndex < 32) {
        m_endMask &= ~(1u << layerIndex);
    }
    m_rootMotionActive = playFlags != 0;
    // When this call brings no bits, root motion stays active as long as some layer still carries
    // a root motion bit.
    for (int i = 0; !m_rootMotionActive && i < m_layerCount; ++i) {
        m_rootMotionActive = (m_layers[static_cast<size_t>(i)].flags & kRootMotionMask) != 0;
    }
}

void CAnimationComponent::Play(int clip, uint32_t flags) {
    if (m_layerCount > 0 && clip != -1) {
        PlayClip(0, clip, flags);
    }
}

void CAnimationComponent::PlayByName(const char* name, uint32_t flags) {
    const int clip = FindClip(name);
    // An unknown name changes nothing: the clip that is playing goes on.
    if (clip >= 0) {
        PlayClip(0, clip, flags);
    }
}

void CAnimationComponent::PlayDefaultClip() {
    const CComponentAnimated* data = GetAnimatedData();
    if (data == nullptr) {
        return;
    }
    // An empty default name means clip 0, while a name that is not in the table starts nothing.
    const int clip = data->defaultClip.empty() ? 0 : FindClip(data->defaultClip.c_str());
    if (clip >= 0) {
        PlayClip(0, clip, 0);
    }
}

void CAnimationComponent::PlayDefault() {
    const CComponentAnimated* data = GetAnimatedData();
    if (data == nullptr || !data->treeFile.empty()) {
        return;
    }
    PlayDefaultClip();
    if (m_layerCount > 0) {
        // Speed and loop follow the play call because PlayClip sets the speed back to 1 when the
        // clip changes.
        m_layers[0].speed = data->defaultSpeed;
        SetLayerLoop(0, data->defaultLoop);
    }
}

// --- Time, speed, loop and pause --------------------------------------------------------------------------------

int32_t CAnimationComponent::ClipPosition(const SLayer& layer) {
    return PositionAt(layer, layer.time);
}

void CAnimationComponent::PlaceTimeline(const SLayer& layer) {
    if (layer.timeline != nullptr) {
        layer.timeline->setTime(static_cast<float>(ClipPosition(layer)));
    }
}

void CAnimationComponent::SeekLayer(int layer, int32_t timeMs, bool reachedEnd) {
    if (IsLayer(layer)) {
        // previousTime moves along, so it shows no distance to the new time. SeekLayerKeepPrevious
        // leaves it alone, and the jump then shows as the difference between the two.
        m_layers[static_cast<size_t>(layer)].previousTime = timeMs;
        SeekLayerKeepPrevious(layer, timeMs, reachedEnd);
    }
}

void CAnimationComponent::SeekLayerKeepPrevious(int layerIndex, int32_t timeMs, bool reachedEnd) {
    if (!IsLayer(layerIndex)) {
        return;
    }
    SLayer& layer = m_layers[static_cast<size_t>(layerIndex)];
    layer.time = timeMs;
    // The end flag is the caller's word; timeMs is neither compared with the layer's length nor
    // clamped to it.
    layer.flags = reachedEnd ? layer.flags | kFlagEndReached : layer.flags & ~kFlagEndReached;
    PlaceTimeline(layer);
}

void CAnimationComponent::RewindLayer(int layer) {
    if (IsLayer(layer)) {
        // The timeline stays where it is until a later UpdateLayer places it, whereas the seek
        // methods move it at once. SetLayerTime waits in the same way but also keeps the end flag.
        m_layers[static_cast<size_t>(layer)].time = 0;
        m_layers[static_cast<size_t>(layer)].flags &= ~kFlagEndReached;
    }
}

void CAnimationComponent::SetLayerTime(int layer, int32_t timeMs) {
    if (IsLayer(layer)) {
        m_layers[static_cast<size_t>(layer)].time = timeMs;
    }
}

void CAnimationComponent::PauseLayer(int layer, bool paused) {
    if (IsLayer(layer)) {
        uint32_t& flags = m_layers[static_cast<size_t>(layer)].flags;
        flags = paused ? flags | kFlagPaused : flags & ~kFlagPaused;
    }
}

void CAnimationComponent::SetLayerSpeed(int layer, float speed) {
    if (IsLayer(layer)) {
        // The time is not converted, so a change of sign mirrors the position: in a clip from 0 to
        // 600, time 100 stands at 100 forward and at 500 backward.
        m_layers[static_cast<size_t>(layer)].speed = speed;
    }
}

void CAnimationComponent::SetLayerLoop(int layer, bool loop) {
    if (IsLayer(layer)) {
        uint32_t& flags = m_layers[static_cast<size_t>(layer)].flags;
        flags = loop ? flags | kFlagLoop : flags & ~kFlagLoop;
    }
}

// --- Queries ----------------------------------------------------------------------------------------------------

int32_t CAnimationComponent::GetLength(int layer) const {
    return IsLayer(layer) ? m_layers[static_cast<size_t>(layer)].length : 0;
}

int32_t CAnimationComponent::GetTime(int layer) const {
    return IsLayer(layer) ? m_layers[static_cast<size_t>(layer)].time : 0;
}

float CAnimationComponent::GetLayerSpeed(int layer) const {
    return IsLayer(layer) ? m_layers[static_cast<size_t>(layer)].speed : 0.0f;
}

bool CAnimationComponent::IsLayerLooping(int layer) const {
    return IsLayer(layer) && (m_layers[static_cast<size_t>(layer)].flags & kFlagLoop) != 0;
}

bool CAnimationComponent::IsLayerPaused(int layer) const {
    return IsLayer(layer) && (m_layers[static_cast<size_t>(layer)].flags & kFlagPaused) != 0;
}

bool CAnimationComponent::IsLayerFinished(int layer) const {
    // A component without layers counts as finished, so code that waits for an end is not held up.
    // If there are layers, an index outside them is not finished.
    if (m_layerCount == 0) {
        return true;
    }
    return HasLayerReachedEnd(layer) && !IsLayerLooping(layer);
}

bool CAnimationComponent::HasLayerReachedEnd(int layer) const {
    return IsLayer(layer) && (m_layers[static_cast<size_t>(layer)].flags & kFlagEndReached) != 0;
}

int CAnimationComponent::FindClip(const char* name) const {
    if (m_layerCount == 0 || name == nullptr) {
        return -1;
    }
    const auto clips = AnimationClipTableOf(m_animationSet.get());
    for (int32_t i = 0; i < clips.size(); ++i) {
        const char* clipName = clips[i].get(SAnimationClip::name);
        // Of several clips with the same name the first wins, and clips without a name are passed
        // over.
        if (clipName != nullptr && std::strcmp(clipName, name) == 0) {
            return i;
        }
    }
    return -1;
}

int CAnimationComponent::FindLayer(const char* name) const {
    for (int i = 0; name != nullptr && i < m_layerCount; ++i) {
        if (m_layers[static_cast<size_t>(i)].name == name) {
            return i;
        }
    }
    return -1;
}

int32_t CAnimationComponent::GetClipDuration(int clip) const {
    const auto clips = AnimationClipTableOf(m_animationSet.get());
    if (clip < 0 || clip >= clips.size()) {
        return 0;
    }
    const auto record = clips[clip];
    // The start is snapped as in PlayClip, so the result equals the layer's length once the clip
    // plays: a clip from 60 to 1000 gives 1000 - 66 = 934.
    return ClipLength(SnapToFrame(record.get(SAnimationClip::start)), record.get(SAnimationClip::end));
}

uint32_t CAnimationComponent::GetActiveLayerMask() const {
    if (!HasTree()) {
        return 1u;
    }
    uint32_t mask = 0;
    AddActiveLayers(m_rootIndex, mask, 0);
    return mask;
}

// Walks down from a tree index, which names a node if kNodeIndexBit is set and a layer otherwise,
// and follows only children with a weight other than 0. A blender over layers 0, 1 and 2 with
// weights 0.7, 0 and 0.3 sets bits 0 and 2, a mask of 5.
void CAnimationComponent::AddActiveLayers(int32_t treeIndex, uint32_t& mask, int depth) const {
    if ((static_cast<uint32_t>(treeIndex) & kNodeIndexBit) == 0) {
        if (treeIndex < 32) {
            mask |= 1u << treeIndex;
        }
        return;
    }
    const auto node = static_cast<size_t>(static_cast<uint32_t>(treeIndex) & ~kNodeIndexBit);
    // A tree is at most as deep as it has nodes; deeper means a cycle, which adds nothing more.
    if (node >= m_nodes.size() || depth > static_cast<int>(m_nodes.size())) {
        return;
    }
    const auto* blender = dynamic_cast<const vantor::collada::CSceneNodeAnimatorBlender*>(m_nodes[node].animator);
    const std::vector<int32_t>& children = m_nodes[node].children;
    for (size_t i = 0; i < children.size(); ++i) {
        // A node that is not a blender, or a child beyond the blender's weights, counts as weight
        // 0, so nothing below it becomes active.
        const float weight = blender != nullptr && i < blender->getBlender().getWeightCount()
                                 ? blender->getBlender().getWeight(static_cast<uint32_t>(i))
                                 : 0.0f;
        if (weight != 0.0f) {
            AddActiveLayers(children[i], mask, depth + 1);
        }
    }
}

// --- Update -----------------------------------------------------------------------------------------------------

bool CAnimationComponent::UpdateLayer(int layerIndex, int elapsedMs) {
    if (m_stopped) {
        return true;
    }
    SLayer& layer = m_layers[static_cast<size_t>(layerIndex)];
    // False puts the layer's bit into m_endMask. For a paused layer that is no real end, and
    // NotifyEnds leaves it out.
    if (layer.clip == -1 || (layer.flags & kFlagPaused) != 0) {
        return false;
    }
    // The lock at the start is tested first and so wins over the static pose and the lock at the
    // middle. These held layers return true, so they report no end.
    if ((layer.flags & kFlagLockedAtStart) != 0) {
        layer.time = 0;
        PlaceTimeline(layer);
        return true;
    }
    if ((layer.flags & (kFlagStaticPose | kFlagLockedAtMiddle)) != 0) {
        layer.time = layer.length / 2;
        PlaceTimeline(layer);
        return true;
    }
    // Layer 0 without a length cannot advance and returns false straight away. Other layers
    // without a length go on and get time -1 below.
    if (layerIndex == 0 && !(static_cast<float>(layer.length) > 0.0f)) {
        return false;
    }

    const bool alreadyEnded = (layer.flags & kFlagEndReached) != 0;
    const int32_t oldPosition = ClipPosition(layer);
    // The step is truncated toward zero; a speed that gives no finite step moves nothing.
    const float step = std::fabs(layer.speed) * static_cast<float>(elapsedMs);
    const int64_t wholeStep =
        step >= 0.0f && step < static_cast<float>(std::numeric_limits<int32_t>::max()) ? static_cast<int64_t>(step) : 0;
    // The sum is made in 64 bits so it cannot overflow. With length 1000, time 980, speed 1.5 and
    // 33 ms the step is 49 and the sum 1029: a looping layer goes on at 29, any other stops at
    // 999.
    const int64_t newTime = layer.time + wholeStep;
    const bool endReached = newTime >= layer.length;
    layer.flags = endReached ? layer.flags | kFlagEndReached : layer.flags & ~kFlagEndReached;
    layer.previousTime = layer.time;
    if (!endReached) {
        layer.time = static_cast<int32_t>(newTime);
    } else if ((layer.flags & kFlagLoop) != 0) {
        // The test avoids a division by zero. Time -1 marks a layer without a length, and
        // SynchronizeDirectionalNodes leaves a node alone when its slowest layer has it.
        layer.time = layer.length != 0 ? static_cast<int32_t>(newTime % layer.length) : -1;
    } else {
        layer.time = layer.length - 1;
    }
    PlaceTimeline(layer);
    const int32_t newPosition = ClipPosition(layer);

    if (layer.eventsManager != nullptr) {
        // The manager may drop the component's last hold on it through a listener.
        const Ptr<vantor::scene::IEventsManager> manager = layer.eventsManager;
        const auto start = static_cast<float>(layer.start);
        const auto end = static_cast<float>(layer.end);
        const auto from = static_cast<float>(oldPosition);
        const auto to = static_cast<float>(newPosition);
        // Events are looked up in the stretch just played. If the position fell during forward
        // play, the clip wrapped and the stretch is split: in a clip from 0 to 1000, a step from
        // 980 to 29 reports 980 to 1000 and then 0 to 29.
        if (!(layer.speed < 0.0f)) {
            if (oldPosition <= newPosition) {
                manager->onTimeChanged(from, to, start, end);
            } else {
                manager->onTimeChanged(from, end, start, end);
                manager->onTimeChanged(start, to, start, end);
            }
        } else if (oldPosition >= newPosition) {
            // Backward stretches are also passed with the lower bound first. A wrap from 20 to 971
            // in a clip from 0 to 1000 reports 0 to 20 and then 971 to 1000.
            manager->onTimeChanged(to, from, start, end);
        } else {
            manager->onTimeChanged(start, from, start, end);
            manager->onTimeChanged(to, end, start, end);
        }
    }
    // A clip that does not loop rests at length - 1, so the next steps reach the end again. A step
    // that began with the end flag set therefore reports no new end.
    if (alreadyEnded) {
        return true;
    }
    return !(endReached && (layer.flags & kFlagLoop) == 0);
}

// Brings the layers directly below a directional node to one time, that of the slowest, so their
// poses blend at the same moment: times 300 and 280 both become 280. A layer that has just looped
// to 10 counts as the slowest and pulls the others back to 10.
void CAnimationComponent::SynchronizeDirectionalNodes() {
    for (const SNode& node : m_nodes) {
        if (node.type != kNodeDirectional || node.children.empty()) {
            continue;
        }
        const SLayer* slowest = nullptr;
        for (const int32_t child : node.children) {
            if (child >= 0 && IsLayer(child)) {
                const SLayer& layer = m_layers[static_cast<size_t>(child)];
                if (slowest == nullptr || layer.time < slowest->time) {
                    slowest = &layer;
                }
            }
        }
        if (slowest == nullptr || slowest->time < 0) {
            continue;
        }
        const int32_t time = slowest->time;
        const bool reachedEnd = (slowest->flags & kFlagEndReached) != 0;
        for (const int32_t child : node.children) {
            if (child >= 0 && IsLayer(child)) {
                // The end flag is copied with the time, while previousTime stays each layer's own.
                // The end bits that Update has already collected in m_endMask are not changed.
                SeekLayerKeepPrevious(child, time, reachedEnd);
            }
        }
    }
}

void CAnimationComponent::Update(int elapsedMs) {
    // Asked for this frame only, even when nothing is taken out.
    const int32_t ownRootMotionLayer = m_rootMotionLayer;
    m_rootMotionLayer = -1;
    // While a static pose or a ragdoll holds the body, the layer times stand still and no clip
    // ends.
    if (m_layerCount == 0 || m_staticPoseSent || m_ragdollAttached) {
        return;
    }
    m_endMask = 0;
    if (HasTree()) {
        // Layers advance whatever their blend weight, so one that is faded in later is already
        // under way.
        for (int i = 0; i < m_layerCount; ++i) {
            if (!UpdateLayer(i, elapsedMs) && i < 32) {
                m_endMask |= 1u << i;
            }
        }
        SynchronizeDirectionalNodes();
    } else if (!UpdateLayer(0, elapsedMs)) {
        m_endMask = 1;
    }

    // The animators apply the poses at the times just set and add no time of their own.
    if (const Ptr<vantor::collada::ISceneNodeAnimator> animator = HasTree() ? m_rootAnimator : m_singleAnimator) {
        animator->animateNode(nullptr, 0.0f);
    }
    // Sent after the animator has run, so the held pose is on the node before the updates stop.
    // From then on Update returns early until PlayClip or Init takes the static pose back.
    if (!HasTree() && (m_layers[0].flags & kFlagStaticPose) != 0 && !m_staticPoseSent) {
        SendStaticPose(true);
    }
    ExtractAndReport(elapsedMs, ownRootMotionLayer);
    // Comes last, since a listener may start another clip or return the owner to its pool, and
    // nothing in this update runs after it.
    if (m_endMask != 0) {
        NotifyEnds();
    }
}

void CAnimationComponent::NotifyEnds() {
    // Kept: a listener may return the owner to its pool, which must not change what is reported.
    const uint32_t endMask = m_endMask;
    bool reported = false;
    for (int i = 0; i < m_layerCount && i < 32; ++i) {
        if ((endMask & (1u << i)) == 0 || (m_layers[static_cast<size_t>(i)].flags & kFlagPaused) != 0) {
            continue;
        }
        SClipEndInfo info{m_layers[static_cast<size_t>(i)].clip, i};
        Tell(m_endListeners, kMessageClipEnded, &info);
        reported = true;
    }
    // A paused layer has not ended: its object stays out of the pool.
    const CComponentAnimated* data = GetAnimatedData();
    // The owner goes back to its pool once, after the listeners have heard of every reported end,
    // even if several layers ended together.
    if (reported && data != nullptr && data->returnToPool) {
        m_owner->ReturnToPool();
    }
}

void CAnimationComponent::Tell(const CListenerSet& listeners, int message, void* parameter) {
    // The count is read again on each round, so a set that shrinks during a call is not read past
    // its end.
    for (int i = 0; i < listeners.GetCount(); ++i) {
        IComponent* listener = listeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(message, parameter);
        }
    }
}

void CAnimationComponent::SendStaticPose(bool reached) {
    // The flag changes before the message goes out, so a receiver that answers with PlayClip finds
    // it up to date. The parameter points to a local and is valid only during the call.
    m_staticPoseSent = reached;
    int parameter = reached ? 1 : 0;
    m_owner->SendMessage(kMessageStaticPose, &parameter);
}

// LoadAnimators registers this callback with the component as its second argument, and the
// destructor removes it. Events come from the onTimeChanged calls in UpdateLayer, so listeners run
// in the middle of an update.
void CAnimationComponent::OnAnimationEvent(const vantor::collada::SAnimationEvent* event, void* component) {
    auto* self = static_cast<CAnimationComponent*>(component);
    if (self == nullptr || event == nullptr) {
        return;
    }
    STrackEventInfo info{event->name, 0};
    Tell(self->m_trackEventListeners, kMessageTrackEvent, &info);
}

// --- Messages and saves -----------------------------------------------------------------------------------------

void CAnimationComponent::ApplyTriggerDamage(CGameObject* target, int32_t value) {
    // The level may have no player, and the damage command is then dropped.
    if (target == nullptr) {
        return;
    }
    TDamageInfo damage;
    damage.amount = static_cast<float>(value);
    damage.kind = 0;
    target->ApplyDamage(&damage, false, false);
}

void CAnimationComponent::OnMessage(int message, void* parameter) {
    if (message != kMessageTrigger || parameter == nullptr) {
        return;
    }
    // The parameter carries no type, so whoever sends kMessageTrigger must pass an STrackEvent.
    // Its id picks the command, and ids not listed here are ignored.
    const auto* trigger = static_cast<const CStatesSetComponent::STrackEvent*>(parameter);
    switch (trigger->id) {
    case kCommandDamagePlayer: {
        CLevel* level = GetLevel();
        ApplyTriggerDamage(level != nullptr ? level->GetPlayer() : nullptr, trigger->value);
        break;
    }
    case kCommandDamageOwner:
        ApplyTriggerDamage(m_owner, trigger->value);
        break;
    case kCommandReturnToPool:
        m_owner->ReturnToPool();
        break;
    default:
        break;
    }
}

void CAnimationComponent::SaveState(CDataStream& stream) {
    const CComponentAnimated* data = GetAnimatedData();
    const bool saved = data != nullptr && data->saveState;
    // The leading byte tells LoadState whether a clip and a loop byte follow, so loading does not
    // depend on the component's data. Both methods must keep the same order and sizes.
    stream.WriteByte(saved ? 1 : 0);
    if (!saved) {
        return;
    }
    // Without layers: no clip, no loop.
    stream.WriteInt(GetCurrentClip());
    stream.WriteByte(IsLayerLooping(0) ? 1 : 0);
}

void CAnimationComponent::LoadState(CDataStream& stream) {
    if (stream.ReadByte() == 0) {
        return;
    }
    // Both values are read even if there is no layer to take them, since the stream must end up
    // behind this component's data for whatever is read next.
    const int clip = stream.ReadInt();
    if (m_layerCount > 0 && clip != -1) {
        // The time within the clip is not saved, so a loaded clip starts from its beginning. The
        // loop flag is set afterwards because PlayClip does not touch it.
        PlayClip(0, clip, 0);
    }
    const bool loop = stream.ReadByte() != 0;
    if (m_layerCount > 0) {
        SetLayerLoop(0, loop);
    }
}
