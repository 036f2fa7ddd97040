#pragma once

#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentLevelSplit.h"
#include "Objects/Records/CComponentMetaZone.h"

// The body of a meta-zone record (level record type 3002): the placement, the member zones, the split mask
// and a string that is read and not used. The level loader reads the content length that follows it.
struct CTemplateMetaZone {
    static constexpr int32_t kRecordType = 3002;

    CComponentBase base;
    CComponentMetaZone metaZone;
    CComponentLevelSplit levelSplit;
    vantor::core::stringc metaZoneString;

    static constexpr auto Fields() {
        using C = CTemplateMetaZone;
        return RecordFields<&C::base, &C::metaZone, &C::levelSplit, &C::metaZoneString>();
    }
    void Load(CDataStream& stream) { record::Read(stream, *this); }
    void Write(CDataStream& stream) const { record::Write(stream, *this); }
};
