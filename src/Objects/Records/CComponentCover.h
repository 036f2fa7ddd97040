#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 152: a cover object, with an empty record.
class CComponentCover : public TComponentData<CComponentCover, 152> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};
