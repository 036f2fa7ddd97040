/*
 * Holds the character shadow plane's settings together with a list of links, each a nested record
 * with its own Fields() of one string.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A link of the character shadow plane.
struct CContainerLinks {
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CContainerLinks::name>(); }
};

// Type id 163: the character shadow plane.
class CComponentCharacterShadowPlane : public TComponentData<CComponentCharacterShadowPlane, 163> {
public:
    vantor::core::stringc name;
    std::array<float, 3> values{};
    std::array<bool, 5> flags{};
    std::vector<CContainerLinks> links;

    // Between the varying lengths of name and links lie 12 bytes of floats and 5 of flags.
    static constexpr auto Fields() {
        using C = CComponentCharacterShadowPlane;
        return RecordFields<&C::name, &C::values, &C::flags, &C::links>();
    }
};
