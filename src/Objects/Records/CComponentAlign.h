#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 113: the alignment of a menu widget.
class CComponentAlign : public TComponentData<CComponentAlign, 113> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentAlign::value1, &CComponentAlign::value2>(); }
};
