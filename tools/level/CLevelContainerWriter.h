#pragma once

#include "Data/CDataStream.h"
#include "Navigation/CNavPoints.h"
#include "tools/navigation/CNavMeshWriter.h"
#include "tools/navigation/CNavSpaceWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class IComponentData;

// Writes level containers (".lvc") from a plain description: records in file order, each a type and a body
// written by the game's own record declarations (anything with Write(CDataStream&)), zones whose content
// length is patched when the zone is closed, and game objects written from the object-library writer's
// templates. The file is a narrow "DICT" data stream unless asked for inline strings.
//
// Damage for tests is asked for explicitly: a wrong magic or version, a zone length off by a number of bytes
// or replaced, no end record. Cutting a file short is left to the caller (it has the bytes).
class CLevelContainerWriter {
public:
    static constexpr uint16_t kMagic = 0x5651;
    static constexpr uint16_t kVersion = 3;
    static constexpr int32_t kEndRecord = -1;
    // The two record types of a navigation mesh, and that of a navigation point.
    static constexpr int32_t kNavMeshRecord = 59;
    static constexpr int32_t kNavMeshRecordAlt = 1001;
    static constexpr int32_t kNavPointRecord = 2595;
    // A navigation space of the zone being written.
    static constexpr int32_t kNavSpaceRecord = 113;
    // A patrol point (CComponentPatrolPoint) of the zone being written.
    static constexpr int32_t kPatrolPointRecord = 2597;

    explicit CLevelContainerWriter(bool dictionary = true);

    // The progress total the loading screen shows its bar against (default: the number of records).
    CLevelContainerWriter& SetProgressTotal(int32_t total);
    CLevelContainerWriter& SetMagic(uint16_t magic);
    CLevelContainerWriter& SetVersion(uint16_t version);

    // A record of that type whose body the record writes.
    template <class Record> CLevelContainerWriter& Add(int32_t type, const Record& record) {
        return AddBody(type, [&record](CDataStream& stream) { record.Write(stream); });
    }
    // A record of that type with a body written by the function (none for a body-less record).
    CLevelContainerWriter& AddBody(int32_t type, const std::function<void(CDataStream&)>& body = {});

    // A navigation mesh record (type 59 or 1001) for the zone being written.
    CLevelContainerWriter& AddNavMesh(const SNavMeshRecord& mesh, int32_t type = kNavMeshRecord);
    // A navigation space record (type 113) for the zone being written.
    CLevelContainerWriter& AddNavSpace(const SNavSpaceRecord& space);
    // A navigation point record (type 2595) for the zone being written.
    CLevelContainerWriter& AddNavPoint(const CNavPoints::SNavPoint& point);

    // A zone (62) or meta-zone (3002) record: its template, then a content length that EndZone patches to the
    // bytes of the records written in between.
    template <class Template> CLevelContainerWriter& BeginZone(int32_t type, const Template& zoneTemplate) {
        AddBody(type, [&zoneTemplate](CDataStream& stream) { zoneTemplate.Write(stream); });
        return OpenZoneLength();
    }
    // Patches the open zone's length: the content's byte count plus the adjustment, or the given value.
    CLevelContainerWriter& EndZone(int32_t adjustment = 0, std::optional<int32_t> replacement = std::nullopt);

    // A game object of the template: the instance data of every entry that is not shared (and of every
    // configuration record, which the loader reads from the level whatever the template says), in the library's
    // order (ascending type id). An override of the same type id replaces the template's record.
    CLevelContainerWriter& AddObject(const CObjectLibraryWriter::STemplate& objectTemplate,
                                     const std::vector<const IComponentData*>& overrides = {});

    // The file's bytes, with the end record unless told otherwise. Zones still open are closed first.
    std::string Build(bool withEndRecord = true);

    int32_t GetRecordCount() const { return m_records; }

private:
    CLevelContainerWriter& OpenZoneLength();

    CDataStream m_stream{4096};
    bool m_dictionary;
    uint16_t m_magic = kMagic;
    uint16_t m_version = kVersion;
    std::optional<int32_t> m_progressTotal;
    int m_headerEnd = 0;
    int32_t m_records = 0;
    // Position of each open zone's length field.
    std::vector<int> m_openZones;
};
