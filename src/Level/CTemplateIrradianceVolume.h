#pragma once

#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentIrradianceVolume.h"
#include "Objects/Records/CComponentMesh.h"

// The body of an irradiance-volume record (level record type 4113). Only the placement's id is used: the
// volume's lighting comes from the file "<level name>_<id>.irr".
struct CTemplateIrradianceVolume {
    static constexpr int32_t kRecordType = 4113;

    CComponentBase base;
    CComponentMesh mesh;
    CComponentIrradianceVolume volume;

    static constexpr auto Fields() {
        using C = CTemplateIrradianceVolume;
        return RecordFields<&C::base, &C::mesh, &C::volume>();
    }
    void Load(CDataStream& stream) { record::Read(stream, *this); }
    void Write(CDataStream& stream) const { record::Write(stream, *this); }
};
