/*
 * Holds two strings and a flag, filled through the member list in Fields().
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 10: a menu animation.
class CComponentMenuAnimation : public TComponentData<CComponentMenuAnimation, 10> {
public:
    vantor::core::stringc name1;
    vantor::core::stringc name2;
    bool flag = false;

    static constexpr auto Fields() {
        using C = CComponentMenuAnimation;
        // List order is stream order; swapping the two names would exchange their contents
        // unnoticed.
        return RecordFields<&C::name1, &C::name2, &C::flag>();
    }
};
