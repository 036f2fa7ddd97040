#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 169: a sky box.
class CComponentBuiltinSkyBox : public TComponentData<CComponentBuiltinSkyBox, 169> {
public:
    // The scene file of the sky box
    vantor::core::stringc fileName;

    static constexpr auto Fields() { return RecordFields<&CComponentBuiltinSkyBox::fileName>(); }
};
