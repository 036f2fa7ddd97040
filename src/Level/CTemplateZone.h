#pragma once

#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentLevelSplit.h"
#include "Objects/Records/CComponentZoneFog.h"

// The body of a zone record (level record type 62): its parts one after the other, then the zone string.
// The level loader reads the content length that follows it; a zone keeps a copy of its template.
struct CTemplateZone {
    static constexpr int32_t kRecordType = 62;

    // The zone id is the placement's id
    CComponentBase base;
    CComponentLevelSplit levelSplit;
    CComponentZoneFog fog;
    // Kept with the zone; nothing reads it
    vantor::core::stringc zoneString;

    static constexpr auto Fields() {
        using C = CTemplateZone;
        return RecordFields<&C::base, &C::levelSplit, &C::fog, &C::zoneString>();
    }
    void Load(CDataStream& stream) { record::Read(stream, *this); }
    void Write(CDataStream& stream) const { record::Write(stream, *this); }
};
