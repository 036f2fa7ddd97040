#pragma once

#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentBase.h"

// The common header that opens a navigation mesh record (level record types 59 and 1001): the placement
// header of level records. The mesh keeps only its id.
struct CTemplateNavMesh {
    CComponentBase base;

    static constexpr auto Fields() { return RecordFields<&CTemplateNavMesh::base>(); }
    void Load(CDataStream& stream) { record::Read(stream, *this); }
    void Write(CDataStream& stream) const { record::Write(stream, *this); }
};
