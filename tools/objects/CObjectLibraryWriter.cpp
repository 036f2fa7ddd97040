/*
 * Collects object templates in memory and turns them into the bytes of an object library, or into
 * a manager that has read those bytes. Callers take a reference from AddTemplate and fill it
 * through Add or AddEmpty; Build then writes everything in the order added. Building leaves the
 * collected templates as they are, so more can be added and the library built again.
 */
#include "tools/objects/CObjectLibraryWriter.h"

#include "Data/CDataStream.h"
#include "Objects/CGameObjectManager.h"

#include <string>
#include <vector>

CObjectLibraryWriter::STemplate& CObjectLibraryWriter::STemplate::Add(const IComponentData& record, bool shared) {
    // The type id is asked of the record itself, so entry and record cannot disagree, and the
    // clone leaves the caller free to change or drop its own record.
    components.push_back({record.GetTypeId(), shared, std::unique_ptr<IComponentData>(record.Clone())});
    return *this;
}

CObjectLibraryWriter::STemplate& CObjectLibraryWriter::STemplate::AddEmpty(int32_t typeId, bool shared) {
    components.push_back({typeId, shared, nullptr});
    return *this;
}

// Ids are not compared with earlier ones; if an id is added twice, both templates are written and
// FindTemplate returns the first.
CObjectLibraryWriter::STemplate& CObjectLibraryWriter::AddTemplate(int32_t id, std::string name) {
    STemplate& added = m_templates.emplace_back();
    added.id = id;
    added.name = std::move(name);
    return added;
}

const CObjectLibraryWriter::STemplate* CObjectLibraryWriter::FindTemplate(int32_t id) const {
    for (const STemplate& objectTemplate : m_templates) {
        if (objectTemplate.id == id) {
            return &objectTemplate;
        }
    }
    return nullptr;
}

std::string CObjectLibraryWriter::Build(bool dictionary) const {
    CDataStream stream(1024);
    if (dictionary) {
        stream.WriteHeader(false);
    }
    stream.WriteUShort(CGameObjectManager::kMagic);
    stream.WriteUShort(CGameObjectManager::kVersion);
    stream.WriteCount(static_cast<int>(m_templates.size()));
    const int offsetTable = stream.GetPosition();
    // Reserves the offset table with zeros, since a template's position is known only once those
    // before it are written. The real offsets overwrite these slots at the end.
    for (size_t i = 0; i < m_templates.size(); ++i) {
        stream.WriteInt(0);
    }

    std::vector<int> offsets;
    for (const STemplate& entry : m_templates) {
        offsets.push_back(stream.GetPosition());
        stream.WriteInt(entry.id);
        stream.WriteCount(static_cast<int>(entry.list.size()));
        for (const int32_t value : entry.list) {
            stream.WriteInt(value);
        }
        stream.WriteShort(static_cast<short>(entry.components.size()));
        stream.WriteString(entry.name);
        // The type ids and shared flags of all components come first, then their records in the
        // same order. A null record keeps its entry in the first list and adds no bytes to the
        // second.
        for (const SComponent& component : entry.components) {
            stream.WriteUShort(static_cast<unsigned short>(component.typeId));
            stream.WriteUShort(component.shared ? 1 : 0);
        }
        for (const SComponent& component : entry.components) {
            if (component.record != nullptr) {
                component.record->Write(stream);
            }
        }
    }
    if (dictionary) {
        stream.WriteDictionary();
    }
    // The full length is noted before the position goes back to the table, and it sets how many
    // bytes are returned.
    const int end = stream.GetSize();
    stream.SetPosition(offsetTable);
    for (const int offset : offsets) {
        stream.WriteInt(offset);
    }
    return std::string(stream.GetData(), static_cast<size_t>(end));
}

std::unique_ptr<CGameObjectManager> CObjectLibraryWriter::BuildManager(int32_t kind) const {
    const std::string bytes = Build();
    // The stream is given a writable buffer, which the constant string cannot provide; it has to
    // outlive the manager's constructor, which reads from it.
    std::vector<char> copy(bytes.begin(), bytes.end());
    CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
    return std::make_unique<CGameObjectManager>(kind, stream);
}
