#pragma once

#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMesh.h"

// The body of an occluder record (level record type 3009): the placement, the mesh whose file holds the
// occluder's shape, and the tolerance within which its points are merged.
struct CTemplateOccluder {
    static constexpr int32_t kRecordType = 3009;

    CComponentBase base;
    CComponentMesh mesh;
    float mergeTolerance = 0.0f;

    static constexpr auto Fields() {
        using C = CTemplateOccluder;
        return RecordFields<&C::base, &C::mesh, &C::mergeTolerance>();
    }
    void Load(CDataStream& stream) { record::Read(stream, *this); }
    void Write(CDataStream& stream) const { record::Write(stream, *this); }
};
