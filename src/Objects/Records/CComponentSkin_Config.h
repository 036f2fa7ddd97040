#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One skin of a skin configuration.
struct CContainerSkins {
    vantor::core::stringc SkinEntry;

    static constexpr auto Fields() { return RecordFields<&CContainerSkins::SkinEntry>(); }
};

// Type id 45: configures the player (type 42), else the remote player (type 44), of one object. A level
// record always carries it.
class CComponentSkin_Config : public TComponentData<CComponentSkin_Config, 45> {
public:
    vantor::core::stringc SkinName;
    std::vector<CContainerSkins> SkinList;

    static constexpr auto Fields() {
        return RecordFields<&CComponentSkin_Config::SkinName, &CComponentSkin_Config::SkinList>();
    }
};
