// The game object's life cycle: initialisation, reset, pools, paralysis, the save record and
// destruction.
#include "Objects/CGameObject.h"

#include "AI/CAIController.h"
#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CGameObjectPool.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentBase.h"

#include "vantor/os/Printer.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <algorithm>

namespace {

constexpr uint8_t kBlockEnd = 0x55;
// The active byte, the transform (six floats and the zone id) and the component count.
constexpr int kActiveBytes = 1;
constexpr int kTransformBytes = 7 * 4;
constexpr int kComponentCountBytes = 2;
constexpr int kTypeIdBytes = 4;

int Remaining(const CDataStream& stream) {
    return stream.GetSize() - stream.GetPosition();
}

// Reads a block's length and answers the position of its end byte; -1 (with the stream moved to
// its end) when the block does not fit the stream.
int ReadBlockEnd(CDataStream& stream) {
    const int start = stream.GetPosition();
    if (Remaining(stream) < 3) {
        stream.SetPosition(stream.GetSize());
        return -1;
    }
    const int end = start + 2 + stream.ReadUShort();
    if (end >= stream.GetSize()) {
        stream.SetPosition(stream.GetSize());
        return -1;
    }
    return end;
}

// Moves to the block's end byte and consumes it; false when it is not the block end.
bool FinishBlock(CDataStream& stream, int end) {
    stream.SetPosition(end);
    return static_cast<uint8_t>(stream.ReadByte()) == kBlockEnd;
}

// The component reads its own block only: the stream ends where the block does while it reads (its
// dictionary and other settings stay), so a reader out of step with its data gets zeros there rather than
// the bytes of the blocks after it. Such an overrun is logged and goes no further than the block.
void LoadComponentBlock(IComponent& component, int32_t objectId, CDataStream& stream, int blockEnd) {
    const int start = stream.GetPosition();
    const int size = stream.GetSize();
    const bool overrunBefore = stream.HasOverrun();
    stream.SetSize(blockEnd);
    component.LoadState(stream);
    const bool overran = !overrunBefore && stream.HasOverrun();
    stream.SetSize(size);
    if (overran) {
        stream.ClearOverrun();
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "Save state: component %d of object %d read past its block of %d bytes",
                                  component.GetTypeId(), objectId, blockEnd - start);
    }
}

} // namespace

CGameObject::~CGameObject() {
    // A destroyed object leaves the AI director's registries and groups while its components still exist.
    if (CAIController* ai = GetAIController()) {
        ai->ForgetObject(this);
    }
    // A destroyed object leaves every zone's lists at once (a queued arrival or departure included), so no
    // zone walks it later.
    if (m_zone != nullptr) {
        m_zone->ForgetObject(this);
    }
    if (CZoneManager* zones = CZoneManager::Get()) {
        zones->ForgetObject(this);
    }
    CHandleTable::Get().Remove(m_handleSlot);
    m_handleSlot = 0;
    for (IComponent*& component : m_components) {
        if (component == nullptr) {
            continue;
        }
        ClearComponentCache(component->GetTypeId());
        delete component;
        component = nullptr;
    }
    if (m_ownsBaseRecord) {
        delete m_baseRecord;
    }
    m_baseRecord = nullptr;
    if (m_sceneNode) {
        m_sceneNode->remove();
        m_sceneNode = nullptr;
    }
    if (m_isPlayer) {
        if (GlobalEventManager* global = GlobalEventManager::Get()) {
            ForEachEventId([&](int32_t eventId) { global->RemoveReceiver(eventId, this); });
        }
    }
    m_touchingObjects.clear();
}

// --- Initialisation and reset ----------------------------------------------------------------------

void CGameObject::DropZoneActiveRef() {
    // The flag only records a reference held on the current zone: clearing it gives that back.
    if (m_keepsZoneActive && m_zone != nullptr) {
        m_zone->ReleaseActiveRef();
    }
    m_keepsZoneActive = false;
}

void CGameObject::Init(CZone* zone) {
    if (m_activationLocked) {
        SetActive(false);
        return;
    }
    m_spareInt2 = -1;
    if (m_isPlayer && !m_sceneNode) {
        vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(-1));
        node->setName("Player");
        m_sceneNode = node;
        AddToSceneRoot(node);
    }
    if (m_homeZone == nullptr && m_owningPool == nullptr) {
        m_homeZone = zone;
    }
    DropZoneActiveRef();
    SetZone(zone);
    if (m_zone == nullptr) {
        m_batchedIntoZone = false;
        m_batchableKind2 = false;
    }
    if (m_baseRecord != nullptr) {
        ApplyBaseRecord(m_baseRecord, m_ownsBaseRecord);
    }
    InitRenderSetup();
    if (m_zone != nullptr) {
        m_zone->AddCoverPoints(m_coverPoints);
    }
    for (IComponent* component : m_components) {
        component->Init();
    }
    if (m_baseRecord != nullptr) {
        SetActive(m_visible);
    }
    m_previousPosition = m_position;
    m_frameStartPosition = m_position;
    m_invisible = false;
    InitRenderState();
}

void CGameObject::Reset() {
    m_right.set(1.0f, 0.0f, 0.0f);
    m_forward.set(0.0f, 1.0f, 0.0f);
    m_up.set(0.0f, 0.0f, 1.0f);
    m_spareInt2 = -1;
    m_velocity.set(0.0f, 0.0f, 0.0f);
    m_sceneNodeLoaded = false;
    for (IComponent* component : m_components) {
        component->Reset();
    }
    SetNodeVisibility(m_visible);
    m_totalTime = 0;
    m_occupiedSides = 0;
    m_previousPosition = m_position;
    if (HasParentLink() && m_sceneNode) {
        m_sceneNode->remove();
        AddToSceneRoot(m_sceneNode);
    }
    m_parent.Reset();
    DropZoneActiveRef();
    SetZone(m_homeZone);
    if (CAIController* ai = GetAIController()) {
        ai->RemoveActiveEnemy(this);
    }
    for (IComponent* component : m_components) {
        if (std::find(m_paralysisList.begin(), m_paralysisList.end(), component->GetTypeId()) !=
            m_paralysisList.end()) {
            component->SetEnabled(true);
        }
    }
    m_fadeNear = 1.0f;
    m_fadeFar = 10.0f;
    m_spareInt1 = -1;
    m_switchedMaterialPack = -1;
}

// --- Pools -----------------------------------------------------------------------------------------

void CGameObject::MarkPoolInUse() {
    m_takenFromPool = true;
    SetNodeVisibility(true);
    m_visible = true;
}

void CGameObject::MarkPoolFree() {
    m_takenFromPool = false;
    CHandleTable::Get().Renew(m_handleSlot);
    // Events posted to the old life (a hit on its way) must not reach the next one.
    ClearPostedEvents();
    Reset();
    SetZone(nullptr);
    SetNodeVisibility(false);
    m_visible = false;
}

void CGameObject::ReturnToPool() {
    if (m_owningPool != nullptr && m_takenFromPool) {
        m_owningPool->Release(this);
    }
}

// --- Paralysis -------------------------------------------------------------------------------------

void CGameObject::SetParalyzed(bool enable) {
    GlobalEventManager* global = GlobalEventManager::Get();
    if (!enable) {
        m_paralysisList.clear();
        if (global != nullptr) {
            global->PostEvent(EvParalyze(m_id));
        }
        for (IComponent* component : m_components) {
            if (component->IsEnabled() && component->HasNoSaveState()) {
                component->SetEnabled(false);
                m_paralysisList.push_back(component->GetTypeId());
            }
        }
        return;
    }
    if (global != nullptr) {
        global->PostEvent(EvUnParalyze(m_id));
    }
    for (IComponent* component : m_components) {
        if (!component->IsEnabled() && std::find(m_paralysisList.begin(), m_paralysisList.end(),
                                                 component->GetTypeId()) != m_paralysisList.end()) {
            component->SetEnabled(true);
        }
    }
    m_paralysisList.clear();
}

// --- Save record -----------------------------------------------------------------------------------

void CGameObject::SaveState(CDataStream& stream) const {
    stream.WriteByte(m_isPlayer ? 1 : (m_active ? 1 : 0));
    if (m_id == kRuntimeCreatedObjectId || m_savesTransform) {
        stream.WriteVector3(m_position.X, m_position.Y, m_position.Z);
        stream.WriteVector3(m_rotation.X, m_rotation.Y, m_rotation.Z);
        // An object outside every zone records -1, which no zone has.
        stream.WriteInt(m_zone != nullptr ? m_zone->GetId() : -1);
    }
    stream.WriteUShort(static_cast<unsigned short>(m_components.size()));
    for (IComponent* component : m_components) {
        stream.WriteInt(component->GetTypeId());
        stream.BeginBlock();
        component->SaveState(stream);
        stream.EndBlock();
    }
}

bool CGameObject::LoadState(CDataStream& stream) {
    // Lengths are checked before anything is applied; sticky overrun flags of reads made by the
    // components are not relied on.
    const bool hasTransform = m_id == kRuntimeCreatedObjectId || m_savesTransform;
    if (Remaining(stream) < kActiveBytes + (hasTransform ? kTransformBytes : 0) + kComponentCountBytes) {
        stream.SetPosition(stream.GetSize());
        return false;
    }
    const bool savedActive = stream.ReadByte() != 0;
    if (hasTransform) {
        vantor::core::vector3df position;
        stream.ReadVector3(&position.X, &position.Y, &position.Z);
        UpdatePositionZone(position);
        if (m_sceneNode) {
            m_sceneNode->setPosition(m_position);
        }
        m_previousPosition = m_position;
        stream.ReadVector3(&m_rotation.X, &m_rotation.Y, &m_rotation.Z);
        const int32_t zoneId = stream.ReadInt();
        CLevel* level = GetLevel();
        SetZone(level != nullptr ? level->GetZoneManager()->FindZone(zoneId) : nullptr);
    }
    const int count = stream.ReadUShort();
    size_t cursor = 0;
    for (int entry = 0; entry < count; ++entry) {
        if (Remaining(stream) < kTypeIdBytes) {
            stream.SetPosition(stream.GetSize());
            return false;
        }
        const int32_t typeId = stream.ReadInt();
        IComponent* target = nullptr;
        if (cursor < m_components.size() && m_components[cursor]->GetTypeId() == typeId) {
            target = m_components[cursor];
            ++cursor;
        } else {
            // Entries out of list order are matched from the end of the list.
            for (size_t i = m_components.size(); i-- > 0;) {
                if (m_components[i]->GetTypeId() == typeId) {
                    target = m_components[i];
                    cursor = i + 1;
                    break;
                }
            }
        }
        // A component's block always ends at its end byte, whatever the component read; an entry
        // of a type the object lacks is skipped whole.
        const int blockEnd = ReadBlockEnd(stream);
        if (blockEnd < 0) {
            return false;
        }
        if (target != nullptr) {
            LoadComponentBlock(*target, m_id, stream, blockEnd);
        }
        if (!FinishBlock(stream, blockEnd)) {
            return false;
        }
    }
    if (!(savedActive && IsDead())) {
        SetActive(savedActive);
    }
    return true;
}
