#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A font of a menu widget.
struct CContainerFont {
    int32_t font = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerFont::font>(); }
};

// Type id 105: the fonts of a menu widget.
class CComponentMenuFonts : public TComponentData<CComponentMenuFonts, 105> {
public:
    std::vector<CContainerFont> fonts;

    static constexpr auto Fields() { return RecordFields<&CComponentMenuFonts::fonts>(); }
};
