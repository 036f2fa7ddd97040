#pragma once

#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentBuiltinSkyBox.h"

#include <cstdint>

// The body of a sky-box record (level record type 61).
struct CTemplateSkyBox {
    static constexpr int32_t kRecordType = 61;

    CComponentBuiltinSkyBox skyBox;
    int32_t nodeId = 0;
    // The sky box shown when the level starts
    bool defaultSkyBox = false;

    static constexpr auto Fields() {
        using C = CTemplateSkyBox;
        return RecordFields<&C::skyBox, &C::nodeId, &C::defaultSkyBox>();
    }
    void Load(CDataStream& stream) { record::Read(stream, *this); }
    void Write(CDataStream& stream) const { record::Write(stream, *this); }
};
