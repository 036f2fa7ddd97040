/*
 * Loads the object library into templates, each mapping component type ids to a record and a
 * shared flag, and builds game objects from them. An object can be made from its template alone,
 * or from the template together with a level stream that holds its private records. Those records
 * carry no ids of their own: they are read in the order of the template's entries, so each entry
 * must consume exactly its own bytes. The manager owns the template records and lends them to
 * objects as not owned; clones and records read from a level are handed over instead.
 */
#include "Objects/CGameObjectManager.h"

#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/ComponentTypeTable.h"
#include "Objects/IComponent.h"
#include "Objects/ObjectLibraryFile.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/Records/CComponentBuiltinEffect.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "Player/CGameCamera.h"

#include "vantor/os/Printer.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Shared by all managers and not owned: it points into the templates of the last one that finished
// loading.
const CComponentRagdollsSettings* g_ragdollsSettings = nullptr;

// GetTemplateList answers by reference, so the empty list has to outlive the call.
const std::vector<int32_t> kNoTemplateList;

// A state whose play flags carry this bit makes its template's level objects batch as kind 2.
constexpr int32_t kStateBatchKind2Flag = 0x40;

// The configuration ids whose behaviour also gets the zone when the record comes from a level record.
bool TakesZone(int32_t configurationId) {
    return configurationId == COMPONENT_ALIEN_COMMANDER_AI_CONFIG || configurationId == COMPONENT_CAR_AI_CONFIG;
}

// Reads a record from a level stream that nobody keeps.
void SkipRecord(int32_t typeId, CDataStream& stream) {
    // Creating the record is what moves the stream past it. Where no record is made, deleting null
    // does nothing.
    delete CreateComponentData(static_cast<uint32_t>(typeId), stream);
}

} // namespace

// --- Life cycle --------------------------------------------------------------------------------------

CGameObjectManager::CGameObjectManager(int32_t kind) : m_kind(kind) {
    // The result code is not kept here; m_loaded becomes true only after a complete load.
    Load();
}

CGameObjectManager::CGameObjectManager(int32_t kind, CDataStream& stream) : m_kind(kind) {
    Load(stream);
}

CGameObjectManager::~CGameObjectManager() {
    Clear();
}

void CGameObjectManager::Clear() {
    FreeTemplates();
    m_loaded = false;
    // The settings lie in a template record that FreeTemplates has just deleted, so the pointer
    // must not survive it.
    g_ragdollsSettings = nullptr;
}

// Empties the map but leaves it in place, which lets LoadTemplate refill the entries of a template
// that appears again.
void CGameObjectManager::FreeEntries(ComponentEntries& entries) {
    for (auto& [typeId, entry] : entries) {
        delete entry.data;
        entry.data = nullptr;
    }
    entries.clear();
}

// The maps hold raw pointers, so clearing them without freeing the entries first would leak every
// record.
void CGameObjectManager::FreeTemplates() {
    for (auto& [templateId, entries] : m_templates) {
        FreeEntries(entries);
    }
    m_templates.clear();
    m_templateLists.clear();
    m_unreadableTemplates.clear();
}

const CComponentRagdollsSettings* CGameObjectManager::GetRagdollsSettings() {
    return g_ragdollsSettings;
}

// --- Loading -----------------------------------------------------------------------------------------

int32_t CGameObjectManager::Load() {
    const std::unique_ptr<CDataStream> stream(LoadObjectLibrary());
    if (stream == nullptr) {
        vantor::os::Printer::log("CGameObjectManager: cannot read gol.bin\n", vantor::ELL_ERROR);
        return kDamagedFile;
    }
    return Load(*stream);
}

// Undoes a partial load, so lookups find no templates from the part already read, and answers the
// code that Load passes on.
int32_t CGameObjectManager::RejectDamagedFile(const char* reason) {
    vantor::os::Printer::logf(vantor::ELL_ERROR,
                              "CGameObjectManager: damaged object library gol.bin (%s); it stays empty\n", reason);
    FreeTemplates();
    m_loaded = false;
    return kDamagedFile;
}

// Reads the header, magic, version and offset table, then visits each template at its own offset.
// A wrong magic or version is answered with the value found and logged, before any template is
// touched.
int32_t CGameObjectManager::Load(CDataStream& stream) {
    stream.ReadHeader();
    const uint16_t magic = stream.ReadUShort();
    // Tested before the comparison, so a file that is too short is reported as damaged and not as
    // a different kind of file.
    if (stream.HasOverrun()) {
        return RejectDamagedFile("no header");
    }
    if (magic != kMagic) {
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "CGameObjectManager: gol.bin is not an object library (magic 0x%04X)\n", magic);
        return magic;
    }
    const uint16_t version = stream.ReadUShort();
    if (stream.HasOverrun()) {
        return RejectDamagedFile("no version");
    }
    if (version != kVersion) {
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "CGameObjectManager: object library gol.bin has version %u, expected %u\n", version,
                                  kVersion);
        return version;
    }

    const int entryCount = stream.ReadCount(4);
    std::vector<int32_t> offsets(static_cast<size_t>(entryCount));
    for (int32_t& offset : offsets) {
        offset = stream.ReadInt();
    }
    // The whole table has to be read before an offset is used: a 0 left by a failed read would
    // pass the range test below.
    if (stream.HasOverrun()) {
        return RejectDamagedFile("entry table");
    }

    m_templateLists.clear();
    for (const int32_t offset : offsets) {
        // Checks only where a template starts; whether the rest of it fits is found by
        // LoadTemplate.
        if (offset < 0 || offset >= stream.GetSize()) {
            return RejectDamagedFile("entry offset outside the file");
        }
        stream.SetPosition(offset);
        if (!LoadTemplate(stream)) {
            return RejectDamagedFile("template does not fit the file");
        }
    }
    m_loaded = true;
    // Looked up only after every template is in place, because a repeated template frees the
    // records of its first appearance.
    g_ragdollsSettings = ComponentDataCast<CComponentRagdollsSettings>(
        GetComponentData(kRagdollsTemplateId, CComponentRagdollsSettings::kTypeId));
    return 0;
}

// Reads the template id, its list, the component count, a string, one pair of type id and shared
// flag per component, and then the records in the order of the pairs. False condemns the whole
// file; a template that is merely dropped still answers true.
bool CGameObjectManager::LoadTemplate(CDataStream& stream) {
    const int32_t templateId = stream.ReadInt();
    std::vector<int32_t>& list = m_templateLists[templateId];
    list.resize(static_cast<size_t>(stream.ReadCount(4)));
    for (int32_t& value : list) {
        value = stream.ReadInt();
    }
    const int componentCount = stream.ReadShort();
    // The string itself is not used, but it lies between the count and the pairs and has to be
    // read past.
    stream.GetDictString();
    // A negative count, or more pairs than the file holds, is a damaged entry.
    if (componentCount < 0 || componentCount > (stream.GetSize() - stream.GetPosition()) / 4) {
        // A pair is two 16-bit values, so 20 remaining bytes allow 5 components and refuse 6. The
        // test precedes the sizing of the vector, where a negative count would turn into a huge
        // one.
        return false;
    }

    // A template that appears twice replaces its first entries, which are freed.
    ComponentEntries& entries = m_templates[templateId];
    FreeEntries(entries);
    // The latest appearance decides: a readable one lifts the mark left by an earlier one that was
    // dropped.
    m_unreadableTemplates.erase(templateId);
    // Keeps the order and the repeats of the pairs, which the map with its single entry per id
    // cannot give back and which the records follow.
    std::vector<int32_t> typeIds(static_cast<size_t>(componentCount));
    for (int32_t& typeId : typeIds) {
        typeId = stream.ReadUShort();
        // Creates the entry with its flag now; the record is filled in by the second loop. For a
        // repeated id the last flag counts.
        entries[typeId].shared = stream.ReadUShort() != 0;
    }

    for (const int32_t typeId : typeIds) {
        IComponentData* data = CreateComponentData(static_cast<uint32_t>(typeId), stream);
        // Null is an error only for a type the table knows. An unknown type keeps an entry without
        // a record, and reading goes on.
        if (data == nullptr && GetComponentType(static_cast<uint32_t>(typeId)) != nullptr) {
            // A record nobody declared: its length is unknown, so the template's later records cannot
            // be found. Half a template would build objects with records missing, so none of it is
            // kept; the other templates lie at their own offsets and still load.
            vantor::os::Printer::logf(vantor::ELL_ERROR,
                                      "CGameObjectManager: template %d dropped, component type %d has no record\n",
                                      templateId, typeId);
            FreeEntries(entries);
            m_templates.erase(templateId);
            m_templateLists.erase(templateId);
            // Remembered so that CreateObjectFromStream can tell a dropped template from one the
            // library never had.
            m_unreadableTemplates.insert(templateId);
            return true;
        }
        // A type id that appears twice keeps its last record; the first is freed.
        TObjectData& entry = entries[typeId];
        delete entry.data;
        entry.data = data;
    }
    // One test covers all the reads above. Records already stored need no cleanup here, because
    // the caller's RejectDamagedFile frees them.
    return !stream.HasOverrun();
}

// --- Lookups -----------------------------------------------------------------------------------------

const CGameObjectManager::ComponentEntries* CGameObjectManager::GetTemplate(int32_t templateId) const {
    // The pointer leads into the manager's own map and is valid only until the template is loaded
    // again or freed.
    const auto found = m_templates.find(templateId);
    return found != m_templates.end() ? &found->second : nullptr;
}

// Null can mean an unknown template, a type the template lacks or an entry without a record. The
// manager still owns what it returns, so callers must not delete it.
IComponentData* CGameObjectManager::GetComponentData(int32_t templateId, int32_t typeId) const {
    const ComponentEntries* entries = GetTemplate(templateId);
    if (entries == nullptr) {
        return nullptr;
    }
    const auto entry = entries->find(typeId);
    return entry != entries->end() ? entry->second.data : nullptr;
}

const std::vector<int32_t>& CGameObjectManager::GetTemplateList(int32_t templateId) const {
    const auto found = m_templateLists.find(templateId);
    return found != m_templateLists.end() ? found->second : kNoTemplateList;
}

// --- Object creation ---------------------------------------------------------------------------------

void CGameObjectManager::ApplyConfiguration(CGameObject* object, int32_t typeId, IComponentData* config, bool owned,
                                            CZone* zone) {
    // Looks for the behaviour this record configures, then for the alternative, where a negative
    // id means there is none. Only behaviours already added to the object are found. An owned
    // record is either handed over or deleted here, so the caller must not touch it afterwards.
    const SComponentType* type = GetComponentType(static_cast<uint32_t>(typeId));
    IComponent* behaviour = object->GetComponent(type->configures);
    if (behaviour == nullptr && type->configuresOtherwise >= 0) {
        behaviour = object->GetComponent(type->configuresOtherwise);
    }
    if (behaviour != nullptr) {
        behaviour->SetConfiguration(config, owned, zone);
    } else if (owned) {
        delete config;
    }
}

// Builds from the template's records alone and ignores the shared flags. A negative id gives null,
// while an id without a template gives an object with no components. Without a zone the object is
// not handed to the zone manager, unlike in CreateObjectFromStream.
CGameObject* CGameObjectManager::CreateObject(int32_t templateId, CZone* zone,
                                              const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (templateId < 0) {
        return nullptr;
    }
    auto* object = new CGameObject(templateId);
    const ComponentEntries* entries = GetTemplate(templateId);
    if (entries != nullptr) {
        for (const auto& [typeId, entry] : *entries) {
            const SComponentType* type = GetComponentType(static_cast<uint32_t>(typeId));
            if (typeId == COMPONENT_BASE) {
                object->ApplyBaseRecord(ComponentDataCast<CComponentBase>(entry.data), false);
            } else if (typeId == COMPONENT_MESH) {
                // Mode 0 is also what GetBatchingMode answers when batching is switched off.
                object->SetMesh(ComponentDataCast<CComponentMesh>(entry.data), node, 0);
            } else if (type != nullptr && type->configures >= 0) {
                if (entry.data != nullptr) {
                    // The behaviour will own its configuration, so it gets a clone; the template's
                    // record has to stay for the next object.
                    ApplyConfiguration(object, typeId, entry.data->Clone(), true, nullptr);
                }
            } else if (IComponent* behaviour = CreateComponent(static_cast<uint32_t>(typeId), object, entry.data)) {
                // There is no level stream here, so null is passed, just as for shared entries in
                // ReadStreamEntry.
                behaviour->CreateData(nullptr);
                object->AddComponent(behaviour);
            }
        }
    }
    if (zone != nullptr) {
        object->SetZone(zone);
    }
    return object;
}

// The checks run in order of priority. The device option beats everything, and missing options
// count as batching allowed. A flagged state beats the animated and physics entries: with an
// animated entry, play flags 0x41 give 2 and 0x01 give 0. Without an animated or physics entry,
// 0x01 gives 1.
int32_t CGameObjectManager::GetBatchingMode(const ComponentEntries& entries) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    if (options != nullptr && !options->batching) {
        return 0;
    }
    const auto stateSet = entries.find(COMPONENT_STATE_SET);
    if (stateSet != entries.end()) {
        if (const auto* states = ComponentDataCast<CComponentStateSet>(stateSet->second.data)) {
            for (auto state = states->states.rbegin(); state != states->states.rend(); ++state) {
                if ((state->playFlags & kStateBatchKind2Flag) != 0) {
                    return 2;
                }
            }
        }
    }
    // The presence of the entry decides, whether or not it has a record.
    if (entries.count(COMPONENT_ANIMATED) != 0 || entries.count(COMPONENT_PHYSICS_OBJECT) != 0) {
        return 0;
    }
    return 1;
}

// The result tells whether the object may still be put into a zone, not whether reading worked.
// Every case has to read whatever the level record holds for its entry, even if the data is then
// dropped, or the later entries would read the wrong bytes.
bool CGameObjectManager::ReadStreamEntry(CGameObject* object, int32_t typeId, const TObjectData& entry,
                                         const ComponentEntries& entries, CDataStream& stream, CZone* zone) {
    const bool shared = entry.shared;
    const SComponentType* type = GetComponentType(static_cast<uint32_t>(typeId));
    switch (typeId) {
    case COMPONENT_BASE:
        if (shared) {
            object->ApplyBaseRecord(ComponentDataCast<CComponentBase>(entry.data), false);
        } else {
            auto* base = new CComponentBase;
            base->Read(stream);
            // The true hands the record to the object, which deletes it in its destructor.
            object->ApplyBaseRecord(base, true);
        }
        return true;
    case COMPONENT_MESH: {
        // Takes the entries of the whole template, because the state set, animation and physics
        // decide the mode, not the mesh record.
        const int32_t mode = GetBatchingMode(entries);
        if (shared) {
            object->SetMesh(ComponentDataCast<CComponentMesh>(entry.data), nullptr, mode);
        } else {
            // Lives only until the end of this branch, so SetMesh must not hold on to the pointer.
            CComponentMesh mesh;
            mesh.Read(stream);
            object->SetMesh(&mesh, nullptr, mode);
        }
        return true;
    }
    case COMPONENT_SKIN_CONFIG:
        // Always in the level record; read and not applied.
        SkipRecord(typeId, stream);
        return true;
    case COMPONENT_INTERACTIVE_GLOBAL:
        // Unlike the configurations handled after the switch, this one obeys the shared flag: a
        // shared record is lent and nothing is read from the stream.
        if (shared) {
            if (IComponent* interactive = object->GetComponent(COMPONENT_INTERACTIVE)) {
                interactive->SetConfiguration(entry.data, false, nullptr);
            }
        } else {
            ApplyConfiguration(object, typeId, CreateComponentData(static_cast<uint32_t>(typeId), stream), true,
                               nullptr);
        }
        return true;
    case COMPONENT_ZONES_LINK:
        return GiveZonesLinkToDoor(object, stream);
    case COMPONENT_BUILTIN_EFFECT:
        AddBuiltinEffect(object, stream);
        return true;
    case COMPONENT_BUILTIN_COVER:
        if (shared) {
            object->CreateCoverPoints(ComponentDataCast<CComponentBuiltinCover>(entry.data));
        } else {
            // As with the mesh record, the pointer is good only during the call.
            CComponentBuiltinCover cover;
            cover.Read(stream);
            object->CreateCoverPoints(&cover);
        }
        return true;
    default:
        break;
    }

    if (type != nullptr && type->configures >= 0) {
        // Every other configuration record is in the level record whatever the shared flag says.
        ApplyConfiguration(object, typeId, CreateComponentData(static_cast<uint32_t>(typeId), stream), true,
                           TakesZone(typeId) ? zone : nullptr);
        return true;
    }

    bool inZone = true;
    if (typeId == COMPONENT_LENS_FLARE_PARAMS) {
        if (CLevel* level = GetLevel()) {
            level->GetZoneManager()->AddGlobalObject(object);
        }
        // The zone manager already has the object, so the caller must not place it a second time.
        inZone = false;
    }
    if (IComponent* behaviour = CreateComponent(static_cast<uint32_t>(typeId), object, entry.data)) {
        // A private record is read by the behaviour straight from the level stream; null tells it
        // that the stream holds none for this entry.
        behaviour->CreateData(shared ? nullptr : &stream);
        object->AddComponent(behaviour);
    } else if (!shared && type != nullptr && type->behaviourClass != nullptr) {
        // The id has a behaviour that this build does not make yet: its private record is still read,
        // so the rest of the level record stays in step.
        SkipRecord(typeId, stream);
    }
    return inZone;
}

bool CGameObjectManager::GiveZonesLinkToDoor(CGameObject* object, CDataStream& stream) {
    // Always in the level record; without a door it is read and dropped.
    auto link = std::make_unique<CComponentZonesLink>();
    link->Read(stream);
    IComponent* door = object->GetComponent(COMPONENT_DOOR_AI);
    if (door == nullptr) {
        return true;
    }
    // The door builds a zone portal between the two zones unless either is "any zone"; an object carrying
    // a portal lives outside zones.
    const bool portal = link->firstZoneId != -1 && link->secondZoneId != -1;
    // Both zone ids are read before this line because release leaves the link null. Zones 3 and 7
    // make a portal and keep the object out of zones; 3 and -1 do not.
    door->SetConfiguration(link.release(), true, nullptr);
    if (!portal) {
        return true;
    }
    if (CLevel* level = GetLevel()) {
        level->GetZoneManager()->AddGlobalObject(object);
    }
    return false;
}

void CGameObjectManager::AddBuiltinEffect(CGameObject* object, CDataStream& stream) {
    // Always in the level record: it becomes an effects behaviour of its own, which owns the record. Without
    // an effects behaviour in the build the record is read and dropped.
    auto effect = std::make_unique<CComponentBuiltinEffect>();
    effect->Read(stream);
    IComponent* effects = CreateComponent(COMPONENT_EFFECTS, object, nullptr);
    if (effects == nullptr) {
        // The record is freed on return, and its bytes have already been consumed, so the stream
        // stays in step.
        return;
    }
    effects->SetConfiguration(effect.release(), true, nullptr);
    object->AddComponent(effects);
}

// Null is returned only for a dropped template. An id the library never had gives an object
// without components and takes nothing from the stream.
CGameObject* CGameObjectManager::CreateObjectFromStream(int32_t templateId, CDataStream& stream, CZone* zone) {
    if (m_unreadableTemplates.count(templateId) != 0) {
        // The record's private data follows the dropped template's entries, which are unknown, so
        // nothing after this point of the level stream can be found.
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "CGameObjectManager: level record of template %d refused, its template was dropped\n",
                                  templateId);
        stream.MarkUnreadable();
        return nullptr;
    }
    CGameObject* object = templateId == kCameraTemplateId ? new CGameCamera : new CGameObject(templateId);
    bool inZone = true;
    if (const ComponentEntries* entries = GetTemplate(templateId)) {
        for (const auto& [typeId, entry] : *entries) {
            // The call has to stand left of the "&&": the other way round, the first false would
            // skip the remaining entries and leave their records unread. Once false, the result
            // stays false.
            inZone = ReadStreamEntry(object, typeId, entry, *entries, stream, zone) && inZone;
        }
    }
    if (inZone) {
        if (zone != nullptr) {
            object->SetZone(zone);
        } else if (CLevel* level = GetLevel()) {
            // An object read outside every zone belongs to the zone manager.
            level->GetZoneManager()->AddGlobalObject(object);
        }
    }
    // Comes last, when the object already has its components and its place in the level.
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->RegisterNetObject(object);
    }
    return object;
}
