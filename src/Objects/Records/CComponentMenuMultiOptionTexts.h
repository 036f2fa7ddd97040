#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// An option text.
struct CContainerText_ {
    vantor::core::stringc text;

    static constexpr auto Fields() { return RecordFields<&CContainerText_::text>(); }
};

// Type id 111: the option texts of a menu widget.
class CComponentMenuMultiOptionTexts : public TComponentData<CComponentMenuMultiOptionTexts, 111> {
public:
    std::vector<CContainerText_> texts;

    static constexpr auto Fields() { return RecordFields<&CComponentMenuMultiOptionTexts::texts>(); }
};
