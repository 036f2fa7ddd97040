/*
 * Writes a level container into one stream: a short header, then records that each start with
 * their type, then an optional end record. The header's count and the zones' lengths are unknown
 * when their places are reached, so zeros are written first and patched later. Calls append in the
 * order they are made, and Build comes last, closing what is open and filling in the header.
 */
#include "tools/level/CLevelContainerWriter.h"

#include "Objects/ComponentTypeTable.h"
#include "Objects/IComponentData.h"
#include "tools/navigation/CNavPointsWriter.h"

#include <algorithm>

namespace {

// Writes a 32-bit value at an earlier position of the stream and comes back.
void PatchLevelInt(CDataStream& stream, int position, int32_t value) {
    const int end = stream.GetPosition();
    stream.SetPosition(position);
    stream.WriteInt(value);
    // Without the return to the end, the next write would land on the bytes after the patched
    // field.
    stream.SetPosition(end);
}

} // namespace

CLevelContainerWriter::CLevelContainerWriter(bool dictionary) : m_dictionary(dictionary) {
    if (m_dictionary) {
        m_stream.WriteHeader(false);
    }
    // The container's header starts here, after the stream's own header if there is one; Build
    // comes back to this position.
    m_headerEnd = m_stream.GetPosition();
    m_stream.WriteUShort(m_magic);
    m_stream.WriteUShort(m_version);
    m_stream.WriteInt(0);
}

// Takes the place of the record count in the header, which Build writes when no total is set.
CLevelContainerWriter& CLevelContainerWriter::SetProgressTotal(int32_t total) {
    m_progressTotal = total;
    return *this;
}

// Nothing is written yet: Build rewrites the header, so this works before or after records are
// added.
CLevelContainerWriter& CLevelContainerWriter::SetMagic(uint16_t magic) {
    m_magic = magic;
    return *this;
}

CLevelContainerWriter& CLevelContainerWriter::SetVersion(uint16_t version) {
    m_version = version;
    return *this;
}

// The body runs before this returns, so it may capture the caller's locals by reference. Without a
// body the record is its type alone.
CLevelContainerWriter& CLevelContainerWriter::AddBody(int32_t type, const std::function<void(CDataStream&)>& body) {
    m_stream.WriteInt(type);
    if (body) {
        body(m_stream);
    }
    ++m_records;
    return *this;
}

CLevelContainerWriter& CLevelContainerWriter::AddNavMesh(const SNavMeshRecord& mesh, int32_t type) {
    return AddBody(type, [&mesh](CDataStream& stream) { CNavMeshWriter::Write(stream, mesh); });
}

CLevelContainerWriter& CLevelContainerWriter::AddNavSpace(const SNavSpaceRecord& space) {
    return AddBody(kNavSpaceRecord, [&space](CDataStream& stream) { CNavSpaceWriter::Write(stream, space); });
}

CLevelContainerWriter& CLevelContainerWriter::AddNavPoint(const CNavPoints::SNavPoint& point) {
    return AddBody(kNavPointRecord, [&point](CDataStream& stream) { CNavPointsWriter::Write(stream, point); });
}

// Keeps the position of the length field on a stack, so zones can nest; the field does not count
// as a record.
CLevelContainerWriter& CLevelContainerWriter::OpenZoneLength() {
    m_openZones.push_back(m_stream.GetPosition());
    m_stream.WriteInt(0);
    return *this;
}

// Closes the innermost open zone, or does nothing when none is open.
CLevelContainerWriter& CLevelContainerWriter::EndZone(int32_t adjustment, std::optional<int32_t> replacement) {
    if (m_openZones.empty()) {
        return *this;
    }
    const int lengthField = m_openZones.back();
    m_openZones.pop_back();
    // The length leaves out its own four bytes: a field at 100 with the stream at 120 gives 16. An
    // adjustment of 2 makes that 18, while a replacement is written as it stands.
    const int32_t content = m_stream.GetPosition() - (lengthField + 4);
    PatchLevelInt(m_stream, lengthField, replacement.value_or(content + adjustment));
    return *this;
}

CLevelContainerWriter& CLevelContainerWriter::AddObject(const CObjectLibraryWriter::STemplate& objectTemplate,
                                                        const std::vector<const IComponentData*>& overrides) {
    std::vector<const CObjectLibraryWriter::SComponent*> entries;
    for (const CObjectLibraryWriter::SComponent& component : objectTemplate.components) {
        // Configuration records are read from the level's record whether the template shares them or not.
        const SComponentType* type = GetComponentType(static_cast<uint32_t>(component.typeId));
        const bool configuration = type != nullptr && type->configures >= 0;
        // A shared component is left out unless it is a configuration, and one without a record
        // has nothing to write.
        if ((!component.shared || configuration) && component.record != nullptr) {
            entries.push_back(&component);
        }
    }
    // The library keeps a template's entries by type id, and the loader reads them in that order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto* a, const auto* b) { return a->typeId < b->typeId; });
    return AddBody(objectTemplate.id, [&entries, &overrides](CDataStream& stream) {
        for (const CObjectLibraryWriter::SComponent* entry : entries) {
            const IComponentData* record = entry->record.get();
            // There is no early exit, so the last override of a type wins. One whose type matches
            // no entry is ignored.
            for (const IComponentData* replacement : overrides) {
                if (replacement != nullptr && replacement->GetTypeId() == entry->typeId) {
                    record = replacement;
                }
            }
            record->Write(stream);
        }
    });
}

std::string CLevelContainerWriter::Build(bool withEndRecord) {
    // Open zones are closed first, so that their lengths do not take in the end record.
    while (!m_openZones.empty()) {
        EndZone();
    }
    // Written directly and not through AddBody, so it is not counted in the header's total.
    if (withEndRecord) {
        m_stream.WriteInt(kEndRecord);
    }
    const int end = m_stream.GetPosition();
    m_stream.SetPosition(m_headerEnd);
    m_stream.WriteUShort(m_magic);
    m_stream.WriteUShort(m_version);
    m_stream.WriteInt(m_progressTotal.value_or(m_records));
    // The dictionary must follow the last record, so the stream goes back to the end before it is
    // written.
    m_stream.SetPosition(end);
    if (m_dictionary) {
        m_stream.WriteDictionary();
    }
    // The size is passed because the data is binary and may hold zero bytes.
    return std::string(m_stream.GetData(), static_cast<size_t>(m_stream.GetSize()));
}
