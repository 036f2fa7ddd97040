/*
 * Fills and empties a fixed row of handle slots, one per entry of the owner's data. CreateData
 * sizes the row, and Init registers for messages and clears leftovers. Node loading, track events
 * and script commands then lead to two calls: Spawn, which makes or reuses a slot's object and
 * passes it to Attach, and Release, which empties the slot and sends the object back to its pool
 * or deletes it. The owner's death takes a detour: the linked objects are damaged first, and a
 * later Update releases those that died.
 */
#include "Objects/CLinkedObjectsComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentLinkedObjects.h"
#include "Objects/SScriptCommand.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"
#include "Scene/NodeTransform.h"
#include "Scene/TGameData.h"

#include "vantor/scene/CEmptySceneNode.h"

using vantor::scene::ISceneNode;


// Cuts the owner's link to what it still holds. An unpooled object is then deleted through
// Release; a pooled one is returned to its pool here when there is no level, and is otherwise left
// as it stands.
CLinkedObjectsComponent::~CLinkedObjectsComponent() {
    const bool withLevel = GetLevel() != nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        CGameObject* linked = GetLinkedObject(i);
        if (linked == nullptr) {
            continue;
        }
        if (linked->GetParentObject() == m_owner) {
            linked->ClearParentLink();
        }
        // With a level, pooled objects stay with the level's pools, which are torn down after the zones.
        if (linked->GetOwningPool() == nullptr || !withLevel) {
            Release(i);
        }
    }
}

const CComponentLinkedObjects* CLinkedObjectsComponent::GetRecord() const {
    return ComponentDataCast<CComponentLinkedObjects>(m_data);
}

// Tests the index against both the record and the slots, so an entry returned here proves that
// m_slots has that index too; Spawn relies on this. Before CreateData has made the slots, the
// result is null for any index.
const CContainerObject* CLinkedObjectsComponent::GetEntry(int index) const {
    const CComponentLinkedObjects* record = GetRecord();
    if (record == nullptr || index < 0 || static_cast<size_t>(index) >= record->objects.size() ||
        static_cast<size_t>(index) >= m_slots.size()) {
        return nullptr;
    }
    return &record->objects[static_cast<size_t>(index)];
}

void CLinkedObjectsComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentLinkedObjects* record = GetRecord();
    if (record == nullptr) {
        return;
    }
    if (CLevel* level = GetLevel()) {
        for (const CContainerObject& entry : record->objects) {
            level->AddObjectPoolRef(entry.templateId);
        }
    }
    // Slots and record entries have the same count from here on, which is why loops bounded by
    // GetCount index record->objects without a further test.
    m_slots.assign(record->objects.size(), TLinkedObject{});
}

void CLinkedObjectsComponent::Init() {
    if (CHealthComponent* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddDeathListener(this);
    }
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetTrackEventListeners().Add(this);
    }
    // A carrier put into the world again gives back what it still holds rather than losing track of it.
    DestroyLinkedObjects();
    if (!m_owner->GetSceneNode() && m_owner->GetNodePoolIndex() < 0) {
        // Something to hang the objects on: an empty node under the game's global root.
        const vantor::Ptr<ISceneNode> node(new vantor::scene::CEmptySceneNode(-1));
        if (ISceneNode* root = GetGlobalRootNode()) {
            root->addChild(node);
        }
        m_owner->AttachSceneNode(node);
        m_owner->SetNodeVisible(m_owner->IsVisible());
    }
    m_owner->AddMessageListener(this);

    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const CComponentLinkedObjects* record = GetRecord();
    if (session == nullptr || record == nullptr) {
        return;
    }
    // In a session the entries not bound to the node are made once, here; a client keeps them inactive
    // unless the server spawns them on load.
    for (int i = 0; i < GetCount(); ++i) {
        const CContainerObject& entry = record->objects[static_cast<size_t>(i)];
        if (entry.boundToNode || !m_owner->IsVisible()) {
            continue;
        }
        Spawn(i, false);
        CGameObject* linked = GetLinkedObject(i);
        if (linked == nullptr) {
            continue;
        }
        if (const vantor::Ptr<ISceneNode> node = linked->GetSceneNode()) {
            ClearSubtreeNodeFlag(node.get());
            UpdateNodeAbsoluteTransform(node.get());
            ClearSubtreeNodeFlag(node.get());
        }
        // On a server an entry with spawnOnLoad stays active and one without it is made inactive;
        // on a client both are made inactive.
        if (!(entry.spawnOnLoad && session->IsServer())) {
            linked->SetActive(false);
        }
    }
}

// Outside a session every entry marked spawnOnLoad is spawned. In a session the unbound ones are
// Init's to make, and spawning them again here would reset them.
void CLinkedObjectsComponent::OnSceneNodeLoaded() {
    const CComponentLinkedObjects* record = GetRecord();
    if (record == nullptr) {
        return;
    }
    const bool session = GameMpManager::IsMultiplayerGame();
    for (int i = 0; i < GetCount(); ++i) {
        const CContainerObject& entry = record->objects[static_cast<size_t>(i)];
        if (entry.spawnOnLoad && (!session || entry.boundToNode)) {
            Spawn(i, false);
        }
    }
}

// Unbound entries keep their objects across an unload. If such an entry is spawned after the next
// load, Spawn finds the slot filled and resets its object instead of making a second one.
void CLinkedObjectsComponent::OnSceneNodeUnloaded() {
    for (int i = 0; i < GetCount(); ++i) {
        const CContainerObject* entry = GetEntry(i);
        if (entry != nullptr && entry->boundToNode) {
            Release(i);
        }
    }
}

// Release empties a slot without shrinking the list, so the indices of this walk stay valid.
// Objects killed by KillLinkedObjects also leave their slots here.
void CLinkedObjectsComponent::Update(int /*elapsedMs*/) {
    for (int i = GetCount() - 1; i >= 0; --i) {
        const CGameObject* linked = GetLinkedObject(i);
        if (linked != nullptr && linked->IsDead()) {
            Release(i);
        }
    }
}

// The message number alone decides what the parameter is cast to, so a sender must pass the struct
// that belongs to its number. Null is turned away first because the handlers dereference the
// parameter untested.
void CLinkedObjectsComponent::OnMessage(int message, void* parameter) {
    if (parameter == nullptr) {
        return;
    }
    switch (message) {
    case CStatesSetComponent::kMessageTrackEvent: {
        const auto* event = static_cast<const CStatesSetComponent::STrackEvent*>(parameter);
        // The slot indices of track events come from data: Spawn and Release refuse one outside the list.
        if (event->id == kEventSpawn) {
            Spawn(event->value, false);
        } else if (event->id == kEventRelease) {
            Release(event->value);
        }
        return;
    }
    case CHealthComponent::kMessageDied:
        KillLinkedObjects(parameter);
        return;
    case SScriptCommand::kMessage:
        OnScriptCommand(parameter);
        return;
    default:
        return;
    }
}

// The amount is replaced by the object's own health: after a hit of 500 on the carrier, a linked
// object with 80 health takes 80. The slots are not emptied here; that is left to Update.
void CLinkedObjectsComponent::KillLinkedObjects(const void* damage) {
    const auto& record = *static_cast<const TDamageInfo*>(damage);
    for (int i = 0; i < GetCount(); ++i) {
        CGameObject* linked = GetLinkedObject(i);
        if (linked == nullptr) {
            continue;
        }
        // Each takes its own copy: the carrier's record is its health component's and stays as it was.
        TDamageInfo own = record;
        own.amount = linked->GetHealth();
        linked->ApplyDamage(&own, false, false);
    }
}

// Works on slot 0 alone, so the object to switch must be the first entry of the data. Other first
// arguments and further parameters are ignored.
void CLinkedObjectsComponent::OnScriptCommand(const void* parameter) {
    const auto& command = *static_cast<const SScriptCommand*>(parameter);
    if (command.name != "flashlight" || command.params.empty()) {
        return;
    }
    const std::string& argument = command.params[0].text;
    if (argument == "start") {
        Spawn(0, false);
    } else if (argument == "stop") {
        Release(0);
    }
}

CGameObject* CLinkedObjectsComponent::CreateLinkedObject(int32_t templateId) const {
    CLevel* level = GetLevel();
    return level != nullptr ? level->AcquireObject(templateId) : nullptr;
}

// A filled slot keeps its object: keep false resets and initialises it anew, keep true merely
// shows it. Either way Attach runs again, so an object that can be linked returns to its
// attachment node with a zero local transform.
void CLinkedObjectsComponent::Spawn(int index, bool keep) {
    const CContainerObject* entry = GetEntry(index);
    if (entry == nullptr) {
        return;
    }
    TLinkedObject& slot = m_slots[static_cast<size_t>(index)];
    CGameObject* linked = slot.object.Get();
    if (linked != nullptr) {
        linked->SetNodeVisible(true);
        if (!keep) {
            linked->Reset();
            linked->Init(nullptr);
        }
    } else {
        // Template -1 stands for an entry that creates nothing; the slot stays empty.
        if (entry->templateId == -1) {
            return;
        }
        linked = CreateLinkedObject(entry->templateId);
        if (linked == nullptr) {
            return;
        }
        // The handle is stored before Attach, so an object that cannot be linked still belongs to
        // its slot and is released with it.
        slot.object = linked->GetHandle();
    }
    Attach(*linked, *entry);
}

void CLinkedObjectsComponent::Attach(CGameObject& linked, const CContainerObject& entry) {
    const vantor::Ptr<ISceneNode> ownNode = m_owner->GetSceneNode();
    vantor::Ptr<ISceneNode> attachment =
        ownNode ? FindNodeByName(entry.attachNodeName.c_str(), ownNode.get()) : nullptr;
    // ownNode may itself be null; the parent link is still tried then, but no transform is set.
    if (!attachment) {
        attachment = ownNode;
    }
    const vantor::Ptr<ISceneNode> node = linked.GetSceneNode();
    // A link the scene graph refuses (the owner hangs under the linked object) is not made.
    if (!linked.LinkToParent(*m_owner, attachment) || !attachment || !node) {
        return;
    }
    node->setRotation(vantor::core::quaternion());
    node->setPosition(vantor::core::vector3df());
    if (attachment == ownNode) {
        return;
    }
    // The attached object carries the mark of the model part it hangs on.
    const vantor::Ptr<ISceneNode> marked = FindFirstMarkedNode(attachment->getParent());
    const auto* data = marked ? static_cast<const TGameData*>(marked->getGameData()) : nullptr;
    if (data != nullptr && (data->flags & TGameData::FOREGROUND) != 0) {
        SetNodeTreeGameDataFlags(attachment.get(), TGameData::FOREGROUND, true);
    }
}

void CLinkedObjectsComponent::SpawnByTemplate(int32_t templateId, bool keep) {
    const CComponentLinkedObjects* record = GetRecord();
    if (record == nullptr) {
        return;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (record->objects[static_cast<size_t>(i)].templateId == templateId) {
            Spawn(i, keep);
        }
    }
}

void CLinkedObjectsComponent::DestroyLinkedObjects() {
    for (int i = 0; i < GetCount(); ++i) {
        Release(i);
    }
}

void CLinkedObjectsComponent::Release(int index) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    TLinkedObject& slot = m_slots[static_cast<size_t>(index)];
    CGameObject* linked = slot.object.Get();
    // The slot is emptied before the object goes, so code that runs during the return or deletion
    // already finds it free. A handle that no longer yields an object is simply cleared.
    slot.object.Reset();
    if (linked == nullptr) {
        return;
    }
    if (linked->GetParentObject() == m_owner) {
        linked->ClearParentLink();
    }
    // A pooled object belongs to its pool, with or without a level: it goes back, never deleted.
    if (linked->GetOwningPool() != nullptr) {
        linked->ReturnToPool();
    } else {
        delete linked;
    }
}

CGameObject* CLinkedObjectsComponent::GetLinkedObject(int index) const {
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return m_slots[static_cast<size_t>(index)].object.Get();
}

int CLinkedObjectsComponent::IndexOf(const CGameObject* object) const {
    if (object == nullptr) {
        return -1;
    }
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (GetLinkedObject(i) == object) {
            return i;
        }
    }
    return -1;
}

int CLinkedObjectsComponent::FindLastActive() const {
    for (int i = GetCount() - 1; i >= 0; --i) {
        const CGameObject* linked = GetLinkedObject(i);
        if (linked != nullptr && linked->IsActive()) {
            return i;
        }
    }
    return -1;
}
