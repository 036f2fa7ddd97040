#pragma once

#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentBase.h"

#include <cstdint>

// The body of a spawn-point record (level record type 108), kept by its spawn point.
struct CTemplateSpawnpoint {
    static constexpr int32_t kRecordType = 108;

    CComponentBase base;
    // The level starts here
    bool playerStart = false;
    bool ignored = false;
    bool initiallyEnabled = false;
    // Lua source run when the record is read; normally defines "Obj<id>_Default"
    vantor::core::stringc script;
    // Object ids (-1: none): a car carrying the mounted gun, the waypoint starting that car's path, the
    // gun, a bike and a mech the player starts on
    int32_t carId = -1;
    int32_t carPathId = -1;
    int32_t mountedGunId = -1;
    int32_t bikeId = -1;
    int32_t mechId = -1;
    // The team that may spawn here in multiplayer team modes
    int32_t team = 0;
    int32_t nextSpawnPointId = -1;

    static constexpr auto Fields() {
        using C = CTemplateSpawnpoint;
        return RecordFields<&C::base, &C::playerStart, &C::ignored, &C::initiallyEnabled, &C::script, &C::carId,
                            &C::carPathId, &C::mountedGunId, &C::bikeId, &C::mechId, &C::team, &C::nextSpawnPointId>();
    }
    void Load(CDataStream& stream) { record::Read(stream, *this); }
    void Write(CDataStream& stream) const { record::Write(stream, *this); }
};
