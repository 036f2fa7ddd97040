/*
 * Plays the particle effects listed in an object's data record with instances taken from the
 * level's pools. m_effects runs parallel to the record's list, so one index addresses both, and
 * each entry moves between released, playing and stopped. PrepareEffects has to find the pool
 * indices before StartEffect can fetch an instance. After that, track events, the loading of the
 * scene node and direct calls start and stop entries, and Update gives up those that have run out.
 * A pool can take an instance back at any time, so it is reached through a handle that is asked
 * again, and tested for null, at each use.
 */
#include "Objects/CEffectsComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Level/CLevel.h"
#include "Math/GeometryHelpers.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentBuiltinEffect.h"
#include "Objects/Records/CComponentEffects.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include "vantor/scene/CEmptySceneNode.h"

namespace {

// Without device options nothing is skipped.
bool IsLowEndForEffects() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr && options->removeLevelEffects;
}

} // namespace

CEffectsComponent::~CEffectsComponent() {
    m_effects.clear();
    m_attachNode = nullptr;
}

const CComponentEffects* CEffectsComponent::GetEffectsData() const {
    return ComponentDataCast<CComponentEffects>(m_data);
}

void CEffectsComponent::CreateData(CDataStream* stream) {
    // The base call comes first because PrepareEffects works from the record it leaves in m_data.
    IComponent::CreateData(stream);
    PrepareEffects();
}

// Works in two passes: all effects are registered with the level's pools first, and only then are
// their indices looked up. It can run again when the record is replaced, as SetSingleEffect does.
void CEffectsComponent::PrepareEffects() {
    const CComponentEffects* data = GetEffectsData();
    if (data == nullptr) {
        m_effects.clear();
        return;
    }
    CLevel* level = GetLevel();
    if (level != nullptr) {
        for (const CContainerEffect& entry : data->effects) {
            level->AddEffectPoolRef(entry.effect.c_str());
        }
    }
    // Replaces all entries, which drops old handles and states and gives the list the same length
    // as the record's.
    m_effects.assign(data->effects.size(), TEffect{});
    for (size_t i = 0; i < data->effects.size(); ++i) {
        const CContainerEffect& entry = data->effects[i];
        if (!entry.effect.empty() && level != nullptr) {
            // An entry with an empty name, or one prepared without a level, skips this and keeps
            // the default index.
            m_effects[i].poolIndex = static_cast<int16_t>(level->FindEffectPool(entry.effect.c_str()));
        }
    }
}

void CEffectsComponent::SetConfiguration(IComponentData* config, bool owned, CZone* zone) {
    if (const auto* effect = ComponentDataCast<CComponentBuiltinEffect>(config)) {
        // The record is read before the base class receives it, since an owned one may not outlive
        // that call.
        SetSingleEffect(*effect);
    }
    IComponent::SetConfiguration(config, owned, zone);
}

// Turns the single built-in effect into a list of one, so that the rest of the class needs no
// second path. The effect is then index 0; options not copied here keep the defaults of
// CContainerEffect.
void CEffectsComponent::SetSingleEffect(const CComponentBuiltinEffect& effect) {
    auto* own = new CComponentEffects;
    CContainerEffect entry;
    entry.effect = effect.effect;
    entry.node = effect.node;
    entry.autoStart = effect.flag1;
    entry.lowEndSkip = effect.flag2;
    own->effects.push_back(entry);
    SetData(own);
    // The record was allocated above, so this component is the one that has to delete it.
    m_ownsData = true;
    PrepareEffects();
}

void CEffectsComponent::Init() {
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        // From here on the track events of the object's animation reach OnMessage.
        states->GetTrackEventListeners().Add(this);
    }
    for (TEffect& effect : m_effects) {
        effect.instance.Reset();
        effect.state = TEffect::RELEASED;
    }
    if (!m_owner->GetSceneNode()) {
        // An object that only carries effects still gets a node to place them on.
        vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(-1));
        if (vantor::scene::ISceneNode* root = GetGlobalRootNode()) {
            root->addChild(node);
        }
        m_owner->SetSceneNode(node);
        const vantor::core::vector3df rotation = m_owner->GetRotation();
        // Writing the owner's own values back looks idle but carries them to the node, which did
        // not exist when they were set. It therefore has to follow SetSceneNode.
        m_owner->SetPosition(m_owner->GetPosition());
        m_owner->SetRotation(rotation.X, rotation.Y, rotation.Z);
        m_owner->SetScale(m_owner->GetScale());
        m_owner->SetNodeVisible(m_owner->IsVisible());
    }
}

void CEffectsComponent::Update(int /*elapsedMs*/) {
    for (size_t i = m_effects.size(); i-- > 0;) {
        TEffect& effect = m_effects[i];
        const CPSEffect* instance = effect.instance.Get();
        if (instance == nullptr) {
            // The pool took the instance back (the level gave everything back for a respawn): the entry
            // is released and may start again.
            if (!effect.instance.IsNone()) {
                effect.instance.Reset();
                effect.state = TEffect::RELEASED;
            }
            continue;
        }
        // A stopped entry waits until its last particle is gone, so the effect runs out naturally;
        // a playing one is dropped when the instance reports its end.
        if ((effect.state == TEffect::STOPPED && !instance->HasParticles()) ||
            (effect.state == TEffect::PLAYING && instance->IsFinished())) {
            DropEffect(static_cast<int32_t>(i));
        }
    }
}

void CEffectsComponent::OnMessage(int message, void* parameter) {
    // The type behind the parameter depends on the message, so the cast below is valid only after
    // this test.
    if (message != CStatesSetComponent::kMessageTrackEvent || parameter == nullptr) {
        return;
    }
    const auto* event = static_cast<const CStatesSetComponent::STrackEvent*>(parameter);
    switch (event->id) {
    case kEventStart:
        // The event's value is the effect index. It comes from animation data and is not checked
        // here, because the three methods called reject an index outside the list.
        StartEffect(event->value, false);
        break;
    case kEventStop:
        StopEffect(event->value);
        break;
    case kEventDetach:
        DetachEffect(event->value);
        break;
    default:
        break;
    }
}

void CEffectsComponent::OnSceneNodeLoaded() {
    const CComponentEffects* data = GetEffectsData();
    if (data == nullptr) {
        return;
    }
    // Bounded by both lists, as the entries and the record are separate containers.
    for (size_t i = 0; i < m_effects.size() && i < data->effects.size(); ++i) {
        if (data->effects[i].autoStart) {
            StartEffect(static_cast<int32_t>(i), false);
        }
    }
}

// Playing and stopped entries alike are given up; the automatic ones start again with the next
// load.
void CEffectsComponent::OnSceneNodeUnloaded() {
    for (size_t i = 0; i < m_effects.size(); ++i) {
        DropEffect(static_cast<int32_t>(i));
    }
}

// Starts an entry with the instance it still holds from a stop, or else with one from its pool. A
// playing entry is left as it is, so repeated calls do no harm. If the pool has nothing to give,
// the entry ends up released and a later call may try again.
void CEffectsComponent::StartEffect(int32_t index, bool immediate) {
    const CComponentEffects* data = GetEffectsData();
    if (!IsIndex(index) || data == nullptr || static_cast<size_t>(index) >= data->effects.size()) {
        return;
    }
    const CContainerEffect& entry = data->effects[static_cast<size_t>(index)];
    TEffect& effect = m_effects[static_cast<size_t>(index)];
    CPSEffect* instance = effect.instance.Get();
    if (instance == nullptr && effect.state != TEffect::RELEASED) {
        // Taken back by its pool since: the entry starts as a released one.
        effect.state = TEffect::RELEASED;
    }
    // This test needs the correction above: a playing state left over from an instance the pool
    // took back would otherwise block the restart for good.
    if ((entry.lowEndSkip && IsLowEndForEffects()) || effect.state == TEffect::PLAYING) {
        return;
    }
    if (instance != nullptr) {
        // An instance still held here belongs to a stopped entry and may have been hidden by
        // HideEffect. With resume set it goes on emitting where it left off, otherwise it begins
        // anew.
        instance->SetVisible(true);
        if (entry.resume) {
            instance->SetEmitting(true);
        } else {
            instance->Restart(true);
        }
    } else if (effect.poolIndex != -1) {
        if (CLevel* level = GetLevel()) {
            instance = level->PeekEffectByIndex(effect.poolIndex);
        }
    }
    // A handle made from the slot is kept instead of the pointer, so that Get gives null once the
    // pool has taken the instance back.
    effect.instance = instance != nullptr ? EffectHandle::OfSlot(instance->GetHandleSlot()) : EffectHandle();
    effect.state = instance != nullptr ? TEffect::PLAYING : TEffect::RELEASED;
    if (instance == nullptr) {
        return;
    }
    // Skips the emitters' start delays; LoadState asks for this so that a restored effect shows at
    // once.
    if (immediate) {
        for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : instance->GetEmitters()) {
            emitter->SetStartDelay(0);
        }
    }
    const vantor::Ptr<vantor::scene::ISceneNode> ownerNode = m_owner->GetSceneNode();
    // An attach node, when set, is searched in place of the object's own tree.
    vantor::scene::ISceneNode* searchRoot = m_attachNode ? m_attachNode.get() : ownerNode.get();
    vantor::Ptr<vantor::scene::ISceneNode> node;
    if (searchRoot != nullptr && !entry.node.empty()) {
        node = searchRoot->getSceneNodeFromName(entry.node.c_str());
    }
    // With no node name, or one that is not found, the effect sits on the object's own node.
    if (!node) {
        node = ownerNode;
    }
    instance->AttachTo(node.get());
    // An effect on another node (a weapon's muzzle, a hand) is drawn in the foreground when what stands
    // beside that node is: the first marked node under its parent carries the foreground flag.
    if (node && node != ownerNode) {
        if (vantor::scene::ISceneNode* parent = node->getParent()) {
            const vantor::Ptr<vantor::scene::ISceneNode> marked = FindFirstMarkedNode(parent);
            const TGameData* markedData = marked ? GetNodeGameData(*marked) : nullptr;
            if (markedData != nullptr && (markedData->flags & TGameData::FOREGROUND) != 0) {
                SetNodeTreeGameDataFlags(node.get(), TGameData::FOREGROUND, true);
            }
        }
    }
}

// Ends the emission but keeps the instance, so living particles can fade. Until Update finds none
// left, StartEffect can still take the same instance up again. Entries that are not playing stay
// unchanged.
void CEffectsComponent::StopEffect(int32_t index) {
    if (!IsIndex(index)) {
        return;
    }
    TEffect& effect = m_effects[static_cast<size_t>(index)];
    if (effect.state == TEffect::PLAYING) {
        effect.state = TEffect::STOPPED;
        if (CPSEffect* instance = effect.instance.Get()) {
            instance->SetEmitting(false);
        }
    }
}

void CEffectsComponent::ShowEffectAt(int32_t index, const vantor::core::vector3df& position,
                                     const vantor::core::vector3df& normal) {
    if (!IsIndex(index)) {
        return;
    }
    // Does nothing for an entry already playing, so calling this method repeatedly just moves the
    // running effect to the new point.
    StartEffect(index, false);
    CPSEffect* instance = m_effects[static_cast<size_t>(index)].instance.Get();
    // Null when the effect is skipped on this device or its pool gave no instance.
    if (instance == nullptr) {
        return;
    }
    vantor::core::quaternion turn;
    // Turns the effect's z axis onto the normal: (0, 0, 1) needs no turn, (1, 0, 0) a quarter turn
    // about y.
    QuaternionFromTo(turn, vantor::core::vector3df(0.0f, 0.0f, 1.0f), normal);
    instance->SetPosition(position);
    instance->SetRotation(turn);
    // Needed for an entry that was hidden while playing, because StartEffect returns before it
    // would show it.
    instance->SetVisible(true);
}

void CEffectsComponent::HideEffect(int32_t index) {
    if (!IsIndex(index)) {
        return;
    }
    // Changes visibility alone: the state stays as it was, so a playing entry still counts as
    // playing.
    if (CPSEffect* instance = m_effects[static_cast<size_t>(index)].instance.Get()) {
        instance->SetVisible(false);
    }
}

void CEffectsComponent::StopAllEffects() {
    for (size_t i = 0; i < m_effects.size(); ++i) {
        StopEffect(static_cast<int32_t>(i));
    }
}

// Stops the effects that do not start by themselves and removes their particles at once. With none
// left, the next Update drops these entries without waiting for a fade.
void CEffectsComponent::StopManualEffects() {
    const CComponentEffects* data = GetEffectsData();
    if (data == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_effects.size() && i < data->effects.size(); ++i) {
        if (data->effects[i].autoStart) {
            continue;
        }
        StopEffect(static_cast<int32_t>(i));
        TEffect& effect = m_effects[i];
        const CPSEffect* instance = effect.instance.Get();
        // Also true for entries stopped before this call, so their remaining particles vanish too.
        if (effect.state == TEffect::STOPPED && instance != nullptr) {
            for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : instance->GetEmitters()) {
                emitter->ClearParticles();
            }
        }
    }
}

// Gives the instance up in the way the record asks. The index must be valid, which holds for the
// loops that call it.
void CEffectsComponent::DropEffect(int32_t index) {
    TEffect& effect = m_effects[static_cast<size_t>(index)];
    if (effect.state == TEffect::RELEASED) {
        return;
    }
    const CComponentEffects* data = GetEffectsData();
    const bool fadeOut = data != nullptr && static_cast<size_t>(index) < data->effects.size() &&
                         data->effects[static_cast<size_t>(index)].fadeOut;
    if (CPSEffect* instance = effect.instance.Get()) {
        CEffectsManager* manager = CEffectsManager::Get();
        // Only a fading effect that still has particles goes to the manager; in the other cases
        // the instance is removed immediately.
        if (fadeOut && instance->HasParticles() && manager != nullptr) {
            manager->ReleaseEffect(instance);
        } else {
            instance->Remove();
        }
    }
    effect.instance.Reset();
    effect.state = TEffect::RELEASED;
}

// Unlike DropEffect it ignores the record's fade option and the particle count: the instance goes
// to the manager whenever there is one.
void CEffectsComponent::ReleaseEffect(int32_t index) {
    // An index from a data record may name no effect of this object.
    if (!IsIndex(index)) {
        return;
    }
    TEffect& effect = m_effects[static_cast<size_t>(index)];
    if (CPSEffect* instance = effect.instance.Get()) {
        if (CEffectsManager* manager = CEffectsManager::Get()) {
            manager->ReleaseEffect(instance);
        } else {
            instance->Remove();
        }
    }
    effect.instance.Reset();
    effect.state = TEffect::RELEASED;
}

// Moves the instance under the global root, so it no longer follows the object's node. The entry
// keeps its handle and state, and Update still drops it when it ends.
void CEffectsComponent::DetachEffect(int32_t index) {
    if (!IsIndex(index)) {
        return;
    }
    if (CPSEffect* instance = m_effects[static_cast<size_t>(index)].instance.Get()) {
        instance->MoveUnder(GetGlobalRootNode());
    }
}

void CEffectsComponent::SetClipPlane(int32_t index, const vantor::core::vector3df& point,
                                     const vantor::core::vector3df& normal) {
    if (CPSEffect* instance = m_effects[static_cast<size_t>(index)].instance.Get()) {
        instance->SetClipPlane(point, normal);
    }
}

void CEffectsComponent::ClearClipPlane(int32_t index) {
    if (CPSEffect* instance = m_effects[static_cast<size_t>(index)].instance.Get()) {
        instance->ClearClipPlane();
    }
}

// Writes a count, then an index and a playing byte for each entry marked as saved. With entries 0
// and 2 marked and only 0 playing, the bytes are 2, 0, 1, 2, 0. Stopped and released entries both
// write 0.
void CEffectsComponent::SaveState(CDataStream& stream) {
    const CComponentEffects* data = GetEffectsData();
    const size_t considered = m_effects.size() % 256;
    uint8_t count = 0;
    for (size_t i = 0; i < considered; ++i) {
        if (data != nullptr && i < data->effects.size() && data->effects[i].saved) {
            ++count;
        }
    }
    stream.WriteUByte(count);
    for (size_t i = 0; i < considered; ++i) {
        // Has to be the same condition as in the counting loop, or the count would not match the
        // pairs that follow and LoadState would read wrongly.
        if (data != nullptr && i < data->effects.size() && data->effects[i].saved) {
            stream.WriteUByte(static_cast<unsigned char>(i));
            stream.WriteUByte(m_effects[i].state == TEffect::PLAYING ? 1 : 0);
        }
    }
}

// Indices come from the stream, and an entry that no longer exists is ignored by StartEffect and
// StopEffect. Both bytes are read before either call, which keeps the stream aligned.
void CEffectsComponent::LoadState(CDataStream& stream) {
    unsigned char count = 0;
    stream.ReadByte(&count);
    for (unsigned char i = 0; i < count; ++i) {
        unsigned char index = 0;
        unsigned char playing = 0;
        stream.ReadByte(&index);
        stream.ReadByte(&playing);
        // The saved state replaces the running one: an entry saved stopped stops.
        if (playing != 0) {
            StartEffect(index, true);
        } else {
            StopEffect(index);
        }
    }
}
