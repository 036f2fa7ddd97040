#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A string of a sweep widget.
struct CContainerString {
    vantor::core::stringc text;

    static constexpr auto Fields() { return RecordFields<&CContainerString::text>(); }
};

// Type id 110: the strings of a sweep widget; an int comes before the count.
class CComponentMenuSweepStrings : public TComponentData<CComponentMenuSweepStrings, 110> {
public:
    int32_t value = 0;
    std::vector<CContainerString> strings;

    static constexpr auto Fields() {
        return RecordFields<&CComponentMenuSweepStrings::value, &CComponentMenuSweepStrings::strings>();
    }
};
