#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CComponentRagdollsSettings;
class CDataStream;
class CGameObject;
class CZone;
class IComponentData;

// The object library "gol.bin": numbered templates, each a set of component entries (a type id, its
// designer record and whether objects of level records share that record). The library reads the
// whole file in its constructor, answers lookups and builds game objects from templates, alone or
// together with a level record. Objects built from a library point into its records and must not
// outlive it.
//
// File layout (big-endian, through CDataStream): the "DICT" header and dictionary; magic 0x474F;
// version 3; an entry count N and N entry offsets from the start of the file; at each offset a
// template: its id, a list count and that many ints (the template list), a 16-bit component count k,
// the template's name (a dictionary string, not kept), k pairs of 16-bit values (type id, shared
// flag) and then the k records in the order of the pairs.
//
// Game thread only.
class CGameObjectManager {
public:
    struct TObjectData {
        // Objects of level records use the template's record and their record carries none for this entry.
        bool shared = false;
        // Made by CreateComponentData and owned by the library; null for an id without a record.
        IComponentData* data = nullptr;
    };
    using ComponentEntries = std::map<int32_t, TObjectData>;

    static constexpr uint16_t kMagic = 0x474F;
    static constexpr uint16_t kVersion = 3;
    // The template whose level records make the level camera.
    static constexpr int32_t kCameraTemplateId = 6;
    // The template holding the program-wide ragdoll settings (type id 140).
    static constexpr int32_t kRagdollsTemplateId = 4550;
    // Load's answer for a file that is cut short or whose counts or offsets do not fit it.
    static constexpr int32_t kDamagedFile = -1;

    // Keeps the kind (1 for the level's library, 0 for the others) and loads "gol.bin".
    explicit CGameObjectManager(int32_t kind);
    // Keeps the kind and loads the library from the stream (a library built in memory).
    CGameObjectManager(int32_t kind, CDataStream& stream);
    CGameObjectManager(const CGameObjectManager&) = delete;
    CGameObjectManager& operator=(const CGameObjectManager&) = delete;
    virtual ~CGameObjectManager();

    // Reads "gol.bin" (LoadObjectLibrary). Answers 0 when loaded; the magic or version that did not
    // match when the file is of another format; kDamagedFile for a damaged file. A library that did not
    // load is empty, and says why in the log.
    int32_t Load();
    int32_t Load(CDataStream& stream);
    bool IsLoaded() const { return m_loaded; }
    // Frees every record, empties both maps and clears the program-wide ragdoll settings.
    void Clear();

    int32_t GetKind() const { return m_kind; }
    // The template's record of the type id, or null.
    IComponentData* GetComponentData(int32_t templateId, int32_t typeId) const;
    // The template's entries, or null for a template id the library does not have.
    const ComponentEntries* GetTemplate(int32_t templateId) const;
    // The template's list of related template ids; empty for an unknown template.
    const std::vector<int32_t>& GetTemplateList(int32_t templateId) const;
    // Calls callback(template id, record) for every template with an entry of the type id, in
    // ascending template id.
    template <class Callback> void ForEachTemplateWithComponent(int32_t typeId, Callback&& callback) const {
        for (const auto& [templateId, entries] : m_templates) {
            const auto entry = entries.find(typeId);
            if (entry != entries.end()) {
                callback(templateId, entry->second.data);
            }
        }
    }

    // An object of the template alone, using the template's records; null for a negative template id.
    // The caller runs its Init.
    CGameObject* CreateObject(int32_t templateId, CZone* zone, const vantor::Ptr<vantor::scene::ISceneNode>& node);
    // An object of a level record: the stream stands at the record's component data, which holds the
    // private records of the template's unshared entries in ascending type id. The caller runs Init.
    // A template that was dropped because the file could not be read whole refuses its level records:
    // null, and the stream is marked unreadable, since the rest of it cannot be found.
    CGameObject* CreateObjectFromStream(int32_t templateId, CDataStream& stream, CZone* zone);

    // The program-wide ragdoll settings: template 4550's type-140 record of the last library loaded,
    // null after any library is cleared.
    static const CComponentRagdollsSettings* GetRagdollsSettings();

private:
    // Reads the template at the stream's position; false when the file cannot hold it. A template with
    // a record that has no declaration is dropped whole and remembered as unreadable.
    bool LoadTemplate(CDataStream& stream);
    int32_t RejectDamagedFile(const char* reason);
    // Frees the records and empties the maps; the ragdoll settings pointer is left alone.
    void FreeTemplates();
    static void FreeEntries(ComponentEntries& entries);
    // How a level record's object batches its static mesh: 0 not at all, 1 into its zone, 2 as a
    // batchable kind that keeps its node.
    static int32_t GetBatchingMode(const ComponentEntries& entries);
    // Gives the configuration record to the behaviour it configures, when the object has one.
    static void ApplyConfiguration(CGameObject* object, int32_t typeId, IComponentData* config, bool owned,
                                   CZone* zone);
    // Reads a door's zone link (type 114) from a level record and hands it to the object's door
    // behaviour; false when the door builds a zone portal, which puts the object outside zones.
    static bool GiveZonesLinkToDoor(CGameObject* object, CDataStream& stream);
    // Reads a built-in effect (type 174) from a level record and adds an effects behaviour made from it.
    static void AddBuiltinEffect(CGameObject* object, CDataStream& stream);
    // Reads one entry of a level record; false when the object goes outside zones.
    static bool ReadStreamEntry(CGameObject* object, int32_t typeId, const TObjectData& entry,
                                const ComponentEntries& entries, CDataStream& stream, CZone* zone);

    int32_t m_kind;
    bool m_loaded = false;
    std::map<int32_t, ComponentEntries> m_templates;
    std::map<int32_t, std::vector<int32_t>> m_templateLists;
    // Templates of the file that could not be read whole; their level records are refused.
    std::set<int32_t> m_unreadableTemplates;
};
