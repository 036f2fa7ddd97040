#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 139: an object driven by a peer in a multiplayer match, with an empty record.
class CComponentRemoteObject : public TComponentData<CComponentRemoteObject, 139> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};
